#pragma once
// RotateTool turns the selected objects about the vertical line through
// their pivot by dragging around it; ScaleTool resizes them uniformly by
// dragging up (larger) or down (smaller). Both are transform tools: a drag
// on a selected object is applied live and recorded as one command.
//
// Also here, shared with the move tool's rotate handle: the rotation angle
// of a drag about a pivot (with the design's angle snapping) and the
// pie-shaped gizmo that shows it.

#include <QPoint>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/point.h"
#include "tools/transformtool.h"

class RenderContext;
class View;

// The angle snap tolerance: a free angle closer than this to a multiple of
// the snap step takes the multiple (5 degrees, radians).
inline constexpr float kAngleSnapTolerance = 0.08726646f;

// The turn of a drag from `press` to `cursor` (client pixels of the view)
// about the vertical line through the pivot, in radians within -pi .. pi:
// the difference of the plan headings of the points where the two view rays
// meet the pivot's horizontal plane, written to `start` and `current`.
// When either ray misses that plane both points are the pivot and the angle
// is 0. With the design's angle snapping on, an angle within 5 degrees of a
// multiple of the snap step becomes that multiple. Without a view: 0.
float RotationAngle(View* view, const QPoint& cursor, const QPoint& press, const Point3& pivot,
                    Point3& start, Point3& current);

// `angle` snapped as RotationAngle snaps it: step in radians (no snapping
// for a step <= 0).
float SnapAngle(float angle, float step);

// Draws the rotation gizmo: the lines from the pivot towards the start and
// the current point and the arc between them, radius 120 inches in the 3-D
// view and 100 pixels elsewhere, in the selection colour.
void DrawRotationGizmo(RenderContext& context, const Point3& pivot, const Point3& start,
                       const Point3& current);

// What a rotating tool shows of a turn each time it draws: the gizmo, or in
// the photo edition only the readout of `angle` on the help bar (nothing is
// drawn in the view).
void ShowRotationFeedback(RenderContext& context, const Point3& pivot, const Point3& start,
                          const Point3& current, float angle);

// The readout of a turn: "Angle = ..." with the angle shown in degrees in
// the sense of the drag (the negated turn); one decimal, none in the photo
// edition.
QString RotationReadout(float angle);
// The readout of a resize: "Scale = 150.0%".
QString ScaleReadout(float factor);

class RotateTool : public ToolOfKindWithHelp<TransformTool, kClassRotateTool, 1704, 618> {
 public:
  static constexpr int kCursorOverSelected = 8;

  RotateTool(int id, uint32_t serial);

  void Draw(RenderContext* context) override;
  void SetCursorOverSelected() override;

  std::unique_ptr<TransformObj> CreateTransformObj(Object& object) override;
  // One angle per frame and cursor position for all records of the step.
  void ComputeTransform(TransformObj& record) override;
  // The rotate dialog; every record turns by the negated entry so that the
  // entered and the shown angles agree.
  bool KeyboardEntry(Records& records) override;
  int GetUpdateKind() override { return kUpdateKindRotate; }
  // Object::GetPivotPoint.
  Point3 GetPivot(Object& object) override;
  void OnDragStep() override;

  float GetAngle() const { return angle_; }

 private:
  Point3 current_;
  Point3 start_;
  float angle_ = 0.0f;
  // What the stored angle was computed for: the frame (0 before the first
  // computation) and the cursor and press points.
  uint32_t computedFrame_ = 0;
  bool computed_ = false;
  QPoint computedCursor_;
  QPoint computedPress_;
};

class ScaleTool : public ToolOfKindWithHelp<TransformTool, kClassScaleTool, 1705, 619> {
 public:
  static constexpr int kCursorOverSelected = 9;
  // Dragging up this many pixels doubles the size.
  static constexpr float kPixelsPerDoubling = 75.0f;
  static constexpr float kMinFactor = 0.01f;

  ScaleTool(int id, uint32_t serial);

  void SetCursorOverSelected() override;

  std::unique_ptr<TransformObj> CreateTransformObj(Object& object) override;
  void ComputeTransform(TransformObj& record) override;
  // The scale dialog (a percentage divided by 100).
  bool KeyboardEntry(Records& records) override;
  int GetUpdateKind() override { return kUpdateKindScale; }
  // Object::GetAnchorPoint.
  Point3 GetPivot(Object& object) override;
  void OnDragStep() override;

  float GetFactor() const { return factor_; }

 private:
  float factor_ = 1.0f;
};

// Wraps the tool's cursor at the edges of the view while dragging; the
// press point follows the jump so that the drag goes on without limit.
void WrapDragCursor(QPoint& cursor, QPoint& press);

using CreatorRotateTool = ClassCreator<RotateTool>;
using CreatorScaleTool = ClassCreator<ScaleTool>;
