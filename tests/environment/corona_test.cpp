/*
 * Checks how a light's glow fades, when it tests for occlusion and what it queues for drawing,
 * without a scene or a real graphics device. The fixture swaps in a null device and a counting
 * occlusion test, and fixes the random seed and frame clock so that runs repeat. A typical test
 * places a glow, advances the clock by hand, calls UpdateFade or Draw, then reads back intensity,
 * visibility, test count or queued draws. Two globals link the tests to the occlusion function,
 * which cannot reach the fixture.
 */
#include "render/environment/corona.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/matrix4.h"
#include "geometry/random.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "util/framevalues.h"

namespace {

// What the scene's ray would say, and how often it was asked.
bool gClearView = true;
int gOcclusionTests = 0;

// True means a clear view. Both points are ignored, so the tests steer visibility through
// gClearView alone.
bool FakeOcclusion(const Point3&, const Point3&, const ControlRef&, float) {
  ++gOcclusionTests;
  return gClearView;
}

class CoronaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // device_ dies with the fixture, so the device that was set before is kept and put back in
    // TearDown.
    previousDevice_ = SetDevice(&device_);
    previousTest_ = SetCoronaOcclusionTest(&FakeOcclusion);
    seed_ = GetRandomSeed();
    SetRandomSeed(7);
    FrameValuesWriter::Reset();
    GetGlowSettings() = GlowSettings();
    gClearView = true;
    gOcclusionTests = 0;
  }
  void TearDown() override {
    GetGlowSettings() = GlowSettings();
    FrameValuesWriter::Reset();
    SetRandomSeed(seed_);
    SetCoronaOcclusionTest(previousTest_);
    SetDevice(previousDevice_);
  }

  // A glow at the origin shining up, seen up to `farDistance`.
  static void Place(Corona& corona, float farDistance, float inner = 0.0f, float outer = 0.0f) {
    corona.SetPosition(Point3());
    corona.SetDirection(Point3(0, 1, 0));
    corona.SetAngles(inner, outer);
    corona.SetSize(10.0f);
    corona.SetFarDistance(farDistance);
  }

  // A frame of `step` seconds with the eye at `eye`.
  static void Frame(Corona& corona, float step, const Point3& eye) {
    // The clock must move first: UpdateFade is given no time step and takes it from the frame
    // values.
    FrameValuesWriter::AdvanceFrame(step);
    corona.UpdateFade(eye, corona.GetPosition());
  }

  NullDevice device_;
  Device* previousDevice_ = nullptr;
  CoronaOcclusionTest previousTest_ = nullptr;
  uint32_t seed_ = 0;
};

TEST_F(CoronaTest, DistanceAndConeFadeTheGlow) {
  struct Case {
    const char* what;
    float farDistance;
    float inner, outer;
    float distance;
    float angle;  // off the beam axis, radians
    float expected;
  };
  // The distance part falls linearly from the fade start to the far distance: at 400 of 720 it is
  // 1 - 328 / 648, about 0.494. Between the cones the fall is not linear: 0.75 lies halfway from
  // 0.5 to 1.0, and the expected 0.75 equals 1 - 0.5 squared.
  const Case cases[] = {
      {"inside the fade start", 720, 0, 0, 50, 0, 1.0f},
      {"at 400 of 720", 720, 0, 0, 400, 0, 1.0f - (400.0f - 72.0f) / (720.0f - 72.0f)},
      {"at the far distance", 720, 0, 0, 720, 0, 0.0f},
      {"beyond the far distance", 720, 0, 0, 900, 0, 0.0f},
      {"inside the inner cone", 720, 0.5f, 1.0f, 20, 0.3f, 1.0f},
      {"between the cones", 720, 0.5f, 1.0f, 20, 0.75f, 0.75f},
      {"on the outer cone", 720, 0.5f, 1.0f, 20, 1.0f, 0.0f},
      {"outside the cone", 720, 0.5f, 1.0f, 20, 1.4f, 0.0f},
      {"the sun ignores distance", Corona::kNoFarDistance, 0, 0, 5.0e6f, 0, 1.0f},
      {"the sun ignores its cone", Corona::kNoFarDistance, 0.5f, 1.0f, 100, 2.0f, 1.0f},
  };
  for (const Case& c : cases) {
    Corona corona;
    Place(corona, c.farDistance, c.inner, c.outer);
    const Point3 eye(c.distance * std::sin(c.angle), c.distance * std::cos(c.angle), 0.0f);
    EXPECT_NEAR(corona.ViewFactor(eye, Point3(), Point3(0, 1, 0)), c.expected, 1e-4f) << c.what;
  }
}

TEST_F(CoronaTest, FadeStartIsATenthOfTheFarDistance) {
  Corona corona;
  corona.SetFarDistance(720.0f);
  EXPECT_FLOAT_EQ(corona.GetFadeStart(), 72.0f);
  // The value for no limit comes back whole, not cut to a tenth.
  corona.SetFarDistance(Corona::kNoFarDistance);
  EXPECT_FLOAT_EQ(corona.GetFadeStart(), Corona::kNoFarDistance);
}

TEST_F(CoronaTest, FadesInAndOutInAnEighthOfASecond) {
  Corona corona;
  Place(corona, 720.0f);
  Point3 eye(0, 0, 100);
  Frame(corona, 0.05f, eye);
  EXPECT_EQ(gOcclusionTests, 1);
  EXPECT_TRUE(corona.IsVisible());
  // A full fade takes 1/8 s, so 0.05 s adds 0.05 * 8 = 0.4.
  EXPECT_NEAR(corona.GetIntensity(), 0.4f, 1e-5f);
  Frame(corona, 0.05f, eye);
  EXPECT_NEAR(corona.GetIntensity(), 0.8f, 1e-5f);
  Frame(corona, 0.05f, eye);
  // 0.8 + 0.4 would be 1.2, but the fade stops at 1. The eye is 100 units off, past the fade start
  // at 72, so the distance factor is not part of this value.
  EXPECT_FLOAT_EQ(corona.GetIntensity(), 1.0f);

  // Something comes between: the next test (after 0.1 s and a move of the
  // eye) finds it hidden, and it fades out.
  gClearView = false;
  eye = Point3(0, 0, 110);
  // The next test may come a few frames late, so the loop waits for it, at most half a second.
  for (int i = 0; i < 10 && corona.IsVisible(); ++i) Frame(corona, 0.05f, eye);
  EXPECT_FALSE(corona.IsVisible());
  const float hiddenAt = corona.GetIntensity();
  Frame(corona, 0.05f, eye);
  EXPECT_NEAR(corona.GetIntensity(), std::max(hiddenAt - 0.4f, 0.0f), 1e-5f);
  for (int i = 0; i < 4; ++i) Frame(corona, 0.05f, eye);
  EXPECT_EQ(corona.GetIntensity(), 0.0f);
}

TEST_F(CoronaTest, GrowsOnlyUpToItsLightsIntensity) {
  Corona corona;
  Place(corona, 720.0f);
  corona.SetMaxIntensity(0.3f);
  for (int i = 0; i < 5; ++i) Frame(corona, 0.05f, Point3(0, 0, 100));
  EXPECT_FLOAT_EQ(corona.GetIntensity(), 0.3f);
}

TEST_F(CoronaTest, AnEyeStandingStillKeepsTheLastResult) {
  Corona corona;
  Place(corona, 720.0f);
  const Point3 eye(0, 0, 100);
  Frame(corona, 0.05f, eye);
  ASSERT_EQ(gOcclusionTests, 1);
  gClearView = false;
  // Two seconds pass with the view blocked, yet the glow stays visible because no new test asks.
  for (int i = 0; i < 40; ++i) Frame(corona, 0.05f, eye);
  EXPECT_EQ(gOcclusionTests, 1);
  EXPECT_TRUE(corona.IsVisible());
  // A move of less than one unit is standing still too.
  Frame(corona, 0.05f, Point3(0, 0, 100.5f));
  EXPECT_EQ(gOcclusionTests, 1);
}

TEST_F(CoronaTest, AMovingEyeTestsAtMostEveryTenthOfASecond) {
  Corona corona;
  Place(corona, 720.0f);
  // One second of 100 frames, the eye walking 2 units a frame.
  for (int i = 0; i < 100; ++i) Frame(corona, 0.01f, Point3(0, 0, 100.0f + 2.0f * i));
  // Tests at least 0.1 s apart give at most 10 in the second; the lower bound allows gaps of about
  // 0.2 s.
  EXPECT_GE(gOcclusionTests, 5);
  EXPECT_LE(gOcclusionTests, 10);
}

TEST_F(CoronaTest, DrawsInTheViewAndRefractionPassesOnly) {
  struct Case {
    int pass;
    size_t queued;
  };
  const Case cases[] = {{RenderContext::kPassView, 1},
                        {RenderContext::kPassRefraction, 1},
                        {RenderContext::kPassReflection, 0},
                        {RenderContext::kPassShadow, 0}};
  for (const Case& c : cases) {
    Corona corona;
    Place(corona, 720.0f);
    corona.SetIntensity(1.0f);
    Matrix4 view;
    MakeLookAtMatrix(view, Point3(0, 50, -100), Point3(), Point3(0, 1, 0));
    Matrix4 projection;
    MakePerspectiveMatrix(projection, 1.0f, 1.0f, 1.0f, 1000.0f);
    RenderContext context(view, projection, c.pass);
    FrameValuesWriter::AdvanceFrame(0.05f);
    corona.Draw(context);
    EXPECT_EQ(context.DeferredCount(), c.queued) << "pass " << c.pass;
    context.FlushDeferred();
  }
}

TEST_F(CoronaTest, CoronasOffHidesEveryGlowAndKeepsItsFade) {
  Corona corona;
  Place(corona, 720.0f);
  corona.SetIntensity(0.6f);
  GetGlowSettings().coronas = false;
  Matrix4 view;
  MakeLookAtMatrix(view, Point3(0, 50, -100), Point3(), Point3(0, 1, 0));
  Matrix4 projection;
  MakePerspectiveMatrix(projection, 1.0f, 1.0f, 1.0f, 1000.0f);
  RenderContext context(view, projection);
  // With coronas on, Draw also runs the occlusion test; here five frames leave the test count at 0
  // and the intensity at 0.6.
  for (int i = 0; i < 5; ++i) {
    FrameValuesWriter::AdvanceFrame(0.05f);
    corona.Draw(context);
  }
  EXPECT_EQ(context.DeferredCount(), 0u);
  EXPECT_FLOAT_EQ(corona.GetIntensity(), 0.6f);
  EXPECT_EQ(gOcclusionTests, 0);
}

TEST_F(CoronaTest, TheQueuedGlowDrawsWithTheGlowEffectAfterNearlyEverything) {
  Corona corona;
  Place(corona, 720.0f);
  corona.SetIntensity(1.0f);
  Matrix4 view;
  MakeLookAtMatrix(view, Point3(0, 50, -100), Point3(), Point3(0, 1, 0));
  Matrix4 projection;
  MakePerspectiveMatrix(projection, 1.0f, 1.0f, 1.0f, 1000.0f);
  RenderContext context(view, projection);
  FrameValuesWriter::AdvanceFrame(0.05f);
  corona.Draw(context);
  // Calls made while queueing are dropped, so the fan found below comes from the flush.
  device_.ClearCalls();
  context.FlushDeferred();
  const std::vector<DeviceCall> fans = device_.CallsNamed("DrawFan24");
  ASSERT_EQ(fans.size(), 1u);
  EXPECT_EQ(static_cast<int>(fans[0].floats[0]), Corona::kRenderKind);
  // A depth of 1 shows that whatever the draw pushed was popped again.
  EXPECT_EQ(context.MatrixStackDepth(), 1u);
}

}  // namespace
