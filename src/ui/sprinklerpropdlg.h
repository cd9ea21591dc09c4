#pragma once
// The sprinkler head's panel: the head's rows (on during the walkthrough,
// sweep angle, radius, elevation, coverage transparency and outline style)
// over the generic panel, in its list form for the add tool's options and
// over a selection. The sprinkler line's panel is the shape panel of
// smallpanels.h.

#include <vector>

#include "ui/smallpanels.h"

class SprinklerHeadPropDlg : public SmallPropDlg {
 public:
  static constexpr int kListHelpId = 850;
  static constexpr int kSelectionHelpId = 851;

  SprinklerHeadPropDlg(PropRecordList* list, int classId);
  explicit SprinklerHeadPropDlg(const std::vector<Object*>& selection);
  ~SprinklerHeadPropDlg() override;
};
