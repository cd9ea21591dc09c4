// The walkthrough of the reference garden at dusk (a house, a deck, a
// pool, a pond with a fountain, 200 plants, garden lights) at 1280 x 720 on
// the headless OpenGL device. The garden's effects are started and it is
// baked once as the walkthrough start bakes it, and then frames are drawn
// from an eye walking along the garden: the effects step, the scene draws,
// the device finishes.
//
// Once with plain water and once with reflecting water (the walkthrough
// state draws the reflection and refraction passes), each with the objects
// drawing themselves and through the render batch that the walkthrough
// builds once its set-up is done: prints frames per second of every row and
// the share of a frame that the reflection passes take. The mark is 30
// frames per second with reflections through the render batch.
//
// The same walk is drawn on the software device as well (the device a
// machine without a graphics card may run the walkthrough on), with as many
// threads as the run has cores: run under `taskset -c 0,1` for two. Its
// mark is 20 frames per second.
//
// Counters: frames per second, the effects running, whether the reflection
// passes drew, the batch's meshes and the objects it took over, and the
// share of the last frame that is not the clear colour.

#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <QImage>
#include <QString>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/scene.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "referencegarden.h"
#include "render/environment/effect.h"
#include "render/environment/livewalkstate.h"
#include "render/environment/lightbake.h"
#include "render/gldevice.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "render/swdevice.h"
#include "render/water.h"
#include "util/framevalues.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr double kTargetFps = 30.0;
constexpr double kSoftwareTargetFps = 20.0;
constexpr float kFrameStep = 1.0f / 30.0f;

// One garden at a time, on the OpenGL or the software device: the
// services, the creators and the current device are the process's, so the
// previous garden goes before the next is built.
struct GardenSlot {
  std::unique_ptr<ReferenceGarden> garden;
  bool software = false;
  bool started = false;  // effects started and the garden baked
  bool startedWell = false;
};

GardenSlot& Slot() {
  static GardenSlot slot;
  return slot;
}

GardenSlot& GardenOn(bool software) {
  GardenSlot& slot = Slot();
  if (!slot.garden || slot.software != software) {
    slot.garden.reset();
    ReferenceGarden::Options options;
    if (software) {
      options.makeDevice = []() -> std::unique_ptr<Device> {
        auto device = std::make_unique<SwDevice>();
        if (!device->Init(nullptr, nullptr)) return nullptr;
        device->SetBackBufferSize(kWidth, kHeight);
        return device;
      };
    }
    slot.garden = std::make_unique<ReferenceGarden>(options);
    slot.software = software;
    slot.started = false;
    slot.startedWell = false;
  }
  return slot;
}

// Starts the walkthrough's effects (the garden runs its scene as a
// walkthrough), bakes the garden and, its set-up done, lets the render
// batch gather the static geometry.
bool Start(ReferenceGarden& garden) {
  garden.CreateEffects();
  const ReferenceGarden::Lighting dusk = ReferenceGarden::Dusk();
  LightmapManager manager(-1, 0);
  LightingSetup setup;
  setup.shadowQuality = 2;
  setup.sunDirection = dusk.sunDirection;
  setup.sunColour = dusk.sunColour;
  setup.ambientColour = dusk.ambientColour;
  manager.SetLighting(setup);
  if (!manager.Build(QStringLiteral("Calculating shadows and lighting..."))) return false;
  garden.LivewalkReady();
  return true;
}

// Start, once for every garden.
bool StartOnce(GardenSlot& slot) {
  if (!slot.started) {
    slot.started = true;
    slot.startedWell = Start(*slot.garden);
  }
  return slot.startedWell;
}

// The share of the last frame's pixels that are not the clear colour (a
// frame whose ground or plants went missing shows at once), and the frame
// kept in the folder HORTANE_BENCH_PICTURE names, if any, under the row's
// name, so that the frames before and after a change compare.
double CoveredShare(Device& device, const std::string& name) {
  QImage image;
  if (auto* software = dynamic_cast<SwDevice*>(&device)) {
    image = software->ReadBackBuffer().convertToFormat(QImage::Format_RGBA8888);
  } else {
    // Targets are drawn top row first.
    image = QImage(kWidth, kHeight, QImage::Format_RGBA8888);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  }
  if (image.isNull()) return 0.0;
  size_t covered = 0;
  for (int row = 0; row < image.height(); ++row) {
    const uint8_t* pixel = image.constScanLine(row);
    for (int col = 0; col < image.width(); ++col, pixel += 4) {
      if (pixel[0] != 0x80 || pixel[1] != 0x80 || pixel[2] != 0x80) ++covered;
    }
  }
  const QString folder = QString::fromLocal8Bit(qgetenv("HORTANE_BENCH_PICTURE"));
  if (!folder.isEmpty())
    image.save(folder + u'/' + QString::fromStdString(name) + QStringLiteral(".png"));
  return static_cast<double>(covered) / static_cast<double>(image.width() * image.height());
}

// Frames walked along the garden, with or without reflecting water, on
// the OpenGL device or the software device.
void Walk(benchmark::State& state, bool software) {
  GardenSlot& slot = GardenOn(software);
  ReferenceGarden& garden = *slot.garden;
  if (!garden.Problem().isEmpty()) {
    state.SkipWithError(garden.Problem().toStdString().c_str());
    return;
  }
  if (!StartOnce(slot)) {
    state.SkipWithError("the light bake failed");
    return;
  }
  const bool reflect = state.range(0) != 0;
  if (state.range(1) != 0) {
    garden.LivewalkReady();
  } else {
    garden.DropRenderBatch();
  }
  Scene& scene = garden.GetScene();
  Device& device = garden.DrawingDevice();
  WaterSettings& water = GetWaterSettings();
  water.improvedWater = reflect;
  std::unique_ptr<LivewalkState> reflections;
  if (reflect) {
    reflections = std::make_unique<LivewalkState>();
    reflections->SetSceneRenderer([&scene](RenderContext& context) { scene.Render(context); });
    reflections->SetFieldOfView(60.0f);
  }
  const float aspect = static_cast<float>(kWidth) / kHeight;
  Matrix4 projection;
  MakePerspectiveMatrix(projection, 1.0471976f, aspect, 6.0f, 48000.0f);
  const ScreenRect client(0, 0, kWidth, kHeight);
  device.Settings().cameraMode = kViewModePerspective;
  scene.Flags().SetActiveViewKind(kObjectViewPerspective);
  const float lot = ReferenceGarden::kLot;
  int frame = 0;
  auto draw = [&] {
    // A walk at eye height across the garden and back, looking ahead,
    // between the deck and the pool and past the pond, so that the waters
    // come within the distance at which their reflections show.
    const float t = static_cast<float>(frame % 240) / 240.0f;
    const float along = lot * (0.15f + 0.7f * (t < 0.5f ? 2 * t : 2 - 2 * t));
    const Point3 eye(along, 66.0f, lot * 0.55f);
    const Point3 target(along + 120.0f, 60.0f, lot * 0.55f + 240.0f);
    ++frame;
    FrameValuesWriter::AdvanceFrame(kFrameStep);
    GetSceneEffectList().Update();
    Camera camera;
    camera.LookAt(eye, target, Point3(0, 1, 0));
    device.SetClearColourFlag(true);
    device.SetViewport(client);
    if (!device.BeginFrame(0xFF808080u)) return;
    {
      RenderContext context(camera, projection, client, aspect, RenderContext::kPassView, nullptr);
      scene.Render(context);
      context.FlushDeferred();
      device.EndFrame(&context);
    }
    // The software device has drawn every pixel when its frame ends.
    if (!software) glFinish();
  };
  for (int i = 0; i < 3; ++i) draw();
  for (auto _ : state) draw();
  const double covered =
      CoveredShare(device, std::string(software ? "software_" : "") + "walk_reflections" +
                               std::to_string(state.range(0)) + "_batch" +
                               std::to_string(state.range(1)));
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["target_fps"] = software ? kSoftwareTargetFps : kTargetFps;
  state.counters["effects"] = GetSceneEffectList().Count();
  // Whether the reflection passes drew at all (the waters came near).
  state.counters["reflected"] = reflections && reflections->ReflectionTexture() ? 1 : 0;
  state.counters["batch_entries"] = garden.BatchEntries();
  state.counters["batched_objects"] = garden.BatchedObjects();
  state.counters["covered"] = covered;
  reflections.reset();
}

void BM_Walkthrough(benchmark::State& state) { Walk(state, false); }
void BM_SoftwareWalkthrough(benchmark::State& state) { Walk(state, true); }

// The rows of either device. The CPU column counts every thread of the
// process (llvmpipe and the software device rasterise on threads of their
// own): against the real time it tells how far a frame is bound by work
// rather than by waiting for the cores.
void WalkRows(benchmark::internal::Benchmark* rows) {
  rows->Args({0, 0})
      ->Args({1, 0})
      ->Args({0, 1})
      ->Args({1, 1})
      ->ArgNames({"reflections", "batch"})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MeasureProcessCPUTime()
      ->Iterations(40);
}
BENCHMARK(BM_Walkthrough)->Apply(WalkRows);
BENCHMARK(BM_SoftwareWalkthrough)->Apply(WalkRows);

}  // namespace

// The share of the reflecting frame that its passes take is
// 1 - (frame with plain water) / (frame with reflections), from the rows
// with the same batch setting.
BENCHMARK_MAIN();
