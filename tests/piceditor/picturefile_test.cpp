// Picture files through Image::LoadFile and Image::SaveFile: round trips of
// every format, transparency from files with alpha, the encoder chosen by
// the extension, refused and damaged files, and IsPictureFile.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdlib>

#include "piceditor/image/image.h"
#include "piceditor/image/picturefile.h"
#include "piceditor/pictures.h"
#include "piceditor/tempfiles.h"

namespace {

using dantrel::Image;
using dantrel::KeyColor;
using dantreltest::PictureOf;
using dantreltest::SamePixels;
using dantreltest::UniformPicture;

class DantrelPictureFileTest : public dantreltest::TempFolderTest {
 protected:
  // A file written by Qt's own encoder from an ARGB32 picture of words.
  QString PutArgb(const QString& name, const char* format,
                  std::initializer_list<std::initializer_list<uint32_t>> rows) const {
    const int h = int(rows.size());
    const int w = int(rows.begin()->size());
    QImage image(w, h, QImage::Format_ARGB32);
    int y = 0;
    for (const auto& row : rows) {
      int x = 0;
      for (uint32_t word : row) reinterpret_cast<uint32_t*>(image.scanLine(y))[x++] = word;
      ++y;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image));
    return Put(name, bytes);
  }
};

// A picture with opaque colours, key pixels of several values and stray
// alpha bytes.
std::unique_ptr<Image> MixedPicture() {
  return PictureOf({{0x00102030u, 0x00FC03FDu, 0x7FFFFFFFu},
                    {KeyColor, 0xFF000000u, 0x00ABCDEFu}});
}

// What every reader gives back for MixedPicture: key pixels exact, alpha 0.
std::unique_ptr<Image> MixedPictureRead() {
  return PictureOf({{0x00102030u, KeyColor, 0x00FFFFFFu}, {KeyColor, 0u, 0x00ABCDEFu}});
}

TEST_F(DantrelPictureFileTest, LosslessFormatsRoundTripWithKeyPixels) {
  for (const char* name : {"trip.tga", "trip.png", "trip.bmp", "trip.PNG", "trip.gif"}) {
    auto picture = MixedPicture();
    ASSERT_TRUE(picture->SaveFile(PathOf(name))) << name;
    Image back;
    ASSERT_TRUE(back.LoadFile(PathOf(name))) << name;
    EXPECT_TRUE(SamePixels(back, *MixedPictureRead())) << name;
    // Saving leaves the picture as it was.
    EXPECT_TRUE(SamePixels(*picture, *MixedPicture())) << name;
  }
}

TEST_F(DantrelPictureFileTest, OnePixelPicturesRoundTrip) {
  for (const char* name : {"one.tga", "one.png", "one.bmp"}) {
    for (uint32_t pixel : {0x00123456u, KeyColor}) {
      auto picture = PictureOf({{pixel}});
      ASSERT_TRUE(picture->SaveFile(PathOf(name))) << name;
      Image back;
      ASSERT_TRUE(back.LoadFile(PathOf(name))) << name;
      EXPECT_TRUE(SamePixels(back, *picture)) << name << std::hex << " " << pixel;
    }
  }
}

TEST_F(DantrelPictureFileTest, JpegRoundTripStaysClose) {
  // Flat pictures (JPEG blurs colour edges) of a few colours.
  for (uint32_t colour : {0x00C08040u, 0x00204060u, 0x00FFFFFFu, 0x00000000u}) {
    for (const char* name : {"close.jpg", "close.JPEG"}) {
      auto picture = UniformPicture(24, 16, colour);
      ASSERT_TRUE(picture->SaveFile(PathOf(name))) << name;
      Image back;
      ASSERT_TRUE(back.LoadFile(PathOf(name))) << name;
      ASSERT_EQ(back.Width(), 24);
      ASSERT_EQ(back.Height(), 16);
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) {
          const uint32_t b = back.Pixel(x, y);
          EXPECT_EQ(b >> 24, 0u);
          for (int shift : {0, 8, 16})
            EXPECT_LE(std::abs(int((colour >> shift) & 0xFF) - int((b >> shift) & 0xFF)), 4)
                << name << std::hex << " " << colour << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(DantrelPictureFileTest, EncoderFollowsTheExtension) {
  struct Case {
    const char* name;
    QByteArray magic;
  };
  const Case cases[] = {
      {"a.png", QByteArray("\x89PNG", 4)},  {"a.jpg", QByteArray("\xFF\xD8\xFF", 3)},
      {"a.JPEG", QByteArray("\xFF\xD8\xFF", 3)}, {"a.bmp", QByteArray("BM")},
      {"a.gif", QByteArray("BM")},          {"a", QByteArray("BM")},
      {"a.Tga", QByteArray("\0\0\x02", 3)},
  };
  auto picture = PictureOf({{0x00102030u, KeyColor}});
  for (const Case& c : cases) {
    ASSERT_TRUE(picture->SaveFile(PathOf(c.name))) << c.name;
    EXPECT_TRUE(Get(PathOf(c.name)).startsWith(c.magic)) << c.name;
  }
}

// PNG keeps transparency: key pixels are written with alpha 0, every other
// pixel opaque. Formats without alpha show key pixels as pure magenta.
TEST_F(DantrelPictureFileTest, PngKeepsTransparencyOtherFormatsShowMagenta) {
  struct Case {
    const char* name;
    bool alpha;
    uint32_t key;  // what a key pixel becomes (colour only when opaque)
  };
  const Case cases[] = {
      {"keep.png", true, 0x00000000u},
      {"keep.PNG", true, 0x00000000u},
      {"magenta.bmp", false, 0xFFFF00FFu},
  };
  auto picture = PictureOf({{0x00FC03FDu, 0x00102030u}, {KeyColor, 0x7F405060u}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(picture->SaveFile(PathOf(c.name)));
    const QImage saved(PathOf(c.name));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.hasAlphaChannel(), c.alpha);
    const QImage words = saved.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(words.pixel(0, 0), c.key);
    EXPECT_EQ(words.pixel(0, 1), c.key);
    EXPECT_EQ(words.pixel(1, 0), 0xFF102030u);
    // Stray alpha bytes of visible pixels do not make them see-through.
    EXPECT_EQ(words.pixel(1, 1), 0xFF405060u);
  }
}

TEST_F(DantrelPictureFileTest, TransparencyOfFilesWithAlphaBecomesKeyPixels) {
  const QString path = PutArgb("alpha.png", "png",
                               {{0x31102030u, 0x32102030u, 0xFF102030u},
                                {0x00000000u, 0xFFFE02FDu, 0x80FF04FFu}});
  auto picture = PictureOf({{1u}});
  ASSERT_TRUE(picture->LoadFile(path));
  // Alpha 49 is transparent, 50 opaque; near magenta becomes exact; a
  // half-transparent pixel keeps its colour unmultiplied.
  auto expected = PictureOf(
      {{KeyColor, 0x00102030u, 0x00102030u}, {KeyColor, KeyColor, 0x00FF04FFu}});
  EXPECT_TRUE(SamePixels(*picture, *expected));
}

TEST_F(DantrelPictureFileTest, FailedReadsLeaveThePictureAsItWas) {
  // A PNG header that announces 30000 x 30000 pixels, more than a picture
  // may hold, with no pixel data behind it.
  QByteArray ihdr("IHDR");
  QByteArray fields(13, '\0');
  qToBigEndian<quint32>(30000, fields.data());
  qToBigEndian<quint32>(30000, fields.data() + 4);
  fields[8] = 8;  // bit depth
  fields[9] = 6;  // RGBA
  ihdr += fields;
  // The chunk's CRC-32 over its type and fields.
  quint32 crc = 0xFFFFFFFFu;
  for (char c : ihdr) {
    crc ^= uint8_t(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xFFFFFFFFu;
  QByteArray huge("\x89PNG\r\n\x1A\n", 8);
  QByteArray length(4, '\0'), crcBytes(4, '\0');
  qToBigEndian<quint32>(13, length.data());
  qToBigEndian<quint32>(crc, crcBytes.data());
  huge += length + ihdr + crcBytes;

  const QString wide = PathOf("wide.png");
  {
    QImage image(65537, 1, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(wide, "png"));
  }
  // An uncompressed BMP header announcing 16384 x 16384 pixels of 32 bits
  // (an allowed size, a gigabyte) in a file of 70 bytes.
  QByteArray bmp = Get(PutArgb("one.bmp", "bmp", {{0xFF102030u}}));
  ASSERT_GE(bmp.size(), 54);
  qToLittleEndian<qint32>(16384, bmp.data() + 18);
  qToLittleEndian<qint32>(16384, bmp.data() + 22);
  const QString cases[] = {
      Put("huge.png", huge),
      Put("huge.bmp", bmp),
      wide,
      Put("garbage.png", QByteArray("not a picture at all")),
      Put("empty.jpg", QByteArray()),
      Put("cut.bmp", Get(PutArgb("whole.bmp", "bmp", {{0xFF102030u, 0xFF405060u}})).left(40)),
      PathOf("missing.png"),
      QString(),
  };
  for (const QString& path : cases) {
    auto picture = PictureOf({{0x00010203u, 0x00040506u}});
    EXPECT_FALSE(picture->LoadFile(path)) << path.toStdString();
    EXPECT_TRUE(SamePixels(*picture, *PictureOf({{0x00010203u, 0x00040506u}})))
        << path.toStdString();
  }
}

TEST_F(DantrelPictureFileTest, SavingFailsWithoutAPictureOrAFolder) {
  Image empty;
  EXPECT_FALSE(empty.SaveFile(PathOf("empty.png")));
  EXPECT_FALSE(QFile::exists(PathOf("empty.png")));
  auto picture = PictureOf({{0x00102030u}});
  EXPECT_FALSE(picture->SaveFile(PathOf("no/such/folder/a.png")));
  EXPECT_FALSE(picture->SaveFile(QString()));
}

TEST_F(DantrelPictureFileTest, LongPathsAreNotCut) {
  QString folder = dir_.path();
  while (folder.size() < 300) folder += QStringLiteral("/a-folder-of-forty-characters-in-its-name");
  ASSERT_TRUE(QDir().mkpath(folder));
  auto picture = MixedPicture();
  for (const char* name : {"/p.png", "/p.tga"}) {
    const QString path = folder + QLatin1String(name);
    ASSERT_TRUE(picture->SaveFile(path)) << name;
    Image back;
    ASSERT_TRUE(back.LoadFile(path)) << name;
    EXPECT_TRUE(SamePixels(back, *MixedPictureRead())) << name;
  }
}

TEST(DantrelPictureFiles, RecognisesTheListedExtensions) {
  struct Case {
    const char* path;
    bool picture;
  };
  const Case cases[] = {
      {"a.bmp", true},       {"a.tga", true},           {"a.jpg", true},
      {"a.png", true},       {"a.PNG", true},           {"/x/y.z/a.Tga", true},
      {"a.jpeg", false},     {"a.gif", false},          {"", false},
      {"a", false},          {"png", false},            {"a.png.txt", false},
      {"/x.png/a", false},   {"c:\\pics\\a.BMP", true}, {"a.pngx", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dantrel::IsPictureFile(QString::fromLatin1(c.path)), c.picture) << c.path;
  const char* const expected[] = {".bmp", ".tga", ".jpg", ".png"};
  for (int i = 0; i < dantrel::kPictureExtensionCount; ++i)
    EXPECT_STREQ(dantrel::PictureExtensions[i], expected[i]);
}

}  // namespace
