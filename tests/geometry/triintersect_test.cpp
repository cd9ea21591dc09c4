// The triangle-triangle intersection test.
#include <gtest/gtest.h>

#include "geometry/csgboxtree.h"
#include "geometry/triintersect.h"

namespace {

struct Tri {
  Point3d p[3];
  Plane3d Plane() const { return Plane3d::FromPoints(p[0], p[1], p[2]); }
};

struct PairCase {
  const char* name;
  Tri u;
  Tri v;
  bool intersect;
};

// U lies in the plane z = 0 with its right angle at the origin.
const Tri kU{{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}};

TEST(TrianglesIntersectTest, TableOfPairs) {
  const PairCase cases[] = {
      {"crossing", kU, {{{1, -1, -1}, {1, 3, -1}, {1, 1, 2}}}, true},
      {"vertex on the interior", kU, {{{1, 1, 0}, {1, 1, 3}, {2, 2, 3}}}, true},
      {"vertex on a vertex", kU, {{{0, 0, 0}, {-1, 0, 3}, {0, -1, 3}}}, true},
      {"edge lying across the other", kU, {{{1, -1, 0}, {1, 5, 0}, {1, 2, 3}}}, true},
      {"intervals share only an end", kU, {{{4, 0, -1}, {8, 0, -1}, {4, 0, 1}}}, true},
      {"coplanar overlapping", kU, {{{1, 1, 0}, {5, 1, 0}, {1, 5, 0}}}, false},
      {"coplanar apart", kU, {{{10, 10, 0}, {12, 10, 0}, {10, 12, 0}}}, false},
      {"within the tolerance of the plane", kU, {{{1, 1, 0.005}, {3, 1, -0.005}, {1, 3, 0.009}}},
       false},
      {"parallel apart", kU, {{{0, 0, 1}, {4, 0, 1}, {0, 4, 1}}}, false},
      {"wholly above", kU, {{{1, 1, 0.5}, {1, 1, 3}, {2, 2, 3}}}, false},
      {"planes cross, triangles apart", kU, {{{10, -1, -1}, {10, 3, -1}, {10, 1, 2}}}, false},
      {"crossing the plane beside the triangle", kU, {{{3, 3, -1}, {5, 3, -1}, {4, 4, 1}}}, false},
  };
  for (const PairCase& c : cases) {
    EXPECT_EQ(TrianglesIntersect(c.u.p, c.u.Plane(), c.v.p, c.v.Plane()), c.intersect) << c.name;
    // The test is symmetric in its two triangles.
    EXPECT_EQ(TrianglesIntersect(c.v.p, c.v.Plane(), c.u.p, c.u.Plane()), c.intersect)
        << c.name << " (swapped)";
  }
}

TEST(TrianglesIntersectTest, ResultDoesNotDependOnWindingOrPlaneSign) {
  const Tri v{{{1, -1, -1}, {1, 3, -1}, {1, 1, 2}}};
  const Tri reversed{{v.p[2], v.p[1], v.p[0]}};
  EXPECT_TRUE(TrianglesIntersect(kU.p, kU.Plane().Flipped(), reversed.p, reversed.Plane()));
  EXPECT_TRUE(TrianglesIntersect(kU.p, kU.Plane(), v.p, v.Plane().Flipped()));
}

TEST(ComputeTriangleIntervalTest, PicksTheVertexAloneOnItsSide) {
  struct Case {
    double d[3];
    double a;  // the projection of the lone vertex (projections are 10, 20, 30)
  };
  const Case cases[] = {
      {{1, 2, -3}, 30},   // d0 d1 > 0: vertex 2
      {{1, -2, 3}, 20},   // d0 d2 > 0: vertex 1
      {{-1, 2, 3}, 10},   // d1 d2 > 0: vertex 0
      {{1, 0, 0}, 10},    // only d0 off the plane
      {{0, 1, 0}, 20},    // only d1
      {{0, 0, 1}, 30},    // only d2
      {{0, 1, -1}, 20},   // vertex 0 on the plane, the others apart
  };
  for (const Case& c : cases) {
    TriangleInterval out;
    ASSERT_TRUE(ComputeTriangleInterval(10, 20, 30, c.d[0], c.d[1], c.d[2], c.d[0] * c.d[1],
                                        c.d[0] * c.d[2], out));
    EXPECT_EQ(out.a, c.a) << c.d[0] << " " << c.d[1] << " " << c.d[2];
    // The interval ends a + b / x0 and a + c / x1 are where the edges from
    // the lone vertex meet the other plane.
    EXPECT_NE(out.x0, 0.0);
    EXPECT_NE(out.x1, 0.0);
  }
  TriangleInterval out;
  EXPECT_FALSE(ComputeTriangleInterval(10, 20, 30, 0, 0, 0, 0, 0, out));
}

}  // namespace
