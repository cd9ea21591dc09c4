// The snap search: grid rounding, the order and priority of the candidate
// tests (grid points over grid lines, grid-line crossings of edges, edges
// that give way to points, arcs that hold), the parameter windows of
// midpoints and edges, corner filtering on curved outlines, and the tip.
// Screen positions come from a flat projection: one pixel per inch, x to
// the right and z downwards, so pixel distances are plan distances.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/curve.h"
#include "geometry/shape.h"
#include "geometry/tessellator.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "render/snapquery.h"
#include "render/texture.h"
#include "support/fakeapp.h"

namespace {

// Supplies the search with its settings and a projection that cannot fail. The fields are public
// so that a test can change the grid, the tolerance or the picture between steps; the search reads
// them through the overridden methods.
class FlatEnvironment : public SnapEnvironment {
 public:
  bool ProjectToScreen(const Point3& point, Point2& out) const override {
    out = Point2(point.x, point.z);
    return true;
  }
  float GridSize() const override { return grid; }
  float GridOriginZ() const override { return originZ; }
  int SnapTolerance() const override { return tolerance; }
  Texture* SnapTipsPicture() const override { return picture; }

  float grid = 24.0f;
  float originZ = 0.0f;
  int tolerance = 25;
  Texture* picture = nullptr;
};

constexpr int32_t kAll = SnapKind::DefaultTypes | SnapKind::Arc;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Makes the flat environment current for one test and puts the previous one back afterwards. Its
// settings start again from their defaults in each test.
class SnapQueryTest : public testing::Test {
 protected:
  SnapQueryTest() { previous_ = SetSnapEnvironment(&environment); }
  ~SnapQueryTest() override { SetSnapEnvironment(previous_); }

  // A search at the plan point (height 5) with the tolerance's limit.
  SnapQuery Start(float x, float z, int32_t kinds = kAll) {
    SnapQuery query;
    // Distances are compared squared, so the limit is squared too: 25 pixels give 625.
    const float limit = static_cast<float>(environment.tolerance * environment.tolerance);
    query.Init(Point3(x, 5.0f, z), Point2(x, z), limit, kinds, nullptr);
    return query;
  }

  FlatEnvironment environment;

 private:
  SnapEnvironment* previous_ = nullptr;
};

// Compares the height with the cursor's and not with the candidate's, since a result moves the
// cursor in plan only. The small margin allows for rounding in the projections onto edges and
// circles.
void ExpectAt(const SnapQuery& query, int32_t kind, float x, float z, const char* what = "") {
  SCOPED_TRACE(what);
  EXPECT_EQ(query.kind, kind);
  EXPECT_NEAR(query.snapped.x, x, 1e-4f);
  EXPECT_NEAR(query.snapped.y, query.cursor.y, 1e-4f);
  EXPECT_NEAR(query.snapped.z, z, 1e-4f);
}

TEST(SnapGridRounding, HalvesGoAwayFromZeroAndZCountsFromTheOrigin) {
  // The smallest positive float. Dividing 600 or even 3.3 by it exceeds the range of a float,
  // which is the overflow that the rounding has to notice.
  const float kTinyStep = std::numeric_limits<float>::denorm_min();
  struct Case {
    Point3 point;
    float grid, originZ;
    Point3 expected;
  };
  const std::vector<Case> cases = {
      {{12, 3, 0}, 24, 0, {24, 3, 0}},
      {{-12, 3, 0}, 24, 0, {-24, 3, 0}},
      {{11.9f, 0, 35.9f}, 24, 0, {0, 0, 24}},
      {{0, 0, 20}, 24, 10, {0, 0, 10}},     // z lines at 10, 34, ...
      {{0, 0, 23}, 24, 10, {0, 0, 34}},
      {{0, 0, -3}, 24, 10, {0, 0, -14}},
      {{7, 1, 9}, 0, 0, {7, 1, 9}},         // no grid: unchanged
      {{7, 1, 9}, -24, 0, {7, 1, 9}},
      // A grid too fine for the numbers (a damaged design's size): the
      // rounding would overflow to infinity, so the point stays.
      {{600, 1, 9}, kTinyStep, 0, {600, 1, 9}},
  };
  // With z lines counted from 10, z = 23 is 13 past the origin; 13 / 24 is about 0.54, which
  // rounds to 1 and gives 34. In the same way -3 is -13 from it and rounds to -1, giving -14. The
  // height passes through unchanged.
  for (const Case& c : cases) {
    const Point3 got = SnapPointToGrid(c.point, c.grid, c.originZ);
    EXPECT_EQ(got, c.expected) << c.point.x << "," << c.point.z << " grid " << c.grid;
  }

  struct Round {
    float value, step, expected;
  };
  const std::vector<Round> rounds = {
      {7.5f, 5, 10}, {-7.5f, 5, -10}, {7.4f, 5, 5}, {0.3f, 0.25f, 0.25f}, {3.3f, 0, 3.3f},
      {3.3f, kTinyStep, 3.3f},
  };
  // 7.5 / 5 is 1.5 and goes to 2, so 10; -7.5 mirrors it to -10, where rounding halves upwards
  // would give -5. A step of zero leaves the value as it is.
  for (const Round& r : rounds) {
    EXPECT_FLOAT_EQ(RoundToMultiple(r.value, r.step), r.expected) << r.value << " / " << r.step;
  }
}

TEST(SnapIsNear, IsStrictOnBothAxes) {
  // Each axis is compared by itself, so the region is a square and not a circle, and a difference
  // equal to the limit is already outside.
  EXPECT_TRUE(IsNear(Point2(0, 0), Point2(0.5f, -0.5f), 1.0f));
  EXPECT_FALSE(IsNear(Point2(0, 0), Point2(1.0f, 0), 1.0f));
  EXPECT_FALSE(IsNear(Point2(0, 0), Point2(0, -1.0f), 1.0f));
  EXPECT_FALSE(IsNear(Point2(0, 0), Point2(0.1f, 2.0f), 1.0f));
}

TEST_F(SnapQueryTest, InitStartsAFreshSearchButKeepsTheSegmentAndArc) {
  SnapQuery query = Start(100, 100);
  // Ten pixels away, so it is taken. The query now holds a segment, and the grid fields set by
  // hand below give Init something to clear.
  query.TestEdge(Point3(90, 0, 110), Point3(110, 0, 110));
  ASSERT_EQ(query.kind, SnapKind::Edge);
  query.onGridLine = true;
  query.gridLineX = 3;

  // Serves only as an address to compare; the shape itself stays empty.
  const Shape shape;
  const Shape* excluded = &shape;
  query.Init(Point3(1, 2, 3), Point2(4, 5), 99, SnapKind::Point, excluded);
  EXPECT_EQ(query.kind, 0);
  EXPECT_EQ(query.snapped, Point3(1, 2, 3));
  // The limit passed in becomes the distance to beat, so a candidate has to be strictly nearer
  // than the limit itself.
  EXPECT_EQ(query.bestDist2, 99);
  EXPECT_EQ(query.enabledKinds, SnapKind::Point);
  EXPECT_EQ(query.excludedShape, excluded);
  EXPECT_FALSE(query.onGridLine);
  EXPECT_EQ(query.gridLineX, kNoGridLine);
  EXPECT_EQ(query.gridLineZ, kNoGridLine);
  // The ends still carry height 5 from the first search although the new cursor is at height 2.
  // After Init the segment is therefore left over, and it describes the result only once a test
  // has set the kind again.
  EXPECT_EQ(query.segmentStart, Point3(90, 5, 110));
  EXPECT_EQ(query.segmentEnd, Point3(110, 5, 110));
}

TEST_F(SnapQueryTest, NothingWithinTheToleranceLeavesTheCursor) {
  environment.grid = 1000;
  SnapQuery query = Start(300, 300);
  query.TestGrid();
  // The points are 26 and 30 pixels away and the edge below is 26, each just past the limit of 25.
  query.TestPoints({Point3(300, 0, 326), Point3(330, 0, 300)});
  query.TestEdges({Point3(0, 0, 326), Point3(600, 0, 326)}, false);
  EXPECT_FALSE(query.HasResult());
  EXPECT_EQ(query.snapped, Point3(300, 5, 300));
}

TEST_F(SnapQueryTest, EqualDistancesKeepTheFirstCandidate) {
  SnapQuery query = Start(100, 100);
  // All three are 10 pixels away. A later candidate has to be strictly nearer to replace the held
  // one, so the result depends on the order of the list.
  query.TestPoints({Point3(110, 0, 100), Point3(90, 0, 100), Point3(100, 0, 110)});
  ExpectAt(query, SnapKind::Point, 110, 100);
  EXPECT_EQ(query.bestDist2, 100);
}

TEST_F(SnapQueryTest, TestsOnlyProduceEnabledKinds) {
  struct Case {
    const char* name;
    int32_t kinds;
  };
  const std::vector<Case> cases = {
      {"grid", kAll & ~SnapKind::Grid},
      {"points", kAll & ~SnapKind::Point},
      {"midpoints", kAll & ~SnapKind::Midpoint},
      {"edges", kAll & ~SnapKind::Edge},
      {"perpendicular", kAll & ~SnapKind::Perpendicular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case leaves out one kind and then runs only the test for that kind, with a candidate
    // well inside the tolerance. For the perpendicular the foot would be (4, 3), one pixel from
    // the cursor. Only the missing kind can explain an empty result.
    SnapQuery query = Start(5, 3, c.kinds);
    const std::string name = c.name;
    if (name == "grid") query.TestGrid();
    if (name == "points") query.TestPoints({Point3(5, 0, 0)});
    if (name == "midpoints") query.TestMidpoints({Point3(0, 0, 0), Point3(10, 0, 0)}, false);
    if (name == "edges") query.TestEdges({Point3(0, 0, 0), Point3(10, 0, 0)}, false);
    if (name == "perpendicular") {
      query.TestPerpendicular(Point3(0, 0, 0), Point3(10, 0, 0), Point3(4, 0, 0));
    }
    EXPECT_FALSE(query.HasResult());
  }
}

// ---- The grid.

TEST_F(SnapQueryTest, GridPointWinsWithinTheTolerance) {
  environment.grid = 48;
  SnapQuery query = Start(12, 16);  // 20 pixels from (0, 0)
  query.TestGrid();
  ExpectAt(query, SnapKind::Grid, 0, 0);
  EXPECT_FALSE(query.onGridLine);
  EXPECT_EQ(query.bestDist2, 400);
  // A grid-point result gives way to no edge, however near.
  query.TestEdges({Point3(0, 0, 15), Point3(40, 0, 15)}, false);
  ExpectAt(query, SnapKind::Grid, 0, 0, "after edges");
}

TEST_F(SnapQueryTest, GridLineIsTakenXFirstAndThenGivesWayWithinTheTolerance) {
  environment.grid = 100;
  // The grid point (0, 0) is exactly 25 pixels away: not strictly nearer
  // than the limit. The x line is 20 pixels away, the z line 15.
  SnapQuery query = Start(20, 15);
  // With no grid point in reach the lines are tried. The x line is tried first and taken at 20
  // pixels, and the nearer z line is then not considered. Only x moves onto the grid; z stays at
  // the cursor's 15.
  query.TestGrid();
  ExpectAt(query, SnapKind::Grid, 0, 15);
  EXPECT_TRUE(query.onGridLine);
  EXPECT_EQ(query.gridLineX, 0);
  EXPECT_EQ(query.gridLineZ, kNoGridLine);
  EXPECT_EQ(query.bestDist2, 625) << "the line result reopens the whole tolerance";

  // A point 24 pixels from the cursor, farther than the line, replaces it.
  query.TestPoints({Point3(20, 0, 39)});
  ExpectAt(query, SnapKind::Point, 20, 39);
}

TEST_F(SnapQueryTest, GridLineOnlyWithinThreeQuartersOfTheTolerance) {
  struct Case {
    float x, z;
    int32_t kind;
    float gridLineX, gridLineZ;
  };
  environment.grid = 100;
  // 0.75 x 625 = 468.75: 21 pixels (441) is in, 22 (484) is out.
  const std::vector<Case> cases = {
      {21, 40, SnapKind::Grid, 0, kNoGridLine},
      {22, 40, 0, kNoGridLine, kNoGridLine},
      {40, 21, SnapKind::Grid, kNoGridLine, 0},
      {40, 40, 0, kNoGridLine, kNoGridLine},
  };
  // At (40, 21) the x line is too far away, so the z line gets its turn. At (40, 40) neither is
  // within reach. The grid points are more than 25 pixels away in each of the cases.
  for (const Case& c : cases) {
    SnapQuery query = Start(c.x, c.z);
    query.TestGrid();
    EXPECT_EQ(query.kind, c.kind) << c.x << "," << c.z;
    EXPECT_EQ(query.gridLineX, c.gridLineX) << c.x << "," << c.z;
    EXPECT_EQ(query.gridLineZ, c.gridLineZ) << c.x << "," << c.z;
  }
}

TEST_F(SnapQueryTest, GridLineDoesNotReplaceAPointResult) {
  environment.grid = 100;
  SnapQuery query = Start(20, 40);
  query.TestPoints({Point3(20, 0, 55)});
  ASSERT_EQ(query.kind, SnapKind::Point);
  query.TestGrid();  // the x line is 20 pixels away, nearer than the point
  ExpectAt(query, SnapKind::Point, 20, 55);
}

TEST_F(SnapQueryTest, EdgeCrossingTheHeldGridLine) {
  struct Case {
    const char* name;
    Point3 a, b;
    bool crosses;
    float x, z;
  };
  environment.grid = 100;
  // The held line is x = 0. The slanted edge runs from (-20, 0) to (20, 40) and meets it halfway,
  // at z = 20. The edge that starts at x = 5 never reaches the line, and the one lying along it
  // has no single crossing, so both leave the grid result alone.
  const std::vector<Case> cases = {
      {"crosses", {-50, 0, 10}, {50, 0, 10}, true, 0, 10},
      {"slanted", {-20, 0, 0}, {20, 0, 40}, true, 0, 20},
      {"stops short", {5, 0, 10}, {50, 0, 10}, false, 0, 0},
      {"along the line", {0, 0, -10}, {0, 0, 40}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SnapQuery query = Start(20, 15);
    query.TestGrid();
    // Crossings are looked for only while a grid line is held, so without this the cases would
    // exercise the ordinary edge test instead.
    ASSERT_TRUE(query.onGridLine);
    query.TestEdges({c.a, c.b}, false);
    if (c.crosses) {
      ExpectAt(query, SnapKind::Edge, c.x, c.z);
      // The segment keeps the edge's plan position but takes the cursor's height, just as the
      // snapped point does.
      EXPECT_EQ(query.segmentStart, Point3(c.a.x, 5, c.a.z));
      EXPECT_EQ(query.segmentEnd, Point3(c.b.x, 5, c.b.z));
    } else {
      ExpectAt(query, SnapKind::Grid, 0, 15);
    }
  }
}

// ---- Points, midpoints and edges.

TEST_F(SnapQueryTest, ResultsCarryTheCursorHeight) {
  SnapQuery query = Start(100, 100);
  query.TestPoints({Point3(103, -40, 104)});
  EXPECT_EQ(query.snapped, Point3(103, 5, 104));
  // The squared distance is 3 x 3 + 4 x 4 = 25. The 45 units of height between the cursor and the
  // point do not count.
  EXPECT_EQ(query.bestDist2, 25);
}

TEST_F(SnapQueryTest, MidpointOnlyBesideItsSegment) {
  struct Case {
    float x, z;
    bool taken;
  };
  // Segment (0,0)-(10,0); its midpoint (5,0) is near every cursor here.
  const std::vector<Case> cases = {
      {5, 3, true}, {10, 3, true}, {10.00005f, 3, true}, {10.5f, 3, false},
      {0, -3, true}, {-0.5f, -3, false},
  };
  for (const Case& c : cases) {
    SnapQuery query = Start(c.x, c.z);
    query.TestMidpoints({Point3(0, 9, 0), Point3(10, 9, 0)}, false);
    EXPECT_EQ(query.kind, c.taken ? SnapKind::Midpoint : 0) << c.x;
    if (c.taken) {
      EXPECT_EQ(query.snapped, Point3(5, 5, 0));
      EXPECT_EQ(query.segmentStart, Point3(0, 5, 0));
      EXPECT_EQ(query.segmentEnd, Point3(10, 5, 0));
    }
  }
}

TEST_F(SnapQueryTest, EdgeReachesHalfASegmentBeyondEitherEnd) {
  struct Case {
    float x;
    int32_t kind;
    float snappedX;
  };
  // Segment (0,0)-(10,0), cursor 3 pixels beside it.
  const std::vector<Case> cases = {
      {4, SnapKind::Edge, 4},   {14.9f, SnapKind::Edge, 10}, {15, 0, 15},
      {-5, SnapKind::Edge, 0},  {-5.1f, 0, -5.1f},
  };
  for (const Case& c : cases) {
    // Midpoints are switched off so that only the edge can supply a result.
    SnapQuery query = Start(c.x, 3, kAll & ~SnapKind::Midpoint);
    query.TestEdges({Point3(0, 0, 0), Point3(10, 0, 0)}, false);
    EXPECT_EQ(query.kind, c.kind) << c.x;
    EXPECT_NEAR(query.snapped.x, c.snappedX, 1e-4f) << c.x;
  }
}

TEST_F(SnapQueryTest, ClosedOutlinesOfferTheClosingSegment) {
  const std::vector<Point3> square = {Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 0, 100),
                                      Point3(0, 0, 100)};
  // The cursor is two pixels from the side that joins the last point to the first, and about 50 or
  // more from the others. A result can therefore come only from the closing segment, which exists
  // only when the outline is closed.
  for (bool closed : {false, true}) {
    SnapQuery edges = Start(2, 50, SnapKind::Edge);
    edges.TestEdges(square, closed);
    EXPECT_EQ(edges.kind, closed ? SnapKind::Edge : 0);
    SnapQuery midpoints = Start(2, 50, SnapKind::Midpoint);
    midpoints.TestMidpoints(square, closed);
    EXPECT_EQ(midpoints.kind, closed ? SnapKind::Midpoint : 0);
  }
}

TEST_F(SnapQueryTest, EdgesGiveWayToHeldResultsOfOtherKinds) {
  struct Case {
    const char* name;
    int32_t kind;
  };
  const std::vector<Case> cases = {
      {"point", SnapKind::Point},
      {"midpoint", SnapKind::Midpoint},
      {"perpendicular", SnapKind::Perpendicular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each of the three cases ends up holding (50, 30), 20 pixels from the cursor. For the
    // perpendicular the segment runs along z, so the line through (0, 30) runs along x and passes
    // that point.
    SnapQuery query = Start(50, 10);
    if (c.kind == SnapKind::Point) query.TestPoints({Point3(50, 0, 30)});
    if (c.kind == SnapKind::Midpoint) query.TestMidpoint(Point3(40, 0, 30), Point3(60, 0, 30));
    if (c.kind == SnapKind::Perpendicular) {
      query.TestPerpendicular(Point3(0, 0, 0), Point3(0, 0, 100), Point3(0, 0, 30));
    }
    ASSERT_EQ(query.kind, c.kind);
    const Point3 held = query.snapped;
    // Two pixels away, much nearer than the held result.
    query.TestEdges({Point3(0, 0, 12), Point3(100, 0, 12)}, false);
    // The list form and the single form are both tried, since the rule has to hold in each of
    // them.
    query.TestEdge(Point3(0, 0, 12), Point3(100, 0, 12));
    EXPECT_EQ(query.kind, c.kind);
    EXPECT_EQ(query.snapped, held);
  }
}

TEST_F(SnapQueryTest, CurvedOutlinesOfferOnlyTheirCorners) {
  // A corner at 0, two samples of a curve, a corner at the curve's end.
  const std::vector<Point3> points = {Point3(0, 0, 0), Point3(10, 0, 0), Point3(20, 0, 0),
                                      Point3(30, 0, 0)};
  // One record for each outline point. The first value is the curve point it belongs to and the
  // second the position along the curve from there. Position 0 is the corner itself; 0.33 and 0.66
  // are samples between corners.
  const std::vector<CurveSampleInfo> records = {
      {0, 0.0f, 0}, {0, 0.33f, 0}, {0, 0.66f, 0}, {1, 0.0f, 0}};

  SnapQuery point = Start(11, 2);  // next to a curve sample
  point.TestPoints(points, &records);
  ExpectAt(point, SnapKind::Point, 0, 0);  // 11 pixels away, the sample is 2
  SnapQuery plain = Start(11, 2);
  plain.TestPoints(points);
  ExpectAt(plain, SnapKind::Point, 10, 0, "without records every point counts");

  // Midpoints: of (0,10) and (20,30), which touch a corner, not of (10,20).
  SnapQuery middle = Start(15, 2, SnapKind::Midpoint);
  // The cursor is beside the middle piece, whose ends are both samples, so its midpoint is not
  // offered. The midpoints of the two outer pieces are 10 pixels away but lie on segments the
  // cursor is not beside.
  middle.TestMidpoints(points, false, &records);
  EXPECT_EQ(middle.kind, 0);
  SnapQuery last = Start(25, 2, SnapKind::Midpoint);
  last.TestMidpoints(points, false, &records);
  ExpectAt(last, SnapKind::Midpoint, 25, 0);
}

TEST_F(SnapQueryTest, GapsOfferNoSegment) {
  const std::vector<Point3> points = {Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 0, 100),
                                      Point3(0, 0, 100)};
  // The segment that starts at point 1 is a gap.
  const std::vector<CurveSampleInfo> records = {
      {0, 0.0f, 0}, {-1, 0.0f, 0}, {2, 0.0f, 0}, {3, 0.0f, 0}};
  SnapQuery edge = Start(98, 50, SnapKind::Edge);
  edge.TestEdges(points, true, &records);
  EXPECT_EQ(edge.kind, 0);
  SnapQuery mid = Start(98, 50, SnapKind::Midpoint);
  mid.TestMidpoints(points, true, &records);
  EXPECT_EQ(mid.kind, 0);
  // The side from point 2 to point 3 is still offered, so a gap removes one segment and not the
  // rest of the outline.
  SnapQuery other = Start(50, 98, SnapKind::Edge);
  other.TestEdges(points, true, &records);
  ExpectAt(other, SnapKind::Edge, 50, 100);
}

// ---- Perpendicular and arcs.

TEST_F(SnapQueryTest, PerpendicularFootFromTheReference) {
  struct Case {
    float x, z;
    bool taken;
    float footX, footZ;
  };
  // Segment along x; the perpendicular through (50, 0) runs along z.
  const std::vector<Case> cases = {
      {53, 20, true, 50, 20},
      {47, -20, true, 50, -20},
      {50.5f, 0.5f, false, 0, 0},  // under an inch from the reference
  };
  for (const Case& c : cases) {
    SnapQuery query = Start(c.x, c.z);
    query.TestPerpendicular(Point3(0, 0, 0), Point3(100, 0, 0), Point3(50, 7, 0));
    EXPECT_EQ(query.kind, c.taken ? SnapKind::Perpendicular : 0) << c.x << "," << c.z;
    if (c.taken) ExpectAt(query, SnapKind::Perpendicular, c.footX, c.footZ);
  }
  SnapQuery degenerate = Start(53, 20);
  // The ends differ only in height, so in plan they are the same point and give no direction to be
  // perpendicular to.
  degenerate.TestPerpendicular(Point3(4, 0, 4), Point3(4, 3, 4), Point3(50, 0, 0));
  EXPECT_EQ(degenerate.kind, 0) << "a segment without plan length has no perpendicular";
}

TEST_F(SnapQueryTest, ArcHoldsAgainstEveryOtherKind) {
  // Circle of radius 50 about the origin; the cursor 4 inches inside it.
  SnapQuery query = Start(0, 46);
  query.TestPoints({Point3(0, 0, 47)});
  ASSERT_EQ(query.kind, SnapKind::Point);
  // The arc is 4 pixels away and the held point only one. It is taken all the same, because an arc
  // has to beat the tolerance and not a result of another kind.
  query.TestRadius(Point3(0, 9, 0), 50, 0, kTwoPi);
  ExpectAt(query, SnapKind::Arc, 0, 50);
  EXPECT_EQ(query.arcCentre, Point3(0, 5, 0));
  EXPECT_EQ(query.arcRadius, 50);
  EXPECT_EQ(query.bestDist2, 16);

  // This point lies exactly under the cursor in plan, so the refusal cannot be a matter of
  // distance.
  query.TestPoints({Point3(0, 0, 46)});
  query.TestGrid();
  query.TestEdge(Point3(-10, 0, 46), Point3(10, 0, 46));
  EXPECT_EQ(query.kind, SnapKind::Arc) << "no other test runs once an arc is held";

  // Between arcs the nearer one wins: 3 pixels give 9, less than the held 16. The circle of radius
  // 50 tried afterwards gives 16 again and is refused.
  query.TestRadius(Point3(0, 0, 0), 43, 0, kTwoPi);  // 3 inches off: better
  ExpectAt(query, SnapKind::Arc, 0, 43);
  query.TestRadius(Point3(0, 0, 0), 50, 0, kTwoPi);  // worse again
  EXPECT_EQ(query.arcRadius, 43);
}

TEST_F(SnapQueryTest, ArcOnlyWithinItsAngleRangeAndTolerance) {
  struct Case {
    float x, z;
    float angleMin, angleMax;
    bool taken;
  };
  // Half a turn, so half / 2 is the direction of +x. The -x case expects 3pi/2 and not -pi/2,
  // which means that angles are brought into the range from 0 to a full turn before they are
  // compared.
  const float half = std::numbers::pi_v<float>;
  // The direction angle: +z is 0, +x is pi/2, -z is pi, -x is 3pi/2.
  const std::vector<Case> cases = {
      {0, 46, 0, 0.1f, true},
      {46, 0, 0, 0.1f, false},
      {46, 0, half / 2 - 0.1f, half / 2 + 0.1f, true},
      {0, -46, half - 0.1f, half + 0.1f, true},
      {-46, 0, 1.5f * half - 0.1f, 1.5f * half + 0.1f, true},
      {0, 76, 0, kTwoPi, false},  // 26 pixels off the circle
      {0, 0, 0, kTwoPi, false},   // at the centre: no direction
  };
  for (const Case& c : cases) {
    SnapQuery query = Start(c.x, c.z, 0);  // the arc test reads no kind bit
    query.TestRadius(Point3(0, 0, 0), 50, c.angleMin, c.angleMax);
    EXPECT_EQ(query.kind, c.taken ? SnapKind::Arc : 0) << c.x << "," << c.z;
  }
}

// ---- The tip.

// A null device that keeps the vertices of the quads it is asked to draw.
class QuadDevice : public NullDevice {
 public:
  struct Quad {
    int kind = 0;
    std::vector<ScreenVertex> vertices;
  };
  std::vector<Quad> quads;
  // Expects v to point to n ScreenVertex records. They are copied out during the call, so the test
  // can read them after the drawing code's own buffer is gone.
  void DrawFan28(const void* v, int n) override {
    Quad quad;
    // Read at the moment of drawing, because the device holds only the current kind and later
    // drawing may change it.
    quad.kind = GetRenderKind();
    const auto* first = static_cast<const ScreenVertex*>(v);
    quad.vertices.assign(first, first + n);
    quads.push_back(std::move(quad));
  }
};

// Adds to the snap fixture what drawing needs: a recording device with a viewport, a render
// context and a picture for the tip.
class SnapTipTest : public SnapQueryTest {
 protected:
  SnapTipTest() : picture(QStringLiteral("snaps-test")) {
    // The device is made current and given its viewport before the context is created, so the
    // context comes into being with a device in place.
    previousDevice_ = SetDevice(&device);
    device.SetViewport(ScreenRect(0, 0, 400, 300));
    context = std::make_unique<RenderContext>(Matrix4(), Matrix4());
    environment.picture = &picture;
  }
  ~SnapTipTest() override {
    // Released by hand because members are destroyed only after this body has run; the context
    // would otherwise outlive the device's time as the current one.
    context.reset();
    SetDevice(previousDevice_);
  }

  FakeApp app;
  QuadDevice device;
  Texture picture;
  std::unique_ptr<RenderContext> context;

 private:
  Device* previousDevice_ = nullptr;
};

TEST_F(SnapTipTest, EachKindShowsItsRectangleBesideTheCursor) {
  struct Case {
    int32_t kind;
    int width, height;
  };
  const std::vector<Case> cases = {
      {SnapKind::Edge, 45, 20},          {SnapKind::Grid, 41, 20},
      {SnapKind::Point, 45, 20},         {SnapKind::Midpoint, 59, 20},
      {SnapKind::Perpendicular, 82, 20}, {SnapKind::Arc, 45, 20},
      {SnapKind::IncludeEditing, 45, 20},  // no tip of its own: the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    device.quads.clear();
    // Init is not called. The tip depends on the kind alone, and its place comes from the cursor
    // position that is passed in.
    SnapQuery query;
    query.kind = c.kind;
    query.DrawSnapTip(*context, Point2(100, 50));
    ASSERT_EQ(device.quads.size(), 1u);
    const auto& quad = device.quads[0];
    EXPECT_EQ(quad.kind, 62);
    ASSERT_EQ(quad.vertices.size(), 4u);
    // With the cursor at (100, 50) the tip starts 8 pixels to the right and 21 above. It is 20
    // high, so its lower edge is at 49, one pixel above the cursor. Vertices 0 and 2 are opposite
    // corners, so their difference is the size.
    EXPECT_FLOAT_EQ(quad.vertices[0].x, 108);
    EXPECT_FLOAT_EQ(quad.vertices[0].y, 29);
    EXPECT_FLOAT_EQ(quad.vertices[2].x, 108 + c.width);
    EXPECT_FLOAT_EQ(quad.vertices[2].y, 29 + c.height);
    // Full white at full opacity, which shows the picture in its own colours.
    for (const ScreenVertex& v : quad.vertices) EXPECT_EQ(v.colour, 0xFFFFFFFFu);
  }
}

TEST_F(SnapTipTest, NothingWithoutAResultOrPicture) {
  // The picture is still set here, so only the missing result can stop the drawing. The second
  // query has a result but no picture, which tries the other condition by itself.
  SnapQuery none;
  none.DrawSnapTip(*context, Point2(100, 50));
  SnapQuery edge;
  edge.kind = SnapKind::Edge;
  environment.picture = nullptr;
  edge.DrawSnapTip(*context, Point2(100, 50));
  EXPECT_TRUE(device.quads.empty());
}

}  // namespace
