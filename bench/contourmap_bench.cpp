// The contour map's build: about 20,000 points on wavy concentric contour
// lines over a 4800-inch lot in 6-inch cells, triangulated, refined between
// the lines, ringed, triangulated again, burnt into the height deltas of the
// whole lot and smoothed. The counters print how many points each stage
// handled.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "objects/terrain/contour.h"
#include "objects/terrain/contourmap.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"

namespace {

constexpr float kLot = 4800.0f;
constexpr float kPi = 3.14159265f;

// Closed, slightly wavy rings around the lot's centre, 12 inches higher
// each, their control points 48 inches apart.
std::vector<std::unique_ptr<Contour>> MakeRings(int count) {
  std::vector<std::unique_ptr<Contour>> rings;
  const Point3 centre(kLot / 2, 0, kLot / 2);
  for (int i = 0; i < count; ++i) {
    const float radius = 200.0f + i * (2000.0f / count);
    const int n = std::max(8, static_cast<int>(2 * kPi * radius / 48.0f));
    std::vector<Point3> points;
    for (int k = 0; k < n; ++k) {
      const float a = 2 * kPi * k / n;
      const float r = radius * (1.0f + 0.05f * std::sin(5 * a + i));
      points.emplace_back(centre.x + r * std::cos(a), 0.0f, centre.z + r * std::sin(a));
    }
    auto ring = std::make_unique<Contour>(100 + i, 1);
    ring->InitFromPoints(points, std::vector<int32_t>(points.size(), 0), true);
    ring->SetProp(Contour::kPropElevation, QString::number(12.0f * (count - i)));
    rings.push_back(std::move(ring));
  }
  return rings;
}

void BM_ContourMapBuild(benchmark::State& state) {
  Terrain terrain(1, 1);
  TerrainSizing sizing = Terrain::GetDefaultSizing();
  sizing.lotX = kLot;
  sizing.lotZ = kLot;
  sizing.cellSize = 6.0f;
  terrain.SetLotSize(sizing);
  const std::vector<std::unique_ptr<Contour>> rings = MakeRings(static_cast<int>(state.range(0)));
  std::vector<Object*> contours;
  for (const auto& ring : rings) contours.push_back(ring.get());
  const TerrainGridLayout layout = GetTerrainLayout(terrain);
  ScreenRect rect;
  BoxToGridRect(layout, BoundingBox(Point3(0, 0, 0), Point3(kLot, 0, kLot)), &rect, 1);

  ContourMapBuild report;
  for (auto _ : state) {
    std::vector<int16_t> deltas =
        BuildContourDeltas(contours, layout, rect, terrain.LotSize(), &report);
    benchmark::DoNotOptimize(deltas.data());
  }
  state.counters["contour_points"] = report.contourPoints;
  state.counters["refined_points"] = report.refinedPoints;
  state.counters["ring_points"] = report.ringPoints;
  state.counters["triangles"] = report.triangles;
}
// 47 rings give about 20,000 contour points.
BENCHMARK(BM_ContourMapBuild)->Arg(16)->Arg(47)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
