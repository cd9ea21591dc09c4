#include "app/programmain.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <memory>

#include "platform/cformat.h"
#include "platform/fonts.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "render/contextdrawtarget.h"

namespace {

QMessageBox::Icon IconOf(unsigned type) {
  switch (type & platform::kMbIconMask) {
    case platform::kMbIconError: return QMessageBox::Critical;
    case platform::kMbIconQuestion: return QMessageBox::Question;
    case platform::kMbIconWarning: return QMessageBox::Warning;
    case platform::kMbIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

int ShowWidgetMessageBox(const platform::MessageBoxRequest& request) {
  using B = QMessageBox::StandardButton;
  QMessageBox::StandardButtons buttons;
  switch (request.type & platform::kMbButtonMask) {
    case platform::kMbOkCancel: buttons = B::Ok | B::Cancel; break;
    case platform::kMbYesNoCancel: buttons = B::Yes | B::No | B::Cancel; break;
    case platform::kMbYesNo: buttons = B::Yes | B::No; break;
    case platform::kMbRetryCancel: buttons = B::Retry | B::Cancel; break;
    default: buttons = B::Ok; break;
  }
  QMessageBox box(IconOf(request.type), request.caption, request.text, buttons,
                  static_cast<QWidget*>(request.owner));
  switch (box.exec()) {
    case B::Ok: return platform::kIdOk;
    case B::Yes: return platform::kIdYes;
    case B::No: return platform::kIdNo;
    case B::Retry: return platform::kIdRetry;
    default: return platform::DefaultAnswer(request.type);
  }
}

}  // namespace

void InstallWidgetMessageBoxes() { platform::SetMessageBoxHandler(&ShowWidgetMessageBox); }

int RunProgram(Edition edition, int argc, char** argv,
               const std::function<void(QMainWindow*)>& onShown) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the publish dialog's web view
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
