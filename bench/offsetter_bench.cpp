// The polyline offsetter on outlines of 10, 1,000 and 100,000 points. The
// outlines keep the same local shape at every size (points 1 unit apart,
// waves 20 points long and 3 high), so the time per point should stay about
// the same while collapses happen all along them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/offsetter.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A closed wavy ring, counter-clockwise in (x, z), so that a positive
// distance offsets it inwards.
std::vector<Point3> WavyRing(int n) {
  double radius = n / kTwoPi;
  int waves = std::max(1, n / 20);
  double amplitude = std::min(3.0, 0.3 * radius);
  std::vector<Point3> points(n);
  for (int k = 0; k < n; ++k) {
    double angle = kTwoPi * k / n;
    double r = radius + amplitude * std::sin(waves * angle);
    points[k] = {static_cast<float>(r * std::cos(angle)), 0.0f,
                 static_cast<float>(r * std::sin(angle))};
  }
  return points;
}

// An open wavy line along x.
std::vector<Point3> WavyLine(int n) {
  std::vector<Point3> points(n);
  for (int k = 0; k < n; ++k) {
    points[k] = {static_cast<float>(k), 0.0f,
                 static_cast<float>(3.0 * std::sin(kTwoPi * k / 20.0))};
  }
  return points;
}

void Offset(benchmark::State& state, const std::vector<Point3>& points, float distance,
            bool closed) {
  std::vector<Point3> out;
  for (auto _ : state) {
    PolylineOffsetter offsetter(32.0);
    offsetter.Compute(points, distance, closed, 1.0f);
    offsetter.GetPoints(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetComplexityN(static_cast<int64_t>(points.size()));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

// Inwards by 5 the crests of the waves (bent tighter than 5) collapse.
void BM_OffsetRingInwards(benchmark::State& state) {
  Offset(state, WavyRing(static_cast<int>(state.range(0))), 5.0f, true);
}

// Outwards by 5 the troughs collapse instead.
void BM_OffsetRingOutwards(benchmark::State& state) {
  Offset(state, WavyRing(static_cast<int>(state.range(0))), -5.0f, true);
}

// A small offset: no collapses, a single pass.
void BM_OffsetRingSmall(benchmark::State& state) {
  Offset(state, WavyRing(static_cast<int>(state.range(0))), 1.0f, true);
}

void BM_OffsetOpenLine(benchmark::State& state) {
  Offset(state, WavyLine(static_cast<int>(state.range(0))), 5.0f, false);
}

// Crowd removal and corner rounding after an inward offset, every fifth
// point flagged sharp.
void BM_PointsWithInfo(benchmark::State& state) {
  std::vector<Point3> points = WavyRing(static_cast<int>(state.range(0)));
  PolylineOffsetter offsetter(32.0);
  offsetter.Compute(points, 5.0f, true, 1.0f);
  std::vector<uint8_t> flags(points.size());
  for (size_t i = 0; i < flags.size(); ++i) flags[i] = i % 5 == 0 ? 1 : 0;
  std::vector<Point3> source;
  std::vector<Point3> offset;
  std::vector<uint8_t> sharp;
  std::vector<int32_t> removed;
  std::vector<int32_t> inserted;
  for (auto _ : state) {
    sharp = flags;
    offsetter.GetPointsWithInfo(source, offset, sharp, removed, inserted);
    benchmark::DoNotOptimize(offset.data());
  }
  state.SetComplexityN(static_cast<int64_t>(points.size()));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

#define OFFSETTER_SIZES Arg(10)->Arg(1000)->Arg(100000)->Complexity()

BENCHMARK(BM_OffsetRingInwards)->OFFSETTER_SIZES;
BENCHMARK(BM_OffsetRingOutwards)->OFFSETTER_SIZES;
BENCHMARK(BM_OffsetRingSmall)->OFFSETTER_SIZES;
BENCHMARK(BM_OffsetOpenLine)->OFFSETTER_SIZES;
BENCHMARK(BM_PointsWithInfo)->OFFSETTER_SIZES;

}  // namespace

BENCHMARK_MAIN();
