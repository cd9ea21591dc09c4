#include "ui/regionpanels.h"

#include <utility>

#include "core/classes.h"
#include "core/object.h"
#include "core/propidnumbering.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/paving/patio.h"
#include "objects/terrain/pathgrader.h"
#include "objects/terrain/region.h"
#include "ui/checkbox.h"
#include "ui/smallpanels.h"
#include "ui/uibuttons.h"
#include "ui/tabbar.h"
#include "ui/uilists.h"
#include "util/edition.h"

// The panels address the objects' rows by these ids.
static_assert(RegionPropDlg::kPlanAppearanceId == Region::kPropMaterial);
static_assert(RegionPropDlg::kEditPointsId == Region::kPropEditPoints);
static_assert(RegionPropDlg::kCurveTypeId == Region::kPropCurveType);
static_assert(RegionPropDlg::kCornerTypeId == Region::kPropCornerType);
static_assert(RegionPropDlg::kAddBorderId == Region::kPropAddBorder);
static_assert(RegionPropDlg::kBorderAppearanceId == Region::kPropBorderMaterial);
static_assert(RegionPropDlg::kEditBorderId == Region::kPropEditBorder);
static_assert(PatioPropDlg::kPlanAppearanceId == Patio::kPropPavingMaterial);
static_assert(PatioPropDlg::kEditPointsId == Patio::kPropEditPoints);
static_assert(PatioPropDlg::kCurveTypeId == Patio::kPropCurveType);
static_assert(PatioPropDlg::kCornerTypeId == Patio::kPropCornerType);
static_assert(PatioPropDlg::kBorderAppearanceId == Patio::kPropBorderMaterial);
static_assert(PatioPropDlg::kBorderDividerId == Patio::kPropBorderDivider);
static_assert(PatioPropDlg::kBorderTypeId == Patio::kPropCopingType);
static_assert(PatioPropDlg::kBorderLengthId == Patio::kPropCopingLength);
static_assert(PatioPropDlg::kBorderOverhangId == Patio::kPropCopingOverhang);
static_assert(PatioPropDlg::kEditBorderId == Patio::kPropEditBorder);
static_assert(PatioPropDlg::kBorderMode == Patio::kPanelBorder);
static_assert(PatioPropDlg::kBorderNone == Patio::kCopingNone);
static_assert(PatioPropDlg::kBorderSeamless == Patio::kCopingSeamless);
static_assert(PathGraderPropDlg::kEditPointsId == PathGrader::kPropEditPoints);
static_assert(PathGraderPropDlg::kCurveTypeId == PathGrader::kPropCurveType);
static_assert(PathGraderPropDlg::kEditHeightsId == PathGrader::kPropEditHeights);
static_assert(PathGraderPropDlg::kHeightCurveTypeId == PathGrader::kPropCentreCurveType);
static_assert(PathGraderPropDlg::kHeightId == PathGrader::kPropHeight);

namespace {

int CurrentTool() {
  Scene* scene = GetScene();
  return scene ? scene->Tools().GetCurrentToolClass() : 0;
}

void MakeToolCurrent(int toolClass) {
  Scene* scene = GetScene();
  if (scene && scene->Tools().GetCurrentToolClass() != toolClass) scene->SetTool(toolClass);
}

// The state of the check box row of the id; -1 when the panel has none.
int BoxState(const PropDlg& panel, int32_t id) {
  auto* box = dynamic_cast<UICheckbox*>(panel.FindControl(id));
  return box ? box->GetState() : -1;
}

// Shows or hides a row, forcing it into view when shown; true when its
// visibility changed.
bool ShowRowForced(UIControl* row, bool visible) {
  if (!row || row->IsHidden() != visible) return false;
  row->SetVisible(visible, true);
  return true;
}

ShapePropDlg::Ids MakeIds(int32_t planAppearance, int32_t editPoints, int32_t curveType) {
  ShapePropDlg::Ids ids;
  ids.planAppearance = planAppearance;
  ids.editPoints = editPoints;
  ids.curveType = curveType;
  return ids;
}

// The modes of a class whose sub-object modes each stand only while the
// scene edits sub-objects.
EditModeSpec SceneAgreeingModes(int classId, std::vector<EditModeToggle> toggles) {
  EditModeSpec spec = ModesOfClass(classId);
  spec.reading = EditModeSpec::Reading::kAgreeWithScene;
  spec.toggles = std::move(toggles);
  return spec;
}

// The border tool's mode, which ends when "Add border" is unchecked.
EditModeToggle RegionBorderToggle() {
  return {RegionPropDlg::kEditBorderId, RegionPropDlg::kBorderMode, kClassRegionBorderTool,
          RegionPropDlg::kAddBorderId};
}

EditModeSpec RegionModes() { return SceneAgreeingModes(kClassRegion, {RegionBorderToggle()}); }

EditModeSpec PathModes() {
  return SceneAgreeingModes(kClassPath,
                            {RegionBorderToggle(),
                             {PathPropDlg::kEditDirectionId, PathPropDlg::kDirectionMode, 0,
                              PathPropDlg::kCustomDirectionId}});
}

EditModeSpec RoadModes() {
  EditModeSpec spec = SceneAgreeingModes(
      kClassRoad,
      {{RoadPropDlg::kEditSidewalkId, RoadPropDlg::kSidewalkMode, kClassSidewalkTool, -1}});
  spec.resetOnClose = true;
  return spec;
}

EditModeSpec PatioModes() {
  EditModeSpec spec = ModesOfClass(kClassPatio);
  spec.editPointsId = PatioPropDlg::kEditPointsId;
  spec.toggles = {{PatioPropDlg::kEditBorderId, PatioPropDlg::kBorderMode, kClassCopingTool, -1}};
  return spec;
}

EditModeSpec PathGraderModes() {
  return SceneAgreeingModes(kClassPathGrader, {{PathGraderPropDlg::kEditHeightsId,
                                                PathGraderPropDlg::kHeightsMode, 0, -1}});
}

const ShapePropDlg::Ids kRegionIds = MakeIds(
    RegionPropDlg::kPlanAppearanceId, RegionPropDlg::kEditPointsId, RegionPropDlg::kCurveTypeId);

}  // namespace

// ---- RegionPropDlg.

RegionPropDlg::RegionPropDlg(PropRecordList* list, int classId)
    : RegionPropDlg(list, classId, kRegionIds, RegionModes(), kListHelpId) {
  SetHelpId(kListHelpId, kPhotoListHelpId);
}

RegionPropDlg::RegionPropDlg(const std::vector<Object*>& selection)
    : RegionPropDlg(selection, kRegionIds, RegionModes(), kSelectionHelpId) {
  SetHelpId(kSelectionHelpId, kPhotoSelectionHelpId);
}

RegionPropDlg::RegionPropDlg(PropRecordList* list, int classId, const Ids& ids, EditModeSpec spec,
                             int helpId)
    : EditModeShapePropDlg(list, classId, ids, std::move(spec)) {
  SetHelpId(helpId);
}

RegionPropDlg::RegionPropDlg(const std::vector<Object*>& selection, const Ids& ids,
                             EditModeSpec spec, int helpId)
    : EditModeShapePropDlg(selection, ids, std::move(spec)) {
  SetHelpId(helpId);
}

RegionPropDlg::~RegionPropDlg() = default;

bool RegionPropDlg::Create(QWidget* frame) {
  if (!EditModeShapePropDlg::Create(frame)) return false;
  if (FindControl(kBorderAppearanceId)) {
    border_.Attach(kBorderAppearanceId, this, 1);
    borderId_ = kBorderAppearanceId;
  }
  UpdateValues();
  return true;
}

void RegionPropDlg::OnSceneChanged() {
  if (borderId_ >= 0) border_.OnSceneChanged();
}

void RegionPropDlg::RefreshModes() {
  EnableByCheckbox(kAddBorderId, kBorderAppearanceId, kEditBorderId, false);
  EditModeShapePropDlg::RefreshModes();
}

void RegionPropDlg::UpdateValues() {
  EditModeShapePropDlg::UpdateValues();
  bool layout = false;
  if (UIControl* corner = FindControl(kCornerTypeId)) {
    // The corners of the selected points: nothing to act on otherwise.
    const bool editing = SceneEditsPoints();
    corner->Enable(PointsSelectedWhileEditing());
    layout = ShowRow(*this, kCornerTypeId, editing);
  }
  if (borderId_ >= 0 && border_.Refresh()) layout = true;
  if (layout) Layout();
}

void RegionPropDlg::OnButton(int32_t id) {
  if (borderId_ >= 0 && border_.OnButton(id)) {
    UpdateValues();
    return;
  }
  EditModeShapePropDlg::OnButton(id);
}

// ---- PathPropDlg.

PathPropDlg::PathPropDlg(PropRecordList* list, int classId)
    : RegionPropDlg(list, classId, kRegionIds, PathModes(), kListHelpId) {}

PathPropDlg::PathPropDlg(const std::vector<Object*>& selection)
    : RegionPropDlg(selection, kRegionIds, PathModes(), kSelectionHelpId) {}

PathPropDlg::~PathPropDlg() = default;

void PathPropDlg::RefreshModes() {
  EnableByCheckbox(kCustomDirectionId, kClosedId, kDirectionCurveTypeId, false);
  RegionPropDlg::RefreshModes();
}

void PathPropDlg::UpdateValues() {
  RegionPropDlg::UpdateValues();
  auto* curveType = dynamic_cast<UICurveType*>(FindControl(kDirectionCurveTypeId));
  if (!curveType) return;
  const bool direction = SceneEditsPoints() && GetEditModes().GetEditMode() == kDirectionMode;
  if (direction) {
    curveType->UpdateForSelection(SelectedPointsWhileEditing());
  } else {
    curveType->Enable(false);
  }
  if (ShowRow(*this, kDirectionCurveTypeId, direction)) Layout();
}

// ---- RoadPropDlg.

RoadPropDlg::RoadPropDlg(PropRecordList* list, int classId)
    : RegionPropDlg(list, classId, kRegionIds, RoadModes(), 0) {}

RoadPropDlg::RoadPropDlg(const std::vector<Object*>& selection)
    : RegionPropDlg(selection, kRegionIds, RoadModes(), 0) {}

RoadPropDlg::~RoadPropDlg() = default;

bool RoadPropDlg::Create(QWidget* frame) {
  if (!RegionPropDlg::Create(frame)) return false;
  sidewalk_.Attach(kSidewalkAppearanceId, this, 1);
  curb_.Attach(kCurbAppearanceId, this, 1);
  UpdateValues();
  return true;
}

void RoadPropDlg::OnSceneChanged() {
  sidewalk_.OnSceneChanged();
  curb_.OnSceneChanged();
  RegionPropDlg::OnSceneChanged();
}

void RoadPropDlg::RefreshModes() {
  // Everything from the sidewalk's plan appearance to "Edit Sidewalk"
  // belongs to the sidewalk, but for the two group titles and the box.
  const int sidewalk = BoxState(*this, kAddSidewalkId);
  if (sidewalk >= 0) {
    const bool on = sidewalk == Checkbox::kChecked;
    for (int32_t id = kSidewalkAppearanceId; id <= kEditSidewalkId; ++id) {
      if (id == kCurbGroupId || id == kSidewalkOptionsId || id == kAddSidewalkId) continue;
      EnableControls(on, id, id);
    }
  }
  // The curb stands on its own: its rows follow the curb type.
  if (auto* curbType = dynamic_cast<UIListBox*>(FindControl(kCurbTypeId))) {
    const bool curb = curbType->GetCurrentIndex() != 0;
    EnableControls(curb, kCurbAppearanceId, kCurbAppearanceLastId);
    EnableControls(curb, kCurbWidthId, kCurbWidthId);
  }
  RegionPropDlg::RefreshModes();
  // Without a sidewalk there is nothing for its tool to edit.
  if (sidewalk >= 0 && sidewalk != Checkbox::kChecked) {
    if (UIToggle* toggle = GetEditModes().FindToggle(kEditSidewalkId))
      toggle->SetState(UIToggle::kDisabled);
  }
}

void RoadPropDlg::UpdateValues() {
  RegionPropDlg::UpdateValues();
  bool layout = false;
  if (sidewalk_.GetPanel() && sidewalk_.Refresh()) layout = true;
  if (curb_.GetPanel() && curb_.Refresh()) layout = true;
  if (ShowJointStyleWithOutline(*this, kSidewalkAppearanceId, kJointStyleId)) layout = true;
  if (layout) Layout();
}

// ---- PatioPropDlg.

PatioPropDlg::BorderState PatioPropDlg::BorderStateOf(const std::vector<Object*>& selection) {
  BorderState state;
  bool seamless = false;
  for (Object* object : selection) {
    if (!object || !object->IsKindOf(kClassPatio)) continue;
    QString text;
    object->GetProp(kBorderTypeId, text);
    bool ok = false;
    const int type = text.trimmed().toInt(&ok);
    if (!ok) continue;
    if (type == kBorderNone) state.hasBorder = false;
    if (type == kBorderSeamless) seamless = true;
  }
  state.plainBorder = state.hasBorder && !seamless;
  return state;
}

PatioPropDlg::PatioPropDlg(PropRecordList* list, int classId)
    : PropDlg(list, classId), modes_(*this, PatioModes()) {
  SetHelpId(kListHelpId);
}

PatioPropDlg::PatioPropDlg(const std::vector<Object*>& selection)
    : PropDlg(selection), modes_(*this, PatioModes()) {
  SetHelpId(kSelectionHelpId);
}

PatioPropDlg::~PatioPropDlg() = default;

bool PatioPropDlg::Create(QWidget* frame) {
  if (!PropDlg::Create(frame)) return false;
  modes_.RememberTool();
  appearance_.Attach(kPlanAppearanceId, this, 1);
  border_.Attach(kBorderAppearanceId, this, 1);
  UpdateValues();
  return true;
}

void PatioPropDlg::OnSceneChanged() {
  // The material tabs follow the view shown.
  appearance_.OnSceneChanged();
  border_.OnSceneChanged();
  UpdateValues();
  Layout();
}

void PatioPropDlg::UpdateValues() {
  PropDlg::UpdateValues();

  // The add tool's options count as a plain border.
  const BorderState border = IsListForm() ? BorderState() : BorderStateOf(GetSelection());
  // The border tool has nothing to edit once a patio has no border.
  if (!border.hasBorder && modes_.GetEditMode() == kBorderMode) {
    MakeToolCurrent(modes_.GetRememberedTool());
  }
  EnableControls(border.plainBorder, kBorderAppearanceId, kBorderAppearanceLastId);
  EnableControls(border.hasBorder, kBorderDividerId, kBorderOverhangId);
  EnableControls(border.plainBorder, kBorderLengthId, kBorderLengthId);
  EnableControls(true, kBorderTypeId, kBorderTypeId);

  modes_.Refresh();
  if (!border.hasBorder) {
    if (UIToggle* toggle = modes_.FindToggle(kEditBorderId)) toggle->SetState(UIToggle::kDisabled);
  }

  bool layout = false;
  const bool points = modes_.GetEditMode() == EditModes::kPointsMode;
  const std::vector<SubObjectRef> selected =
      points ? SelectedPointsWhileEditing() : std::vector<SubObjectRef>();
  if (auto* curveType = dynamic_cast<UICurveType*>(FindControl(kCurveTypeId))) {
    if (points) {
      curveType->UpdateForSelection(selected);
    } else {
      curveType->Enable(IsListForm());
    }
    layout = ShowRow(*this, kCurveTypeId, points || IsListForm()) || layout;
  }
  if (UIControl* corner = FindControl(kCornerTypeId)) {
    corner->Enable(points && !selected.empty());
    layout = ShowRow(*this, kCornerTypeId, SceneEditsPoints()) || layout;
  }

  if (appearance_.GetPanel() && appearance_.Refresh()) layout = true;
  if (border_.GetPanel() && border_.Refresh()) layout = true;
  if (layout) Layout();
}

void PatioPropDlg::OnButton(int32_t id) {
  // Both sub-panels hear every press.
  const bool appearance = appearance_.GetPanel() && appearance_.OnButton(id);
  const bool borderPanel = border_.GetPanel() && border_.OnButton(id);
  if (!appearance && !borderPanel) {
    if (id == kEditPointsId) ToggleEditPoints();
    if (id == kEditBorderId) ToggleBorder();
  }
  UpdateValues();
}

void PatioPropDlg::ToggleEditPoints() { modes_.ToggleEditPoints(); }

void PatioPropDlg::ToggleBorder() { modes_.OnButton(kEditBorderId); }

// ---- OverlayPropDlg.

OverlayPropDlg::OverlayPropDlg(PropRecordList* list, int classId)
    : OverlayPropDlg(list, classId, kListHelpId) {}

OverlayPropDlg::OverlayPropDlg(const std::vector<Object*>& selection)
    : OverlayPropDlg(selection, kSelectionHelpId) {}

OverlayPropDlg::OverlayPropDlg(PropRecordList* list, int classId, int helpId)
    : PropDlg(list, classId) {
  SetHelpId(helpId);
}

OverlayPropDlg::OverlayPropDlg(const std::vector<Object*>& selection, int helpId)
    : PropDlg(selection) {
  SetHelpId(helpId);
}

OverlayPropDlg::~OverlayPropDlg() = default;

bool OverlayPropDlg::Create(QWidget* frame) {
  if (!PropDlg::Create(frame)) return false;
  rememberedTool_ = CurrentTool();
  picture_.Attach(kPictureId, this, 1);
  UpdateValues();
  return true;
}

void OverlayPropDlg::OnSceneChanged() {
  picture_.OnSceneChanged();
  UpdateValues();
  Layout();
}

void OverlayPropDlg::UpdateValues() {
  PropDlg::UpdateValues();
  // Scaled evenly, the length follows the picture's width.
  if (IsListForm()) EnableByCheckbox(kScaleEvenlyId, kLengthId, kLengthId, true);
  bool layout = picture_.GetPanel() && picture_.Refresh();
  if (IsPhotoEdition() && ShowTransparencyOfTab()) layout = true;
  if (auto* toggle = dynamic_cast<UIToggle*>(FindControl(kResizeId))) {
    if (IsListForm() || GetSelection().empty()) {
      toggle->SetState(UIToggle::kDisabled);
    } else {
      toggle->SetState(CurrentTool() == kClassResizeOverlayTool ? UIToggle::kOn : UIToggle::kOff);
    }
  }
  if (layout) Layout();
}

bool OverlayPropDlg::ShowTransparencyOfTab() {
  using N = PropIdNumbering;
  auto* box = dynamic_cast<UICheckbox*>(
      FindControl(N::BlockRecordId(kPictureId, N::kCustomViewSwitch)));
  auto* tabs = dynamic_cast<UITabBar*>(FindControl(N::BlockRecordId(kPictureId, N::kViewTabs)));
  if (!box || !tabs || !tabs->GetTabBar()) return false;
  const bool custom = box->GetState() == Checkbox::kChecked;
  const bool planTab = custom && tabs->GetTabBar()->GetCurSel() == 0;
  // The Plan tab shows the block's own plan transparency instead.
  const bool changed = ShowRowForced(FindControl(kTransparencyId), !planTab);
  // New overlays' plan transparency follows their transparency until
  // they get a custom appearance.
  const int32_t planId = N::BlockRecordId(kPictureId, N::kPlanTransparency);
  if (!custom && IsListForm() && GetRecordList() && FindControl(planId)) {
    const PropRecord* own = GetRecordList()->Get(kTransparencyId);
    const PropRecord* plan = GetRecordList()->Get(planId);
    if (own && plan && plan->value != own->value) SetValue(planId, own->value);
  }
  return changed && isVisible();
}

void OverlayPropDlg::OnButton(int32_t id) {
  if (id == kResizeId) ToggleResize();
  if (picture_.GetPanel()) picture_.OnButton(id);
  UpdateValues();
}

void OverlayPropDlg::ToggleResize() {
  auto* toggle = dynamic_cast<UIToggle*>(FindControl(kResizeId));
  if (!toggle || toggle->GetState() == UIToggle::kDisabled) return;
  const bool on = toggle->GetState() == UIToggle::kOff;
  toggle->SetState(on ? UIToggle::kOn : UIToggle::kOff);
  MakeToolCurrent(on ? kClassResizeOverlayTool : rememberedTool_);
}

RoadDecalPropDlg::RoadDecalPropDlg(PropRecordList* list, int classId)
    : OverlayPropDlg(list, classId, 0) {}

RoadDecalPropDlg::RoadDecalPropDlg(const std::vector<Object*>& selection)
    : OverlayPropDlg(selection, 0) {}

RoadDecalPropDlg::~RoadDecalPropDlg() = default;

// ---- PathGraderPropDlg.

namespace {

const ShapePropDlg::Ids kPathGraderIds =
    MakeIds(-1, PathGraderPropDlg::kEditPointsId, PathGraderPropDlg::kCurveTypeId);

}  // namespace

PathGraderPropDlg::PathGraderPropDlg(PropRecordList* list, int classId)
    : EditModeShapePropDlg(list, classId, kPathGraderIds, PathGraderModes()) {
  SetHelpId(kListHelpId);
}

PathGraderPropDlg::PathGraderPropDlg(const std::vector<Object*>& selection)
    : EditModeShapePropDlg(selection, kPathGraderIds, PathGraderModes()) {
  SetHelpId(kSelectionHelpId);
}

PathGraderPropDlg::~PathGraderPropDlg() = default;

void PathGraderPropDlg::UpdateValues() {
  EditModeShapePropDlg::UpdateValues();
  auto* heightLine = dynamic_cast<UICurveType*>(FindControl(kHeightCurveTypeId));
  UIControl* height = FindControl(kHeightId);
  if (!heightLine || !height) return;
  const bool heights = SceneEditsPoints() && GetEditModes().GetEditMode() == kHeightsMode;
  if (heights) {
    const std::vector<SubObjectRef> selected = SelectedPointsWhileEditing();
    heightLine->UpdateForSelection(selected);
    height->Enable(!selected.empty());
  } else {
    heightLine->Enable(false);
    height->Enable(false);
  }
  bool layout = ShowRowForced(heightLine, heights);
  layout = ShowRowForced(height, heights) || layout;
  if (layout) Layout();
}
