// The walkthrough's render batch against one draw per object, on the same
// scene in one run: 1,000 placed models of 10 kinds (boxes of ten sizes and
// colours, each object with its own model sharing its kind's mesh) spread
// over the default 2,688-inch lot, seen from eye height at the lot's edge
// by a 1280 x 720 view on the hardware device (Mesa llvmpipe on a headless
// OpenGL context where there is no graphics card).
//
// Each iteration draws one frame object by object (every model's part tree,
// as objects draw themselves outside the batch) and one frame through the
// built batch, with glFinish so that the rasterisation counts. Reported for
// each way: milliseconds a whole frame and milliseconds of the draws alone,
// the speed-ups of the batch on both (the aim is at least 5) and the draw
// calls. On a software rasteriser the per-vertex and per-pixel work, which
// batching does not remove, takes a large share of both.
//
// The program folder is a temporary one (benchfolder.h) holding the effects
// of the source tree's data folder (or of HORTANE_PROGRAM_FOLDER).
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <memory>
#include <vector>

#include "benchfolder.h"
#include "core/resource.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "render/gldevice.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/batchgeometry.h"
#include "render/rendercontext.h"

namespace {

constexpr int kKinds = 10;
constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr float kSpacingX = 67.0f;
constexpr float kSpacingZ = 107.0f;
constexpr int kTargetWidth = 1280;
constexpr int kTargetHeight = 720;

// The effect files into the program folder's data folder.
bool InstallEffects(const QString& programFolder) {
  QString root = QString::fromLocal8Bit(qgetenv("HORTANE_PROGRAM_FOLDER"));
  if (root.isEmpty()) root = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/..";
  const QDir from(root + "/data/shader");
  const QString to = programFolder + "data/shader/";
  if (!QDir().mkpath(to)) return false;
  for (const QString& name : from.entryList(QDir::Files))
    QFile::copy(from.filePath(name), to + name);
  return !from.entryList(QDir::Files).isEmpty();
}

// A box of the kind's size: four vertices a face, lit from its normals.
std::unique_ptr<Mesh> MakeKindMesh(int kind) {
  const float w = 8.0f + 2.0f * static_cast<float>(kind);
  const float h = 12.0f + 3.0f * static_cast<float>(kind % 4);
  const Point3 corners[8] = {{-w, 0, -w}, {w, 0, -w}, {w, 0, w}, {-w, 0, w},
                             {-w, h, -w}, {w, h, -w}, {w, h, w}, {-w, h, w}};
  const int faces[6][4] = {{4, 5, 1, 0}, {5, 6, 2, 1}, {6, 7, 3, 2},
                           {7, 4, 0, 3}, {7, 6, 5, 4}, {0, 1, 2, 3}};
  const Point3 normals[6] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  for (int f = 0; f < 6; ++f) {
    const uint16_t base = static_cast<uint16_t>(vertices.size());
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
      const Point3& p = corners[faces[f][k]];
      vertices.push_back(
          Vertex{p.x, p.y, p.z, normals[f].x, normals[f].y, normals[f].z, uv[k][0], uv[k][1]});
    }
    for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(base + k));
  }
  const float shade = 0.3f + 0.07f * static_cast<float>(kind);
  const RenderMaterial material(Color4(shade, 1.0f - shade, 0.5f, 1.0f), nullptr, 0, 0, 0, false);
  return std::make_unique<Mesh>(vertices.data(), indices.data(), 0,
                                static_cast<int>(vertices.size()), static_cast<int>(indices.size()),
                                material, nullptr);
}

// The placed objects' models: each its own model whose one part shares the
// buffers of its kind's mesh, placed by the root matrix.
std::vector<std::unique_ptr<Model>> MakeField(const std::vector<std::unique_ptr<Mesh>>& kinds) {
  std::vector<std::unique_ptr<Model>> models;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const int kind = (r * kColumns + c) * 7 % kKinds;
      auto model = std::make_unique<Model>(QStringLiteral("bench%1").arg(models.size()));
      model->MakeEmpty();
      auto* root = new Part(QStringLiteral("root"), model.get());
      root->SetMatrix(Matrix4::RotationY(0.3f * static_cast<float>(c + r)) *
                      Matrix4::Translation(kSpacingX * (static_cast<float>(c) + 0.5f), 0,
                                           kSpacingZ * (static_cast<float>(r) + 0.5f)));
      auto* part = new Part(QStringLiteral("body"), model.get());
      part->AddMesh(new Mesh(*kinds[kind], ShareBuffers::kShare));
      root->AddChild(part);
      model->SetRootPart(root);
      models.push_back(std::move(model));
    }
  }
  return models;
}

void BM_RenderBatchAgainstOneDrawPerObject(benchmark::State& state) {
  BenchProgramFolder folder;
  ResMgr::SetCurrentFrameTime(1000);
  HwDevice device;
  if (!folder.IsReady() || !InstallEffects(folder.ProgramFolder()) ||
      !device.Init(nullptr, nullptr)) {
    state.SkipWithError("no OpenGL device or effects");
    return;
  }
  device.SetBackBufferSize(kTargetWidth, kTargetHeight);
  device.Settings().cameraMode = kViewModePerspective;
  {
    std::vector<std::unique_ptr<Mesh>> kinds;
    for (int k = 0; k < kKinds; ++k) kinds.push_back(MakeKindMesh(k));
    std::vector<std::unique_ptr<Model>> models = MakeField(kinds);
    BatchGroups batch;
    for (const std::unique_ptr<Model>& model : models) batch.AddModel(*model);
    batch.Finish();

    Matrix4 view, projection;
    MakeLookAtMatrix(view, Point3(1344, 66, -120), Point3(1344, 30, 1344), Point3(0, 1, 0));
    MakePerspectiveMatrix(projection, 0.9f, static_cast<float>(kTargetWidth) / kTargetHeight, 6,
                          100000);
    // Each way's draw calls, seconds of whole frames and seconds of the
    // draws alone (finished before the frame ends).
    struct Way {
      int draws = 0;
      double frames = 0;
      double drawing = 0;
    };
    Way perObject;
    Way batched;
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from) {
      return std::chrono::duration<double>(Clock::now() - from).count();
    };
    auto frame = [&](bool throughBatch, Way& way) {
      const Clock::time_point start = Clock::now();
      device.BeginFrame(0xFF80A0C0u);
      device.SetViewport(ScreenRect(0, 0, kTargetWidth, kTargetHeight));
      {
        RenderContext context(view, projection);
        device.SetLightAmbient(0.4f, 0.4f, 0.4f);
        device.SetLightDiffuse(0.6f, 0.6f, 0.6f);
        device.SetLightDir(Point3(0.3f, -0.8f, 0.5f));
        glFinish();
        const Clock::time_point drawStart = Clock::now();
        const uint64_t before = device.DrawCallCount();
        if (throughBatch) {
          batch.Draw(context);
        } else {
          for (const std::unique_ptr<Model>& model : models) model->Draw(context);
        }
        glFinish();
        way.drawing += seconds(drawStart);
        way.draws = static_cast<int>(device.DrawCallCount() - before);
      }
      device.EndFrame(nullptr);
      glFinish();
      way.frames += seconds(start);
    };
    // The first frames upload the buffers.
    frame(false, perObject);
    frame(true, batched);
    perObject = Way();
    batched = Way();
    for (auto _ : state) {
      frame(false, perObject);
      frame(true, batched);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["per_object_ms"] = perObject.frames / frames * 1000.0;
    state.counters["batch_ms"] = batched.frames / frames * 1000.0;
    state.counters["speedup"] = perObject.frames / batched.frames;
    state.counters["per_object_draw_ms"] = perObject.drawing / frames * 1000.0;
    state.counters["batch_draw_ms"] = batched.drawing / frames * 1000.0;
    state.counters["draw_speedup"] = perObject.drawing / batched.drawing;
    state.counters["per_object_draws"] = perObject.draws;
    state.counters["batch_draws"] = batched.draws;
  }
}
BENCHMARK(BM_RenderBatchAgainstOneDrawPerObject)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
