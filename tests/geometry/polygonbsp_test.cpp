// Clipping polylines and mesh polygons against a plan outline's solid.
#include "geometry/polygonbsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/planoutline.h"
#include "geometry/polyline.h"
#include "geometry/vertex.h"
#include "support/planarea.h"

namespace {

using Points = std::vector<Point3>;
using Runs = std::vector<Points>;
using Polygon = std::vector<Vertex>;
using Polygons = std::vector<Polygon>;

// Short names for the two explicit modes. Some cases pass -1 instead, which selects the mode the
// outline was built with.
constexpr int kInside = PlanOutline::kKeepInside;
constexpr int kOutside = PlanOutline::kKeepOutside;

// The L-shaped solid: the square 0..20 without the corner x > 10, z > 10,
// walked with the inside on the right.
PlanOutline LShape() {
  // The solid covers 20 x 20 - 10 x 10 = 300 in plan, and its reflex corner is at x 10, z 10. The
  // expected lengths and areas below rest on these numbers.
  PlanOutline outline;
  const Points points = {{0, 0, 0},   {0, 0, 20},  {10, 0, 20},
                         {10, 0, 10}, {20, 0, 10}, {20, 0, 0}};
  // The last argument sets the outline's own mode: 1 keeps the outside, and 0, used in a later
  // test, keeps the inside. EXPECT is needed here, since a failing ASSERT returns without a value
  // and so can't be used in a function that returns one.
  EXPECT_TRUE(outline.Build(points, -1800, 1800, 1));
  return outline;
}

// Measured in x and z alone, so a sloping line counts only its plan length. Fewer than two points
// give 0.
float PlanLength(const Points& points) {
  float length = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    length += std::hypot(points[i].x - points[i - 1].x, points[i].z - points[i - 1].z);
  }
  return length;
}

float TotalLength(const Runs& runs) {
  float total = 0;
  for (const Points& run : runs) total += PlanLength(run);
  return total;
}

// A polyline's midpoint along its length, to say which side a run is on.
Point3 MidPoint(const Points& run) {
  // Walks the segments, using up half the length. For (0, 0), (10, 0), (10, 4) in plan the length
  // is 14 and half is 7; the first step of 10 covers that, so the answer lies 0.7 along it, at (7,
  // 0). The run must not be empty.
  float half = PlanLength(run) / 2;
  for (size_t i = 1; i < run.size(); ++i) {
    const Point3& a = run[i - 1];
    const Point3& b = run[i];
    const float step = std::hypot(b.x - a.x, b.z - a.z);
    // Repeated points make a step of 0, which would divide by zero, so such steps are passed over.
    if (half <= step && step > 0) return a + (b - a) * (half / step);
    half -= step;
  }
  // Reached when rounding leaves a little of the half over, or when all the points coincide in
  // plan.
  return run.back();
}

// Takes z before y, so that plan shapes can leave the height out. The last two floats are linear
// in x and z, so a vertex made by interpolation must still satisfy u = x / 36 and v = z / 36.
Vertex V(float x, float z, float y = 0) { return Vertex{x, y, z, 0, 1, 0, x / 36, z / 36}; }

Polygon Rectangle(float x0, float z0, float x1, float z1) {
  return {V(x0, z0), V(x0, z1), V(x1, z1), V(x1, z0)};
}

// The plain average of the corners, which lies within a convex polygon. An empty polygon would
// divide by zero, so callers check the piece's size first.
Point2 Centroid(const Polygon& polygon) {
  Point2 sum;
  for (const Vertex& v : polygon) sum = sum + Point2(v.x, v.z);
  return sum * (1.0f / static_cast<float>(polygon.size()));
}

// ---- Polylines.

TEST(PlanOutlineClipPolylineTest, InsideAndOutsideRunsAddUp) {
  struct Case {
    const char* name;
    Points polyline;
    size_t insideRuns;
    // A value of 0 skips the direct length check and leaves the case to the sum of both sides.
    float insideLength;
    size_t outsideRuns;
  };
  // Worked examples: the diagonal enters at (0, 0) and leaves at the reflex corner (10, 10), hence
  // 10 times the root of 2. The path in and out of the upper arm has 5 inside up to x 10, then 10
  // outside round the corner (15, 15) as one run, then 5 + 10 inside again. In the zigzag, two
  // inside runs both end at (10, 15); they stay apart because joining needs an end to meet a
  // start.
  const std::vector<Case> cases = {
      // Cut by the tree at the inner vertical edge's line too: the joins
      // give back one run.
      {"through the lower arm", {{-5, 0, 5}, {25, 0, 5}}, 1, 20, 2},
      {"through the upper arm", {{-5, 0, 15}, {25, 0, 15}}, 1, 10, 2},
      {"diagonal through the reflex corner", {{-5, 0, -5}, {25, 0, 25}}, 1, 10 * 1.41421356f, 2},
      {"in and out of the upper arm",
       {{5, 0, 15}, {15, 0, 15}, {15, 0, 5}, {5, 0, 5}},
       2,
       5 + 5 + 10,
       1},
      {"zigzag across the missing corner",
       {{5, 0, 12}, {15, 0, 18}, {5, 0, 18}, {15, 0, 12}, {15, 0, 5}},
       3,
       0,  // checked by the sum only
       2},
      {"wholly inside", {{2, 0, 2}, {8, 0, 3}, {18, 0, 2}}, 1, 0, 0},
      {"inside the bounds, outside the solid", {{12, 0, 12}, {18, 0, 18}}, 0, 0, 1},
  };
  const PlanOutline outline = LShape();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runs inside, outside;
    outline.ClipPolyline(c.polyline, inside, kInside);
    outline.ClipPolyline(c.polyline, outside, kOutside);
    EXPECT_EQ(inside.size(), c.insideRuns);
    EXPECT_EQ(outside.size(), c.outsideRuns);
    if (c.insideLength > 0) EXPECT_NEAR(TotalLength(inside), c.insideLength, 1e-3);
    // Catches stretches that are lost or given to both sides, even where the run counts happen to
    // agree.
    EXPECT_NEAR(TotalLength(inside) + TotalLength(outside), PlanLength(c.polyline), 1e-3);
    for (const Points& run : inside) {
      // The middle is tested because a cut end lies on the solid's boundary and says nothing about
      // the side.
      const Point3 m = MidPoint(run);
      EXPECT_TRUE(outline.Contains(m.x, m.z)) << m.x << ", " << m.z;
    }
    for (const Points& run : outside) {
      const Point3 m = MidPoint(run);
      EXPECT_FALSE(outline.Contains(m.x, m.z)) << m.x << ", " << m.z;
    }
  }
}

TEST(PlanOutlineClipPolylineTest, RunsKeepTheirHeightsAndShareCutPointsExactly) {
  const PlanOutline outline = LShape();
  // Rising from y 0 to 30 across the lower arm.
  const Points line = {{-10, 0, 5}, {30, 40, 5}};
  Runs outside;
  outline.ClipPolyline(line, outside, kOutside);
  ASSERT_EQ(outside.size(), 2u);
  // The test doesn't rely on the order of the two runs, so they are sorted to put the left one
  // first.
  if (outside[0].front().x > outside[1].front().x) std::swap(outside[0], outside[1]);
  EXPECT_NEAR(outside[0].back().x, 0, 1e-4);
  // Along this line y = x + 10, so the cut at x 0 has height 10 and the one at x 20 has height 30.
  EXPECT_NEAR(outside[0].back().y, 10, 1e-3);
  EXPECT_NEAR(outside[1].front().x, 20, 1e-4);
  EXPECT_NEAR(outside[1].front().y, 30, 1e-3);
  Runs inside;
  outline.ClipPolyline(line, inside, kInside);
  ASSERT_EQ(inside.size(), 1u);
  // Equality is exact here, with no tolerance: both modes must compute the very same cut point, or
  // the pieces could not be joined again by comparing their ends.
  EXPECT_EQ(inside[0].front(), outside[0].back());
  EXPECT_EQ(inside[0].back(), outside[1].front());
}

TEST(PlanOutlineClipPolylineTest, EdgeCases) {
  const PlanOutline outline = LShape();
  // Never built, so it has no solid: everything counts as outside.
  PlanOutline empty;
  PlanOutline keepsInside;
  // The full square, built with 0 as its last argument so that mode -1 keeps the inside.
  ASSERT_TRUE(keepsInside.Build({{0, 0, 0}, {0, 0, 20}, {20, 0, 20}, {20, 0, 0}}, 0, 1, 0));
  struct Case {
    const char* name;
    const PlanOutline* outline;
    Points polyline;
    int mode;
    size_t runs;
  };
  // Has a corner, so keeping it as one run also shows that a polyline beyond the bounds isn't
  // broken at its points.
  const Points farAway = {{100, 0, 100}, {120, 0, 100}, {120, 0, 130}};
  // The two default cases use the same line: the L keeps the two ends outside it, the square keeps
  // the single middle part. A lone point gives no run in either mode, even when it lies on the
  // kept side.
  const std::vector<Case> cases = {
      {"outside the bounds, keep outside", &outline, farAway, kOutside, 1},
      {"outside the bounds, keep inside", &outline, farAway, kInside, 0},
      {"no solid, keep outside", &empty, {{5, 0, 5}, {6, 0, 6}}, kOutside, 1},
      {"no solid, keep inside", &empty, {{5, 0, 5}, {6, 0, 6}}, kInside, 0},
      {"one point", &outline, {{5, 0, 5}}, kInside, 0},
      {"one point outside the bounds", &outline, {{50, 0, 5}}, kOutside, 0},
      {"default mode of an outline keeping outside", &outline, {{-5, 0, 5}, {25, 0, 5}}, -1, 2},
      {"default mode of an outline keeping inside", &keepsInside, {{-5, 0, 5}, {25, 0, 5}}, -1,
       1},
      // Lying on an edge's line: kept by both modes.
      {"along the left edge, keep inside", &outline, {{0, 0, 2}, {0, 0, 8}}, kInside, 1},
      {"along the left edge, keep outside", &outline, {{0, 0, 2}, {0, 0, 8}}, kOutside, 1},
  };
  for (const Case& c : cases) {
    Runs out;
    c.outline->ClipPolyline(c.polyline, out, c.mode);
    EXPECT_EQ(out.size(), c.runs) << c.name;
    for (const Points& run : out) EXPECT_GE(run.size(), 2u) << c.name;
  }
}

TEST(PlanOutlineClipPolylineTest, LongPolylinesAddUpAndRepeatExactly) {
  // More points than the fixed scratch holds, then a short one: the long
  // call must leave nothing behind that changes the next.
  const PlanOutline outline = LShape();
  // Circles the reflex corner a little over three times while the radius grows from 2 to about 17,
  // so it crosses the solid's edges repeatedly and ends beyond its bounds.
  Points spiral;
  for (int i = 0; i < 300; ++i) {
    const float angle = 0.07f * static_cast<float>(i);
    const float radius = 2.0f + 0.05f * static_cast<float>(i);
    spiral.emplace_back(10 + radius * std::cos(angle), 0, 10 + radius * std::sin(angle));
  }
  const Points shortLine = {{-5, 0, 15}, {25, 0, 15}};
  Runs before;
  outline.ClipPolyline(shortLine, before, kInside);

  Runs inside, outside;
  outline.ClipPolyline(spiral, inside, kInside);
  outline.ClipPolyline(spiral, outside, kOutside);
  Points simplified = spiral;  // the clip simplifies with tolerance 0.1 first
  // The sum must be compared with the simplified length, since dropping points can only shorten a
  // polyline and the original could measure more than its runs do.
  SimplifyPolyline(simplified, false, nullptr, 0.1f, kFarValue, nullptr);
  EXPECT_NEAR(TotalLength(inside) + TotalLength(outside), PlanLength(simplified), 1e-3);
  // Guards against a spiral that passes the sum check without having been cut.
  EXPECT_GT(inside.size(), 1u);

  Runs after;
  outline.ClipPolyline(shortLine, after, kInside);
  EXPECT_EQ(after, before);
}

TEST(PlanOutlineClipPolylineTest, JoinsRunsAcrossTheWholeList) {
  Runs runs = {{{0, 0, 0}},                        // too short: removed
               {{1, 0, 0}, {2, 0, 0}},             // continued by the third
               {{5, 0, 0}, {6, 0, 0}},             // continues into the fourth
               {{2, 0, 0}, {3, 0, 0}},             //
               {{4, 0, 0}, {5, 0, 0}},             //
               {{9, 0, 0}, {9.5f, 0, 0}}};         // alone
  // {1, 2} takes {2, 3} at its end. {5, 6} finds the later {4, 5} ending where it starts, so that
  // run goes in front. The shared point is written once in each result.
  JoinPolylineRuns(runs);
  const Runs expected = {{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
                         {{4, 0, 0}, {5, 0, 0}, {6, 0, 0}},
                         {{9, 0, 0}, {9.5f, 0, 0}}};
  EXPECT_EQ(runs, expected);
}

// The joining rule written out as a plain scan, for comparison.
void JoinByScan(Runs& runs) {
  // Runs before i have been compared with all later ones. A join makes no new end points, only
  // longer runs, so those earlier runs need no second look.
  size_t i = 0;
  while (i < runs.size()) {
    if (runs[i].size() < 2) {
      // Erasing moves the next run into this place, so the index stays where it is.
      runs.erase(runs.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    bool joined = false;
    for (size_t j = i + 1; j < runs.size();) {
      if (runs[j].size() < 2) {
        runs.erase(runs.begin() + static_cast<ptrdiff_t>(j));
        continue;
      }
      // For each j, appending is tried before prepending. Where both would fit, this order decides
      // the result, so JoinPolylineRuns has to agree with it.
      if (runs[j].front() == runs[i].back()) {
        // Starts at the second point because the first equals the current end.
        runs[i].insert(runs[i].end(), runs[j].begin() + 1, runs[j].end());
        runs.erase(runs.begin() + static_cast<ptrdiff_t>(j));
        joined = true;
        break;
      }
      if (runs[j].back() == runs[i].front()) {
        runs[j].insert(runs[j].end(), runs[i].begin() + 1, runs[i].end());
        // Run j has absorbed run i and keeps its own place in the list, so i now names the run
        // that followed.
        runs.erase(runs.begin() + static_cast<ptrdiff_t>(i));
        joined = true;
        break;
      }
      ++j;
    }
    // After a join the same index is scanned again from i + 1, because the run there is either
    // longer or a different one.
    if (!joined) ++i;
  }
}

// Runs between a few shared points (with -0 and +0 both used, and NaN
// points that match nothing), joined by JoinPolylineRuns and by the scan.
TEST(PlanOutlineClipPolylineTest, JoiningMatchesAPlainScan) {
  // The fixed seed makes each failure repeatable.
  std::mt19937 random(77);
  const float nan = std::nanf("");
  const Points pool = {{0, 0, 0},  {-0.0f, 0, 0}, {1, 0, 0}, {1, 0, 1},
                       {2, 0, 1},  {2, 5, 1},     {nan, 0, 0}};
  std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
  // A length of 1 gives runs that are too short and must be removed along the way.
  std::uniform_int_distribution<int> length(1, 4);
  // Even rounds make 1 to 25 runs, odd rounds 41 to 159.
  for (int round = 0; round < 300; ++round) {
    // Short lists and long ones (the join indexes the ends of long lists).
    Runs runs(static_cast<size_t>(round % 2 == 0 ? 1 + round % 25 : 40 + round % 120));
    for (Points& run : runs) {
      const int n = length(random);
      for (int k = 0; k < n; ++k) run.push_back(pool[pick(random)]);
    }
    // Both joins work in place, so the copy is taken before either runs.
    Runs expected = runs;
    JoinByScan(expected);
    JoinPolylineRuns(runs);
    ASSERT_EQ(runs.size(), expected.size()) << "round " << round;
    for (size_t k = 0; k < runs.size(); ++k) {
      ASSERT_EQ(runs[k].size(), expected[k].size()) << "round " << round << " run " << k;
      for (size_t m = 0; m < runs[k].size(); ++m) {
        // Compared bit for bit, so that NaN points and -0 count too.
        EXPECT_EQ(std::memcmp(&runs[k][m], &expected[k][m], sizeof(Point3)), 0)
            << "round " << round << " run " << k << " point " << m;
      }
    }
  }
}

TEST(SplitPolylineBySidesTest, Cases) {
  struct Case {
    const char* name;
    std::vector<float> distances;  // the points are (d, 0, 0) against x = 0
    size_t negative, positive;
    // Tells which list firstRun is looked up in.
    bool firstNegative;
    Points firstRun;
  };
  // In the second case the leading points on the line wait for the first side reached: they join
  // the positive run 0, 0, 2, which then ends at the crossing between 2 and -2. Points that all
  // lie on the line give no run at all.
  const std::vector<Case> cases = {
      {"one crossing", {-1, 1}, 1, 1, true, {{-1, 0, 0}, {0, 0, 0}}},
      {"on-line points lead",
       {0, 0, 2, -2},
       1,
       1,
       false,
       {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {0, 0, 0}}},
      // The run ends on the line; the next starts at that same point.
      {"through an on-line point", {-1, 0, 1}, 1, 1, true, {{-1, 0, 0}, {0, 0, 0}}},
      {"all on the line", {0, 0, 0}, 0, 0, true, {}},
      {"back and forth", {-1, 1, -1, 1}, 2, 2, true, {{-1, 0, 0}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Points points;
    std::vector<signed char> sides;
    for (float d : c.distances) {
      points.emplace_back(d, 0, 0);
      // Distances within 0.001 of the line count as on it and get side 0.
      sides.push_back(static_cast<signed char>(d < -0.001f ? -1 : d > 0.001f ? 1 : 0));
    }
    Runs negative, positive;
    SplitPolylineBySides(&negative, points, &positive, c.distances.data(), sides.data());
    EXPECT_EQ(negative.size(), c.negative);
    EXPECT_EQ(positive.size(), c.positive);
    if (!c.firstRun.empty()) {
      const Runs& first = c.firstNegative ? negative : positive;
      ASSERT_FALSE(first.empty());
      EXPECT_EQ(first[0], c.firstRun);
    }
    // Consecutive runs meet exactly, whichever side they lie on.
    Runs both;
    // Both sides go into one list. If each run starts exactly where the last one ended, joining
    // gives back a single run, as with the four runs of the back and forth case.
    SplitPolylineBySides(&both, points, &both, c.distances.data(), sides.data());
    JoinPolylineRuns(both);
    EXPECT_EQ(both.size(), c.negative + c.positive > 0 ? 1u : 0u);
  }
  // A missing list drops its runs.
  const float d[] = {-1, 1};
  const signed char s[] = {-1, 1};
  Runs positive;
  SplitPolylineBySides(nullptr, {{-1, 0, 0}, {1, 0, 0}}, &positive, d, s);
  // Only the part from the crossing at 0 to x 1 is left; the negative half has nowhere to go.
  EXPECT_EQ(positive.size(), 1u);
}

// ---- Mesh polygons.

TEST(PlanOutlineClipPolygonTest, KeptAndRejectedPiecesCoverThePolygon) {
  struct Case {
    const char* name;
    Polygon polygon;
    double insideArea;
  };
  // The square 5..15 has area 100 and loses a quarter of 25 to the missing corner, leaving 75. The
  // triangle's long side runs along x + z = 30 and touches the solid only at (10, 20) and (20,
  // 10), so its inside area is 0.
  const std::vector<Case> cases = {
      {"covering the solid", Rectangle(-5, -5, 25, 25), 300},
      {"across the reflex corner", Rectangle(5, 5, 15, 15), 75},
      {"triangle over the missing corner", {V(5, 25), V(25, 5), V(25, 25)}, 0},
      {"wholly inside", Rectangle(2, 2, 4, 4), 4},
      {"inside the bounds, outside the solid", Rectangle(12, 12, 18, 18), 0},
  };
  const PlanOutline outline = LShape();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double area = PlanArea(c.polygon);
    for (int mode : {kInside, kOutside}) {
      SCOPED_TRACE(mode);
      Polygons kept, rejected;
      outline.ClipPolygon(c.polygon, kept, &rejected, mode);
      // Swapping the mode swaps the two lists, so naming them by side lets the same checks serve
      // both modes.
      const Polygons& inside = mode == kInside ? kept : rejected;
      const Polygons& outsidePieces = mode == kInside ? rejected : kept;
      EXPECT_NEAR(TotalArea(inside), c.insideArea, 1e-3);
      EXPECT_NEAR(TotalArea(kept) + TotalArea(rejected), area, 1e-3);
      for (const Polygon& piece : inside) {
        ASSERT_GE(piece.size(), 3u);
        // These inputs are convex, and cutting them along lines leaves convex pieces, so the
        // centroid falls within the piece and clear of its edges.
        const Point2 m = Centroid(piece);
        EXPECT_TRUE(outline.Contains(m.x, m.y)) << m.x << ", " << m.y;
      }
      for (const Polygon& piece : outsidePieces) {
        ASSERT_GE(piece.size(), 3u);
        const Point2 m = Centroid(piece);
        EXPECT_FALSE(outline.Contains(m.x, m.y)) << m.x << ", " << m.y;
      }
      // New vertices interpolate every float: u and v follow x and z.
      for (const Polygons* list : {&kept, &rejected}) {
        for (const Polygon& piece : *list) {
          for (const Vertex& v : piece) {
            EXPECT_NEAR(v.u, v.x / 36, 1e-5);
            EXPECT_NEAR(v.v, v.z / 36, 1e-5);
            EXPECT_FLOAT_EQ(v.ny, 1);
          }
        }
      }
    }
  }
}

TEST(PlanOutlineClipPolygonTest, WithoutARejectedListOnlyTheKeptPiecesCome) {
  const PlanOutline outline = LShape();
  Polygons kept;
  outline.ClipPolygon(Rectangle(-5, -5, 25, 25), kept, nullptr, kInside);
  EXPECT_NEAR(TotalArea(kept), 300, 1e-3);
  // Emptied so that the next total holds the kOutside pieces alone: 30 x 30 - 300 = 600.
  kept.clear();
  outline.ClipPolygon(Rectangle(-5, -5, 25, 25), kept, nullptr, kOutside);
  EXPECT_NEAR(TotalArea(kept), 600, 1e-3);
}

TEST(PlanOutlineClipPolygonTest, EdgeCases) {
  const PlanOutline outline = LShape();
  PlanOutline empty;
  const Polygon farAway = Rectangle(100, 100, 110, 110);
  // A wall face standing on the left edge's line.
  const Polygon wall = {V(0, 2, 0), V(0, 8, 0), V(0, 8, 5), V(0, 2, 5)};
  struct Case {
    const char* name;
    const PlanOutline* outline;
    Polygon polygon;
    int mode;
    size_t kept, rejected;
  };
  // The wall has no plan area and lies on an edge's line, so both modes keep it and neither
  // rejects it. Two vertices are no polygon and appear in neither list. With -1 the L keeps the
  // outside, so a rectangle inside it is rejected.
  const std::vector<Case> cases = {
      {"outside the bounds, keep outside", &outline, farAway, kOutside, 1, 0},
      {"outside the bounds, keep inside", &outline, farAway, kInside, 0, 1},
      {"no solid, keep outside", &empty, farAway, kOutside, 1, 0},
      {"no solid, keep inside", &empty, farAway, kInside, 0, 1},
      {"two vertices", &outline, {V(1, 1), V(5, 5)}, kInside, 0, 0},
      {"two vertices outside the bounds", &outline, {V(100, 1), V(105, 5)}, kOutside, 0, 0},
      {"on a line, keep outside", &outline, wall, kOutside, 1, 0},
      {"on a line, keep inside", &outline, wall, kInside, 1, 0},
      {"default mode", &outline, Rectangle(2, 2, 4, 4), -1, 0, 1},
  };
  for (const Case& c : cases) {
    Polygons kept, rejected;
    c.outline->ClipPolygon(c.polygon, kept, &rejected, c.mode);
    EXPECT_EQ(kept.size(), c.kept) << c.name;
    EXPECT_EQ(rejected.size(), c.rejected) << c.name;
  }
}

// Random triangles and large polygons (more vertices than the fixed
// scratch holds) against the L: the pieces always cover the input, and a
// small polygon clipped before and after a large one comes back the same.
TEST(PlanOutlineClipPolygonTest, RandomPolygonsAreCoveredExactly) {
  const PlanOutline outline = LShape();
  std::mt19937 random(2125);
  // Reaches 5 beyond the solid's bounds on each side, so polygons fall inside, outside and across.
  std::uniform_real_distribution<float> coordinate(-5.0f, 25.0f);
  const Polygon probe = Rectangle(5, 5, 15, 15);
  Polygons probeBefore;
  // Taken before any large polygon is clipped, for comparison at the end.
  outline.ClipPolygon(probe, probeBefore, nullptr, kOutside);
  for (int i = 0; i < 200; ++i) {
    Polygon polygon;
    if (i % 4 == 0) {
      // A 64-gon around a random centre.
      const float cx = coordinate(random), cz = coordinate(random);
      for (int k = 0; k < 64; ++k) {
        // The negative angle walks the polygon in the same direction as Rectangle does.
        const float angle = -6.2831853f * static_cast<float>(k) / 64.0f;
        polygon.push_back(V(cx + 8 * std::cos(angle), cz + 8 * std::sin(angle)));
      }
    } else {
      for (int k = 0; k < 3; ++k) polygon.push_back(V(coordinate(random), coordinate(random)));
    }
    const double area = PlanArea(polygon);
    for (int mode : {kInside, kOutside}) {
      Polygons kept, rejected;
      outline.ClipPolygon(polygon, kept, &rejected, mode);
      // The tolerance grows with the area, as float error does, and the 1 keeps it above zero for
      // thin triangles. A 64-gon of area about 200 is allowed about 0.2.
      EXPECT_NEAR(TotalArea(kept) + TotalArea(rejected), area, 1e-3 * (1 + area))
          << "polygon " << i << " mode " << mode;
    }
  }
  Polygons probeAfter;
  outline.ClipPolygon(probe, probeAfter, nullptr, kOutside);
  // The sizes must match before the pieces are indexed side by side.
  ASSERT_EQ(probeAfter.size(), probeBefore.size());
  for (size_t i = 0; i < probeAfter.size(); ++i) {
    ASSERT_EQ(probeAfter[i].size(), probeBefore[i].size());
    for (size_t k = 0; k < probeAfter[i].size(); ++k) {
      // Exact equality: any state left over from the large polygons that shifts a cut point shows
      // here.
      EXPECT_EQ(probeAfter[i][k].x, probeBefore[i][k].x);
      EXPECT_EQ(probeAfter[i][k].z, probeBefore[i][k].z);
    }
  }
}

}  // namespace
