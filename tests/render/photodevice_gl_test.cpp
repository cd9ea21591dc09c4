// The hardware device in the photo edition, on a headless OpenGL context:
// the frame read back is grey whatever colour is asked (also in wireframe
// mode), and the effects get the running time, the per-pixel lit kinds and
// the highlights in the plan view.
#include <gtest/gtest.h>

#include <QImage>

#include "render/effectpool.h"
#include "render/gldevice.h"
#include "render/renderkinds.h"
#include "support/glfixture.h"
#include "support/scopededition.h"
#include "util/framevalues.h"

class PhotoGlDeviceTest : public GlDeviceFixture {
 protected:
  static void SetUpTestSuite() { MakeDevice(nullptr, 32, 32); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    Device().Settings() = DeviceSettings();
    Device().SetViewport(ScreenRect(0, 0, 32, 32));
  }
  void TearDown() override {
    if (device_ != nullptr && device_->InScene()) device_->EndFrame(nullptr);
    if (device_ != nullptr) device_->Settings() = DeviceSettings();
  }
};

TEST_F(PhotoGlDeviceTest, TheFrameIsGreyWhateverColourOrWireframe) {
  HwDevice& device = Device();
  struct Case {
    Edition edition;
    uint32_t asked;
    bool wireframe;
    uint32_t expected;
  };
  const Case cases[] = {
      {Edition::Pro, 0xFF336699u, false, 0x336699u},
      {Edition::Pro, 0xFF336699u, true, 0x000000u},
      {Edition::Photo, 0xFF336699u, false, 0xA0A0A0u},
      {Edition::Photo, 0xFFFFFFFFu, true, 0xA0A0A0u},
  };
  for (const Case& c : cases) {
    ScopedEdition edition(c.edition);
    device.Settings().debugWireframe = c.wireframe;
    ASSERT_TRUE(device.BeginFrame(c.asked));
    device.EndFrame(nullptr);
    const QImage picture = device.ReadBackBuffer();
    EXPECT_EQ(picture.pixel(0, 0) & 0xFFFFFFu, c.expected) << std::hex << c.asked;
    EXPECT_EQ(picture.pixel(31, 31) & 0xFFFFFFu, c.expected) << std::hex << c.asked;
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

// In the plan view with no walkthrough: the photo edition's effects get the
// running time, model kind 0 becomes the per-pixel lit kind 3 and a
// specular strength of 0.3 reaches the effects; the full edition's get
// none of them.
TEST_F(PhotoGlDeviceTest, ThePlanViewRunsTimeAndLightsPerPixel) {
  HwDevice& device = Device();
  FrameValuesWriter::Reset();
  FrameValuesWriter::AdvanceFrame(1.5f);
  struct Case {
    Edition edition;
    float simTime;
    int kind;
    float specular;
  };
  const Case cases[] = {
      {Edition::Pro, 0.0f, 0, 0.0f},
      {Edition::Photo, GetElapsedTime(), 3, 0.3f},
  };
  for (const Case& c : cases) {
    ScopedEdition edition(c.edition);
    device.Settings().cameraMode = 0;
    device.Settings().advancedLighting = true;
    device.SetDefaultStates();
    float value = -1.0f;
    device.Pool().GetFloats(kParamSimTime, &value, 1);
    EXPECT_FLOAT_EQ(value, c.simTime);
    device.SetRenderKind(0);
    EXPECT_EQ(device.GetRenderKind(), c.kind);
    EXPECT_EQ(device.GetVertexDeclaration(), RenderKindVertexFormat(c.kind));
    device.SetPhongSpecular(0.3f);
    device.Pool().GetFloats(kParamPhongSpecular, &value, 1);
    EXPECT_FLOAT_EQ(value, c.specular);
  }
  FrameValuesWriter::Reset();
  EXPECT_EQ(NewGlErrors(), 0u);
}
