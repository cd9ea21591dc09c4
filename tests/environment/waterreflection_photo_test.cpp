// The clip planes of the water passes in the photo edition: built through a
// fixed frustum far wider than the camera's, so that water outside the
// camera's field of view still gets its reflection.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/matrix4.h"
#include "geometry/plane.h"
#include "render/environment/waterreflection.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "support/fakeapp.h"
#include "support/scopededition.h"

namespace {

class WaterReflectionPhotoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    device_.SetViewport(ScreenRect(0, 0, 400, 300));
    PerspectiveFovMatrixLH(projection_, 60.0f * 0.017453292f, 400.0f / 300.0f, 1, 10000);
  }
  void TearDown() override { SetDevice(previous_); }

  static std::vector<Point3> Square(float x, float z, float half) {
    return {{x - half, 0, z - half}, {x + half, 0, z - half}, {x + half, 0, z + half},
            {x - half, 0, z + half}};
  }

  FakeApp app_;
  NullDevice device_;
  Matrix4 projection_;
  Device* previous_ = nullptr;
};

// The frustum's depth: the camera's in the full edition, min(h, 100) / 4 in
// the photo edition. A water well to the side of the camera's view keeps
// its side planes in the photo edition and is clipped away (the water
// plane alone) in the full edition; a water behind the eye is clipped away
// in both.
TEST_F(WaterReflectionPhotoTest, AWideFrustumKeepsWaterBesideTheView) {
  struct Depth {
    Edition edition;
    float halfHeight, fov, depth;
  };
  const Depth depths[] = {
      {Edition::Pro, 75.0f, 60.0f, 129.90381f},
      {Edition::Photo, 75.0f, 60.0f, 18.75f},
      {Edition::Photo, 150.0f, 60.0f, 25.0f},
      {Edition::Photo, 75.0f, 20.0f, 18.75f},
  };
  for (const Depth& c : depths) {
    ScopedEdition edition(c.edition);
    EXPECT_NEAR(WaterClipFrustumDepth(c.halfHeight, c.fov), c.depth, 1e-3f)
        << c.halfHeight << " " << c.fov;
  }

  Matrix4 view;
  MakeLookAtMatrix(view, Point3(0, 300, -400), Point3(0, 0, 0), Point3(0, 1, 0));
  RenderContext context(view, projection_);
  struct Case {
    const char* what;
    Edition edition;
    std::vector<Point3> outline;
    bool sides;
  };
  const Case cases[] = {
      {"beside the view, photo", Edition::Photo, Square(700, 0, 50), true},
      {"beside the view, full", Edition::Pro, Square(700, 0, 50), false},
      {"in view, full", Edition::Pro, Square(0, 0, 50), true},
      {"behind the eye, photo", Edition::Photo, Square(0, -1400, 50), false},
  };
  for (const Case& c : cases) {
    ScopedEdition edition(c.edition);
    std::vector<Plane> planes;
    BuildWaterClipPlanes(context, 0.0f, c.outline, 60.0f, planes);
    ASSERT_FALSE(planes.empty()) << c.what;
    EXPECT_EQ(planes[0], Plane(0, -1, 0, 0)) << c.what;
    EXPECT_EQ(planes.size() > 1, c.sides) << c.what;
  }
}

}  // namespace
