// The coverage image: painted and cut-out outlines with anti-aliased edges,
// value queries, smoothing and the two mask textures.
#include "render/maskimage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "render/texture.h"

namespace {

std::vector<Point2> Square(float left, float top, float right, float bottom) {
  return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

double Coverage(const MaskImage& image) {
  double sum = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) sum += image.At(x, y);
  return sum / 255.0;
}

// The texels of a mask texture as 4-bit channels A, R, G, B (0xARGB).
std::vector<uint16_t> Texels(Texture& texture, int width, int height) {
  std::vector<uint16_t> out;
  int pitch = 0;
  const uint8_t* bits = texture.LockLevel(1, &pitch, 0);
  if (bits == nullptr) return out;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(bits + y * pitch);
    for (int x = 0; x < width; ++x) {
      uint16_t texel = 0;
      for (int shift = 24; shift >= 0; shift -= 8) {
        const uint32_t channel = (row[x] >> shift) & 0xFF;
        EXPECT_EQ(channel % 17, 0u);  // four bits widened
        texel = static_cast<uint16_t>(texel << 4 | channel / 17);
      }
      out.push_back(texel);
    }
  }
  texture.UnlockLevel(0);
  return out;
}

TEST(MaskImageTest, PaintedSquareCoversItsArea) {
  MaskImage image(ScreenRect(0, 0, 40, 40));
  ASSERT_EQ(image.Width(), 40);
  image.DrawPolygon(Square(10, 10, 30, 30), 0.0f, false);
  EXPECT_NEAR(Coverage(image), 400.0, 1.0);
  EXPECT_EQ(image.At(20, 20), 255);
  EXPECT_EQ(image.At(10, 10), 255);
  EXPECT_EQ(image.At(9, 20), 0);
  EXPECT_EQ(image.At(30, 20), 0);
  // Coordinates are truncated to whole pixels.
  MaskImage truncated(ScreenRect(0, 0, 40, 40));
  truncated.DrawPolygon(Square(10.9f, 10.9f, 30.9f, 30.9f), 0.0f, false);
  EXPECT_NEAR(Coverage(truncated), 400.0, 1.0);
  EXPECT_EQ(truncated.At(10, 10), 255);
}

TEST(MaskImageTest, SlantedEdgesAreAntialiased) {
  MaskImage image(ScreenRect(0, 0, 32, 32));
  image.DrawPolygon({{2, 2}, {30, 5}, {12, 29}}, 0.0f, false);
  int partial = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (image.At(x, y) > 0 && image.At(x, y) < 255) ++partial;
  EXPECT_GT(partial, 20);
  // Area of the triangle: |(28 * 27 - 3 * 10)| / 2 = 363.
  EXPECT_NEAR(Coverage(image), 363.0, 3.0);
}

TEST(MaskImageTest, CutOutFrameFadesAtItsInnerBorder) {
  MaskImage image(ScreenRect(0, 0, 40, 40));
  image.DrawPolygon(Square(10, 10, 30, 30), 1.0f, false);
  image.DrawPolygon(Square(15, 15, 25, 25), 1.0f, true);
  EXPECT_EQ(image.At(20, 20), 0);    // cut out
  EXPECT_EQ(image.At(12, 20), 255);  // the frame
  EXPECT_EQ(image.At(5, 20), 0);     // outside
  // The pen's half pixel fades both borders of the frame.
  EXPECT_GT(image.At(9, 20), 0);
  EXPECT_LT(image.At(9, 20), 255);
  EXPECT_GT(image.At(14, 20), 0);
  EXPECT_LT(image.At(14, 20), 255);
  // Cutting from an empty image leaves 0, never wraps.
  MaskImage empty(ScreenRect(0, 0, 8, 8));
  empty.DrawPolygon(Square(0, 0, 8, 8), 2.0f, true);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(empty.At(x, y), 0);
}

TEST(MaskImageTest, ValueQueriesUseTheImageRectangle) {
  MaskImage image(ScreenRect(100, 50, 120, 60));
  image.DrawPolygon(Square(0, 0, 5, 5), 0.0f, false);  // pixels of the image
  EXPECT_TRUE(image.ContainsValue(255, ScreenRect(100, 50, 103, 53)));
  EXPECT_FALSE(image.ContainsValue(255, ScreenRect(110, 50, 120, 60)));
  EXPECT_TRUE(image.ContainsValue(0, ScreenRect(110, 50, 120, 60)));
  EXPECT_FALSE(image.ContainsValue(0, ScreenRect(0, 0, 50, 50)));      // outside
  EXPECT_FALSE(image.ContainsValue(0, ScreenRect(105, 55, 105, 58)));  // empty
  EXPECT_TRUE(image.ContainsValue(255, ScreenRect(-1000, -1000, 1000, 1000)));
}

TEST(MaskImageTest, EmptyImagesAndBadPointsPaintNothing) {
  for (const ScreenRect& r : {ScreenRect(5, 5, 5, 9), ScreenRect(10, 0, 0, 10),
                              ScreenRect(0, 0, 100000, 100000)}) {
    MaskImage image(r);
    EXPECT_EQ(image.Width() * image.Height(), 0);
    image.DrawPolygon(Square(0, 0, 4, 4), 1.0f, false);
    image.Smooth(2, 0);
    EXPECT_FALSE(image.ContainsValue(0, r));
    EXPECT_EQ(image.ToAlphaTexture(), nullptr);
    EXPECT_EQ(image.ToSoftMaskTexture(), nullptr);
  }
  MaskImage image(ScreenRect(0, 0, 8, 8));
  image.DrawPolygon({}, 1.0f, false);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  image.DrawPolygon({{0, 0}, {nan, 4}, {4, 4}}, 0.0f, false);
  image.DrawPolygon({{-1e30f, -1e30f}, {1e30f, -1e30f}, {0, 1e30f}}, 0.0f, false);
  EXPECT_TRUE(image.ContainsValue(255, ScreenRect(0, 0, 8, 8)));  // the huge one covers all
  EXPECT_EQ(image.At(0, 0), 255);
}

TEST(MaskImageTest, MaskTextures) {
  MaskImage image(ScreenRect(0, 0, 24, 24));
  image.DrawPolygon(Square(0, 0, 24, 24), 0.0f, false);
  image.DrawPolygon(Square(8, 8, 16, 16), 0.0f, true);
  const auto alpha = image.ToAlphaTexture();
  ASSERT_NE(alpha, nullptr);
  const std::vector<uint16_t> a = Texels(*alpha, 24, 24);
  ASSERT_EQ(a.size(), 24u * 24u);
  EXPECT_EQ(a[0], 0xFFFF);              // white, alpha 255 / 16
  EXPECT_EQ(a[12 * 24 + 12], 0x0FFF);   // white, transparent

  // The soft mask: the hard outline in alpha, and a red band that is 0 at
  // the hole and grows away from it.
  const auto soft = image.ToSoftMaskTexture();
  ASSERT_NE(soft, nullptr);
  const std::vector<uint16_t> s = Texels(*soft, 24, 24);
  ASSERT_EQ(s.size(), 24u * 24u);
  auto red = [&](int x, int y) { return (s[y * 24 + x] >> 8) & 0xF; };
  EXPECT_EQ(s[0] >> 12, 15);
  EXPECT_EQ(s[12 * 24 + 12] >> 12, 0);
  EXPECT_EQ(s[0] & 0xFF, 0xFF);  // green and blue 15
  EXPECT_EQ(red(12, 12), 0);
  EXPECT_GT(red(1, 12), red(7, 12));

  // A polygon covering the whole image is not eroded: the border ring
  // keeps its value and feeds the minimum filter.
  MaskImage full(ScreenRect(0, 0, 20, 20));
  full.DrawPolygon(Square(-5, -5, 25, 25), 0.0f, false);
  const auto whole = full.ToSoftMaskTexture();
  ASSERT_NE(whole, nullptr);
  for (uint16_t texel : Texels(*whole, 20, 20)) EXPECT_EQ(texel, 0xFFFF);
}

TEST(MaskImageTest, SmoothingBlursTheInterior) {
  MaskImage image(ScreenRect(0, 0, 5, 5));
  image.Pixels()[12] = 255;
  image.Smooth(1, 0);
  EXPECT_EQ(image.At(2, 2), 63);
  EXPECT_EQ(image.At(1, 2), 31);
}

}  // namespace
