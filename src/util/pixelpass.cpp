/*
 * Computes smoothed pixels row by row from a source block into a separate destination. The keyed
 * averages check the rectangle, then walk an area of it and let KeyedAveragePixel mix nine samples
 * per pixel, with neighbours held inside the bounds. The box blurs check the sizes and hand each
 * row to one running-sum routine, which sees the pixels only through two small functions, so alpha
 * and byte rows share the arithmetic. No state is kept between calls.
 */
#include "util/pixelpass.h"

#include <cstddef>

namespace {

// Runs the keyed average over area, taking neighbours from within bounds
// (a neighbour outside bounds is replaced by the pixel's own row or column).
void KeyedAverageArea(uint32_t* destination, const uint32_t* source, int pitch,
                      const PixelRect& area, const PixelRect& bounds, uint32_t key) {
  // The wider type makes the row offsets below multiply as ptrdiff_t, so a large block does not
  // overflow int.
  const ptrdiff_t stride = pitch;
  for (int y = area.top; y < area.bottom; ++y) {
    // At an edge of the bounds the pixel's own row stands in. In a corner the pixel itself is
    // therefore sampled four times, its two side neighbours twice each and the diagonal one once.
    const int above = y > bounds.top ? y - 1 : y;
    const int below = y + 1 < bounds.bottom ? y + 1 : y;
    const uint32_t* rowAbove = source + above * stride;
    const uint32_t* row = source + y * stride;
    const uint32_t* rowBelow = source + below * stride;
    uint32_t* out = destination + y * stride;
    for (int x = area.left; x < area.right; ++x) {
      const int left = x > bounds.left ? x - 1 : x;
      const int right = x + 1 < bounds.right ? x + 1 : x;
      out[x] = KeyedAveragePixel(rowAbove, row, rowBelow, left, x, right, key);
    }
  }
}

bool IsValidRect(const PixelRect& r, int pitch) {
  // Only the pitch is known here, so the caller must make sure that bottom stays within the
  // block's height.
  return r.left >= 0 && r.top >= 0 && r.right <= pitch && r.left < r.right && r.top < r.bottom;
}

}  // namespace

uint32_t KeyedAveragePixel(const uint32_t* rowAbove, const uint32_t* row, const uint32_t* rowBelow,
                           int left, int x, int right, uint32_t key) {
  const uint32_t* rows[3] = {rowAbove, row, rowBelow};
  const int columns[3] = {left, x, right};
  uint32_t sum[4] = {0, 0, 0, 0};
  uint32_t count = 0;
  for (const uint32_t* r : rows) {
    for (int c : columns) {
      const uint32_t p = r[c];
      // The whole word is compared, alpha included, so a pixel with the key's colour but another
      // alpha still counts.
      if (p == key) continue;
      sum[0] += p & 0xFF;
      sum[1] += (p >> 8) & 0xFF;
      sum[2] += (p >> 16) & 0xFF;
      sum[3] += p >> 24;
      ++count;
    }
  }
  // This also keeps the divisions below from dividing by zero.
  if (count == 0) return key;
  return (sum[0] / count) | (sum[1] / count) << 8 | (sum[2] / count) << 16 | (sum[3] / count) << 24;
}

void KeyedAverageRect(uint32_t* destination, const uint32_t* source, int pitch,
                      const PixelRect& rect, uint32_t key) {
  if (!IsValidRect(rect, pitch)) return;
  KeyedAverageArea(destination, source, pitch, rect, rect, key);
}

void KeyedAverageInterior(uint32_t* destination, const uint32_t* source, int pitch,
                          const PixelRect& rect, uint32_t key) {
  if (!IsValidRect(rect, pitch)) return;
  const PixelRect inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  // A 4 x 4 rectangle leaves a 2 x 2 inside and is processed; one 3 pixels wide leaves a single
  // column and is not.
  if (inner.right - inner.left < 2 || inner.bottom - inner.top < 2) return;
  KeyedAverageArea(destination, source, pitch, inner, rect, key);
}

namespace {

// One row of the running box sum: sample(i) reads the source value at i,
// store(x, value) writes the result.
template <typename Sample, typename Store>
void BlurRow(int width, int radius, Sample sample, Store store) {
  // The sum is built once and then slides, so the cost per pixel does not grow with the radius.
  // With radius 1 the row 10, 20, 60 starts at 10 + 10 + 20 = 40 and stores 13, then 90 gives 30
  // and 140 gives 46.
  const int last = width - 1;
  auto clamped = [&](long long i) {
    return sample(static_cast<int>(i < 0 ? 0 : i > last ? last : i));
  };
  const long long taps = 2LL * radius + 1;
  long long sum = 0;
  for (long long i = -radius; i <= radius; ++i) sum += clamped(i);
  for (int x = 0; x < width; ++x) {
    store(x, static_cast<uint32_t>(sum / taps));
    // The sample leaving the window is read again after earlier results were stored, so source and
    // destination must be different buffers.
    sum += clamped(static_cast<long long>(x) + radius + 1) -
           clamped(static_cast<long long>(x) - radius);
  }
}

}  // namespace

void BoxBlurRowsAlpha(const uint32_t* source, uint32_t* destination, int width, int height,
                      int radius, int pitch) {
  if (width <= 0 || height <= 0 || radius < 0 || pitch < width) return;
  for (int y = 0; y < height; ++y) {
    const uint32_t* in = source + static_cast<ptrdiff_t>(y) * pitch;
    uint32_t* out = destination + static_cast<ptrdiff_t>(y) * pitch;
    // The mean of bytes never exceeds 255, so the shift by 24 loses nothing. The low 24 bits come
    // from the destination, which must hold its colours before the call.
    BlurRow(
        width, radius, [in](int i) { return static_cast<long long>(in[i] >> 24); },
        [out](int x, uint32_t a) { out[x] = (out[x] & 0x00FFFFFFu) | (a << 24); });
  }
}

void BoxBlurRowsBytes(const uint8_t* source, uint8_t* destination, int width, int height,
                      int radius) {
  if (width <= 0 || height <= 0 || radius < 0) return;
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = source + static_cast<ptrdiff_t>(y) * width;
    uint8_t* out = destination + static_cast<ptrdiff_t>(y) * width;
    BlurRow(
        width, radius, [in](int i) { return static_cast<long long>(in[i]); },
        [out](int x, uint32_t v) { out[x] = static_cast<uint8_t>(v); });
  }
}
