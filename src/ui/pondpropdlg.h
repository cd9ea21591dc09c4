#pragma once
// The pond panel: a ground area's panel with "Edit Points" (15) and "Edit
// Border" (48, the per-edge rock-border tool) as edit modes, the pond's
// water options and the rock material's sub-panel at 38. The mode reads
// from the scene's point editing, else from the first pond (points read as
// none).

#include <cstdint>
#include <vector>

#include "ui/materialsubpanels.h"
#include "ui/regionpanels.h"

class PondPropDlg : public RegionPropDlg {
 public:
  static constexpr int32_t kEditPointsId = 15;
  static constexpr int32_t kCurveTypeId = 17;
  static constexpr int32_t kRockMaterialId = 38;
  static constexpr int32_t kEditBorderId = 48;
  static constexpr int kBorderMode = 4;
  static constexpr int kListHelpId = 838;
  static constexpr int kSelectionHelpId = 839;

  // List form: the add tool's options.
  PondPropDlg(PropRecordList* list, int classId);
  // Selection form over the selected ponds.
  explicit PondPropDlg(const std::vector<Object*>& selection);
  ~PondPropDlg() override;

  // The region's build, then the rock material's sub-panel.
  bool Create(QWidget* frame) override;
  void UpdateValues() override;
  // The rock material's sub-panel first; then the shape panel's and the
  // modes' handling.
  void OnButton(int32_t id) override;
  ObjectMaterialPropDlg& GetRockMaterialPanel() { return rockMaterial_; }

 private:
  ObjectMaterialPropDlg rockMaterial_;
};
