/*
 * Draws circles, ellipses, arcs and pies from two or three clicked points and turns each into a
 * plan shape. Each tool has one Compute function that reads the creation mode from the kind's
 * option list and derives the geometry; preview and BuildObject share it, so both follow the same
 * rules. The result becomes a Curve, which either fills the preview shape or goes to
 * NewCadShapeFromCurve. The Compute functions also leave the mode, and for ellipses and arcs the
 * measures, in members that the drawing of markers, dimensions and labels reads afterwards, so the
 * preview has to be built before DrawPoints runs.
 */
#include "tools/addcadcircletools.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "app/app.h"
#include "app/settings.h"
#include "core/controltable.h"
#include "core/object.h"
#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/arccurves.h"
#include "geometry/curve.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/plan/cadshape.h"
#include "platform/stringtable.h"
#include "render/rendercontext.h"
#include "util/units.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Below this a length or a coordinate difference counts as none.
constexpr float kTiny = 0.00001f;
// What CircleThroughPoints answers for points in a line.
constexpr float kNoCircle = 9999999.0f;
// The diameter label is left out from this radius on.
constexpr float kLargestLabelledRadius = 18000.0f;
// The cursor is within about 26 degrees of the start direction.
constexpr float kNearStartCosine = 0.9f;

constexpr int kDiameterTextId = 6213;  // "Diameter"
constexpr int kAngleTextId = 6569;     // "Angle"

// The kinds share the class CadShape but keep separate lists, chosen by class id. The creation
// modes are read from the kind's list, while the rows take the tool's defaults from the general
// one.
PropRecordList& CadShapeList() { return CadShape::KindPropList(kClassCadShape); }
PropRecordList& CadArcList() { return CadShape::KindPropList(kClassCadArc); }
PropRecordList& CadPieList() { return CadShape::KindPropList(kClassCadPie); }
PropRecordList& CadCircleList() { return CadShape::KindPropList(kClassCadCircle); }
PropRecordList& CadEllipseList() { return CadShape::KindPropList(kClassCadEllipse); }

// The rows: mask 0 (the ground plane), their own previews and set-ups, the
// CadShape list for the tool's defaults and the curve type of new points.
// Circles and ellipses are not held to 45 degrees; arcs and pies are.
const OutlineToolRow kCadCircleRow = {
    kClassAddCadCircleTool, 1597, 53, kClassCadShape, &CadShapeList,
    &CadCircleList, kClassCadCircle, 0, 0, OutlinePreview::kOwn,
    &CadShapeList, CadShape::kPropCurveType, 2, OutlineSetup::kOwn, false, true};
const OutlineToolRow kCadEllipseRow = {
    kClassAddCadEllipseTool, 1582, 52, kClassCadShape, &CadShapeList,
    &CadEllipseList, kClassCadEllipse, 0, 0, OutlinePreview::kOwn,
    &CadShapeList, CadShape::kPropCurveType, 2, OutlineSetup::kOwn, false, true};
// An arc or a pie is fixed only by its third point, hence 3 here where the circle and the ellipse
// have 2.
const OutlineToolRow kCadArcRow = {
    kClassAddCadArcTool, 1581, 50, kClassCadShape, &CadShapeList,
    &CadArcList, kClassCadArc, 0, 0, OutlinePreview::kOwn,
    &CadShapeList, CadShape::kPropCurveType, 3, OutlineSetup::kOwn, true, true};
const OutlineToolRow kCadPieRow = {
    kClassAddCadPieTool, 1585, 51, kClassCadShape, &CadShapeList,
    &CadPieList, kClassCadPie, 0, 0, OutlinePreview::kOwn,
    &CadShapeList, CadShape::kPropCurveType, 3, OutlineSetup::kOwn, true, true};

// Without settings the dimensions count as switched off.
bool AutoDimOn() {
  const Settings* settings = GetSettings();
  return settings && settings->autoDim;
}

// An option missing from the list falls back to 0 and so reads as off.
bool OptionOn(const PropRecordList& list, int property) { return list.GetInt(property, 0) > 0; }

// The plan outline evaluated flat, at height 0.
void EvaluateFlat(Shape& shape) { shape.UpdateOutline(kSurfaceZero, 0.0f, kFarValue, false, kFarValue); }

// Height is left out, so clicks at different levels measure as on the plan: from (0, 5, 0) to (3,
// 0, 4) is 5.
float HorizontalDistance(const Point3& a, const Point3& b) {
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

// With the radius as half side this is the box a circle just fits: centre (10, 0, 5) and half 3
// give (7, 0, 2) to (13, 0, 8). Height is set to 0 whatever the centre's is.
BoundingBox SquareAround(const Point3& centre, float half) {
  return BoundingBox(Point3(centre.x - half, 0.0f, centre.z - half),
                     Point3(centre.x + half, 0.0f, centre.z + half));
}

// -1, 0 or 1; 0 within the tolerance.
float SignOf(float value) { return value < -kTiny ? -1.0f : (value > kTiny ? 1.0f : 0.0f); }

// The end of a ruler measure from `start` by the half extents, on the
// cursor's side of the start in x and in z.
Point3 RulerEnd(const Point3& start, float halfX, float halfZ, const Point3& cursor) {
  // A cursor level with the start counts as the positive side, so the measure never collapses to
  // zero through its sign. Start (10, 0, 10), extents 4 and 3 and cursor (2, 0, 15) give the end
  // (6, 0, 13).
  const float sx = cursor.x - start.x < 0.0f ? -1.0f : 1.0f;
  const float sz = cursor.z - start.z < 0.0f ? -1.0f : 1.0f;
  return Point3(start.x + sx * halfX, start.y, start.z + sz * halfZ);
}

// A plan shape made through the registry and set up from the curve with
// the kind's list; null when no CadShape could be made.
Object* NewCadShapeFromCurve(const Curve& curve, bool closed, PropRecordList& defaults) {
  ControlTable* table = ControlTable::Current();
  if (table == nullptr) return nullptr;
  Control* control = table->CreateControl(kClassCadShape);
  auto* shape = dynamic_cast<CadShape*>(control);
  if (shape == nullptr) {
    // A control of another class has already been made by the table, so it is handed back to the
    // table for removal instead of being left behind.
    if (control) table->DestroyControl(control);
    return nullptr;
  }
  shape->InitFromCurve(curve, closed, &defaults);
  return shape;
}

}  // namespace

// ---- CadCurveDragTool.

CadCurveDragTool::CadCurveDragTool(int id, uint32_t serial, const OutlineToolRow& row)
    : OutlineTool(id, serial, row) {}

// The panel shows the kind's own list, the same one the tools read their creation mode from, so a
// choice made there takes effect at the next computation.
void CadCurveDragTool::ShowOptions() {
  const OutlineToolRow& row = GetRow();
  ShowOptionsPanel(
      PanelRequest::ForList(row.panelClassId, &row.panelList(), row.panelClassId, 0));
}

// An ellipse is described by its bounding rectangle alone, and a square gives a circle, which is
// how the circle tool uses it. The curve is closed, and its points are numbered afresh from the
// first id.
void CadCurveDragTool::EllipseCurveOf(const BoundingBox& rect, Curve& out) {
  std::vector<CurvePoint> points;
  MakeEllipseCurve(rect, points);
  out = Curve();
  out.SetFromRecords(points.data(), static_cast<int>(points.size()), true, kFacingUp);
  out.RenumberFrom(kFirstCurvePointId);
}

// The angles are in radians, and the callers arrange them so that a1 is the smaller. Unlike the
// ellipse the curve stays open; the pie closes it later by adding its centre.
void CadCurveDragTool::ArcCurveOf(const Point3& centre, float radius, float a1, float a2,
                                  Curve& out) {
  std::vector<CurvePoint> points;
  MakeArcCurve(centre, radius, a1, a2, points);
  out = Curve();
  out.SetFromRecords(points.data(), static_cast<int>(points.size()), false, kFacingLeave);
  out.RenumberFrom(kFirstCurvePointId);
}

// Draws nothing when there is no application, picture or context, so callers need not check the
// first two.
void CadCurveDragTool::DrawPointMarker(RenderContext* context, const Point3& point) {
  App* app = App::Get();
  Texture* picture =
      app ? app->Resources().GetInterfaceTexture(AppResources::kTexCtrlPoint) : nullptr;
  if (context == nullptr || picture == nullptr) return;
  // The billboard takes half sizes, so the marker comes out kMarkerSize across.
  const float half = kMarkerSize * 0.5f;
  context->DrawBillboard(point, picture, half, half, kRenderKindScreenQuad, kWhite, 0.0f, true);
}

// Only the dimensions of this temporary line are drawn, not the line itself. It keeps the points'
// own heights and is left open, so that no measure appears from the last point back to the first.
void CadCurveDragTool::DrawDimensionLine(RenderContext* context,
                                         const std::vector<Point3>& points) {
  if (context == nullptr || points.size() < 2 || !AutoDimOn()) return;
  Shape line(0);
  line.SetFromPoints(kIdentityMatrix, points, std::vector<int32_t>(points.size(), kPointLine),
                     false);
  line.UpdateOutline(kSurfaceOwnHeight, 0.0f, kFarValue, false, kFarValue);
  line.DrawAutoDims(*context, 1.0f, false);
}

// ---- Circle.

AddCadCircleTool::AddCadCircleTool(int id, uint32_t serial)
    : CadCurveDragTool(id, serial, kCadCircleRow) {}

// The first option wins if both are on, and three points is the mode when neither is.
int AddCadCircleTool::ReadMode() {
  const PropRecordList& list = CadCircleList();
  if (OptionOn(list, CadShape::kPropCreationFirst)) return kCentreRadius;
  if (OptionOn(list, CadShape::kPropCreationSecond)) return kTwoPoints;
  return kThreePoints;
}

// Takes (0, 0, 0) and (6, 0, 8) to centre (0, 0, 0) and radius 10 in centre mode, or to centre (3,
// 0, 4) and radius 5 in two-point mode. Points beyond those the mode needs are ignored. The mode
// is stored before the point count is tested, so mode_ is current even when the answer is false.
bool AddCadCircleTool::ComputeCircle(const std::vector<Point3>& points, Point3& centre,
                                     float& radius) {
  mode_ = ReadMode();
  radius = kNoCircle;
  switch (mode_) {
    case kCentreRadius:
      if (points.size() < 2) return false;
      centre = points[0];
      radius = HorizontalDistance(points[0], points[1]);
      break;
    case kTwoPoints:
      if (points.size() < 2) return false;
      centre = (points[0] + points[1]) * 0.5f;
      radius = HorizontalDistance(points[0], points[1]) * 0.5f;
      break;
    default: {
      if (points.size() < 3) return false;
      Point3 flat[3] = {points[0], points[1], points[2]};
      // Flattened so that the circle is the one seen on the plan; differing heights would tilt its
      // plane and change the radius.
      for (Point3& p : flat) p.y = 0.0f;
      radius = CircleThroughPoints(flat[0], flat[1], flat[2], centre);
      break;
    }
  }
  centre.y = 0.0f;
  // Rejects the value for points in a line as well as infinities and NaN, so callers never build a
  // curve from them.
  return std::isfinite(radius) && radius < kNoCircle;
}

void AddCadCircleTool::UpdateRulerMarks() {
  mode_ = ReadMode();
  if (points_.empty()) {
    ShowToolRulerMarks(nullptr, current_);
    return;
  }
  if (mode_ == kThreePoints) {
    // Three points are measured one leg at a time, from the last click to the cursor.
    ShowToolRulerMarks(&points_.back(), current_);
    return;
  }
  // A second point stored in a two-point mode (the option changed while
  // three points were being entered) never lasts: the first one stays.
  if (points_.size() > 1) {
    points_.resize(1);
    // Points and curve types pair up by index, so both lists are cut together.
    curveTypes_.resize(1);
  }
  const Point3& first = points_.front();
  if (mode_ == kCentreRadius) {
    // The radius is laid along x so that the ruler reads its full length: first point (0, 0, 0)
    // and cursor (3, 0, 4) put the end at (5, 0, 0), where the cursor itself would show 3 and 4.
    ShowToolRulerMarks(&first, first + Point3(HorizontalDistance(first, current_), 0.0f, 0.0f));
  } else {
    ShowToolRulerMarks(&first, current_);
  }
}

// Leaves the shape untouched while the points do not yet give a circle.
void AddCadCircleTool::BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                                         const std::vector<int>&) {
  Point3 centre;
  float radius = 0.0f;
  if (!ComputeCircle(points, centre, radius)) return;
  Curve curve;
  EllipseCurveOf(SquareAround(centre, radius), curve);
  shape.SetFromCurve(kIdentityMatrix, curve, true, kFacingUp);
  EvaluateFlat(shape);
}

void AddCadCircleTool::DrawPoints(RenderContext* context, Shape&,
                                  const std::vector<Point3>& points) {
  if (context == nullptr) return;
  for (const Point3& point : points) DrawPointMarker(context, point);
  Point3 centre;
  float radius = 0.0f;
  // Has to run before the test below, since it also refreshes mode_.
  const bool made = ComputeCircle(points, centre, radius);
  if (mode_ == kThreePoints && points.size() >= 3) {
    // Three clicked points show no radius between them, so one is drawn from the computed centre.
    // In the other modes the line between the two clicks already is the radius or the diameter.
    if (made) DrawDimensionLine(context, {centre, centre + Point3(radius, 0.0f, 0.0f)});
    return;
  }
  DrawDimensionLine(context, points);
}

Object* AddCadCircleTool::BuildObject(const OutlineSetupPoints& setup) {
  Point3 centre;
  float radius = 0.0f;
  // Too few points for the mode, or three in a line: the points stay.
  if (!ComputeCircle(setup.points, centre, radius)) return nullptr;
  Curve curve;
  // The curve comes from the same square as in the preview, so the finished circle matches it for
  // the same points and mode.
  EllipseCurveOf(SquareAround(centre, radius), curve);
  return NewCadShapeFromCurve(curve, true, CadCircleList());
}

// ---- Ellipse.

AddCadEllipseTool::AddCadEllipseTool(int id, uint32_t serial)
    : CadCurveDragTool(id, serial, kCadEllipseRow) {}

// In centre mode (10, 0, 10) and (14, 0, 7) give half extents 4 and 3, so the box runs from (6, 0,
// 7) to (14, 0, 13) and size_ is 8 by 6; with Shift the larger extent, 4, is used both ways. In
// corner mode the two points are opposite corners. With fewer than two points only centreMode_ is
// updated.
bool AddCadEllipseTool::ComputeEllipse(const std::vector<Point3>& points, BoundingBox& rect) {
  centreMode_ = !OptionOn(CadEllipseList(), CadShape::kPropCreationSecond);
  if (points.size() < 2) return false;
  Point3 first = points[0];
  Point3 second = points[1];
  first.y = 0.0f;
  second.y = 0.0f;
  // The key is read anew on each call, so preview, ruler and final object each follow its state at
  // that moment.
  const bool shift = IsKeyDown(kKeyShift);
  if (centreMode_) {
    centre_ = first;
    const Point3 d = second - first;
    if (shift) {
      // A circle about the centre through the farther extent.
      rect = SquareAround(centre_, std::max(std::fabs(d.x), std::fabs(d.z)));
    } else {
      const float hx = std::fabs(d.x);
      const float hz = std::fabs(d.z);
      rect = BoundingBox(Point3(first.x - hx, 0.0f, first.z - hz),
                         Point3(first.x + hx, 0.0f, first.z + hz));
    }
  } else {
    if (shift) second = RectDragTool::SquaredCorner(first, second);
    rect = RectDragTool::PlanRect(first, second);
    // In corner mode the centre is known only after Shift has moved the second corner.
    centre_ = rect.Center();
  }
  size_ = Point3(rect.max.x - rect.min.x, 0.0f, rect.max.z - rect.min.z);
  return true;
}

void AddCadEllipseTool::UpdateRulerMarks() {
  BoundingBox rect;
  std::vector<Point3> points = points_;
  points.push_back(current_);
  // The order of the tests matters: size_ is fresh only once ComputeEllipse has run, and that
  // needs a stored point besides the cursor.
  if (points_.empty() || !ComputeEllipse(points, rect) || size_.x <= kTiny) {
    ShowToolRulerMarks(nullptr, current_);
    return;
  }
  const Point3 start = centreMode_ ? centre_ : Point3(points_[0].x, 0.0f, points_[0].z);
  // size_ is the full extent, but from the centre the ruler should span only a radius: a size of 8
  // by 6 gives 4 and 3 in centre mode, 8 and 6 from a corner.
  const float scale = centreMode_ ? 0.5f : 1.0f;
  const Point3 end = RulerEnd(start, size_.x * scale, size_.z * scale, current_);
  ShowToolRulerMarks(&start, end);
}

void AddCadEllipseTool::BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                                          const std::vector<int>&) {
  BoundingBox rect;
  if (!ComputeEllipse(points, rect)) return;
  Curve curve;
  EllipseCurveOf(rect, curve);
  shape.SetFromCurve(kIdentityMatrix, curve, true, kFacingUp);
  EvaluateFlat(shape);
  // Kept for DrawPoints, which measures the radii from this evaluated outline.
  outline_ = shape.outline.points;
}

void AddCadEllipseTool::DrawPoints(RenderContext* context, Shape&,
                                   const std::vector<Point3>& points) {
  if (context == nullptr) return;
  if (centreMode_ && !points.empty()) DrawPointMarker(context, points.front());
  if (outline_.empty()) return;
  // Measuring the outline rather than the clicks makes the shown radii include the effect of Shift
  // and of the creation mode.
  BoundingBox box;
  for (const Point3& point : outline_) box.Extend(point);
  const Point3 c = box.Center();
  const float halfX = (box.max.x - box.min.x) * 0.5f;
  const float halfZ = (box.max.z - box.min.z) * 0.5f;
  // Both radii: from the top of the ellipse to its centre, then across.
  DrawDimensionLine(context, {c + Point3(0.0f, 0.0f, halfZ), c, c + Point3(halfX, 0.0f, 0.0f)});
}

// If the points give no ellipse the stored measures stay as they are; otherwise they are cleared,
// even when no object could be created.
Object* AddCadEllipseTool::BuildObject(const OutlineSetupPoints& setup) {
  BoundingBox rect;
  if (!ComputeEllipse(setup.points, rect)) return nullptr;
  Curve curve;
  EllipseCurveOf(rect, curve);
  Object* object = NewCadShapeFromCurve(curve, true, CadEllipseList());
  // With the outline empty DrawPoints shows no radii until the next preview fills it again.
  outline_.clear();
  centre_ = Point3(0.0f, 0.0f, 0.0f);
  size_ = Point3(0.0f, 0.0f, 0.0f);
  return object;
}

// ---- Arcs and pies.

ArcDragTool::ArcDragTool(int id, uint32_t serial, const OutlineToolRow& row, int kindClassId)
    : CadCurveDragTool(id, serial, row), kindClassId_(kindClassId) {}

// Centre mode is the default: only the second option, read from the list of this tool's kind,
// switches to points on the edge.
bool ArcDragTool::ReadCentreMode() const {
  return !OptionOn(CadShape::KindPropList(kindClassId_), CadShape::kPropCreationSecond);
}

// p0 and p1 are the arc's ends and p2 is a point it passes through. With the angles 5 and 1 the
// start first drops to about -1.28, a sweep of 2.28; if p2 lies on the other side the ends are
// exchanged and the arc runs from 1 to 5, a sweep of 4. The two sweeps make one full turn
// together.
bool ArcDragTool::EdgeArc(const Point3& p0, const Point3& p1, const Point3& p2, Arc& out) {
  Point3 centre;
  const float radius = CircleThroughPoints(p0, p1, p2, centre);
  if (!std::isfinite(radius) || radius >= kNoCircle) return false;
  float a1 = AngleInGroundPlanePlus90(p0 - centre);
  float a2 = AngleInGroundPlanePlus90(p1 - centre);
  if (a2 < a1) a1 -= kTwoPi;
  // The other way round the circle when that is where the edge point lies.
  if ((p1 - p0).Cross(p2 - p0).y > 0.0f) {
    const float oldA1 = a1;
    a1 = a2;
    a2 = oldA1 + kTwoPi;
  }
  out.centre = centre;
  out.radius = radius;
  out.a1 = a1;
  out.a2 = a2;
  return true;
}

// p1 sets both the radius and the start direction, while p2 gives only a direction, so its
// distance from the centre does not matter. Which way round the arc turns is remembered in
// reversed_, and only previews may change it.
bool ArcDragTool::CentreArc(const Point3& c, const Point3& p1, const Point3& p2, bool preview,
                            Arc& out) {
  const float radius = Point3::Distance(c, p1);
  // Written as a negated comparison so that a NaN radius fails too; a start on the centre has no
  // direction to measure an angle from.
  if (!(radius > kTiny)) return false;
  Point3 u = p1 - c;
  Point3 v = p2 - c;
  u.Normalize();
  v.Normalize();
  float a1 = AngleInGroundPlanePlus90(u);
  float a2 = AngleInGroundPlanePlus90(v);
  if (preview) {
    // Tells on which side of the start direction the end lies. The side also changes when the end
    // passes the point opposite the start, but there the turning must stay, which is why the test
    // below also asks for the end to be near the start.
    const int side = static_cast<int>(SignOf(u.Cross(v).y));
    // Crossing the start direction near it: the sweep goes the way the
    // end angle just moved.
    if (side != 0 && u.Dot(v) > kNearStartCosine && side != previousSide_) {
      reversed_ = AngleDifference(a2, previousEnd_) > 0.0f;
    }
    // A zero side is not stored, so pausing exactly on the start direction does not hide a
    // crossing from the last real side.
    if (side != 0) previousSide_ = side;
    previousEnd_ = a2;
  }
  // With the angles 1 and 2 the sweep is 1; reversed, the arc runs from 2 to 1 + 2pi, about 7.28,
  // a sweep of 5.28.
  if (reversed_) std::swap(a1, a2);
  // At most one turn: angles come in within [0, 2pi].
  for (int turns = 0; a2 < a1 && turns < 2; ++turns) a2 += kTwoPi;
  out.centre = c;
  out.radius = radius;
  out.a1 = a1;
  out.a2 = a2;
  return true;
}

// Runs the mode's own construction and keeps centre, radius and sweep for the labels. On failure
// these three keep their former values, which is why the previews call ResetPreview first.
bool ArcDragTool::ComputeArc(const std::vector<Point3>& points, bool preview, Arc& out) {
  centreMode_ = ReadCentreMode();
  if (points.size() < 3) return false;
  const bool made = centreMode_ ? CentreArc(points[0], points[1], points[2], preview, out)
                                : EdgeArc(points[0], points[1], points[2], out);
  if (!made) return false;
  centre_ = out.centre;
  radius_ = out.radius;
  sweep_ = out.a2 - out.a1;
  return true;
}

// Clears only what the labels read. The turning state of CentreArc is left alone, because it must
// carry over from one preview to the next and on to the finished arc.
void ArcDragTool::ResetPreview() {
  centre_ = Point3(0.0f, 0.0f, 0.0f);
  radius_ = 0.0f;
  sweep_ = 0.0f;
}

// With two points the line between them is dimensioned; the labels then depend on the measures
// left by the latest preview.
void ArcDragTool::DrawPoints(RenderContext* context, Shape&, const std::vector<Point3>& points) {
  if (context == nullptr || points.size() < 2) return;
  DrawPointMarker(context, points[0]);
  DrawPointMarker(context, points[1]);
  if (points.size() == 2) DrawDimensionLine(context, points);
  if (!AutoDimOn()) return;
  if (!centreMode_) {
    // A radius of 0 means that the preview made no arc, so there is neither a centre to mark nor a
    // diameter to show.
    if (radius_ > 0.0f && radius_ < kLargestLabelledRadius) {
      DrawPointMarker(context, centre_);
      const QString text = platform::LoadString(kDiameterTextId) + QStringLiteral(": ") +
                           FormatValue(ValueKind::Length, radius_ * 2.0f, 2);
      context->DrawPointLabel(centre_, text, 0);
    }
  } else if (points.size() > 2 && sweep_ > 0.0f) {
    // The sweep is held in radians and shown in degrees: half of pi appears as 90.
    const QString text = platform::LoadString(kAngleTextId) + QStringLiteral(": ") +
                         FormatValue(ValueKind::Angle, sweep_ * kRadiansToDegrees, 0);
    context->DrawPointLabel(centre_, text, 0);
  }
}

// Arc.

AddCadArcTool::AddCadArcTool(int id, uint32_t serial)
    : ArcDragTool(id, serial, kCadArcRow, kClassCadArc) {}

// Two points show as a straight guide line, from centre to start or between the arc's ends. From
// three points on the arc itself is shown, or nothing if they do not define one.
void AddCadArcTool::BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                                      const std::vector<int>&) {
  ResetPreview();
  centreMode_ = ReadCentreMode();
  if (points.size() == 2) {
    if (centreMode_) centre_ = points[0];
    shape.SetFromPoints(kIdentityMatrix, points, std::vector<int32_t>(2, kPointLine), false);
    EvaluateFlat(shape);
    return;
  }
  Arc arc;
  // Short-circuiting keeps the tests off an arc that was never filled in, and the negated
  // comparisons also reject NaN.
  if (!ComputeArc(points, true, arc) || !(arc.radius > kTiny) || !(arc.a1 < arc.a2)) return;
  Curve curve;
  ArcCurveOf(arc.centre, arc.radius, arc.a1, arc.a2, curve);
  shape.SetFromCurve(kIdentityMatrix, curve, false, kFacingUp);
  EvaluateFlat(shape);
}

Object* AddCadArcTool::BuildObject(const OutlineSetupPoints& setup) {
  Arc arc;
  // The clicked points, turning the way the last preview left it; a start
  // on the centre or three points in a line make nothing.
  if (!ComputeArc(setup.points, false, arc)) return nullptr;
  Curve curve;
  ArcCurveOf(arc.centre, arc.radius, arc.a1, arc.a2, curve);
  // The open flag keeps the finished arc a line instead of joining its ends.
  return NewCadShapeFromCurve(curve, false, CadArcList());
}

// Pie.

AddCadPieTool::AddCadPieTool(int id, uint32_t serial)
    : ArcDragTool(id, serial, kCadPieRow, kClassCadPie) {}

// Gives an open line for two points and, for three, the arc followed by its centre. The output is
// emptied first, so a failure before the arc is made leaves no curve from an earlier call.
bool AddCadPieTool::ComputePie(const std::vector<Point3>& points, bool preview, Curve& out) {
  out = Curve();
  centreMode_ = ReadCentreMode();
  if (points.size() < 2) return false;
  if (points.size() == 2) {
    // Both handles sit on the point itself, which makes the segment straight.
    const CurvePoint ends[2] = {CurvePoint(points[0], points[0], points[0], kPointLine),
                                CurvePoint(points[1], points[1], points[1], kPointLine)};
    out.SetFromRecords(ends, 2, false, kFacingLeave);
    out.RenumberFrom(kFirstCurvePointId);
    return true;
  }
  Arc arc;
  if (!ComputeArc(points, preview, arc)) return false;
  ArcCurveOf(arc.centre, arc.radius, arc.a1, arc.a2, out);
  // front() and back() below need at least one point.
  if (out.points.empty()) return false;
  // Straight joins from the centre to the arc's ends.
  out.points.front().inHandle = out.points.front().position;
  out.points.back().outHandle = out.points.back().position;
  // Appended last, the centre follows the arc's end, and closing the curve leads from it back to
  // the arc's start.
  CurvePoint centre(arc.centre, arc.centre, arc.centre, kPointLine);
  out.AppendPoint(centre);
  // The arc's points were numbered before the centre was added; numbering again takes it into the
  // same run.
  out.RenumberFrom(kFirstCurvePointId);
  return true;
}

void AddCadPieTool::BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                                      const std::vector<int>&) {
  ResetPreview();
  Curve curve;
  if (!ComputePie(points, true, curve) || curve.Count() < 2) return;
  // The two-point guide line has to stay open; anything longer is a pie and is closed.
  shape.SetFromCurve(kIdentityMatrix, curve, curve.Count() > 2, kFacingUp);
  EvaluateFlat(shape);
}

Object* AddCadPieTool::BuildObject(const OutlineSetupPoints& setup) {
  // ComputePie succeeds for two points with the bare guide line, so the count must be tested here
  // to keep that from becoming an object.
  if (setup.points.size() < 3) return nullptr;
  Curve curve;
  if (!ComputePie(setup.points, false, curve) || curve.Count() < 2) return nullptr;
  return NewCadShapeFromCurve(curve, true, CadPieList());
}

// ---- Creators.

void AppendCadCircleToolCreators(std::vector<ControlCreator*>& out) {
  // As statics the four creators outlast this call, which the bare pointers in the list depend on.
  // They are appended in the order written below.
  static CreatorAddCadCircleTool circle;
  static CreatorAddCadEllipseTool ellipse;
  static CreatorAddCadArcTool arc;
  static CreatorAddCadPieTool pie;
  for (ControlCreator* creator : std::initializer_list<ControlCreator*>{&circle, &ellipse, &arc, &pie}) {
    out.push_back(creator);
  }
}
