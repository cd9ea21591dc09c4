// The colour matrix: composition order, saturation and the hue rotation
// that keeps luminance.
#include "util/colormatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Holds floats, so results below 0 or above 255 stay visible to the checks.
struct Rgb {
  float c[3];
};

Rgb Apply(const ColorMatrix& m, float r, float g, float b) {
  const float in[3] = {r, g, b};
  Rgb out{};
  m.Apply(in, out.c);
  return out;
}

// The weights add up to 1, so a grey has its own value as luminance.
float Luminance(const Rgb& v) { return 0.3f * v.c[0] + 0.59f * v.c[1] + 0.11f * v.c[2]; }

TEST(ColorMatrixTest, ChangesComposeInTheOrderGiven) {
  // Scale then offset: 2v + 10; offset then scale: 2(v + 10).
  ColorMatrix scaleFirst;
  scaleFirst.Scale(2, 2, 2);
  scaleFirst.AddOffset(10, 10, 10);
  // 5 becomes 10, then 20.
  EXPECT_FLOAT_EQ(Apply(scaleFirst, 5, 5, 5).c[0], 20.0f);

  ColorMatrix offsetFirst;
  offsetFirst.AddOffset(10, 10, 10);
  ColorMatrix doubling;
  doubling.Scale(2, 2, 2);
  // Multiply puts the argument's change after those already held: 5 becomes 15, then 30.
  offsetFirst.Multiply(doubling);
  EXPECT_FLOAT_EQ(Apply(offsetFirst, 5, 5, 5).c[0], 30.0f);

  // A channel swap after a red boost: the boosted red comes out as green.
  ColorMatrix boost;
  boost.Scale(3, 1, 1);
  ColorMatrix swap;
  swap.m[0][0] = 0;
  swap.m[0][1] = 1;
  swap.m[1][1] = 0;
  swap.m[1][0] = 1;
  boost.Multiply(swap);
  // The boost turns 10, 20, 30 into 30, 20, 30 and the swap makes that 20, 30, 30. Swapping first
  // would give 60, 10, 30.
  const Rgb out = Apply(boost, 10, 20, 30);
  EXPECT_FLOAT_EQ(out.c[0], 20.0f);
  EXPECT_FLOAT_EQ(out.c[1], 30.0f);
  EXPECT_FLOAT_EQ(out.c[2], 30.0f);
}

TEST(ColorMatrixTest, SaturationRunsFromGreyToUnchanged) {
  ColorMatrix grey;
  grey.SetSaturation(0.0f);
  const Rgb g = Apply(grey, 200, 100, 50);
  // 60 + 59 + 5.5 gives 124.5 in every channel.
  for (float v : g.c) EXPECT_NEAR(v, 0.3f * 200 + 0.59f * 100 + 0.11f * 50, 1e-3f);

  ColorMatrix same;
  same.SetSaturation(1.0f);
  EXPECT_TRUE(same.IsIdentity());

  // Above 1 the colour moves away from its grey, keeping its luminance.
  ColorMatrix strong;
  strong.SetSaturation(2.0f);
  const Rgb s = Apply(strong, 200, 100, 50);
  // Each distance from the grey 124.5 doubles: red goes to 275.5, green to 75.5 and blue to -24.5.
  // Clamping to 0..255 would break the luminance check below.
  EXPECT_GT(s.c[0], 200.0f);
  EXPECT_LT(s.c[2], 50.0f);
  EXPECT_NEAR(Luminance(s), 0.3f * 200 + 0.59f * 100 + 0.11f * 50, 1e-3f);
}

TEST(ColorMatrixTest, HueRotationKeepsGreysAndLuminance) {
  ColorMatrix none;
  none.RotateHue(0.0f);
  ColorMatrix full;
  full.RotateHue(static_cast<float>(2 * M_PI));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(none.m[i][j], i == j ? 1.0f : 0.0f, 1e-7f);
      // The tolerance is wider here because a float holds 2 pi only approximately, so its sine is
      // not exactly zero.
      EXPECT_NEAR(full.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
    }

  const std::vector<float> angles = {0.5f, 1.0f, 2.0f, 3.14159265f, -1.3f};
  for (float angle : angles) {
    SCOPED_TRACE(angle);
    ColorMatrix m;
    m.RotateHue(angle);
    const Rgb grey = Apply(m, 100, 100, 100);
    for (float v : grey.c) EXPECT_NEAR(v, 100.0f, 1e-3f);
    const Rgb red = Apply(m, 255, 0, 0);
    EXPECT_NEAR(Luminance(red), 0.3f * 255, 1e-3f);
    // A rotation that did nothing would pass both checks above, so red must also have moved.
    EXPECT_GT(std::abs(red.c[0] - 255.0f) + std::abs(red.c[1]) + std::abs(red.c[2]), 1.0f);
  }
  // Turning forth and back is no change.
  ColorMatrix there;
  there.RotateHue(1.1f);
  ColorMatrix back;
  back.RotateHue(-1.1f);
  // Both matrices are applied as one product, so this also tests Multiply on full matrices.
  there.Multiply(back);
  const Rgb v = Apply(there, 30, 140, 220);
  EXPECT_NEAR(v.c[0], 30.0f, 1e-3f);
  EXPECT_NEAR(v.c[1], 140.0f, 1e-3f);
  EXPECT_NEAR(v.c[2], 220.0f, 1e-3f);
}

}  // namespace
