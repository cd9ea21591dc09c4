// Extruded outlines: closed solids with outward faces for outlines with
// holes in either turning sense, flat faces without depth, and loops that
// enclose nothing.
#include "geometry/outlineextrude.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

#include "geometry/meshstorage.h"

namespace {

using Loop = std::vector<Point2>;

Loop Rect(float x0, float y0, float x1, float y1, bool counterClockwise) {
  Loop loop = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  if (!counterClockwise) std::reverse(loop.begin(), loop.end());
  return loop;
}

struct Solid {
  double volume = 0.0;
  double frontArea = 0.0;
  bool closed = true;
  bool normalsAgree = true;
  size_t triangles = 0;
};

// Signed volume, front area, whether every directed edge is matched by one
// reverse edge, and whether the vertex normals lean with the faces.
Solid Measure(const MeshBuilder& builder) {
  Solid s;
  const std::vector<Vertex>& v = builder.Vertices();
  const std::vector<uint32_t>& idx = builder.Indices();
  using Key = std::tuple<float, float, float>;
  std::map<std::pair<Key, Key>, int> edges;
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    const Vertex* t[3] = {&v[idx[i]], &v[idx[i + 1]], &v[idx[i + 2]]};
    const Point3 a(t[0]->x, t[0]->y, t[0]->z), b(t[1]->x, t[1]->y, t[1]->z),
        c(t[2]->x, t[2]->y, t[2]->z);
    const Point3 n = (b - a).Cross(c - a);
    for (const Vertex* p : t)
      if (n.x * p->nx + n.y * p->ny + n.z * p->nz <= 0.0f) s.normalsAgree = false;
    s.volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
                 a.z * (b.x * c.y - b.y * c.x)) / 6.0;
    if (a.z == 0.0f && b.z == 0.0f && c.z == 0.0f) s.frontArea += -n.z / 2.0;
    const Point3 corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
      const Point3& p = corners[k];
      const Point3& q = corners[(k + 1) % 3];
      ++edges[{Key{p.x, p.y, p.z}, Key{q.x, q.y, q.z}}];
    }
    ++s.triangles;
  }
  for (const auto& [edge, count] : edges) {
    const auto reverse = edges.find({edge.second, edge.first});
    if (count != 1 || reverse == edges.end() || reverse->second != 1) s.closed = false;
  }
  return s;
}

TEST(OutlineExtrudeTest, OutlinesWithHolesMakeClosedOutwardSolids) {
  struct Case {
    const char* what;
    std::vector<Loop> loops;
    double area;
  };
  const std::vector<Case> cases = {
      {"square, counter-clockwise", {Rect(0, 0, 2, 2, true)}, 4.0},
      {"square, clockwise", {Rect(0, 0, 2, 2, false)}, 4.0},
      {"frame, outer counter-clockwise", {Rect(0, 0, 4, 4, true), Rect(1, 1, 3, 3, false)}, 12.0},
      {"frame, outer clockwise", {Rect(0, 0, 4, 4, false), Rect(1, 1, 3, 3, true)}, 12.0},
      {"two islands", {Rect(0, 0, 1, 1, false), Rect(3, 0, 5, 2, false)}, 5.0},
      {"closing point repeated", {{{0, 0}, {3, 0}, {3, 1}, {0, 1}, {0, 0}}}, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeshBuilder builder(true);
    ASSERT_TRUE(ExtrudeOutlines(c.loops, 0.5f, builder));
    const Solid s = Measure(builder);
    EXPECT_TRUE(s.closed);
    EXPECT_TRUE(s.normalsAgree);
    EXPECT_NEAR(s.frontArea, c.area, 1e-4);
    EXPECT_NEAR(s.volume, c.area * 0.5, 1e-4);
  }
}

TEST(OutlineExtrudeTest, CurvedWallsShareNormalsAndCornersStaySharp) {
  // A 64-sided circle: neighbouring walls share their normals, so each
  // front-edge point has one wall normal, pointing away from the centre.
  Loop circle;
  for (int i = 0; i < 64; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / 64.0f;
    circle.emplace_back(std::cos(a), std::sin(a));
  }
  MeshBuilder builder(true);
  ASSERT_TRUE(ExtrudeOutlines({circle}, 1.0f, builder));
  for (const Vertex& v : builder.Vertices()) {
    if (v.nz != 0.0f) continue;  // the flat faces
    EXPECT_NEAR(v.nx, v.x, 1e-4f);
    EXPECT_NEAR(v.ny, v.y, 1e-4f);
  }
  // A square's walls keep their own normals at the corners.
  MeshBuilder square(true);
  ASSERT_TRUE(ExtrudeOutlines({Rect(0, 0, 1, 1, true)}, 1.0f, square));
  for (const Vertex& v : square.Vertices())
    EXPECT_NEAR(std::abs(v.nx) + std::abs(v.ny) + std::abs(v.nz), 1.0f, 1e-6f);
}

TEST(OutlineExtrudeTest, FlatAndDegenerateInput) {
  // No depth, a negative one or one that is not finite: the two faces
  // only, back to back, every coordinate finite.
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  for (const float depth : {0.0f, -1.0f, nan, inf, -inf}) {
    SCOPED_TRACE(depth);
    MeshBuilder flat(true);
    ASSERT_TRUE(ExtrudeOutlines({Rect(0, 0, 1, 1, true)}, depth, flat));
    EXPECT_EQ(Measure(flat).triangles, 4u);
    for (const Vertex& v : flat.Vertices()) EXPECT_EQ(v.z, 0.0f);
  }
  // Loops that enclose nothing, too short, or not finite add nothing.
  const std::vector<std::vector<Loop>> bad = {
      {},
      {{{0, 0}, {1, 1}}},
      {{{0, 0}, {1, 1}, {2, 2}, {1, 1}}},
      {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      {{{0, 0}, {nan, 1}, {1, 1}}},
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    MeshBuilder builder(true);
    EXPECT_FALSE(ExtrudeOutlines(bad[i], 1.0f, builder)) << i;
    EXPECT_EQ(builder.VertexCount(), 0u) << i;
  }
}

}  // namespace
