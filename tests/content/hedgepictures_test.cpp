// The hedge pictures: every hedge texture tiles over the hedge's body and
// has its leaf picture where the hedge looks for it, a sprig on a clear
// ground whose hidden colour is its own and whose stem reaches the bottom
// edge (where the card meets the hedge).
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <cmath>
#include <cstdlib>

#include "content/contentgen.h"
#include "render/picturefile.h"
#include "support/fakeapp.h"

void GenerateHedgePictures(ContentWriter& out);

namespace {

int Difference(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
         std::abs(qBlue(a) - qBlue(b));
}

// The mean difference across the seam against the mean difference between
// neighbouring lines inside the picture.
double SeamRatio(const QImage& picture, bool rows) {
  const int count = rows ? picture.height() : picture.width();
  const int length = rows ? picture.width() : picture.height();
  auto line = [&](int a, int b) {
    double sum = 0;
    for (int i = 0; i < length; ++i)
      sum += rows ? Difference(picture.pixel(i, a), picture.pixel(i, b))
                  : Difference(picture.pixel(a, i), picture.pixel(b, i));
    return sum / length;
  };
  double inside = 0;
  for (int i = 0; i + 1 < count; ++i) inside += line(i, i + 1);
  inside /= count - 1;
  return line(count - 1, 0) / std::max(inside, 1.0);
}

TEST(HedgePicturesTest, EveryHedgeTilesAndHasItsLeafPicture) {
  FakeApp app;
  const QString data = app.programFolder + QStringLiteral("data/");
  ContentWriter out(data);
  GenerateHedgePictures(out);
  EXPECT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u',').toStdString();

  for (const char* name : {"Boxwood", "Privet"}) {
    SCOPED_TRACE(name);
    QImage texture(data + QStringLiteral("hedge/%1.jpg").arg(QLatin1String(name)));
    ASSERT_FALSE(texture.isNull());
    EXPECT_EQ(texture.size(), QSize(256, 256));
    EXPECT_LT(SeamRatio(texture, true), 2.0) << "top and bottom do not meet";
    EXPECT_LT(SeamRatio(texture, false), 2.0) << "left and right do not meet";

    QFile file(data + QStringLiteral("hedge/leaf/%1_leaf.tga").arg(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QImage leaf;
    ASSERT_TRUE(ReadTga(file.readAll(), leaf));
    leaf = leaf.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(leaf.size(), QSize(128, 128));
    const QRgb corner = leaf.pixel(0, 0);
    EXPECT_EQ(qAlpha(corner), 0);
    EXPECT_GT(qRed(corner) + qGreen(corner) + qBlue(corner), 60) << "a dark fringe when filtered";
    bool stemAtFoot = false;
    for (int y = 120; y < 128; ++y) stemAtFoot |= qAlpha(leaf.pixel(64, y)) == 255;
    EXPECT_TRUE(stemAtFoot);
    int opaque = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) opaque += qAlpha(leaf.pixel(x, y)) == 255;
    EXPECT_GT(opaque, 128 * 128 / 10) << "hardly any leaf on the card";
  }
}

}  // namespace
