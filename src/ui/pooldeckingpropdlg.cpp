#include "ui/pooldeckingpropdlg.h"

#include "core/classes.h"
#include "core/panelrequest.h"
#include "core/scene.h"
#include "objects/water/pooldecking.h"
#include "ui/poolpanelrules.h"
#include "ui/smallpanels.h"
#include "util/materialslist.h"

namespace {

// The deck surface's plan appearance, "Edit Points" and the outline's
// curve type; no object-material panel of its own, no point commands.
constexpr ShapePropDlg::Ids kDeckingIds{PoolDecking::kPropDeckingMaterial, -1,
                                        PoolDecking::kPropEditPoints, PoolDecking::kPropCurveType,
                                        -1};

// The coping rows, the coping length among them.
constexpr PoolCopingRows kCopingRows{PoolDecking::kPropCopingMaterial,
                                     PoolDecking::kPropCopingDivider,
                                     PoolDecking::kPropCopingType,
                                     PoolDecking::kPropCopingLength,
                                     PoolDecking::kPropCopingHeight,
                                     PoolDecking::kPropEditCoping};

EditModeSpec DeckingModes() {
  EditModeSpec modes;
  modes.objectClass = kClassPoolDecking;
  modes.toggles = {
      {PoolDecking::kPropEditCoping, PoolDecking::kDisplayCoping, kClassCopingTool, -1}};
  modes.reading = EditModeSpec::Reading::kPointsFromScene;
  modes.resetOnClose = false;
  modes.getMode = [](const Object& object) {
    const auto* decking = dynamic_cast<const PoolDecking*>(&object);
    return decking ? static_cast<int>(decking->GetEditDisplay()) : 0;
  };
  modes.setMode = [](Object& object, int mode) {
    if (auto* decking = dynamic_cast<PoolDecking*>(&object)) decking->SetEditDisplay(mode);
  };
  return modes;
}

}  // namespace

PoolDeckingPropDlg::CopingState PoolDeckingPropDlg::CopingStateOf(
    const std::vector<Object*>& deckings) {
  return PoolCopingStateOf<PoolDecking>(deckings);
}

PoolDeckingPropDlg::PoolDeckingPropDlg(PropRecordList* list, int classId)
    : EditModeShapePropDlg(list, classId, kDeckingIds, DeckingModes()) {
  SetHelpId(kListHelpId);
}

PoolDeckingPropDlg::PoolDeckingPropDlg(const std::vector<Object*>& selection)
    : EditModeShapePropDlg(selection, kDeckingIds, DeckingModes()) {
  SetHelpId(kSelectionHelpId);
}

PoolDeckingPropDlg::~PoolDeckingPropDlg() = default;

bool PoolDeckingPropDlg::Create(QWidget* frame) {
  if (!EditModeShapePropDlg::Create(frame)) return false;
  coping_.Attach(PoolDecking::kPropCopingMaterial, this, 1);
  tile_.Attach(PoolDecking::kPropTileMaterial, this);
  UpdateValues();
  return true;
}

void PoolDeckingPropDlg::OnSceneChanged() {
  // The material tabs follow the view shown.
  GetPlanAppearancePanel().OnSceneChanged();
  coping_.OnSceneChanged();
  UpdateValues();
  Layout();
}

void PoolDeckingPropDlg::LeaveCopingMode() {
  LeavePoolCopingMode(GetEditModes(), PoolDecking::kDisplayNormal, PoolDecking::kPropEditCoping);
}

void PoolDeckingPropDlg::UpdateValues() {
  // The values, the modes and toggles, the outline's curve type and the
  // deck surface's plan appearance.
  EditModeShapePropDlg::UpdateValues();
  const int mode = GetEditModes().GetEditMode();

  // The corner type: for two or more selected points while points are
  // edited, shown while the scene edits sub-objects.
  bool layout = UpdatePoolCornerRow(*this, PoolDecking::kPropCornerType, mode);

  // The coping rows. The add tool's options count as a plain coping.
  const CopingState coping = IsListForm() ? CopingState() : CopingStateOf(GetSelection());
  EnablePoolCopingRows(*this, coping, kCopingRows);
  if (!coping.hasCoping && mode == PoolDecking::kDisplayCoping) LeaveCopingMode();

  // The tile rows follow "Add tile" (a mixed box disables them).
  EnableByCheckbox(PoolDecking::kPropAddTile, PoolDecking::kPropTileMaterial,
                   PoolDecking::kPropTileSize, false);

  if (coping_.Refresh()) layout = true;
  if (tile_.Refresh()) layout = true;
  if (layout) Layout();
}

void PoolDeckingPropDlg::OnButton(int32_t id) {
  if (coping_.OnButton(id) || tile_.OnButton(id)) {
    UpdateValues();
    return;
  }
  if (id == PoolDecking::kPropCalculate) {
    Calculate();
    UpdateValues();
    return;
  }
  EditModeShapePropDlg::OnButton(id);
}

void PoolDeckingPropDlg::ToggleCoping() {
  GetEditModes().OnButton(PoolDecking::kPropEditCoping);
  UpdateValues();
}

void PoolDeckingPropDlg::Calculate() {
  Scene* scene = GetScene();
  if (IsListForm() || !scene) return;
  // Listing measures every decking; the list itself is not wanted.
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, true, true);
  RefreshValues();
}

PropDlg* MakePoolDeckingPropDlg(const PanelRequest& request) {
  if (request.form == PanelRequest::Form::kList)
    return new PoolDeckingPropDlg(request.list, request.classId);
  if (request.objects.empty()) return nullptr;
  return new PoolDeckingPropDlg(request.objects);
}
