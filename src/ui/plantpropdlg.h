#pragma once
// The plant panel: the accessory panel over the plant's rows. The tilt,
// flip and rotate-to-face rows apply to picture plants only and show only
// while every selected plant (in the add tool's options: the chosen item)
// is a picture; "Create a Custom Plant..." shows over one selected plant and
// starts the plant creation wizard.
//
// Hortane Photo splits the rows over two tabs, "Plant" (the model, its
// placement and growth) and "Symbol" (the plan symbol's settings), and
// adds the legend's key and size, whose last entry asks for a custom size
// (PlantSizeDlg). In the add tool's options the key, size and symbol
// choices are also the plant defaults of the chosen model, so that the
// next plant of that model starts with them.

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
  // Hortane Photo's own rows.
  static constexpr int32_t kKeyId = 33;
  static constexpr int32_t kSizeId = 34;
  static constexpr int32_t kTabsId = 35;
  static constexpr int32_t kSymbolId = 36;
  static constexpr int32_t kSymbolScaleId = 37;
  static constexpr int32_t kSymbolTransparencyId = 38;
  static constexpr int32_t kSymbolWidthId = 39;
  static constexpr int32_t kUseDefaultSymbolId = 40;
  // The tabs of Hortane Photo's tab bar.
  static constexpr int kPlantTab = 0;
  static constexpr int kSymbolTab = 1;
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

  // Hortane Photo's options panel starts with the chosen model's defaults.
  bool Create(QWidget* frame) override;
  void UpdateValues() override;
  void OnButton(int32_t id) override;
  // Hortane Photo: a custom size is asked for, and the options panel keeps
  // the model's defaults; then the ordinary edit.
  void OnControl(int32_t id, const QString& text, bool final) override;

 private:
  // Every selected plant is a picture plant; in the list form, the chosen
  // item is a picture.
  bool ShowsPictureRows() const;
  // Hortane Photo's options panel: the model the add tool places.
  QString OptionsModel() const;
  // Shows the model's key, size, symbol and default-symbol switch.
  void ShowModelDefaults(const QString& model);
  // Keeps an edit of the options panel in the model's defaults.
  void StoreModelDefault(int32_t id, const QString& text);
  // Hortane Photo's tabs: which rows show; whether any changed.
  bool ShowRowsOfTab(bool pictures);
};
