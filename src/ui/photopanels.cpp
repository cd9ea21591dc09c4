/*
 * Builds the property panels of photo objects and keeps a few of their rows in step with the
 * selection. Each maker goes through MakePanel, which picks the list or the selection constructor,
 * and the constructors hand row ids and help topics down to the base panels. The UpdateValues
 * overrides run the base refresh first and then adjust single rows, so their rule is applied last.
 */
#include "ui/photopanels.h"

#include "core/classes.h"
#include "core/panelrequest.h"
#include "objects/photo/photoaccessory.h"
#include "render/environment/photodesign.h"
#include "ui/framecommands.h"
#include "ui/uipickers.h"

namespace {

using Ids = ShapePropDlg::Ids;

// Strips and shapes number the same two rows differently, 16 and 18 here against 9 and 10 below,
// so each family passes its own table to the shared shape panel.
constexpr Ids kStripIds{.editPoints = PhotoStripPropDlg::kEditPointsId,
                        .curveType = PhotoStripPropDlg::kCurveTypeId};
constexpr Ids kShapeIds{.editPoints = PhotoShapePropDlg::kEditPointsId,
                        .curveType = PhotoShapePropDlg::kCurveTypeId};

// Panel needs both a (list, classId) and a (selection) constructor. Any form other than the list
// is treated as a selection, and one without objects gives null. MakePropDlg answers the empty and
// mixed forms before it calls a maker, so those do not arrive by that route.
template <class Panel>
PropDlg* MakePanel(const PanelRequest& request) {
  if (request.form == PanelRequest::Form::kList) return new Panel(request.list, request.classId);
  if (request.objects.empty()) return nullptr;
  return new Panel(request.objects);
}

}  // namespace

// ---- Accessories and lights.

PhotoAccessoryPropDlg::PhotoAccessoryPropDlg(PropRecordList* list, int classId)
    : SmallPropDlg(list, classId, kListHelpId) {
  SetHelpId(kListHelpId, kPhotoListHelpId);
}
PhotoAccessoryPropDlg::PhotoAccessoryPropDlg(const std::vector<Object*>& selection)
    : SmallPropDlg(selection, kSelectionHelpId) {
  SetHelpId(kSelectionHelpId, kPhotoSelectionHelpId);
}
// The protected constructors only pass the help id on. A subclass that uses them sets its own pair
// of topics with SetHelpId, as the light panel does.
PhotoAccessoryPropDlg::PhotoAccessoryPropDlg(PropRecordList* list, int classId, int helpId)
    : SmallPropDlg(list, classId, helpId) {}
PhotoAccessoryPropDlg::PhotoAccessoryPropDlg(const std::vector<Object*>& selection, int helpId)
    : SmallPropDlg(selection, helpId) {}

void PhotoAccessoryPropDlg::UpdateValues() {
  PropDlg::UpdateValues();
  UIControl* row = FindControl(kModelId);
  // Without a selection there are no model files to compare, so the options button keeps the state
  // it had.
  if (!row || GetSelection().empty()) return;
  // The cast guards against a row with this id that is not a model picker; such a row is left
  // alone.
  if (auto* picker = dynamic_cast<UIModel*>(row))
    picker->EnableOptions(SelectionSharesModelFile(GetSelection()));
}

// Ids other than kEditMaterialsId do nothing here. The design panel passes the ids it does not
// handle on to this method.
void PhotoAccessoryPropDlg::OnButton(int32_t id) {
  if (id == kEditMaterialsId) EditPartMaterials(*this);
}

PhotoDesignPropDlg::PhotoDesignPropDlg(PropRecordList* list, int classId)
    : PhotoAccessoryPropDlg(list, classId) {
  // The base constructor has already set the accessory's pair, 679 and 241. This call replaces it
  // with 679 and 294: the first id is inherited, while the second is redeclared in this class.
  SetHelpId(kListHelpId, kPhotoListHelpId);
}
PhotoDesignPropDlg::PhotoDesignPropDlg(const std::vector<Object*>& selection)
    : PhotoAccessoryPropDlg(selection) {
  SetHelpId(kSelectionHelpId, kPhotoSelectionHelpId);
}

void PhotoDesignPropDlg::UpdateValues() {
  PhotoAccessoryPropDlg::UpdateValues();
  // Both the list form and a selection of two or more designs turn the button off.
  const bool one = !IsListForm() && GetSelection().size() == 1;
  EnableControls(one, kEditId, kEditId);
}

void PhotoDesignPropDlg::OnButton(int32_t id) {
  if (id == kEditId) {
    // The condition of UpdateValues is tested again on the press, and the id is consumed even when
    // nothing is edited, so it never reaches the accessory panel.
    if (!IsListForm() && GetSelection().size() == 1) EditPhotoDesign(GetSelection());
    return;
  }
  PhotoAccessoryPropDlg::OnButton(id);
}

// The three-argument base constructor is used so that the base starts with the light's topic 681
// instead of the accessory's 679.
PhotoLightPropDlg::PhotoLightPropDlg(PropRecordList* list, int classId)
    : PhotoAccessoryPropDlg(list, classId, kListHelpId) {
  SetHelpId(kListHelpId, kPhotoListHelpId);
}
PhotoLightPropDlg::PhotoLightPropDlg(const std::vector<Object*>& selection)
    : PhotoAccessoryPropDlg(selection, kSelectionHelpId) {
  SetHelpId(kSelectionHelpId, kPhotoSelectionHelpId);
}

void PhotoLightPropDlg::UpdateValues() {
  PhotoAccessoryPropDlg::UpdateValues();
  // One spot is enough: a spot selected with three other lights still enables the width. Null
  // entries and objects that are not lights fail the cast and are skipped, and an empty selection
  // leaves the row disabled.
  bool spot = false;
  for (Object* object : GetSelection()) {
    const auto* light = dynamic_cast<const PhotoLight*>(object);
    if (light && light->IsSpot()) spot = true;
  }
  EnableControls(spot, kSpotWidthId, kSpotWidthId);
}

// ---- Strips.

PhotoStripPropDlg::PhotoStripPropDlg(PropRecordList* list, int classId, int helpId)
    : SmallShapePropDlg(list, classId, kStripIds, helpId) {}
// The strip constructors set no photo topic; the edging and retaining wall constructors below add
// theirs.
PhotoStripPropDlg::PhotoStripPropDlg(const std::vector<Object*>& selection, int helpId)
    : SmallShapePropDlg(selection, kStripIds, helpId) {}

void PhotoStripPropDlg::UpdateValues() {
  SmallShapePropDlg::UpdateValues();
  // Over points, the height is that of the selected ones.
  EnableControls(!SceneEditsPoints() || PointsSelectedWhileEditing(), kHeightId, kHeightId);
}

// The topic goes to the base constructor and again to SetHelpId, which pairs it with the photo
// topic, here 675 with 243. The other strip and shape panels follow the same pattern.
PhotoEdgingPropDlg::PhotoEdgingPropDlg(PropRecordList* list, int classId)
    : PhotoStripPropDlg(list, classId, kListHelpId) {
  SetHelpId(kListHelpId, kPhotoListHelpId);
}
PhotoEdgingPropDlg::PhotoEdgingPropDlg(const std::vector<Object*>& selection)
    : PhotoStripPropDlg(selection, kSelectionHelpId) {
  SetHelpId(kSelectionHelpId, kPhotoSelectionHelpId);
}

PhotoRetWallPropDlg::PhotoRetWallPropDlg(PropRecordList* list, int classId)
    : PhotoStripPropDlg(list, classId, kListHelpId) {
  SetHelpId(kListHelpId, kPhotoListHelpId);
}
PhotoRetWallPropDlg::PhotoRetWallPropDlg(const std::vector<Object*>& selection)
    : PhotoStripPropDlg(selection, kSelectionHelpId) {
  SetHelpId(kSelectionHelpId, kPhotoSelectionHelpId);
}

// ---- Photo shapes.

PhotoShapePropDlg::PhotoShapePropDlg(PropRecordList* list, int classId, int helpId)
    : SmallShapePropDlg(list, classId, kShapeIds, helpId) {}
// As with strips, the topic pair is left to the concrete panels below.
PhotoShapePropDlg::PhotoShapePropDlg(const std::vector<Object*>& selection, int helpId)
    : SmallShapePropDlg(selection, kShapeIds, helpId) {}

// Masks have only photo topics, so 0 stands in the first place both in the base constructor and in
// SetHelpId.
PhotoMaskPropDlg::PhotoMaskPropDlg(PropRecordList* list, int classId)
    : PhotoShapePropDlg(list, classId, 0) {
  SetHelpId(0, kPhotoListHelpId);
}
PhotoMaskPropDlg::PhotoMaskPropDlg(const std::vector<Object*>& selection)
    : PhotoShapePropDlg(selection, 0) {
  SetHelpId(0, kPhotoSelectionHelpId);
}

PhotoPicturePropDlg::PhotoPicturePropDlg(PropRecordList* list, int classId)
    : PhotoShapePropDlg(list, classId, kListHelpId) {
  SetHelpId(kListHelpId, kPhotoListHelpId);
}
PhotoPicturePropDlg::PhotoPicturePropDlg(const std::vector<Object*>& selection)
    : PhotoShapePropDlg(selection, kSelectionHelpId) {
  SetHelpId(kSelectionHelpId, kPhotoSelectionHelpId);
}

PhotoRegionPropDlg::PhotoRegionPropDlg(PropRecordList* list, int classId)
    : PhotoShapePropDlg(list, classId, kListHelpId) {
  SetHelpId(kListHelpId, kPhotoListHelpId);
}
PhotoRegionPropDlg::PhotoRegionPropDlg(const std::vector<Object*>& selection)
    : PhotoShapePropDlg(selection, kSelectionHelpId) {
  SetHelpId(kSelectionHelpId, kPhotoSelectionHelpId);
}

PhotoPlantPropDlg::PhotoPlantPropDlg(PropRecordList* list, int classId)
    : PhotoShapePropDlg(list, classId, kListHelpId) {
  SetHelpId(kListHelpId, kPhotoListHelpId);
}
// The plant's selection topic is 692, not one above its list topic 689 as in the other panels
// here, so it cannot be derived from the list id.
PhotoPlantPropDlg::PhotoPlantPropDlg(const std::vector<Object*>& selection)
    : PhotoShapePropDlg(selection, kSelectionHelpId) {
  SetHelpId(kSelectionHelpId, kPhotoSelectionHelpId);
}

void PhotoPlantPropDlg::UpdateValues() {
  PhotoShapePropDlg::UpdateValues();
  UIControl* row = FindControl(kCustomPlantId);
  if (!row) return;
  const std::vector<Object*>& selection = GetSelection();
  // The null test must come before IsKindOf, and the size test before the element is read.
  const bool show = selection.size() == 1 && selection[0] &&
                    selection[0]->IsKindOf(kClassPhotoPlant);
  // Hidden equal to not-show means the row is already as wanted. For example, a visible row that
  // should show compares false with false and returns, which avoids a needless layout.
  if (row->IsHidden() == !show) return;
  row->SetVisible(show, false);
  // The layout follows the visibility change so that it works with the new set of visible rows.
  Layout();
}

void PhotoPlantPropDlg::OnButton(int32_t id) {
  // The button is answered entirely by the frame command; other ids go on to the shape panel.
  if (id == kCustomPlantId) {
    PostFrameCommand(kPlantWizardCommand);
    return;
  }
  PhotoShapePropDlg::OnButton(id);
}

// ---- Makers.

PropDlg* MakePhotoAccessoryPropDlg(const PanelRequest& r) { return MakePanel<PhotoAccessoryPropDlg>(r); }
// These functions have the PanelMaker signature, so they can be given to SetPanelMaker. The strip
// and shape base panels cannot be used with MakePanel, because their constructors also require a
// help id.
PropDlg* MakePhotoDesignPropDlg(const PanelRequest& r) { return MakePanel<PhotoDesignPropDlg>(r); }
PropDlg* MakePhotoLightPropDlg(const PanelRequest& r) { return MakePanel<PhotoLightPropDlg>(r); }
PropDlg* MakePhotoEdgingPropDlg(const PanelRequest& r) { return MakePanel<PhotoEdgingPropDlg>(r); }
PropDlg* MakePhotoRetWallPropDlg(const PanelRequest& r) { return MakePanel<PhotoRetWallPropDlg>(r); }
PropDlg* MakePhotoMaskPropDlg(const PanelRequest& r) { return MakePanel<PhotoMaskPropDlg>(r); }
PropDlg* MakePhotoPicturePropDlg(const PanelRequest& r) { return MakePanel<PhotoPicturePropDlg>(r); }
PropDlg* MakePhotoPlantPropDlg(const PanelRequest& r) { return MakePanel<PhotoPlantPropDlg>(r); }
PropDlg* MakePhotoRegionPropDlg(const PanelRequest& r) { return MakePanel<PhotoRegionPropDlg>(r); }
