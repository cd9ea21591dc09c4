// Importing a 3DS model of 100,000 triangles: the benchmark writes the file
// itself (four objects of 25,000 triangles, a gently waved grid each, with
// two materials and texture coordinates), then imports it repeatedly: the
// file read, its chunks parsed, the normals computed, the vertices welded
// into meshes and the model centred. The aim is well under 500 ms a file.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <memory>

#include "benchfolder.h"
#include "render/import3ds.h"
#include "render/model.h"
#include "render/nulldevice.h"

namespace {

void U16(QByteArray& b, uint16_t v) {
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>(v >> 8));
}
void U32(QByteArray& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void F32(QByteArray& b, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  U32(b, v);
}
QByteArray Chunk(uint16_t id, const QByteArray& contents) {
  QByteArray b;
  U16(b, id);
  U32(b, static_cast<uint32_t>(contents.size() + 6));
  return b + contents;
}

// A grid of (columns + 1) x (rows + 1) points and 2 x columns x rows
// triangles; the first half of the triangles in "Stone", the rest "Moss".
QByteArray GridObject(int index, int columns, int rows) {
  QByteArray points, uv, faces, stone, moss;
  U16(points, static_cast<uint16_t>((columns + 1) * (rows + 1)));
  U16(uv, static_cast<uint16_t>((columns + 1) * (rows + 1)));
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c) {
      F32(points, static_cast<float>(c + index * (columns + 2)));
      F32(points, static_cast<float>(r));
      F32(points, std::sin(0.3f * c) * std::cos(0.2f * r));
      F32(uv, c / 16.0f);
      F32(uv, r / 16.0f);
    }
  const int triangles = 2 * columns * rows;
  U16(faces, static_cast<uint16_t>(triangles));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const auto p = static_cast<uint16_t>(r * (columns + 1) + c);
      const auto q = static_cast<uint16_t>(p + columns + 1);
      const uint16_t corners[2][3] = {{p, static_cast<uint16_t>(p + 1), q},
                                      {static_cast<uint16_t>(p + 1), static_cast<uint16_t>(q + 1), q}};
      for (const auto& t : corners) {
        for (uint16_t v : t) U16(faces, v);
        U16(faces, 7);  // edge flags
      }
    }
  stone.append("Stone", 6);
  moss.append("Moss", 5);
  U16(stone, static_cast<uint16_t>(triangles / 2));
  U16(moss, static_cast<uint16_t>(triangles - triangles / 2));
  for (int t = 0; t < triangles; ++t) U16(t < triangles / 2 ? stone : moss, static_cast<uint16_t>(t));
  faces += Chunk(0x4130, stone) + Chunk(0x4130, moss);
  QByteArray mesh = Chunk(0x4110, points) + Chunk(0x4140, uv) + Chunk(0x4120, faces);
  QByteArray object = QByteArray("Grid") + QByteArray::number(index);
  object.append('\0');
  return Chunk(0x4000, object + Chunk(0x4100, mesh));
}

QByteArray MaterialChunk(const char* name, uint8_t r, uint8_t g, uint8_t b) {
  QByteArray n(name);
  n.append('\0');
  QByteArray rgb;
  rgb.append(static_cast<char>(r));
  rgb.append(static_cast<char>(g));
  rgb.append(static_cast<char>(b));
  return Chunk(0xAFFF, Chunk(0xA000, n) + Chunk(0xA020, Chunk(0x0011, rgb)));
}

void BM_Import3ds100kTriangles(benchmark::State& state) {
  BenchProgramFolder program;
  NullDevice device;
  Device* previous = SetDevice(&device);
  QTemporaryDir folder;
  const QString source = folder.path() + QStringLiteral("/grid.3ds");
  const QString destination = folder.path() + QStringLiteral("/out/temp1.qvm");
  QByteArray editor = MaterialChunk("Stone", 150, 150, 140) + MaterialChunk("Moss", 60, 120, 40);
  for (int i = 0; i < 4; ++i) editor += GridObject(i, 125, 100);  // 25,000 triangles each
  QFile file(source);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(Chunk(0x4D4D, Chunk(0x3D3D, editor))) < 0) {
    state.SkipWithError("cannot write the file");
    return;
  }
  file.close();
  int triangles = 0;
  for (auto _ : state) {
    Importer3ds importer;
    std::unique_ptr<Model> model = Import3dsFile(importer, source, destination);
    if (!model) {
      state.SkipWithError("import failed");
      break;
    }
    triangles = model->TriangleCount();
    benchmark::DoNotOptimize(triangles);
  }
  state.counters["triangles"] = triangles;
  SetDevice(previous);
}
BENCHMARK(BM_Import3ds100kTriangles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
