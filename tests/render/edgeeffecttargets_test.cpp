// The edge effect on the OpenGL device: its targets made, cleared and given
// up again, a device that cannot make them, and the whole pass through the
// effects: areas drawn black into the layers, their bands combined on grey,
// blurred and laid over a frame, which darkens a band just inside a sunken
// area's outline and brightens one just outside a raised area's, and leaves
// every other pixel as it was; and the one call the terrain drawer makes.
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
  // Four texels of the targets a pixel.
  static constexpr int kFrameSide = 256;
  // The frame the pass lays its result over: one plain "ground" colour.
  static constexpr uint32_t kGround = 0x46A078u;
  // The areas that ask for the layers' bands (drawn black), and the ground
  // the layers draw first (in white, for depth only) over the whole view at
  // middle depth.
  static constexpr ClipRect kArea1{-0.5f, -0.5f, 0.0f, 0.5f, 0.5f};
  static constexpr ClipRect kArea2{0.25f, 0.0f, 0.75f, 0.5f, 0.5f};
  // An area of layer 2 behind the ground, below the other: hidden, so no
  // band follows its outline.
  static constexpr ClipRect kArea2Hidden{0.25f, -0.5f, 0.75f, 0.0f, 0.9f};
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
      if (layer == 1) DrawRect(kArea1, 0x000000u);
      if (layer == 2) {
        DrawRect(kArea2, 0x000000u);
        DrawRect(kArea2Hidden, 0x000000u);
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
  // How far the pixel lies inside the rectangle's pixels (0 on its rim),
  // or, negative, outside them (-1 next to the rim, diagonals counting as
  // one step).
  static int Depth(const ClipRect& r, int x, int y, int n) {
    const int in = std::min({x - Column(r.left, n), Column(r.right, n) - 1 - x,
                             y - Row(r.top, n), Row(r.bottom, n) - 1 - y});
    if (in >= 0) return in;
    return -std::max({Column(r.left, n) - x, x - Column(r.right, n) + 1, Row(r.top, n) - y,
                      y - Row(r.bottom, n) + 1});
  }

  std::unique_ptr<GlEdgeEffectTargets> targets_;
  std::string drawnLayers_;
  uint32_t frameTarget_ = 0;
};

// What happens to the targets between two frames.
enum class Before { kNothing, kRelease, kEvict };

// -1 when every channel of the colour is at most the ground's and one is
// below, 1 when every one is at least and one above, 0 when it is the
// ground's, 2 otherwise.
int Compared(uint32_t rgb, uint32_t ground) {
  bool below = false, above = false;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t c = (rgb >> shift) & 0xFF, g = (ground >> shift) & 0xFF;
    below = below || c < g;
    above = above || c > g;
  }
  if (below && above) return 2;
  return below ? -1 : above ? 1 : 0;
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

// The pass over a plain frame: along the inside of layer 1's (sunken) area
// the ground is darker, along the outside of layer 2's (raised) area it is
// brighter, the middles of the areas and the ground beyond the bands keep
// the ground's colour to the last bit, and the area of layer 2 behind the
// ground drawn for layer 1 has no band. Also after a release (device loss),
// and after the device dropped its copies of the targets' textures while
// the pass was not needed.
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
    // A pixel is four texels of the targets: the band reaches four pixels
    // from the outline, and the blur spreads it by half a pixel more. The
    // pixels in between are not looked at.
    const int n = kFrameSide;
    int darkened = 0, brightened = 0;
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        const int in1 = c.layer1 ? Depth(kArea1, x, y, n) : -n;
        const int in2 = c.layer2 ? Depth(kArea2, x, y, n) : n;
        const int seen = Compared(Rgb(picture.pixel(x, y)), kGround);
        if (in1 >= 0 && in1 <= 1) {
          ASSERT_EQ(seen, -1) << "sunken band " << x << ", " << y;
          ++darkened;
        } else if (in2 <= -1 && in2 >= -2) {
          ASSERT_EQ(seen, 1) << "raised band " << x << ", " << y;
          ++brightened;
        } else if ((in1 <= -2 || in1 >= 5) && (in2 >= 1 || in2 <= -6)) {
          ASSERT_EQ(seen, 0) << x << ", " << y;
        }
      }
    }
    EXPECT_EQ(darkened > 0, c.layer1);
    EXPECT_EQ(brightened > 0, c.layer2);
    EXPECT_EQ(NewGlErrors(), 0u);
  }
}

// The combined target after the pass, read across an area's outline: mid
// grey far out and in the area's middle; the band on its side of the
// outline, strongest next to it, fading steadily away from it and gone at
// its reach; nothing on the other side beyond the blur's spill. The layer
// targets keep what was drawn: the areas black on white.
TEST_F(EdgeEffectTargetsTest, TheBandsFadeAwayFromTheOutlines) {
  EdgeEffectSurfaces surfaces(targets_.get());
  (void)Frame(surfaces, true, true);
  const QImage combined = targets_->ReadTarget(0);
  ASSERT_FALSE(combined.isNull());
  const int n = kEdgeTargetSide;
  // A row through both areas.
  const int row = Row(0.25f, n);
  const auto grey = [&](int x) { return static_cast<int>(Rgb(combined.pixel(x, row)) & 0xFF); };
  EXPECT_EQ(Rgb(combined.pixel(8, 8)), 0x808080u);

  const struct {
    const char* name;
    ClipRect area;
    // The band's side: +1 inwards (sunken, darker), -1 outwards (raised,
    // lighter).
    int side;
  } cases[] = {{"sunken", kArea1, 1}, {"raised", kArea2, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int left = Column(c.area.left, n);
    const int middle = Column((c.area.left + c.area.right) / 2, n);
    EXPECT_EQ(grey(middle), 0x80);
    // The band's first texel (on the area's left side: inside it at the
    // outline, or just left of it) and how much the band darkens or
    // lightens k texels on from there. The blur rounds its start off: the
    // band is strongest two texels on, short of the half of the ground's
    // brightness that the effect gives at most.
    const int first = c.side > 0 ? left : left - 1;
    const auto change = [&](int k) { return -c.side * (grey(first + c.side * k) - 0x80); };
    int strongest = 0;
    for (int k = 0; k <= 3; ++k) strongest = std::max(strongest, change(k));
    EXPECT_GE(strongest, 0x80 * 3 / 10);
    EXPECT_LE(strongest, 0x80 / 2 + 1);
    for (int k = 2; k < 24; ++k) EXPECT_GE(change(k), change(k + 1)) << k;
    EXPECT_GT(change(10), 0);
    EXPECT_EQ(change(20), 0);
    // The blur spills a little over the outline; beyond that the other side
    // is untouched.
    EXPECT_LE(change(-1), strongest / 2);
    for (int k = 3; k < 24; ++k) EXPECT_EQ(grey(first - c.side * k), 0x80) << k;
  }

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
    if (layer == 1) DrawRect(kArea1, 0x000000u);
  };
  const Matrix4 identity;
  NullDevice other;
  {
    RenderContext context(identity, identity);
    EXPECT_FALSE(effect.Draw(context, other, true, 1, 0, layers));
  }
  EXPECT_EQ(calls, 0);

  // Just inside the sunken area's left side.
  const int inBand1[2] = {Column(-0.5f, kFrameSide), Row(0.0f, kFrameSide)};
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
    EXPECT_EQ(Compared(Rgb(picture.pixel(inBand1[0], inBand1[1])), kGround), c.runs ? -1 : 0);
  }
  EXPECT_FALSE(effect.IsDisabled());
}
