/*
 * Both panels exist in a list form, built from a record list and a class, and a selection form,
 * built from objects. UpdateValues overrides the enable state in either.
 */
#include "ui/terrainrectpanels.h"

#include "core/panelrequest.h"
#include "core/scene.h"

namespace {

constexpr ShapePropDlg::Ids kHeightGridIds{-1, -1, HeightGridPropDlg::kEditPointsId, -1, -1};

}  // namespace

HeightGridPropDlg::HeightGridPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, kHeightGridIds, kListHelpId) {}

HeightGridPropDlg::HeightGridPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, kHeightGridIds, kSelectionHelpId) {}

HeightGridPropDlg::~HeightGridPropDlg() = default;

void HeightGridPropDlg::UpdateValues() {
  // The base refresh runs first, so the enable state set below is the later one.
  SmallShapePropDlg::UpdateValues();
  // With points being edited but none selected, this is false || false, so the control is off.
  const bool enabled = !IsListForm() && (!SceneEditsPoints() || PointsSelectedWhileEditing());
  EnableControls(enabled, kHeightId, kHeightId);
}

HeightMapPropDlg::HeightMapPropDlg(PropRecordList* list, int classId)
    : SmallPropDlg(list, classId, kListHelpId) {}

HeightMapPropDlg::HeightMapPropDlg(const std::vector<Object*>& selection)
    : SmallPropDlg(selection, kSelectionHelpId) {}

HeightMapPropDlg::~HeightMapPropDlg() = default;

void HeightMapPropDlg::UpdateValues() {
  SmallPropDlg::UpdateValues();
  if (IsListForm()) EnableControls(false, kWidthId, kLengthId);
}
