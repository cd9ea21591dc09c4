// The window title, the menu item states and texts, and the context menus'
// states. One routine recomputes everything that depends on the design,
// the selection, the current tool, the view and the settings; the context
// menus compute theirs when they open.

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include "app/app.h"
#include "app/settings.h"
#include "app/appwin.h"
#include "app/commandtable.h"
#include "app/view.h"
#include "app/wizardlaunch.h"
#include "core/classes.h"
#include "core/commandhistory.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "platform/stringtable.h"
#include "ui/helpbar.h"
#include "ui/tabbar.h"
#include "ui/toolbar.h"
#include "util/edition.h"

namespace {

constexpr int kIdUndo = 57643;
constexpr int kIdRedo = 57644;
constexpr int kIdLayerHoldsOne = 7052;   // "The selected layer contains 1 object"
constexpr int kIdLayerHoldsMany = 7053;  // "The selected layer contains %d objects"
constexpr uint32_t kTerrainSculptingGroup = 0x04000000;
constexpr int kPerspective = 2;

// The settings the menus show as check marks (all off without the
// program's settings, as in tests of the frame alone).
struct FrameSettings {
  bool autoDimensions = false;
  bool angleSnap = false;
  bool showGrid = false;
  bool snaps = false;
  bool rulers = false;
  bool helpBar = true;
  bool toolLabels = false;
  bool navWheel = false;
};
FrameSettings ReadFrameSettings() {
  FrameSettings frame;
  if (const Settings* settings = GetSettings()) {
    frame.autoDimensions = settings->autoDim;
    frame.angleSnap = settings->angleSnap;
    frame.showGrid = settings->showGrid;
    frame.snaps = settings->snapEnabled;
    frame.rulers = settings->showRulers;
    frame.helpBar = settings->showHelpBar;
    frame.toolLabels = settings->showToolLabels;
    frame.navWheel = settings->showNavWheel;
  }
  return frame;
}

QString FirstLine(int stringId) {
  const QString text = platform::LoadString(stringId);
  const qsizetype end = text.indexOf(QLatin1Char('\n'));
  return end < 0 ? text : text.left(end);
}

// The point tools count as their object tools.
int EffectiveToolClass(int classId) {
  switch (classId) {
    case kClassSubMoveTool: return kClassMoveTool;
    case kClassMovePoolLightTool: return kClassMoveTool;
    case kClassSubRotateTool: return kClassRotateTool;
    case kClassSubScaleTool: return kClassScaleTool;
    default: return classId;
  }
}

bool IsKind(const Object* object, int classId) { return object && object->IsKindOf(classId); }

// Whether an object can hand its models to the model-creation wizard and
// to Convert to Custom Model.
bool CanGiveModels(const Object* object) { return object && object->CountConvertible() > 0; }

bool InGroup(const Object* object) { return IsKind(object->GetLinkedObject(), kClassGroup); }

// The selected objects, hidden ones left out.
std::vector<Object*> VisibleSelection(Scene& scene) {
  std::vector<Object*> all;
  scene.CollectSelected(all, false);
  std::vector<Object*> shown;
  for (Object* object : all) {
    if (!object->IsHidden()) shown.push_back(object);
  }
  return shown;
}

bool FirstOutlineClosed(const Object* object) {
  const Shape* shape = object->GetShape();
  return shape && shape->outline.closed;
}

}  // namespace

QString AppWin::FormatTitle(const QString& base, const QString& designPath, bool archive,
                            bool authorMode) {
  if (authorMode) return base;
  const QFileInfo info(designPath);
  const QString name = info.completeBaseName();
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  return QStringLiteral("%1 - %2%3%4")
      .arg(base, name, suffix, archive ? QStringLiteral(" (Archive)") : QString());
}

QString AppWin::FormatUndoText(const QString& verb, const QString& name, const QString& key) {
  return QLatin1Char('&') + verb + QLatin1Char(' ') + name + QLatin1Char('\t') + key;
}

void AppWin::SetItem(int commandId, bool enabled) {
  // The photo edition never updates the items of the features it lacks.
  if (IsPhotoEdition() && IsPhotoInertCommand(commandId)) return;
  if (QAction* action = FindAction(commandId)) {
    action->setEnabled(enabled && IsCommandAvailable(commandId));
  }
}

void AppWin::CheckItem(int commandId, bool checked) {
  if (IsPhotoEdition() && IsPhotoInertCommand(commandId)) return;
  if (QAction* action = FindAction(commandId)) {
    // Only a checked item shows a mark.
    action->setCheckable(checked);
    action->setChecked(checked);
  }
}

void AppWin::UpdateTitleAndMenus() {
  Scene* scene = GetScene();
  if (!scene || !view_ || view_->HasInPlaceItem()) return;
  // After every command the help bar shows the current tool's instructions.
  if (helpBar_) helpBar_->ShowToolHelp();
  // Title.
  SetTitle(FormatTitle(TitleBase(), scene->Document().GetDesignPath(),
                       scene->Document().IsArchive(), FrameCmdLine().authorMode));

  // Every item starts from whether its command is part of this build; the
  // rules below can only take that away.
  for (QAction* action : actions_) {
    const int id = action->data().toInt();
    if (id != 0) action->setEnabled(IsCommandAvailable(id));
  }
  for (QAction* action : recentItems_) action->setEnabled(IsCommandAvailable(action->data().toInt()));
  // The placeholder of an empty recent-file list stays grayed.
  if (recentPlaceholder_) recentPlaceholder_->setEnabled(false);

  const bool persp = view_->GetMode() == kPerspective;
  const bool p = scene->Flags().IsPointEditMode();
  const std::vector<Object*> s = VisibleSelection(*scene);
  const size_t n = s.size();
  const int tool = EffectiveToolClass(scene->Tools().GetCurrentToolClass());

  // The bars start from whether each command is available; the rules
  // below set the checked and disabled buttons.
  AttachLayerTabs();
  ResetBarStates();
  if (viewTabs_) viewTabs_->SelectTab(5100 + view_->GetMode());

  // Orbit only in perspective, zoom to a rectangle only outside it; the two
  // share one place on the navigation bar. The photo edition has no orbit
  // and always shows its plan.
  const bool photo = IsPhotoEdition();
  if (!photo) {
    if (navBar_) {
      navBar_->ShowButton(1702, persp);
      navBar_->ShowButton(1713, !persp);
    }
    SetButtonState(1702, persp ? 0 : -1);
    SetItem(1702, persp);
    SetButtonState(1713, persp ? -1 : 0);
    SetItem(1713, !persp);
    SetItem(4082, persp);
  }

  // The current tool's button: an add tool's on the category toolbars,
  // an editing or view tool's on the navigation toolbar.
  int toolCommand = 0;
  for (const CommandRow& row : GetCommandTable().Rows()) {
    if (tool != 0 && row.toolClassId == tool) {
      toolCommand = row.commandId;
      break;
    }
  }
  if ((toolCommand >= 1500 && toolCommand <= 1599) ||
      (toolCommand >= 1701 && toolCommand <= 1705) ||
      (toolCommand >= 1709 && toolCommand <= 1715)) {
    SetButtonState(toolCommand, 1);
  }

  // The current tool's check marks.
  CheckItem(1701, tool == kClassMoveTool);
  CheckItem(1704, tool == kClassRotateTool);
  CheckItem(1705, tool == kClassScaleTool);
  CheckItem(1714, tool == kClassOffsetTool);
  CheckItem(1715, tool == kClassMirrorTool);
  CheckItem(1710, tool == kClassFilletTool);
  CheckItem(1711, tool == kClassChamferTool);

  const FrameSettings settings = ReadFrameSettings();
  if (!photo) {
    SetButtonState(1042, settings.showGrid ? 1 : 0);
    SetButtonState(1016, settings.snaps ? 1 : 0);
    SetButtonState(1242, settings.rulers ? 1 : 0);
  }

  // Undo and Redo name the command at and after the history's cursor.
  const CommandHistory* history = GetCommandHistory();
  const bool canUndo = history && history->CanUndo();
  const bool canRedo = history && history->CanRedo();
  if (QAction* undo = FindAction(kIdUndo)) {
    undo->setText(FormatUndoText(FirstLine(kIdUndo), canUndo ? history->GetUndoName() : QString(),
                                 QStringLiteral("Ctrl+Z")));
  }
  SetItem(kIdUndo, canUndo);
  SetButtonState(kIdUndo, canUndo ? 0 : -1);
  if (QAction* redo = FindAction(kIdRedo)) {
    redo->setText(FormatUndoText(FirstLine(kIdRedo), canRedo ? history->GetRedoName() : QString(),
                                 QStringLiteral("Ctrl+Shift+Z")));
  }
  SetItem(kIdRedo, canRedo);
  SetButtonState(kIdRedo, canRedo ? 0 : -1);

  CheckItem(1001, settings.autoDimensions);
  CheckItem(1016, settings.snaps);
  CheckItem(1042, settings.showGrid);
  CheckItem(1242, settings.rulers);
  CheckItem(1944, settings.navWheel);
  CheckItem(8351, toolLabels_);
  CheckItem(1000, settings.angleSnap);
  CheckItem(907, settings.helpBar);

  for (int id = 5100; id <= 5103; ++id) CheckItem(id, false);
  CheckItem(5100 + view_->GetMode(), true);

  // Select Similar: no group and no grouped object in the selection.
  bool similar = n >= 1 && !p;
  for (const Object* object : s) {
    if (!similar) break;
    if (IsKind(object, kClassGroup) || InGroup(object)) similar = false;
  }
  SetItem(1064, similar);

  for (int id = 7500; id <= 7591; ++id) {
    if (p) SetItem(id, false);
  }
  if (p) SetItem(1065, false);

  // Select None: the selected points in point-edit mode, otherwise the
  // selected objects hidden ones included.
  if (p) {
    std::vector<SubObjectRef> points;
    scene->Selection().CollectSubSelection(points);
    SetItem(1007, !points.empty());
  } else {
    std::vector<Object*> all;
    scene->CollectSelected(all, false);
    SetItem(1007, !all.empty());
  }

  const bool objectsNoPoints = n >= 1 && !p;
  SetItem(57635, objectsNoPoints);
  SetItem(57634, objectsNoPoints);
  SetButtonState(57635, objectsNoPoints ? 0 : -1);
  SetButtonState(57634, objectsNoPoints ? 0 : -1);
  const bool paste = !p && scene->Clipboard().HasObjects();
  SetItem(57637, paste);
  SetItem(1072, paste);
  SetButtonState(57637, paste ? 0 : -1);

  SetItem(1715, objectsNoPoints);
  SetButtonState(1715, !objectsNoPoints ? -1 : tool == kClassMirrorTool ? 1 : 0);

  if (!photo) {
    for (int id = 1074; id <= 1081; ++id) SetItem(id, n >= 2 && !p);
  }

  // Corner and outline tools: every selected object must allow them.
  bool fillet = p;
  bool bevel = p;
  bool offset = !p;
  for (const Object* object : s) {
    fillet = fillet && object->CanFillet();
    bevel = bevel && object->CanChamfer();
    offset = offset && object->CanOffset();
  }
  SetItem(1710, fillet);
  SetItem(1711, bevel);
  SetItem(1714, offset);
  SetButtonState(1714, !offset ? -1 : tool == kClassOffsetTool ? 1 : 0);

  // Render order: one family only, nothing outside the families.
  int families[4] = {0, 0, 0, 0};
  int others = 0;
  for (const Object* object : s) {
    if (IsKind(object, kClassRegion)) {
      ++families[0];
    } else if (IsKind(object, kClassCadObject)) {
      ++families[1];
    } else if (IsKind(object, kClassPhotoObject)) {
      ++families[2];
    } else if (IsKind(object, kClassAccentObject)) {
      ++families[3];
    } else {
      ++others;
    }
  }
  int nonEmpty = 0;
  for (int count : families) nonEmpty += count > 0 ? 1 : 0;
  const bool order = others == 0 && nonEmpty == 1;
  for (int id : {1003, 1060, 1008, 1061}) SetItem(id, order);
  SetButtonState(1003, order ? 0 : -1);
  SetButtonState(1008, order ? 0 : -1);

  bool sculpting = false;
  for (const Object* object : s) {
    if (object->GetUpdatePriorityGroup() == kTerrainSculptingGroup) sculpting = true;
  }
  SetItem(1010, sculpting && !p);
  SetItem(1011, sculpting && !p);

  const bool booleans =
      n == 2 && !p && FirstOutlineClosed(s[0]) && FirstOutlineClosed(s[1]);
  for (int id : {1239, 1240, 1241}) {
    SetItem(id, booleans);
    SetButtonState(id, booleans ? 0 : -1);
  }

  const bool shapeEditable = scene->Clipboard().CanEditSelectionShape();
  const bool single = scene->Clipboard().SingleSelectionEditable();
  SetItem(1040, shapeEditable);
  SetItem(1088, shapeEditable && scene->Clipboard().HasShape());
  SetItem(1041, single);
  SetItem(1087, single);

  SetItem(1004, n >= 1);

  int topLevel = 0;
  bool topLevelGroup = false;
  for (const Object* object : s) {
    if (!object->IsTopLevel()) continue;
    ++topLevel;
    if (IsKind(object, kClassGroup)) topLevelGroup = true;
  }
  SetItem(1005, !p && topLevel >= 2);
  SetItem(1012, !p && topLevelGroup);

  // The symbol wizard takes groups and plan shapes, texts, dimensions,
  // labels and symbols only.
  bool symbol = !p && n >= 1;
  bool breakable = false;
  for (const Object* object : s) {
    if (IsKind(object, kClassCadSymbol)) breakable = true;
    if (IsKind(object, kClassGroup)) continue;
    if (!IsKind(object, kClassCadObject)) {
      symbol = false;
      continue;
    }
    const bool allowed = IsKind(object, kClassCadShape) || IsKind(object, kClassCadText) ||
                         IsKind(object, kClassCadDim) || IsKind(object, kClassCadLabel) ||
                         IsKind(object, kClassCadPlantLabel) || IsKind(object, kClassCadSymbol);
    if (!allowed) symbol = false;
  }
  SetItem(1053, symbol);
  // Whether a symbol is already broken is the symbol's own state, which
  // comes with the plan symbols; until then any selected symbol counts.
  SetItem(1052, !p && breakable);

  bool notGroup = false;
  for (const Object* object : s) {
    if (!IsKind(object, kClassGroup)) notGroup = true;
  }
  if (!photo) SetItem(1062, notGroup);

  RefillLayerItems();

  bool models = false;
  for (const Object* object : s) models = models || CanGiveModels(object);
  if (!photo) {
    SetItem(1912, models);
    SetItem(1056, models);
    SetButtonState(1056, models ? 0 : -1);
  }

  SetItem(1066, WizardCommands::FindSingleSelectedPlant(s) != nullptr);
  if (photo) UpdatePhotoStates();
}

// ---- Context menus.

void AppWin::ShowEditMenu(const QPoint& screenPoint) {
  Scene* scene = GetScene();
  if (!scene || scene->IsWalkthroughRunning() || !editMenu_) return;
  editMenu_->exec(screenPoint);
}

void AppWin::UpdatePointMenu() {
  Scene* scene = GetScene();
  if (!scene || !pointMenu_) return;
  std::vector<SubObjectRef> points;
  scene->Selection().CollectSubSelection(points);
  const std::vector<Object*> s = VisibleSelection(*scene);

  auto set = [this](int id, bool enabled) {
    if (QAction* action = FindActionIn(pointMenu_, id)) {
      action->setEnabled(enabled && IsCommandAvailable(id));
    }
  };
  auto check = [this](int id, bool checked) {
    if (QAction* action = FindActionIn(pointMenu_, id)) {
      action->setCheckable(checked);
      action->setChecked(checked);
    }
  };
  for (QAction* action : pointMenu_->actions()) {
    const int id = action->data().toInt();
    if (id != 0) action->setEnabled(IsCommandAvailable(id));
  }

  const CommandHistory* history = GetCommandHistory();
  const bool canUndo = history && history->CanUndo();
  const bool canRedo = history && history->CanRedo();
  if (QAction* undo = FindActionIn(pointMenu_, kIdUndo)) {
    undo->setText(FormatUndoText(FirstLine(kIdUndo), canUndo ? history->GetUndoName() : QString(),
                                 QStringLiteral("Ctrl+Z")));
  }
  if (QAction* redo = FindActionIn(pointMenu_, kIdRedo)) {
    redo->setText(FormatUndoText(FirstLine(kIdRedo), canRedo ? history->GetRedoName() : QString(),
                                 QStringLiteral("Ctrl+Shift+Z")));
  }
  set(kIdUndo, canUndo);
  set(kIdRedo, canRedo);

  const int tool = scene->Tools().GetCurrentToolClass();
  check(1701, tool == kClassSubMoveTool);
  check(1704, tool == kClassSubRotateTool);
  check(1705, tool == kClassSubScaleTool);
  check(1710, tool == kClassFilletTool);
  check(1711, tool == kClassChamferTool);
  check(1082, true);
  check(1084, scene->Flags().IsInsertPointsMode());

  set(1007, !points.empty());
  set(1004, !points.empty());
  const bool shapeEditable = scene->Clipboard().CanEditSelectionShape();
  const bool single = scene->Clipboard().SingleSelectionEditable();
  set(1040, shapeEditable);
  set(1041, single);
  // Split: exactly one point, and its object can split its outline there.
  const bool split = points.size() == 1 && points[0].first && points[0].first->CanSplitAt(points[0].second);
  set(1083, split);
  bool fillet = true;
  bool bevel = true;
  for (const Object* object : s) {
    fillet = fillet && object->CanFillet();
    bevel = bevel && object->CanChamfer();
  }
  set(1710, fillet);
  set(1711, bevel);
  set(1087, single);
  set(1088, scene->Clipboard().HasShape() && shapeEditable);
}

void AppWin::ShowPointMenu(const QPoint& screenPoint) {
  Scene* scene = GetScene();
  if (!scene || !scene->Flags().IsPointEditMode() || scene->IsWalkthroughRunning() || !pointMenu_) {
    return;
  }
  UpdatePointMenu();
  pointMenu_->exec(screenPoint);
}

void AppWin::UpdateLayerMenu() {
  Scene* scene = GetScene();
  if (!scene || !layerMenu_) return;
  const LayerList& layers = scene->GetLayers();
  const int layer = layers.GetCurrentLayer();
  std::vector<Object*> objects;
  layers.CollectObjects(layer, objects);
  int count = 0;
  for (const Object* object : objects) {
    if (!IsKind(object, kClassGroup)) ++count;
  }

  auto set = [this](int id, bool enabled) {
    if (QAction* action = FindActionIn(layerMenu_, id)) {
      action->setEnabled(enabled && IsCommandAvailable(id));
    }
  };
  auto check = [this](int id, bool checked) {
    if (QAction* action = FindActionIn(layerMenu_, id)) {
      action->setCheckable(checked);
      action->setChecked(checked);
    }
  };
  for (QAction* action : layerMenu_->actions()) {
    const int id = action->data().toInt();
    if (id != 0) action->setEnabled(IsCommandAvailable(id));
  }

  // The count line names one object by the layer's whole list (a lone
  // group reads as one object) and counts the objects that are not groups.
  if (QAction* line = FindActionIn(layerMenu_, 3407)) {
    line->setText(objects.size() == 1
                      ? platform::LoadString(kIdLayerHoldsOne)
                      : platform::LoadString(kIdLayerHoldsMany)
                            .replace(QStringLiteral("%d"), QString::number(count)));
    line->setEnabled(false);
  }
  const bool hidden = layers.IsHidden(layer);
  const bool disabled = layers.IsDisabled(layer);
  check(3403, hidden);
  check(3404, disabled);
  set(3405, count > 0 && !hidden && !disabled);

  // Move here: some selected layered object lies on another layer.
  std::vector<Object*> selected;
  scene->CollectSelected(selected, false);
  bool movable = false;
  for (const Object* object : selected) {
    if (object->TakesPartInLayers() && object->GetLayer() != layer) movable = true;
  }
  set(7055, movable);
  check(8323, scene->DisableInactiveLayers());
}

void AppWin::ShowLayerMenu(const QPoint& point, const QRect& exclude) {
  // Qt places the menu itself; it opens at the point, clear of the tab bar
  // above it, so the exclusion rectangle is not needed.
  (void)exclude;
  if (!GetScene() || !layerMenu_) return;
  UpdateLayerMenu();
  layerMenu_->exec(point);
}
