#include "ui/materialsubpanels.h"

// ---- ObjectMaterialPropDlg.

ObjectMaterialPropDlg::~ObjectMaterialPropDlg() = default;

void ObjectMaterialPropDlg::Attach(int32_t propertyId, PropDlg* panel) {
  propertyId_ = propertyId;
  panel_ = panel;
}

// ---- ViewMaterialPropDlg.

ViewMaterialPropDlg::~ViewMaterialPropDlg() = default;

void ViewMaterialPropDlg::Attach(int32_t propertyId, PropDlg* panel, int flag) {
  panel_ = panel;
  propertyId_ = propertyId;
  flag_ = flag;
  material_.Attach(propertyId, panel);
}
