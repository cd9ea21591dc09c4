/*
 * Builds the property panels of accents on top of the small shape panel, by handing it the
 * accent's control ids and a help topic. Each refresh runs from the base class outwards, so the
 * accent's own enabling and showing of controls is applied last.
 */
#include "ui/accentpanels.h"

#include "core/scene.h"
#include "objects/paving/accent.h"
#include "ui/uicontrol.h"

// The header writes these ids as plain numbers and does not include the accent's header. If either
// side changes, the build stops here instead of tying a control to another property.
static_assert(AccentObjectPropDlg::kMaterialId == AccentObject::kPropMaterial);
static_assert(AccentObjectPropDlg::kAddBorderId == AccentObject::kPropAddBorder);
static_assert(AccentObjectPropDlg::kBorderWidthId == AccentObject::kPropBorderWidth);
static_assert(AccentObjectPropDlg::kBorderColorId == AccentObject::kPropBorderColor);
static_assert(AccentObjectPropDlg::kEditPointsId == AccentObject::kPropEditPoints);
static_assert(AccentObjectPropDlg::kCurveTypeId == AccentObject::kPropCurveType);
static_assert(AccentStripPropDlg::kCornerTypeId == AccentStrip::kPropCornerType);

// Must stay static: the constructors call it for the base class's arguments, before any part of
// the panel exists.
ShapePropDlg::Ids AccentObjectPropDlg::AccentIds() {
  Ids ids;
  ids.planAppearance = kMaterialId;
  ids.editPoints = kEditPointsId;
  ids.curveType = kCurveTypeId;
  return ids;
}

// Hortane Photo shows its general panel topic for accent objects.
AccentObjectPropDlg::AccentObjectPropDlg(PropRecordList* list, int classId, int helpId)
    : SmallShapePropDlg(list, classId, AccentIds(), helpId) {
  SetHelpId(helpId, kPhotoHelpId);
}

AccentObjectPropDlg::AccentObjectPropDlg(const std::vector<Object*>& selection, int helpId)
    : SmallShapePropDlg(selection, AccentIds(), helpId) {
  SetHelpId(helpId, kPhotoHelpId);
}

AccentObjectPropDlg::~AccentObjectPropDlg() = default;

void AccentObjectPropDlg::UpdateValues() {
  SmallShapePropDlg::UpdateValues();
  EnableByCheckbox(kAddBorderId, kBorderWidthId, kBorderColorId, false);
}

AccentShapePropDlg::AccentShapePropDlg(PropRecordList* list, int classId)
    : AccentObjectPropDlg(list, classId, kListHelpId) {}

AccentShapePropDlg::AccentShapePropDlg(const std::vector<Object*>& selection)
    : AccentObjectPropDlg(selection, kSelectionHelpId) {}

AccentStripPropDlg::AccentStripPropDlg(PropRecordList* list, int classId)
    : AccentObjectPropDlg(list, classId, kListHelpId) {}

AccentStripPropDlg::AccentStripPropDlg(const std::vector<Object*>& selection)
    : AccentObjectPropDlg(selection, kSelectionHelpId) {}

void AccentStripPropDlg::UpdateValues() {
  AccentObjectPropDlg::UpdateValues();
  UIControl* corner = FindControl(kCornerTypeId);
  // Without the control there is no row to show or hide either.
  if (corner == nullptr) return;
  corner->Enable(PointsSelectedWhileEditing());
  // The rows are laid out again only when ShowRow answers true, not on every refresh.
  if (ShowRow(*this, kCornerTypeId, SceneEditsPoints())) Layout();
}
