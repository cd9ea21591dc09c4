// The picture adjustments, the 3 x 3 convolution and sharpening, and the
// helpers on 32-bit surfaces (opaque bounds, frame accumulation, channel
// tables), the jitter points and the font measurements.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/box.h"
#include "geometry/random.h"
#include "render/devicetexture.h"
#include "render/fontmeasure.h"
#include "render/pixelops.h"
#include "render/renderstates.h"
#include "render/surfaceops.h"

namespace {

constexpr uint32_t kSentinel = 0xDEADBEEFu;

DeviceTexturePtr Surface(int width, int height, uint32_t fill, uint32_t format = kFormatA8R8G8B8) {
  auto t = DeviceTexture::Create(width, height, 1, format, kPoolScratch);
  uint8_t* bits = nullptr;
  int pitch = 0;
  EXPECT_EQ(t->LockRect(0, &bits, &pitch, 0), kDeviceOk);
  for (int y = 0; y < height; ++y)
    std::fill_n(reinterpret_cast<uint32_t*>(bits + y * pitch), width, fill);
  t->UnlockRect(0);
  return t;
}

uint32_t& Texel(DeviceTexture& t, int x, int y) {
  return reinterpret_cast<uint32_t*>(t.MutableBits(0) + y * t.Pitch(0))[x];
}

TEST(AdjustImageColorsTest, KnownAnswers) {
  struct Case {
    const char* what;
    int brightness, contrast, saturation, hue;
    uint32_t in, out;
  };
  const std::vector<Case> cases = {
      {"no change", 0, 0, 0, 0, 0x80123456u, 0x80123456u},
      {"no change, white", 0, 0, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"no change, transparent black", 0, 0, 0, 0, 0x00000000u, 0x00000000u},
      {"no change, odd levels", 0, 0, 0, 0, 0x01FE7F81u, 0x01FE7F81u},
      {"grey: 0.3 of red, truncated", 0, 0, -100, 0, 0xFFFF0000u, 0xFF4C4C4Cu},
      {"grey: 0.59 of green", 0, 0, -100, 0, 0x7F00FF00u, 0x7F969696u},
      {"grey: 0.11 of blue", 0, 0, -100, 0, 0xFF0000FFu, 0xFF1C1C1Cu},
      {"contrast -100: 127.5 truncated", 0, -100, 0, 0, 0x40FF0010u, 0x407F7F7Fu},
      {"brightness +100 adds 89.25", 100, 0, 0, 0, 0xFF102030u, 0xFF697989u},
      {"brightness clamps at 255", 100, 0, 0, 0, 0xFFF0A0FFu, 0xFFFFF9FFu},
      {"brightness -100 clamps at 0", -100, 0, 0, 0, 0xFF205A00u, 0xFF000000u},
      {"contrast +50 about mid-grey", 0, 50, 0, 0, 0xFF906010u, 0xFF985000u},
      {"greys stay grey under any hue", 0, 0, 0, 100, 0xFF646464u, 0xFF646464u},
      {"greys stay grey, saturated", 0, 0, 100, 37, 0xFF808080u, 0xFF808080u},
  };
  for (const Case& c : cases) {
    uint32_t out = 0;
    AdjustImageColors(&c.in, &out, 1, 1, 1, 1, c.brightness, c.contrast, c.saturation, c.hue);
    EXPECT_EQ(out, c.out) << c.what << std::hex << " got " << out;
  }
  // Half a turn of the hue takes red to cyan.
  const uint32_t red = 0xFFFF0000u;
  uint32_t turned = 0;
  AdjustImageColors(&red, &turned, 1, 1, 1, 1, 0, 0, 0, 100);
  const int r = (turned >> 16) & 0xFF, g = (turned >> 8) & 0xFF, b = turned & 0xFF;
  EXPECT_EQ(r, 0);
  EXPECT_GT(g, 100);
  EXPECT_NEAR(g, b, 1);
  EXPECT_EQ(turned >> 24, 0xFFu);
}

TEST(AdjustImageColorsTest, PitchesInPlaceWorkAndEmptyBlocks) {
  // Both pitches in pixels; nothing beyond the width is written.
  const uint32_t src[6] = {0xFF0000FFu, 0, 0, 0xFF00FF00u, 0, 0};
  uint32_t dst[4] = {kSentinel, kSentinel, kSentinel, kSentinel};
  AdjustImageColors(src, dst, 1, 2, 3, 2, 0, 0, -100, 0);
  EXPECT_EQ(dst[0], 0xFF1C1C1Cu);
  EXPECT_EQ(dst[1], kSentinel);
  EXPECT_EQ(dst[2], 0xFF969696u);
  EXPECT_EQ(dst[3], kSentinel);
  // The same block in and out.
  uint32_t block[2] = {0xFF102030u, 0x10FFFFFFu};
  AdjustImageColors(block, block, 2, 1, 2, 2, 100, 0, 0, 0);
  EXPECT_EQ(block[0], 0xFF697989u);
  EXPECT_EQ(block[1], 0x10FFFFFFu);
  // A height or width below 1 writes nothing.
  uint32_t untouched = kSentinel;
  AdjustImageColors(src, &untouched, 1, 0, 1, 1, 50, 0, 0, 0);
  AdjustImageColors(src, &untouched, 0, 1, 1, 1, 50, 0, 0, 0);
  AdjustImageColors(src, &untouched, 1, -4, 1, 1, 50, 0, 0, 0);
  EXPECT_EQ(untouched, kSentinel);
  // A pitch below the width would run past the last row: refused.
  uint32_t two[2] = {kSentinel, kSentinel};
  AdjustImageColors(src, two, 2, 1, 1, 2, 50, 0, 0, 0);
  AdjustImageColors(src, two, 2, 1, 3, 1, 50, 0, 0, 0);
  EXPECT_EQ(two[0], kSentinel);
}

TEST(ConvolutionTest, SharpenKeepsBordersAlphaAndUniformAreas) {
  // A 4 x 4 block in rows of 6: the border ring, the padding and alpha
  // stay; a uniform picture stays uniform for every strength.
  for (int strength : {0, 5, 9, 12, 30, 57, 100}) {
    for (int level : {0, 1, 77, 128, 254, 255}) {
      std::vector<uint32_t> block(6 * 4, kSentinel);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) block[y * 6 + x] = 0x40000000u | level * 0x010101u;
      const std::vector<uint32_t> before = block;
      SharpenPixels(block.data(), 4, 4, 6, strength);
      EXPECT_EQ(block, before) << "strength " << strength << " level " << level;
    }
  }
  // Strengths up to 9 are the strongest (centre 9, factor 1); 12 uses
  // centre 12 and factor 1/4.
  struct Case {
    int strength;
    uint32_t centre;
  };
  for (const Case& c : {Case{0, 0xFFFFFFFFu}, Case{5, 0xFFFFFFFFu},
                        Case{9, 0xFFFFFFFFu}, Case{12, 0xFFC8C8C8u}}) {
    // 100 among 50s: 9 * 100 - 400 = 500 -> 255; (1200 - 400) / 4 = 200.
    std::vector<uint32_t> block(9, 0xFF323232u);
    block[4] = 0xFF646464u;
    SharpenPixels(block.data(), 3, 3, 3, c.strength);
    EXPECT_EQ(block[4], c.centre) << c.strength;
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_EQ(block[i], 0xFF323232u) << c.strength;
  }
  // Pictures narrower or lower than 3 pixels come out unchanged.
  for (const QSize& size : {QSize(2, 5), QSize(5, 2), QSize(1, 1), QSize(0, 0)}) {
    std::vector<uint32_t> block(10, 0xFF000000u);
    block[1] = 0xFFFFFFFFu;
    const std::vector<uint32_t> before = block;
    SharpenPixels(block.data(), size.width(), size.height(), std::max(size.width(), 1), 9);
    EXPECT_EQ(block, before) << size.width() << "x" << size.height();
  }
}

TEST(ConvolutionTest, KernelsClampAndReadOnlyUnfilteredPixels) {
  // A horizontal difference kernel: negative sums clamp to 0, large ones
  // to 255, never wrap; each result comes from the unfiltered row.
  const ConvolutionKernel difference{{0, 0, 0, -1, 0, 1, 0, 0, 0}};
  std::vector<uint32_t> row(5 * 3);
  const int levels[5] = {0, 10, 40, 20, 200};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) row[y * 5 + x] = 0x80000000u | levels[x] * 0x010101u;
  ConvolvePixels3x3(row.data(), 5, 3, 5, difference, 4.0f);
  EXPECT_EQ(row[5 + 1], 0x80A0A0A0u);  // (40 - 0) * 4
  EXPECT_EQ(row[5 + 2], 0x80282828u);  // (20 - 10) * 4
  EXPECT_EQ(row[5 + 3], 0x80FFFFFFu);  // (200 - 40) * 4 clamped
  EXPECT_EQ(row[5 + 0], 0x80000000u);
  EXPECT_EQ(row[2], 0x80282828u);      // top row untouched
  const ConvolutionKernel falling{{0, 0, 0, 1, 0, -1, 0, 0, 0}};
  ConvolvePixels3x3(row.data(), 5, 3, 5, falling, 1.0f);
  EXPECT_EQ(row[5 + 2], 0x80000000u);  // 160 - 255 clamped at 0
  // The identity kernel changes nothing.
  std::vector<uint32_t> any = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<uint32_t> same = any;
  ConvolvePixels3x3(any.data(), 4, 3, 4, ConvolutionKernel{}, 1.0f);
  EXPECT_EQ(any, same);
  // A pitch below the width is refused.
  ConvolvePixels3x3(any.data(), 4, 3, 2, difference, 1.0f);
  EXPECT_EQ(any, same);
}

// Each level starts just below its strength; full strength (1.0 and more)
// is the top level, not "no level".
TEST(SpecularLevelTest, ValuesFallInTheFirstLevelTheyAreUnder) {
  const struct {
    float value;
    int32_t level;
  } cases[] = {{-1.0f, 1}, {0.0f, 1}, {0.09998f, 1}, {0.1f, 2},  {0.5f, 3},
               {0.6f, 4},  {0.89f, 4}, {0.95f, 5},   {0.99999f, 6}, {1.0f, 6}, {4.0f, 6}};
  for (const auto& c : cases) EXPECT_EQ(QualityForSpecular(c.value), c.level) << c.value;
}

TEST(SurfacePixelsTest, OpaqueBounds) {
  struct Case {
    const char* what;
    int width, height;
    std::vector<QPoint> opaque;
    int margin;
    ScreenRect expected;
  };
  const std::vector<Case> cases = {
      {"one pixel, each side 8 wider then the margin", 100, 100, {{50, 40}}, 2, {40, 30, 60, 50}},
      {"a wide block keeps its own extent", 100, 100, {{10, 5}, {80, 70}}, 0, {10, 5, 80, 70}},
      {"cut at the picture's edges", 40, 30, {{1, 1}, {39, 2}}, 4, {0, 0, 40, 14}},
      {"nothing opaque: the lower right corner", 100, 100, {}, 0, {92, 92, 100, 100}},
      {"too small", 2, 50, {{1, 1}}, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    auto t = Surface(c.width, c.height, 0x00FFFFFFu);
    for (const QPoint& p : c.opaque) Texel(*t, p.x(), p.y()) = 0x01000000u;
    const ScreenRect r = GetOpaqueBounds(t.get(), c.margin);
    EXPECT_EQ(r.left, c.expected.left) << c.what;
    EXPECT_EQ(r.top, c.expected.top) << c.what;
    EXPECT_EQ(r.right, c.expected.right) << c.what;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
  }
  const ScreenRect none = GetOpaqueBounds(nullptr, 3);
  EXPECT_EQ(none.right, 0);
  auto other = Surface(20, 20, 0xFF000000u, kFormatX8R8G8B8);
  EXPECT_EQ(GetOpaqueBounds(other.get(), 0).right, 0);
}

TEST(SurfacePixelsTest, AccumulatedFramesStoreBackOpaque) {
  auto t = Surface(3, 2, 0x80000000u);
  Texel(*t, 0, 0) = 0x10FF8001u;
  Texel(*t, 2, 1) = 0x00102030u;
  std::vector<float> sums(3 * 2 * 3, 0.0f);
  AccumulateSurfaceColors(sums.data(), *t, 3, 2);
  AccumulateSurfaceColors(sums.data(), *t, 3, 2);
  EXPECT_FLOAT_EQ(sums[0], 510.0f);
  EXPECT_FLOAT_EQ(sums[1], 256.0f);
  EXPECT_FLOAT_EQ(sums[2], 2.0f);
  for (float& s : sums) s *= 0.5f;
  auto out = Surface(3, 2, 0);
  StoreSurfaceColors(*out, sums.data(), 3, 2);
  EXPECT_EQ(Texel(*out, 0, 0), 0xFFFF8001u);
  EXPECT_EQ(Texel(*out, 2, 1), 0xFF102030u);
  EXPECT_EQ(Texel(*out, 1, 0), 0xFF000000u);
  // A buffer wider than the surface keeps its own row length.
  std::vector<float> wide(4 * 2 * 3, 0.0f);
  AccumulateSurfaceColors(wide.data(), *t, 4, 2);
  EXPECT_FLOAT_EQ(wide[(4 + 2) * 3], 16.0f);  // (2, 1) at row length 4
  EXPECT_FLOAT_EQ(wide[3 * 3], 0.0f);         // (3, 0) lies beyond the surface
  // A block-compressed surface has no 32-bit rows: neither call reads or
  // writes it (its level is far smaller than width x height words).
  auto blocks = DeviceTexture::Create(8, 8, 1, kFormatDxt1, kPoolScratch);
  ASSERT_NE(blocks, nullptr);
  const std::vector<uint8_t> before(blocks->Bits(0), blocks->Bits(0) + blocks->LevelByteSize(0));
  std::vector<float> untouched(8 * 8 * 3, 7.0f);
  AccumulateSurfaceColors(untouched.data(), *blocks, 8, 8);
  EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](float v) { return v == 7.0f; }));
  StoreSurfaceColors(*blocks, untouched.data(), 8, 8);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), blocks->Bits(0)));
}

TEST(SurfacePixelsTest, ChannelTablesChangeEveryByteOfKnownFormats) {
  uint8_t invert[256];
  for (int i = 0; i < 256; ++i) invert[i] = static_cast<uint8_t>(255 - i);
  for (uint32_t format : {kFormatA8R8G8B8, kFormatX8R8G8B8}) {
    auto t = Surface(2, 2, 0x00FF1080u, format);
    ApplyChannelTable(*t, invert);
    EXPECT_EQ(Texel(*t, 1, 1), 0xFF00EF7Fu) << format;
  }
  auto other = DeviceTexture::Create(4, 4, 1, kFormatDxt1, kPoolScratch);
  ASSERT_NE(other, nullptr);
  const std::vector<uint8_t> before(other->Bits(0), other->Bits(0) + other->LevelByteSize(0));
  ApplyChannelTable(*other, invert);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), other->Bits(0)));
}

TEST(JitterPointsTest, SpacedPointsStartAtTheOrigin) {
  const uint32_t seed = GetRandomSeed();
  SetRandomSeed(12345);
  std::vector<Point2> points;
  MakeSpacedRandomPoints(points, 1.0f, 0.2f);
  ASSERT_GE(points.size(), 2u);
  EXPECT_LE(points.size(), 1001u);
  EXPECT_EQ(points[0].x, 0.0f);
  EXPECT_EQ(points[0].y, 0.0f);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_GE(points[i].x, 0.0f);
    EXPECT_LE(points[i].x, 1.0f);
    for (size_t j = i + 1; j < points.size(); ++j) {
      const float dx = points[i].x - points[j].x, dy = points[i].y - points[j].y;
      EXPECT_GE(dx * dx + dy * dy, 0.2f * 0.2f);
    }
  }
  // Without a distance every candidate is kept.
  std::vector<Point2> all;
  MakeSpacedRandomPoints(all, 5.0f, 0.0f);
  EXPECT_EQ(all.size(), 1001u);
  SetRandomSeed(seed);
}

TEST(FontMeasureTest, HeightAndMeanLetterWidth) {
  QFont small(QStringLiteral("DejaVu Sans"));
  small.setPixelSize(10);
  QFont large = small;
  large.setPixelSize(40);
  int smallWidth = 0, largeWidth = 0;
  const int smallHeight = GetFontHeightAndCharWidthOnScreen(small, &smallWidth);
  const int largeHeight = GetFontHeightAndCharWidthOnScreen(large, &largeWidth);
  EXPECT_GT(smallHeight, 0);
  EXPECT_GT(largeHeight, 3 * smallHeight);
  EXPECT_GT(smallWidth, 0);
  EXPECT_GT(largeWidth, 3 * smallWidth);
  EXPECT_LT(largeWidth, largeHeight);
  // On a device of twice the resolution a point size measures twice as big.
  QFont points(QStringLiteral("DejaVu Sans"), 12);
  QImage normal(10, 10, QImage::Format_ARGB32);
  normal.setDotsPerMeterX(3780);
  normal.setDotsPerMeterY(3780);
  QImage fine = normal;
  fine.setDotsPerMeterX(7560);
  fine.setDotsPerMeterY(7560);
  const int normalHeight = GetFontHeightAndCharWidth(&normal, points, nullptr);
  const int fineHeight = GetFontHeightAndCharWidth(&fine, points, nullptr);
  EXPECT_NEAR(fineHeight, 2 * normalHeight, 2);
}

}  // namespace
