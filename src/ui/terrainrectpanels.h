#pragma once
// The panels of the rectangle terrain modifiers.
//  - Height grids: the shape panel with "Edit Points" (10). "Height" (11)
//    acts on the selected grid points while points are edited, so it is
//    enabled then only when some are selected; outside point editing it
//    acts on every interior point. In the add tool's options it is off.
//  - Height maps: the generic panel; in the add tool's options "Width" (6)
//    and "Length" (7) are off, the rectangle comes from the drag.

#include <cstdint>
#include <vector>

#include "ui/smallpanels.h"

class HeightGridPropDlg : public SmallShapePropDlg {
 public:
  static constexpr int kListHelpId = 802;
  static constexpr int kSelectionHelpId = 803;
  static constexpr int32_t kEditPointsId = 10;
  static constexpr int32_t kHeightId = 11;

  HeightGridPropDlg(PropRecordList* list, int classId);
  explicit HeightGridPropDlg(const std::vector<Object*>& selection);
  ~HeightGridPropDlg() override;

  void UpdateValues() override;
};

class HeightMapPropDlg : public SmallPropDlg {
 public:
  static constexpr int kListHelpId = 804;
  static constexpr int kSelectionHelpId = 805;
  static constexpr int32_t kWidthId = 6;
  static constexpr int32_t kLengthId = 7;

  HeightMapPropDlg(PropRecordList* list, int classId);
  explicit HeightMapPropDlg(const std::vector<Object*>& selection);
  ~HeightMapPropDlg() override;

  void UpdateValues() override;
};
