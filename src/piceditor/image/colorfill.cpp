#include "piceditor/image/colorfill.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "piceditor/image/image.h"
#include "piceditor/image/pagehint.h"

namespace dantrel {

namespace {

// A position waiting on the flood fill's stack.
struct ColorFillSeed {
  int x;
  int y;
};

}  // namespace

void ColorFill::SetReference(uint32_t reference) {
  reference_ = reference;
  const int tolerance = static_cast<int>(std::min<uint32_t>(tolerance_, 255u));
  const int shifts[3] = {16, 8, 0};
  for (int c = 0; c < 3; ++c) {
    const int value = static_cast<int>((reference >> shifts[c]) & 0xFFu);
    const int low = std::max(value - tolerance, 0), high = std::min(value + tolerance, 255);
    low_[c] = static_cast<uint32_t>(low);
    span_[c] = static_cast<uint32_t>(high - low);
  }
}

inline bool ColorFill::Matches(uint32_t pixel) const {
  // A channel below its lowest value wraps round to a large difference.
  return (((pixel >> 16) & 0xFFu) - low_[0] <= span_[0]) &
         (((pixel >> 8) & 0xFFu) - low_[1] <= span_[1]) & ((pixel & 0xFFu) - low_[2] <= span_[2]);
}

inline bool ColorFill::MayWrite(int offset) const {
  if (mask_ && mask_[offset] == 0) return false;
  return !protectKey_ || !IsKeyColor(source_[offset]);
}

void ColorFill::WriteSpan(int rowOffset, int left, int right) {
  uint32_t* out = destination_ + rowOffset;
  if (!mask_ && !protectKey_) {
    std::fill(out + left, out + right + 1, fillColour_);
    return;
  }
  for (int column = left; column <= right; ++column)
    if (MayWrite(rowOffset + column)) out[column] = fillColour_;
}

void ColorFill::Release() { std::vector<uint8_t>().swap(visited_); }

void ColorFill::FillMatching(const Image* source, Image* destination, uint32_t fillColorRef,
                             uint32_t tolerance, uint32_t reference, const Image* mask,
                             bool protectKey) {
  if (!source || !destination || source->IsNull() || destination->IsNull()) return;
  if (!destination->SameSize(*source)) return;
  if (mask && (mask->IsNull() || !mask->SameSize(*source))) return;
  width_ = source->Width();
  height_ = source->Height();
  rowStep_ = source->RowStepPixels();
  tolerance_ = tolerance;
  SetReference(reference);
  fillColour_ = ColorRefToPixel(fillColorRef);
  protectKey_ = protectKey;
  for (int y = 0; y < height_; ++y) {
    // The destination's row first: the source may be the same picture.
    uint32_t* out = destination->Row(y);
    const uint32_t* in = source->Row(y);
    const uint32_t* maskRow = mask ? mask->Row(y) : nullptr;
    for (int x = 0; x < width_; ++x) {
      const uint32_t pixel = in[x];
      if (!Matches(pixel)) continue;
      if (maskRow && maskRow[x] == 0) continue;
      if (protectKey_ && IsKeyColor(pixel)) continue;
      out[x] = fillColour_;
    }
  }
}

void ColorFill::FillMatchingAt(const Image* source, Image* destination, uint32_t fillColorRef,
                               uint32_t tolerance, int x, int y, const Image* mask,
                               bool protectKey) {
  if (!source || source->IsNull()) return;
  if (x < 0 || y < 0 || x >= source->Width() || y >= source->Height()) return;
  FillMatching(source, destination, fillColorRef, tolerance, source->Pixel(x, y), mask,
               protectKey);
}

bool ColorFill::FloodFill(const Image* source, Image* destination, uint32_t fillColorRef,
                          uint32_t tolerance, int x, int y, const Image* mask, bool protectKey) {
  if (!source || !destination || source->IsNull() || destination->IsNull()) return true;
  width_ = source->Width();
  height_ = source->Height();
  rowStep_ = source->RowStepPixels();
  tolerance_ = tolerance;
  fillColour_ = ColorRefToPixel(fillColorRef);
  protectKey_ = protectKey;
  if (!destination->SameSize(*source) || destination->RowStepPixels() != rowStep_) return true;
  if (mask && (mask->IsNull() || !mask->SameSize(*source) || mask->RowStepPixels() != rowStep_))
    return true;
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return true;
  // The destination's pixels first: the source may be the same picture.
  destination_ = destination->FlushedBits();
  source_ = source->Bits();
  mask_ = mask ? mask->Bits() : nullptr;
  if (mask_ && mask_[y * rowStep_ + x] == 0) return true;
  SetReference(source_[y * rowStep_ + x]);

  const int w = width_;
  const int h = height_;
  try {
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (visited_.capacity() < pixels) {
      std::vector<uint8_t>().swap(visited_);
      visited_.reserve(pixels);
      AdviseLargePages(visited_.data(), pixels);
    }
    visited_.assign(pixels, 0);
  } catch (const std::bad_alloc&) {
    Release();
    return false;
  }

  // Span fill. Each span taken off the stack is walked out to its ends;
  // then every run of unvisited matching pixels just above and below it
  // gets one position on the stack (its walk covers the rest of the run).
  // So the stack is bounded by the picture, and each pixel is walked once
  // (only a position taken again after another span reached it is
  // rewritten alone).
  bool complete = true;
  try {
    std::vector<ColorFillSeed> stack;
    stack.push_back({x, y});
    while (!stack.empty()) {
      const ColorFillSeed seed = stack.back();
      stack.pop_back();
      const int rowOffset = seed.y * rowStep_;
      uint8_t* visitedRow = visited_.data() + static_cast<size_t>(seed.y) * w;
      const uint32_t* sourceRow = source_ + rowOffset;

      // The span through the seed: the seed itself (it matched when it was
      // put on the stack) and the unvisited matching pixels either side.
      int left = seed.x;
      while (left - 1 >= 0 && !visitedRow[left - 1] && Matches(sourceRow[left - 1])) --left;
      int right = seed.x;
      while (right + 1 < w && !visitedRow[right + 1] && Matches(sourceRow[right + 1])) ++right;
      std::memset(visitedRow + left, 1, static_cast<size_t>(right - left + 1));
      WriteSpan(rowOffset, left, right);

      for (int next : {seed.y - 1, seed.y + 1}) {
        if (next < 0 || next >= h) continue;
        const uint8_t* nextVisited = visited_.data() + static_cast<size_t>(next) * w;
        const uint32_t* nextSource = source_ + next * rowStep_;
        bool inRun = false;
        for (int column = left; column <= right; ++column) {
          const bool open = !nextVisited[column] && Matches(nextSource[column]);
          if (open && !inRun) stack.push_back({column, next});
          inRun = open;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    complete = false;
  }
  return complete;
}

}  // namespace dantrel
