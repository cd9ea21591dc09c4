// Picture files to textures and back: the own format's alpha runs, fitting,
// padding and big pictures, every written format read back, PDF pages at the
// clamped resolution with their exact size, the BMP writer's layout, damaged
// files refused and old files kept whole by a write that fails.
#include "render/texturefile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <vector>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "platform/fileio.h"
#include "render/ddsfile.h"
#include "render/picturefile.h"
#include "render/pixelops.h"
#include "render/renderstates.h"
#include "render/surfaceops.h"
#include "support/fakeapp.h"
#include "support/fulldisk.h"

namespace {

void PutLe32(QByteArray& data, int at, uint32_t value) {
  for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

QByteArray Encode(const QImage& picture, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, format, quality);
  return bytes;
}

// Left half red, right half blue, a green texel at the top left.
QImage Halves(int width, int height) {
  QImage picture(width, height, QImage::Format_ARGB32);
  picture.fill(0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.setPixel(x, y, x < width / 2 ? 0xFFFF0000u : 0xFF0000FFu);
  return picture;
}

// An own-format file: a PNG colour picture of the size and, when given, the
// alpha block.
QByteArray OwnFile(int width, int height, const QByteArray& alpha = QByteArray()) {
  const QByteArray colour = Encode(Halves(width, height).convertToFormat(QImage::Format_RGB32),
                                   "PNG");
  QByteArray file(kOwnTextureHeaderSize, '\0');
  PutLe32(file, 0, kOwnTextureMagic);
  PutLe32(file, 4, kOwnTextureVersion);
  PutLe32(file, 16, static_cast<uint32_t>(width));
  PutLe32(file, 20, static_cast<uint32_t>(height));
  PutLe32(file, 28, alpha.isNull() ? 0 : 1);
  PutLe32(file, 32, kOwnTextureHeaderSize);
  PutLe32(file, 36, static_cast<uint32_t>(colour.size()));
  PutLe32(file, 144, static_cast<uint32_t>(kOwnTextureHeaderSize + colour.size()));
  PutLe32(file, 148, static_cast<uint32_t>(alpha.size()));
  return file + colour + alpha;
}

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

DeviceTexturePtr Load(const QByteArray& bytes, bool pad = false, int fit = 0,
                      bool mipmapped = false, uint16_t* w = nullptr, uint16_t* h = nullptr) {
  return CreateTextureFromFileData(bytes, kFormatUnknown, kImageFilterTriangle, 0, nullptr,
                                   mipmapped, kPoolManaged, fit, pad, w, h);
}

std::vector<int> AlphaRow(const QImage& picture, int y) {
  std::vector<int> row;
  for (int x = 0; x < picture.width(); ++x) row.push_back(qAlpha(picture.pixel(x, y)));
  return row;
}

class TextureFileTest : public ::testing::Test {
 protected:
  FakeApp app;
  QString Path(const QString& name) const { return app.DocumentsFolder() + name; }
  QByteArray ReadAll(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

// ---- The own format.

TEST_F(TextureFileTest, OwnFormatAlphaRunsEndAtTheirRow) {
  const std::vector<int> opaque8(8, 255), opaque12(12, 255);
  struct Case {
    const char* what;
    int width;
    QByteArray block;
    bool loads;
    std::vector<int> row0, row1;
  };
  const std::vector<Case> cases = {
      {"run as long as a row", 8, Bytes({0xFF, 8, 0, 0x40, 0x11}), true,
       {0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40}, {0x11, 255, 255, 255, 255, 255, 255, 255}},
      {"run one longer than a row", 8, Bytes({0xFF, 9, 0, 0x40}), false, {}, {}},
      {"run of 10 four before the end", 12,
       Bytes({1, 2, 3, 0xFE, 5, 6, 7, 8, 0xFF, 10, 0, 0x22, 0x33}), true,
       {1, 2, 3, 255, 5, 6, 7, 8, 0x22, 0x22, 0x22, 0x22},
       {0x33, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
      {"block ends early", 8, Bytes({0, 0xFF, 2}), true, {0, 255, 255, 255, 255, 255, 255, 255},
       opaque8},
      {"empty block", 12, QByteArray(""), true, opaque12, opaque12},
  };
  for (const Case& c : cases) {
    const QByteArray file = OwnFile(c.width, 2, c.block);
    for (bool viaFileData : {false, true}) {
      const DeviceTexturePtr t = viaFileData ? Load(file)
                                             : LoadOwnTexture(file, nullptr, false,
                                                              kPoolManaged, false);
      ASSERT_EQ(t != nullptr, c.loads) << c.what;
      if (!t) continue;
      EXPECT_EQ(t->Format(), kFormatA8R8G8B8);
      const QImage picture = t->LevelImage();
      EXPECT_EQ(AlphaRow(picture, 0), c.row0) << c.what;
      EXPECT_EQ(AlphaRow(picture, 1), c.row1) << c.what;
    }
  }
  // The same decoder over a texture's level 0.
  const DeviceTexturePtr t = DeviceTexture::Create(8, 2, 1, kFormatA8R8G8B8, kPoolScratch);
  ASSERT_TRUE(DecodeOwnTextureAlpha(*t, OwnFile(8, 2, cases[0].block)));
  EXPECT_EQ(AlphaRow(t->LevelImage(), 0), cases[0].row0);
  EXPECT_FALSE(DecodeOwnTextureAlpha(*t, OwnFile(8, 2, cases[1].block)));
}

TEST_F(TextureFileTest, OwnFormatFittedIsStretchedToPowersOfTwo) {
  const QByteArray file = OwnFile(300, 200);
  float aspect = 0;
  const DeviceTexturePtr t = LoadOwnTexture(file, &aspect, true, kPoolManaged, true);
  ASSERT_TRUE(t);
  EXPECT_TRUE(app.logLines.contains(QStringLiteral("Resizing texture (300x200) - (512x256)")));
  EXPECT_EQ(t->Width(0), 512);
  EXPECT_EQ(t->Height(0), 256);
  EXPECT_EQ(t->Format(), kFormatX8R8G8B8);
  EXPECT_EQ(t->LevelCount(), 10);
  EXPECT_FLOAT_EQ(aspect, 1.5f);
  const QImage picture = t->LevelImage();
  EXPECT_EQ(picture.pixel(200, 100), 0xFFFF0000u);  // the red half is stretched too
  EXPECT_EQ(picture.pixel(300, 100), 0xFF0000FFu);
  EXPECT_EQ(t->LevelImage(9).size(), QSize(1, 1));

  // Not fitted, or asked for a scratch texture: the header's size.
  app.logLines.clear();
  const DeviceTexturePtr plain = LoadOwnTexture(file, nullptr, false, kPoolManaged, false);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->LevelImage().size(), QSize(300, 200));
  EXPECT_TRUE(app.logLines.isEmpty());
  const DeviceTexturePtr scratch = LoadOwnTexture(file, nullptr, false, kPoolScratch, true);
  ASSERT_TRUE(scratch);
  EXPECT_EQ(scratch->LevelImage().size(), QSize(300, 200));
}

TEST_F(TextureFileTest, PaddedPicturesAreCentredOnTransparentBlack) {
  for (bool own : {true, false}) {
    // An empty alpha block: opaque texels in a texture with alpha.
    const QByteArray file =
        own ? OwnFile(300, 200, QByteArray("")) : Encode(Halves(300, 200), "PNG");
    uint16_t w = 0, h = 0;
    float aspect = 0;
    const DeviceTexturePtr t = CreateTextureFromFileData(
        file, kFormatA8R8G8B8, kImageFilterTriangle, 0, &aspect, false, kPoolManaged, -1, true,
        &w, &h);
    ASSERT_TRUE(t) << own;
    EXPECT_EQ(t->Width(0), 512);
    EXPECT_EQ(t->Height(0), 256);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    EXPECT_FLOAT_EQ(aspect, 1.5f);
    const QImage picture = t->LevelImage();
    EXPECT_EQ(picture.pixel(105, 100), 0u) << own;
    EXPECT_EQ(picture.pixel(106, 28), 0xFFFF0000u) << own;
    EXPECT_EQ(picture.pixel(405, 227), 0xFF0000FFu) << own;
    EXPECT_EQ(picture.pixel(106, 27), 0u) << own;
    EXPECT_EQ(picture.pixel(406, 100), 0u) << own;
    EXPECT_EQ(picture.pixel(0, 0), 0u) << own;
  }
}

// ---- Pictures through the readers.

TEST_F(TextureFileTest, FittedPicturesAreBigOnlyWhenLargeAndScaled) {
  // A soft ramp, so that sharpening shows.
  auto ramp = [](int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        picture.setPixel(x, y, qRgb((x / 7) % 256, (y * 3) % 256, ((x + y) / 11) % 256));
    return picture;
  };
  struct Case {
    int width, height;
    bool big;
    QSize size;
  };
  for (const Case& c : {Case{4000, 1000, true, QSize(2048, 1024)},
                        Case{1000, 1000, false, QSize(1024, 1024)}}) {
    const QByteArray jpeg = Encode(ramp(c.width, c.height), "JPEG", 95);
    const DeviceTexturePtr t = Load(jpeg, false, -1, true);
    ASSERT_TRUE(t) << c.width;
    EXPECT_EQ(QSize(t->Width(0), t->Height(0)), c.size);
    EXPECT_EQ(t->LevelCount(), FullMipChainLength(c.size.width(), c.size.height()));
    // The expected level 0: the decoded picture scaled, and sharpened with
    // strength 30 when big.
    QImage expected = ScaleImage(QImage::fromData(jpeg).convertToFormat(QImage::Format_ARGB32),
                                 c.size.width(), c.size.height(), kImageFilterTriangle);
    if (c.big)
      SharpenPixels(reinterpret_cast<uint32_t*>(expected.bits()), expected.width(),
                    expected.height(), expected.width(), 30);
    EXPECT_TRUE(t->LevelImage() == expected) << c.width;
  }
}

TEST_F(TextureFileTest, PictureFormatsAreFoundByContent) {
  QImage picture = Halves(8, 4);
  picture.setPixel(0, 0, 0x80102030u);
  struct Case {
    const char* what;
    QByteArray bytes;
    uint32_t format;
    bool exact;
  };
  const std::vector<Case> cases = {
      {"png", Encode(picture, "PNG"), kFormatA8R8G8B8, true},
      {"bmp", Encode(picture.convertToFormat(QImage::Format_RGB32), "BMP"), kFormatX8R8G8B8,
       false},
      {"tga", WriteTga(picture, true), kFormatA8R8G8B8, true},
      {"dds", WriteDds(picture, DdsFormat::kUncompressed32), kFormatA8R8G8B8, true},
      {"dds dxt1", WriteDds(picture, DdsFormat::kDxt1), kFormatDxt1, false},
      {"own", WriteOwnTextureFile(picture), kFormatA8R8G8B8, true},
  };
  for (const Case& c : cases) {
    float aspect = 0;
    const DeviceTexturePtr t = CreateTextureFromFileData(c.bytes, kFormatUnknown,
                                                         kImageFilterPoint, 0, &aspect, false,
                                                         kPoolManaged, 0, false, nullptr, nullptr);
    ASSERT_TRUE(t) << c.what;
    EXPECT_EQ(t->Format(), c.format) << c.what;
    EXPECT_FLOAT_EQ(aspect, 2.0f) << c.what;
    EXPECT_EQ(t->LevelImage().pixel(6, 3), 0xFF0000FFu) << c.what;
    if (c.exact) {
      EXPECT_EQ(t->LevelImage().pixel(0, 0), 0x80102030u) << c.what;
    }
  }
  // Compressed DDS blocks are taken as they are.
  const QByteArray dds = WriteDds(picture, DdsFormat::kDxt1);
  const DeviceTexturePtr blocks = Load(dds);
  ASSERT_TRUE(blocks);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(blocks->Bits(0)), 16), dds.mid(128, 16));
  // A requested format wins; a colour key turns its colour transparent.
  const DeviceTexturePtr keyed = CreateTextureFromFileData(
      Encode(Halves(8, 4), "PNG"), kFormatA8R8G8B8, kImageFilterPoint, 0xFFFF0000u, nullptr,
      false, kPoolManaged, 0, false, nullptr, nullptr);
  ASSERT_TRUE(keyed);
  EXPECT_EQ(keyed->LevelImage().pixel(1, 1), 0u);
  EXPECT_EQ(keyed->LevelImage().pixel(6, 1), 0xFF0000FFu);
}

uint32_t Crc32(const QByteArray& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : data) {
    crc ^= static_cast<uint8_t>(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

TEST_F(TextureFileTest, DamagedPicturesAreRefused) {
  const QImage picture = Halves(16, 16);
  const QByteArray png = Encode(picture, "PNG");
  QByteArray hugePng = png;  // IHDR width 100000, its checksum mended
  hugePng[16] = 0;
  hugePng[17] = 1;
  hugePng[18] = static_cast<char>(0x86);
  hugePng[19] = static_cast<char>(0xA0);
  const uint32_t crc = Crc32(hugePng.mid(12, 17));
  for (int i = 0; i < 4; ++i) hugePng[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  QByteArray hugeDds = WriteDds(picture, DdsFormat::kDxt1);
  PutLe32(hugeDds, 16, 100000);
  QByteArray hugeTga = WriteTga(picture, true);
  hugeTga[12] = hugeTga[13] = hugeTga[14] = hugeTga[15] = static_cast<char>(0xFF);
  QByteArray hugeOwn = OwnFile(16, 16);
  PutLe32(hugeOwn, 16, 100000);
  PutLe32(hugeOwn, 20, 100000);
  const QByteArray own = OwnFile(16, 16, Bytes({0xFF, 16, 0, 0x40}));

  struct Case {
    const char* what;
    QByteArray bytes;
  };
  const std::vector<Case> cases = {
      {"empty", QByteArray()},
      {"three bytes", Bytes({0x89, 'P', 'N'})},
      {"noise", QByteArray(300, '\x5A')},
      {"truncated png", png.left(png.size() / 2)},
      {"png declaring 100000 wide", hugePng},
      {"truncated tga", WriteTga(picture, true).left(200)},
      {"tga declaring 65535 x 65535", hugeTga},
      {"truncated dds", WriteDds(picture, DdsFormat::kDxt5).left(140)},
      {"dds declaring 100000 wide", hugeDds},
      {"own header only", own.left(kOwnTextureHeaderSize)},
      {"own colour cut", own.left(own.size() - 10)},
      {"own declaring 100000 x 100000", hugeOwn},
  };
  for (const Case& c : cases) {
    for (bool pad : {false, true}) {
      float aspect = 5;
      uint16_t w = 9, h = 9;
      EXPECT_FALSE(CreateTextureFromFileData(c.bytes, kFormatUnknown, kImageFilterTriangle, 0,
                                             &aspect, true, kPoolManaged, -1, pad, &w, &h))
          << c.what;
      EXPECT_EQ(w, 0) << c.what;
      EXPECT_EQ(h, 0) << c.what;
    }
  }
}

// ---- Writing.

TEST_F(TextureFileTest, SavedFilesFollowTheirExtensionAndReadBack) {
  // Smooth colours (JPEG keeps them closely), one translucent texel.
  QImage picture(10, 6, QImage::Format_ARGB32);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x)
      picture.setPixel(x, y, qRgb(40 + x * 15, 60 + y * 20, 220 - x * 12));
  picture.setPixel(1, 1, 0x80204060u);
  const DeviceTexturePtr surface = DeviceTexture::FromImage(picture, true, kPoolScratch);
  struct Case {
    const char* name;
    QByteArray magic;
    int tolerance;  // -1: colour exact and alpha kept; otherwise colour within, opaque
  };
  const std::vector<Case> cases = {
      {"a.JPG", Bytes({0xFF, 0xD8}), 40},        {"b.jpeg", Bytes({0xFF, 0xD8}), 40},
      {"c.Png", Bytes({0x89, 'P', 'N', 'G'}), -1}, {"d.tga", QByteArray(), -1},
      {"e.dds", QByteArray("DDS "), -1},         {"f.ppm", QByteArray("P6"), 0},
      {"g.gif", QByteArray("BM"), 0},            {"sub/folder/h.bmp", QByteArray("BM"), 0},
  };
  for (const Case& c : cases) {
    const QString path = Path(QString::fromLatin1(c.name));
    QFile::remove(path);
    ASSERT_TRUE(SaveImageFile(path, *surface, 0, 0, 0)) << c.name;
    const QByteArray bytes = ReadAll(path);
    EXPECT_TRUE(bytes.startsWith(c.magic)) << c.name;
    const DeviceTexturePtr back = Load(bytes);
    ASSERT_TRUE(back) << c.name;
    const QImage read = back->LevelImage();
    ASSERT_EQ(read.size(), QSize(10, 6)) << c.name;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) {
        const QRgb want = picture.pixel(x, y), got = read.pixel(x, y);
        if (c.tolerance < 0) {
          ASSERT_EQ(got, want) << c.name << " " << x << "," << y;
        } else if (c.tolerance == 0 || x != 1 || y != 1) {  // JPEG blurs the odd texel
          ASSERT_EQ(qAlpha(got), 255) << c.name;
          ASSERT_LE(std::abs(qRed(got) - qRed(want)), c.tolerance) << c.name << " " << x;
          ASSERT_LE(std::abs(qGreen(got) - qGreen(want)), c.tolerance) << c.name << " " << x;
          ASSERT_LE(std::abs(qBlue(got) - qBlue(want)), c.tolerance) << c.name << " " << x;
        }
      }
  }
  // Another size goes through a scaled copy; an existing file is replaced.
  const QString png = Path(QStringLiteral("c.Png"));
  ASSERT_TRUE(SaveImageFile(png, *surface, 20, 3, 0));
  EXPECT_EQ(QImage(png).size(), QSize(20, 3));
  EXPECT_FALSE(SaveImageFile(QString(), *surface, 0, 0, 0));
}

// What a one-picture PDF says of its page: the page size, the size the
// picture is drawn at, the picture's texels (inflated) and whether every
// object lies where the cross-reference table says.
struct PdfPage {
  QSizeF page;
  QSizeF drawn;
  QSize texels;
  QByteArray rgb;
  bool tableHolds = false;
};

PdfPage ReadPdfPage(const QByteArray& pdf) {
  PdfPage out;
  const QString text = QString::fromLatin1(pdf);
  const QString number = QStringLiteral("([0-9]+(?:\\.[0-9]+)?)");
  const auto box = QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+") + number +
                                      QStringLiteral("\\s+") + number + QStringLiteral("\\s*\\]"))
                       .match(text);
  if (box.hasMatch()) out.page = {box.captured(1).toDouble(), box.captured(2).toDouble()};
  const auto matrix = QRegularExpression(number + QStringLiteral(" 0 0 ") + number +
                                         QStringLiteral(" 0 0 cm"))
                          .match(text);
  if (matrix.hasMatch()) out.drawn = {matrix.captured(1).toDouble(), matrix.captured(2).toDouble()};
  const auto image = QRegularExpression(QStringLiteral(
                                            "/Subtype /Image /Width (\\d+) /Height (\\d+) .*"
                                            "/FlateDecode /Length (\\d+) >>\\nstream\\n"))
                         .match(text);
  if (image.hasMatch()) {
    out.texels = {image.captured(1).toInt(), image.captured(2).toInt()};
    const uint32_t size = static_cast<uint32_t>(out.texels.width() * out.texels.height() * 3);
    QByteArray deflated;
    for (int shift : {24, 16, 8, 0}) deflated.append(static_cast<char>((size >> shift) & 0xFF));
    deflated += pdf.mid(image.capturedEnd(0), image.captured(3).toInt());
    out.rgb = qUncompress(deflated);
  }
  const auto start =
      QRegularExpression(QStringLiteral("startxref\\n(\\d+)\\n%%EOF\\n$")).match(text);
  if (start.hasMatch()) {
    const int table = start.captured(1).toInt();
    const auto header = QRegularExpression(QStringLiteral("^xref\\n0 (\\d+)\\n"))
                            .match(text.mid(table));
    out.tableHolds = header.hasMatch();
    const int count = header.hasMatch() ? header.captured(1).toInt() : 0;
    for (int i = 1; i < count; ++i) {
      const int entry = table + static_cast<int>(header.capturedLength(0)) + 20 * i;
      const int offset = text.mid(entry, 10).toInt();
      out.tableHolds = out.tableHolds && text.mid(entry + 10, 10) == QLatin1String(" 00000 n \n") &&
                       text.mid(offset).startsWith(QStringLiteral("%1 0 obj\n").arg(i));
    }
  }
  return out;
}

TEST_F(TextureFileTest, PdfPagesAreThePictureAtTheClampedResolutionExactly) {
  // 289 x 145 texels: at most resolutions not a whole number of points.
  const QImage picture = Halves(289, 145);
  const DeviceTexturePtr surface = DeviceTexture::FromImage(picture, false, kPoolScratch);
  QByteArray rgb;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb texel = picture.pixel(x, y);
      rgb += static_cast<char>(qRed(texel));
      rgb += static_cast<char>(qGreen(texel));
      rgb += static_cast<char>(qBlue(texel));
    }
  struct Case {
    int dpi;
    double width, height;  // points
  };
  for (const Case& c : {Case{5, 2312, 1160}, Case{0, 216.75, 108.75}, Case{3000, 7.225, 3.625},
                        Case{9, 2312, 1160}, Case{300, 69.36, 34.8}}) {
    SCOPED_TRACE(c.dpi);
    const QString path = Path(QStringLiteral("out/page.pdf"));
    ASSERT_TRUE(SaveImageFile(path, *surface, 0, 0, c.dpi));
    const QByteArray pdf = ReadAll(path);
    ASSERT_TRUE(pdf.startsWith("%PDF-1.4\n"));
    const PdfPage page = ReadPdfPage(pdf);
    EXPECT_TRUE(page.tableHolds);
    EXPECT_NEAR(page.page.width(), c.width, 1e-6);
    EXPECT_NEAR(page.page.height(), c.height, 1e-6);
    EXPECT_EQ(page.drawn, page.page) << "the picture fills the page";
    EXPECT_EQ(page.texels, picture.size());
    EXPECT_TRUE(page.rgb == rgb) << "every texel kept";
    EXPECT_FALSE(QFile::exists(app.programFolder + QStringLiteral("data/temp/temp.bmp")));
  }
  // From a picture file.
  const QString source = Path(QStringLiteral("small.png"));
  ASSERT_TRUE(picture.save(source));
  ASSERT_TRUE(ConvertImageToPdf(source, Path(QStringLiteral("small.pdf")), 96));
  const PdfPage page = ReadPdfPage(ReadAll(Path(QStringLiteral("small.pdf"))));
  EXPECT_EQ(page.page, QSizeF(216.75, 108.75));
  EXPECT_TRUE(page.rgb == rgb);

  EXPECT_FALSE(ConvertImageToPdf(Path(QStringLiteral("missing.bmp")),
                                 Path(QStringLiteral("x.pdf")), 96));
  ASSERT_FALSE(app.logLines.isEmpty());
  EXPECT_TRUE(app.logLines.back().startsWith(QStringLiteral("Error 1 calling PDF_AddImage")));
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("x.pdf"))));
}

TEST_F(TextureFileTest, AFailedWriteKeepsTheOldFile) {
  const DeviceTexturePtr surface = DeviceTexture::FromImage(Halves(64, 32), false, kPoolScratch);
  const QImage bitmap = Halves(64, 32).convertToFormat(QImage::Format_RGB888);
  const QString folder = Path(QStringLiteral("full/"));
  const QString source = folder + QStringLiteral("source.png");
  QDir().mkpath(folder);
  ASSERT_TRUE(Halves(64, 32).save(source));
  struct Case {
    const char* name;
    std::function<bool(const QString&)> write;
    bool givesCause;
  };
  platform::FileErrorCause cause = platform::FileErrorCause::kNone;
  auto image = [&surface, &cause](const QString& path) {
    return SaveImageFile(path, *surface, 0, 0, 96, &cause);
  };
  const std::vector<Case> cases = {
      {"a.jpg", image, true},
      {"b.png", image, true},
      {"c.tga", image, true},
      {"d.dds", image, true},
      {"e.ppm", image, true},
      {"f.bmp", image, true},
      {"g.pdf", image, true},
      {"h.bmp", [&bitmap](const QString& path) { return SaveBitmapFile(path, bitmap, nullptr); },
       false},
      {"i.pdf", [&source](const QString& path) { return ConvertImageToPdf(source, path, 96); },
       false},
  };
  const QByteArray old("old file");
  for (const Case& c : cases) {
    QFile file(folder + QString::fromLatin1(c.name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(old);
  }
  const QStringList before = FilesIn(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder + QString::fromLatin1(c.name);
    app.logLines.clear();
    cause = platform::FileErrorCause::kNone;
    {
      FullDisk full;
      EXPECT_FALSE(c.write(path));
    }
    if (c.givesCause) {
      EXPECT_NE(cause, platform::FileErrorCause::kNone);
    }
    EXPECT_EQ(ReadAll(path), old);
    ASSERT_FALSE(app.logLines.isEmpty());
    EXPECT_TRUE(app.logLines.back().startsWith(QStringLiteral("Error writing ") + path));
    // With room on the disk the file is replaced.
    EXPECT_TRUE(c.write(path));
    EXPECT_NE(ReadAll(path), old);
  }
  EXPECT_EQ(FilesIn(folder), before) << "no temporary file is left behind";
}

TEST_F(TextureFileTest, BitmapStreamsHoldPaddedRowsBottomUp) {
  QImage bitmap(3, 2, QImage::Format_RGB888);
  bitmap.setPixel(0, 0, qRgb(1, 2, 3));
  bitmap.setPixel(1, 0, qRgb(4, 5, 6));
  bitmap.setPixel(2, 0, qRgb(7, 8, 9));
  bitmap.setPixel(0, 1, qRgb(10, 11, 12));
  bitmap.setPixel(1, 1, qRgb(13, 14, 15));
  bitmap.setPixel(2, 1, qRgb(16, 17, 18));
  uint8_t invert[256];
  for (int i = 0; i < 256; ++i) invert[i] = static_cast<uint8_t>(255 - i);

  for (bool table : {false, true}) {
    DynMemStream stream;
    ASSERT_TRUE(WriteBitmapStream(stream, bitmap, table ? invert : nullptr));
    const std::vector<uint8_t>& b = stream.Content();
    auto le32 = [&b](int at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24; };
    ASSERT_EQ(b.size(), 54u + 24u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(le32(2), 78);
    EXPECT_EQ(le32(10), 54);
    EXPECT_EQ(le32(14), 40);
    EXPECT_EQ(le32(18), 3);
    EXPECT_EQ(le32(22), 2);
    EXPECT_EQ(b[26] | b[27] << 8, 1);
    EXPECT_EQ(b[28] | b[29] << 8, 24);
    EXPECT_EQ(le32(30), 0);
    EXPECT_EQ(le32(34), 24);  // 12-byte rows (9 bytes of pixels, 3 of fill) x 2
    const std::vector<uint8_t> pixels = {12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0,
                                         3,  2,  1,  6,  5,  4,  9,  8,  7,  0, 0, 0};
    for (size_t i = 0; i < pixels.size(); ++i)
      ASSERT_EQ(b[54 + i], table ? 255 - pixels[i] : pixels[i]) << i;
  }
  DynMemStream stream;
  EXPECT_FALSE(WriteBitmapStream(stream, QImage(3, 2, QImage::Format_ARGB32), nullptr));
  EXPECT_EQ(stream.GetSize(), 0u);

  // A file that cannot be made (a folder of that name) fails and is logged.
  const QString blocked = Path(QStringLiteral("blocked.bmp"));
  QDir().mkpath(blocked);
  EXPECT_FALSE(SaveBitmapFile(blocked, bitmap, nullptr));
  ASSERT_FALSE(app.logLines.isEmpty());
  EXPECT_TRUE(app.logLines.back().startsWith(QStringLiteral("Error writing ")));
  const QString ok = Path(QStringLiteral("bmp/ok.bmp"));
  ASSERT_TRUE(SaveBitmapFile(ok, bitmap, nullptr));
  EXPECT_EQ(QImage(ok).pixel(2, 1), qRgb(16, 17, 18));
}

// ---- Pictures for dialogs.

TEST_F(TextureFileTest, BitmapsFitPremultiplyAndGreyOnRequest) {
  // Aspect 2 into 64 x 64: a 64 x 32 picture centred on black.
  const DeviceTexturePtr wide = DeviceTexture::FromImage(Halves(100, 50), false, kPoolScratch);
  const QImage fitted = TextureToBitmap(*wide, 64, 64, 2.0f, true, 0, false);
  ASSERT_EQ(fitted.size(), QSize(64, 64));
  EXPECT_EQ(fitted.depth(), 24);
  EXPECT_EQ(fitted.pixel(10, 15), 0xFF000000u);
  EXPECT_EQ(fitted.pixel(10, 16), 0xFFFF0000u);
  EXPECT_EQ(fitted.pixel(60, 47), 0xFF0000FFu);
  EXPECT_EQ(fitted.pixel(60, 48), 0xFF000000u);

  QImage translucent(4, 4, QImage::Format_ARGB32);
  translucent.fill(qRgba(200, 100, 50, 128));
  translucent.setPixel(0, 0, qRgba(200, 100, 50, 0x1F));
  const DeviceTexturePtr t = DeviceTexture::FromImage(translucent, true, kPoolScratch);
  const QImage straight = TextureToBitmap(*t, 4, 4, 1.0f, false, 0, false);
  EXPECT_EQ(straight.pixel(0, 0), 0xFF000000u);  // nearly transparent: black
  EXPECT_EQ(straight.pixel(2, 2), qRgb(200, 100, 50));
  const QImage premultiplied = TextureToBitmap(*t, 4, 4, 1.0f, false, 0, true);
  EXPECT_EQ(premultiplied.pixel(2, 2), qRgb(100, 50, 25));
  EXPECT_TRUE(TextureToBitmap(*t, 0, 4, 1.0f, false, 0, false).isNull());

  // Through the file managers.
  SuperFileMgr files;
  SuperFileMgr* previous = SetSuperFileMgr(&files);
  QDir().mkpath(app.programFolder + QStringLiteral("data/pics"));
  Halves(100, 50).save(app.programFolder + QStringLiteral("data/pics/wide.png"));
  const QImage loaded = LoadImageBitmap(QStringLiteral("data\\pics\\wide.png"), 0, 0, false, false);
  ASSERT_EQ(loaded.size(), QSize(100, 50));
  EXPECT_EQ(loaded.pixel(10, 10), 0xFFFF0000u);
  const QImage grey = LoadImageBitmap(QStringLiteral("data\\pics\\wide.png"), 64, 64, true, true);
  ASSERT_EQ(grey.size(), QSize(64, 64));
  EXPECT_EQ(grey.pixel(10, 15), 0xFF000000u);
  EXPECT_EQ(grey.pixel(10, 20), 0xFF4C4C4Cu);  // red weighs 0.3 in the grey
  EXPECT_TRUE(LoadImageBitmap(QStringLiteral("data\\pics\\none.png"), 0, 0, false, false).isNull());
  SetSuperFileMgr(previous);
}

}  // namespace
