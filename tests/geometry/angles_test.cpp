// Angle wrapping by float steps, headings and the scalar helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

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

TEST(AnglesTest, AngleDifferenceTakesTheShortWay) {
  struct Case {
    float a, b, difference;
  };
  const Case cases[] = {
      {3.0f, -3.0f, kTwoPi - 6.0f},  // across +-pi: about +0.283
      {-3.0f, 3.0f, 6.0f - kTwoPi},
      {0.5f, 1.5f, 1.0f},
      {1.5f, 0.5f, -1.0f},
      {0.0f, kTwoPi * 3 + 0.25f, 0.25f},
      {1.0f, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(AngleDifference(c.a, c.b), c.difference, 1e-5f) << c.a << " " << c.b;
  }
  EXPECT_NEAR(AngleDifference(3.0f, -3.0f), 0.283f, 0.001f);
}

TEST(AnglesTest, InterpolateAngleGoesTheShortWayUnwrapped) {
  struct Case {
    float a, b, t, result;
  };
  const Case cases[] = {
      {0.0f, 1.0f, 0.5f, 0.5f},
      {3.0f, -3.0f, 0.5f, 3.0f + (kTwoPi - 6.0f) / 2},  // across pi, beyond it
      {-3.0f, 3.0f, 0.5f, (kTwoPi - 3.0f) - (kTwoPi - 6.0f) / 2},
      {1.0f, 2.0f, 0.0f, 1.0f},
      {1.0f, 2.0f, 1.0f, 2.0f},
      {-0.5f, 0.5f, 1.0f, kTwoPi - 0.5f + 1.0f},  // not wrapped again
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(InterpolateAngle(c.a, c.b, c.t), c.result, 2e-6f) << c.a << " " << c.b << " " << c.t;
  }
}

TEST(AnglesTest, StepTowardsDoesNotPassTheTarget) {
  struct Case {
    float value, target, step, result;
  };
  const Case cases[] = {
      {0.0f, 1.0f, 0.3f, 0.3f},
      {0.9f, 1.0f, 0.3f, 1.0f},
      {0.0f, -1.0f, -2.0f, -1.0f},
      {0.0f, -1.0f, -0.25f, -0.25f},
      {1.0f, 1.0f, 0.5f, 1.0f},
      {2.0f, 0.0f, 0.5f, 0.0f},  // a target behind the step is reached at once
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(StepTowards(c.value, c.target, c.step), c.result)
        << c.value << " " << c.target << " " << c.step;
  }
}

TEST(AnglesTest, LinearFalloff) {
  struct Case {
    float x, start, end, result;
  };
  const Case cases[] = {
      {5, 5, 5, 1.0f}, {6, 5, 5, 0.0f},  {4, 5, 10, 1.0f},
      {10, 5, 10, 0.0f}, {7.5f, 5, 10, 0.5f}, {11, 5, 10, 0.0f},
      // A span below 0.00001 counts as 0.00001.
      {5.00000095367431640625f, 5, 5.0000019073486328125f, 1.0f - 9.5367431640625e-7f / 0.00001f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(LinearFalloff(c.x, c.start, c.end), c.result, 1e-5f)
        << c.x << " " << c.start << " " << c.end;
  }
  EXPECT_EQ(LinearFalloff(7.5f, 5, 10), 0.5f);
}

TEST(AnglesTest, ClampScale) {
  struct Case {
    Point3 v;
    float minimum, maximum;
    Point3 out;
  };
  const Case cases[] = {
      {{1, 2, 3}, 0.5f, 10, {1, 2, 3}},
      {{1, 2, 20}, 0.5f, 10, {0.5f, 1, 10}},     // shrunk alike to the maximum
      {{0.1f, 2, 3}, 0.5f, 10, {0.5f, 2, 3}},    // a small component raised
      {{0, -1, 2}, 0, 10, {0.00001f, 0.00001f, 2}},  // never below 0.00001
      {{40, 4, 0.2f}, 1, 10, {10, 1, 1}},
  };
  for (const Case& c : cases) {
    Point3 out;
    ClampScale(out, c.v, c.minimum, c.maximum);
    EXPECT_FLOAT_EQ(out.x, c.out.x);
    EXPECT_FLOAT_EQ(out.y, c.out.y);
    EXPECT_FLOAT_EQ(out.z, c.out.z);
  }
}

TEST(AnglesTest, IsNearIsStrict) {
  EXPECT_TRUE(IsNear(1.0f, 1.2f, 0.25f));
  EXPECT_FALSE(IsNear(1.0f, 1.5f, 0.5f));
  EXPECT_FALSE(IsNear(-1.0f, 1.0f, 1.5f));
}

TEST(AnglesTest, ElevationAndDirectionAngles) {
  const float quarter = 0.78539819f;
  struct Case {
    Point3 v;
    float elevation;
  };
  const Case cases[] = {
      {{0, 1, 0}, -kHalfPi},  // up is negative
      {{0, -3, 0}, kHalfPi},
      {{1, 0, 0}, 0.0f},
      {{1, 1, 0}, -quarter},
      {{0, -2, 2}, quarter},
      {{0, 0, 0}, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ElevationAngle(c.v), c.elevation, 1e-6f) << c.v.x << " " << c.v.y << " " << c.v.z;
  }

  struct DirectionCase {
    Point3 v;
    Point2 out;
  };
  const DirectionCase directions[] = {
      // Level: (e + pi, h + pi) with e = pi/2 and h = heading + pi/2.
      {{1, 0, 0}, {kHalfPi + kPi, kHalfPi + kPi}},
      {{0, 0, 1}, {kHalfPi + kPi, kPi}},
      // Straight down: (e, 0) with e = pi/2 + pi/2.
      {{0, -1, 0}, {kPi, 0.0f}},
      // Slanted: (-e, h + pi).
      {{0, -0.5f, 0.5f}, {-(quarter + kHalfPi), kPi}},
  };
  for (const DirectionCase& c : directions) {
    Point2 out;
    DirectionAngles(out, c.v);
    EXPECT_NEAR(out.x, c.out.x, 1e-6f) << c.v.x << " " << c.v.y << " " << c.v.z;
    EXPECT_NEAR(out.y, c.out.y, 1e-6f) << c.v.x << " " << c.v.y << " " << c.v.z;
  }
  // The level and straight tests read the y of the vector as given, not
  // normalised: a long, nearly level vector with y = 2 counts as straight.
  Point2 out;
  DirectionAngles(out, Point3(0, 2, 100));
  EXPECT_EQ(out.y, 0.0f);
  EXPECT_NEAR(out.x, ElevationAngle(Point3(0, 2, 100)) + kHalfPi, 1e-6f);
}

TEST(AnglesTest, HeadingOfXAxis) {
  EXPECT_NEAR(HeadingOfXAxis(Point3(1, 0, 0)), 0.0f, 1e-6f);
  EXPECT_NEAR(HeadingOfXAxis(Point3(0, 2, 0)), kHalfPi, 1e-6f);
  EXPECT_NEAR(HeadingOfXAxis(Point3(0, -2, 9)), -kHalfPi, 1e-6f);  // z does not count
  EXPECT_NEAR(HeadingOfXAxis(Point3(-1, 0, 0)), kPi, 1e-6f);
  // Without length in x-y the heading is a number, not a NaN.
  EXPECT_FALSE(std::isnan(HeadingOfXAxis(Point3(0, 0, 1))));
}

TEST(AnglesTest, PickTextureSize) {
  struct Case {
    int required, start, maximum, size;
  };
  const Case cases[] = {
      {300, 64, 1024, 512},  {300, 64, 256, 256},  {10, 2048, 1024, 1024},
      {64, 64, 1024, 64},    {65, 64, 1024, 128},  {0, 32, 1024, 32},
      {1024, 64, 1024, 1024}, {5, 0, 64, 8},       // a start below 1 counts as 1
      {2000000000, 1 << 30, 2147483647, 2147483647},  // no overflow on doubling
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PickTextureSize(c.required, c.start, c.maximum), c.size)
        << c.required << " " << c.start << " " << c.maximum;
  }
}

TEST(AnglesTest, ClampResolution) {
  struct Case {
    int width, height;
    float ratio;
    int newWidth, newHeight;
  };
  const Case cases[] = {
      {800, 0, 4.0f / 3.0f, 800, 600},
      {10, 0, 2.0f, 32, 32},            // width raised; height 16 raised too
      {9000, 0, 1.5f, 8192, 5461},      // 5461.33 rounds down
      {1000, 0, 0.1f, 819, 8192},       // height held at the maximum, width follows it
      {301, 0, 2.0f, 301, 151},         // 150.5 rounds half away from zero
      {640, 480, 0.0f, 640, 480},       // no ratio: the height is only clamped
      {640, 9999, 0.000001f, 640, 8192},
  };
  for (const Case& c : cases) {
    int w = c.width;
    int h = c.height;
    ClampResolution(&w, &h, c.ratio, 32, 8192);
    EXPECT_EQ(w, c.newWidth) << c.width << " " << c.ratio;
    EXPECT_EQ(h, c.newHeight) << c.width << " " << c.ratio;
  }
}

TEST(AnglesTest, ClampResolutionByScale) {
  struct Case {
    int derived, given;
    float ratio;
    int newDerived, newGiven;
  };
  const Case cases[] = {
      {0, 600, 4.0f / 3.0f, 800, 600},
      {0, 10, 0.5f, 32, 32},
      {0, 1000, 10.0f, 8192, 819},  // derived held at the maximum, given follows it
      {0, 151, 0.5f, 76, 151},      // 75.5 rounds half away from zero
      {500, 600, 0.0f, 500, 600},
  };
  for (const Case& c : cases) {
    int d = c.derived;
    int g = c.given;
    ClampResolutionByScale(&d, &g, c.ratio, 32, 8192);
    EXPECT_EQ(d, c.newDerived) << c.given << " " << c.ratio;
    EXPECT_EQ(g, c.newGiven) << c.given << " " << c.ratio;
  }
}

TEST(AnglesTest, LowestSetBitIndex) {
  const std::pair<uint32_t, int> cases[] = {
      {0u, 0}, {1u, 0}, {2u, 1}, {12u, 2}, {0x80000000u, 31}, {0xFFFFFFFFu, 0}};
  for (const auto& [value, index] : cases) EXPECT_EQ(LowestSetBitIndex(value), index) << value;
}

TEST(AnglesTest, FindIntPairIndex) {
  const std::vector<std::pair<int, int>> pairs = {{1, 2}, {3, 4}, {1, 2}, {2, 1}};
  EXPECT_EQ(FindIntPairIndex(pairs, {1, 2}), 0);  // the first equal entry
  EXPECT_EQ(FindIntPairIndex(pairs, {2, 1}), 3);  // order within the pair counts
  EXPECT_EQ(FindIntPairIndex(pairs, {4, 3}), -1);
  EXPECT_EQ(FindIntPairIndex({}, {1, 2}), -1);
}

}  // namespace
