#pragma once
// The accent panels: the shape panel over the accent's material (whose
// plan appearance has its sub-panel), "Edit Points" and the curve type;
// the border's width and colour are enabled only while "Add border" is
// checked. The strip's panel adds the corner type of the selected points,
// shown only while points are edited.

#include <cstdint>
#include <vector>

#include "ui/smallpanels.h"

class AccentObjectPropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kMaterialId = 4;
  static constexpr int32_t kAddBorderId = 13;
  static constexpr int32_t kBorderWidthId = 14;
  static constexpr int32_t kBorderColorId = 15;
  static constexpr int32_t kEditPointsId = 16;
  static constexpr int32_t kCurveTypeId = 18;

  static Ids AccentIds();

  AccentObjectPropDlg(PropRecordList* list, int classId, int helpId);
  AccentObjectPropDlg(const std::vector<Object*>& selection, int helpId);
  ~AccentObjectPropDlg() override;

  void UpdateValues() override;
};

class AccentShapePropDlg : public AccentObjectPropDlg {
 public:
  static constexpr int kListHelpId = 609;
  static constexpr int kSelectionHelpId = 610;

  AccentShapePropDlg(PropRecordList* list, int classId);
  explicit AccentShapePropDlg(const std::vector<Object*>& selection);
};

class AccentStripPropDlg : public AccentObjectPropDlg {
 public:
  static constexpr int32_t kCornerTypeId = 28;
  static constexpr int kListHelpId = 607;
  static constexpr int kSelectionHelpId = 608;

  AccentStripPropDlg(PropRecordList* list, int classId);
  explicit AccentStripPropDlg(const std::vector<Object*>& selection);

  // The accent's refresh, then the corner type: enabled while some point
  // is selected in point editing, shown only while points are edited.
  void UpdateValues() override;
};
