// The box tree of the solid booleans: first hits of segments.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/csgboxtree.h"

namespace {

// Checks the first hit of a segment against a set of triangles, first on small hand-made scenes
// and then against an exhaustive search over random ones. Triangles go through Fill, which resets
// the tree, adds each one with its plane and builds. IntersectSegment then reports the distance
// from the segment's start, the point, the plane and the distance to the nearest edge. The random
// test compares it with BruteForce, which uses no tree, so a subtree wrongly passed over shows up
// as a difference.
struct Tri {
  Point3d p[3];
};

void Fill(CsgBoxTree& tree, const std::vector<Tri>& triangles) {
  // Reset comes first so that a tree can be filled again, and Build last, since it splits what has
  // been added up to then. The plane comes from the same corner order as the triangle.
  tree.Reset();
  for (const Tri& t : triangles) {
    tree.AddTriangle(t.p[0], t.p[1], t.p[2], Plane3d::FromPoints(t.p[0], t.p[1], t.p[2]));
  }
  tree.Build();
}

// The nearest hit by testing every triangle.
bool BruteForce(const std::vector<Tri>& triangles, const Point3d& a, const Point3d& b,
                double* distance, Plane3d* plane) {
  // The large start value doubles as the sign of no hit. On a miss the distance is set to 1e300
  // and the plane is left alone, so callers must look at the return value first.
  double best = 1e300;
  for (const Tri& t : triangles) {
    const Plane3d p = Plane3d::FromPoints(t.p[0], t.p[1], t.p[2]);
    Point3d x;
    if (!SegmentHitsPlane(a, b, p, &x)) continue;
    if (!PointInTriangle3d(x, t.p[0], t.p[1], t.p[2])) continue;
    const double d = (x - a).Length();
    if (d < best) {
      best = d;
      *plane = p;
    }
  }
  *distance = best;
  return best < 1e300;
}

Point3d RandomPoint(std::mt19937& rng, double lo, double hi) {
  std::uniform_real_distribution<double> u(lo, hi);
  // Drawn in separate declarators to fix the order x, y, z. As arguments of one function call they
  // could be evaluated in any order, and the same seed would give other points on other compilers.
  const double x = u(rng), y = u(rng), z = u(rng);
  return {x, y, z};
}

// Building with nothing added must be valid, and each output pointer may be null when the caller
// wants only the yes or no.
TEST(CsgBoxTreeTest, EmptyTreeNeverHits) {
  CsgBoxTree tree;
  tree.Build();
  EXPECT_TRUE(tree.RootBox().IsEmpty());
  EXPECT_FALSE(tree.IntersectSegment({0, 0, 0}, {1, 1, 1}, nullptr, nullptr, nullptr));
}

TEST(CsgBoxTreeTest, FewTrianglesStayAtALeafRoot) {
  CsgBoxTree tree;
  Fill(tree, {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}}});
  EXPECT_EQ(tree.NodeCount(), 1u);
  double distance = 0;
  Point3d point;
  Plane3d plane;
  // The segment starts at z = -3 and meets the triangle at z = 0, so the distance is 3, measured
  // from the start in world units and not as a fraction of the segment.
  ASSERT_TRUE(tree.IntersectSegment({0.2, 0.2, -3}, {0.2, 0.2, 10}, &distance, &point, &plane));
  EXPECT_NEAR(distance, 3.0, 1e-12);
  EXPECT_NEAR(point.z, 0.0, 1e-12);
  EXPECT_NEAR(std::fabs(plane.normal.z), 1.0, 1e-12);
}

TEST(CsgBoxTreeTest, EdgeHitsCountParallelSegmentsDoNot) {
  CsgBoxTree tree;
  Fill(tree, {{{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}}});
  // Through the middle of the hypotenuse and through a corner.
  EXPECT_TRUE(tree.IntersectSegment({1, 1, -1}, {1, 1, 1}, nullptr, nullptr, nullptr));
  EXPECT_TRUE(tree.IntersectSegment({0, 0, -1}, {0, 0, 1}, nullptr, nullptr, nullptr));
  // The hypotenuse is x + y = 2. This point sums to 2.02 and so lies just outside, whereas (1, 1)
  // lies on it and counts.
  EXPECT_FALSE(tree.IntersectSegment({1.01, 1.01, -1}, {1.01, 1.01, 1}, nullptr, nullptr, nullptr));
  // In the plane of the triangle, across it.
  EXPECT_FALSE(tree.IntersectSegment({-1, 0.5, 0}, {3, 0.5, 0}, nullptr, nullptr, nullptr));
  // Ending short of it.
  EXPECT_FALSE(tree.IntersectSegment({0.5, 0.5, -2}, {0.5, 0.5, -0.5}, nullptr, nullptr, nullptr));
  // Shorter than the parallel tolerance: no segment that short hits.
  EXPECT_FALSE(tree.IntersectSegment({0.5, 0.5, -2e-6}, {0.5, 0.5, 3e-6}, nullptr, nullptr,
                                     nullptr));
}

TEST(CsgBoxTreeTest, EdgeDistanceAndSlack) {
  CsgBoxTree tree;
  Fill(tree, {{{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}}});
  struct Case {
    double x, y;
    double slack;
    bool hit;
    double edgeDistance;
  };
  const Case cases[] = {
      {0.5, 0.25, 0.0, true, 0.25},     // nearest edge: y = 0
      {0.5, 1.0, 0.0, true, 0.3535534}, // nearest edge: the hypotenuse
      {0.5, -0.0005, 0.0, false, 0},    // just outside
      {0.5, -0.0005, 0.001, true, 0},   // within the slack: a hit on the edge
      {0.5, -0.002, 0.001, false, 0},   // beyond the slack
  };
  for (const Case& c : cases) {
    double edge = -1;
    EXPECT_EQ(tree.IntersectSegment({c.x, c.y, -1}, {c.x, c.y, 1}, nullptr, nullptr, nullptr,
                                    &edge, c.slack),
              c.hit)
        << c.x << "," << c.y << " slack " << c.slack;
    if (c.hit) EXPECT_NEAR(edge, c.edgeDistance, 1e-6) << c.x << "," << c.y;
  }
}

TEST(CsgBoxTreeTest, TriangleAcrossTheSplitIsFoundFromBothSides) {
  // Many small triangles on both sides of x = 0 make the root split near
  // x = 0; one long triangle spans the split and stays at the root.
  std::vector<Tri> triangles;
  // Leaves a gap between about x = -5 and 5, with ten triangles on each side. They reach no higher
  // than y = 0.3, so the segments at y = 5.5 can meet only the long triangle.
  for (int i = 0; i < 20; ++i) {
    const double x = i < 10 ? -10.0 + i * 0.5 : 5.0 + (i - 10) * 0.5;
    triangles.push_back({{{x, 0, 0}, {x + 0.3, 0, 0}, {x, 0.3, 0}}});
  }
  triangles.push_back({{{-8, 5, 3}, {8, 5, 3}, {0, 7, 3}}});
  CsgBoxTree tree;
  Fill(tree, triangles);
  ASSERT_GT(tree.NodeCount(), 1u);
  // At y = 5.5 the long triangle reaches from x = -6 to 6, so the outer two segments meet its edge
  // and the inner two its inside. From z = -1 to z = 3 the distance is 4.
  for (double x : {-6.0, -1.0, 1.0, 6.0}) {
    double distance = 0;
    ASSERT_TRUE(tree.IntersectSegment({x, 5.5, -1}, {x, 5.5, 10}, &distance, nullptr, nullptr))
        << x;
    EXPECT_NEAR(distance, 4.0, 1e-12) << x;
  }
}

TEST(CsgBoxTreeTest, TrianglesAddedAfterBuildAreStillFound) {
  std::vector<Tri> triangles;
  std::mt19937 rng(7);
  for (int i = 0; i < 50; ++i) {
    const Point3d c = RandomPoint(rng, -50, 50);
    triangles.push_back({{c, c + Point3d(1, 0, 0), c + Point3d(0, 1, 0)}});
  }
  CsgBoxTree tree;
  Fill(tree, triangles);
  const Point3d far(500, 500, 500);
  // Added without a second Build, and far outside the bounds of the built triangles, which end
  // near 51. A search that trusted only the boxes made by Build would miss it.
  tree.AddTriangle(far, far + Point3d(2, 0, 0), far + Point3d(0, 2, 0),
                   Plane3d::FromPoints(far, far + Point3d(2, 0, 0), far + Point3d(0, 2, 0)));
  EXPECT_TRUE(tree.IntersectSegment({500.5, 500.5, 400}, {500.5, 500.5, 600}, nullptr, nullptr,
                                    nullptr));
}

TEST(CsgBoxTreeTest, FirstHitsMatchBruteForceOnRandomTriangles) {
  struct Case {
    int triangles;
    double size;  // largest edge offset of a triangle
    int segments;
  };
  const Case cases[] = {{40, 10, 300}, {600, 6, 600}, {3000, 3, 600}};
  // One generator with a fixed seed serves all cases in turn, so a failure can be repeated, but
  // changing one case also changes the data of those after it.
  std::mt19937 rng(2024);
  for (const Case& c : cases) {
    std::vector<Tri> triangles;
    for (int i = 0; i < c.triangles; ++i) {
      const Point3d a = RandomPoint(rng, -50, 50);
      triangles.push_back({{a, a + RandomPoint(rng, -c.size, c.size),
                            a + RandomPoint(rng, -c.size, c.size)}});
    }
    CsgBoxTree tree;
    Fill(tree, triangles);
    EXPECT_GT(tree.NodeCount(), 1u) << c.triangles;
    EXPECT_LE(tree.Depth(), 16);
    int hits = 0;
    for (int s = 0; s < c.segments; ++s) {
      const Point3d a = RandomPoint(rng, -60, 60);
      const Point3d b = RandomPoint(rng, -60, 60);
      double expected = 0, actual = 0;
      Plane3d expectedPlane, actualPlane;
      const bool want = BruteForce(triangles, a, b, &expected, &expectedPlane);
      const bool got = tree.IntersectSegment(a, b, &actual, nullptr, &actualPlane);
      // Stops the test at the first disagreement, because distance and plane mean nothing unless
      // both searches found a hit.
      ASSERT_EQ(got, want) << c.triangles << " segment " << s;
      if (!want) continue;
      ++hits;
      EXPECT_NEAR(actual, expected, 1e-9) << c.triangles << " segment " << s;
      EXPECT_NEAR(actualPlane.d, expectedPlane.d, 1e-9) << c.triangles << " segment " << s;
    }
    // Keeps the comparison from passing emptily: if nearly all segments missed, the distance and
    // plane checks would hardly have run.
    EXPECT_GE(hits, 5) << "too few hits to compare for " << c.triangles;
  }
}

}  // namespace
