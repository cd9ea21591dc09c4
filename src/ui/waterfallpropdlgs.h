#pragma once
// The panels of waterfalls and jumping jets. The waterfall's is the
// accessory panel over the waterfall's rows (the model picker lists the
// waterfall library); the jet's is the generic panel over the jet's own
// rows (angle, elevation, flow rate, the on/off rhythm, travel time and
// colour). Each has help topics of its own.

#include <vector>

#include "ui/smallpanels.h"

class WaterfallPropDlg : public AccessoryPropDlg {
 public:
  static constexpr int kWaterfallListHelpId = 842;
  static constexpr int kWaterfallSelectionHelpId = 843;

  WaterfallPropDlg(PropRecordList* list, int classId);
  explicit WaterfallPropDlg(const std::vector<Object*>& selection);
  ~WaterfallPropDlg() override;
};

class JumpingJetPropDlg : public SmallPropDlg {
 public:
  static constexpr int kListHelpId = 846;
  static constexpr int kSelectionHelpId = 847;

  JumpingJetPropDlg(PropRecordList* list, int classId);
  explicit JumpingJetPropDlg(const std::vector<Object*>& selection);
  ~JumpingJetPropDlg() override;
};
