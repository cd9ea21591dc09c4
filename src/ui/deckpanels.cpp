/*
 * Decides which rows of the deck, stair, fence, gate and guardrail panels are enabled and where
 * their button presses go. Where a panel has material sub-panels, Create builds the base, attaches
 * them by row id and then calls UpdateValues. UpdateValues runs the base refresh first, applies
 * the row rules on top and lays the panel out again when a sub-panel's Refresh returns true.
 * OnButton offers a press to the sub-panels before other handling. Style saving goes through one
 * process-wide map from class id to function, which SetStyleSaver fills and a save press reads.
 */
#include "ui/deckpanels.h"

#include <map>
#include <utility>

#include "core/classes.h"
#include "core/object.h"
#include "render/deckrailing.h"
#include "render/profileset.h"
#include "ui/smallpanels.h"
#include "ui/uilists.h"

// ---- Style savers.

namespace {

// The map is a local static, built on the first call, so a saver can be registered during static
// initialisation in another source file whatever the order.
std::map<int, StyleSaver>& StyleSavers() {
  static std::map<int, StyleSaver> savers;
  return savers;
}

// Saves the style of the first selected object: only a selection-form
// panel over exactly one object saves (the row is disabled otherwise, but
// a press may still arrive from the keyboard).
void SaveStyleOfSelection(const PropDlg& panel) {
  if (panel.IsListForm() || panel.GetSelection().size() != 1) return;
  Object* object = panel.GetSelection().front();
  if (!object) return;
  const auto found = StyleSavers().find(object->GetClassId());
  // The end test has to come before the entry is read. The second test matters because calling an
  // empty std::function throws.
  if (found != StyleSavers().end() && found->second) found->second(*object);
}

// The check box of the id is anything but checked (unchecked or mixed);
// false without the box.
bool NotChecked(const PropDlg& panel, int32_t id) {
  // The cast gives null for a missing control and for one of another type, so both return false. A
  // caller that must tell a missing box from a box in state 0 has to look for the control itself.
  auto* box = dynamic_cast<UICheckbox*>(panel.FindControl(id));
  return box && box->GetState() != 0;
}

// The entry the list row of the id shows; -1 without the row.
int ListIndex(const PropDlg& panel, int32_t id) {
  // The -1 also stands for a control that is no list box. Callers test for a negative index or
  // compare with one entry, so a missing list never counts as a choice.
  auto* list = dynamic_cast<UIListBox*>(panel.FindControl(id));
  return list ? list->GetCurrentIndex() : -1;
}

// Enables the row by a rule when the panel has it.
void EnableRow(PropDlg& panel, int32_t id, bool enable) {
  // EnableControls takes a first and a last id; one row is a range that starts and ends at the
  // same id.
  if (panel.FindControl(id)) panel.EnableControls(enable, id, id);
}

// The decking's plan appearance, the points toggle and the curve-type row
// of the shape panel.
ShapePropDlg::Ids DeckIds() {
  ShapePropDlg::Ids ids;
  ids.planAppearance = DeckPropDlg::kDeckingId;
  ids.editPoints = DeckPropDlg::kEditPointsId;
  ids.curveType = DeckPropDlg::kCurveTypeId;
  return ids;
}

// Assigning toggles replaces the whole list that came from ModesOfClass, so the deck's spec ends
// up with the railing toggle alone: button 7, mode 2, the deck railing tool.
EditModeSpec DeckModes() {
  EditModeSpec spec = ModesOfClass(kClassDeck);
  spec.toggles = {{DeckPropDlg::kRailingId, DeckPropDlg::kRailingMode, kClassDeckRailingTool, -1}};
  return spec;
}

}  // namespace

// Passing the returned function back in restores the earlier state. That holds for an empty one
// too, because an empty saver leaves no entry in the map.
StyleSaver SetStyleSaver(int classId, StyleSaver saver) {
  std::map<int, StyleSaver>& savers = StyleSavers();
  StyleSaver previous;
  const auto found = savers.find(classId);
  if (found != savers.end()) {
    // The function is moved out before the erase, which destroys the entry that holds it.
    previous = std::move(found->second);
    savers.erase(found);
  }
  if (saver) savers[classId] = std::move(saver);
  return previous;
}

// ---- DeckPropDlg.

DeckPropDlg::DeckPropDlg(PropRecordList* list, int classId)
    : EditModeShapePropDlg(list, classId, DeckIds(), DeckModes()) {
  SetHelpId(kListHelpId);
}

DeckPropDlg::DeckPropDlg(const std::vector<Object*>& selection)
    : EditModeShapePropDlg(selection, DeckIds(), DeckModes()) {
  SetHelpId(kSelectionHelpId);
}

DeckPropDlg::~DeckPropDlg() = default;

// The sub-panels attach by row id, so the base has to build the controls first, and UpdateValues
// comes last because it refreshes the attached sub-panels.
bool DeckPropDlg::Create(QWidget* frame) {
  if (!EditModeShapePropDlg::Create(frame)) return false;
  fascia_.Attach(kFasciaId, this);
  skirting_.Attach(kSkirtingId, this);
  UpdateValues();
  return true;
}

// Layout runs here unconditionally, whereas the one in UpdateValues depends on what the fascia and
// skirting refreshes return.
void DeckPropDlg::OnSceneChanged() {
  GetPlanAppearancePanel().OnSceneChanged();
  UpdateValues();
  Layout();
}

// The list entry is used directly as the index into the profile set, so the type list and the set
// must keep the same order.
const Profile* DeckPropDlg::RailProfile(bool top, int index) const {
  if (index < 0) return nullptr;
  return (top ? GetTopProfileSet() : GetBottomProfileSet()).Get(index);
}

// Each EnableByCheckbox call names a box and the first and last id of the rows it governs. Wide
// ranges are set first and single rows inside them afterwards; the other way round the range would
// overwrite the finer rule.
void DeckPropDlg::EnableGovernedRows() {
  EnableByCheckbox(kDefaultFrameId, kFrameMaterialId, kFrameMaterialId, true);
  EnableByCheckbox(kDefaultTopRailId, kTopRailMaterialId, kTopRailHeightId, true);
  EnableByCheckbox(kDefaultBottomRailId, kBottomRailMaterialId, kSupportBlocksId, true);
  EnableByCheckbox(kDefaultBalustersId, kBalusterModelId, kBalusterMaterialsId, true);
  EnableByCheckbox(kDefaultFasciaId, kFasciaId, kFasciaHeightId, true);
  // The skirting range runs from 63 to 73 and holds the rows of both nested calls, 71 and 73. They
  // run only when the outer call returns true, so they can't reopen a row in a range that was just
  // closed.
  if (EnableByCheckbox(kAddSkirtingId, kSkirtingId, kSkirtingTrimColourId, false)) {
    EnableByCheckbox(kAutoSkirtingHeightId, kSkirtingHeightId, kSkirtingHeightId, true);
    EnableByCheckbox(kSkirtingTrimId, kSkirtingTrimColourId, kSkirtingTrimColourId, false);
  }
  if (EnableByCheckbox(kDefaultPostsId, kPostMaterialId, kPlacementId, true)) {
    // A base trim sits round a post standing inside the rails only.
    EnableRow(*this, kBaseTrimId, ListIndex(*this, kPlacementId) == 0);
  }
  // These come after the rail ranges. For the top rail, 37 to 39 is set as a block and chrome then
  // takes away only the material, 37, leaving type 38 and height 39 as they were.
  DisableChromeRail(true, kDefaultTopRailId, kTopRailMaterialId, kTopRailTypeId);
  DisableChromeRail(false, kDefaultBottomRailId, kBottomRailMaterialId, kBottomRailTypeId);
}

void DeckPropDlg::DisableChromeRail(bool top, int32_t defaultId, int32_t materialId,
                                    int32_t typeId) {
  auto* box = dynamic_cast<UICheckbox*>(FindControl(defaultId));
  // Only box state 1 gets past this test; in other states the material row stays as
  // EnableByCheckbox left it.
  if (!box || box->GetState() != 1) return;
  const int index = ListIndex(*this, typeId);
  // RailProfile is virtual, and this test spares an override from having to deal with a negative
  // index.
  if (index < 0) return;
  const Profile* profile = RailProfile(top, index);
  if (profile && profile->chrome) EnableRow(*this, materialId, false);
}

// The row rules read check boxes and lists, so the base refresh has to bring those up to date
// first.
void DeckPropDlg::UpdateValues() {
  EditModeShapePropDlg::UpdateValues();
  EnableRow(*this, kSaveStyleId, !IsListForm() && GetSelection().size() == 1);
  EnableGovernedRows();
  // Each Refresh has its own statement because joining them with || would skip the skirting
  // whenever the fascia returns true. One layout then serves both.
  bool layout = false;
  if (fascia_.Refresh()) layout = true;
  if (skirting_.Refresh()) layout = true;
  if (layout) Layout();
}

// The || stops at the first sub-panel that takes the press. A press taken there ends after the
// value update and doesn't reach the base.
void DeckPropDlg::OnButton(int32_t id) {
  if (fascia_.OnButton(id) || skirting_.OnButton(id)) {
    UpdateValues();
    return;
  }
  // Neither of these two branches returns, so the base also sees the save and baluster-material
  // ids.
  if (id == kSaveStyleId) SaveStyleOfSelection(*this);
  if (id == kBalusterMaterialsId) EditPartMaterials(*this);
  EditModeShapePropDlg::OnButton(id);
}

// ---- DeckStairsPropDlg.

DeckStairsPropDlg::DeckStairsPropDlg(PropRecordList* list, int classId)
    : PropDlg(list, classId) {
  SetHelpId(kListHelpId);
}

DeckStairsPropDlg::DeckStairsPropDlg(const std::vector<Object*>& selection)
    : PropDlg(selection) {
  SetHelpId(kSelectionHelpId);
}

DeckStairsPropDlg::~DeckStairsPropDlg() = default;

bool DeckStairsPropDlg::Create(QWidget* frame) {
  if (!PropDlg::Create(frame)) return false;
  tread_.Attach(kTreadMaterialId, this);
  riser_.Attach(kRiserMaterialId, this);
  stringer_.Attach(kStringerMaterialId, this);
  UpdateValues();
  return true;
}

void DeckStairsPropDlg::UpdateValues() {
  PropDlg::UpdateValues();
  // Without the box NotChecked returns false, which would disable the total height. The test
  // leaves that row alone instead.
  if (FindControl(kAutoHeightId))
    EnableRow(*this, kTotalHeightId, NotChecked(*this, kAutoHeightId));
  // Each range covers a part's material rows and what follows them: for the tread 15 to 22, where
  // 22 is the row that hides gaps.
  EnableByCheckbox(kTreadSameId, kTreadMaterialId, kTreadLastId, true);
  EnableByCheckbox(kRiserSameId, kRiserMaterialId, kRiserLastId, true);
  EnableByCheckbox(kStringerSameId, kStringerMaterialId, kStringerLastId, true);
  bool layout = false;
  if (tread_.Refresh()) layout = true;
  if (riser_.Refresh()) layout = true;
  if (stringer_.Refresh()) layout = true;
  if (layout) Layout();
}

void DeckStairsPropDlg::OnButton(int32_t id) {
  // The sub-panels are tried in turn until one takes the press. The values are refreshed
  // afterwards whether or not one did.
  if (!tread_.OnButton(id) && !riser_.OnButton(id)) stringer_.OnButton(id);
  UpdateValues();
}

// ---- FencePropDlg.

FencePropDlg::FencePropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, Ids{-1, -1, kEditPointsId, -1, kCurveCommandsId},
                        kListHelpId) {}

FencePropDlg::FencePropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, Ids{-1, -1, kEditPointsId, -1, kCurveCommandsId},
                        kSelectionHelpId) {}

void FencePropDlg::UpdateValues() {
  SmallShapePropDlg::UpdateValues();
  // As on the stairs panel, a missing box must not disable the row it governs.
  if (FindControl(kShadowBoxId)) EnableRow(*this, kSwitchSidesId, NotChecked(*this, kShadowBoxId));
  // Ranch rails carry no boards.
  const int railStyle = ListIndex(*this, kRailStyleId);
  // Entry 1 disables rows 20 to 24 and entry 0 enables them. With -1 there is no choice to judge
  // by, and the rows keep their state.
  if (railStyle >= 0) EnableControls(railStyle != 1, kBoardStyleId, kBoardOffsetId);
  // The same condition that SaveStyleOfSelection checks again at the press; the two have to stay
  // in step.
  EnableRow(*this, kSaveStyleId, !IsListForm() && GetSelection().size() == 1);
}

void FencePropDlg::OnButton(int32_t id) {
  if (id == kSaveStyleId) SaveStyleOfSelection(*this);
  SmallShapePropDlg::OnButton(id);
}

// ---- Gates.

FenceGatePropDlg::FenceGatePropDlg(PropRecordList* list, int classId)
    : SmallPropDlg(list, classId, kListHelpId) {}

FenceGatePropDlg::FenceGatePropDlg(const std::vector<Object*>& selection)
    : SmallPropDlg(selection, kSelectionHelpId) {}

PanelFenceGatePropDlg::PanelFenceGatePropDlg(PropRecordList* list, int classId)
    : SmallPropDlg(list, classId, kListHelpId) {}

PanelFenceGatePropDlg::PanelFenceGatePropDlg(const std::vector<Object*>& selection)
    : SmallPropDlg(selection, kSelectionHelpId) {}

void PanelFenceGatePropDlg::OnButton(int32_t id) {
  if (id == kPartMaterialsId) EditPartMaterials(*this);
}

// ---- PanelFencePropDlg.

PanelFencePropDlg::PanelFencePropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, Ids{-1, -1, kEditPointsId, -1, kCurveCommandsId},
                        kListHelpId) {}

PanelFencePropDlg::PanelFencePropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, Ids{-1, -1, kEditPointsId, -1, kCurveCommandsId},
                        kSelectionHelpId) {}

void PanelFencePropDlg::OnButton(int32_t id) {
  // The base is called for this id as well, since the points and curve rows passed to it in Ids
  // depend on its handling.
  if (id == kPartMaterialsId) EditPartMaterials(*this);
  SmallShapePropDlg::OnButton(id);
}

// ---- GuardrailPropDlg.

GuardrailPropDlg::GuardrailPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, Ids{-1, kRailMaterialId, kEditPointsId, kCurveTypeId, -1},
                        0) {}

GuardrailPropDlg::GuardrailPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, Ids{-1, kRailMaterialId, kEditPointsId, kCurveTypeId, -1}, 0) {}

GuardrailPropDlg::~GuardrailPropDlg() = default;

bool GuardrailPropDlg::Create(QWidget* frame) {
  if (!SmallShapePropDlg::Create(frame)) return false;
  // Only the posts need attaching here: the rail's material row went to the base class through
  // Ids.
  posts_.Attach(kPostMaterialId, this);
  UpdateValues();
  return true;
}

void GuardrailPropDlg::UpdateValues() {
  SmallShapePropDlg::UpdateValues();
  if (posts_.Refresh()) Layout();
}

void GuardrailPropDlg::OnButton(int32_t id) {
  // A press inside the posts' rows may change what they show, so the values are refreshed at once
  // and the base is skipped.
  if (posts_.OnButton(id)) {
    UpdateValues();
    return;
  }
  SmallShapePropDlg::OnButton(id);
}
