// The frame's command routing: what every menu item, accelerator, toolbar
// button and tab of the main window does, which of them run while the
// walkthrough runs, and which are part of this build at all.

#include <QFileInfo>
#include <algorithm>
#include <memory>

#include "app/advpropsdlg.h"
#include "app/app.h"
#include "app/filedialogs.h"
#include "app/pagesetupdlg.h"
#include "app/printerdefaults.h"
#include "app/sampledesigns.h"
#include "app/programsettingsdlg.h"
#include "app/walksettingsdlg.h"
#include "app/settings.h"
#include "app/showhidedlg.h"
#include "app/welcomemenu.h"
#include "app/appwin.h"
#include "app/commandtable.h"
#include "app/convertcmd.h"
#include "app/frameloop.h"
#include "app/helpcommands.h"
#include "app/environmentdlg.h"
#include "app/fieldofviewdlg.h"
#include "app/growthdlg.h"
#include "app/snapsettingsdlg.h"
#include "app/terrainsettingsdlg.h"
#include "app/layersdlg.h"
#include "app/testcommands.h"
#include "app/updatecheck.h"
#include "app/view.h"
#include "ui/matlistdlg.h"
#include "ui/tabbar.h"
#include "app/wizardlaunch.h"
#include "app/printcommands.h"
#include "app/moviecommands.h"
#include "app/publishcommands.h"
#include "core/classes.h"
#include "core/clipboard.h"
#include "core/cmd.h"
#include "core/commandhistory.h"
#include "core/datastream.h"
#include "core/designfile.h"
#include "core/layers.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "core/selectdeletecmds.h"
#include "core/shapecmds.h"
#include "core/shapefile.h"
#include "geometry/shape.h"
#include "platform/profile.h"
#include "tools/livewalktool.h"
#include "tools/rulerorigintool.h"
#include "tools/tooldialogs.h"
#include "ui/pickerdialogs.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

// Command ids.
enum : int {
  kIdArchive = 950,
  kIdSelectAll = 1006,
  kIdSelectNone = 1007,
  kIdBringToFront = 1003,
  kIdGroup = 1005,
  kIdSendToBack = 1008,
  kIdSculptToFront = 1010,
  kIdSculptToBack = 1011,
  kIdUngroup = 1012,
  kIdDelete = 1004,
  kIdOpenSample = 1014,
  kIdLoadShape = 1040,
  kIdSaveShape = 1041,
  kIdBreakSymbol = 1052,
  kIdBringForward = 1060,
  kIdSendBackward = 1061,
  kIdSelectSimilar = 1064,
  kIdSelectPlants = 1065,
  kIdPasteInPlace = 1072,
  kIdMirrorDesign = 1073,
  kIdConvertToCustomModel = 1056,
  kIdAlignFirst = 1074,  // 1074-1081: kinds 0-7
  kIdAlignLast = 1081,
  kIdEditPoints = 1082,
  kIdSplit = 1083,
  kIdInsertPoints = 1084,
  kIdJoin = 1085,
  kIdCopyShape = 1087,
  kIdPasteShape = 1088,
  kIdBooleanAdd = 1239,  // 1239-1241: operations 0-2
  kIdBooleanIntersect = 1241,
  kIdOrbit = 1702,
  kIdMove = 1701,
  kIdPan = 1703,
  kIdRotate = 1704,
  kIdScale = 1705,
  kIdRoundCorners = 1710,
  kIdBevelCorners = 1711,
  kIdZoom = 1712,
  kIdZoomRect = 1713,
  kIdOffset = 1714,
  kIdMirror = 1715,
  kIdSetRulerOrigin = 1804,
  kIdResetRulerOrigin = 1243,
  kIdEditViewpoints = 7153,
  kIdEditLayers = 3402,
  kIdAdvancedProps = 1062,
  kIdShowHideObjects = 1036,
  kIdLayerHide = 3403,
  kIdLayerLock = 3404,
  kIdLayerSelect = 3405,
  kIdLayerMoveSelection = 7055,
  kIdSelectByTypeFirst = 7500,
  kIdSelectByTypeLast = 7591,
  kIdMoveToLayerFirst = LayerList::kMenuCommandBase,  // 10100-10199
  kIdMoveToLayerLast = LayerList::kMenuCommandBase + 99,
  kIdNew = 57600,
  kIdOpen = 57601,
  kIdSave = 57603,
  kIdSaveAs = 57604,
  kIdCopy = 57634,
  kIdCut = 57635,
  kIdPaste = 57637,
  kIdUndo = 57643,
  kIdRedo = 57644,
  kIdExit = 57665,
  kIdPrintSetup = 57606,
  kIdWelcome = 1024,
};

// Show Toolbar Labels: rebuilds the toolbars with or without labels.
constexpr int kIdToolbarLabels = 8351;

// The commands that run while the walkthrough runs ("WT"); the add
// commands of the table, the Move to Layer range and the commands of the
// help, wizard and test modules (which guard themselves) besides.
constexpr int kWalkthroughCommands[] = {
    kIdWelcome, 1049, kIdMove, kIdRotate, kIdScale, kIdOffset, kIdMirror, kIdRoundCorners,
    kIdBevelCorners, 1062, kIdSetRulerOrigin, 1042, 1016, 1000, 1001, 1242, kIdResetRulerOrigin,
    1037, 1038, 1013,
    1028, 1031, 5101, 5102, kIdEditViewpoints, kIdPan, kIdZoom, 1904, kIdZoomRect, kIdOrbit, 1944, 4082, 1036,
    1901, 1900, kIdLayerMoveSelection, 1071,
};

// Menu items with an empty handler: accepted, nothing behind them.
constexpr int kEmptyCommands[] = {1907, 1053, 1999};

// The folder memories of the design dialogs (profile section "Settings").
const QString kSettingsSection = QStringLiteral("Settings");
const QString kLastDirScene = QStringLiteral("LastDir_Scene");

constexpr int kIdSaveChangesText = 6205;  // "The landscape has been modified. ..."
constexpr int kIdMirrorText = 7150;       // "This command will mirror your entire design ..."

bool DefaultClassBuilt(int classId) {
  const App* app = App::Get();
  return app && app->IsClassBuilt(classId);
}

AppWin::ClassBuiltQuery gClassBuilt = &DefaultClassBuilt;

bool IsClassBuilt(int classId) { return classId != 0 && gClassBuilt(classId); }

template <std::size_t N>
bool Contains(const int (&ids)[N], int id) {
  for (int entry : ids) {
    if (entry == id) return true;
  }
  return false;
}

bool InRange(int id, int first, int last) { return id >= first && id <= last; }

// The view commands: the Top-Down and Perspective views, Zoom to Selection.
constexpr int kIdViewTopDown = 5101;
constexpr int kIdViewPerspective = 5102;
constexpr int kIdZoomToSelection = 1904;

// Pictures of the view: print it, export it to a file, print a picture.
constexpr int kIdPrintViewport = 1046;
constexpr int kIdPrintScreenShot = 1047;
constexpr int kIdExportViewport = 1050;

bool IsViewCommand(int id) {
  return id == kIdViewTopDown || id == kIdViewPerspective || id == kIdZoomToSelection ||
         id == kIdPrintViewport || id == kIdPrintScreenShot || id == kIdExportViewport ||
         id == kIdEditViewpoints;
}

int TabIndexOf(int commandId) { return AppWin::CategoryTabIndex(commandId); }

// The shape-boolean commands need the boolean command of the geometry
// layer, which registers its maker.
bool HasBooleanCmdMaker() {
  const SceneEdits::BooleanCmdMaker maker = SceneEdits::SetBooleanCmdMaker(nullptr);
  SceneEdits::SetBooleanCmdMaker(maker);
  return maker != nullptr;
}

void Execute(std::unique_ptr<Cmd> cmd) {
  if (App* app = App::Get()) {
    app->GetHistory().Execute(std::move(cmd));
  } else {
    ExecuteCmd(std::move(cmd));
  }
}

void StepHistory(bool redo) {
  if (App* app = App::Get()) {
    redo ? app->GetHistory().Redo() : app->GetHistory().Undo();
    return;
  }
  // Without the application object the registered history steps alone.
  if (CommandHistory* history = GetCommandHistory()) redo ? history->Redo() : history->Undo();
  if (View* view = GetView()) view->SetRedraw();
}

// Asks the folder memory to point at `folder` for the time of a dialog and
// puts the old value back unless Keep is called.
class FolderMemoryScope {
 public:
  FolderMemoryScope(const QString& key, const QString& folder) : key_(key) {
    if (folder.isEmpty()) return;
    platform::Profile& profile = platform::GetProfile();
    old_ = profile.GetProfileString(kSettingsSection, key_);
    active_ = true;
    profile.WriteProfileString(kSettingsSection, key_, folder);
  }
  ~FolderMemoryScope() {
    if (active_) platform::GetProfile().WriteProfileString(kSettingsSection, key_, old_);
  }
  void Keep() { active_ = false; }

 private:
  QString key_;
  QString old_;
  bool active_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------
// The table and the availability of commands

AppWin::ClassBuiltQuery AppWin::SetClassBuiltQuery(ClassBuiltQuery query) {
  const ClassBuiltQuery previous = gClassBuilt == &DefaultClassBuilt ? nullptr : gClassBuilt;
  gClassBuilt = query ? query : &DefaultClassBuilt;
  return previous;
}

const CommandTable& AppWin::GetCommandTable() const {
  if (!commands_) commands_ = MakeCommandTable();
  return *commands_;
}

int AppWin::ToolClassOfCommand(int commandId) const {
  const Scene* scene = GetScene();
  const bool pointEdit = scene && scene->Flags().IsPointEditMode();
  const View* view = GetView();
  const bool perspective = view && view->GetMode() == 2;
  switch (commandId) {
    case kIdMove: return pointEdit ? kClassSubMoveTool : kClassMoveTool;
    case kIdRotate: return pointEdit ? kClassSubRotateTool : kClassRotateTool;
    case kIdScale: return pointEdit ? kClassSubScaleTool : kClassScaleTool;
    case kIdOffset:
    case kIdMirror: return pointEdit ? 0 : GetCommandTable().GetToolClass(commandId);
    case kIdRoundCorners:
    case kIdBevelCorners: return pointEdit ? GetCommandTable().GetToolClass(commandId) : 0;
    case kIdZoomRect: return view && !perspective ? kClassZoomRectTool : 0;
    case kIdOrbit: return perspective ? kClassOrbitTool : 0;
    case kIdSetRulerOrigin: return kClassSetRulerOriginTool;
    default: return GetCommandTable().GetToolClass(commandId);
  }
}

bool AppWin::RunsDuringWalkthrough(int commandId) const {
  if (Contains(kWalkthroughCommands, commandId)) return true;
  if (InRange(commandId, kIdMoveToLayerFirst, kIdMoveToLayerLast)) return true;
  // The add commands: the scene itself refuses the tools it must.
  return GetCommandTable().GetToolClass(commandId) != 0;
}

namespace {

// The settings that the Settings menu and the navigation bar switch on and
// off: Show Grid, Snaps, Angle Snap, Show Auto Dimensions, Show Rulers and
// the perspective navigation wheel.
constexpr int kSettingsToggles[] = {1042, 1016, 1000, 1001, 1242, 1944};

bool IsSettingsToggle(int commandId) {
  return std::find(std::begin(kSettingsToggles), std::end(kSettingsToggles), commandId) !=
         std::end(kSettingsToggles);
}

}  // namespace

void AppWin::ToggleSetting(int commandId) {
  Settings* settings = GetSettings();
  if (!settings) return;
  bool redraw = true;
  switch (commandId) {
    case 1042: settings->showGrid = !settings->showGrid; break;
    case 1016: settings->snapEnabled = !settings->snapEnabled; break;
    case 1000:
      settings->angleSnap = !settings->angleSnap;
      redraw = false;
      break;
    case 1001: settings->SetAutoDim(!settings->autoDim); break;
    case 1242:
      settings->SetShowRulers(!settings->showRulers);
      redraw = false;
      break;
    case 1944: settings->SetShowNavWheel(!settings->showNavWheel); break;
    default: return;
  }
  UpdateTitleAndMenus();
  if (redraw && view_) view_->SetRedraw();
}

namespace {

// The settings dialogs of the Settings and View menus.
constexpr int kIdEnvironmentSettings = 1013;
constexpr int kIdSnapSettings = 1037;
constexpr int kIdPlantGrowth = 1028;
constexpr int kIdFieldOfView = 4082;

bool IsSettingsDialog(int id) {
  return id == kIdEnvironmentSettings || id == kIdSnapSettings || id == kIdPlantGrowth ||
         id == kIdFieldOfView || id == TerrainSettings::kCommand;
}

// The modules that answer for a range of commands of their own: whether a
// command is theirs, whether it can run now, and running it.
struct CommandModule {
  bool (*handles)(int commandId);
  bool (*isAvailable)(int commandId);
  void (*run)(int commandId, AppWin& frame);
};

// In the order they are asked.
const CommandModule kCommandModules[] = {
    {&HelpCommands::Handles, &HelpCommands::IsAvailable, &HelpCommands::Run},
    {&WizardCommands::Handles, &WizardCommands::IsAvailable, &WizardCommands::Run},
    {&TestCommands::Handles, &TestCommands::IsAvailable, &TestCommands::Run},
    {&PrintCommands::Handles, &PrintCommands::IsAvailable, &PrintCommands::Run},
    {&MovieCommands::Handles, &MovieCommands::IsAvailable, &MovieCommands::Run},
    {&PublishCommands::Handles, &PublishCommands::IsAvailable, &PublishCommands::Run},
};

// The module whose command this is, or null.
const CommandModule* ModuleOf(int commandId) {
  for (const CommandModule& module : kCommandModules) {
    if (module.handles(commandId)) return &module;
  }
  return nullptr;
}

// Runs the command's dialog modally over the frame.
void RunSettingsDialog(int commandId, AppWin& frame) {
  switch (commandId) {
    case kIdEnvironmentSettings: EnvironmentSettings(&frame).exec(); break;
    case kIdPlantGrowth: GrowthDlg(&frame).exec(); break;
    case kIdFieldOfView: FovDlg(GetView(), &frame).exec(); break;
    case TerrainSettings::kCommand: TerrainSettings(&frame).exec(); break;
    case kIdSnapSettings:
      if (SnapSettings(&frame).exec() == QDialog::Accepted) frame.UpdateTitleAndMenus();
      if (View* view = GetView()) view->SetRedraw();
      break;
    default: break;
  }
}

}  // namespace

bool AppWin::IsCommandAvailable(int commandId) const {
  // The photo edition's own answers come first.
  if (bool available = false; PhotoCommandAvailability(commandId, available)) return available;
  if (commandId == UpdateCheck::kCommand) return true;
  if (const CommandModule* module = ModuleOf(commandId)) return module->isAvailable(commandId);
  if (Contains(kEmptyCommands, commandId)) return false;

  if (commandId == kIdExit) return true;
  if (commandId == kIdPrintSetup) return App::Get() != nullptr;
  if (commandId == PageSetup::kCommand) return GetSettings() != nullptr;
  if (commandId == kIdWelcome) return WelcomeMenu::IsAvailable();
  if (IsSettingsToggle(commandId)) return GetSettings() != nullptr;
  if (IsSettingsDialog(commandId)) return GetSettings() != nullptr;
  if (commandId == ProgramSettings::kCommand) return GetSettings() != nullptr;
  if (TabIndexOf(commandId) >= 0 || commandId == kIdToolbarLabels) return true;
  if (InRange(commandId, kRecentFileFirstId, kRecentFileFirstId + kRecentFileCount - 1)) {
    return App::Get() != nullptr && commandId - kRecentFileFirstId < GetRecentFiles().size();
  }

  // Everything else works on the design.
  if (!GetScene()) return false;
  if (commandId == LivewalkSettings::kCommand) return GetSettings() != nullptr;
  switch (commandId) {
    case kIdNew:
    case kIdOpen:
    case kIdOpenSample:
    case kIdSave:
    case kIdSaveAs:
    case kIdArchive:
    case kIdUndo:
    case kIdRedo:
    case kIdDelete:
    case kIdSelectAll:
    case kIdSelectNone:
    case kIdSelectSimilar:
    case kIdGroup:
    case kIdUngroup:
    case kIdBringToFront:
    case kIdSendToBack:
    case kIdBringForward:
    case kIdSendBackward:
    case kIdSculptToFront:
    case kIdSculptToBack:
    case kIdBreakSymbol:
    case kIdEditPoints:
    case kIdInsertPoints:
    case kIdSplit:
    case kIdJoin:
    case kIdMirrorDesign:
    case kIdConvertToCustomModel:
    case kIdLayerHide:
    case kIdLayerLock:
    case kIdLayerSelect:
    case kIdLayerMoveSelection:
    case kIdResetRulerOrigin:
      return true;
    case kIdEditLayers:
      return !GetScene()->IsWalkthroughRunning();
    case kIdAdvancedProps:
    case kIdShowHideObjects:
      return true;
    // Project Material List...
    case 1900:
      return true;
    // Copying goes through the system clipboard's service.
    case kIdCut:
    case kIdCopy:
    case kIdPaste:
    case kIdPasteInPlace:
    case kIdCopyShape:
    case kIdPasteShape:
      return GetClipboardService() != nullptr;
    // The plant selection dialog.
    case kIdSelectPlants:
      return GetPlantSelection() != nullptr;
    // The shape file dialog; Load Shape browses the library itself.
    case kIdSaveShape:
      return GetShapeFilePrompts() != nullptr;
    case kIdLoadShape:
      return true;
    default:
      break;
  }
  if (IsViewCommand(commandId)) return GetView() != nullptr;
  if (InRange(commandId, kIdAlignFirst, kIdAlignLast)) return true;
  if (InRange(commandId, kIdBooleanAdd, kIdBooleanIntersect)) return HasBooleanCmdMaker();
  if (InRange(commandId, kIdSelectByTypeFirst, kIdSelectByTypeLast)) {
    return GetCommandTable().GetSelectByTypeClass(commandId) != 0;
  }
  if (InRange(commandId, kIdMoveToLayerFirst, kIdMoveToLayerLast)) return true;

  // The tools: available when the tool's code is built. A command that the
  // current mode refuses is judged by the tool of its table row.
  int tool = ToolClassOfCommand(commandId);
  if (tool == 0) tool = GetCommandTable().GetToolClass(commandId);
  if (tool != 0) return IsClassBuilt(tool);
  // Dialogs, settings, view operations, printing and exporting, and the
  // rest: not part of this build yet.
  return false;
}

// ---------------------------------------------------------------------------
// Routing

bool AppWin::OnCommand(int commandId) {
  // The photo edition's own handlers, and those of the features it lacks.
  if (bool handled = false; RunPhotoCommand(commandId, handled)) return handled;
  // Help, web, wizard and test commands: their modules guard them.
  if (commandId == UpdateCheck::kCommand) {
    UpdateCheck::Run(this);
    return true;
  }
  if (const CommandModule* module = ModuleOf(commandId)) {
    if (!module->isAvailable(commandId)) return false;
    module->run(commandId, *this);
    return true;
  }
  if (!IsCommandAvailable(commandId)) return false;

  Scene* scene = GetScene();
  if (scene && scene->IsWalkthroughRunning() && !RunsDuringWalkthrough(commandId)) return true;

  if (commandId == kIdExit) {
    close();
    return true;
  }
  if (commandId == kIdWelcome) {
    WelcomeMenu::Run(*this);
    return true;
  }
  if (IsSettingsToggle(commandId)) {
    ToggleSetting(commandId);
    return true;
  }
  if (IsSettingsDialog(commandId)) {
    RunSettingsDialog(commandId, *this);
    return true;
  }
  if (commandId == ProgramSettings::kCommand) {
    if (ProgramSettings::Run(this)) UpdateTitleAndMenus();
    if (view_) view_->SetRedraw();
    return true;
  }
  if (commandId == kIdToolbarLabels) {
    OnToolbarLabels();
    return true;
  }
  if (commandId == kIdPrintSetup) {
    // The chosen orientation reaches the design's settings once they exist.
    App::Get()->GetPrinterDefaults().OnFilePrintSetup(this);
    return true;
  }
  if (commandId == PageSetup::kCommand) {
    PageSetup(this).exec();
    return true;
  }
  if (const int tab = TabIndexOf(commandId); tab >= 0) {
    ShowCategoryToolbar(tab);
    return true;
  }
  if (InRange(commandId, kRecentFileFirstId, kRecentFileFirstId + kRecentFileCount - 1)) {
    OpenRecentFile(commandId - kRecentFileFirstId);
    return true;
  }
  if (!scene) return false;
  if (commandId == LivewalkSettings::kCommand) {
    // The settings, then the walkthrough (the dialog starts it on OK).
    if (!view_ || scene->IsWalkthroughRunning()) return true;
    if (viewTabs_) viewTabs_->SelectTab(5100 + view_->GetMode());
    LivewalkSettings::Run(this);
    return true;
  }

  switch (commandId) {
    case kIdNew:
      if (scene->Document().QuerySaveChanges(kIdSaveChangesText)) scene->Document().NewDocument();
      return true;
    case kIdOpen: OpenDesign(); return true;
    case kIdOpenSample: OpenSample(); return true;
    case kIdSave: Save(); return true;
    case kIdSaveAs: SaveAs(); return true;
    case kIdArchive: OnArchive(); return true;
    case kIdMirrorDesign: MirrorDesign(); return true;
    case kIdConvertToCustomModel: RunConvertToCustomModel(*scene); return true;
    default: break;
  }
  if (RunEditCommand(commandId) || RunLayerCommand(commandId) || RunViewCommand(commandId)) {
    return true;
  }

  // The tools: the editing and view tools as the mode allows, the add
  // commands of the table, the ruler origin.
  if (const int tool = ToolClassOfCommand(commandId); tool != 0) {
    scene->SetTool(tool);
    return true;
  }
  // A tool command that the current mode or view refuses.
  return GetCommandTable().GetToolClass(commandId) != 0;
}

bool AppWin::RunViewCommand(int commandId) {
  View* view = GetView();
  Scene* scene = GetScene();
  if (!view || !scene || !IsViewCommand(commandId)) return false;
  switch (commandId) {
    case kIdViewTopDown:
      view->SelectTopDown();
      // Orbiting has no meaning over the plan.
      if (scene->Tools().GetCurrentToolClass() == kClassOrbitTool) scene->SetTool(kClassMoveTool);
      break;
    case kIdViewPerspective:
      // A zoom rectangle has no meaning in perspective.
      if (scene->Tools().GetCurrentToolClass() == kClassZoomRectTool) {
        scene->SetTool(kClassMoveTool);
      }
      view->SelectPerspective();
      break;
    case kIdZoomToSelection:
      view->ZoomToSelection();
      break;
    case kIdPrintViewport:
      PrintViewport();
      return true;
    case kIdExportViewport:
      ExportViewport(QString());
      return true;
    case kIdPrintScreenShot:
      PrintScreenShot();
      return true;
    case kIdEditViewpoints:
      // During the walkthrough the walk goes on from the chosen view.
      if (scene->IsWalkthroughRunning()) {
        if (scene->Tools().GetCurrentToolClass() == kClassLivewalkTool) {
          static_cast<LivewalkTool*>(scene->Tools().GetTool())->EditViewpoints();
        }
      } else if (ToolEntryDialogs* dialogs = GetToolEntryDialogs()) {
        dialogs->EditViewpoints();
      }
      return true;
    default:
      return false;
  }
  view->SetRedraw();
  return true;
}

namespace appwin_loadshape {

// Load Shape's prompts: the shape library in the library browser ("data\shape\",
// shape files, context 0); the rest goes to the registered prompts, when
// there are any.
class LibraryShapePrompts : public ShapeFilePrompts {
 public:
  LibraryShapePrompts(QWidget* parent, ShapeFilePrompts* next) : parent_(parent), next_(next) {}
  bool PromptSaveShape(QString& path) override { return next_ && next_->PromptSaveShape(path); }
  bool BrowseShape(QString& path) override {
    // An add tool takes a loaded outline only through the registered
    // prompts: without them nothing is offered that would be lost.
    Scene* scene = GetScene();
    if (!next_ && scene && AsAddShapeTool(scene->Tools().GetTool())) return false;
    LibraryBrowseRequest request;
    request.kinds = {kFileShape};
    request.folders = QStringList{QStringLiteral("data\\shape\\")};
    request.label = platform::LoadString(5117);
    request.context = 0;
    return GetPickerDialogs()->BrowseLibrary(parent_, request, path) && !path.isEmpty();
  }
  void FinishAddShape(Control& tool, const Shape& shape, uint32_t classId) override {
    if (next_) next_->FinishAddShape(tool, shape, classId);
  }

 private:
  QWidget* parent_;
  ShapeFilePrompts* next_;
};

}  // namespace appwin_loadshape

bool AppWin::RunEditCommand(int commandId) {
  Scene* scene = GetScene();
  switch (commandId) {
    case kIdUndo:
    case kIdRedo:
      StepHistory(commandId == kIdRedo);
      UpdateTitleAndMenus();
      return true;
    case kIdCut: scene->Clipboard().Cut(); return true;
    case kIdCopy: scene->Clipboard().Copy(); return true;
    case kIdPaste: scene->Clipboard().Paste(true); return true;
    case kIdPasteInPlace: scene->Clipboard().Paste(false); return true;
    case kIdDelete: scene->Selection().DeleteSelection(); return true;
    case kIdSelectAll: scene->Selection().SelectAll(true); return true;
    case kIdSelectNone: scene->Selection().SelectAll(false); return true;
    case kIdAdvancedProps:
      if (AdvObjectProps::Run(this)) {
        scene->SetRedraw();
        UpdateTitleAndMenus();
      }
      return true;
    // Project Material List...
    case 1900:
      if (MatListDlg(this).exec() == QDialog::Accepted) UpdateTitleAndMenus();
      return true;
    case kIdShowHideObjects:
      if (ShowHideDlg::Run(this)) UpdateTitleAndMenus();
      scene->SetRedraw();
      return true;
    case kIdSelectSimilar: scene->Selection().SelectSimilar(); return true;
    case kIdSelectPlants: scene->Selection().SelectPlants(); return true;
    case kIdGroup: scene->Edits().GroupSelection(); return true;
    case kIdUngroup: scene->Edits().UngroupSelection(); return true;
    case kIdBringToFront:
    case kIdSendToBack:
    case kIdBringForward:
    case kIdSendBackward:
    case kIdSculptToFront:
    case kIdSculptToBack:
      scene->Edits().OnPriorityCommand(commandId);
      return true;
    case kIdSaveShape: scene->Clipboard().SaveShape(); return true;
    case kIdLoadShape: {
      // The library browser answers the scene's browse step of this load.
      appwin_loadshape::LibraryShapePrompts prompts(this, GetShapeFilePrompts());
      ShapeFilePrompts* previous = SetShapeFilePrompts(&prompts);
      scene->Clipboard().LoadShape();
      SetShapeFilePrompts(previous);
      return true;
    }
    case kIdBreakSymbol: scene->Edits().BreakSymbols(); return true;
    case kIdEditPoints:
      // Leaves point-edit mode and insert-points mode.
      scene->Flags().SetSubObjectMode(false);
      scene->MarkChanged();
      scene->Flags().SetInsertPointsMode(false);
      scene->MarkChanged();
      return true;
    case kIdInsertPoints:
      if (scene->Flags().IsPointEditMode()) {
        scene->Flags().SetInsertPointsMode(!scene->Flags().IsInsertPointsMode());
        scene->MarkChanged();
      }
      return true;
    case kIdSplit: SplitSelectedPoint(); return true;
    case kIdJoin: JoinSelectedPoints(); return true;
    case kIdCopyShape: CopySelectedShape(); return true;
    case kIdPasteShape: PasteShape(); return true;
    case kIdResetRulerOrigin:
      // Back to the plan's origin; the terrain's z origin is 0 until the
      // design has a terrain that moves it.
      if (ResetRulerOrigin(0.0f)) UpdateTitleAndMenus();
      return true;
    default: break;
  }
  if (InRange(commandId, kIdAlignFirst, kIdAlignLast)) {
    scene->Edits().AlignSelection(commandId - kIdAlignFirst, commandId);
    return true;
  }
  if (InRange(commandId, kIdBooleanAdd, kIdBooleanIntersect)) {
    scene->Edits().CombineShapes(commandId - kIdBooleanAdd, commandId);
    return true;
  }
  if (InRange(commandId, kIdSelectByTypeFirst, kIdSelectByTypeLast)) {
    if (const int classId = GetCommandTable().GetSelectByTypeClass(commandId)) {
      scene->Selection().SelectAllByType(classId);
    }
    return true;
  }
  return false;
}

bool AppWin::RunLayerCommand(int commandId) {
  Scene* scene = GetScene();
  switch (commandId) {
    // The layer menu opens over a layer tab, whose click made that layer
    // the current one.
    case kIdLayerHide: LayerList::ToggleCurrentHidden(); return true;
    case kIdLayerLock: LayerList::ToggleCurrentLocked(); return true;
    case kIdLayerSelect: LayerList::SelectCurrentLayerObjects(); return true;
    case kIdEditLayers:
      if (EditLayersDlg::Run(this, *scene)) UpdateTitleAndMenus();
      return true;
    case kIdLayerMoveSelection:
      LayerList::MoveSelectionToLayer(scene->GetCurrentLayer());
      return true;
    default: break;
  }
  if (InRange(commandId, kIdMoveToLayerFirst, kIdMoveToLayerLast)) {
    const int layer = commandId - kIdMoveToLayerFirst;
    if (layer < scene->GetLayerCount()) LayerList::MoveSelectionToLayer(layer);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Point-edit commands

void AppWin::SplitSelectedPoint() {
  Scene* scene = GetScene();
  if (!scene->Flags().IsPointEditMode()) return;
  scene->FlushPendingObjects();
  std::vector<SubObjectRef> points;
  scene->Selection().CollectSubSelection(points);
  // Exactly one point, and its object can split its outline there.
  if (points.size() != 1 || !points[0].first || !points[0].first->CanSplitAt(points[0].second)) {
    return;
  }
  Execute(std::make_unique<SplitCmd>(points, kIdSplit));
}

void AppWin::JoinSelectedPoints() {
  Scene* scene = GetScene();
  if (!scene->Flags().IsPointEditMode()) return;
  scene->FlushPendingObjects();
  std::vector<SubObjectRef> points;
  scene->Selection().CollectSubSelection(points);
  // Exactly two points of two different objects that can be joined there.
  if (points.size() != 2 || !points[0].first || !points[1].first ||
      points[0].first == points[1].first ||
      !points[0].first->CanJoin(points[0].second, *points[1].first, points[1].second)) {
    return;
  }
  Execute(std::make_unique<JoinCmd>(points, kIdJoin));
}

// ---------------------------------------------------------------------------
// Copy Shape and Paste Shape
//
// The outline travels in the form of a shape file (its version, the class
// of the object it was taken from, the outline or, in point-edit mode, its
// selected runs of points) under the scene's shape format, so that a paste
// is checked as a shape file is.

void AppWin::CopySelectedShape() {
  Scene* scene = GetScene();
  ClipboardService* clipboard = GetClipboardService();
  if (!clipboard || !scene->Clipboard().SingleSelectionEditable()) return;
  std::vector<Object*> selected;
  scene->CollectSelected(selected, false);
  if (selected.size() != 1) return;
  const Shape* shape = selected.front()->GetShape();
  if (!shape) return;
  DynMemStream memory;
  {
    PersistStream out(&memory, false, false);
    shape->WriteShapeFile(out, static_cast<uint32_t>(selected.front()->GetClassId()),
                          scene->Flags().IsPointEditMode());
  }
  const QByteArray bytes(reinterpret_cast<const char*>(memory.Data()),
                         static_cast<qsizetype>(memory.GetSize()));
  clipboard->SetData(ClipboardFormatName(ClipFormat::kShape), bytes);
  UpdateTitleAndMenus();
}

void AppWin::PasteShape() {
  Scene* scene = GetScene();
  ClipboardService* clipboard = GetClipboardService();
  if (!clipboard || !scene->Clipboard().CanEditSelectionShape()) return;
  QByteArray bytes;
  if (!clipboard->GetData(ClipboardFormatName(ClipFormat::kShape), bytes) || bytes.isEmpty() ||
      bytes.size() >= static_cast<qsizetype>(kShapeFileByteLimit)) {
    return;
  }
  MemStream stream;
  if (!stream.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead,
                        kTextBinary)) {
    return;
  }
  Shape shape;
  shape.SetMultiCurve(true);
  uint32_t classId = 0;
  {
    PersistStream in(&stream, true, false);
    if (!shape.ReadShapeFile(in, classId)) return;
  }
  // An add tool drawing an outline takes it as its new object's outline.
  if (Control* tool = AsAddShapeTool(scene->Tools().GetTool())) {
    ShapeFilePrompts* prompts = GetShapeFilePrompts();
    if (!prompts) return;
    prompts->FinishAddShape(*tool, shape, classId);
    scene->Flags().SetSubObjectMode(false);
    scene->SetTool(0);
    return;
  }
  std::vector<Object*> selected;
  scene->CollectSelected(selected, false);
  if (selected.empty()) return;
  // A pasted outline keeps its place: the objects are not re-centred.
  auto cmd = std::make_unique<LoadShapeCmd>(shape, classId, false, kPasteShapeNameId);
  if (cmd->NothingToDo()) return;
  Execute(std::move(cmd));
}

// ---------------------------------------------------------------------------
// Mirror Design

void AppWin::MirrorDesign() {
  Scene* scene = GetScene();
  // The design is mirrored about the middle of the plan drawing, whose
  // extent the terrain was sized to.
  Object* terrain = scene->GetTerrain();
  if (!terrain) return;
  const float extentX = terrain->GetBounds().max.x;
  if (!(extentX > 0.0f)) return;
  // Not undoable: a modified design is offered a save first; otherwise the
  // same question only lets the user stop.
  if (scene->IsModified()) {
    if (!scene->Document().QuerySaveChanges(kIdMirrorText)) return;
  } else if (GetSceneFrame().MessageBox(kIdMirrorText, QString(),
                                        kBoxYesNoCancel | kBoxIconQuestion) == kMessageIdCancel) {
    return;
  }
  scene->Edits().MirrorDesign(extentX);
  UpdateTitleAndMenus();
}

// ---------------------------------------------------------------------------
// File commands

QString AppWin::MakeArchiveName(const QString& designPath) {
  if (designPath.isEmpty()) return QString();
  const qsizetype slash =
      std::max(designPath.lastIndexOf(u'/'), designPath.lastIndexOf(u'\\'));
  const QString folder = designPath.left(slash + 1);
  const QString fileName = designPath.mid(slash + 1);
  const qsizetype dot = fileName.lastIndexOf(u'.');
  QString name = dot > 0 ? fileName.left(dot) : fileName;
  const QString extension = dot > 0 ? fileName.mid(dot) : QString();
  static const QString kArchive = QStringLiteral("_archive");
  if (!name.contains(kArchive, Qt::CaseInsensitive)) name += kArchive;
  return folder + name + extension;
}

QString AppWin::AskOpenDesignPath(bool sample) {
  QString path;
  if (sample) {
    // A fresh install's sample folder is empty: the shipped samples go
    // there first.
    if (App* app = App::Get()) {
      InstallSampleDesigns(ShippedSampleFolder(app->ProgramFolder()),
                           app->GetFolderPath(kFolderSampleScene), DesignFileExtension());
    }
    PromptOpenSampleDesign(path, this);
  } else {
    PromptOpenDesign(path, this);
  }
  return path;
}

bool AppWin::OpenDesign() {
  Scene* scene = GetScene();
  if (!scene || scene->IsWalkthroughRunning()) return false;
  if (!scene->Document().QuerySaveChanges(kIdSaveChangesText)) return false;
  const QString path = AskOpenDesignPath(false);
  return !path.isEmpty() && scene->Document().Open(path);
}

bool AppWin::OpenSample() {
  Scene* scene = GetScene();
  if (!scene || scene->IsWalkthroughRunning()) return false;
  if (!scene->Document().QuerySaveChanges(kIdSaveChangesText)) return false;
  const QString path = AskOpenDesignPath(true);
  return !path.isEmpty() && scene->Document().Open(path);
}

bool AppWin::OpenRecentFile(int index) {
  // The application opens it as any design from outside: not during the
  // walkthrough, after the save prompt.
  App* app = App::Get();
  if (!app || index < 0 || index >= GetRecentFiles().size()) return false;
  return app->OpenDocumentFile(GetRecentFiles().at(index));
}

bool AppWin::Save() {
  Scene* scene = GetScene();
  if (!scene || scene->IsWalkthroughRunning()) return false;
  if (scene->Document().IsUntitled()) return SaveAs();
  return scene->Document().Save(scene->Document().GetDesignPath(), false, true, false, false, true);
}

bool AppWin::SaveAs() {
  Scene* scene = GetScene();
  if (!scene || scene->IsWalkthroughRunning()) return false;
  QString path;
  QString folder;
  if (!scene->Document().IsUntitled()) {
    path = scene->Document().GetDesignPath();
    folder = GetFolderOfPath(path);
  }
  // The dialog opens in the current design's folder; a cancelled dialog
  // leaves the folder memory as it was.
  FolderMemoryScope memory(kLastDirScene, folder);
  if (!GetDesignFileHooks()->PromptForFile(path) || path.isEmpty()) return false;
  memory.Keep();
  return scene->Document().Save(path, false, true, false, false, true);
}

void AppWin::OnArchive() {
  Scene* scene = GetScene();
  if (!scene || scene->IsWalkthroughRunning()) return;
  QString path;
  QString folder;
  if (!scene->Document().IsUntitled()) {
    path = MakeArchiveName(scene->Document().GetDesignPath());
    folder = GetFolderOfPath(path);
  }
  FolderMemoryScope memory(kLastDirScene, folder);
  if (!GetDesignFileHooks()->PromptForFile(path) || path.isEmpty()) return;
  memory.Keep();
  // A copy with the custom data: the design on screen keeps its name and
  // its modified state.
  scene->Document().Save(path, false, true, true, true, false);
}
