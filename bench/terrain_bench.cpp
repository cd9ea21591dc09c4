// The terrain's height queries on the default lot (2688 x 2688 inches, cells
// of 6, 449 x 449 vertices) with rolling ground: the nearest-vertex height,
// the interpolated height (plain cells, and cells next to vertices a wall
// pulled sideways, where the search widens), the height range of a
// footprint and a slanting ray pick. Points are drawn at random over the
// lot beforehand; each iteration answers one query.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/pickcontext.h"
#include "objects/terrain/terrain.h"

namespace {

constexpr int kPoints = 4096;

class ObjectPickServices : public PickServices {
 public:
  uint32_t ObjectFlags(const Object& object) const override { return object.GetFlags(); }
};

struct Ground {
  Ground() {
    TerrainSizing sizing;
    sizing.lotX = sizing.lotZ = 2688.0f;
    terrain.SetLotSize(sizing);
    const int n = terrain.VerticesPerRow();
    for (int j = 0; j < terrain.VerticesPerColumn(); ++j) {
      for (int i = 0; i < n; ++i) {
        const float h = 40.0f * std::sin(i * 0.05f) * std::cos(j * 0.07f);
        terrain.Heights()[terrain.VertexIndex(i, j)] = static_cast<int16_t>(h * 16.0f);
      }
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> along(12.0f, 2676.0f);
    for (int k = 0; k < kPoints; ++k) points.emplace_back(along(random), 0.0f, along(random));
  }

  Terrain terrain{1, 1};
  std::vector<Point3> points;
};

Ground& TheGround() {
  static Ground ground;
  return ground;
}

void BM_NearestVertexHeight(benchmark::State& state) {
  Ground& g = TheGround();
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g.terrain.GetHeight(g.points[k++ & (kPoints - 1)]));
  }
}
BENCHMARK(BM_NearestVertexHeight);

void BM_InterpolatedHeight(benchmark::State& state) {
  Ground& g = TheGround();
  const bool withNormal = state.range(0) != 0;
  size_t k = 0;
  Point3 normal;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        g.terrain.GetInterpolatedHeight(g.points[k++ & (kPoints - 1)], true,
                                        withNormal ? &normal : nullptr));
  }
}
BENCHMARK(BM_InterpolatedHeight)->Arg(0)->Arg(1);

// Every vertex moved a little sideways: each query searches 7 x 7 cells.
void BM_InterpolatedHeightNearDisplacedVertices(benchmark::State& state) {
  static Ground ground;
  static bool displaced = false;
  if (!displaced) {
    for (int i = 0; i < ground.terrain.VertexCount(); ++i) ground.terrain.OffsetsX()[i] = 5;
    displaced = true;
  }
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ground.terrain.GetInterpolatedHeight(ground.points[k++ & (kPoints - 1)], true));
  }
}
BENCHMARK(BM_InterpolatedHeightNearDisplacedVertices);

void BM_HeightRangeOfFootprint(benchmark::State& state) {
  Ground& g = TheGround();
  std::vector<Point3> footprint(g.points.begin(), g.points.begin() + 16);
  float low = 0.0f, high = 0.0f;
  for (auto _ : state) {
    g.terrain.GetHeightRange(footprint, &low, &high);
    benchmark::DoNotOptimize(low);
    benchmark::DoNotOptimize(high);
  }
}
BENCHMARK(BM_HeightRangeOfFootprint);

void BM_SlantingPick(benchmark::State& state) {
  Ground& g = TheGround();
  ObjectPickServices services;
  PickServices* previous = SetPickServices(&services);
  size_t k = 0;
  for (auto _ : state) {
    const Point3& target = g.points[k++ & (kPoints - 1)];
    const Point3 from(target.x - 600.0f, 600.0f, target.z - 300.0f);
    const Point3 to(target.x + 600.0f, -600.0f, target.z + 300.0f);
    PickContext context;
    context.Init(from, to, PickContext::kGround, nullptr, nullptr, nullptr, 0);
    g.terrain.HitTest(context);
    benchmark::DoNotOptimize(context.bestDistance);
  }
  SetPickServices(previous);
}
BENCHMARK(BM_SlantingPick);

}  // namespace

BENCHMARK_MAIN();
