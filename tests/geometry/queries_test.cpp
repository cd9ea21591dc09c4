// Ray, segment, plane and polygon queries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/box.h"
#include "geometry/plane.h"
#include "geometry/point.h"
#include "geometry/queries.h"

namespace {

// Compares axis by axis with an absolute tolerance. EXPECT_NEAR records a failure and carries on,
// and the failure is reported at a line inside this helper, so table-driven callers set
// SCOPED_TRACE to show which row went wrong.
void ExpectPoint(const Point3& actual, const Point3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectPoint2(const Point2& actual, const Point2& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// ---- Ray against triangle.

// The triangle (0,0,0), (4,0,0), (0,0,4) faces down (its normal is -y), so
// rays going up hit it. Every coordinate below is exact in floats.
const Point3 kA(0, 0, 0);
const Point3 kB(4, 0, 0);
const Point3 kC(0, 0, 4);

// The ray starts at (x, -1, z) and goes straight up, so it meets the plane at (x, 0, z), where u =
// x / 4 and v = z / 4. Edges and corners belong to the triangle: (1, 3) gives 0.25 + 0.75 = 1 and
// still hits, while (2.001, 2) gives a sum just above 1 and misses.
TEST(RayTriangleTest, HitsInsideOnEdgesAndCornersMissesJustOutside) {
  struct Case {
    const char* name;
    float x, z;
    bool hit;
    float u, v;  // barycentric weights of B and C
  };
  const std::vector<Case> cases = {
      {"inside", 1, 1, true, 0.25f, 0.25f},
      {"corner A", 0, 0, true, 0, 0},
      {"corner B", 4, 0, true, 1, 0},
      {"corner C", 0, 4, true, 0, 1},
      {"edge AB", 2, 0, true, 0.5f, 0},
      {"edge AC", 0, 3, true, 0, 0.75f},
      {"edge BC middle", 2, 2, true, 0.5f, 0.5f},
      {"edge BC", 1, 3, true, 0.25f, 0.75f},
      {"outside AC", -0.001f, 1, false, 0, 0},
      {"outside AB", 1, -0.001f, false, 0, 0},
      {"outside BC", 2.001f, 2, false, 0, 0},
      {"beyond corner B", 4.001f, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No row expects a y of -1 or a negative weight on a hit, so an output that the query forgets
    // to write shows up as a mismatch.
    Point3 hit(-1, -1, -1);
    Point2 uv(-1, -1);
    const bool result =
        IntersectRayTriangle(Point3(c.x, -1, c.z), Point3(0, 1, 0), 10, kA, kB, kC, &hit, &uv);
    EXPECT_EQ(result, c.hit);
    // The outputs are compared only after a real hit. On a wrong miss the EXPECT_EQ above has
    // already failed, and comparing the placeholders would just add noise.
    if (c.hit && result) {
      ExpectPoint(hit, Point3(c.x, 0, c.z));
      EXPECT_FLOAT_EQ(uv.x, c.u);
      EXPECT_FLOAT_EQ(uv.y, c.v);
    }
  }
}

// Only the side the normal points to can be hit. Swapping B and C turns the normal from -y to +y,
// so the downward ray that misses (kA, kB, kC) hits (kA, kC, kB).
TEST(RayTriangleTest, FacingParallelRaysAndDistanceLimits) {
  struct Case {
    const char* name;
    Point3 origin, direction;
    // Inclusive: from y = -2 the triangle is exactly 2 away, so a limit of 2 hits and 1.999
    // misses. The near end is inclusive as well, since an origin lying on the triangle hits at
    // distance 0.
    float maxDistance;
    Point3 a, b, c;
    bool hit;
  };
  const std::vector<Case> cases = {
      {"from behind", Point3(1, 1, 1), Point3(0, -1, 0), 10, kA, kB, kC, false},
      {"reversed triangle from the same side", Point3(1, 1, 1), Point3(0, -1, 0), 10, kA, kC, kB,
       true},
      {"parallel in the plane", Point3(-1, 0, 1), Point3(1, 0, 0), 10, kA, kB, kC, false},
      {"parallel above the plane", Point3(-1, -1, 1), Point3(1, 0, 0), 10, kA, kB, kC, false},
      {"hit exactly at the maximum distance", Point3(1, -2, 1), Point3(0, 1, 0), 2, kA, kB, kC,
       true},
      {"just beyond the maximum distance", Point3(1, -2, 1), Point3(0, 1, 0), 1.999f, kA, kB, kC,
       false},
      {"origin on the triangle", Point3(1, 0, 1), Point3(0, 1, 0), 10, kA, kB, kC, true},
      {"triangle behind the origin", Point3(1, 1, 1), Point3(0, 1, 0), 10, kA, kB, kC, false},
      {"degenerate triangle", Point3(1, -1, 0), Point3(0, 1, 0), 10, kA, kB, Point3(2, 0, 0),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IntersectRayTriangle(c.origin, c.direction, c.maxDistance, c.a, c.b, c.c), c.hit);
  }
}

TEST(RayTriangleTest, PaddingClosesCracksButKeepsFarMisses) {
  // Large enough to contain the triangle and the whole ray, so the box test inside the padded
  // query cannot decide a row; only the padding does.
  BoundingBox everything(Point3(-100, -100, -100), Point3(100, 100, 100));
  struct Case {
    const char* name;
    float x, z;
    bool plain, padded;
  };
  const std::vector<Case> cases = {
      {"inside", 1, 1, true, true},
      {"0.005 outside edge AC", -0.005f, 1, false, true},
      {"0.005 outside edge AB", 1, -0.005f, false, true},
      {"0.02 outside edge AC", -0.02f, 1, false, false},
      {"half an inch outside", -0.5f, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Point3 origin(c.x, -1, c.z);
    const Point3 up(0, 1, 0);
    EXPECT_EQ(IntersectRayTriangle(origin, up, 10, kA, kB, kC), c.plain);
    Point3 hit;
    EXPECT_EQ(IntersectRayTrianglePadded(origin, up, 10, kA, kB, kC, everything, &hit), c.padded);
    // A hit gained through padding is reported where the ray crosses the plane, for instance at x
    // = -0.005. It is not pulled back onto the triangle's edge.
    if (c.padded) ExpectPoint(hit, Point3(c.x, 0, c.z));
  }
}

// The ray is the same in each row and would hit the triangle at (1, 0, 1), so only the box passed
// in changes the answer. Overlap with the triangle's bounds is enough: the first box stops at x =
// 2 although the triangle reaches x = 4, and sharing just the plane y = 0 counts too.
TEST(RayTriangleTest, PaddedRejectsByTheSegmentBox) {
  const Point3 origin(1, -1, 1);
  const Point3 up(0, 1, 0);
  struct Case {
    const char* name;
    BoundingBox box;
    bool hit;
  };
  const std::vector<Case> cases = {
      {"box holds the triangle", BoundingBox(Point3(0, -1, 0), Point3(2, 1, 2)), true},
      {"box touches the triangle's plane", BoundingBox(Point3(0, 0, 0), Point3(2, 1, 2)), true},
      {"box above", BoundingBox(Point3(0, 0.5f, 0), Point3(2, 1, 2)), false},
      {"box below", BoundingBox(Point3(0, -2, 0), Point3(2, -0.5f, 2)), false},
      {"box beyond x", BoundingBox(Point3(5, -1, 0), Point3(6, 1, 2)), false},
      {"box before z", BoundingBox(Point3(0, -1, -3), Point3(2, 1, -1)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IntersectRayTrianglePadded(origin, up, 10, kA, kB, kC, c.box), c.hit);
  }
}

TEST(RayMeshTest, FindsAnyTriangleAndSkipsBadIndices) {
  // A quad of two down-facing triangles; the third triangle names a vertex
  // that does not exist.
  const std::vector<Point3> vertices = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
  // Index 9 is out of range for four vertices. That triangle has to be skipped without reading the
  // vertex, and without spoiling the result of the two good ones.
  const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3, 0, 1, 9};
  Point3 hit;
  // At (1, 3) z is greater than x, which puts the point in the second triangle (0, 2, 3). The
  // search must go on after the first triangle misses.
  EXPECT_TRUE(IntersectRayMesh(Point3(1, -1, 3), Point3(0, 1, 0), 10, vertices, indices, &hit));
  ExpectPoint(hit, Point3(1, 0, 3));
  EXPECT_TRUE(IntersectRayMesh(Point3(3, -1, 1), Point3(0, 1, 0), 10, vertices, indices));
  // A ray that misses both good triangles also gets as far as the bad one, so this checks that
  // skipping it ends in a plain miss.
  EXPECT_FALSE(IntersectRayMesh(Point3(5, -1, 1), Point3(0, 1, 0), 10, vertices, indices));
  EXPECT_FALSE(IntersectRayMesh(Point3(1, 1, 1), Point3(0, -1, 0), 10, vertices, indices));
  // Without vertices each index is out of range, so the whole mesh is skipped.
  EXPECT_FALSE(IntersectRayMesh(Point3(1, -1, 1), Point3(0, 1, 0), 10, {}, indices));
}

// ---- Ray against box.

TEST(RayBoxTest, FacesEdgesCornersInsideAndMisses) {
  const BoundingBox box(Point3(0, 0, 0), Point3(1, 1, 1));
  struct Case {
    const char* name;
    Point3 origin, direction;
    // Exclusive, unlike the triangle query: a box entered at distance 1 is missed with a limit of
    // 1 and hit with 1.001. An origin inside the box is a hit even with a limit of 0.
    float maxDistance;
    bool hit;
    Point3 point;
  };
  // Boundary contact counts as a hit, including a ray that runs along an edge or within a face
  // plane. In "passing over" the ray has climbed to y = 0.5 + 2 * 0.6 = 1.7 when it reaches x = 0,
  // above the box. The nearly parallel ray needs a distance of about 1e6 to reach x = 1 and is far
  // above by then, so its limit of 1e9 keeps the distance from being what rejects it.
  const std::vector<Case> cases = {
      {"through a face", {-1, 0.5f, 0.5f}, {1, 0, 0}, 10, true, {0, 0.5f, 0.5f}},
      {"from above", {0.5f, 3, 0.5f}, {0, -1, 0}, 10, true, {0.5f, 1, 0.5f}},
      {"along an edge", {-1, 1, 1}, {1, 0, 0}, 10, true, {0, 1, 1}},
      {"onto an edge, tie keeps x", {-1, -1, 0.5f}, {1, 1, 0}, 10, true, {0, 0, 0.5f}},
      {"onto a corner", {-1, -1, -1}, {1, 1, 1}, 10, true, {0, 0, 0}},
      {"onto the far corner", {2, 2, 2}, {-1, -1, -1}, 10, true, {1, 1, 1}},
      {"along a face plane", {-1, 1, 0.5f}, {1, 0, 0}, 10, true, {0, 1, 0.5f}},
      {"inside hits at the origin", {0.5f, 0.5f, 0.5f}, {1, 0, 0}, 0, true, {0.5f, 0.5f, 0.5f}},
      {"origin on a face", {0, 0.5f, 0.5f}, {-1, 0, 0}, 10, true, {0, 0.5f, 0.5f}},
      {"just above the top face", {-1, 1.001f, 0.5f}, {1, 0, 0}, 10, false, {}},
      {"passing over", {-2, 0.5f, 0.5f}, {1, 0.6f, 0}, 10, false, {}},
      {"pointing away", {2, 0.5f, 0.5f}, {1, 0, 0}, 10, false, {}},
      {"parallel outside", {2, 0.5f, 0.5f}, {0, 1, 0}, 10, false, {}},
      {"nearly parallel direction", {2, 0.5f, 0.5f}, {-0.000001f, 1, 0}, 1e9f, false, {}},
      {"entry exactly at the maximum", {-1, 0.5f, 0.5f}, {1, 0, 0}, 1, false, {}},
      {"entry before the maximum", {-1, 0.5f, 0.5f}, {1, 0, 0}, 1.001f, true, {0, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Point3 hit(-9, -9, -9);
    EXPECT_EQ(IntersectRayBox(box, c.origin, c.direction, c.maxDistance, &hit), c.hit);
    // The hit point is compared for hits only; what a miss leaves in it is not pinned down here.
    if (c.hit) ExpectPoint(hit, c.point);
  }
}

// The widened box entry passes over only what the segment cannot reach; it
// errs towards letting through.
TEST(IntersectRayBoxTest, WidenedEntryPassesOverOnlyWhatTheSegmentMisses) {
  const BoundingBox box(Point3(0, 0, 0), Point3(10, 10, 10));
  const float kNaN = std::nanf("");
  struct Case {
    const char* name;
    Point3 origin;
    Point3 direction;
    float length;
    float entry;  // below 0: passed over
  };
  // The expected 4.99 instead of the true entry at 5 comes from widening the box by about 0.01 on
  // its faces. The same margin lets in the ray at y = 10.005, which an exact test would turn away.
  // A start inside gives 0, so 0 is a valid entry and callers have to test for a negative value.
  const std::vector<Case> cases = {
      {"enters a face", {-5, 5, 5}, {1, 0, 0}, 100, 4.99f},
      {"starts inside", {5, 5, 5}, {0, -1, 0}, 1, 0},
      {"grazes a face within the margin", {-5, 10.005f, 5}, {1, 0, 0}, 100, 4.99f},
      {"passes above", {-5, 11, 5}, {1, 0, 0}, 100, -1},
      {"ends before the box", {-5, 5, 5}, {1, 0, 0}, 4, -1},
      {"points away", {-5, 5, 5}, {-1, 0, 0}, 100, -1},
      {"parallel, outside the slab", {5, -1, 5}, {1, 0, 0}, 100, -1},
      {"not finite is let through", {kNaN, 5, 5}, {1, 0, 0}, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float entry = WidenedBoxEntry(box, c.origin, c.direction, c.length);
    if (c.entry < 0) {
      EXPECT_LT(entry, 0.0f);
    } else {
      // The tolerance is half the margin. An entry of 5.0 from a box that was not widened would be
      // 0.01 off and fail.
      EXPECT_NEAR(entry, c.entry, 0.005f);
    }
  }
  // Far from the origin the margin grows with the coordinates: a segment
  // along a face of a box at a million inches is not turned away.
  const BoundingBox far(Point3(1e6f, 0, 0), Point3(1e6f + 10, 10, 10));
  // Near 1e6 neighbouring floats are 0.0625 apart, so a fixed margin of 0.01 would vanish in
  // rounding.
  EXPECT_GE(WidenedBoxEntry(far, Point3(1e6f - 5, 10, 5), Point3(1, 0, 0), 100), 0.0f);
}

// ---- Normals, planes and areas.

TEST(PolygonPlaneTest, TriangleNormalAndPlaneFromPoints) {
  Point3 n;
  TriangleNormal(n, kA, kB, kC);
  ExpectPoint(n, Point3(0, -1, 0));
  // The normal follows (b - a) x (c - a), scaled to unit length: (0, 0, 3) x (5, 0, 0) = (0, 15,
  // 0), which becomes (0, 1, 0).
  TriangleNormal(n, Point3(0, 2, 0), Point3(0, 2, 3), Point3(5, 2, 0));
  ExpectPoint(n, Point3(0, 1, 0));

  Plane plane;
  PlaneFromPoints(plane, Point3(0, 2, 0), Point3(0, 2, 3), Point3(5, 2, 0));
  EXPECT_FLOAT_EQ(plane.b, 1);
  // The plane is stored as a*x + b*y + c*z + d = 0, so y = 2 with an upward normal has d = -2. A
  // point at y = 5 is then 5 - 2 = +3 away, positive on the side the normal points to.
  EXPECT_FLOAT_EQ(plane.d, -2);
  EXPECT_NEAR(plane.SignedDistance(Point3(7, 5, -3)), 3, 1e-5f);
}

TEST(PolygonPlaneTest, PolygonPlaneOfASquareBothWays) {
  const float h = 2.5f;
  std::vector<Point3> square = {{0, h, 0}, {1, h, 0}, {1, h, 1}, {0, h, 1}};
  Plane plane;
  PolygonPlane(plane, square.data(), 4);
  EXPECT_EQ(plane, Plane(0, -1, 0, h));
  // Reversing the winding negates the normal and d together. Both results describe the plane y =
  // 2.5 but face opposite ways.
  std::vector<Point3> reversed(square.rbegin(), square.rend());
  PolygonPlane(plane, reversed.data(), 4);
  EXPECT_EQ(plane, Plane(0, 1, 0, -h));

  Point3 n;
  PolygonNormalOf(n, square);
  ExpectPoint(n, Point3(0, -1, 0));
}

// Starting from values of 9 shows that the outputs are overwritten even when no plane exists. An
// empty polygon yields straight up, whereas one or two points yield a zero vector, so a check for
// a zero normal does not catch the empty case.
TEST(PolygonPlaneTest, DegeneratePolygons) {
  const std::vector<Point3> two = {{0, 1, 0}, {3, 1, 0}};
  Plane plane(9, 9, 9, 9);
  PolygonPlane(plane, two.data(), 2);
  EXPECT_EQ(plane, Plane(0, 0, 0, 0));

  Point3 n(9, 9, 9);
  PolygonNormalOf(n, {});
  EXPECT_EQ(n, Point3(0, 1, 0));
  PolygonNormalOf(n, {{1, 2, 3}});
  EXPECT_EQ(n, Point3(0, 0, 0));
  PolygonNormalOf(n, two);
  EXPECT_EQ(n, Point3(0, 0, 0));
}

// The area is measured after dropping the coordinate along which the normal is largest. For a
// polygon square to an axis that loses nothing: the triangle in x = 1 has legs 4 and 3 and gives
// 6. The square in plan winds to face -y and still gives +4.
TEST(PolygonPlaneTest, PolygonAreaIsThatOfTheDominantProjection) {
  struct Case {
    const char* name;
    std::vector<Point3> points;
    float area;
  };
  const std::vector<Case> cases = {
      {"square in plan", {{0, 3, 0}, {2, 3, 0}, {2, 3, 2}, {0, 3, 2}}, 4},
      {"triangle across x", {{1, 0, 0}, {1, 4, 0}, {1, 0, 3}}, 6},
      {"upright rectangle across z", {{0, 0, 5}, {3, 0, 5}, {3, 2, 5}, {0, 2, 5}}, 6},
      // Tilted at 45 degrees: no axis dominates, so z is taken and the
      // projected area is returned, not the true one (2 * sqrt(2)).
      {"tilted square", {{0, 0, 0}, {2, 0, 0}, {2, 1, 1}, {0, 1, 1}}, 2},
      {"two points", {{0, 0, 0}, {2, 0, 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(PolygonArea3(c.points), c.area);
  }
}

// ---- Segments, lines and planes.

TEST(SegmentPlaneTest, SegmentsAgainstAPlane) {
  const Plane ground(0, 1, 0, -2);  // y = 2
  struct Case {
    const char* name;
    Point3 p0, p1;
    bool hit;
    Point3 point;
  };
  // Both ends of the segment are inclusive. The downward row falls from 6 to 0 and meets y = 2 at
  // 4/6 of its length, hence x = 4 * 2/3 = 2.6667. A segment lying in the plane has no single
  // crossing and reports none. The nearly parallel one does have its ends on opposite sides, but
  // it rises by only about 0.000009 and is treated as parallel.
  const std::vector<Case> cases = {
      {"crossing", {1, 0, 1}, {1, 4, 1}, true, {1, 2, 1}},
      {"crossing downwards", {0, 6, 0}, {4, 0, 0}, true, {2.6666667f, 2, 0}},
      {"ending on the plane", {1, 0, 1}, {1, 2, 1}, true, {1, 2, 1}},
      {"starting on the plane", {1, 2, 1}, {1, 5, 1}, true, {1, 2, 1}},
      {"short of the plane", {1, 0, 1}, {1, 1.99f, 1}, false, {}},
      {"beyond the plane", {1, 3, 1}, {1, 5, 1}, false, {}},
      {"parallel above", {0, 3, 0}, {5, 3, 0}, false, {}},
      {"parallel in the plane", {0, 2, 0}, {5, 2, 0}, false, {}},
      {"nearly parallel", {0, 1.999995f, 0}, {1, 2.000004f, 0}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Point3 point(-9, -9, -9);
    EXPECT_EQ(IntersectSegmentPlane(c.p0, c.p1, ground, &point), c.hit);
    if (c.hit) ExpectPoint(point, c.point);
    // The output point is optional, and leaving it out must not change the answer.
    EXPECT_EQ(IntersectSegmentPlane(c.p0, c.p1, ground), c.hit);
  }
}

TEST(SegmentPlaneTest, LinesReachBeyondTheirPointsAndParallelOnesWriteZero) {
  const Plane ground(0, 1, 0, -2);
  Point3 point;
  // The plane lies at parameter 3, well past the second point at y = 4. The segment query would
  // reject this input.
  EXPECT_TRUE(IntersectLinePlane(Point3(1, 5, 1), Point3(1, 4, 1), ground, point));
  ExpectPoint(point, Point3(1, 2, 1));
  // Filled with 7 so that the zero expected below can come only from the failed call. Callers must
  // look at the return value, because (0, 0, 0) could also be a real crossing.
  point = Point3(7, 7, 7);
  EXPECT_FALSE(IntersectLinePlane(Point3(0, 3, 0), Point3(5, 3, 0), ground, point));
  EXPECT_EQ(point, Point3(0, 0, 0));
}

TEST(SegmentPlaneTest, IntersectPlanes) {
  Point3 point;
  Point3 direction;
  // The planes are y = 2 and x = 3, which meet in a line along z. The direction matches the cross
  // product of the normals in argument order, (0, 1, 0) x (1, 0, 0) = (0, 0, -1). ASSERT stops the
  // test here, since after a failure the outputs would mean nothing.
  ASSERT_TRUE(IntersectPlanes(Plane(0, 1, 0, -2), Plane(1, 0, 0, -3), point, direction));
  ExpectPoint(point, Point3(3, 2, 0));
  ExpectPoint(direction, Point3(0, 0, -1));
  // Parallel planes are recognised even though the second normal is reversed and twice as long.
  EXPECT_FALSE(IntersectPlanes(Plane(0, 1, 0, -2), Plane(0, -2, 0, 7), point, direction));
}

TEST(ClosestPointTest, OnASegment) {
  const Point3 a(0, 0, 0);
  const Point3 b(10, 0, 0);
  struct Case {
    const char* name;
    Point3 p, a, b;
    Point3 nearest;
    // The parameter is not clamped although the point is: p at x = -5 gives t = -0.5 with the
    // nearest point at the start. Callers can therefore tell from t that the projection fell off
    // an end. A degenerate segment gives t = 0 and its own point.
    float t;
  };
  const std::vector<Case> cases = {
      {"middle", {4, 3, 0}, a, b, {4, 0, 0}, 0.4f},
      {"before the start", {-5, 1, 0}, a, b, {0, 0, 0}, -0.5f},
      {"after the end", {15, 0, 2}, a, b, {10, 0, 0}, 1.5f},
      {"degenerate segment", {4, 3, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Point3 nearest;
    float t = -9;
    ClosestPointOnSegment(nearest, c.p, c.a, c.b, &t);
    ExpectPoint(nearest, c.nearest);
    EXPECT_FLOAT_EQ(t, c.t);
    Point2 nearest2;
    float t2 = -9;
    // The two-dimensional version must agree on t when z is dropped. That holds for these rows
    // because no segment here extends along z, so the z of p adds nothing to the projection.
    ClosestPointOnSegment2(nearest2, Point2(c.p.x, c.p.y), Point2(c.a.x, c.a.y),
                           Point2(c.b.x, c.b.y), &t2);
    ExpectPoint2(nearest2, Point2(c.nearest.x, c.nearest.y));
    EXPECT_FLOAT_EQ(t2, c.t);
  }
  // The distance to the line does not stop at the segment's ends.
  EXPECT_FLOAT_EQ(DistanceToLine(Point3(25, 3, 4), a, b), 5);
  // With both points equal there is no line, and the result is the distance to that point: (3, 4)
  // away gives 5.
  EXPECT_FLOAT_EQ(DistanceToLine(Point3(4, 4, 0), Point3(1, 0, 0), Point3(1, 0, 0)), 5);
}

TEST(ClosestPointTest, OfTwoSegments) {
  struct Case {
    const char* name;
    Point3 p1, p2, p3, p4;
    // With clamping the pair need not be the closest one. In the slanted row ta falls from 4 to 1
    // while tb stays at 0.5, giving (1, 0, 0) and (4, 0, 0), 3 apart, although the second
    // segment's start (3, -1, 0) is only about 2.24 from (1, 0, 0).
    bool clamp;
    // False for parallel and collinear input, even where closest points exist, and when either
    // segment is about 0.000001 long or less.
    bool ok;
    Point3 pa, pb;
    float ta, tb;
  };
  const std::vector<Case> cases = {
      {"crossing", {0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}, true, true, {1, 0, 0}, {1, 0, 0},
       0.5f, 0.5f},
      {"skew", {0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}, false, true, {1, 0, 0}, {1, 0, 1},
       0.5f, 0.5f},
      {"apart, unclamped", {0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, false, true, {3, 0, 0},
       {3, 0, 0}, 3, 0.5f},
      // Clamping each parameter on its own: tb is not recomputed for the
      // clamped ta.
      {"apart, clamped", {0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, true, true, {1, 0, 0},
       {3, 0, 0}, 1, 0.5f},
      {"apart at a slant, clamped", {0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {5, 1, 0}, true, true,
       {1, 0, 0}, {4, 0, 0}, 1, 0.5f},
      {"parallel", {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, true, false, {}, {}, 0, 0},
      {"collinear", {0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {5, 0, 0}, true, false, {}, {}, 0, 0},
      {"first degenerate", {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {2, 0, 0}, true, false, {}, {}, 0, 0},
      {"second degenerate", {0, 0, 0}, {2, 0, 0}, {1, 1, 1}, {1, 1, 1.000001f}, true, false, {},
       {}, 0, 0},
  };
  // On failure the four outputs keep what the caller put in them, in contrast to
  // IntersectLinePlane, which writes zeros.
  const Point3 untouched(-9, -9, -9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Point3 pa = untouched;
    Point3 pb = untouched;
    float ta = -9;
    float tb = -9;
    EXPECT_EQ(ClosestPointsOfSegments(c.p1, c.p2, c.p3, c.p4, pa, pb, &ta, &tb, c.clamp), c.ok);
    if (!c.ok) {
      EXPECT_EQ(pa, untouched);
      EXPECT_EQ(pb, untouched);
      EXPECT_EQ(ta, -9);
      EXPECT_EQ(tb, -9);
      continue;
    }
    ExpectPoint(pa, c.pa);
    ExpectPoint(pb, c.pb);
    EXPECT_FLOAT_EQ(ta, c.ta);
    EXPECT_FLOAT_EQ(tb, c.tb);
    // Only rows lying flat in z = 0 have a two-dimensional equivalent. The skew row is left out,
    // and failed rows have already moved on to the next case.
    if (c.p1.z == 0 && c.p2.z == 0 && c.p3.z == 0 && c.p4.z == 0) {
      Point2 qa;
      Point2 qb;
      ASSERT_TRUE(ClosestPointsOfSegments2(Point2(c.p1.x, c.p1.y), Point2(c.p2.x, c.p2.y),
                                           Point2(c.p3.x, c.p3.y), Point2(c.p4.x, c.p4.y), qa,
                                           qb, nullptr, nullptr, c.clamp));
      ExpectPoint2(qa, Point2(c.pa.x, c.pa.y));
      ExpectPoint2(qb, Point2(c.pb.x, c.pb.y));
    }
  }
}

TEST(SegmentCrossingTest, TwoDimensionalAndPlan) {
  struct Case {
    const char* name;
    Point2 p1, p2, p3, p4;
    bool cross;
  };
  // An end that touches the other segment counts as a crossing, as in the T. Parallel segments do
  // not cross, and neither do collinear ones that overlap between x = 2 and x = 4.
  const std::vector<Case> cases = {
      {"an X", {0, 0}, {4, 4}, {0, 4}, {4, 0}, true},
      {"an X, second reversed", {0, 0}, {4, 4}, {4, 0}, {0, 4}, true},
      {"a plus of short segments", {0.2f, 0.5f}, {0.8f, 0.5f}, {0.5f, 0.2f}, {0.5f, 0.8f}, true},
      {"a T on the first", {0, 0}, {2, 0}, {1, 0}, {1, 2}, true},
      {"apart", {0, 0}, {1, 1}, {5, 5}, {6, 4}, false},
      {"lines would cross beyond the ends", {0, 0}, {1, 0}, {3, -1}, {3, 1}, false},
      {"parallel", {0, 0}, {4, 0}, {0, 1}, {4, 1}, false},
      {"collinear overlapping", {0, 0}, {4, 0}, {2, 0}, {6, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SegmentsIntersect2(c.p1, c.p2, c.p3, c.p4), c.cross);
    // The plan test reads x and z.
    const auto plan = [](const Point2& p) { return Point3(p.x, 99, p.y); };
    // The constant height of 99 must have no effect. If y were read in place of z, the four points
    // would fall on one line and the crossing rows would fail.
    EXPECT_EQ(SegmentsIntersectPlan(plan(c.p1), plan(c.p2), plan(c.p3), plan(c.p4)), c.cross);
  }
}

TEST(SmallQueriesTest, TurnReflectAndDoubleCone) {
  // The first two checks differ only in the sign of the third point's z, which flips the result;
  // the heights 5 and -3 play no part. A point straight ahead gives 1 and not 0, so a result of 1
  // does not prove a turn.
  EXPECT_EQ(TurnDirectionAt(Point3(0, 0, 0), Point3(1, 5, 0), Point3(1, -3, 1)), 1);
  EXPECT_EQ(TurnDirectionAt(Point3(0, 0, 0), Point3(1, 5, 0), Point3(1, -3, -1)), -1);
  EXPECT_EQ(TurnDirectionAt(Point3(0, 0, 0), Point3(1, 0, 0), Point3(2, 0, 0)), 1);

  Point3 reflected;
  // The normal comes before the vector to reflect. The dot product of the two is -1, and taking
  // away twice that much of the normal turns (1, -1, 0) into (1, 1, 0).
  Reflect(reflected, Point3(0, 1, 0), Point3(1, -1, 0));
  ExpectPoint(reflected, Point3(1, 1, 0));

  // Apexes at the origin and at (0, 0, -10), half-angles of 45 degrees.
  struct Case {
    const char* name;
    Point3 p;
    bool inside;
  };
  // The inside lies towards -z, opposite to the axis argument (0, 0, 1). At z = -5 the point is 5
  // deep in both cones, and at 45 degrees each is 5 wide there: x = 4 is inside and x = 6 outside.
  // The latter is about 7.8 from the apex, within the radius of 10, so the angle rejects it.
  const std::vector<Case> cases = {
      {"on the axis between the apexes", {0, 0, -5}, true},
      {"off the axis, inside both cones", {4, 0, -5}, true},
      {"outside the cones", {6, 0, -5}, false},
      {"in front of the apex", {0, 0, 5}, false},
      {"behind the second apex", {0, 0, -11}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsInsideDoubleCone(Point3(0, 0, 0), Point3(0, 0, 1), 1, 0.5f, 0.5f, c.p, 10),
              c.inside);
  }
  // The radius limits the reach from the apex.
  EXPECT_FALSE(IsInsideDoubleCone(Point3(0, 0, 0), Point3(0, 0, 1), 1, 0.5f, 0.5f,
                                  Point3(0, 0, -5), 5));
}

// ---- Plan polygons.

const std::vector<Point2> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(PointInPolygonTest, InteriorExteriorAndHalfOpenBoundary) {
  struct Case {
    const char* name;
    Point2 p;
    bool inside;
  };
  // The boundary belongs to the polygon where the polygon lies on its -x
  // side (the right edge) or below it (the top edge).
  const std::vector<Case> cases = {
      {"centre", {5, 5}, true},
      {"outside left", {-1, 5}, false},
      {"outside right", {11, 5}, false},
      {"outside above", {5, 11}, false},
      {"left edge", {0, 5}, false},
      {"right edge", {10, 5}, true},
      {"bottom edge", {5, 0}, false},
      {"top edge", {5, 10}, true},
      {"corner (0, 0)", {0, 0}, false},
      {"corner (10, 0)", {10, 0}, false},
      {"corner (10, 10)", {10, 10}, true},
      {"corner (0, 10)", {0, 10}, false},
  };
  std::vector<Point3> plan;
  // The plan version reads x and z; the height of -7 checks that y is ignored.
  for (const Point2& v : kSquare) plan.emplace_back(v.x, -7, v.y);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsPointInPolygon2(kSquare, c.p), c.inside);
    EXPECT_EQ(IsPointInPlanPolygon(plan, c.p), c.inside);
  }
}

// The half-open boundary exists for this: polygons that tile an area must claim a point on a
// shared edge exactly once. The same holds where four such squares meet, as a square owns just one
// of its corners, the one at (10, 10).
TEST(PointInPolygonTest, NeighboursSharingAnEdgeSplitItsPoints) {
  const std::vector<Point2> right = {{10, 0}, {20, 0}, {20, 10}, {10, 10}};
  const std::vector<Point2> above = {{0, 10}, {10, 10}, {10, 20}, {0, 20}};
  for (float s = 0.5f; s < 10; s += 1) {
    SCOPED_TRACE(s);
    const Point2 upright(10, s);
    // Not equal means that exactly one of the two neighbours contains the point; it fails if both
    // do and if neither does.
    EXPECT_NE(IsPointInPolygon2(kSquare, upright), IsPointInPolygon2(right, upright));
    const Point2 level(s, 10);
    EXPECT_NE(IsPointInPolygon2(kSquare, level), IsPointInPolygon2(above, level));
  }
}

TEST(PointInPolygonTest, ConcavePolygonsAndTooFewPoints) {
  // An L: the notch at the upper right is outside.
  const std::vector<Point2> ell = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
  EXPECT_TRUE(IsPointInPolygon2(ell, Point2(2, 8)));
  EXPECT_TRUE(IsPointInPolygon2(ell, Point2(8, 2)));
  // (8, 8) is inside the bounding box of the L but in its notch, so a test against the bounds
  // alone would not do.
  EXPECT_FALSE(IsPointInPolygon2(ell, Point2(8, 8)));
  // Clockwise order gives the same answers.
  const std::vector<Point2> reversed(ell.rbegin(), ell.rend());
  EXPECT_FALSE(IsPointInPolygon2(reversed, Point2(8, 8)));
  EXPECT_TRUE(IsPointInPolygon2(reversed, Point2(2, 8)));

  const std::vector<Point2> two = {{0, 0}, {10, 10}};
  // The point is on the line between the two vertices, yet fewer than three points enclose
  // nothing.
  EXPECT_FALSE(IsPointInPolygon2(two, Point2(5, 5)));
  EXPECT_FALSE(IsPointInPlanPolygon({{0, 0, 0}, {10, 0, 10}}, Point2(5, 5)));
  EXPECT_FALSE(IsPointInPolygon2({}, Point2(0, 0)));
}

TEST(NearestPointOnPolygonTest, SegmentsClosingEdgeAndTies) {
  struct Case {
    const char* name;
    Point2 p;
    // Decides whether the edge from the last point back to the first takes part. For (-2, 3) that
    // edge, number 3, is nearest at distance 2; without it the corner (0, 0) is left, sqrt(4 + 9)
    // = 3.6056 away.
    bool closed;
    Point2 nearest;
    float distance;
    int segment;
    // Measured along the edge's own direction. The closing edge runs from (0, 10) down to (0, 0),
    // so y = 3 is at 0.7.
    float t;
  };
  const std::vector<Case> cases = {
      {"near the bottom", {4, -3}, true, {4, 0}, 3, 0, 0.4f},
      {"inside, near the right", {9, 5}, true, {10, 5}, 1, 1, 0.5f},
      {"near the closing edge", {-2, 3}, true, {0, 3}, 2, 3, 0.7f},
      {"same point, open", {-2, 3}, false, {0, 0}, 3.6055512f, 0, -0.2f},
      // Equally near to segments 0 and 3: the first wins, with its
      // unclamped parameter.
      {"outside the first corner", {-1, -1}, true, {0, 0}, 1.4142135f, 0, -0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Point2 nearest;
    float distance = -1;
    int segment = -9;
    float t = -9;
    NearestPointOnPolygon2(nearest, c.p, kSquare, c.closed, &distance, &segment, &t);
    ExpectPoint2(nearest, c.nearest);
    EXPECT_FLOAT_EQ(distance, c.distance);
    EXPECT_EQ(segment, c.segment);
    EXPECT_FLOAT_EQ(t, c.t);
  }
  Point2 nearest;
  float distance = 0;
  int segment = 0;
  // With no points there is nothing near: the query point itself comes back with a huge distance.
  // The segment of -1 is the clear sign, since the returned point looks like a perfect match.
  NearestPointOnPolygon2(nearest, Point2(3, 4), {}, true, &distance, &segment);
  EXPECT_EQ(nearest, Point2(3, 4));
  EXPECT_NEAR(distance, 9999999, 1);
  EXPECT_EQ(segment, -1);
}

TEST(SegmentPolygonTest, CrossingsOrderedFromTheStart) {
  struct Case {
    const char* name;
    Point2 p0, p1;
    // One flag for each edge, where edge i starts at vertex i; 1 is the right edge and 3 the
    // closing one. Edges past the end of a short list are not skipped.
    std::vector<uint8_t> skip;
    std::vector<Point2> expected;
  };
  // Crossings come out in order along p0 to p1, not in edge order, so swapping the ends reverses
  // the list. Ending on an edge counts as a crossing, but a segment of zero length gives none even
  // when it lies on an edge.
  const std::vector<Case> cases = {
      {"left to right", {-5, 5}, {15, 5}, {}, {{0, 5}, {10, 5}}},
      {"right to left", {15, 5}, {-5, 5}, {}, {{10, 5}, {0, 5}}},
      {"from inside", {5, 5}, {5, 20}, {}, {{5, 10}}},
      {"skipping the right edge", {-5, 5}, {15, 5}, {0, 1, 0, 0}, {{0, 5}}},
      {"skipping the closing edge", {-5, 5}, {15, 5}, {0, 0, 0, 1}, {{10, 5}}},
      {"short flag list", {-5, 5}, {15, 5}, {0}, {{0, 5}, {10, 5}}},
      {"ending on an edge", {5, 5}, {10, 5}, {}, {{10, 5}}},
      {"missing", {-5, -5}, {-1, 20}, {}, {}},
      {"degenerate segment", {0, 5}, {0, 5}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stray entry checks that the output is cleared first and not appended to.
    std::vector<Point2> out = {{99, 99}};
    IntersectSegmentWithPolygon2(c.p0, c.p1, kSquare, out, c.skip.empty() ? nullptr : &c.skip);
    // A fatal check, because the loop below indexes both lists with the same i.
    ASSERT_EQ(out.size(), c.expected.size());
    for (size_t i = 0; i < out.size(); ++i) ExpectPoint2(out[i], c.expected[i]);
  }
  std::vector<Point2> out = {{99, 99}};
  // The segment does pass through the diagonal at (5, 5), but two points are not a polygon, so the
  // output is emptied and nothing is added.
  IntersectSegmentWithPolygon2(Point2(-5, 5), Point2(15, 5), {{0, 0}, {10, 10}}, out);
  EXPECT_TRUE(out.empty());
}

// ---- Convex hull and smallest rectangle.

TEST(ConvexHullTest, SmallAndDegenerateInputs) {
  struct Case {
    const char* name;
    std::vector<Point2> points;
    // From three input points on, the hull starts at the smallest x, then the smallest y, runs
    // counter-clockwise and repeats its first point at the end. One or two points are copied in
    // their given order without closing. Points along an edge and duplicates are dropped, so three
    // equal points leave one point and its repeat.
    std::vector<Point2> hull;
  };
  const std::vector<Case> cases = {
      {"no points", {}, {}},
      {"one point", {{3, 4}}, {{3, 4}}},
      {"two points are copied", {{5, 0}, {1, 1}}, {{5, 0}, {1, 1}}},
      {"square and centre",
       {{1, 1}, {0, 0}, {0.5f, 0.5f}, {1, 0}, {0, 1}},
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
      {"vertical line", {{2, 5}, {2, 1}, {2, 3}}, {{2, 1}, {2, 5}, {2, 1}}},
      {"one point three times", {{2, 5}, {2, 5}, {2, 5}}, {{2, 5}, {2, 5}}},
      {"diagonal line", {{1, 1}, {0, 0}, {2, 2}, {3, 3}}, {{0, 0}, {3, 3}, {0, 0}}},
      {"horizontal line", {{1, 0}, {0, 0}, {4, 0}}, {{0, 0}, {4, 0}, {0, 0}}},
      {"vertical sides",
       {{0, 0}, {0, 2}, {0, 1}, {3, 1}, {3, 0}, {3, 2}},
       {{0, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 0}}},
      {"triangle with points on its edges",
       {{0, 0}, {2, 0}, {4, 0}, {2, 2}, {1, 1}, {3, 1}},
       {{0, 0}, {4, 0}, {2, 2}, {0, 0}}},
      {"duplicates of the corners",
       {{0, 0}, {4, 0}, {0, 0}, {4, 4}, {4, 0}, {0, 4}},
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Point2> hull = {{99, 99}};
    ConvexHull2(c.points.data(), static_cast<int>(c.points.size()), hull);
    ASSERT_EQ(hull.size(), c.hull.size());
    for (size_t i = 0; i < hull.size(); ++i) EXPECT_EQ(hull[i], c.hull[i]) << i;
  }
}

// > 0 when c is left of a -> b.
double Turn(const Point2& a, const Point2& b, const Point2& c) {
  // Casting the first operand makes the subtractions and products run in double, so the check is
  // finer than the float data it judges. For a = (0, 0), b = (1, 0) and c = (0, 1) it gives +1.
  // The value is twice the area of the triangle, not a distance.
  return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
}

// The hull is closed, turns strictly left at every vertex, is made of
// input points, and no input point lies outside any of its edges.
void ExpectValidHull(const std::vector<Point2>& points, const std::vector<Point2>& hull,
                     double slack) {
  // A closed triangle already takes four entries. This also keeps the unsigned size() - 1 below
  // from wrapping on an empty hull. ASSERT leaves only this helper; the calling test continues.
  ASSERT_GE(hull.size(), 4u);
  EXPECT_EQ(hull.front(), hull.back());
  const size_t n = hull.size() - 1;
  for (size_t i = 0; i < n; ++i) {
    // The last entry repeats the first, so the third index wraps at n rather than at size(). For
    // the closing edge, i = n - 1, it picks hull[1].
    EXPECT_GT(Turn(hull[i], hull[i + 1], hull[(i + 2) % n]), 0) << i;
    bool found = false;
    for (const Point2& p : points) found = found || p == hull[i];
    EXPECT_TRUE(found) << i;
    for (const Point2& p : points) EXPECT_GE(Turn(hull[i], hull[i + 1], p), -slack);
  }
}

TEST(ConvexHullTest, ScatteredPointsGiveAValidHull) {
  // A fixed seed keeps the points the same from run to run, so a failure can be repeated.
  uint32_t state = 12345;
  const auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the lowest 8 are dropped.
    // The remainder 0 to 20000 becomes -100 to 100 in steps of 0.01.
    return static_cast<float>((state >> 8) % 20001) / 100.0f - 100.0f;
  };
  std::vector<Point2> points;
  for (int i = 0; i < 300; ++i) points.emplace_back(next(), next());
  std::vector<Point2> hull;
  ConvexHull2(points.data(), static_cast<int>(points.size()), hull);
  // A slack of 0 lets no input point lie to the right of an edge by even a rounding error.
  ExpectValidHull(points, hull, 0);
}

TEST(ConvexHullTest, PointsWithinTheToleranceOfEachOther) {
  // Corners doubled by points a few hundred-thousandths away, and sides that
  // are vertical only within the tolerance.
  const std::vector<Point2> points = {
      {0, 0},          {0.000004f, 0.000003f}, {10, 0},  {10.000003f, -0.000002f},
      {10, 10},        {9.999996f, 10.000001f}, {0, 10}, {-0.000002f, 10.000004f},
      {0.000001f, 5},  {10.000001f, 5},         {5, 5},
  };
  std::vector<Point2> hull;
  ConvexHull2(points.data(), static_cast<int>(points.size()), hull);
  // The slack applies to the value of Turn, which grows with edge length. On a side 10 long, 1e-3
  // lets a point lie up to 0.0001 outside.
  ExpectValidHull(points, hull, 1e-3);
  // The corners come as four close pairs: at most eight vertices, plus the repeated first one.
  EXPECT_LE(hull.size(), 9u);
  // The hull reaches the extremes of the points.
  Rect2 bounds;
  bounds.ExtendByPoints(hull);
  // The outermost point of a close pair has to survive. Merging such pairs onto (0, 0) or (10, 10)
  // would pull in the bounds.
  EXPECT_EQ(bounds.min, Point2(-0.000002f, -0.000002f));
  EXPECT_EQ(bounds.max, Point2(10.000003f, 10.000004f));
}

TEST(ConvexHullTest, PointsThatAreNotNumbersAreLeftOut) {
  const float nan = std::nanf("");
  // One bad coordinate, x or y, is enough to drop a point. Ordered comparisons with NaN are false,
  // so such a point has no place in an ordering by coordinates. The other three form the triangle.
  const std::vector<Point2> points = {{0, 0}, {nan, 1}, {4, 0}, {2, nan}, {2, 3}};
  std::vector<Point2> hull;
  ConvexHull2(points.data(), static_cast<int>(points.size()), hull);
  const std::vector<Point2> expected = {{0, 0}, {4, 0}, {2, 3}, {0, 0}};
  EXPECT_EQ(hull, expected);
}

TEST(MinimumAreaRectangleTest, AxisAlignedRectangleKeepsAngleZero) {
  const std::vector<Point2> points = {{0, 0}, {40, 0}, {40, 10}, {0, 10}, {20, 5}};
  Rect2 rect;
  EXPECT_EQ(MinimumAreaRectangle(points.data(), 5, &rect), 0.0f);
  EXPECT_EQ(rect.min, Point2(0, 0));
  EXPECT_EQ(rect.max, Point2(40, 10));
}

TEST(MinimumAreaRectangleTest, FindsTheTurnOfARotatedRectangle) {
  for (float angle : {0.3f, -0.5f, 1.2f}) {
    SCOPED_TRACE(angle);
    std::vector<Point2> points = {{0, 0}, {40, 0}, {40, 10}, {0, 10}, {13, 4}};
    RotatePoints2(points.data(), 5, angle);
    Rect2 rect;
    const float found = MinimumAreaRectangle(points.data(), 5, &rect);
    const Point2 size = rect.Size();
    // An angle error of e adds about 1700 * e to the area of 40 by 10, so the margin of 4 allows
    // roughly 0.0024 radians. That is stricter than the check of the angle below.
    EXPECT_NEAR(size.x * size.y, 400, 4);
    // Turning back by any quarter turn is as good.
    const float quarter = 1.5707964f;
    // The result is the turn that brings the points back to the axes, so it cancels the angle
    // applied. remainder() rounds to the nearest multiple: for 0.3, both -0.3 and 1.2708 leave
    // about 0.
    const float rest = std::remainder(found + angle, quarter);
    EXPECT_NEAR(rest, 0, 0.01f);
    // The rectangle is the bounds of the turned points.
    std::vector<Point2> turned = points;
    // The rectangle belongs to the turned frame. To use it with the original points, a caller must
    // first rotate them by the returned angle.
    RotatePoints2(turned.data(), 5, found);
    Rect2 bounds;
    bounds.ExtendByPoints(turned);
    ExpectPoint2(rect.min, bounds.min, 1e-3f);
    ExpectPoint2(rect.max, bounds.max, 1e-3f);
  }
}

TEST(MinimumAreaRectangleTest, DegenerateInputs) {
  // A recognisable starting value: with no points the query returns 0 and does not write the
  // rectangle, so callers must not read it as a result.
  Rect2 rect(Point2(7, 7), Point2(8, 8));
  EXPECT_EQ(MinimumAreaRectangle(nullptr, 0, &rect), 0.0f);
  EXPECT_EQ(rect.min, Point2(7, 7));  // untouched

  const Point2 one(3, 4);
  EXPECT_EQ(MinimumAreaRectangle(&one, 1, &rect), 0.0f);
  EXPECT_EQ(rect.min, one);
  EXPECT_EQ(rect.max, one);

  // Points in a horizontal line already have no area: nothing beats 0.
  const std::vector<Point2> line = {{0, 2}, {5, 2}, {9, 2}};
  EXPECT_EQ(MinimumAreaRectangle(line.data(), 3, &rect), 0.0f);
  EXPECT_EQ(rect.min, Point2(0, 2));
  EXPECT_EQ(rect.max, Point2(9, 2));

  // A diagonal line has area at angle 0; the search flattens it.
  const std::vector<Point2> diagonal = {{0, 0}, {5, 5}, {10, 10}};
  // At angle 0 the line spans 10 by 10, an area of 100. It is about 14.14 long, so an angle error
  // of e leaves an area near 200 * e, and the limit of 5 accepts an error of about 0.025 radians.
  // The angle itself is not compared.
  MinimumAreaRectangle(diagonal.data(), 3, &rect);
  const Point2 size = rect.Size();
  EXPECT_LT(size.x * size.y, 100 * 0.05f);
}

}  // namespace
