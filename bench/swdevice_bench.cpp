// The software device against the OpenGL device, side by side in one run:
// the reference scenes of the reference garden (the ground with 200 plants;
// the house and the deck on the ground) drawn as 3-D view frames at
// 1280 x 720. The software device draws with 1, 2, 4 and 6 threads (and
// with every core of the run when that is another count); the OpenGL
// device draws on the headless context, whatever renderer Mesa gives it
// (its name is printed; on a machine without a graphics card it is a
// software rasterizer too). Both read every frame back, so the time of
// either includes all of its rasterisation.
//
// The same work on both sides: the software device reports itself as
// low-end, and the scene then leaves out effects, tangents, light maps,
// plant-symbol marks and texture compression. The OpenGL row the ratio is
// taken against draws on an OpenGL device that reports itself as low-end
// as well, so that the scene hands both devices the same draws. A second
// OpenGL row with everything the scene draws on a full device is printed
// for comparison only.
//
// Mesa's software renderer takes its thread count from LP_NUM_THREADS
// when its context is made: unless the environment sets it, it is set here
// to the cores this process may run on (its CPU affinity: run under
// `taskset -c 0-5` for six), the same count the software device's own row
// uses.
//
// Every configuration runs kRepetitions times kFrames frames; each frame
// is timed on its own, and the summary printed after the rows gives the
// median frame time of each, the ratio software / OpenGL (both on every
// core, the same work; at most 1 is the mark), the speed-up of 2, 4 and 6
// threads over 1 (marks: at least 1.7 at 2 threads, 4 at 6), and how far
// the pictures lie apart (mean channel difference), which shows both drew
// the scene. Beside each software row go the medians of the frame's
// processor time, of the whole process and of the calling thread: on
// cores shared with other work they show the work and its serial part
// when the frame times cannot. The summary also gives the machine's load
// average as the run began and as it ended: on cores busy with other work
// the frame times, and most of all the speed-ups, mean little.

#include <benchmark/benchmark.h>
#include <sched.h>
#include <time.h>

#include <QByteArray>
#include <QFile>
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
constexpr int kRepetitions = 5;
constexpr int kWarmUpFrames = 2;
// range(1) of the OpenGL rows: the same work as the software device, and
// the full scene.
constexpr int kOpenGl = 0;
constexpr int kOpenGlFull = -1;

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

// The OpenGL device, either as it is or as the scene sees the software
// device: low-end, so that it is handed the same draws. The device's own
// effects for the render kinds are loaded while it starts, which a
// low-end device is not given: it reports low-end once it has started.
class BenchHwDevice : public HwDevice {
 public:
  explicit BenchHwDevice(bool lowEnd) : lowEnd_(lowEnd) {}
  bool Init(QWindow* deviceWindow, QWindow* walkthroughWindow) override {
    if (!HwDevice::Init(deviceWindow, walkthroughWindow)) return false;
    started_ = true;
    return true;
  }
  bool IsLowEnd() const override { return (lowEnd_ && started_) || HwDevice::IsLowEnd(); }
  // What GL_RENDERER names.
  QString RendererName() const { return Caps().description; }

 private:
  bool lowEnd_;
  bool started_ = false;
};

// Which device a garden draws on.
enum class Side { kSoftware, kOpenGlSameWork, kOpenGlFull };

Side SideOf(int threads) {
  if (threads == kOpenGl) return Side::kOpenGlSameWork;
  if (threads == kOpenGlFull) return Side::kOpenGlFull;
  return Side::kSoftware;
}

// One garden at a time: the services, the creators and the current device
// are the process's, so the previous garden goes before the next is built.
struct GardenSlot {
  std::unique_ptr<ReferenceGarden> garden;
  Contents contents = Contents::kWhole;
  Side side = Side::kSoftware;
};

GardenSlot& Slot() {
  static GardenSlot slot;
  return slot;
}

// The OpenGL renderer's name, as the first OpenGL garden found it.
std::string& RendererName() {
  static std::string name;
  return name;
}

ReferenceGarden& GardenFor(Contents contents, Side side) {
  GardenSlot& slot = Slot();
  if (!slot.garden || slot.contents != contents || slot.side != side) {
    slot.garden.reset();
    ReferenceGarden::Options options;
    options.contents = contents;
    if (side == Side::kSoftware) {
      options.makeDevice = []() -> std::unique_ptr<Device> {
        auto device = std::make_unique<SwDevice>();
        if (!device->Init(nullptr, nullptr)) return nullptr;
        device->SetBackBufferSize(kWidth, kHeight);
        return device;
      };
    } else {
      const bool lowEnd = side == Side::kOpenGlSameWork;
      options.makeDevice = [lowEnd]() -> std::unique_ptr<Device> {
        auto device = std::make_unique<BenchHwDevice>(lowEnd);
        if (!device->Init(nullptr, nullptr)) return nullptr;
        device->SetBackBufferSize(kWidth, kHeight);
        if (RendererName().empty()) RendererName() = device->RendererName().toStdString();
        return device;
      };
    }
    slot.garden = std::make_unique<ReferenceGarden>(options);
    slot.contents = contents;
    slot.side = side;
  }
  return *slot.garden;
}

// What the rows measured, for the summary: every frame's time and the
// last picture.
struct Measured {
  std::vector<double> frameMs;
  // Processor time of each frame: of the whole process, and of the calling
  // thread alone (its filing, plus its share of the drawing). On a machine
  // whose cores are busy with other work these show what the frame times
  // cannot: the work done, and the part of it no other thread takes.
  std::vector<double> processMs;
  std::vector<double> callerMs;
  QImage picture;
};
std::map<std::pair<int, int>, Measured>& Results() {
  static std::map<std::pair<int, int>, Measured> results;
  return results;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

QImage ReadBack(Device& device) {
  if (auto* software = dynamic_cast<SwDevice*>(&device)) return software->ReadBackBuffer();
  if (auto* hardware = dynamic_cast<HwDevice*>(&device)) return hardware->ReadBackBuffer();
  return {};
}

// The scene on the software device with the threads given, or (kOpenGl,
// kOpenGlFull) on the OpenGL device.
void BM_ReferenceScene(benchmark::State& state, Contents contents, int threads) {
  const Side side = SideOf(threads);
  ReferenceGarden& garden = GardenFor(contents, side);
  if (!garden.Problem().isEmpty()) {
    state.SkipWithError(garden.Problem().toStdString().c_str());
    return;
  }
  Device& device = garden.DrawingDevice();
  if (side == Side::kSoftware) static_cast<SwDevice&>(device).Rasterizer().SetThreadCount(threads);
  const ReferenceGarden::View view = ReferenceGarden::ReferenceView(contents);
  QImage picture;
  bool drawn = true;
  auto frame = [&] {
    drawn = drawn && garden.RenderView(view, kWidth, kHeight);
    picture = ReadBack(device);
  };
  for (int i = 0; i < kWarmUpFrames; ++i) frame();
  Measured& measured = Results()[{static_cast<int>(contents), threads}];
  auto cpuMs = [](clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
  };
  for (auto _ : state) {
    const double process = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const double caller = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    frame();
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    measured.frameMs.push_back(elapsed.count());
    measured.processMs.push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process);
    measured.callerMs.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - caller);
  }
  if (!drawn || picture.isNull()) {
    state.SkipWithError("the frame was not drawn");
    return;
  }
  measured.picture = picture;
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

// The first three fields of /proc/loadavg (1, 5 and 15 minutes), or "?".
std::string LoadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly)) return "?";
  const QList<QByteArray> fields = file.readLine().split(' ');
  if (fields.size() < 3) return "?";
  return (fields[0] + ' ' + fields[1] + ' ' + fields[2]).toStdString();
}

void PrintSummary(const std::vector<int>& threadCounts, int cores, const std::string& loadBefore) {
  std::printf("\nSoftware device against OpenGL (renderer: %s), %d x %d, %d core(s), "
              "LP_NUM_THREADS=%s\n",
              RendererName().empty() ? "none" : RendererName().c_str(), kWidth, kHeight, cores,
              qgetenv("LP_NUM_THREADS").constData());
  std::printf("Load average (1, 5, 15 minutes) at the start: %s; at the end: %s.\n",
              loadBefore.c_str(), LoadAverage().c_str());
  std::printf("Median frame times over every timed frame of a row's runs (%d frames a run).\n",
              kFrames);
  for (Contents contents : {Contents::kTerrainAndPlants, Contents::kHouseAndDeck}) {
    const int scene = static_cast<int>(contents);
    auto median = [&](int threads) {
      const auto found = Results().find({scene, threads});
      return found == Results().end() || found->second.frameMs.empty()
                 ? -1.0
                 : Median(found->second.frameMs);
    };
    std::printf("%s:\n", SceneName(contents));
    const double gl = median(kOpenGl);
    const double glFull = median(kOpenGlFull);
    if (gl > 0.0) std::printf("  OpenGL, same work      %8.2f ms\n", gl);
    if (glFull > 0.0) std::printf("  OpenGL, full scene     %8.2f ms (for comparison)\n", glFull);
    for (int threads : threadCounts) {
      const double sw = median(threads);
      if (sw <= 0.0) continue;
      const Measured& m = Results()[{scene, threads}];
      std::printf("  software %2d thread(s)  %8.2f ms  (processor time: %.2f ms, caller's %.2f ms)\n",
                  threads, sw, Median(m.processMs), Median(m.callerMs));
    }
    const double all = median(cores);
    if (gl > 0.0 && all > 0.0) {
      std::printf("  ratio software / OpenGL (same work) on %d core(s): %.2f (mark: at most 1)\n",
                  cores, all / gl);
      std::printf("  mean channel difference of the two pictures: %.1f of 255\n",
                  MeanDifference(Results()[{scene, cores}].picture,
                                 Results()[{scene, kOpenGl}].picture));
    }
    const double one = median(1);
    if (one > 0.0) {
      for (int threads : threadCounts) {
        const double sw = median(threads);
        if (threads == 1 || sw <= 0.0) continue;
        const char* mark = threads == 2 ? " (mark: at least 1.7)"
                           : threads == 6 ? " (mark: at least 4)"
                                          : "";
        std::printf("  speed-up of %d threads over 1: %.2f%s\n", threads, one / sw, mark);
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
  std::set<int> counts = {1, 2, 4, 6, cores};
  const std::vector<int> threadCounts(counts.begin(), counts.end());

  const std::string loadBefore = LoadAverage();
  benchmark::Initialize(&argc, argv);
  for (Contents contents : {Contents::kTerrainAndPlants, Contents::kHouseAndDeck}) {
    const std::string scene =
        contents == Contents::kHouseAndDeck ? "house_and_deck" : "terrain_and_plants";
    auto add = [&](const std::string& name, int threads) {
      benchmark::RegisterBenchmark(("BM_ReferenceScene/" + scene + "/" + name).c_str(),
                                   BM_ReferenceScene, contents, threads)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(kFrames)
          ->Repetitions(kRepetitions)
          ->ReportAggregatesOnly(true);
    };
    for (int threads : threadCounts) add("software/threads:" + std::to_string(threads), threads);
    add("opengl_same_work", kOpenGl);
    add("opengl_full_scene", kOpenGlFull);
  }
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary(threadCounts, cores, loadBefore);
  Slot().garden.reset();
  benchmark::Shutdown();
  return 0;
}
