// The geometry of the water passes (the mirror, the pass's view, the clip
// planes of a surface, the projections) and the walkthrough's water state
// on a device without render targets.
#include "render/environment/waterreflection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/plane.h"
#include "render/environment/livewalkstate.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "render/water.h"
#include "support/fakeapp.h"

namespace {

void ExpectNear(const Point3& a, const Point3& b, float tolerance, const char* what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

class WaterReflectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    device_.SetViewport(ScreenRect(0, 0, 400, 300));
    PerspectiveFovMatrixLH(projection_, 60.0f * 0.017453292f, 400.0f / 300.0f, 1, 10000);
  }
  void TearDown() override { SetDevice(previous_); }

  // The view from the eye at the target.
  Matrix4 View(const Point3& eye, const Point3& target) const {
    Matrix4 view;
    MakeLookAtMatrix(view, eye, target, Point3(0, 1, 0));
    return view;
  }

  static std::vector<Point3> Square(float half, float level) {
    return {{-half, level, -half}, {half, level, -half}, {half, level, half}, {-half, level, half}};
  }

  FakeApp app_;
  NullDevice device_;
  Matrix4 projection_;
  Device* previous_ = nullptr;
};

// A point mirrors to the same distance on the other side of the water; the
// reflection pass's view shows the mirror image of what the view shows,
// also for a water placed by a world matrix of its own.
TEST_F(WaterReflectionTest, TheMirrorAndTheReflectionPassView) {
  struct Case {
    float level, y, mirrored;
  };
  for (const Case& c : {Case{0, 50, -50}, Case{10, 50, -30}, Case{-4, -4, -4}}) {
    const Point3 p = TransformCoord(Point3(7, c.y, -3), WaterMirrorMatrix(c.level));
    ExpectNear(p, Point3(7, c.mirrored, -3), 1e-4f, "mirror");
  }

  const Matrix4 view = View(Point3(100, 200, -300), Point3(0, 0, 0));
  const Matrix4 world = Matrix4::RotationY(0.4f) * Matrix4::Translation(30, 5, -20);
  const float level = 2.0f;
  const Matrix4 worldView = world * view;
  const Matrix4 passView = WaterPassView(view, worldView, true, level);
  EXPECT_EQ(WaterPassView(view, worldView, false, level), view);
  // A point of the water's coordinates, 40 above the water.
  const Point3 above(12, level + 40, 8);
  const Point3 below(12, level - 40, 8);
  const Point3 seen = TransformCoord(TransformCoord(above, world), passView);
  const Point3 mirrored = TransformCoord(TransformCoord(below, world), view);
  ExpectNear(seen, mirrored, 1e-2f, "reflection pass");
}

// A plane carried by a matrix keeps what it kept; the mirrored water plane
// keeps what lies above the water.
TEST_F(WaterReflectionTest, PlanesFollowTheirTransforms) {
  const Matrix4 m = Matrix4::RotationX(0.3f) * Matrix4::Scaling(2, 1, 0.5f) *
                    Matrix4::Translation(5, -7, 9);
  const Plane plane = NormalizePlane(Plane(0.2f, -1.0f, 0.4f, 3.0f));
  const Plane moved = TransformPlane(plane, m);
  for (const Point3& p : {Point3(0, 0, 0), Point3(10, -20, 3), Point3(-4, 8, 100)}) {
    EXPECT_NEAR(moved.SignedDistance(TransformCoord(p, m)), plane.SignedDistance(p), 1e-3f);
  }
  const Plane water(0, -1, 0, 5);
  const Plane reflected = NormalizePlane(TransformPlane(water, WaterMirrorMatrix(5)));
  EXPECT_GT(reflected.SignedDistance(Point3(0, 9, 0)), 0.0f);
  EXPECT_LT(reflected.SignedDistance(Point3(0, 1, 0)), 0.0f);
  EXPECT_NEAR(reflected.b, 1.0f, 1e-6f);

  // The culling planes of the passes, in the world: below the water for the
  // refraction, above it for the reflection.
  const std::vector<Plane> planes{water};
  const Matrix4 lift = Matrix4::Translation(0, 10, 0);
  const Plane refraction = WaterCullPlanes(planes, lift, false, 5).front();
  const Plane reflection = WaterCullPlanes(planes, lift, true, 5).front();
  EXPECT_GT(refraction.SignedDistance(Point3(0, 14, 0)), 0.0f);
  EXPECT_LT(refraction.SignedDistance(Point3(0, 16, 0)), 0.0f);
  EXPECT_GT(reflection.SignedDistance(Point3(0, 16, 0)), 0.0f);
  EXPECT_LT(reflection.SignedDistance(Point3(0, 14, 0)), 0.0f);
}

// The clip planes of a water in view: the water plane first, then the four
// sides of its screen rectangle, through the eye, holding the whole
// surface and not much more. A water outside the view, or without an
// outline, is clipped by the water plane alone.
TEST_F(WaterReflectionTest, TheClipPlanesHoldTheWatersScreenRectangle) {
  const Point3 eye(0, 300, -400);
  RenderContext context(View(eye, Point3(0, 0, 0)), projection_);
  std::vector<Plane> planes;
  ScreenRect rect(0, 0, -1, -1);
  BuildWaterClipPlanes(context, 0.0f, Square(100, 0), 60.0f, planes, &rect);
  ASSERT_EQ(planes.size(), 5u);
  // The rectangle the passes draw: inside the viewport, holding the
  // water's corners on the screen.
  const PixelViewport& viewport = context.DeviceViewport();
  EXPECT_GE(rect.left, viewport.x - 1);
  EXPECT_GE(rect.top, viewport.y - 1);
  EXPECT_LE(rect.right, viewport.x + viewport.width);
  EXPECT_LE(rect.bottom, viewport.y + viewport.height);
  for (const Point3& corner : Square(100, 0)) {
    const Point2 screen = context.Project(corner);
    EXPECT_GE(screen.x, rect.left);
    EXPECT_LE(screen.x, rect.right);
    EXPECT_GE(screen.y, rect.top);
    EXPECT_LE(screen.y, rect.bottom);
  }
  EXPECT_LT(rect.Width(), viewport.width);
  EXPECT_EQ(planes[0], Plane(0, -1, 0, 0));
  for (size_t i = 1; i < planes.size(); ++i) {
    EXPECT_NEAR(planes[i].SignedDistance(eye), 0.0f, 0.05f) << "plane " << i;
    for (const Point3& corner : Square(99, 0))
      EXPECT_GT(planes[i].SignedDistance(corner), 0.0f) << "plane " << i;
  }
  // Well beyond the water, some side plane leaves the point out.
  for (const Point3& far : {Point3(400, 0, 0), Point3(-400, 0, 0), Point3(0, 0, 500),
                            Point3(0, 0, -250)}) {
    bool outside = false;
    for (size_t i = 1; i < planes.size(); ++i) outside |= planes[i].SignedDistance(far) < 0.0f;
    EXPECT_TRUE(outside) << far.x << ", " << far.z;
  }

  // Behind the camera; and no outline.
  std::vector<Point3> behind = Square(50, 0);
  for (Point3& p : behind) p.z -= 1000;
  const ScreenRect before = rect;
  BuildWaterClipPlanes(context, 0.0f, behind, 60.0f, planes, &rect);
  EXPECT_EQ(planes, std::vector<Plane>{Plane(0, -1, 0, 0)});
  EXPECT_EQ(rect, before);
  BuildWaterClipPlanes(context, 3.0f, {}, 60.0f, planes);
  EXPECT_EQ(planes, std::vector<Plane>{Plane(0, -1, 0, 3)});
}

// The refraction pass's projection clips at the water: what lies between
// the eye and the water falls before the near plane, what lies below the
// water stays in depth range; its clip-space planes say the same. With the
// eye on the kept side the projection stays as it was.
TEST_F(WaterReflectionTest, TheObliqueProjectionClipsAtTheWater) {
  const Matrix4 view = View(Point3(0, 100, -300), Point3(0, 0, 0));
  const Plane water(0, -1, 0, 0);
  const Matrix4 oblique = ObliqueNearProjection(projection_, TransformPlane(water, view));
  const auto depth = [&](const Point3& p) {
    const Point4 clip = TransformHomogeneous(p, view * oblique);
    return clip.z / clip.w;
  };
  EXPECT_LT(depth(Point3(0, 20, -100)), 0.0f) << "above the water";
  for (const Point3& p : {Point3(0, -1, 0), Point3(0, -50, 200), Point3(30, -5, 100)}) {
    EXPECT_GE(depth(p), 0.0f) << p.y;
    EXPECT_LE(depth(p), 1.0f) << p.y;
  }
  // x and y of the clip position are those of the plain projection.
  const Point4 a = TransformHomogeneous(Point3(30, -5, 100), view * oblique);
  const Point4 b = TransformHomogeneous(Point3(30, -5, 100), view * projection_);
  EXPECT_NEAR(a.x / a.w, b.x / b.w, 1e-5f);
  EXPECT_NEAR(a.y / a.w, b.y / b.w, 1e-5f);

  const Matrix4 fromBelow = View(Point3(0, -100, -300), Point3(0, 0, 0));
  EXPECT_EQ(ObliqueNearProjection(projection_, TransformPlane(water, fromBelow)), projection_);

  // Mirrored left to right: x changes sign, nothing else.
  const Point4 m =
      TransformHomogeneous(Point3(30, -5, 100), view * MirroredXProjection(projection_));
  EXPECT_FLOAT_EQ(m.x, -b.x);
  EXPECT_FLOAT_EQ(m.y, b.y);

  RenderContext context(view, projection_);
  std::vector<Plane> clip;
  WaterClipSpacePlanes(context, {water}, false, 0.0f, 6, clip);
  ASSERT_EQ(clip.size(), 1u);
  for (const Point3& p : {Point3(5, -3, 20), Point3(5, 3, 20)}) {
    const Point4 h = TransformHomogeneous(p, view * projection_);
    const float value = clip[0].a * h.x + clip[0].b * h.y + clip[0].c * h.z + clip[0].d * h.w;
    EXPECT_EQ(value > 0.0f, water.SignedDistance(p) > 0.0f) << p.y;
  }
}

// The targets follow the viewport within 16 to 2048 a side. Without render
// targets (this device has none) there is no depth buffer: no clip planes
// and no pictures, so the water draws plainly. The state is the water's
// reflection renderer while it lives.
TEST_F(WaterReflectionTest, TheStateSizesItsTargetsAndGivesNoPicturesWithoutTargets) {
  ASSERT_EQ(GetWaterReflectionRenderer(), nullptr);
  {
    LivewalkState state;
    EXPECT_EQ(GetWaterReflectionRenderer(), &state);
    struct Case {
      int width, height, targetWidth, targetHeight;
    };
    for (const Case& c :
         {Case{3000, 10, 2048, 16}, Case{800, 600, 800, 600}, Case{8, 4000, 16, 2048}}) {
      device_.SetViewport(ScreenRect(0, 0, c.width, c.height));
      RenderContext context(View(Point3(0, 100, -300), Point3(0, 0, 0)), projection_);
      state.EnsureTargets(context);
      EXPECT_EQ(state.TargetWidth(), c.targetWidth) << c.width << " x " << c.height;
      EXPECT_EQ(state.TargetHeight(), c.targetHeight) << c.width << " x " << c.height;
      EXPECT_FALSE(state.HasDepthSurface());
      std::vector<Plane> planes{Plane(1, 2, 3, 4)};
      state.SetSceneRenderer([](RenderContext&) {});
      state.BuildClipPlanes(context, 0.0f, Square(50, 0), planes);
      EXPECT_TRUE(planes.empty());
      EXPECT_EQ(state.RenderRefraction(context, planes, 0.0f), nullptr);
      EXPECT_EQ(state.RenderReflection(context, planes, 0.0f), nullptr);
    }
    EXPECT_EQ(state.GetMatrix(), Matrix4());
  }
  EXPECT_EQ(GetWaterReflectionRenderer(), nullptr);
}

}  // namespace
