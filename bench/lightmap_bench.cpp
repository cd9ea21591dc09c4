// The walkthrough's light bake of the reference garden at dusk, as the
// walkthrough start makes it: the objects' effects started (the garden
// lights' lamps), then a lightmap manager at medium shadow quality lights
// the whole scene (its three passes: the ground's lightmap, the
// lightmapped meshes into the sheets, the plants' vertex colours, with the
// sun's shadow maps drawn on the headless device). Once with 1, 2 and all
// threads; each run drops the lightmaps of the one before.
//
// Prints seconds per bake and the speed-up over one thread. The mark is
// below 10 s on 2 cores (run it under `taskset -c 0,1`).
//
// Also the lighting of a batch of points alone: the ground's 512 x 512
// texels at four samples each, with 1, 2 and all threads.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "core/scene.h"
#include "referencegarden.h"
#include "render/environment/effect.h"
#include "render/environment/lighteffect.h"
#include "render/environment/lightbake.h"
#include "render/gldevice.h"

namespace {

constexpr double kTargetSeconds = 10.0;

ReferenceGarden& Garden() {
  static ReferenceGarden garden;
  return garden;
}

LightingSetup DuskSetup() {
  const ReferenceGarden::Lighting dusk = ReferenceGarden::Dusk();
  LightingSetup setup;
  setup.shadowQuality = 2;
  setup.sunDirection = dusk.sunDirection;
  setup.sunColour = dusk.sunColour;
  setup.ambientColour = dusk.ambientColour;
  return setup;
}

void BM_BakeReferenceGarden(benchmark::State& state) {
  ReferenceGarden& garden = Garden();
  if (!garden.Problem().isEmpty()) {
    state.SkipWithError(garden.Problem().toStdString().c_str());
    return;
  }
  static const bool started = (garden.CreateEffects(), true);
  (void)started;
  const int threads = static_cast<int>(state.range(0));
  int sheets = 0;
  int litTriangles = 0;
  int litPoints = 0;
  int localLights = 0;
  int usedThreads = 0;
  bool built = true;
  for (auto _ : state) {
    state.PauseTiming();
    garden.ClearLightmaps();
    state.ResumeTiming();
    LightmapManager manager(-1, 0);
    manager.SetLighting(DuskSetup());
    manager.SetThreadCount(threads);
    built = manager.Build(QStringLiteral("Calculating shadows and lighting...")) && built;
    sheets = manager.SheetCount();
    litTriangles = manager.LitTriangles();
    litPoints = manager.LitPoints();
    localLights = static_cast<int>(manager.AllLights().size()) - 1;
    usedThreads = manager.ThreadCount();
  }
  if (!built) state.SkipWithError("the bake was cancelled");
  state.counters["threads"] = usedThreads;
  state.counters["sheets"] = sheets;
  state.counters["lit_tris"] = litTriangles;
  state.counters["lit_points"] = litPoints;
  state.counters["local_lights"] = localLights;
  state.counters["plants"] = garden.PlantCount();
  state.counters["effects"] = garden.EffectCount();
  state.counters["target_s"] = kTargetSeconds;
}

// Prints seconds per iteration and, for each benchmark, the speed-up over
// its one-thread run (which runs first).
class SpeedUpReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      const auto found = run.counters.find("threads");
      const int threads = found != run.counters.end() ? static_cast<int>(found->second.value) : 0;
      const std::string family = run.run_name.function_name;
      if (threads == 1) oneThread_[family] = seconds;
      const auto one = oneThread_.find(family);
      if (one != oneThread_.end() && seconds > 0.0) {
        std::printf("%s: %.3f s on %d thread(s), speed-up %.2f\n", family.c_str(), seconds,
                    threads, one->second / seconds);
      } else {
        std::printf("%s: %.3f s on %d thread(s)\n", family.c_str(), seconds, threads);
      }
      std::fflush(stdout);
    }
  }

 private:
  std::map<std::string, double> oneThread_;
};

// A shadow edge across the lot for the points alone; lights are never
// blocked.
class LotShadow final : public LightShadowSource {
 public:
  float Shadow(const Point3& point, float, const LightEffect* light) override {
    if (light) return 0.0f;
    return point.x + 0.3f * point.z < 600.0f ? 1.0f : 0.0f;
  }
};

void BM_LightGroundPoints(benchmark::State& state) {
  static const std::vector<LitPoint> ground = [] {
    std::vector<LitPoint> points;
    const int side = 512;
    const float lot = ReferenceGarden::kLot;
    for (int j = 0; j < side; ++j) {
      for (int i = 0; i < side; ++i) {
        const float x = lot * static_cast<float>(i) / side;
        const float z = lot * static_cast<float>(j) / side;
        Point3 normal(0.05f * std::sin(x * 0.01f), 1.0f, 0.05f * std::cos(z * 0.013f));
        normal.Normalize();
        points.push_back(LitPoint{{x, 2.0f * std::sin(x * 0.004f), z}, normal, true, false});
      }
    }
    return points;
  }();
  LotShadow shadow;
  LightmapManager manager(-1, 0);
  manager.SetLighting(DuskSetup());
  manager.SetShadowSource(&shadow);
  manager.SetThreadCount(static_cast<int>(state.range(0)));
  std::vector<Color4> out(ground.size());
  for (auto _ : state) {
    manager.SampleLights(ground.data(), ground.size(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["threads"] = manager.ThreadCount();
}

}  // namespace

BENCHMARK(BM_BakeReferenceGarden)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->ArgName("threads")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK(BM_LightGroundPoints)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SpeedUpReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
