// The painted picture styles on pictures and masks made here: the grading
// that leaves the sky alone, the highlight glow, the paper overlay and its
// repeat, the watercolour median and the styles' papers.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/resource.h"
#include "geometry/random.h"
#include "render/devicetexture.h"
#include "render/hirestarget.h"
#include "render/renderservices.h"
#include "render/renderstates.h"
#include "render/renderstyle.h"
#include "render/texture.h"

namespace {

DeviceTexturePtr Surface(int width, int height, uint32_t fill,
                         uint32_t format = kFormatX8R8G8B8) {
  DeviceTexturePtr surface = DeviceTexture::Create(width, height, 1, format, kPoolSystemMem);
  if (surface && !IsBlockCompressed(format)) {
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(surface->MutableBits(0) +
                                              static_cast<size_t>(y) * surface->Pitch(0));
      std::fill_n(row, width, fill);
    }
  }
  return surface;
}

uint32_t& At(DeviceTexture& surface, int x, int y) {
  return reinterpret_cast<uint32_t*>(surface.MutableBits(0) +
                                     static_cast<size_t>(y) * surface.Pitch(0))[x];
}

uint32_t Get(const DeviceTexture& surface, int x, int y) {
  return reinterpret_cast<const uint32_t*>(surface.Bits(0) +
                                           static_cast<size_t>(y) * surface.Pitch(0))[x];
}

uint32_t Grey(int v, uint32_t alpha = 0xFF) {
  return alpha << 24 | static_cast<uint32_t>(v) * 0x010101u;
}

std::vector<uint32_t> Pixels(const DeviceTexture& surface) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < surface.Height(0); ++y) {
    for (int x = 0; x < surface.Width(0); ++x) pixels.push_back(Get(surface, x, y));
  }
  return pixels;
}

int Red(uint32_t pixel) { return static_cast<int>((pixel >> 16) & 0xFF); }
int Green(uint32_t pixel) { return static_cast<int>((pixel >> 8) & 0xFF); }
int Blue(uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }

// ---- The paper overlay.

TEST(RenderStyleTest, OverlayOfOneChannel) {
  struct Case {
    int base, paper;
    float strength;
    int expected;
  };
  const Case cases[] = {
      // Mid-grey over mid-grey stays, at any strength.
      {128, 128, 0.0f, 128}, {128, 128, 0.5f, 128}, {128, 128, 0.7f, 128}, {128, 128, 1.0f, 128},
      // The dark half multiplies: b x 2p / 255.
      {64, 255, 1.0f, 128}, {64, 0, 1.0f, 0}, {64, 128, 1.0f, 64}, {100, 200, 0.5f, 128},
      {0, 255, 1.0f, 0}, {127, 255, 1.0f, 254},
      // The light half screens: 255 - 2 (255 - p)(255 - b) / 255.
      {200, 255, 1.0f, 255}, {200, 0, 1.0f, 145}, {200, 0, 0.5f, 172}, {255, 0, 1.0f, 255},
      {128, 0, 1.0f, 1},
      // No strength: the picture stays.
      {37, 250, 0.0f, 37}, {230, 3, 0.0f, 230},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.base << " on " << c.paper << " at " << c.strength);
    EXPECT_EQ(OverlayChannel(c.base, c.paper, c.strength), c.expected);
  }
}

TEST(RenderStyleTest, PaperRepeatsSixTimesAlongTheLongerSide) {
  EXPECT_FLOAT_EQ(PaperScale(4000, 3000), 0.384f);
  EXPECT_FLOAT_EQ(PaperScale(3000, 4000), 0.384f);
  EXPECT_FLOAT_EQ(PaperScale(256, 10), 6.0f);
  EXPECT_FLOAT_EQ(PaperScale(1536, 1536), 1.0f);
  // Degenerate sizes give a finite scale.
  EXPECT_FLOAT_EQ(PaperScale(0, 0), 1536.0f);
}

// A paper whose texels differ from column to column and row to row: red
// and green follow the column, blue the row.
DeviceTexturePtr StripedPaper() {
  DeviceTexturePtr paper = Surface(256, 256, 0);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      At(*paper, x, y) = 0xFF000000u | static_cast<uint32_t>(x) << 16 |
                         static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y);
    }
  }
  return paper;
}

TEST(RenderStyleTest, A4000By3000PictureRepeatsThePaperEvery666Pixels) {
  DeviceTexturePtr picture = Surface(4000, 3000, Grey(90, 0x20));
  DeviceTexturePtr paper = StripedPaper();
  OverlayPaper(*picture, *paper, 0.7f);
  // Three repeats are 2000 pixels, in both directions.
  for (int y : {0, 7, 999}) {
    for (int x = 0; x < 2000; x += 13) {
      ASSERT_EQ(Get(*picture, x, y), Get(*picture, x + 2000, y)) << x << "," << y;
      ASSERT_EQ(Get(*picture, x, y), Get(*picture, x, y + 2000)) << x << "," << y;
    }
  }
  // Half a repeat further the paper differs.
  int differing = 0;
  for (int x = 0; x < 1000; ++x) differing += Get(*picture, x, 5) != Get(*picture, x + 333, 5);
  EXPECT_GT(differing, 900);
  // The top-left pixel lies on texel (0, 0); every pixel comes out opaque.
  EXPECT_EQ(Get(*picture, 0, 0), 0xFF000000u | static_cast<uint32_t>(OverlayChannel(90, 0, 0.7f)) *
                                                    0x010101u);
  // Column 1000 lies on texel column 384 mod 256 = 128.
  EXPECT_EQ(Red(Get(*picture, 1000, 0)), OverlayChannel(90, 128, 0.7f));
  EXPECT_EQ(Get(*picture, 3999, 2999) >> 24, 0xFFu);
}

TEST(RenderStyleTest, PaperOfTheWrongSizeOrFormatIsIgnored) {
  const uint32_t fill = Grey(90, 0x20);
  struct Case {
    int side;
    uint32_t format;
  };
  for (const Case& c : {Case{128, kFormatX8R8G8B8}, Case{256, kFormatDxt1}}) {
    DeviceTexturePtr picture = Surface(40, 30, fill);
    DeviceTexturePtr paper = Surface(c.side, c.side, 0xFF000000u, c.format);
    ASSERT_TRUE(paper);
    OverlayPaper(*picture, *paper, 1.0f);
    EXPECT_EQ(Get(*picture, 3, 3), fill);
  }
}

// ---- The median.

// The median of each channel over the 5 x 5 block, the slow way.
uint32_t ReferenceMedian(const std::vector<uint32_t>& pixels, int width, int x, int y) {
  uint32_t out = 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    std::vector<int> values;
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        values.push_back(
            static_cast<int>((pixels[static_cast<size_t>(y + dy) * width + x + dx] >> shift) & 0xFF));
      }
    }
    std::nth_element(values.begin(), values.begin() + 12, values.end());
    out |= static_cast<uint32_t>(values[12]) << shift;
  }
  return out;
}

TEST(RenderStyleTest, MedianOfAKnownBlockKeepsTheBorder) {
  // 7 x 7: red counts up row by row, green down, blue is flat with one
  // bright speck; alpha 0x40 everywhere.
  DeviceTexturePtr picture = Surface(7, 7, 0, kFormatA8R8G8B8);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) {
      const uint32_t i = static_cast<uint32_t>(x + 7 * y);
      At(*picture, x, y) = 0x40000000u | i << 16 | (48 - i) << 8 | 9u;
    }
  }
  At(*picture, 3, 3) = (At(*picture, 3, 3) & 0xFFFFFF00u) | 250u;
  const std::vector<uint32_t> before = Pixels(*picture);
  MedianFilter5x5(*picture);
  struct Case {
    int x, y;
    int red, green;
  };
  // The 13th smallest of x + 7y over the block is the centre's value.
  for (const Case& c : {Case{2, 2, 16, 32}, Case{3, 3, 24, 24}, Case{4, 2, 18, 30},
                        Case{2, 4, 30, 18}, Case{4, 4, 32, 16}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const uint32_t pixel = Get(*picture, c.x, c.y);
    EXPECT_EQ(Red(pixel), c.red);
    EXPECT_EQ(Green(pixel), c.green);
    EXPECT_EQ(Blue(pixel), 9);  // the speck is gone
    EXPECT_EQ(pixel >> 24, 0xFFu);
  }
  // The two-pixel border is untouched, alpha included.
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) {
      if (x >= 2 && x <= 4 && y >= 2 && y <= 4) continue;
      EXPECT_EQ(Get(*picture, x, y), before[static_cast<size_t>(y) * 7 + x]) << x << "," << y;
    }
  }
}

TEST(RenderStyleTest, MedianMatchesTheSlowWayOnNoise) {
  // Small enough for one thread, and large enough to be split into bands.
  for (const auto& [width, height] : {std::pair{23, 17}, std::pair{400, 260}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    DeviceTexturePtr picture = Surface(width, height, 0);
    SetRandomSeed(static_cast<uint32_t>(width));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Clustered values, so that equal values and long runs occur.
        const uint32_t r = static_cast<uint32_t>(RandomInt(0, 7)) * 30;
        const uint32_t g = static_cast<uint32_t>(RandomInt(0, 255));
        const uint32_t b = static_cast<uint32_t>(x * 255 / width);
        At(*picture, x, y) = 0xFF000000u | r << 16 | g << 8 | b;
      }
    }
    const std::vector<uint32_t> before = Pixels(*picture);
    MedianFilter5x5(*picture);
    int wrong = 0;
    for (int y = 2; y < height - 2; ++y) {
      for (int x = 2; x < width - 2; ++x) {
        wrong += Get(*picture, x, y) != ReferenceMedian(before, width, x, y);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(RenderStyleTest, MedianLeavesSmallOrForeignPicturesAlone) {
  struct Case {
    int width, height;
    uint32_t format;
    bool changes;
  };
  const Case cases[] = {
      {5, 5, kFormatX8R8G8B8, false}, {5, 9, kFormatX8R8G8B8, false},
      {9, 5, kFormatA8R8G8B8, false}, {6, 6, kFormatX8R8G8B8, true},
      {6, 6, kFormatA8R8G8B8, true},  {8, 8, kFormatDxt1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
    DeviceTexturePtr picture = Surface(c.width, c.height, 0xFF000000u, c.format);
    ASSERT_TRUE(picture);
    // Black with a white speck that any median removes.
    if (!IsBlockCompressed(c.format)) At(*picture, 2, 2) = 0xFFFFFFFFu;
    const std::vector<uint8_t> before(picture->Bits(0),
                                      picture->Bits(0) + picture->LevelByteSize(0));
    MedianFilter5x5(*picture);
    const std::vector<uint8_t> after(picture->Bits(0),
                                     picture->Bits(0) + picture->LevelByteSize(0));
    EXPECT_EQ(before != after, c.changes);
  }
}

// ---- Grading and glow, with a mask made here.

TEST(RenderStyleTest, GradingKeepsTheSkyAndGradesTheRest) {
  // Style 2: saturation 0.85 (greys stay grey), contrast 1.15 about
  // 127.5: v -> 1.15 v - 19.125, cut and clamped.
  struct Case {
    uint32_t mask;
    int value;
    uint32_t expected;
  };
  const Case cases[] = {
      {0xFF000000u, 100, Grey(100, 0x40)},  // sky: unchanged, alpha too
      {0x00000010u, 100, Grey(100, 0x40)},  // 16: still sky
      {0x00000011u, 100, Grey(95)},         // 17: graded
      {0x00000100u, 200, Grey(210)},        // green 1 is 256
      {0xFF808080u, 250, Grey(255)},        // clamped high
      {0xFF808080u, 10, Grey(0)},           // clamped low
  };
  DeviceTexturePtr picture = Surface(6, 1, 0);
  DeviceTexturePtr mask = Surface(6, 1, 0);
  for (int i = 0; i < 6; ++i) {
    At(*picture, i, 0) = Grey(cases[i].value, 0x40);
    At(*mask, i, 0) = cases[i].mask;
  }
  HiResRenderTarget record(6, 1, 2);
  ApplyRenderStyleWithMask(record, *picture, mask.get());
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Get(*picture, i, 0), cases[i].expected) << "case " << i;
  }
}

TEST(RenderStyleTest, GradingMovesColoursThroughTheMatrix) {
  // Style 1 on pure red: saturation 0.92 towards the luminance 0.3 x 255,
  // then contrast 1.08 about 127.5.
  DeviceTexturePtr picture = Surface(1, 1, 0xFFFF0000u);
  DeviceTexturePtr mask = Surface(1, 1, 0xFFFFFFFFu);
  HiResRenderTarget record(1, 1, 1);
  ApplyRenderStyleWithMask(record, *picture, mask.get());
  const float luma = 0.3f * 255.0f;
  const float offset = -0.08f * 127.5f;
  const int r = static_cast<int>((0.92f * 255.0f + 0.08f * luma) * 1.08f + offset);
  const int gb = static_cast<int>(0.08f * luma * 1.08f + offset);
  const uint32_t pixel = Get(*picture, 0, 0);
  EXPECT_NEAR(Red(pixel), r, 1);
  EXPECT_EQ(Green(pixel), std::max(gb, 0));
  EXPECT_EQ(Blue(pixel), std::max(gb, 0));
}

TEST(RenderStyleTest, StrongHighlightsGlowOnlyAboveTheThreshold) {
  constexpr int kSide = 64;
  // Style 4: grey 100 grades to 1.15 x 100 - 19.125 = 95.
  const uint32_t graded = Grey(95);
  struct Case {
    const char* name;
    uint32_t maskFill;
    bool brightSquare;  // a 12 x 12 square of grey 230 in the middle
    bool glows;
  };
  const Case cases[] = {
      {"nothing above 140", Grey(140), false, false},
      {"dim everywhere", Grey(90), false, false},
      {"a bright square", Grey(90), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceTexturePtr picture = Surface(kSide, kSide, Grey(100));
    DeviceTexturePtr mask = Surface(kSide, kSide, c.maskFill);
    if (c.brightSquare) {
      for (int y = 26; y < 38; ++y) {
        for (int x = 26; x < 38; ++x) At(*mask, x, y) = Grey(230);
      }
    }
    HiResRenderTarget record(kSide, kSide, 4);
    ASSERT_TRUE(record.workSurface);
    ApplyRenderStyleWithMask(record, *picture, mask.get());
    if (!c.glows) {
      for (uint32_t pixel : Pixels(*picture)) ASSERT_EQ(pixel, graded);
      continue;
    }
    // Brightest at the square, fading out, nothing far away.
    const int centre = Red(Get(*picture, 32, 32));
    EXPECT_GT(centre, 95 + 30);
    EXPECT_LE(centre, 255);
    EXPECT_GT(Red(Get(*picture, 24, 32)), 95);
    EXPECT_LT(Red(Get(*picture, 24, 32)), centre);
    EXPECT_EQ(Get(*picture, 2, 2), graded);
    EXPECT_EQ(Get(*picture, 61, 61), graded);
  }
}

TEST(RenderStyleTest, AllSkyMaskChangesNothingForTheGradingStyles) {
  for (int style : {1, 2, 3, 4}) {
    SCOPED_TRACE(style);
    DeviceTexturePtr picture = Surface(40, 30, Grey(100, 0x33));
    DeviceTexturePtr mask = Surface(40, 30, 0xFF000000u);
    HiResRenderTarget record(40, 30, style);
    ApplyRenderStyleWithMask(record, *picture, mask.get());
    for (uint32_t pixel : Pixels(*picture)) ASSERT_EQ(pixel, Grey(100, 0x33));
  }
}

TEST(RenderStyleTest, NormalAndUnknownStylesLeaveThePictureAlone) {
  for (int style : {0, 8, -1}) {
    SCOPED_TRACE(style);
    DeviceTexturePtr picture = Surface(20, 10, Grey(77, 0x12));
    DeviceTexturePtr mask = Surface(20, 10, 0xFFFFFFFFu);
    HiResRenderTarget record(20, 10, style);
    ApplyRenderStyleWithMask(record, *picture, mask.get());
    for (uint32_t pixel : Pixels(*picture)) ASSERT_EQ(pixel, Grey(77, 0x12));
    ApplyRenderStyle(record, RenderStyleScene(), *picture);
    for (uint32_t pixel : Pixels(*picture)) ASSERT_EQ(pixel, Grey(77, 0x12));
  }
}

TEST(RenderStyleTest, MaskOfAnotherSizeIsNotUsed) {
  DeviceTexturePtr picture = Surface(20, 10, Grey(100));
  DeviceTexturePtr mask = Surface(10, 10, 0xFFFFFFFFu);
  HiResRenderTarget record(20, 10, 2);
  ApplyRenderStyleWithMask(record, *picture, mask.get());
  for (uint32_t pixel : Pixels(*picture)) ASSERT_EQ(pixel, Grey(100));
}

TEST(RenderStyleTest, WorkSurfaceSideFollowsTheLongerSide) {
  struct Case {
    int width, height, side;
  };
  const Case cases[] = {{100, 50, 32},  {128, 20, 32},   {132, 20, 64},   {20, 260, 128},
                        {1024, 768, 256}, {1028, 768, 512}, {4000, 3000, 512}, {8000, 100, 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    HiResRenderTarget record(c.width, c.height, 3);
    EXPECT_EQ(record.workSide, c.side);
    ASSERT_TRUE(record.workSurface);
    EXPECT_EQ(record.workSurface->Width(0), c.side);
    record.ReleaseSurface();
    EXPECT_FALSE(record.workSurface);
  }
}

// ---- The papers of the styles, through the texture services.

// Every texture asked for is one flat paper made in memory; the names asked
// for are kept.
class FlatPaperServices : public DefaultRenderServices {
 public:
  FlatPaperServices() : paper_(QStringLiteral("paper")) {}
  // After the frame time is set: an attached picture counts as loaded only
  // at a frame time after 0.
  void Attach(uint32_t texel) { paper_.AttachD3DTexture(Surface(64, 64, texel)); }
  Texture* GetTexture(const QString& key, bool, bool, bool) override {
    asked.push_back(key);
    return &paper_;
  }
  std::vector<QString> asked;

 private:
  Texture paper_;
};

class RenderStylePaperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResMgr::SetCurrentFrameTime(1000);
    // Paper of 255 (the overlay's light end).
    services_.Attach(0xFFFFFFFFu);
    previous_ = SetRenderServices(&services_);
  }
  void TearDown() override { SetRenderServices(previous_); }

  FlatPaperServices services_;
  RenderServices* previous_ = nullptr;
};

TEST_F(RenderStylePaperTest, EachPaintedStyleLaysItsPaper) {
  struct Case {
    int style;
    const char* paper;
    float strength;
  };
  const Case cases[] = {
      {5, "data\\effect\\rendereffect_pencil.jpg", 0.7f},
      {6, "data\\effect\\rendereffect_painting.jpg", 0.5f},
      {7, "data\\effect\\rendereffect_watercolor.jpg", 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    float strength = 0.0f;
    EXPECT_EQ(PaperTextureOf(c.style, &strength), QString::fromLatin1(c.paper));
    EXPECT_FLOAT_EQ(strength, c.strength);
    services_.asked.clear();
    // A flat picture away from the sky: graded first, then papered.
    DeviceTexturePtr picture = Surface(30, 20, Grey(60));
    DeviceTexturePtr mask = Surface(30, 20, 0xFF404040u);
    HiResRenderTarget record(30, 20, c.style);
    ApplyRenderStyleWithMask(record, *picture, mask.get());
    ASSERT_EQ(services_.asked.size(), 1u);
    EXPECT_EQ(services_.asked[0], QString::fromLatin1(c.paper));
    // The grade (to g), then the white paper lightens towards 2g.
    float in[3] = {60, 60, 60}, out[3];
    record.colorMatrix.Apply(in, out);
    const int grade = static_cast<int>(out[0]);
    EXPECT_EQ(Get(*picture, 15, 10), Grey(OverlayChannel(grade, 255, c.strength)));
  }
  for (int style : {0, 1, 4, 8}) {
    float strength = 1.0f;
    EXPECT_TRUE(PaperTextureOf(style, &strength).isEmpty());
    EXPECT_EQ(strength, 0.0f);
  }
}

TEST_F(RenderStylePaperTest, TinyWatercolourIsPaperedButNotSmoothed) {
  // 5 x 5 with a speck in the middle: too small for the median, so the
  // speck stays (papered like the rest).
  DeviceTexturePtr picture = Surface(5, 5, Grey(60));
  At(*picture, 2, 2) = Grey(200);
  HiResRenderTarget record(5, 5, 7);
  ApplyPaperTexture(record, *picture);
  EXPECT_EQ(Get(*picture, 2, 2), Grey(OverlayChannel(200, 255, 0.5f)));
  EXPECT_EQ(Get(*picture, 0, 0), Grey(OverlayChannel(60, 255, 0.5f)));
  // At 6 x 6 the speck is smoothed away first.
  DeviceTexturePtr larger = Surface(6, 6, Grey(60));
  At(*larger, 2, 2) = Grey(200);
  HiResRenderTarget largerRecord(6, 6, 7);
  ApplyPaperTexture(largerRecord, *larger);
  EXPECT_EQ(Get(*larger, 2, 2), Grey(OverlayChannel(60, 255, 0.5f)));
}

TEST_F(RenderStylePaperTest, StylesWithoutPaperAskForNone) {
  for (int style : {0, 1, 2, 3, 4}) {
    DeviceTexturePtr picture = Surface(8, 8, Grey(60));
    HiResRenderTarget record(8, 8, style);
    ApplyPaperTexture(record, *picture);
    EXPECT_EQ(Get(*picture, 4, 4), Grey(60));
  }
  EXPECT_TRUE(services_.asked.empty());
}

}  // namespace
