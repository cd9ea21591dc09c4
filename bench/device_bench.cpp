// Draw throughput of the hardware device on a headless OpenGL context (Mesa
// llvmpipe where there is no graphics card): 1,000 textured meshes of about
// 1,000 triangles each, every one with its own world matrix, texture and
// buffers, drawn through the main effect into a 1024 x 768 target, as a
// view draws a scene of many objects. Reported: frames per second and draw
// calls per second. A frame ends with glFinish so that the time includes
// the rasterisation. A second case draws the same 1,000 meshes with two
// triangles each, which leaves mostly the cost of the device's own work per
// draw (parameters, state cache, bindings).
//
// The effects are read from the data folder of the source tree (or of the
// folder named by HORTANE_PROGRAM_FOLDER).
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <vector>

#include "core/resource.h"
#include "geometry/matrix4.h"
#include "render/gldevice.h"
#include "render/texture.h"
#include "util/appservices.h"

namespace {

constexpr int kMeshes = 1000;
constexpr int kTextures = 16;
constexpr int kTargetWidth = 1024;
constexpr int kTargetHeight = 768;

class BenchApp : public AppServices {
 public:
  QString ProgramFolder() const override {
    const QByteArray folder = qgetenv("HORTANE_PROGRAM_FOLDER");
    if (!folder.isEmpty()) return QDir(QString::fromLocal8Bit(folder)).absolutePath() + u'/';
    const QString here = QFileInfo(QStringLiteral(__FILE__)).absolutePath();
    return QDir(here + QStringLiteral("/..")).absolutePath() + u'/';
  }
  void Log(const QString&) override {}
};

struct Scene {
  std::vector<std::unique_ptr<VertexBuffer>> vertices;
  std::vector<std::unique_ptr<IndexBuffer>> indices;
  std::vector<std::unique_ptr<Texture>> textures;
  std::vector<Matrix4> worlds;
  int triangles = 0;
};

// A grid of side x side vertices over the unit square, slightly warped so
// that no two meshes are alike.
void MakeScene(Scene* scene, int side) {
  for (int m = 0; m < kMeshes; ++m) {
    auto vertices = std::make_unique<VertexBuffer>(side * side);
    Vertex* v = vertices->EditData();
    for (int r = 0; r < side; ++r) {
      for (int c = 0; c < side; ++c) {
        const float x = static_cast<float>(c) / (side - 1);
        const float y = static_cast<float>(r) / (side - 1);
        *v++ = Vertex{x, y, 0.01f * static_cast<float>((c * 7 + r * 3 + m) % 11), 0, 0, -1, x, y};
      }
    }
    std::vector<uint16_t> list;
    for (int r = 0; r + 1 < side; ++r) {
      for (int c = 0; c + 1 < side; ++c) {
        const uint16_t i = static_cast<uint16_t>(r * side + c);
        const uint16_t below = static_cast<uint16_t>(i + side);
        list.insert(list.end(), {i, static_cast<uint16_t>(i + 1), below, below,
                                 static_cast<uint16_t>(i + 1), static_cast<uint16_t>(below + 1)});
      }
    }
    scene->triangles = static_cast<int>(list.size() / 3);
    scene->indices.push_back(std::make_unique<IndexBuffer>(list.data(), list.size()));
    scene->vertices.push_back(std::move(vertices));
    // 40 x 25 cells over clip space, overlapping a little.
    Matrix4 world;
    world(0, 0) = 2.0f / 36.0f;
    world(1, 1) = 2.0f / 22.0f;
    world(3, 0) = -1.0f + 2.0f * static_cast<float>(m % 40) / 40.0f;
    world(3, 1) = -1.0f + 2.0f * static_cast<float>(m / 40) / 25.0f;
    world(3, 2) = 0.5f;
    scene->worlds.push_back(world);
  }
  for (int t = 0; t < kTextures; ++t) {
    DeviceTexturePtr data = DeviceTexture::Create(256, 256, 0, kFormatA8R8G8B8, kPoolManaged);
    for (int level = 0; level < data->LevelCount(); ++level) {
      uint32_t* texels = reinterpret_cast<uint32_t*>(data->MutableBits(level));
      const int count = data->Width(level) * data->Height(level);
      for (int i = 0; i < count; ++i) {
        texels[i] = 0xFF000000u | ((t * 0x0F0F0Fu) ^ ((i * 2654435761u) >> 8));
      }
    }
    auto texture = std::make_unique<Texture>(QStringLiteral("bench-texture-%1").arg(t));
    texture->AttachD3DTexture(data);
    scene->textures.push_back(std::move(texture));
  }
}

// range(0): vertices along a side of each mesh (24: 1,058 triangles).
void BM_DrawTexturedMeshes(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  BenchApp app;
  AppServices* previous = SetAppServices(&app);
  ResMgr::SetCurrentFrameTime(1000);
  {
    HwDevice device;
    if (!device.Init(nullptr, nullptr)) {
      state.SkipWithError("no OpenGL device");
      SetAppServices(previous);
      return;
    }
    if (device.MainShader() == nullptr || device.GetPassCount() <= 0) {
      state.SkipWithError("the effects did not load");
      SetAppServices(previous);
      return;
    }
    device.SetBackBufferSize(kTargetWidth, kTargetHeight);
    Scene scene;
    MakeScene(&scene, side);

    const Matrix4 identity;
    auto frame = [&] {
      device.BeginFrame(0xFF406080u);
      device.SetViewport(ScreenRect(0, 0, kTargetWidth, kTargetHeight));
      device.SetDefaultStates();
      device.SetModelUV(identity, identity);
      device.SetLightAmbient(0.3f, 0.3f, 0.3f);
      device.SetLightDiffuse(0.7f, 0.7f, 0.7f);
      device.SetLightDir(Point3(0.3f, -0.5f, 1.0f));
      device.SetDiffuseColor(1, 1, 1, 1);
      device.SetCullMode(kCullNone);
      for (int m = 0; m < kMeshes; ++m) {
        const Matrix4& world = scene.worlds[m];
        device.SetTransforms(world, identity, identity, world, world);
        device.SetTexture0(scene.textures[m % kTextures].get());
        device.SetRenderKind(0);
        device.SetStream32(scene.vertices[m].get());
        device.SetIndices(scene.indices[m].get());
        device.DrawIndexedList(0, 0, side * side, scene.triangles);
      }
      device.EndFrame(nullptr);
      glFinish();
    };
    frame();  // uploads
    const uint64_t drawsBefore = device.DrawCallCount();
    for (auto _ : state) frame();
    const double draws = static_cast<double>(device.DrawCallCount() - drawsBefore);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
    state.counters["draws_per_s"] = benchmark::Counter(draws, benchmark::Counter::kIsRate);
    state.counters["triangles_per_frame"] =
        static_cast<double>(scene.triangles) * kMeshes;
  }
  SetAppServices(previous);
}
BENCHMARK(BM_DrawTexturedMeshes)
    ->Arg(24)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
