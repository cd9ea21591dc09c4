/*
 * Turns two points into a cylinder through one circle calculation that the preview, the ruler
 * marks and the finished object share. ComputeCircle reads the mode from the options and keeps
 * mode, centre and radius in the tool; the ruler marks and BuildObject call it first and then use
 * what it kept. The circle is worked out in plan, and the preview and dimension line are then
 * drawn at the surface height under the first point.
 */
#include "tools/addcylindertool.h"

#include <cmath>

#include "app/app.h"
#include "app/settings.h"
#include "core/cylinder.h"
#include "core/proprecord.h"
#include "core/scenequeries.h"
#include "geometry/arccurves.h"
#include "geometry/curve.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "render/rendercontext.h"
#include "tools/placement.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The blend kind of the tools' overlay lines.
constexpr int kLineKind = 64;
// Below this the circle has no radius.
constexpr float kNoRadius = 0.00001f;

PropRecordList& CylinderList() { return Cylinder::ClassPropList(); }

// Command 1560 "Cylinder", the cylinder cursor; the options are the
// cylinder panel over the cylinder type's list (help topic 703); the
// clicks fall on raised surfaces too (decks, stairs, pools); new points are
// Spline points; made at the second click.
constexpr uint32_t kPickRaised = 0x40000;
constexpr int kSplinePoint = 1;
constexpr int kListHelpTopic = 703;
const OutlineToolRow kCylinderRow = {
    kClassAddCylinderTool, 1560, 75, kClassCylinder, &CylinderList,
    &CylinderList, kClassCylinder, kListHelpTopic, kPickRaised, OutlinePreview::kOwn,
    nullptr, kSplinePoint, 2, OutlineSetup::kOwn, false, true};

// Heights are left out: (0, 2, 0) to (3, 9, 4) gives 5.
float PlanDistance(const Point3& a, const Point3& b) {
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The raised surface straight below the point (terrain, paving and what
// one can stand on).
float SurfaceHeightUnder(const Point3& point) { return GetSurfaceHeight(point, kSurfaceWalkable); }

// Without settings the dimensions count as off.
bool AutoDimOn() {
  const Settings* settings = GetSettings();
  return settings && settings->autoDim;
}

void DrawMarker(RenderContext& context, const Point3& point) {
  App* app = App::Get();
  Texture* picture =
      app ? app->Resources().GetInterfaceTexture(AppResources::kTexCtrlPoint) : nullptr;
  if (picture == nullptr) return;
  const float half = AddShapeTool::kMarkerSize * 0.5f;
  context.DrawBillboard(point, picture, half, half, kRenderKindScreenQuad, kWhite, 0.0f, true);
}

// -1 where the offset is negative, else 1.
float SideOf(float offset) { return offset < 0.0f ? -1.0f : 1.0f; }

}  // namespace

AddCylinderTool::AddCylinderTool(int id, uint32_t serial) : OutlineTool(id, serial, kCylinderRow) {}

bool AddCylinderTool::ComputeCircle(const std::vector<Point3>& points, BoundingBox& square) {
  if (points.size() < 2) return false;
  // Read again at each call, so a change of the option between clicks counts from the next call
  // on.
  centreMode_ = !CylinderList().GetBool(Cylinder::kPropTwoCorners, false);
  const Point3& first = points[0];
  const Point3& second = points[1];
  Point3 centre = first;
  if (!centreMode_) centre = (first + second) * 0.5f;
  centre.y = 0.0f;
  centre_ = centre;
  // Measured from the centre just chosen. With points (0, 0) and (6, 8) in x and z, centre mode
  // gives radius 10 about (0, 0); two-corner mode gives radius 5 about (3, 4), and a square from
  // (-2, -1) to (8, 9).
  radius_ = PlanDistance(centre, second);
  square = BoundingBox(Point3(centre.x - radius_, 0.0f, centre.z - radius_),
                       Point3(centre.x + radius_, 0.0f, centre.z + radius_));
  return true;
}

void AddCylinderTool::BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                                        const std::vector<int>&) {
  BoundingBox square;
  // With a single point the shape is left untouched; past this line the first point surely exists.
  if (!ComputeCircle(points, square)) return;
  Curve curve;
  MakeEllipseCurve(square, curve.points);
  curve.closed = true;
  shape.SetFromCurve(kIdentityMatrix, curve, true, kFacingUp);
  shape.UpdateOutline(kSurfaceOwnHeight, SurfaceHeightUnder(points.front()), kFarValue, false,
                      kFarValue);
}

void AddCylinderTool::DrawPoints(RenderContext* context, Shape&,
                                 const std::vector<Point3>& points) {
  if (context == nullptr || points.empty()) return;
  if (points.size() >= 2 && AutoDimOn()) {
    const float height = SurfaceHeightUnder(points.front());
    Point3 ends[2] = {points[0], points[1]};
    // Both ends are copies brought to one height, so the line is level and as long as the plan
    // distance: the radius in centre mode, the diameter in two-corner mode.
    for (Point3& end : ends) end.y = height;
    Shape dimension(0);
    dimension.SetFromPoints(kIdentityMatrix, {ends[0], ends[1]},
                            std::vector<int32_t>(2, kPointLine), false);
    dimension.UpdateOutline(kSurfaceOwnHeight, height, kFarValue, false, kFarValue);
    dimension.DrawAutoDims(*context, 1.0f, false);
    const Settings* settings = GetSettings();
    context->DrawLines(ends, 2, settings ? settings->GetAutoDimColor() : kWhite, kLineKind);
  }
  for (const Point3& point : points) DrawMarker(*context, point);
}

void AddCylinderTool::UpdateRulerMarks() {
  std::vector<Point3> points = points_;
  points.push_back(current_);
  BoundingBox square;
  // The cursor stands in for the second click. Before the first click the circle is not computed,
  // so the radius of an earlier one is cleared here.
  if (points_.empty() || !ComputeCircle(points, square)) radius_ = 0.0f;
  // Written as a negated test so that a radius that is not a number also shows no marks.
  if (!(radius_ > kNoRadius)) {
    ShowToolRulerMarks(nullptr, current_);
    return;
  }
  const Point3 start = centreMode_ ? points_.front() : centre_;
  // The cursor only picks the quadrant; the length comes from the radius. From (0, 0) with the
  // cursor at (3, -4) the radius is 5 and the end is (5, -5) in centre mode.
  const Point3 end = start + Point3(SideOf(current_.x - start.x) * radius_, 0.0f,
                                    SideOf(current_.z - start.z) * radius_);
  ShowToolRulerMarks(&start, end);
}

Object* AddCylinderTool::BuildObject(const OutlineSetupPoints& setup) {
  BoundingBox square;
  // Computed again from the final points, because the kept centre and radius may still belong to
  // the last cursor position.
  if (!ComputeCircle(setup.points, square)) return nullptr;
  auto* cylinder = CreateObjectOf<Cylinder>(kClassCylinder);
  if (cylinder == nullptr) return nullptr;
  cylinder->SetupAt(centre_, radius_);
  return cylinder;
}

void AppendCylinderToolCreators(std::vector<ControlCreator*>& out) {
  // Static, so the pointer handed to the list stays valid after the return; the list must not
  // delete it.
  static CreatorAddCylinderTool cylinder;
  out.push_back(&cylinder);
}
