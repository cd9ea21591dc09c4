#pragma once
// The swimming pool's panel: the shape panel with the finish's plan
// appearance (15), "Edit Points" (11) and the outline's curve type (13),
// the further material sub-panels (coping 31, wall 23, infinity-edge walls
// 46, tile 57) and the pool's own rules:
//  - edit modes: outline points (toggle 11, mode 1) and depth points
//    (toggle 67, mode 4) are sub-object modes; coping edges (toggle 42,
//    mode 2) hold while the pool coping tool is current, infinity edges
//    (mode 3, no toggle here) while the infinity-edge tool is. Every
//    refresh writes the mode it reads to the selected pools; closing the
//    panel sets them back to 0;
//  - the depth rows: while depth points are edited the depth curve type
//    (69) shows and "Depth" (68) acts on the selected points; otherwise
//    "Depth" sets the whole profile outside any edit mode;
//  - coping: the coping material needs a coping that is neither "None" nor
//    "Seamless", the coping rows a coping that is not "None"; losing the
//    coping in coping-edit mode leaves the mode;
//  - water quality: the ripple and night-glow rows follow "Improved water
//    quality", and all three need the improved water the device offers;
//  - tile rows follow "Add tile"; "Calculate" needs exactly one pool.

#include <cstdint>
#include <vector>

#include "ui/editmodes.h"
#include "ui/materialsubpanels.h"

struct PanelRequest;
class Object;
class PropDlg;
class PropRecordList;

class PoolPropDlg : public EditModeShapePropDlg {
 public:
  static constexpr int kListHelpId = 746;
  static constexpr int kSelectionHelpId = 747;

  // The coping of the selected pools: hasCoping when none has coping type
  // "None", plainCoping when, besides, none has a seamless coping.
  struct CopingState {
    bool hasCoping = true;
    bool plainCoping = true;
  };
  static CopingState CopingStateOf(const std::vector<Object*>& pools);

  // List form: the add tool's options.
  PoolPropDlg(PropRecordList* list, int classId);
  // Selection form over the selected pools.
  explicit PoolPropDlg(const std::vector<Object*>& selection);
  ~PoolPropDlg() override;

  // Builds, attaches the further material sub-panels, shows the values.
  bool Create(QWidget* frame) override;
  // The material sub-panels' scene refresh, the values, the layout.
  void OnSceneChanged() override;
  // The shape panel's refresh with the edit modes, then the rules above;
  // lays the panel out when a row was shown or hidden.
  void UpdateValues() override;
  // The material sub-panels first; "Calculate" (77) measures the pool;
  // the edit-mode toggles; every press ends with a value update.
  void OnButton(int32_t id) override;

  // Leaves depth editing first, then the points toggle of the edit modes.
  void ToggleEditPoints() override;

  // Measures the selected pool's information values and shows them.
  void Calculate();

 private:
  // Leaves a tool mode: mode 0 on the selection, the remembered tool
  // current again, the mode's toggle off.
  void LeaveToolMode(int32_t toggleId);

  ViewMaterialPropDlg coping_;
  ObjectMaterialPropDlg wall_;
  ObjectMaterialPropDlg negEdge_;
  ObjectMaterialPropDlg tile_;
};

// The panel maker of the pool's kind: the list form over the request's
// list, the selection form over its pools (null without any).
PropDlg* MakePoolPropDlg(const PanelRequest& request);
