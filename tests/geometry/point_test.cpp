// Point arithmetic, normalising, the transform by a matrix and planes.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/plane.h"
#include "geometry/point.h"

namespace {

// The vector (3, 0, 4) has length sqrt(9 + 0 + 16) = 5. Normalize must return that 5 while it
// changes p in place to 3/5, 0 and 4/5.
TEST(PointTest, NormalizeReturnsTheOldLength) {
  Point3 p(3, 0, 4);
  EXPECT_FLOAT_EQ(p.Normalize(), 5.0f);
  EXPECT_FLOAT_EQ(p.x, 0.6f);
  EXPECT_FLOAT_EQ(p.y, 0.0f);
  EXPECT_FLOAT_EQ(p.z, 0.8f);
}

TEST(PointTest, NormalizeLeavesNearZeroVectors) {
  Point3 p(0, 0, 0.00001f);
  EXPECT_FLOAT_EQ(p.Normalize(), 0.00001f);
  // Compared exactly, not within float rounding, because a vector this short must keep its
  // components. A division by the length would have made z equal to 1.
  EXPECT_EQ(p.z, 0.00001f);
  Point3 zero;
  // Dividing a zero vector by its length would give 0/0, which is NaN and compares unequal to 0,
  // so these two checks also catch a missing guard.
  EXPECT_EQ(zero.Normalize(), 0.0f);
  EXPECT_EQ(zero.x, 0.0f);
}

TEST(PointTest, Arithmetic) {
  Point3 a(1, 2, 3);
  Point3 b(4, -5, 6);
  Point3 sum = a + b;
  Point3 diff = a - b;
  // The operands are small whole numbers, which floats add, subtract and double without rounding,
  // so the checks on these results can be exact. Length goes through a square root and gets the
  // looser comparison.
  Point3 scaled = 2.0f * a;
  EXPECT_EQ(sum.x, 5.0f);
  EXPECT_EQ(sum.y, -3.0f);
  EXPECT_EQ(sum.z, 9.0f);
  EXPECT_EQ(diff.x, -3.0f);
  EXPECT_EQ(diff.y, 7.0f);
  EXPECT_EQ(diff.z, -3.0f);
  EXPECT_EQ(scaled.z, 6.0f);
  EXPECT_FLOAT_EQ(Point3(2, 3, 6).Length(), 7.0f);
}

TEST(PointTest, TransformUsesRowVectorsWithoutDividingByW) {
  // Rows: images of x, y, z; translation in the fourth row; a fourth column
  // that would change w.
  Matrix4 m(0, 1, 0, 5,    //
            -1, 0, 0, 5,   //
            0, 0, 2, 5,    //
            10, 20, 30, 7);
  // With the point as a row vector the result is (8, 21, 36), for example x = 1*0 + 2*-1 + 3*0 +
  // 10. Taken as a column vector, x would be 0 + 2 + 0 + 5 = 7. The fourth column gives w = 5 + 10
  // + 15 + 7 = 37, so a division by w would show in all three results.
  Point3 p = Point3::Transform(Point3(1, 2, 3), m);
  EXPECT_EQ(p.x, 1 * 0 + 2 * -1 + 3 * 0 + 10.0f);
  EXPECT_EQ(p.y, 1 * 1 + 2 * 0 + 3 * 0 + 20.0f);
  EXPECT_EQ(p.z, 3 * 2 + 30.0f);
}

TEST(PointTest, NamedOperations) {
  const Point3 a(1, 2, 3);
  const Point3 b(4, -5, 6);
  EXPECT_EQ(a.Add(b), Point3(5, -3, 9));
  EXPECT_EQ(a.Subtract(b), Point3(-3, 7, -3));
  EXPECT_EQ(a.Scaled(-2), Point3(-2, -4, -6));
  EXPECT_EQ(a.MultiplyComponents(b), Point3(4, -10, 18));
  // Each component is divided by its own counterpart: 4/2, -5/-5 and 6/4.
  EXPECT_EQ(b.ComponentDivide(Point3(2, -5, 4)), Point3(2, 1, 1.5f));
  EXPECT_EQ(a.Negate(), Point3(-1, -2, -3));
  EXPECT_EQ(a.DistanceSquared(b), 9.0f + 49.0f + 9.0f);
  // The offset is (2, 3, 6), so the distance is sqrt(4 + 9 + 36) = 7. The static and the member
  // form must agree.
  EXPECT_FLOAT_EQ(Point3::Distance(Point3(1, 1, 1), Point3(3, 4, 7)), 7.0f);
  EXPECT_FLOAT_EQ(Point3(1, 1, 1).Distance(Point3(3, 4, 7)), 7.0f);
}

TEST(PointTest, IsNearIsStrictOnEachAxis) {
  const Point3 p(1, 1, 1);
  EXPECT_TRUE(p.IsNear(Point3(1.05f, 0.95f, 1.0f), 0.1f));
  // Both 1.5 and 0.5 are exact in binary, so the difference is exactly 0.5 and only a strict
  // comparison rejects it.
  EXPECT_FALSE(p.IsNear(Point3(1.0f, 1.0f, 1.5f), 0.5f));  // exactly the tolerance
  EXPECT_FALSE(p.IsNear(Point3(1.0f, 2.0f, 1.0f), 0.5f));
}

TEST(PointTest, CrossAndQuarterTurn) {
  struct Case {
    Point3 a, b, cross;
  };
  // The first three rows fix the handedness: x cross y is z, and so on around the axes. The fourth
  // is (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4), and the last shows that parallel vectors give zero.
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
      {{2, 0, 0}, {4, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Point3 out;
    c.a.Cross(c.b, out);
    EXPECT_EQ(out, c.cross);
    EXPECT_EQ(c.a.Cross(c.b), c.cross);
  }
  // The output may be one of the operands.
  Point3 a(1, 2, 3);
  // Cross must read its operands before it writes. If x = -3 were stored first, y would come out
  // as 3*4 - (-3)*6 = 30 instead of 6.
  a.Cross(Point3(4, 5, 6), a);
  EXPECT_EQ(a, Point3(-3, 6, -3));

  Point3 turned;
  // The turn maps (x, y, z) to (-z, y, x), so the height 7 is carried over unchanged.
  Point3(1, 7, 0).PerpendicularXZ(turned);
  EXPECT_EQ(turned, Point3(0, 7, 1));
  Point3(0, 0, 1).PerpendicularXZ(turned);
  EXPECT_EQ(turned, Point3(-1, 0, 0));
}

TEST(PointTest, Point2Operations) {
  const Point2 a(3, 4);
  EXPECT_EQ(a.Subtract(Point2(1, 1)), Point2(2, 3));
  EXPECT_EQ(a.Add(Point2(1, 1)), Point2(4, 5));
  EXPECT_EQ(a.Scaled(0.5f), Point2(1.5f, 2));
  EXPECT_EQ(a.Perpendicular(), Point2(-4, 3));
  EXPECT_FLOAT_EQ(Point2::Distance(Point2(0, 0), a), 5.0f);
  EXPECT_EQ(Point2::DistanceSquared(Point2(1, 1), a), 13.0f);

  Point2 n = a;
  EXPECT_FLOAT_EQ(n.Normalize(), 5.0f);
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_FLOAT_EQ(n.y, 0.8f);
  Point2 tiny(0.000005f, 0);
  EXPECT_FLOAT_EQ(tiny.Normalize(), 0.000005f);
  EXPECT_EQ(tiny.x, 0.000005f);
}

TEST(PointTest, RotatedTurnsCounterClockwise) {
  // Half of pi rounded to float, so the cosine is not exactly zero and the turned points are
  // compared within 1e-6.
  const float quarter = 1.5707964f;
  struct Case {
    Point2 in;
    float angle;
    Point2 out;
  };
  const Case cases[] = {
      {{1, 0}, quarter, {0, 1}},
      {{0, 1}, quarter, {-1, 0}},
      {{2, 3}, -quarter, {3, -2}},
      {{2, 3}, 2 * quarter, {-2, -3}},
      {{2, 3}, 0.0f, {2, 3}},
  };
  std::vector<Point2> points;
  for (const Case& c : cases) points.push_back(c.in);
  for (size_t i = 0; i < points.size(); ++i) {
    const Case& c = cases[i];
    Point2 r = c.in.Rotated(c.angle);
    EXPECT_NEAR(r.x, c.out.x, 1e-6f) << i;
    EXPECT_NEAR(r.y, c.out.y, 1e-6f) << i;
    // The array form gives the same floats as the single turn.
    Point2 one = c.in;
    RotatePoints2(&one, 1, c.angle);
    EXPECT_EQ(one, r) << i;
  }
  // All points of an array turn by the same angle.
  Point2 pair[2] = {{1, 0}, {0, 2}};
  RotatePoints2(pair, 2, quarter);
  EXPECT_NEAR(pair[0].y, 1.0f, 1e-6f);
  EXPECT_NEAR(pair[1].x, -2.0f, 1e-6f);
  RotatePoints2(nullptr, 0, quarter);  // nothing to turn
}

TEST(PointTest, Point3dOperations) {
  const Point3d a(1, 2, 3);
  const Point3d b(4, 5, 6);
  EXPECT_EQ(a.Add(b), Point3d(5, 7, 9));
  EXPECT_EQ(a.Subtract(b), Point3d(-3, -3, -3));
  EXPECT_EQ(a.Scaled(2), Point3d(2, 4, 6));
  EXPECT_EQ(b.Divided(2), Point3d(2, 2.5, 3));
  EXPECT_EQ(a.Negated(), Point3d(-1, -2, -3));
  EXPECT_EQ(a.Cross(b), Point3d(-3, 6, -3));
  EXPECT_EQ(Point3d(1, 7, 0).PerpendicularXZ(), Point3d(0, 7, 1));
  Point3d n(0, 3, 4);
  EXPECT_DOUBLE_EQ(n.Normalize(), 5.0);
  EXPECT_DOUBLE_EQ(n.z, 0.8);
  Point3d tiny(0, 0, 0.00001);
  EXPECT_DOUBLE_EQ(tiny.Normalize(), 0.00001);
  EXPECT_EQ(tiny.z, 0.00001);
  EXPECT_EQ(Point3d(Point3(1.5f, 2, 3)).ToPoint3(), Point3(1.5f, 2, 3));
}

TEST(PointTest, ScreenPointDistanceSquared) {
  EXPECT_EQ(PointDistanceSquared({1, 2}, {4, 6}), 25);
  EXPECT_EQ(PointDistanceSquared({-3, 0}, {0, -4}), 25);
  EXPECT_EQ(PointDistanceSquared({7, 7}, {7, 7}), 0);
  // Far-apart points saturate instead of overflowing.
  const int32_t big = std::numeric_limits<int32_t>::max();
  // The x difference is 4294967294, too large for 32 bits, and its square of about 1.8e19 is too
  // large even for a signed 64-bit integer.
  EXPECT_EQ(PointDistanceSquared({-big, 0}, {big, 0}), std::numeric_limits<int>::max());
}

TEST(PointTest, PlaneSignedDistance) {
  const Plane ground(0, 1, 0, -2);  // y = 2, normal up
  EXPECT_EQ(ground.SignedDistance(Point3(5, 7, -1)), 5.0f);
  EXPECT_EQ(ground.SignedDistance(Point3(0, 2, 0)), 0.0f);
  EXPECT_EQ(ground.SignedDistance(Point3(0, -1, 0)), -3.0f);
  // This normal is not of unit length, and the expected value is the plain sum 1 + 2 + 3 + 4 = 10,
  // without division by sqrt(14).
  const Plane tilted(1, 2, 3, 4);
  EXPECT_EQ(tilted.SignedDistance(Point3(1, 1, 1)), 10.0f);
}

}  // namespace
