// The default files (data/default/): each one is made, and each reads back
// through the reader that uses it in the programs, with what that reader
// needs of it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "content/contentgen.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "render/ddscube.h"
#include "render/devicetexture.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/renderstates.h"
#include "render/texture.h"
#include "support/fakeapp.h"

namespace {

// The defaults generated into the data folder of a fake program folder, so
// that the programs' own loaders find them there.
class DefaultsTest : public testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    ContentWriter out(app.programFolder + QStringLiteral("data"));
    GenerateDefaults(out);
    ASSERT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u' ').toStdString();
  }
  void TearDown() override { SetDevice(previousDevice_); }

  QByteArray Bytes(const char* relative) const {
    QFile file(app.programFolder + QStringLiteral("data/") + QString::fromLatin1(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  bool LoggedContaining(const QString& text) const {
    for (const QString& line : app.logLines)
      if (line.contains(text)) return true;
    return false;
  }

  FakeApp app;

 private:
  NullDevice device_;
  Device* previousDevice_ = nullptr;
};

uint32_t U32(const QByteArray& bytes, qsizetype at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.constData() + at, 4);
  return value;
}

uint16_t U16(const QByteArray& bytes, qsizetype at) {
  uint16_t value = 0;
  std::memcpy(&value, bytes.constData() + at, 2);
  return value;
}

bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qAlpha(a) - qAlpha(b)) <= tolerance && std::abs(qRed(a) - qRed(b)) <= tolerance &&
         std::abs(qGreen(a) - qGreen(b)) <= tolerance && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// ---- Pictures, as the texture loader reads them with the load options the
// application gives each one.

TEST_F(DefaultsTest, PicturesLoadAsTexturesWithTheirSizesColoursAndAlpha) {
  constexpr QRgb kAny = 0x12345678u;  // the centre colour is not fixed
  struct Case {
    const char* name;
    bool alphaOption;
    bool padded;
    int width, height;
    bool alpha;   // the loaded texture has alpha
    QRgb centre;  // expected at the centre and in every corner
    QRgb corner;
  };
  const std::vector<Case> cases = {
      {"default.jpg", false, false, 64, 64, false, 0xFF808080u, 0xFF808080u},
      {"default_white.jpg", false, false, 32, 32, false, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"default_black.jpg", false, false, 32, 32, false, 0xFF000000u, 0xFF000000u},
      {"default_white_alpha.tga", true, false, 32, 32, true, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"default_transp.tga", true, false, 32, 32, true, 0x00FFFFFFu, 0x00FFFFFFu},
      {"default_lmap.jpg", false, false, 32, 32, false, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"null_near_detail.jpg", false, false, 32, 32, false, 0xFF808080u, 0xFF808080u},
      {"null_far_detail.tga", true, false, 32, 32, true, 0xFF808080u, 0xFF808080u},
      {"null_bump_map.jpg", false, false, 32, 32, false, 0xFF8080FFu, 0xFF8080FFu},
      {"roughcut_bump_map.jpg", false, false, 128, 128, false, kAny, kAny},
      // A dark disc fading out: opaque in the middle, clear in the corners.
      {"plantshadow.tga", false, false, 128, 128, true, 0xFF202020u, 0x00202020u},
      {"preview_background.bmp", false, false, 128, 128, false, kAny, kAny},
      // 4:3, kept at its size inside a padded texture.
      {"default_backpicture.jpg", false, true, 512, 384, false, kAny, kAny},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.logLines.clear();
    Texture texture(QStringLiteral("data\\default\\") + QString::fromLatin1(c.name));
    texture.SetHasAlpha(c.alphaOption);
    texture.SetFileBacked(false);
    texture.SetPadded(c.padded);
    const DeviceTexture* data = texture.GetD3DTexture();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(LoggedContaining(QStringLiteral("not found")));
    EXPECT_EQ(texture.ImageWidth(), c.width);
    EXPECT_EQ(texture.ImageHeight(), c.height);
    EXPECT_EQ(texture.HasAlpha(), c.alpha);
    const QImage level = data->LevelImage(0);
    if (c.centre != kAny) {
      const int w = level.width() - 1, h = level.height() - 1;
      EXPECT_TRUE(Near(level.pixel(w / 2, h / 2), c.centre, 2))
          << std::hex << level.pixel(w / 2, h / 2);
      for (const QPoint p : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)})
        EXPECT_TRUE(Near(level.pixel(p), c.corner, 2)) << std::hex << level.pixel(p);
    }
  }
}

TEST_F(DefaultsTest, RoughCutBumpMapIsATilingBumpyNormalMap) {
  const QImage map = QImage::fromData(Bytes("default/roughcut_bump_map.jpg"));
  ASSERT_FALSE(map.isNull());
  int tilted = 0;
  for (int y = 0; y < map.height(); ++y) {
    for (int x = 0; x < map.width(); ++x) {
      const QRgb n = map.pixel(x, y);
      // Every normal faces out of the surface.
      ASSERT_GT(qBlue(n), 160) << x << "," << y;
      if (std::abs(qRed(n) - 128) > 12 || std::abs(qGreen(n) - 128) > 12) ++tilted;
    }
  }
  EXPECT_GT(tilted, map.width() * map.height() / 10);
  // Opposite edges continue each other: on average a step across the seam
  // is no bigger than a step between neighbours inside (a map that did not
  // tile would jump there by about the spread of its values). Measured on
  // the brightness, which JPEG keeps at full resolution.
  double seam = 0, inside = 0;
  const int last = map.width() - 1;
  for (int y = 0; y < map.height(); ++y) {
    seam += std::abs(qGray(map.pixel(last, y)) - qGray(map.pixel(0, y)));
    for (int x = 0; x < last; ++x)
      inside += std::abs(qGray(map.pixel(x + 1, y)) - qGray(map.pixel(x, y)));
  }
  seam /= map.height();
  inside /= double(map.height()) * last;
  EXPECT_LE(seam, 2 * inside);
}

TEST_F(DefaultsTest, PreviewPicturesAreFreeOfTheColourKey) {
  // BMP pictures may be loaded with magenta as their transparent colour.
  struct Case {
    const char* name;
    int width, height;
  };
  for (const Case& c : {Case{"default/default_style_preview.bmp", 112, 112},
                        Case{"default/preview_background.bmp", 128, 128}}) {
    SCOPED_TRACE(c.name);
    const QImage picture = QImage::fromData(Bytes(c.name), "BMP");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(c.width, c.height));
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        ASSERT_NE(picture.pixel(x, y) & 0xFFFFFFu, 0xFF00FFu) << x << "," << y;
  }
}

// ---- Cube maps.

TEST_F(DefaultsTest, CubeMapsReadWithEveryLevel) {
  struct Case {
    const char* name;
    int side;
  };
  for (const Case& c :
       {Case{"default/default_cube.dds", 64}, Case{"default/default_white_env.dds", 16}}) {
    SCOPED_TRACE(c.name);
    const DeviceTexturePtr cube = ReadDdsCube(Bytes(c.name), true, kPoolManaged);
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->IsCube());
    EXPECT_EQ(cube->Width(), c.side);
    EXPECT_EQ(cube->LevelCount(), FullMipChainLength(c.side, c.side));
  }
  // The white map is white everywhere, at every level.
  const DeviceTexturePtr white =
      ReadDdsCube(Bytes("default/default_white_env.dds"), true, kPoolManaged);
  ASSERT_NE(white, nullptr);
  for (int face = 0; face < 6; ++face) {
    for (int level = 0; level < white->LevelCount(); ++level) {
      const QImage picture = white->LevelImage(level, face);
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) ASSERT_EQ(picture.pixel(x, y), 0xFFFFFFFFu);
    }
  }
  // The sky: blue overhead (+Y), paler at the horizon, darker below (-Y).
  const DeviceTexturePtr sky = ReadDdsCube(Bytes("default/default_cube.dds"), false, kPoolManaged);
  ASSERT_NE(sky, nullptr);
  const QRgb up = sky->LevelImage(0, 2).pixel(32, 32);
  const QRgb side = sky->LevelImage(0, 4).pixel(32, 32);
  const QRgb down = sky->LevelImage(0, 3).pixel(32, 32);
  EXPECT_GT(qBlue(up), qRed(up) + 60);
  EXPECT_GT(qRed(side), qRed(up));
  EXPECT_LT(qGray(down), qGray(side));
}

// ---- The default model.

TEST_F(DefaultsTest, DefaultModelIsAUnitBoxStandingOnTheGround) {
  const QByteArray bytes = Bytes("default/default.qvm");
  MemStream in;
  ASSERT_TRUE(
      in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary));
  Model model(QStringLiteral("box"));
  ASSERT_TRUE(model.ReadFile(in, nullptr));
  EXPECT_EQ(model.TriangleCount(), 12);
  const BoundingBox box = model.GetBounds(true);
  EXPECT_FLOAT_EQ(box.min.x, -0.5f);
  EXPECT_FLOAT_EQ(box.min.y, 0.0f);
  EXPECT_FLOAT_EQ(box.min.z, -0.5f);
  EXPECT_FLOAT_EQ(box.max.x, 0.5f);
  EXPECT_FLOAT_EQ(box.max.y, 1.0f);
  EXPECT_FLOAT_EQ(box.max.z, 0.5f);

  // A model whose file is missing takes it, and the program goes on.
  Model missing(QStringLiteral("data\\nothere\\tree.qvm"));
  EXPECT_EQ(missing.TriangleCount(), 12);
  EXPECT_TRUE(LoggedContaining(QStringLiteral("loading data\\default\\default.qvm")));
  EXPECT_TRUE(app.fatalErrors.isEmpty()) << app.fatalErrors.join(u' ').toStdString();
}

// ---- The default animation: the header of the format and its tracks.

TEST_F(DefaultsTest, DefaultAnimationIsAValidAnimationOfNoTracks) {
  const QByteArray bytes = Bytes("default/default.qva");
  ASSERT_GE(bytes.size(), 20);
  EXPECT_EQ(U32(bytes, 0), 0xAAAAAAAAu);
  EXPECT_EQ(U32(bytes, 4), 101u);
  EXPECT_GT(U32(bytes, 8), 0u);  // a duration to loop over
  // No track: it fits every model; nothing follows the header.
  EXPECT_EQ(U32(bytes, 16), 0u);
  EXPECT_EQ(bytes.size(), 20);
}

// ---- The default sound: PCM, mono (it stands in for 3-D sounds), short,
// quiet and without a click at either end.

TEST_F(DefaultsTest, DefaultSoundIsAShortQuietMonoPcmWave) {
  const QByteArray bytes = Bytes("default/default.wav");
  ASSERT_GE(bytes.size(), 44);
  ASSERT_EQ(bytes.left(4), QByteArray("RIFF"));
  EXPECT_EQ(U32(bytes, 4), static_cast<uint32_t>(bytes.size() - 8));
  ASSERT_EQ(bytes.mid(8, 4), QByteArray("WAVE"));
  qsizetype fmt = -1, data = -1;
  uint32_t dataSize = 0;
  for (qsizetype at = 12; at + 8 <= bytes.size();) {
    const QByteArray id = bytes.mid(at, 4);
    const uint32_t size = U32(bytes, at + 4);
    if (id == "fmt ") fmt = at + 8;
    if (id == "data") {
      data = at + 8;
      dataSize = size;
    }
    at += 8 + size + (size & 1);
  }
  ASSERT_GE(fmt, 0);
  ASSERT_GE(data, 0);
  ASSERT_LE(data + dataSize, bytes.size());
  EXPECT_EQ(U16(bytes, fmt), 1);      // PCM
  EXPECT_EQ(U16(bytes, fmt + 2), 1);  // mono
  const uint32_t rate = U32(bytes, fmt + 4);
  EXPECT_EQ(U32(bytes, fmt + 8), rate * 2);
  EXPECT_EQ(U16(bytes, fmt + 12), 2);
  EXPECT_EQ(U16(bytes, fmt + 14), 16);
  const double seconds = double(dataSize) / (rate * 2);
  EXPECT_GT(seconds, 0.05);
  EXPECT_LE(seconds, 1.0);
  const int count = static_cast<int>(dataSize / 2);
  int peak = 0;
  for (int i = 0; i < count; ++i)
    peak = std::max(peak, std::abs(static_cast<int16_t>(U16(bytes, data + 2 * i))));
  EXPECT_GT(peak, 100);
  EXPECT_LT(peak, 32768 / 8);
  EXPECT_LE(std::abs(static_cast<int16_t>(U16(bytes, data))), 16);
  EXPECT_LE(std::abs(static_cast<int16_t>(U16(bytes, data + 2 * (count - 1)))), 16);
}

// ---- The default symbol, read as the symbol reader reads it: "Count",
// then per object its "[Class]" and keys in writing order.

TEST_F(DefaultsTest, DefaultSymbolHoldsPlanShapesThatRead) {
  const QByteArray bytes = Bytes("default/default_symbol.sym");
  MemStream in;
  ASSERT_TRUE(
      in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextUtf16));
  PersistStream stream(&in, true, false);
  int32_t count = 0;
  ASSERT_TRUE(stream.ReadInt("Count", count, 0));
  ASSERT_GE(count, 1);
  BoundingBox extent;
  bool firstClosed = false;
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(stream.SkipToKey("[Class]"));
    QString className;
    ASSERT_TRUE(stream.ReadString("[Class]", className, QString()));
    EXPECT_EQ(className, QStringLiteral("CadShape"));
    int32_t index = 0, layer = -1, version = 0;
    uint32_t magic = 1, advFlags = 0, priority = 0;
    EXPECT_TRUE(stream.ReadInt("Index", index, 0));
    EXPECT_EQ(index, -1);  // no owner
    EXPECT_TRUE(stream.ReadUInt("Magic", magic, 0));
    EXPECT_TRUE(stream.ReadInt("Layer", layer, 0));
    EXPECT_EQ(layer, 0);
    EXPECT_TRUE(stream.ReadUInt("AdvFlags", advFlags, 0));
    EXPECT_TRUE(stream.ReadUInt("RenderPriority", priority, 0));
    EXPECT_EQ(priority >> 24, 0x14u);
    // The material: no texture, so the outline is not filled.
    EXPECT_TRUE(stream.ReadInt("Version", version, 0));
    EXPECT_EQ(version, 201);
    QString material = QStringLiteral("x");
    EXPECT_TRUE(stream.ReadString("Material", material, QString()));
    EXPECT_TRUE(material.isEmpty());
    QString skipped;
    for (const char* key : {"MatSize", "MatAngle", "MatOffset", "Shininess", "EnableBump"})
      EXPECT_TRUE(stream.ReadString(key, skipped, QString())) << key;
    EXPECT_TRUE(stream.ReadInt("Version", version, 0));
    float transparency = -1;
    EXPECT_TRUE(stream.ReadFloat("Transparency", transparency, 0));
    QString lineStyle;
    EXPECT_TRUE(stream.ReadString("LineStyle", lineStyle, QString()));
    EXPECT_EQ(lineStyle.split(u',').size(), 4);  // type, width, corner, colour
    EXPECT_FALSE(lineStyle.startsWith(u'0'));    // a visible line
    Shape outline;
    outline.multiCurve = true;
    ASSERT_TRUE(outline.Load(stream));
    ASSERT_EQ(outline.curves.size(), 1u);
    ASSERT_GE(outline.curves[0]->Count(), 2);
    if (i == 0) firstClosed = outline.curves[0]->closed;
    for (const auto& point : outline.curves[0]->points) extent.Extend(point.position);
  }
  EXPECT_FALSE(stream.SkipToKey("[Class]"));
  EXPECT_TRUE(firstClosed);
  // The contents have a plan extent: the symbol's natural size.
  EXPECT_GE(extent.max.x - extent.min.x, 12.0f);
  EXPECT_GE(extent.max.z - extent.min.z, 12.0f);
}

// ---- The tables: UTF-16 text with its byte-order mark, as read.

TEST_F(DefaultsTest, TablesAreUtf16Text) {
  for (const char* name : {"default/Import456.txt", "default/objectsnapinfo.txt"}) {
    SCOPED_TRACE(name);
    const QByteArray bytes = Bytes(name);
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    EXPECT_EQ(bytes.size() % 2, 0);
  }
}

}  // namespace
