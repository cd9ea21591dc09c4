// Dantrel's picture routines on large pictures: the blur of a 4096 x 4096
// picture, a flood fill of 16 megapixels, the undo of a full-picture filter
// (applying the run-encoded difference back), and the undo memory of one
// step (the bytes of its two difference records) for a brush stroke, a
// rectangle fill and a full-picture filter, printed as counters.
//
// The filters share rows among the cores this process may use; run with
// `taskset -c 2,3` to see the figures on two cores.
#include <benchmark/benchmark.h>

#include <QThread>
#include <cmath>
#include <cstdint>
#include <memory>

#include "piceditor/image/colorfill.h"
#include "piceditor/image/filters.h"
#include "piceditor/image/image.h"
#include "piceditor/image/pixeldiff.h"

namespace {

using dantrel::Image;

constexpr int kSide = 4096;

// A photograph-like picture: smooth colour ramps with fine grain, so that a
// blur changes nearly every pixel.
std::unique_ptr<Image> MakePhoto(int side) {
  auto picture = std::make_unique<Image>();
  if (!picture->CreateBlank(side, side)) return nullptr;
  for (int y = 0; y < side; ++y) {
    uint32_t* row = picture->Row(y);
    for (int x = 0; x < side; ++x) {
      const uint32_t grain = (static_cast<uint32_t>(x * 7919 + y * 104729) >> 3) & 15u;
      const uint32_t red = ((x >> 4) + grain) & 0xFFu;
      const uint32_t green = ((y >> 4) + grain) & 0xFFu;
      const uint32_t blue = (((x + y) >> 5) + 40u) & 0x7Fu;
      row[x] = (red << 16) | (green << 8) | blue;
    }
  }
  return picture;
}

std::unique_ptr<Image> Uniform(int side, uint32_t pixel) {
  auto picture = std::make_unique<Image>();
  if (!picture->CreateBlank(side, side)) return nullptr;
  for (int y = 0; y < side; ++y) {
    uint32_t* row = picture->Row(y);
    for (int x = 0; x < side; ++x) row[x] = pixel;
  }
  return picture;
}

void BM_BlurPicture4096(benchmark::State& state) {
  auto photo = MakePhoto(kSide);
  if (!photo) return state.SkipWithError("no picture");
  for (auto _ : state) {
    auto blurred = dantrel::BlurPicture(photo.get(), nullptr, 4);
    if (!blurred) return state.SkipWithError("the blur failed");
    benchmark::DoNotOptimize(blurred->Bits());
  }
  state.counters["threads"] = QThread::idealThreadCount();
  state.counters["Mpixels/s"] = benchmark::Counter(
      double(kSide) * kSide * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The fill tool in place on the picture: uniform, and with a grid of walls
// whose gaps make the fill wind through many short spans. Each run fills
// back with the other colour.
void BM_FloodFill16Megapixels(benchmark::State& state) {
  const bool walls = state.range(0) != 0;
  auto picture = Uniform(kSide, 0x00204060u);
  if (!picture) return state.SkipWithError("no picture");
  if (walls) {
    for (int y = 0; y < kSide; ++y) {
      uint32_t* row = picture->Row(y);
      for (int x = 0; x < kSide; ++x)
        if ((x % 16 == 7 && y % 64 != 3) || (y % 16 == 9 && x % 64 != 5)) row[x] = 0x00FFFFFFu;
    }
  }
  const uint32_t colours[2] = {0x00806040u, 0x00604020u};  // interface colours
  dantrel::ColorFill fill;
  bool ok = true;
  int turn = 0;
  for (auto _ : state) {
    ok = fill.FloodFill(picture.get(), picture.get(), colours[turn], 0, kSide / 2, kSide / 2,
                        nullptr, false) &&
         ok;
    turn ^= 1;
  }
  fill.Release();
  if (!ok) state.SkipWithError("the fill ran out of memory");
  state.counters["Mpixels/s"] = benchmark::Counter(
      double(kSide) * kSide * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Undo and redo of a full-picture blur alternate: each run applies one
// record of the step to the whole picture.
void BM_UndoFullPictureFilter(benchmark::State& state) {
  auto photo = MakePhoto(kSide);
  if (!photo) return state.SkipWithError("no picture");
  auto blurred = dantrel::BlurPicture(photo.get(), nullptr, 4);
  dantrel::PixelDiff redo, undo;
  if (!blurred || !redo.Build(photo.get(), blurred.get()) ||
      !undo.Build(blurred.get(), photo.get()))
    return state.SkipWithError("no undo step");
  int turn = 0;
  for (auto _ : state) {
    (turn == 0 ? undo : redo).Apply(blurred.get());
    turn ^= 1;
    benchmark::DoNotOptimize(blurred->Bits());
  }
  state.counters["record_MB"] = double(undo.ByteSize()) / (1024.0 * 1024.0);
}

// A brush stroke as the draw tool paints it: a soft stamp of 24 pixels
// composited along a curve, every few pixels.
void PaintStroke(Image& picture) {
  const int size = 24, margin = 8;
  auto stamp = dantrel::MakeBrushStamp(size, 50, 0x0020A0F0u, 100, margin);
  const int n = stamp->Width();
  Image patch;
  patch.CreateBlank(n, n);
  for (int i = 0; i < 400; ++i) {
    const float t = static_cast<float>(i) / 400.0f;
    const int cx = 600 + static_cast<int>(2800.0f * t);
    const int cy = 2000 + static_cast<int>(900.0f * std::sin(t * 6.0f));
    const int left = cx - n / 2, top = cy - n / 2;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) patch.SetPixel(x, y, picture.Pixel(left + x, top + y));
    dantrel::CompositePicture(&patch, stamp.get(), nullptr, false);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) picture.SetPixel(left + x, top + y, patch.Pixel(x, y));
  }
}

// The fill tool inside a rectangular selection of 1200 x 800 pixels.
void FillRectangle(Image& picture) {
  auto mask = Uniform(kSide, 0);
  for (int y = 1000; y < 1800; ++y)
    for (int x = 1500; x < 2700; ++x) mask->SetPixel(x, y, 0x00FFFFFFu);
  dantrel::ColorFill fill;
  fill.FloodFill(&picture, &picture, 0x00FFFFFFu, 255, 2000, 1400, mask.get(), false);
}

// The memory of one undo step (both records) and the time to build them.
void BM_UndoStepMemory(benchmark::State& state) {
  auto before = MakePhoto(kSide);
  if (!before) return state.SkipWithError("no picture");
  std::unique_ptr<Image> after;
  switch (state.range(0)) {
    case 0:
      after = before->Clone();
      PaintStroke(*after);
      state.SetLabel("brush stroke");
      break;
    case 1:
      after = before->Clone();
      FillRectangle(*after);
      state.SetLabel("rectangle fill");
      break;
    default:
      after = dantrel::BlurPicture(before.get(), nullptr, 4);
      state.SetLabel("full-picture blur");
      break;
  }
  if (!after) return state.SkipWithError("no edit");
  int64_t changed = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) changed += before->Pixel(x, y) != after->Pixel(x, y);

  dantrel::PixelDiff redo, undo;
  for (auto _ : state) {
    if (!redo.Build(before.get(), after.get()) || !undo.Build(after.get(), before.get()))
      return state.SkipWithError("out of memory");
  }
  const double bytes = double(redo.ByteSize() + undo.ByteSize());
  state.counters["step_bytes"] = bytes;
  state.counters["step_MB"] = bytes / (1024.0 * 1024.0);
  state.counters["changed_pixels"] = double(changed);
  state.counters["bytes_per_changed_pixel"] = changed ? bytes / double(changed) : 0.0;
  state.counters["full_pictures"] = bytes / (4.0 * kSide * kSide);
}

}  // namespace

BENCHMARK(BM_BlurPicture4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FloodFill16Megapixels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoFullPictureFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoStepMemory)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
