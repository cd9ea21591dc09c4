// The render context reached by the geometry library as its draw target:
// the registered resolver hands out an adapter over the context, and what
// a shape draws through it reaches the device.
#include <gtest/gtest.h>

#include "geometry/drawsink.h"
#include "geometry/shape.h"
#include "render/contextdrawtarget.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "support/fakeapp.h"

namespace {

// Puts a recording NullDevice behind real render contexts and checks that what is drawn through
// the geometry library's target arrives there. SetUp installs the device, gives it a 200 x 100
// viewport and registers the resolver; the tests then resolve a context with GetDrawTarget, draw,
// and read the recorded calls back by name. Both registrations go through free functions and would
// outlast the fixture, so TearDown must put the previous ones back before device_ is destroyed.
class ContextDrawTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    device_.SetViewport(ScreenRect(0, 0, 200, 100));
    previousResolver_ = RegisterContextDrawTarget();
  }
  void TearDown() override {
    SetDrawTargetResolver(previousResolver_);
    SetDevice(previousDevice_);
  }

  FakeApp app_;
  NullDevice device_;
  Device* previousDevice_ = nullptr;
  DrawTargetResolver previousResolver_ = nullptr;
};

TEST_F(ContextDrawTargetTest, ResolvesEveryContextToItsOwnTarget) {
  RenderContext first;
  RenderContext second;
  DrawTarget* target = GetDrawTarget(first);
  ASSERT_NE(target, nullptr);
  EXPECT_FALSE(target->IsOffscreen());
  // The flag is set on the device, not on a context, so the target's answer has to come from the
  // device at the time of the call.
  device_.SetOffscreen(true);
  EXPECT_TRUE(GetDrawTarget(second)->IsOffscreen());
  device_.SetOffscreen(false);

  // Projections answer from the context resolved.
  Matrix4 projection;
  // A 200 x 100 view volume on a 200 x 100 viewport maps one unit to one pixel with the origin at
  // (100, 50): x = 10 lands at 110 and x = -10 at 90.
  OrthoMatrixLH(projection, 200.0f, 100.0f, 0.0f, 10.0f);
  RenderContext ortho(Matrix4(), projection);
  Point2 screen;
  EXPECT_EQ(GetDrawTarget(ortho)->ProjectPointToScreen(Point3(10, 0, 1), screen), 0u);
  EXPECT_NEAR(screen.x, 110.0f, 1e-3f);
  EXPECT_NEAR(screen.y, 50.0f, 1e-3f);
  const Point2 projected = GetDrawTarget(ortho)->Project(Point3(-10, 0, 1));
  EXPECT_NEAR(projected.x, 90.0f, 1e-3f);
}

TEST_F(ContextDrawTargetTest, DrawsThroughTheContextToTheDevice) {
  RenderContext context;
  DrawTarget* target = GetDrawTarget(context);
  ASSERT_NE(target, nullptr);

  const Point3 line[3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}};
  target->DrawLines(line, 3, 0xFF00FF00u, kRenderKindBlendedLines);
  const std::vector<DeviceCall> strips = device_.CallsNamed("DrawLineStrip");
  ASSERT_EQ(strips.size(), 1u);
  EXPECT_EQ(strips[0].ints[0], 3);
  EXPECT_EQ(strips[0].lines[2].colour, 0xFF00FF00u);

  // Recorded calls pile up, so each draw starts from an empty list; otherwise the counts below
  // would include earlier draws.
  device_.ClearCalls();
  target->DrawSprite(20, 20, UiMarker::kCtrlPoint, 4, 4, kRenderKindScreenQuad, 0xFFFFFFFFu, 0,
                     true);
  ASSERT_EQ(device_.CallsNamed("DrawFan28").size(), 1u);
  const std::vector<DeviceCall> textures = device_.CallsNamed("SetTexture0");
  ASSERT_EQ(textures.size(), 1u);
  EXPECT_TRUE(textures[0].text.contains(QLatin1String("CtrlPoint.tga")));

  device_.ClearCalls();
  target->DrawBand(Point3(0, 0, 0), Point3(0, 3, 0), 0.5f, 0xFFFF0000u);
  ASSERT_EQ(device_.CallsNamed("DrawFan24").size(), 1u);
  EXPECT_EQ(device_.CallsNamed("DrawFan24")[0].ints[0], 4);

  device_.ClearCalls();
  target->DrawPlanCurve(line, 3, false, false, 0xFFFFFFFFu);
  EXPECT_EQ(device_.CallsNamed("DrawStrip").size(), 1u);
}

TEST_F(ContextDrawTargetTest, AShapeOutlineReachesTheDevice) {
  Polyline outline;
  outline.SetPoints({{-0.5f, 0, 0.2f}, {0.5f, 0, 0.2f}, {0.5f, 0.5f, 0.6f}}, true, nullptr);
  RenderContext context;
  outline.DrawPlanOutline(context, 0, -1);
  const std::vector<DeviceCall> strips = device_.CallsNamed("DrawStrip");
  ASSERT_EQ(strips.size(), 1u);
  EXPECT_EQ(strips[0].floats[0], 67.0f);  // the selection outline kind

  // Without the resolver nothing is drawn.
  SetDrawTargetResolver(nullptr);
  // The first outline left a DrawStrip in the record, which would fail the emptiness check.
  device_.ClearCalls();
  outline.DrawPlanOutline(context, 0, -1);
  EXPECT_TRUE(device_.CallsNamed("DrawStrip").empty());
}

}  // namespace
