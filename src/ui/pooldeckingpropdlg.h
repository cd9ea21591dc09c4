#pragma once
// The pool decking's panel: the shape panel with the deck surface's plan
// appearance (4), "Edit Points" (15) and the outline's curve type (17), the
// coping's plan appearance (20), the tile material (35) and the decking's
// own rules:
//  - edit modes: outline points (toggle 15, mode 1, the scene's sub-object
//    mode) and coping edges (toggle 32, mode 2, held while the coping tool
//    is current). The scene's sub-object mode on reads as points; otherwise
//    the first decking's mode, where 1 reads as 0. Closing the panel leaves
//    the deckings' mode as it is;
//  - the corner type (18) shows while points are edited and acts on two or
//    more selected points;
//  - coping: the coping material and its length need a coping that is
//    neither "None" nor "Seamless", the other coping rows a coping that is
//    not "None"; losing the coping in coping-edit mode leaves the mode;
//  - the tile rows follow "Add tile";
//  - "Calculate" (47) measures every decking through a materials list and
//    shows the area and perimeter.

#include <cstdint>
#include <vector>

#include "ui/editmodes.h"
#include "ui/materialsubpanels.h"
#include "ui/poolpanelrules.h"

struct PanelRequest;
class Object;
class PropDlg;
class PropRecordList;

class PoolDeckingPropDlg : public EditModeShapePropDlg {
 public:
  static constexpr int kListHelpId = 748;
  static constexpr int kSelectionHelpId = 749;

  // The coping of the selected deckings (see PoolCopingState).
  using CopingState = PoolCopingState;
  static CopingState CopingStateOf(const std::vector<Object*>& deckings);

  // List form: the add tool's options.
  PoolDeckingPropDlg(PropRecordList* list, int classId);
  // Selection form over the selected deckings.
  explicit PoolDeckingPropDlg(const std::vector<Object*>& selection);
  ~PoolDeckingPropDlg() override;

  // Builds, attaches the coping's and the tile's sub-panels, shows the
  // values.
  bool Create(QWidget* frame) override;
  // The values, the layout.
  void OnSceneChanged() override;
  // The shape panel's refresh with the edit modes, then the rules above;
  // lays the panel out when a row was shown or hidden.
  void UpdateValues() override;
  // The sub-panels first, then "Calculate", then the shape panel's
  // sub-panels and the edit-mode toggles; every press ends with a value
  // update.
  void OnButton(int32_t id) override;

  void ToggleCoping();
  // A materials list of the whole design, kept measurements, dropped; then
  // the values again.
  void Calculate();

 private:
  // Leaves coping editing: mode 0 on the selection, the remembered tool
  // current again, the toggle off.
  void LeaveCopingMode();

  ViewMaterialPropDlg coping_;
  ObjectMaterialPropDlg tile_;
};

// The panel maker of the pool decking's kind: the list form over the
// request's list, the selection form over its deckings (null without any).
PropDlg* MakePoolDeckingPropDlg(const PanelRequest& request);
