#include "ui/poolwallpropdlg.h"

#include "core/classes.h"
#include "core/panelrequest.h"
#include "core/scene.h"
#include "objects/water/poolwall.h"
#include "ui/poolpanelrules.h"
#include "ui/smallpanels.h"

namespace {

// The coping's plan appearance, the wall material, "Edit Points" and the
// path's curve type; no point commands.
constexpr ShapePropDlg::Ids kWallIds{PoolWall::kPropCopingMaterial, PoolWall::kPropWallMaterial,
                                     PoolWall::kPropEditPoints, PoolWall::kPropCurveType, -1};

// The coping rows; a wall's coping has no length of its own.
constexpr PoolCopingRows kCopingRows{PoolWall::kPropCopingMaterial, PoolWall::kPropCopingDivider,
                                     PoolWall::kPropCopingType,     -1,
                                     PoolWall::kPropCopingHeight,   PoolWall::kPropEditCoping};

EditModeSpec WallModes() {
  EditModeSpec spec;
  spec.objectClass = kClassPoolWall;
  spec.toggles = {{PoolWall::kPropEditCoping, PoolWall::kEditCoping, kClassCopingTool, -1}};
  spec.reading = EditModeSpec::Reading::kPointsFromScene;
  spec.resetOnClose = false;
  spec.getMode = [](const Object& object) {
    const auto* wall = dynamic_cast<const PoolWall*>(&object);
    return wall ? static_cast<int>(wall->GetEditMode()) : 0;
  };
  spec.setMode = [](Object& object, int mode) {
    if (auto* wall = dynamic_cast<PoolWall*>(&object)) wall->SetEditMode(mode);
  };
  return spec;
}

}  // namespace

PoolWallPropDlg::CopingState PoolWallPropDlg::CopingStateOf(const std::vector<Object*>& walls) {
  return PoolCopingStateOf<PoolWall>(walls);
}

PoolWallPropDlg::PoolWallPropDlg(PropRecordList* list, int classId)
    : EditModeShapePropDlg(list, classId, kWallIds, WallModes()) {
  SetHelpId(kListHelpId);
}

PoolWallPropDlg::PoolWallPropDlg(const std::vector<Object*>& selection)
    : EditModeShapePropDlg(selection, kWallIds, WallModes()) {
  SetHelpId(kSelectionHelpId);
}

PoolWallPropDlg::~PoolWallPropDlg() = default;

bool PoolWallPropDlg::Create(QWidget* frame) {
  if (!EditModeShapePropDlg::Create(frame)) return false;
  tile_.Attach(PoolWall::kPropTileMaterial, this);
  UpdateValues();
  return true;
}

void PoolWallPropDlg::OnSceneChanged() {
  GetPlanAppearancePanel().OnSceneChanged();
  UpdateValues();
  Layout();
}

void PoolWallPropDlg::LeaveCopingMode() {
  LeavePoolCopingMode(GetEditModes(), PoolWall::kEditNone, PoolWall::kPropEditCoping);
}

void PoolWallPropDlg::UpdateValues() {
  // The values, the modes and toggles, the path's curve type and the
  // coping's plan appearance.
  EditModeShapePropDlg::UpdateValues();
  const int mode = GetEditModes().GetEditMode();

  // The corner type: for two or more selected points while points are
  // edited, shown while the scene edits sub-objects.
  bool layout = UpdatePoolCornerRow(*this, PoolWall::kPropCornerType, mode);

  // The coping rows. The add tool's options count as a plain coping.
  const CopingState coping = IsListForm() ? CopingState() : CopingStateOf(GetSelection());
  EnablePoolCopingRows(*this, coping, kCopingRows);
  if (!coping.hasCoping && mode == PoolWall::kEditCoping) LeaveCopingMode();

  // The tile rows follow "Add tile" (a mixed box disables them).
  EnableByCheckbox(PoolWall::kPropAddTile, PoolWall::kPropTileMaterial, PoolWall::kPropTileSize,
                   false);

  if (tile_.Refresh()) layout = true;
  if (layout) Layout();
}

void PoolWallPropDlg::OnButton(int32_t id) {
  if (tile_.OnButton(id)) {
    UpdateValues();
    return;
  }
  EditModeShapePropDlg::OnButton(id);
}

void PoolWallPropDlg::ToggleCoping() {
  GetEditModes().OnButton(PoolWall::kPropEditCoping);
  UpdateValues();
}

PropDlg* MakePoolWallPropDlg(const PanelRequest& request) {
  if (request.form == PanelRequest::Form::kList)
    return new PoolWallPropDlg(request.list, request.classId);
  if (request.objects.empty()) return nullptr;
  return new PoolWallPropDlg(request.objects);
}
