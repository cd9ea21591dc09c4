// Picture decoding into textures: CreateTextureFromFileData on a 1024 x 1024
// picture made in memory, one run per file format (JPEG, PNG, TGA, DDS with
// DXT1 blocks, the own format). Reports MB/s of file bytes and pictures/s.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <cstdint>
#include <string>

#include "render/ddsfile.h"
#include "render/picturefile.h"
#include "render/renderstates.h"
#include "render/surfaceops.h"
#include "render/texturefile.h"

namespace {

constexpr int kSide = 1024;

// Smooth colour ramps with a little texture, and alpha varying in bands
// (the own format's runs and the formats with alpha carry it).
QImage MakePicture() {
  QImage picture(kSide, kSide, QImage::Format_ARGB32);
  for (int y = 0; y < kSide; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kSide; ++x) {
      const int noise = static_cast<int>((static_cast<uint32_t>(x * 7919 + y * 104729) >> 3) & 15);
      row[x] = qRgba((x / 4 + noise) & 0xFF, (y / 4) & 0xFF, ((x + y) / 8) & 0xFF,
                     (y / 64) % 2 ? 0xFF : ((x / 16) * 4) & 0xFF);
    }
  }
  return picture;
}

QByteArray Encode(const QImage& picture, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, format, quality);
  return bytes;
}

enum Kind { kJpeg, kPng, kTga, kDds, kOwn };

QByteArray MakeFile(Kind kind) {
  const QImage picture = MakePicture();
  switch (kind) {
    case kJpeg: return Encode(picture.convertToFormat(QImage::Format_RGB32), "JPEG", 90);
    case kPng: return Encode(picture, "PNG", -1);
    case kTga: return WriteTga(picture, true);
    case kDds: return WriteDds(picture, DdsFormat::kDxt1);
    case kOwn: return WriteOwnTextureFile(picture);
  }
  return {};
}

void BM_DecodePicture(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const QByteArray file = MakeFile(kind);
  if (file.isEmpty()) {
    state.SkipWithError("the picture could not be encoded");
    return;
  }
  for (auto _ : state) {
    DeviceTexturePtr texture =
        CreateTextureFromFileData(file, kFormatUnknown, kImageFilterTriangle, 0, nullptr, false,
                                  kPoolManaged, 0, false, nullptr, nullptr);
    if (!texture) {
      state.SkipWithError("the picture was not decoded");
      return;
    }
    benchmark::DoNotOptimize(texture->Bits(0));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.size());
  state.counters["pictures/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["file KB"] = file.size() / 1024.0;
}

const char* const kNames[] = {"JPEG", "PNG", "TGA", "DDS-DXT1", "own"};

}  // namespace

BENCHMARK(BM_DecodePicture)
    ->ArgNames({"format"})
    ->DenseRange(kJpeg, kOwn)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // picture format plugins
  for (int i = kJpeg; i <= kOwn; ++i)
    benchmark::AddCustomContext("format " + std::to_string(i), kNames[i]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
