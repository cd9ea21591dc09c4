// Drawing the terrain of the default lot (2688 x 2688 inches, cells of 6,
// rolling ground) through the hardware device on a headless OpenGL context
// (Mesa llvmpipe where there is no graphics card) into a 1280 x 720 target,
// from an eye standing at the lot's edge looking across it, as the 3-D view
// shows it. Each frame chooses the draw levels, draws the border ring and
// every visible tile with the stencil mark. Reported: frames per second,
// tiles and triangles drawn per frame (the aim is 60 frames per second). A frame ends
// with glFinish so that the time includes the rasterisation.
//
// The program folder is a temporary one (benchfolder.h) with the effects of
// the source tree's data folder (or of the folder named by
// HORTANE_PROGRAM_FOLDER).
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <ctime>

#include "../tests/terrain/terrainfield.h"
#include "benchfolder.h"
#include "core/resource.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "objects/terrain/terrain.h"
#include "render/gldevice.h"
#include "render/rendercontext.h"
#include "render/terrainrender.h"

namespace {

constexpr int kTargetWidth = 1280;
constexpr int kTargetHeight = 720;

// Copies the effects of the source tree (or of HORTANE_PROGRAM_FOLDER) into
// the program folder.
void CopyEffects(const QString& programFolder) {
  QString source = QString::fromLocal8Bit(qgetenv("HORTANE_PROGRAM_FOLDER"));
  if (source.isEmpty()) source = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/..";
  const QString target = programFolder + QStringLiteral("data/shader/");
  QDir().mkpath(target);
  for (const QFileInfo& entry : QDir(source + "/data/shader").entryInfoList(QDir::Files))
    QFile::copy(entry.absoluteFilePath(), target + entry.fileName());
}

// The CPU time the calling thread has used, in milliseconds.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

void BM_DrawDefaultLot(benchmark::State& state) {
  BenchProgramFolder folder;
  CopyEffects(folder.ProgramFolder());
  ResMgr::SetCurrentFrameTime(1000);
  HwDevice device;
  if (!folder.IsReady() || !device.Init(nullptr, nullptr)) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  {
    device.SetBackBufferSize(kTargetWidth, kTargetHeight);
    device.Settings().cameraMode = kViewModePerspective;

    // Rolling ground; the ground texture is the default picture.
    std::unique_ptr<Terrain> terrain = MakeTestTerrain(2688.0f, 2688.0f);
    SetTestHeights(*terrain, [](float x, float z) {
      return 40.0f * std::sin(x / 6 * 0.05f) * std::cos(z / 6 * 0.07f);
    });
    UpdateTerrainNormals(*terrain);
    MeasureTerrainTiles(*terrain);
    terrain->RefreshTileVertices();

    Matrix4 view, projection;
    MakeLookAtMatrix(view, Point3(1344, 70, -60), Point3(1344, 0, 1344), Point3(0, 1, 0));
    MakePerspectiveMatrix(projection, 0.8f, static_cast<float>(kTargetWidth) / kTargetHeight, 6,
                          400000);
    TerrainRender render;
    int tiles = 0;
    int triangles = 0;
    auto frame = [&] {
      device.BeginFrame(0xFF80A0C0u);
      device.SetViewport(ScreenRect(0, 0, kTargetWidth, kTargetHeight));
      {
        RenderContext context(view, projection);
        device.SetLightAmbient(0.3f, 0.3f, 0.3f);
        device.SetLightDiffuse(0.7f, 0.7f, 0.7f);
        device.SetTerrainLightDir(Point3(0.3f, -0.8f, 0.5f));
        render.Draw(*terrain, context);
        tiles = render.DrawnTiles();
        triangles = 0;
        for (const Terrain::Tile& tile : terrain->Tiles())
          if (tile.drawLevel != kTerrainTileHidden && tile.skip == 0)
            triangles += TerrainLevelIndexCount(tile.drawLevel) / 3;
      }
      device.EndFrame(nullptr);
      glFinish();
    };
    frame();  // uploads
    const double threadStart = ThreadCpuMs();
    for (auto _ : state) frame();
    const double threadMs = ThreadCpuMs() - threadStart;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
    // The calling thread's share: the vertex stage and the binning run on it
    // before the rasteriser threads start on the frame.
    state.counters["draw_thread_ms"] =
        state.iterations() > 0 ? threadMs / static_cast<double>(state.iterations()) : 0.0;
    state.counters["tiles_per_frame"] = tiles;
    state.counters["triangles_per_frame"] = triangles;
  }
}
// The CPU column counts every thread of the process (llvmpipe rasterises on
// threads of its own): with the cores the run is given, it tells how far the
// frame rate is bound by work rather than by waiting.
BENCHMARK(BM_DrawDefaultLot)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
