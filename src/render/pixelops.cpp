/*
 * Works on blocks of 32-bit pixels in plain CPU loops: recolouring, gradient filling and
 * filtering, plus copying a texture level into a 24-bit image. The functions keep no state between
 * calls; only the point maker draws on the shared random generator. Colour adjustment and
 * convolution both compute in float and pass each result through one truncating clamp. Sharpening
 * is a choice of kernel and factor handed to the convolution, which holds its results aside until
 * the whole block is filtered.
 */
#include "render/pixelops.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/random.h"
#include "render/devicetexture.h"
#include "render/renderstates.h"
#include "util/appservices.h"

namespace {

int TruncateChannel(float v) {
  // Truncated toward zero, then clamped; NaN counts as 0.
  if (!(v > 0.0f)) return 0;
  // The upper bound is tested on the float because casting a value too large for int is undefined.
  // 254.9 passes both tests and becomes 254.
  if (v >= 255.0f) return 255;
  return static_cast<int>(v);
}

}  // namespace

ColorMatrix MakeColorAdjustMatrix(int brightness, int contrast, int saturation, int hue) {
  // Saturation falls to 0 at -100 and rises four times as fast above 0;
  // contrast scales about mid-grey; brightness moves at most 0.35 of the
  // range.
  const float s = saturation <= 0 ? 1.0f + static_cast<float>(saturation) / 100.0f
                                  : 1.0f + 4.0f * static_cast<float>(saturation) / 100.0f;
  const float c = 1.0f + static_cast<float>(contrast) / 100.0f;
  ColorMatrix matrix;
  matrix.RotateHue(static_cast<float>(hue) / 100.0f * static_cast<float>(M_PI));
  matrix.SetSaturation(s);
  matrix.Scale(c, c, c);
  // Offsets the scaling so that mid-grey stays put: contrast 50 gives c = 1.5 and a pivot of
  // -63.75, and 127.5 x 1.5 - 63.75 is 127.5 again.
  const float pivot = (1.0f - c) * 0.5f * 255.0f;
  matrix.AddOffset(pivot, pivot, pivot);
  // Added after the contrast step, so contrast does not scale it; brightness 100 lifts each
  // channel by 89.25.
  const float lift = static_cast<float>(brightness) / 100.0f * 0.35f * 255.0f;
  matrix.AddOffset(lift, lift, lift);
  return matrix;
}

void AdjustImageColors(const uint32_t* src, uint32_t* dst, int width, int height, int srcPitch,
                       int dstPitch, int brightness, int contrast, int saturation, int hue) {
  // A negative pitch fails here too, so rows must run forward in memory.
  if (src == nullptr || dst == nullptr || width <= 0 || height <= 0 || srcPitch < width ||
      dstPitch < width)
    return;
  const ColorMatrix m = MakeColorAdjustMatrix(brightness, contrast, saturation, hue);
  for (int y = 0; y < height; ++y) {
    // Widened before multiplying, so a large block cannot overflow int in the row offset.
    const uint32_t* in = src + static_cast<ptrdiff_t>(y) * srcPitch;
    uint32_t* out = dst + static_cast<ptrdiff_t>(y) * dstPitch;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = in[x];  // read before the write: the blocks may be the same
      const float rgb[3] = {static_cast<float>((p >> 16) & 0xFF),
                            static_cast<float>((p >> 8) & 0xFF), static_cast<float>(p & 0xFF)};
      float c[3];
      m.Apply(rgb, c);
      out[x] = (p & 0xFF000000u) | static_cast<uint32_t>(TruncateChannel(c[0])) << 16 |
               static_cast<uint32_t>(TruncateChannel(c[1])) << 8 |
               static_cast<uint32_t>(TruncateChannel(c[2]));
    }
  }
}

QImage CreateDib24(const DeviceTexture& surface, int level, int width, int height,
                   bool blackBelowAlpha) {
  QImage dib;
  // A size out of range leaves the image null and so takes the same logged exit as a failed
  // allocation.
  if (width > 0 && height > 0 && width <= kMaxDeviceTextureSide &&
      height <= kMaxDeviceTextureSide)
    dib = QImage(width, height, QImage::Format_RGB888);
  if (dib.isNull()) {
    AppLog("Error %XH creating DIB section (%d x %d)",
           static_cast<unsigned>(static_cast<uint32_t>(kErrOutOfMemory)), width, height);
    return QImage();
  }
  // A new QImage has undefined pixels. This fill supplies the black for skipped texels and for the
  // area a smaller level does not cover.
  dib.fill(Qt::black);
  const QImage level0 = surface.LevelImage(level);
  const int w = std::min(width, level0.width()), h = std::min(height, level0.height());
  for (int y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(level0.constScanLine(y));
    // Fetched row by row because 24-bit QImage rows are padded to a multiple of four bytes.
    uint8_t* out = dib.scanLine(y);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = in[x];
      if (blackBelowAlpha && (p >> 24) < 0x20) continue;  // stays black
      out[3 * x] = static_cast<uint8_t>(p >> 16);
      out[3 * x + 1] = static_cast<uint8_t>(p >> 8);
      out[3 * x + 2] = static_cast<uint8_t>(p);
    }
  }
  return dib;
}

void FillHorizontalGradient(uint32_t* bits, int width, int height, int pitch, uint32_t start,
                            uint32_t end) {
  if (bits == nullptr || width <= 0 || height <= 0 || pitch < width) return;
  std::vector<uint32_t> row(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) {
    // A single column takes the start colour instead of dividing by zero; otherwise the last
    // column has t = 1 and reaches the end colour exactly.
    const double t = width > 1 ? static_cast<double>(x) / (width - 1) : 0.0;
    // The result is opaque whatever alpha the two colours carry.
    uint32_t texel = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      const int a = static_cast<int>((start >> shift) & 0xFF);
      const int b = static_cast<int>((end >> shift) & 0xFF);
      // Between 0 and 255 over three pixels the middle value is 127.5, stored as 127 in either
      // direction.
      const int v = static_cast<int>(a + (b - a) * t);  // truncated toward the start colour
      texel |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
    }
    row[static_cast<size_t>(x)] = texel;
  }
  for (int y = 0; y < height; ++y)
    std::copy(row.begin(), row.end(), bits + static_cast<ptrdiff_t>(y) * pitch);
}

void ConvolvePixels3x3(uint32_t* bits, int width, int height, int pitch,
                       const ConvolutionKernel& kernel, float factor) {
  if (bits == nullptr || width < 3 || height < 3 || pitch < width) return;
  const size_t rowLength = static_cast<size_t>(width);
  // Results go to a copy of the width x height pixels, so every pixel is
  // filtered from unfiltered neighbours; the border ring is copied as it is.
  std::vector<uint32_t> out(rowLength * static_cast<size_t>(height));
  // The copy is packed at width pixels per row, so offsets into it use width while offsets into
  // the block use pitch.
  for (int y = 0; y < height; ++y)
    std::copy(bits + static_cast<ptrdiff_t>(y) * pitch,
              bits + static_cast<ptrdiff_t>(y) * pitch + width,
              out.begin() + static_cast<ptrdiff_t>(y) * width);
  for (int y = 1; y < height - 1; ++y) {
    const uint32_t* rows[3] = {bits + static_cast<ptrdiff_t>(y - 1) * pitch,
                               bits + static_cast<ptrdiff_t>(y) * pitch,
                               bits + static_cast<ptrdiff_t>(y + 1) * pitch};
    uint32_t* target = out.data() + static_cast<ptrdiff_t>(y) * width;
    for (int x = 1; x < width - 1; ++x) {
      uint32_t texel = rows[1][x] & 0xFF000000u;  // alpha is never filtered
      for (int shift = 0; shift <= 16; shift += 8) {
        // Summed without clamping, since negative weights may take it below 0 or above 255 before
        // the factor brings it back.
        float sum = 0.0f;
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c)
            sum += kernel.weights[r * 3 + c] *
                   static_cast<float>((rows[r][x - 1 + c] >> shift) & 0xFF);
        texel |= static_cast<uint32_t>(TruncateChannel(sum * factor)) << shift;
      }
      target[x] = texel;
    }
  }
  // Written back only now, because the filter loop reads the rows above and below from the block
  // itself.
  for (int y = 1; y < height - 1; ++y)
    std::copy(out.begin() + static_cast<ptrdiff_t>(y) * width + 1,
              out.begin() + static_cast<ptrdiff_t>(y) * width + width - 1,
              bits + static_cast<ptrdiff_t>(y) * pitch + 1);
}

void SharpenPixels(uint32_t* bits, int width, int height, int pitch, int strength) {
  // The weights add up to centre - 8, so a minimum of 9 keeps the divisor at 1 or more. With
  // strength 12 a pixel of 110 among 100s becomes (1320 - 800) / 4 = 130; with 9 it becomes 190.
  const int centre = std::max(strength, 9);
  const ConvolutionKernel kernel{{0, -2, 0, -2, static_cast<float>(centre), -2, 0, -2, 0}};
  ConvolvePixels3x3(bits, width, height, pitch, kernel, 1.0f / static_cast<float>(centre - 8));
}

int32_t QualityForSpecular(float value) {
  // Thresholds sit slightly low so that a setting of 0.1, inexact as a float, still reaches level
  // 2. Negative values give 1, and NaN fails every comparison and gives 6.
  if (value < 0.09999f) return 1;
  if (value < 0.19999f) return 2;
  if (value < 0.59999f) return 3;
  if (value < 0.89999f) return 4;
  if (value < 0.99999f) return 5;
  return 6;
}

void MakeSpacedRandomPoints(std::vector<Point2>& points, float extent, float minimumDistance) {
  constexpr int kCandidates = 1000;
  const float limit = minimumDistance * minimumDistance;
  // Added without a distance test and without emptying the list, so points the caller left in it
  // also keep candidates away.
  points.emplace_back(0.0f, 0.0f);
  for (int i = 0; i < kCandidates; ++i) {
    // Separate statements fix the order of the draws, x before y. Rejected candidates are not
    // replaced, so each call makes 2000 draws however many points it keeps.
    const float x = Random(0.0f, extent);
    const float y = Random(0.0f, extent);
    bool spaced = true;
    for (size_t k = 0; k < points.size() && spaced; ++k) {
      const float dx = points[k].x - x, dy = points[k].y - y;
      // Compared as squares to avoid a root: for a distance of 2 the limit is 4, so an offset of
      // (1, 1) is rejected and (2, 0) is kept.
      spaced = dx * dx + dy * dy >= limit;
    }
    if (spaced) points.emplace_back(x, y);
  }
}
