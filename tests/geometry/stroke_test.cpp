// Polyline strokes and boundary polygons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "geometry/point.h"
#include "geometry/queries.h"
#include "geometry/stroke.h"

namespace {

using Polygons = std::vector<std::vector<Point3>>;

constexpr double kDegree = 3.14159265358979323846 / 180.0;

void ExpectPoint(const Point3& actual, const Point3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Signed plan area; outer outlines are positive (they turn from +z towards
// +x seen from above), holes negative.
double SignedPlanArea(const std::vector<Point3>& points) {
  double sum = 0.0;
  for (size_t i = 0; i < points.size(); ++i) {
    const Point3& a = points[i];
    const Point3& b = points[(i + 1) % points.size()];
    sum += static_cast<double>(a.z) * b.x - static_cast<double>(b.z) * a.x;
  }
  return 0.5 * sum;
}

std::multiset<long> RoundedAreas(const Polygons& polygons, double scale = 1000) {
  std::multiset<long> areas;
  for (const auto& polygon : polygons) areas.insert(std::lround(SignedPlanArea(polygon) * scale));
  return areas;
}

bool InsideAny(const Polygons& polygons, float x, float z) {
  bool inside = false;
  for (const auto& polygon : polygons) {
    if (IsPointInPlanPolygon(polygon, Point2(x, z))) inside = !inside;
  }
  return inside;
}

// No two edges of one outline cross, apart from neighbours.
bool IsSimple(const std::vector<Point3>& polygon) {
  const size_t n = polygon.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;
      if (SegmentsIntersectPlan(polygon[i], polygon[(i + 1) % n], polygon[j],
                                polygon[(j + 1) % n])) {
        return false;
      }
    }
  }
  return true;
}

// Checks that the boundary polygons of a stroke cover what the band must
// cover and nothing far from it, on a grid of plan points: every point
// within h of a segment (beside it, not beyond or on an open end) or of a joint
// vertex is inside (a small margin allows for arcs drawn as chords), and
// every point farther than 2.3 h from the line (past the farthest squared
// cut) is outside.
void CheckCoverage(const Polygons& polygons, const std::vector<Point3>& line, float h,
                   bool closed) {
  ASSERT_FALSE(polygons.empty());
  for (const auto& polygon : polygons) EXPECT_TRUE(IsSimple(polygon));
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (const Point3& p : line) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  const int n = static_cast<int>(line.size());
  const int segments = closed ? n : n - 1;
  int failures = 0;
  for (float x = minX - 3 * h; x <= maxX + 3 * h && failures < 5; x += 0.25f) {
    for (float z = minZ - 3 * h; z <= maxZ + 3 * h && failures < 5; z += 0.25f) {
      const Point3 q(x, 0, z);
      float cover = 1e9f;
      float nearest = 1e9f;
      for (int s = 0; s < segments; ++s) {
        const Point3 a(line[s].x, 0, line[s].z);
        const Point3 b(line[(s + 1) % n].x, 0, line[(s + 1) % n].z);
        Point3 c;
        float t = 0;
        ClosestPointOnSegment(c, q, a, b, &t);
        nearest = std::min(nearest, c.Distance(q));
        const float margin = 0.05f / std::max(a.Distance(b), 0.05f);
        if (t >= margin && t <= 1 - margin) cover = std::min(cover, c.Distance(q));
      }
      for (int v = closed ? 0 : 1; v < (closed ? n : n - 1); ++v) {
        cover = std::min(cover, Point3(line[v].x, 0, line[v].z).Distance(q));
      }
      const bool inside = InsideAny(polygons, x, z);
      if (cover < h - 0.05f && !inside) {
        ADD_FAILURE() << "not covered: " << x << ", " << z;
        ++failures;
      }
      if (nearest > 2.3f * h && inside) {
        ADD_FAILURE() << "covered far from the line: " << x << ", " << z;
        ++failures;
      }
    }
  }
}

// ---- Strokes.

TEST(StrokeTest, StraightTwoPointLine) {
  const std::vector<Point3> line = {{0, 0, 0}, {10, 0, 0}};
  Polygons polygons;
  std::vector<Point3> left, right;
  BuildPolylineStroke(line, 2, {0, 0}, polygons, left, right, false);
  ASSERT_EQ(left.size(), 2u);
  ASSERT_EQ(right.size(), 2u);
  ExpectPoint(left[0], {0, 0, 1});
  ExpectPoint(left[1], {10, 0, 1});
  ExpectPoint(right[0], {0, 0, -1});
  ExpectPoint(right[1], {10, 0, -1});
  ASSERT_EQ(polygons.size(), 1u);
  ASSERT_EQ(polygons[0].size(), 4u);
  EXPECT_NEAR(SignedPlanArea(polygons[0]), 20.0, 1e-4);
  for (const Point3& corner : {Point3(0, 0, 1), Point3(10, 0, 1), Point3(10, 0, -1),
                               Point3(0, 0, -1)}) {
    EXPECT_TRUE(std::count(polygons[0].begin(), polygons[0].end(), corner) == 1);
  }
}

TEST(StrokeTest, LinesOfFewerThanTwoPointsLeaveTheOutputsAlone) {
  Polygons polygons = {{{1, 2, 3}}};
  std::vector<Point3> left = {{4, 5, 6}};
  std::vector<Point3> right = {{7, 8, 9}};
  for (const std::vector<Point3>& line : {std::vector<Point3>{}, std::vector<Point3>{{1, 0, 1}}}) {
    BuildPolylineStroke(line, 2, {1}, polygons, left, right, true);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0][0], Point3(1, 2, 3));
    EXPECT_EQ(left, std::vector<Point3>{Point3(4, 5, 6)});
    EXPECT_EQ(right, std::vector<Point3>{Point3(7, 8, 9)});
  }
}

// One joint at the origin: the line comes in along +x from (-10, 0, 0) and
// leaves with the given angle between the two arms, turning right (towards
// -z, so the left side is outside) or left.
enum class Join { kMitre, kSquared, kArc, kTwoPoints, kStraight };

TEST(StrokeTest, JoinsAtOneVertex) {
  struct Case {
    const char* name;
    double armAngle;  // degrees between the two arms at the joint
    bool turnRight;
    bool corner;
    Join join;
  };
  const std::vector<Case> cases = {
      {"right angle, mitre", 90, false, true, Join::kMitre},
      {"right angle, mitre, turning right", 90, true, true, Join::kMitre},
      {"60 degrees, mitre", 60, true, true, Join::kMitre},
      {"54 degrees, still a mitre", 54, false, true, Join::kMitre},
      {"52 degrees, squared cut", 52, false, true, Join::kSquared},
      {"20 degrees, squared cut", 20, true, true, Join::kSquared},
      {"right angle, arc", 90, false, false, Join::kArc},
      {"right angle, arc, turning right", 90, true, false, Join::kArc},
      {"30 degrees, arc", 30, true, false, Join::kArc},
      {"4 degree turn, no arc", 176, false, false, Join::kTwoPoints},
      {"half a degree, straight on (corner)", 179.5, true, true, Join::kStraight},
      {"half a degree, straight on (smooth)", 179.5, false, false, Join::kStraight},
  };
  const float h = 1.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double a = c.armAngle * kDegree;
    const float side = c.turnRight ? -1.0f : 1.0f;  // z sign of the second arm
    const Point3 out(static_cast<float>(-std::cos(a)), 0, side * static_cast<float>(std::sin(a)));
    const std::vector<Point3> line = {{-10, 0, 0}, {0, 0, 0}, out * 10.0f};
    Polygons polygons;
    std::vector<Point3> left, right;
    BuildPolylineStroke(line, 2 * h, {0, static_cast<uint8_t>(c.corner ? 1 : 0), 0}, polygons,
                        left, right, false);
    ASSERT_EQ(left.size(), right.size());
    const std::vector<Point3>& outer = c.turnRight ? left : right;
    const std::vector<Point3>& inner = c.turnRight ? right : left;
    // The outer side of the incoming arm is at z = outerZ; the outer side of
    // the outgoing arm is offset by the perpendicular outerNormal.
    const float outerZ = c.turnRight ? h : -h;
    const Point3 perpendicular(-out.z, 0, out.x);
    const Point3 outerNormal = perpendicular * (c.turnRight ? 1.0f : -1.0f);
    const Point3 outerEnd0(0, 0, outerZ);
    const Point3 outerStart1 = outerNormal * h;
    const size_t size = outer.size();
    ASSERT_GE(size, 3u);

    // Inner side: one joint point on both inner offset lines (up to the
    // straight case, where it is their midpoint), then padding.
    const Point3 joint = inner[1];
    if (c.join != Join::kStraight) {
      EXPECT_NEAR(DistanceToLine(joint, line[0], line[1]), h, 1e-4);
      EXPECT_NEAR(DistanceToLine(joint, line[1], line[2]), h, 1e-4);
    }
    for (size_t k = 1; k + 1 < size; ++k) EXPECT_EQ(inner[k], joint);

    switch (c.join) {
      case Join::kMitre: {
        ASSERT_EQ(size, 3u);
        const float m = h / static_cast<float>(std::tan(a / 2));
        ExpectPoint(outer[1], {m, 0, outerZ});
        // A true mitre: on both outer offset lines.
        EXPECT_NEAR(DistanceToLine(outer[1], line[1], line[2]), h, 1e-4);
        break;
      }
      case Join::kSquared:
        ASSERT_EQ(size, 4u);
        ExpectPoint(outer[1], {2 * h, 0, outerZ});
        ExpectPoint(outer[2], outerStart1 - out * (2 * h));
        break;
      case Join::kArc: {
        ASSERT_GE(size, 4u);
        ExpectPoint(outer[1], outerEnd0);
        ExpectPoint(outer[size - 2], outerStart1);
        // Every arc point at h from the vertex, no step wider than about
        // 5 degrees.
        for (size_t k = 1; k + 1 < size; ++k) {
          EXPECT_NEAR(outer[k].Length(), h, 1e-4);
          if (k + 2 < size) {
            EXPECT_LE(outer[k].Distance(outer[k + 1]), 2 * h * std::sin(5.5 * kDegree / 2));
          }
        }
        // The arc spans the turn, 180 - armAngle degrees.
        const size_t steps = size - 3;
        EXPECT_GE(steps, static_cast<size_t>((180 - c.armAngle) / 5.5));
        break;
      }
      case Join::kTwoPoints:
        ASSERT_EQ(size, 4u);
        ExpectPoint(outer[1], outerEnd0);
        ExpectPoint(outer[2], outerStart1);
        break;
      case Join::kStraight:
        ASSERT_EQ(size, 3u);
        ExpectPoint(outer[1], (outerEnd0 + outerStart1) * 0.5f);
        EXPECT_NEAR(inner[1].Length(), h, 1e-3);
        break;
    }
    ExpectPoint(outer[0], {-10, 0, outerZ});
    ExpectPoint(outer[size - 1], line[2] + outerNormal * h);

    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_GT(SignedPlanArea(polygons[0]), 0.0);
    CheckCoverage(polygons, line, h, false);
  }
}

TEST(StrokeTest, ClosedSquareGivesOutlineAndHole) {
  struct Case {
    const char* name;
    bool reversed;
    bool corners;
    double outerArea;
    double tolerance;
  };
  const double rounded = 100 + 40 + 3.14159265358979323846;
  const std::vector<Case> cases = {
      {"corners", false, true, 144, 1e-3},
      {"corners, other direction", true, true, 144, 1e-3},
      {"smooth", false, false, rounded, 0.02},
      {"smooth, other direction", true, false, rounded, 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Point3> square = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    if (c.reversed) std::reverse(square.begin(), square.end());
    const std::vector<uint8_t> flags(4, c.corners ? 1 : 0);
    Polygons polygons;
    std::vector<Point3> left, right;
    BuildPolylineStroke(square, 2, flags, polygons, left, right, true);
    EXPECT_EQ(left.size(), right.size());
    ASSERT_EQ(polygons.size(), 2u);
    std::vector<double> areas = {SignedPlanArea(polygons[0]), SignedPlanArea(polygons[1])};
    std::sort(areas.begin(), areas.end());
    EXPECT_NEAR(areas[0], -64.0, 1e-3);  // the hole, 8 x 8
    EXPECT_NEAR(areas[1], c.outerArea, c.tolerance);
    CheckCoverage(polygons, square, 1, true);
  }
}

TEST(StrokeTest, OpenAndClosedStrokesOfTheSameLine) {
  const std::vector<Point3> triangle = {{0, 0, 0}, {12, 0, 0}, {6, 0, 10}};
  const std::vector<uint8_t> flags(3, 1);
  Polygons open, closed;
  std::vector<Point3> left, right;
  BuildPolylineStroke(triangle, 2, flags, open, left, right, false);
  // Open: the first and last points get flat ends, one joint in between.
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(open.size(), 1u);
  CheckCoverage(open, triangle, 1, false);
  BuildPolylineStroke(triangle, 2, flags, closed, left, right, true);
  EXPECT_EQ(left.size(), right.size());
  EXPECT_GE(left.size(), 3u);
  ASSERT_EQ(closed.size(), 2u);
  CheckCoverage(closed, triangle, 1, true);
}

TEST(StrokeTest, InnerOffsetsThatDoNotMeetGiveABevelAndACleanOutline) {
  // The middle segment (length 1) is shorter than the width (4).
  const std::vector<Point3> jog = {{0, 0, 0}, {10, 0, 0}, {10, 0, 1}, {20, 0, 1}};
  Polygons polygons;
  std::vector<Point3> left, right;
  BuildPolylineStroke(jog, 4, {1, 1, 1, 1}, polygons, left, right, false);
  // At the first joint the left side is inside: its edge takes the end of
  // the first offset segment and then the start of the second.
  ASSERT_GE(left.size(), 3u);
  ExpectPoint(left[1], {10, 0, 2});
  ExpectPoint(left[2], {8, 0, 0});
  EXPECT_EQ(left.size(), right.size());
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_GT(SignedPlanArea(polygons[0]), 0.0);
  CheckCoverage(polygons, jog, 2, false);
}

TEST(StrokeTest, SelfCrossingLineEnclosesAHole) {
  // The last segment crosses the first at (10, 0, 0): the band closes round
  // a hole of 8 x 18.
  const std::vector<Point3> line = {{0, 0, 0}, {20, 0, 0}, {20, 0, 20}, {10, 0, 20}, {10, 0, -10}};
  for (uint8_t corner : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(corner);
    Polygons polygons;
    std::vector<Point3> left, right;
    BuildPolylineStroke(line, 2, std::vector<uint8_t>(5, corner), polygons, left, right, false);
    ASSERT_EQ(polygons.size(), 2u);
    std::vector<double> areas = {SignedPlanArea(polygons[0]), SignedPlanArea(polygons[1])};
    std::sort(areas.begin(), areas.end());
    EXPECT_NEAR(areas[0], -144.0, 1e-3);
    EXPECT_GT(areas[1], 0.0);
    EXPECT_FALSE(InsideAny(polygons, 15, 10));
    EXPECT_TRUE(InsideAny(polygons, 10, 0));  // the crossing
    CheckCoverage(polygons, line, 1, false);
  }
}

TEST(StrokeTest, EdgesAndOutlinesKeepTheHeightsOfTheLine) {
  const std::vector<Point3> ramp = {{0, 0, 0}, {10, 5, 0}, {10, 5, 10}};
  Polygons polygons;
  std::vector<Point3> left, right;
  BuildPolylineStroke(ramp, 2, {1, 1, 1}, polygons, left, right, false);
  ASSERT_EQ(left.size(), 3u);
  for (const std::vector<Point3>* edge : {&left, &right}) {
    EXPECT_FLOAT_EQ((*edge)[0].y, 0);
    EXPECT_FLOAT_EQ((*edge)[1].y, 5);
    EXPECT_FLOAT_EQ((*edge)[2].y, 5);
  }
  // Plan geometry ignores the slope.
  ExpectPoint(right[1], {11, 5, -1});
  ExpectPoint(left[1], {9, 5, 1});
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_NEAR(SignedPlanArea(polygons[0]), 40.0, 1e-3);
  for (const Point3& p : polygons[0]) {
    EXPECT_GE(p.y, 0.0f);
    EXPECT_LE(p.y, 5.0f);
    if (p.x < 0.001f) {
      EXPECT_FLOAT_EQ(p.y, 0);
    }
  }
}

TEST(StrokeTest, RepeatedPointsAndMissingFlagsAreHarmless) {
  // A doubled point makes a segment without direction; the flags list is
  // shorter than the line (missing flags count as smooth).
  const std::vector<Point3> line = {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {10, 0, 5}};
  Polygons polygons;
  std::vector<Point3> left, right;
  BuildPolylineStroke(line, 2, {1}, polygons, left, right, false);
  EXPECT_EQ(left.size(), right.size());
  for (const auto* edge : {&left, &right}) {
    for (const Point3& p : *edge) {
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
  }
  EXPECT_FALSE(polygons.empty());
}

// ---- Boundaries of contours with holes.

std::vector<Point3> Square(float x0, float z0, float size) {
  return {{x0, 0, z0}, {x0, 0, z0 + size}, {x0 + size, 0, z0 + size}, {x0 + size, 0, z0}};
}

TEST(ContoursBoundaryTest, OuterContoursLessHoles) {
  struct Case {
    const char* name;
    Polygons outers;
    Polygons holes;
    std::vector<double> areas;
  };
  std::vector<Point3> negative = Square(0, 0, 4);
  std::reverse(negative.begin(), negative.end());
  const std::vector<Case> cases = {
      {"one outline", {Square(0, 0, 4)}, {}, {16}},
      {"hole", {Square(0, 0, 10)}, {Square(2, 2, 6)}, {100, -36}},
      {"overlapping outlines merge", {Square(0, 0, 2), Square(1, 1, 2)}, {}, {7}},
      {"hole across the edge", {Square(0, 0, 2)}, {Square(1, 1, 2)}, {3}},
      {"two holes",
       {Square(0, 0, 10)},
       {Square(1, 1, 2), Square(6, 6, 3)},
       {100, -4, -9}},
      {"disjoint outlines", {Square(0, 0, 1), Square(5, 5, 2)}, {}, {1, 4}},
      // Outlines are expected in the positive sense; one in the other sense
      // encloses nothing.
      {"outline in the other sense", {negative}, {}, {}},
      {"nothing", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Polygons polygons = {{{1, 1, 1}}};  // replaced
    ComputeContoursBoundary(c.outers, c.holes, polygons);
    std::multiset<long> expected;
    for (double a : c.areas) expected.insert(std::lround(a * 1000));
    EXPECT_EQ(RoundedAreas(polygons), expected);
    for (const auto& polygon : polygons) EXPECT_GE(polygon.size(), 3u);
  }
}

TEST(ContoursBoundaryTest, BandBoundaryOfRingAndStrip) {
  const std::vector<Point3> outer = Square(0, 0, 10);
  std::vector<Point3> inner = Square(2, 2, 6);
  std::reverse(inner.begin(), inner.end());
  Polygons polygons;
  ComputeBandBoundary(outer, inner, polygons, true);
  EXPECT_EQ(RoundedAreas(polygons), (std::multiset<long>{100000, -36000}));
  // Open: one loop through both sides.
  const std::vector<Point3> top = {{0, 0, 1}, {10, 0, 1}};
  const std::vector<Point3> bottom = {{10, 0, -1}, {0, 0, -1}};
  ComputeBandBoundary(top, bottom, polygons, false);
  EXPECT_EQ(RoundedAreas(polygons), (std::multiset<long>{20000}));
}

}  // namespace
