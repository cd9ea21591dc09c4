// Rebuilding a house: the whole shell generator (footprint cleaning, walls,
// corner trims, floor, the straight-skeleton hip roof with overhang, soffit
// and fascia, and the meshes made from the four builders) on the null
// device, as a house does on every change of its outline or sizes.
//
// The footprints are combs: a 240-inch deep block with square teeth of 120
// inches along one side, 4 + 4 x teeth corners, every edge sloped at 35
// degrees with a 12-inch overhang. The aim is a 12-corner house below 20 ms;
// the 4, 16 and 64-corner runs show how the time grows with the outline
// (the fitted complexity is printed after the runs).
//
// Counters per run: corners, triangles of the built model.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "benchfolder.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "render/buildingmodel.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"

namespace {

// A comb of `teeth` teeth, facing up.
void MakeComb(Shape& shape, int teeth) {
  constexpr float kTooth = 120.0f;
  constexpr float kDepth = 240.0f;
  const float width = kTooth * static_cast<float>(2 * teeth + 1);
  std::vector<Point3> points;
  points.emplace_back(0.0f, 0.0f, 0.0f);
  points.emplace_back(0.0f, 0.0f, kDepth);
  for (int t = 0; t < teeth; ++t) {
    const float x = kTooth * static_cast<float>(2 * t + 1);
    points.emplace_back(x, 0.0f, kDepth);
    points.emplace_back(x, 0.0f, kDepth + kTooth);
    points.emplace_back(x + kTooth, 0.0f, kDepth + kTooth);
    points.emplace_back(x + kTooth, 0.0f, kDepth);
  }
  points.emplace_back(width, 0.0f, kDepth);
  points.emplace_back(width, 0.0f, 0.0f);
  shape.curves.clear();
  shape.segmentData = true;
  auto curve = std::make_unique<Curve>();
  for (const Point3& p : points) curve->points.emplace_back(p, p, p, kPointLine);
  curve->closed = true;
  curve->RenumberFrom(1000);
  shape.curves.push_back(std::move(curve));
}

void BM_RebuildHouse(benchmark::State& state) {
  BenchProgramFolder folder;
  NullDevice device;
  Device* previous = SetDevice(&device);
  const int corners = static_cast<int>(state.range(0));
  Shape outline;
  MakeComb(outline, (corners - 4) / 4);
  Model model(QStringLiteral("Building1"));
  model.MakeEmpty();
  bool built = true;
  for (auto _ : state) {
    built = BuildBuildingModel(nullptr, model, outline, 35.0f, nullptr, nullptr, 0xFFFFD2A6u,
                               120.0f, 0.0f, 12.0f, 4.0f, 4.0f, 0.0f) &&
            built;
  }
  if (!built) state.SkipWithError("the house could not be built");
  state.SetComplexityN(corners);
  state.counters["corners"] = corners;
  state.counters["triangles"] = model.TriangleCount();
  model.SetRootPart(new Part(QString(), &model));
  SetDevice(previous);
}

}  // namespace

BENCHMARK(BM_RebuildHouse)
    ->Arg(4)
    ->Arg(12)
    ->Arg(16)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
