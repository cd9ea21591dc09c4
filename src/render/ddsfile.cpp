/*
 * Converts between DDS bytes and QImage pictures. ReadDds resets the output, checks the header and
 * hands the data after it to ReadCompressed or ReadUncompressed, which test the data length before
 * allocating a picture and assign the output as their last step. WriteDds goes the other way: it
 * converts the picture to ARGB32, sizes the file in one go, fills the header in place and then
 * writes either plain texels or encoded blocks.
 */
#include "render/ddsfile.h"

#include <QImage>
#include <algorithm>
#include <cstdint>

#include "render/ddslayout.h"
#include "render/dxtcodec.h"

namespace {

using namespace ddslayout;

// Puts the first letter in the lowest byte, so the result equals what Read32 gives for the four
// letters in file order. The step through uint8_t keeps a negative char from spreading its sign
// into the upper bytes.
constexpr uint32_t FourCc(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

void Put32(QByteArray& out, int at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// ---------------------------------------------------------------- reading

bool ReadCompressed(const uint8_t* data, uint64_t available, int width, int height, DxtKind kind,
                    QImage& out) {
  if (DxtImageBytes(kind, width, height) > available) return false;
  QImage picture(width, height, QImage::Format_ARGB32);
  if (picture.isNull()) return false;
  // The row step is passed in pixels, hence the division by four.
  DecodeDxtImage(data, kind, width, height, reinterpret_cast<uint32_t*>(picture.bits()),
                 static_cast<int>(picture.bytesPerLine() / 4));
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
  // Bits above the texel size cannot be filled: a 24-bit file with mask 0xFF000000 is refused.
  // Testing for 32 first avoids a shift by the full width, which C++ leaves undefined.
  if (bitCount < 32 && (mask >> bitCount) != 0) return false;
  while (((mask >> channel.shift) & 1) == 0) ++channel.shift;
  channel.max = mask >> channel.shift;
  return (channel.max & (channel.max + 1)) == 0;  // one run of set bits
}

int ChannelValue(uint32_t texel, const Channel& channel, int absent) {
  if (channel.max == 0) return absent;
  const uint64_t v = (texel >> channel.shift) & channel.max;
  // Rounds to nearest on the 0 to 255 scale. An 8-bit value comes out unchanged, and 512 of 1023
  // gives (130560 + 511) / 1023 = 128.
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
  // The last row needs no padding: 2 rows of 3 texels at 24 bits with pitch 12 need 12 + 9 = 21
  // bytes. ReadDds has refused a height of 0, so height - 1 does not go negative.
  if (stride * static_cast<uint64_t>(height - 1) + rowBytes > available) return false;
  QImage picture(width, height, QImage::Format_ARGB32);
  if (picture.isNull()) return false;
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = data + stride * static_cast<uint64_t>(y);
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x, src += bytesPerTexel) {
      // Assembled lowest byte first, so the masks apply as they stand; with 24 bits the top byte
      // stays 0.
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

}  // namespace

bool ReadDds(const QByteArray& bytes, QImage& out) {
  // Cleared first so that each failing return below leaves a null picture.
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
  // Bounding the sides here keeps the later casts to int in range.
  if (width == 0 || height == 0 || width > kDdsMaxSide || height > kDdsMaxSide) return false;
  // Cube maps and volume pictures are not read (yet).
  if ((caps2 & (kCaps2CubeMap | kCaps2Volume)) || ((flags & kFlagDepth) && depth > 1))
    return false;
  const uint8_t* data = file + kDataOffset;
  const uint64_t available = static_cast<uint64_t>(bytes.size()) - kDataOffset;
  const uint32_t pfFlags = Read32(file + 80);
  // The four-character code wins when a file sets both format flags.
  if (pfFlags & kPfFourCc) {
    const uint32_t fourCc = Read32(file + 84);
    DxtKind kind;
    if (fourCc == FourCc('D', 'X', 'T', '1')) {
      kind = DxtKind::kDxt1;
    } else if (fourCc == FourCc('D', 'X', 'T', '3')) {
      kind = DxtKind::kDxt3;
    } else if (fourCc == FourCc('D', 'X', 'T', '5')) {
      kind = DxtKind::kDxt5;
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
  // Partial blocks count as whole ones: 10 by 6 gives 3 by 2 blocks, 48 bytes as DXT1 and 96 as
  // DXT5.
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
  // Stays valid through the Put32 calls below, since the array is neither shared nor resized after
  // this.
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
    // Written blue first because the masks above describe a little-endian word with blue in its
    // lowest byte.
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
  // With the linear-size flag this field holds the whole data size, not a row length as above.
  Put32(file, 20, static_cast<uint32_t>(dataSize));
  Put32(file, 80, kPfFourCc);
  Put32(file, 84, dxt1 ? FourCc('D', 'X', 'T', '1') : FourCc('D', 'X', 'T', '5'));
  EncodeDxtImage(reinterpret_cast<const uint32_t*>(source.constBits()), width, height,
                 static_cast<int>(source.bytesPerLine() / 4),
                 dxt1 ? DxtKind::kDxt1 : DxtKind::kDxt5, data);
  return file;
}
