// The plan Delaunay triangulation and the nearest-point trees.
//
// Triangulation of uniformly random points at 10k, 100k and 1M (the time
// should grow close to n log n), and of a 20,000-point contour set given in
// contour order, ring after ring, as the contour map hands them over. The
// trees are filled from points sorted by x, the order contour lines come in,
// one insertion at a time (and in contour order for comparison); then
// 50,000 nearest-point queries run against them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/box.h"
#include "geometry/kdtree2.h"
#include "geometry/pointmap.h"
#include "geometry/triangulator.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

std::vector<Point3> RandomPoints(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> uniform(0.0f, 10000.0f);
  std::vector<Point3> points(static_cast<size_t>(n));
  for (Point3& p : points) p = {uniform(rng), uniform(rng) * 0.01f, uniform(rng)};
  return points;
}

// Wavy rings of 400 points each around a hill top, ring by ring and along
// each ring: 50 rings make 20,000 points.
std::vector<Point3> ContourPoints(int rings = 50) {
  std::vector<Point3> points;
  for (int ring = 0; ring < rings; ++ring) {
    const double radius = 100.0 + 24.0 * ring;
    for (int k = 0; k < 400; ++k) {
      const double angle = kTwoPi * k / 400;
      const double r = radius * (1.0 + 0.08 * std::sin(5 * angle + ring * 0.3));
      points.push_back({static_cast<float>(r * std::cos(angle)), static_cast<float>(600 - 12 * ring),
                        static_cast<float>(r * std::sin(angle))});
    }
  }
  return points;
}

BoundingBox BoxOf(const std::vector<Point3>& points) {
  BoundingBox box;
  for (const Point3& p : points) box.Extend(p);
  return box;
}

void Triangulate(benchmark::State& state, std::vector<Point3> points) {
  const BoundingBox box = BoxOf(points);
  std::vector<int> triangles;
  for (auto _ : state) {
    PointTriangulator triangulator(box, points, triangles);
    benchmark::DoNotOptimize(triangles.data());
  }
  state.counters["triangles"] = static_cast<double>(triangles.size() / 3);
  state.SetComplexityN(static_cast<int64_t>(points.size()));
}

void BM_TriangulateRandom(benchmark::State& state) {
  Triangulate(state, RandomPoints(static_cast<int>(state.range(0)), 2129));
}
BENCHMARK(BM_TriangulateRandom)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void BM_TriangulateContours(benchmark::State& state) { Triangulate(state, ContourPoints()); }
BENCHMARK(BM_TriangulateContours)->Unit(benchmark::kMillisecond);

// 50,000 contour points (125 rings), either sorted by x or in contour
// order, and 50,000 queries spread evenly over the disc the rings cover.
constexpr int kQueries = 50000;

std::vector<Point3> TreePoints(bool sortedByX) {
  std::vector<Point3> points = ContourPoints(125);
  if (sortedByX)
    std::sort(points.begin(), points.end(), [](const Point3& p, const Point3& q) {
      return p.x < q.x || (p.x == q.x && p.z < q.z);
    });
  return points;
}

std::vector<Point2> Queries() {
  std::mt19937 rng(128);
  std::uniform_real_distribution<float> uniform(-3000.0f, 3000.0f);
  std::vector<Point2> queries;
  while (queries.size() < kQueries) {
    const Point2 q{uniform(rng), uniform(rng)};
    if (q.Length() < 3000.0f) queries.push_back(q);
  }
  return queries;
}

// Arg 1: points sorted by x; 0: in contour order.
void BM_PointIndexSortedBuild(benchmark::State& state) {
  const std::vector<Point3> points = TreePoints(state.range(0) != 0);
  int depth = 0;
  for (auto _ : state) {
    PointIndex index;
    for (const Point3& p : points) index.Add(p);
    depth = index.Depth();
    benchmark::DoNotOptimize(depth);
  }
  state.counters["depth"] = depth;
}
BENCHMARK(BM_PointIndexSortedBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_PointIndexSortedQueries(benchmark::State& state) {
  PointIndex index;
  for (const Point3& p : TreePoints(state.range(0) != 0)) index.Add(p);
  const std::vector<Point2> queries = Queries();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const Point2& q : queries) sum += *index.HeightAt(q);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["depth"] = index.Depth();
}
BENCHMARK(BM_PointIndexSortedQueries)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_KdTree2SortedQueries(benchmark::State& state) {
  KdTree2 tree;
  for (const Point3& p : TreePoints(state.range(0) != 0)) tree.Insert({p.x, p.z});
  const std::vector<Point2> queries = Queries();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const Point2& q : queries) sum += tree.FindNearest(q);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["depth"] = tree.Depth();
}
BENCHMARK(BM_KdTree2SortedQueries)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
