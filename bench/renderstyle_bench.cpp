// The painted picture styles on a 4000 x 3000 picture: what follows the
// mask render (grading, glow or paper, and the watercolour median), on a
// synthetic picture and mask: a sky over the top third (black in the mask),
// ground and objects below with bright patches. The paper is a noisy
// 256 x 256 texture made in memory. The picture and mask are restored from
// their originals between iterations, outside the timing.
//
// Cases: style 4 (grading and the highlight glow), 5 (grading and pencil
// paper), 6 (painting paper), 7 (grading, median and watercolour paper),
// and the median alone.
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/resource.h"
#include "render/devicetexture.h"
#include "render/hirestarget.h"
#include "render/renderservices.h"
#include "render/renderstates.h"
#include "render/renderstyle.h"
#include "render/texture.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

uint32_t Next(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

DeviceTexturePtr MakeSurface(int width, int height) {
  return DeviceTexture::Create(width, height, 1, kFormatX8R8G8B8, kPoolSystemMem);
}

uint32_t* RowOf(DeviceTexture& surface, int y) {
  return reinterpret_cast<uint32_t*>(surface.MutableBits(0) +
                                     static_cast<size_t>(y) * surface.Pitch(0));
}

// The picture: sky blue at the top, green ground with noise below, with a
// few bright squares; the mask: black sky, the ground's colours below.
void MakePictureAndMask(DeviceTexturePtr& picture, DeviceTexturePtr& mask) {
  picture = MakeSurface(kWidth, kHeight);
  mask = MakeSurface(kWidth, kHeight);
  uint32_t state = 7u;
  for (int y = 0; y < kHeight; ++y) {
    uint32_t* colour = RowOf(*picture, y);
    uint32_t* key = RowOf(*mask, y);
    for (int x = 0; x < kWidth; ++x) {
      if (y < kHeight / 3) {
        colour[x] = 0xFF6090E0u;
        key[x] = 0xFF000000u;
        continue;
      }
      const uint32_t noise = Next(state) & 0x3F;
      const bool bright = ((x / 250) + (y / 250)) % 5 == 0;
      const uint32_t g = bright ? 220 + (noise & 0x1F) : 90 + noise;
      const uint32_t r = bright ? 230 : 40 + noise / 2;
      const uint32_t b = bright ? 210 : 30 + noise / 3;
      colour[x] = 0xFF000000u | r << 16 | g << 8 | b;
      key[x] = colour[x];
    }
  }
}

void CopySurface(DeviceTexture& to, const DeviceTexture& from) {
  std::memcpy(to.MutableBits(0), from.Bits(0), from.LevelByteSize(0));
}

// Every paper asked for is one noisy grey paper made in memory.
class MemoryPaperServices : public DefaultRenderServices {
 public:
  MemoryPaperServices() : paper_(QStringLiteral("paper")) {
    ResMgr::SetCurrentFrameTime(1000);
    DeviceTexturePtr data = MakeSurface(256, 256);
    uint32_t state = 99u;
    for (int y = 0; y < 256; ++y) {
      uint32_t* row = RowOf(*data, y);
      for (int x = 0; x < 256; ++x) row[x] = 0xFF000000u | ((100 + (Next(state) & 0x3F)) * 0x010101u);
    }
    paper_.AttachD3DTexture(data);
  }
  Texture* GetTexture(const QString&, bool, bool, bool) override { return &paper_; }

 private:
  Texture paper_;
};

struct Inputs {
  DeviceTexturePtr picture, mask, originalPicture, originalMask;
  MemoryPaperServices services;
  Inputs() {
    MakePictureAndMask(originalPicture, originalMask);
    picture = MakeSurface(kWidth, kHeight);
    mask = MakeSurface(kWidth, kHeight);
    SetRenderServices(&services);
  }
};

Inputs& SharedInputs() {
  static Inputs inputs;
  return inputs;
}

void BM_PaintedStyle(benchmark::State& state) {
  const int style = static_cast<int>(state.range(0));
  Inputs& in = SharedInputs();
  for (auto _ : state) {
    state.PauseTiming();
    CopySurface(*in.picture, *in.originalPicture);
    CopySurface(*in.mask, *in.originalMask);
    state.ResumeTiming();
    HiResRenderTarget record(kWidth, kHeight, style);
    ApplyRenderStyleWithMask(record, *in.picture, in.mask.get());
    record.ReleaseSurface();
    benchmark::DoNotOptimize(in.picture->Bits(0));
  }
  state.SetLabel("style " + std::to_string(style) + ", 4000 x 3000");
}
BENCHMARK(BM_PaintedStyle)->Arg(5)->Arg(6)->Arg(7)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Median5x5(benchmark::State& state) {
  Inputs& in = SharedInputs();
  for (auto _ : state) {
    state.PauseTiming();
    CopySurface(*in.picture, *in.originalPicture);
    state.ResumeTiming();
    MedianFilter5x5(*in.picture);
    benchmark::DoNotOptimize(in.picture->Bits(0));
  }
}
BENCHMARK(BM_Median5x5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
