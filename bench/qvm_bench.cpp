// Model-file load throughput in MB/s: a large model (a tree of parts, each
// with a few meshes of a few thousand vertices) is written once with the
// model writer to a temporary file, then loaded repeatedly, as a library
// model is on first use: the file read into memory by the file manager and
// the tree read from it. A second case reads from memory only, to separate the reader from
// the file system.
//
// The materials of the model load their textures, which fall back to the
// default picture of the data folder: the benchmark makes a program folder
// of its own that holds that picture.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "benchfolder.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace {

// A grid mesh of columns x rows vertices.
Mesh* GridMesh(int columns, int rows, float offset, const RenderMaterial& material) {
  std::vector<Vertex> vertices;
  vertices.reserve(size_t(columns) * size_t(rows));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const float x = float(c) + offset, z = float(r);
      vertices.push_back({x, 0.1f * float((c * 7 + r * 3) % 11), z, 0, 1, 0, x / 16, z / 16});
    }
  std::vector<uint16_t> indices;
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < columns; ++c) {
      const uint16_t i = uint16_t(r * columns + c);
      indices.insert(indices.end(), {i, uint16_t(i + columns), uint16_t(i + 1), uint16_t(i + 1),
                                     uint16_t(i + columns), uint16_t(i + columns + 1)});
    }
  return new Mesh(vertices.data(), indices.data(), 0, int(vertices.size()), int(indices.size()),
                  material, nullptr);
}

// 64 parts under the root, each with three 64 x 64 meshes: about 786,000
// vertices and 1.5 million triangles, some 34 MB of file.
std::vector<uint8_t> LargeModelBytes() {
  Model model(QStringLiteral("bench.qvm"));
  model.MakeEmpty();
  Part* root = model.RootPart();
  const RenderMaterial materials[3] = {
      RenderMaterial(Color4(1, 0, 0, 1), QString(), 0, 0, true),
      RenderMaterial(Color4(1, 1, 1, 1), QStringLiteral("data\\texture\\bark.jpg"), 0, 0, true),
      RenderMaterial(Color4(0, 0.5f, 0, 1), QString(), 0, 0, true)};
  for (int p = 0; p < 64; ++p) {
    Part* part = new Part(QStringLiteral("part%1").arg(p), &model);
    part->SetMatrix(Matrix4::Translation(float(p) * 70, 0, 0));
    for (int m = 0; m < 3; ++m) part->AddMesh(GridMesh(64, 64, float(m) * 64, materials[m]));
    root->AddChild(part);
  }
  DynMemStream out;
  model.WriteTo(out, nullptr, Model::kFileKeepParts);
  return out.Content();
}

struct Fixture {
  // The program folder first: the model's materials load textures.
  Fixture() : bytes(LargeModelBytes()) {
    SetDevice(&device);
    path = folder.path() + QStringLiteral("/large.qvm");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
      file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  }
  BenchProgramFolder services;
  NullDevice device;
  std::vector<uint8_t> bytes;
  QTemporaryDir folder;
  QString path;
};

Fixture& GetFixture() {
  static Fixture fixture;
  return fixture;
}

void ReadOrFail(benchmark::State& state, MemStream& stream) {
  Model model(QStringLiteral("large.qvm"));
  if (!model.ReadFile(stream, nullptr)) state.SkipWithError("the model did not read");
  benchmark::DoNotOptimize(model.VertexCount());
}

void BM_QvmLoadFromFile(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  if (!fixture.services.IsReady()) {
    state.SkipWithError("the program folder could not be made");
    return;
  }
  for (auto _ : state) {
    // As the file managers hand a model file to the reader.
    std::unique_ptr<MemStream> stream = StdFileMgr().Open(fixture.path, kTextBinary);
    if (!stream) {
      state.SkipWithError("the temporary file cannot be read");
      break;
    }
    ReadOrFail(state, *stream);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.bytes.size()));
}
BENCHMARK(BM_QvmLoadFromFile)->Unit(benchmark::kMillisecond);

void BM_QvmReadFromMemory(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  if (!fixture.services.IsReady()) {
    state.SkipWithError("the program folder could not be made");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    MemStream stream;
    stream.LoadBytes(fixture.bytes.data(), uint32_t(fixture.bytes.size()), kOpenRead,
                     kTextBinary);
    state.ResumeTiming();
    ReadOrFail(state, stream);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.bytes.size()));
}
BENCHMARK(BM_QvmReadFromMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
