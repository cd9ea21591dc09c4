// The key=value layer on a design-sized text: about 50 MB of UTF-16 lines
// (with the mark) written through PersistStream to a file (over the file of
// the run before, and as a new file) and to memory, and read back from
// memory the way the design reader does (the file's bytes in one
// MemStream). Reports MB/s of file bytes each way.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <vector>

#include "core/datastream.h"
#include "core/persist.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

namespace {

// The text's size; PERSIST_BENCH_MB sets another (smaller runs for a
// profiler).
uint64_t TargetBytes() {
  const QByteArray mb = qgetenv("PERSIST_BENCH_MB");
  const uint64_t n = mb.isEmpty() ? 50 : mb.toULongLong();
  return (n > 0 ? n : 50) << 20;
}

// One scene object as an object writer would put it: base keys first,
// numbers of every kind, a name, a path, a tagged key and now and then a
// byte block (a small thumbnail).
struct Record {
  int32_t index;
  uint32_t magic;
  Point3 position;
  Matrix4 matrix;
  float height, width, angle;
  uint32_t flags;
  QString name;
  QString model;
};

Record MakeRecord(int i) {
  Record r;
  r.index = i;
  r.magic = 0x80000000u + static_cast<uint32_t>(i) * 2654435761u;
  r.position = Point3(i * 12.5f, (i % 17) * 0.375f, -i * 3.1f);
  r.matrix = Matrix4::RotationY(i * 0.01f);
  r.matrix.m[12] = r.position.x;
  r.matrix.m[13] = r.position.y;
  r.matrix.m[14] = r.position.z;
  r.height = 96.0f + i % 50;
  r.width = 0.1f * (i % 1000);
  r.angle = static_cast<float>(i % 360);
  r.flags = 0x10u | (i % 3 == 0 ? 0x1u : 0u);
  r.name = QStringLiteral("Accessory %1").arg(i);
  r.model = QStringLiteral("data\\plant\\shrub%1.qvm").arg(i % 40);
  return r;
}

const std::vector<uint8_t>& Thumbnail() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(2048);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 37 + 11);
    return b;
  }();
  return bytes;
}

void WriteRecord(PersistStream& p, const Record& r, int i) {
  p.WriteInt("[Accessory]", 1);
  p.WriteInt("Index", r.index);
  p.WriteUInt("Magic", r.magic);
  p.WriteUInt("Flags", r.flags);
  p.WriteString("Name", r.name);
  p.WriteString("Model", r.model);
  p.WritePoint3("Position", r.position);
  p.WriteMatrix("Matrix", r.matrix);
  p.WriteFloat("Height", r.height);
  p.WriteFloat("Width", r.width);
  p.WriteFloat("Angle", r.angle);
  p.WriteBool("Visible", 1);
  p.WriteIntPair("Size", i % 640, i % 480);
  p.WriteFloat("Elevation", r.position.y, 302);
  if (i % 50 == 0) p.WriteBlob(Thumbnail().data(), static_cast<uint32_t>(Thumbnail().size()));
}

// Reads one record back; false when the text is not what was written.
bool ReadRecord(PersistStream& p, int i, std::vector<uint8_t>& blob) {
  int32_t section = 0, index = 0, w = 0, h = 0;
  uint32_t magic = 0, flags = 0;
  bool visible = false;
  QString name, model;
  Point3 position;
  Matrix4 matrix;
  float height = 0, width = 0, angle = 0, elevation = 0;
  bool ok = p.ReadInt("[Accessory]", section, 0);
  ok &= p.ReadInt("Index", index, -1);
  ok &= p.ReadUInt("Magic", magic, 0);
  ok &= p.ReadUInt("Flags", flags, 0);
  ok &= p.ReadString("Name", name, QString());
  ok &= p.ReadString("Model", model, QString());
  ok &= p.ReadPoint3("Position", position, Point3());
  ok &= p.ReadMatrix("Matrix", matrix, Matrix4());
  ok &= p.ReadFloat("Height", height, 0);
  ok &= p.ReadFloat("Width", width, 0);
  ok &= p.ReadFloat("Angle", angle, 0);
  ok &= p.ReadBool("Visible", visible, false);
  ok &= p.ReadIntPair("Size", w, h, 0, 0);
  ok &= p.ReadFloat("Elevation", elevation, 0, 302);
  if (i % 50 == 0) ok &= p.ReadBlob(blob, static_cast<int64_t>(Thumbnail().size())) > 0;
  return ok && index == i;
}

// The records making about TargetBytes() of file, and the file itself.
struct Design {
  QTemporaryDir dir;
  QString path;
  std::vector<Record> records;
  QByteArray bytes;
};

// Writes the design to a file through PersistStream; false when the file
// did not take all of it.
bool WriteDesignTo(const Design& design, const QString& path) {
  FileStream file;
  if (!file.Open(path, kOpenWrite, kTextUtf16)) return false;
  {
    PersistStream p(&file, false, false);
    p.WriteFileVersion(209);
    for (size_t i = 0; i < design.records.size(); ++i)
      WriteRecord(p, design.records[i], static_cast<int>(i));
  }
  return file.Finish();
}

void WriteDesign(Design& design) { WriteDesignTo(design, design.path); }

Design& TheDesign() {
  static Design design = [] {
    Design d;
    d.path = d.dir.path() + QStringLiteral("/bench.hzp");
    // Measure one record's share first, then make enough of them.
    DynMemStream probe;
    {
      PersistStream p(&probe, false, false);
      for (int i = 0; i < 100; ++i) WriteRecord(p, MakeRecord(i), i);
    }
    const uint64_t perRecord = probe.GetSize() / 100;
    const int count = static_cast<int>(TargetBytes() / perRecord);
    d.records.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) d.records.push_back(MakeRecord(i));
    return d;
  }();
  return design;
}

void SetRate(benchmark::State& state, uint64_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations() * bytes) / 1e6,
                                              benchmark::Counter::kIsRate);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

// Writing: records to a file in UTF-16 with the mark.
void BM_PersistWriteFile(benchmark::State& state) {
  Design& design = TheDesign();
  for (auto _ : state) WriteDesign(design);
  SetRate(state, static_cast<uint64_t>(QFile(design.path).size()));
}

// Writing to a file that is not there yet: the stream's own cost, without
// the file system's truncating of the file written before (removed while
// the clock is stopped). Next to BM_PersistWriteMemory, this is how much the
// file costs over memory.
void BM_PersistWriteNewFile(benchmark::State& state) {
  Design& design = TheDesign();
  const QString path = design.dir.path() + QStringLiteral("/new.hzp");
  uint64_t size = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(path);
    state.ResumeTiming();
    if (!WriteDesignTo(design, path)) {
      state.SkipWithError("the file was not written");
      break;
    }
  }
  size = static_cast<uint64_t>(QFile(path).size());
  QFile::remove(path);
  SetRate(state, size);
}

// Writing into memory alone (the copy of a selection), without the file.
void BM_PersistWriteMemory(benchmark::State& state) {
  Design& design = TheDesign();
  DynMemStream stream;
  auto writeAll = [&] {
    stream.Clear();  // the capacity stays
    PersistStream p(&stream, false, false);
    p.WriteFileVersion(209);
    for (size_t i = 0; i < design.records.size(); ++i)
      WriteRecord(p, design.records[i], static_cast<int>(i));
  };
  // One pass outside the timing grows the block once: the figure is the
  // layer's, not the memory allocator's.
  writeAll();
  for (auto _ : state) writeAll();
  SetRate(state, stream.GetSize());
}

// Reading: the file's bytes in one MemStream (loaded once), every key read
// back in order.
void BM_PersistReadMemory(benchmark::State& state) {
  Design& design = TheDesign();
  if (!QFile::exists(design.path)) WriteDesign(design);
  QFile file(design.path);
  file.open(QIODevice::ReadOnly);
  const QByteArray bytes = file.readAll();
  // The file's bytes in one block, as the file managers hand them over.
  MemStream stream;
  stream.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextUtf16);
  std::vector<uint8_t> blob;
  for (auto _ : state) {
    stream.Seek(0);
    stream.ReadBOM();
    PersistStream p(&stream, true, false);
    if (p.ReadFileVersion() != 209) state.SkipWithError("no file version");
    for (size_t i = 0; i < design.records.size(); ++i) {
      if (!ReadRecord(p, static_cast<int>(i), blob)) {
        state.SkipWithError("the text did not read back");
        break;
      }
    }
  }
  SetRate(state, static_cast<uint64_t>(bytes.size()));
}

BENCHMARK(BM_PersistWriteFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PersistWriteNewFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PersistWriteMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PersistReadMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
