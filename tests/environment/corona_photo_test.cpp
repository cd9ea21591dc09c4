// The glow of a light in the photo edition: its occlusion is tested again
// under a still camera, and aimed at the point of the main view's world
// where the glow shows on screen, so that what covers it on screen hides
// it.
#include <gtest/gtest.h>

#include "geometry/clipflags.h"
#include "geometry/matrix4.h"
#include "geometry/random.h"
#include "render/environment/corona.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "support/scopededition.h"
#include "util/framevalues.h"

namespace {

bool gClearView = true;
int gTests = 0;
Point3 gAimedAt;

bool CountingOcclusion(const Point3&, const Point3& corona, const ControlRef&, float) {
  ++gTests;
  gAimedAt = corona;
  return gClearView;
}

ProjectionContext Camera(const Point3& eye, const Point3& target) {
  ProjectionContext camera;
  camera.viewport = ScreenRect(0, 0, 400, 300);
  MakeLookAtMatrix(camera.view, eye, target, Point3(0, 1, 0));
  PerspectiveFovMatrixLH(camera.projection, 0.8f, 400.0f / 300.0f, 1.0f, 5000.0f);
  camera.viewProjection = camera.view * camera.projection;
  return camera;
}

class FakeMainView : public MainViewSource {
 public:
  int ActiveCameraSlot() const override { return 0; }
  const ProjectionContext& Projection() const override { return camera; }
  ProjectionContext camera = Camera(Point3(0, 400, -10), Point3(0, 0, 0));
};

class CoronaPhotoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    device_.SetViewport(ScreenRect(0, 0, 400, 300));
    previousTest_ = SetCoronaOcclusionTest(&CountingOcclusion);
    previousView_ = SetMainView(&main_);
    seed_ = GetRandomSeed();
    SetRandomSeed(11);
    FrameValuesWriter::Reset();
    GetGlowSettings() = GlowSettings();
    gClearView = true;
    gTests = 0;
  }
  void TearDown() override {
    FrameValuesWriter::Reset();
    SetRandomSeed(seed_);
    SetMainView(previousView_);
    SetCoronaOcclusionTest(previousTest_);
    SetDevice(previousDevice_);
  }

  NullDevice device_;
  FakeMainView main_;
  Device* previousDevice_ = nullptr;
  CoronaOcclusionTest previousTest_ = nullptr;
  MainViewSource* previousView_ = nullptr;
  uint32_t seed_ = 0;
};

// Under a still camera the full edition keeps its first result; the photo
// edition tests again every 0.1 to 0.2 s, so a glow that something comes
// to cover fades out without the camera moving.
TEST_F(CoronaPhotoTest, AStillCameraKeepsTestingInThePhotoEdition) {
  struct Case {
    Edition edition;
    bool fadesOut;
  };
  for (const Case& c : {Case{Edition::Photo, true}, Case{Edition::Pro, false}}) {
    ScopedEdition edition(c.edition);
    FrameValuesWriter::Reset();
    gClearView = true;
    gTests = 0;
    Corona corona;
    corona.SetFarDistance(Corona::kNoFarDistance);
    const Point3 eye(0, 0, 100);
    for (int frame = 0; frame < 2; ++frame) {
      FrameValuesWriter::AdvanceFrame(0.05f);
      corona.UpdateFade(eye, Point3());
    }
    EXPECT_EQ(gTests, 1);
    ASSERT_TRUE(corona.IsVisible());
    gClearView = false;
    int testsInASecond = 0;
    for (int frame = 0; frame < 20; ++frame) {
      const int before = gTests;
      FrameValuesWriter::AdvanceFrame(0.05f);
      corona.UpdateFade(eye, Point3());
      testsInASecond += gTests - before;
    }
    if (c.fadesOut) {
      EXPECT_GE(testsInASecond, 3);
      EXPECT_LE(testsInASecond, 10);
      EXPECT_FALSE(corona.IsVisible());
      EXPECT_EQ(corona.GetIntensity(), 0.0f);
    } else {
      EXPECT_EQ(testsInASecond, 0);
      EXPECT_TRUE(corona.IsVisible());
    }
  }
}

// Drawn through a camera of its own (a photo design's), the glow's test is
// aimed at the point of the main view's world that shows at the same place
// on screen; in the full edition at its world position.
TEST_F(CoronaPhotoTest, TheTestAimsWhereTheGlowShowsOnTheMainScreen) {
  const ProjectionContext own = Camera(Point3(120, 90, -200), Point3(20, 10, 30));
  const Matrix4 world = Matrix4::Translation(15, 5, 25);
  const Point3 local(4, 6, -3);
  const Point3 worldPosition = TransformCoord(local, world);
  struct Case {
    Edition edition;
    bool onOwnScreenPoint;
  };
  for (const Case& c : {Case{Edition::Photo, true}, Case{Edition::Pro, false}}) {
    ScopedEdition edition(c.edition);
    FrameValuesWriter::Reset();
    gTests = 0;
    Corona corona;
    corona.SetPosition(local);
    corona.SetFarDistance(Corona::kNoFarDistance);
    RenderContext context(own.view, own.projection);
    context.SetWorldMatrix(world);
    FrameValuesWriter::AdvanceFrame(0.05f);
    corona.Draw(context);
    ASSERT_EQ(gTests, 1);
    if (!c.onOwnScreenPoint) {
      EXPECT_LT(gAimedAt.Distance(worldPosition), 1e-3f);
      continue;
    }
    // The aimed point on the main screen is the glow on its own camera's.
    Point3 mainScreen, ownScreen;
    main_.camera.viewProjection.ProjectPoint(mainScreen, gAimedAt);
    own.viewProjection.ProjectPoint(ownScreen, worldPosition);
    EXPECT_NEAR(mainScreen.x, ownScreen.x, 1e-3f);
    EXPECT_NEAR(mainScreen.y, ownScreen.y, 1e-3f);
    EXPECT_GT(gAimedAt.Distance(worldPosition), 10.0f);
  }
}

}  // namespace
