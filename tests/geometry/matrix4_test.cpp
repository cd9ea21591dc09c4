// The transform matrix: identity, left-handed rotations and products.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

namespace {

void ExpectPointNear(const Point3& p, float x, float y, float z) {
  EXPECT_NEAR(p.x, x, 1e-6f);
  EXPECT_NEAR(p.y, y, 1e-6f);
  EXPECT_NEAR(p.z, z, 1e-6f);
}

TEST(Matrix4Test, IdentityConstantAndSetIdentity) {
  Matrix4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  m.SetIdentity();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    EXPECT_EQ(kIdentityMatrix.m[i], m.m[i]) << i;
  }
}

TEST(Matrix4Test, RotationsTurnAxesAsLeftHandedRowVectorMaths) {
  struct Case {
    const char* name;
    void (Matrix4::*rotate)(float);
    Point3 in;
    Point3 out;
  };
  const Case cases[] = {
      {"Y", &Matrix4::RotateY, {1, 0, 0}, {0, 0, -1}},  // +x towards -z
      {"Y", &Matrix4::RotateY, {0, 0, 1}, {1, 0, 0}},
      {"X", &Matrix4::RotateX, {0, 1, 0}, {0, 0, 1}},
      {"X", &Matrix4::RotateX, {0, 0, 1}, {0, -1, 0}},
      {"Z", &Matrix4::RotateZ, {1, 0, 0}, {0, 1, 0}},
      {"Z", &Matrix4::RotateZ, {0, 1, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix4 m;
    m.SetIdentity();
    (m.*c.rotate)(kHalfPi);
    ExpectPointNear(Point3::Transform(c.in, m), c.out.x, c.out.y, c.out.z);
  }
}

TEST(Matrix4Test, RotationYElements) {
  const float a = 0.3f;
  Matrix4 r = Matrix4::RotationY(a);
  const float c = std::cos(a);
  const float s = std::sin(a);
  const float expected[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(r.m[i], expected[i]) << i;
}

TEST(Matrix4Test, AddedRotationActsAfterTheHeldTransform) {
  // A translation followed by a turn about y moves the placed point about
  // the world origin.
  Matrix4 m;
  m.SetIdentity();
  m(3, 0) = 10.0f;
  m.RotateY(kHalfPi);
  ExpectPointNear(Point3::Transform(Point3(0, 0, 0), m), 0, 0, -10);
}

TEST(Matrix4Test, ProductAppliesLeftThenRight) {
  Matrix4 a = Matrix4::RotationX(0.4f);
  a(3, 1) = 2.0f;
  Matrix4 b = Matrix4::RotationZ(-1.1f);
  b(3, 2) = -3.0f;
  const Point3 p(1.5f, -2.0f, 0.25f);
  Point3 once = Point3::Transform(p, a * b);
  Point3 twice = Point3::Transform(Point3::Transform(p, a), b);
  ExpectPointNear(once, twice.x, twice.y, twice.z);

  Matrix4 same = kIdentityMatrix * a;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(same.m[i], a.m[i]) << i;
}

}  // namespace
