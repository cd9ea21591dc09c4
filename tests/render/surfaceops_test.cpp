// Texture levels on the CPU: copies with scaling filters, rectangles,
// format conversion and colour keys; mip chains; sharpening; the colour
// adjustments, gradients and 24-bit pictures of the pixel loops.
#include "render/surfaceops.h"

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "geometry/box.h"
#include "render/devicetexture.h"
#include "render/pixelops.h"
#include "render/renderstates.h"

namespace {

// A one-level A8R8G8B8 texture whose texel (x, y) is f(x, y).
template <typename F>
DeviceTexturePtr MakeTexture(int width, int height, F f, uint32_t format = kFormatA8R8G8B8) {
  QImage picture(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.setPixel(x, y, f(x, y));
  auto t = DeviceTexture::Create(width, height, 1, format, kPoolScratch);
  t->SetLevelImage(picture);
  return t;
}

QRgb Grey(int v, int a = 255) { return qRgba(v, v, v, a); }

TEST(LoadSurfaceTest, FiltersScaleARampAsDesigned) {
  // One row 0, 40, 80, 120 scaled to 2 texels.
  const auto src = MakeTexture(4, 1, [](int x, int) { return Grey(40 * x); });
  struct Case {
    int filter;
    int expect0, expect1;
  };
  const std::vector<Case> cases = {
      {kImageFilterPoint, 40, 120},    // the texel under each target centre
      {kImageFilterLinear, 20, 100},   // the two nearest
      {kImageFilterBox, 20, 100},      // the texels under each target texel
      {kImageFilterTriangle, 25, 95},  // a tent two texels wide: 1/8, 3/8, 3/8, 1/8
      {kImageFilterNone, 0, 40},       // no scaling: the overlap copied
  };
  for (const Case& c : cases) {
    auto dst = DeviceTexture::Create(2, 1, 1, kFormatA8R8G8B8, kPoolScratch);
    ASSERT_EQ(LoadSurfaceFromSurface(*dst, 0, nullptr, *src, 0, nullptr, c.filter), kDeviceOk);
    const QImage out = dst->LevelImage();
    EXPECT_EQ(qRed(out.pixel(0, 0)), c.expect0) << "filter " << c.filter;
    EXPECT_EQ(qRed(out.pixel(1, 0)), c.expect1) << "filter " << c.filter;
  }
  // Scaling up without a filter leaves the rest transparent black.
  auto wide = DeviceTexture::Create(6, 2, 1, kFormatA8R8G8B8, kPoolScratch);
  ASSERT_EQ(LoadSurfaceFromSurface(*wide, 0, nullptr, *src, 0, nullptr, kImageFilterNone),
            kDeviceOk);
  EXPECT_EQ(wide->LevelImage().pixel(3, 0), Grey(120));
  EXPECT_EQ(wide->LevelImage().pixel(4, 0), 0u);
  EXPECT_EQ(wide->LevelImage().pixel(0, 1), 0u);
}

TEST(LoadSurfaceTest, FlatPicturesStayFlatUnderEveryFilterAndScale) {
  const auto src = MakeTexture(7, 5, [](int, int) { return qRgba(10, 120, 240, 77); });
  for (int filter : {kImageFilterPoint, kImageFilterLinear, kImageFilterTriangle,
                     kImageFilterBox}) {
    for (const QSize size : {QSize(3, 2), QSize(16, 11), QSize(7, 5), QSize(1, 1)}) {
      auto dst = DeviceTexture::Create(size.width(), size.height(), 1, kFormatA8R8G8B8,
                                       kPoolScratch);
      ASSERT_EQ(LoadSurfaceFromSurface(*dst, 0, nullptr, *src, 0, nullptr, filter), kDeviceOk);
      const QImage out = dst->LevelImage();
      for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
          ASSERT_EQ(out.pixel(x, y), qRgba(10, 120, 240, 77)) << filter;
    }
  }
}

TEST(LoadSurfaceTest, RectanglesColourKeysAndFormats) {
  const auto src = MakeTexture(4, 4, [](int x, int y) {
    return x == 1 && y == 1 ? 0xFF00FF00u : qRgba(x * 60, y * 60, 0, 200);
  });
  auto dst = MakeTexture(8, 8, [](int, int) { return 0xFF112233u; });
  const ScreenRect from(1, 1, 3, 3), to(5, 2, 7, 4);
  ASSERT_EQ(LoadSurfaceFromSurface(*dst, 0, &to, *src, 0, &from, kImageFilterPoint, 0xFF00FF00u),
            kDeviceOk);
  const QImage out = dst->LevelImage();
  EXPECT_EQ(out.pixel(5, 2), 0u);  // the key colour: transparent black
  EXPECT_EQ(out.pixel(6, 2), qRgba(120, 60, 0, 200));
  EXPECT_EQ(out.pixel(6, 3), qRgba(120, 120, 0, 200));
  EXPECT_EQ(out.pixel(4, 2), 0xFF112233u);  // outside the rectangle: untouched
  EXPECT_EQ(out.pixel(7, 4), 0xFF112233u);

  // X8R8G8B8 sources read opaque; compressed targets are encoded.
  const auto x8 = MakeTexture(8, 8, [](int, int) { return 0x00FF0000u; }, kFormatX8R8G8B8);
  auto dxt = DeviceTexture::Create(8, 8, 1, kFormatDxt5, kPoolScratch);
  ASSERT_EQ(LoadSurfaceFromSurface(*dxt, 0, nullptr, *x8, 0, nullptr, kImageFilterNone),
            kDeviceOk);
  EXPECT_EQ(dxt->LevelImage().pixel(3, 3), 0xFFFF0000u);

  // Bad rectangles, levels and filters are refused and change nothing.
  const uint64_t generation = dst->Generation();
  const std::vector<ScreenRect> bad = {{-1, 0, 2, 2}, {0, 0, 9, 2}, {3, 3, 3, 5}, {4, 4, 2, 2}};
  for (const ScreenRect& r : bad)
    EXPECT_EQ(LoadSurfaceFromSurface(*dst, 0, &r, *src, 0, nullptr, kImageFilterPoint),
              kErrInvalidCall);
  EXPECT_EQ(LoadSurfaceFromSurface(*dst, 1, nullptr, *src, 0, nullptr, kImageFilterPoint),
            kErrInvalidCall);
  EXPECT_EQ(LoadSurfaceFromSurface(*dst, 0, nullptr, *src, 0, nullptr, 9), kErrInvalidCall);
  EXPECT_EQ(dst->Generation(), generation);
}

TEST(SurfaceOpsTest, MipChainsAverageTheLevelAbove) {
  auto t = DeviceTexture::Create(4, 4, 0, kFormatA8R8G8B8, kPoolManaged);
  QImage picture(4, 4, QImage::Format_ARGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) picture.setPixel(x, y, Grey(x < 2 ? (y < 2 ? 0 : 100) : 200));
  ASSERT_TRUE(t->SetLevelImage(picture));
  RebuildTextureMips(*t);
  const QImage one = t->LevelImage(1);
  EXPECT_EQ(one.pixel(0, 0), Grey(0));
  EXPECT_EQ(one.pixel(0, 1), Grey(100));
  EXPECT_EQ(one.pixel(1, 1), Grey(200));
  EXPECT_EQ(t->LevelImage(2).pixel(0, 0), Grey(125));
}

TEST(SurfaceOpsTest, SharpeningWeighsTheEdgeNeighbours) {
  struct Case {
    int strength;
    int centre;     // the centre texel 100 among 50s
    int neighbour;  // a texel beside it
  };
  // (s * c - 2 * (sum of the four edge neighbours)) / (s - 8); strengths
  // below 9 count as 9.
  const std::vector<Case> cases = {{30, 118, 45}, {9, 255, 0}, {2, 255, 0}, {58, 108, 48}};
  for (const Case& c : cases) {
    std::vector<uint32_t> bits(25, Grey(50, 0x80));
    bits[12] = Grey(100, 0x80);
    SharpenPixels(bits.data(), 5, 5, 5, c.strength);
    EXPECT_EQ(bits[12], Grey(c.centre, 0x80)) << c.strength;
    EXPECT_EQ(bits[11], Grey(c.neighbour, 0x80)) << c.strength;
    EXPECT_EQ(bits[0], Grey(50, 0x80)) << c.strength;  // flat parts stay flat, edges too
  }
  auto t = MakeTexture(5, 5, [](int x, int y) { return Grey(x == 2 && y == 2 ? 100 : 50); });
  SharpenTexture(*t, 30);
  EXPECT_EQ(t->LevelImage().pixel(2, 2), Grey(118));
}

TEST(PixelOpsTest, ColourAdjustments) {
  struct Case {
    int brightness, contrast, saturation, hue;
    QRgb in, out;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 0x80123456u, 0x80123456u},
      {100, 0, 0, 0, 0xFF102030u, 0xFF697989u},     // + 0.35 * 255
      {0, -100, 0, 0, 0x40FF0010u, 0x407F7F7Fu},    // everything to 127.5, truncated
      {0, 50, 0, 0, 0xFF906010u, 0xFF985000u},      // 1.5v - 63.75
      {0, 0, -100, 0, 0xFFFF0000u, 0xFF4C4C4Cu},    // red's weight 0.3
      {0, 0, 0, 100, 0xFFFF0000u, 0xFF009899u},     // half a turn: red to cyan
      {0, 0, 0, 100, 0xFF646464u, 0xFF646464u},     // greys stay grey
      {0, 0, 50, 0, 0xFF808080u, 0xFF808080u},
  };
  for (const Case& c : cases) {
    uint32_t out = 0;
    AdjustImageColors(&c.in, &out, 1, 1, 1, 1, c.brightness, c.contrast, c.saturation, c.hue);
    EXPECT_EQ(out, c.out) << std::hex << c.in << std::dec << " b" << c.brightness << " c"
                          << c.contrast << " s" << c.saturation << " h" << c.hue;
  }
  // Pitches in pixels on both sides.
  const uint32_t src[6] = {0xFF0000FFu, 0, 0, 0xFF00FF00u, 0, 0};
  uint32_t dst[4] = {1, 1, 1, 1};
  AdjustImageColors(src, dst, 1, 2, 3, 2, 0, 0, -100, 0);
  EXPECT_EQ(dst[0], 0xFF1C1C1Cu);
  EXPECT_EQ(dst[1], 1u);
  EXPECT_EQ(dst[2], 0xFF969696u);

  auto t = MakeTexture(2, 1, [](int x, int) { return x ? 0x800000FFu : 0xFF00FF00u; });
  GreyscaleSurface(*t, 0);
  EXPECT_EQ(t->LevelImage().pixel(0, 0), 0xFF969696u);
  EXPECT_EQ(t->LevelImage().pixel(1, 0), 0x801C1C1Cu);
}

TEST(PixelOpsTest, GradientsRunFromTheFirstColumnToTheLast) {
  std::vector<uint32_t> bits(5 * 2 + 3, 7);
  FillHorizontalGradient(bits.data(), 5, 2, 6, 0x00000000u, 0x00FF80FFu);
  const uint32_t row[5] = {0xFF000000u, 0xFF3F203Fu, 0xFF7F407Fu, 0xFFBF60BFu, 0xFFFF80FFu};
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(bits[x], row[x]) << x;
    EXPECT_EQ(bits[6 + x], row[x]) << x;
  }
  EXPECT_EQ(bits[5], 7u);  // beyond the width, within the pitch
  uint32_t one = 0;
  FillHorizontalGradient(&one, 1, 1, 1, 0x123456u, 0xFFFFFFu);
  EXPECT_EQ(one, 0xFF123456u);
}

TEST(PixelOpsTest, Dib24TurnsNearlyTransparentTexelsBlack) {
  const auto t = MakeTexture(3, 1, [](int x, int) {
    return qRgba(200, 100, 50, x == 0 ? 0x1F : x == 1 ? 0x20 : 0xFF);
  });
  struct Case {
    bool black;
    QRgb first;
  };
  for (const Case& c : {Case{true, 0xFF000000u}, Case{false, 0xFFC86432u}}) {
    const QImage dib = CreateDib24(*t, 0, 4, 2, c.black);
    ASSERT_EQ(dib.format(), QImage::Format_RGB888);
    ASSERT_EQ(dib.size(), QSize(4, 2));
    EXPECT_EQ(dib.pixel(0, 0), c.first);
    EXPECT_EQ(dib.pixel(1, 0), 0xFFC86432u);
    EXPECT_EQ(dib.pixel(3, 0), 0xFF000000u);  // beyond the surface
  }
  EXPECT_TRUE(CreateDib24(*t, 0, 0, 5, false).isNull());
}

}  // namespace
