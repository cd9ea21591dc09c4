// The surface textures: each named file is made, decodes, has a side that is
// a power of two and tiles without a visible seam.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "content/contentgen.h"
#include "render/picturefile.h"
#include "support/fakeapp.h"

namespace {

struct Surface {
  const char* path;  // relative to the data folder
  bool alpha;        // a decal with see-through parts
  bool noise;        // shaded by noise alone, without a pattern of units
};

// The textures the outdoor objects name as their defaults.
const Surface kSurfaces[] = {
    {"terrain/terrain5.jpg", false, true},
    {"terrain/detail/far_detail.jpg", false, true},
    {"region/grass13.jpg", false, true},
    {"region/concrete4.jpg", false, true},
    {"region/paver132.jpg", false, false},
    {"region/paver137.jpg", false, false},
    {"region/paver138.jpg", false, false},
    {"region/paver140.jpg", false, false},
    {"region/paver169.jpg", false, false},
    {"region/Patio96.jpg", false, false},
    {"road/surface/Asphalt6.jpg", false, true},
    {"road/sidewalk/Sidewalk1.jpg", false, true},
    {"road/curb/Curb1.jpg", false, true},
    {"road/sidewalk/joint/Default Sidewalk Joint.tga", true, false},
    {"road/sidewalk/joint/Default Sidewalk False Joint.tga", true, false},
    {"road/curb/joint/Default Curb Joint.tga", true, false},
    {"road/accessory/texture/Guardrail.jpg", false, true},
    {"deck_fence/wood8.jpg", false, false},
    {"deck_fence/wood11.jpg", false, false},
    {"deck_fence/wood12.jpg", false, false},
    {"deck_fence/board/wood8_boards.jpg", false, false},
    {"deck_fence/board/wood11_boards.jpg", false, false},
    {"deck_fence/board/wood12_boards.jpg", false, false},
    {"accessory/texture/Lattice4.jpg", false, false},
    {"accessory/texture/chrome.tga", false, true},
    {"building/wall/wall1.jpg", false, false},
    {"building/roof/roof46.jpg", false, false},
    {"building/wall/wall2.jpg", false, false},
    {"building/wall/wall3.jpg", false, true},
    {"building/roof/roof47.jpg", false, false},
    {"building/roof/roof48.jpg", false, false},
    {"building/roof/roof49.jpg", false, false},
    {"retwall/stone486.jpg", false, false},
    {"retwall/Stone76.jpg", false, false},
    {"retwall/stone188.jpg", false, false},
    {"retwall/stone500.jpg", false, false},
    {"retwall/stone504.jpg", false, true},
    {"rock/rock30.jpg", false, true},
    {"rock/rock6.jpg", false, true},
    {"pool/tile/Tile692.jpg", false, false},
    {"pool/tile/Tile549.jpg", false, false},
    {"pool/tile/Tile347.jpg", false, false},
    {"pool/coping/Rust.jpg", false, true},
    // The ground textures of the region picker.
    {"region/Lawn1.jpg", false, false},
    {"region/Lawn2.jpg", false, false},
    {"region/Lawn3.jpg", false, false},
    {"region/Lawn4.jpg", false, false},
    {"region/Lawn5.jpg", false, false},
    {"region/Mulch1.jpg", false, false},
    {"region/Mulch2.jpg", false, false},
    {"region/Mulch3.jpg", false, false},
    {"region/Mulch4.jpg", false, false},
    {"region/Gravel1.jpg", false, false},
    {"region/Gravel2.jpg", false, false},
    {"region/Gravel3.jpg", false, false},
    {"region/Gravel4.jpg", false, false},
    {"region/Soil1.jpg", false, true},
    {"region/Soil2.jpg", false, true},
    {"region/Soil3.jpg", false, true},
    {"region/Soil4.jpg", false, true},
    {"region/Sand1.jpg", false, true},
    {"region/Sand2.jpg", false, true},
    {"region/Sand3.jpg", false, true},
};

QImage Decode(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  QImage picture;
  if (path.endsWith(QLatin1String(".tga"))) {
    if (!ReadTga(bytes, picture)) return {};
    return picture;
  }
  picture.loadFromData(bytes);
  return picture.convertToFormat(QImage::Format_ARGB32);
}

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

int Difference(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
         std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
}

// Mean difference between column a and column b (or rows, when `rows`).
double LineDifference(const QImage& picture, int a, int b, bool rows) {
  const int length = rows ? picture.width() : picture.height();
  double sum = 0;
  for (int i = 0; i < length; ++i) {
    sum += rows ? Difference(picture.pixel(i, a), picture.pixel(i, b))
                : Difference(picture.pixel(a, i), picture.pixel(b, i));
  }
  return sum / length;
}

// The seam (last line against the first) must look like an ordinary step
// between neighbouring lines inside the picture: within twice the median
// step, with some room for the coding loss at the picture's edges. A picture
// that does not wrap shows a seam several times the median.
void ExpectTiles(const QImage& picture, bool rows, const QString& name) {
  const int count = rows ? picture.height() : picture.width();
  std::vector<double> steps;
  for (int i = 0; i + 1 < count; ++i) steps.push_back(LineDifference(picture, i, i + 1, rows));
  std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
  const double median = steps[steps.size() / 2];
  const double seam = LineDifference(picture, count - 1, 0, rows);
  EXPECT_LE(seam, median * 2.0 + 6.0)
      << name.toStdString() << (rows ? " top and bottom" : " left and right")
      << " do not meet: seam " << seam << ", median step inside " << median;
}

// The picture with each 4 x 4 block of texels averaged into one.
QImage Reduced(const QImage& picture) {
  const int w = picture.width() / 4, h = picture.height() / 4;
  QImage reduced(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int r = 0, g = 0, b = 0, a = 0;
      for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
          const QRgb c = picture.pixel(x * 4 + i, y * 4 + j);
          r += qRed(c);
          g += qGreen(c);
          b += qBlue(c);
          a += qAlpha(c);
        }
      }
      reduced.setPixel(x, y, qRgba(r / 16, g / 16, b / 16, a / 16));
    }
  }
  return reduced;
}

class SurfacesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    app_ = new FakeApp;
    folder_ = new QTemporaryDir;
    ContentWriter out(folder_->path() + QStringLiteral("/data"));
    GenerateSurfaces(out);
    GenerateBuildingSurfaces(out);
    GenerateGroundSurfaces(out);
    GeneratePavingSurfaces(out);
    failures_ = new QStringList(out.Failures());
  }
  static void TearDownTestSuite() {
    delete failures_;
    delete folder_;
    delete app_;
  }
  static QString PathOf(const char* relative) {
    return folder_->path() + QStringLiteral("/data/") + QString::fromUtf8(relative);
  }

  static FakeApp* app_;
  static QTemporaryDir* folder_;
  static QStringList* failures_;
};

FakeApp* SurfacesTest::app_ = nullptr;
QTemporaryDir* SurfacesTest::folder_ = nullptr;
QStringList* SurfacesTest::failures_ = nullptr;

TEST_F(SurfacesTest, EveryTextureIsMadeAndTiles) {
  EXPECT_TRUE(failures_->isEmpty()) << failures_->join(u' ').toStdString();
  for (const Surface& surface : kSurfaces) {
    const QString name = QString::fromUtf8(surface.path);
    const QImage picture = Decode(PathOf(surface.path));
    ASSERT_FALSE(picture.isNull()) << surface.path << " is missing or does not decode";
    EXPECT_TRUE(PowerOfTwo(picture.width()) && PowerOfTwo(picture.height()))
        << surface.path << " is " << picture.width() << "x" << picture.height();
    EXPECT_GE(picture.width(), 64) << surface.path;
    ExpectTiles(picture, false, name);
    ExpectTiles(picture, true, name);
    // Reduced, the per-texel grain of a noise surface drops out and a seam
    // in its broad shading stands out. (In a pattern, blocks that straddle
    // two units differ by the units' own tints, seam or not.)
    if (surface.noise) {
      const QImage reduced = Reduced(picture);
      ExpectTiles(reduced, false, name + QStringLiteral(" (reduced)"));
      ExpectTiles(reduced, true, name + QStringLiteral(" (reduced)"));
    }
    // Not a flat fill: a texture shows some structure.
    int lowest = 765, highest = 0;
    for (int y = 0; y < picture.height(); y += 3) {
      for (int x = 0; x < picture.width(); x += 3) {
        const QRgb c = picture.pixel(x, y);
        const int sum = qRed(c) + qGreen(c) + qBlue(c) + (surface.alpha ? qAlpha(c) : 0);
        lowest = std::min(lowest, sum);
        highest = std::max(highest, sum);
      }
    }
    EXPECT_GT(highest - lowest, 30) << surface.path << " is flat";
  }
}

// The joint decals show their line down the middle and nothing at the
// sides, so that neighbouring slabs do not get stray marks.
TEST_F(SurfacesTest, JointDecalsAreClearBesideTheirLine) {
  for (const Surface& surface : kSurfaces) {
    if (!surface.alpha) continue;
    const QImage picture = Decode(PathOf(surface.path));
    ASSERT_FALSE(picture.isNull()) << surface.path;
    ASSERT_TRUE(picture.hasAlphaChannel()) << surface.path;
    const int middle = picture.width() / 2, y = picture.height() / 3;
    EXPECT_GT(qAlpha(picture.pixel(middle, y)), 100) << surface.path;
    EXPECT_EQ(qAlpha(picture.pixel(0, y)), 0) << surface.path;
    EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 4, y)), 0) << surface.path;
    EXPECT_EQ(qAlpha(picture.pixel(picture.width() - 1, y)), 0) << surface.path;
  }
}

// The far detail only breaks up the ground: mid-grey on average and without
// colour, so it neither brightens, darkens nor tints the terrain.
TEST_F(SurfacesTest, FarDetailIsNeutralGrey) {
  const QImage picture = Decode(PathOf("terrain/detail/far_detail.jpg"));
  ASSERT_FALSE(picture.isNull());
  double sum = 0;
  int tinted = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb c = picture.pixel(x, y);
      sum += qGreen(c);
      if (std::abs(qRed(c) - qGreen(c)) > 4 || std::abs(qBlue(c) - qGreen(c)) > 4) ++tinted;
    }
  }
  EXPECT_NEAR(sum / (picture.width() * picture.height()), 128.0, 12.0);
  EXPECT_EQ(tinted, 0);
}

// The road decal's picture: a white sign on blue, the figure in the middle.
TEST_F(SurfacesTest, WheelchairDecalIsAWhiteSignOnBlue) {
  const QImage picture = Decode(PathOf("road/decal/Wheelchair2.jpg"));
  ASSERT_FALSE(picture.isNull());
  EXPECT_TRUE(PowerOfTwo(picture.width()) && PowerOfTwo(picture.height()));
  int white = 0, blue = 0;
  for (int y = picture.height() / 4; y < picture.height() * 3 / 4; ++y) {
    for (int x = picture.width() / 4; x < picture.width() * 3 / 4; ++x) {
      const QRgb c = picture.pixel(x, y);
      if (qRed(c) > 220 && qGreen(c) > 220 && qBlue(c) > 220) ++white;
      if (qBlue(c) > 130 && qRed(c) < 60) ++blue;
    }
  }
  const int area = picture.width() * picture.height() / 4;
  EXPECT_GT(white, area / 10);
  EXPECT_GT(blue, area / 3);
}

// The paving and edging textures tile and show their units; each paving
// texture's joint picture is opaque where the paving shows its joints, so
// the mean paving colour under its opaque texels is the joints' colour.
TEST_F(SurfacesTest, PavingTexturesTileAndTheirJointPicturesMatchThem) {
  EXPECT_TRUE(failures_->isEmpty()) << failures_->join(u' ').toStdString();
  QStringList textures;
  for (const QString& name : PavingTextureNames()) textures << QStringLiteral("region/") + name;
  for (const QString& name : EdgingTextureNames()) textures << QStringLiteral("retwall/") + name;
  for (const QString& texture : textures) {
    const QImage picture = Decode(folder_->path() + QStringLiteral("/data/") + texture + ".jpg");
    ASSERT_FALSE(picture.isNull()) << texture.toStdString() << " is missing";
    EXPECT_TRUE(PowerOfTwo(picture.width()) && PowerOfTwo(picture.height()));
    ExpectTiles(picture, false, texture);
    ExpectTiles(picture, true, texture);
  }
  for (const QString& name : PavingTextureNames()) {
    SCOPED_TRACE(name.toStdString());
    const QImage paving = Decode(folder_->path() + QStringLiteral("/data/region/") + name + ".jpg");
    const QImage joints =
        Decode(folder_->path() + QStringLiteral("/data/region/joint/") + name + ".tga");
    ASSERT_FALSE(joints.isNull()) << "no joint picture";
    ASSERT_EQ(joints.size(), paving.size());
    ASSERT_TRUE(joints.hasAlphaChannel());
    double sum[3] = {0, 0, 0};
    int opaque = 0, clear = 0;
    QRgb mortar = 0;
    for (int y = 0; y < joints.height(); ++y)
      for (int x = 0; x < joints.width(); ++x) {
        const QRgb j = joints.pixel(x, y);
        if (qAlpha(j) == 0) {
          ++clear;
          continue;
        }
        ++opaque;
        mortar = j;
        const QRgb p = paving.pixel(x, y);
        sum[0] += qRed(p);
        sum[1] += qGreen(p);
        sum[2] += qBlue(p);
      }
    ASSERT_GT(opaque, 0) << "no joints";
    ASSERT_GT(clear, opaque) << "joints cover the units";
    EXPECT_NEAR(sum[0] / opaque, qRed(mortar), 24.0);
    EXPECT_NEAR(sum[1] / opaque, qGreen(mortar), 24.0);
    EXPECT_NEAR(sum[2] / opaque, qBlue(mortar), 24.0);
  }
}

}  // namespace
