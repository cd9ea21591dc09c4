// What the devices do differently in the photo edition, headless: the
// frame's clear colour (read back from the software device), the render
// kinds a set kind becomes, the highlight strength the effects get and the
// shaders' time, each in both editions.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "render/device.h"
#include "render/renderkinds.h"
#include "render/swdevice.h"
#include "support/fakeapp.h"
#include "support/scopededition.h"
#include "util/framevalues.h"

namespace {

constexpr uint32_t kGrey = 0xA0A0A0u;

// Whatever colour is asked, and in the wireframe mode too, the photo
// edition's frame is grey; the full edition's is the colour asked. The
// software device draws no wireframe, so its full-edition frame keeps the
// colour asked in that mode as well.
TEST(PhotoDeviceTest, TheFrameIsClearedToGreyInThePhotoEdition) {
  FakeApp app;
  struct Case {
    Edition edition;
    uint32_t asked;
    bool wireframe;
    uint32_t rule;      // FrameClearColour
    uint32_t software;  // the software device's pixels
  };
  const Case cases[] = {
      {Edition::Pro, 0xFF336699u, false, 0xFF336699u, 0x336699u},
      {Edition::Pro, 0xFF336699u, true, 0xFF000000u, 0x336699u},
      {Edition::Photo, 0xFF336699u, false, 0xFFA0A0A0u, kGrey},
      {Edition::Photo, 0xFFFFFFFFu, true, 0xFFA0A0A0u, kGrey},
      {Edition::Photo, 0x00000000u, false, 0xFFA0A0A0u, kGrey},
  };
  for (const Case& c : cases) {
    ScopedEdition edition(c.edition);
    EXPECT_EQ(FrameClearColour(c.asked, c.wireframe), c.rule) << std::hex << c.asked;

    SwDevice device;
    device.SetBackBufferSize(16, 16);
    ASSERT_TRUE(device.Init(nullptr, nullptr));
    device.Settings().debugWireframe = c.wireframe;
    device.SetClearColourFlag(true);
    device.SetViewport(ScreenRect(0, 0, 16, 16));
    ASSERT_TRUE(device.BeginFrame(c.asked));
    device.EndFrame(nullptr);
    const QImage picture = device.ReadBackBuffer();
    ASSERT_EQ(picture.size(), QSize(16, 16));
    EXPECT_EQ(picture.pixel(0, 0) & 0xFFFFFFu, c.software) << std::hex << c.asked;
    EXPECT_EQ(picture.pixel(15, 15) & 0xFFFFFFu, c.software) << std::hex << c.asked;
  }
}

// With "AdvancedLighting" the model kinds become their per-pixel lit forms
// in the perspective view, and in the photo edition in every view; never
// off-screen. The plan's own substitutions stay in both editions.
TEST(PhotoDeviceTest, PerPixelLightingReachesEveryViewOfThePhotoEdition) {
  struct Case {
    Edition edition;
    int cameraMode;
    bool advanced;
    bool offscreen;
    int kind;
    int expected;
  };
  const Case cases[] = {
      {Edition::Pro, 2, true, false, 0, 3},
      {Edition::Pro, 0, true, false, 0, 0},
      {Edition::Pro, 0, true, false, 2, 2},
      {Edition::Photo, 0, true, false, 0, 3},
      {Edition::Photo, 0, true, false, 2, 4},
      {Edition::Photo, 2, true, false, 2, 4},
      {Edition::Photo, 0, false, false, 0, 0},
      {Edition::Photo, 0, true, true, 0, 0},
      // The plan still shows no environment reflection: 9 becomes 0, which
      // is not lit per pixel afterwards.
      {Edition::Photo, 0, true, false, 9, 0},
      {Edition::Photo, 0, true, false, 13, 14},
  };
  for (const Case& c : cases) {
    ScopedEdition edition(c.edition);
    RenderKindConditions conditions;
    conditions.viewSubstitutions = true;
    conditions.cameraMode = c.cameraMode;
    conditions.advancedLighting = c.advanced;
    conditions.offscreen = c.offscreen;
    EXPECT_EQ(SubstitutedRenderKind(c.kind, conditions), c.expected)
        << (c.edition == Edition::Photo ? "photo" : "full") << " view " << c.cameraMode
        << " advanced " << c.advanced << " off-screen " << c.offscreen << " kind " << c.kind;
  }
}

// "PhongSpecular": the lit perspective view gives the strength (halved by
// night) in both editions; elsewhere the full edition gives none, the
// photo edition keeps strengths of 0.3 and more.
TEST(PhotoDeviceTest, ThePhotoEditionKeepsClearHighlightsOutsideTheLitPerspective) {
  struct Case {
    Edition edition;
    bool advanced;
    int cameraMode;
    bool daytime;
    float strength;
    float expected;
  };
  const Case cases[] = {
      {Edition::Pro, true, 2, true, 0.8f, 0.8f},
      {Edition::Pro, true, 2, false, 0.8f, 0.4f},
      {Edition::Pro, true, 0, true, 0.8f, 0.0f},
      {Edition::Pro, false, 2, true, 0.8f, 0.0f},
      {Edition::Photo, true, 2, false, 0.8f, 0.4f},
      {Edition::Photo, false, 0, true, 0.3f, 0.3f},
      {Edition::Photo, false, 0, true, 0.29f, 0.0f},
      {Edition::Photo, false, 2, false, 0.3f, 0.3f},
      {Edition::Photo, true, 0, false, 0.6f, 0.6f},
      {Edition::Photo, true, 0, true, 0.29f, 0.0f},
  };
  for (const Case& c : cases) {
    ScopedEdition edition(c.edition);
    DeviceSettings settings;
    settings.advancedLighting = c.advanced;
    settings.cameraMode = c.cameraMode;
    settings.daytimePreset = c.daytime;
    EXPECT_FLOAT_EQ(PhongSpecularStrength(c.strength, settings), c.expected)
        << (c.edition == Edition::Photo ? "photo" : "full") << " advanced " << c.advanced
        << " view " << c.cameraMode << " strength " << c.strength;
  }
}

// The shaders' time stands still outside the walkthrough in the full
// edition; in the photo edition it is the program's running time in every
// view.
TEST(PhotoDeviceTest, TheShadersTimeRunsInEveryViewOfThePhotoEdition) {
  FrameValuesWriter::Reset();
  FrameValuesWriter::AdvanceFrame(2.4f);
  const float running = GetElapsedTime();
  struct Case {
    Edition edition;
    bool walkthrough;
    bool runs;
    float time;
  };
  const Case cases[] = {
      {Edition::Pro, false, false, 0.0f},
      {Edition::Pro, true, true, 7.5f},
      {Edition::Photo, false, true, running},
      {Edition::Photo, true, true, running},
  };
  for (const Case& c : cases) {
    ScopedEdition edition(c.edition);
    DeviceSettings settings;
    settings.walkthroughRunning = c.walkthrough;
    settings.simTime = 7.5f;
    EXPECT_EQ(ShaderTimeRuns(settings), c.runs) << c.walkthrough;
    EXPECT_FLOAT_EQ(ShaderSimTime(settings), c.time) << c.walkthrough;
  }
  FrameValuesWriter::Reset();
}

}  // namespace
