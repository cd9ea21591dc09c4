#include "app/programmain.h"

#include <QApplication>
#include <QMainWindow>
#include <QStandardPaths>
#include <memory>

#include "platform/cformat.h"
#include "platform/fonts.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/widgets/widgetmessagebox.h"
#include "render/compressedfacecache.h"
#include "render/contextdrawtarget.h"

void InstallWidgetMessageBoxes() { platform::InstallWidgetMessageBoxes(); }

int RunProgram(Edition edition, int argc, char** argv,
               const std::function<void(QMainWindow*)>& onShown) {
  // The web engine wants this set before the application object is made;
  // the publish dialog's web module, loaded later, then starts it without a
  // warning.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The view's drawing window makes its ancestors native windows; their
  // siblings (bars, panels, buttons) stay drawn into their parents, which
  // spares a native window and its server round trips for each of them.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  QApplication qapp(argc, argv);
  // The toolkit set the C library to the user's locale; numbers in files
  // keep the point.
  platform::ForceCNumericLocale();
  InstallWidgetMessageBoxes();
  platform::InstallFontSubstitutes();
  platform::InstallSystemFontFamilies();
  // Shapes, outlines and labels draw through the view's render context.
  RegisterContextDrawTarget();

  int result = 0;
  {
    App app(edition);
    QApplication::setApplicationName(app.DisplayName());
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    platform::SetProfileName(app.DisplayName());
    // The sky's compressed faces are kept in the user's cache between starts.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty()) SetCompressedFaceCacheFolder(cache + QStringLiteral("/sky"));
    if (!app.InitInstance(QApplication::arguments())) return 1;

    // The picture editor's own window comes with its own issue; until then
    // it opens an empty main window.
    std::unique_ptr<QMainWindow> plainWindow;
    auto* window = qobject_cast<QMainWindow*>(app.MainWindow());
    if (!window) {
      plainWindow = std::make_unique<QMainWindow>();
      plainWindow->setWindowTitle(app.DisplayName());
      plainWindow->resize(1024, 720);
      app.SetMainWindow(plainWindow.get());
      plainWindow->show();
      window = plainWindow.get();
    }
    if (onShown) onShown(window);

    result = app.Run();
    app.Log(QStringLiteral("Exiting"));
    plainWindow.reset();
  }
  platform::SetMessageBoxHandler({});
  return result;
}
