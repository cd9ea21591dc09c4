#pragma once
// The application object: the owner of what lives for the whole run. This
// first version settles the program folder and names, builds the user
// folders, opens the log and carries the services the shared utilities
// reach through AppServices.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/appresources.h"
#include "app/commandline.h"
#include "app/editionidentity.h"
#include "app/services.h"
#include "core/commandhistory.h"
#include "util/appservices.h"
#include "util/edition.h"

class AppWin;
class Cmd;
class ControlList;
class ControlTable;
class CreatorRegistry;
class FrameLoop;
class InputDispatcher;
class PrinterDefaults;
class QSplashScreen;
class QWidget;
class ResourceInfo;
class Scene;
class SuperFileMgr;
class TextMgr;


class App : public AppServices {
 public:
  explicit App(Edition edition);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The one application object, or null outside the programs.
  static App* Get() { return instance_; }

  // Start-up after the QApplication exists: the names, the command line,
  // the splash and the folders, then the services of the run in their order
  // (Services), then the window shown with its first design. False ends the
  // program before the frame loop.
  bool InitInstance(const QStringList& arguments);
  // The frame loop until the main window has closed; the exit code.
  int Run();

  // The toolbar picture of a command name, as the skin painter asks for it
  // (start-up installs it there): the name of an object class (any case)
  // gives the picture of the command that adds that class; any other name,
  // and a class whose command has no picture, gives -1. The lookup keeps
  // its own copy of the program's command table.
  static std::function<int(const QString& commandName)> MakeCommandIconLookup();

  Edition GetEdition() const { return edition_; }

  // "Hortane Pro", "Hortane Photo" or "Dantrel": the window title base,
  // the message box caption, the profile's name and the user folders' name.
  const QString& DisplayName() const { return displayName_; }

  // The path of a user folder kind (0-17) and its folder memory key
  // ("LastDir_..."). Creates the folder chain for the kinds that want it.
  QString GetFolderPath(int kind, QString* key) const;

  // Formats a string-table text with the argument, logs it and shows it in
  // an error box over the window (or the main window).
  void ErrorMessage(int stringId, const QString& argument, QWidget* window = nullptr);


  // Shows a message box captioned with the display name; the button pressed.
  int MessageBoxText(const QString& text, unsigned type, QWidget* owner = nullptr);
  int MessageBoxId(int stringId, const QString& argument, unsigned type, QWidget* owner = nullptr);

  // ---- Log lines, message boxes, the fatal path (app_messages.cpp, with
  // the bodies of Log, ErrorMessage, MessageBoxText, MessageBoxId and
  // FatalError).

  // The message of a failed write of the file, naming the likely cause
  // (read-only, bad path or name, in use), through ErrorMessage.
  void WriteErrorMessage(const QString& path, QWidget* window = nullptr);

  // ---- Names, folders and fonts (app.cpp).

  // The display name, a blank and "by Quorvane": the window title's base.
  const QString& TitleBase() const { return titleBase_; }
  // "Version 1.16".
  const QString& VersionText() const { return versionText_; }
  // The program folder holds the data folder (a developer's or installed
  // layout); the help pages then lie under "help/" beside it.
  bool IsDataInProgramFolder() const { return dataInProgramFolder_; }
  // The first page of the help (HTML), opened in the browser.
  QString HelpFilePath() const { return helpFilePath_; }
  // Values of default.ini: the tutorials page, the update check's text.
  const QString& TutorialsWebsite() const { return tutorialsWebsite_; }
  const QString& UpdatesText() const { return updatesText_; }
  // The section of default.ini with this edition's own values
  // ("Default_3D", the photo edition "Default_PHOTO").
  const QString& DefaultsSection() const { return defaultsSection_; }
  // The executables of the other programs: the photo edition's (empty in
  // the photo edition itself) and the picture editor's.
  const QString& PhotoExecutable() const { return photoExecutable_; }
  const QString& PicEditorExecutable() const { return picEditorExecutable_; }
  // The 3D designer the photo edition hands placed designs to, when
  // default.ini names one (editionidentity.h); never in the full edition.
  const DesignerProgram& Designer() const { return designer_; }
  // The eleven plant category names (Annuals … Shrub).
  const QStringList& PlantCategoryNames() const { return plantCategories_; }
  // The font families of the screen; "Font" followed by "," and each name.
  QString GetFontName(int index) const;
  int FindFont(const QString& name, const QString& fallback = QString()) const;
  const QString& FontListText() const { return fontListText_; }
  // The software device was asked for (command line or profile).
  bool WantsSoftwareDevice() const { return softwareDevice_; }

  // ---- What lives for the whole run (app.cpp).

  CreatorRegistry& GetRegistry() const;
  ControlTable& GetControlTable() const { return *controls_; }
  ControlList& GetUpdateList() const { return *updateList_; }
  InputDispatcher& GetInputDispatcher() const { return *dispatcher_; }
  PrinterDefaults& GetPrinterDefaults();
  // Keeps the display awake while the walkthrough, a panorama or a movie
  // runs; the fatal path ends its inhibition.
  class ScreenSaverBlocker* GetScreenSaverBlocker() const { return screenSaver_.get(); }
  ResourceInfo* GetResourceInfo() const { return resourceInfo_.get(); }
  AppWin* GetMainFrame() const { return mainFrame_.get(); }
  FrameLoop* GetFrameLoop() const { return frameLoop_.get(); }
  // True when the class has its real creator in this build (not a stand-in
  // of a class whose code comes later, not an unknown id).
  bool IsClassBuilt(int classId) const;

  // The command history: executing drops what was undone, undo and redo
  // move the cursor; each step shows the wait cursor, redraws the view and
  // tells the scene whether the design changed (the history's host here).
  CommandHistory& GetHistory() { return history_; }
  // A design was cleared for a new or opened one: the history goes, then
  // the controls it alone held, then whatever only the caches hold.
  void ResetHistoryAndCaches();

  // Draws one frame of the 3-D view.
  void Render();
  // Drops resources nobody used in the last second (all: whatever their
  // last use) and fonts unused for ten seconds; force drops every resource
  // that only its manager holds.
  void PurgeResources(bool all, bool force);
  // Opens a design from outside (the recent-file list): nothing during the
  // walkthrough; the save prompt first. True when the design was opened.
  bool OpenDocumentFile(const QString& path);

  // The command line of this run, parsed at start-up.
  const CmdLine& GetCmdLine() const { return cmdLine_; }

  void SetMainWindow(QWidget* window) { mainWindow_ = window; }
  QWidget* MainWindow() const { return mainWindow_; }

  // The textures, models, shaders, cursors and the other resources of the
  // run, with their managers (appresources.h).
  AppResources& Resources() const { return *resources_; }

  // AppServices
  QString ProgramFolder() const override { return programFolder_; }
  QString GetFolderPath(int kind) const override;
  uint32_t NextRunningNumber() override { return ++runningNumber_; }
  bool IsShuttingDown() const override { return shuttingDown_; }
  // The current design's walkthrough.
  bool IsWalkthroughRunning() const override;
  bool IsMetric() const override;
  void Log(const QString& message) override;
  int InternString(const QString& text) override;
  QString GetInternedString(int index) const override;
  // Logs the message, shows it and ends the program with exit code 1.
  void FatalError(const QString& message) override;

 private:
  static App* instance_;

  CmdLine cmdLine_;

  // Settles the program folder and the names (construction).
  void SetupNamesAndPaths();
  // What lives for the run, in the order it starts: the crash handler, the
  // file managers, the log, the resources and the design for every run;
  // with a design program's window the clipboard, the library information,
  // the text manager, the control table, the skin painter, the tools, the
  // plan services, the main frame, the scene's drawing, the settings and
  // the scene after them.
  std::vector<ServiceSet::Service> Services(const QStringList& arguments, bool withWindows);

  class HistoryHost;
  class LoopHost;
  class DeviceObserver;
  QString titleBase_;
  QString versionText_;
  QString helpFilePath_;
  QString tutorialsWebsite_;
  QString updatesText_;
  QString photoExecutable_;
  QString picEditorExecutable_;
  QString defaultsSection_;
  DesignerProgram designer_;
  QStringList plantCategories_;
  QStringList fontNames_;
  QString fontListText_;
  bool dataInProgramFolder_ = false;
  bool softwareDevice_ = false;
  bool photoBackPictureInstalled_ = false;
  bool firstFrameShown_ = false;
  // The welcome menu waits for the first frame, and for the frames the
  // view's size asks for after it (counted).
  bool welcomePending_ = false;
  int welcomeWaitFrames_ = 0;
  bool placementRestored_ = false;
  uint32_t lastPurge_ = 0;
  CommandHistory history_;
  CommandHistory* previousHistory_ = nullptr;
  std::unique_ptr<HistoryHost> historyHost_;
  std::unique_ptr<ControlTable> controls_;
  ControlTable* previousControls_ = nullptr;
  std::unique_ptr<ControlList> updateList_;
  std::unique_ptr<InputDispatcher> dispatcher_;
  std::unique_ptr<PrinterDefaults> printerDefaults_;
  std::unique_ptr<class ScreenSaverBlocker> screenSaver_;
  std::unique_ptr<SuperFileMgr> fileMgr_;
  std::unique_ptr<class Settings> settings_;
  std::unique_ptr<class SkinPainter> skinPainter_;
  std::unique_ptr<class SystemClipboard> clipboard_;
  class ClipboardService* previousClipboard_ = nullptr;
  std::unique_ptr<ResourceInfo> resourceInfo_;
  // The materials list names its items from the library information.
  std::unique_ptr<class ResourceInfoMaterialsHooks> materialsHooks_;
  class MaterialsListHooks* previousMaterialsHooks_ = nullptr;
  std::unique_ptr<TextMgr> textMgr_;
  std::unique_ptr<class ArrowShapes> arrowShapes_;
  std::unique_ptr<QSplashScreen> splash_;
  std::unique_ptr<AppWin> mainFrame_;
  std::unique_ptr<LoopHost> loopHost_;
  std::unique_ptr<DeviceObserver> deviceObserver_;
  std::unique_ptr<FrameLoop> frameLoop_;

  Edition edition_;
  QString displayName_;
  QString programFolder_;  // ends in '/'
  std::array<QString, kFolderKindCount> folders_;
  std::array<QString, kFolderKindCount> folderKeys_;
  uint32_t runningNumber_ = 0;
  bool shuttingDown_ = false;
  bool metric_ = false;
  QStringList interned_{QString()};
  std::unordered_map<QString, int> internedIndex_;
  QWidget* mainWindow_ = nullptr;
  AppServices* previousServices_ = nullptr;

  std::unique_ptr<AppResources> resources_;
  // Started by InitInstance, stopped by the destructor.
  ServiceSet services_;
};

// App::ErrorMessage while the application runs; without it (tools, tests)
// the same text is logged and shown through the platform's message box.
void ShowErrorMessage(int stringId, const QString& argument, QWidget* window);
