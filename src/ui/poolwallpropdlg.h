#pragma once
// The pool wall's panel: the shape panel with the coping's plan appearance
// (22), the wall material (4), "Edit Points" (16) and the path's curve type
// (18), the tile material sub-panel (36) and the wall's own rules:
//  - edit modes: outline points (toggle 16, mode 1, the scene's sub-object
//    mode) and coping edges (toggle 33, mode 2, held while the coping tool
//    is current). The scene's sub-object mode on reads as points; otherwise
//    the first wall's mode, where 1 reads as 0. Closing the panel leaves
//    the walls' mode as it is;
//  - the corner type (19) shows while points are edited and acts on two or
//    more selected points;
//  - coping: the coping material needs a coping that is neither "None" nor
//    "Seamless", the other coping rows a coping that is not "None"; losing
//    the coping in coping-edit mode leaves the mode;
//  - the tile rows follow "Add tile".

#include <cstdint>
#include <vector>

#include "ui/editmodes.h"
#include "ui/materialsubpanels.h"
#include "ui/poolpanelrules.h"

struct PanelRequest;
class Object;
class PropDlg;
class PropRecordList;

class PoolWallPropDlg : public EditModeShapePropDlg {
 public:
  static constexpr int kListHelpId = 754;
  static constexpr int kSelectionHelpId = 755;

  // The coping of the selected walls (see PoolCopingState).
  using CopingState = PoolCopingState;
  static CopingState CopingStateOf(const std::vector<Object*>& walls);

  // List form: the add tool's options.
  PoolWallPropDlg(PropRecordList* list, int classId);
  // Selection form over the selected walls.
  explicit PoolWallPropDlg(const std::vector<Object*>& selection);
  ~PoolWallPropDlg() override;

  // Builds, attaches the tile material's sub-panel, shows the values.
  bool Create(QWidget* frame) override;
  // The coping appearance's scene refresh, the values, the layout.
  void OnSceneChanged() override;
  // The shape panel's refresh with the edit modes, then the rules above;
  // lays the panel out when a row was shown or hidden.
  void UpdateValues() override;
  // The tile sub-panel first, then the shape panel's sub-panels and the
  // edit-mode toggles; every press ends with a value update.
  void OnButton(int32_t id) override;

  void ToggleCoping();

 private:
  // Leaves coping editing: mode 0 on the selection, the remembered tool
  // current again, the toggle off.
  void LeaveCopingMode();

  ObjectMaterialPropDlg tile_;
};

// The panel maker of the pool wall's kind: the list form over the request's
// list, the selection form over its walls (null without any).
PropDlg* MakePoolWallPropDlg(const PanelRequest& request);
