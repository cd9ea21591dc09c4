#include "render/surfaceops.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/box.h"
#include "render/devicetexture.h"
#include "render/pixelops.h"
#include "render/renderstates.h"

namespace {

struct Tap {
  int index;
  float weight;
};

// The source texels (and their weights, summing to 1) of each target texel
// along one axis.
std::vector<std::vector<Tap>> AxisTaps(int srcSize, int dstSize, int filter) {
  std::vector<std::vector<Tap>> taps(static_cast<size_t>(dstSize));
  const double scale = static_cast<double>(srcSize) / dstSize;
  auto clampIndex = [srcSize](int i) { return std::clamp(i, 0, srcSize - 1); };
  for (int d = 0; d < dstSize; ++d) {
    std::vector<Tap>& list = taps[static_cast<size_t>(d)];
    const double centre = (d + 0.5) * scale - 0.5;
    switch (filter) {
      case kImageFilterPoint:
        list.push_back({clampIndex(static_cast<int>(std::floor((d + 0.5) * scale))), 1.0f});
        break;
      case kImageFilterLinear: {
        const int i0 = static_cast<int>(std::floor(centre));
        const float f = static_cast<float>(centre - i0);
        list.push_back({clampIndex(i0), 1.0f - f});
        if (f > 0.0f) list.push_back({clampIndex(i0 + 1), f});
        break;
      }
      case kImageFilterBox: {
        // The target texel covers [d * scale, (d + 1) * scale) of the source.
        const double lo = d * scale, hi = (d + 1) * scale;
        for (int i = static_cast<int>(std::floor(lo)); i < hi; ++i) {
          const double w = std::min<double>(hi, i + 1) - std::max<double>(lo, i);
          if (w > 1e-9) list.push_back({clampIndex(i), static_cast<float>(w)});
        }
        break;
      }
      default: {  // triangle
        const double radius = std::max(1.0, scale);
        for (int i = static_cast<int>(std::ceil(centre - radius));
             i <= static_cast<int>(std::floor(centre + radius)); ++i) {
          const double w = 1.0 - std::abs(i - centre) / radius;
          if (w > 1e-9) list.push_back({clampIndex(i), static_cast<float>(w)});
        }
        break;
      }
    }
    float sum = 0.0f;
    for (const Tap& t : list) sum += t.weight;
    if (sum <= 0.0f) {
      list.assign(1, {clampIndex(static_cast<int>(std::lround(centre))), 1.0f});
    } else {
      for (Tap& t : list) t.weight /= sum;
    }
  }
  return taps;
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Normalised filter number: the low word of the value; 0 and the default
// (-1) take the triangle filter. 0 for a value that names no filter.
int FilterKind(int filter) {
  if (filter == -1) return kImageFilterTriangle;
  const int kind = filter & 0xFFFF;
  if (kind == 0) return kImageFilterTriangle;
  if (kind < kImageFilterNone || kind > kImageFilterBox) return 0;
  return kind;
}

bool ValidRect(const ScreenRect& r, int width, int height) {
  return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height &&
         r.left < r.right && r.top < r.bottom;
}

bool ValidLevel(const DeviceTexture& t, int level, int face) {
  return level >= 0 && level < t.LevelCount() && face >= 0 && face < t.FaceCount();
}

}  // namespace

QImage ScaleImage(const QImage& picture, int width, int height, int filter) {
  if (picture.isNull() || width <= 0 || height <= 0) return QImage();
  const QImage source = picture.format() == QImage::Format_ARGB32
                            ? picture
                            : picture.convertToFormat(QImage::Format_ARGB32);
  const int sw = source.width(), sh = source.height();
  const int kind = FilterKind(filter);
  if (sw == width && sh == height) return source.copy();
  QImage out(width, height, QImage::Format_ARGB32);
  if (out.isNull()) return out;
  if (kind == kImageFilterNone) {
    out.fill(0);
    const int w = std::min(sw, width), h = std::min(sh, height);
    for (int y = 0; y < h; ++y)
      std::copy_n(reinterpret_cast<const uint32_t*>(source.constScanLine(y)), w,
                  reinterpret_cast<uint32_t*>(out.scanLine(y)));
    return out;
  }
  const auto xTaps = AxisTaps(sw, width, kind == 0 ? kImageFilterTriangle : kind);
  const auto yTaps = AxisTaps(sh, height, kind == 0 ? kImageFilterTriangle : kind);
  // Horizontal pass into floats (4 channels: b, g, r, a), then vertical.
  std::vector<float> rows(static_cast<size_t>(width) * sh * 4);
  for (int y = 0; y < sh; ++y) {
    const uint8_t* in = source.constScanLine(y);
    float* out4 = rows.data() + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (const Tap& t : xTaps[static_cast<size_t>(x)]) {
        const uint8_t* p = in + t.index * 4;
        for (int c = 0; c < 4; ++c) acc[c] += p[c] * t.weight;
      }
      std::copy_n(acc, 4, out4 + x * 4);
    }
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* outRow = out.scanLine(y);
    const auto& taps = yTaps[static_cast<size_t>(y)];
    for (int x = 0; x < width; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (const Tap& t : taps) {
        const float* p = rows.data() + (static_cast<size_t>(t.index) * width + x) * 4;
        for (int c = 0; c < 4; ++c) acc[c] += p[c] * t.weight;
      }
      for (int c = 0; c < 4; ++c) outRow[x * 4 + c] = ToByte(acc[c]);
    }
  }
  return out;
}

long LoadSurfaceFromSurface(DeviceTexture& dst, int dstLevel, const ScreenRect* dstRect,
                            const DeviceTexture& src, int srcLevel, const ScreenRect* srcRect,
                            int filter, uint32_t colourKey, int dstFace, int srcFace) {
  if (!ValidLevel(dst, dstLevel, dstFace) || !ValidLevel(src, srcLevel, srcFace))
    return kErrInvalidCall;
  const int kind = FilterKind(filter);
  if (kind == 0) return kErrInvalidCall;
  const int dw = dst.Width(dstLevel), dh = dst.Height(dstLevel);
  const int sw = src.Width(srcLevel), sh = src.Height(srcLevel);
  const ScreenRect to = dstRect ? *dstRect : ScreenRect(0, 0, dw, dh);
  const ScreenRect from = srcRect ? *srcRect : ScreenRect(0, 0, sw, sh);
  if (!ValidRect(to, dw, dh) || !ValidRect(from, sw, sh)) return kErrInvalidCall;
  if (dst.IsLevelLocked(dstLevel, dstFace)) return kErrInvalidCall;

  QImage picture = src.LevelImage(srcLevel, srcFace);
  if (picture.isNull()) return kErrOutOfMemory;
  if (from.left != 0 || from.top != 0 || from.right != sw || from.bottom != sh)
    picture = picture.copy(from.left, from.top, from.Width(), from.Height());
  if (colourKey != 0) {
    for (int y = 0; y < picture.height(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x)
        if (row[x] == colourKey) row[x] = 0;
    }
  }
  QImage scaled = ScaleImage(picture, to.Width(), to.Height(), kind);
  if (scaled.isNull()) return kErrOutOfMemory;
  if (to.left == 0 && to.top == 0 && to.right == dw && to.bottom == dh)
    return dst.SetLevelImage(scaled, dstLevel, dstFace) ? kDeviceOk : kErrInvalidCall;
  QImage target = dst.LevelImage(dstLevel, dstFace);
  if (target.isNull()) return kErrOutOfMemory;
  for (int y = 0; y < scaled.height(); ++y)
    std::copy_n(reinterpret_cast<const uint32_t*>(scaled.constScanLine(y)), scaled.width(),
                reinterpret_cast<uint32_t*>(target.scanLine(to.top + y)) + to.left);
  return dst.SetLevelImage(target, dstLevel, dstFace) ? kDeviceOk : kErrInvalidCall;
}

void RebuildTextureMips(DeviceTexture& texture) {
  if (texture.LevelCount() < 2) return;
  // Each level from the decoded level above, so compressed chains do not
  // gather the loss of every step.
  for (int face = 0; face < texture.FaceCount(); ++face) {
    QImage above = texture.LevelImage(0, face);
    for (int level = 1; level < texture.LevelCount() && !above.isNull(); ++level) {
      QImage next =
          ScaleImage(above, texture.Width(level), texture.Height(level), kImageFilterLinear);
      if (next.isNull() || !texture.SetLevelImage(next, level, face)) return;
      above = std::move(next);
    }
  }
}

void SharpenSurface(DeviceTexture& t, int level, int strength) {
  if (!ValidLevel(t, level, 0)) return;
  const int w = t.Width(level), h = t.Height(level);
  if (!IsBlockCompressed(t.Format())) {
    uint8_t* bits = nullptr;
    int pitch = 0;
    if (t.LockRect(level, &bits, &pitch, 0) != kDeviceOk) return;
    SharpenPixels(reinterpret_cast<uint32_t*>(bits), w, h, pitch / 4, strength);
    t.UnlockRect(level);
    return;
  }
  QImage picture = t.LevelImage(level);
  if (picture.isNull()) return;
  SharpenPixels(reinterpret_cast<uint32_t*>(picture.bits()), w, h,
                static_cast<int>(picture.bytesPerLine() / 4), strength);
  t.SetLevelImage(picture, level);
}

void SharpenTexture(DeviceTexture& texture, int strength) { SharpenSurface(texture, 0, strength); }

void GreyscaleSurface(DeviceTexture& texture, int level) {
  if (!ValidLevel(texture, level, 0)) return;
  const QImage copy = texture.LevelImage(level);
  if (copy.isNull()) return;
  QImage grey(copy.size(), QImage::Format_ARGB32);
  if (grey.isNull()) return;
  AdjustImageColors(reinterpret_cast<const uint32_t*>(copy.constBits()),
                    reinterpret_cast<uint32_t*>(grey.bits()), copy.width(), copy.height(),
                    static_cast<int>(copy.bytesPerLine() / 4),
                    static_cast<int>(grey.bytesPerLine() / 4), 0, 0, -100, 0);
  texture.SetLevelImage(grey, level);
}
