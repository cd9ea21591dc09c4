// Angle wrapping by float steps and plan headings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/angles.h"
#include "geometry/point.h"

namespace {

struct WrapCase {
  const char* name;
  float (*wrap)(float);
  float in;
  float out;
};

TEST(AnglesTest, WrapFunctions) {
  const WrapCase cases[] = {
      // The ends of each range.
      {"WrapAngle", WrapAngle, kPi, -kPi},
      {"WrapAngle", WrapAngle, -kPi, -kPi},
      {"WrapAngle", WrapAngle, 0.0f, 0.0f},
      {"WrapAngle", WrapAngle, 10.0f, 10.0f - kTwoPi - kTwoPi},
      {"WrapAngle", WrapAngle, 4.0f, 4.0f - kTwoPi},
      {"WrapAngle", WrapAngle, -4.0f, -4.0f + kTwoPi},
      {"WrapAngle2Pi", WrapAngle2Pi, kTwoPi, kTwoPi},
      {"WrapAngle2Pi", WrapAngle2Pi, 0.0f, 0.0f},
      {"WrapAngle2Pi", WrapAngle2Pi, -0.5f, -0.5f + kTwoPi},
      {"WrapAngle2Pi", WrapAngle2Pi, 7.0f, 7.0f - kTwoPi},
      {"WrapAngle2Pi", WrapAngle2Pi, -kTwoPi, 0.0f},
      {"WrapDegrees", WrapDegrees, 180.0f, -180.0f},
      {"WrapDegrees", WrapDegrees, -180.0f, -180.0f},
      {"WrapDegrees", WrapDegrees, 540.0f, -180.0f},
      {"WrapDegrees", WrapDegrees, 179.5f, 179.5f},
      {"WrapDegrees", WrapDegrees, -190.0f, 170.0f},
      {"WrapDegrees360", WrapDegrees360, 360.0f, 0.0f},
      {"WrapDegrees360", WrapDegrees360, -360.0f, 0.0f},
      {"WrapDegrees360", WrapDegrees360, 725.0f, 5.0f},
      {"WrapDegrees360", WrapDegrees360, -30.0f, 330.0f},
      {"WrapDegrees360", WrapDegrees360, 359.5f, 359.5f},
  };
  for (const WrapCase& c : cases) {
    EXPECT_EQ(c.wrap(c.in), c.out) << c.name << "(" << c.in << ")";
  }
}

TEST(AnglesTest, WrapStepsInFloat) {
  // Three half turns less a whole turn is a hair below pi in float, so it
  // stays.
  EXPECT_EQ(WrapAngle(3 * kPi), 3 * kPi - kTwoPi);
  EXPECT_LT(WrapAngle(3 * kPi), kPi);
  // A tiny negative angle plus a whole turn rounds to exactly 360 in float,
  // which the second loop then takes back to 0.
  EXPECT_EQ(WrapDegrees360(-1e-6f), 0.0f);
  // And to exactly 2pi, which WrapAngle2Pi keeps.
  EXPECT_EQ(WrapAngle2Pi(-1e-8f), kTwoPi);
}

TEST(AnglesTest, FarAndNonFiniteValuesStayInRange) {
  const float inf = std::numeric_limits<float>::infinity();
  for (float v : {1e30f, -1e30f, 3e8f, -123456789.0f}) {
    float a = WrapAngle(v);
    EXPECT_TRUE(a >= -kPi && a < kPi) << v;
    float b = WrapAngle2Pi(v);
    EXPECT_TRUE(b >= 0.0f && b <= kTwoPi) << v;
    float c = WrapDegrees(v);
    EXPECT_TRUE(c >= -180.0f && c < 180.0f) << v;
    float d = WrapDegrees360(v);
    EXPECT_TRUE(d >= 0.0f && d < 360.0f) << v;
  }
  for (float v : {inf, -inf, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(WrapAngle(v), 0.0f);
    EXPECT_EQ(WrapAngle2Pi(v), 0.0f);
    EXPECT_EQ(WrapDegrees(v), 0.0f);
    EXPECT_EQ(WrapDegrees360(v), 0.0f);
  }
  // A far value keeps its direction.
  EXPECT_NEAR(WrapDegrees360(360.0f * 10000.0f + 90.0f), 90.0f, 0.01f);
  EXPECT_NEAR(WrapAngle(kTwoPi * 5000.0f + 1.0f), 1.0f, 0.01f);
}

TEST(AnglesTest, HeadingInGroundPlane) {
  struct Case {
    Point3 v;
    float heading;
  };
  const float quarter = 0.78539819f;
  const Case cases[] = {
      {{1, 0, 0}, 0.0f},
      {{0, 0, 1}, -kHalfPi},  // positive headings turn towards -z
      {{0, 0, -1}, kHalfPi},
      {{-1, 0, 0}, kPi},
      {{1, 0, 1}, -quarter},
      {{3, 7, -3}, quarter},  // the height does not count
      {{0, 5, 0}, 0.0f},      // no plan length
      {{0.000001f, 0, 0}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v.x << ", " << c.v.y << ", " << c.v.z);
    EXPECT_NEAR(AngleInGroundPlane(c.v), c.heading, 1e-6f);
    EXPECT_NEAR(AngleInGroundPlanePlus90(c.v), c.heading + kHalfPi, 1e-6f);
  }
  // +z is exactly 0 after the quarter turn: north of a plan.
  EXPECT_EQ(AngleInGroundPlanePlus90(Point3(0, 0, 1)), 0.0f);
}

}  // namespace
