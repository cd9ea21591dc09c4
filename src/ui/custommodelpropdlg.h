#pragma once
// The panel of selected custom models. Beyond the generic rows it has the
// two editing modes, "Edit Points" and "Edit Polygons" (both point-editing
// modes of the scene, exclusive of each other), shows the mapping rows
// only where mapped triangles are edited, the polygon rows only in polygon
// mode and the vertex height only in point mode, enables the material rows
// only where a change has a target, and runs the polygon operations:
// select connected, select same material, flip front/back and set
// smoothness (the last two undoable).
//
// The panel is built for a selection only; an add tool's options list
// shows in the generic panel.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/panelrequest.h"
#include "ui/editmodes.h"
#include "ui/propdlg.h"

class QWidget;

class CustomModelPropDlg : public PropDlg {
 public:
  static constexpr int32_t kMaterialId = 14;
  static constexpr int32_t kFirstMappingId = 18;
  static constexpr int32_t kLastMappingId = 24;
  static constexpr int32_t kEditPointsId = 26;
  static constexpr int32_t kEditPolygonsId = 27;
  static constexpr int32_t kSelectConnectedId = 28;
  static constexpr int32_t kSelectSameMaterialId = 29;
  static constexpr int32_t kFlipId = 31;
  static constexpr int32_t kSmoothnessId = 32;
  static constexpr int32_t kVertexElevationId = 33;
  static constexpr int kHelpId = 712;

  // Asks for the smoothness (0 to 100) over the panel; false on cancel.
  using SmoothnessPrompt = std::function<bool(QWidget* parent, int& smoothness)>;
  // Replaces the prompt (an empty one restores the smoothness dialog);
  // returns the previous.
  static SmoothnessPrompt SetSmoothnessPrompt(SmoothnessPrompt prompt);

  explicit CustomModelPropDlg(const std::vector<Object*>& selection);
  // The selected models leave their editing mode (not while the program
  // shuts down).
  ~CustomModelPropDlg() override;

  // Builds, remembers the current tool, shows the values.
  bool Create(QWidget* frame) override;
  // The values, then the modes, the rows shown and the rows enabled.
  void UpdateValues() override;
  // The toggles and buttons; every press ends with a value update.
  void OnButton(int32_t id) override;

  virtual void ToggleEditPoints();
  void ToggleEditPolygons();
  // The selected triangles grow to what they reach (see CustomModel); the
  // change of the sub-selection is one undoable step.
  void SelectConnected();
  void SelectSameMaterial();
  // Runs the flip command over the selection.
  void FlipFrontBack();
  // Asks for the smoothness and runs the smoothing command with the angle
  // smoothness / 100 x pi; nothing on cancel.
  void SetSmoothness();

  // 0 none, 1 points, 2 polygons, as the panel reads it.
  int GetEditMode() const { return modes_.GetEditMode(); }
  EditModes& GetEditModes() { return modes_; }

 private:
  // Shows or hides the row; true when its visibility changed.
  bool ShowRow(int32_t id, bool visible);
  // The selected custom models.
  std::vector<Object*> SelectedModels() const;

  EditModes modes_;
};

// The maker, for the panel maker table.
PropDlg* MakeCustomModelPropDlg(const PanelRequest& request);
