#include "app/app.h"
#include "app/programcreators.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QLayout>
#include <QPixmap>
#include <QScreen>
#include <QSplashScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QWidget>
#include <algorithm>
#include <ctime>
#include <unistd.h>

#include "app/appcamera.h"
#include "app/appenvironment.h"
#include "app/apphelpstatus.h"
#include "app/appphoto.h"
#include "app/appterrain.h"
#include "app/appwalkthrough.h"
#include "app/appwin.h"
#include "app/calloutviews.h"
#include "app/childprograms.h"
#include "app/clipboardservice.h"
#include "app/commandtable.h"
#include "app/crashhandler.h"
#include "app/createmovie.h"
#include "app/drawservices.h"
#include "app/entrydialogs.h"
#include "app/filedialogs.h"
#include "app/frameloop.h"
#include "app/legendspreadsheet.h"
#include "app/logooverlayhost.h"
#include "app/partmaterialsdlg.h"
#include "app/photobackpicture.h"
#include "app/planservices.h"
#include "app/plantservices.h"
#include "app/poolenvironment.h"
#include "app/printerdefaults.h"
#include "app/screensaver.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/snapping.h"
#include "app/splash.h"
#include "app/testsetups.h"
#include "app/updatecheck.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/booleancmd.h"
#include "core/classes.h"
#include "core/cmd.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/designfile.h"
#include "core/filemgr.h"
#include "core/inputdispatch.h"
#include "core/pricelistfile.h"
#include "core/ramp.h"
#include "core/resource.h"
#include "core/resourceinfo.h"
#include "core/scene.h"
#include "core/sceneedits.h"
#include "core/scenehooks.h"
#include "core/sceneobjectlist.h"
#include "objects/buildings/building.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/fence.h"
#include "objects/models/custommodel.h"
#include "objects/paving/patio.h"
#include "objects/paving/road.h"
#include "objects/photo/photoaccessory.h"
#include "objects/photo/photoobject.h"
#include "objects/plan/arrowshapes.h"
#include "objects/plan/cad3dlabel.h"
#include "objects/plan/cadobject.h"
#include "objects/plan/cadole.h"
#include "objects/plants/plant.h"
#include "objects/terrain/heightgridobj.h"
#include "objects/terrain/pathgrader.h"
#include "objects/terrain/region.h"
#include "objects/water/sprinklerbody.h"
#include "platform/inifile.h"
#include "platform/profile.h"
#include "render/bodies/accessorymodel_maker.h"
#include "render/bodies/fence_maker.h"
#include "render/deckrailing.h"
#include "render/device.h"
#include "render/environment/anim.h"
#include "render/environment/environmentsetup.h"
#include "render/environment/photodesign.h"
#include "render/environment/wildlife.h"
#include "render/gldevice.h"
#include "render/materialservices.h"
#include "render/planrenderer.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "render/scenerenderers.h"
#include "render/slopeoverlay.h"
#include "render/swdevice.h"
#include "render/textmanager.h"
#include "tools/panoramatool.h"
#include "tools/tool.h"
#include "tools/toolclasses.h"
#include "tools/toolhooks.h"
#include "ui/deckpanels.h"
#include "ui/propdlg.h"
#include "ui/skinpainter.h"
#include "ui/smallpanels.h"
#include "ui/tooltip.h"
#include "ui/uimetrics.h"
#include "ui/wizardpages.h"
#include "util/framevalues.h"

#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "util/logfile.h"
#include "util/paths.h"
#include "util/timer.h"

App* App::instance_ = nullptr;

namespace {

enum class ShellFolder { Pictures, Documents, CommonData, Desktop };

struct FolderEntry {
  ShellFolder shell;
  const char* subFolder;
  bool create;
  const char* key;
};

// The user folders by kind: where each lives, whether it is made when
// missing, and the profile key that remembers the last folder used for it.
constexpr FolderEntry kFolders[kFolderKindCount] = {
    {ShellFolder::Pictures, "", false, "LastDir_Material"},
    {ShellFolder::Documents, "Sample Pictures", false, "LastDir_Picture"},
    {ShellFolder::Documents, "Screen Shots", true, "LastDir_Screenshot"},
    {ShellFolder::Documents, "Movies", true, "LastDir_Movie"},
    {ShellFolder::Documents, "Landscapes", true, "LastDir_Scene"},
    {ShellFolder::Documents, "Sample Landscapes", true, "LastDir_SampleScene"},
    {ShellFolder::Documents, "", false, "LastDir_Model"},
    {ShellFolder::Documents, "Material Lists", true, "LastDir_MatList"},
    {ShellFolder::Documents, "Price Lists", true, "LastDir_PriceList"},
    {ShellFolder::Documents, "Custom Data", true, "LastDir_CustomData"},
    {ShellFolder::Documents, "", true, "LastDir_Personal"},
    {ShellFolder::Documents, "", false, "LastDir_Shape"},
    {ShellFolder::Documents, "", false, "LastDir_Symbol"},
    {ShellFolder::CommonData, "", true, "LastDir_CommonData"},
    {ShellFolder::Documents, "Landscapes/AutoBackup", true, "LastDir_AutoBackup"},
    {ShellFolder::Documents, "Plant Legends", true, "LastDir_PlantLegend"},
    {ShellFolder::Documents, "Product Legends", true, "LastDir_ProductLegend"},
    {ShellFolder::Desktop, "", false, "LastDir_GenericText"},
};

QString ShellFolderPath(ShellFolder shell) {
  QStandardPaths::StandardLocation location = QStandardPaths::DocumentsLocation;
  switch (shell) {
    case ShellFolder::Pictures: location = QStandardPaths::PicturesLocation; break;
    case ShellFolder::Documents: location = QStandardPaths::DocumentsLocation; break;
    case ShellFolder::CommonData: location = QStandardPaths::GenericDataLocation; break;
    case ShellFolder::Desktop: location = QStandardPaths::DesktopLocation; break;
  }
  return QStandardPaths::writableLocation(location);
}

QString WithSlash(QString path) {
  if (!path.isEmpty() && !path.endsWith(u'/')) path += u'/';
  return path;
}

// The build's version, which the update check compares too.
constexpr int kVersionMajor = UpdateCheck::kVersionMajor;
constexpr int kVersionMinor = UpdateCheck::kRevision;
// The welcome menu, posted at start-up when "ShowIntro" is on.
constexpr int kWelcomeCommand = 1024;
// The frames the welcome menu waits for at most while the view still asks
// to be drawn again.
constexpr int kWelcomeWaitFrames = 8;
// The services that shutdown stops before the others (~App).
constexpr char kMainFrameService[] = "main frame";
constexpr char kDesignService[] = "design";

const char* ProgramIconName(Edition edition) {
  switch (edition) {
    case Edition::Pro: return "hortane-pro";
    case Edition::Photo: return "hortane-photo";
    case Edition::PicEditor: return "dantrel";
  }
  return "hortane-pro";
}

// The time since this process started, from the kernel's record of its
// start (clock ticks after boot) and the boot clock; 0 when unknown.
int64_t MillisecondsSinceProcessStart() {
  QFile stat(QStringLiteral("/proc/self/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  QByteArray text = stat.readAll();
  // The fields after the command name (which may hold blanks) start after
  // the last ')'; the start time is field 22 of the whole line.
  int close = text.lastIndexOf(')');
  if (close < 0) return 0;
  QList<QByteArray> fields = text.mid(close + 2).split(' ');
  constexpr int kStartTimeField = 22 - 3;
  if (fields.size() <= kStartTimeField) return 0;
  bool ok = false;
  long long ticks = fields[kStartTimeField].toLongLong(&ok);
  long perSecond = sysconf(_SC_CLK_TCK);
  timespec now{};
  if (!ok || perSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
  int64_t nowMs = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  return nowMs - ticks * 1000 / perSecond;
}

}  // namespace

// The application's side of each step of the command history.
class App::HistoryHost : public CommandHistoryHost {
 public:
  void BeginCommandStep() override { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  void EndCommandStep(CommandStep, bool changesDocument) override {
    QGuiApplication::restoreOverrideCursor();
    if (View* view = GetView()) view->SetRedraw();
    if (Scene* scene = GetScene()) scene->Document().OnCommandExecuted(changesDocument);
  }
};

App::App(Edition edition) : edition_(edition), displayName_(EditionDisplayName(edition)) {
  instance_ = this;
  resources_ = std::make_unique<AppResources>(*this);
  SetCurrentEdition(edition);
  previousServices_ = SetAppServices(this);
  InitPerformanceCounter();
  historyHost_ = std::make_unique<HistoryHost>();
  history_.SetHost(historyHost_.get());
  previousHistory_ = SetCommandHistory(&history_);
  updateList_ = std::make_unique<ControlList>();
  dispatcher_ = std::make_unique<InputDispatcher>(updateList_.get());
  SetupNamesAndPaths();
  // Nothing is asked of the desktop before the first holder.
  screenSaver_ = std::make_unique<ScreenSaverBlocker>(ScreenSaverBlocker::SessionBusAddress(),
                                                      displayName_);
}

App::~App() {
  shuttingDown_ = true;
  splash_.reset();
  if (frameLoop_) frameLoop_->Stop();
  // Two services stop first, out of the reverse order. The main frame with
  // its view and the device's window goes before anything else: its
  // property panel ends a drag on the objects it shows as it goes, so they
  // must still exist. Then the design (the history, every control with the scene, the update
  // list): it started with every run, before the window's services, but its
  // objects use those services (the renderers, the material and plan
  // services, the fonts, the settings) until they are deleted.
  services_.Stop(kMainFrameService);
  services_.Stop(kDesignService);
  // Everything else, the last started first.
  services_.StopAll();
  SetCommandHistory(previousHistory_);
  frameLoop_.reset();
  loopHost_.reset();
  SetAppServices(previousServices_);
  instance_ = nullptr;
  SetCurrentEdition(Edition::Pro);
  // The full edition's normal views are lit from the eye.
  GetRenderContextSettings().fixedLightDirection = Point3(0.0f, 0.0f, 1.0f);
}

// ---- Names and the program folder.

void App::SetupNamesAndPaths() {
  // The program folder is the executable's folder when the data folder lies
  // beside it (the build tree and a portable installation), else the shared
  // data folder of an installation in a prefix (<prefix>/bin/program with
  // <prefix>/share/hortane/data). The working folder never decides.
  const QString exeDir = WithSlash(QCoreApplication::applicationDirPath());
  const QString marker = QStringLiteral("data/default/default.jpg");
  programFolder_ = exeDir;
  dataInProgramFolder_ = QFileInfo::exists(exeDir + marker);
  if (!dataInProgramFolder_) {
    const QString shared = WithSlash(QDir::cleanPath(exeDir + QStringLiteral("../share/hortane")));
    if (QFileInfo::exists(shared + marker)) programFolder_ = shared;
  }
  platform::IniFile defaults;
  defaults.Load(programFolder_ + QStringLiteral("default.ini"));
  ProgramIdentityInputs inputs;
  inputs.edition = edition_;
  inputs.programFolder = programFolder_;
  // The other programs are installed beside this one.
  inputs.programsFolder = WithSlash(QCoreApplication::applicationDirPath());
  inputs.devLayout = dataInProgramFolder_;
  inputs.defaults = &defaults;
  ProgramIdentity identity = MakeProgramIdentity(inputs);
  titleBase_ = std::move(identity.titleBase);
  defaultsSection_ = std::move(identity.defaultsSection);
  helpFilePath_ = std::move(identity.helpFilePath);
  updatesText_ = std::move(identity.updatesText);
  tutorialsWebsite_ = std::move(identity.tutorialsWebsite);
  photoExecutable_ = std::move(identity.photoExecutable);
  picEditorExecutable_ = std::move(identity.picEditorExecutable);
  designer_ = std::move(identity.designer);
}

QString App::GetFolderPath(int kind, QString* key) const {
  if (kind < 0 || kind >= kFolderKindCount) return {};
  const FolderEntry& entry = kFolders[kind];
  QString base = ShellFolderPath(entry.shell);
  QString sub = QString::fromUtf8(entry.subFolder);
  if (entry.shell == ShellFolder::Documents) sub = displayName_ + u'/' + sub;
  // Without the shell folder the user folders lie under the program folder.
  QString path = base.isEmpty() ? programFolder_ : WithSlash(base);
  path = WithSlash(path + sub);
  // The folders belong to the design programs; the picture editor makes
  // only its own documents folder, where its crash reports go.
  const bool ownFolder = edition_ != Edition::PicEditor || kind == kFolderPersonal;
  if (entry.create && ownFolder) QDir().mkpath(path);
  if (key) *key = QString::fromUtf8(entry.key);
  return path;
}

QString App::GetFolderPath(int kind) const {
  if (kind < 0 || kind >= kFolderKindCount) return {};
  return folders_[kind];
}

QString App::GetFontName(int index) const {
  if (index < 0 || index >= fontNames_.size()) return QStringLiteral("Arial");
  return fontNames_[index];
}

int App::FindFont(const QString& name, const QString& fallback) const {
  // A face that is not installed under its own name (the Windows faces)
  // is found through the font substitutes that the program installs.
  auto find = [this](const QString& wanted) {
    QStringList candidates{wanted};
    candidates += QFont::substitutes(wanted);
    for (const QString& candidate : candidates) {
      for (int i = 0; i < fontNames_.size(); ++i) {
        if (fontNames_[i].compare(candidate, Qt::CaseInsensitive) == 0) return i;
      }
    }
    return -1;
  };
  int index = find(name);
  if (index < 0 && !fallback.isEmpty()) index = find(fallback);
  if (index < 0) index = find(QStringLiteral("Arial"));
  // Without a substitute installed, the face the system's font matching
  // draws for "Arial" (a sans face), not whichever family comes first.
  if (index < 0) index = find(QFontInfo(QFont(QStringLiteral("Arial"))).family());
  if (index < 0) {
    const_cast<App*>(this)->Log(QStringLiteral("Arial font not found"));
    return 0;
  }
  return index;
}

PrinterDefaults& App::GetPrinterDefaults() {
  // The printing system is asked only when printing is first wanted.
  if (!printerDefaults_) printerDefaults_ = std::make_unique<PrinterDefaults>(MakeSystemPrinterDriver());
  return *printerDefaults_;
}

bool App::IsWalkthroughRunning() const {
  const Scene* scene = GetScene();
  return scene != nullptr && scene->IsWalkthroughRunning();
}

bool App::IsMetric() const {
  const Settings* settings = GetSettings();
  return settings ? settings->metric : metric_;
}

CreatorRegistry& App::GetRegistry() const { return CreatorRegistry::Instance(); }

bool App::IsClassBuilt(int classId) const {
  ControlCreator* creator = GetRegistry().FindById(classId);
  return creator && !IsStandInCreator(creator);
}

// ---- Start-up.

std::function<int(const QString&)> App::MakeCommandIconLookup() {
  std::shared_ptr<const CommandTable> table = MakeCommandTable();
  return [table](const QString& commandName) {
    const int classId = FindClassIdByName(commandName);
    return classId != 0 ? table->GetObjectImage(classId) : -1;
  };
}

bool App::InitInstance(const QStringList& arguments) {
  ResetFpuControl();
  for (int id : {7037, 7038, 7039, 7040, 7042, 7041, 8610, 8611, 8612, 8613, 8614})
    plantCategories_.append(platform::LoadString(id));
  versionText_ = platform::LoadString(1807) + platform::CFormat(" %d.%02d", kVersionMajor,
                                                                kVersionMinor);
  if (kVersionMinor == 0) versionText_ = platform::LoadString(1807) +
                                         platform::CFormat(" %d.0", kVersionMajor);
  const bool designProgram = edition_ != Edition::PicEditor;
  // Without a widget application (tools and tests that drive the model
  // alone) there is no window at all.
  const bool withWindows = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  cmdLine_ = ParseCommandLine(arguments, DesignFileExtension(edition_));
  struct CursorRestore {
    bool set = false;
    ~CursorRestore() {
      if (set) QGuiApplication::restoreOverrideCursor();
    }
  } cursorRestore;
  // The program's icon is given to the windows once the splash has gone and
  // the main frame has its window: a window made with an icon set sends it
  // to the window system twice, at every size.
  QIcon programIcon;
  if (withWindows) {
    if (designProgram) {
      // No splash is no error.
      splash_ = SplashWindow::Create();
      if (splash_) {
        splash_->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      }
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    cursorRestore.set = true;
    for (int size : {16, 32, 48, 64, 128, 256}) {
      programIcon.addFile(programFolder_ + platform::CFormat("data/res/program/%s-%d.png",
                                                             ProgramIconName(edition_), size),
                          QSize(size, size));
    }
  }
  auto applyIcon = [&programIcon] {
    if (!programIcon.isNull()) QGuiApplication::setWindowIcon(programIcon);
  };

  for (int kind = 0; kind < kFolderKindCount; ++kind)
    folders_[kind] = GetFolderPath(kind, &folderKeys_[kind]);
  if (!services_.Start(Services(arguments, withWindows))) return false;

  // The picture editor has its own window.
  if (!designProgram || !withWindows) {
    applyIcon();
    PurgeTempFiles();
    return true;
  }
  PurgeTempFiles();
  splash_.reset();
  applyIcon();

  // Without a saved placement the frame opens maximised; author mode keeps
  // its fixed size.
  if (placementRestored_ || cmdLine_.authorMode) {
    mainFrame_->show();
  } else {
    mainFrame_->showMaximized();
  }
  mainFrame_->raise();
  mainFrame_->activateWindow();
  mainFrame_->UpdateTitleAndMenus();

  // An empty or missing design copy of a hand-over is a new design.
  const bool newHandedDesign =
      cmdLine_.IsEditDesignMode() && !HasEditDesignContent(cmdLine_.editDesignFile);
  if (newHandedDesign) {
    // The new document made at start-up is the design to edit.
  } else if (!cmdLine_.designFile.isEmpty()) {
    GetScene()->Document().Open(cmdLine_.designFile);
  } else if (platform::GetProfile().GetProfileInt(QStringLiteral("Settings"),
                                                  QStringLiteral("ShowIntro"), 1) != 0 &&
             mainFrame_->IsCommandAvailable(kWelcomeCommand)) {
    // It opens over the drawn window: after the first frame (App::Render).
    welcomePending_ = true;
  }
  return true;
}

// Passes the device's loss and return on to the application: every
// resource and then every control hears of it.
class App::DeviceObserver : public DeviceLossObserver {
 public:
  explicit DeviceObserver(App& app) : app_(app) {}
  void OnDeviceLost() override {
    for (ResMgr* manager : app_.resources_->Managers()) manager->OnDeviceLost();
    if (!app_.controls_) return;
    for (int slot = 0; slot < app_.controls_->SlotCount(); ++slot) {
      if (Control* control = app_.controls_->ControlAt(slot)) control->OnDeviceLost();
    }
  }
  void OnDeviceReset() override {
    for (ResMgr* manager : app_.resources_->Managers()) manager->OnDeviceReset();
    if (app_.controls_) {
      for (int slot = 0; slot < app_.controls_->SlotCount(); ++slot) {
        if (Control* control = app_.controls_->ControlAt(slot)) control->OnDeviceReset();
      }
    }
    if (View* view = GetView()) view->SetRedraw();
  }

 private:
  App& app_;
};

namespace {

// The object classes' hooks of a design program: the photo design's host and
// the deck and fence panels' "Save Style...".
void InstallAppDesignHooks(App& app) {
  // The 3-D design over a photograph reads the photo time of day and hands
  // its design to the configured 3D designer.
  {
    PhotoDesignHost photoDesignHost;
    photoDesignHost.timeOfDay = [] {
      const Settings* settings = GetSettings();
      return settings ? settings->photoTimeOfDay : 0;
    };
    photoDesignHost.editDesign = [](const QString& design, QString& outCopy) {
      return ::EditDesign(design, outCopy);
    };
    SetPhotoDesignHost(photoDesignHost);
  }
  // "Save Style..." of the deck panel asks for a file in the custom style
  // folder and writes the deck's style there.
  SetDeckStyleSaveDialog([](const QString& folder) {
    QString path;
    return PromptStyleFile(path, folder) ? path : QString();
  });
  SetStyleSaver(kClassDeck, [](Object& object) {
    if (auto* deck = dynamic_cast<Deck*>(&object)) deck->SaveStyle();
  });
  // The fence panel's "Save Style..." in the same way.
  SetFenceStyleSaveDialog([](const QString& folder) {
    QString path;
    return PromptStyleFile(path, folder) ? path : QString();
  });
  // A saved fence style becomes the style the open panel shows (an edit
  // like the user's own).
  SetStyleSaver(kClassFence, [&app](Object& object) {
    auto* fence = dynamic_cast<Fence*>(&object);
    if (!fence) return;
    const QString before = fence->GetStyle();
    fence->SaveStyle();
    if (fence->GetStyle() == before) return;
    AppWin* frame = app.GetMainFrame();
    PropDlg* panel = frame ? frame->GetPropDlg() : nullptr;
    if (UIControl* style = panel ? panel->FindControl(Fence::kPropStyle) : nullptr)
      style->SetValueText(fence->GetStyle(), true, true);
  });
}

// The tools and what they reach: the held keys, the entry dialogs, the
// part materials editor, the legend export, the callout views, the wizard
// pages, the panels' edit modes, snapping, the terrain and camera paths.
void InstallAppTools() {
  // The scene reaches its tools, and the tools the held keys, from here on.
  InstallToolHooks();
  InstallEntryDialogs();
  InstallPartMaterialsEditor();
  // The legend panel's spreadsheet export; legends wait while a drag holds the mouse.
  InstallLegendExport();
  // 3-D callouts render their views; embedded documents say they cannot open.
  InstallCalloutViews();
  // The wizards' pages, made by class name for the wizard launcher.
  wizardpages::RegisterWizardPages();
  // The house panel's edit modes (points, roof type) live on the houses.
  SetEditModeAccess(kClassBuilding,
                    {[](const Object& object) {
                       const auto* house = dynamic_cast<const Building*>(&object);
                       return house ? house->GetEditMode() : 0;
                     },
                     [](Object& object, int mode) {
                       if (auto* house = dynamic_cast<Building*>(&object)) house->SetEditMode(mode);
                     }});
  // The deck panel's modes (points, railing) live on the decks.
  SetEditModeAccess(kClassDeck,
                    {[](const Object& object) {
                       const auto* deck = dynamic_cast<const Deck*>(&object);
                       return deck ? deck->GetEditMode() : 0;
                     },
                     [](Object& object, int mode) {
                       if (auto* deck = dynamic_cast<Deck*>(&object)) deck->SetEditMode(mode);
                     }});
  // The ground-area panels' modes (points, border, a path's direction) live
  // on the regions, paths being regions; the path grader's (points,
  // heights) on the graders; the patio's (points, border) on the patios.
  SetEditModeAccess(kClassRegion,
                    MemberEditModeAccess<Region, &Region::GetEditMode, &Region::SetEditMode>());
  SetEditModeAccess(kClassPath,
                    MemberEditModeAccess<Region, &Region::GetEditMode, &Region::SetEditMode>());
  SetEditModeAccess(kClassStream,
                    MemberEditModeAccess<Region, &Region::GetEditMode, &Region::SetEditMode>());
  SetEditModeAccess(kClassPond,
                    MemberEditModeAccess<Region, &Region::GetEditMode, &Region::SetEditMode>());
  SetEditModeAccess(kClassPathGrader, MemberEditModeAccess<PathGrader, &PathGrader::GetEditMode,
                                                           &PathGrader::SetEditMode>());
  SetEditModeAccess(kClassPatio,
                    MemberEditModeAccess<Patio, &Patio::GetPanelMode, &Patio::SetPanelMode>());
  // The road panel's modes (points, sidewalk) are the road's own.
  SetEditModeAccess(kClassRoad, MemberEditModeAccess<Road, &Road::GetRoadEditMode,
                                                     &Road::SetRoadEditMode>());
  InstallSnapping();
  // The terrain sizes itself from the settings and rebuilds every frame.
  InstallProgramTerrain();
  // Camera paths take their model, sprites and speed bound from here.
  InstallProgramCameraPaths();
}

// Once the device exists: the scene's renderers, the walkthrough's
// environment, the objects' drawing options, the plan renderer and the
// materials' texture services.
void InstallAppSceneDrawing() {
  // The scene and its objects draw through the render context.
  RegisterSceneRenderers();
  InstallWalkthroughEnvironment();
  InstallWildlife();
  RegisterActorAnimations();
  InstallAppWalkthroughServices();
  InstallPoolEnvironment();
  // The sprinkler heads' coverage colour is an option.
  SetSprinklerColourReader([] {
    return ReadOptionVector(QStringLiteral("SprinklerAreaColor"), kDefaultSprinklerAreaColour);
  });
  InstallAppSceneEnvironment();
  InstallAppPhotoEnvironment();
  InstallAppHelpStatus();
  InstallTestObjectSetups();
  // Far accessories shrink away, unless the option is off or a picture or
  // a movie is being made.
  SetAccessoryDetailQuery([] {
    const Settings* settings = GetSettings();
    const Scene* scene = GetScene();
    if (scene && scene->Walkthrough().IsRecordingMovie()) return false;
    return !settings || (settings->accessoryLOD && !settings->renderingHighRes);
  });
  // Slopes draw their arrows and labels in the selection colour.
  InstallSlopeOverlay([] {
    const Settings* settings = GetSettings();
    return settings ? settings->GetSelectedColor() : 0xFFFFFFFFu;
  });
  // Height grids draw their lattice in the selection and highlight colours.
  SetHeightGridColours(HeightGridColours{
      [] {
        const Settings* settings = GetSettings();
        return settings ? settings->GetSelectedColor() : 0xFFFFFFFFu;
      },
      [] {
        const Settings* settings = GetSettings();
        return settings ? settings->GetHighlightedColor() : 0xFFFFFFFFu;
      }});
  // The plan annotations draw, measure their texts and load their pictures
  // through the render layer.
  InstallPlanRenderer([](const QString& path, int options) {
    return App::Get()->Resources().GetTexture(path, options);
  });
  // Materials find their textures and bind into draws through the render
  // layer.
  InstallMaterialServices();
  // A render context setting up its camera and lights binds the view's
  // environment map.
  GetRenderContextSettings().bindEnvironmentMap = [] {
    if (View* current = GetView()) current->BindEnvironmentMap();
  };
}

}  // namespace

// ---- What lives for the run: the services in the order they start.

std::vector<ServiceSet::Service> App::Services(const QStringList& arguments, bool withWindows) {
  const bool designProgram = edition_ != Edition::PicEditor;
  std::vector<ServiceSet::Service> services = {
      // Crashes from here on leave a report in the documents folder.
      {"crash handler",
       [this] {
         InstallCrashHandler(folders_[kFolderPersonal], versionText_);
         return true;
       },
       [] { UninstallCrashHandler(); }},
      {"file managers",
       [this] {
         fileMgr_ = std::make_unique<SuperFileMgr>();
         SetSuperFileMgr(fileMgr_.get());
         return true;
       },
       [this] {
         if (GetSuperFileMgr() == fileMgr_.get()) SetSuperFileMgr(nullptr);
         fileMgr_.reset();
       }},
      {"log",
       [this, arguments] {
         LogFile::Instance().Open(cmdLine_.appendLog);
         Log(platform::CFormat("Welcome to %s (build %s)", versionText_.toUtf8().constData(),
                               __DATE__));
         Log(QStringLiteral("Operating system: %1 (kernel %2)")
                 .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion()));
         Log(QStringLiteral("App directory: '%1'").arg(programFolder_));
         Log(QStringLiteral("Command line: '%1'").arg(arguments.join(u' ')));
         return true;
       },
       [] { LogFile::Instance().Close(); }},
      // A design handed over for editing is written back only into the
      // caller's own exchange files.
      {"design exchange check",
       [this, designProgram] {
         if (designProgram && edition_ != Edition::Photo && !cmdLine_.resultFile.isEmpty()) {
           const QString documents = ShellFolderPath(ShellFolder::Documents);
           CheckEditDesignExchange(
               cmdLine_, EditDesignExchangeFolder(documents.isEmpty() ? programFolder_ : documents,
                                                  cmdLine_.callerName));
         }
         return true;
       },
       nullptr},
      {"fonts and device choice",
       [this, withWindows] {
         if (withWindows) fontNames_ = QFontDatabase::families();
         fontListText_ = platform::LoadString(6295);
         for (const QString& name : fontNames_) fontListText_ += u',' + name;
         softwareDevice_ =
             cmdLine_.softwareDevice ||
             platform::GetProfile().GetProfileInt(QStringLiteral("Settings"),
                                                  QStringLiteral("HWAccelAllowed"), 1) == 0;
         return true;
       },
       nullptr},
      // The managers are made on first use; they go once every user of a
      // resource has gone, while the log and the application's services
      // still serve their destructors.
      {"resources", nullptr,
       [this] {
         // The deck railing's lists hold models: they go before the models
         // do. So do the part models the fences are built from.
         ReleaseDeckLibraries();
         ReleaseFenceParts();
         resources_->Free();
       }},
      // The design: the command history, every control (the scene
      // included) and the update list, while the managers still exist.
      // Shutdown stops it right after the main frame (see ~App).
      {kDesignService, nullptr,
       [this] {
         history_.Clear();
         if (controls_) {
           controls_->ProcessControlDeletions();
           controls_->DestroyAll();
         }
         updateList_->Clear();
       }},
  };
  // The picture editor has its own window.
  if (!designProgram || !withWindows) return services;

  std::vector<ServiceSet::Service> window = {
      {"clipboard",
       [this] {
         clipboard_ = std::make_unique<SystemClipboard>();
         previousClipboard_ = SetClipboardService(clipboard_.get());
         // Pasted copies step by the design's grid and come into the view.
         SetPastePlacement(&AppPastePlacement::Instance());
         return true;
       },
       [this] {
         if (GetClipboardService() == clipboard_.get()) SetClipboardService(previousClipboard_);
         if (GetPastePlacement() == &AppPastePlacement::Instance()) SetPastePlacement(nullptr);
         clipboard_.reset();
       }},
      {"library information",
       [this] {
         resourceInfo_ = std::make_unique<ResourceInfo>();
         resourceInfo_->LoadAll();
         // Materials list items take their names from the library.
         materialsHooks_ = std::make_unique<ResourceInfoMaterialsHooks>(*resourceInfo_);
         previousMaterialsHooks_ = SetMaterialsListHooks(materialsHooks_.get());
         // Plants read the library's plant information and the design's growth.
         InstallPlantServices(resourceInfo_.get());
         InstallDrawSettings();
         InstallLogoOverlay();
         if (!cmdLine_.testBump) resources_->BuildDetailMapNames();
         return true;
       },
       [this] {
         UninstallPlantServices();
         UninstallDrawSettings();
         if (GetMaterialsListHooks() == materialsHooks_.get())
           SetMaterialsListHooks(previousMaterialsHooks_);
         materialsHooks_.reset();
         resourceInfo_.reset();
       }},
      {"text manager",
       [this] {
         textMgr_ = std::make_unique<TextMgr>();
         SetTextMgr(textMgr_.get());
         return true;
       },
       [this] {
         if (GetTextMgr() == textMgr_.get()) SetTextMgr(nullptr);
         textMgr_.reset();
       }},
      // The classes, the table of live controls and their default properties.
      {"control table",
       [this] {
         CreatorRegistry& registry = GetRegistry();
         if (registry.SlotCount() <= 1) {
           RegisterAllCreators(registry, ProgramCreators());
         }
         SceneEdits::SetBooleanCmdMaker(&MakeBooleanCmd);
         SetMovieRecorderMaker(&MakeMovieRecorder);
         controls_ = std::make_unique<ControlTable>(registry);
         previousControls_ = ControlTable::SetCurrent(controls_.get());
         registry.BuildAllPropLists();
         return true;
       },
       [this] {
         ControlTable::SetCurrent(previousControls_);
         controls_.reset();
         // The classes were registered by this start-up, and with them the
         // default-property lists that designs store: a later start-up in
         // this process registers them anew.
         CreatorRegistry::DestroyInstance();
         ClearDefaultProps();
       }},
      {"design hooks",
       [this] {
         InstallAppDesignHooks(*this);
         return true;
       },
       nullptr},
      // The skin of the controls and the texts of the command tooltips,
      // before the first control is made.
      {"skin painter",
       [this] {
         const UiMetrics& metrics = GetUiMetrics();
         skinPainter_ = std::make_unique<SkinPainter>(metrics.dpi, metrics.font);
         skinPainter_->SetCommandIconLookup(MakeCommandIconLookup());
         SetSkinPainter(skinPainter_.get());
         RegisterToolTipTextSource();
         return true;
       },
       [this] {
         if (GetSkinPainter() == skinPainter_.get()) SetSkinPainter(nullptr);
         skinPainter_.reset();
       }},
      {"tools",
       [] {
         InstallAppTools();
         return true;
       },
       [] {
         UninstallCalloutViews();
         // Snapping draws its tips with an interface texture.
         UninstallSnapping();
         UninstallEntryDialogs();
         UninstallToolHooks();
         RemoveProgramTerrain();
         RemoveProgramCameraPaths();
       }},
      // Plan texts find their fonts and the compass its settings; before the
      // settings are made, so that their first reset places the compass.
      {"plan services",
       [] {
         InstallPlanServices();
         return true;
       },
       [] { UninstallPlanServices(); }},
      // The dimension arrows, read from their folders on first use.
      {"dimension arrows",
       [this] {
         arrowShapes_ = std::make_unique<ArrowShapes>();
         SetArrowShapes(arrowShapes_.get());
         return true;
       },
       [this] {
         if (GetArrowShapes() == arrowShapes_.get()) SetArrowShapes(nullptr);
         arrowShapes_.reset();
       }},
      // The device takes its effects from the shader manager, where the
      // effect files are asked for (none is made before the device exists).
      {"shaders",
       [this] {
         resources_->RegisterResourceServices();
         resources_->LoadAllShaders();
         return true;
       },
       nullptr},
      // The main frame with its view and the device's window. Shutdown
      // stops it first of all (see ~App).
      {kMainFrameService,
       [this] {
         // The photo edition's 3-D design wizard shows only with a designer.
         AppWin::SetDesignerIcon(designer_.icon);
         mainFrame_ = std::make_unique<AppWin>();
         mainWindow_ = mainFrame_.get();
         // A tool's right click opens the frame's object or point menu.
         SetToolContextMenuHandler([](const QPoint& screen, bool subObject) {
           if (AppWin* frame = AppWin::Get()) {
             if (subObject) {
               frame->ShowPointMenu(screen);
             } else {
               frame->ShowEditMenu(screen);
             }
           }
         });
         auto* view = new View(mainFrame_.get());
         SetView(view);
         view->SetInputDispatcher(dispatcher_.get());
         mainFrame_->SetView(view);
         // The frame takes its placement and lays out its parts before the
         // device makes its window, so that the window is made at the size
         // it shows.
         placementRestored_ = mainFrame_->RestorePlacement();
         if (!placementRestored_ && !cmdLine_.authorMode) {
           if (QScreen* screen = QGuiApplication::primaryScreen())
             mainFrame_->resize(screen->availableGeometry().size());
         }
         if (QLayout* layout = mainFrame_->layout()) layout->activate();
         mainFrame_->LayoutBars();
         Log(QStringLiteral("Viewport: Creating device"));
         if (!view->CreateDevice()) {
           FatalErrorId(6173, QString());
           // A failed start leaves nothing of itself behind.
           mainFrame_.reset();
           mainWindow_ = nullptr;
           SetToolContextMenuHandler(nullptr);
           return false;
         }
         view->GetDevice()->Settings().frameStats = cmdLine_.frameStats;
         return true;
       },
       [this] {
         if (mainFrame_) {
           mainFrame_->hide();
           mainFrame_.reset();
         }
         mainWindow_ = nullptr;
         SetToolContextMenuHandler(nullptr);
       }},
      {"scene drawing",
       [this] {
         InstallAppSceneDrawing();
         deviceObserver_ = std::make_unique<DeviceObserver>(*this);
         GetDevice()->SetLossObserver(deviceObserver_.get());
         return true;
       },
       [this] {
         // The annotations' pictures and models are gone with the controls;
         // their renderer follows, before the texture and model managers.
         UninstallPlanRenderer();
         // The objects' materials are gone; their texture services follow.
         UninstallMaterialServices();
         if (Device* device = GetDevice()) device->SetLossObserver(nullptr);
         RemovePoolEnvironment();
         SetSprinklerColourReader(nullptr);
         UnregisterSceneRenderers();
         RemoveAppSceneEnvironment();
         RemoveAppPhotoEnvironment();
         RemoveAppWalkthroughServices();
         RemoveWildlife();
         RemoveWalkthroughEnvironment();
         RemoveActorAnimations();
         RemoveAppHelpStatus();
         RemoveTestObjectSetups();
         deviceObserver_.reset();
       }},
      {"cursors",
       [this] {
         resources_->LoadCursors();
         return true;
       },
       nullptr},
      // The options: the profile, options.ini and, with each design, its own.
      {"settings",
       [this] {
         settings_ = std::make_unique<Settings>();
         if (cmdLine_.statsOption) settings_->SetRenderSceneStats(true);
         if (cmdLine_.windowedWalkthrough) settings_->fullScreenLivewalk = false;
         if (Device* device = GetDevice()) settings_->CopyToDevice(*device);
         return true;
       },
       [this] { settings_.reset(); }},
      {"interface textures",
       [this] {
         resources_->LoadInterfaceTextures();
         return true;
       },
       nullptr},
      // The photo edition's scene is made with its photograph.
      {"scene",
       [this] {
         if (edition_ == Edition::Photo && !photoBackPictureInstalled_) {
           InstallPhotoBackPicture();
           photoBackPictureInstalled_ = true;
         }
         Control* control = controls_->CreateControl(kClassScene);
         if (!control) {
           FatalError(QStringLiteral("The scene could not be made"));
           if (photoBackPictureInstalled_) UninstallPhotoBackPicture();
           photoBackPictureInstalled_ = false;
           return false;
         }
         updateList_->Append(control);
         static_cast<Scene*>(control)->Document().NewDocument();
         return true;
       },
       [this] {
         if (photoBackPictureInstalled_) UninstallPhotoBackPicture();
         photoBackPictureInstalled_ = false;
       }},
  };
  for (ServiceSet::Service& service : window) services.push_back(std::move(service));
  return services;
}

// ---- The frame loop's host and the frame.

class App::LoopHost : public FrameLoopHost {
 public:
  explicit LoopHost(App& app) : app_(app) {}
  bool IsStarted() override { return app_.mainFrame_ && GetScene(); }
  void ProcessControlDeletions() override { app_.controls_->ProcessControlDeletions(); }
  void DeliverPostedEvents() override { app_.controls_->DeliverPostedEvents(); }
  bool IsFrameUsable() override {
    AppWin* frame = app_.mainFrame_.get();
    return frame && !frame->isMinimized() && QGuiApplication::focusWindow() != nullptr;
  }
  bool IsRecordingMovie() override {
    Scene* scene = GetScene();
    return scene && scene->IsWalkthroughRunning() && scene->Walkthrough().IsRecordingMovie();
  }
  bool NeedsFullRate() override {
    Scene* scene = GetScene();
    return scene && scene->IsWalkthroughRunning();
  }
  void UpdateControls() override { app_.updateList_->UpdateAll(); }
  void UpdateCamera() override {
    if (View* view = GetView(); view && view->GetDevice()) view->Update();
  }
  bool RenderView(uint32_t frameCounter) override {
    View* view = GetView();
    if (!view) return false;
    // A panorama holds the main view back until its cube is ready.
    if (ViewRenderBlockCount() > 0) return false;
    // The statistics overlay shows the last measuring interval.
    if (app_.frameLoop_) {
      const FrameStatistics& stats = app_.frameLoop_->Statistics();
      if (auto* hardware = dynamic_cast<HwDevice*>(GetDevice())) {
        hardware->SetFrameStatistics(stats.frames, stats.updateMs, stats.renderMs);
      } else if (auto* software = dynamic_cast<SwDevice*>(GetDevice())) {
        software->SetFrameStatistics(stats.frames, stats.updateMs, stats.renderMs);
      }
    }
    return view->ShouldRender(frameCounter);
  }
  void PurgeResources(bool all, bool force) override { app_.PurgeResources(all, force); }
  void UpdateWindow() override {
    // Paints what is already waiting to be painted outside the 3-D view,
    // now; it asks for no painting of its own (a still frame paints
    // nothing).
    if (app_.mainFrame_) {
      QCoreApplication::sendPostedEvents(app_.mainFrame_.get(), QEvent::UpdateRequest);
    }
  }

 private:
  App& app_;
};

int App::Run() {
  if (!mainFrame_) return QApplication::exec();
  loopHost_ = std::make_unique<LoopHost>(*this);
  frameLoop_ = std::make_unique<FrameLoop>(*loopHost_);
  // The program may have become active before the frame listened.
  SetApplicationActive(QGuiApplication::applicationState() == Qt::ApplicationActive);
  frameLoop_->Start();
  int result = QApplication::exec();
  frameLoop_->Stop();
  return result;
}

void App::Render() {
  Device* device = GetDevice();
  if (!device) return;
  if (mainFrame_ && mainFrame_->IsInSizeMove()) return;
  // The photo edition's normal views are lit from the direction of its
  // current photo lighting preset, in its colour over a grey ambient, so
  // that Night darkens the photograph (pictures and prints drawn later take
  // the same light).
  if (edition_ == Edition::Photo) {
    if (const Settings* settings = GetSettings()) {
      RenderContextSettings& light = GetRenderContextSettings();
      light.fixedLightDirection = settings->GetPhotoLightDirection();
      light.sunColour = settings->GetSunColor();
      light.ambientColour = settings->GetAmbientColor();
    }
  }
  // While the walkthrough runs, time-driven effects (moving water, flames)
  // run on the program's clock and the views are lit by the sun.
  DeviceSettings& state = device->Settings();
  state.walkthroughRunning = IsWalkthroughRunning();
  state.simTime = state.walkthroughRunning ? GetElapsedTime() : 0.0f;
  View* view = GetView();
  if (!view || !view->GetViewport()) return;
  view->FollowClientSize();
  // The controls draw their overlays through a context with the default
  // camera, the view's projection and the viewport's client rectangle; the
  // view then draws the scene, and what the controls deferred comes last.
  const ScreenRect client = view->GetViewport()->GetClientRect();
  const float aspect =
      static_cast<float>(client.Width()) / static_cast<float>(std::max(client.Height(), 1));
  Camera camera;
  RenderContext context(camera, view->GetProjection(), client, aspect, RenderContext::kPassView,
                        nullptr);
  // The device draws with the options as they are now.
  if (settings_) settings_->CopyToDevice(*device);
  if (updateList_) updateList_->DrawAllReverse(&context);
  view->Render(&context);
  context.FlushDeferred();
  // With the statistics switch the log tells how long the start took.
  if (!firstFrameShown_ && cmdLine_.statsOption) {
    Log(platform::CFormat("First frame presented after %lld ms",
                          static_cast<long long>(MillisecondsSinceProcessStart())));
  }
  firstFrameShown_ = true;
  if (welcomePending_ && mainFrame_) {
    // The menu opens once this pass is over and the view has drawn the
    // frames its size asks for: a window's new size may take effect only
    // with the frame after the first, and no frames are drawn while the
    // menu is up (the view would stay black but for its first frame). A
    // view that keeps asking for frames gets the menu after a few.
    AppWin* frame = mainFrame_.get();
    ++welcomeWaitFrames_;
    QMetaObject::invokeMethod(
        frame,
        [this, frame] {
          if (!welcomePending_ || mainFrame_.get() != frame) return;
          const View* current = GetView();
          if (current && current->IsRedrawPending() && welcomeWaitFrames_ < kWelcomeWaitFrames)
            return;
          welcomePending_ = false;
          frame->SendCommand(kWelcomeCommand);
        },
        Qt::QueuedConnection);
  }
}

void App::PurgeResources(bool all, bool force) {
  std::vector<ResMgr*> managers = resources_->Managers();
  PurgeResourceManagers(managers, textMgr_.get(), all, force, GetFrameTimeMs(), lastPurge_);
}

void App::ResetHistoryAndCaches() {
  CacheSweep sweep;
  sweep.managers = resources_->Managers();
  TextMgr* text = textMgr_.get();
  if (text) sweep.purgeFonts = [text] { text->PurgeFonts(UINT32_MAX); };
  sweep.frameTime = GetFrameTimeMs();
  sweep.lastPurgeTime = &lastPurge_;
  ::ResetHistoryAndCaches(&history_, controls_.get(), sweep);
}

bool App::OpenDocumentFile(const QString& path) {
  Scene* scene = GetScene();
  if (!scene || scene->IsWalkthroughRunning()) return false;
  if (scene->IsModified() && !scene->Document().QuerySaveChanges(6205)) return false;
  return scene->Document().Open(path);
}

int App::InternString(const QString& text) {
  if (text.isEmpty()) return 0;
  auto it = internedIndex_.find(text);
  if (it != internedIndex_.end()) return it->second;
  int index = static_cast<int>(interned_.size());
  interned_.append(text);
  internedIndex_.emplace(text, index);
  return index;
}

QString App::GetInternedString(int index) const {
  return index >= 0 && index < interned_.size() ? interned_[index] : QString();
}
