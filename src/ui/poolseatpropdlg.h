#pragma once
// The panels of pool seats and pool stairs: the shape panel with the
// finish material's records at 5, their "Edit Points" toggle and curve-type
// row, and their help topics. Registered with the other small panels
// (InstallSmallPanelMakers).

#include <vector>

#include "ui/smallpanels.h"

class PoolSeatPropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kMaterialId = 5;
  static constexpr int32_t kEditPointsId = 14;
  static constexpr int32_t kCurveTypeId = 16;
  static constexpr int kListHelpId = 752;
  static constexpr int kSelectionHelpId = 753;

  PoolSeatPropDlg(PropRecordList* list, int classId);
  explicit PoolSeatPropDlg(const std::vector<Object*>& selection);
};

class PoolStairsPropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kMaterialId = 5;
  static constexpr int32_t kEditPointsId = 17;
  static constexpr int32_t kCurveTypeId = 19;
  static constexpr int kListHelpId = 750;
  static constexpr int kSelectionHelpId = 751;

  PoolStairsPropDlg(PropRecordList* list, int classId);
  explicit PoolStairsPropDlg(const std::vector<Object*>& selection);
};
