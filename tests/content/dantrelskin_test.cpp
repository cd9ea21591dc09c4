// The picture editor's skin pictures: every one at the size its painter
// expects, frames shaded the way round their kind says, the button face's
// corners transparent, and the scheme backgrounds seamless.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "content/contentgen.h"

namespace {

class DantrelSkinContentTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(folder_->isValid());
    ContentWriter out(folder_->path());
    GenerateDantrelSkin(out);
    failures_ = out.Failures();
  }
  static void TearDownTestSuite() { folder_.reset(); }

  static QImage Picture(int id) {
    return QImage(folder_->path() + QStringLiteral("/dantrel/") + BitmapResourcePath(id));
  }

  static std::unique_ptr<QTemporaryDir> folder_;
  static QStringList failures_;
};

std::unique_ptr<QTemporaryDir> DantrelSkinContentTest::folder_;
QStringList DantrelSkinContentTest::failures_;

TEST_F(DantrelSkinContentTest, EveryPictureHasItsSize) {
  EXPECT_TRUE(failures_.isEmpty()) << failures_.join(u' ').toStdString();
  struct Case {
    int id, width, height;
  };
  const Case cases[] = {
      // Sunken frame A: corner 8, edge 4.
      {2030, 1, 4}, {2031, 8, 8}, {2028, 4, 1}, {2026, 8, 8},
      {2025, 1, 4}, {2027, 8, 8}, {2029, 4, 1}, {2032, 8, 8},
      // Sunken frame B and raised frame C: corner 5, edge 3.
      {2053, 1, 3}, {2054, 5, 5}, {2051, 3, 1}, {2049, 5, 5},
      {2048, 1, 3}, {2050, 5, 5}, {2052, 3, 1}, {2055, 5, 5},
      {2084, 1, 3}, {2085, 5, 5}, {2082, 3, 1}, {2080, 5, 5},
      {2079, 1, 3}, {2081, 5, 5}, {2083, 3, 1}, {2086, 5, 5},
      // Track ends and middle, swatch frame, check box, radio, button face.
      {2042, 16, 16}, {2043, 1, 16}, {2044, 16, 16}, {2021, 86, 60},
      {2018, 16, 16}, {2038, 16, 16}, {2088, 7, 105},
      // The scheme backgrounds.
      {2064, 256, 256}, {2065, 256, 256}, {2066, 256, 256}, {2067, 256, 256},
      {2068, 256, 256}, {2069, 256, 256}, {2071, 256, 256}, {2072, 256, 256},
  };
  for (const Case& c : cases) {
    const QImage picture = Picture(c.id);
    ASSERT_FALSE(picture.isNull()) << c.id;
    EXPECT_EQ(picture.size(), QSize(c.width, c.height)) << c.id;
  }
  // The unused scheme slot has no picture.
  EXPECT_TRUE(Picture(2070).isNull());
}

TEST_F(DantrelSkinContentTest, FramesAreSunkenOrRaised) {
  struct Case {
    int top, bottom, left, right;
    bool sunken;
  };
  const Case cases[] = {{2030, 2025, 2028, 2029, true},
                        {2053, 2048, 2051, 2052, true},
                        {2084, 2079, 2082, 2083, false}};
  for (const Case& c : cases) {
    // The outermost pixel of each edge piece.
    const int top = qGreen(Picture(c.top).pixel(0, 0));
    const QImage bottomPiece = Picture(c.bottom);
    const int bottom = qGreen(bottomPiece.pixel(0, bottomPiece.height() - 1));
    const int left = qGreen(Picture(c.left).pixel(0, 0));
    const QImage rightPiece = Picture(c.right);
    const int right = qGreen(rightPiece.pixel(rightPiece.width() - 1, 0));
    if (c.sunken) {
      EXPECT_LT(top, 128) << c.top;
      EXPECT_LT(left, 128) << c.top;
      EXPECT_GT(bottom, 128) << c.top;
      EXPECT_GT(right, 128) << c.top;
    } else {
      EXPECT_GT(top, 128) << c.top;
      EXPECT_GT(left, 128) << c.top;
      EXPECT_LT(bottom, 128) << c.top;
      EXPECT_LT(right, 128) << c.top;
    }
    // The inner side of each edge fades towards 128.
    const QImage topPiece = Picture(c.top);
    EXPECT_LT(std::abs(qGreen(topPiece.pixel(0, topPiece.height() - 1)) - 128),
              std::abs(top - 128)) << c.top;
  }
}

TEST_F(DantrelSkinContentTest, ButtonFaceBandsHaveTransparentCorners) {
  const QImage face = Picture(2088);
  ASSERT_FALSE(face.isNull());
  const QRgb magenta = qRgb(255, 0, 255);
  for (int state : {0, 1, 2, 4}) {
    const int top = state * 21, bottom = top + 20;
    EXPECT_EQ(face.pixel(0, top), magenta) << state;
    EXPECT_EQ(face.pixel(6, bottom), magenta) << state;
    EXPECT_NE(face.pixel(3, top + 10), magenta) << state;
  }
  // The states look different from one another.
  EXPECT_NE(face.pixel(3, 10), face.pixel(3, 21 + 10));
  EXPECT_NE(face.pixel(3, 10), face.pixel(3, 4 * 21 + 10));
}

TEST_F(DantrelSkinContentTest, BackgroundsTileSeamlessly) {
  for (int id : {2064, 2065, 2066, 2067, 2068, 2069, 2071, 2072}) {
    const QImage picture = Picture(id);
    ASSERT_FALSE(picture.isNull()) << id;
    // The step across the wrap is no bigger than the largest step inside.
    auto step = [&](int x0, int y0, int x1, int y1) {
      const QRgb a = picture.pixel(x0, y0), b = picture.pixel(x1, y1);
      return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
             std::abs(qBlue(a) - qBlue(b));
    };
    int inside = 0, across = 0;
    for (int k = 0; k < 256; ++k) {
      inside = std::max({inside, step(127, k, 128, k), step(k, 127, k, 128)});
      across = std::max({across, step(255, k, 0, k), step(k, 255, k, 0)});
    }
    EXPECT_LE(across, inside + 6) << id;
    // Not a flat colour.
    EXPECT_GT(inside, 0) << id;
  }
}

}  // namespace
