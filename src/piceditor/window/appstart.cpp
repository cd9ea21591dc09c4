/*
 * Brings the editor up in a fixed order, runs it and takes it down again. RunDantrel sets up the
 * process-wide services, builds an EditorProgram on the stack and enters the event loop once
 * InitInstance returns true. InitInstance goes from strings and classes to the app object, the
 * skin, the main window with its canvas, the scene and finally the document, later steps using
 * what earlier ones made. A false return leaves the exit code at 1, and the destructor copes with
 * whichever parts exist by then.
 */
#include "piceditor/window/appstart.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QScreen>

#include "piceditor/app/app.h"
#include "piceditor/app/classes.h"
#include "piceditor/app/classids.h"
#include "piceditor/app/control.h"
#include "piceditor/app/cursors.h"
#include "piceditor/app/editorfonts.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/strings.h"
#include "piceditor/window/canvaswidget.h"
#include "piceditor/window/editorcontrols.h"
#include "piceditor/window/editorskin.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "platform/widgets/widgetmessagebox.h"
#include "util/appservices.h"

namespace dantrel {
namespace {

// Has to equal the key that AppWin::closeEvent writes, or the saved placement is not found at the
// next start.
const char* const kAppStartPlacementKey = "AppWindow";
constexpr int kAppStartProgramIconId = 500;

// The program's folder for the skin pictures: the executable's.
class AppStartServices : public AppServices {
 public:
  QString ProgramFolder() const override {
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
  }
  bool IsShuttingDown() const override {
    const App* app = App::Instance();
    return app && app->IsShuttingDown();
  }
};

}  // namespace

EditorProgram::EditorProgram(platform::Profile* profile, AppWinParts parts)
    : parts_(std::move(parts)) {
  if (!profile) {
    ownProfile_ = std::make_unique<platform::Profile>(QStringLiteral("Dantrel"));
    profile = ownProfile_.get();
  }
  profile_ = profile;
}

EditorProgram::~EditorProgram() {
  // The window goes first, because its destructor still calls into the app. The shared control
  // skin is then unhooked before the object it points to is deleted, and the app goes last.
  window_.reset();
  if (skin_) SetControlSkin(nullptr, QString());
  skin_.reset();
  app_.reset();
}

QString EditorProgram::BuildText() {
  // __DATE__ pads a one-digit day with a second space, as in "Jan  5"; simplified() folds the two
  // into one so that the single "d" of the pattern matches. The C locale supplies the English
  // month names.
  const QString stamp = QStringLiteral(__DATE__ " " __TIME__).simplified();
  const QDateTime built =
      QLocale::c().toDateTime(stamp, QStringLiteral("MMM d yyyy hh:mm:ss"));
  return QLocale::c().toString(built, QStringLiteral("ddd MMM dd hh:mm:ss yyyy"));
}

bool EditorProgram::InitInstance(const QStringList& arguments) {
  LoadEditorStrings();
  RegisterEditorClasses();
  cmdLine_ = CmdLine::FromProcessArguments(arguments);

  const QString programName = platform::LoadString(strings::kProgramName);
  caption_ = programName + QStringLiteral(" by Quorvane");

  app_ = std::make_unique<App>(profile_);
  // From here on each return has to restore the cursor first, as the override stays on Qt's stack
  // until it is popped.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  app_->Log("App::InitInstance");
  app_->SetTargetFolder(cmdLine_.targetFolder);

  startFolder_ = SettleStartFolder();
  app_->Log("Command line: '%s'", arguments.join(u' ').toUtf8().constData());

  skin_ = std::make_unique<EditorSkin>(EditorSkin::DefaultPictureFolder(),
                                       app_->Settings().colorScheme);
  SetControlSkin(skin_.get(), EditorSkin::DefaultPictureFolder());
  app_->Cursors().Load(EditorSkin::DefaultPictureFolder());
  // The program icon, which every window and dialog of the program shows.
  const QString iconPath = EditorSkin::PicturePath(EditorSkin::DefaultPictureFolder(),
                                                   kAppStartProgramIconId);
  if (QFileInfo::exists(iconPath)) QApplication::setWindowIcon(QIcon(iconPath));
  app_->Fonts().Create();
  CreatorRegistry::Instance().BuildPropLists();

  AppHandOff handOff;
  handOff.resultFile = cmdLine_.resultFile;
  handOff.callerName = cmdLine_.callerName;
  handOff.openPath = cmdLine_.openPath;
  window_ = std::make_unique<AppWin>(app_.get(), skin_.get(), profile_, caption_, parts_,
                                     handOff);
  if (!window_->Canvas()) {
    QApplication::restoreOverrideCursor();
    return false;
  }
  app_->SetCanvasView(window_->Canvas()->CanvasView());

  auto* scene = static_cast<Scene*>(app_->CreateControl(classids::Scene));
  if (!scene) {
    QApplication::restoreOverrideCursor();
    App::FatalError("Error creating scene");
    return false;
  }
  app_->SetCurrentScene(scene);
  app_->Log("Welcome to %s, version %d.%02d (build %s)", programName.toUtf8().constData(), 7, 0,
            BuildText().toUtf8().constData());

  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the rectangle is empty and fails the test as well. 800 x 600 itself passes,
  // 1024 x 599 does not.
  const QRect desktop = screen ? screen->geometry() : QRect();
  if (desktop.width() < 800 || desktop.height() < 600) {
    QApplication::restoreOverrideCursor();
    App::FatalErrorId(strings::kScreenTooSmall, QString());
    return false;
  }

  QByteArray placement;
  // restoreGeometry returns false for data it cannot use, so an unreadable entry ends in the
  // maximised default just like a missing one.
  if (profile_->GetProfileBinary(EditorSettings::kSection, kAppStartPlacementKey, &placement) &&
      window_->restoreGeometry(placement)) {
    window_->show();
  } else {
    // The normal size is the screen's work area too, so that a desktop
    // without a window manager (which cannot maximise) shows it whole.
    if (screen) window_->setGeometry(screen->availableGeometry());
    window_->showMaximized();
  }
  window_->update();
  window_->Canvas()->setFocus();

  bool opened = false;
  if (!cmdLine_.openPath.isEmpty()) {
    // In a hand-off the picture is read from openPath, but the document then carries the path made
    // from the caller's target, so the path is replaced after the open has succeeded.
    opened = scene->Open(cmdLine_.openPath);
    if (opened && app_->IsHandOff())
      scene->SetPath(HandOffDocumentPath(app_->TargetFolder(), cmdLine_.targetPath));
  }
  if (!opened) scene->NewDocument();
  QApplication::restoreOverrideCursor();
  return true;
}

int RunDantrel(int argc, char** argv) {
  QApplication qapp(argc, argv);
  // Runs after the QApplication constructor, which on Unix sets the C library's locale from the
  // environment and could turn the decimal point into a comma.
  platform::ForceCNumericLocale();
  AppStartServices services;
  AppServices* previousServices = SetAppServices(&services);
  platform::InstallWidgetMessageBoxes();
  QApplication::setOrganizationName(QStringLiteral("Quorvane"));
  QApplication::setApplicationName(QStringLiteral("Dantrel"));

  int result = 1;
  {
    // The inner block destroys the program while the application object, the services and the
    // message-box handler are still in place.
    EditorProgram program;
    if (program.InitInstance(QApplication::arguments())) {
      QApplication::setApplicationName(platform::LoadString(strings::kProgramName));
      result = program.TheApp().Run();
    }
  }
  platform::SetMessageBoxHandler({});
  SetAppServices(previousServices);
  return result;
}

}  // namespace dantrel
