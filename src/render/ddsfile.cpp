#include "render/ddsfile.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

// File layout: the magic, then a 124-byte header whose pixel format block
// starts 76 bytes into the file; texel data follows at byte 128.
constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr int kHeaderSize = 124;
constexpr int kDataOffset = 128;

constexpr uint32_t kFlagCaps = 0x1;
constexpr uint32_t kFlagHeight = 0x2;
constexpr uint32_t kFlagWidth = 0x4;
constexpr uint32_t kFlagPitch = 0x8;
constexpr uint32_t kFlagPixelFormat = 0x1000;
constexpr uint32_t kFlagLinearSize = 0x80000;
constexpr uint32_t kFlagDepth = 0x800000;

constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfFourCc = 0x4;
constexpr uint32_t kPfRgb = 0x40;

constexpr uint32_t kCapsTexture = 0x1000;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2Volume = 0x200000;

constexpr uint32_t FourCc(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Read16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void Put32(QByteArray& out, int at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// ---------------------------------------------------------------- colours

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb Expand565(uint16_t c) {
  const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// The 4-entry palette of a colour block; alpha is 0 only for the transparent
// entry of DXT1's 3-colour mode (first endpoint not above the second).
void BlockPalette(uint16_t c0, uint16_t c1, bool allowThreeColour,
                  std::array<QRgb, 4>& palette) {
  const Rgb a = Expand565(c0), b = Expand565(c1);
  palette[0] = qRgba(a.r, a.g, a.b, 255);
  palette[1] = qRgba(b.r, b.g, b.b, 255);
  if (c0 > c1 || !allowThreeColour) {
    palette[2] = qRgba((2 * a.r + b.r + 1) / 3, (2 * a.g + b.g + 1) / 3,
                       (2 * a.b + b.b + 1) / 3, 255);
    palette[3] = qRgba((a.r + 2 * b.r + 1) / 3, (a.g + 2 * b.g + 1) / 3,
                       (a.b + 2 * b.b + 1) / 3, 255);
  } else {
    palette[2] = qRgba((a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, 255);
    palette[3] = qRgba(0, 0, 0, 0);
  }
}

// The 8 alpha levels of a DXT5 alpha block.
void AlphaPalette(int a0, int a1, std::array<int, 8>& levels) {
  levels[0] = a0;
  levels[1] = a1;
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) levels[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
  } else {
    for (int i = 1; i < 5; ++i) levels[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    levels[6] = 0;
    levels[7] = 255;
  }
}

// ---------------------------------------------------------------- reading

enum class Kind { kDxt1, kDxt3, kDxt5 };

// Decodes one 4x4 block into a 16-texel array (row-major).
void DecodeBlock(const uint8_t* block, Kind kind, QRgb texels[16]) {
  const uint8_t* colour = kind == Kind::kDxt1 ? block : block + 8;
  std::array<QRgb, 4> palette;
  BlockPalette(Read16(colour), Read16(colour + 2), kind == Kind::kDxt1, palette);
  const uint32_t indices = Read32(colour + 4);
  for (int i = 0; i < 16; ++i) texels[i] = palette[(indices >> (2 * i)) & 3];
  if (kind == Kind::kDxt3) {
    for (int i = 0; i < 16; ++i) {
      const int a = (block[i / 2] >> (4 * (i & 1))) & 0xF;
      texels[i] = (texels[i] & 0x00FFFFFFu) | static_cast<QRgb>(a * 17) << 24;
    }
  } else if (kind == Kind::kDxt5) {
    std::array<int, 8> levels;
    AlphaPalette(block[0], block[1], levels);
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) {
      const int a = levels[(bits >> (3 * i)) & 7];
      texels[i] = (texels[i] & 0x00FFFFFFu) | static_cast<QRgb>(a) << 24;
    }
  }
}

bool ReadCompressed(const uint8_t* data, uint64_t available, int width, int height, Kind kind,
                    QImage& out) {
  const uint64_t blockBytes = kind == Kind::kDxt1 ? 8 : 16;
  const uint64_t blocksX = (static_cast<uint64_t>(width) + 3) / 4;
  const uint64_t blocksY = (static_cast<uint64_t>(height) + 3) / 4;
  if (blocksX * blocksY * blockBytes > available) return false;
  QImage picture(width, height, QImage::Format_ARGB32);
  if (picture.isNull()) return false;
  QRgb texels[16];
  for (uint64_t by = 0; by < blocksY; ++by) {
    for (uint64_t bx = 0; bx < blocksX; ++bx) {
      DecodeBlock(data + (by * blocksX + bx) * blockBytes, kind, texels);
      for (int y = 0; y < 4; ++y) {
        const int py = static_cast<int>(by * 4) + y;
        if (py >= height) break;
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(py));
        for (int x = 0; x < 4; ++x) {
          const int px = static_cast<int>(bx * 4) + x;
          if (px < width) row[px] = texels[y * 4 + x];
        }
      }
    }
  }
  out = picture;
  return true;
}

// One channel described by a bit mask: its shift and largest value.
struct Channel {
  int shift = 0;
  uint32_t max = 0;  // 0: channel absent
};

bool MakeChannel(uint32_t mask, int bitCount, Channel& channel) {
  channel = {};
  if (mask == 0) return true;
  if (bitCount < 32 && (mask >> bitCount) != 0) return false;
  while (((mask >> channel.shift) & 1) == 0) ++channel.shift;
  channel.max = mask >> channel.shift;
  return (channel.max & (channel.max + 1)) == 0;  // one run of set bits
}

int ChannelValue(uint32_t texel, const Channel& channel, int absent) {
  if (channel.max == 0) return absent;
  const uint64_t v = (texel >> channel.shift) & channel.max;
  return static_cast<int>((v * 255 + channel.max / 2) / channel.max);
}

bool ReadUncompressed(const uint8_t* data, uint64_t available, int width, int height,
                      const uint8_t* header, QImage& out) {
  const uint32_t flags = Read32(header + 8);
  const uint32_t pitch = Read32(header + 20);
  const uint32_t pfFlags = Read32(header + 80);
  const int bitCount = static_cast<int>(Read32(header + 88));
  if (bitCount != 24 && bitCount != 32) return false;
  Channel red, green, blue, alpha;
  if (!MakeChannel(Read32(header + 92), bitCount, red) ||
      !MakeChannel(Read32(header + 96), bitCount, green) ||
      !MakeChannel(Read32(header + 100), bitCount, blue) ||
      !MakeChannel((pfFlags & kPfAlphaPixels) ? Read32(header + 104) : 0, bitCount, alpha)) {
    return false;
  }
  const int bytesPerTexel = bitCount / 8;
  const uint64_t rowBytes = static_cast<uint64_t>(width) * bytesPerTexel;
  // Rows are packed unless the header gives a longer pitch; a pitch shorter
  // than one row is a damaged header.
  uint64_t stride = rowBytes;
  if ((flags & kFlagPitch) && pitch != 0) {
    if (pitch < rowBytes) return false;
    stride = pitch;
  }
  if (stride * static_cast<uint64_t>(height - 1) + rowBytes > available) return false;
  QImage picture(width, height, QImage::Format_ARGB32);
  if (picture.isNull()) return false;
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = data + stride * static_cast<uint64_t>(y);
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x, src += bytesPerTexel) {
      uint32_t texel = static_cast<uint32_t>(src[0]) | static_cast<uint32_t>(src[1]) << 8 |
                       static_cast<uint32_t>(src[2]) << 16;
      if (bytesPerTexel == 4) texel |= static_cast<uint32_t>(src[3]) << 24;
      row[x] = qRgba(ChannelValue(texel, red, 0), ChannelValue(texel, green, 0),
                     ChannelValue(texel, blue, 0), ChannelValue(texel, alpha, 255));
    }
  }
  out = picture;
  return true;
}

// ---------------------------------------------------------------- writing

int ColourDistance(QRgb a, QRgb b) {
  const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
  return dr * dr + dg * dg + db * db;
}

// The n-bit value whose expansion to 8 bits lies nearest to v.
int Quantise(int v, int bits) {
  const int max = (1 << bits) - 1;
  auto expand = [bits](int q) { return (q << (8 - bits)) | (q >> (2 * bits - 8)); };
  const int guess = (v * max + 127) / 255;
  int best = guess;
  for (int q = std::max(0, guess - 1); q <= std::min(max, guess + 1); ++q) {
    if (std::abs(expand(q) - v) < std::abs(expand(best) - v)) best = q;
  }
  return best;
}

uint16_t To565(int r, int g, int b) {
  return static_cast<uint16_t>(Quantise(r, 5) << 11 | Quantise(g, 6) << 5 | Quantise(b, 5));
}

// Endpoints of the colour line through the texels: the corners of their
// bounding box along the diagonal that follows the channels' correlation
// with the channel of widest spread.
void ColourEndpoints(const QRgb texels[16], const bool use[16], uint16_t& e0, uint16_t& e1) {
  int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  double mean[3] = {0, 0, 0};
  int count = 0;
  for (int i = 0; i < 16; ++i) {
    if (!use[i]) continue;
    const int c[3] = {qRed(texels[i]), qGreen(texels[i]), qBlue(texels[i])};
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], c[k]);
      hi[k] = std::max(hi[k], c[k]);
      mean[k] += c[k];
    }
    ++count;
  }
  if (count == 0) {
    e0 = e1 = 0;
    return;
  }
  for (double& m : mean) m /= count;
  double cov[3][3] = {};
  for (int i = 0; i < 16; ++i) {
    if (!use[i]) continue;
    const double c[3] = {qRed(texels[i]) - mean[0], qGreen(texels[i]) - mean[1],
                         qBlue(texels[i]) - mean[2]};
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) cov[j][k] += c[j] * c[k];
  }
  int ref = 0;
  for (int k = 1; k < 3; ++k)
    if (cov[k][k] > cov[ref][ref]) ref = k;
  int a[3], b[3];
  for (int k = 0; k < 3; ++k) {
    a[k] = lo[k];
    b[k] = hi[k];
    if (k != ref && cov[ref][k] < 0) std::swap(a[k], b[k]);
  }
  e0 = To565(b[0], b[1], b[2]);
  e1 = To565(a[0], a[1], a[2]);
}

// Writes an 8-byte colour block. With transparent texels (DXT1 only) the
// block uses the 3-colour mode and index 3 for them.
void EncodeColourBlock(const QRgb texels[16], bool dxt1, uint8_t* out) {
  bool use[16];
  bool anyTransparent = false;
  for (int i = 0; i < 16; ++i) {
    use[i] = !dxt1 || qAlpha(texels[i]) >= 128;
    anyTransparent |= !use[i];
  }
  uint16_t c0 = 0, c1 = 0;
  ColourEndpoints(texels, use, c0, c1);
  if (anyTransparent ? c0 > c1 : c0 < c1) std::swap(c0, c1);
  std::array<QRgb, 4> palette;
  BlockPalette(c0, c1, dxt1, palette);
  const int choices = anyTransparent ? 3 : 4;
  uint32_t indices = 0;
  for (int i = 0; i < 16; ++i) {
    int best = 3;
    if (use[i]) {
      best = 0;
      for (int p = 1; p < choices; ++p) {
        if (ColourDistance(texels[i], palette[p]) < ColourDistance(texels[i], palette[best]))
          best = p;
      }
    }
    indices |= static_cast<uint32_t>(best) << (2 * i);
  }
  out[0] = static_cast<uint8_t>(c0 & 0xFF);
  out[1] = static_cast<uint8_t>(c0 >> 8);
  out[2] = static_cast<uint8_t>(c1 & 0xFF);
  out[3] = static_cast<uint8_t>(c1 >> 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>((indices >> (8 * i)) & 0xFF);
}

// Writes an 8-byte DXT5 alpha block in the 8-level mode (the highest alpha
// first), or a single level when the block's alpha is uniform.
void EncodeAlphaBlock(const QRgb texels[16], uint8_t* out) {
  int lo = 255, hi = 0;
  for (int i = 0; i < 16; ++i) {
    lo = std::min(lo, qAlpha(texels[i]));
    hi = std::max(hi, qAlpha(texels[i]));
  }
  std::array<int, 8> levels;
  AlphaPalette(hi, lo, levels);
  uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) {
    int best = 0;
    for (int p = 1; p < 8 && hi > lo; ++p) {
      if (std::abs(qAlpha(texels[i]) - levels[p]) < std::abs(qAlpha(texels[i]) - levels[best]))
        best = p;
    }
    bits |= static_cast<uint64_t>(best) << (3 * i);
  }
  out[0] = static_cast<uint8_t>(hi);
  out[1] = static_cast<uint8_t>(lo);
  for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<uint8_t>((bits >> (8 * i)) & 0xFF);
}

}  // namespace

bool ReadDds(const QByteArray& bytes, QImage& out) {
  out = QImage();
  if (bytes.size() < kDataOffset) return false;
  const auto* file = reinterpret_cast<const uint8_t*>(bytes.constData());
  if (Read32(file) != kMagic || Read32(file + 4) != kHeaderSize || Read32(file + 76) != 32)
    return false;
  const uint32_t flags = Read32(file + 8);
  const uint32_t height = Read32(file + 12);
  const uint32_t width = Read32(file + 16);
  const uint32_t depth = Read32(file + 24);
  const uint32_t caps2 = Read32(file + 112);
  if (width == 0 || height == 0 || width > kDdsMaxSide || height > kDdsMaxSide) return false;
  // Cube maps and volume pictures are not read (yet).
  if ((caps2 & (kCaps2CubeMap | kCaps2Volume)) || ((flags & kFlagDepth) && depth > 1))
    return false;
  const uint8_t* data = file + kDataOffset;
  const uint64_t available = static_cast<uint64_t>(bytes.size()) - kDataOffset;
  const uint32_t pfFlags = Read32(file + 80);
  if (pfFlags & kPfFourCc) {
    const uint32_t fourCc = Read32(file + 84);
    Kind kind;
    if (fourCc == FourCc('D', 'X', 'T', '1')) {
      kind = Kind::kDxt1;
    } else if (fourCc == FourCc('D', 'X', 'T', '3')) {
      kind = Kind::kDxt3;
    } else if (fourCc == FourCc('D', 'X', 'T', '5')) {
      kind = Kind::kDxt5;
    } else {
      return false;
    }
    return ReadCompressed(data, available, static_cast<int>(width), static_cast<int>(height),
                          kind, out);
  }
  if (pfFlags & kPfRgb) {
    return ReadUncompressed(data, available, static_cast<int>(width), static_cast<int>(height),
                            file, out);
  }
  return false;
}

QByteArray WriteDds(const QImage& picture, DdsFormat format) {
  if (picture.isNull() || picture.width() > kDdsMaxSide || picture.height() > kDdsMaxSide)
    return {};
  const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
  const int width = source.width(), height = source.height();
  const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
  const int64_t dataSize =
      format == DdsFormat::kUncompressed32
          ? int64_t{width} * height * 4
          : int64_t{blocksX} * blocksY * (format == DdsFormat::kDxt1 ? 8 : 16);
  QByteArray file(static_cast<qsizetype>(kDataOffset + dataSize), '\0');
  Put32(file, 0, kMagic);
  Put32(file, 4, kHeaderSize);
  Put32(file, 12, static_cast<uint32_t>(height));
  Put32(file, 16, static_cast<uint32_t>(width));
  Put32(file, 76, 32);
  Put32(file, 108, kCapsTexture);
  auto* data = reinterpret_cast<uint8_t*>(file.data()) + kDataOffset;
  if (format == DdsFormat::kUncompressed32) {
    Put32(file, 8, kFlagCaps | kFlagHeight | kFlagWidth | kFlagPixelFormat | kFlagPitch);
    Put32(file, 20, static_cast<uint32_t>(width * 4));
    Put32(file, 80, kPfRgb | kPfAlphaPixels);
    Put32(file, 88, 32);
    Put32(file, 92, 0x00FF0000);
    Put32(file, 96, 0x0000FF00);
    Put32(file, 100, 0x000000FF);
    Put32(file, 104, 0xFF000000);
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
      for (int x = 0; x < width; ++x) {
        const QRgb c = row[x];
        *data++ = static_cast<uint8_t>(qBlue(c));
        *data++ = static_cast<uint8_t>(qGreen(c));
        *data++ = static_cast<uint8_t>(qRed(c));
        *data++ = static_cast<uint8_t>(qAlpha(c));
      }
    }
    return file;
  }
  const bool dxt1 = format == DdsFormat::kDxt1;
  Put32(file, 8, kFlagCaps | kFlagHeight | kFlagWidth | kFlagPixelFormat | kFlagLinearSize);
  Put32(file, 20, static_cast<uint32_t>(dataSize));
  Put32(file, 80, kPfFourCc);
  Put32(file, 84, dxt1 ? FourCc('D', 'X', 'T', '1') : FourCc('D', 'X', 'T', '5'));
  QRgb texels[16];
  for (int by = 0; by < blocksY; ++by) {
    for (int bx = 0; bx < blocksX; ++bx) {
      // Texels beyond the picture repeat its last row and column.
      for (int y = 0; y < 4; ++y) {
        const auto* row =
            reinterpret_cast<const QRgb*>(source.constScanLine(std::min(by * 4 + y, height - 1)));
        for (int x = 0; x < 4; ++x) texels[y * 4 + x] = row[std::min(bx * 4 + x, width - 1)];
      }
      if (!dxt1) {
        EncodeAlphaBlock(texels, data);
        data += 8;
      }
      EncodeColourBlock(texels, dxt1, data);
      data += 8;
    }
  }
  return file;
}
