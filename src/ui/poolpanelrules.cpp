/*
 * Applies the coping and corner-type rules to a panel or its edit modes, reading the current scene
 * where the rule depends on its tool or selection.
 */
#include "ui/poolpanelrules.h"

#include "core/scene.h"
#include "ui/smallpanels.h"
#include "ui/uibuttons.h"

void LeavePoolCopingMode(EditModes& modes, int normalMode, int32_t copingToggleId) {
  modes.SetEditMode(normalMode);
  Scene* scene = GetScene();
  // The tool is set only when it differs from the remembered one, so a current tool is not set
  // again.
  if (scene && scene->Tools().GetCurrentToolClass() != modes.GetRememberedTool())
    scene->SetTool(modes.GetRememberedTool());
  UIToggle* toggle = modes.FindToggle(copingToggleId);
  if (toggle && toggle->GetState() == UIToggle::kOn) toggle->SetState(UIToggle::kOff);
}

bool UpdatePoolCornerRow(PropDlg& panel, int32_t cornerId, int mode) {
  UIControl* corner = panel.FindControl(cornerId);
  if (!corner) return false;
  Scene* scene = GetScene();
  const bool subObject = scene && scene->IsSubObjectMode();
  std::vector<SubObjectRef> points;
  if (mode == EditModes::kPointsMode && subObject) scene->Selection().CollectSubSelection(points);
  // The list stays empty outside sub-object mode, so the count also disables the row there.
  corner->Enable(mode == EditModes::kPointsMode && points.size() >= 2);
  return ShowRow(panel, cornerId, subObject);
}

void EnablePoolCopingRows(PropDlg& panel, const PoolCopingState& state,
                          const PoolCopingRows& rows) {
  // An ObjectMaterial publishes seven records.
  panel.EnableControls(state.plainCoping, rows.material, rows.material + 6);
  // A length of -1 must not reach the range call as an id.
  if (rows.length >= 0) panel.EnableControls(state.plainCoping, rows.length, rows.length);
  panel.EnableControls(state.hasCoping, rows.divider, rows.divider);
  panel.EnableControls(state.hasCoping, rows.height, rows.editCoping);
  // Comes last, so the type stays enabled even if an earlier range covers its id.
  panel.EnableControls(true, rows.type, rows.type);
}
