// The straight skeleton beside the reference library's interior straight
// skeleton (exact predicates, inexact constructions) on the same outlines:
// regular polygons, stars and combs of about 10, 100, 1,000 and 5,000
// edges, every edge at 45 degrees (the reference computes the unweighted
// skeleton, which is the roof of equal slopes).
//
// Both faces are compared: face counts and the face areas, sorted, must
// agree. Up to 1,000 edges they are built once before timing; at 5,000
// edges the faces of the reference's one timed run are compared after it.
// After the runs a table prints each time, the ratio reference / ours and
// how each grows with n (the exponent k in t ~ n^k between neighbouring
// sizes). Times are medians: of the repetitions under
// --benchmark_repetitions (the "median" aggregate when only aggregates
// are reported), and both sides of a ratio come from the same run.
//
// The reference takes seconds on the regular polygon and tens of seconds
// on the star of 1,000 edges; at 5,000 edges it runs once, and the star of
// 5,000 (minutes) only with --reference-star-5000. Under a
// --benchmark_filter only the cases it selects are compared.
//
// --dump FILE writes, without timing anything, the skeleton and the faces
// of about 1,200 outlines (random stars of equal and mixed slopes,
// staircases, combs, gables, the outlines above up to 1,000 edges) as
// text, so that two builds of the skeleton can be compared line by line.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/create_straight_skeleton_2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "geometry/straightskeleton.h"
#include "../tests/support/randomoutlines.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Polygon = CGAL::Polygon_2<Kernel>;

constexpr double kPi = 3.141592653589793;
constexpr double kSlope = kPi / 4.0;

enum Shape { kRegular, kStar, kComb };
const char* const kShapeNames[] = {"regular", "star", "comb"};
const int kSizes[] = {10, 100, 1000, 5000};

// Outlines run clockwise in (x, z), as the skeleton expects.
std::vector<SkeletonPoint> MakeOutline(Shape shape, int n) {
  std::vector<SkeletonPoint> points;
  if (shape == kRegular || shape == kStar) {
    double radius = 100.0;
    for (int i = 0; i < n; ++i) {
      double a = -2.0 * kPi * i / n;
      double r = (shape == kStar && i % 2 == 1) ? radius * 0.6 : radius;
      points.push_back({r * std::cos(a), 0.0, r * std::sin(a), kSlope});
    }
  } else {
    // Teeth 2 wide and 10 high, 2 apart, on a back 6 deep: four edges a
    // tooth, plus the back.
    int teeth = std::max(2, n / 4);
    points.push_back({0.0, 0.0, 0.0, kSlope});
    for (int t = 0; t < teeth; ++t) {
      double x = 4.0 * t;
      if (t > 0) points.push_back({x, 0.0, 6.0, kSlope});
      points.push_back({x, 0.0, 16.0, kSlope});
      points.push_back({x + 2.0, 0.0, 16.0, kSlope});
      if (t + 1 < teeth) points.push_back({x + 2.0, 0.0, 6.0, kSlope});
    }
    points.push_back({4.0 * teeth - 2.0, 0.0, 0.0, kSlope});
  }
  return points;
}

double RingArea(const std::vector<std::pair<double, double>>& ring) {
  double area = 0.0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const auto& a = ring[i];
    const auto& b = ring[(i + 1) % ring.size()];
    area += a.first * b.second - b.first * a.second;
  }
  return std::fabs(area) / 2.0;
}

// Our faces' plan areas, or an empty list on failure.
std::vector<double> OurFaceAreas(const std::vector<SkeletonPoint>& outline) {
  CStraightSkeleton skeleton;
  skeleton.Compute(outline);
  std::vector<SkeletonArc> arcs = skeleton.BuildFaces(outline);
  std::vector<double> areas;
  if (arcs.empty()) return areas;
  std::vector<Point3d> corners;
  for (size_t i = 0; i < outline.size(); ++i) {
    if (!skeleton.ReadFace(arcs, outline, static_cast<int>(i), corners)) return {};
    std::vector<std::pair<double, double>> ring;
    for (const Point3d& p : corners) ring.push_back({p.x, p.z});
    areas.push_back(RingArea(ring));
  }
  return areas;
}

Polygon ReferencePolygon(const std::vector<SkeletonPoint>& outline) {
  Polygon polygon;
  // The reference wants its outline counter-clockwise.
  for (auto it = outline.rbegin(); it != outline.rend(); ++it) {
    polygon.push_back(Kernel::Point_2(it->x, it->z));
  }
  return polygon;
}

template <class SkeletonPointer>
std::vector<double> ReferenceFaceAreas(const SkeletonPointer& skeleton) {
  std::vector<double> areas;
  if (!skeleton) return areas;
  for (auto f = skeleton->faces_begin(); f != skeleton->faces_end(); ++f) {
    std::vector<std::pair<double, double>> ring;
    auto h = f->halfedge();
    auto start = h;
    do {
      ring.push_back({h->vertex()->point().x(), h->vertex()->point().y()});
      h = h->next();
    } while (h != start);
    areas.push_back(RingArea(ring));
  }
  return areas;
}

struct Check {
  size_t ourFaces = 0;
  size_t referenceFaces = 0;
  double worstArea = 0.0;  // largest difference of sorted face areas, relative
  bool ok = false;
};
std::map<std::string, Check> checks;

std::string CaseName(Shape shape, int n) { return std::string(kShapeNames[shape]) + "/" + std::to_string(n); }

// Compares our faces with the reference's face areas.
void CompareFaces(Shape shape, int n, std::vector<double> reference) {
  std::vector<SkeletonPoint> outline = MakeOutline(shape, n);
  std::vector<double> ours = OurFaceAreas(outline);
  Check check;
  check.ourFaces = ours.size();
  check.referenceFaces = reference.size();
  std::sort(ours.begin(), ours.end());
  std::sort(reference.begin(), reference.end());
  double total = 0.0;
  for (double a : reference) total += a;
  if (ours.size() == reference.size() && !ours.empty()) {
    for (size_t i = 0; i < ours.size(); ++i) {
      check.worstArea = std::max(check.worstArea, std::fabs(ours[i] - reference[i]) / total);
    }
    check.ok = check.worstArea < 1e-9;
  }
  checks[CaseName(shape, n)] = check;
}

void CompareFaces(Shape shape, int n) {
  Polygon polygon = ReferencePolygon(MakeOutline(shape, n));
  CompareFaces(shape, n, ReferenceFaceAreas(CGAL::create_interior_straight_skeleton_2(polygon)));
}

void BM_Ours(benchmark::State& state) {
  Shape shape = static_cast<Shape>(state.range(0));
  std::vector<SkeletonPoint> outline = MakeOutline(shape, static_cast<int>(state.range(1)));
  for (auto _ : state) {
    CStraightSkeleton skeleton;
    skeleton.Compute(outline);
    std::vector<SkeletonArc> arcs = skeleton.BuildFaces(outline);
    benchmark::DoNotOptimize(arcs.data());
    if (arcs.empty()) state.SkipWithError("no faces");
  }
  state.SetLabel(std::to_string(outline.size()) + " edges");
}

void BM_Reference(benchmark::State& state) {
  Shape shape = static_cast<Shape>(state.range(0));
  std::vector<SkeletonPoint> outline = MakeOutline(shape, static_cast<int>(state.range(1)));
  Polygon polygon = ReferencePolygon(outline);
  decltype(CGAL::create_interior_straight_skeleton_2(polygon)) last;
  for (auto _ : state) {
    auto skeleton = CGAL::create_interior_straight_skeleton_2(polygon);
    benchmark::DoNotOptimize(skeleton.get());
    if (!skeleton) state.SkipWithError("no skeleton");
    last = std::move(skeleton);
  }
  // The sizes not compared before the runs (the reference's single runs)
  // are compared on the skeleton of the timed run, outside the timing.
  std::string name = CaseName(shape, static_cast<int>(state.range(1)));
  if (last && checks.find(name) == checks.end()) {
    CompareFaces(shape, static_cast<int>(state.range(1)), ReferenceFaceAreas(last));
  }
  state.SetLabel(std::to_string(outline.size()) + " edges");
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int shape = 0; shape < 3; ++shape) {
    for (int n : kSizes) b->Args({shape, n});
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Ours)->Apply(Sizes);
BENCHMARK(BM_Reference)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int shape = 0; shape < 3; ++shape) {
        for (int n : kSizes) {
          if (n < 5000) b->Args({shape, n});
        }
      }
      b->Unit(benchmark::kMillisecond);
    });
BENCHMARK(BM_Reference)
    ->Apply([](benchmark::internal::Benchmark* b) {
      b->Args({kRegular, 5000});
      b->Args({kComb, 5000});
      b->Iterations(1)->Unit(benchmark::kMillisecond);
    });

// --- Dump ----------------------------------------------------------------------

void DumpOne(std::FILE* out, int id, const std::vector<SkeletonPoint>& outline) {
  CStraightSkeleton skeleton;
  skeleton.Compute(outline);
  std::vector<SkeletonArc> arcs = skeleton.BuildFaces(outline);
  std::fprintf(out, "outline %d edges %zu failure %d vertices %zu arcs %zu\n", id, outline.size(),
               static_cast<int>(skeleton.Failure()), skeleton.Vertices().size(), arcs.size());
  for (const SkeletonVertex& v : skeleton.Vertices()) {
    std::fprintf(out, "v %.17g %.17g %.17g\n", v.position.x, v.position.y, v.position.z);
  }
  for (const SkeletonArc& a : arcs) std::fprintf(out, "a %d %d\n", a.lower, a.higher);
  std::vector<Point3d> corners;
  for (size_t i = 0; i < outline.size() && !arcs.empty(); ++i) {
    bool ok = skeleton.ReadFace(arcs, outline, static_cast<int>(i), corners);
    std::fprintf(out, "f %zu %d", i, ok ? static_cast<int>(corners.size()) : -1);
    for (const Point3d& p : corners) std::fprintf(out, " %.17g %.17g %.17g", p.x, p.y, p.z);
    std::fprintf(out, "\n");
  }
}

int Dump(const char* path) {
  std::FILE* out = std::fopen(path, "w");
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  std::mt19937 rng(20261217);
  int id = 0;
  for (int round = 0; round < 400; ++round) DumpOne(out, id++, randomoutlines::Star(rng, 3 + round % 40, round % 2 == 1));
  for (int round = 0; round < 250; ++round) DumpOne(out, id++, randomoutlines::Staircase(rng, 1 + round % 12, round % 5 == 4));
  for (int round = 0; round < 450; ++round) {
    int kind = round % 3;
    DumpOne(out, id++, randomoutlines::Comb(rng, 2 + round % 15, kind == 1, kind != 2));
  }
  for (int shape = 0; shape < 3; ++shape) {
    for (int n = 4; n <= 1000; n = n < 40 ? n + 1 : n * 5 / 4) {
      DumpOne(out, id++, MakeOutline(static_cast<Shape>(shape), n));
    }
  }
  std::fclose(out);
  std::printf("%d outlines written to %s\n", id, path);
  return 0;
}

// Collects the times of every case for the table at the end: the real
// time of each repetition, and the median aggregate where the library
// reports one (it is all there is under --benchmark_report_aggregates_only).
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      std::string name = run.run_name.str();
      size_t suffix = name.find("/iterations:");
      if (suffix != std::string::npos) name.erase(suffix);
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians[name] = run.GetAdjustedRealTime();
      } else if (run.iterations > 0) {
        samples[name].push_back(run.GetAdjustedRealTime());
      }
    }
  }
  // The median time of a case, or 0 when it did not run.
  double Median(const std::string& name) const {
    auto aggregate = medians.find(name);
    if (aggregate != medians.end()) return aggregate->second;
    auto found = samples.find(name);
    if (found == samples.end() || found->second.empty()) return 0.0;
    std::vector<double> times = found->second;
    std::sort(times.begin(), times.end());
    size_t half = times.size() / 2;
    return times.size() % 2 == 1 ? times[half] : (times[half - 1] + times[half]) / 2.0;
  }

 private:
  std::map<std::string, double> medians;
  std::map<std::string, std::vector<double>> samples;
};

double Exponent(double t1, double t2, int n1, int n2) {
  return std::log(t2 / t1) / std::log(static_cast<double>(n2) / n1);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--dump") return Dump(argv[i + 1]);
  }
  bool star5000 = false;
  std::string filter;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--benchmark_filter=", 0) == 0) filter = arg.substr(19);
  }
  // The cases the filter selects (every case without one, or with a
  // negative one).
  auto selected = [&](int shape, int n) {
    if (filter.empty() || filter[0] == '-') return true;
    std::regex re(filter);
    std::string args = std::to_string(shape) + "/" + std::to_string(n);
    return std::regex_search("BM_Ours/" + args, re) || std::regex_search("BM_Reference/" + args, re);
  };
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--reference-star-5000") {
      star5000 = true;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  }
  if (star5000) {
    benchmark::RegisterBenchmark("BM_Reference", BM_Reference)
        ->Args({kStar, 5000})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  for (int shape = 0; shape < 3; ++shape) {
    for (int n : kSizes) {
      if (n <= 1000 && selected(shape, n)) CompareFaces(static_cast<Shape>(shape), n);
    }
  }
  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nMedian real times; ref/ours is the ratio of the medians.\n");
  std::printf("%-14s %8s %6s %12s %12s %9s %7s %7s  %s\n", "case", "faces", "ref", "ours ms",
              "ref ms", "ref/ours", "k ours", "k ref", "faces agree");
  for (int shape = 0; shape < 3; ++shape) {
    double lastOurs = 0, lastRef = 0;
    int lastN = 0;
    for (int n : kSizes) {
      std::string name = CaseName(static_cast<Shape>(shape), n);
      std::string args = std::to_string(shape) + "/" + std::to_string(n);
      auto found = checks.find(name);
      Check check = found == checks.end() ? Check{} : found->second;
      std::string agree = found == checks.end() ? "not compared" : check.ok ? "yes" : "NO";
      double o = reporter.Median("BM_Ours/" + args);
      double r = reporter.Median("BM_Reference/" + args);
      char kOurs[16] = "-", kRef[16] = "-";
      if (lastN > 0 && o > 0 && lastOurs > 0) std::snprintf(kOurs, sizeof kOurs, "%.2f", Exponent(lastOurs, o, lastN, n));
      if (lastN > 0 && r > 0 && lastRef > 0) std::snprintf(kRef, sizeof kRef, "%.2f", Exponent(lastRef, r, lastN, n));
      std::printf("%-14s %8zu %6zu %12.6f %12.6f %9.2f %7s %7s  %s (area %.1e)\n", name.c_str(),
                  check.ourFaces, check.referenceFaces, o, r, o > 0 ? r / o : 0.0, kOurs, kRef,
                  agree.c_str(), check.worstArea);
      lastOurs = o;
      lastRef = r;
      lastN = n;
    }
  }
  benchmark::Shutdown();
  return 0;
}
