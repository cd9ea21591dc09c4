// The high-resolution picture record: the adjustments of each picture
// style, the colour matrix they make, the work surface and its release.
#include <gtest/gtest.h>

#include <vector>

#include "render/hirestarget.h"
#include "render/renderstates.h"

namespace {

// Each test builds a HiResRenderTarget from a width, height and style and reads its public fields
// back. The style picks the contrast, saturation, strength and level, while the size picks the
// side of the square work surface. Contrast and saturation then shape the colour matrix, which is
// checked by sending sample colours through Apply. The surface exists for the styles whose level
// is above zero, until ReleaseSurface drops it.
TEST(HiResRenderTargetTest, StylesSetTheirAdjustments) {
  struct Case {
    int style;
    int width, height;
    int contrast, saturation;
    float strength;
    int level;
    int workSide;
  };
  // The expected sides are powers of two, from 32 for 10x10 and even 0x0 up to 512 for 4000x4000.
  // Styles 0, 8 and -1 adjust nothing yet still get a side.
  const std::vector<Case> cases = {
      {1, 800, 600, 8, -8, 0.0f, 0, 256},      {2, 800, 600, 15, -15, 0.0f, 0, 256},
      {3, 2000, 1500, 5, -5, 0.3f, 160, 512},  {4, 300, 900, 15, -15, 0.5f, 140, 256},
      {5, 200, 100, -10, -10, 0.0f, 0, 64},    {6, 200, 100, -10, -10, 0.0f, 0, 64},
      {7, 4000, 4000, 10, -10, 0.0f, 0, 512},  {0, 640, 480, 0, 0, 0.0f, 0, 256},
      {8, 640, 480, 0, 0, 0.0f, 0, 256},       {-1, 10, 10, 0, 0, 0.0f, 0, 32},
      {3, 0, 0, 5, -5, 0.3f, 160, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " " << c.width << "x" << c.height);
    HiResRenderTarget target(c.width, c.height, c.style);
    EXPECT_EQ(target.width, c.width);
    EXPECT_EQ(target.height, c.height);
    EXPECT_EQ(target.style, c.style);
    EXPECT_EQ(target.contrast, c.contrast);
    EXPECT_EQ(target.saturation, c.saturation);
    EXPECT_FLOAT_EQ(target.strength, c.strength);
    EXPECT_EQ(target.level, c.level);
    EXPECT_EQ(target.workSide, c.workSide);
    if (c.level > 0) {
      // An ASSERT, because the next lines dereference the surface and a null one has to end the
      // test here.
      ASSERT_NE(target.workSurface, nullptr);
      EXPECT_EQ(target.workSurface->Width(), c.workSide);
      EXPECT_EQ(target.workSurface->Height(), c.workSide);
      EXPECT_EQ(target.workSurface->LevelCount(), 1);
      EXPECT_EQ(target.workSurface->Format(), kFormatX8R8G8B8);
    } else {
      EXPECT_EQ(target.workSurface, nullptr);
    }
  }
}

TEST(HiResRenderTargetTest, ColourMatrixOfTheContrastAndSaturation) {
  // Style 5: both factors 0.9, contrast about mid-grey.
  HiResRenderTarget target(200, 100, 5);
  const ColorMatrix& m = target.colorMatrix;
  // The offset makes up for the scaling so that mid-grey stays put: 127.5 * 0.9 + 12.75 = 127.5.
  EXPECT_NEAR(m.offset[0], 12.75f, 1e-4f);
  const float grey[3] = {127.5f, 127.5f, 127.5f};
  float out[3];
  m.Apply(grey, out);
  for (float v : out) EXPECT_NEAR(v, 127.5f, 1e-3f);
  // Pure red: desaturated towards its luminance (0.3 x 255), then scaled
  // about mid-grey.
  const float red[3] = {255, 0, 0};
  m.Apply(red, out);
  const float luma = 0.3f * 255.0f;
  // With a luma of 76.5, red gives (229.5 + 7.65) * 0.9 + 12.75 = 226.185, and green and blue give
  // 7.65 * 0.9 + 12.75 = 19.635.
  const float r = (0.9f * 255.0f + 0.1f * luma) * 0.9f + 12.75f;
  const float gb = (0.1f * luma) * 0.9f + 12.75f;
  EXPECT_NEAR(out[0], r, 1e-3f);
  EXPECT_NEAR(out[1], gb, 1e-3f);
  EXPECT_NEAR(out[2], gb, 1e-3f);
}

TEST(HiResRenderTargetTest, FactorsOfStyle3) {
  HiResRenderTarget target(2000, 1500, 3);
  // Saturation 0.95: grey stays grey and white stays white under it; the
  // contrast of 1.05 moves white to 255 * 1.05 - 6.375.
  const float white[3] = {255, 255, 255};
  float out[3];
  target.colorMatrix.Apply(white, out);
  // This comes to 261.375, above 255, so Apply has to return its result unclamped.
  for (float v : out) EXPECT_NEAR(v, 255.0f * 1.05f - 0.05f * 0.5f * 255.0f, 1e-3f);
  EXPECT_NEAR(target.colorMatrix.offset[0], -6.375f, 1e-4f);
  // Blue keeps 0.95 of itself plus 0.05 of its luminance before contrast.
  const float blue[3] = {0, 0, 100};
  target.colorMatrix.Apply(blue, out);
  EXPECT_NEAR(out[2], (0.95f * 100 + 0.05f * 11.0f) * 1.05f - 6.375f, 1e-3f);
}

TEST(HiResRenderTargetTest, NoStyleLeavesTheColourMatrixIdentity) {
  for (int style : {0, 9, -3}) {
    HiResRenderTarget target(640, 480, style);
    EXPECT_TRUE(target.colorMatrix.IsIdentity()) << style;
  }
  // A style with adjustments must give another matrix; otherwise an IsIdentity that is true for
  // everything would pass the loop.
  EXPECT_FALSE(HiResRenderTarget(640, 480, 1).colorMatrix.IsIdentity());
}

TEST(HiResRenderTargetTest, ReleaseSurfaceClearsOnlyTheSurface) {
  HiResRenderTarget target(2000, 1500, 4);
  ASSERT_NE(target.workSurface, nullptr);
  target.ReleaseSurface();
  EXPECT_EQ(target.workSurface, nullptr);
  EXPECT_EQ(target.level, 140);
  EXPECT_EQ(target.workSide, 512);
  target.ReleaseSurface();  // a second release does nothing
  EXPECT_EQ(target.workSurface, nullptr);
}

}  // namespace
