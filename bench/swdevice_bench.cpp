// The software device against the OpenGL device, side by side in one run:
// the reference scenes of the reference garden (the ground with 200 plants;
// the house and the deck on the ground) drawn as 3-D view frames at
// 1280 x 720. The software device draws with 1, 2, 4 and 8 threads (and
// with every core of the run when that is another count); the OpenGL
// device draws on the headless context, which on a machine without a
// graphics card is Mesa's llvmpipe. Both read every frame back, so the time
// of either includes all of its rasterisation.
//
// llvmpipe takes its thread count from LP_NUM_THREADS when its context is
// made: unless the environment sets it, it is set here to the cores this
// process may run on (its CPU affinity: run under `taskset -c 2-7` for six),
// the same count the software device's own row uses.
//
// Printed after the rows: each scene's frame times, the ratio software /
// OpenGL (with both on every core; at most 1 is the mark) and the speed-up
// of 2, 4 and 8 threads over 1, and how far the two devices' pictures lie
// apart (mean channel difference), which shows both drew the scene.

#include <benchmark/benchmark.h>
#include <sched.h>

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "referencegarden.h"
#include "render/gldevice.h"
#include "render/swdevice.h"
#include "render/swrasterizer.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 12;
constexpr int kWarmUpFrames = 2;
// range(1) of the OpenGL rows.
constexpr int kOpenGl = 0;

using Contents = ReferenceGarden::Contents;

const char* SceneName(Contents contents) {
  return contents == Contents::kHouseAndDeck ? "house and deck" : "terrain and 200 plants";
}

// The cores this process may run on.
int AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
  return 1;
}

// One garden at a time: the services, the creators and the current device
// are the process's, so the previous garden goes before the next is built.
struct GardenSlot {
  std::unique_ptr<ReferenceGarden> garden;
  Contents contents = Contents::kWhole;
  bool software = false;
};

GardenSlot& Slot() {
  static GardenSlot slot;
  return slot;
}

ReferenceGarden& GardenFor(Contents contents, bool software) {
  GardenSlot& slot = Slot();
  if (!slot.garden || slot.contents != contents || slot.software != software) {
    slot.garden.reset();
    ReferenceGarden::Options options;
    options.contents = contents;
    if (software) {
      options.makeDevice = []() -> std::unique_ptr<Device> {
        auto device = std::make_unique<SwDevice>();
        if (!device->Init(nullptr, nullptr)) return nullptr;
        device->SetBackBufferSize(kWidth, kHeight);
        return device;
      };
    }
    slot.garden = std::make_unique<ReferenceGarden>(options);
    slot.contents = contents;
    slot.software = software;
  }
  return *slot.garden;
}

// What the rows measured, for the summary.
struct Measured {
  double frameMs = 0.0;
  QImage picture;
};
std::map<std::pair<int, int>, Measured>& Results() {
  static std::map<std::pair<int, int>, Measured> results;
  return results;
}

QImage ReadBack(Device& device) {
  if (auto* software = dynamic_cast<SwDevice*>(&device)) return software->ReadBackBuffer();
  if (auto* hardware = dynamic_cast<HwDevice*>(&device)) return hardware->ReadBackBuffer();
  return {};
}

// The scene on the software device with the threads given, or (kOpenGl) on
// the OpenGL device.
void BM_ReferenceScene(benchmark::State& state, Contents contents, int threads) {
  const bool software = threads != kOpenGl;
  ReferenceGarden& garden = GardenFor(contents, software);
  if (!garden.Problem().isEmpty()) {
    state.SkipWithError(garden.Problem().toStdString().c_str());
    return;
  }
  Device& device = garden.DrawingDevice();
  if (software) static_cast<SwDevice&>(device).Rasterizer().SetThreadCount(threads);
  const ReferenceGarden::View view = ReferenceGarden::ReferenceView(contents);
  QImage picture;
  bool drawn = true;
  auto frame = [&] {
    drawn = drawn && garden.RenderView(view, kWidth, kHeight);
    picture = ReadBack(device);
  };
  for (int i = 0; i < kWarmUpFrames; ++i) frame();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) frame();
  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - start;
  if (!drawn || picture.isNull()) {
    state.SkipWithError("the frame was not drawn");
    return;
  }
  const double frameMs = elapsed.count() / static_cast<double>(state.iterations());
  Results()[{static_cast<int>(contents), threads}] = {frameMs, picture};
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The mean of the channel differences of two pictures of one size, 0 to 255.
double MeanDifference(const QImage& a, const QImage& b) {
  if (a.isNull() || a.size() != b.size()) return -1.0;
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  double sum = 0.0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) {
      sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
             std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
  }
  return sum / (3.0 * x.width() * x.height());
}

void PrintSummary(const std::vector<int>& threadCounts, int cores) {
  std::printf("\nSoftware device against OpenGL (%s), %d x %d, %d core(s), LP_NUM_THREADS=%s\n",
              "llvmpipe without a graphics card", kWidth, kHeight, cores,
              qgetenv("LP_NUM_THREADS").constData());
  for (Contents contents : {Contents::kTerrainAndPlants, Contents::kHouseAndDeck}) {
    const int scene = static_cast<int>(contents);
    std::printf("%s:\n", SceneName(contents));
    const auto gl = Results().find({scene, kOpenGl});
    if (gl != Results().end()) std::printf("  OpenGL           %8.2f ms\n", gl->second.frameMs);
    for (int threads : threadCounts) {
      const auto sw = Results().find({scene, threads});
      if (sw == Results().end()) continue;
      std::printf("  software %2d thr. %8.2f ms\n", threads, sw->second.frameMs);
    }
    const auto all = Results().find({scene, cores});
    if (gl != Results().end() && all != Results().end()) {
      std::printf("  ratio software / OpenGL on %d core(s): %.2f (mark: at most 1)\n", cores,
                  all->second.frameMs / gl->second.frameMs);
      std::printf("  mean channel difference of the two pictures: %.1f of 255\n",
                  MeanDifference(all->second.picture, gl->second.picture));
    }
    const auto one = Results().find({scene, 1});
    if (one != Results().end()) {
      for (int threads : {2, 4, 8}) {
        const auto sw = Results().find({scene, threads});
        if (sw == Results().end()) continue;
        std::printf("  speed-up of %d threads over 1: %.2f\n", threads,
                    one->second.frameMs / sw->second.frameMs);
      }
    }
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int cores = AvailableCores();
  // Before any OpenGL context is made.
  if (qgetenv("LP_NUM_THREADS").isEmpty()) qputenv("LP_NUM_THREADS", QByteArray::number(cores));
  std::set<int> counts = {1, 2, 4, 8, cores};
  const std::vector<int> threadCounts(counts.begin(), counts.end());

  benchmark::Initialize(&argc, argv);
  for (Contents contents : {Contents::kTerrainAndPlants, Contents::kHouseAndDeck}) {
    const std::string scene =
        contents == Contents::kHouseAndDeck ? "house_and_deck" : "terrain_and_plants";
    for (int threads : threadCounts) {
      benchmark::RegisterBenchmark(
          ("BM_ReferenceScene/" + scene + "/software/threads:" + std::to_string(threads)).c_str(),
          BM_ReferenceScene, contents, threads)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(kFrames);
    }
    benchmark::RegisterBenchmark(("BM_ReferenceScene/" + scene + "/opengl").c_str(),
                                 BM_ReferenceScene, contents, kOpenGl)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(kFrames);
  }
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary(threadCounts, cores);
  Slot().garden.reset();
  benchmark::Shutdown();
  return 0;
}
