#include "geometry/outlineextrude.h"

#include <algorithm>
#include <cmath>

#include "geometry/meshstorage.h"
#include "geometry/tessellator.h"

namespace {

// Walls meeting at a smaller turn share their normal (cos 37 degrees).
constexpr float kSmoothCos = 0.8f;
// Points closer than this (squared) count as one.
constexpr float kSamePointSq = 1e-12f;

// The loop without repeated points (the closing repeat of the first point
// included).
std::vector<Point2> CleanLoop(const std::vector<Point2>& loop) {
  std::vector<Point2> out;
  out.reserve(loop.size());
  for (const Point2& p : loop) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
    if (!out.empty()) {
      const float dx = p.x - out.back().x, dy = p.y - out.back().y;
      if (dx * dx + dy * dy <= kSamePointSq) continue;
    }
    out.push_back(p);
  }
  while (out.size() > 1) {
    const float dx = out.back().x - out.front().x, dy = out.back().y - out.front().y;
    if (dx * dx + dy * dy > kSamePointSq) break;
    out.pop_back();
  }
  return out;
}

double SignedArea(const std::vector<Point2>& loop) {
  double sum = 0.0;
  for (size_t i = 0, n = loop.size(); i < n; ++i) {
    const Point2& a = loop[i];
    const Point2& b = loop[(i + 1) % n];
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return 0.5 * sum;
}

Vertex ExtrudeMakeVertex(const Point3& p, const Point3& n) {
  return Vertex{p.x, p.y, p.z, n.x, n.y, n.z, 0.0f, 0.0f};
}

// Adds the triangle of three added vertices, wound so that its face normal
// points along `facing`.
void AddFacing(MeshBuilder& builder, const uint32_t index[3], const Point3 corner[3],
               const Point3& facing) {
  const Point3 n = (corner[1] - corner[0]).Cross(corner[2] - corner[0]);
  if (n.x * facing.x + n.y * facing.y + n.z * facing.z >= 0.0f)
    builder.AddIndices(index[0], index[1], index[2]);
  else
    builder.AddIndices(index[0], index[2], index[1]);
}

}  // namespace

bool ExtrudeOutlines(const std::vector<std::vector<Point2>>& loops, float depth,
                     MeshBuilder& builder) {
  std::vector<std::vector<Point2>> clean;
  double area = 0.0;
  for (const std::vector<Point2>& loop : loops) {
    std::vector<Point2> c = CleanLoop(loop);
    if (c.size() < 3) continue;
    area += SignedArea(c);
    clean.push_back(std::move(c));
  }
  if (clean.empty() || std::abs(area) < 1e-12) return false;

  std::vector<std::vector<Point3>> contours;
  contours.reserve(clean.size());
  for (const std::vector<Point2>& loop : clean) {
    std::vector<Point3>& c = contours.emplace_back();
    c.reserve(loop.size());
    for (const Point2& p : loop) c.emplace_back(p.x, p.y, 0.0f);
  }
  Triangulator triangulator;
  if (!triangulator.Triangulate(contours.data(), static_cast<int>(contours.size()))) return false;
  const std::vector<uint32_t>& indices = triangulator.GetIndices();
  const std::vector<Point3>& points = triangulator.GetVertices();

  // Each point of the faces is added once per face, on its first use.
  // A depth that is not finite (from a damaged file, say) counts as none.
  const float back = std::isfinite(depth) ? std::max(depth, 0.0f) : 0.0f;
  const Point3 frontNormal(0.0f, 0.0f, -1.0f), backNormal(0.0f, 0.0f, 1.0f);
  constexpr uint32_t kNone = 0xFFFFFFFFu;
  std::vector<uint32_t> frontIndex(points.size(), kNone), backIndex(points.size(), kNone);
  auto faceVertex = [&](std::vector<uint32_t>& added, uint32_t i, float z, const Point3& normal) {
    if (added[i] == kNone)
      added[i] = builder.AddVertex(ExtrudeMakeVertex(Point3(points[i].x, points[i].y, z), normal));
    return added[i];
  };
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    if (indices[t] >= points.size() || indices[t + 1] >= points.size() ||
        indices[t + 2] >= points.size())
      continue;
    Point3 corner[3];
    uint32_t front[3], rear[3];
    for (int k = 0; k < 3; ++k) {
      const uint32_t i = indices[t + k];
      corner[k] = Point3(points[i].x, points[i].y, 0.0f);
      front[k] = faceVertex(frontIndex, i, 0.0f, frontNormal);
      rear[k] = faceVertex(backIndex, i, back, backNormal);
    }
    AddFacing(builder, front, corner, frontNormal);
    AddFacing(builder, rear, corner, backNormal);
  }
  if (back <= 0.0f) return true;

  // The filled region lies left of the direction of travel when the loops
  // turn counter-clockwise overall (outer loops dominate their holes), else
  // right; walls face away from it.
  const float side = area > 0.0 ? 1.0f : -1.0f;
  for (const std::vector<Point2>& loop : clean) {
    const size_t n = loop.size();
    std::vector<Point3> normals(n);
    for (size_t i = 0; i < n; ++i) {
      const Point2& a = loop[i];
      const Point2& b = loop[(i + 1) % n];
      Point3 normal(side * (b.y - a.y), side * (a.x - b.x), 0.0f);
      normal.Normalize();
      normals[i] = normal;
    }
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + 1) % n;
      const Point3& own = normals[i];
      // The normal at each end: shared with the neighbouring wall when the
      // turn there is small.
      auto endNormal = [&](const Point3& other) {
        if (own.x * other.x + own.y * other.y < kSmoothCos) return own;
        Point3 shared = own + other;
        return shared.Normalize() < kSmallLength ? own : shared;
      };
      const Point3 na = endNormal(normals[(i + n - 1) % n]);
      const Point3 nb = endNormal(normals[j]);
      const Point3 corner[4] = {
          Point3(loop[i].x, loop[i].y, 0.0f), Point3(loop[j].x, loop[j].y, 0.0f),
          Point3(loop[j].x, loop[j].y, back), Point3(loop[i].x, loop[i].y, back)};
      const uint32_t index[4] = {builder.AddVertex(ExtrudeMakeVertex(corner[0], na)),
                                 builder.AddVertex(ExtrudeMakeVertex(corner[1], nb)),
                                 builder.AddVertex(ExtrudeMakeVertex(corner[2], nb)),
                                 builder.AddVertex(ExtrudeMakeVertex(corner[3], na))};
      const uint32_t first[3] = {index[0], index[1], index[2]};
      const Point3 firstCorners[3] = {corner[0], corner[1], corner[2]};
      AddFacing(builder, first, firstCorners, own);
      const uint32_t second[3] = {index[0], index[2], index[3]};
      const Point3 secondCorners[3] = {corner[0], corner[2], corner[3]};
      AddFacing(builder, second, secondCorners, own);
    }
  }
  return true;
}
