#include "render/pixelops.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/devicetexture.h"
#include "render/renderstates.h"
#include "util/appservices.h"

namespace {

// A colour transform out = m * (r, g, b) + offset, one row per channel.
struct ColourMatrix {
  double m[3][3];
  double offset[3];
};

ColourMatrix Multiply(const double a[3][3], const ColourMatrix& b) {
  ColourMatrix r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r.m[i][j] = 0;
      for (int k = 0; k < 3; ++k) r.m[i][j] += a[i][k] * b.m[k][j];
    }
    r.offset[i] = 0;
    for (int k = 0; k < 3; ++k) r.offset[i] += a[i][k] * b.offset[k];
  }
  return r;
}

// Weights of red, green and blue in a pixel's brightness, used by the
// saturation change (greys stay grey, brightness is kept).
constexpr double kLumR = 0.3086, kLumG = 0.6094, kLumB = 0.0820;

// The one matrix of the four adjustments, applied in the order hue,
// saturation, contrast, brightness.
ColourMatrix MakeAdjustMatrix(int brightness, int contrast, int saturation, int hue) {
  ColourMatrix total{};
  for (int i = 0; i < 3; ++i) total.m[i][i] = 1.0;

  // Hue: a rotation of the colour cube about its grey diagonal.
  const double angle = hue / 100.0 * M_PI;
  const double c = std::cos(angle), s = std::sin(angle);
  const double third = (1.0 - c) / 3.0, root = std::sqrt(1.0 / 3.0) * s;
  const double hueM[3][3] = {{c + third, third - root, third + root},
                             {third + root, c + third, third - root},
                             {third - root, third + root, c + third}};
  total = Multiply(hueM, total);

  // Saturation: below 1 the factor falls to 0 at -100; from 1 up it rises
  // four times as fast.
  const double k = saturation < 1 ? 1.0 + saturation / 100.0 : 1.0 + 4.0 * saturation / 100.0;
  const double lum[3] = {kLumR, kLumG, kLumB};
  double satM[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) satM[i][j] = (1.0 - k) * lum[j] + (i == j ? k : 0.0);
  total = Multiply(satM, total);

  // Contrast: a scale about the middle grey; brightness: an offset.
  const double cf = 1.0 + contrast / 100.0;
  const double shift = (1.0 - cf) * 0.5 * 255.0 + brightness / 100.0 * 0.35 * 255.0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) total.m[i][j] *= cf;
    total.offset[i] = total.offset[i] * cf + shift;
  }
  return total;
}

int ClampChannel(double v) {
  return static_cast<int>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

void AdjustImageColors(const uint32_t* src, uint32_t* dst, int width, int height, int srcPitch,
                       int dstPitch, int brightness, int contrast, int saturation, int hue) {
  if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) return;
  const ColourMatrix m = MakeAdjustMatrix(brightness, contrast, saturation, hue);
  for (int y = 0; y < height; ++y) {
    const uint32_t* in = src + static_cast<ptrdiff_t>(y) * srcPitch;
    uint32_t* out = dst + static_cast<ptrdiff_t>(y) * dstPitch;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = in[x];
      const double rgb[3] = {static_cast<double>((p >> 16) & 0xFF),
                             static_cast<double>((p >> 8) & 0xFF), static_cast<double>(p & 0xFF)};
      int c[3];
      for (int i = 0; i < 3; ++i)
        c[i] = ClampChannel(m.m[i][0] * rgb[0] + m.m[i][1] * rgb[1] + m.m[i][2] * rgb[2] +
                            m.offset[i]);
      out[x] = (p & 0xFF000000u) | static_cast<uint32_t>(c[0]) << 16 |
               static_cast<uint32_t>(c[1]) << 8 | static_cast<uint32_t>(c[2]);
    }
  }
}

QImage CreateDib24(const DeviceTexture& surface, int level, int width, int height,
                   bool blackBelowAlpha) {
  QImage dib;
  if (width > 0 && height > 0 && width <= kMaxDeviceTextureSide &&
      height <= kMaxDeviceTextureSide)
    dib = QImage(width, height, QImage::Format_RGB888);
  if (dib.isNull()) {
    AppLog("Error %XH creating DIB section (%d x %d)",
           static_cast<unsigned>(static_cast<uint32_t>(kErrOutOfMemory)), width, height);
    return QImage();
  }
  dib.fill(Qt::black);
  const QImage level0 = surface.LevelImage(level);
  const int w = std::min(width, level0.width()), h = std::min(height, level0.height());
  for (int y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(level0.constScanLine(y));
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
  if (bits == nullptr || width <= 0 || height <= 0) return;
  std::vector<uint32_t> row(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) {
    const double t = width > 1 ? static_cast<double>(x) / (width - 1) : 0.0;
    uint32_t texel = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      const int a = static_cast<int>((start >> shift) & 0xFF);
      const int b = static_cast<int>((end >> shift) & 0xFF);
      const int v = static_cast<int>(a + (b - a) * t);  // truncated toward the start colour
      texel |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
    }
    row[static_cast<size_t>(x)] = texel;
  }
  for (int y = 0; y < height; ++y)
    std::copy(row.begin(), row.end(), bits + static_cast<ptrdiff_t>(y) * pitch);
}

void SharpenPixels(uint32_t* bits, int width, int height, int pitch, int strength) {
  if (bits == nullptr || width <= 0 || height <= 0) return;
  const int centre = std::max(strength, 9);
  const int divisor = centre - 8;
  // Work from a copy so every pixel sees its original neighbours; the edge
  // rows and columns repeat outward.
  std::vector<uint32_t> copy(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    std::copy(bits + static_cast<ptrdiff_t>(y) * pitch,
              bits + static_cast<ptrdiff_t>(y) * pitch + width,
              copy.begin() + static_cast<ptrdiff_t>(y) * width);
  auto at = [&](int x, int y) {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return copy[static_cast<size_t>(y) * width + x];
  };
  for (int y = 0; y < height; ++y) {
    uint32_t* out = bits + static_cast<ptrdiff_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      const uint32_t c = at(x, y), l = at(x - 1, y), r = at(x + 1, y), u = at(x, y - 1),
                     d = at(x, y + 1);
      uint32_t texel = c & 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        auto ch = [shift](uint32_t p) { return static_cast<int>((p >> shift) & 0xFF); };
        const int sum = centre * ch(c) - 2 * (ch(l) + ch(r) + ch(u) + ch(d));
        texel |= static_cast<uint32_t>(std::clamp(sum / divisor, 0, 255)) << shift;
      }
      out[x] = texel;
    }
  }
}
