// The pond-liner textures: made, square with a power-of-two side, tiling
// without a seam (a pond's fill repeats over its basin); the bare liner is
// dark rubber and the gravelled one shows its stones.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "content/contentgen.h"
#include "support/fakeapp.h"

void GeneratePondLinerSurfaces(ContentWriter& out);

namespace {

int Difference(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
         std::abs(qBlue(a) - qBlue(b));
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

// The last line against the first must look like an ordinary step between
// neighbouring lines inside the picture.
double SeamOverMedian(const QImage& picture, bool rows) {
  const int count = rows ? picture.height() : picture.width();
  std::vector<double> steps;
  for (int i = 0; i + 1 < count; ++i) steps.push_back(LineDifference(picture, i, i + 1, rows));
  std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
  const double median = steps[steps.size() / 2];
  return LineDifference(picture, count - 1, 0, rows) - (median * 2.0 + 6.0);
}

double MeanGrey(const QImage& picture) {
  double sum = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) sum += qGray(picture.pixel(x, y));
  return sum / (picture.width() * picture.height());
}

}  // namespace

TEST(PondLinerSurfaces, AreMadeAndTile) {
  FakeApp app;
  QTemporaryDir folder;
  ContentWriter out(folder.path() + QStringLiteral("/data"));
  GeneratePondLinerSurfaces(out);
  EXPECT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u' ').toStdString();
  std::vector<double> greys;
  for (const char* name : {"region/PondLiner1.jpg", "region/PondLiner2.jpg"}) {
    SCOPED_TRACE(name);
    QImage picture(folder.path() + QStringLiteral("/data/") + QString::fromLatin1(name));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 256);
    EXPECT_EQ(picture.height(), 256);
    EXPECT_LE(SeamOverMedian(picture, false), 0.0);
    EXPECT_LE(SeamOverMedian(picture, true), 0.0);
    greys.push_back(MeanGrey(picture));
  }
  EXPECT_LT(greys[0], 70.0) << "the liner is dark rubber";
  EXPECT_GT(greys[1], greys[0] + 15.0) << "the gravel shows over it";
}
