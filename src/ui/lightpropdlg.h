#pragma once
// The panels of lights: the accessory panel over a light's rows (range,
// beam angle, colour, corona, area of influence and shadows besides the
// accessory's; the model picker's "Edit Materials..." opens the part
// materials of the selection). The landscape light's panel has help topics
// of its own; the street light's is the accessory panel over the street
// light's rows.

#include <vector>

#include "ui/smallpanels.h"

class LightPropDlg : public AccessoryPropDlg {
 public:
  static constexpr int kLightListHelpId = 681;
  static constexpr int kLightSelectionHelpId = 682;
  // Hortane Photo's topics.
  static constexpr int kPhotoLightListHelpId = 247;
  static constexpr int kPhotoLightSelectionHelpId = 248;

  LightPropDlg(PropRecordList* list, int classId);
  explicit LightPropDlg(const std::vector<Object*>& selection);
  ~LightPropDlg() override;
};

class StreetLightPropDlg : public AccessoryPropDlg {
 public:
  StreetLightPropDlg(PropRecordList* list, int classId);
  explicit StreetLightPropDlg(const std::vector<Object*>& selection);
  ~StreetLightPropDlg() override;
};
