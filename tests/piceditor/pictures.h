#pragma once
// Small helpers of the picture editor's tests: pictures made from rows of
// words, and a comparison of every 32-bit word, alpha included (QImage's
// own comparison ignores the alpha byte of an RGB32 picture).
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "piceditor/image/image.h"

namespace dantreltest {

// True when both pictures have one size and the same words everywhere.
inline bool SamePixels(const dantrel::Image& a, const dantrel::Image& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

// A picture of the given rows (each the same length).
inline std::unique_ptr<dantrel::Image> PictureOf(
    std::initializer_list<std::initializer_list<uint32_t>> rows) {
  auto picture = std::make_unique<dantrel::Image>();
  const int h = static_cast<int>(rows.size());
  const int w = h ? static_cast<int>(rows.begin()->size()) : 0;
  if (!picture->CreateBlank(w, h)) return picture;
  int y = 0;
  for (const auto& row : rows) {
    int x = 0;
    for (uint32_t pixel : row) picture->SetPixel(x++, y, pixel);
    ++y;
  }
  return picture;
}

// A picture of one colour.
inline std::unique_ptr<dantrel::Image> UniformPicture(int w, int h, uint32_t pixel) {
  auto picture = std::make_unique<dantrel::Image>();
  if (!picture->CreateBlank(w, h)) return picture;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) picture->SetPixel(x, y, pixel);
  return picture;
}

}  // namespace dantreltest
