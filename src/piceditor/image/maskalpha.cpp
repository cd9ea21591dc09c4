/*
 * Per-pixel passes over 32-bit pictures and masks whose top byte carries coverage and whose low
 * three bytes carry colour. Most exported functions hold just the rule for one pixel and hand it
 * as a lambda to a walker: one for a pair of pictures, one for a single picture, one that filters
 * through a working copy. The walkers make the null, empty and size checks, so a call that fails
 * them returns without a change or a report. ClearAlphaOutside needs pixel positions and therefore
 * runs its own loop.
 */
#include "piceditor/image/maskalpha.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "piceditor/image/image.h"

namespace dantrel {

namespace {

// Both pictures exist and have one size.
bool MaskPair(const Image* a, const Image* b) {
  return a && b && !a->IsNull() && !b->IsNull() && a->SameSize(*b);
}

// Calls f(destination pixel, source pixel) for every pixel of a pair.
template <typename F>
void MaskEachPair(Image* destination, const Image* source, F f) {
  if (!MaskPair(destination, source)) return;
  for (int y = 0; y < destination->Height(); ++y) {
    uint32_t* d = destination->Row(y);
    const uint32_t* s = source->Row(y);
    for (int x = 0; x < destination->Width(); ++x) f(d[x], s[x]);
  }
}

template <typename F>
void MaskEachPixel(Image* picture, F f) {
  if (!picture || picture->IsNull()) return;
  for (int y = 0; y < picture->Height(); ++y) {
    uint32_t* row = picture->Row(y);
    for (int x = 0; x < picture->Width(); ++x) f(row[x]);
  }
}

// The 1 2 1 / 2 4 2 / 1 2 1 weighted sum of one byte (at shift) around an
// interior pixel.
uint32_t MaskWeightedSum(const Image& picture, int x, int y, int shift) {
  // The weights add up to 16, so a caller's division by 16 brings the largest sum, 16 * 255 =
  // 4080, back to 255.
  static constexpr uint32_t kWeights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
  uint32_t sum = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    const uint32_t* row = picture.Row(y + dy);
    for (int dx = -1; dx <= 1; ++dx)
      sum += kWeights[dy + 1][dx + 1] * ((row[x + dx] >> shift) & 0xFF);
  }
  return sum;
}

// Runs the passes of a 3 x 3 filter over the interior pixels through a
// working copy; `pixel` gives an interior pixel's new value from the
// picture as it stands before the pass.
template <typename F>
void MaskFilterPasses(Image* picture, int passes, F pixel) {
  if (!picture || picture->IsNull() || passes < 1) return;
  const int w = picture->Width();
  const int h = picture->Height();
  // Below 3 pixels in either direction there is no interior, so no copy is made.
  if (w < 3 || h < 3) return;
  // A clone rather than a blank picture: the passes skip the one-pixel frame, and CopyTo must hand
  // it back unchanged.
  std::unique_ptr<Image> work = picture->Clone();
  if (!work) return;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 1; y < h - 1; ++y) {
      uint32_t* out = work->Row(y);
      // Reading one picture and writing the other keeps filtered neighbours out of the sums; in
      // place, the rows above would already be smoothed.
      for (int x = 1; x < w - 1; ++x) out[x] = pixel(*picture, x, y);
    }
    // The copy back makes this pass's result the input of the next one.
    work->CopyTo(picture);
  }
}

int MaskClampByte(float value) {
  // Written as a negation so that NaN also gives 0; converting it to int would be undefined.
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return int(value);
}

}  // namespace

void CopyCoveredPixels(Image* destination, const Image* source) {
  MaskEachPair(destination, source, [](uint32_t& d, uint32_t s) {
    // Nothing is blended: a source pixel with alpha 1 replaces the destination as fully as one
    // with alpha 255.
    if (s >> 24) d = s;
  });
}

void TakeAlpha(Image* destination, const Image* source) {
  MaskEachPair(destination, source,
               [](uint32_t& d, uint32_t s) { d = (d & 0x00FFFFFFu) | (s & 0xFF000000u); });
}

void AlphaFromRed(Image* destination, const Image* source) {
  // Red sits in bits 16 to 23, so a shift by 8 lands it in the alpha byte: 0x00800000 becomes
  // 0x80000000.
  MaskEachPair(destination, source,
               [](uint32_t& d, uint32_t s) { d = (d & 0x00FFFFFFu) | ((s & 0x00FF0000u) << 8); });
}

void InvertMask(Image* mask) {
  MaskEachPixel(mask, [](uint32_t& p) {
    // Grey is not complemented: 0x00808080 turns white, and a second inversion makes it black, so
    // soft masks lose their levels here.
    p = (p & 0xFF000000u) | ((p & 0x00FFFFFFu) == 0x00FFFFFFu ? 0u : 0x00FFFFFFu);
  });
}

void SetCoverage(Image* picture, int coverage) {
  const uint32_t alpha = uint32_t(coverage & 0xFF) << 24;
  MaskEachPixel(picture, [alpha](uint32_t& p) {
    // The OR keeps alpha bits already set: alpha 0x80 with coverage 0x40 ends as 0xC0. The exact
    // coverage results where alpha was 0 before.
    p = IsKeyColor(p) ? (p & 0x00FFFFFFu) : (p | alpha);
  });
}

void ClearAlphaOutside(Image* picture, const QRect& placement, const QRect& bounds) {
  if (!picture || picture->IsNull()) return;
  // Only the pixels the picture has, however large the placement.
  const int columns = std::min(placement.width(), picture->Width());
  const int rows = std::min(placement.height(), picture->Height());
  // 64-bit sums keep positions near the int limits from overflowing. With a placement at x = -5
  // and bounds from 0 to 10, columns 0 to 4 lie at -5 to -1 and lose their alpha.
  const int64_t left = bounds.x(), top = bounds.y();
  const int64_t right = left + bounds.width(), bottom = top + bounds.height();
  for (int y = 0; y < rows; ++y) {
    uint32_t* row = picture->Row(y);
    const int64_t py = int64_t(placement.y()) + y;
    const bool rowInside = py >= top && py < bottom;
    for (int x = 0; x < columns; ++x) {
      const int64_t px = int64_t(placement.x()) + x;
      if (!rowInside || px < left || px >= right) row[x] &= 0x00FFFFFFu;
    }
  }
}

void FillMasked(Image* picture, const Image* mask, uint32_t value) {
  if (!mask) {
    MaskEachPixel(picture, [value](uint32_t& p) { p = value; });
    return;
  }
  MaskEachPair(picture, mask, [value](uint32_t& p, uint32_t m) {
    // The whole mask word is tested, so 0x01000000 counts as set although its colour bits are 0.
    if (m) p = value;
  });
}

void FillUnmasked(Image* picture, const Image* mask, uint32_t value) {
  MaskEachPair(picture, mask, [value](uint32_t& p, uint32_t m) {
    if (!m) p = value;
  });
}

void FeatherAlpha(Image* picture, int passes) {
  MaskFilterPasses(picture, passes, [](const Image& from, int x, int y) {
    const uint32_t p = from.Pixel(x, y);
    if (IsKeyColor(p)) return p & 0x00FFFFFFu;
    // Next to an edge where the three right-hand neighbours have alpha 0 and the rest 255, the sum
    // is 12 * 255 = 3060 and the new alpha 191.
    return (p & 0x00FFFFFFu) | ((MaskWeightedSum(from, x, y, 24) / 16) << 24);
  });
}

void SmoothGreyMask(Image* picture, int passes) {
  MaskFilterPasses(picture, passes, [](const Image& from, int x, int y) {
    // A grey pixel has three equal bytes, so the blue one stands for all. A lone 255 among zeros
    // gives 4 * 255 / 16 = 63.
    const uint32_t v = (MaskWeightedSum(from, x, y, 0) / 16) & 0xFF;
    return (v << 16) | (v << 8) | v;
  });
}

void ColorDistanceMask(Image* mask, const Image* source, uint32_t colorRef, int tolerance) {
  // A COLORREF has red in its lowest byte, while the pixels below have it in bits 16 to 23.
  const float targetRed = float(colorRef & 0xFF);
  const float targetGreen = float((colorRef >> 8) & 0xFF);
  const float targetBlue = float((colorRef >> 16) & 0xFF);
  // Keeps the radius above 0, since its inverse is taken below.
  if (tolerance < 1) tolerance = 1;
  // The largest distance between two colours is about 442, so the huge radius takes in every
  // colour, with weights of 254 or 255.
  const float radius = tolerance == 255 ? 9999999.0f : 0.75f * float(tolerance);
  const float radiusSquared = radius * radius;
  const float inverse = 1.0f / radius;
  MaskEachPair(mask, source, [&](uint32_t& m, uint32_t s) {
    if (IsKeyColor(s)) return;
    const float dr = float((s >> 16) & 0xFF) - targetRed;
    const float dg = float((s >> 8) & 0xFF) - targetGreen;
    const float db = float(s & 0xFF) - targetBlue;
    const float squared = dr * dr + dg * dg + db * db;
    // Comparing squares saves the root for pixels outside. With tolerance 40 the radius is 30, and
    // a distance of 15 gives 127.5, stored as 127. A pixel in range overwrites an earlier weight,
    // even a higher one.
    if (!(squared < radiusSquared)) return;
    const uint32_t g = uint32_t(MaskClampByte((1.0f - std::sqrt(squared) * inverse) * 255.0f));
    m = (g << 16) | (g << 8) | g;
  });
}

void ColorizeMasked(Image* picture, const Image* weightMask, uint32_t colorRef, float strength) {
  const float target[3] = {float(colorRef & 0xFF), float((colorRef >> 8) & 0xFF),
                           float((colorRef >> 16) & 0xFF)};
  MaskEachPair(picture, weightMask, [&](uint32_t& p, uint32_t m) {
    if ((m & 0xFF) == 0 || IsKeyColor(p)) return;
    // The factor is 1 / 255. With strength 0.5 and a mask byte of 255, a channel at 100 aimed at
    // 201 reaches 150.5 and is stored as 150; the clamp catches overshoot from strengths above 1.
    const float w = strength * (float((m >> 16) & 0xFF) * 0.003921569f);
    uint32_t out = 0;
    for (int channel = 0; channel < 3; ++channel) {
      const int shift = 16 - 8 * channel;  // red, green, blue
      const float c = float((p >> shift) & 0xFF);
      out |= uint32_t(MaskClampByte(c + w * (target[channel] - c))) << shift;
    }
    // A visible pixel never turns transparent.
    p = MovedOffKeyColor(out);
  });
}

}  // namespace dantrel
