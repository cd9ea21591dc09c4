#pragma once
// The panel of road accessories: the accessory panel over the road
// accessory's rows (its model picker lists the road accessory folder; the
// picker's "Edit Materials..." opens the part materials of the selection).

#include <vector>

#include "ui/smallpanels.h"

class RoadAccessoryPropDlg : public AccessoryPropDlg {
 public:
  RoadAccessoryPropDlg(PropRecordList* list, int classId);
  explicit RoadAccessoryPropDlg(const std::vector<Object*>& selection);
  ~RoadAccessoryPropDlg() override;
};
