/*
 * Sweeps a profile about an axis in the ground plane and keeps that axis in step with the profile.
 * Rotate and BakeTransform change the profile and the axis angle first and then run BuildMesh,
 * which settles the profile's direction, feeds the mesh builder and gets back the ends of the
 * axis. Those ends give the position and the line drawn for a selected lathe. The turn is held
 * both in the profile and in axisAngle_, so code that changes one must change the other.
 */
#include "objects/general/lathe.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/box.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/general/outlineprimitive.h"
#include "platform/cformat.h"

namespace {

constexpr float kFullTurn = 360.0f;
// Floats near 360 lie about 0.00003 apart, so only a sweep of exactly 360 passes as a full turn.
constexpr float kSweepTolerance = 0.00001f;

void Flatten(std::vector<Point3>& points) {
  for (Point3& p : points) p.y = 0.0f;
}

}  // namespace

Lathe::Lathe(int id, uint32_t serial) : ProfileSolidOf(id, serial) {}

Lathe::~Lathe() = default;

// ---- Set-up.

void Lathe::TakeOptions(const PropRecordList& list) {
  sides_ = list.GetInt(kPropSides, 0);
  // A sweep or offset that is not finite becomes 0 here; the axis angle and the mirror flag are
  // left as they are.
  sweep_ = FiniteOr(list.GetFloat(kPropSweep, 0.0f), 0.0f);
  axisOffset_ = FiniteOr(list.GetFloat(kPropAxisOffset, 0.0f), 0.0f);
  addCaps_ = list.GetInt(kPropAddCaps, 0) > 0;
  smooth_ = list.GetInt(kPropSmooth, 0) > 0;
}

// ---- The mesh.

void Lathe::BuildMesh() {
  // The turn lives in the profile and the axis angle.
  const Shape& profile = StartBuild();

  // The curves turned: a full turn, or an open profile, turns only the
  // first curve; a partial turn of a closed profile turns its holes too.
  const bool firstClosed = IsClosed();
  const bool fullTurn = std::fabs(sweep_ - kFullTurn) < kSweepTolerance;
  // A closed profile with one hole gives two curves at a sweep of 180 but one at 360; a profile
  // without curves gives none.
  const size_t curveCount =
      (!firstClosed || fullTurn) ? std::min<size_t>(1, profile.curves.size())
                                 : profile.curves.size();
  std::vector<std::vector<Point3>> curves;
  curves.reserve(curveCount);
  for (size_t k = 0; k < curveCount; ++k) {
    // The transform is applied to a copy, so that repeated builds do not move the stored curve
    // again and again.
    Curve copy = *profile.curves[k];
    copy.Transform(profile.xform);
    Polyline line;
    line.TessellateCurve(copy, kSurfaceOwnHeight, false, kFarValue, 0, kFarValue, false);
    curves.push_back(line.points);
    Flatten(curves.back());
  }
  std::vector<Point3> points = profile.outline.points;
  Flatten(points);

  // The emptiness test also guards the front() and back() calls below.
  bool usable = !points.empty() && AllFinite(points);
  for (const std::vector<Point3>& curve : curves) usable = usable && AllFinite(curve);

  MeshBuilder builder(true);
  // Cleared before the test, so an unusable profile leaves no old axis to be drawn.
  axisLine_.clear();
  if (usable) {
    // Drawn either way round, the profile turns the same way: judged along
    // the axis, open profiles run towards smaller z and closed ones face
    // up.
    const Matrix4 alongAxis = Matrix4::RotationY(-axisAngle_);
    bool reverse = false;
    if (!firstClosed) {
      // With an axis angle of 0, a profile running from z = 0 to z = 10 is reversed and then runs
      // from 10 to 0.
      reverse = Point3::Transform(points.back(), alongAxis).z >
                Point3::Transform(points.front(), alongAxis).z;
    } else {
      // The turned copy serves the facing test alone; the builder gets the points in plan together
      // with the axis angle.
      std::vector<Point3> turned = points;
      for (Point3& p : turned) p = Point3::Transform(p, alongAxis);
      reverse = !IsPolygonFacingUp(turned);
    }
    if (reverse) {
      // The outline and its curves are reversed together, so that they keep matching directions.
      std::reverse(points.begin(), points.end());
      for (std::vector<Point3>& curve : curves) std::reverse(curve.begin(), curve.end());
    }
    // A sweep of 90 degrees becomes about 1.571 radians, or -1.571 when mirrored.
    const float sweep = sweep_ * kDegreesToRadians * (latheMirror_ ? -1.0f : 1.0f);
    builder.AddLathe(points, curves, firstClosed, sides_, sweep, axisOffset_, axisAngle_,
                     addCaps_, outlineprim::kTextureScale, smooth_, &axisLine_);
    if (axisLine_.size() == 2) {
      SetPlanPosition((axisLine_[0].x + axisLine_[1].x) * 0.5f,
                      (axisLine_[0].z + axisLine_[1].z) * 0.5f);
      for (Point3& p : axisLine_) p.y = GetSurfaceHeight(p, kSurfaceTerrain);
    }
  }
  // This also runs for an unusable profile, with a builder to which nothing was added.
  outlineprim::TakeMesh(builder, Name(), Mesh());
  Rebuild();
  UpdateIndex();
}

// ---- Placement.

void Lathe::Rotate(const Matrix4& start, const Point3& centre, const Point3&, float startAngle,
                   float angle) {
  // Built from the start matrix rather than the current transform, so repeated calls during one
  // turn do not add up. With a start angle of 30 and an angle of 15, the profile turns 15 from its
  // start while the axis angle becomes 45.
  Profile().xform = start * Matrix4::Translation(-centre.x, -centre.y, -centre.z) *
                    Matrix4::RotationY(angle) * Matrix4::Translation(centre.x, centre.y, centre.z);
  // The axis turns with the profile, so the solid turns as a whole.
  axisAngle_ = WrapAngle(startAngle + angle);
  BuildMesh();
}

void Lathe::BakeTransform(const Matrix4& matrix) {
  // The axis direction is taken from the old angle, carried through the matrix and read back as an
  // angle.
  const Point3 axis = TransformNormal(Point3::Transform(Point3(0.0f, 0.0f, 1.0f),
                                                        Matrix4::RotationY(axisAngle_)),
                                      matrix);
  const float angle = AngleInGroundPlanePlus90(axis);
  // A direction that yields no finite angle leaves the axis as it was.
  if (std::isfinite(angle)) axisAngle_ = angle;
  Profile().TransformCurves(matrix);
  // Each call flips the sweep, so the matrix must be a mirroring one; a second call restores the
  // direction.
  latheMirror_ = !latheMirror_;
  BuildMesh();
}

void Lathe::DrawPlanOutline(RenderContext& context) {
  if (IsSelected() && axisLine_.size() >= 2) {
    Polyline axis;
    axis.SetPoints(axisLine_, false, nullptr);
    axis.DrawPlanOutline(context, 0, -1);
  }
  Object::DrawPlanOutline(context);
}

// ---- Properties.

const PropTable<Lathe>& Lathe::Props() {
  using Row = PropRow<Lathe>;
  static const PropTable<Lathe> table(
      // The mesh builder keeps the number of sides within what it can turn.
      {Row::Field(kPropSides, "NumSides", &Lathe::sides_, kDefaultSides)
           .Limits(PropShown(2.0f, 30.0f))
           .Panel(PropPanel::Number("Sides").AsNumber())
           .Changed(RebuildMesh),
       Row::Field(kPropSweep, "SweepAngle", &Lathe::sweep_, kDefaultSweep)
           .Limits(PropFinite(5.0f, 360.0f))
           .Panel(PropPanel::Number("Sweep angle", ValueKind::Angle))
           .Changed(RebuildMesh),
       Row::Field(kPropAxisOffset, "AxisOffset", &Lathe::axisOffset_, kDefaultAxisOffset)
           .Limits(PropFinite(1.0f, 600.0f))
           .Panel(PropPanel::Number("Axis offset", ValueKind::Length))
           .Changed(RebuildMesh),
       // Set by turning the lathe.
       Row::Field(kPropFileOnly, "AxisAngle", &Lathe::axisAngle_).Limits(PropFinite(0.0f, 0.0f)),
       SmoothRow(kPropSmooth), CapsRow(kPropAddCaps),
       // Set by mirroring the lathe.
       Row::Field(kPropFileOnly, "Mirror", &Lathe::latheMirror_).Missing(PropMissing::kZero)},
      {.order = {"NumSides", "SweepAngle", "AxisOffset", "AxisAngle", "AddCaps", "Smooth",
                 "Mirror"}},
      Parsers());
  return table;
}

void Lathe::AddSolidRecords(PropRecordList& list) {
  // The two ranges follow the order of the table's rows, not the ids: smoothing (21) stands before
  // caps (20). Moving a row can therefore change what the panel shows.
  Props().AddRecords(*this, list, kPropSides, kPropAxisOffset);
  AddClosedRecord(list);
  Props().AddRecords(*this, list, kPropSmooth, kPropAddCaps);
}

// ---- The creator.

ControlCreator* GetCreatorLathe() {
  static CreatorLathe creator;
  return &creator;
}
