// The library pictures: every file is made, decodes through the reader of
// its format, and has what its user relies on (size, see-through parts,
// grey values, tiling, a subject standing on the bottom edge); the detail
// companions are found by the detail-map rule; the renaming table maps the
// old product names to files that exist.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "content/contentgen.h"
#include "core/filemgr.h"
#include "render/picturefile.h"
#include "support/fakeapp.h"

namespace {

// What a picture's alpha holds.
enum class Alpha {
  kNone,     // no alpha channel, or fully opaque
  kCutout,   // a subject on a clear ground: corners clear, some texels opaque
  kVarying,  // a mask: alpha spread over a wide range
};

struct Expectation {
  const char* path;  // relative to the data folder
  int width, height;
  Alpha alpha;
  bool grey;       // red = green = blue (read as brightness)
  bool tiles;      // laid over surfaces: meets itself across both edges
  bool upright;    // stands on the bottom edge: opaque at the bottom, clear at the top
};

const Expectation kPictures[] = {
    {"effect/waterfallbump.jpg", 256, 256, Alpha::kNone, true, true, false},
    {"fountain/texture/waterbreakup_mask.tga", 256, 256, Alpha::kVarying, false, true, false},
    {"fountain/texture/waterbreakup_scroll.tga", 256, 256, Alpha::kVarying, false, true, false},
    {"pool/water/detail.jpg", 256, 256, Alpha::kNone, true, true, false},
    {"pool/water/watersheet_hw.jpg", 256, 256, Alpha::kNone, false, true, false},
    {"pool/water/watersheet_sw.jpg", 256, 256, Alpha::kNone, false, true, false},
    {"effect/pointlight.bmp", 128, 128, Alpha::kNone, true, false, false},
    {"effect/spotlight.bmp", 128, 128, Alpha::kNone, true, false, false},
    {"effect/rendereffect_pencil.jpg", 256, 256, Alpha::kNone, true, true, false},
    {"effect/rendereffect_painting.jpg", 256, 256, Alpha::kNone, false, true, false},
    {"effect/rendereffect_watercolor.jpg", 256, 256, Alpha::kNone, false, true, false},
    {"heightmap/sample1.bmp", 256, 256, Alpha::kNone, true, false, false},
    {"hedge/Juniper.jpg", 256, 256, Alpha::kNone, false, true, false},
    {"tree2/bark/maple.jpg", 256, 256, Alpha::kNone, false, true, false},
    {"shrub2/bark/maple.jpg", 256, 256, Alpha::kNone, false, true, false},
    {"retwall/brick5.jpg", 256, 256, Alpha::kNone, false, true, false},
    {"pool/finish/Pebble Finish Blue.bmp", 256, 256, Alpha::kNone, false, true, false},
    {"pool/finish/Pebble Finish White.bmp", 256, 256, Alpha::kNone, false, true, false},
    {"terrain/detail/terrain5~d.jpg", 256, 256, Alpha::kNone, false, true, false},
    {"region/detail/grass13~d.jpg", 256, 256, Alpha::kNone, false, true, false},
    {"region/detail/concrete4~d.jpg", 256, 256, Alpha::kNone, false, true, false},
    {"region/detail/concrete4~b.jpg", 256, 256, Alpha::kNone, false, true, false},
    {"overlay/compass.tga", 256, 256, Alpha::kCutout, false, false, false},
    // The plan-symbol blend copies the symbol into a 256 × 256 texture.
    {"symbol/plant/PlantSymbol61_C.tga", 256, 256, Alpha::kCutout, false, false, false},
    {"plant_picture/Bottle Palm.tga", 256, 512, Alpha::kCutout, false, false, true},
    {"plant_picture/Orange Profusion Zinnia.tga", 256, 256, Alpha::kCutout, false, false, true},
    {"picture/dog6.tga", 256, 256, Alpha::kCutout, false, false, true},
    {"picture/tree12.tga", 256, 512, Alpha::kCutout, false, false, true},
    {"hedge/leaf/Juniper_leaf.tga", 128, 128, Alpha::kCutout, false, false, false},
    {"symbol/other/Sample Company Logo1.tga", 256, 128, Alpha::kCutout, false, false, false},
    {"logo/Sample Nursery.jpg", 256, 128, Alpha::kNone, false, false, false},
    {"logo/Sample Nursery_sm.tga", 64, 32, Alpha::kCutout, false, false, false},
};

int Difference(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
         std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
}

double LineDifference(const QImage& picture, int a, int b, bool rows) {
  const int length = rows ? picture.width() : picture.height();
  double sum = 0;
  for (int i = 0; i < length; ++i) {
    sum += rows ? Difference(picture.pixel(i, a), picture.pixel(i, b))
                : Difference(picture.pixel(a, i), picture.pixel(b, i));
  }
  return sum / length;
}

// The seam (last line against the first) is no larger than an ordinary
// step between neighbouring lines, with room for the coding loss.
double SeamExcess(const QImage& picture, bool rows) {
  const int count = rows ? picture.height() : picture.width();
  std::vector<double> steps;
  for (int i = 0; i + 1 < count; ++i) steps.push_back(LineDifference(picture, i, i + 1, rows));
  std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
  return LineDifference(picture, count - 1, 0, rows) - (steps[steps.size() / 2] * 2.0 + 6.0);
}

bool RowHasOpaque(const QImage& picture, int y) {
  for (int x = 0; x < picture.width(); ++x)
    if (qAlpha(picture.pixel(x, y)) == 255) return true;
  return false;
}

bool RowIsClear(const QImage& picture, int y) {
  for (int x = 0; x < picture.width(); ++x)
    if (qAlpha(picture.pixel(x, y)) != 0) return false;
  return true;
}

class LibraryPicturesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    app_ = new FakeApp;
    // The data folder of the fake program folder, so that the file manager
    // finds what was made.
    ContentWriter out(app_->programFolder + QStringLiteral("data"));
    GenerateDefaults(out);
    GenerateSurfaces(out);
    GenerateExtras(out);
    GenerateLibraryPictures(out);
    failures_ = new QStringList(out.Failures());
  }
  static void TearDownTestSuite() {
    delete failures_;
    delete app_;
  }

  static QString PathOf(const QString& relative) {
    return app_->programFolder + QStringLiteral("data/") + relative;
  }

  static QByteArray Bytes(const QString& relative) {
    QFile file(PathOf(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Decoded as the program reads the format: our TGA reader, the picture
  // library for the rest.
  static QImage Decode(const QString& relative) {
    const QByteArray bytes = Bytes(relative);
    QImage picture;
    if (relative.endsWith(QLatin1String(".tga"))) {
      if (!ReadTga(bytes, picture)) return {};
    } else {
      picture.loadFromData(bytes);
    }
    return picture.convertToFormat(QImage::Format_ARGB32);
  }

  static FakeApp* app_;
  static QStringList* failures_;
};

FakeApp* LibraryPicturesTest::app_ = nullptr;
QStringList* LibraryPicturesTest::failures_ = nullptr;

TEST_F(LibraryPicturesTest, EveryPictureMeetsItsReader) {
  EXPECT_TRUE(failures_->isEmpty()) << failures_->join(u',').toStdString();
  for (const Expectation& e : kPictures) {
    SCOPED_TRACE(e.path);
    const QImage picture = Decode(QString::fromUtf8(e.path));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), e.width);
    EXPECT_EQ(picture.height(), e.height);

    int minAlpha = 255, maxAlpha = 0, maxChroma = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb c = picture.pixel(x, y);
        minAlpha = std::min(minAlpha, qAlpha(c));
        maxAlpha = std::max(maxAlpha, qAlpha(c));
        maxChroma = std::max({maxChroma, std::abs(qRed(c) - qGreen(c)),
                              std::abs(qGreen(c) - qBlue(c))});
      }
    }
    switch (e.alpha) {
      case Alpha::kNone:
        EXPECT_EQ(minAlpha, 255);
        break;
      case Alpha::kCutout: {
        EXPECT_EQ(maxAlpha, 255);
        const int w = picture.width() - 1, h = picture.height() - 1;
        for (QRgb corner : {picture.pixel(0, 0), picture.pixel(w, 0), picture.pixel(0, h),
                            picture.pixel(w, h)}) {
          if (e.upright) break;  // the bottom corners may be ground
          EXPECT_EQ(qAlpha(corner), 0);
          // The hidden colour is the picture's own, not black, so that
          // filtering brings no dark fringe.
          EXPECT_GT(qRed(corner) + qGreen(corner) + qBlue(corner), 60);
        }
        break;
      }
      case Alpha::kVarying:
        EXPECT_LT(minAlpha, 40);
        EXPECT_GT(maxAlpha, 215);
        break;
    }
    if (e.grey) EXPECT_LE(maxChroma, 4);
    if (e.tiles) {
      EXPECT_LE(SeamExcess(picture, false), 0.0) << "left and right do not meet";
      EXPECT_LE(SeamExcess(picture, true), 0.0) << "top and bottom do not meet";
    }
    if (e.upright) {
      EXPECT_TRUE(RowHasOpaque(picture, picture.height() - 1)) << "does not stand on the bottom";
      EXPECT_TRUE(RowIsClear(picture, 0)) << "cut off at the top";
    }
  }
}

// Pictures read for their values: the flow noise displaces water by its
// brightness, the glows are added over the scene, the height map lifts the
// ground by its brightness, a bump map holds normals.
TEST_F(LibraryPicturesTest, ValuesMeanWhatTheirUsersRead) {
  const QImage flow = Decode(QStringLiteral("effect/waterfallbump.jpg"));
  int low = 255, high = 0;
  for (int y = 0; y < flow.height(); ++y) {
    for (int x = 0; x < flow.width(); ++x) {
      low = std::min(low, qBlue(flow.pixel(x, y)));
      high = std::max(high, qBlue(flow.pixel(x, y)));
    }
  }
  EXPECT_LT(low, 50);
  EXPECT_GT(high, 205);

  for (const char* name : {"effect/pointlight.bmp", "effect/spotlight.bmp"}) {
    SCOPED_TRACE(name);
    const QImage glow = Decode(QString::fromUtf8(name));
    ASSERT_FALSE(glow.isNull());
    EXPECT_GT(qRed(glow.pixel(64, 64)), 200);  // bright middle
    EXPECT_EQ(qRed(glow.pixel(0, 0)), 0);      // nothing added at the rim
    EXPECT_EQ(qRed(glow.pixel(64, 0)), 0);
  }

  const QImage height = Decode(QStringLiteral("heightmap/sample1.bmp"));
  ASSERT_FALSE(height.isNull());
  int peak = 0, border = 0;
  for (int i = 0; i < 256; ++i) {
    for (QRgb c : {height.pixel(i, 0), height.pixel(i, 255), height.pixel(0, i),
                   height.pixel(255, i)})
      border = std::max(border, qRed(c));
    for (int j = 0; j < 256; ++j) peak = std::max(peak, qRed(height.pixel(i, j)));
  }
  EXPECT_EQ(border, 0);  // meets the ground round it without a step
  EXPECT_GT(peak, 200);

  const QImage bump = Decode(QStringLiteral("region/detail/concrete4~b.jpg"));
  ASSERT_FALSE(bump.isNull());
  double r = 0, g = 0, b = 0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      r += qRed(bump.pixel(x, y));
      g += qGreen(bump.pixel(x, y));
      b += qBlue(bump.pixel(x, y));
    }
  }
  const double n = 256.0 * 256.0;
  EXPECT_NEAR(r / n, 128, 8);  // normals tilt every way alike
  EXPECT_NEAR(g / n, 128, 8);
  EXPECT_GT(b / n, 220);       // and mostly face out
}

// The detail companions are found by the rule "<folder>detail\<name>~d.jpg"
// (or "~b.jpg") beside textures that exist.
TEST_F(LibraryPicturesTest, DetailMapsSitBesideTheirTextures) {
  const struct {
    const char* texture;
    const char* companion;
  } cases[] = {
      {"terrain/terrain5.jpg", "terrain/detail/terrain5~d.jpg"},
      {"region/grass13.jpg", "region/detail/grass13~d.jpg"},
      {"region/concrete4.jpg", "region/detail/concrete4~d.jpg"},
      {"region/concrete4.jpg", "region/detail/concrete4~b.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.companion);
    const QFileInfo texture(PathOf(QString::fromUtf8(c.texture)));
    EXPECT_TRUE(texture.exists());
    const QString suffix = QString::fromUtf8(c.companion).endsWith(QLatin1String("~b.jpg"))
                               ? QStringLiteral("~b.jpg")
                               : QStringLiteral("~d.jpg");
    EXPECT_EQ(texture.path() + QStringLiteral("/detail/") + texture.completeBaseName() + suffix,
              PathOf(QString::fromUtf8(c.companion)));
    EXPECT_TRUE(QFileInfo::exists(PathOf(QString::fromUtf8(c.companion))));
  }
}

// Designs of early revisions name files by their old product names; the
// renaming table of the data folder maps each to a file that exists.
TEST_F(LibraryPicturesTest, OldNamesRenameToMadeFiles) {
  SuperFileMgr files;
  files.LoadRenames(QString::fromUtf16(kImportRenamesPath));
  const struct {
    const char* old;
    const char* renamed;
  } cases[] = {
      {"data\\pool\\finish\\Pebble Fina(R)-Bella blue.bmp",
       "data\\pool\\finish\\Pebble Finish Blue.bmp"},
      {"data\\pool\\finish\\Pebble Sheen(R)-Arctic White.bmp",
       "data\\pool\\finish\\Pebble Finish White.bmp"},
      {"DATA\\POOL\\FINISH\\pebble sheen(r)-arctic white.bmp",  // any case
       "data\\pool\\finish\\Pebble Finish White.bmp"},
      {"data\\ui\\upload_youtube.rtf", "data\\ui\\upload_video.rtf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.old);
    const QString renamed = files.LookupRename(QString::fromUtf8(c.old));
    EXPECT_EQ(renamed, QString::fromUtf8(c.renamed));
    EXPECT_TRUE(files.Exists(renamed));
  }
  // A current name is not renamed.
  EXPECT_TRUE(files.LookupRename(QStringLiteral("data\\pool\\finish\\Pebble Finish Blue.bmp"))
                  .isEmpty());
}

}  // namespace
