#include "ui/poolpropdlg.h"

#include "app/settings.h"
#include "core/classes.h"
#include "core/panelrequest.h"
#include "core/scene.h"
#include "objects/water/pool.h"
#include "ui/smallpanels.h"
#include "ui/uibuttons.h"
#include "ui/uilists.h"

namespace {

// The finish's plan appearance, "Edit Points" and the outline's curve
// type; no point commands.
constexpr ShapePropDlg::Ids kPoolIds{Pool::kPropFinishMaterial, -1, Pool::kPropEditPoints,
                                     Pool::kPropCurveType, -1};

// The last record of a material's group (an ObjectMaterial publishes
// seven).
constexpr int32_t LastOf(int32_t base) { return base + 6; }

EditModeSpec PoolModes() {
  EditModeSpec spec;
  spec.objectClass = kClassPool;
  spec.toggles = {
      {Pool::kPropEditDepths, Pool::kEditDepthPoints, 0, -1},
      {Pool::kPropEditCoping, Pool::kEditCopingEdges, kClassPoolCopingTool, -1},
      // "Edit Infinity Edges" is a command of the main window; the panel
      // has no toggle for it.
      {-1, Pool::kEditInfinityEdges, kClassPoolNegEdgeTool, -1},
  };
  spec.reading = EditModeSpec::Reading::kAgreeWithScene;
  spec.resetOnClose = true;
  spec.getMode = [](const Object& object) {
    const auto* pool = dynamic_cast<const Pool*>(&object);
    return pool ? static_cast<int>(pool->EditMode()) : 0;
  };
  spec.setMode = [](Object& object, int mode) {
    if (auto* pool = dynamic_cast<Pool*>(&object)) pool->SetEditMode(mode);
  };
  return spec;
}

bool ImprovedWaterAvailable() {
  const Settings* settings = GetSettings();
  return settings && settings->UseImprovedWater();
}

}  // namespace

PoolPropDlg::CopingState PoolPropDlg::CopingStateOf(const std::vector<Object*>& pools) {
  CopingState state;
  bool seamless = false;
  for (Object* object : pools) {
    const auto* pool = dynamic_cast<const Pool*>(object);
    if (!pool) continue;
    if (pool->CopingType() == Pool::kCopingNone) state.hasCoping = false;
    if (pool->CopingType() == Pool::kCopingSeamless) seamless = true;
  }
  state.plainCoping = state.hasCoping && !seamless;
  return state;
}

PoolPropDlg::PoolPropDlg(PropRecordList* list, int classId)
    : EditModeShapePropDlg(list, classId, kPoolIds, PoolModes()) {
  SetHelpId(kListHelpId);
}

PoolPropDlg::PoolPropDlg(const std::vector<Object*>& selection)
    : EditModeShapePropDlg(selection, kPoolIds, PoolModes()) {
  SetHelpId(kSelectionHelpId);
}

PoolPropDlg::~PoolPropDlg() = default;

bool PoolPropDlg::Create(QWidget* frame) {
  if (!EditModeShapePropDlg::Create(frame)) return false;
  coping_.Attach(Pool::kPropCopingMaterial, this, 1);
  wall_.Attach(Pool::kPropWallMaterial, this);
  negEdge_.Attach(Pool::kPropNegEdgeMaterial, this);
  tile_.Attach(Pool::kPropTileMaterial, this);
  UpdateValues();
  return true;
}

void PoolPropDlg::OnSceneChanged() {
  GetPlanAppearancePanel().OnSceneChanged();
  coping_.OnSceneChanged();
  UpdateValues();
  Layout();
}

void PoolPropDlg::LeaveToolMode(int32_t toggleId) {
  EditModes& modes = GetEditModes();
  modes.SetEditMode(Pool::kEditNone);
  Scene* scene = GetScene();
  if (scene && scene->Tools().GetCurrentToolClass() != modes.GetRememberedTool()) {
    scene->SetTool(modes.GetRememberedTool());
  }
  UIToggle* toggle = modes.FindToggle(toggleId);
  if (toggle && toggle->GetState() == UIToggle::kOn) toggle->SetState(UIToggle::kOff);
}

void PoolPropDlg::UpdateValues() {
  // The values, the modes and toggles, the outline's curve type and the
  // finish's plan appearance.
  EditModeShapePropDlg::UpdateValues();
  EditModes& modes = GetEditModes();
  Scene* scene = GetScene();
  const bool listForm = IsListForm();
  const bool subObject = scene && scene->IsSubObjectMode();

  // The mode the panel reads is the pool's: it is written to every selected
  // pool, so that the pools answer the sub-object operations and the edge
  // tools for the shape being edited. The infinity-edge command makes its
  // tool current without the panel: its mode holds while that tool does.
  int mode = modes.GetEditMode();
  if (!listForm && mode == Pool::kEditNone && !subObject && scene &&
      scene->Tools().GetCurrentToolClass() == kClassPoolNegEdgeTool) {
    mode = Pool::kEditInfinityEdges;
  }
  // A pool without coping has no coping edges to edit: the mode is left
  // before its toggle is disabled below.
  const CopingState coping = listForm ? CopingState() : CopingStateOf(GetSelection());
  if (!coping.hasCoping && mode == Pool::kEditCopingEdges) {
    LeaveToolMode(Pool::kPropEditCoping);
    mode = Pool::kEditNone;
  }
  if (!listForm) modes.SetEditMode(mode);

  bool layout = false;

  // The depth rows.
  UIControl* depthType = FindControl(Pool::kPropDepthCurveType);
  if (mode == Pool::kEditDepthPoints && subObject) {
    std::vector<SubObjectRef> points;
    scene->Selection().CollectSubSelection(points);
    if (auto* curveType = dynamic_cast<UICurveType*>(depthType))
      curveType->UpdateForSelection(points);
    layout = ShowRow(*this, Pool::kPropDepthCurveType, true) || layout;
    EnableControls(points.size() >= 2, Pool::kPropDepth, Pool::kPropDepth);
  } else {
    if (depthType) depthType->Enable(false);
    layout = ShowRow(*this, Pool::kPropDepthCurveType, false) || layout;
    EnableControls(mode == Pool::kEditNone, Pool::kPropDepth, Pool::kPropDepth);
  }

  // The coping rows. The add tool's options count as a plain coping.
  EnableControls(coping.plainCoping, Pool::kPropCopingMaterial, LastOf(Pool::kPropCopingMaterial));
  EnableControls(coping.hasCoping, Pool::kPropCopingDivider, Pool::kPropEditCoping);
  EnableControls(true, Pool::kPropCopingType, Pool::kPropCopingType);

  // Water quality.
  if (ImprovedWaterAvailable()) {
    EnableControls(true, Pool::kPropImprovedWater, Pool::kPropImprovedWater);
    EnableByCheckbox(Pool::kPropImprovedWater, Pool::kPropRipples, Pool::kPropNightGlow, false);
  } else {
    EnableControls(false, Pool::kPropRipples, Pool::kPropImprovedWater);
  }

  // "Calculate" measures one pool.
  EnableControls(!listForm && GetSelection().size() == 1, Pool::kPropCalculate,
                 Pool::kPropCalculate);

  // The tile rows follow "Add tile" (a mixed box disables them).
  EnableByCheckbox(Pool::kPropAddTile, Pool::kPropTileMaterial, Pool::kPropTileSize, false);

  if (coping_.Refresh()) layout = true;
  if (wall_.Refresh()) layout = true;
  if (negEdge_.Refresh()) layout = true;
  if (tile_.Refresh()) layout = true;
  if (layout) Layout();
}

void PoolPropDlg::OnButton(int32_t id) {
  if (GetPlanAppearancePanel().OnButton(id) || coping_.OnButton(id) || wall_.OnButton(id) ||
      negEdge_.OnButton(id) || tile_.OnButton(id)) {
    UpdateValues();
    return;
  }
  if (id == Pool::kPropCalculate) {
    Calculate();
    UpdateValues();
    return;
  }
  EditModeShapePropDlg::OnButton(id);
}

void PoolPropDlg::ToggleEditPoints() {
  // Depth editing is left first, through its own handler: the scene leaves
  // its sub-object mode (and any point insertion) before the outline's
  // points are edited.
  EditModes& modes = GetEditModes();
  UIToggle* depths = modes.FindToggle(Pool::kPropEditDepths);
  if (depths && depths->GetState() == UIToggle::kOn) modes.OnButton(Pool::kPropEditDepths);
  modes.ToggleEditPoints();
}

void PoolPropDlg::Calculate() {
  if (IsListForm() || GetSelection().size() != 1) return;
  auto* pool = dynamic_cast<Pool*>(GetSelection().front());
  if (!pool) return;
  pool->CalculateInformation();
  RefreshValues();
}

PropDlg* MakePoolPropDlg(const PanelRequest& request) {
  if (request.form == PanelRequest::Form::kList)
    return new PoolPropDlg(request.list, request.classId);
  if (request.objects.empty()) return nullptr;
  return new PoolPropDlg(request.objects);
}
