/*
 * Builds the pond panel on the region panel: two small functions supply the control ids and edit
 * modes to both constructors, and the rock material's sub-panel is added on top, taking part in
 * creation, refresh and button presses.
 */
#include "ui/pondpropdlg.h"

#include "core/classes.h"
#include "ui/smallpanels.h"

namespace {

// The ground's plan appearance at 4, "Edit Points", the curve type; no
// material sub-panel and no curve commands.
ShapePropDlg::Ids PondIds() {
  ShapePropDlg::Ids ids;
  ids.planAppearance = 4;
  ids.material = -1;
  ids.editPoints = PondPropDlg::kEditPointsId;
  ids.curveType = PondPropDlg::kCurveTypeId;
  ids.curveCommands = -1;
  return ids;
}

EditModeSpec PondModes() {
  EditModeSpec spec = ModesOfClass(kClassPond);
  spec.toggles = {{PondPropDlg::kEditBorderId, PondPropDlg::kBorderMode, kClassRockBorderTool, -1}};
  return spec;
}

}  // namespace

PondPropDlg::PondPropDlg(PropRecordList* list, int classId)
    : RegionPropDlg(list, classId, PondIds(), PondModes(), kListHelpId) {}

PondPropDlg::PondPropDlg(const std::vector<Object*>& selection)
    : RegionPropDlg(selection, PondIds(), PondModes(), kSelectionHelpId) {}

PondPropDlg::~PondPropDlg() = default;

bool PondPropDlg::Create(QWidget* frame) {
  if (!RegionPropDlg::Create(frame)) return false;
  rockMaterial_.Attach(kRockMaterialId, this);
  // Needed after Attach so that the new sub-panel is refreshed too.
  UpdateValues();
  return true;
}

void PondPropDlg::UpdateValues() {
  RegionPropDlg::UpdateValues();
  // Guards against a refresh that arrives before Create has attached the sub-panel; layout follows
  // only when Refresh returns true.
  if (rockMaterial_.GetPanel() && rockMaterial_.Refresh()) Layout();
}

void PondPropDlg::OnButton(int32_t id) {
  if (rockMaterial_.OnButton(id)) {
    UpdateValues();
    return;
  }
  RegionPropDlg::OnButton(id);
}
