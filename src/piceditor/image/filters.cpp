#include "piceditor/image/filters.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "piceditor/image/image.h"
#include "piceditor/image/pagehint.h"
#include "util/colormatrix.h"

namespace dantrel {

namespace {

// Below this many pixels a filter runs on the calling thread alone.
constexpr int64_t kFiltersThreadedPixels = 1 << 16;

// Runs body(firstRow, endRow) over bands that share out rows [0, rows)
// among the cores this process may use; the last band runs on the calling
// thread. Each row is handled by exactly one band, so a filter whose rows
// do not depend on each other gives the same pixels however they are
// shared. False when a band failed (its body returned false).
template <class Body>
bool FiltersForRowBands(int rows, int64_t pixels, Body body) {
  int bands = 1;
  if (pixels >= kFiltersThreadedPixels) bands = std::clamp(QThread::idealThreadCount(), 1, 64);
  bands = std::min(bands, std::max(rows, 1));
  if (bands <= 1) return body(0, rows);

  std::atomic<bool> ok{true};
  std::vector<std::thread> workers;
  auto bandStart = [&](int band) { return static_cast<int>(int64_t(rows) * band / bands); };
  for (int band = 0; band < bands - 1; ++band) {
    const int first = bandStart(band), end = bandStart(band + 1);
    try {
      workers.emplace_back([&ok, &body, first, end] {
        if (!body(first, end)) ok = false;
      });
    } catch (const std::exception&) {
      // No thread (or no room to keep it): this band runs here.
      if (!body(first, end)) ok = false;
    }
  }
  if (!body(bandStart(bands - 1), rows)) ok = false;
  for (std::thread& worker : workers) worker.join();
  return ok;
}

// A channel value as the filters write it: truncated toward zero and
// clamped to 0..255 (a NaN gives 0).
inline uint32_t FiltersClampChannel(float value) {
  value = value > 0.0f ? value : 0.0f;
  value = value < 255.0f ? value : 255.0f;
  return static_cast<uint32_t>(static_cast<int>(value));
}

// The new colour of a processed pixel: the pixel's own alpha kept, and a
// colour that would test as the key colour moved off it by green bit 2, so
// that a visible pixel never turns transparent.
inline uint32_t FiltersVisiblePixel(uint32_t own, uint32_t red, uint32_t green, uint32_t blue) {
  return (own & 0xFF000000u) | MovedOffKeyColor((red << 16) | (green << 8) | blue);
}


inline float FiltersRed(uint32_t pixel) { return static_cast<float>((pixel >> 16) & 0xFFu); }
inline float FiltersGreen(uint32_t pixel) { return static_cast<float>((pixel >> 8) & 0xFFu); }
inline float FiltersBlue(uint32_t pixel) { return static_cast<float>(pixel & 0xFFu); }

// The weighted sum of the nine samples of one channel, in single precision
// and in kernel order: every path of the convolution goes through here, so
// they all round alike.
inline float FiltersKernelSum(const float* k, float v0, float v1, float v2, float v3, float v4,
                              float v5, float v6, float v7, float v8) {
  float sum = k[0] * v0;
  sum += k[1] * v1;
  sum += k[2] * v2;
  sum += k[3] * v3;
  sum += k[4] * v4;
  sum += k[5] * v5;
  sum += k[6] * v6;
  sum += k[7] * v7;
  sum += k[8] * v8;
  return sum;
}

// One source row split into float channels, and whether it holds a key
// pixel.
struct ConvolveRowPlanes {
  std::vector<float> red, green, blue;
  bool hasKey = false;

  void Resize(int width) {
    red.resize(width);
    green.resize(width);
    blue.resize(width);
  }
  void Load(const uint32_t* row, int width) {
    bool key = false;
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = row[x];
      red[x] = FiltersRed(pixel);
      green[x] = FiltersGreen(pixel);
      blue[x] = FiltersBlue(pixel);
      key |= IsKeyColor(pixel);
    }
    hasKey = key;
  }
};

struct ConvolveJob {
  const uint32_t* source;
  const uint32_t* mask;  // null for the whole picture
  uint32_t* result;
  int width;
  int height;
  int step;  // pixels per row of all three pictures
  const float* k;
  float scale;
};

#if defined(__SSE2__)
// Four pixels at once; the same operations in the same order as the
// single-pixel path, so the results are identical.
inline __m128 ConvolveSum4(const __m128* k, const float* above, const float* own,
                           const float* below) {
  __m128 sum = _mm_mul_ps(k[0], _mm_loadu_ps(above - 1));
  sum = _mm_add_ps(sum, _mm_mul_ps(k[1], _mm_loadu_ps(above)));
  sum = _mm_add_ps(sum, _mm_mul_ps(k[2], _mm_loadu_ps(above + 1)));
  sum = _mm_add_ps(sum, _mm_mul_ps(k[3], _mm_loadu_ps(own - 1)));
  sum = _mm_add_ps(sum, _mm_mul_ps(k[4], _mm_loadu_ps(own)));
  sum = _mm_add_ps(sum, _mm_mul_ps(k[5], _mm_loadu_ps(own + 1)));
  sum = _mm_add_ps(sum, _mm_mul_ps(k[6], _mm_loadu_ps(below - 1)));
  sum = _mm_add_ps(sum, _mm_mul_ps(k[7], _mm_loadu_ps(below)));
  sum = _mm_add_ps(sum, _mm_mul_ps(k[8], _mm_loadu_ps(below + 1)));
  return sum;
}

// FiltersClampChannel on four values (max and min give 0 for a NaN too).
inline __m128i ConvolveClamp4(__m128 value) {
  value = _mm_max_ps(value, _mm_setzero_ps());
  value = _mm_min_ps(value, _mm_set1_ps(255.0f));
  return _mm_cvttps_epi32(value);
}
#endif

// Row y where neither it nor its neighbours hold a key pixel.
void ConvolveRowPlain(const ConvolveJob& job, int y, const ConvolveRowPlanes& above,
                      const ConvolveRowPlanes& own, const ConvolveRowPlanes& below) {
  const uint32_t* in = job.source + int64_t(y) * job.step;
  const uint32_t* maskRow = job.mask ? job.mask + int64_t(y) * job.step : nullptr;
  uint32_t* out = job.result + int64_t(y) * job.step;
  const float* k = job.k;
  const float scale = job.scale;
  const int end = job.width - 1;
  const float *ra = above.red.data(), *ga = above.green.data(), *ba = above.blue.data();
  const float *ro = own.red.data(), *go = own.green.data(), *bo = own.blue.data();
  const float *rb = below.red.data(), *gb = below.green.data(), *bb = below.blue.data();
  int x = 1;
#if defined(__SSE2__)
  __m128 k4[9];
  for (int i = 0; i < 9; ++i) k4[i] = _mm_set1_ps(k[i]);
  const __m128 scale4 = _mm_set1_ps(scale);
  const __m128i keyBits = _mm_set1_epi32(0x00CCCCCC), keyValue = _mm_set1_epi32(0x00CC00CC);
  const __m128i nudge = _mm_set1_epi32(0x0400), alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  for (; x + 4 <= end; x += 4) {
    const __m128i r = ConvolveClamp4(_mm_mul_ps(ConvolveSum4(k4, ra + x, ro + x, rb + x), scale4));
    const __m128i g = ConvolveClamp4(_mm_mul_ps(ConvolveSum4(k4, ga + x, go + x, gb + x), scale4));
    const __m128i b = ConvolveClamp4(_mm_mul_ps(ConvolveSum4(k4, ba + x, bo + x, bb + x), scale4));
    __m128i colour = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(r, 16), _mm_slli_epi32(g, 8)), b);
    const __m128i isKey = _mm_cmpeq_epi32(_mm_and_si128(colour, keyBits), keyValue);
    colour = _mm_or_si128(colour, _mm_and_si128(isKey, nudge));
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    colour = _mm_or_si128(colour, _mm_and_si128(source, alpha));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), colour);
  }
#endif
  for (; x < end; ++x) {
    const float r = FiltersKernelSum(k, ra[x - 1], ra[x], ra[x + 1], ro[x - 1], ro[x], ro[x + 1],
                                     rb[x - 1], rb[x], rb[x + 1]);
    const float g = FiltersKernelSum(k, ga[x - 1], ga[x], ga[x + 1], go[x - 1], go[x], go[x + 1],
                                     gb[x - 1], gb[x], gb[x + 1]);
    const float b = FiltersKernelSum(k, ba[x - 1], ba[x], ba[x + 1], bo[x - 1], bo[x], bo[x + 1],
                                     bb[x - 1], bb[x], bb[x + 1]);
    out[x] = FiltersVisiblePixel(in[x], FiltersClampChannel(r * scale),
                                 FiltersClampChannel(g * scale), FiltersClampChannel(b * scale));
  }
  if (maskRow) {
    // Unselected pixels go back to the source's.
    for (x = 1; x < end; ++x) out[x] = maskRow[x] ? out[x] : in[x];
  }
}

// Row y near key pixels: key pixels stay, and a key neighbour counts with
// the processed pixel's own colour.
void ConvolveRowKeyed(const ConvolveJob& job, int y) {
  const uint32_t* above = job.source + int64_t(y - 1) * job.step;
  const uint32_t* in = job.source + int64_t(y) * job.step;
  const uint32_t* below = job.source + int64_t(y + 1) * job.step;
  const uint32_t* maskRow = job.mask ? job.mask + int64_t(y) * job.step : nullptr;
  uint32_t* out = job.result + int64_t(y) * job.step;
  const float* k = job.k;
  for (int x = 1; x < job.width - 1; ++x) {
    const uint32_t own = in[x];
    if (IsKeyColor(own) || (maskRow && !maskRow[x])) {
      out[x] = own;
      continue;
    }
    const uint32_t n[9] = {above[x - 1], above[x], above[x + 1], in[x - 1], own,
                           in[x + 1],    below[x - 1], below[x], below[x + 1]};
    uint32_t v[9];
    for (int i = 0; i < 9; ++i) v[i] = IsKeyColor(n[i]) ? own : n[i];
    const float r =
        FiltersKernelSum(k, FiltersRed(v[0]), FiltersRed(v[1]), FiltersRed(v[2]), FiltersRed(v[3]),
                         FiltersRed(v[4]), FiltersRed(v[5]), FiltersRed(v[6]), FiltersRed(v[7]),
                         FiltersRed(v[8]));
    const float g = FiltersKernelSum(k, FiltersGreen(v[0]), FiltersGreen(v[1]), FiltersGreen(v[2]),
                                     FiltersGreen(v[3]), FiltersGreen(v[4]), FiltersGreen(v[5]),
                                     FiltersGreen(v[6]), FiltersGreen(v[7]), FiltersGreen(v[8]));
    const float b = FiltersKernelSum(k, FiltersBlue(v[0]), FiltersBlue(v[1]), FiltersBlue(v[2]),
                                     FiltersBlue(v[3]), FiltersBlue(v[4]), FiltersBlue(v[5]),
                                     FiltersBlue(v[6]), FiltersBlue(v[7]), FiltersBlue(v[8]));
    out[x] = FiltersVisiblePixel(own, FiltersClampChannel(r * job.scale),
                                 FiltersClampChannel(g * job.scale),
                                 FiltersClampChannel(b * job.scale));
  }
}

// Output rows [first, end) of the interior (row 1 + first on).
bool ConvolveBand(const ConvolveJob& job, int first, int end) {
  const int w = job.width;
  // Rows [first, end) of the result, each written whole: the frame (top and
  // bottom rows, first and last columns) as a copy of the source.
  auto copyRow = [&job, w](int y) {
    std::memcpy(job.result + int64_t(y) * job.step, job.source + int64_t(y) * job.step,
                sizeof(uint32_t) * static_cast<size_t>(w));
  };
  if (first == 0 && end > 0) copyRow(0);
  if (first <= job.height - 1 && end >= job.height) copyRow(job.height - 1);
  const int interiorFirst = std::max(first, 1), interiorEnd = std::min(end, job.height - 1);
  if (interiorFirst >= interiorEnd) return true;
  try {
    ConvolveRowPlanes planes[3];
    for (ConvolveRowPlanes& plane : planes) plane.Resize(w);
    // planes[(y + 1) % 3] holds source row y.
    for (int y = interiorFirst - 1; y <= interiorFirst; ++y)
      planes[(y + 1) % 3].Load(job.source + int64_t(y) * job.step, w);
    for (int y = interiorFirst; y < interiorEnd; ++y) {
      planes[(y + 2) % 3].Load(job.source + int64_t(y + 1) * job.step, w);
      const ConvolveRowPlanes& above = planes[y % 3];
      const ConvolveRowPlanes& own = planes[(y + 1) % 3];
      const ConvolveRowPlanes& below = planes[(y + 2) % 3];
      if (above.hasKey || own.hasKey || below.hasKey)
        ConvolveRowKeyed(job, y);
      else
        ConvolveRowPlain(job, y, above, own, below);
      const uint32_t* in = job.source + int64_t(y) * job.step;
      uint32_t* out = job.result + int64_t(y) * job.step;
      out[0] = in[0];
      out[w - 1] = in[w - 1];
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// A new picture whose pixels the caller writes, its store advised for large
// pages; null when the size is refused or memory runs out.
std::unique_ptr<Image> FiltersUnsetPicture(int width, int height) {
  auto result = std::unique_ptr<Image>(new (std::nothrow) Image);
  if (!result || !result->CreateUnset(width, height)) return nullptr;
  AdviseLargePages(result->FlushedBits(),
                   static_cast<size_t>(result->RowStep()) * static_cast<size_t>(result->Height()));
  return result;
}

bool FiltersMaskFits(const Image* source, const Image* mask) {
  return !mask || (!mask->IsNull() && mask->SameSize(*source) &&
                   mask->RowStepPixels() == source->RowStepPixels());
}

}  // namespace

std::unique_ptr<Image> Convolve3x3(const Image* source, const Image* mask, const Kernel3x3& kernel,
                                   float scale) {
  if (!source || source->IsNull() || !FiltersMaskFits(source, mask)) return nullptr;
  const int w = source->Width(), h = source->Height();
  if (w < 3 || h < 3) return source->Clone();
  std::unique_ptr<Image> result = FiltersUnsetPicture(source->Width(), source->Height());
  if (!result) return nullptr;
  const ConvolveJob job{source->Bits(), mask ? mask->Bits() : nullptr,
                        result->FlushedBits(), w, h, source->RowStepPixels(), kernel.k, scale};
  const bool ok = FiltersForRowBands(
      h, int64_t(w) * h, [&job](int first, int end) { return ConvolveBand(job, first, end); });
  if (!ok) return nullptr;
  return result;
}

std::unique_ptr<Image> BlurPicture(const Image* source, const Image* mask, int amount) {
  const float s = static_cast<float>(amount);
  const Kernel3x3 kernel{{1, 2, 1, 2, s, 2, 1, 2, 1}};
  return Convolve3x3(source, mask, kernel, 1.0f / (s + 12.0f));
}

std::unique_ptr<Image> SharpenPicture(const Image* source, const Image* mask, int amount) {
  if (amount < 9) amount = 9;
  const float s = static_cast<float>(amount);
  const Kernel3x3 kernel{{0, -2, 0, -2, s, -2, 0, -2, 0}};
  return Convolve3x3(source, mask, kernel, 1.0f / (s - 8.0f));
}

std::unique_ptr<Image> ApplyColorMatrix(const Image* source, const Image* mask,
                                        const ColorMatrix& matrix) {
  if (!source || source->IsNull() || !FiltersMaskFits(source, mask)) return nullptr;
  std::unique_ptr<Image> result = FiltersUnsetPicture(source->Width(), source->Height());
  if (!result) return nullptr;
  const int w = source->Width(), h = source->Height(), step = source->RowStepPixels();
  const uint32_t* in = source->Bits();
  const uint32_t* maskBits = mask ? mask->Bits() : nullptr;
  uint32_t* out = result->FlushedBits();
  const ColorMatrix m = matrix;
  FiltersForRowBands(h, int64_t(w) * h, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const uint32_t* inRow = in + int64_t(y) * step;
      const uint32_t* maskRow = maskBits ? maskBits + int64_t(y) * step : nullptr;
      uint32_t* outRow = out + int64_t(y) * step;
      for (int x = 0; x < w; ++x) {
        const uint32_t own = inRow[x];
        const float channel[3] = {FiltersRed(own), FiltersGreen(own), FiltersBlue(own)};
        uint32_t value[3];
        for (int j = 0; j < 3; ++j)
          value[j] = FiltersClampChannel(channel[0] * m.m[0][j] + channel[1] * m.m[1][j] +
                                         channel[2] * m.m[2][j] + m.offset[j]);
        const uint32_t pixel = FiltersVisiblePixel(own, value[0], value[1], value[2]);
        const bool take = !IsKeyColor(own) && (!maskRow || maskRow[x]);
        outRow[x] = take ? pixel : own;
      }
    }
    return true;
  });
  return result;
}

std::unique_ptr<Image> BlendPictures(const Image* a, const Image* b, float t) {
  if (!a || !b || a->IsNull() || b->IsNull() || !a->SameSize(*b)) return nullptr;
  t = t > 0.0f ? t : 0.0f;
  t = t < 1.0f ? t : 1.0f;
  auto result = FiltersUnsetPicture(a->Width(), a->Height());
  if (!result) return nullptr;
  const float u = 1.0f - t;
  for (int y = 0; y < a->Height(); ++y) {
    const uint32_t* rowA = a->Row(y);
    const uint32_t* rowB = b->Row(y);
    uint32_t* out = result->Row(y);
    for (int x = 0; x < a->Width(); ++x) {
      const uint32_t pa = rowA[x], pb = rowB[x];
      const ColorVector mixed{u * FiltersRed(pa) + t * FiltersRed(pb),
                              u * FiltersGreen(pa) + t * FiltersGreen(pb),
                              u * FiltersBlue(pa) + t * FiltersBlue(pb)};
      // Two visible pixels never mix into a transparent one.
      const bool visible = !IsKeyColor(pa) && !IsKeyColor(pb);
      out[x] = visible ? MovedOffKeyColor(mixed.Pack()) : mixed.Pack();
    }
  }
  return result;
}

void CompositePicture(Image* destination, const Image* source, const Image* mask,
                      bool protectKey) {
  if (!destination || !source || destination->IsNull() || source->IsNull()) return;
  if (!destination->SameSize(*source)) return;
  if (mask && (mask->IsNull() || !mask->SameSize(*source))) return;
  for (int y = 0; y < destination->Height(); ++y) {
    uint32_t* out = destination->Row(y);
    const uint32_t* in = source->Row(y);
    const uint32_t* maskRow = mask ? mask->Row(y) : nullptr;
    for (int x = 0; x < destination->Width(); ++x) {
      if (maskRow && !maskRow[x]) continue;
      const uint32_t d = out[x];
      const uint32_t s = in[x];
      const bool keyDestination = IsKeyColor(d);
      if (protectKey && keyDestination) continue;
      const float a = static_cast<float>(s >> 24) * 0.003921568859368563f;
      if (a == 0.0f) continue;
      if (IsKeyColor(s)) {
        out[x] = KeyColor;
      } else if (keyDestination) {
        out[x] = s;
      } else {
        const float u = 1.0f - a;
        const ColorVector mixed{u * FiltersRed(d) + a * FiltersRed(s),
                                u * FiltersGreen(d) + a * FiltersGreen(s),
                                u * FiltersBlue(d) + a * FiltersBlue(s)};
        out[x] = MovedOffKeyColor(mixed.Pack());
      }
    }
  }
}

namespace {

// The sampling window along one side: the scale rounded half away from
// zero, clamped to 1..3 and made odd.
int FiltersResizeWindow(float scale) {
  int window = static_cast<int>(std::round(scale));
  window = std::clamp(window, 1, 3);
  if (window % 2 == 0) ++window;
  return window;
}

}  // namespace

std::unique_ptr<Image> ResizePicture(const Image* source, int width, int height) {
  if (!source || source->IsNull()) return nullptr;
  width = std::max(width, 1);
  height = std::max(height, 1);
  const int w = source->Width(), h = source->Height();
  if (width == w && height == h) return source->Clone();
  auto result = FiltersUnsetPicture(width, height);
  if (!result) return nullptr;

  const float sx = static_cast<float>(w) / static_cast<float>(width);
  const float sy = static_cast<float>(h) / static_cast<float>(height);
  const int kx = FiltersResizeWindow(sx), ky = FiltersResizeWindow(sy);
  const int hx = -(kx / 2), hy = -(ky / 2);

  // The sample positions add up in single precision; over tens of
  // thousands of steps the sum can pass the source's last row or column,
  // where the sample is held so that the edge does not turn transparent.
  float fy = 0.0f;
  for (int oy = 0; oy < height; ++oy, fy += sy) {
    const int y0 = std::min(static_cast<int>(fy), h - 1);
    uint32_t* out = result->Row(oy);
    float fx = 0.0f;
    for (int ox = 0; ox < width; ++ox, fx += sx) {
      const int x0 = std::min(static_cast<int>(fx), w - 1);
      uint32_t red = 0, green = 0, blue = 0, n = 0;
      for (int dy = 0; dy < ky; ++dy) {
        const int sampleY = y0 + hy + dy;
        if (sampleY < 0 || sampleY >= h) continue;
        const uint32_t* row = source->Row(sampleY);
        for (int dx = 0; dx < kx; ++dx) {
          const int sampleX = x0 + hx + dx;
          if (sampleX < 0 || sampleX >= w) continue;
          const uint32_t pixel = row[sampleX];
          if (IsKeyColor(pixel)) continue;
          const uint32_t weight = (sampleX == x0 && sampleY == y0) ? 4u : 1u;
          red += weight * ((pixel >> 16) & 0xFFu);
          green += weight * ((pixel >> 8) & 0xFFu);
          blue += weight * (pixel & 0xFFu);
          n += weight;
        }
      }
      if (n == 0) {
        out[ox] = KeyColor;
        continue;
      }
      if (n > 1) {
        const float inverse = 1.0f / static_cast<float>(n);
        red = static_cast<uint32_t>(static_cast<float>(red) * inverse);
        green = static_cast<uint32_t>(static_cast<float>(green) * inverse);
        blue = static_cast<uint32_t>(static_cast<float>(blue) * inverse);
      }
      // A mean of visible pixels stays visible.
      out[ox] = MovedOffKeyColor(0xFF000000u | (red << 16) | (green << 8) | blue);
    }
  }
  return result;
}

}  // namespace dantrel
