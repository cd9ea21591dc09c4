// Picture files on the CPU: the own texture format and TGA read back what
// was written, hand-made files decode as laid out (runs, origins, colour
// maps, the alpha codes), and damaged files are refused.
#include "render/picturefile.h"

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A small picture with distinct colours and alpha on every texel, including
// 0x00, 0xFE and 0xFF alpha and a long run of equal alpha.
QImage Sample(int width = 7, int height = 5) {
  QImage picture(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The mask wraps the ramp: at (6, 4) it is 222 + 44 = 266, which becomes 10. The row rules
      // below must come after it because they overwrite its result.
      int alpha = (x * 37 + y * 11) & 0xFF;
      // In the own format's alpha block a lone 0xFE byte means opaque and 0xFF opens a run, so
      // rows holding these values as real alpha test that the encoder escapes them.
      if (y == 1) alpha = 0xFE;
      if (y == 2) alpha = x < 5 ? 0x40 : 0xFF;
      if (y == 3 && x == 0) alpha = 0;
      picture.setPixel(x, y, qRgba(x * 30, y * 40, 200 - x * 10, alpha));
    }
  return picture;
}

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

// An 18-byte TGA header.
QByteArray TgaHeader(int type, int width, int height, int bits, int descriptor, int mapLength = 0,
                     int mapBits = 0) {
  // Sizes are stored low byte first: a width of 16000 (0x3E80) becomes 0x80, 0x3E. The second byte
  // announces a colour map and is set only when a map length is given. The first byte, the length
  // of the image id, stays 0.
  return Bytes({0, mapLength ? 1 : 0, type, 0, 0, mapLength & 0xFF, mapLength >> 8, mapBits, 0, 0,
                0, 0, width & 0xFF, width >> 8, height & 0xFF, height >> 8, bits, descriptor});
}

// Reads through pixel(), which gives ARGB for each image format, so pictures of different formats
// compare equal when their colours do. A format without alpha reads as 0xFF.
std::vector<QRgb> Texels(const QImage& picture) {
  std::vector<QRgb> out;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) out.push_back(picture.pixel(x, y));
  return out;
}

// Overwrites four existing bytes, lowest first; the array must already reach at + 4. Writing
// detaches a shared QByteArray, so patching a copy leaves its source alone.
void PutLe32(QByteArray& data, int at, uint32_t value) {
  for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// ---- TGA ----

TEST(TgaTest, RoundTripsWithAndWithoutAlpha) {
  const QImage sample = Sample();
  QImage read;
  ASSERT_TRUE(ReadTga(WriteTga(sample, true), read));
  EXPECT_EQ(read.format(), QImage::Format_ARGB32);
  EXPECT_EQ(Texels(read), Texels(sample));

  const QByteArray opaque = WriteTga(sample, false);
  // 123 bytes: the header and three bytes for each texel, with no row padding, compression or
  // footer.
  EXPECT_EQ(opaque.size(), 18 + 7 * 5 * 3);
  ASSERT_TRUE(ReadTga(opaque, read));
  // Converting to RGB32 drops the alpha but keeps the colours, which is what a file without alpha
  // must read back as.
  EXPECT_EQ(Texels(read), Texels(sample.convertToFormat(QImage::Format_RGB32)));

  EXPECT_TRUE(WriteTga(QImage(), true).isEmpty());
}

TEST(TgaTest, DecodesHandMadeFiles) {
  const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
  const QRgb white = qRgb(255, 255, 255);
  struct Case {
    std::string name;
    QByteArray file;
    int width, height;
    std::vector<QRgb> expected;  // rows from the top
  };
  // Texels are stored blue first, so {0, 0, 255} is red. Descriptor bit 0x20 puts the first stored
  // row at the top; without it red and green, stored first, end up in the bottom row. Bit 0x10
  // reverses each row. In run-length files the top bit of a packet byte means repeat and the low
  // seven bits hold the count less one: 0x82 repeats one texel 3 times, 0x01 copies 2 texels.
  const std::vector<Case> cases = {
      {"uncompressed 24 bit bottom-up", TgaHeader(2, 2, 2, 24, 0) +
           Bytes({0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}),
       2, 2, {blue, white, red, green}},
      {"uncompressed 32 bit top-down", TgaHeader(2, 2, 1, 32, 0x28) +
           Bytes({0, 0, 255, 0x80, 255, 0, 0, 0xFF}),
       2, 1, {qRgba(255, 0, 0, 0x80), blue}},
      {"right to left", TgaHeader(2, 2, 1, 24, 0x30) + Bytes({0, 0, 255, 255, 0, 0}),
       2, 1, {blue, red}},
      // A repeat packet of 3 crossing from the first stored row into the
      // second, then a raw packet of 1.
      {"run-length 24 bit across rows", TgaHeader(10, 2, 2, 24, 0x20) +
           Bytes({0x82, 0, 0, 255, 0x00, 255, 0, 0}),
       2, 2, {red, red, red, blue}},
      {"run-length 32 bit bottom-up", TgaHeader(10, 1, 2, 32, 0x08) +
           Bytes({0x01, 0, 255, 0, 0x10, 255, 0, 0, 0xFF}),
       1, 2, {blue, qRgba(0, 255, 0, 0x10)}},
      {"grey", TgaHeader(3, 2, 1, 8, 0x20) + Bytes({0, 0x80}),
       2, 1, {qRgb(0, 0, 0), qRgb(0x80, 0x80, 0x80)}},
      {"run-length grey", TgaHeader(11, 3, 1, 8, 0x20) + Bytes({0x82, 0x40}),
       3, 1, {qRgb(0x40, 0x40, 0x40), qRgb(0x40, 0x40, 0x40), qRgb(0x40, 0x40, 0x40)}},
      {"colour-mapped with 24-bit map", TgaHeader(1, 3, 1, 8, 0x20, 2, 24) +
           Bytes({0, 255, 0, 255, 0, 0}) + Bytes({1, 0, 1}),
       3, 1, {blue, green, blue}},
      {"run-length colour-mapped 32-bit map", TgaHeader(9, 2, 1, 8, 0x20, 1, 32) +
           Bytes({0, 0, 255, 0x33}) + Bytes({0x81, 0}),
       2, 1, {qRgba(255, 0, 0, 0x33), qRgba(255, 0, 0, 0x33)}},
      {"image id skipped", [] {
         QByteArray f = TgaHeader(3, 1, 1, 8, 0) + Bytes({9, 9, 9}) + Bytes({0x20});
         // Announces the three 9s as an image id; a reader that did not skip them would return
         // grey 9 instead of 0x20.
         f[0] = 3;
         return f;
       }(),
       1, 1, {qRgb(0x20, 0x20, 0x20)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage read;
    ASSERT_TRUE(ReadTga(c.file, read));
    EXPECT_EQ(read.format(), QImage::Format_ARGB32);
    EXPECT_EQ(read.size(), QSize(c.width, c.height));
    EXPECT_EQ(Texels(read), c.expected);
  }
}

TEST(TgaTest, RefusesDamagedFiles) {
  struct Case {
    std::string name;
    QByteArray file;
  };
  // Several cases are complete except for one fault. The 16385-wide picture has data enough, 500
  // packets of 128 texels, so only its side can refuse it. The raw packet past the end carries all
  // 9 bytes for 3 texels, but the picture holds 2. The short one promises 2 texels, 6 bytes, and
  // brings 4.
  const std::vector<Case> cases = {
      {"empty", QByteArray()},
      {"zero width", TgaHeader(2, 0, 1, 24, 0)},
      {"huge sizes, no data", TgaHeader(2, 0xFFFF, 0xFFFF, 32, 0)},
      {"huge run-length picture from a few bytes", TgaHeader(10, 16000, 16000, 24, 0) +
           Bytes({0xFF, 1, 2, 3})},
      {"side over the limit", TgaHeader(11, 16385, 1, 8, 0) + QByteArray(1000, '\xFF')},
      {"unknown type", TgaHeader(4, 1, 1, 24, 0) + Bytes({1, 2, 3})},
      {"16-bit true colour", TgaHeader(2, 1, 1, 16, 0) + Bytes({1, 2})},
      {"repeat packet past the end", TgaHeader(10, 2, 1, 24, 0) + Bytes({0x82, 1, 2, 3})},
      {"raw packet past the end", TgaHeader(10, 2, 1, 24, 0) +
           Bytes({0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
      {"raw packet short of bytes", TgaHeader(10, 2, 1, 24, 0) + Bytes({0x01, 1, 2, 3, 4})},
      {"mapped without a map", TgaHeader(1, 1, 1, 8, 0) + Bytes({0})},
      {"index outside the map", TgaHeader(1, 1, 1, 8, 0, 1, 24) + Bytes({1, 2, 3}) + Bytes({1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as a valid picture, so the null check proves that a failed read clears the output and
    // does not merely leave it alone.
    QImage read(1, 1, QImage::Format_ARGB32);
    EXPECT_FALSE(ReadTga(c.file, read));
    EXPECT_TRUE(read.isNull());
  }
}

TEST(TgaTest, RefusesEveryTruncation) {
  const std::vector<QByteArray> files = {
      WriteTga(Sample(3, 2), true),
      TgaHeader(10, 2, 2, 24, 0x20) + Bytes({0x82, 0, 0, 255, 0x00, 255, 0, 0}),
      TgaHeader(9, 2, 1, 8, 0x20, 1, 32) + Bytes({0, 0, 255, 0x33}) + Bytes({0x81, 0}),
  };
  for (const QByteArray& file : files) {
    QImage read;
    // The whole file must read first; otherwise the refusals below could have another cause than
    // the missing bytes.
    ASSERT_TRUE(ReadTga(file, read));
    for (qsizetype length = 0; length < file.size(); ++length) {
      SCOPED_TRACE(length);
      EXPECT_FALSE(ReadTga(file.left(length), read));
    }
  }
}

// ---- Own texture format ----

// An own-format file around a colour picture and an alpha block.
QByteArray OwnFile(int width, int height, const QImage& colour, const QByteArray* alpha) {
  // Fields not set below stay zero. Offsets count from the start of the file, and width and height
  // are independent of the colour picture's own size, which lets a test ask for scaling.
  QByteArray file(kOwnTextureHeaderSize, '\0');
  // Written without alpha, so any transparency read back can only come from the alpha block.
  const QByteArray picture = WriteTga(colour, false);
  PutLe32(file, 0, kOwnTextureMagic);
  PutLe32(file, 4, kOwnTextureVersion);
  PutLe32(file, 16, static_cast<uint32_t>(width));
  PutLe32(file, 20, static_cast<uint32_t>(height));
  PutLe32(file, 28, alpha ? 1 : 0);
  PutLe32(file, 32, kOwnTextureHeaderSize);
  PutLe32(file, 36, static_cast<uint32_t>(picture.size()));
  if (alpha) {
    // Must match the order in which the parts are joined at the end: header, colour picture, alpha
    // block.
    PutLe32(file, 144, static_cast<uint32_t>(kOwnTextureHeaderSize + picture.size()));
    PutLe32(file, 148, static_cast<uint32_t>(alpha->size()));
  }
  return file + picture + (alpha ? *alpha : QByteArray());
}

// One opaque colour throughout: scaling cannot change it, and texels that an alpha block leaves
// unset read as 0xFF.
QImage Grey(int width, int height) {
  QImage picture(width, height, QImage::Format_ARGB32);
  picture.fill(qRgb(10, 20, 30));
  return picture;
}

std::vector<int> Alphas(const QImage& picture) {
  std::vector<int> out;
  for (QRgb texel : Texels(picture)) out.push_back(qAlpha(texel));
  return out;
}

TEST(OwnTextureTest, RoundTripsColourAndAlpha) {
  const QImage sample = Sample();
  const QByteArray file = WriteOwnTextureFile(sample);
  ASSERT_GT(file.size(), kOwnTextureHeaderSize);
  EXPECT_TRUE(IsOwnTextureFile(file));
  QImage read;
  ASSERT_TRUE(ReadOwnTextureFile(file, read));
  EXPECT_EQ(read.format(), QImage::Format_ARGB32);
  EXPECT_EQ(Texels(read), Texels(sample));

  // An opaque picture needs no alpha block.
  const QByteArray opaque = WriteOwnTextureFile(Grey(3, 3));
  // The alpha flag is little-endian, so its low byte, at offset 28, is the one that would hold a
  // 1.
  EXPECT_EQ(opaque[28], '\0');
  ASSERT_TRUE(ReadOwnTextureFile(opaque, read));
  EXPECT_EQ(Texels(read), Texels(Grey(3, 3)));

  EXPECT_TRUE(WriteOwnTextureFile(QImage()).isEmpty());
}

TEST(OwnTextureTest, RecognisedByItsFirstEightBytes) {
  QByteArray head(8, '\0');
  PutLe32(head, 0, kOwnTextureMagic);
  PutLe32(head, 4, kOwnTextureVersion);
  EXPECT_TRUE(IsOwnTextureFile(head));
  // Seven bytes cut the version field short, so the check must look at the length before reading
  // it.
  EXPECT_FALSE(IsOwnTextureFile(head.left(7)));
  PutLe32(head, 4, 101);
  EXPECT_FALSE(IsOwnTextureFile(head));
  EXPECT_FALSE(IsOwnTextureFile(WriteTga(Grey(1, 1), true)));
}

TEST(OwnTextureTest, ScalesTheColourPictureToTheHeaderSize) {
  QImage read;
  ASSERT_TRUE(ReadOwnTextureFile(OwnFile(8, 6, Grey(2, 3), nullptr), read));
  EXPECT_EQ(read.size(), QSize(8, 6));
  // The far corner lies outside the 2 x 3 source, so it has this colour only if the picture was
  // stretched to 8 x 6.
  EXPECT_EQ(read.pixel(7, 5), qRgb(10, 20, 30));
}

TEST(OwnTextureTest, DecodesAlphaCodes) {
  struct Case {
    std::string name;
    int width, height;
    QByteArray block;
    bool valid;
    std::vector<int> alphas;  // texels rows from the top; 0xFF where not set
  };
  // A byte of 0xFF opens a run: a two-byte count, low byte first, then the alpha value. 0x2C, 0x01
  // is 0x012C = 300 texels. Inside a run 0xFE is literal, while on its own it stands for 0xFF. A
  // count above the row width refuses the file, but a run that merely starts too late in a row is
  // cut at the row's end.
  const std::vector<Case> cases = {
      {"single bytes, 0xFE for opaque", 3, 1, Bytes({0x00, 0xFD, 0xFE}), true, {0, 0xFD, 0xFF}},
      {"run of the width fills one row", 3, 2, Bytes({0xFF, 3, 0, 0x10, 0x20}), true,
       {0x10, 0x10, 0x10, 0x20, 0xFF, 0xFF}},
      {"run of width + 1 is invalid", 3, 2, Bytes({0xFF, 4, 0, 0x10}), false, {}},
      // A run of 10 starting 4 texels before the end of a row of 12 sets
      // those 4; the next row starts with the byte after the run.
      {"run ends at its row's end", 12, 2,
       Bytes({1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 10, 0, 0x30, 0x40}), true,
       [] {
         std::vector<int> a = {1, 2, 3, 4, 5, 6, 7, 8, 0x30, 0x30, 0x30, 0x30, 0x40};
         // The 13 listed texels fill the first row and one texel of the second; the other 11 get
         // no code and stay opaque.
         a.resize(24, 0xFF);
         return a;
       }()},
      {"run of 0xFE", 2, 1, Bytes({0xFF, 2, 0, 0xFE}), true, {0xFE, 0xFE}},
      {"run count is little-endian", 300, 1, Bytes({0xFF, 0x2C, 0x01, 0x05}), true,
       std::vector<int>(300, 5)},
      {"cut-off run ends decoding", 2, 1, Bytes({7, 0xFF, 1}), true, {7, 0xFF}},
      {"bytes after the last row are ignored", 1, 1, Bytes({3, 4, 0xFF}), true, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage read;
    EXPECT_EQ(ReadOwnTextureFile(OwnFile(c.width, c.height, Grey(c.width, c.height), &c.block),
                                 read),
              c.valid);
    if (c.valid) {
      EXPECT_EQ(Alphas(read), c.alphas);
    }
  }
}

TEST(OwnTextureTest, EncodedAlphaDecodesBack) {
  // At width 70 the first row has no two equal neighbours, the second is a run of 70 times 0xFE,
  // and the third is 5 times 0x40 followed by 65 times 0xFF, so single codes and runs are both
  // exercised.
  QImage sample = Sample(70, 3);
  const QByteArray block = EncodeOwnTextureAlpha(sample);
  // The decoder fills the alpha of a picture that already has its size; the bare block carries no
  // dimensions.
  QImage read = Grey(70, 3);
  ASSERT_TRUE(DecodeOwnTextureAlpha(block, read));
  EXPECT_EQ(Alphas(read), Alphas(sample));
}

TEST(OwnTextureTest, RefusesDamagedFiles) {
  const QByteArray block = Bytes({1, 2, 3, 4});
  const QByteArray good = OwnFile(2, 2, Grey(2, 2), &block);
  // Changes one field in a copy of a readable file, so that a refusal can be traced to that field.
  auto patched = [&](int at, uint32_t value) {
    QByteArray file = good;
    PutLe32(file, at, value);
    return file;
  };
  struct Case {
    std::string name;
    QByteArray file;
  };
  // The values near 0xFFFFFFFF would wrap if offset and length were added in 32 bits and could
  // then seem to lie inside the file. An alpha length of 5 is one byte too many, since the 4-byte
  // block ends the file. Colour offset 0 points back at the header, which is no TGA. 16384 x 16384
  // is refused for its area, about 268 million texels.
  const std::vector<Case> cases = {
      {"wrong magic", patched(0, 0x12427899)},
      {"wrong version", patched(4, 99)},
      {"zero width", patched(16, 0)},
      {"huge width", patched(16, 0xFFFFFFFF)},
      {"side over the limit", patched(20, 16385)},
      {"too many texels", [&] {
         QByteArray f = patched(16, 16384);
         PutLe32(f, 20, 16384);
         return f;
       }()},
      {"colour picture past the end", patched(36, 0xFFFFFFF0)},
      {"colour offset past the end", patched(32, 0xFFFFFFFF)},
      {"empty colour picture", patched(36, 0)},
      {"alpha block past the end", patched(148, 5)},
      {"alpha offset past the end", patched(144, 0xFFFFFFFF)},
      {"unreadable colour picture", patched(32, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage read(1, 1, QImage::Format_ARGB32);
    EXPECT_FALSE(ReadOwnTextureFile(c.file, read));
    EXPECT_TRUE(read.isNull());
  }
  QImage read;
  ASSERT_TRUE(ReadOwnTextureFile(good, read));
  // In the first file the alpha block comes last, so losing even one byte must be noticed from the
  // stored lengths, although a short block by itself would decode.
  for (const QByteArray& file : {good, WriteOwnTextureFile(Sample(3, 2))})
    for (qsizetype length = 0; length < file.size(); ++length) {
      SCOPED_TRACE(length);
      EXPECT_FALSE(ReadOwnTextureFile(file.left(length), read));
    }
}

}  // namespace
