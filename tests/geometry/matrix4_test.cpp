// The transform matrix: setters, products, inverse, decomposition, the
// camera and texture builders and the projections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/angles.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/random.h"
#include "support/fakeapp.h"

namespace {

// The bound is absolute, so it tightens as values grow. Neighbouring floats between 8 and 16 lie
// about 9.5e-7 apart, so a result there may be one step off, while from 16 upwards only an exact
// match passes.
void ExpectPointNear(const Point3& p, float x, float y, float z) {
  EXPECT_NEAR(p.x, x, 1e-6f);
  EXPECT_NEAR(p.y, y, 1e-6f);
  EXPECT_NEAR(p.z, z, 1e-6f);
}

TEST(Matrix4Test, IdentityConstantAndSetIdentity) {
  // Starting from sixteen values that differ from the identity makes SetIdentity prove that it
  // writes the whole matrix.
  Matrix4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  m.SetIdentity();
  for (int i = 0; i < 16; ++i) {
    // Elements are stored row by row, so the diagonal sits at indices 0, 5, 10 and 15, the
    // multiples of 5.
    EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    EXPECT_EQ(kIdentityMatrix.m[i], m.m[i]) << i;
  }
}

TEST(Matrix4Test, RotationsTurnAxesAsLeftHandedRowVectorMaths) {
  struct Case {
    const char* name;
    // A pointer to member lets one table drive the three in-place rotations, which share a
    // signature.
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
    // The cosine of a float quarter turn is not exactly zero, so the turned axes are compared with
    // a tolerance.
    ExpectPointNear(Point3::Transform(c.in, m), c.out.x, c.out.y, c.out.z);
  }
}

TEST(Matrix4Test, RotationYElements) {
  const float a = 0.3f;
  Matrix4 r = Matrix4::RotationY(a);
  const float c = std::cos(a);
  const float s = std::sin(a);
  // Row 0 is the image of +x under a row-vector product: (c, 0, -s) leans towards -z for a
  // positive angle. The comparison below is exact, so RotationY has to give the same float sine
  // and cosine as the standard functions.
  const float expected[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(r.m[i], expected[i]) << i;
}

TEST(Matrix4Test, AddedRotationActsAfterTheHeldTransform) {
  // A translation followed by a turn about y moves the placed point about
  // the world origin.
  Matrix4 m;
  m.SetIdentity();
  // Row 3 holds the translation, so this places the local origin at x = 10. The turn then carries
  // it to (0, 0, -10); had the turn acted first, the origin would have stayed put and ended at
  // (10, 0, 0).
  m(3, 0) = 10.0f;
  m.RotateY(kHalfPi);
  ExpectPointNear(Point3::Transform(Point3(0, 0, 0), m), 0, 0, -10);
}

TEST(Matrix4Test, ProductAppliesLeftThenRight) {
  // Two turns about different axes, with translations along different axes, do not commute.
  // Swapping the factors inside the product would therefore show up in the transformed point.
  Matrix4 a = Matrix4::RotationX(0.4f);
  a(3, 1) = 2.0f;
  Matrix4 b = Matrix4::RotationZ(-1.1f);
  b(3, 2) = -3.0f;
  const Point3 p(1.5f, -2.0f, 0.25f);
  Point3 once = Point3::Transform(p, a * b);
  Point3 twice = Point3::Transform(Point3::Transform(p, a), b);
  ExpectPointNear(once, twice.x, twice.y, twice.z);

  // Multiplying by ones and adding zeros loses no precision, so this product is compared exactly.
  Matrix4 same = kIdentityMatrix * a;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(same.m[i], a.m[i]) << i;
}

// The caller passes the tolerance because rounding error in a product grows with the size of the
// elements multiplied.
void ExpectMatrixNear(const Matrix4& a, const Matrix4& b, float tolerance) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

// Scale, then roll about z, pitch about x, heading about y, then the
// translation: the order in which a placed object is built.
Matrix4 Placement(const Point3& angles, const Point3& scale, const Point3& position) {
  // The scale comes first and so acts along the object's own axes: row r of the result is the
  // rotation's row r times the scale of axis r. Decompose can recover the scales as row lengths
  // only because of this order.
  Matrix4 m = Matrix4::Scaling(scale.x, scale.y, scale.z);
  m.RotateZ(angles.z);
  m.RotateX(angles.x);
  m.RotateY(angles.y);
  // Added last, the translation is neither scaled nor turned, so row 3 equals the position exactly
  // and can be compared without a tolerance.
  m.AddTranslation(position);
  return m;
}

TEST(Matrix4Test, TranslationAndScaleSetters) {
  Matrix4 m = Matrix4::RotationX(0.5f);
  // This copy shows that the translation calls leave elements 0 to 11, the first three rows,
  // alone.
  const Matrix4 rotation = m;
  m.SetTranslationXYZ(1, 2, 3);
  m.AddTranslation(Point3(10, 20, 30));
  m.AddTranslationXYZ(0.5f, 0, 0);
  // The setter replaces and the two adders accumulate: 1 + 10 + 0.5 = 11.5, 2 + 20 = 22 and 3 + 30
  // = 33, which floats hold exactly.
  EXPECT_EQ(m.GetTranslation(), Point3(11.5f, 22, 33));
  m.SetTranslation(Point3(-1, -2, -3));
  EXPECT_EQ(m.GetTranslation(), Point3(-1, -2, -3));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m.m[i], rotation.m[i]) << i;

  Matrix4 d(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  // Only elements 0, 5 and 10 change, and they are assigned, not multiplied: the second call below
  // puts 7 where this one left -1. The distinct numbers elsewhere expose a stray write.
  d.SetScaleDiagonal(-1, -2, -3);
  EXPECT_EQ(d, Matrix4(-1, 2, 3, 4, 5, -2, 7, 8, 9, 10, -3, 12, 13, 14, 15, 16));
  d.SetScaleDiagonalVec(Point3(7, 8, 9));
  EXPECT_EQ(d, Matrix4(7, 2, 3, 4, 5, 8, 7, 8, 9, 10, 9, 12, 13, 14, 15, 16));
}

TEST(Matrix4Test, ScaleActsAfterTheHeldTransform) {
  Matrix4 m = Matrix4::Translation(1, 2, 3);
  // The point (1, 1, 1) first moves to (2, 3, 4) and is then scaled to (4, 9, 16). Scaling before
  // the translation would give (3, 5, 7).
  m.Scale(2, 3, 4);
  EXPECT_EQ(Point3::Transform(Point3(1, 1, 1), m), Point3(4, 9, 16));
  Matrix4 n = Matrix4::Translation(1, 2, 3);
  n.ScaleBy(Point3(2, 3, 4));
  EXPECT_EQ(n, m);
}

TEST(Matrix4Test, TransposeAndTransformPoints) {
  Matrix4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  m.Transpose();
  EXPECT_EQ(m, Matrix4(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));

  // No division by w, even when the fourth column would change it.
  Matrix4 p(2, 0, 0, 1, 0, 2, 0, 1, 0, 0, 2, 1, 1, 1, 1, 5);
  Point3 points[2] = {{1, 2, 3}, {0, 0, 0}};
  // For (1, 2, 3) each coordinate is doubled and row 3 adds 1, giving (3, 5, 7). The fourth column
  // gives w = 1 + 2 + 3 + 5 = 11, which this call ignores, TransformHomogeneous returns and
  // TransformCoord divides by.
  p.TransformPoints(points, 2);
  EXPECT_EQ(points[0], Point3(3, 5, 7));
  EXPECT_EQ(points[1], Point3(1, 1, 1));
  EXPECT_EQ(TransformHomogeneous(Point3(1, 2, 3), p), Point4(3, 5, 7, 11));
  EXPECT_EQ(TransformCoord(Point3(1, 2, 3), p), Point3(3.0f / 11, 5.0f / 11, 7.0f / 11));
  // With w = 0 the translation row contributes nothing, so the result is the plain doubling (2, 4,
  // 6) and w is 1 + 2 + 3 = 6.
  EXPECT_EQ(TransformPoint4(Point4(1, 2, 3, 0), p), Point4(2, 4, 6, 6));
  EXPECT_EQ(TransformNormal(Point3(1, 2, 3), p), Point3(2, 4, 6));
}

TEST(Matrix4Test, InverseUndoesTheTransform) {
  Matrix4 perspective;
  MakePerspectiveMatrix(perspective, 0.8f, 1.5f, 1.0f, 1000.0f);
  Matrix4 view;
  MakeLookAtMatrix(view, Point3(100, 60, -300), Point3(10, 0, 20), Point3(0, 1, 0));
  const Matrix4 cases[] = {
      kIdentityMatrix,
      Matrix4::Translation(5, -6, 7),
      Placement({0.3f, -1.2f, 0.4f}, {2, 0.5f, 3}, {100, -20, 5}),
      Placement({0.1f, 2.0f, -0.7f}, {-1, 1, 1}, {0, 0, 0}),  // mirrored
      perspective,
      view * perspective,
      Matrix4(1, 2, 0, 1, 0, 1, 3, 0, 4, 0, 1, 2, 1, 1, 1, 1),
  };
  // Finds the largest absolute element. The product of this value for a matrix and for its inverse
  // bounds the size of the terms summed below, so the tolerance grows with matrices such as view
  // times perspective.
  auto largest = [](const Matrix4& m) {
    float most = 0.0f;
    for (float e : m.m) most = std::max(most, std::fabs(e));
    return most;
  };
  for (const Matrix4& m : cases) {
    Matrix4 inverse = m;
    inverse.Invert();
    // Float precision relative to the sizes of the elements multiplied.
    const float tolerance = 1e-6f * std::max(1.0f, largest(m) * largest(inverse)) * 4.0f;
    // Both orders are checked because matrix products do not commute; an error in the inverse may
    // be small in one product and larger in the other.
    ExpectMatrixNear(m * inverse, kIdentityMatrix, tolerance);
    ExpectMatrixNear(inverse * m, kIdentityMatrix, tolerance);
    Matrix4 viaFunction;
    float det = 0.0f;
    // A failed inversion would leave nothing worth comparing, so the test stops here. The equality
    // below then requires the free function and Invert to agree on the exact element values.
    ASSERT_TRUE(InvertMatrix(m, &viaFunction, &det));
    EXPECT_NE(det, 0.0f);
    EXPECT_EQ(viaFunction, inverse);
  }
  Matrix4 t = Matrix4::Translation(5, -6, 7);
  t.Invert();
  EXPECT_EQ(t, Matrix4::Translation(-5, 6, -7));
}

TEST(Matrix4Test, SingularMatrixIsReportedAndBecomesTheIdentity) {
  // An arbitrary valid matrix that serves as a marker: InvertMatrix must leave it in the output
  // when it fails.
  Matrix4 rotated = Matrix4::RotationY(0.3f);
  rotated.SetTranslationXYZ(4, 5, 6);
  Matrix4 flat = Matrix4::Scaling(1, 0, 1);
  flat.RotateY(0.3f);
  const Matrix4 cases[] = {
      Matrix4::Scaling(0, 0, 0),
      flat,                                                // one axis squashed
      Matrix4(1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1),  // equal rows
      Matrix4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  };
  for (const Matrix4& singular : cases) {
    // A fresh app for each case starts with an empty log. It exists before both calls, so the
    // single line expected below covers InvertMatrix and Invert together.
    FakeApp app;
    Matrix4 out = rotated;
    EXPECT_FALSE(InvertMatrix(singular, &out));
    EXPECT_EQ(out, rotated);  // untouched on failure

    Matrix4 m = singular;
    // The two ways to invert differ on failure: InvertMatrix returns false and leaves its output
    // alone, while Invert has no result to return, so it logs and falls back to the identity.
    m.Invert();
    EXPECT_EQ(m, kIdentityMatrix);
    // This must be a fatal check, since the next line reads the first entry and would run past an
    // empty list.
    ASSERT_EQ(app.logLines.size(), 1);
    EXPECT_EQ(app.logLines[0], QStringLiteral("Matrix is non-invertable"));
  }
}

TEST(Matrix4Test, NearlyEqualsComparesTheFirstThreeColumns) {
  const Matrix4 a = Placement({0.2f, 0.4f, 0.6f}, {1, 2, 3}, {10, 20, 30});
  Matrix4 b = a;
  // Elements 3, 7, 11 and 15 form the fourth column, so even changes of 5 there must not matter to
  // a tolerance of 0.001.
  b.m[3] += 5.0f;
  b.m[7] -= 5.0f;
  b.m[15] = 9.0f;
  EXPECT_TRUE(a.NearlyEquals(b, 0.001f));  // the fourth column is ignored

  Matrix4 c = a;
  // Element 13 is the y translation, 20 here. The sum rounds to about 20.0100002, so the
  // difference lies just above 0.01 and fails that tolerance but passes 0.02.
  c.m[13] += 0.01f;  // translation counts
  EXPECT_FALSE(a.NearlyEquals(c, 0.01f));
  EXPECT_TRUE(a.NearlyEquals(c, 0.02f));
  Matrix4 d = a;
  d.m[8] -= 0.5f;
  EXPECT_FALSE(a.NearlyEquals(d, 0.1f));
}

TEST(Matrix4Test, IsMirrored) {
  struct Case {
    Matrix4 m;
    bool mirrored;
  };
  // Mirroring follows the sign of the determinant of the upper three rows and columns. An odd
  // number of negative scales mirrors, as in -2 * -3 * -4 = -24, while two negatives amount to a
  // half turn. Rotation and translation leave the sign alone.
  const Case cases[] = {
      {kIdentityMatrix, false},
      {Matrix4::Scaling(-1, 1, 1), true},
      {Matrix4::Scaling(1, 1, -1), true},
      {Matrix4::Scaling(-1, -1, 1), false},
      {Matrix4::Scaling(-2, -3, -4), true},
      {Placement({0.5f, 1.5f, -2.5f}, {3, 3, 3}, {1, 1, 1}), false},
      {Placement({0.5f, 1.5f, -2.5f}, {3, -3, 3}, {1, 1, 1}), true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].m.IsMirrored(), cases[i].mirrored) << i;
}

TEST(Matrix4Test, DecomposeRecoversAnglesScaleAndTranslation) {
  struct Case {
    Point3 angles, scale, position;
  };
  const Case cases[] = {
      {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
      {{0, 0.7f, 0}, {1, 1, 1}, {5, 6, 7}},
      {{0.3f, 0, 0}, {2, 2, 2}, {0, 0, 0}},
      {{0, 0, -0.9f}, {1, 4, 1}, {0, 0, 0}},
      {{0.4f, -2.0f, 1.1f}, {2, 3, 0.5f}, {-10, 20, 30}},
      {{-0.6f, 2.5f, -0.2f}, {1, 1, 1}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angles.x << ", " << c.angles.y << ", " << c.angles.z);
    Matrix4 m = Placement(c.angles, c.scale, c.position);
    Point3 angles, translation, scale;
    // Starting from true means that the false expected below must have been written by Decompose.
    bool mirrored = true;
    m.Decompose(angles, &translation, &scale, &mirrored);
    EXPECT_NEAR(angles.x, c.angles.x, 1e-4f);
    // Headings a full turn apart describe the same direction, so the wrapped difference is
    // compared and not the raw angles.
    EXPECT_NEAR(WrapAngle(angles.y - c.angles.y), 0.0f, 1e-4f);
    EXPECT_NEAR(angles.z, c.angles.z, 1e-4f);
    EXPECT_NEAR(scale.x, c.scale.x, 1e-5f);
    EXPECT_NEAR(scale.y, c.scale.y, 1e-5f);
    EXPECT_NEAR(scale.z, c.scale.z, 1e-5f);
    EXPECT_EQ(translation, c.position);
    EXPECT_FALSE(mirrored);

    Point3 planTranslation;
    Point2 planScale;
    float heading = m.DecomposePlan(&planTranslation, &planScale, &mirrored);
    // Pitch or roll tilts the object's axes out of the ground plane, so heading and plan scale are
    // compared only for upright cases. The second plan component corresponds to the scale along z,
    // not y.
    if (c.angles.x == 0 && c.angles.z == 0) {
      EXPECT_NEAR(WrapAngle(heading - c.angles.y), 0.0f, 1e-5f);
      EXPECT_NEAR(planScale.x, c.scale.x, 1e-5f);
      EXPECT_NEAR(planScale.y, c.scale.z, 1e-5f);
    }
    EXPECT_EQ(planTranslation, c.position);
    EXPECT_FALSE(mirrored);
  }
  // The identity gives exact zeros and ones; outputs may be left out.
  Point3 angles(9, 9, 9);
  kIdentityMatrix.Decompose(angles);
  EXPECT_EQ(angles, Point3(0, 0, 0));
  EXPECT_EQ(kIdentityMatrix.DecomposePlan(), 0.0f);
}

TEST(Matrix4Test, DecomposeOfAMirroredMatrixUsesTheNegatedZRow) {
  // Scaling x by -1 leaves row 2 as (sin 0.5, 0, cos 0.5) after the turn. Negating that row gives
  // the heading 0.5 + pi, and the comparison is unwrapped, so about 3.64 is expected and not the
  // equivalent -2.64.
  Matrix4 m = Matrix4::Scaling(-1, 1, 1);
  m.RotateY(0.5f);
  Point3 angles, scale;
  bool mirrored = false;
  m.Decompose(angles, nullptr, &scale, &mirrored);
  EXPECT_TRUE(mirrored);
  // Scales come back as positive lengths; the reflection is reported only through the mirrored
  // flag.
  EXPECT_EQ(scale, Point3(1, 1, 1));
  // Heading from -z: half a turn beyond the 0.5 that built the matrix.
  EXPECT_NEAR(angles.y, 0.5f + kPi, 1e-5f);
  EXPECT_NEAR(angles.x, 0.0f, 1e-6f);
  mirrored = false;
  EXPECT_NEAR(m.DecomposePlan(nullptr, nullptr, &mirrored), 0.5f + kPi, 1e-5f);
  EXPECT_TRUE(mirrored);
}

TEST(Matrix4Test, OrthoMapsTheVolumeToClipSpace) {
  Matrix4 m;
  MakeOrthoMatrix(m, 10, 2, 1, 101);  // 40 wide, 20 high
  struct Case {
    Point3 p;
    Point4 clip;
  };
  // The box is centred on the view axis, so x = 20 and y = 10 reach 1. Depth is linear, unlike in
  // a perspective: z = 51 gives (51 - 1) / (101 - 1) = 0.5.
  const Case cases[] = {
      {{20, 10, 1}, {1, 1, 0, 1}},
      {{-20, -10, 101}, {-1, -1, 1, 1}},
      {{0, 0, 51}, {0, 0, 0.5f, 1}},
  };
  for (const Case& c : cases) {
    Point4 h = TransformHomogeneous(c.p, m);
    EXPECT_NEAR(h.x, c.clip.x, 1e-6f);
    EXPECT_NEAR(h.y, c.clip.y, 1e-6f);
    EXPECT_NEAR(h.z, c.clip.z, 1e-6f);
    EXPECT_EQ(h.w, c.clip.w);
  }
  Matrix4 direct;
  OrthoMatrixLH(direct, 40, 20, 1, 101);
  EXPECT_EQ(direct, m);
}

TEST(Matrix4Test, PerspectiveMapsNearToZeroAndFarToW) {
  Matrix4 m;
  MakePerspectiveMatrix(m, kHalfPi, 2.0f, 1.0f, 100.0f);
  struct Case {
    Point3 p;
    Point3 ndc;  // x/w, y/w, z/w
    float w;
  };
  // Depth z / w = far / (far - near) * (1 - near / z).
  const float q = 100.0f / 99.0f;
  // With a 90 degree vertical field the half height equals the depth, and the aspect of 2 doubles
  // it for the width. At depth 10 the view corner is therefore (20, 10), and x = -5 at depth 5 is
  // half way to the left edge.
  const Case cases[] = {
      {{0, 0, 1}, {0, 0, 0}, 1},
      {{0, 0, 100}, {0, 0, 1}, 100},
      {{20, 10, 10}, {1, 1, q * 0.9f}, 10},  // the corner of the view at depth 10
      {{-5, 0, 5}, {-0.5f, 0, q * 0.8f}, 5},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Point4 h = TransformHomogeneous(c.p, m);
    EXPECT_NEAR(h.w, c.w, 1e-6f) << i;
    EXPECT_NEAR(h.x / h.w, c.ndc.x, 1e-6f) << i;
    EXPECT_NEAR(h.y / h.w, c.ndc.y, 1e-6f) << i;
    EXPECT_NEAR(h.z / h.w, c.ndc.z, 1e-6f) << i;
  }
  // Depth grows monotonically from near to far.
  float last = -1.0f;
  // The steps are far from even: z = 2 already gives 100 / 99 * 0.5, about 0.505, so the first
  // unit beyond the near plane uses half the depth range. Starting from -1 lets the near plane's 0
  // pass the first comparison.
  for (float z : {1.0f, 2.0f, 10.0f, 50.0f, 100.0f}) {
    Point4 h = TransformHomogeneous(Point3(0, 0, z), m);
    EXPECT_GT(h.z / h.w, last);
    last = h.z / h.w;
  }
}

TEST(Matrix4Test, ProjectPointDividesByW) {
  Matrix4 perspective;
  MakePerspectiveMatrix(perspective, kHalfPi, 2.0f, 1.0f, 100.0f);
  // Row 3 column 3 of 2 halves every point: the division by w shows even
  // without a projection.
  Matrix4 halving;
  // A newly made Matrix4 is the identity, so this one write yields w = 2 for every point.
  halving(3, 3) = 2.0f;
  const float q = 100.0f / 99.0f;
  struct Case {
    const char* name;
    Matrix4 matrix;
    Point3 in;
    Point3 want;
  };
  const Case cases[] = {
      {"identity", kIdentityMatrix, {3, -4, 5}, {3, -4, 5}},
      {"view corner at depth 10", perspective, {20, 10, 10}, {1, 1, q * 0.9f}},
      {"far plane", perspective, {0, 0, 100}, {0, 0, 1}},
      {"w of 2", halving, {4, 6, -8}, {2, 3, -4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Point3 out(99, 99, 99);
    // The call returns a reference to its own output argument, which the address comparison
    // confirms.
    EXPECT_EQ(&c.matrix.ProjectPoint(out, c.in), &out);
    ExpectPointNear(out, c.want.x, c.want.y, c.want.z);
    // The point may be projected in place.
    Point3 same = c.in;
    // Input and output are the same object here, so ProjectPoint has to finish reading the point
    // before it overwrites a component still needed for another one or for w.
    c.matrix.ProjectPoint(same, same);
    ExpectPointNear(same, c.want.x, c.want.y, c.want.z);
  }
}

// Checks that the upper three rows have unit length and that the three distinct pairs are
// perpendicular. A reflection passes as well, which is why callers also test IsMirrored.
void ExpectOrthonormal(const Matrix4& m) {
  Point3 rows[3];
  for (int r = 0; r < 3; ++r) rows[r] = {m(r, 0), m(r, 1), m(r, 2)};
  for (int r = 0; r < 3; ++r) {
    EXPECT_NEAR(rows[r].Length(), 1.0f, 1e-5f) << r;
    for (int s = r + 1; s < 3; ++s) EXPECT_NEAR(rows[r].Dot(rows[s]), 0.0f, 1e-5f) << r << s;
  }
}

TEST(Matrix4Test, LookAtMatrix) {
  struct Case {
    Point3 eye, target, up;
  };
  const Case cases[] = {
      {{1, 2, 3}, {4, 6, 3}, {0, 1, 0}},
      {{0, 0, -10}, {0, 0, 0}, {0, 1, 0}},
      {{5, 5, 5}, {-3, 0, 2}, {0, 2, 0}},
      {{0, 0, 0}, {0, 5, 0}, {0, 1, 0}},   // up along the view
      {{0, 9, 0}, {0, 0, 0}, {0, 1, 0}},   // looking straight down
  };
  // A view matrix is pinned down by three facts: it is a pure rotation plus translation, it takes
  // the eye to the origin, and it takes the target to +z at its true distance. For the first case
  // that distance is the length of (3, 4, 0), which is 5.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target.x << ", " << c.target.y << ", " << c.target.z);
    Matrix4 view;
    MakeLookAtMatrix(view, c.eye, c.target, c.up);
    ExpectOrthonormal(view);
    EXPECT_FALSE(view.IsMirrored());
    Point3 e = Point3::Transform(c.eye, view);
    EXPECT_NEAR(e.Length(), 0.0f, 1e-5f);
    Point3 t = Point3::Transform(c.target, view);  // straight ahead on +z
    EXPECT_NEAR(t.x, 0.0f, 1e-4f);
    EXPECT_NEAR(t.y, 0.0f, 1e-4f);
    EXPECT_NEAR(t.z, c.eye.Distance(c.target), 1e-4f);
  }
  // The up vector parallel to the view is replaced by (up.z, up.x, up.y) =
  // (0, 0, 1): the camera's up is +z, its right -x.
  Matrix4 view;
  MakeLookAtMatrix(view, Point3(0, 0, 0), Point3(0, 5, 0), Point3(0, 1, 0));
  ExpectPointNear(Point3::Transform(Point3(0, 0, 1), view), 0, 1, 0);
  ExpectPointNear(Point3::Transform(Point3(-1, 0, 0), view), 1, 0, 0);
  // An ordinary camera keeps the world's up on the screen's up.
  MakeLookAtMatrix(view, Point3(0, 0, -10), Point3(0, 0, 0), Point3(0, 1, 0));
  // The eye is 10 behind the origin, so the point keeps its x and y and gains a view depth of 10.
  ExpectPointNear(Point3::Transform(Point3(1, 1, 0), view), 1, 1, 10);
}

TEST(Matrix4Test, FacingMatrixPointsZAtTheTarget) {
  Matrix4 m;
  const Point3 position(10, 0, 5);
  // This matrix goes the opposite way to a view matrix: it takes local points into the world, so
  // the local origin lands on the position and local +z leads towards the target.
  MakeFacingMatrix(m, position, Point3(10, 0, 25), Point3(0, 1, 0));
  EXPECT_EQ(m.GetTranslation(), position);
  ExpectPointNear(Point3::Transform(Point3(0, 0, 1), m), 10, 0, 6);
  ExpectPointNear(Point3::Transform(Point3(0, 1, 0), m), 10, 1, 5);
  ExpectPointNear(Point3::Transform(Point3(1, 0, 0), m), 11, 0, 5);

  MakeFacingMatrix(m, Point3(0, 0, 0), Point3(3, 4, 0), Point3(0, 1, 0));
  ExpectOrthonormal(m);
  EXPECT_FALSE(m.IsMirrored());
  // The target (3, 4, 0) lies 5 from the origin, so the local point 5 along z must land exactly on
  // it.
  ExpectPointNear(Point3::Transform(Point3(0, 0, 5), m), 3, 4, 0);
  EXPECT_EQ(m(3, 3), 1.0f);
  EXPECT_EQ(m(0, 3), 0.0f);
}

TEST(Matrix4Test, PlanTextureMatrixMapsGroundToTiles) {
  Matrix4 m;
  // The offset from the origin is divided by the tile size: (46 - 10) / 36 = 1 and (92 - 20) / 72
  // = 1. World z becomes the second texture coordinate and height has no influence, hence the
  // differing y values.
  MakePlanTextureMatrix(m, Point3(10, 0, 20), Point2(36, 72), 0.0f);
  Point3 uv = Point3::Transform(Point3(46, 5, 92), m);
  EXPECT_NEAR(uv.x, 1.0f, 1e-5f);
  EXPECT_NEAR(uv.y, 1.0f, 1e-5f);
  uv = Point3::Transform(Point3(10, -3, 20), m);
  EXPECT_NEAR(uv.x, 0.0f, 1e-5f);
  EXPECT_NEAR(uv.y, 0.0f, 1e-5f);

  // A quarter turn: (x, z) = (36, 72) becomes (-72, 36) before the tiles.
  MakePlanTextureMatrix(m, Point3(10, 0, 20), Point2(36, 72), kHalfPi);
  // After the quarter turn the offsets are -72 and 36, and the tile sizes still apply in their
  // fixed order: -72 / 36 = -2 and 36 / 72 = 0.5.
  uv = Point3::Transform(Point3(46, 0, 92), m);
  EXPECT_NEAR(uv.x, -2.0f, 1e-5f);
  EXPECT_NEAR(uv.y, 0.5f, 1e-5f);
}

TEST(Matrix4Test, BoxTextureMatrixFitsThePlanExtent) {
  const BoundingBox box(Point3(-10, 0, 100), Point3(90, 10, 150));
  for (float angle : {0.0f, 0.6f, kHalfPi, -2.0f}) {
    SCOPED_TRACE(angle);
    Matrix4 m;
    MakeBoxTextureMatrix(m, box, angle);
    Rect2 covered;
    Point3 corners[8];
    box.GetCorners(corners);
    // Whatever the angle, the turned corners must span exactly 0 to 1 in both directions, so the
    // builder has to fit the extent after the turn and not the box's own 100 by 50.
    for (Point3 c : corners) {
      Point3 uv = Point3::Transform(c, m);
      const Point2 plan(uv.x, uv.y);
      covered.ExtendByPoints(&plan, 1);
    }
    EXPECT_NEAR(covered.min.x, 0.0f, 1e-5f);
    EXPECT_NEAR(covered.min.y, 0.0f, 1e-5f);
    EXPECT_NEAR(covered.max.x, 1.0f, 1e-5f);
    EXPECT_NEAR(covered.max.y, 1.0f, 1e-5f);
  }
  // A box without plan extent is spread over at least 0.1.
  Matrix4 m;
  MakeBoxTextureMatrix(m, BoundingBox(Point3(5, 0, 5), Point3(5, 10, 5)), 0.0f);
  // With the minimum extent of 0.1 the offsets 0.05 and 0.1 become 0.5 and 1. Dividing by the true
  // extent of zero would give no finite coordinates.
  Point3 uv = Point3::Transform(Point3(5.05f, 0, 5.1f), m);
  EXPECT_NEAR(uv.x, 0.5f, 1e-4f);
  EXPECT_NEAR(uv.y, 1.0f, 1e-4f);
}

TEST(Matrix4Test, DirectionalTextureMatrix) {
  struct Case {
    Point3 origin, uPoint, normal;
    Point3 along, across;  // unit u and v directions in the face
  };
  const Case cases[] = {
      {{0, 0, 0}, {2, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
      {{5, 1, 2}, {5, 1, 12}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 0, 0}, {0, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  // no u direction: +x
  };
  for (const Case& c : cases) {
    Matrix4 m;
    MakeDirectionalTextureMatrix(m, c.origin, c.uPoint, c.normal, 1.0f / 36.0f);
    ExpectPointNear(Point3::Transform(c.origin, m), 0, 0, 0);
    // At a scale of 1 / 36, moving 36 units along the face's u direction advances u by one. The
    // distance to uPoint does not matter: it is 2 in the first case and 10 in the second.
    Point3 u = Point3::Transform(c.origin + c.along * 36.0f, m);
    EXPECT_NEAR(u.x, 1.0f, 1e-5f);
    EXPECT_NEAR(u.y, 0.0f, 1e-5f);
    Point3 v = Point3::Transform(c.origin + c.across * 36.0f, m);
    EXPECT_NEAR(v.x, 0.0f, 1e-5f);
    // Only the size of v is fixed here; its sign is left open.
    EXPECT_NEAR(std::fabs(v.y), 1.0f, 1e-5f);
  }
  // A normal along u leaves no v direction: (0, 1, 0) is used.
  Matrix4 m;
  MakeDirectionalTextureMatrix(m, Point3(0, 0, 0), Point3(0, 0, 3), Point3(0, 0, 1), 1.0f);
  // The cross product of parallel vectors is zero and normalising it could fill the matrix with
  // NaN, so finite elements show that the fallback was used.
  for (float e : m.m) EXPECT_TRUE(std::isfinite(e));
}

TEST(Matrix4Test, FitBoxInView) {
  const BoundingBox box(Point3(-10, -5, 0), Point3(10, 5, 4));
  struct Case {
    ScreenRect rect;
    float minDistance;
    float distance;
  };
  // At 90 degrees the half height 5 needs a distance of 5, and the half width 10 needs 10 divided
  // by the viewport's aspect: 5 at 2:1, 10 for a square and 2.5 at 4:1. The largest of these and
  // the minimum distance wins.
  const Case cases[] = {
      {{0, 0, 200, 100}, 1.0f, 5.0f},   // width and height both need 5
      {{0, 0, 100, 100}, 1.0f, 10.0f},  // the width needs 10
      {{0, 0, 400, 100}, 1.0f, 5.0f},   // the height needs 5
      {{0, 0, 200, 100}, 50.0f, 50.0f}, // at least the minimum distance
      {{10, 20, 210, 120}, 1.0f, 5.0f}, // only the size of the rectangle counts
  };
  for (const Case& c : cases) {
    Point3 eye, target;
    FitBoxInView(box, c.rect, kHalfPi, c.minDistance, eye, target);
    EXPECT_EQ(target, Point3(0, 0, 0));  // the middle of the near face
    EXPECT_NEAR(eye.x, 0.0f, 1e-6f);
    EXPECT_NEAR(eye.y, 0.0f, 1e-6f);
    EXPECT_NEAR(eye.z, -c.distance, 1e-4f);
  }
  // An empty viewport still gives a finite camera.
  Point3 eye, target;
  FitBoxInView(box, ScreenRect(0, 0, 0, 0), kHalfPi, 1.0f, eye, target);
  EXPECT_TRUE(std::isfinite(eye.z));
}

// A perspective camera at the origin looking along +z over a 200 x 100
// viewport.
struct Camera {
  Matrix4 world;
  Matrix4 view;
  Matrix4 projection;
  Matrix4 combined;
  ScreenRect rect{0, 0, 200, 100};

  Camera(const Point3& eye, const Point3& target) {
    MakeLookAtMatrix(view, eye, target, Point3(0, 1, 0));
    MakePerspectiveMatrix(projection, kHalfPi, 2.0f, 1.0f, 1000.0f);
    // The product is stored, not computed on demand, so a test that changes one of the parts must
    // rebuild it before projecting.
    combined = world * view * projection;
  }
};

TEST(Matrix4Test, ProjectPointToScreenFlags) {
  Camera cam(Point3(0, 0, 0), Point3(0, 0, 1));
  struct Case {
    Point3 p;
    uint32_t flags;
  };
  // At depth 10 this camera sees 20 to each side and 10 up and down, so x = 25 and y = 15 fall
  // outside. The near and far planes are at 1 and 1000.
  const Case cases[] = {
      {{0, 0, 10}, 0},
      {{-25, 0, 10}, kClipLeft},
      {{25, 0, 10}, kClipRight},
      {{0, 15, 10}, kClipTop},
      {{0, -15, 10}, kClipBottom},
      {{0, 0, 2000}, kClipFar},
      {{0, 0, 0.5f}, kClipNear},
      {{-25, 15, 10}, kClipLeft | kClipTop},
      // Behind the camera w < 0, so every side test fails too.
      {{0, 0, -10}, kClipLeft | kClipRight | kClipTop | kClipBottom | kClipNear},
  };
  for (const Case& c : cases) {
    Point2 screen(-1, -1);
    EXPECT_EQ(ProjectPointToScreen(cam.world, cam.view, cam.projection, cam.combined, c.p, screen,
                                   cam.rect),
              c.flags)
        << c.p.x << ", " << c.p.y << ", " << c.p.z;
    EXPECT_TRUE(std::isfinite(screen.x) && std::isfinite(screen.y));
  }
  Point2 screen;
  ProjectPointToScreen(cam.world, cam.view, cam.projection, cam.combined, Point3(0, 0, 10), screen,
                       cam.rect);
  EXPECT_NEAR(screen.x, 100.0f, 1e-4f);
  EXPECT_NEAR(screen.y, 50.0f, 1e-4f);
  ProjectPointToScreen(cam.world, cam.view, cam.projection, cam.combined, Point3(20, 10, 10),
                       screen, cam.rect);
  // The corner has x/w = y/w = 1. Screen x is (1 + 1) * 100 = 200, while y runs downwards, so the
  // top of the view becomes 0.
  EXPECT_NEAR(screen.x, 200.0f, 1e-3f);  // right edge
  EXPECT_NEAR(screen.y, 0.0f, 1e-3f);    // top edge

  // Behind the camera: still a screen position, mirrored through the centre
  // (the same point in front would be at 125).
  EXPECT_EQ(ProjectPointToScreen(cam.world, cam.view, cam.projection, cam.combined,
                                 Point3(5, 0, -10), screen, cam.rect) & kClipNear,
            kClipNear);
  // Here x/w is 5 * 0.5 / -10 = -0.25, which moves the point 25 pixels left of the centre at 100.
  EXPECT_NEAR(screen.x, 75.0f, 1e-3f);
  // In the camera's own plane there is no position at all: far off screen.
  EXPECT_EQ(ProjectPointToScreen(cam.world, cam.view, cam.projection, cam.combined,
                                 Point3(5, 0, 0), screen, cam.rect) & kClipNear,
            kClipNear);
  // With w = 0 there is nothing to divide by, so a fixed marker is returned; a float holds this
  // whole number exactly.
  EXPECT_EQ(screen.x, 9999999.0f);
}

TEST(Matrix4Test, ProjectUsesTheWorldMatrix) {
  Camera cam(Point3(0, 0, 0), Point3(0, 0, 1));
  cam.world = Matrix4::Translation(0, 0, 10);
  // Rebuilt because the world matrix has changed; the stored product would still describe the old
  // one. The local origin now lies at depth 10 on the view axis.
  cam.combined = cam.world * cam.view * cam.projection;
  Point2 screen;
  EXPECT_EQ(ProjectPointToScreen(cam.world, cam.view, cam.projection, cam.combined,
                                 Point3(0, 0, 0), screen, cam.rect),
            0u);
  EXPECT_NEAR(screen.x, 100.0f, 1e-4f);
  PixelViewport port;
  port.x = 10;
  port.y = 20;
  port.width = 200;
  port.height = 100;
  port.minZ = 0.5f;
  Point3 p = ProjectPoint(Point3(0, 0, 0), port, cam.projection, cam.view, cam.world);
  // The viewport's corner is added to its centre: 10 + 100 = 110 and 20 + 50 = 70.
  EXPECT_NEAR(p.x, 110.0f, 1e-4f);
  EXPECT_NEAR(p.y, 70.0f, 1e-4f);
  EXPECT_GT(p.z, 0.5f);
  EXPECT_LT(p.z, 1.0f);
}

TEST(Matrix4Test, UnprojectAndProjectRoundTrip) {
  const Point3 eye(120, 80, -200);
  Camera cam(eye, Point3(0, 0, 0));
  // The world matrix is left out, so unprojected points come back in world space. They can be
  // projected again with cam.world only because that is the identity here.
  Matrix4 inverse = cam.view * cam.projection;
  inverse.Invert();
  const ScreenPoint clients[] = {{100, 50}, {0, 0}, {200, 100}, {17, 83}, {150, 12}, {199, 1}};
  for (const ScreenPoint& client : clients) {
    SCOPED_TRACE(testing::Message() << client.x << ", " << client.y);
    Point3 world;
    UnprojectScreenPoint(world, inverse, client, cam.rect);
    Point2 screen;
    uint32_t flags = ProjectPointToScreen(cam.world, cam.view, cam.projection, cam.combined, world,
                                          screen, cam.rect);
    // The side flags are masked out because clients such as (0, 0) and (200, 100) lie on the
    // view's edges, where rounding may tip the test either way.
    EXPECT_EQ(flags & (kClipNear | kClipFar), 0u);
    EXPECT_NEAR(screen.x, static_cast<float>(client.x), 0.01f);
    EXPECT_NEAR(screen.y, static_cast<float>(client.y), 0.01f);
    // Near the far plane, in front of the camera.
    Point3 inView = Point3::Transform(world, cam.view);
    EXPECT_GT(inView.z, 100.0f);
    EXPECT_LE(inView.z, 1000.0f);
  }
  // A world point projects and unprojects onto its own view ray.
  const Point3 p(10, 20, 30);
  Point2 screen;
  ProjectPointToScreen(cam.world, cam.view, cam.projection, cam.combined, p, screen, cam.rect);
  Point3 back;
  UnprojectScreenPoint(back, inverse,
                       ScreenPoint(static_cast<int32_t>(std::lround(screen.x)),
                                   static_cast<int32_t>(std::lround(screen.y))),
                       cam.rect);
  // Unprojecting returns a point at another depth, and the screen position was rounded to whole
  // pixels, so only directions from the eye are compared. A dot product of 0.9999 allows about 0.8
  // degrees.
  Point3 toP = p - eye;
  Point3 toBack = back - eye;
  toP.Normalize();
  toBack.Normalize();
  EXPECT_GT(toP.Dot(toBack), 0.9999f);
}

TEST(Matrix4Test, UnprojectOfAnEmptyViewportIsFinite) {
  Camera cam(Point3(0, 0, 0), Point3(0, 0, 1));
  Matrix4 inverse = cam.view * cam.projection;
  inverse.Invert();
  Point3 out;
  // A zero width and height would make the pixel to clip conversion divide by zero; the result has
  // to stay finite all the same.
  UnprojectScreenPoint(out, inverse, ScreenPoint(0, 0), ScreenRect(0, 0, 0, 0));
  EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));
}

TEST(Matrix4Test, PerturbDirection) {
  // The seed is shared state, so it is kept here and put back at the end, leaving later tests the
  // sequence they would otherwise see.
  const uint32_t saved = GetRandomSeed();
  const Point3 v(3, 4, 12);  // length 13
  Point3 out;

  PerturbDirection(out, v, 0.0f, 0.0f);
  ExpectPointNear(out * (1.0f / 13.0f), 3.0f / 13, 4.0f / 13, 12.0f / 13);

  SetRandomSeed(0);
  PerturbDirection(out, v, 0.2f, 0.1f);
  EXPECT_EQ(GetRandomSeed(), 505908858u);  // pitch and yaw: two draws
  EXPECT_NEAR(out.Length(), 13.0f, 1e-4f);
  Point3 a = out;
  a.Normalize();
  Point3 b = v;
  b.Normalize();
  // Rounding can push the dot product of two unit vectors slightly above 1, where acos returns
  // NaN, hence the cap.
  float turned = std::acos(std::min(1.0f, a.Dot(b)));
  EXPECT_GT(turned, 0.0f);
  // Turns of at most 0.2 and 0.1 about perpendicular axes combine to no more than the square root
  // of 0.05, about 0.224; the extra term absorbs rounding.
  EXPECT_LE(turned, std::sqrt(0.2f * 0.2f + 0.1f * 0.1f) + 1e-4f);

  // The same seed gives the same direction.
  SetRandomSeed(0);
  Point3 again;
  PerturbDirection(again, v, 0.2f, 0.1f);
  EXPECT_EQ(again, out);

  // The pitch is drawn first: with no yaw the turn is the first draw alone.
  SetRandomSeed(0);
  // Takes the expected pitch from the same range and seed. The seed is then set again so that
  // PerturbDirection makes the identical first draw.
  const float pitch = Random(-0.5f, 0.5f);
  SetRandomSeed(0);
  PerturbDirection(out, Point3(0, 0, 2), 0.0f, 0.5f);
  // The magnitudes are compared, which leaves open whether a positive draw tilts the vector up or
  // down.
  EXPECT_NEAR(std::fabs(std::atan2(out.y, out.z)), std::fabs(pitch), 1e-5f);
  EXPECT_NEAR(out.x, 0.0f, 1e-6f);

  // A vector too short to have a direction is copied and draws nothing.
  SetRandomSeed(7);
  PerturbDirection(out, Point3(0, 0.000001f, 0), 1.0f, 1.0f);
  EXPECT_EQ(out, Point3(0, 0.000001f, 0));
  EXPECT_EQ(GetRandomSeed(), 7u);
  SetRandomSeed(saved);
}

}  // namespace
