// The water surface in the photo edition: its waves run in every view
// without a walkthrough, and the reflecting water shows at every distance,
// glowing by the photo lighting preset ("PhotoTimeOfDay") rather than by the
// walkthrough's time of day.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scenebackpicture.h"
#include "geometry/matrix4.h"
#include "geometry/plane.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "render/texture.h"
#include "render/water.h"
#include "support/fakeapp.h"
#include "support/scopededition.h"
#include "util/framevalues.h"

namespace {

constexpr int kGrid = 9;
constexpr int kMiddle = 4 * kGrid + 4;

// The design's photo lighting preset as the settings would give it.
class FakePhotoSettings : public ScenePhotoSettings {
 public:
  int GetPhotoTimeOfDay() const override { return timeOfDay; }
  int timeOfDay = 0;
};

// The scene's pictures for the reflecting water, always there.
class Pictures : public WaterReflectionRenderer {
 public:
  void BuildClipPlanes(RenderContext&, float level, const std::vector<Point3>&,
                       std::vector<Plane>& planes) override {
    planes = {Plane(0, -1, 0, level)};
  }
  Texture* RenderRefraction(RenderContext&, const std::vector<Plane>&, float) override {
    return &refraction;
  }
  Texture* RenderReflection(RenderContext&, const std::vector<Plane>&, float) override {
    return &reflection;
  }
  Texture refraction{QStringLiteral("refraction")};
  Texture reflection{QStringLiteral("reflection")};
};

class WaterPhotoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    previousSettings_ = SetScenePhotoSettings(&settings_);
    FrameValuesWriter::Reset();
  }
  void TearDown() override {
    FrameValuesWriter::Reset();
    SetScenePhotoSettings(previousSettings_);
    SetDevice(previousDevice_);
  }

  // A grid over (0, 0) - (size, size) at the level.
  static void Fill(Water& water, float size, float level) {
    std::vector<Vertex>& vertices = water.Vertices()->Edit();
    const int n = water.Columns();
    for (int j = 0; j < water.Rows(); ++j)
      for (int i = 0; i < n; ++i) {
        const float x = i * size / (n - 1);
        const float z = j * size / (water.Rows() - 1);
        vertices[static_cast<size_t>(j) * n + i] = {x, level, z, 0, 1, 0, x / 48, z / 48};
      }
    water.SetLevel(level);
    water.UpdateBounds();
  }

  FakeApp app_;
  NullDevice device_;
  FakePhotoSettings settings_;
  Device* previousDevice_ = nullptr;
  ScenePhotoSettings* previousSettings_ = nullptr;
};

// Without a walkthrough, the photo edition's waves step from the draw's
// animation and from the update alike (at most 30 times a second); the
// full edition's stay still.
TEST_F(WaterPhotoTest, TheWavesRunInEveryViewWithoutAWalkthrough) {
  struct Case {
    Edition edition;
    bool fromUpdate;
    bool steps;
  };
  const Case cases[] = {
      {Edition::Photo, false, true},
      {Edition::Photo, true, true},
      {Edition::Pro, false, false},
      {Edition::Pro, true, false},
  };
  device_.Settings().walkthroughRunning = false;
  for (const Case& c : cases) {
    ScopedEdition edition(c.edition);
    Water water;
    water.Setup(kGrid, kGrid, 0, false, nullptr, nullptr);
    Fill(water, 80, 0.0f);
    water.Disturb(kMiddle, 1.0f);
    FrameValuesWriter::AdvanceFrame(0.1f);
    c.fromUpdate ? water.Update() : water.Animate();
    const float first = water.WaveHeight(kMiddle);
    EXPECT_EQ(first != 0.0f, c.steps) << c.fromUpdate;
    // Too soon after that step: nothing more.
    FrameValuesWriter::AdvanceFrame(0.01f);
    c.fromUpdate ? water.Update() : water.Animate();
    EXPECT_EQ(water.WaveHeight(kMiddle), first) << c.fromUpdate;
  }
}

// However far the eye, the photo edition's reflecting water draws alone
// and whole ("Water2Alpha" 1); its glow is 1 by day and half its glow
// value at night, within 1 to 2.
TEST_F(WaterPhotoTest, TheReflectingWaterShowsAtEveryDistanceAndGlowsByThePhotoPreset) {
  ScopedEdition photo(Edition::Photo);
  Pictures pictures;
  WaterReflectionRenderer* previous = SetWaterReflectionRenderer(&pictures);
  GetWaterSettings() = WaterSettings();
  struct Case {
    int timeOfDay;
    float glowValue;
    float eyeDistance;
    float glow;
  };
  const Case cases[] = {
      {1, 3.0f, 100.0f, 1.5f},   {1, 5.0f, 100.0f, 2.0f},  {1, 1.5f, 100.0f, 1.0f},
      {0, 3.0f, 100.0f, 1.0f},   {1, 3.0f, 5000.0f, 1.5f},
  };
  for (const Case& c : cases) {
    settings_.timeOfDay = c.timeOfDay;
    Water water;
    const std::vector<std::vector<Point3>> polygons{
        {{0, 0, 0}, {160, 0, 0}, {160, 0, 160}, {0, 0, 160}}};
    water.Setup(16, 16, 0, true, &polygons, nullptr);
    Fill(water, 160, -4);
    water.SetNightGlow(c.glowValue);
    Matrix4 view;
    MakeLookAtMatrix(view, Point3(150 + c.eyeDistance, -4, 80), Point3(80, -4, 80),
                     Point3(0, 1, 0));
    Matrix4 projection;
    PerspectiveFovMatrixLH(projection, 0.8f, 1.0f, 1, 10000);
    RenderContext context(view, projection);
    water.Draw(context);
    device_.ClearCalls();
    context.FlushDeferred();
    std::vector<int> kinds;
    int kind = -1;
    float alpha = -1.0f;
    float glow = -1.0f;
    for (const DeviceCall& call : device_.calls) {
      if (call.name == "SetRenderKind") kind = call.ints[0];
      if (call.name == "SetWater2Alpha") alpha = call.floats[0];
      if (call.name == "SetWaterGlow") glow = call.floats[0];
      if (call.name == "DrawIndexedStrip") kinds.push_back(kind);
    }
    const std::string what = "time of day " + std::to_string(c.timeOfDay) + ", glow " +
                             std::to_string(c.glowValue) + ", at " +
                             std::to_string(c.eyeDistance);
    EXPECT_EQ(kinds, std::vector<int>{kWater2MaskKind}) << what;
    EXPECT_FLOAT_EQ(alpha, 1.0f) << what;
    EXPECT_FLOAT_EQ(glow, c.glow) << what;
  }
  SetWaterReflectionRenderer(previous);
}

}  // namespace
