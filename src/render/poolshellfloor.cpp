// The pool's floor (level, or following the depth curve), the solid slab
// under it that trims the interior walls, and the pool's measurements:
// floor area, water volume and the perimeter of the water's edge.

#include <algorithm>
#include <cmath>
#include <functional>

#include "geometry/curve.h"
#include "geometry/meshstorage.h"
#include "geometry/planoutline.h"
#include "geometry/polygonboolean.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/poolshell.h"

namespace {

constexpr float kTile = 1.0f / 36.0f;
// The floor reaches this far beyond the outline before the shell trims it,
// and the slab under it reaches this far below the pool.
constexpr float kFloorMargin = 12.0f;
// Depth points closer than this along the pool's axis are one point.
constexpr float kMinimumSpacing = 0.1f;
// Depth points within this of each other in level make a level floor.
constexpr float kLevelTolerance = 1.0f;
// The volume is summed on a grid of this cell size (inches); very large
// pools use coarser cells so that the grid stays within kMaximumCells, and
// very long narrow ones so that no side has more than kMaximumCellsPerSide.
constexpr float kVolumeCell = 1.0f;
constexpr double kMaximumCells = 16.0e6;
constexpr float kMaximumCellsPerSide = 1.0e6f;
// Outline points this close are one point.
constexpr float kRepeatedPoint = 0.01f;

Point3 PositionOf(const Vertex& v) { return {v.x, v.y, v.z}; }

Point3 FaceNormal(const Vertex& a, const Vertex& b, const Vertex& c) {
  Point3 n;
  TriangleNormal(n, PositionOf(a), PositionOf(b), PositionOf(c));
  return n;
}

// The polygon's corners in the order whose face normal points along
// `facing`, every corner given the polygon's normal when `flat`.
std::vector<Vertex> Facing(std::vector<Vertex> polygon, const Point3& facing, bool flat) {
  if (FaceNormal(polygon[0], polygon[1], polygon[2]).Dot(facing) < 0.0f) {
    std::reverse(polygon.begin(), polygon.end());
  }
  if (flat) {
    for (Vertex& v : polygon) {
      v.nx = facing.x;
      v.ny = facing.y;
      v.nz = facing.z;
    }
  }
  return polygon;
}

Vertex MakeVertex(const Point3& p, const Point3& n, const Matrix4& texture) {
  const Point3 uv = Point3::Transform(p, texture);
  return Vertex{p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y};
}

// Adds what every solid keeps of the polygon.
void AddKeptPieces(MeshBuilder& builder, const std::vector<Vertex>& polygon,
                   const std::vector<const PolygonSolid*>& solids) {
  std::vector<std::vector<Vertex>> pieces = {polygon};
  for (const PolygonSolid* solid : solids) {
    std::vector<std::vector<Vertex>> kept;
    for (const std::vector<Vertex>& piece : pieces) {
      solid->Classify(piece, kept, nullptr, -1);
    }
    pieces = std::move(kept);
  }
  for (const std::vector<Vertex>& piece : pieces) builder.AddTriangleFan(piece);
}

// Calls fn for every triangle of the mesh (positions).
void ForEachTriangle(const Mesh& mesh,
                     const std::function<void(const Vertex&, const Vertex&, const Vertex&)>& fn) {
  if (!mesh.Vertices() || !mesh.Indices()) return;
  const std::vector<Vertex>& vertices = mesh.Vertices()->Items();
  const std::vector<uint16_t>& indices = mesh.Indices()->Items();
  const size_t count = std::min<size_t>(indices.size(), static_cast<size_t>(mesh.IndexCount()));
  for (size_t t = 0; t + 2 < count; t += 3) {
    const uint16_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
    if (i0 >= vertices.size() || i1 >= vertices.size() || i2 >= vertices.size()) continue;
    fn(vertices[i0], vertices[i1], vertices[i2]);
  }
}

// The highest surface over each point of a plan grid, from the triangles
// of meshes within a height range; the height of a vertical ray's first
// hit coming down from above.
class HeightGrid {
 public:
  HeightGrid(float x0, float z0, float cell, int columns, int rows, float low, float high)
      : x0_(x0), z0_(z0), cell_(cell), columns_(columns), rows_(rows), low_(low), high_(high),
        heights_(static_cast<size_t>(columns) * static_cast<size_t>(rows), kNone) {}

  static constexpr float kNone = -9999999.0f;

  void AddMesh(const Mesh& mesh) {
    ForEachTriangle(mesh, [this](const Vertex& a, const Vertex& b, const Vertex& c) {
      AddTriangle(PositionOf(a), PositionOf(b), PositionOf(c));
    });
  }

  float At(int column, int row) const {
    return heights_[static_cast<size_t>(row) * static_cast<size_t>(columns_) +
                    static_cast<size_t>(column)];
  }

 private:
  void AddTriangle(const Point3& a, const Point3& b, const Point3& c) {
    // Plan barycentric coordinates; a face seen edge-on from above has no
    // plan area and is never the first hit.
    const float area = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
    if (std::fabs(area) < 1e-8f) return;
    const float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    const float minZ = std::min({a.z, b.z, c.z}), maxZ = std::max({a.z, b.z, c.z});
    const int c0 = std::max(0, static_cast<int>(std::ceil((minX - x0_) / cell_ - 1e-4f)));
    const int c1 = std::min(columns_ - 1, static_cast<int>(std::floor((maxX - x0_) / cell_ + 1e-4f)));
    const int r0 = std::max(0, static_cast<int>(std::ceil((minZ - z0_) / cell_ - 1e-4f)));
    const int r1 = std::min(rows_ - 1, static_cast<int>(std::floor((maxZ - z0_) / cell_ + 1e-4f)));
    constexpr float kEdge = -1e-5f;
    for (int row = r0; row <= r1; ++row) {
      const float z = z0_ + static_cast<float>(row) * cell_;
      for (int column = c0; column <= c1; ++column) {
        const float x = x0_ + static_cast<float>(column) * cell_;
        const float wb = ((x - a.x) * (c.z - a.z) - (c.x - a.x) * (z - a.z)) / area;
        const float wc = ((b.x - a.x) * (z - a.z) - (x - a.x) * (b.z - a.z)) / area;
        const float wa = 1.0f - wb - wc;
        if (wa < kEdge || wb < kEdge || wc < kEdge) continue;
        const float y = wa * a.y + wb * b.y + wc * c.y;
        if (y < low_ || y > high_) continue;
        float& slot = heights_[static_cast<size_t>(row) * static_cast<size_t>(columns_) +
                               static_cast<size_t>(column)];
        slot = std::max(slot, y);
      }
    }
  }

  float x0_, z0_, cell_;
  int columns_, rows_;
  float low_, high_;
  std::vector<float> heights_;
};

std::unique_ptr<Curve> LineCurve(const std::vector<Point3>& points, float height) {
  // The outlines repeat a point where the wall turns round a corner; the
  // boolean wants every segment to have length.
  auto curve = std::make_unique<Curve>();
  for (const Point3& p : points) {
    const Point3 at(p.x, height, p.z);
    if (!curve->points.empty() && curve->points.back().position.IsNear(at, kRepeatedPoint)) continue;
    curve->AppendPoint(CurvePoint(at, at, at, kPointLine));
  }
  while (curve->points.size() > 1 &&
         curve->points.back().position.IsNear(curve->points.front().position, kRepeatedPoint)) {
    curve->points.pop_back();
  }
  curve->closed = true;
  return curve;
}

}  // namespace

std::unique_ptr<Mesh> PoolShellBuilder::BuildPoolFloor(
    std::vector<Mesh*>& floor, const std::vector<const PlanOutline*>* cutSolids,
    const std::vector<Point3>& innerOutline) {
  // What trims the floor: the later pools' cut solids, then this pool's
  // shell.
  std::vector<const PlanOutline*> prisms;
  if (cutSolids) prisms = *cutSolids;
  if (pool) prisms.push_back(pool->GetShellSolid());
  std::vector<std::unique_ptr<PlanPrismSolid>> holders;
  std::vector<const PolygonSolid*> solids;
  for (const PlanOutline* prism : prisms) {
    if (!prism) continue;
    holders.push_back(std::make_unique<PlanPrismSolid>(*prism));
    solids.push_back(holders.back().get());
  }

  std::vector<Point3> depth = depthProfile;
  for (Point3& p : depth) p.y = std::min(p.y, topLevel);
  Matrix4 texture;
  MakeDirectionalTextureMatrix(texture, Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), kTile);
  const BoundingBox bounds = pool ? pool->ShellBounds() : BoundingBox();
  const RenderMaterial& interior = materials[kInteriorRole];
  const Point3 up(0.0f, 1.0f, 0.0f);

  if (!cutSolids && !depth.empty() && std::fabs(depthMin - depthMax) < kLevelTolerance) {
    // A level floor: one quad over the pool's bounds and the margin.
    const float y = depthMin;
    const float x0 = bounds.min.x - kFloorMargin, x1 = bounds.max.x + kFloorMargin;
    const float z0 = bounds.min.z - kFloorMargin, z1 = bounds.max.z + kFloorMargin;
    const std::vector<Vertex> quad =
        Facing({MakeVertex(Point3(x0, y, z0), up, texture), MakeVertex(Point3(x1, y, z0), up, texture),
                MakeVertex(Point3(x1, y, z1), up, texture), MakeVertex(Point3(x0, y, z1), up, texture)},
               up, true);
    MeshBuilder builder(true);
    builder.AddTriangleFan(quad);
    builder.MakeMeshesClipped(floor, interior, solids, true, -1);
    return nullptr;
  }
  if (depth.empty() || innerOutline.size() < 3) return nullptr;

  // The depth curve in its own frame: s along the line from the first to
  // the last depth point, t across it, y the level.
  Point3 along = depth.back() - depth.front();
  along.y = 0.0f;
  if (along.Normalize() <= kSmallLength) along = Point3(1.0f, 0.0f, 0.0f);
  const Point3 across(-along.z, 0.0f, along.x);
  const Point3 origin(depth.front().x, 0.0f, depth.front().z);
  auto alongOf = [&](const Point3& p) { return (p - origin).Dot(along); };
  auto acrossOf = [&](const Point3& p) { return (p - origin).Dot(across); };

  float sMin = kFarValue, sMax = -kFarValue, tMin = kFarValue, tMax = -kFarValue;
  for (const Point3& p : innerOutline) {
    sMin = std::min(sMin, alongOf(p));
    sMax = std::max(sMax, alongOf(p));
    tMin = std::min(tMin, acrossOf(p));
    tMax = std::max(tMax, acrossOf(p));
  }
  sMin -= kFloorMargin;
  sMax += kFloorMargin;
  tMin -= kFloorMargin;
  tMax += kFloorMargin;

  struct CurvePoint2 {
    float s;
    float y;
  };
  std::vector<CurvePoint2> curve;
  for (const Point3& p : depth) curve.push_back({alongOf(p), p.y});
  if (sMin < curve.front().s) curve.insert(curve.begin(), {sMin, curve.front().y});
  if (sMax > curve.back().s) curve.push_back({sMax, curve.back().y});

  // Clipped to the extent, the points kept apart along the axis.
  std::vector<CurvePoint2> clipped;
  auto keep = [&](const CurvePoint2& p) {
    if (clipped.empty() || std::fabs(p.s - clipped.back().s) >= kMinimumSpacing) {
      clipped.push_back(p);
    }
  };
  auto inside = [&](float s) { return s >= sMin && s <= sMax; };
  for (size_t k = 0; k < curve.size(); ++k) {
    const CurvePoint2& p = curve[k];
    if (k > 0) {
      const CurvePoint2& q = curve[k - 1];
      for (float limit : {sMin, sMax}) {
        if ((q.s < limit && p.s > limit) || (q.s > limit && p.s < limit)) {
          const float f = (limit - q.s) / (p.s - q.s);
          keep({limit, q.y + (p.y - q.y) * f});
        }
      }
    }
    if (inside(p.s)) keep(p);
  }
  if (clipped.size() < 2) return nullptr;

  // The floor's normals: the mean of the neighbouring segments' normals.
  const size_t count = clipped.size();
  std::vector<Point3> normals(count);
  for (size_t k = 0; k + 1 < count; ++k) {
    const float ds = clipped[k + 1].s - clipped[k].s;
    const float dy = clipped[k + 1].y - clipped[k].y;
    Point3 n = along * (-dy) + up * ds;
    if (n.y < 0.0f) n = n.Negate();
    n.Normalize();
    normals[k] = normals[k] + n;
    normals[k + 1] = normals[k + 1] + n;
  }
  for (Point3& n : normals) {
    if (n.Length() > kSmallLength) n.Normalize();
  }

  auto position = [&](size_t k, float t, float y) {
    Point3 p = origin + along * clipped[k].s + across * t;
    p.y = y;
    return p;
  };
  MeshBuilder builder(true);
  for (size_t k = 0; k + 1 < count; ++k) {
    std::vector<Vertex> quad = {
        MakeVertex(position(k, tMin, clipped[k].y), normals[k], texture),
        MakeVertex(position(k + 1, tMin, clipped[k + 1].y), normals[k + 1], texture),
        MakeVertex(position(k + 1, tMax, clipped[k + 1].y), normals[k + 1], texture),
        MakeVertex(position(k, tMax, clipped[k].y), normals[k], texture)};
    AddKeptPieces(builder, Facing(std::move(quad), up, false), solids);
  }
  if (builder.TriangleCount() > 0) builder.MakeMeshes(floor, interior, true);
  if (!cutSolids) return nullptr;

  // The slab under the floor, down to below the pool: closed, its faces
  // turned outward.
  const float bottom = bounds.min.y - kFloorMargin;
  MeshBuilder slab(true);
  auto face = [&](std::vector<Point3> corners, const Point3& outward) {
    std::vector<Vertex> polygon;
    for (const Point3& p : corners) polygon.push_back(MakeVertex(p, outward, texture));
    const Point3 n = FaceNormal(polygon[0], polygon[1], polygon[2]);
    slab.AddTriangleFan(Facing(std::move(polygon), n.Dot(outward) < 0.0f ? n.Negate() : n, true));
  };
  for (size_t k = 0; k + 1 < count; ++k) {
    const Point3 a0 = position(k, tMin, clipped[k].y), a1 = position(k + 1, tMin, clipped[k + 1].y);
    const Point3 b0 = position(k, tMax, clipped[k].y), b1 = position(k + 1, tMax, clipped[k + 1].y);
    const Point3 a0b = position(k, tMin, bottom), a1b = position(k + 1, tMin, bottom);
    const Point3 b0b = position(k, tMax, bottom), b1b = position(k + 1, tMax, bottom);
    face({a0, a1, b1, b0}, up);
    face({a0b, b0b, b1b, a1b}, up.Negate());
    face({a0, a0b, a1b, a1}, across.Negate());
    face({b0, b1, b1b, b0b}, across);
    if (k == 0) face({a0, b0, b0b, a0b}, along.Negate());
    if (k + 2 == count) face({a1, a1b, b1b, b1}, along);
  }
  return slab.MakeMesh(interior, true);
}

void PoolShellBuilder::ComputePoolMeasures(const std::vector<Mesh*>& floor,
                                           const std::vector<Mesh*>& seatMeshes,
                                           float* perimeter, float* floorArea, float* volume,
                                           const std::vector<PoolShellSource*>* pools,
                                           const std::vector<Point3>& innerOutline,
                                           std::vector<std::vector<Point3>>* mergedOutlines,
                                           std::vector<Mesh*>* planWater) {
  const BoundingBox bounds = pool ? pool->ShellBounds() : BoundingBox();

  // The floor's area, by projected area of every face.
  std::vector<MaterialsListEntry> entries(1);
  entries[0].materialId = kPoolInteriorMaterialId;
  entries[0].areaKind = 3;
  for (const Mesh* mesh : floor) mesh->AddToMaterialsList(entries, Matrix4());
  float area = 0.0f;
  for (const MaterialsListArea& item : entries[0].areas) area += item.area;

  if (floorArea) {
    *floorArea = area;
    if (planWater) {
      // The floor lifted to the pool's top, as the water seen in plan.
      MeshBuilder builder(true);
      for (const Mesh* mesh : floor) {
        ForEachTriangle(*mesh, [&](const Vertex& a, const Vertex& b, const Vertex& c) {
          Vertex corners[3] = {a, b, c};
          for (Vertex& v : corners) v.y = bounds.max.y;
          builder.AddTriangle(corners[0], corners[1], corners[2]);
        });
      }
      if (builder.TriangleCount() > 0) {
        const RenderMaterial water(Color4(0.14f, 0.45f, 0.67f, 0.75f), nullptr, 15, 0, 0, false);
        const size_t first = planWater->size();
        builder.MakeMeshes(*planWater, water, true);
        for (size_t i = first; i < planWater->size(); ++i) (*planWater)[i]->SetTransparencyMode(0);
      }
    }
  }

  if (volume) {
    if (std::fabs(depthMin - depthMax) < kLevelTolerance && seatMeshes.empty()) {
      *volume = (topLevel - depthMin) * area;
    } else if (bounds.min.x <= bounds.max.x && bounds.min.z <= bounds.max.z &&
               std::isfinite(bounds.max.x - bounds.min.x) &&
               std::isfinite(bounds.max.z - bounds.min.z)) {
      // Water columns from the top level down to the floor or a seat or
      // step above it, summed over a plan grid.
      const float x0 = bounds.min.x - 1.0f, z0 = bounds.min.z - 1.0f;
      const float spanX = bounds.max.x + 1.0f - x0, spanZ = bounds.max.z + 1.0f - z0;
      float cell = kVolumeCell;
      const double cells = static_cast<double>(spanX) * static_cast<double>(spanZ);
      if (cells > kMaximumCells) cell = static_cast<float>(std::sqrt(cells / kMaximumCells));
      cell = std::max(cell, std::max(spanX, spanZ) / kMaximumCellsPerSide);
      const int columns = static_cast<int>(std::floor(spanX / cell)) + 1;
      const int rows = static_cast<int>(std::floor(spanZ / cell)) + 1;
      const float low = shellBottom - 12.0f, high = topLevel + 1.0f;
      HeightGrid floorGrid(x0, z0, cell, columns, rows, low, high);
      for (const Mesh* mesh : floor) floorGrid.AddMesh(*mesh);
      HeightGrid seatGrid(x0, z0, cell, columns, rows, low, high);
      for (const Mesh* mesh : seatMeshes) seatGrid.AddMesh(*mesh);
      double sum = 0.0;
      for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
          const float floorTop = floorGrid.At(column, row);
          if (floorTop == HeightGrid::kNone) continue;
          const float top = std::max(floorTop, seatGrid.At(column, row));
          const float depthHere = topLevel - top;
          if (depthHere > 0.0f) sum += depthHere;
        }
      }
      *volume = static_cast<float>(sum * static_cast<double>(cell) * static_cast<double>(cell));
    }
  }

  if (perimeter) {
    // The water's edge less what lies inside the later pools.
    CurveList current;
    if (innerOutline.size() >= 3) current.push_back(LineCurve(innerOutline, topLevel));
    if (pools) {
      for (PoolShellSource* other : *pools) {
        if (!other || current.empty()) continue;
        const std::vector<Point3>& outline = other->ShellOuterOutline();
        if (outline.size() < 3) continue;
        CurveList second;
        second.push_back(LineCurve(outline, topLevel));
        std::vector<CurveGroup> groups;
        PolygonBoolean engine;
        if (!engine.Run(groups, current, second, kBooleanSubtract, Matrix4(), Matrix4())) continue;
        current.clear();
        for (CurveGroup& group : groups) {
          for (auto& curve : group.curves) current.push_back(std::move(curve));
        }
      }
    }
    float length = 0.0f;
    for (const auto& curve : current) {
      std::vector<Point3> points;
      curve->GetPositions(points);
      for (Point3& p : points) p.y = topLevel;
      length += PolylineLengthOf(points, true);
      if (mergedOutlines) mergedOutlines->push_back(std::move(points));
    }
    *perimeter = length;
  }
}
