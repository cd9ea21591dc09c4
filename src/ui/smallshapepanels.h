#pragma once
// The panels of curbs, curb ramps, cylinders, extrusions, 3-D dimensions,
// edgings, hedges, patio stairs, rock borders, road stripes and groups:
// the shape panel (or the generic one) with fixed ids and help topics and a
// few rules of their own. Their makers are registered with the other small
// panels (InstallSmallPanelMakers).

#include <cstdint>
#include <vector>

#include "core/panelrequest.h"
#include "ui/smallpanels.h"

class CurbPropDlg : public SmallShapePropDlg {
 public:
  CurbPropDlg(PropRecordList* list, int classId);
  explicit CurbPropDlg(const std::vector<Object*>& selection);
};

// The generic panel with help topic 0; a press only refreshes the values.
class CurbRampPropDlg : public SmallPropDlg {
 public:
  CurbRampPropDlg(PropRecordList* list, int classId);
  explicit CurbRampPropDlg(const std::vector<Object*>& selection);
  void OnButton(int32_t id) override;
};

// Cylinders. In the add tool's options the two creation rows ("Center and
// corner points" 18, "Two corner points" 19) are one choice: pressing
// either turns it on and the other off, both reported to the list. The
// help topic is the one the maker passes: 703 for the add tool's options,
// 704 over selected cylinders.
class CylinderPropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kCenterCornerId = 18;
  static constexpr int32_t kTwoCornersId = 19;
  static constexpr int kListHelpId = 703;
  static constexpr int kSelectionHelpId = 704;

  CylinderPropDlg(PropRecordList* list, int classId, int helpId = kListHelpId);
  explicit CylinderPropDlg(const std::vector<Object*>& selection, int helpId = kSelectionHelpId);
  void OnButton(int32_t id) override;
};

class ExtrusionPropDlg : public SmallShapePropDlg {
 public:
  ExtrusionPropDlg(PropRecordList* list, int classId);
  explicit ExtrusionPropDlg(const std::vector<Object*>& selection);
};

class DimensionPropDlg : public SmallShapePropDlg {
 public:
  DimensionPropDlg(PropRecordList* list, int classId);
  explicit DimensionPropDlg(const std::vector<Object*>& selection);
};

// Edgings and hedges: "Height" (18) sets the height of the selected points,
// so while points are edited it is enabled only when some point is
// selected; outside point editing it is always enabled.
class PointHeightPropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kHeightId = 18;

  PointHeightPropDlg(PropRecordList* list, int classId, int helpId);
  PointHeightPropDlg(const std::vector<Object*>& selection, int helpId);
  void UpdateValues() override;
};

class EdgingPropDlg : public PointHeightPropDlg {
 public:
  static constexpr int kListHelpId = 675;
  static constexpr int kSelectionHelpId = 676;
  // Hortane Photo's topics.
  static constexpr int kPhotoListHelpId = 243;
  static constexpr int kPhotoSelectionHelpId = 244;

  EdgingPropDlg(PropRecordList* list, int classId);
  explicit EdgingPropDlg(const std::vector<Object*>& selection);
};

class HedgePropDlg : public PointHeightPropDlg {
 public:
  static constexpr int kListHelpId = 677;
  static constexpr int kSelectionHelpId = 678;

  HedgePropDlg(PropRecordList* list, int classId);
  explicit HedgePropDlg(const std::vector<Object*>& selection);
};

// Patio stairs: "Total rise" (16) is enabled exactly while "Auto-calculate
// total rise" (15) is not checked.
class PatioStairsPropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kAutoRiseId = 15;
  static constexpr int32_t kTotalRiseId = 16;
  static constexpr int kListHelpId = 603;
  static constexpr int kSelectionHelpId = 604;

  PatioStairsPropDlg(PropRecordList* list, int classId);
  explicit PatioStairsPropDlg(const std::vector<Object*>& selection);
  void UpdateValues() override;
};

class RockBorderPropDlg : public SmallShapePropDlg {
 public:
  RockBorderPropDlg(PropRecordList* list, int classId);
  explicit RockBorderPropDlg(const std::vector<Object*>& selection);
};

class RoadStripePropDlg : public SmallShapePropDlg {
 public:
  RoadStripePropDlg(PropRecordList* list, int classId);
  explicit RoadStripePropDlg(const std::vector<Object*>& selection);
};

// Groups (selected groups only): "Ungroup" (4) hands the selection to the
// main window's ungroup command, which is undoable there. The panel's
// values are not refreshed by the press: the group is gone.
class GroupPropDlg : public PropDlg {
 public:
  static constexpr int32_t kUngroupId = 4;
  static constexpr int kUngroupCommand = 1012;
  static constexpr int kGroupHelpId = 624;
  static constexpr int kPhotoGroupHelpId = 260;

  explicit GroupPropDlg(const std::vector<Object*>& selection);
  void OnButton(int32_t id) override;
  virtual void Ungroup();
};

// The makers of the panels above, for the panel maker table.
PropDlg* MakeCylinderPropDlg(const PanelRequest& request);
PropDlg* MakeGroupPropDlg(const PanelRequest& request);
