// Point arithmetic, normalising and the transform by a matrix.
#include <gtest/gtest.h>

#include "geometry/matrix4.h"
#include "geometry/point.h"

namespace {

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
  EXPECT_EQ(p.z, 0.00001f);
  Point3 zero;
  EXPECT_EQ(zero.Normalize(), 0.0f);
  EXPECT_EQ(zero.x, 0.0f);
}

TEST(PointTest, Arithmetic) {
  Point3 a(1, 2, 3);
  Point3 b(4, -5, 6);
  Point3 sum = a + b;
  Point3 diff = a - b;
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
  Point3 p = Point3::Transform(Point3(1, 2, 3), m);
  EXPECT_EQ(p.x, 1 * 0 + 2 * -1 + 3 * 0 + 10.0f);
  EXPECT_EQ(p.y, 1 * 1 + 2 * 0 + 3 * 0 + 20.0f);
  EXPECT_EQ(p.z, 3 * 2 + 30.0f);
}

}  // namespace
