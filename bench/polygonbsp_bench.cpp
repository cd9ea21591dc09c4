// The plan outline solid: building it from star outlines of 16 to 4,096
// edges, inside tests, and clipping polylines and a patch of mesh triangles
// against it; and closed polygons clipped by plane sets.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geometry/clip.h"
#include "geometry/planoutline.h"
#include "geometry/plane.h"
#include "geometry/vertex.h"

namespace {

// Random coordinates from a local generator with a fixed seed.
class Coordinates {
 public:
  float Next(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine_); }

 private:
  std::mt19937 engine_{12345};
};

// A concave star around the origin, radius 60 to 100, walked with the
// inside on the right.
std::vector<Point3> MakeStar(int edges) {
  std::vector<Point3> star;
  for (int i = 0; i < edges; ++i) {
    const float angle = -6.2831853f * static_cast<float>(i) / static_cast<float>(edges);
    const float radius = i % 2 == 0 ? 100.0f : 60.0f;
    star.emplace_back(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
  }
  return star;
}

void BM_PlanOutlineBuild(benchmark::State& state) {
  const std::vector<Point3> star = MakeStar(static_cast<int>(state.range(0)));
  PlanOutline outline;
  for (auto _ : state) {
    outline.Build(star, -1800, 1800, 1);
    benchmark::DoNotOptimize(outline.NodeCount());
  }
  state.counters["nodes"] = outline.NodeCount();
}
BENCHMARK(BM_PlanOutlineBuild)->Arg(16)->Arg(256)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_PlanOutlineContains(benchmark::State& state) {
  PlanOutline outline;
  outline.Build(MakeStar(static_cast<int>(state.range(0))), -1800, 1800, 1);
  Coordinates random;
  std::vector<Point2> queries(1000);
  for (Point2& q : queries) q = Point2(random.Next(-110, 110), random.Next(-110, 110));
  for (auto _ : state) {
    int inside = 0;
    for (const Point2& q : queries) inside += outline.Contains(q.x, q.y) ? 1 : 0;
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PlanOutlineContains)->Arg(16)->Arg(256)->Arg(4096);

// A wandering polyline of the given number of points across a 64-edge star.
void BM_ClipPolylineByOutline(benchmark::State& state) {
  PlanOutline outline;
  outline.Build(MakeStar(64), -1800, 1800, 1);
  Coordinates random;
  std::vector<Point3> polyline;
  for (int64_t i = 0; i < state.range(0); ++i) {
    polyline.emplace_back(random.Next(-120, 120), 0.0f, random.Next(-120, 120));
  }
  std::vector<std::vector<Point3>> runs;
  for (auto _ : state) {
    runs.clear();
    outline.ClipPolyline(polyline, runs, PlanOutline::kKeepInside);
    benchmark::DoNotOptimize(runs.data());
  }
  state.counters["runs"] = static_cast<double>(runs.size());
}
BENCHMARK(BM_ClipPolylineByOutline)->Arg(30)->Arg(1000);

// A 20 x 20 grid of quads (800 triangles) over the star, each triangle
// clipped with the rejected pieces kept too.
void BM_ClipMeshPatchByOutline(benchmark::State& state) {
  PlanOutline outline;
  outline.Build(MakeStar(64), -1800, 1800, 1);
  std::vector<std::vector<Vertex>> triangles;
  const float step = 12.0f;
  for (int i = 0; i < 20; ++i) {
    for (int j = 0; j < 20; ++j) {
      const float x = -120.0f + step * static_cast<float>(i);
      const float z = -120.0f + step * static_cast<float>(j);
      auto v = [](float vx, float vz) { return Vertex{vx, 0, vz, 0, 1, 0, vx / 36, vz / 36}; };
      triangles.push_back({v(x, z), v(x, z + step), v(x + step, z + step)});
      triangles.push_back({v(x, z), v(x + step, z + step), v(x + step, z)});
    }
  }
  std::vector<std::vector<Vertex>> kept, rejected;
  for (auto _ : state) {
    kept.clear();
    rejected.clear();
    for (const auto& triangle : triangles) {
      outline.ClipPolygon(triangle, kept, &rejected, PlanOutline::kKeepInside);
    }
    benchmark::DoNotOptimize(kept.data());
  }
  state.counters["pieces"] = static_cast<double>(kept.size() + rejected.size());
}
BENCHMARK(BM_ClipMeshPatchByOutline)->Unit(benchmark::kMicrosecond);

// A closed star of the given number of points clipped by four planes that
// each cut it.
void BM_ClipPolygonByPlanes(benchmark::State& state) {
  const std::vector<Point3> star = MakeStar(static_cast<int>(state.range(0)));
  const Plane planes[4] = {Plane(1, 0, 0, 70), Plane(-1, 0, 0, 70), Plane(0, 0, 1, 70),
                           Plane(0, 0, -1, 70)};
  std::vector<Point3> polygon;
  for (auto _ : state) {
    polygon = star;
    benchmark::DoNotOptimize(ClipPolygonByPlanes(polygon, planes, 4));
  }
}
BENCHMARK(BM_ClipPolygonByPlanes)->Arg(16)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
