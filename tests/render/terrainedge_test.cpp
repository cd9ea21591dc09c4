// Whether the edge effect's pass runs for a frame as the device describes
// it (plan or 3-D view, low-end or graded device, the setting) and over
// which viewport it lays its result.
#include <gtest/gtest.h>

#include "render/nulldevice.h"
#include "render/terrainedge.h"
#include "support/fakeapp.h"

namespace {

// A device whose quality grade the test sets.
class GradedDevice : public NullDevice {
 public:
  GradedDevice(bool lowEnd, int quality) : NullDevice(lowEnd) { SetQualityLevel(quality); }
};

// Notes the quad laid over the frame (the one drawn with effect 4).
class OverlayTargets : public EdgeEffectTargets {
 public:
  bool Create() override { return true; }
  void Release() override {}
  void SaveFrameTargets() override {}
  void RestoreFrameTargets() override {}
  void Bind(int, bool, uint32_t, bool) override {}
  void DrawLayer(int, bool) override {}
  void DrawQuad(const EdgeQuad& quad, int, int effect) override {
    if (effect == 4) overlay = quad;
  }
  void DrawBlur(const EdgeQuad&, int, float) override {}
  EdgeQuad overlay{};
};

}  // namespace

TEST(EdgeEffectFrameTest, TheDeviceDecidesWhetherThePassRunsAndWhere) {
  FakeApp app;
  const struct {
    const char* name;
    bool lowEnd;
    int quality;
    int cameraMode;
    bool setting;
    bool runs;
  } cases[] = {
      {"perspective on a high-grade device", false, 2, 2, true, true},
      {"the plan", false, 2, 0, true, false},
      {"a low-end device", true, 2, 2, true, false},
      {"a medium-grade device ignores the setting", false, 1, 2, true, false},
      {"the setting off", false, 2, 2, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GradedDevice device(c.lowEnd, c.quality);
    device.Settings().cameraMode = c.cameraMode;
    device.SetViewport(ScreenRect(10, 20, 330, 220));
    OverlayTargets targets;
    EdgeEffectSurfaces surfaces(&targets);
    EXPECT_EQ(surfaces.Render(EdgeEffectFrameOf(device, c.setting), true, false), c.runs);
    if (!c.runs) continue;
    // Laid over the 320 x 200 viewport, half a pixel of it left and up.
    EXPECT_FLOAT_EQ(targets.overlay[0].x, -1.0f - 1.0f / 320);
    EXPECT_FLOAT_EQ(targets.overlay[0].y, 1.0f + 1.0f / 200);
  }
}
