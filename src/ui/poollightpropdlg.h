#pragma once
// The pool light's panel: the accessory panel over the pool light's rows
// (the light's range, beam angle, colour, corona, area of influence and
// shadows besides the accessory's; the model picker over the pool light
// folder, whose "Edit Materials..." opens the part materials), with help
// topics of its own.

#include <vector>

#include "ui/smallpanels.h"

class PoolLightPropDlg : public AccessoryPropDlg {
 public:
  static constexpr int kPoolLightListHelpId = 756;
  static constexpr int kPoolLightSelectionHelpId = 757;

  PoolLightPropDlg(PropRecordList* list, int classId);
  explicit PoolLightPropDlg(const std::vector<Object*>& selection);
  ~PoolLightPropDlg() override;
};
