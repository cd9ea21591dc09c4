/*
 * Checks the free functions that measure, search, walk, smooth, thin and outline polylines,
 * comparing their results with values worked out by hand. Most tests are a table of cases run
 * through one loop, with SCOPED_TRACE naming the failing row. Lines lie in the x-z plane with y as
 * height, and many cases give points different heights to show whether a function measures in
 * space or in plan. Outputs are often filled with junk before a call, so that a result that was
 * not written or not cleared shows up. The thinning tests also check the list of removed indices,
 * which lets a caller repeat the removals on parallel arrays.
 */
#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/angles.h"
#include "geometry/matrix4.h"

namespace {

using Points = std::vector<Point3>;
using Indices = std::vector<int32_t>;
using Bytes = std::vector<uint8_t>;

// Stands for "no distance" in the results: the distance to an empty line and the radius through
// collinear points. Passed as the maximum chord length, it is too long to limit any case here. Its
// square, about 9.999998e13, is what the crossing searches report when nothing is hit.
constexpr float kFar = 9999999.0f;
constexpr float kSqrt2 = 1.41421356f;

// The tolerance applies to x, y and z separately, not to the distance between the points. A
// tolerance of 0 asks for equal coordinates.
void ExpectNear(const Point3& got, const Point3& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

void ExpectPoints(const Points& got, const Points& want, float tolerance = 1e-4f) {
  // A failed ASSERT leaves this helper alone, not the calling test. It has to come before the
  // loop, which indexes want by the size of got.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("point " + std::to_string(i));
    ExpectNear(got[i], want[i], tolerance);
  }
}

// Points along x at the given positions.
Points AlongX(std::initializer_list<float> xs) {
  Points p;
  for (float x : xs) p.push_back({x, 0.0f, 0.0f});
  return p;
}

// The square 0..10 in plan at height h, counter-clockwise seen from above.
Points Square(float h = 0.0f) { return {{0, h, 0}, {10, h, 0}, {10, h, 10}, {0, h, 10}}; }

// A ground whose height is a tenth of x.
class SlopedGround : public SurfaceContext {
 public:
  // The height depends on x alone, so an expected value can be read off the position: 1.5 at x =
  // 15, 11 at x = 110.
  float SurfaceHeight(const Point3& p) const override { return p.x * 0.1f; }
};

// ---- Lengths and area.

TEST(PolylineLength, SumsSegmentsInSpaceAndInPlan) {
  struct Case {
    Points points;
    bool closed;
    float length;
    float planLength;
  };
  // Closing a two-point line counts its segment twice, there and back, so 5 becomes 10. The
  // sloping row tells the two measures apart: 3 along and 4 up is 5 in space but 3 in plan.
  const Case cases[] = {
      {{}, false, 0, 0},
      {{}, true, 0, 0},
      {{{1, 2, 3}}, true, 0, 0},
      {{{0, 0, 0}, {3, 0, 4}}, false, 5, 5},
      {{{0, 0, 0}, {3, 0, 4}}, true, 10, 10},
      {{{0, 0, 0}, {3, 4, 0}}, false, 5, 3},  // a slope is shorter in plan
      {Square(), false, 30, 30},
      {Square(), true, 40, 40},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(PolylineLengthOf(c.points, c.closed), c.length);
    EXPECT_FLOAT_EQ(PlanPolylineLengthOf(c.points, c.closed), c.planLength);
    // The pointer and count form must agree with the vector form, for an empty list as well.
    EXPECT_FLOAT_EQ(PolylineLength(c.points.data(), static_cast<int>(c.points.size()), c.closed),
                    c.length);
  }
}

TEST(PolylineArea, PlanAreaInEitherWinding) {
  // The face climbs from y = 5 to y = 7 over a depth of 1, so its true area would be the root of
  // 5, about 2.24. The expected 1 shows that the height is left out.
  const Points unit = {{0, 5, 0}, {1, 5, 0}, {1, 7, 1}, {0, 7, 1}};
  const Points reversed(unit.rbegin(), unit.rend());
  EXPECT_FLOAT_EQ(PolylineArea(unit), 1.0f);
  EXPECT_FLOAT_EQ(PolylineArea(reversed), 1.0f);
  EXPECT_FLOAT_EQ(PolylineArea({{0, 0, 0}, {4, 0, 0}, {0, 0, 3}}), 6.0f);
  EXPECT_FLOAT_EQ(PolylineArea({}), 0.0f);
}

// ---- Nearest points and crossings.

TEST(NearestPointOnPolyline, FindsTheNearestSegmentPoint) {
  struct Case {
    const char* name;
    Points points;
    bool closed;
    bool plan;
    Point3 query;
    Point3 out;
    float distance;
    // Index of the segment's first point. The closing edge of a closed line has the index of the
    // last point, 3 for the square, and -1 means there is no segment at all.
    int segment;
    // Position along the segment's line, not clamped to 0..1 although the returned point is. For x
    // = 14 on the segment 0..10, t is 1.4 while the point stays at 10; a query before the start
    // gives a negative t.
    float t;
  };
  const Case cases[] = {
      {"empty", {}, false, false, {1, 2, 3}, {1, 2, 3}, kFar, -1, 0},
      {"empty in plan", {}, false, true, {1, 2, 3}, {1, 0, 3}, kFar, -1, 0},
      {"beside an edge", Square(), false, false, {4, 0, -3}, {4, 0, 0}, 3, 0, 0.4f},
      {"past the open end", AlongX({0, 10}), false, false, {14, 0, 3}, {10, 0, 0}, 5, 0, 1.4f},
      {"closing edge", Square(), true, false, {-2, 0, 5}, {0, 0, 5}, 2, 3, 0.5f},
      // (0, 0, 0) and (0, 0, 10) are equally near: the first segment wins.
      {"closing edge when open",
       Square(),
       false,
       false,
       {-2, 0, 5},
       {0, 0, 0},
       std::sqrt(29.0f),
       0,
       -0.2f},
      {"plan keeps the segment's height",
       Square(6),
       false,
       true,
       {4, 0, -3},
       {4, 6, 0},
       3,
       0,
       0.4f},
      {"in space the height counts", Square(6), false, false, {4, 0, 0}, {4, 6, 0}, 6, 0, 0.4f},
      // The centre is 5 from every edge: the first segment wins.
      {"ties go to the first", Square(), true, false, {5, 0, 5}, {5, 0, 0}, 5, 0, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Point3 out;
    // None of these starting values is expected by a case, so an output that the function fails to
    // write is noticed, even for an empty line.
    float distance = -1;
    int segment = 99;
    float t = -1;
    NearestPointOnPolyline(out, c.query, c.points, c.closed, &distance, &segment, &t, c.plan);
    ExpectNear(out, c.out);
    EXPECT_NEAR(distance, c.distance, 1e-4f);
    EXPECT_EQ(segment, c.segment);
    EXPECT_NEAR(t, c.t, 1e-5f);
  }
  // Optional outputs may be left out.
  Point3 out;
  NearestPointOnPolyline(out, {4, 0, -3}, Square(), true);
  ExpectNear(out, {4, 0, 0});
}

TEST(NearestPolylineFraction, PositionAlongThePlanLength) {
  // The first segment rises by 3 but counts 10, so x = 5 lies at 5 / 20 = 0.25 whatever the height
  // of the query. Closing the line adds the diagonal of 14.142, which puts the point (10, 10) at
  // 20 / 34.142 instead of 1.
  const Points line = {{0, 0, 0}, {10, 3, 0}, {10, 9, 10}};  // plan length 20
  struct Case {
    Point3 query;
    bool closed;
    float fraction;
  };
  const Case cases[] = {
      {{0, 0, 0}, false, 0.0f},    {{10, 9, 10}, false, 1.0f},
      {{5, 50, -2}, false, 0.25f}, {{12, 0, 5}, false, 0.75f},
      {{-3, 0, 0}, false, 0.0f},   {{10, 0, 10}, true, 20.0f / 34.1421356f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(NearestPolylineFraction(c.query, line, c.closed), c.fraction, 1e-5f);
  EXPECT_EQ(NearestPolylineFraction({1, 1, 1}, {}, false), 0.0f);
}

TEST(NearestPolylineCrossing, NearestCrossingFromTheStart) {
  // A segment through the square from the left, at height 3: it crosses the
  // left edge (segment 3, the closing one) first, then the right edge.
  Point3 out;
  // Squared distance in plan from the start of the crossing segment: from x = -5 to the edge at x
  // = 0 it is 5, so 25.
  float d2 = 0;
  EXPECT_EQ(NearestPolylineCrossing({-5, 3, 5}, {15, 3, 5}, Square(8), out, d2, true), 3);
  // The crossing is found in plan and comes back with height 0, though the segment runs at height
  // 3 and the square lies at height 8.
  ExpectNear(out, {0, 0, 5});
  EXPECT_NEAR(d2, 25.0f, 1e-3f);
  // From the other side the right edge comes first.
  EXPECT_EQ(NearestPolylineCrossing({15, 0, 5}, {-5, 0, 5}, Square(), out, d2, true), 1);
  ExpectNear(out, {10, 0, 5});
  // Open: no closing edge to cross.
  EXPECT_EQ(NearestPolylineCrossing({-5, 0, 5}, {5, 0, 5}, Square(), out, d2, false), -1);
  // With no crossing the index is -1 and d2 is the square of kFar, so a caller comparing distances
  // never prefers a miss.
  EXPECT_FLOAT_EQ(d2, 9.999998e13f);
}

TEST(NearestCrossingWithOutlines, TakesTheNearestOverAllOutlines) {
  Points far = Square();
  Points near = Square();
  // The outlines now span x = 100..110 and 20..30. Walking in from either side must hit a
  // different one, so the order in the list cannot decide the result.
  for (Point3& p : far) p.x += 100;
  for (Point3& p : near) p.x += 20;
  Point3 out;
  float d2 = 0;
  EXPECT_TRUE(NearestCrossingWithOutlines({200, 0, 5}, {-50, 0, 5}, {far, near}, out, d2));
  ExpectNear(out, {110, 0, 5});
  EXPECT_TRUE(NearestCrossingWithOutlines({-50, 0, 5}, {200, 0, 5}, {far, near}, out, d2));
  ExpectNear(out, {20, 0, 5});
  EXPECT_NEAR(d2, 70.0f * 70.0f, 0.1f);
  // At z = 50 the segment passes beyond both squares, which end at z = 10.
  EXPECT_FALSE(NearestCrossingWithOutlines({-50, 0, 50}, {200, 0, 50}, {far, near}, out, d2));
  EXPECT_FLOAT_EQ(d2, 9.999998e13f);
}

// ---- Walking.

struct Walk {
  // Length from the start of the whole walk, not from the previous step.
  float target;
  Point3 out;
  int segment;
  // Length already walked at the start of the current segment. For points at 0, 10 and 15, a
  // target of 12 gives segment 1, distance 10 and a position 2 further on. Stopping at a flagged
  // point stores the target here instead.
  float distance;
};

void RunWalk(const Points& points, bool closed, const Bytes* flags, const std::vector<Walk>& steps,
             bool plan = false) {
  // The walker's state, carried from step to step: the steps of one call form a single walk and
  // their order matters. A fresh walk needs another call of RunWalk.
  int segment = 0;
  float distance = 0;
  for (const Walk& w : steps) {
    SCOPED_TRACE("target " + std::to_string(w.target));
    Point3 out;
    if (plan)
      AdvanceAlongPolylineEx(points, w.target, out, segment, distance, closed, flags);
    else
      AdvanceAlongPolyline(points, w.target, out, segment, distance, closed, flags);
    ExpectNear(out, w.out);
    EXPECT_EQ(segment, w.segment);
    EXPECT_NEAR(distance, w.distance, 1e-4f);
  }
}

TEST(AdvanceAlongPolyline, OpenLineOfLengthTen) {
  RunWalk(AlongX({0, 10}), false, nullptr, {{4, {4, 0, 0}, 0, 0}});
  // A target past the end stops at the last point; the segment becomes that point's index and the
  // distance the full length, 10.
  RunWalk(AlongX({0, 10}), false, nullptr, {{15, {10, 0, 0}, 1, 10}});
}

TEST(AdvanceAlongPolyline, WalksIncrementallyAndNeverBack) {
  const Points line = AlongX({0, 10, 15, 30});
  // The target 30 equals the end of segment 2 and is still reached inside it, so the state stays
  // at segment 2 and distance 15. That is why the following target of 5, less than 15, counts as
  // behind the walker.
  RunWalk(line, false, nullptr,
          {{3, {3, 0, 0}, 0, 0},
           {12, {12, 0, 0}, 1, 10},
           {20, {20, 0, 0}, 2, 15},
           {30, {30, 0, 0}, 2, 15},
           // A target behind the walker is not interpolated: the walk runs on
           // to the end.
           {5, {30, 0, 0}, 3, 30}});
}

TEST(AdvanceAlongPolyline, StopsAtFlaggedPoints) {
  const Points line = AlongX({0, 10, 15, 30});
  // Traced: target 12 would pass point 1 at 10, so the walk stops there and stores 12. Target 14
  // is then 2 beyond the point, at x = 12. Segment 1 is 5 long and now ends at 12 + 5 = 17, so
  // target 18 falls 1 into segment 2, at x = 16.
  const Bytes flags = {0, 1, 0, 0};
  // The walk stops at point 1 with the target as its distance, so the next
  // targets count from there.
  RunWalk(line, false, &flags,
          {{12, {10, 0, 0}, 1, 12}, {14, {12, 0, 0}, 1, 12}, {18, {16, 0, 0}, 2, 17}});
}

TEST(AdvanceAlongPolyline, ClosedLinesGoRoundTwice) {
  // Square of perimeter 40.
  RunWalk(Square(), true, nullptr, {{35, {0, 0, 5}, 3, 30}});
  // One lap is 40, so 43 lies 3 into segment 0 of the second lap, and the distance keeps counting
  // across laps.
  RunWalk(Square(), true, nullptr, {{43, {3, 0, 0}, 0, 40}});
  // 95 is more than two laps. The walk gives up after 80 and returns the last point of the list,
  // not the first, with the segment back at 0.
  RunWalk(Square(), true, nullptr, {{95, {0, 0, 10}, 0, 80}});
}

TEST(AdvanceAlongPolylineEx, MeasuresInPlanAndInterpolatesInSpace) {
  const Points ramp = {{0, 0, 0}, {3, 4, 0}, {3, 4, 10}};  // plan lengths 3 and 10
  // The first segment is 5 long in space but 3 in plan. Target 1.5 is half of it, so x and the
  // height are both halved; target 8 is 8 - 3 = 5 into the second segment.
  RunWalk(ramp, false, nullptr, {{1.5f, {1.5f, 2, 0}, 0, 0}, {8, {3, 4, 5}, 1, 3}}, true);
  RunWalk(ramp, false, nullptr, {{20, {3, 4, 10}, 2, 13}}, true);
  // For a negative target the plan form returns the first point, yet its state has run to the end:
  // segment 2 and distance 3 + 10 = 13.
  RunWalk(ramp, false, nullptr, {{-1, {0, 0, 0}, 2, 13}}, true);
  // The same walk in space finds a negative target at the last point.
  RunWalk(ramp, false, nullptr, {{-1, {3, 4, 10}, 2, 15}});
}

// ---- Splines, arcs and circles.

TEST(CardinalSplinePoint, HermiteWithTensionedTangents) {
  const Point3 p0(0, 0, 0), p1(1, 0, 0), p2(2, 1, 0), p3(3, 3, 0);
  Point3 out;
  CardinalSplinePoint(out, p0, p1, p2, p3, 0, 0, 0);
  ExpectNear(out, p1, 0);
  CardinalSplinePoint(out, p0, p1, p2, p3, 1, 0, 0);
  ExpectNear(out, p2, 0);
  CardinalSplinePoint(out, p0, p1, p2, p3, 0.5f, 0, 0);  // Catmull-Rom
  // The tangents are (p2 - p0) / 2 = (1, 0.5) and (p3 - p1) / 2 = (1, 1.5). At the middle they
  // weigh 1/8 and -1/8, which lowers y from the midpoint's 0.5 to 0.5 + (0.5 - 1.5) / 8 = 0.375.
  // With both tensions at 1 the plain midpoint remains.
  ExpectNear(out, {1.5f, 0.375f, 0});
  CardinalSplinePoint(out, p0, p1, p2, p3, 0.5f, 1, 1);  // zero tangents
  ExpectNear(out, {1.5f, 0.5f, 0});
}

TEST(SplineThroughPoints, SamplesPerSegmentWithSharedEnds) {
  const Points points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
  // The old content must be replaced, not added to.
  Points out = {{9, 9, 9}};
  SplineThroughPoints(points, nullptr, out, false, nullptr, nullptr, 5);
  // Two segments with 5 samples each. Both ends of a segment are sampled, so an inner point
  // appears twice in a row, here at 4 and 5. Closing the line adds a third segment, giving 15.
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out[4], out[5]);
  EXPECT_EQ(out[0], points[0]);
  EXPECT_EQ(out[4], points[1]);
  EXPECT_EQ(out[9], points[2]);

  SplineThroughPoints(points, nullptr, out, true, nullptr, nullptr, 5);
  EXPECT_EQ(out.size(), 15u);
  SplineThroughPoints(points, nullptr, out, false, nullptr, nullptr, 1);
  // One sample per segment is the segment's start, so the last point of an open line is missing
  // from the result.
  ExpectPoints(out, {points[0], points[1]});
  SplineThroughPoints({points[0]}, nullptr, out, false, nullptr, nullptr, 5);
  EXPECT_TRUE(out.empty());
}

TEST(SplineThroughPoints, SharpPointsGiveStraightSegments) {
  const Points points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  // In this list 0 marks a sharp point and 1 a smooth one.
  const std::vector<int32_t> sharp(4, 0);
  const std::vector<int32_t> smooth(4, 1);
  Points out;
  SplineThroughPoints(points, &sharp, out, true, nullptr, nullptr, 9);
  ASSERT_EQ(out.size(), 36u);
  for (const Point3& p : out) {
    const bool onEdge = std::fabs(p.x) < 1e-4f || std::fabs(p.x - 10) < 1e-4f ||
                        std::fabs(p.z) < 1e-4f || std::fabs(p.z - 10) < 1e-4f;
    EXPECT_TRUE(onEdge) << p.x << " " << p.z;
  }
  // Smooth points round the corners: the middle of the first segment bulges
  // outwards (below z = 0).
  SplineThroughPoints(points, &smooth, out, true, nullptr, nullptr, 9);
  // Index 4 of 9 samples is t = 4 / 8, the middle of the first segment.
  EXPECT_LT(out[4].z, -0.1f);
  // An open line starts and ends with zero tangents even where smooth.
  SplineThroughPoints(points, &smooth, out, false, nullptr, nullptr, 9);
  // The tangent at point 1 is half of (10, 0, 10), so 5 in z, and weighs -1/8 at the middle:
  // -0.625.
  EXPECT_NEAR(out[4].z, -0.625f, 1e-5f);  // only the end tangent at point 1 bends it
}

TEST(SplineThroughPoints, MatrixMovesAndSurfaceSetsHeights) {
  const Points points = {{0, 0, 0}, {10, 0, 0}};
  const Matrix4 shift = Matrix4::Translation(5, 7, 0);
  Points out;
  SplineThroughPoints(points, nullptr, out, false, &shift, nullptr, 3);
  ExpectPoints(out, {{5, 7, 0}, {10, 7, 0}, {15, 7, 0}});
  const SlopedGround ground;
  SplineThroughPoints(points, nullptr, out, false, &shift, &ground, 3);
  // The ground replaces the height of 7 from the matrix and is read after the move: the first
  // point is at x = 5 by then, so its height is 0.5 and not 0.
  ExpectPoints(out, {{5, 0.5f, 0}, {10, 1, 0}, {15, 1.5f, 0}});
}

TEST(MakeArcPoints, CirclesAndArcsAboutTheVertical) {
  const Point3 centre(100, 2, 50);
  Points out;
  MakeCirclePoints(centre, out, 10, nullptr, 4);
  ASSERT_EQ(out.size(), 64u);        // 16 closed segments of 4
  ExpectNear(out[0], {100, 2, 60});  // angle 0 on +z
  ExpectNear(out[4], centre + Point3(10 * std::sin(kTwoPi / 16), 0, 10 * std::cos(kTwoPi / 16)));
  // The samples between control points come from the spline, which follows the circle only
  // closely, hence the wider tolerance.
  for (const Point3& p : out) EXPECT_NEAR((p - centre).Length(), 10.0f, 0.05f);

  // A quarter turn: 15 open segments from +z to +x.
  MakeArcPoints(centre, out, 0, kHalfPi, 10, nullptr, 2, false);
  ASSERT_EQ(out.size(), 30u);
  ExpectNear(out.front(), {100, 2, 60});
  ExpectNear(out.back(), {110, 2, 50});
  // From 0 to 3/2 pi the short way runs backwards to -x.
  MakeArcPoints(centre, out, 0, 3 * kHalfPi, 10, nullptr, 2, true);
  ExpectNear(out.back(), {90, 2, 50});
  // Both ways round end at -x, so the last point cannot tell them apart. An inner sample can: a
  // third of the way is a quarter turn forwards on the long way, but only 30 degrees backwards on
  // the short one.
  MakeArcPoints(centre, out, 0, 3 * kHalfPi, 10, nullptr, 2, false);
  ExpectNear(out[10], {110, 2, 50});  // control point 5 of 15 steps: a quarter turn
  ExpectNear(out.back(), {90, 2, 50});
  // A draped arc takes the ground's heights.
  const SlopedGround ground;
  MakeArcPoints(centre, out, 0, kHalfPi, 10, &ground, 2, false);
  // The end lies at x = 110, which gives 11. The centre's height of 2 is not added.
  EXPECT_NEAR(out.back().y, 11.0f, 1e-4f);
}

TEST(CircleThroughPoints, CentreAndRadius) {
  Point3 centre(7, 7, 7);
  EXPECT_NEAR(CircleThroughPoints({0, 0, 0}, {2, 0, 0}, {1, 0, 1}, centre), 1.0f, 1e-5f);
  ExpectNear(centre, {1, 0, 0});
  EXPECT_NEAR(CircleThroughPoints({3, 0, 4}, {-3, 0, 4}, {5, 0, 0}, centre), 5.0f, 1e-4f);
  ExpectNear(centre, {0, 0, 0});
  // Reset so that the next check shows that collinear points leave the centre untouched as well as
  // returning kFar.
  centre = {7, 7, 7};
  EXPECT_EQ(CircleThroughPoints({0, 0, 0}, {1, 0, 1}, {2, 0, 2}, centre), kFar);
  EXPECT_EQ(centre, Point3(7, 7, 7));
}

TEST(LowestSurfaceHeight, MinimumUnderThePoints) {
  const SlopedGround ground;
  // Without a ground, or without points, the result is 0. The cases with a ground show that this 0
  // does not take part in the minimum: 10, 20 and 30 give 1, and x = -10 gives -1.
  EXPECT_EQ(LowestSurfaceHeight(AlongX({30, 10, 20}), nullptr), 0.0f);
  EXPECT_FLOAT_EQ(LowestSurfaceHeight(AlongX({30, 10, 20}), &ground), 1.0f);
  EXPECT_FLOAT_EQ(LowestSurfaceHeight(AlongX({30, -10}), &ground), -1.0f);
  EXPECT_EQ(LowestSurfaceHeight({}, &ground), 0.0f);
}

// ---- Greedy simplification.

struct SimplifyCase {
  const char* name;
  Points points;
  bool closed;
  // A point goes when its deviation is strictly below this: a bend of 1 stays at tolerance 1 and
  // goes at 1.001. A near duplicate goes regardless: the point at 0.05 is about 0.026 off its
  // chord, above that case's tolerance of 0.01.
  float tolerance;
  // A chord must stay shorter than this. With points 1 apart and a maximum of 4, chords are 3
  // long, so 0, 3, 6, 9 and 10 remain.
  float maximum;
  Bytes locked;  // empty: no locked list
  Points result;
  // Indices in order of removal, each counted in the list as it stands at that moment. Thinning
  // 0..4 to its ends gives 1, 1, 1, because the next point moves into place 1 after each removal.
  Indices removed;
  // The locked list shrinks along with the points. Points beyond its end count as unlocked: from
  // {0, 0, 1} for five points, removing point 1 leaves {0, 1}, and the later removal at index 2
  // lies past its end and changes nothing.
  Bytes lockedAfter;
};

TEST(SimplifyPolyline, ThinsRunsWithinTheTolerance) {
  const SimplifyCase cases[] = {
      {"collinear run",
       AlongX({0, 1, 2, 3, 4}),
       false,
       0.001f,
       kFar,
       {},
       AlongX({0, 4}),
       {1, 1, 1},
       {}},
      {"chords shorter than the maximum",
       AlongX({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
       false,
       0.01f,
       4,
       {},
       AlongX({0, 3, 6, 9, 10}),
       {1, 1, 2, 2, 3, 3},
       {}},
      {"locked point splits the run",
       AlongX({0, 1, 2, 3, 4}),
       false,
       0.01f,
       kFar,
       {0, 0, 1, 0, 0},
       AlongX({0, 2, 4}),
       {1, 2},
       {0, 1, 0}},
      {"near duplicate goes",
       {{0, 0, 0}, {0.05f, 0, 0}, {5, 3, 0}, {10, 0, 0}},
       false,
       0.01f,
       kFar,
       {},
       {{0, 0, 0}, {5, 3, 0}, {10, 0, 0}},
       {1},
       {}},
      {"deviation at the tolerance ends the run",
       {{0, 0, 0}, {5, 1, 0}, {10, 0, 0}},
       false,
       1,
       kFar,
       {},
       {{0, 0, 0}, {5, 1, 0}, {10, 0, 0}},
       {},
       {}},
      {"deviation below the tolerance",
       {{0, 0, 0}, {5, 1, 0}, {10, 0, 0}},
       false,
       1.001f,
       kFar,
       {},
       {{0, 0, 0}, {10, 0, 0}},
       {1},
       {}},
      {"two points",
       {{0, 0, 0}, {0.01f, 0, 0}},
       false,
       1,
       kFar,
       {},
       {{0, 0, 0}, {0.01f, 0, 0}},
       {},
       {}},
      {"a repeated corner stays",
       {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 10}},
       false,
       0.01f,
       kFar,
       {},
       {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}},
       {2},
       {}},
      {"three close points keep two",
       {{0, 0, 0}, {0.01f, 0, 0}, {0.02f, 0, 0}},
       true,
       1,
       kFar,
       {},
       {{0, 0, 0}, {0.02f, 0, 0}},
       {1},
       {}},
      {"closed: last point on the closing way",
       {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 5}},
       true,
       0.01f,
       kFar,
       {},
       Square(),
       {4},
       {}},
      {"closed: first point never tested",
       {{5, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}},
       true,
       0.01f,
       kFar,
       {},
       {{5, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}},
       {},
       {}},
      {"closed: locked last point stays",
       {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 5}},
       true,
       0.01f,
       kFar,
       {0, 0, 0, 0, 1},
       {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 5}},
       {},
       {0, 0, 0, 0, 1}},
      {"unlocked first point on a locked second",
       {{0, 0, 0}, {0.05f, 0, 0}, {5, 0, 5}, {10, 0, 0}},
       false,
       0.01f,
       kFar,
       {0, 1, 0, 0},
       {{0.05f, 0, 0}, {5, 0, 5}, {10, 0, 0}},
       {0},
       {1, 0, 0}},
      {"short locked list",
       AlongX({0, 1, 2, 3, 4}),
       false,
       0.01f,
       kFar,
       {0, 0, 1},
       AlongX({0, 2, 4}),
       {1, 2},
       {0, 1}},
      {"empty", {}, true, 1, kFar, {}, {}, {}, {}},
  };
  for (const SimplifyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Points points = c.points;
    // The junk entry must be gone afterwards, also in the cases that remove nothing.
    Indices removed = {42};
    Bytes locked = c.locked;
    SimplifyPolyline(points, c.closed, &removed, c.tolerance, c.maximum,
                     c.locked.empty() ? nullptr : &locked);
    ExpectPoints(points, c.result);
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(locked, c.lockedAfter);

    // The removed list replays the removals on a parallel array.
    std::vector<size_t> original(c.points.size());
    for (size_t i = 0; i < original.size(); ++i) original[i] = i;
    // Erasing one index after another works because each refers to the list left by the erasures
    // before it. Sorting the list or erasing from the back would drop the wrong elements.
    for (int32_t index : removed) original.erase(original.begin() + index);
    ASSERT_EQ(original.size(), points.size());
    for (size_t i = 0; i < original.size(); ++i) EXPECT_EQ(c.points[original[i]], points[i]);

    // The plan form gives the same on the points' x and y.
    std::vector<Point2> flat;
    // Adding y and z folds the line into two dimensions. Distances survive because no case uses
    // both height and z; a new case that did would give different results here.
    for (const Point3& p : c.points) flat.push_back({p.x, p.y + p.z});
    Bytes locked2 = c.locked;
    SimplifyPolyline2D(flat, c.closed, &removed, c.tolerance, c.maximum,
                       c.locked.empty() ? nullptr : &locked2);
    EXPECT_EQ(flat.size(), c.result.size());
    EXPECT_EQ(removed, c.removed);
  }
}

TEST(SimplifyPolylineEx, ThinsTwoLinesInStep) {
  Points first = AlongX({0, 1, 2, 3, 4});
  // The points are spaced twice as far apart as in the first line. The lines are matched by index,
  // so both need the same number of points but not the same positions.
  Points second = {{0, 5, 0}, {2, 5, 0}, {4, 5, 0}, {6, 5, 0}, {8, 5, 0}};
  Indices removed;
  SimplifyPolylineEx(first, second, false, &removed, 0.01f, kFar, nullptr);
  ExpectPoints(first, AlongX({0, 4}));
  ExpectPoints(second, {{0, 5, 0}, {8, 5, 0}});
  EXPECT_EQ(removed, (Indices{1, 1, 1}));

  // A point goes only when it may go from both lines: the bend of the
  // second line keeps point 2 in both.
  first = AlongX({0, 1, 2, 3, 4});
  second = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 1, 0}, {4, 0, 0}};
  SimplifyPolylineEx(first, second, false, &removed, 0.01f, kFar, nullptr);
  ExpectPoints(first, AlongX({0, 2, 4}));
  ExpectPoints(second, {{0, 0, 0}, {2, 2, 0}, {4, 0, 0}});
  // A near duplicate in one line only stays.
  first = {{0, 0, 0}, {0.05f, 0, 0}, {5, 5, 0}};
  // Here point 1 is 3 from its neighbour and about 2.1 off the chord, so this line keeps it for
  // both.
  second = {{0, 0, 0}, {3, 0, 0}, {5, 5, 0}};
  SimplifyPolylineEx(first, second, false, &removed, 0.01f, kFar, nullptr);
  EXPECT_EQ(first.size(), 3u);
  // Lines of different lengths are left alone.
  first = AlongX({0, 1, 2, 3});
  second = AlongX({0, 1, 2});
  // Refusing lines of unequal length still clears the list, so a caller replaying it removes
  // nothing.
  removed = {5};
  SimplifyPolylineEx(first, second, false, &removed, 0.01f, kFar, nullptr);
  EXPECT_EQ(first.size(), 4u);
  EXPECT_TRUE(removed.empty());
}

// ---- Near-neighbour removal and spikes.

TEST(SimplifyPolylineKeepLocked, RemovesNearNeighbours) {
  struct Case {
    const char* name;
    Points points;
    bool closed;
    Bytes locked;
    Points result;
    Indices removed;
  };
  // Normally the later point of a near pair goes. A locked later point makes the earlier one go
  // instead, and two locked points both stay. The end of an open line is kept in favour of an
  // unlocked point before it, but gives way to a locked one. On a closed line the last point is
  // also compared with the first. Thinning stops at two points.
  const Case cases[] = {
      {"later of a pair goes", AlongX({0, 0.05f, 5}), false, {}, AlongX({0, 5}), {1}},
      {"open end stays", AlongX({0, 5, 5.05f}), false, {}, AlongX({0, 5.05f}), {1}},
      {"closed: later goes", AlongX({0, 5, 5.05f}), true, {}, AlongX({0, 5}), {2}},
      {"unlocked before locked goes",
       AlongX({0, 0.05f, 5}),
       false,
       {0, 1, 0},
       AlongX({0.05f, 5}),
       {0}},
      {"two locked stay", AlongX({0, 0.05f, 5}), false, {1, 1, 0}, AlongX({0, 0.05f, 5}), {}},
      {"locked before the open end stays",
       AlongX({0, 5, 5.05f}),
       false,
       {0, 1, 0},
       AlongX({0, 5}),
       {2}},
      {"closed: last on top of first",
       {{0, 0, 0}, {5, 0, 0}, {5, 0, 5}, {0.05f, 0, 0}},
       true,
       {},
       {{0, 0, 0}, {5, 0, 0}, {5, 0, 5}},
       {3}},
      {"closed: locked last stays",
       {{0, 0, 0}, {5, 0, 0}, {5, 0, 5}, {0.05f, 0, 0}},
       true,
       {0, 0, 0, 1},
       {{0, 0, 0}, {5, 0, 0}, {5, 0, 5}, {0.05f, 0, 0}},
       {}},
      {"never below two points",
       AlongX({0, 0.01f, 0.02f, 0.03f}),
       false,
       {},
       AlongX({0, 0.03f}),
       {1, 1}},
      {"two points", AlongX({0, 0.01f}), true, {}, AlongX({0, 0.01f}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Points points = c.points;
    Indices removed = {42};
    const Bytes locked = c.locked;
    SimplifyPolylineKeepLocked(points, c.closed, &removed, c.locked.empty() ? nullptr : &locked,
                               0.1f);
    ExpectPoints(points, c.result);
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(locked, c.locked);  // the caller's bytes are only read
  }
}

TEST(RemovePolylineSpikes, RemovesPointsWhereTheLineDoublesBack) {
  struct Case {
    Points points;
    Points result;
    Indices removed;
  };
  // In the first case the line runs to x = 10 and then back to x = 1, so the tip at index 1 goes;
  // a right angle stays. In the third, dropping the tip at 20 leaves the line turning back at 10,
  // so the point before a removed one has to be tested again: indices 2, then 1.
  const Case cases[] = {
      {{{0, 0, 0}, {10, 0, 0}, {1, 0, 1}, {1, 0, 10}}, {{0, 0, 0}, {1, 0, 1}, {1, 0, 10}}, {1}},
      {{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, {}},
      // Removing the tip makes a new spike before it, which goes as well.
      {{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {0, 0, 0.5f}, {0, 0, 10}},
       {{0, 0, 0}, {0, 0, 0.5f}, {0, 0, 10}},
       {2, 1}},
      {{{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {10, 0, 0}}, {}},
  };
  for (const Case& c : cases) {
    Points points = c.points;
    Indices removed = {42};
    RemovePolylineSpikes(points, &removed);
    ExpectPoints(points, c.result);
    EXPECT_EQ(removed, c.removed);
  }
}

TEST(CollectDistinctPoints, KeepsPointsAtLeastATenthApartInPlan) {
  const Points open = {{0, 0, 0}, {0.05f, 0, 0}, {5, 0, 0}, {5, 9, 0.05f}, {5, 0, 5}};
  // The results are added behind what is there, so this entry must survive and the later calls
  // need a clear first. The pointers refer to the input's own elements, which must therefore
  // outlive the list.
  std::vector<const Point3*> out = {nullptr};
  CollectDistinctPoints(open, out, false);
  // The point at height 9 is dropped, since in plan it is 0.05 from the one before it.
  EXPECT_EQ(out, (std::vector<const Point3*>{nullptr, &open[0], &open[2], &open[4]}));

  // Closed: a first point on top of the last is dropped.
  const Points closed = {{0, 0, 0}, {5, 0, 0}, {5, 0, 5}, {0.05f, 0, 0}};
  out.clear();
  CollectDistinctPoints(closed, out, true);
  EXPECT_EQ(out, (std::vector<const Point3*>{&closed[1], &closed[2], &closed[3]}));

  out.clear();
  CollectDistinctPoints({{1, 1, 1}}, out, false);
  EXPECT_TRUE(out.empty());

  const std::vector<Point2> flat = {{0, 0}, {0, 0.05f}, {0, 5}};
  std::vector<const Point2*> out2;
  CollectDistinctPoints2D(flat, out2, false);
  EXPECT_EQ(out2, (std::vector<const Point2*>{&flat[0], &flat[2]}));
}

// ---- Normals and corners.

TEST(ComputePolylineNormals, OpenLineAndClosedSquare) {
  Points normals;
  std::vector<float> scales;
  std::vector<float> lengths;
  ComputePolylineNormals(AlongX({0, 10}), nullptr, normals, &scales, &lengths, false);
  ExpectPoints(normals, {{0, 0, 1}, {0, 0, 1}});
  // An entry is the length of the segment starting at that point, so the last one of an open line
  // is 0.
  EXPECT_EQ(lengths, (std::vector<float>{10, 0}));
  EXPECT_EQ(scales, (std::vector<float>{1, 1}));

  const std::vector<float> widths(4, 2.0f);
  ComputePolylineNormals(Square(), &widths, normals, &scales, &lengths, true);
  const float h = 1 / kSqrt2;
  ExpectPoints(normals, {{h, 0, h}, {-h, 0, h}, {-h, 0, -h}, {h, 0, -h}});
  // At a right angle the unit normal must be stretched by the root of 2 to keep the offset sides
  // at full width; the width of 2 multiplies that.
  for (float s : scales) EXPECT_NEAR(s, 2 * kSqrt2, 1e-4f);
  EXPECT_EQ(lengths, (std::vector<float>{10, 10, 10, 10}));

  // A sloping segment has a shorter sideways vector: a larger scale.
  ComputePolylineNormals({{0, 0, 0}, {3, 4, 0}}, nullptr, normals, &scales, nullptr, false);
  ExpectNear(normals[0], {0, 0, 1});
  // The horizontal part of the direction (3, 4, 0) / 5 is 0.6, and the scale is its inverse, about
  // 1.67.
  EXPECT_NEAR(scales[0], 1 / 0.6f, 1e-4f);
}

TEST(ComputeCornerMitres, MitresAndTurningAngles) {
  struct Case {
    const char* name;
    Points points;
    bool closed;
    Points mitres;
    std::vector<float> angles;
  };
  // A mitre is the offset that moves both adjoining sides by 1, so a right angle gives (1, 0, 1).
  // The ends of an open line use their one segment's normal and have angle 0. The length is 1 /
  // cos(angle / 2): for a turn of pi - 0.01 that would be about 200, but it is held at 32. An
  // exact U-turn has no such direction and gives zero.
  const Case cases[] = {
      {"closed square",
       Square(),
       true,
       {{1, 0, 1}, {-1, 0, 1}, {-1, 0, -1}, {1, 0, -1}},
       {kHalfPi, kHalfPi, kHalfPi, kHalfPi}},
      {"open corner",
       {{0, 0, 0}, {10, 0, 0}, {10, 5, 10}},
       false,
       {{0, 0, 1}, {-1, 0, 1}, {-1, 0, 0}},
       {0, kHalfPi, 0}},
      {"exact U-turn", AlongX({0, 10, 0}), false, {{0, 0, 1}, {0, 0, 0}, {0, 0, -1}}, {0, kPi, 0}},
      {"near U-turn is capped",
       {{0, 0, 0}, {10, 0, 0}, {0, 0, 0.1f}},
       false,
       {{0, 0, 1}, {-32, 0, 0.16f}, {-0.01f, 0, -1}},
       {0, kPi - 0.01f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Points mitres;
    std::vector<float> angles;
    ComputeCornerMitres(c.points, mitres, c.closed, &angles);
    ExpectPoints(mitres, c.mitres, 2e-3f);
    ASSERT_EQ(angles.size(), c.angles.size());
    for (size_t i = 0; i < angles.size(); ++i) EXPECT_NEAR(angles[i], c.angles[i], 1e-3f);
  }
  Points mitres = {{1, 1, 1}};
  std::vector<float> angles = {5};
  ComputeCornerMitres({{1, 2, 3}}, mitres, true, &angles);
  EXPECT_TRUE(mitres.empty());
  // With one point the mitres are emptied but the angles keep their old content, so a caller must
  // not read them as matching.
  EXPECT_EQ(angles, std::vector<float>{5});
}

TEST(MarkSharpCorners, FlagsTurnsAboveTheThreshold) {
  const Points corner = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {11, 0, 12}};
  Bytes flags = {9};
  MarkSharpCorners(corner, flags, 1.0f, false);
  // The turns are 1.571 at point 1 and atan(1 / 2) = 0.464 at point 2. A threshold of 1.0 flags
  // the first alone, 0.2 flags both. The ends of an open line have no turn.
  EXPECT_EQ(flags, (Bytes{0, 1, 0, 0}));
  Points mitres;
  MarkSharpCorners(corner, flags, 0.2f, false, &mitres);
  EXPECT_EQ(flags, (Bytes{0, 1, 1, 0}));
  EXPECT_EQ(mitres.size(), 4u);
  MarkSharpCorners(Square(), flags, 1.0f, true);
  EXPECT_EQ(flags, (Bytes{1, 1, 1, 1}));
  MarkSharpCorners({{1, 2, 3}}, flags, 1.0f, true);
  EXPECT_EQ(flags, (Bytes{0}));
}

TEST(IsPolygonFacingUp, FollowsTheWinding) {
  const Points square = {{0, 3, 0}, {1, 3, 0}, {1, 3, 1}, {0, 3, 1}};
  const Points reversed(square.rbegin(), square.rend());
  EXPECT_TRUE(IsPolygonFacingUp({}));
  EXPECT_TRUE(IsPolygonFacingUp({{1, 2, 3}}));
  // Turning from x towards z makes the normal point down, as x cross z is -y. Lists of no or one
  // point count as facing up.
  EXPECT_FALSE(IsPolygonFacingUp(square));
  EXPECT_TRUE(IsPolygonFacingUp(reversed));
}

TEST(PolylineSelfIntersects, CrossingsInPlan) {
  struct Case {
    const char* name;
    Points points;
    bool closed;
    bool crosses;
  };
  // Neighbouring segments sharing an end do not count as crossing, and neither does an open line
  // that ends on its first point. In the case through a segment's middle, the last segment runs
  // down x = 5 and cuts the first one at (5, 0).
  const Case cases[] = {
      {"figure eight", {{0, 0, 0}, {10, 0, 10}, {10, 0, 0}, {0, 0, 10}}, true, true},
      {"closed square", Square(), true, false},
      {"open square back to its start",
       {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}},
       false,
       false},
      {"through another segment's middle",
       {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {5, 0, 10}, {5, 0, -5}},
       false,
       true},
      {"heights do not matter", {{0, 0, 0}, {10, 50, 10}, {10, 0, 0}, {0, -50, 10}}, true, true},
      {"open zigzag", {{0, 0, 0}, {10, 0, 10}, {20, 0, 0}, {30, 0, 10}}, false, false},
      {"one point", {{1, 2, 3}}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PolylineSelfIntersects(c.points, c.closed), c.crosses);
  }
}

// ---- Bands, reversal, resampling.

TEST(SimplifyPolylineWithValues, BandOutlineAroundTheCentreLine) {
  Points outline;
  std::vector<float> values;
  SimplifyPolylineWithValues(AlongX({0, 20}), {3, 4}, outline, values, {10, 10});
  // The widths are full widths, so 10 puts the sides 5 from the centre line. The outline runs
  // forwards along one side and back along the other.
  ExpectPoints(outline, {{0, 0, 5}, {20, 0, 5}, {20, 0, -5}, {0, 0, -5}});
  EXPECT_EQ(values, (std::vector<float>{0, 0, 0, 0}));

  // A near duplicate goes with its value and width; a corner is mitred.
  SimplifyPolylineWithValues({{0, 0, 0}, {0.05f, 0, 0}, {10, 0, 0}, {10, 0, 10}}, {1, 9, 2, 3},
                             outline, values, {2, 100, 2, 2});
  ExpectPoints(outline, {{0, 0, 1}, {9, 0, 1}, {9, 0, 10}, {11, 0, 10}, {11, 0, -1}, {0, 0, -1}});
  // The inner point's value 2 appears once on each side, while the values 1 and 3 of the end
  // points are replaced by 0.
  EXPECT_EQ(values, (std::vector<float>{0, 2, 0, 0, 2, 0}));

  outline = {{1, 1, 1}};
  values = {1};
  SimplifyPolylineWithValues({{1, 2, 3}}, {1}, outline, values, {1});
  EXPECT_TRUE(outline.empty());
  EXPECT_TRUE(values.empty());
}

TEST(ReversePolylineWithFlags, KeepsSegmentFlagsOnTheirSegments) {
  Points first = Square();
  Points second = Square(5);
  Bytes flags = {1, 0, 0, 0};  // segment 0 runs from (0,0) to (10,0)
  ReversePolylineWithFlags(first, second, flags, true);
  // On a closed line of n points, segment i becomes segment n - 2 - i after the reversal: 4 - 2 -
  // 0 = 2.
  ExpectPoints(first, {{0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {0, 0, 0}});
  EXPECT_EQ(second.front(), Point3(0, 5, 10));
  EXPECT_EQ(flags, (Bytes{0, 0, 1, 0}));  // now segment 2 runs from (10,0) to (0,0)

  flags = {1, 0, 0, 0};
  first = Square();
  ReversePolylineWithFlags(first, second, flags, false);
  // For an open line the flags are reversed as a whole, so the flag of index 0 moves to index 3.
  EXPECT_EQ(flags, (Bytes{0, 0, 0, 1}));

  first.clear();
  ReversePolylineWithFlags(first, second, flags, true);
  // An empty first line leaves the flags as they were, although the second line still has points.
  EXPECT_EQ(flags, (Bytes{0, 0, 0, 1}));
}

// Checks a resampled line: starts at the first point, holds every vertex, no
// gap longer than the step and no two points closer than 0.1.
void ExpectEvenSamples(const Points& out, const Points& line, bool closed, float step) {
  ASSERT_GE(out.size(), 2u);
  ExpectNear(out.front(), line.front());
  for (const Point3& vertex : line) {
    bool found = false;
    for (const Point3& p : out) found = found || (p - vertex).Length() < 1e-3f;
    EXPECT_TRUE(found) << vertex.x << " " << vertex.z;
  }
  for (size_t i = 0; i < out.size(); ++i) {
    // An open line has no gap from its last point to its first. For a closed one the modulo below
    // measures that gap too, so a repeated first point would fail the lower limit.
    if (!closed && i + 1 == out.size()) break;
    const float gap = (out[(i + 1) % out.size()] - out[i]).Length();
    EXPECT_LE(gap, step + 1e-3f);
    EXPECT_GE(gap, 0.1f);
  }
}

TEST(ResamplePolylineEvenly, EvenSpacingThroughEveryVertex) {
  Points out = {{9, 9, 9}};
  ResamplePolylineEvenly(AlongX({0, 10}), out, 2.5f, 100, false);
  // 10 / 2.5 gives 4 steps and so 5 points: an open line has one point more than it has steps.
  ExpectPoints(out, AlongX({0, 2.5f, 5, 7.5f, 10}));
  ResamplePolylineEvenly(AlongX({0, 20}), out, 2, 100, false);
  EXPECT_EQ(out.size(), 11u);
  // Fewer than 5 steps, or a maximum below 5, make 4 steps.
  ResamplePolylineEvenly(AlongX({0, 20}), out, 10, 100, false);
  ExpectPoints(out, AlongX({0, 5, 10, 15, 20}));
  ResamplePolylineEvenly(AlongX({0, 20}), out, 1, 3, false);
  EXPECT_EQ(out.size(), 5u);
  // The maximum caps the steps.
  ResamplePolylineEvenly(AlongX({0, 20}), out, 0.001f, 10, false);
  EXPECT_EQ(out.size(), 11u);

  const Points corner = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
  ResamplePolylineEvenly(corner, out, 3, 100, false);
  // 20 / 3 is rounded down to 6 steps, so the real spacing is 3.33, longer than the 3 asked for.
  ExpectEvenSamples(out, corner, false, 20.0f / 6);
  ExpectNear(out.back(), corner.back());

  // Closed: the first point is not repeated at the end.
  ResamplePolylineEvenly(Square(), out, 3, 100, true);
  // 40 / 3 gives 13 steps of about 3.08. The corners at multiples of 10 do not fall on these, but
  // must still be in the result, so some gaps are shorter.
  ExpectEvenSamples(out, Square(), true, 40.0f / 13);
  EXPECT_GT((out.back() - out.front()).Length(), 0.1f);

  ResamplePolylineEvenly({{1, 2, 3}}, out, 1, 100, false);
  EXPECT_TRUE(out.empty());
}

TEST(ToPlanPoints, TakesXAndZ) {
  // Starts longer than the input, so the result must shrink to two points.
  std::vector<Point2> out = {{9, 9}, {9, 9}, {9, 9}};
  ToPlanPoints(out, {{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(out, (std::vector<Point2>{{1, 3}, {4, 6}}));
}

}  // namespace
