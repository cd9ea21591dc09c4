#include "ui/retwallpropdlg.h"

#include "core/panelrequest.h"
#include "core/scene.h"
#include "objects/terrain/retwall.h"
#include "ui/checkbox.h"
#include "ui/uilists.h"

namespace {

// The cap's plan appearance, the wall material, "Edit Points" and the
// curve type; no point commands.
constexpr ShapePropDlg::Ids kRetWallIds{RetWall::kPropCapMaterial, RetWall::kPropWallMaterial,
                                        RetWall::kPropEditPoints, RetWall::kPropCurveType, -1};

// The last of the cap material's records (plan appearance included).
constexpr int32_t kCapMaterialLast = 30;

// The state of a check box row; -1 when the panel has none.
int BoxState(const PropDlg& panel, int32_t id) {
  auto* box = dynamic_cast<UICheckbox*>(panel.FindControl(id));
  return box ? box->GetState() : -1;
}

}  // namespace

RetWallPropDlg::CapState RetWallPropDlg::CapStateOf(const std::vector<Object*>& walls) {
  CapState state;
  bool seamless = false;
  for (Object* object : walls) {
    const auto* wall = dynamic_cast<const RetWall*>(object);
    if (!wall) continue;
    if (wall->GetCopingType() == RetWall::kCopingNone) state.hasCap = false;
    if (wall->GetCopingType() == RetWall::kCopingSeamless) seamless = true;
  }
  state.plainCap = state.hasCap && !seamless;
  return state;
}

RetWallPropDlg::RetWallPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, kRetWallIds, kListHelpId) {
  SetHelpId(kListHelpId, kPhotoListHelpId);
}

RetWallPropDlg::RetWallPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, kRetWallIds, kSelectionHelpId) {
  SetHelpId(kSelectionHelpId, kPhotoSelectionHelpId);
}

RetWallPropDlg::~RetWallPropDlg() = default;

void RetWallPropDlg::UpdateValues() {
  SmallShapePropDlg::UpdateValues();
  const bool editing = EditingPointsNow();

  // The point rows.
  const bool autoHeight = BoxState(*this, RetWall::kPropAutoWallHeight) == Checkbox::kChecked;
  if (autoHeight || !editing) {
    EnableControls(!autoHeight, RetWall::kPropHeight, RetWall::kPropHeight);
    EnableControls(false, RetWall::kPropCornerType, RetWall::kPropCornerType);
  } else {
    std::vector<SubObjectRef> points;
    if (Scene* scene = GetScene()) scene->Selection().CollectSubSelection(points);
    EnableControls(!points.empty(), RetWall::kPropCornerType, RetWall::kPropHeight);
  }

  // The cap rows. The add tool's options count as a plain cap.
  const CapState cap = IsListForm() ? CapState() : CapStateOf(GetSelection());
  EnableControls(cap.plainCap, RetWall::kPropCapMaterial, kCapMaterialLast);
  EnableControls(cap.hasCap, RetWall::kPropCapDivider, RetWall::kPropCopingOverhang);
  EnableControls(true, RetWall::kPropCopingType, RetWall::kPropCopingType);

  // Stepped walls keep their heights; automatic heights are not stepped.
  // Each row is enabled only while the other box is unchecked (checked or
  // mixed disables it).
  EnableByCheckbox(RetWall::kPropStepped, RetWall::kPropAutoWallHeight,
                   RetWall::kPropAutoWallHeight, true);
  EnableByCheckbox(RetWall::kPropAutoWallHeight, RetWall::kPropStepped, RetWall::kPropStepped,
                   true);

  UIControl* corner = FindControl(RetWall::kPropCornerType);
  if (corner && corner->IsHidden() == editing) {
    corner->SetVisible(editing, false);
    Layout();
  }
}

PropDlg* MakeRetWallPropDlg(const PanelRequest& request) {
  if (request.form == PanelRequest::Form::kList)
    return new RetWallPropDlg(request.list, request.classId);
  if (request.objects.empty()) return nullptr;
  return new RetWallPropDlg(request.objects);
}
