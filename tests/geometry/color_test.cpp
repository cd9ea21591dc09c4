// Colour conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/color.h"
#include "geometry/point.h"

namespace {

TEST(ColorTest, ColorToArgb) {
  struct Case {
    Color4 color;
    uint32_t argb;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {{1, 0.5f, 0, 1}, 0xFFFF7F00u},  // 127.5 truncates to 127
      {{0, 0, 0, 0}, 0x00000000u},
      {{0.999f, 0.004f, 0.0039f, 0.5f}, 0x7FFE0100u},
      {{2.0f, 1.0f, 0.0f, 0.0f}, 0x00FFFF00u},  // at or above 255 caps at 255
      {{-0.5f, 0, 0, 1}, 0xFFFF0000u},          // a negative byte reads as large: 255
      {{-0.001f, 0, 0, 1}, 0xFF000000u},        // truncates to 0, not negative
      {{nan, 0, 0, 0}, 0x00FF0000u},
      {{1e30f, -1e30f, 0, 0}, 0x00FFFF00u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorToArgb(c.color), c.argb)
        << std::hex << c.color.r << " " << c.color.g << " " << c.color.b << " " << c.color.a;
  }
}

TEST(ColorTest, ArgbToColorTakesEachByteInItsChannel) {
  // The channels must not be swapped (alpha is the top byte) and every byte
  // value comes back through ColorToArgb.
  for (const uint32_t argb : {0xFF000000u, 0x80FF0000u, 0x0000FF00u, 0x000000FFu, 0x12345678u}) {
    EXPECT_EQ(ColorToArgb(ArgbToColor(argb)), argb) << std::hex << argb;
  }
  const Color4 c = ArgbToColor(0x80FF0000u);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 0.0f);
  EXPECT_NEAR(c.a, 128.0f / 255.0f, 1e-6f);
}

TEST(ColorTest, ClampKeepsChannelsInRange) {
  Color4 c(1.5f, -0.25f, 0.5f, 1.0f);
  c.Clamp();
  EXPECT_EQ(c, Color4(1.0f, 0.0f, 0.5f, 1.0f));
}

TEST(ColorTest, Luminance) {
  EXPECT_FLOAT_EQ(Luminance(Point3(1, 1, 1)), 1.0f);
  EXPECT_FLOAT_EQ(Luminance(Point3(1, 0, 0)), 0.3f);
  EXPECT_FLOAT_EQ(Luminance(Point3(0, 1, 0)), 0.59f);
  EXPECT_FLOAT_EQ(Luminance(Point3(0, 0, 1)), 0.11f);
}

}  // namespace
