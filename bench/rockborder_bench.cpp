// Rocks laid along a pond's border: the generated rock strips repeated
// round a closed, gently wavy outline 100 ft (1200 in) long, as a pond lays
// them after an edit (the model cleared, every rock's meshes copied under
// its matrix into one builder, the meshes made).
//
// BM_LayPondBorder/<size>/<smooth>: one laying at the rock size (12 the
// strip's own scale, 18 a pond's default, 6 the smallest the panel
// offers); the target is 50 ms.
//
// Counters: rocks laid, triangles, vertices and meshes of the model.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <vector>

#include "benchfolder.h"
#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "content/objectmodels_parts.h"
#include "core/datastream.h"
#include "geometry/polyline.h"
#include "render/bodies/rocklaying_maker.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"

namespace {

constexpr double kTargetMs = 50.0;
constexpr float kBorderLength = 1200.0f;
constexpr int kCorners = 48;
constexpr float kPi = 3.14159265f;

// A closed outline of the length, its last point the first again.
std::vector<Point3> PondBorder() {
  std::vector<Point3> points;
  for (int i = 0; i <= kCorners; ++i) {
    const float angle = 2.0f * kPi * static_cast<float>(i % kCorners) / kCorners;
    const float wave = 1.0f + 0.06f * std::sin(4.0f * angle);
    points.emplace_back(wave * std::cos(angle), 0.0f, 0.7f * wave * std::sin(angle));
  }
  const float scale = kBorderLength / PolylineLengthOf(points, false);
  for (Point3& p : points) p = Point3(p.x * scale, 0.0f, p.z * scale);
  return points;
}

class RockBorderBench {
 public:
  RockBorderBench() : previousDevice_(SetDevice(&device_)) {
    ContentWriter out(folder_.path());
    {
      NameOnlyRenderServices names;
      objectmodels::GenerateRockStripModels(out);
    }
    for (int smooth = 0; smooth < 2; ++smooth)
      strips_[smooth] = Read(QStringLiteral("rock/rockborder/rock border%1.qvm").arg(smooth + 1));
    target_.MakeEmpty();
  }
  ~RockBorderBench() { SetDevice(previousDevice_); }

  bool IsReady() const { return program_.IsReady() && strips_[0] && strips_[1]; }

  float Lay(float size, bool smooth) {
    return LayRocksFromStrip(target_, *strips_[smooth ? 1 : 0], nullptr, QString(), border_,
                             size, true);
  }

  int Triangles() {
    int triangles = 0;
    for (Mesh* mesh : target_.RootPart()->Meshes()) triangles += mesh->TriangleCount();
    return triangles;
  }
  int Vertices() {
    int vertices = 0;
    for (Mesh* mesh : target_.RootPart()->Meshes()) vertices += mesh->VertexCount();
    return vertices;
  }
  int Meshes() { return static_cast<int>(target_.RootPart()->Meshes().size()); }

 private:
  std::unique_ptr<Model> Read(const QString& relative) {
    QFile file(folder_.path() + u'/' + relative);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray bytes = file.readAll();
    auto model = std::make_unique<Model>(relative);
    MemStream in;
    in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
    if (!model->ReadFile(in, nullptr)) return nullptr;
    return model;
  }

  BenchProgramFolder program_;
  NullDevice device_;
  Device* previousDevice_;
  QTemporaryDir folder_;
  std::unique_ptr<Model> strips_[2];
  Model target_{QStringLiteral("RockBorder1")};
  std::vector<Point3> border_ = PondBorder();
};

void BM_LayPondBorder(benchmark::State& state) {
  RockBorderBench bench;
  if (!bench.IsReady()) {
    state.SkipWithError("the rock strips could not be generated");
    return;
  }
  const float size = static_cast<float>(state.range(0));
  const bool smooth = state.range(1) != 0;
  float volume = 0.0f;
  for (auto _ : state) {
    volume = bench.Lay(size, smooth);
    benchmark::DoNotOptimize(volume);
  }
  state.counters["rocks"] = std::round(volume / (size * size * size));
  state.counters["triangles"] = bench.Triangles();
  state.counters["vertices"] = bench.Vertices();
  state.counters["meshes"] = bench.Meshes();
  state.counters["target_ms"] = kTargetMs;
}
BENCHMARK(BM_LayPondBorder)
    ->ArgsProduct({{6, 12, 18}, {0, 1}})
    ->ArgNames({"size", "smooth"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
