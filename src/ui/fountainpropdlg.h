#pragma once
// The fountain's panel: the accessory panel over the fountain's rows (the
// model picker lists the fountain library, its "Edit Materials..." opens
// the part materials of the selection), with help topics of its own.

#include <vector>

#include "ui/smallpanels.h"

class FountainPropDlg : public AccessoryPropDlg {
 public:
  static constexpr int kFountainListHelpId = 844;
  static constexpr int kFountainSelectionHelpId = 845;

  FountainPropDlg(PropRecordList* list, int classId);
  explicit FountainPropDlg(const std::vector<Object*>& selection);
  ~FountainPropDlg() override;
};
