#include "geometry/straightskeleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "support/randomoutlines.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kGable = kPi / 2.0;

double Degrees(double d) { return d * kPi / 180.0; }

// Corners in (x, z) with the slope of the edge leaving each corner. The
// helpers below make them clockwise (interior on the right with x right
// and z up), as the skeleton expects.
std::vector<SkeletonPoint> Outline(const std::vector<std::pair<double, double>>& xz,
                                   const std::vector<double>& slopes) {
  std::vector<SkeletonPoint> points;
  for (size_t i = 0; i < xz.size(); ++i) {
    points.push_back({xz[i].first, 0.0, xz[i].second, slopes[i % slopes.size()]});
  }
  return points;
}

// A rectangle from (0, 0) to (w, d), clockwise: edges 0 and 2 are the
// sides of length d, edges 1 and 3 the sides of length w.
std::vector<SkeletonPoint> Rectangle(double w, double d, std::vector<double> slopes) {
  return Outline({{0, 0}, {0, d}, {w, d}, {w, 0}}, slopes);
}

double PlanArea(const std::vector<Point3d>& ring) {
  double area = 0.0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Point3d& a = ring[i];
    const Point3d& b = ring[(i + 1) % ring.size()];
    area += a.x * b.z - b.x * a.z;
  }
  return area / 2.0;
}

double OutlineArea(const std::vector<SkeletonPoint>& outline) {
  std::vector<Point3d> ring;
  for (const SkeletonPoint& p : outline) ring.push_back({p.x, 0.0, p.z});
  return PlanArea(ring);
}

struct Faces {
  bool ok = false;
  std::vector<std::vector<Point3d>> faces;
};

Faces ComputeFaces(CStraightSkeleton& skeleton, const std::vector<SkeletonPoint>& outline) {
  Faces result;
  skeleton.Compute(outline);
  std::vector<SkeletonArc> arcs = skeleton.BuildFaces(outline);
  if (arcs.empty()) return result;
  for (size_t i = 0; i < outline.size(); ++i) {
    std::vector<Point3d> corners;
    if (!skeleton.ReadFace(arcs, outline, static_cast<int>(i), corners)) return result;
    result.faces.push_back(corners);
  }
  result.ok = true;
  return result;
}

double MaxHeight(const std::vector<Point3d>& face) {
  double h = -1e300;
  for (const Point3d& p : face) h = std::max(h, p.y);
  return h;
}

// Every face starts on its outline edge, stays inside the outline's
// height range and is a closed ring; the faces' plan areas add up to the
// outline's and none is folded (all turn the same way as the outline).
void ExpectTiles(const std::vector<SkeletonPoint>& outline, const Faces& result) {
  ASSERT_TRUE(result.ok);
  ASSERT_EQ(result.faces.size(), outline.size());
  double outlineArea = OutlineArea(outline);
  double sum = 0.0;
  for (size_t i = 0; i < outline.size(); ++i) {
    const std::vector<Point3d>& face = result.faces[i];
    ASSERT_GE(face.size(), 3u) << "face " << i;
    const SkeletonPoint& a = outline[i];
    const SkeletonPoint& b = outline[(i + 1) % outline.size()];
    // The ring holds both ends of its edge, next to each other.
    bool found = false;
    for (size_t k = 0; k < face.size(); ++k) {
      const Point3d& p = face[k];
      const Point3d& q = face[(k + 1) % face.size()];
      if ((std::fabs(p.x - a.x) < 1e-4 && std::fabs(p.z - a.z) < 1e-4 &&
           std::fabs(q.x - b.x) < 1e-4 && std::fabs(q.z - b.z) < 1e-4) ||
          (std::fabs(q.x - a.x) < 1e-4 && std::fabs(q.z - a.z) < 1e-4 &&
           std::fabs(p.x - b.x) < 1e-4 && std::fabs(p.z - b.z) < 1e-4)) {
        found = true;
      }
    }
    EXPECT_TRUE(found) << "face " << i << " does not hold its edge";
    double area = PlanArea(face);
    EXPECT_GE(area * outlineArea, -1e-9 * outlineArea * outlineArea) << "face " << i << " folded";
    sum += area;
    for (const Point3d& p : face) EXPECT_GE(p.y, -1e-6);
  }
  EXPECT_NEAR(sum, outlineArea, 1e-6 * std::fabs(outlineArea));
}

// --- Rectangles and squares ---------------------------------------------------

struct RectangleCase {
  const char* name;
  double w, d;
  std::vector<double> slopes;
  // The ridge: its height and its distance from the edge z = 0.
  double ridgeHeight;
  double ridgeZ;
  // Corner counts of the four faces.
  std::vector<size_t> cornerCounts;
};

TEST(StraightSkeletonTest, RectanglesAndSquares) {
  const double t30 = std::tan(Degrees(30));
  const double t60 = std::tan(Degrees(60));
  // With slopes s0 on z = 0 and s1 on z = d the ridge lies where both
  // planes reach the same height: z tan s0 = (d - z) tan s1.
  const double zSteep = 10.0 * t60 / (t30 + t60);
  const std::vector<RectangleCase> cases = {
      {"square", 10, 10, {Degrees(45)}, 5.0, 5.0, {3, 3, 3, 3}},
      {"square steep", 8, 8, {Degrees(60)}, 4.0 * t60, 4.0, {3, 3, 3, 3}},
      {"rectangle", 20, 10, {Degrees(45)}, 5.0, 5.0, {3, 4, 3, 4}},
      {"rectangle shallow", 30, 12, {Degrees(30)}, 6.0 * t30, 6.0, {3, 4, 3, 4}},
      // Edge 3 (z = 0) at 30 degrees, edge 1 (z = 10) at 60: the ridge moves
      // toward the steeper edge.
      {"rectangle mixed slopes",
       40,
       10,
       {Degrees(45), Degrees(60), Degrees(45), Degrees(30)},
       zSteep * t30,
       zSteep,
       {3, 4, 3, 4}},
  };
  for (const RectangleCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SkeletonPoint> outline = Rectangle(c.w, c.d, c.slopes);
    CStraightSkeleton skeleton;
    Faces result = ComputeFaces(skeleton, outline);
    ASSERT_NO_FATAL_FAILURE(ExpectTiles(outline, result));
    EXPECT_FALSE(skeleton.Failed());
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(result.faces[i].size(), c.cornerCounts[i]) << "face " << i;
      EXPECT_NEAR(MaxHeight(result.faces[i]), c.ridgeHeight, 1e-6) << "face " << i;
    }
    // The top of every face lies on the ridge line.
    for (const auto& face : result.faces) {
      for (const Point3d& p : face) {
        if (p.y > 1e-6) {
          EXPECT_NEAR(p.z, c.ridgeZ, 1e-6);
          EXPECT_NEAR(p.y, c.ridgeHeight, 1e-6);
        }
      }
    }
  }
}

TEST(StraightSkeletonTest, SquareMergesItsCentreVertices) {
  std::vector<SkeletonPoint> outline = Rectangle(10, 10, {Degrees(45)});
  CStraightSkeleton skeleton;
  skeleton.Compute(outline);
  // An edge event and the closing peak both land on the centre.
  int atCentre = 0;
  for (int32_t i = skeleton.ContourVertexCount(); i < static_cast<int32_t>(skeleton.Vertices().size());
       ++i) {
    const Point3d& p = skeleton.Vertex(i).position;
    if (std::fabs(p.x - 5) < 1e-6 && std::fabs(p.z - 5) < 1e-6) ++atCentre;
  }
  EXPECT_EQ(atCentre, 2);
  std::vector<SkeletonArc> arcs = skeleton.BuildFaces(outline);
  // Four outline edges and four hips; the zero-length arc between the two
  // centre vertices is gone.
  EXPECT_EQ(arcs.size(), 8u);
  // A second build finds nothing left to merge and links the same faces.
  std::vector<SkeletonArc> again = skeleton.BuildFaces(outline);
  ASSERT_EQ(again.size(), arcs.size());
  for (size_t i = 0; i < arcs.size(); ++i) {
    EXPECT_EQ(again[i].lower, arcs[i].lower);
    EXPECT_EQ(again[i].higher, arcs[i].higher);
    EXPECT_EQ(again[i].prevAtLower, arcs[i].prevAtLower);
    EXPECT_EQ(again[i].nextAtHigher, arcs[i].nextAtHigher);
  }
}

// --- Gables -------------------------------------------------------------------

TEST(StraightSkeletonTest, GableEdgesStandVertical) {
  struct GableCase {
    const char* name;
    double w, d;
    double slope;
  };
  const std::vector<GableCase> cases = {
      {"gables on the short sides", 20, 10, Degrees(45)},
      {"gables on a square", 12, 12, Degrees(30)},
      {"gables on a long building", 300, 100, Degrees(40)},
  };
  for (const GableCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Edges 0 and 2 (x = 0 and x = w) are gables.
    std::vector<SkeletonPoint> outline = Rectangle(c.w, c.d, {kGable, c.slope, kGable, c.slope});
    CStraightSkeleton skeleton;
    Faces result = ComputeFaces(skeleton, outline);
    ASSERT_NO_FATAL_FAILURE(ExpectTiles(outline, result));
    double ridge = c.d / 2.0 * std::tan(c.slope);
    for (int gable : {0, 2}) {
      const std::vector<Point3d>& face = result.faces[gable];
      // A vertical triangle over its edge: no plan area, apex at ridge height
      // above the middle of the edge.
      EXPECT_NEAR(PlanArea(face), 0.0, 1e-3 * c.d);
      EXPECT_NEAR(MaxHeight(face), ridge, 1e-4);
      for (const Point3d& p : face) EXPECT_NEAR(p.x, gable == 0 ? 0.0 : c.w, 1e-3);
    }
    for (int side : {1, 3}) {
      const std::vector<Point3d>& face = result.faces[side];
      // The roof plane covers half the building in plan.
      EXPECT_NEAR(std::fabs(PlanArea(face)), c.w * c.d / 2.0, 1e-3 * c.w);
      EXPECT_NEAR(MaxHeight(face), ridge, 1e-4);
    }
  }
}

// --- L-shapes -----------------------------------------------------------------

TEST(StraightSkeletonTest, LShapes) {
  struct LCase {
    const char* name;
    double a, b;  // outer size a x a, arms b wide
    double slope;
  };
  const std::vector<LCase> cases = {
      {"L 20/10 at 45", 20, 10, Degrees(45)},
      {"L 30/10 at 30", 30, 10, Degrees(30)},
      {"L 40/16 at 50", 40, 16, Degrees(50)},
  };
  for (const LCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clockwise: up the left side, along the top arm, down into the notch.
    std::vector<SkeletonPoint> outline =
        Outline({{0, 0}, {0, c.a}, {c.b, c.a}, {c.b, c.b}, {c.a, c.b}, {c.a, 0}}, {c.slope});
    CStraightSkeleton skeleton;
    Faces result = ComputeFaces(skeleton, outline);
    ASSERT_NO_FATAL_FAILURE(ExpectTiles(outline, result));
    double ridge = c.b / 2.0 * std::tan(c.slope);
    double top = 0.0;
    for (const auto& face : result.faces) top = std::max(top, MaxHeight(face));
    EXPECT_NEAR(top, ridge, 1e-6);
    // The arm ends are hipped triangles; the reflex corner at (b, b) meets
    // the valley that runs to the inner corner of the ridges.
    EXPECT_EQ(result.faces[1].size(), 3u);
    EXPECT_EQ(result.faces[4].size(), 3u);
    bool valley = false;
    for (const auto& face : result.faces) {
      for (const Point3d& p : face) {
        if (std::fabs(p.x - c.b / 2) < 1e-6 && std::fabs(p.z - c.b / 2) < 1e-6) valley = true;
      }
    }
    EXPECT_TRUE(valley);
  }
}

// --- Failures -----------------------------------------------------------------

TEST(StraightSkeletonTest, UnsolvableOutlinesFailClearly) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct FailCase {
    const char* name;
    std::vector<SkeletonPoint> outline;
    SkeletonFailure failure;
  };
  const double s = Degrees(45);
  const std::vector<FailCase> cases = {
      {"empty", {}, SkeletonFailure::kTooFewPoints},
      {"two points", {{0, 0, 0, s}, {10, 0, 0, s}}, SkeletonFailure::kTooFewPoints},
      {"three points, two repeated", {{0, 0, 0, s}, {0, 0, 0, s}, {5, 0, 5, s}},
       SkeletonFailure::kTooFewPoints},
      {"not a number", {{0, 0, 0, s}, {0, 0, nan, s}, {10, 0, 10, s}},
       SkeletonFailure::kInvalidInput},
      {"infinite", {{0, 0, 0, s}, {0, 0, 10, s}, {inf, 0, 10, s}},
       SkeletonFailure::kInvalidInput},
      {"far away", {{0, 0, 0, s}, {0, 0, 10, s}, {1e12, 0, 10, s}},
       SkeletonFailure::kInvalidInput},
      {"flat slope", Rectangle(10, 5, {s, 0.0, s, s}), SkeletonFailure::kInvalidInput},
      {"overhanging slope", Rectangle(10, 5, {s, Degrees(100), s, s}),
       SkeletonFailure::kInvalidInput},
      {"slope not a number", Rectangle(10, 5, {s, nan, s, s}), SkeletonFailure::kInvalidInput},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    CStraightSkeleton skeleton;
    skeleton.Compute(c.outline);
    EXPECT_TRUE(skeleton.BuildFaces(c.outline).empty());
    EXPECT_EQ(skeleton.Failure(), c.failure);
    EXPECT_FALSE(SkeletonFailureText(skeleton.Failure()).empty());
  }
}

TEST(StraightSkeletonTest, DegenerateOutlinesGiveFailureOrTilingFaces) {
  const double s = Degrees(45);
  struct Case {
    const char* name;
    std::vector<SkeletonPoint> outline;
  };
  const std::vector<Case> cases = {
      {"collinear", {{0, 0, 0, s}, {5, 0, 0, s}, {10, 0, 0, s}}},
      {"back and forth", {{0, 0, 0, s}, {10, 0, 0, s}, {5, 0, 0, s}, {10, 0, 0, s}}},
      {"anticlockwise", Outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {s})},
      {"bow tie", Outline({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, {s})},
      {"sliver", Outline({{0, 0}, {0, 1e-7}, {100, 0}}, {s})},
      // Crosses itself; its events once ran off to huge coordinates.
      {"crossing spikes",
       Outline({{0, 0}, {0, 20}, {52, 20}, {52, 4100}, {51, 20}, {100, 20}, {100, 9216}}, {s})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStraightSkeleton skeleton;
    Faces result = ComputeFaces(skeleton, c.outline);
    if (result.ok) {
      ExpectTiles(c.outline, result);
    } else {
      EXPECT_TRUE(skeleton.Failed());
    }
    // No vertex was made at infinity or out of nothing.
    for (const SkeletonVertex& v : skeleton.Vertices()) {
      EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.z));
      EXPECT_LT(std::fabs(v.position.x), 1e9);
      EXPECT_LT(std::fabs(v.position.z), 1e9);
    }
  }
}

// The queue needs a strict weak order: events whose heights are within the
// comparison tolerance of each other must still be ordered consistently,
// or the heap loses events.
TEST(StraightSkeletonTest, EventOrdersAreStrictWeak) {
  std::vector<SkeletonEvent> events;
  for (int i = 0; i < 6; ++i) {
    SkeletonEvent e;
    e.height = 1.0 + 0.00003 * i;  // neighbours are within the tolerance
    e.sequence = static_cast<uint64_t>(10 - i);
    events.push_back(e);
  }
  // Heights a hair apart (one rounding key) and of both kinds.
  for (int i = 0; i < 4; ++i) {
    SkeletonEvent e;
    e.height = 3.0 + (i - 2) * 1.0e-10;
    e.kind = i % 2;
    e.sequence = static_cast<uint64_t>(20 + i);
    events.push_back(e);
  }
  for (auto after : {SkeletonEventAfter, SkeletonEventAfterSplitsFirst}) {
    for (const SkeletonEvent& a : events) {
      EXPECT_FALSE(after(a, a));
      for (const SkeletonEvent& b : events) {
        if (&a == &b) continue;
        EXPECT_NE(after(a, b), after(b, a));
        for (const SkeletonEvent& c : events) {
          if (after(a, b) && after(b, c)) EXPECT_TRUE(after(a, c));
        }
      }
    }
  }
  SkeletonEvent first, second;
  first.height = second.height = 2.0;
  first.sequence = 1;
  second.sequence = 2;
  EXPECT_TRUE(SkeletonEventAfter(second, first));
  // A split a rounding error above an edge event still goes first.
  SkeletonEvent edge, split;
  edge.height = 3.0 - 1.0e-10;
  split.height = 3.0 + 1.0e-10;
  split.kind = 1;
  EXPECT_TRUE(SkeletonEventAfterSplitsFirst(edge, split));
}

// A ray points at a point whose direction is within the tolerance (5e-5
// radians) of its own, and at none behind it or plainly off it, in every
// quarter of the turn and at either side of the tolerance's edge.
TEST(StraightSkeletonTest, RaysPointAtPointsWithinTheAngleTolerance) {
  const Point3d origin{3.0, 0.0, -2.0};
  struct Case {
    double offset;  // radians off the ray's direction
    double distance;
    bool points;
  };
  const Case cases[] = {
      {0.0, 10.0, true},      {2.0e-5, 10.0, true},   {-4.9e-5, 1000.0, true},
      {4.99e-5, 0.5, true},   {5.1e-5, 10.0, false},  {-6.0e-5, 10.0, false},
      {1.0e-3, 10.0, false},  {kPi, 10.0, false},     {kPi - 2.0e-5, 10.0, false},
      {0.0, 1.0e-5, true},  // within the tolerance of the origin itself
  };
  for (double angle : {0.0, 0.7, kPi / 2.0, 2.5, -3.1, -kPi / 2.0, -0.2}) {
    SkeletonRay ray = SkeletonRay::Make(origin, angle, Degrees(30), true);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "angle " << angle << ", offset " << c.offset << ", distance "
                                      << c.distance);
      Point3d p{origin.x + c.distance * std::cos(angle + c.offset), 0.0,
                origin.z + c.distance * std::sin(angle + c.offset)};
      EXPECT_EQ(ray.PointsAt(p), c.points);
    }
  }
}

// A comb of equal teeth on a back: every tooth's inner corners reach the
// back's ridge at the height where the ridge forms.
TEST(StraightSkeletonTest, CombsOfEqualTeeth) {
  for (int teeth : {2, 5, 15, 40}) {
    SCOPED_TRACE(teeth);
    std::vector<std::pair<double, double>> xz{{0, 0}};
    for (int t = 0; t < teeth; ++t) {
      double x = 4.0 * t;
      if (t > 0) xz.push_back({x, 6});
      xz.push_back({x, 16});
      xz.push_back({x + 2, 16});
      if (t + 1 < teeth) xz.push_back({x + 2, 6});
    }
    xz.push_back({4.0 * teeth - 2, 0});
    std::vector<SkeletonPoint> outline = Outline(xz, {Degrees(45)});
    CStraightSkeleton skeleton;
    Faces result = ComputeFaces(skeleton, outline);
    ASSERT_TRUE(result.ok) << SkeletonFailureText(skeleton.Failure());
    ASSERT_NO_FATAL_FAILURE(ExpectTiles(outline, result));
    double top = 0.0;
    for (const auto& face : result.faces) top = std::max(top, MaxHeight(face));
    EXPECT_NEAR(top, 3.0, 1e-6);  // the back is 6 deep
  }
}

// Regular polygons and symmetric stars: every corner's bisector runs to
// the centre, so all of them reach it at one height. Each face is then the
// triangle of its edge and the centre, whose height is the distance of the
// centre from the edge lines (all equal) at the 45 degree slope.
TEST(StraightSkeletonTest, CornersMeetingAtOnePointCloseTogether) {
  struct Case {
    const char* name;
    int corners;
    double innerRadius;  // of every second corner; 100 for a regular polygon
  };
  const Case cases[] = {
      {"regular 64", 64, 100.0}, {"regular 256", 256, 100.0}, {"star 64", 64, 60.0},
      {"star 128", 128, 60.0},   {"star 256", 256, 60.0},     {"deep star 256", 256, 20.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SkeletonPoint> outline;
    for (int i = 0; i < c.corners; ++i) {
      double a = -2.0 * kPi * i / c.corners;
      double r = i % 2 == 1 ? c.innerRadius : 100.0;
      outline.push_back({r * std::cos(a), 0.0, r * std::sin(a), Degrees(45)});
    }
    // The centre's distance from the line of the first edge.
    const SkeletonPoint& p = outline[0];
    const SkeletonPoint& q = outline[1];
    double apex = std::fabs(p.x * q.z - q.x * p.z) / std::hypot(q.x - p.x, q.z - p.z);
    CStraightSkeleton skeleton;
    Faces result = ComputeFaces(skeleton, outline);
    ASSERT_TRUE(result.ok) << SkeletonFailureText(skeleton.Failure());
    ASSERT_NO_FATAL_FAILURE(ExpectTiles(outline, result));
    for (const std::vector<Point3d>& face : result.faces) {
      ASSERT_EQ(face.size(), 3u);
      int atCentre = 0;
      for (const Point3d& corner : face) {
        if (std::hypot(corner.x, corner.z) < 1e-6) {
          ++atCentre;
          EXPECT_NEAR(corner.y, apex, 1e-6);
        }
      }
      EXPECT_EQ(atCentre, 1);
    }
  }
}

// --- Random outlines ----------------------------------------------------------

TEST(StraightSkeletonTest, RandomOutlinesAreTiledByTheirFaces) {
  std::mt19937 rng(2718);
  struct Stats {
    int tried = 0, solved = 0;
  };
  Stats stats;
  for (int round = 0; round < 300; ++round) {
    std::vector<SkeletonPoint> outline;
    int kind = round % 3;
    if (kind == 0) outline = randomoutlines::Star(rng, 3 + round % 17, false);
    if (kind == 1) outline = randomoutlines::Star(rng, 3 + round % 23, true);
    if (kind == 2) outline = randomoutlines::Staircase(rng, 1 + round % 9);
    SCOPED_TRACE(round);
    CStraightSkeleton skeleton;
    Faces result = ComputeFaces(skeleton, outline);
    ++stats.tried;
    ASSERT_TRUE(result.ok) << SkeletonFailureText(skeleton.Failure());
    ++stats.solved;
    ASSERT_NO_FATAL_FAILURE(ExpectTiles(outline, result));
  }
  EXPECT_EQ(stats.solved, stats.tried);
}

// --- Hard outlines ------------------------------------------------------------

// True when the plan ring crosses itself: two edges that are not neighbours
// cross.
bool SelfCrossing(const std::vector<Point3d>& ring) {
  size_t n = ring.size();
  auto orient = [](const Point3d& a, const Point3d& b, const Point3d& c) {
    return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
  };
  for (size_t i = 0; i < n; ++i) {
    const Point3d& a = ring[i];
    const Point3d& b = ring[(i + 1) % n];
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;
      const Point3d& c = ring[j];
      const Point3d& d = ring[(j + 1) % n];
      double o1 = orient(a, b, c), o2 = orient(a, b, d);
      double o3 = orient(c, d, a), o4 = orient(c, d, b);
      if (((o1 > 1e-9 && o2 < -1e-9) || (o1 < -1e-9 && o2 > 1e-9)) &&
          ((o3 > 1e-9 && o4 < -1e-9) || (o3 < -1e-9 && o4 > 1e-9))) {
        return true;
      }
    }
  }
  return false;
}

void ExpectSimpleTiles(const std::vector<SkeletonPoint>& outline) {
  CStraightSkeleton skeleton;
  Faces result = ComputeFaces(skeleton, outline);
  ASSERT_TRUE(result.ok) << SkeletonFailureText(skeleton.Failure());
  ASSERT_NO_FATAL_FAILURE(ExpectTiles(outline, result));
  for (size_t i = 0; i < result.faces.size(); ++i) {
    EXPECT_FALSE(SelfCrossing(result.faces[i])) << "face " << i;
  }
}

// Stars of 200 random corners with deep, sharp notches: near the centre,
// reflex corners run past the ends of edges they seemed to be heading for,
// two reflex corners meet head on, and weighted bisectors run within a hair
// of an edge. Each seed here once left the wavefront unclosed or the faces
// unlinked.
TEST(StraightSkeletonTest, SharpNotchedStarsAreTiled) {
  for (unsigned seed :
       {23u, 54u, 56u, 88u, 91u, 100u, 133u, 140u, 142u, 174u, 215u, 255u, 399u, 405u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    // Odd seeds mix the slopes, as the seeds were first found.
    ASSERT_NO_FATAL_FAILURE(ExpectSimpleTiles(randomoutlines::Star(rng, 200, seed % 2 == 1)));
  }
}

// A long side split at a corner a hair from straight, with a different
// slope on each half: the weighted bisector there runs within a hair of one
// of the two edges, on the inside. Taken to the wrong side (a tolerant
// direction test), it ran out of the outline.
TEST(StraightSkeletonTest, NearlyStraightCornersWithUnequalSlopes) {
  for (double offset : {1e-4, -1e-4, 3e-4, -3e-4, 1e-3, -1e-3}) {
    for (auto [first, second] : {std::pair{20.0, 60.0}, {60.0, 20.0}, {30.0, 45.0}}) {
      SCOPED_TRACE(testing::Message() << offset << " " << first << "/" << second);
      std::vector<SkeletonPoint> outline = Outline({{0, 0}, {0, 10}, {40, 10}, {40, 0}, {20, offset}},
                                                   {Degrees(45), Degrees(45), Degrees(45),
                                                    Degrees(first), Degrees(second)});
      ASSERT_NO_FATAL_FAILURE(ExpectSimpleTiles(outline));
    }
  }
}

TEST(StraightSkeletonTest, RandomCombsAreTiled) {
  std::mt19937 rng(4711);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    // Whole sizes with equal slopes, whole sizes with mixed slopes, and
    // sizes of any value.
    int kind = round % 3;
    ASSERT_NO_FATAL_FAILURE(
        ExpectSimpleTiles(randomoutlines::Comb(rng, 2 + round % 11, kind == 1, kind != 2)));
  }
}

// Point-in-polygon by crossings, in plan.
bool Inside(const std::vector<SkeletonPoint>& ring, double x, double z) {
  bool in = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    if ((ring[i].z > z) != (ring[j].z > z) &&
        x < (ring[j].x - ring[i].x) * (z - ring[i].z) / (ring[j].z - ring[i].z) + ring[i].x) {
      in = !in;
    }
  }
  return in;
}

// Outlines with holes: the wavefront closes, and every created vertex lies
// inside the outline and outside the holes, at the height of both of the
// roof planes it joins.
TEST(StraightSkeletonTest, OutlinesWithHolesClose) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> centre(-15.0, 15.0);
  std::uniform_real_distribution<double> size(2.0, 6.0);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::vector<SkeletonPoint>> contours;
    // A star: no corner is nearer the centre than 20.
    contours.push_back(randomoutlines::Star(rng, 8 + round % 13, round % 2 == 1));
    int holes = 1 + round % 3;
    for (int h = 0; h < holes; ++h) {
      // Small squares, anticlockwise, apart from each other and well inside
      // the star's inner radius.
      double cx = -6.0 + 6.0 * h + centre(rng) * 0.02;
      double cz = centre(rng) * 0.1;
      double r = size(rng) * 0.4;
      contours.push_back(Outline({{cx - r, cz - r}, {cx + r, cz - r}, {cx + r, cz + r}, {cx - r, cz + r}},
                                 {Degrees(45)}));
    }
    CStraightSkeleton skeleton;
    skeleton.ProcessEvents(contours);
    ASSERT_FALSE(skeleton.Failed()) << SkeletonFailureText(skeleton.Failure());
    const auto& vertices = skeleton.Vertices();
    for (size_t i = skeleton.ContourVertexCount(); i < vertices.size(); ++i) {
      const SkeletonVertex& v = vertices[i];
      EXPECT_TRUE(v.processed);
      EXPECT_TRUE(Inside(contours[0], v.position.x, v.position.z)) << "vertex " << i;
      for (size_t h = 1; h < contours.size(); ++h) {
        EXPECT_FALSE(Inside(contours[h], v.position.x, v.position.z)) << "vertex " << i;
      }
      auto heightOver = [&](const SkeletonRay& edge) {
        double dx = v.position.x - edge.origin.x, dz = v.position.z - edge.origin.z;
        return std::fabs(dx * std::sin(edge.angle) - dz * std::cos(edge.angle)) * std::tan(edge.slope);
      };
      EXPECT_NEAR(heightOver(v.leftEdge), v.position.y, 1e-6) << "vertex " << i;
      EXPECT_NEAR(heightOver(v.rightEdge), v.position.y, 1e-6) << "vertex " << i;
    }
  }
}

// A skeleton keeps its lists from one outline to the next. Used in turn
// for outlines of few arcs and of many (the face linking takes a different
// way past 512 arcs), with consecutive repeated points and with holes, it
// must give exactly what a fresh skeleton gives for each.
TEST(StraightSkeletonTest, ASkeletonUsedAgainMatchesAFreshOne) {
  auto comb = [](int teeth, double shift) {
    std::vector<std::pair<double, double>> xz{{shift, 0}};
    for (int t = 0; t < teeth; ++t) {
      double x = shift + 4.0 * t;
      if (t > 0) xz.push_back({x, 6});
      xz.push_back({x, 16});
      xz.push_back({x + 2, 16});
      if (t + 1 < teeth) xz.push_back({x + 2, 6});
    }
    xz.push_back({shift + 4.0 * teeth - 2, 0});
    return Outline(xz, {Degrees(45)});
  };
  std::vector<SkeletonPoint> repeated = Rectangle(9, 5, {Degrees(30), Degrees(60)});
  repeated.insert(repeated.begin() + 2, repeated[2]);
  const std::vector<SkeletonPoint> square = Rectangle(12, 8, {Degrees(45)});
  const std::vector<SkeletonPoint> hole =
      Outline({{2.5, 2}, {4, 2}, {4, 3.5}, {2.5, 3.5}}, {Degrees(45)});
  struct Case {
    const char* name;
    std::vector<std::vector<SkeletonPoint>> contours;  // one: through Compute
  };
  const std::vector<Case> cases = {
      {"comb of 2 teeth", {comb(2, 0)}},        {"comb of 60 teeth (many arcs)", {comb(60, 1)}},
      {"comb of 5 teeth", {comb(5, 3)}},         {"repeated point", {repeated}},
      {"rectangle with a hole", {square, hole}},    {"comb of 30 teeth", {comb(30, 0)}},
      {"gable rectangle", {Rectangle(6, 4, {kGable, Degrees(40)})}},
  };
  auto record = [](CStraightSkeleton& skeleton, std::vector<std::vector<SkeletonPoint>> contours) {
    std::vector<double> values;
    if (contours.size() == 1) {
      skeleton.Compute(contours[0]);
    } else {
      skeleton.ProcessEvents(contours);
    }
    values.push_back(static_cast<double>(skeleton.Failure()));
    for (const SkeletonVertex& v : skeleton.Vertices()) {
      values.insert(values.end(), {v.position.x, v.position.y, v.position.z,
                                   static_cast<double>(v.next), static_cast<double>(v.prev)});
    }
    const std::vector<SkeletonPoint>& outline = contours[0];
    std::vector<SkeletonArc> arcs = skeleton.BuildFaces(outline);
    values.push_back(static_cast<double>(arcs.size()));
    for (const SkeletonArc& a : arcs) {
      values.insert(values.end(), {double(a.lower), double(a.higher), double(a.nextAtLower),
                                   double(a.prevAtLower), double(a.nextAtHigher),
                                   double(a.prevAtHigher)});
    }
    std::vector<Point3d> corners;
    for (size_t i = 0; i < outline.size() && !arcs.empty(); ++i) {
      values.push_back(skeleton.ReadFace(arcs, outline, static_cast<int>(i), corners));
      for (const Point3d& p : corners) values.insert(values.end(), {p.x, p.y, p.z});
    }
    return values;
  };
  CStraightSkeleton reused;
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", pass " << pass);
      CStraightSkeleton fresh;
      const std::vector<double> expected = record(fresh, c.contours);
      ASSERT_EQ(expected.front(), static_cast<double>(SkeletonFailure::kNone))
          << SkeletonFailureText(fresh.Failure());
      EXPECT_EQ(record(reused, c.contours), expected);
    }
  }
}

// Outlines that cross themselves keep the wavefront busy until the event
// limit and make many more vertices than a settled skeleton, so that the
// vertex list outgrows the room first taken for it while new vertices are
// being made beside the ones they are made from. Such a run must be the
// same as in a skeleton that has room to spare (one used before for a
// large outline), and fail as these outlines do.
TEST(StraightSkeletonTest, AVertexListOutgrowingItsRoomChangesNothing) {
  const std::vector<std::vector<std::pair<double, double>>> crossing = {
      {{-8, 7}, {0, -3}, {1, 9}, {-1, 2}, {6, -5}, {2, 8}, {2, -8}, {-9, 3}, {-3, -6}, {7, -8},
       {8, 2}, {-7, 2}, {1, -5}},
      {{4, 2}, {9, 2}, {4, -1}, {-7, 1}, {4, 2}, {-5, 5}, {8, -2}, {-5, 9}, {-7, -2}, {-6, 1},
       {-7, -9}, {-4, -2}, {-7, -3}},
  };
  std::mt19937 rng(5);
  CStraightSkeleton roomy;
  roomy.Compute(randomoutlines::Star(rng, 200, false));
  ASSERT_FALSE(roomy.Failed()) << SkeletonFailureText(roomy.Failure());
  for (size_t c = 0; c < crossing.size(); ++c) {
    SCOPED_TRACE(c);
    const std::vector<SkeletonPoint> outline = Outline(crossing[c], {Degrees(45)});
    CStraightSkeleton fresh;
    fresh.Compute(outline);
    roomy.Compute(outline);
    // The case is one that outgrows a fresh skeleton's first room.
    ASSERT_GT(fresh.Vertices().size(), 3 * outline.size() + 8);
    EXPECT_TRUE(fresh.Failure() == SkeletonFailure::kEventLimit ||
                fresh.Failure() == SkeletonFailure::kUnsolved)
        << SkeletonFailureText(fresh.Failure());
    EXPECT_EQ(roomy.Failure(), fresh.Failure());
    ASSERT_EQ(roomy.Vertices().size(), fresh.Vertices().size());
    for (size_t i = 0; i < fresh.Vertices().size(); ++i) {
      const SkeletonVertex& a = fresh.Vertex(static_cast<int32_t>(i));
      const SkeletonVertex& b = roomy.Vertex(static_cast<int32_t>(i));
      ASSERT_TRUE(std::isfinite(a.position.x) && std::isfinite(a.position.z)) << "vertex " << i;
      EXPECT_EQ(a.position.x, b.position.x) << "vertex " << i;
      EXPECT_EQ(a.position.y, b.position.y) << "vertex " << i;
      EXPECT_EQ(a.position.z, b.position.z) << "vertex " << i;
      EXPECT_EQ(a.next, b.next) << "vertex " << i;
      EXPECT_EQ(a.prev, b.prev) << "vertex " << i;
    }
    EXPECT_TRUE(fresh.BuildFaces(outline).empty());
  }
}

}  // namespace
