// DDS picture files: round trips through every written format, decoding of
// hand-made blocks and mask layouts the writer never produces, and damaged
// files refused without reading past the bytes.
#include "render/ddsfile.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>

namespace {

// Checks the DDS picture reader and writer against each other and against bytes laid out by hand.
// WriteDds turns generated pictures into a 128-byte header plus texels, and ReadDds must return
// them exactly when uncompressed and closely when block compressed. For layouts the writer does
// not produce, Header supplies a valid header and Set32 patches single fields, low byte first, at
// offsets counted from the start of the file. The refusal tests use the same patching on a good
// file, one kind of damage at a time.
void Set32(QByteArray& bytes, int at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A picture with every channel varying, alpha included.
QImage Noise(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // A fixed start value gives the same picture on each run. The unsigned product wraps by
      // definition, and the shift below mixes high bits into the low ones, which vary poorly in
      // such a generator.
      state = state * 1103515245u + 12345u;
      image.setPixel(x, y, state ^ (state >> 13));
    }
  }
  return image;
}

// A smooth picture: gentle gradients in colour and alpha.
QImage Smooth(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  // The gradients must stay within a byte or they would wrap and no longer be smooth: alpha falls
  // below 0 from x = 64 and green from y = 101. The largest sizes used here, 16 wide and 17 high,
  // keep clear of that.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgba(40 + 3 * x, 200 - 2 * y, 100 + x + y, 255 - 4 * x));
  return image;
}

// Returns the largest difference in a single channel over the size of a, so b must be at least as
// large; the caller asserts equal sizes first.
int MaxChannelError(const QImage& a, const QImage& b, bool withAlpha) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q))});
      if (withAlpha) worst = std::max(worst, std::abs(qAlpha(p) - qAlpha(q)));
    }
  }
  return worst;
}

struct SizeCase {
  int width, height;
};
// Mixes whole blocks with sizes that leave partly filled ones: 5 x 3 needs 2 x 1 blocks and 3 x 17
// needs 1 x 5.
const SizeCase kSizes[] = {{1, 1}, {4, 4}, {5, 3}, {16, 16}, {13, 6}, {3, 17}};

TEST(DdsFile, UncompressedRoundTripIsExact) {
  for (const auto& size : kSizes) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    const QImage picture = Noise(size.width, size.height);
    const QByteArray bytes = WriteDds(picture, DdsFormat::kUncompressed32);
    // The 128 bytes are the 4-byte magic and the 124-byte header; 5 x 3 gives 128 + 60 = 188.
    EXPECT_EQ(bytes.size(), 128 + size.width * size.height * 4);
    QImage back;
    ASSERT_TRUE(ReadDds(bytes, back));
    EXPECT_EQ(back.format(), QImage::Format_ARGB32);
    EXPECT_EQ(back, picture);
  }
}

TEST(DdsFile, CompressedRoundTripOfSmoothPicturesStaysClose) {
  for (DdsFormat format : {DdsFormat::kDxt1, DdsFormat::kDxt5}) {
    for (const auto& size : kSizes) {
      SCOPED_TRACE(testing::Message() << int(format) << " " << size.width << "x" << size.height);
      QImage picture = Smooth(size.width, size.height);
      // DXT1 has no room for graded alpha, so the picture is made opaque and alpha is left out of
      // the comparison below.
      if (format == DdsFormat::kDxt1) picture = picture.convertToFormat(QImage::Format_RGB32);
      const QByteArray bytes = WriteDds(picture, format);
      // Rounds each side up to whole 4 x 4 blocks: 13 x 6 gives 4 x 2 = 8 blocks, so 64 bytes in
      // DXT1 and 128 in DXT5.
      const int blocks = ((size.width + 3) / 4) * ((size.height + 3) / 4);
      EXPECT_EQ(bytes.size(), 128 + blocks * (format == DdsFormat::kDxt1 ? 8 : 16));
      QImage back;
      ASSERT_TRUE(ReadDds(bytes, back));
      ASSERT_EQ(back.size(), picture.size());
      // Five-bit channels have steps of about 8 (255 / 31), so this allows roughly one step of
      // error.
      EXPECT_LE(MaxChannelError(picture.convertToFormat(QImage::Format_ARGB32), back,
                                format == DdsFormat::kDxt5),
                8);
    }
  }
}

// Colours whose 8-bit values come from 5-6-5 bits, two per 4x4 block in a
// pattern, survive exactly; so do two alpha values per block in DXT5.
TEST(DdsFile, TwoColourBlocksRoundTripExactly) {
  // Values must survive the trip through 5 or 6 bits. Red 132 is 16 in five bits, widened back as
  // 16 x 8 + 4; green 65 is 16 in six bits, widened as 16 x 4 + 1. Alphas are free, because DXT5
  // stores its alpha endpoints with 8 bits.
  const QRgb pairs[][2] = {
      {qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 0)},
      {qRgba(0, 0, 255, 17), qRgba(255, 255, 255, 200)},
      {qRgba(132, 32, 8, 90), qRgba(132, 65, 255, 91)},  // red equal, green/blue opposite
      {qRgba(0, 0, 0, 255), qRgba(0, 0, 0, 255)},
  };
  for (DdsFormat format : {DdsFormat::kDxt1, DdsFormat::kDxt5}) {
    QImage picture(16, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Each pair fills one block. In row 0 of the first block the remainders are 0, 2, 4, 1, so
        // the outer two pixels take the first colour and the inner two the second.
        QRgb c = pairs[x / 4][(x * 7 + y * 3) % 5 < 2 ? 0 : 1];
        // Alphas such as 0 or 17 would turn to transparent black in DXT1 and spoil the exact
        // comparison.
        if (format == DdsFormat::kDxt1) c |= 0xFF000000u;
        picture.setPixel(x, y, c);
      }
    }
    QImage back;
    ASSERT_TRUE(ReadDds(WriteDds(picture, format), back));
    EXPECT_EQ(back, picture) << int(format);
  }
}

TEST(DdsFile, Dxt1KeepsOneBitAlpha) {
  QImage picture(6, 5, QImage::Format_ARGB32);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      picture.setPixel(x, y, (x + y) % 3 == 0 ? qRgba(10, 20, 30, 40) : qRgba(255, 128, 0, 200));
  // Green 128 becomes 32 in six bits and widens to 32 x 4 + 2 = 130, hence the changed value
  // expected below.
  QImage back;
  ASSERT_TRUE(ReadDds(WriteDds(picture, DdsFormat::kDxt1), back));
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      // Alpha below 128 is transparent black; the rest is opaque.
      EXPECT_EQ(back.pixel(x, y), (x + y) % 3 == 0 ? qRgba(0, 0, 0, 0) : qRgba(255, 130, 0, 255))
          << x << "," << y;
    }
  }
}

// A hand-made file: header from the writer, pixel format and data replaced.
QByteArray Header(int width, int height, uint32_t pfFlags, uint32_t fourCc) {
  QByteArray bytes = WriteDds(QImage(1, 1, QImage::Format_ARGB32), DdsFormat::kUncompressed32);
  // Drops the single texel. Fields not set here keep what the writer gave a 1 x 1 picture of 32
  // bits, so other uncompressed layouts must set their own pitch, bit count and masks.
  bytes.truncate(128);
  Set32(bytes, 12, static_cast<uint32_t>(height));
  Set32(bytes, 16, static_cast<uint32_t>(width));
  Set32(bytes, 80, pfFlags);
  Set32(bytes, 84, fourCc);
  return bytes;
}

TEST(DdsFile, DecodesDxt3AndThreeColourDxt1Blocks) {
  // DXT3: explicit 4-bit alphas 0..15, colour endpoints white and black with
  // indices 0,1,2,3 repeating.
  QByteArray dxt3 = Header(4, 4, 0x4, 0x33545844);
  // Two alphas share a byte, the earlier pixel in the low half: i = 0 gives 0x10 for alphas 0 and
  // 1, i = 7 gives 0xFE for 14 and 15. Widening multiplies by 17, so 15 becomes 255.
  for (int i = 0; i < 8; ++i) dxt3.append(static_cast<char>((2 * i) | (2 * i + 1) << 4));
  // 0xE4 is 11 10 01 00 in binary and is read from the low bits, giving indices 0, 1, 2, 3. The
  // length is passed because the literal contains zero bytes.
  dxt3.append("\xFF\xFF\x00\x00\xE4\xE4\xE4\xE4", 8);
  QImage back;
  ASSERT_TRUE(ReadDds(dxt3, back));
  const int grey[4] = {255, 0, 170, 85};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(back.pixel(i % 4, i / 4), qRgba(grey[i % 4], grey[i % 4], grey[i % 4], i * 17)) << i;

  // DXT1 with the first endpoint below the second: midpoint and transparent.
  QByteArray dxt1 = Header(4, 1, 0x4, 0x31545844);
  // Black comes first and is the lower endpoint, which selects the three-colour mode: index 2 is
  // the midpoint, 255 / 2 cut to 127, and index 3 is transparent.
  dxt1.append("\x00\x00\xFF\xFF\xE4\x00\x00\x00", 8);
  ASSERT_TRUE(ReadDds(dxt1, back));
  EXPECT_EQ(back.pixel(0, 0), qRgba(0, 0, 0, 255));
  EXPECT_EQ(back.pixel(1, 0), qRgba(255, 255, 255, 255));
  EXPECT_EQ(back.pixel(2, 0), qRgba(127, 127, 127, 255));
  EXPECT_EQ(back.pixel(3, 0), qRgba(0, 0, 0, 0));
}

TEST(DdsFile, ReadsUncompressedMaskLayouts) {
  // 24-bit BGR rows padded to a 4-byte pitch.
  QByteArray bgr = Header(2, 2, 0x40, 0);
  // Two texels take 6 bytes, padded to 8.
  Set32(bgr, 20, 8);
  Set32(bgr, 88, 24);
  Set32(bgr, 92, 0xFF0000);
  Set32(bgr, 96, 0x00FF00);
  Set32(bgr, 100, 0x0000FF);
  // The two 0xEE bytes are padding and must not show up in a pixel. The last row has none, so the
  // data ends after 8 + 6 = 14 bytes and must still be accepted.
  bgr.append("\x01\x02\x03\x04\x05\x06\xEE\xEE\x07\x08\x09\x0A\x0B\x0C", 14);
  QImage back;
  ASSERT_TRUE(ReadDds(bgr, back));
  EXPECT_EQ(back.pixel(0, 0), qRgba(3, 2, 1, 255));
  EXPECT_EQ(back.pixel(1, 0), qRgba(6, 5, 4, 255));
  EXPECT_EQ(back.pixel(0, 1), qRgba(9, 8, 7, 255));
  EXPECT_EQ(back.pixel(1, 1), qRgba(12, 11, 10, 255));

  // 32-bit RGBA byte order with an alpha mask but no alpha flag: opaque.
  QByteArray rgbx = Header(1, 1, 0x40, 0);
  Set32(rgbx, 88, 32);
  Set32(rgbx, 92, 0x000000FF);
  Set32(rgbx, 96, 0x0000FF00);
  Set32(rgbx, 100, 0x00FF0000);
  Set32(rgbx, 104, 0xFF000000);
  rgbx.append("\x10\x20\x30\x40", 4);
  ASSERT_TRUE(ReadDds(rgbx, back));
  EXPECT_EQ(back.pixel(0, 0), qRgba(0x10, 0x20, 0x30, 255));
}

TEST(DdsFile, EveryTruncationIsRefused) {
  for (DdsFormat format : {DdsFormat::kUncompressed32, DdsFormat::kDxt1, DdsFormat::kDxt5}) {
    const QByteArray bytes = WriteDds(Noise(5, 6), format);
    QImage back;
    for (int length = 0; length < bytes.size(); ++length) {
      EXPECT_FALSE(ReadDds(bytes.left(length), back)) << int(format) << " " << length;
      // No failed read may leave a picture behind, not even one whose header was complete.
      EXPECT_TRUE(back.isNull());
    }
    // The full length succeeds, so the longest refused cut differs by just one byte.
    EXPECT_TRUE(ReadDds(bytes, back));
  }
}

TEST(DdsFile, DamagedHeadersAreRefused) {
  struct Damage {
    const char* name;
    int offset;
    uint32_t value;
  };
  const Damage damages[] = {
      {"magic", 0, 0x20534443},
      {"header size", 4, 100},
      {"pixel format size", 76, 0},
      {"zero width", 16, 0},
      {"width above limit", 16, 16385},
      {"huge width", 16, 0xFFFFFFFF},
      {"huge height", 12, 0x80000000},
      {"largest size without its data", 12, 16384},
      {"cube map", 112, 0x200 | 0xFC00},
      {"volume", 112, 0x200000},
      {"unknown four-cc", 84, 0x30315844},  // "DX10"
      {"no pixel format kind", 80, 0},
  };
  for (DdsFormat format : {DdsFormat::kUncompressed32, DdsFormat::kDxt5}) {
    const QByteArray good = WriteDds(Noise(8, 8), format);
    for (const auto& damage : damages) {
      // An uncompressed file does not choose its format by the four-cc, so this change would not
      // damage it.
      if (format == DdsFormat::kUncompressed32 && damage.offset == 84) continue;
      QByteArray bytes = good;
      Set32(bytes, damage.offset, damage.value);
      // With both sides at 16384 the size itself is within the limit, but the uncompressed texels
      // would need 1 GiB and only 256 bytes follow the header.
      if (damage.offset == 12 && damage.value == 16384) Set32(bytes, 16, 16384);
      QImage back;
      EXPECT_FALSE(ReadDds(bytes, back)) << int(format) << " " << damage.name;
    }
  }
}

TEST(DdsFile, DamagedUncompressedFormatsAreRefused) {
  struct Damage {
    const char* name;
    int offset;
    uint32_t value;
  };
  // A row of the 8 x 8 picture is 32 bytes, so 31 is too short. A pitch of 33 needs 7 x 33 + 32 =
  // 263 bytes, where only 256 are present.
  const Damage damages[] = {
      {"pitch shorter than a row", 20, 31},
      {"pitch longer than the data allows", 20, 33},
      {"16-bit texels", 88, 16},
      {"mask with a gap", 92, 0x00FF00F0},
      {"mask beyond the texel", 104, 0xFF000000},  // with 24-bit texels below
  };
  const QByteArray good = WriteDds(Noise(8, 8), DdsFormat::kUncompressed32);
  for (const auto& damage : damages) {
    QByteArray bytes = good;
    Set32(bytes, damage.offset, damage.value);
    // The top-byte mask fits a 32-bit texel; it falls outside only once the texel is cut to 24
    // bits.
    if (damage.offset == 104) Set32(bytes, 88, 24);
    QImage back;
    EXPECT_FALSE(ReadDds(bytes, back)) << damage.name;
  }
}

TEST(DdsFile, WriterRefusesNullAndOversizedPictures) {
  EXPECT_TRUE(WriteDds(QImage(), DdsFormat::kDxt1).isEmpty());
  // One pixel over the width limit, with a height of 1 to keep the picture small. An empty array
  // is how the writer reports failure.
  EXPECT_TRUE(WriteDds(QImage(16385, 1, QImage::Format_ARGB32), DdsFormat::kDxt1).isEmpty());
}

}  // namespace
