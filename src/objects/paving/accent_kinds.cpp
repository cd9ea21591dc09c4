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
#include "geometry/offsetter.h"
#include "geometry/polyline.h"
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

Vertex MakeVertex(const Point3& p, float u, float v) {
  return Vertex{p.x, p.y, p.z, 0.0f, 1.0f, 0.0f, u, v};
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
  std::vector<Point3> first = outline_->outline.points;
  // A closed path's repeated end point is not a corner of its own.
  if (closed && first.size() > 1 && first.front() == first.back()) first.pop_back();
  for (Point3& p : first) p.y = elevation;
  if (switchSides_) std::reverse(first.begin(), first.end());

  // The band's second edge: the path moved sideways by the width. A closed
  // path facing up gets its band outside.
  std::vector<Point3> second;
  if (first.size() >= 2) {
    PolylineOffsetter offsetter(32.0);
    offsetter.Compute(first, width_, closed, 0.1f);
    offsetter.GetPoints(second);
    for (Point3& p : second) p.y = elevation;
  }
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
    // The texture runs along the path: u by the distance along it, v across
    // the band, both in 36-inch repeats.
    const size_t count = std::min(first.size(), second.size());
    const size_t segments = closed ? count : (count > 0 ? count - 1 : 0);
    float along = 0.0f;
    const float across = width_ / kTextureTile;
    for (size_t i = 0; i < segments && count >= 2; ++i) {
      const size_t j = (i + 1) % count;
      const float length = (first[j] - first[i]).Length() / kTextureTile;
      const Vertex a = MakeVertex(first[i], along, 0.0f);
      const Vertex b = MakeVertex(first[j], along + length, 0.0f);
      const Vertex c = MakeVertex(second[j], along + length, across);
      const Vertex d = MakeVertex(second[i], along, across);
      along += length;
      for (VertexPolygon triangle : {VertexPolygon{a, b, c}, VertexPolygon{a, c, d}}) {
        const std::vector<Point3> corners = {Point3(triangle[0].x, 0.0f, triangle[0].z),
                                             Point3(triangle[1].x, 0.0f, triangle[1].z),
                                             Point3(triangle[2].x, 0.0f, triangle[2].z)};
        const Point3 edge1 = corners[1] - corners[0];
        const Point3 edge2 = corners[2] - corners[0];
        // Degenerate pieces (a retired offset point) add nothing.
        if (std::fabs(edge1.x * edge2.z - edge1.z * edge2.x) < 1e-6f) continue;
        if (!IsPolygonFacingUp(corners)) std::swap(triangle[1], triangle[2]);
        fill.polygons.push_back(std::move(triangle));
      }
    }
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
