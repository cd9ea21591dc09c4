/*
 * Checks how nearly equal 3D points are merged into one key, and how the nearest point in plan (x
 * and z, without height) is found. PointMap is tested against the tolerance rule of ComparePoints;
 * PointIndex numbers the points it keeps and searches them, while KdTree2 searches plain 2D
 * points. The searches are compared with a brute-force scan that gives ties to the earliest point,
 * so both the order of insertion and the index returned are part of what is tested. The random
 * data comes from fixed seeds. The last test bounds the depth of trees fed with sorted or repeated
 * points.
 */
#include "geometry/pointmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "geometry/kdtree2.h"

namespace {

// ---- PointMap.

TEST(PointMap, MergesPointsWithinTheToleranceOnEveryAxis) {
  struct Case {
    Point3 offset;
    bool merged;
  };
  // The offsets lie on both sides of the tolerance: 0.000009 still merges and 0.00002 does not.
  // Exceeding it on a single axis is enough to make a new point.
  const Case cases[] = {
      {{0.0f, 0.0f, 0.0f}, true},
      {{0.000005f, -0.000005f, 0.000009f}, true},
      {{0.00002f, 0.0f, 0.0f}, false},
      {{0.0f, -0.00002f, 0.0f}, false},
      {{0.0f, 0.0f, 0.00002f}, false},
  };
  // Round values and points on the borders of the map's cells (offsets stay
  // well above the float step at these magnitudes).
  const Point3 bases[] = {{0, 0, 0}, {1.0f / 128, -1.0f / 128, 3.0f}, {-2.3819f, 17.0f, 5.5f}};
  for (const Point3& base : bases) {
    for (const Case& c : cases) {
      PointMap map;
      map.Insert(base, 7);
      const auto [value, added] = map.Insert(base + c.offset, 8);
      EXPECT_EQ(added, !c.merged) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
      // A merged insertion returns the value stored first, 7, and drops the new 8.
      EXPECT_EQ(value, c.merged ? 7 : 8);
      EXPECT_EQ(map.Size(), c.merged ? 1u : 2u);
    }
  }
}

// A chain of points each within the tolerance of the next: a tolerance order
// in a search tree gives shape-dependent answers here. The map merges each
// point into the earliest key it is equal to, and finds every key again.
TEST(PointMap, ChainsOfNearPointsMergeIntoTheEarliestKey) {
  // One step is within the tolerance, but two steps, 0.000014, are not. Being near is therefore
  // not transitive along the chain.
  const float step = 0.000007f;
  PointMap map;
  std::vector<int32_t> values;
  for (int k = 0; k < 6; ++k) values.push_back(map.Insert({k * step, 0, 0}, k).first);
  // 0 and 1 join key 0; 2 is 0.000014 from key 0, so a new key; 3 joins it...
  EXPECT_EQ(values, (std::vector<int32_t>{0, 0, 2, 2, 4, 4}));
  for (int k = 0; k < 6; ++k) {
    ASSERT_TRUE(map.Find({k * step, 0, 0}).has_value());
    // With all keys in place, point 1 lies one step from key 0 and one step from key 2, and must
    // still be found as 0. Likewise point 3 lies between keys 2 and 4 and must give 2.
    EXPECT_EQ(*map.Find({k * step, 0, 0}), values[k]);
  }
  EXPECT_FALSE(map.Find({1.0f, 0, 0}).has_value());
}

TEST(PointMap, RandomNearPairsAgreeWithTheToleranceTest) {
  std::mt19937 rng(27);
  std::uniform_real_distribution<float> coordinate(-5000.0f, 5000.0f);
  std::uniform_real_distribution<float> jitter(-0.00003f, 0.00003f);
  for (int k = 0; k < 5000; ++k) {
    const Point3 a{coordinate(rng), coordinate(rng), coordinate(rng)};
    const Point3 b = a + Point3{jitter(rng), jitter(rng), jitter(rng)};
    PointMap map;
    map.Insert(a, 0);
    // The expected answer comes from the stored coordinates, not from the jitter. Near 5000
    // neighbouring floats are about 0.0005 apart, so adding a jitter of at most 0.00003 can round
    // back to the same value.
    EXPECT_EQ(map.Insert(b, 1).second, !ComparePoints::Same(a, b));
  }
}

TEST(ComparePoints, TreatsPointsWithinTheToleranceAsEqual) {
  const Point3 a{1, 2, 3};
  EXPECT_FALSE(ComparePoints::Less(a, a + Point3{0.000005f, -0.000005f, 0.000005f}));
  EXPECT_TRUE(ComparePoints::Less(a, a + Point3{0, 0, 0.001f}));
  // The first axis that differs by more than the tolerance decides, so the much smaller y and z
  // are not considered.
  EXPECT_TRUE(ComparePoints::Less(a, a + Point3{0.001f, -5, -5}));
  EXPECT_FALSE(ComparePoints::Less(a + Point3{0, 0.001f, 0}, a));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Both nan - 0 and nan - nan are NaN, so a test on the difference alone could not give these two
  // different answers.
  EXPECT_FALSE(ComparePoints::Same({nan, 0, 0}, {0, 0, 0}));
  EXPECT_TRUE(ComparePoints::Same({nan, 0, 0}, {nan, 0, 0}));
}

// ---- PointIndex.

TEST(PointIndex, NumbersDistinctPointsInOrderOfFirstAddition) {
  PointIndex index;
  EXPECT_EQ(index.Add({0, 0, 0}), 0);
  EXPECT_EQ(index.Add({0.000005f, 0, 0}), 0);
  EXPECT_EQ(index.Add({0.1f, 0, 0}), 1);
  EXPECT_EQ(index.Count(), 2);

  // With true the old points are dropped first. The three new ones hold one repeat, so the count
  // is 2 rather than 4, and numbering starts again at 0.
  index.AddPoints({{5, 0, 5}, {6, 0, 6}, {5, 0, 5}}, true);
  EXPECT_EQ(index.Count(), 2);
  EXPECT_EQ(index.Add({6, 0, 6}), 1);
  EXPECT_EQ(index.Add({0, 0, 0}), 2);
  // The tree was rebuilt too: the old points are gone from the search.
  EXPECT_EQ(index.Nearest({0.1f, 0})->index, 2);
}

TEST(PointIndex, HeightIsThatOfTheNearestPointInPlan) {
  PointIndex index;
  index.AddPoints({{0, 100, 0}, {10, -3, 0}, {0, 50, 10}}, false);
  // Heights never take part in the search.
  EXPECT_FLOAT_EQ(*index.HeightAt({9, 1}), -3.0f);
  EXPECT_FLOAT_EQ(*index.HeightAt({1, 9}), 50.0f);
  Point3 nearest;
  EXPECT_FLOAT_EQ(index.FindNearest({0, 1}, &nearest), 1.0f);
  EXPECT_EQ(nearest, (Point3{0, 100, 0}));
}

TEST(NearestPointSearch, EmptyTreesAnswerNone) {
  PointIndex index;
  EXPECT_FALSE(index.Nearest({1, 2}).has_value());
  EXPECT_FALSE(index.HeightAt({1, 2}).has_value());
  Point3 untouched{4, 5, 6};
  // With no points the distance is kFarValue and the output argument keeps what the caller put
  // there.
  EXPECT_EQ(index.FindNearest({1, 2}, &untouched), kFarValue);
  EXPECT_EQ(untouched, (Point3{4, 5, 6}));
  index.AddPoints({}, true);
  EXPECT_FALSE(index.Nearest({1, 2}).has_value());

  KdTree2 tree;
  EXPECT_FALSE(tree.Nearest({1, 2}).has_value());
  Point2 untouched2{7, 8};
  EXPECT_EQ(tree.FindNearest({1, 2}, &untouched2), kFarValue);
  EXPECT_EQ(untouched2, (Point2{7, 8}));
  tree.Insert({3, 3});
  tree.Clear();
  EXPECT_FALSE(tree.Nearest({1, 2}).has_value());
}

TEST(NearestPointSearch, PointsOnASplitLineAreFound) {
  // Equal x at the root: the points go right, and a query on the line finds
  // the nearest of them whichever side it starts on.
  KdTree2 tree;
  for (Point2 p : {Point2{5, 0}, Point2{5, 10}, Point2{5, -10}, Point2{4, 3}, Point2{6, -3}})
    tree.Insert(p);
  struct Case {
    Point2 query;
    Point2 expected;
  };
  // The query (4.9, 2) starts left of the line x = 5. Its nearest point is (4, 3), at squared
  // distance 0.81 + 1 = 1.81, against 4.01 for (5, 0).
  const Case cases[] = {{{5, 9}, {5, 10}}, {{5, -9}, {5, -10}}, {{4.9f, 2}, {4, 3}}, {{5, 0}, {5, 0}}};
  for (const Case& c : cases) {
    Point2 found;
    tree.FindNearest(c.query, &found);
    EXPECT_EQ(found, c.expected) << c.query.x << "," << c.query.y;
  }
}

// Brute force over the same points: the smallest squared distance, ties to
// the earliest point.
struct Expected {
  // Stays -1 until a first point has been taken; until then distanceSquared means nothing.
  int index;
  double distanceSquared;
};
Expected BruteNearest(const std::vector<Point2>& points, Point2 q) {
  Expected best{-1, 0.0};
  for (size_t k = 0; k < points.size(); ++k) {
    // Widened before subtracting, so the difference is not rounded to float first. For grid points
    // and grid queries all values are whole numbers, the sums are exact, and ties are true ties.
    const double dx = static_cast<double>(points[k].x) - q.x;
    const double dy = static_cast<double>(points[k].y) - q.y;
    const double d2 = dx * dx + dy * dy;
    // The strict comparison keeps the earlier of two equally distant points.
    if (best.index < 0 || d2 < best.distanceSquared) best = {static_cast<int>(k), d2};
  }
  return best;
}

enum class Order { Random, SortedByX, SortedDescending, SortedByY };

std::vector<Point2> Cloud(int n, Order order, bool onGrid, std::mt19937& rng) {
  std::vector<Point2> points;
  std::uniform_real_distribution<float> uniform(-1000.0f, 1000.0f);
  // There are 41 * 41 = 1681 grid positions, so a cloud of 2000 or 3000 grid points must contain
  // repeats.
  std::uniform_int_distribution<int> cell(-20, 20);
  for (int k = 0; k < n; ++k) {
    if (onGrid)  // many equal coordinates, repeated points and tied distances
      points.push_back({static_cast<float>(cell(rng)) * 10, static_cast<float>(cell(rng)) * 10});
    else
      points.push_back({uniform(rng), uniform(rng)});
  }
  auto byX = [](Point2 a, Point2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
  switch (order) {
    case Order::Random:
      break;
    case Order::SortedByX:
      std::sort(points.begin(), points.end(), byX);
      break;
    case Order::SortedDescending:
      std::sort(points.begin(), points.end(), [&](Point2 a, Point2 b) { return byX(b, a); });
      break;
    case Order::SortedByY:
      std::sort(points.begin(), points.end(), [](Point2 a, Point2 b) { return a.y < b.y; });
      break;
  }
  // An index means a position in this final order. The points must be inserted as returned, or the
  // tree's indices would not match those of the brute-force scan.
  return points;
}

TEST(NearestPointSearch, AgreesWithBruteForceIncludingTies) {
  struct Case {
    Order order;
    bool onGrid;
    bool bulk;  // KdTree2::Build rather than one Insert per point
  };
  const Case cases[] = {
      {Order::Random, false, false},          {Order::SortedByX, false, false},
      {Order::SortedDescending, false, false}, {Order::SortedByY, false, true},
      {Order::Random, true, false},           {Order::SortedByX, true, false},
      {Order::SortedByX, true, true},
  };
  std::mt19937 rng(2128);
  for (const Case& c : cases) {
    const std::vector<Point2> points = Cloud(3000, c.order, c.onGrid, rng);
    KdTree2 tree;
    if (c.bulk) {
      std::vector<Point3> plan;
      // The 2D y goes into z, because Build takes points in space and the search ignores height.
      for (Point2 p : points) plan.push_back({p.x, 0.0f, p.y});
      tree.Build(plan, true);
    } else {
      for (Point2 p : points) tree.Insert(p);
    }
    // Queries at grid points and cell centres tie between several points.
    std::uniform_int_distribution<int> cell(-42, 42);
    std::uniform_real_distribution<float> uniform(-1200.0f, 1200.0f);
    for (int k = 0; k < 2000; ++k) {
      const Point2 q = k % 2 ? Point2{cell(rng) * 5.0f, cell(rng) * 5.0f}
                             : Point2{uniform(rng), uniform(rng)};
      const Expected expected = BruteNearest(points, q);
      const auto hit = tree.Nearest(q);
      ASSERT_TRUE(hit.has_value());
      ASSERT_EQ(hit->index, expected.index)
          << "order " << static_cast<int>(c.order) << " grid " << c.onGrid << " bulk " << c.bulk
          << " query " << q.x << "," << q.y;
      EXPECT_FLOAT_EQ(hit->distance, static_cast<float>(std::sqrt(expected.distanceSquared)));
    }
  }
}

// Searches between insertions see trees of several sizes at once (the join
// into one tree waits for enough new points).
TEST(NearestPointSearch, SearchesBetweenInsertionsAgreeWithBruteForce) {
  std::mt19937 rng(27);
  for (Order order : {Order::SortedByX, Order::Random}) {
    const std::vector<Point2> points = Cloud(3000, order, order == Order::Random, rng);
    KdTree2 tree;
    std::vector<Point2> added;
    std::uniform_real_distribution<float> uniform(-1100.0f, 1100.0f);
    for (size_t k = 0; k < points.size(); ++k) {
      tree.Insert(points[k]);
      added.push_back(points[k]);
      // Every third query is a point already in the tree, since k / 2 never exceeds k. The nearest
      // distance is then zero, and repeated points tie for it.
      const Point2 q = k % 3 ? Point2{uniform(rng), uniform(rng)} : points[k / 2];
      const auto hit = tree.Nearest(q);
      ASSERT_TRUE(hit.has_value());
      ASSERT_EQ(hit->index, BruteNearest(added, q).index) << k;
    }
  }
}

TEST(NearestPointSearch, PointIndexAgreesWithBruteForce) {
  std::mt19937 rng(129);
  for (Order order : {Order::Random, Order::SortedByX}) {
    const std::vector<Point2> plan = Cloud(2000, order, true, rng);
    PointIndex index;
    std::vector<Point2> distinct;  // in index order
    for (Point2 p : plan) {
      // The height is the number of points kept so far, so a point kept as new carries its own
      // index as its height. That lets HeightAt be checked against the expected index below.
      const int i = index.Add({p.x, static_cast<float>(distinct.size()), p.y});
      // Only a point that received the next free number is recorded, which keeps positions in
      // distinct equal to the index's numbers.
      if (i == static_cast<int>(distinct.size())) distinct.push_back(p);
    }
    ASSERT_EQ(index.Count(), static_cast<int>(distinct.size()));
    std::uniform_int_distribution<int> cell(-42, 42);
    for (int k = 0; k < 1000; ++k) {
      const Point2 q{cell(rng) * 5.0f, cell(rng) * 5.0f};
      const Expected expected = BruteNearest(distinct, q);
      const auto hit = index.Nearest(q);
      ASSERT_TRUE(hit.has_value());
      EXPECT_EQ(hit->index, expected.index);
      EXPECT_EQ(*index.HeightAt(q), static_cast<float>(expected.index));
    }
  }
}

TEST(NearestPointSearch, TreesFromSortedPointsStayShallow) {
  const int n = 20000;
  // For 20000 points log2 is about 14.3, so the bound is 28 + 3 = 31. A tree that merely appended
  // sorted points would become a chain 20000 deep.
  const int bound = static_cast<int>(2 * std::log2(n)) + 3;
  struct Case {
    std::string name;
    Point2 (*point)(int);
  };
  const Case cases[] = {
      {"ascending x", [](int k) { return Point2{static_cast<float>(k), 0.0f}; }},
      {"descending y", [](int k) { return Point2{0.0f, static_cast<float>(-k)}; }},
      {"diagonal", [](int k) { return Point2{k * 0.5f, k * 0.25f}; }},
      {"one point repeated", [](int) { return Point2{3.0f, 3.0f}; }},
  };
  for (const Case& c : cases) {
    KdTree2 tree;
    PointIndex index;
    for (int k = 0; k < n; ++k) {
      const Point2 p = c.point(k);
      tree.Insert(p);
      index.Add({p.x, 0.0f, p.y});
    }
    EXPECT_LE(tree.Depth(), bound) << c.name;
    EXPECT_LE(index.Depth(), bound) << c.name;
    // KdTree2 does not merge: even the repeated point counts 20000 times, and the depth bound must
    // hold although no split can separate the copies.
    EXPECT_EQ(tree.Size(), static_cast<size_t>(n));
  }
}

}  // namespace
