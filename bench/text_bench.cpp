// View text per frame: 10,000 labels (plant names, dimensions, two-line
// tags) measured for layout, and drawn through the render context to a
// recording device that keeps no glyph quads (so the time is the layout,
// the glyph lookups and the quads, not the recording). Reported: frames per
// second and labels per second. The fonts and their atlases are made
// before timing starts, as they are after the first frame of a view.
//
// The faces come from Qt's font database: the program runs as a GUI
// application on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QString>
#include <vector>

#include "core/resource.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "render/textmanager.h"

namespace {

constexpr int kLabels = 10000;

struct Label {
  QString text;
  float x, y;
  float size;
  int alignment;
  float angle;
};

std::vector<Label> MakeLabels() {
  static const char* const kNames[] = {"Rosa 'Gertrude Jekyll'", "Lavandula", "Oak",
                                       "Raised bed", "Pond", "Acer palmatum", "Path",
                                       "Buxus sempervirens"};
  std::vector<Label> labels;
  labels.reserve(kLabels);
  for (int i = 0; i < kLabels; ++i) {
    Label label;
    switch (i % 3) {
      case 0:
        label.text = QString::fromUtf8(kNames[i % 8]);
        break;
      case 1:
        label.text = QStringLiteral("%1' %2\"").arg(i % 97).arg(i % 12);
        break;
      default:
        label.text = QStringLiteral("%1\n%2.%3 m").arg(QString::fromUtf8(kNames[(i / 3) % 8]))
                         .arg(i % 40)
                         .arg(i % 10);
        break;
    }
    label.x = static_cast<float>((i * 37) % 1024);
    label.y = static_cast<float>((i * 53) % 768);
    label.size = (i % 4 == 0) ? 18.0f : 14.0f;
    label.alignment = i % 3;
    label.angle = (i % 5 == 0) ? 0.5f : 0.0f;
    labels.push_back(std::move(label));
  }
  return labels;
}

// Counts the glyph quads instead of recording them.
class CountingDevice : public NullDevice {
 public:
  void DrawFan28(const void*, int) override { ++quads; }
  void SetTexture0(Texture*) override { ++binds; }
  int64_t quads = 0;
  int64_t binds = 0;
};

void BM_MeasureLabels(benchmark::State& state) {
  const std::vector<Label> labels = MakeLabels();
  TextMgr manager;
  ResMgr::SetCurrentFrameTime(1000);
  for (auto _ : state) {
    float total = 0.0f;
    for (const Label& label : labels) {
      const TextExtent extent = manager.MeasureText(label.text, 0, label.size, 0);
      total += extent.width + extent.height;
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["labels/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLabels,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MeasureLabels)->Unit(benchmark::kMillisecond);

void BM_DrawLabels(benchmark::State& state) {
  const std::vector<Label> labels = MakeLabels();
  CountingDevice device;
  Device* previousDevice = SetDevice(&device);
  device.SetViewport(ScreenRect(0, 0, 1024, 768));
  TextMgr manager;
  TextMgr* previousManager = SetTextMgr(&manager);
  ResMgr::SetCurrentFrameTime(1000);
  auto frame = [&] {
    RenderContext context;
    for (const Label& label : labels) {
      context.DrawText3D(label.x, label.y, label.text, 0, label.size, 0, label.alignment,
                         0xFFFFFFFFu, label.angle);
    }
    device.ClearCalls();
  };
  frame();  // fonts and atlases
  device.quads = 0;
  for (auto _ : state) frame();
  state.counters["labels/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLabels,
                         benchmark::Counter::kIsRate);
  state.counters["quads/frame"] =
      static_cast<double>(device.quads) / static_cast<double>(state.iterations());
  SetTextMgr(previousManager);
  SetDevice(previousDevice);
}
BENCHMARK(BM_DrawLabels)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
