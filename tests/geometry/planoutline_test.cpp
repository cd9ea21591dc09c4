// The plan outline solid: building the partition and the inside test.
#include "geometry/planoutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry/shape.h"

namespace {

using Points = std::vector<Point3>;

// Outlines are given in plan as (x, z) and walked with the inside on the
// right (x pointing right, z up).
Points Outline(std::initializer_list<Point2> plan) {
  // The second plan coordinate becomes z. The height of 3 is arbitrary, as the inside test takes
  // only x and z.
  Points points;
  for (const Point2& p : plan) points.emplace_back(p.x, 3.0f, p.y);
  return points;
}

// Walking the outline backwards puts the inside on the left, which turns the solid's answer
// around.
Points Reversed(Points points) { return Points(points.rbegin(), points.rend()); }

// Even-odd crossing test in plan, the reference for points off the edges.
bool CrossingInside(const Points& outline, float x, float z) {
  // Follows a line from the point towards +x and flips the answer at each edge it crosses. For (5,
  // 5) in the square only the right edge at x = 10 is crossed, so one flip gives inside.
  bool inside = false;
  const size_t n = outline.size();
  // j trails i by one and starts at the last point, which brings in the closing edge. For an empty
  // outline n - 1 wraps around, but the loop does not run.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Point3& a = outline[i];
    const Point3& b = outline[j];
    // An edge counts only when its ends are on different sides of z. That keeps level edges out,
    // so the division never has a zero divisor, and counts a corner shared by two rising edges
    // once.
    if ((a.z > z) != (b.z > z) && x < (b.x - a.x) * (z - a.z) / (b.z - a.z) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

const Points kSquare = Outline({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
const Points kLShape = Outline({{0, 0}, {0, 20}, {10, 20}, {10, 10}, {20, 10}, {20, 0}});
// The square again with points on its edges, one of them 0.02 off the line
// (within the simplification's tolerance), and the first point repeated.
const Points kSquareCollinear = Outline({{0, 0},
                                         {0, 5},
                                         {0, 10},
                                         {5, 10},
                                         {10, 10},
                                         {10.02f, 5},
                                         {10, 0},
                                         {5, 0},
                                         {0, 0}});
// A U whose two prong tops lie on one line.
const Points kUShape =
    Outline({{0, 0}, {0, 10}, {3, 10}, {3, 3}, {7, 3}, {7, 10}, {10, 10}, {10, 0}});

struct PointCase {
  const char* name;
  Point2 point;
  bool inside;
};

struct OutlineCase {
  const char* name;
  Points outline;
  std::vector<PointCase> points;
};

TEST(PlanOutlineTest, ContainsTable) {
  // Edges belong to the inside with a tolerance of 0.001, so x = -0.0005 is in and -0.002 is out.
  // In the U, (5, 10) lies on the common line of both prong tops but on neither top, and must be
  // outside.
  const std::vector<OutlineCase> cases = {
      {"square",
       kSquare,
       {{"centre", {5, 5}, true},
        {"left of it", {-1, 5}, false},
        {"above it", {5, 11}, false},
        {"on the left edge", {0, 5}, true},
        {"on the top edge", {5, 10}, true},
        {"on the right edge", {10, 5}, true},
        {"on the bottom edge", {5, 0}, true},
        {"corner", {0, 0}, true},
        {"opposite corner", {10, 10}, true},
        {"within 0.001 outside", {-0.0005f, 5}, true},
        {"beyond the bounds by 0.002", {-0.002f, 5}, false},
        {"past a corner", {10.5f, 10.5f}, false}}},
      {"L-shape",
       kLShape,
       {{"lower arm", {15, 5}, true},
        {"upper arm", {5, 15}, true},
        {"the missing corner", {15, 15}, false},
        {"near the reflex corner outside", {10.1f, 10.1f}, false},
        {"near the reflex corner inside", {9.9f, 9.9f}, true},
        {"reflex corner", {10, 10}, true},
        {"on the inner vertical edge", {10, 15}, true},
        {"on the inner horizontal edge", {15, 10}, true},
        {"outer corner", {20, 0}, true},
        {"arm tip corner", {20, 10}, true},
        {"on the upper arm's top", {5, 20}, true},
        {"right of the upper arm", {11, 19}, false}}},
      {"square with collinear points",
       kSquareCollinear,
       {{"centre", {5, 5}, true},
        {"on a dropped point", {0, 5}, true},
        {"on the bent edge", {10, 5}, true},
        {"outside", {10.5f, 5}, false}}},
      {"U with collinear tops",
       kUShape,
       {{"left prong", {1.5f, 8}, true},
        {"right prong", {8.5f, 8}, true},
        {"in the notch", {5, 6}, false},
        {"notch floor", {5, 3}, true},
        {"between the tops", {5, 10}, false},
        {"below the notch", {5, 1}, true},
        {"on the left prong's top", {1.5f, 10}, true},
        {"on the right prong's top", {8.5f, 10}, true},
        {"notch corner", {3, 3}, true}}},
  };
  for (const OutlineCase& c : cases) {
    PlanOutline outline;
    ASSERT_TRUE(outline.Build(c.outline, -1800, 1800, 1)) << c.name;
    for (const PointCase& p : c.points) {
      EXPECT_EQ(outline.Contains(p.point.x, p.point.y), p.inside) << c.name << ": " << p.name;
    }
  }
}

TEST(PlanOutlineTest, ReversingSwapsInsideAndOutsideWithinTheBounds) {
  PlanOutline outline;
  // The partition now answers the opposite, but a point beyond the bounds is refused whatever the
  // partition would say.
  ASSERT_TRUE(outline.Build(Reversed(kLShape), 0, 10, 1));
  EXPECT_TRUE(outline.Contains(15, 15));   // the missing corner
  EXPECT_FALSE(outline.Contains(5, 5));    // the body
  EXPECT_FALSE(outline.Contains(25, 25));  // beyond the bounds: outside either way
}

// Points off the edges agree with a crossing test, for the table's outlines
// and for random star-shaped ones (concave, many edges).
TEST(PlanOutlineTest, AgreesWithACrossingTestAwayFromTheEdges) {
  // A fixed seed repeats the same points on every run. The standard leaves the distributions'
  // algorithm open, so another library may draw different outlines.
  std::mt19937 random(27);
  std::vector<Points> outlines = {kSquare, kLShape, kUShape};
  for (int k = 0; k < 6; ++k) {
    std::uniform_real_distribution<float> radius(3.0f, 10.0f);
    // Gives stars with 5, 12, 19, 26, 33 and 40 points.
    const int n = 5 + 7 * k;
    Points star;
    for (int i = 0; i < n; ++i) {
      // The negative angle walks the star with its inside on the right, as Build expects. Angles
      // that only run one way keep the edges from crossing each other, whatever the radii.
      const float angle = -6.2831853f * static_cast<float>(i) / static_cast<float>(n);
      const float r = radius(random);
      star.emplace_back(r * std::cos(angle), 0.0f, r * std::sin(angle));
    }
    outlines.push_back(star);
  }
  // Covers the L up to 20 and the stars down to -10 with a margin, so points beyond the bounds are
  // drawn as well.
  std::uniform_real_distribution<float> coordinate(-12.0f, 22.0f);
  for (size_t k = 0; k < outlines.size(); ++k) {
    PlanOutline outline;
    ASSERT_TRUE(outline.Build(outlines[k], 0, 1, 1));
    int compared = 0;
    for (int i = 0; i < 4000; ++i) {
      const float x = coordinate(random);
      const float z = coordinate(random);
      // Skip points near an edge, where the tolerance rule and the
      // simplification (which may move an edge by up to 0.05) decide.
      bool nearEdge = false;
      const Points& o = outlines[k];
      for (size_t e = 0; e < o.size() && !nearEdge; ++e) {
        const Point3& a = o[e];
        const Point3& b = o[(e + 1) % o.size()];
        const float dx = b.x - a.x, dz = b.z - a.z;
        float t = ((x - a.x) * dx + (z - a.z) * dz) / (dx * dx + dz * dz);
        // Clamping keeps the nearest place on the edge itself. Without it, points near the edge's
        // extended line would be skipped too, and those are the ones a partition can get wrong.
        t = std::fmax(0.0f, std::fmin(1.0f, t));
        nearEdge = std::hypot(a.x + dx * t - x, a.z + dz * t - z) < 0.06f;
      }
      if (nearEdge) continue;
      ++compared;
      EXPECT_EQ(outline.Contains(x, z), CrossingInside(o, x, z))
          << "outline " << k << " at " << x << ", " << z;
    }
    // Guards against a run that skips nearly everything and so proves nothing.
    EXPECT_GT(compared, 3000);
  }
}

TEST(PlanOutlineTest, DegenerateOutlinesBuildNoSolid) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::pair<const char*, Points>> cases = {
      {"empty", {}},
      {"one point", Outline({{1, 1}})},
      {"two points", Outline({{0, 0}, {10, 0}})},
      {"collinear", Outline({{0, 0}, {5, 0}, {10, 0}})},
      {"there and back", Outline({{0, 0}, {10, 0}, {20, 0}, {10, 0}})},
      {"edges of 0.001 or less", Outline({{0, 0}, {0, 0.0005f}, {0.0005f, 0.0005f}})},
      {"a NaN coordinate", Outline({{0, 0}, {0, 10}, {nan, 10}, {10, 0}})},
  };
  for (const auto& [name, points] : cases) {
    PlanOutline outline;
    EXPECT_FALSE(outline.Build(points, 0, 10, 1)) << name;
    // A failed Build has to leave an empty solid, not a half-built one that Contains would then
    // answer from.
    EXPECT_TRUE(outline.IsEmpty()) << name;
    // Several of these points lie on the rejected outlines: (5, 0) on the collinear ones and
    // (0.0002, 0.0002) on the slanting edge of the tiny triangle. The edge tolerance must not let
    // them in.
    for (const Point2& p : {Point2(0, 0), Point2(5, 0), Point2(0.0002f, 0.0002f), Point2(5, 5)}) {
      EXPECT_FALSE(outline.Contains(p.x, p.y)) << name << " at " << p.x << ", " << p.y;
    }
  }
}

TEST(PlanOutlineTest, BoundsHeightIsTheGivenRangeAndClearEmptiesIt) {
  Points raised = kLShape;
  // Heights from 50 to 55, unlike the range given to Build, so the check shows that the box
  // ignores the points' own y.
  for (size_t i = 0; i < raised.size(); ++i) raised[i].y = 50.0f + static_cast<float>(i);
  PlanOutline outline;
  ASSERT_TRUE(outline.Build(raised, -1800, 1800, 0));
  const BoundingBox& box = outline.Bounds();
  EXPECT_EQ(box.min.y, -1800.0f);
  EXPECT_EQ(box.max.y, 1800.0f);
  EXPECT_EQ(box.min.x, 0.0f);
  EXPECT_EQ(box.max.x, 20.0f);
  EXPECT_EQ(box.min.z, 0.0f);
  EXPECT_EQ(box.max.z, 20.0f);
  EXPECT_EQ(outline.DefaultMode(), 0);

  outline.Clear();
  EXPECT_TRUE(outline.IsEmpty());
  EXPECT_FALSE(outline.Contains(5, 5));
  EXPECT_EQ(outline.Bounds().min.x, kFarValue);
  EXPECT_EQ(outline.DefaultMode(), 0);  // the mode survives a clear

  // A rebuild replaces the old solid entirely.
  ASSERT_TRUE(outline.Build(Outline({{100, 100}, {100, 110}, {110, 110}, {110, 100}}), 0, 1, 1));
  // This point was inside the L of the first build, so an old node or old bounds left over would
  // show here.
  EXPECT_FALSE(outline.Contains(5, 5));
  EXPECT_TRUE(outline.Contains(105, 105));
  EXPECT_EQ(outline.DefaultMode(), 1);
}

TEST(PlanOutlineTest, BuildsFromAShapeOutline) {
  Polyline polyline;
  polyline.SetPoints(kLShape, true, nullptr);
  PlanOutline outline;
  // One point in the lower arm and one in the missing corner also check the direction: points
  // taken over in reverse order would swap both answers.
  ASSERT_TRUE(outline.Build(polyline, -1, 1, 1));
  EXPECT_TRUE(outline.Contains(15, 5));
  EXPECT_FALSE(outline.Contains(15, 15));
}

// An edge split by an earlier edge's line leaves a node for each piece,
// both carrying the whole edge's line.
TEST(PlanOutlineTest, SplitEdgesKeepTheirWholeLine) {
  PlanOutline outline;
  ASSERT_TRUE(outline.Build(kLShape, 0, 1, 1));
  // Six edges; the bottom edge is cut by the inner vertical edge's line.
  ASSERT_EQ(outline.NodeCount(), 7);
  int bottom = 0;
  for (const PlanOutline::Node& node : outline.Nodes()) {
    // The line is -z = 0, negative on the inner side where z is above 0. Exact comparison works
    // because the edge runs along the axis, and both pieces must carry these same values.
    if (node.a == 0.0f && node.b == -1.0f && node.c == 0.0f) ++bottom;
  }
  EXPECT_EQ(bottom, 2);
}

TEST(PlanOutlineTest, SegmentClassification) {
  // b is not set and has to be 0 by default for the line to depend on x alone.
  PlanOutline::Node line;  // x - 10
  line.a = 1;
  line.c = -10;
  struct Case {
    Point2 start, end;
    int side;
  };
  // The side is -2 when both ends are within the tolerance of the line, -1 or 1 when the segment
  // is on one side, and 0 when it crosses. An end on the line does not count as crossing: from x =
  // 10 to 15 gives 1.
  const Case cases[] = {
      {{10, 0}, {10.0005f, 5}, -2}, {{0, 0}, {5, 5}, -1},  {{12, 0}, {15, 5}, 1},
      {{10, 0}, {15, 5}, 1},        {{5, 0}, {10, 5}, -1}, {{5, 0}, {15, 5}, 0},
  };
  for (const Case& c : cases) {
    float dS = 0, dE = 0;
    EXPECT_EQ(ClassifySegmentToLine(line, c.start, c.end, dS, dE), c.side)
        << c.start.x << "," << c.start.y << " - " << c.end.x << "," << c.end.y;
    // The signed distances of both ends come back as well; LineCrossing takes such a pair to find
    // where to cut.
    EXPECT_FLOAT_EQ(dS, c.start.x - 10);
    EXPECT_FLOAT_EQ(dE, c.end.x - 10);
  }
  // With distances -5 and 5 the crossing is 5 / 10 of the way along, so (5, 0) moves by half of
  // (10, 10) to (10, 5).
  const Point2 crossing = LineCrossing({5, 0}, {15, 10}, -5, 5);
  EXPECT_FLOAT_EQ(crossing.x, 10);
  EXPECT_FLOAT_EQ(crossing.y, 5);
}

}  // namespace
