#pragma once
// The base of the add tools that draw a new object's outline point by point
// (houses, decks, patios, paths, fences, pools, regions, plan shapes ...).
// It owns what they all share:
//  - each point is picked under the cursor with snapping; with Shift held
//    the point is held to a multiple of 45 degrees from the last point;
//  - the preview outline follows the cursor as its last point, with point
//    markers (the first one marked apart) and the rulers' measuring marks;
//  - Backspace drops the last point; Enter types the next point as an angle
//    and a distance from the last one;
//  - three ways to finish: a click within 16 pixels of the first point
//    (closing the outline), a right click (open), or a member's own rule.
// Clicks closer than 8 pixels to the last point, and with two points to
// the first, are ignored: they would make a zero-length edge or a
// two-point closed outline.
//
// A member answers the pick mask, the curve type of new points, the preview
// and the object creation; it chooses its own cursor.

#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "geometry/point.h"
#include "render/snapquery.h"
#include "tools/createtool.h"

class ControlCreator;
class RenderContext;
class Shape;

class AddShapeTool : public CreateTool {
 public:
  static constexpr int kClassId = kClassAddShapeTool;
  // A click closer than this to the last point (or, with two points, to
  // the first) is ignored; logical pixels.
  static constexpr int kMinPointPixels = 8;
  // With three or more points, a click closer than this to the first point
  // closes the outline.
  static constexpr int kClosePixels = 16;
  // The snap kinds of a point pick: every kind but the arc kind.
  static constexpr int kPickSnapKinds = -65;
  // Point markers: 8 x 8 pixels.
  static constexpr float kMarkerSize = 8.0f;

  AddShapeTool(int id, uint32_t serial);
  // Removes the rulers' marks (not while the application shuts down).
  ~AddShapeTool() override;

  // ---- Control and Tool.
  int GetClassId() const override { return kClassId; }
  // The preview outline and markers, the help text, then the snap tip and
  // the navigation wheel.
  void Draw(RenderContext* context) override;
  // The last point's curve type follows the options; the ruler marks
  // follow the last point and the cursor.
  void Update() override;
  bool OnLButtonDown(const QPoint& point) override;
  // A right click (no drag) adds the cursor point and finishes open.
  bool OnRButtonUp(const QPoint& point) override;
  bool OnMouseMove(const QPoint& point) override;
  // Backspace drops the last point, Enter asks for the next point by angle
  // and distance.
  bool OnKeyDown(int key) override;
  // The entered points (from three on) and, after a first point snapped to
  // an edge or a midpoint, the perpendicular through it.
  void AddSnapReferences(SnapQuery& query) override;
  // Each member chooses its cursor.
  void SetCursor() override = 0;

  // ---- What the members answer or may change.

  // Builds an object of the tool's type from a ready outline (a loaded
  // shape file), places it on the ground in view and adds it. value: the
  // class id stored with the shape.
  virtual void CreateFromShape(const Shape& shape, uint32_t value);
  // Builds the object from the points and adds it (CreateTool::AddObject),
  // then empties the points; returns without effect when there are too few
  // points for the type. closed: the user closed the outline on its first
  // point.
  virtual void CreateObject(bool closed) = 0;
  // The pick mask handed to View::PickPoint (0: the ground plane only).
  virtual uint32_t GetShapeFlags() = 0;
  // After a point was accepted.
  virtual void OnPointAdded() {}
  // The rulers measure from the last point to the cursor; no marks without
  // points.
  virtual void UpdateRulerMarks();
  // Fills the preview shape (shape id 0) from the points and curve types,
  // flattened outline included: Draw shows that outline.
  virtual void BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                                 const std::vector<int>& curveTypes) = 0;
  // The point markers (the first one apart) and, while automatic
  // dimensions are on, the preview's dimensions.
  virtual void DrawPoints(RenderContext* context, Shape& shape, const std::vector<Point3>& points);
  // Shift holds points to multiples of 45 degrees.
  virtual bool UsesAngleConstraint() { return true; }
  // The automatic dimensions of DrawPoints also give each straight segment
  // its surveyor's bearing.
  virtual bool DrawsBearings() const { return false; }
  // The curve type of a new point (0 Line, 1 Spline, 2 Bezier, 3 Bezier
  // Corner).
  virtual int GetNewPointCurveType() = 0;
  // Drops the last point and its curve type; the first-point snap stays.
  virtual void RemoveLastPoint();

  // ---- The protocol.

  // Adds the point by the rules above; finish (a right click) then creates
  // the open outline, also when the point itself was ignored.
  void AddPoint(const Point3& point, bool finish);
  // The point under the client position: picked with the tool's mask and
  // snapped; with Shift held (and the angle constraint wanted) held to 45
  // degrees from the last point.
  Point3 PickCursorPoint(const QPoint& point);

  const std::vector<Point3>& GetPoints() const { return points_; }
  const std::vector<int>& GetCurveTypes() const { return curveTypes_; }
  const Point3& GetCurrentPoint() const { return current_; }
  // The snap search that placed the first point (kind 0: not snapped).
  const SnapQuery& GetFirstPointSnap() const { return firstSnap_; }

 protected:
  // Empties the points and their curve types (after a creation).
  void ClearPoints();

  std::vector<Point3> points_;
  std::vector<int> curveTypes_;
  Point3 current_{0.0f, 0.0f, 0.0f};
  SnapQuery firstSnap_;

 private:
  // The last snap search that asked this tool for its references, kept
  // whole: the scene's current snap result after a pick. Emptied before
  // each pick, since no search runs while snapping is off.
  SnapQuery lastSearch_;
};

// The creator of the base itself: registered as "AddShapeTool", makes
// nothing.
class CreatorAddShapeTool final : public AbstractClassCreator<kClassAddShapeTool> {
 public:
  constexpr CreatorAddShapeTool() = default;
};

void AppendAddShapeToolCreators(std::vector<ControlCreator*>& out);
