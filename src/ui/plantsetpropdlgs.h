#pragma once
// The panels of plant fills and plant rows: the shape panel over their
// records, with the rows of the current plant kind enabled only while that
// kind is used in every selected object, the kind list naming the kinds
// of the selection, and "Explode", which replaces the selected fills (rows)
// by their plants as one undoable step. For rows, the angle and
// rotate-to-face rows show only while the current kind is a picture plant
// everywhere, and the angle is enabled only while those pictures do not
// turn to face the viewer.
//
// Hortane Photo adds the current kind's plan symbol rows on a "Symbol" tab
// (the kind's model rows on the "Plant" tab) and its legend key and size,
// whose last entry asks for a custom size (PlantSizeDlg).

#include <cstdint>
#include <vector>

#include "core/panelrequest.h"
#include "ui/smallpanels.h"

class PlantFillPropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kExplodeId = 10;
  static constexpr int32_t kCurrentPlantId = 15;
  static constexpr int32_t kModelId = 17;
  static constexpr int32_t kInfoGroupId = 19;
  static constexpr int32_t kNoLimitsId = 28;
  static constexpr int kListHelpId = 693;
  static constexpr int kSelectionHelpId = 694;

  PlantFillPropDlg(PropRecordList* list, int classId);
  explicit PlantFillPropDlg(const std::vector<Object*>& selection);
  ~PlantFillPropDlg() override;

  void UpdateValues() override;
  void OnButton(int32_t id) override;
  // Hortane Photo asks for a custom size; then the ordinary edit.
  void OnControl(int32_t id, const QString& text, bool final) override;
  // Runs the explode command over the scene's selection when it holds a
  // fill; nothing otherwise (no step in the history).
  void Explode();
};

class PlantRowPropDlg : public SmallShapePropDlg {
 public:
  static constexpr int32_t kExplodeId = 8;
  static constexpr int32_t kCurrentPlantId = 13;
  static constexpr int32_t kModelId = 15;
  static constexpr int32_t kAngleId = 16;
  static constexpr int32_t kFacingId = 17;
  static constexpr int32_t kNoLimitsId = 18;
  static constexpr int32_t kInfoGroupId = 20;
  static constexpr int kListHelpId = 695;
  static constexpr int kSelectionHelpId = 696;

  PlantRowPropDlg(PropRecordList* list, int classId);
  explicit PlantRowPropDlg(const std::vector<Object*>& selection);
  ~PlantRowPropDlg() override;

  void UpdateValues() override;
  void OnButton(int32_t id) override;
  void OnControl(int32_t id, const QString& text, bool final) override;
  // As for fills, over rows.
  void Explode();
};

// Hortane Photo's rows of the current kind's plant in both panels.
struct PlantKindPhotoRows {
  static constexpr int32_t kTabsId = 29;
  static constexpr int32_t kSymbolId = 30;
  static constexpr int32_t kSymbolScaleId = 31;
  static constexpr int32_t kSymbolTransparencyId = 32;
  static constexpr int32_t kSymbolWidthId = 33;
  static constexpr int32_t kUseDefaultSymbolId = 34;
  static constexpr int32_t kKeyId = 35;
  static constexpr int32_t kSizeId = 36;
};

// The makers, for the panel maker table.
PropDlg* MakePlantFillPropDlg(const PanelRequest& request);
PropDlg* MakePlantRowPropDlg(const PanelRequest& request);
