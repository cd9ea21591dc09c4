// The edge effect on the OpenGL device: its targets made, cleared and given
// up again, a device that cannot make them, and the whole pass through the
// effects: layers drawn in a colour, combined on grey, blurred and laid over
// a frame, which changes exactly where the layers asked and nowhere else;
// and the one call the terrain drawer makes.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "objects/terrain/terraintiles.h"
#include "render/edgeeffecttargets.h"
#include "render/gldevice.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "render/renderstates.h"
#include "render/terrainedge.h"
#include "support/glfixture.h"

namespace {

uint32_t Rgb(QRgb pixel) { return pixel & 0x00FFFFFFu; }

// A rectangle in clip units (y up), drawn at a depth from 0 (near) to 1.
struct ClipRect {
  float left, bottom, right, top;
  float depth;
};

class EdgeEffectTargetsTest : public GlDeviceFixture {
 protected:
  static constexpr int kFrameSide = 64;
  // The frame the pass lays its result over: one plain "ground" colour.
  static constexpr uint32_t kGround = 0x46A078u;
  // The layers' bands, and the ground the layers draw first (in white, for
  // depth only) over the whole view at middle depth.
  static constexpr ClipRect kBand1{-0.5f, -0.5f, 0.0f, 0.5f, 0.5f};
  static constexpr ClipRect kBand2{0.25f, 0.0f, 0.75f, 0.5f, 0.5f};
  // Part of layer 2's band behind the ground: hidden.
  static constexpr ClipRect kBand2Hidden{0.25f, -0.5f, 0.75f, 0.0f, 0.9f};
  static constexpr ClipRect kGroundRect{-1.0f, -1.0f, 1.0f, 1.0f, 0.5f};

  static void SetUpTestSuite() { MakeDevice(nullptr, kFrameSide, kFrameSide); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    Device().Settings() = DeviceSettings();
    Device().LimitTargetSide(0);
    targets_ = std::make_unique<GlEdgeEffectTargets>(&Device());
    targets_->SetLayerDrawer([this](int layer, bool tiles) {
      drawnLayers_ += (tiles ? "tiles+" : "") + std::to_string(layer) + ' ';
      if (tiles) DrawRect(kGroundRect, 0xFFFFFFu);
      if (layer == 1) DrawRect(kBand1, 0x000000u);
      if (layer == 2) {
        DrawRect(kBand2, 0x000000u);
        DrawRect(kBand2Hidden, 0x000000u);
      }
    });
  }
  void TearDown() override {
    if (device_ != nullptr) {
      targets_.reset();
      Device().LimitTargetSide(0);
    }
  }

  // Draws the rectangle in terrain vertices with the layer effect, the
  // transforms all identity so that positions are clip coordinates.
  void DrawRect(const ClipRect& r, uint32_t rgb) {
    HwDevice& device = Device();
    const Matrix4 identity;
    device.SetTransforms(identity, identity, identity, identity, identity);
    device.SetDiffuseColor(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f,
                           (rgb & 0xFF) / 255.0f, 1.0f);
    const TerrainVertex fan[4] = {{r.left, r.top, r.depth, 0},
                                  {r.right, r.top, r.depth, 0},
                                  {r.right, r.bottom, r.depth, 0},
                                  {r.left, r.bottom, r.depth, 0}};
    const uint32_t cull = device.GetCullMode();
    device.SetCullMode(kCullNone);
    device.SetRenderKind(EdgeEffectKind(1));
    device.DrawFan16(fan, 4);
    device.SetCullMode(cull);
    device.SetDiffuseColor(1, 1, 1, 1);
  }

  // One frame: the ground, then the pass for the layers asked for; the
  // frame as it ends.
  QImage Frame(EdgeEffectSurfaces& surfaces, bool layer1, bool layer2, bool* ran = nullptr) {
    return Frame(
        [&] {
          EdgeEffectFrame frame;
          frame.viewportWidth = kFrameSide;
          frame.viewportHeight = kFrameSide;
          return surfaces.Render(frame, layer1, layer2);
        },
        ran);
  }
  QImage Frame(const std::function<bool()>& pass, bool* ran) {
    HwDevice& device = Device();
    device.BeginFrame(0xFF000000u | kGround);
    device.SetViewport(ScreenRect(0, 0, kFrameSide, kFrameSide));
    frameTarget_ = device.CurrentTarget();
    const bool done = pass();
    if (ran != nullptr) *ran = done;
    // The frame's target and viewport are back.
    EXPECT_EQ(device.CurrentTarget(), frameTarget_);
    EXPECT_EQ(device.GetViewportRect(), ScreenRect(0, 0, kFrameSide, kFrameSide));
    device.EndFrame(nullptr);
    return device.ReadBackBuffer();
  }

  // The pixel (or texel) span [first, last] a clip range covers on a side
  // of n pixels; rows count from the top (clip y 1).
  static int Column(float x, int n) { return static_cast<int>((x + 1) / 2 * n); }
  static int Row(float y, int n) { return static_cast<int>((1 - y) / 2 * n); }
  static bool Inside(const ClipRect& r, int x, int y, int n) {
    return x >= Column(r.left, n) && x < Column(r.right, n) && y >= Row(r.top, n) &&
           y < Row(r.bottom, n);
  }

  std::unique_ptr<GlEdgeEffectTargets> targets_;
  std::string drawnLayers_;
  uint32_t frameTarget_ = 0;
};

// What happens to the targets between two frames.
enum class Before { kNothing, kRelease, kEvict };

// Twice the ground, as far as a channel goes.
uint32_t Doubled(uint32_t rgb) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    out |= std::min<uint32_t>(((rgb >> shift) & 0xFF) * 2, 0xFF) << shift;
  }
  return out;
}

}  // namespace

TEST_F(EdgeEffectTargetsTest, TargetsAreMadeClearedAndGivenUp) {
  HwDevice& device = Device();
  GlEdgeEffectTargets& targets = *targets_;
  EXPECT_TRUE(targets.ReadTarget(0).isNull());
  const uint32_t frameTarget = device.CurrentTarget();
  ASSERT_TRUE(targets.Create());
  EXPECT_TRUE(targets.IsCreated());
  EXPECT_EQ(device.CurrentTarget(), frameTarget);

  // Each target keeps its own colour; binding one leaves the others alone.
  const uint32_t colours[3] = {0xFF808080u, 0xFF20C040u, 0xFFFFFFFFu};
  targets.SaveFrameTargets();
  for (int t = 0; t < 3; ++t) {
    targets.Bind(t, true, colours[t], t == 1);
    EXPECT_EQ(device.GetViewportRect(), ScreenRect(0, 0, kEdgeTargetSide, kEdgeTargetSide));
  }
  targets.Bind(1, false, 0, false);
  targets.RestoreFrameTargets();
  EXPECT_EQ(device.CurrentTarget(), frameTarget);
  for (int t = 0; t < 3; ++t) {
    SCOPED_TRACE(t);
    const QImage picture = targets.ReadTarget(t);
    ASSERT_EQ(picture.size(), QSize(kEdgeTargetSide, kEdgeTargetSide));
    for (const QPoint& p : {QPoint(0, 0), QPoint(1023, 0), QPoint(512, 512), QPoint(0, 1023)}) {
      EXPECT_EQ(Rgb(picture.pixel(p)), Rgb(colours[t]));
    }
  }

  targets.Release();
  EXPECT_FALSE(targets.IsCreated());
  EXPECT_TRUE(targets.ReadTarget(0).isNull());
  // Calls on released targets do nothing.
  targets.SaveFrameTargets();
  targets.Bind(2, true, 0xFF000000u, true);
  targets.RestoreFrameTargets();
  EXPECT_EQ(device.CurrentTarget(), frameTarget);
  // Made again after a release.
  EXPECT_TRUE(targets.Create());
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(EdgeEffectTargetsTest, ADeviceThatCannotMakeTheTargetsTurnsTheEffectOff) {
  Device().LimitTargetSide(512);
  EdgeEffectSurfaces surfaces(targets_.get());
  bool ran = true;
  const QImage picture = Frame(surfaces, true, true, &ran);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(surfaces.IsDisabled());
  EXPECT_FALSE(targets_->IsCreated());
  EXPECT_EQ(app_->logLines.filter(QLatin1String(kEdgeCreateFailedMessage)).size(), 1);
  EXPECT_TRUE(drawnLayers_.empty());
  // The frame is left as it was.
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) ASSERT_EQ(Rgb(picture.pixel(x, y)), kGround);
  app_->logLines.clear();
}

// The pass over a plain frame: inside layer 1's band the ground goes black,
// inside layer 2's visible band it doubles, the part of layer 2's band
// behind the ground drawn for layer 1 stays hidden, and every other pixel
// keeps the ground's colour to the last bit. Also after a
// release (device loss), and after the device dropped its copies of the
// targets' textures while the pass was not needed.
TEST_F(EdgeEffectTargetsTest, ThePassChangesTheFrameOnlyWhereTheLayersAsk) {
  const struct {
    const char* name;
    bool layer1, layer2;
    Before before;
    const char* layers;
  } cases[] = {
      {"both layers", true, true, Before::kNothing, "tiles+1 2 "},
      {"layer 1", true, false, Before::kNothing, "tiles+1 "},
      {"layer 2", false, true, Before::kNothing, "tiles+2 "},
      {"after a release", true, true, Before::kRelease, "tiles+1 2 "},
      {"after the device dropped its texture copies", true, true, Before::kEvict, "tiles+1 2 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EdgeEffectSurfaces surfaces(targets_.get());
    if (c.before != Before::kNothing) {
      (void)Frame(surfaces, true, true);
      if (c.before == Before::kRelease) surfaces.Release();
      if (c.before == Before::kEvict) {
        for (uint64_t i = 0; i <= GlResources::kEvictionFrames; ++i)
          Device().Resources().EndFrame();
      }
    }
    drawnLayers_.clear();
    bool ran = false;
    const QImage picture = Frame(surfaces, c.layer1, c.layer2, &ran);
    ASSERT_TRUE(ran);
    EXPECT_EQ(drawnLayers_, c.layers);
    ASSERT_EQ(picture.size(), QSize(kFrameSide, kFrameSide));
    // The soft ramp is a few texels of the 1024 targets wide, well inside
    // a pixel of the frame: the bands' edges come out sharp, on the pixels
    // the layers were drawn to.
    const int n = kFrameSide;
    int darkened = 0, brightened = 0;
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        uint32_t expected = kGround;
        if (c.layer1 && Inside(kBand1, x, y, n)) {
          expected = 0;
          ++darkened;
        } else if (c.layer2 && Inside(kBand2, x, y, n)) {
          expected = Doubled(kGround);
          ++brightened;
        }
        ASSERT_EQ(Rgb(picture.pixel(x, y)), expected) << x << ", " << y;
      }
    }
    EXPECT_EQ(darkened > 0, c.layer1);
    EXPECT_EQ(brightened > 0, c.layer2);
    EXPECT_EQ(NewGlErrors(), 0u);
  }
}

// The combined target after the pass: mid grey where no layer drew, black
// and white inside the bands, and across a band's edge a soft ramp a few
// texels wide that only runs one way.
TEST_F(EdgeEffectTargetsTest, TheCombinedLayersAreSoftenedAtTheBandsEdges) {
  EdgeEffectSurfaces surfaces(targets_.get());
  (void)Frame(surfaces, true, true);
  const QImage combined = targets_->ReadTarget(0);
  ASSERT_FALSE(combined.isNull());
  const int n = kEdgeTargetSide;
  const int row = Row(0.25f, n);
  const auto grey = [&](int x) { return static_cast<int>(Rgb(combined.pixel(x, row)) & 0xFF); };
  EXPECT_EQ(Rgb(combined.pixel(8, 8)), 0x808080u);
  EXPECT_EQ(grey(Column(-0.25f, n)), 0);
  EXPECT_EQ(grey(Column(0.5f, n)), 0xFF);
  // Layer 1's band's left edge.
  const int edge = Column(kBand1.left, n);
  int between = 0;
  for (int x = edge - 8; x < edge + 8; ++x) {
    EXPECT_LE(grey(x + 1), grey(x)) << x;
    if (grey(x) > 0 && grey(x) < 0x80) ++between;
  }
  EXPECT_EQ(grey(edge - 8), 0x80);
  EXPECT_EQ(grey(edge + 8), 0);
  EXPECT_GE(between, 2);
  // The ramp is centred on the edge: texels the same distance out and in
  // add up to the grey.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(grey(edge - 1 - k) + grey(edge + k), 0x80, 1) << k;
  // The layer target keeps what was drawn: the band on white.
  const QImage layer1 = targets_->ReadTarget(1);
  EXPECT_EQ(Rgb(layer1.pixel(Column(-0.25f, n), row)), 0u);
  EXPECT_EQ(Rgb(layer1.pixel(Column(0.5f, n), row)), 0xFFFFFFu);
}

// The terrain drawer's one call: it runs the pass on the GL device for the
// regions counted, draws nothing on other devices, and makes the targets
// again after a release.
TEST_F(EdgeEffectTargetsTest, TheTerrainDrawersCallRunsThePassOnTheGlDevice) {
  TerrainEdgeEffect effect;
  int calls = 0;
  const auto layers = [&](int layer, bool tiles) {
    ++calls;
    if (tiles) DrawRect(kGroundRect, 0xFFFFFFu);
    if (layer == 1) DrawRect(kBand1, 0x000000u);
  };
  const Matrix4 identity;
  NullDevice other;
  {
    RenderContext context(identity, identity);
    EXPECT_FALSE(effect.Draw(context, other, true, 1, 0, layers));
  }
  EXPECT_EQ(calls, 0);

  const int inBand1[2] = {Column(-0.25f, kFrameSide), Row(0.0f, kFrameSide)};
  const struct {
    const char* name;
    bool settingOn;
    int layer1Regions;
    int passKind;
    bool release;
    bool runs;
  } cases[] = {
      {"a region asks", true, 1, RenderContext::kPassView, false, true},
      {"no region asks", true, 0, RenderContext::kPassView, false, false},
      {"the setting off", false, 1, RenderContext::kPassView, false, false},
      {"a reflection render", true, 1, RenderContext::kPassReflection, false, false},
      {"after a release", true, 2, RenderContext::kPassView, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.release) effect.Release();
    bool ran = false;
    const QImage picture = Frame(
        [&] {
          RenderContext context(identity, identity, c.passKind);
          return effect.Draw(context, Device(), c.settingOn, c.layer1Regions, 0, layers);
        },
        &ran);
    EXPECT_EQ(ran, c.runs);
    EXPECT_EQ(Rgb(picture.pixel(inBand1[0], inBand1[1])), c.runs ? 0u : kGround);
  }
  EXPECT_FALSE(effect.IsDisabled());
}
