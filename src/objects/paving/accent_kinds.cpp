// The two kinds of accent: the shape (a filled closed outline with holes)
// and the strip (a band along a path). Each builds its boundary loops and
// its surface polygons; the rest is the accent's.

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/polyline.h"
#include "geometry/profilesweeper.h"
#include "objects/paving/accent.h"

namespace {

const Point3 kUp(0.0f, 1.0f, 0.0f);

void FaceUp(std::vector<Point3>& points, bool up) {
  if (points.size() >= 3 && IsPolygonFacingUp(points) != up)
    std::reverse(points.begin(), points.end());
}

// The loops triangulated as one polygon: the first loop the outer boundary
// (facing up), every other a hole (facing down).
VertexPolygonList TriangulateLoops(const std::vector<Polyline>& loops, const Matrix4& texture) {
  std::vector<std::vector<Point3>> contours;
  for (size_t i = 0; i < loops.size(); ++i) {
    std::vector<Point3> points = loops[i].points;
    if (points.size() < 3) continue;
    FaceUp(points, contours.empty());
    contours.push_back(std::move(points));
  }
  if (contours.empty()) return {};
  MeshBuilder builder(true);
  builder.AddPolygon(contours.data(), static_cast<int>(contours.size()), kUp, texture);
  return BuilderTriangles(builder);
}

Polyline MakeLoop(std::vector<Point3> points, float height) {
  for (Point3& p : points) p.y = height;
  Polyline loop;
  loop.SetPoints(points, true, nullptr);
  return loop;
}

// Sweep kinds: the two edges only, or the edges and a flat band.
constexpr uint32_t kSweepLinesOnly = 0;
constexpr uint32_t kSweepFlat = 1;
constexpr float kNoLengthLimit = 9999999.0f;

// One corner byte per outline point: the corner type of the control point
// the point falls on (0 read as a mitre), 0 for the points in between.
std::vector<uint8_t> CornerBytes(const Shape& shape, const Polyline& outline) {
  std::vector<uint8_t> corners(outline.points.size(), 0);
  if (outline.attributes.size() != outline.points.size()) return corners;
  for (size_t i = 0; i < corners.size(); ++i) {
    const CurveSampleInfo& sample = outline.attributes[i];
    if (sample.tag == -1 || sample.t != 0.0f) continue;
    const int kind = static_cast<int>(shape.GetPointParam(AccentStrip::kParamCorner, sample, false));
    corners[i] = static_cast<uint8_t>(
        std::clamp(kind == 0 ? static_cast<int>(AccentStrip::kCornerMiter) : kind,
                   static_cast<int>(AccentStrip::kCornerMiter),
                   static_cast<int>(AccentStrip::kCornerSquareRight)));
  }
  return corners;
}

// The builder's triangles, each turned to face up (the band lies flat).
VertexPolygonList UpFacingTriangles(const MeshBuilder& builder) {
  VertexPolygonList triangles = BuilderTriangles(builder);
  VertexPolygonList out;
  out.reserve(triangles.size());
  for (VertexPolygon& triangle : triangles) {
    if (triangle.size() != 3) continue;
    const float cross = (triangle[1].x - triangle[0].x) * (triangle[2].z - triangle[0].z) -
                        (triangle[1].z - triangle[0].z) * (triangle[2].x - triangle[0].x);
    // Degenerate pieces add nothing.
    if (std::fabs(cross) < 1e-6f) continue;
    const std::vector<Point3> corners = {Point3(triangle[0].x, 0.0f, triangle[0].z),
                                         Point3(triangle[1].x, 0.0f, triangle[1].z),
                                         Point3(triangle[2].x, 0.0f, triangle[2].z)};
    if (!IsPolygonFacingUp(corners)) std::swap(triangle[1], triangle[2]);
    out.push_back(std::move(triangle));
  }
  return out;
}

}  // namespace

// ---- AccentShape.

AccentShape::AccentShape(int id, uint32_t serial) : AccentObject(id, serial) {
  outline_->SetMultiCurve(true);
  GetMaterial().Init(kPropMaterial, QString::fromLatin1(kDefaultShapeTexture),
                     QString::fromLatin1(kTextureFolders), QStringLiteral("Material"),
                     QString::fromLatin1(kMaterialCategory), kClassAccentShape, kMaterialOptions);
}

void AccentShape::InitFromPoints(const std::vector<Point3>& points,
                                 const std::vector<int32_t>& kinds) {
  outline_->SetMultiCurve(true);
  outline_->SetFromPoints(Matrix4(), points, kinds, true);
  TakeDefaults(ClassPropList(), true);
  AssignRenderPriority();
  BuildMesh();
}

void AccentShape::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  outline_->SetMultiCurve(true);
  outline_->SetClosed(true, false);
  if (defaults) {
    TakeDefaults(*defaults, true);
    AssignRenderPriority();
  }
  BuildMesh();
}

void AccentShape::BuildMesh() {
  SetCrossesItself(false);
  EvaluateOutline();
  const Polyline& outline = outline_->outline;
  std::vector<Point3> all = outline.points;
  FaceUp(all, true);
  const Point3 origin = all.empty() ? Point3(0.0f, 0.0f, 0.0f) : all.front();

  // One loop per curve: the bridges between curves belong to none.
  std::vector<std::vector<Point3>> parts;
  const bool tagged = outline.attributes.size() == outline.points.size();
  for (size_t i = 0; i < outline.points.size(); ++i) {
    size_t curve = 0;
    if (tagged) {
      const int32_t tag = outline.attributes[i].tag;
      if (tag == -1) continue;
      curve = static_cast<size_t>((tag >> 16) & 0x7FF);
    }
    if (parts.size() <= curve) parts.resize(curve + 1);
    parts[curve].push_back(outline.points[i]);
  }
  std::vector<Polyline> loops;
  bool crosses = false;
  for (std::vector<Point3>& part : parts) {
    if (part.empty()) continue;
    FaceUp(part, true);
    if (PolylineSelfIntersects(part, true)) crosses = true;
    loops.push_back(MakeLoop(std::move(part), GetElevation()));
  }
  SetLoops(std::move(loops));
  SetCrossesItself(crosses);
  if (!ResetForBuild()) {
    FinishBuild();
    return;
  }
  Matrix4 texture;
  MakePlanTextureMatrix(texture, origin, Point2(kTextureTile, kTextureTile), 0.0f);
  SetTextureMatrix(texture);
  // The loops are triangulated as separate contours (outer boundary and
  // holes), so that holes stay holes whatever order the curves were drawn.
  AccentSurfaceList surfaces;
  AccentSurface fill;
  fill.polygons = TriangulateLoops(GetLoops(), texture);
  if (!fill.polygons.empty()) surfaces.push_back(std::move(fill));
  SetSurfaces(std::move(surfaces));
  if (GetAddBorder()) BuildBorder();
  FinishBuild();
}

// ---- AccentStrip.

AccentStrip::AccentStrip(int id, uint32_t serial) : AccentObject(id, serial) {
  outline_->SetMultiCurve(false);
}

bool AccentStrip::IsClosed() const {
  return !outline_->curves.empty() && outline_->curves[0]->closed;
}

float AccentStrip::GetBorderInset() const {
  return std::min(GetBorderWidth(), kMaxBorderShare * width_);
}

void AccentStrip::InitFromPoints(const std::vector<Point3>& points,
                                 const std::vector<int32_t>& kinds, bool closed) {
  outline_->SetMultiCurve(false);
  outline_->SetFromPoints(Matrix4(), points, kinds, closed);
  outline_->SetPointParam(kParamCorner, static_cast<float>(kCornerMiter), true);
  const PropRecordList& defaults = ClassPropList();
  TakeDefaults(defaults, false);
  width_ = defaults.GetFloat(kPropWidth, 0.0f);
  switchSides_ = defaults.GetBool(kPropSwitchSides, false);
  followContour_ = defaults.GetBool(kPropFollowContour, false);
  AssignRenderPriority();
  BuildMesh();
}

void AccentStrip::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  outline_->SetMultiCurve(false);
  if (classId != kClassAccentStrip)
    outline_->SetPointParam(kParamCorner, static_cast<float>(kCornerMiter), true);
  if (defaults) {
    TakeDefaults(*defaults, false);
    width_ = defaults->GetFloat(kPropWidth, 0.0f);
    switchSides_ = defaults->GetBool(kPropSwitchSides, false);
    followContour_ = defaults->GetBool(kPropFollowContour, false);
    AssignRenderPriority();
  }
  BuildMesh();
}

void AccentStrip::BakeTransform(const Matrix4& matrix) {
  // A mirrored open path keeps its band on the same side; a closed one
  // keeps it inside or outside as it was.
  if (!IsClosed()) switchSides_ = !switchSides_;
  Object::BakeTransform(matrix);
}

void AccentStrip::BuildMesh() {
  SetCrossesItself(false);
  EvaluateOutline();
  const bool closed = IsClosed();
  const float elevation = GetElevation();
  const Polyline& outline = outline_->outline;
  std::vector<Point3> path = outline.points;
  std::vector<uint8_t> corners = CornerBytes(*outline_, outline);
  // A closed path's repeated end point is not a corner of its own.
  if (closed && path.size() > 1 && path.front() == path.back()) {
    path.pop_back();
    corners.pop_back();
  }
  for (Point3& p : path) p.y = elevation;
  if (switchSides_) {
    std::reverse(path.begin(), path.end());
    std::reverse(corners.begin(), corners.end());
  }

  // The sweep keeps the path and the path moved sideways by the width as
  // the band's two edges, its corners joined as each corner type asks; it
  // lays the band's surface too when the texture follows the path (not
  // while the strip is being edited: the surface follows when the edit
  // ends).
  const bool updating = IsUpdating();
  const bool sweepSurface = !updating && followContour_;
  ProfileSweeper sweeper;
  ProfileSweepOptions options;
  options.width = width_;
  options.height = 0.0f;
  options.depth = 0.0f;
  options.closed = closed;
  options.kind = sweepSurface ? kSweepFlat : kSweepLinesOnly;
  options.side = 1.0f;
  options.variant = true;
  options.heightOffset = 0.0f;
  options.exactHeight = true;
  options.squareRunEnds = !followContour_;
  options.moveFrontCorner = true;
  sweeper.Sweep(path, std::vector<uint8_t>(path.size(), 1), corners, options);

  std::vector<Point3> first = sweeper.Front();
  std::vector<Point3> second = sweeper.Back();
  std::vector<uint8_t> edgeCorners = sweeper.CornerFlags();
  edgeCorners.resize(first.size(), 0);
  std::vector<int32_t> removed;
  SimplifyPolylineEx(first, second, closed, &removed, 0.001f, kNoLengthLimit, &edgeCorners);
  for (Point3& p : first) p.y = elevation;
  for (Point3& p : second) p.y = elevation;
  if (PolylineSelfIntersects(first, closed) || PolylineSelfIntersects(second, closed))
    SetCrossesItself(true);

  std::vector<Polyline> loops;
  if (closed) {
    if (first.size() >= 3) {
      if (!IsPolygonFacingUp(first)) {
        std::swap(first, second);
        std::reverse(first.begin(), first.end());
        std::reverse(second.begin(), second.end());
      }
      std::vector<Point3> outer = second;
      std::vector<Point3> hole = first;
      FaceUp(outer, true);
      FaceUp(hole, true);
      loops.push_back(MakeLoop(std::move(outer), elevation));
      loops.push_back(MakeLoop(std::move(hole), elevation));
    }
  } else if (!first.empty() && first.size() == second.size()) {
    std::vector<Point3> polygon = first;
    polygon.insert(polygon.end(), second.rbegin(), second.rend());
    FaceUp(polygon, true);
    loops.push_back(MakeLoop(std::move(polygon), elevation));
  }
  SetLoops(std::move(loops));
  if (!ResetForBuild()) {
    FinishBuild();
    return;
  }

  AccentSurface fill;
  if (followContour_) {
    // The sweep's band, its texture running along the path (u along it, v
    // across it, in 36-inch repeats).
    fill.polygons = UpFacingTriangles(sweeper.MainBuilder());
    SetTextureMatrix(Matrix4());
  } else {
    // A plan pattern fixed to the world origin.
    Matrix4 texture;
    MakePlanTextureMatrix(texture, Point3(0.0f, 0.0f, 0.0f), Point2(kTextureTile, kTextureTile),
                          0.0f);
    SetTextureMatrix(texture);
    fill.polygons = TriangulateLoops(GetLoops(), texture);
  }
  AccentSurfaceList surfaces;
  if (!fill.polygons.empty()) surfaces.push_back(std::move(fill));
  SetSurfaces(std::move(surfaces));
  if (GetAddBorder()) BuildBorder();
  FinishBuild();
}
