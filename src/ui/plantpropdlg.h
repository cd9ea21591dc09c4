#pragma once
// The plant panel: the accessory panel over the plant's rows. The tilt,
// flip and rotate-to-face rows apply to picture plants only and show only
// while every selected plant (in the add tool's options: the chosen item)
// is a picture; "Create a Custom Plant..." shows over one selected plant and
// starts the plant creation wizard.

#include <vector>

#include "ui/smallpanels.h"

class PlantPropDlg : public AccessoryPropDlg {
 public:
  static constexpr int32_t kModelId = 4;
  static constexpr int32_t kElevationId = 6;
  static constexpr int32_t kTiltId = 18;
  static constexpr int32_t kFacingId = 19;
  static constexpr int32_t kFlipHorizId = 20;
  static constexpr int32_t kFlipVertId = 21;
  static constexpr int32_t kNoLimitsId = 32;
  static constexpr int32_t kCreateCustomId = 33;
  // Hortane Photo lists its legend key at 33 and the button at 41.
  static constexpr int32_t kPhotoCreateCustomId = 41;
  // The custom-plant button's id in the running edition.
  static int32_t CreateCustomId();
  // The main-window command of the plant creation wizard.
  static constexpr int kCreateCustomCommand = 1066;
  static constexpr int kListHelpId = 689;
  static constexpr int kSelectionHelpId = 692;
  // Hortane Photo's topics.
  static constexpr int kPhotoListHelpId = 235;
  static constexpr int kPhotoSelectionHelpId = 236;

  PlantPropDlg(PropRecordList* list, int classId);
  explicit PlantPropDlg(const std::vector<Object*>& selection);
  ~PlantPropDlg() override;

  void UpdateValues() override;
  void OnButton(int32_t id) override;

 private:
  // Every selected plant is a picture plant; in the list form, the chosen
  // item is a picture.
  bool ShowsPictureRows() const;
};
