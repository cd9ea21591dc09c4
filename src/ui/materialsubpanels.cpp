/*
 * Keeps the material rows of a property panel in step with the block's custom appearance switch
 * and its view tabs. Attach comes first, since the record ids are all derived from the base id it
 * stores. After that the panel passes on its refreshes, presses and scene changes; refreshes and
 * tab presses end in UpdateVisibility, which decides the rows from the switch and the current tab.
 * The returned flags tell the panel whether a new layout is needed, except for OnButton, where
 * they tell whether the press was taken.
 */
#include "ui/materialsubpanels.h"

#include "app/view.h"
#include "core/objectmaterial.h"
#include "core/propidnumbering.h"
#include "core/proprecord.h"
#include "ui/propdlg.h"
#include "ui/tabbar.h"
#include "ui/uibuttons.h"
#include "ui/uilists.h"
#include "util/edition.h"

namespace {

// The tabs of a block, in their order.
constexpr int kPlanTab = 0;
constexpr int kPerspectiveTab = 1;

// Shows or hides the control when its state differs; whether it did.
bool ShowControl(UIControl* control, bool show) {
  // A missing control counts as unchanged, so callers can pass the result of FindControl directly.
  if (!control || control->IsHidden() == !show) return false;
  // Such a control stays hidden and reports no change; otherwise each refresh would ask for
  // another layout.
  if (control->IsHiddenForGood()) return false;
  control->SetVisible(show, false);
  return true;
}

}  // namespace

// ---- ObjectMaterialPropDlg.

ObjectMaterialPropDlg::~ObjectMaterialPropDlg() = default;

void ObjectMaterialPropDlg::Attach(int32_t propertyId, PropDlg* panel) {
  propertyId_ = propertyId;
  panel_ = panel;
}

// ---- ViewMaterialPropDlg.

ViewMaterialPropDlg::~ViewMaterialPropDlg() = default;

int32_t ViewMaterialPropDlg::RecordId(int offset) const {
  return PropIdNumbering::BlockRecordId(propertyId_, offset);
}

// The base id has to be stored before the plan material is attached and the tab selected, as both
// go through RecordId. Outside the photo edition plan_ stays unattached.
void ViewMaterialPropDlg::Attach(int32_t propertyId, PropDlg* panel, int flag) {
  panel_ = panel;
  propertyId_ = propertyId;
  flag_ = flag;
  material_.Attach(propertyId, panel);
  if (!IsPhotoEdition()) return;
  plan_.Attach(RecordId(PropIdNumbering::kPlanMaterial), panel);
  SelectViewTab();
}

bool ViewMaterialPropDlg::OnButton(int32_t propertyId) {
  if (IsPhotoEdition() && panel_ && propertyId == RecordId(PropIdNumbering::kViewTabs)) {
    // Only which material shows changes; no property does.
    if (UpdateVisibility()) panel_->Layout();
    return true;
  }
  if (material_.OnButton(propertyId)) return true;
  return IsPhotoEdition() && plan_.OnButton(propertyId);
}

// Moves only the tab; which rows show is settled in UpdateVisibility.
void ViewMaterialPropDlg::OnSceneChanged() {
  if (IsPhotoEdition() && panel_) SelectViewTab();
}

bool ViewMaterialPropDlg::Refresh() {
  bool layout = material_.Refresh();
  if (IsPhotoEdition() && panel_) {
    if (plan_.Refresh()) layout = true;
    // Called even when a layout is already due, because it does the showing and hiding itself.
    if (UpdateVisibility()) layout = true;
  }
  return layout;
}

// Does nothing for a block without tabs. Without a view the Perspective tab is chosen.
void ViewMaterialPropDlg::SelectViewTab() {
  if (!panel_) return;
  auto* tabs = dynamic_cast<UITabBar*>(panel_->FindControl(RecordId(PropIdNumbering::kViewTabs)));
  if (!tabs || !tabs->GetTabBar()) return;
  const View* view = GetView();
  const bool plan = view && view->GetActiveSlot() == View::kSlotPlan;
  tabs->update();
  tabs->GetTabBar()->SetCurSel(plan ? kPlanTab : kPerspectiveTab);
}

// Needs panel_ set, which both callers check. A block lacking the switch or the tabs is left as it
// is.
bool ViewMaterialPropDlg::UpdateVisibility() {
  auto* box =
      dynamic_cast<UICheckbox*>(panel_->FindControl(RecordId(PropIdNumbering::kCustomViewSwitch)));
  auto* tabs = dynamic_cast<UITabBar*>(panel_->FindControl(RecordId(PropIdNumbering::kViewTabs)));
  if (!box || !tabs || !tabs->GetTabBar()) return false;
  // State 0 is the ticked one here.
  const bool custom = box->GetState() == 0;
  // Acts only on the change from off to on. Selecting the tab at each refresh would undo the
  // user's own choice of tab.
  if (custom && !customSeen_) {
    // Ticked just now: start on the tab of the view being shown.
    customSeen_ = true;
    SelectViewTab();
  }
  customSeen_ = custom;
  // Read after the tab may have been moved above. With the switch off this is false whatever the
  // tab, so the perspective rows show.
  const bool planRow = custom && tabs->GetTabBar()->GetCurSel() == kPlanTab;
  bool changed = ShowControl(tabs, custom);
  changed |= ShowControl(panel_->FindControl(RecordId(PropIdNumbering::kPlanTransparency)),
                         planRow);
  changed |= ShowControl(panel_->FindControl(RecordId(PropIdNumbering::kPlanLineStyle)),
                         planRow);
  // The records of a material have consecutive offsets, so each pass switches one perspective row
  // and its plan counterpart in opposite directions.
  for (int k = 0; k < ObjectMaterial::kRecordCount; ++k) {
    changed |= ShowControl(panel_->FindControl(RecordId(PropIdNumbering::kMainMaterial + k)),
                           !planRow);
    changed |= ShowControl(panel_->FindControl(RecordId(PropIdNumbering::kPlanMaterial + k)),
                           planRow);
  }
  // The plan material of new objects follows the perspective one.
  if (!custom && flag_ && panel_->IsListForm() && panel_->GetRecordList()) {
    const PropRecordList& records = *panel_->GetRecordList();
    for (int k = 0; k < ObjectMaterial::kRecordCount; ++k) {
      const PropRecord* main = records.Get(RecordId(PropIdNumbering::kMainMaterial + k));
      const int32_t planId = RecordId(PropIdNumbering::kPlanMaterial + k);
      const PropRecord* plan = records.Get(planId);
      // Only differing values are written, so a refresh with equal materials makes no edit.
      if (main && plan && plan->value != main->value) panel_->SetValue(planId, main->value);
    }
  }
  // A panel that is not visible is not asked for a layout, though its controls have been switched.
  return changed && panel_->isVisible();
}

// Compares with the outline control as it is now, so the block's own refresh has to run first for
// the joint row to follow it. If either control is missing, nothing changes.
bool ShowJointStyleWithOutline(PropDlg& panel, int32_t blockStart, int32_t jointId) {
  UIControl* outline = panel.FindControl(
      PropIdNumbering::BlockRecordId(blockStart, PropIdNumbering::kPlanLineStyle));
  UIControl* joint = panel.FindControl(jointId);
  if (!outline || !joint || joint->IsHidden() == outline->IsHidden()) return false;
  joint->SetVisible(!outline->IsHidden(), true);
  return true;
}
