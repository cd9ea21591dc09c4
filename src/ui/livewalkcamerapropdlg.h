#pragma once
// The walkthrough camera path's panel: the shape panel ("Edit Points" 7,
// curve type 9; no material rows, no point commands) with a live camera
// view (18) and the rules that tie the rows to point editing:
//  - over one selected path the camera view shows the view from the single
//    selected point, or from the "Preview" position (19, a percentage of
//    the path's length) when no single point is selected, and the camera's
//    model in the scene stands at the same place;
//  - the point rows (10 to 17: elevation, direction, angle, hold time,
//    speed and the three switches) show only while points are edited and
//    act on the selected points, so they are enabled only when some are
//    selected; "Preview" shows outside point editing over one path and is
//    enabled only when no point is selected;
//  - "Cut to next point" (15) leaves no speed to set: "Camera speed" (14)
//    and "Accelerate smoothly when leaving" (17) are off while it is
//    checked;
//  - the camera view is off in the add tool's options and while points are
//    edited with more or fewer than one selected.

#include <cstdint>
#include <vector>

#include "geometry/point.h"
#include "ui/smallpanels.h"

struct PanelRequest;

class LivewalkCameraPropDlg : public SmallShapePropDlg {
 public:
  static constexpr int kListHelpId = 826;
  static constexpr int kSelectionHelpId = 827;
  // The camera view's labels: "View from selected viewpoint:" while points
  // are edited, "Camera view:" otherwise.
  static constexpr int kPointViewLabel = 6217;
  static constexpr int kPathViewLabel = 7149;

  // List form: the add tool's options.
  LivewalkCameraPropDlg(PropRecordList* list, int classId);
  // Selection form over the selected paths.
  explicit LivewalkCameraPropDlg(const std::vector<Object*>& selection);
  ~LivewalkCameraPropDlg() override;

  // The shape panel's refresh, then the rules above; lays the panel out
  // when a row was shown or hidden.
  void UpdateValues() override;
  // The shape panel's own handling; the scene's next refresh follows the
  // change.
  void OnButton(int32_t id) override;

  // The camera view's text of a view: "x,y,z,heading,tilt" (radians), in
  // the C locale.
  static QString ViewText(const Point3& eye, float heading, float tilt);
};

// The panel maker of the camera path's kind: the list form over the
// request's list, the selection form over its paths (null without any).
PropDlg* MakeLivewalkCameraPropDlg(const PanelRequest& request);
