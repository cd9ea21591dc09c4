#pragma once
// The ramp panel: the shape panel over the ramp's records with the object
// material sub-panel on the material records (4 to 10). It serves as the
// add-ramp tool's options (help topic 701) and as the panel of selected
// ramps (702); every control shows its value as soon as the panel exists.

#include <vector>

#include "core/panelrequest.h"
#include "ui/smallpanels.h"

class RampPropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kMaterialId = 4;
  static constexpr int kListHelpId = 701;
  static constexpr int kSelectionHelpId = 702;

  RampPropDlg(PropRecordList* list, int classId, int helpId = kListHelpId);
  explicit RampPropDlg(const std::vector<Object*>& selection, int helpId = kSelectionHelpId);
};

// The maker for the panel maker table: a topic the request names is kept.
PropDlg* MakeRampPropDlg(const PanelRequest& request);
