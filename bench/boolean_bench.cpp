// The plan boolean beside the reference clipper, on the same flattened
// outlines: union, difference and intersection of two overlapping outlines
// of 100 curved segments each (8,000 ring vertices apiece), and of 1,000
// pairs of random polygons (3 to 30 corners). The clipper gets the rings our
// engine clips, already converted to its integer coordinates (the
// conversion is not timed); our engine is timed from the curves, its
// flattening and the building of the result curves included.
//
// Two families grow from 100 to 100,000 ring vertices per operand:
// plan-like pairs (a wavy bed with a pond, crossed by a winding path, and
// round stepping stones; curved segments from 1,000 vertices up, corners
// below) and pairs of random stars (straight
// spikes of random length about two nearby centres, so that the
// crossings grow with the square of the size; their largest size runs only
// on request, see RegisterFamilies). For the large cases the clipper gets
// coordinates scaled to its fast range.
//
// Before the timings the program checks that both give the same areas
// (relative difference printed, 1e-6 expected); each family case is
// checked the first time it runs, and the peak of live heap memory during
// one operation is measured on both sides (every allocation of the program
// is counted). After the timings it prints the median of
// each side and the ratio of the medians (run with
// --benchmark_repetitions=5 --benchmark_report_aggregates_only=true).
#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/polygonboolean.h"

// Every allocation is counted, so that the peak of live heap memory during
// one operation can be read on either side.
namespace heapcount {
std::atomic<long long> live{0};
std::atomic<long long> peak{0};

void* Allocate(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  const long long now = live += static_cast<long long>(malloc_usable_size(p));
  long long seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return p;
}

void Release(void* p) {
  if (!p) return;
  live -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace heapcount

void* operator new(size_t size) { return heapcount::Allocate(size); }
void* operator new[](size_t size) { return heapcount::Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return heapcount::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return heapcount::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { heapcount::Release(p); }
void operator delete[](void* p) noexcept { heapcount::Release(p); }
void operator delete(void* p, size_t) noexcept { heapcount::Release(p); }
void operator delete[](void* p, size_t) noexcept { heapcount::Release(p); }

namespace {

constexpr double kScale = 1048576.0;
constexpr int kRandomPairs = 1000;
const char* const kOperationNames[] = {"union", "difference", "intersection"};

struct Pair {
  CurveList first;
  CurveList second;
  ClipperLib::Paths firstPaths;
  ClipperLib::Paths secondPaths;
  // The clipper's integer units per plan unit.
  double scale = kScale;
  // Ring vertices of the operands as our engine flattens them.
  size_t vertices = 0;
};

ClipperLib::Paths ToPaths(const CurveList& curves, double scale, size_t* vertices) {
  ClipperLib::Paths paths;
  for (const auto& curve : curves) {
    std::vector<Point2> ring;
    PolygonBoolean::FlattenRing(*curve, ring);
    ClipperLib::Path path;
    path.reserve(ring.size());
    if (vertices) *vertices += ring.size();
    for (const Point2& p : ring) {
      path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * scale)),
                        static_cast<ClipperLib::cInt>(std::llround(p.y * scale)));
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

// The scale keeps the clipper's coordinates below 2^29 (its fast range)
// and is at most kScale.
Pair MakePair(CurveList first, CurveList second) {
  Pair pair;
  pair.first = std::move(first);
  pair.second = std::move(second);
  double extent = 1.0;
  for (const CurveList* list : {&pair.first, &pair.second}) {
    for (const auto& curve : *list) {
      for (const CurvePoint& p : curve->points) {
        extent = std::max({extent, std::fabs(static_cast<double>(p.position.x)),
                           std::fabs(static_cast<double>(p.position.z))});
      }
    }
  }
  // Room for the curves' bulge past their points.
  extent *= 1.5;
  while (pair.scale > 1.0 && extent * pair.scale >= 536870912.0) pair.scale *= 0.5;
  pair.firstPaths = ToPaths(pair.first, pair.scale, &pair.vertices);
  pair.secondPaths = ToPaths(pair.second, pair.scale, &pair.vertices);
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

// A plan-like pair of about n ring vertices per operand. The first: a wavy
// bed (three quarters of the vertices) with a round pond in it. The
// second: a winding path band across the bed and n / 1000 round stepping
// stones scattered over it, some on the bed's edge.
Pair MakePlanPair(int n) {
  const float bed = 100.0f + 0.06f * static_cast<float>(n);
  // An outline of about `vertices` ring vertices: curved segments (80
  // vertices each) when that makes at least 4 of them, else corners.
  auto corners = [](double vertices, bool& curved) {
    const int segments = static_cast<int>(std::lround(vertices / 80.0));
    curved = segments >= 4;
    return curved ? segments : std::max(4, static_cast<int>(std::lround(vertices)));
  };
  auto round = [&](float cx, float cz, float radius, double vertices, float wave, float phase) {
    bool curved = false;
    const int count = corners(vertices, curved);
    std::vector<Point3> points;
    for (int i = 0; i < count; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
      const float r = radius * (1.0f + wave * std::sin(5.0f * a + phase));
      points.emplace_back(cx + r * std::cos(a), 0.0f, cz + r * std::sin(a));
    }
    return MakeCurve(points, curved);
  };
  CurveList first;
  first.push_back(round(0.0f, 0.0f, bed, 0.75 * n, 0.15f, 0.4f));
  first.push_back(round(0.2f * bed, -0.1f * bed, 0.25f * bed, 0.25 * n, 0.1f, 1.1f));

  CurveList second;
  const int stones = n / 1000;
  // The band's sides, each of half the band's vertices.
  bool curvedBand = false;
  const int side = corners(0.5 * (n - 320.0 * stones), curvedBand);
  const float width = 0.08f * bed;
  std::vector<Point3> band;
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < side; ++i) {
      const int step = k == 0 ? i : side - 1 - i;
      const float u = static_cast<float>(step) / static_cast<float>(side - 1);
      const float x = (-1.3f + 2.6f * u) * bed;
      const float z = 0.35f * bed * std::sin(3.0f * 3.14159265f * u);
      const float dz = 0.35f * bed * 3.0f * 3.14159265f / (2.6f * bed) *
                       std::cos(3.0f * 3.14159265f * u);
      const float norm = 1.0f / std::sqrt(1.0f + dz * dz);
      const float offset = k == 0 ? width : -width;
      band.emplace_back(x - dz * norm * offset, 0.0f, z + norm * offset);
    }
  }
  second.push_back(MakeCurve(band, curvedBand));
  // The stones keep off the band and off each other: the engine, like
  // the planner, takes an operand's outlines as not crossing each other.
  std::mt19937 random(static_cast<unsigned>(n));
  std::uniform_real_distribution<float> place(-1.2f * bed, 1.2f * bed);
  const float stone = 0.02f * bed;
  std::vector<Point3> placed;
  while (static_cast<int>(placed.size()) < stones) {
    const float x = place(random);
    const float z = place(random);
    const float u = (x / bed + 1.3f) / 2.6f;
    const float middle = 0.35f * bed * std::sin(3.0f * 3.14159265f * u);
    if (std::fabs(z - middle) < 1.7f * width + 2.0f * stone) continue;
    bool clear = true;
    for (const Point3& q : placed) {
      if (std::hypot(q.x - x, q.z - z) < 2.5f * stone) clear = false;
    }
    if (!clear) continue;
    placed.emplace_back(x, 0.0f, z);
    second.push_back(round(x, z, stone, 320.0, 0.0f, 0.0f));
  }
  return MakePair(std::move(first), std::move(second));
}

// A pair of random stars of n spikes each: corners at even angles with
// radii between 0.3 and 1 of the star's radius, the second star's centre
// a quarter radius off the first's.
Pair MakeStarPair(int n) {
  const float radius = std::max(100.0f, 0.5f * static_cast<float>(n));
  std::mt19937 random(static_cast<unsigned>(n) * 7u + 1u);
  std::uniform_real_distribution<float> length(0.3f * radius, radius);
  auto star = [&](float cx, float cz) {
    std::vector<Point3> points;
    for (int i = 0; i < n; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
      const float r = length(random);
      points.emplace_back(cx + r * std::cos(a), 0.0f, cz + r * std::sin(a));
    }
    CurveList list;
    list.push_back(MakeCurve(points, false));
    return list;
  };
  CurveList first = star(0.0f, 0.0f);
  CurveList second = star(0.25f * radius, 0.15f * radius);
  return MakePair(std::move(first), std::move(second));
}

enum Family { kPlan = 0, kStars = 1 };
const char* const kFamilyNames[] = {"Plan", "Stars"};

const Pair& FamilyPair(int family, int n) {
  static std::map<std::pair<int, int>, std::unique_ptr<Pair>> pairs;
  std::unique_ptr<Pair>& pair = pairs[{family, n}];
  if (!pair) pair = std::make_unique<Pair>(family == kPlan ? MakePlanPair(n) : MakeStarPair(n));
  return *pair;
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
  return area / (pair.scale * pair.scale);
}

// The peak of live heap memory above the start while f runs, in bytes.
template <typename F>
long long PeakHeap(F&& f) {
  const long long start = heapcount::live.load();
  heapcount::peak = start;
  f();
  return heapcount::peak.load() - start;
}

// What the first run of a family case found: both areas and the peak
// heap of one operation on each side.
struct CaseCheck {
  size_t vertices = 0;
  double ours = 0.0;
  double theirs = 0.0;
  long long oursPeak = -1;
  long long theirsPeak = -1;
};
std::map<std::string, CaseCheck> checks;

std::string CaseName(int family, int n, int operation) {
  return std::string(kFamilyNames[family]) + "/" + std::to_string(n) + "/" +
         kOperationNames[operation];
}

void CheckCase(int family, int n, int operation) {
  const std::string name = CaseName(family, n, operation);
  if (checks.count(name)) return;
  const Pair& pair = FamilyPair(family, n);
  CaseCheck check;
  check.vertices = pair.vertices;
  check.oursPeak = PeakHeap([&] { check.ours = OurArea(pair, operation); });
  check.theirsPeak = PeakHeap([&] { check.theirs = ClipperArea(pair, operation); });
  checks[name] = check;
}

void BM_OursFamily(benchmark::State& state) {
  const int family = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const int operation = static_cast<int>(state.range(2));
  CheckCase(family, n, operation);
  const Pair& pair = FamilyPair(family, n);
  for (auto _ : state) benchmark::DoNotOptimize(OurArea(pair, operation));
}

void BM_ClipperFamily(benchmark::State& state) {
  const int family = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const int operation = static_cast<int>(state.range(2));
  CheckCase(family, n, operation);
  const Pair& pair = FamilyPair(family, n);
  for (auto _ : state) benchmark::DoNotOptimize(ClipperArea(pair, operation));
}

// Family, ring vertices per operand, operation; each case's two sides run
// one after the other, so that both see the same load. The stars'
// crossings grow with the square of the size: at 100,000 vertices there
// are some 60 million, more memory than a workstation has for either side,
// so that size runs only when HORTANE_BENCH_HUGE_STARS is set.
void RegisterFamilies() {
  const bool hugeStars = std::getenv("HORTANE_BENCH_HUGE_STARS") != nullptr;
  for (int family : {kPlan, kStars}) {
    for (int n : {100, 1000, 10000, 100000}) {
      if (family == kStars && n == 100000 && !hugeStars) continue;
      for (int operation = 0; operation < 3; ++operation) {
        for (auto* side : {&BM_OursFamily, &BM_ClipperFamily}) {
          const char* name = side == &BM_OursFamily ? "BM_OursFamily" : "BM_ClipperFamily";
          benchmark::RegisterBenchmark(name, side)
              ->Args({family, n, operation})
              ->ArgNames({"family", "n", "op"})
              ->Unit(benchmark::kMillisecond);
        }
      }
    }
  }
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
    // Single runs, or the medians of repeated ones (in milliseconds).
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const double ms = run.GetAdjustedRealTime() *
                        (run.time_unit == benchmark::kMillisecond   ? 1.0
                         : run.time_unit == benchmark::kMicrosecond ? 1e-3
                         : run.time_unit == benchmark::kSecond      ? 1e3
                                                                    : 1e-6);
      times[run.run_name.str()] = ms;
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
    std::printf("\nfamily  vertices/operand op            ours ms  clipper ms   ratio"
                "   area rel.diff   ours peak MB  clipper peak MB  peak ratio\n");
    for (int family : {kPlan, kStars}) {
      for (int n : {100, 1000, 10000, 100000}) {
        for (int operation = 0; operation < 3; ++operation) {
          const std::string args = "/family:" + std::to_string(family) +
                                   "/n:" + std::to_string(n) +
                                   "/op:" + std::to_string(operation);
          const auto ours = times.find("BM_OursFamily" + args);
          const auto theirs = times.find("BM_ClipperFamily" + args);
          const auto check = checks.find(CaseName(family, n, operation));
          if (ours == times.end() || theirs == times.end() || check == checks.end()) continue;
          const CaseCheck& c = check->second;
          const double difference =
              c.ours < 0.0 ? -1.0 : std::fabs(c.ours - c.theirs) / std::max(c.theirs, 1e-12);
          std::printf("%-7s %6d (%7zu)  %-12s %9.3f %10.3f %8.3f %12.2e", kFamilyNames[family],
                      n, c.vertices / 2, kOperationNames[operation], ours->second,
                      theirs->second, ours->second / theirs->second, difference);
          if (c.oursPeak >= 0) {
            std::printf("   %12.2f %16.2f %11.2f", static_cast<double>(c.oursPeak) / 1048576.0,
                        static_cast<double>(c.theirsPeak) / 1048576.0,
                        static_cast<double>(c.oursPeak) /
                            std::max(1.0, static_cast<double>(c.theirsPeak)));
          }
          std::printf("%s\n", c.ours < 0.0 ? "   (ours failed)" : "");
        }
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
  RegisterFamilies();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
