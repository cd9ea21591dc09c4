#pragma once
// The panels of the accessories with a library of their own: columns,
// parts, pool accessories and rocks. Each is the accessory panel over its
// class's rows (the model picker lists the class's folder, the picker's
// "Edit Materials..." opens the part materials of the selection); the
// rock's rows add its surface texture picker.

#include <vector>

#include "ui/smallpanels.h"

class ColumnPropDlg : public AccessoryPropDlg {
 public:
  ColumnPropDlg(PropRecordList* list, int classId);
  explicit ColumnPropDlg(const std::vector<Object*>& selection);
  ~ColumnPropDlg() override;
};

class PartPropDlg : public AccessoryPropDlg {
 public:
  PartPropDlg(PropRecordList* list, int classId);
  explicit PartPropDlg(const std::vector<Object*>& selection);
  ~PartPropDlg() override;
};

class PoolAccessoryPropDlg : public AccessoryPropDlg {
 public:
  PoolAccessoryPropDlg(PropRecordList* list, int classId);
  explicit PoolAccessoryPropDlg(const std::vector<Object*>& selection);
  ~PoolAccessoryPropDlg() override;
};

class RockPropDlg : public AccessoryPropDlg {
 public:
  RockPropDlg(PropRecordList* list, int classId);
  explicit RockPropDlg(const std::vector<Object*>& selection);
  ~RockPropDlg() override;
};
