/*
 * Scales, filters and recolours the pixels of texture levels. Work that must cope with compressed
 * formats or a change of size goes through decoded QImage copies: a level is read out, altered and
 * stored back whole. Scaling is separable, with weights worked out once per axis and then applied
 * across and down. The pixel block functions instead lock level 0 and touch its 32-bit words
 * directly, so they check the format before they take the lock.
 */
#include "render/surfaceops.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/box.h"
#include "render/devicetexture.h"
#include "render/pixelops.h"
#include "render/renderstates.h"
#include "util/dxerror.h"

namespace {

// One source texel's share in a target texel; the index is already clamped to the source, so the
// scaling loops read it unchecked.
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
    // Texel centres lie at half positions, so the target centre is mapped into the source and
    // shifted back by half a texel. Going from 4 to 2 texels, target 0 has its centre at 0.5,
    // midway between source texels 0 and 1.
    const double centre = (d + 0.5) * scale - 0.5;
    switch (filter) {
      case kImageFilterPoint:
        list.push_back({clampIndex(static_cast<int>(std::floor((d + 0.5) * scale))), 1.0f});
        break;
      case kImageFilterLinear: {
        // Floor, not a plain cast, because the centre can be negative: from 2 to 4 texels, target
        // 0 has centre -0.25, so i0 is -1 and f is 0.75. Both taps then clamp to texel 0, which
        // repeats the edge.
        const int i0 = static_cast<int>(std::floor(centre));
        const float f = static_cast<float>(centre - i0);
        list.push_back({clampIndex(i0), 1.0f - f});
        if (f > 0.0f) list.push_back({clampIndex(i0 + 1), f});
        break;
      }
      case kImageFilterBox: {
        // The target texel covers [d * scale, (d + 1) * scale) of the source.
        const double lo = d * scale, hi = (d + 1) * scale;
        // From 3 to 2 texels, target 0 covers 0 to 1.5: texel 0 weighs 1 and texel 1 weighs 0.5,
        // which become 2/3 and 1/3 below.
        for (int i = static_cast<int>(std::floor(lo)); i < hi; ++i) {
          const double w = std::min<double>(hi, i + 1) - std::max<double>(lo, i);
          if (w > 1e-9) list.push_back({clampIndex(i), static_cast<float>(w)});
        }
        break;
      }
      default: {  // triangle
        // The radius grows with the scale when shrinking, so that no source texel is skipped, and
        // stays at 1 when enlarging, where the tent equals linear interpolation. From 4 to 2
        // texels, target 0 reaches texels -1 to 2 with weights 0.25, 0.75, 0.75 and 0.25; index -1
        // clamps to 0, so texel 0 simply appears twice.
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
    // Without any weight the division below would be by zero, so the nearest texel is taken alone.
    if (sum <= 0.0f) {
      list.assign(1, {clampIndex(static_cast<int>(std::lround(centre))), 1.0f});
    } else {
      for (Tap& t : list) t.weight /= sum;
    }
  }
  return taps;
}

// Rounds to nearest; the clamp also catches sums that float rounding pushes slightly past 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Normalised filter number: the low word of the value; 0 and the default
// (-1) take the triangle filter. 0 for a value that names no filter.
int FilterKind(int filter) {
  // Tested before masking, since the low word of -1 is 0xFFFF and would be refused as unknown.
  if (filter == -1) return kImageFilterTriangle;
  const int kind = filter & 0xFFFF;
  if (kind == 0) return kImageFilterTriangle;
  if (kind < kImageFilterNone || kind > kImageFilterBox) return 0;
  return kind;
}

// Right and bottom are exclusive here, so a rectangle may end at the full width or height, but an
// empty or reversed one fails.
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
  // The loops below count on four bytes per pixel, hence the conversion.
  const QImage source = picture.format() == QImage::Format_ARGB32
                            ? picture
                            : picture.convertToFormat(QImage::Format_ARGB32);
  const int sw = source.width(), sh = source.height();
  const int kind = FilterKind(filter);
  // An equal size needs no filter, whichever was asked for; the copy is detached from the caller's
  // picture.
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
  // An unknown filter falls back to triangle here, whereas LoadSurfaceFromSurface refuses it
  // before calling.
  const auto xTaps = AxisTaps(sw, width, kind == 0 ? kImageFilterTriangle : kind);
  const auto yTaps = AxisTaps(sh, height, kind == 0 ? kImageFilterTriangle : kind);
  // Horizontal pass into floats (4 channels: b, g, r, a), then vertical.
  std::vector<float> rows(static_cast<size_t>(width) * sh * 4);
  // The first pass changes only the width, so the intermediate has the target's width and the
  // source's height. It stays in floats so that rounding happens once, at the end.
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
  // The checks down to the lock test come before any pixel work, so a refused call leaves dst as
  // it was.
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
  // The key is replaced before scaling: filtering first would blend key texels with their
  // neighbours, and the exact comparison would then miss them.
  if (colourKey != 0) {
    for (int y = 0; y < picture.height(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x)
        if (row[x] == colourKey) row[x] = 0;
    }
  }
  // With kImageFilterNone nothing is stretched, and the part of the target rectangle beyond the
  // source picture becomes transparent black, overwriting what dst held there.
  QImage scaled = ScaleImage(picture, to.Width(), to.Height(), kind);
  if (scaled.isNull()) return kErrOutOfMemory;
  if (to.left == 0 && to.top == 0 && to.right == dw && to.bottom == dh)
    return dst.SetLevelImage(scaled, dstLevel, dstFace) ? kDeviceOk : kErrInvalidCall;
  // Levels are stored whole, so for a partial rectangle the current content is read first and only
  // the rows inside the rectangle are replaced.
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
    // Level 0 is only read. If it cannot be read, this face is skipped and the next one is still
    // tried.
    QImage above = texture.LevelImage(0, face);
    for (int level = 1; level < texture.LevelCount() && !above.isNull(); ++level) {
      // When a side halves, each target centre falls midway between two texels, so the linear
      // filter gives the mean of a 2 x 2 block.
      QImage next =
          ScaleImage(above, texture.Width(level), texture.Height(level), kImageFilterLinear);
      // A failure here ends the whole rebuild: later levels and faces keep their old content.
      if (next.isNull() || !texture.SetLevelImage(next, level, face)) return;
      above = std::move(next);
    }
  }
}

void SharpenSurface(DeviceTexture& t, int level, int strength) {
  if (!ValidLevel(t, level, 0)) return;
  const int w = t.Width(level), h = t.Height(level);
  // Uncompressed levels are sharpened in place under a lock. The pitch comes in bytes and
  // SharpenPixels takes it in pixels, hence the division by 4.
  if (!IsBlockCompressed(t.Format())) {
    uint8_t* bits = nullptr;
    int pitch = 0;
    if (t.LockRect(level, &bits, &pitch, 0) != kDeviceOk) return;
    SharpenPixels(reinterpret_cast<uint32_t*>(bits), w, h, pitch / 4, strength);
    t.UnlockRect(level);
    return;
  }
  // Compressed blocks cannot be edited as pixels, so the level is decoded, sharpened and stored
  // again.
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
  // The result goes into a separate picture and is stored only at the end, so a failed allocation
  // leaves the level unchanged.
  QImage grey(copy.size(), QImage::Format_ARGB32);
  if (grey.isNull()) return;
  AdjustImageColors(reinterpret_cast<const uint32_t*>(copy.constBits()),
                    reinterpret_cast<uint32_t*>(grey.bits()), copy.width(), copy.height(),
                    static_cast<int>(copy.bytesPerLine() / 4),
                    static_cast<int>(grey.bytesPerLine() / 4), 0, 0, -100, 0);
  texture.SetLevelImage(grey, level);
}

// ---- Level 0 of 32-bit surfaces read and written as pixel blocks.

namespace {

// Locks level 0 for the call; a failed lock is a device failure.
class LevelLock {
 public:
  LevelLock(DeviceTexture& surface, uint32_t flags) : surface_(surface) {
    uint8_t* bits = nullptr;
    const long hr = surface.LockRect(0, &bits, &pitch_, flags);
    if (hr < 0) ReportDirectXError(hr);
    bits_ = reinterpret_cast<uint32_t*>(bits);
    // From bytes to 32-bit words, so that Row can step by it. The pitch may exceed the width, so
    // rows must be reached through Row and not by counting pixels.
    pitch_ /= 4;
  }
  // Unlocks on every way out of the enclosing scope; the surface must outlive the lock.
  ~LevelLock() { surface_.UnlockRect(0); }
  // A copy would unlock the same level a second time.
  LevelLock(const LevelLock&) = delete;
  LevelLock& operator=(const LevelLock&) = delete;
  uint32_t* Row(int y) const { return bits_ + static_cast<ptrdiff_t>(y) * pitch_; }

 private:
  DeviceTexture& surface_;
  uint32_t* bits_ = nullptr;
  int pitch_ = 0;
};

// Alpha is the top byte, so one comparison tests it: 0x01000000 passes, 0x00FFFFFF does not.
bool IsOpaque(uint32_t pixel) { return pixel >= 0x01000000u; }

// Level 0 holds one 32-bit word per pixel (rows of other formats are
// shorter, or hold blocks of pixels).
bool Is32BitSurface(const DeviceTexture& surface) {
  return surface.Format() == kFormatA8R8G8B8 || surface.Format() == kFormatX8R8G8B8;
}

}  // namespace

ScreenRect GetOpaqueBounds(DeviceTexture* surface, int margin) {
  if (surface == nullptr || surface->Format() != kFormatA8R8G8B8) return ScreenRect();
  const int w = surface->Width(0), h = surface->Height(0);
  if (w <= 2 || h <= 2) return ScreenRect();
  ScreenRect r;
  {
    // The braces end the lock as soon as the scan is done; the arithmetic after them needs no
    // pixels.
    LevelLock lock(*surface, kLockReadOnlyFlag);
    auto rowHasOpaque = [&](int y) {
      const uint32_t* row = lock.Row(y);
      return std::any_of(row, row + w, IsOpaque);
    };
    // Looks only at rows top to bottom, so both must be final before the first column is tested.
    auto columnHasOpaque = [&](int x) {
      for (int y = r.top; y <= r.bottom; ++y)
        if (IsOpaque(lock.Row(y)[x])) return true;
      return false;
    };
    // Without an opaque pixel, top runs to h while bottom stays at h - 1. The column scan then has
    // no rows to visit, so row h is never read, and left ends at w with right at w - 1. On a 64 x
    // 64 surface with margin 0 the steps below turn this into 56, 56, 64, 64.
    r.top = 0;
    while (r.top < h && !rowHasOpaque(r.top)) ++r.top;
    r.bottom = h - 1;
    while (r.bottom > r.top && !rowHasOpaque(r.bottom)) --r.bottom;
    r.left = 0;
    while (r.left < w && !columnHasOpaque(r.left)) ++r.left;
    r.right = w - 1;
    while (r.right > r.left && !columnHasOpaque(r.right)) --r.right;
  }
  // Small pictures are widened to at least 16 pixels either way.
  if (r.right - r.left < 16) {
    r.left -= 8;
    r.right += 8;
  }
  if (r.bottom - r.top < 16) {
    r.top -= 8;
    r.bottom += 8;
  }
  // Clamping comes last, since widening and margin can both pass the edges: columns 10 to 20 widen
  // to 2 to 28, and a margin of 5 gives -3, cut to 0, and 33.
  r.left = std::max(r.left - margin, 0);
  r.top = std::max(r.top - margin, 0);
  r.right = std::min(r.right + margin, w);
  r.bottom = std::min(r.bottom + margin, h);
  return r;
}

void AccumulateSurfaceColors(float* sums, DeviceTexture& surface, int width, int height) {
  if (sums == nullptr || width <= 0 || height <= 0 || !Is32BitSurface(surface)) return;
  // Only the overlap of block and surface is visited; triples outside it keep their values.
  const int columns = std::min(width, surface.Width(0));
  const int rows = std::min(height, surface.Height(0));
  LevelLock lock(surface, kLockReadOnlyFlag);
  for (int y = 0; y < rows; ++y) {
    const uint32_t* row = lock.Row(y);
    // Rows of sums are spaced by the caller's width, not by the columns visited: with width 4, row
    // 1 starts at float 12. Values are added to what is there, so the caller must set the sums
    // before the first call.
    float* out = sums + static_cast<ptrdiff_t>(y) * width * 3;
    for (int x = 0; x < columns; ++x) {
      out[3 * x] += static_cast<float>((row[x] >> 16) & 0xFF);
      out[3 * x + 1] += static_cast<float>((row[x] >> 8) & 0xFF);
      out[3 * x + 2] += static_cast<float>(row[x] & 0xFF);
    }
  }
}

void StoreSurfaceColors(DeviceTexture& surface, const float* sums, int width, int height) {
  if (sums == nullptr || width <= 0 || height <= 0 || !Is32BitSurface(surface)) return;
  const int columns = std::min(width, surface.Width(0));
  const int rows = std::min(height, surface.Height(0));
  LevelLock lock(surface, 0);
  // The low 8 bits of the truncated value: callers pass values in 0..255.
  auto channel = [](float v) {
    // Infinities and NaN become 0, because converting them to an integer is undefined. The signed
    // 64-bit step gives values outside the byte range a defined wrap: 254.9 stores 254, 300 stores
    // 44 and -1 stores 255.
    return static_cast<uint32_t>(static_cast<int64_t>(std::isfinite(v) ? v : 0.0f)) & 0xFFu;
  };
  for (int y = 0; y < rows; ++y) {
    uint32_t* row = lock.Row(y);
    const float* in = sums + static_cast<ptrdiff_t>(y) * width * 3;
    for (int x = 0; x < columns; ++x)
      row[x] = 0xFF000000u | channel(in[3 * x]) << 16 | channel(in[3 * x + 1]) << 8 |
               channel(in[3 * x + 2]);
  }
}

void ApplyChannelTable(DeviceTexture& surface, const uint8_t table[256]) {
  if (table == nullptr || !Is32BitSurface(surface)) return;
  const int w = surface.Width(0), h = surface.Height(0);
  LevelLock lock(surface, 0);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = lock.Row(y);
    for (int x = 0; x < w; ++x) {
      // The pixel is read once before it is overwritten, and each index is a single byte, so it
      // stays within the 256 entries. With a table that holds 255 - i, 0x80FF0010 becomes
      // 0x7F00FFEF.
      const uint32_t p = row[x];
      row[x] = static_cast<uint32_t>(table[p >> 24]) << 24 |
               static_cast<uint32_t>(table[(p >> 16) & 0xFF]) << 16 |
               static_cast<uint32_t>(table[(p >> 8) & 0xFF]) << 8 | table[p & 0xFF];
    }
  }
}
