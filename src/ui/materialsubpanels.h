#pragma once
// The sub-panels that a property panel embeds for the materials whose
// records it shows: one for each ObjectMaterial, one for each ViewMaterial
// (which holds a material sub-panel of its own). The records are plain
// records of the panel, edited through its ordinary edits, so a sub-panel
// never asks for a new layout and takes no button press.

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
  // Remembers the three and attaches the material sub-panel with the same
  // id and panel.
  virtual void Attach(int32_t propertyId, PropDlg* panel, int flag);
  virtual bool OnButton(int32_t propertyId) { return material_.OnButton(propertyId); }
  // Called from the panel's scene-change notification; nothing.
  virtual void OnSceneChanged() {}
  virtual bool Refresh() { return material_.Refresh(); }

  PropDlg* GetPanel() const { return panel_; }
  int32_t GetPropertyId() const { return propertyId_; }
  int GetFlag() const { return flag_; }
  const ObjectMaterialPropDlg& GetMaterialPanel() const { return material_; }

 private:
  PropDlg* panel_ = nullptr;
  ObjectMaterialPropDlg material_;
  int32_t propertyId_ = -1;  // -1: not attached
  int flag_ = 0;
};
