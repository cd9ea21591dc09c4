// The sample height maps: every one is made, reads as a grey picture,
// raises something and meets the ground round it without a step.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <algorithm>

#include "content/contentgen.h"

namespace {

TEST(HeightMapPictures, EverySampleIsGreyRaisedAndBlackAtItsBorder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ContentWriter out(dir.path());
  GenerateHeightMaps(out);
  EXPECT_TRUE(out.Failures().isEmpty());
  for (const char* name : {"ridge", "crater", "terraces", "mounds"}) {
    SCOPED_TRACE(name);
    QImage picture(out.PathOf(QStringLiteral("heightmap/%1.bmp").arg(QLatin1String(name))));
    ASSERT_FALSE(picture.isNull());
    int peak = 0, border = 0, chroma = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb c = picture.pixel(x, y);
        chroma = std::max({chroma, std::abs(qRed(c) - qGreen(c)), std::abs(qRed(c) - qBlue(c))});
        peak = std::max(peak, qRed(c));
        const bool edge = x == 0 || y == 0 || x == picture.width() - 1 || y == picture.height() - 1;
        if (edge) border = std::max(border, qRed(c));
      }
    }
    EXPECT_EQ(chroma, 0);
    EXPECT_EQ(border, 0);
    EXPECT_GT(peak, 150);
  }
}

}  // namespace
