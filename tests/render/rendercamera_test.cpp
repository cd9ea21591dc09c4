// The render camera: its view and inverse through every setter, the orbit
// composition, the look-at fallback and a singular view.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/matrix4.h"
#include "render/rendercamera.h"
#include "support/fakeapp.h"

namespace {

// Checks that a camera's view matrix and its inverse stay in step however the view is set: by
// constructor, look-at, orbit, direct assignment or copy. Computed matrices are compared element
// by element within a tolerance, and the eye position must agree with the view. Degenerate input
// is covered too, where the up vector or the matrix itself leaves no ordinary answer.
void ExpectMatrixNear(const Matrix4& a, const Matrix4& b, float eps = 1e-4f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
}

void ExpectInverses(const Camera& camera) {
  // Matrix4() is the identity, so this holds only for an invertible view; the singular case below
  // can't use it.
  ExpectMatrixNear(camera.View() * camera.InverseView(), Matrix4());
}

TEST(CameraTest, DefaultCameraIsIdentity) {
  const Camera camera;
  EXPECT_EQ(camera.View(), Matrix4());
  EXPECT_EQ(camera.InverseView(), Matrix4());
}

TEST(CameraTest, EverySetterKeepsTheInverse) {
  struct Case {
    const char* name;
    Camera camera;
    Point3 eye;
  };
  const float pi = std::numbers::pi_v<float>;
  std::vector<Case> cases;
  Camera look;
  look.LookAt(Point3(10, 20, -30), Point3(0, 0, 0), Point3(0, 1, 0));
  cases.push_back({"look at", look, Point3(10, 20, -30)});
  Camera view(Matrix4::Translation(-5, -6, -7));
  cases.push_back({"from a view", view, Point3(5, 6, 7)});
  Camera set;
  set.SetView(Matrix4::RotationY(0.3f) * Matrix4::Translation(1, 2, 3));
  // The expected eye is worked out separately: the inverse view carries the view-space origin back
  // to the eye's place in the world.
  cases.push_back({"set view", set, TransformCoord(Point3(0, 0, 0), [] {
                     Matrix4 m = Matrix4::RotationY(0.3f) * Matrix4::Translation(1, 2, 3);
                     m.Invert();
                     return m;
                   }())});
  Camera orbit;
  orbit.SetOrbit(Point3(4, 5, 6), pi / 3, pi / 8);
  // The turns don't move the eye: translating by (-4, -5, -6) puts it at the origin, which
  // rotations leave fixed.
  cases.push_back({"orbit", orbit, Point3(4, 5, 6)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectInverses(c.camera);
    const Point3 eye = c.camera.EyePosition();
    EXPECT_NEAR(eye.x, c.eye.x, 1e-3f);
    EXPECT_NEAR(eye.y, c.eye.y, 1e-3f);
    EXPECT_NEAR(eye.z, c.eye.z, 1e-3f);
  }
}

TEST(CameraTest, OrbitComposesTranslationThenTurns) {
  Camera camera;
  camera.SetOrbit(Point3(1, 2, 3), 0.0f, 0.0f);
  ExpectMatrixNear(camera.View(), Matrix4::Translation(-1, -2, -3));

  const float a = 0.7f;
  const float b = -0.2f;
  camera.SetOrbit(Point3(1, 2, 3), a, b);
  // The leftmost factor acts on a point first, so the translation must precede both turns.
  ExpectMatrixNear(camera.View(), Matrix4::Translation(-1, -2, -3) * Matrix4::RotationY(-a) *
                                      Matrix4::RotationX(-b));
}

TEST(CameraTest, LookAtWithUpAlongTheViewStillGivesAValidView) {
  Camera camera;
  // The view direction (0, -1, 0) is parallel to up, so their cross product is zero and gives no
  // sideways axis.
  camera.LookAt(Point3(0, 100, 0), Point3(0, 0, 0), Point3(0, 1, 0));
  for (float v : camera.View().m) EXPECT_TRUE(std::isfinite(v));
  ExpectInverses(camera);
  // The eye still looks at the target: the target lies straight ahead.
  const Point3 target = TransformCoord(Point3(0, 0, 0), camera.View());
  EXPECT_NEAR(target.x, 0.0f, 1e-4f);
  EXPECT_NEAR(target.y, 0.0f, 1e-4f);
  // Forward is +z in view space, and the eye is 100 above the target.
  EXPECT_NEAR(target.z, 100.0f, 1e-3f);
}

TEST(CameraTest, SingularViewLogsAndGivesAnIdentityInverse) {
  FakeApp app;
  // The zero y scale makes the determinant 1 * 0 * 1 = 0.
  Camera camera(Matrix4::Scaling(1, 0, 1));
  EXPECT_EQ(camera.InverseView(), Matrix4());
  EXPECT_TRUE(app.logLines.join(u'\n').contains(QStringLiteral("Matrix is non-invertable")));
}

TEST(CameraTest, CopiesCarryBothMatrices) {
  Camera camera;
  camera.LookAt(Point3(1, 2, 3), Point3(4, 5, 6), Point3(0, 1, 0));
  Camera copy;
  copy = camera;
  EXPECT_EQ(copy.View(), camera.View());
  EXPECT_EQ(copy.InverseView(), camera.InverseView());
}

}  // namespace
