// The plan boolean beside the reference clipper, on the same flattened
// outlines: union, difference and intersection of two overlapping outlines
// of 100 curved segments each (8,000 ring vertices apiece), and of 1,000
// pairs of random polygons (3 to 30 corners). The clipper gets the rings our
// engine clips, already converted to its integer coordinates (the
// conversion is not timed); our engine is timed from the curves, its
// flattening and the building of the result curves included.
//
// Before the timings the program checks that both give the same areas
// (relative difference printed, 1e-6 expected); after them it prints the
// ratio of our time to the clipper's for each case.
#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/polygonboolean.h"

namespace {

constexpr double kScale = 1048576.0;
constexpr int kRandomPairs = 1000;
const char* const kOperationNames[] = {"union", "difference", "intersection"};

struct Pair {
  CurveList first;
  CurveList second;
  ClipperLib::Paths firstPaths;
  ClipperLib::Paths secondPaths;
};

ClipperLib::Paths ToPaths(const CurveList& curves) {
  ClipperLib::Paths paths;
  for (const auto& curve : curves) {
    std::vector<Point2> ring;
    PolygonBoolean::FlattenRing(*curve, ring);
    ClipperLib::Path path;
    path.reserve(ring.size());
    for (const Point2& p : ring) {
      path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * kScale)),
                        static_cast<ClipperLib::cInt>(std::llround(p.y * kScale)));
    }
    paths.push_back(std::move(path));
  }
  return paths;
}

std::unique_ptr<Curve> MakeCurve(const std::vector<Point3>& points, bool curved) {
  auto curve = std::make_unique<Curve>();
  std::vector<int32_t> kinds(points.size(), curved ? kPointSpline : kPointLine);
  curve->SetFromPositions(points, &kinds, true, kFacingUp);
  return curve;
}

Pair MakePair(CurveList first, CurveList second) {
  Pair pair;
  pair.first = std::move(first);
  pair.second = std::move(second);
  pair.firstPaths = ToPaths(pair.first);
  pair.secondPaths = ToPaths(pair.second);
  return pair;
}

// Two wavy round outlines of 100 curved segments, overlapping by half.
const Pair& CurvePair() {
  static const Pair pair = [] {
    auto outline = [](float cx, float phase) {
      std::vector<Point3> points;
      for (int i = 0; i < 100; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 100.0f;
        const float r = 100.0f + 6.0f * std::sin(7.0f * a + phase);
        points.emplace_back(cx + r * std::cos(a), 0.0f, r * std::sin(a));
      }
      CurveList list;
      list.push_back(MakeCurve(points, true));
      return list;
    };
    return MakePair(outline(0.0f, 0.0f), outline(90.0f, 1.3f));
  }();
  return pair;
}

// 1,000 pairs of random star-shaped polygons overlapping each other.
const std::vector<Pair>& RandomPairs() {
  static const std::vector<Pair> pairs = [] {
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> offset(-15.0f, 15.0f);
    std::uniform_int_distribution<int> corners(3, 30);
    auto star = [&](float cx, float cz) {
      std::uniform_real_distribution<float> radius(6.0f, 20.0f);
      const int count = corners(random);
      std::vector<Point3> points;
      for (int i = 0; i < count; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        const float r = radius(random);
        points.emplace_back(cx + r * std::cos(a), 0.0f, cz + r * std::sin(a));
      }
      CurveList list;
      list.push_back(MakeCurve(points, false));
      return list;
    };
    std::vector<Pair> out;
    for (int i = 0; i < kRandomPairs; ++i) {
      CurveList first = star(0.0f, 0.0f);
      out.push_back(MakePair(std::move(first), star(offset(random), offset(random))));
    }
    return out;
  }();
  return pairs;
}

double OurArea(const Pair& pair, int operation) {
  std::vector<CurveGroup> groups;
  PolygonBoolean engine;
  if (!engine.Run(groups, pair.first, pair.second, operation, kIdentityMatrix, kIdentityMatrix)) {
    return -1.0;
  }
  double area = 0.0;
  for (const CurveGroup& group : groups) area += CurveGroupArea(group);
  return area;
}

double ClipperArea(const Pair& pair, int operation) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(pair.firstPaths, ClipperLib::ptSubject, true);
  clipper.AddPaths(pair.secondPaths, ClipperLib::ptClip, true);
  static const ClipperLib::ClipType kTypes[] = {ClipperLib::ctUnion, ClipperLib::ctDifference,
                                                ClipperLib::ctIntersection};
  ClipperLib::Paths solution;
  clipper.Execute(kTypes[operation], solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  double area = 0.0;
  for (const ClipperLib::Path& path : solution) area += ClipperLib::Area(path);
  return area / (kScale * kScale);
}

void BM_OursCurves(benchmark::State& state) {
  const Pair& pair = CurvePair();
  const int operation = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(OurArea(pair, operation));
}

void BM_ClipperCurves(benchmark::State& state) {
  const Pair& pair = CurvePair();
  const int operation = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ClipperArea(pair, operation));
}

void BM_OursRandom(benchmark::State& state) {
  const std::vector<Pair>& pairs = RandomPairs();
  const int operation = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (const Pair& pair : pairs) benchmark::DoNotOptimize(OurArea(pair, operation));
  }
}

void BM_ClipperRandom(benchmark::State& state) {
  const std::vector<Pair>& pairs = RandomPairs();
  const int operation = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (const Pair& pair : pairs) benchmark::DoNotOptimize(ClipperArea(pair, operation));
  }
}

BENCHMARK(BM_OursCurves)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClipperCurves)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursRandom)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperRandom)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void CheckAreas() {
  for (int operation = 0; operation < 3; ++operation) {
    const double ours = OurArea(CurvePair(), operation);
    const double theirs = ClipperArea(CurvePair(), operation);
    std::printf("curves %-12s area ours %.6f clipper %.6f relative difference %.2e\n",
                kOperationNames[operation], ours, theirs, std::fabs(ours - theirs) / theirs);
    double oursTotal = 0.0;
    double theirsTotal = 0.0;
    int failed = 0;
    for (const Pair& pair : RandomPairs()) {
      const double a = OurArea(pair, operation);
      if (a < 0.0) {
        ++failed;
        continue;
      }
      oursTotal += a;
      theirsTotal += ClipperArea(pair, operation);
    }
    std::printf("random %-12s area ours %.6f clipper %.6f relative difference %.2e (%d failed)\n",
                kOperationNames[operation], oursTotal, theirsTotal,
                std::fabs(oursTotal - theirsTotal) / theirsTotal, failed);
  }
}

// Keeps the console output and remembers each run's real time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // Single runs, or the means of repeated ones.
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") continue;
      times[run.run_name.str()] = run.GetAdjustedRealTime();
    }
  }
  void PrintRatios() const {
    std::printf("\nours / clipper (real time):\n");
    for (const char* set : {"Curves", "Random"}) {
      for (int operation = 0; operation < 3; ++operation) {
        const std::string suffix = "/" + std::to_string(operation);
        const auto ours = times.find(std::string("BM_Ours") + set + suffix);
        const auto theirs = times.find(std::string("BM_Clipper") + set + suffix);
        if (ours == times.end() || theirs == times.end()) continue;
        std::printf("  %-7s %-12s %.3f\n", set, kOperationNames[operation],
                    ours->second / theirs->second);
      }
    }
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CheckAreas();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
