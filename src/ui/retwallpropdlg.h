#pragma once
// The retaining wall's panel: the shape panel with the cap's plan
// appearance (24 to 30), the wall material (4), "Edit Points" (18) and the
// curve type (20), and the rules that keep the wall's options consistent:
//  - "Stepped" (16) and "Auto wall height" (17) exclude each other: each is
//    enabled only while the other is unchecked;
//  - the point rows "Corner type" (21) and "Height" (22): with automatic
//    heights the height row is off; while points are edited both act on
//    the selected points and are enabled only when some are selected;
//    "Corner type" shows only while points are edited;
//  - the cap rows: a wall without a cap ("None") has only its "Type" row;
//    a seamless cap has no plan appearance of its own.

#include <cstdint>
#include <vector>

#include "ui/smallpanels.h"

struct PanelRequest;

class RetWallPropDlg : public SmallShapePropDlg {
 public:
  static constexpr int kListHelpId = 605;
  static constexpr int kSelectionHelpId = 606;
  // Hortane Photo's topics.
  static constexpr int kPhotoListHelpId = 245;
  static constexpr int kPhotoSelectionHelpId = 246;

  // The cap of the selected walls: hasCap when none has cap type "None",
  // plainCap when, besides, none has a seamless cap.
  struct CapState {
    bool hasCap = true;
    bool plainCap = true;
  };
  static CapState CapStateOf(const std::vector<Object*>& walls);

  // List form: the add tool's options.
  RetWallPropDlg(PropRecordList* list, int classId);
  // Selection form over the selected walls.
  explicit RetWallPropDlg(const std::vector<Object*>& selection);
  ~RetWallPropDlg() override;

  // The shape panel's refresh, then the rules above; lays the panel out
  // when "Corner type" was shown or hidden.
  void UpdateValues() override;
};

// The panel maker of the retaining wall's kind: the list form over the
// request's list, the selection form over its walls (null without any).
PropDlg* MakeRetWallPropDlg(const PanelRequest& request);
