// Dantrel's TGA reader and writer: the header checks, pixel conversion,
// descriptor bits, run-length rows, colour bleeding and round trips.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

#include "piceditor/image/image.h"
#include "piceditor/image/tgafile.h"
#include "piceditor/pictures.h"
#include "piceditor/tempfiles.h"

namespace {

using dantrel::Image;
using dantrel::KeyColor;
using dantrel::TgaFile;
using dantreltest::PictureOf;
using dantreltest::SamePixels;

// The bytes of a TGA file: header fields as given, then the pixel bytes.
struct TgaHeader {
  uint8_t idLength = 0;
  uint8_t type = 2;
  uint16_t mapLength = 0;
  uint16_t width = 1;
  uint16_t height = 1;
  uint8_t bits = 32;
  uint8_t descriptor = 0;
};

QByteArray TgaBytes(const TgaHeader& h, const QByteArray& body) {
  QByteArray bytes(18, '\0');
  bytes[0] = char(h.idLength);
  bytes[2] = char(h.type);
  bytes[5] = char(h.mapLength & 0xFF);
  bytes[6] = char(h.mapLength >> 8);
  bytes[12] = char(h.width & 0xFF);
  bytes[13] = char(h.width >> 8);
  bytes[14] = char(h.height & 0xFF);
  bytes[15] = char(h.height >> 8);
  bytes[16] = char(h.bits);
  bytes[17] = char(h.descriptor);
  return bytes + body;
}

// Pixel bytes (blue, green, red, alpha) of 0xAARRGGBB words.
QByteArray Bgra(std::initializer_list<uint32_t> words) {
  QByteArray bytes;
  for (uint32_t w : words) {
    bytes.append(char(w & 0xFF));
    bytes.append(char((w >> 8) & 0xFF));
    bytes.append(char((w >> 16) & 0xFF));
    bytes.append(char(w >> 24));
  }
  return bytes;
}

using DantrelTgaFileTest = dantreltest::TempFolderTest;

TEST(DantrelTgaPixel, ConvertsAndNormalisesKeyPixels) {
  struct Case {
    std::vector<uint8_t> bytes;  // blue, green, red[, alpha]
    int bits;
    uint32_t pixel;
  };
  const Case cases[] = {
      {{0x30, 0x20, 0x10}, 24, 0x00102030u},
      {{0x30, 0x20, 0x10, 255}, 32, 0x00102030u},  // alpha is dropped
      {{0x30, 0x20, 0x10, 49}, 32, KeyColor},      // too transparent
      {{0x30, 0x20, 0x10, 50}, 32, 0x00102030u},
      {{0x30, 0x20, 0x10, 0}, 32, KeyColor},
      {{0xFD, 0x02, 0xFE, 255}, 32, KeyColor},  // near magenta becomes exact
      {{0xFD, 0x02, 0xFE}, 24, KeyColor},
      {{0xFF, 0x04, 0xFF, 255}, 32, 0x00FF04FFu},  // green bit 2: not a key
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TgaFile::ConvertPixel(c.bytes.data(), c.bits), c.pixel)
        << c.bits << " bits, alpha " << (c.bytes.size() > 3 ? int(c.bytes[3]) : -1);
  }
}

TEST_F(DantrelTgaFileTest, RefusesHeadersItDoesNotRead) {
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  TgaHeader grey;
  grey.type = 3;
  TgaHeader mapped;
  mapped.type = 1;
  TgaHeader bits16;
  bits16.bits = 16;
  TgaHeader map;
  map.mapLength = 1;
  TgaHeader noWidth;
  noWidth.width = 0;
  TgaHeader noHeight;
  noHeight.height = 0;
  TgaHeader rle;
  rle.type = 10;
  rle.width = 2;
  rle.height = 2;
  TgaHeader twoRows;
  twoRows.width = 2;
  twoRows.height = 2;
  const Case cases[] = {
      {"grey", TgaBytes(grey, Bgra({0xFF102030u}))},
      {"colour-mapped", TgaBytes(mapped, Bgra({0xFF102030u}))},
      {"16 bits", TgaBytes(bits16, QByteArray(2, '\x11'))},
      {"colour-map length", TgaBytes(map, Bgra({0xFF102030u}))},
      {"width 0", TgaBytes(noWidth, Bgra({0xFF102030u}))},
      {"height 0", TgaBytes(noHeight, Bgra({0xFF102030u}))},
      {"short header", TgaBytes(TgaHeader{}, {}).left(17)},
      {"empty", QByteArray()},
      // A run of 3 in a row of 2 would spill into the next row.
      {"run across the row end", TgaBytes(rle, QByteArray(1, '\x82') + Bgra({0xFF102030u}) +
                                                   QByteArray(1, '\x80') + Bgra({0xFF102030u}))},
      // A raw packet of 3 in a row of 2.
      {"raw packet across the row end",
       TgaBytes(rle, QByteArray(1, '\x02') + Bgra({0xFF000001u, 0xFF000002u, 0xFF000003u}) +
                         QByteArray(1, '\x00') + Bgra({0xFF000004u}))},
      {"truncated pixels", TgaBytes(twoRows, Bgra({0xFF000001u, 0xFF000002u, 0xFF000003u}))},
  };
  for (const Case& c : cases) {
    Image target;
    TgaFile file;
    EXPECT_FALSE(file.Read(Put("bad.tga", c.bytes), &target)) << c.what;
  }
  Image target;
  TgaFile file;
  EXPECT_FALSE(file.Read(PathOf("missing.tga"), &target));
}

TEST_F(DantrelTgaFileTest, OversizeHeaderIsRefusedBeforeThePictureIsMade) {
  // A header whose picture the file cannot hold is refused before the
  // picture is made: the target is left as it was. Far more pixels than a
  // picture may hold; an allowed size (a gigabyte of picture) in a file of
  // 82 bytes, raw or run-length (a row of 16384 pixels needs at least 128
  // packets); a picture one pixel longer than its file.
  TgaHeader huge;
  huge.width = 65535;
  huge.height = 65535;
  TgaHeader big;
  big.width = 16384;
  big.height = 16384;
  TgaHeader bigRle = big;
  bigRle.type = 10;
  TgaHeader rows;
  rows.width = 2;
  rows.height = 2;
  TgaHeader rleRows = rows;
  rleRows.type = 10;
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"above the largest picture", TgaBytes(huge, Bgra({0xFF102030u}))},
      {"allowed size, 82 bytes", TgaBytes(big, QByteArray(64, '\x7F'))},
      {"allowed size, run-length, 82 bytes", TgaBytes(bigRle, QByteArray(64, '\xFF'))},
      {"one pixel short", TgaBytes(rows, Bgra({1, 2, 3}))},
      // Two rows need two packets of five bytes at least.
      {"run-length, one byte short",
       TgaBytes(rleRows, QByteArray(1, '\x81') + Bgra({1}) + QByteArray(1, '\x81') +
                             Bgra({2}).left(3))},
  };
  for (const Case& c : cases) {
    auto target = PictureOf({{0x00010203u, 0x00040506u}});
    auto before = target->Clone();
    TgaFile file;
    EXPECT_FALSE(file.Read(Put("huge.tga", c.bytes), target.get())) << c.what;
    EXPECT_TRUE(SamePixels(*target, *before)) << c.what;
  }
}

TEST_F(DantrelTgaFileTest, DescriptorBitsSetTheRowAndColumnOrder) {
  // File order: A B, then C D.
  const uint32_t a = 0xFF000001u, b = 0xFF000002u, c = 0xFF000003u, d = 0xFF000004u;
  struct Case {
    uint8_t descriptor;
    uint32_t topLeft, topRight, bottomLeft, bottomRight;
  };
  const Case cases[] = {
      {0x00, 3, 4, 1, 2},  // bottom row first: mirrored top-bottom
      {0x20, 1, 2, 3, 4},  // top row first: as stored
      {0x30, 2, 1, 4, 3},  // and right to left: mirrored left-right only
      {0x10, 4, 3, 2, 1},
      {0x08, 3, 4, 1, 2},  // the alpha-bit count is not examined
  };
  for (const Case& k : cases) {
    TgaHeader h;
    h.width = 2;
    h.height = 2;
    h.descriptor = k.descriptor;
    Image target;
    TgaFile file;
    ASSERT_TRUE(file.Read(Put("order.tga", TgaBytes(h, Bgra({a, b, c, d}))), &target));
    auto expected = PictureOf({{k.topLeft, k.topRight}, {k.bottomLeft, k.bottomRight}});
    EXPECT_TRUE(SamePixels(target, *expected)) << std::hex << int(k.descriptor);
  }
}

TEST_F(DantrelTgaFileTest, ReadsRunLengthRowsAndSkipsTheImageId) {
  // 24 bits, three pixels a row: a run of 2 and a raw pixel, then a raw
  // packet of 3; an image id of 5 bytes before the pixels.
  TgaHeader h;
  h.type = 10;
  h.bits = 24;
  h.width = 3;
  h.height = 2;
  h.idLength = 5;
  h.descriptor = 0x20;
  QByteArray body("idid!");
  body += '\x81';
  body += QByteArray::fromHex("302010");
  body += '\x00';
  body += QByteArray::fromHex("605040");
  body += '\x02';
  body += QByteArray::fromHex("010203" "040506" "FD02FE");
  Image target;
  TgaFile file;
  ASSERT_TRUE(file.Read(Put("rle.tga", TgaBytes(h, body)), &target));
  auto expected =
      PictureOf({{0x00102030u, 0x00102030u, 0x00405060u}, {0x00030201u, 0x00060504u, KeyColor}});
  EXPECT_TRUE(SamePixels(target, *expected));
  EXPECT_EQ(file.Width(), 3);
  EXPECT_EQ(file.Height(), 2);
  EXPECT_EQ(file.BitsPerPixel(), 24);
}

TEST_F(DantrelTgaFileTest, FailedReadKeepsTheRowsDecodedSoFar) {
  // Long enough for its rows, but the second row's run would cross the
  // row end.
  TgaHeader h;
  h.type = 10;
  h.width = 2;
  h.height = 3;
  h.descriptor = 0x20;
  Image target;
  TgaFile file;
  EXPECT_FALSE(file.Read(Put("short.tga", TgaBytes(h, QByteArray(1, '\x01') +
                                                          Bgra({0xFF000001u, 0xFF000002u}) +
                                                          QByteArray(1, '\x82') +
                                                          Bgra({0xFF000003u}) + QByteArray(2, 0))),
                         &target));
  auto expected = PictureOf({{1, 2}, {0, 0}, {0, 0}});
  EXPECT_TRUE(SamePixels(target, *expected));
}

TEST_F(DantrelTgaFileTest, WritesTheHeaderAndBottomRowFirst) {
  auto picture = PictureOf({{0x00112233u, 0x7F445566u}, {0x00778899u, 0x00AABBCCu}});
  TgaFile file;
  const QString path = PathOf("out.tga");
  ASSERT_TRUE(file.Write(path, *picture));
  TgaHeader h;
  h.width = 2;
  h.height = 2;
  const QByteArray expected =
      TgaBytes(h, Bgra({0xFF778899u, 0xFFAABBCCu, 0xFF112233u, 0xFF445566u}));
  EXPECT_EQ(Get(path).toHex(), expected.toHex());
}

TEST_F(DantrelTgaFileTest, KeyPixelsTakeTheBledColourWithAlphaZero) {
  // Row 0: one red opaque pixel, then nine key pixels; the bleed reaches
  // four pixels, and the key pixels beyond are written as 0.
  Image picture;
  ASSERT_TRUE(picture.CreateBlank(10, 1));
  picture.SetPixel(0, 0, 0x00FF0000u);
  for (int x = 1; x < 10; ++x) picture.SetPixel(x, 0, 0x00FC03FDu);  // a key pixel, not exact
  TgaFile file;
  const QString path = PathOf("bleed.tga");
  ASSERT_TRUE(file.Write(path, picture));
  const QByteArray bytes = Get(path).mid(18);
  ASSERT_EQ(bytes.size(), 40);
  auto word = [&](int x) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + 4 * x;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  };
  EXPECT_EQ(word(0), 0xFFFF0000u);
  for (int x = 1; x <= 4; ++x) EXPECT_EQ(word(x), 0x00FF0000u) << x;
  for (int x = 5; x < 10; ++x) EXPECT_EQ(word(x), 0u) << x;
  // The picture itself does not change.
  EXPECT_EQ(picture.Pixel(1, 0), 0x00FC03FDu);
}

TEST_F(DantrelTgaFileTest, RoundTripKeepsColoursAndKeyPixels) {
  struct Case {
    const char* what;
    std::unique_ptr<Image> picture;
    std::unique_ptr<Image> read;
  };
  std::vector<Case> cases;
  cases.push_back({"mixed",
                   PictureOf({{0x12345678u, 0x00FC03FDu, 0xFF000000u},
                              {0x00FF00FFu, 0x80FFFFFFu, 0x00010203u}}),
                   PictureOf({{0x00345678u, KeyColor, 0u}, {KeyColor, 0x00FFFFFFu, 0x00010203u}})});
  cases.push_back({"one pixel", PictureOf({{0x00ABCDEFu}}), PictureOf({{0x00ABCDEFu}})});
  cases.push_back({"one key pixel", PictureOf({{KeyColor}}), PictureOf({{KeyColor}})});
  cases.push_back({"one column", PictureOf({{KeyColor}, {0x00102030u}, {KeyColor}}),
                   PictureOf({{KeyColor}, {0x00102030u}, {KeyColor}})});
  cases.push_back({"one row", PictureOf({{KeyColor, 0x00102030u, KeyColor, KeyColor}}),
                   PictureOf({{KeyColor, 0x00102030u, KeyColor, KeyColor}})});
  for (const Case& c : cases) {
    const QString path = PathOf("trip.tga");
    TgaFile writer;
    ASSERT_TRUE(writer.Write(path, *c.picture)) << c.what;
    Image back;
    TgaFile reader;
    ASSERT_TRUE(reader.Read(path, &back)) << c.what;
    EXPECT_TRUE(SamePixels(back, *c.read)) << c.what;
  }
}

TEST_F(DantrelTgaFileTest, OneColumnKeyPixelsBleedFromTheirOnlyNeighbour) {
  auto picture = PictureOf({{KeyColor}, {0x00102030u}, {KeyColor}});
  TgaFile file;
  const QString path = PathOf("column.tga");
  ASSERT_TRUE(file.Write(path, *picture));
  TgaHeader h;
  h.width = 1;
  h.height = 3;
  EXPECT_EQ(Get(path).toHex(),
            TgaBytes(h, Bgra({0x00102030u, 0xFF102030u, 0x00102030u})).toHex());
}

TEST_F(DantrelTgaFileTest, RefusesSizesTheHeaderCannotHold) {
  Image wide;
  ASSERT_TRUE(wide.CreateBlank(65536, 1));
  Image empty;
  struct Case {
    const char* what;
    const Image* picture;
  };
  const Case cases[] = {{"65536 wide", &wide}, {"empty", &empty}};
  for (const Case& c : cases) {
    const QString path = PathOf("refused.tga");
    TgaFile file;
    EXPECT_FALSE(file.Write(path, *c.picture)) << c.what;
    EXPECT_FALSE(QFileInfo::exists(path)) << c.what;
  }
}

TEST_F(DantrelTgaFileTest, FailedWriteLeavesTheOldFile) {
  // A write refused in a read-only folder keeps the old file whole; one into
  // a folder that is not there fails.
  const QString path = Put("kept.tga", QByteArray("old bytes"));
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::ExeOwner);
  auto picture = PictureOf({{0x00102030u}});
  TgaFile file;
  const bool written = file.Write(path, *picture);
  QFile::setPermissions(dir_.path(),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_FALSE(written);
  EXPECT_EQ(Get(path), QByteArray("old bytes"));
  EXPECT_FALSE(TgaFile().Write(PathOf("no/such/folder/x.tga"), *picture));
}

TEST_F(DantrelTgaFileTest, LongPathsAreNotCut) {
  // Well past 259 characters, in folders of ordinary names.
  QString folder = dir_.path();
  while (folder.size() < 300) folder += QStringLiteral("/a-folder-of-forty-characters-in-its-name");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + QStringLiteral("/picture.tga");
  ASSERT_GT(path.size(), 300);
  auto picture = PictureOf({{0x00102030u, KeyColor}});
  ASSERT_TRUE(TgaFile().Write(path, *picture));
  Image back;
  ASSERT_TRUE(TgaFile().Read(path, &back));
  EXPECT_TRUE(SamePixels(back, *picture));
}

TEST(DantrelBleedKeyColor, AveragesNeighboursCountingClampedOnesAgain) {
  // The key pixel at the top right sees A twice (its left and, clamped, its
  // upper left), B once and C twice (below and, clamped, below right).
  const uint32_t a = 0x00640700u, b = 0x000000FFu, c = 0x00000000u;
  auto picture = PictureOf({{a, KeyColor}, {b, c}});
  ASSERT_TRUE(dantrel::BleedKeyColor(picture->FlushedBits(), 2, 2, picture->RowStep()));
  // Red 200 / 5, green 14 / 5 (remainder dropped), blue 255 / 5.
  auto expected = PictureOf({{a, 0xFF280233u}, {b, c}});
  EXPECT_TRUE(SamePixels(*picture, *expected));
}

TEST(DantrelBleedKeyColor, EachPassWorksFromThePictureBeforeIt) {
  auto picture = PictureOf({{0x00FF0000u, KeyColor, KeyColor}});
  auto* bits = picture->FlushedBits();
  ASSERT_TRUE(dantrel::BleedKeyColor(bits, 3, 1, picture->RowStep()));
  EXPECT_EQ(picture->Pixel(1, 0), 0xFFFF0000u);
  EXPECT_EQ(picture->Pixel(2, 0), KeyColor);  // its neighbour was still a key pixel
  ASSERT_TRUE(dantrel::BleedKeyColor(bits, 3, 1, picture->RowStep()));
  EXPECT_EQ(picture->Pixel(2, 0), 0xFFFF0000u);
  EXPECT_EQ(picture->Pixel(0, 0), 0x00FF0000u);  // opaque pixels keep every byte
}

TEST(DantrelBleedKeyColor, AKeyPixelAloneStaysAsItIs) {
  auto picture = PictureOf({{KeyColor, KeyColor}, {KeyColor, 0x00FF10FFu}});
  auto before = picture->Clone();
  ASSERT_TRUE(dantrel::BleedKeyColor(picture->FlushedBits(), 2, 2, picture->RowStep()));
  EXPECT_TRUE(SamePixels(*picture, *before));
}

}  // namespace
