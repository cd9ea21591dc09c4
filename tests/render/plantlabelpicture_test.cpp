// The finishing of a plant model's label picture: the black background made
// transparent, the plant cropped with its margin and scaled to the side
// along its longer extent, keeping its proportions.

#include "render/bodies/plantlabel_maker.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// A black 1024 x 1024 render with an opaque block.
QImage RenderWithBlock(const QRect& block, QRgb colour) {
  QImage rendered(1024, 1024, QImage::Format_ARGB32);
  rendered.fill(0xFF000000u);
  for (int y = block.top(); y <= block.bottom(); ++y) {
    for (int x = block.left(); x <= block.right(); ++x) rendered.setPixel(x, y, colour);
  }
  return rendered;
}

TEST(PlantLabelPicture, CropsThePlantAndKeepsItsProportions) {
  struct Case {
    QRect block;
    int side;
    QSize expected;
  };
  // The crop is the block grown by 8 on each side (kept within the picture).
  const Case cases[] = {
      {QRect(400, 300, 100, 300), 256, QSize(256 * 116 / 316, 256)},  // taller than wide
      {QRect(100, 500, 600, 200), 512, QSize(512, 512 * 216 / 616)},  // wider than high
      {QRect(0, 0, 50, 50), 256, QSize(256, 256)},                     // at the corner: 58 x 58
  };
  for (const Case& c : cases) {
    const QImage picture = FinishPlantLabelPicture(RenderWithBlock(c.block, 0xFF3080C0u), c.side);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), c.expected) << c.block.x() << "," << c.block.y();
    // The margin (below the block in every case) is transparent, the plant
    // opaque.
    EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() - 1)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 255);
  }
}

TEST(PlantLabelPicture, AnEmptyRenderKeepsTheWholePictureTransparent) {
  QImage rendered(1024, 1024, QImage::Format_ARGB32);
  rendered.fill(0xFF000000u);
  const QImage picture = FinishPlantLabelPicture(rendered, 256);
  ASSERT_EQ(picture.size(), QSize(256, 256));
  EXPECT_EQ(qAlpha(picture.pixel(128, 128)), 0);
  EXPECT_TRUE(FinishPlantLabelPicture(QImage(), 256).isNull());
}

TEST(PlantLabelPicture, LargePlantsGetTheLargerPicture) {
  EXPECT_EQ(PlantLabelPictureSide(42.0f, 42.0f), 256);
  EXPECT_EQ(PlantLabelPictureSide(43.0f, 10.0f), 512);
  EXPECT_EQ(PlantLabelPictureSide(10.0f, 100.0f), 512);
}

}  // namespace
