#pragma once
// The slope's add tool: two points on the terrain, the foot of the slope and
// a point towards its top, which gives the direction the ground rises in and
// the run (Slope::InitFromCorners). The points come from two clicks (left or
// right), from a drag whose release is the second point, or from the Enter
// key's angle and distance after the first. Shift holds the second point to
// 45-degree steps from the first; Backspace forgets the first. A second
// point closer than 32 pixels on the screen to the first is ignored. While
// the second point moves, an arrow shows the slope from the foot to the
// cursor, the plan rulers mark the run and the help bar reads its length.
// The options are the slope's default list, so a rise chosen before drawing
// is the new slope's.

#include <QPoint>
#include <QString>
#include <vector>

#include "core/creator.h"
#include "geometry/point.h"
#include "tools/createtool.h"

class AddSlopeTool : public CreateTool {
 public:
  static constexpr int kClassId = kClassAddSlopeTool;
  // The toolbar's and the menu's "Slope".
  static constexpr int kCommandId = 1533;
  // The second point must lie farther than this from the first on screen
  // (logical pixels).
  static constexpr int kMinPixels = 32;
  // The size value of the preview arrow (RenderContext::DrawArrow3D).
  static constexpr float kArrowSize = 6.0f;

  AddSlopeTool(int id, uint32_t serial);
  // Takes the rulers' marks away (unless the program is closing).
  ~AddSlopeTool() override;

  int GetClassId() const override { return kClassId; }
  int GetCommandId() override { return kCommandId; }
  // Without a foot, the point marker at the cursor; with one, the arrow
  // from the foot to the cursor in the add-shape colour of the view. The
  // help bar shows ShowHelpText.
  void Draw(RenderContext* context) override;
  bool OnLButtonDown(const QPoint& point) override;
  // The end of a drag: the release point is the second point when it lies
  // far enough from the foot.
  bool OnLButtonUp(const QPoint& point) override;
  bool OnRButtonUp(const QPoint& point) override;
  bool OnMouseMove(const QPoint& point) override;
  // Enter (with a foot): the second point by angle and distance. Backspace:
  // the foot is forgotten.
  bool OnKeyDown(int key) override;
  // With a foot, "Distance = " and the plan distance from it to the cursor;
  // else the tool's own help.
  void ShowHelpText(QString& text) override;
  void Cancel() override;

  void ShowOptions() override;
  int GetObjectClassId() const override { return kClassSlope; }
  PropRecordList* GetDefaultProps() override;

  // Adds the point (the foot first, then the second point, which makes the
  // slope when it lies far enough from the foot on screen).
  void AddPoint(const Point3& point);
  // Forgets the points and the rulers' marks.
  void ClearPoints();

  // The cursor's point on the terrain; the entered points.
  const Point3& GetCurrentPoint() const { return current_; }
  const std::vector<Point3>& GetPoints() const { return points_; }
  // Whether the foot is set and the second point is awaited.
  bool HasDrag() const { return !points_.empty(); }

 private:
  // The cursor's point on the terrain (the ground plane beyond it), held to
  // 45-degree steps from the foot while Shift is down.
  void PickCurrent(const QPoint& point);
  void Finish();

  Point3 current_;
  std::vector<Point3> points_;
};

class CreatorAddSlopeTool final : public ClassCreator<AddSlopeTool> {};

void AppendSlopeToolCreators(std::vector<ControlCreator*>& out);
