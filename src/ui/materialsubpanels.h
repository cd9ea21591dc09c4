#pragma once
// The sub-panels that a property panel embeds for the materials whose
// records it shows: one for each ObjectMaterial, one for each ViewMaterial
// (which holds a material sub-panel for each of its materials). The records
// are plain records of the panel, edited through its ordinary edits.
//
// In Hortane Photo a view material's sub-panel drives its block: the
// view tabs show while "Custom appearance in each view" is ticked, and the
// chosen tab shows the plan material with its transparency and line style
// or the perspective material; without the custom appearance only the
// perspective material shows, as in Hortane Pro. The tab follows the view
// the main window shows. In an add tool's options panel the plan material
// follows the perspective one until the custom appearance is ticked.

#include <cstdint>

class PropDlg;

class ObjectMaterialPropDlg {
 public:
  virtual ~ObjectMaterialPropDlg();
  // Remembers the base id of the material's records and the panel.
  virtual void Attach(int32_t propertyId, PropDlg* panel);
  // Called from the panel's value update: whether the panel must lay
  // itself out again.
  virtual bool Refresh() { return false; }
  // Offered every button or toggle press first: whether it took it.
  virtual bool OnButton(int32_t) { return false; }

  PropDlg* GetPanel() const { return panel_; }
  int32_t GetPropertyId() const { return propertyId_; }

 private:
  PropDlg* panel_ = nullptr;
  int32_t propertyId_ = -1;  // -1: not attached
};

class ViewMaterialPropDlg {
 public:
  virtual ~ViewMaterialPropDlg();
  // Remembers the three and attaches the material sub-panels (the plan one
  // in the photo edition), then selects the tab of the current view. With
  // the flag set, an options panel keeps the plan material equal to the
  // perspective one while the custom appearance is off.
  virtual void Attach(int32_t propertyId, PropDlg* panel, int flag);
  // A press of the block's tabs shows the chosen material (true); other
  // presses go to the material sub-panels.
  virtual bool OnButton(int32_t propertyId);
  // Called from the panel's scene-change notification: selects the tab of
  // the view now shown.
  virtual void OnSceneChanged();
  // Called from the panel's value update: shows and hides the block's
  // controls; whether the panel must lay itself out again.
  virtual bool Refresh();

  // Makes the Plan tab current while the main view shows the plan, else
  // the Perspective tab (when the block has tabs).
  void SelectViewTab();

  PropDlg* GetPanel() const { return panel_; }
  int32_t GetPropertyId() const { return propertyId_; }
  int GetFlag() const { return flag_; }
  const ObjectMaterialPropDlg& GetMaterialPanel() const { return material_; }
  const ObjectMaterialPropDlg& GetPlanMaterialPanel() const { return plan_; }

 private:
  // The id the program gives the block's record at the photo offset.
  int32_t RecordId(int offset) const;
  bool UpdateVisibility();

  PropDlg* panel_ = nullptr;
  ObjectMaterialPropDlg material_;
  ObjectMaterialPropDlg plan_;  // photo edition only
  int32_t propertyId_ = -1;     // -1: not attached
  int flag_ = 0;
  // The switch as last seen, so that ticking it selects the view's tab.
  bool customSeen_ = false;
};

// A joint style edited beside a material's plan outline style (sidewalks
// and roads of the photo edition): the joint control shows exactly when
// the outline control of the block does. Whether it changed.
bool ShowJointStyleWithOutline(PropDlg& panel, int32_t blockStart, int32_t jointId);
