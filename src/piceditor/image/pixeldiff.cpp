/*
 * Records how one picture differs from another as a flat array of words, replays such a record
 * onto a picture, and separately draws brush stamps. Build collects the runs first, which gives
 * the exact word count, then allocates once and copies in the new pixels. Apply walks the same
 * words and writes into the target's memory; it first compares the geometry Build stored, because
 * the offsets hold only for that row step.
 */
#include "piceditor/image/pixeldiff.h"

#include <cmath>
#include <cstring>
#include <new>

#include "piceditor/image/image.h"
#include "piceditor/image/pagehint.h"

namespace dantrel {

namespace {

// A run closes in front of this many unchanged pixels.
constexpr int kPixelDiffGapToClose = 8;

struct PixelDiffRun {
  int row;
  int column;
  int length;
};

// Appends the runs of one row, columns 0 .. width - 1.
void PixelDiffFindRowRuns(const uint32_t* from, const uint32_t* to, int width, int row,
                 std::vector<PixelDiffRun>& runs) {
  int j = 0;
  while (j < width) {
    if (from[j] == to[j]) {
      ++j;
      continue;
    }
    // Changes at columns 2 and 6 of a 20-pixel row give one run of 5 from column 2, as the gap of
    // 3 is absorbed. Changes at 2 and 11 leave a gap of 8 and give two runs. Absorbed pixels are
    // stored too, so Apply overwrites them as well.
    int e = j + 1;
    while (e < width) {
      if (from[e] != to[e]) {
        ++e;
        continue;
      }
      // Unchanged pixels from e on, up to the row's end.
      int same = 0;
      while (same < kPixelDiffGapToClose && e + same < width && from[e + same] == to[e + same])
        ++same;
      if (same >= kPixelDiffGapToClose) break;
      // A short gap (or the row's end): it belongs to the run.
      e += same;
    }
    runs.push_back({row, j, e - j});
    j = e;
  }
}

}  // namespace

void PixelDiff::Release() {
  // The swap gives the memory back, where clear() would keep the capacity.
  std::vector<int32_t>().swap(words_);
  width_ = height_ = rowStep_ = 0;
}

bool PixelDiff::Build(const Image* from, const Image* to) {
  Release();
  if (!from || !to || from->IsNull() || to->IsNull()) return true;
  width_ = from->Width();
  height_ = from->Height();
  rowStep_ = from->RowStepPixels();
  if (to->Width() != width_ || to->Height() != height_ || to->RowStepPixels() != rowStep_)
    return true;
  try {
    std::vector<PixelDiffRun> runs;
    size_t count = 1;  // the closing -1
    for (int y = 0; y < height_; ++y) {
      const uint32_t* fromRow = from->Row(y);
      const uint32_t* toRow = to->Row(y);
      // Unchanged rows are dismissed in one comparison, without the search pixel by pixel.
      if (std::memcmp(fromRow, toRow, sizeof(uint32_t) * static_cast<size_t>(width_)) == 0)
        continue;
      const size_t first = runs.size();
      PixelDiffFindRowRuns(fromRow, toRow, width_, y, runs);
      // Each run costs its length, its offset and its pixels: a single run of 5 makes 1 + 2 + 5 =
      // 8 words.
      for (size_t i = first; i < runs.size(); ++i) count += 2 + static_cast<size_t>(runs[i].length);
    }
    words_.reserve(count);
    // Must stand between reserve and resize: reserve obtains the memory without writing it, and
    // resize then fills it with zeros, which is the first write.
    AdviseLargePages(words_.data(), count * sizeof(int32_t));
    words_.resize(count);
    int32_t* out = words_.data();
    for (const PixelDiffRun& run : runs) {
      *out++ = run.length;
      *out++ = run.row * rowStep_ + run.column;
      std::memcpy(out, to->Row(run.row) + run.column,
                  sizeof(uint32_t) * static_cast<size_t>(run.length));
      out += run.length;
    }
    *out = -1;
  } catch (const std::bad_alloc&) {
    std::vector<int32_t>().swap(words_);
    return false;
  }
  return true;
}

void PixelDiff::Apply(Image* target) const {
  if (!target || words_.empty() || target->IsNull()) return;
  if (target->Width() != width_ || target->Height() != height_ ||
      target->RowStepPixels() != rowStep_)
    return;
  uint32_t* bits = target->FlushedBits();
  const int32_t* word = words_.data();
  const int32_t* end = word + words_.size();
  // The closing -1 ends the loop because it is not positive; the bounds test keeps the reads of
  // length and offset inside the array.
  while (word + 2 <= end && *word > 0) {
    const int length = word[0];
    const int offset = word[1];
    std::memcpy(bits + offset, word + 2, sizeof(uint32_t) * static_cast<size_t>(length));
    word += 2 + length;
  }
}

std::unique_ptr<Image> MakeBrushStamp(int size, int softness, uint32_t colorRef, int opacity,
                                      int margin) {
  if (opacity < 0) opacity = 0;
  if (opacity > 100) opacity = 100;
  // Added in 64 bits so that a large size and margin cannot overflow before the size check.
  const int64_t side = int64_t(size) + margin;
  if (!IsPictureSizeAllowed(side, side)) return nullptr;
  const int n = static_cast<int>(side);
  std::unique_ptr<Image> stamp;
  try {
    stamp = std::make_unique<Image>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!stamp->CreateBlank(n, n)) return nullptr;

  const uint32_t colour = ColorRefToPixel(colorRef);
  const float full = static_cast<float>(opacity) / 100.0f * 255.0f;
  const uint32_t fullPixel = (static_cast<uint32_t>(static_cast<int>(full)) << 24) | colour;

  // The disc formula would leave such a small brush empty on an even side: with n = 2 the nearest
  // pixels are 0.71 from the centre, beyond the radius of 0.5.
  if (size <= 1) {
    for (int y = 0; y < n; ++y) {
      uint32_t* row = stamp->Row(y);
      for (int x = 0; x < n; ++x) row[x] = colour;
    }
    stamp->SetPixel(n / 2, n / 2, fullPixel);
    return stamp;
  }

  // In pixel indices: 2.0 for n = 5, and 1.5, between the middle pixels, for n = 4.
  const float centre = static_cast<float>(n) * 0.5f - 0.5f;
  const float outer = static_cast<float>(size) * 0.5f;
  const float inner = (1.0f - static_cast<float>(softness) / 100.0f) * outer;
  for (int y = 0; y < n; ++y) {
    uint32_t* row = stamp->Row(y);
    const float dy = static_cast<float>(y) - centre;
    for (int x = 0; x < n; ++x) {
      const float dx = static_cast<float>(x) - centre;
      const float delta = std::sqrt(dx * dx + dy * dy) + 0.1f;
      if (delta <= inner) {
        row[x] = fullPixel;
      } else if (delta >= outer) {
        row[x] = colour;
      } else {
        // With softness 0 inner equals outer, and one of the branches above takes the pixel, so
        // this never divides by 0. For size 10 and softness 50 the radii are 5 and 2.5, and a
        // delta of 3.75 gives half coverage.
        const float t = (delta - inner) / (outer - inner);
        const int coverage = static_cast<int>((1.0f - t) * full);
        row[x] = (static_cast<uint32_t>(coverage) << 24) | colour;
      }
    }
  }
  return stamp;
}

}  // namespace dantrel
