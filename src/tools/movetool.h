#pragma once
// MoveTool, the program's default tool, and OffsetTool.
//
// The move tool selects as the select tool does and moves the selection by
// dragging a selected object along the horizontal plane through the point
// where it was grabbed. Ctrl held changes the elevation instead (when some
// selected object can be raised), Shift held keeps only the larger of the
// two plan directions; both are read at every step, so pressing or letting
// go of them during a drag changes the kind of move at once. The move snaps
// (the grid, or a lone object without an outline its own snap candidates),
// keeps the moved objects inside the world, and scrolls the view when the
// cursor passes its edge. Two handles on the selection's outline resize
// (top-right corner) and turn (middle of the top edge) the selection.
//
// The offset tool grows (drag up) or shrinks (drag down) the outlines of
// the selected objects; a selection holding an object without an outline
// hands over to the move tool.

#include <QPoint>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/plane.h"
#include "geometry/point.h"
#include "tools/transformtool.h"

class RenderContext;

class MoveTool : public TransformTool {
 public:
  static constexpr int kClassId = kClassMoveTool;

  // What a gesture does: move (also between gestures), or one of the
  // handles.
  static constexpr int kModeMove = -1;
  static constexpr int kModeScale = 0;
  static constexpr int kModeRotate = 1;

  // The application's cursors.
  static constexpr int kCursorMove = 3;
  static constexpr int kCursorRotateHandle = 8;
  static constexpr int kCursorScaleHandle = 9;
  static constexpr int kCursorVertical = 18;

  // The help text without the elevation hint.
  static constexpr int kNoElevationHelpId = 7236;
  // Handles are shown when the selection's outline is larger than this
  // (pixels) along its longer side; a press within kHandleRadius pixels
  // takes a handle.
  static constexpr int kHandleMinSize = 15;
  static constexpr int kHandleRadius = 8;
  // The scale handle's reference size: the outline's side, at least this.
  static constexpr int kScaleReference = 20;
  // The snap kinds a lone object without an outline snaps its anchor with:
  // every kind but 32 and 64.
  static constexpr int kObjectSnapKinds = -97;
  static constexpr int kGridSnapKind = 2;

  MoveTool(int id, uint32_t serial);
  ~MoveTool() override;

  // ---- Control and Tool.
  int GetClassId() const override { return kClassId; }
  void Draw(RenderContext* context) override;
  void Update() override;
  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  void Cancel() override;
  void OnSelectionChanged() override;
  void ShowHelpText(QString& text) override;
  void SetCursor() override;
  void SetCursorOverSelected() override;
  void SetCursorOverUnselected() override;
  void SetCursorElsewhere() override;

  // ---- TransformTool.
  void OnDragBegin() override;
  void OnDragStep() override;
  void OnDragEnd() override;
  std::unique_ptr<TransformObj> CreateTransformObj(Object& object) override;
  void ComputeTransform(TransformObj& record) override;
  // The move dialog (move mode only).
  bool KeyboardEntry(Records& records) override;
  // Move 2, rotate 3, scale 4.
  int GetUpdateKind() override;
  // Scale handle: Object::GetAnchorPoint; rotate handle:
  // Object::GetPivotPoint; a move: the centre.
  Point3 GetPivot(Object& object) override;

  // ---- Handles.

  // The handle under the point of a selection outline: kModeScale,
  // kModeRotate, or kModeMove when there is none or the outline's centre
  // lies nearer to the point than the nearest handle. `scaleShown` and
  // `rotateShown` tell whether the selection shows each handle.
  static int HitHandle(const ScreenRect& rect, const QPoint& point, bool scaleShown,
                       bool rotateShown);
  // The outline is large enough for handles.
  static bool HasHandles(const ScreenRect& rect);

  // ---- State, as the tests read it.
  int GetMode() const { return mode_; }
  bool IsVertical() const { return vertical_; }
  bool IsAxisLocked() const { return axisLock_; }
  bool IsElevationAvailable() const { return elevationAvailable_; }
  const Point3& GetOffset() const { return offset_; }
  float GetAngle() const { return angle_; }
  float GetScaleFactor() const { return scaleFactor_; }

 private:
  // Re-reads Ctrl and Shift: vertical while Ctrl is held and some selected
  // object can be raised, else the axis lock while Shift is held.
  void ReadModifiers();
  // Whether some selected object shows the scale / rotate handle.
  void HandlesShown(bool& scale, bool& rotate) const;
  // The handle cursor, when the pointer is over a handle or a handle drag
  // runs; false otherwise.
  bool SetHandleCursor();
  void ComputeMove(TransformObj& record);
  void ComputeScale(TransformObj& record);
  // The offset with the snapping of a move.
  void SnapOffset(TransformObj& record, Point3& offset);
  void EndRulerMarks();

  int mode_ = kModeMove;
  Point3 dragPlanePoint_;  // move: the grab point; rotate handle: the gizmo's start
  Point3 gizmoPoint_;
  Point3 offset_;
  // The drag states of the two planes of a move, each started by its first
  // step in a gesture.
  Point3 groundAnchor_;
  Plane groundPlane_;
  bool groundStarted_ = false;
  Point3 verticalAnchor_;
  Plane verticalPlane_;
  bool verticalStarted_ = false;
  bool elevationAvailable_ = false;
  bool vertical_ = false;
  bool axisLock_ = false;
  ScreenRect pressRect_{0, 0, 0, 0};
  float angle_ = 0.0f;
  float scaleFactor_ = 1.0f;
  Point3 rulerStart_;
  bool rulerMarks_ = false;
};

class OffsetTool : public ToolOfKindWithHelp<TransformTool, kClassOffsetTool, 1714, 620> {
 public:
  static constexpr int kCursorOverSelected = 67;
  // Inches of offset per pixel of upward drag; smaller amounts count as 0.
  static constexpr float kInchesPerPixel = 0.5f;
  static constexpr float kMinAmount = 0.1f;

  OffsetTool(int id, uint32_t serial);

  void Update() override;
  void SetCursorOverSelected() override;

  std::unique_ptr<TransformObj> CreateTransformObj(Object& object) override;
  void ComputeTransform(TransformObj& record) override;
  // The distance dialog.
  bool KeyboardEntry(Records& records) override;
  int GetUpdateKind() override { return kUpdateKindData; }
  void OnDragStep() override;

  float GetAmount() const { return amount_; }

 private:
  float amount_ = 0.0f;
  bool switchPosted_ = false;
};

// The readout of a move: "Distance = ..." with the height change of a
// vertical move, else the plan length of the offset.
QString MoveReadout(const Point3& offset, bool vertical);
// Whether dragging objects or points with the move tools shows that
// readout on the help bar (not in the photo edition, where the drag leaves
// the help bar alone).
bool ShowsMoveReadout();

using CreatorMoveTool = ClassCreator<MoveTool>;
using CreatorOffsetTool = ClassCreator<OffsetTool>;
