// The immediate drawing primitives of the render context, checked through
// the calls a recording device receives: vertex layouts, colours, batching,
// mirroring, rounding and the rules that skip a draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "geometry/tessellator.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "support/fakeapp.h"

namespace {

// A null device that also keeps a copy of every fan's vertices (the fans
// are drawn from the caller's stack).
class FanDevice : public NullDevice {
 public:
  // One recorded fan. The vertices are kept as raw bytes because their layout depends on the draw
  // call, and kind is the render kind that was set at the moment of drawing.
  struct Fan {
    std::string name;
    int kind = 0;
    std::vector<uint8_t> bytes;
    int count = 0;
  };
  std::vector<Fan> fans;

  // The number in each method's name is its vertex size in bytes, and Keep needs it to know how
  // much to copy.
  void DrawFan24(const void* v, int n) override { Keep("DrawFan24", v, n, 24); }
  void DrawFan28(const void* v, int n) override { Keep("DrawFan28", v, n, 28); }
  void DrawFan32(const void* v, int n) override { Keep("DrawFan32", v, n, 32); }

  template <typename V>
  std::vector<V> Vertices(size_t fan) const {
    // V must have the size of the recorded vertex, since all the saved bytes are copied: a
    // DrawFan28 of 4 vertices is 112 bytes and needs a 28-byte V.
    std::vector<V> out(static_cast<size_t>(fans[fan].count));
    std::memcpy(out.data(), fans[fan].bytes.data(), fans[fan].bytes.size());
    return out;
  }

 private:
  void Keep(const char* name, const void* v, int n, int stride) {
    Fan fan;
    fan.name = name;
    fan.kind = GetRenderKind();
    fan.count = n;
    const auto* bytes = static_cast<const uint8_t*>(v);
    fan.bytes.assign(bytes, bytes + static_cast<size_t>(n) * stride);
    fans.push_back(std::move(fan));
    // A fan is also entered among the ordinary calls, so that it has its place in their order and
    // a test for an empty call list notices it.
    DeviceCall call;
    call.name = name;
    calls.push_back(std::move(call));
  }
};

// Gives each test a recording device as the current one and a context with identity matrices.
// Tests that need a camera build a context of their own.
class ImmediateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The device and its viewport are in place before the context is built. The calls made until
    // then are cleared, so a test starts with an empty record.
    previous_ = SetDevice(&device_);
    device_.SetViewport(ScreenRect(0, 0, 200, 100));
    context_ = std::make_unique<RenderContext>(Matrix4(), Matrix4());
    device_.ClearCalls();
  }
  void TearDown() override {
    // The context goes first, while the recording device is still the current one. Only then is
    // the previous device put back.
    context_.reset();
    SetDevice(previous_);
  }

  std::vector<DeviceCall> Named(const char* name) const { return device_.CallsNamed(name); }

  FakeApp app_;
  FanDevice device_;
  Device* previous_ = nullptr;
  std::unique_ptr<RenderContext> context_;
};

std::vector<Point3> Row(int count) {
  std::vector<Point3> points;
  // A point's x is its index, so a strip's first and last x tell which points it holds.
  for (int i = 0; i < count; ++i) points.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
  return points;
}

TEST_F(ImmediateTest, LinesAreDrawnInBatchesThatShareTheirJoints) {
  struct Case {
    int points;
    std::vector<int> strips;  // points per strip
  };
  // A strip holds at most 100 points, and a following one repeats the joint. 101 points give 100
  // and 2, with point 99 in both. 250 points give 100 + 100 + 52 = 252, two joints being counted
  // twice.
  const std::vector<Case> cases = {
      {0, {}}, {1, {}}, {2, {2}}, {100, {100}}, {101, {100, 2}}, {250, {100, 100, 52}}};
  for (const Case& c : cases) {
    device_.ClearCalls();
    const std::vector<Point3> points = Row(c.points);
    context_->DrawLines(points.data(), c.points, 0xFF112233u, 64);
    const std::vector<DeviceCall> strips = Named("DrawLineStrip");
    ASSERT_EQ(strips.size(), c.strips.size()) << c.points << " points";
    int first = 0;
    for (size_t s = 0; s < strips.size(); ++s) {
      ASSERT_EQ(strips[s].ints[0], c.strips[s]);
      // Each strip starts on the last point of the one before.
      EXPECT_EQ(strips[s].lines.front().x, static_cast<float>(first));
      EXPECT_EQ(strips[s].lines.back().x, static_cast<float>(first + c.strips[s] - 1));
      EXPECT_EQ(strips[s].lines.front().colour, 0xFF112233u);
      EXPECT_EQ(strips[s].floats[0], 64.0f);
      // One less than the strip's length, because its last point is used again. For 250 points the
      // strips start at 0, 99 and 198, and the last ends at 249.
      first += c.strips[s] - 1;
    }
  }
}

TEST_F(ImmediateTest, LineListsAndStripsTurnGreyAndSkipSinglePoints) {
  const LineVertex v[4] = {{0, 0, 0, 0xFFFF0000u}, {1, 0, 0, 0xFFFF0000u},
                           {2, 0, 0, 0x80FF0000u}, {3, 0, 0, 0xFFFF0000u}};
  // One point makes no line. The whole call list must stay empty, so the skip has to come before
  // any call that the device records.
  context_->DrawLineList(v, 1, 64);
  context_->DrawLineStrip(v, 1, 64);
  EXPECT_TRUE(device_.calls.empty());

  context_->DrawLineList(v, 4, 64);
  ASSERT_EQ(Named("DrawLineList").size(), 1u);
  EXPECT_EQ(Named("DrawLineList")[0].lines[2].colour, 0x80FF0000u);
  // White material: the colour comes from the vertices.
  EXPECT_EQ(device_.GetDiffuseColor(), Color4(1, 1, 1, 1));

  device_.SetGreyFlag(true);
  context_->DrawLineStrip(v, 4, 64);
  const std::vector<DeviceCall> grey = Named("DrawLineStrip");
  ASSERT_EQ(grey.size(), 1u);
  // Grey lines are opaque as well: the third vertex goes in with alpha 0x80 and comes out with
  // 0xFF like the others.
  for (const LineVertex& line : grey[0].lines) EXPECT_EQ(line.colour, 0xFF7F7F7Fu);
  // The caller's vertices are left alone.
  EXPECT_EQ(v[2].colour, 0x80FF0000u);
}

TEST_F(ImmediateTest, ShortArrowsKeepAShaftOfTwentyTimesTheirSize) {
  struct Case {
    Point3 tail, tip;
    float size;
    float shaft;
  };
  // The shaft is the longer of the distance from tail to tip and 20 x size. The first arrow is 5
  // long and gets 20, the second keeps its 50, and the third (3, 0, 4) is 5 long and gets 20 x 2 =
  // 40.
  const std::vector<Case> cases = {{{0, 0, 0}, {0, 0, 5}, 1.0f, 20.0f},
                                   {{0, 0, 0}, {50, 0, 0}, 1.0f, 50.0f},
                                   {{0, 0, 0}, {3, 0, 4}, 2.0f, 40.0f}};
  for (const Case& c : cases) {
    device_.ClearCalls();
    context_->DrawArrow3D(c.tail, c.tip, c.size, 0xFFFFFFFFu, 0);
    const std::vector<DeviceCall> strips = Named("DrawLineStrip");
    ASSERT_EQ(strips.size(), 1u);
    const std::vector<LineVertex>& line = strips[0].lines;
    ASSERT_EQ(line.size(), 8u);  // seven outline points, closed
    Point3 along = c.tip - c.tail;
    along.Normalize();
    // The shaft's end points lie `shaft` behind the tip, 2 x size aside.
    for (int i : {0, 6}) {
      const Point3 p(line[i].x, line[i].y, line[i].z);
      const Point3 d = p - c.tip;
      // The vector d runs from the tip to the shaft's end, so its part along the arrow is negative
      // and is turned round to give the distance behind the tip. Adding that distance back leaves
      // only the sideways offset.
      const float back = -(d.x * along.x + d.y * along.y + d.z * along.z);
      EXPECT_NEAR(back, c.shaft, 1e-3f);
      EXPECT_NEAR((d + along * back).Length(), 2.0f * c.size, 1e-3f);
    }
    // The tip itself is the fourth point.
    EXPECT_NEAR((Point3(line[3].x, line[3].y, line[3].z) - c.tip).Length(), 0.0f, 1e-4f);
    EXPECT_EQ(line[7].x, line[0].x);
  }
}

TEST_F(ImmediateTest, ArrowHeadIsOneTriangleInTheColour) {
  device_.Settings().cameraMode = 0;  // flat in the plan
  context_->DrawArrowHead(Point3(0, 0, 0), Point3(0, 0, 10), 0.5f, 0xFF00FF00u);
  ASSERT_EQ(device_.fans.size(), 1u);
  EXPECT_EQ(device_.fans[0].kind, 68);
  const auto v = device_.Vertices<RenderContext::ColouredVertex>(0);
  ASSERT_EQ(v.size(), 3u);
  // The first two vertices are the base and the third is the tip, which lies on the second point
  // passed in.
  EXPECT_NEAR(std::fabs(v[0].x - v[1].x), 5.0f, 1e-4f);  // 10 x 0.5 wide
  EXPECT_NEAR(v[2].z, 10.0f, 1e-4f);
  // The colour travels in the material: the vertices stay white and 0xFF00FF00 becomes the diffuse
  // colour (0, 1, 0, 1).
  EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(device_.GetDiffuseColor(), Color4(0, 1, 0, 1));
}

TEST_F(ImmediateTest, SpritesMirrorRotateAndFilterCrisply) {
  struct Case {
    float halfWidth, halfHeight, rotation;
    bool crisp;
    // The first corner's position and texture coordinates.
    float x, y, u, v;
  };
  const float quarter = std::numbers::pi_v<float> * 0.5f;
  // The centre is (50, 50), so the first corner is at (40, 45). A negative half size leaves the
  // corners where they are and swaps the texture coordinates instead. A quarter turn takes the
  // corner's offset (-10, -5) to (5, -10), which is (55, 40).
  const std::vector<Case> cases = {
      {10, 5, 0, false, 40, 45, 0, 0},
      {-10, 5, 0, false, 40, 45, 1, 0},   // mirrored left to right
      {10, -5, 0, true, 40, 45, 0, 1},    // mirrored top to bottom
      {10, 5, quarter, false, 55, 40, 0, 0},
  };
  for (const Case& c : cases) {
    // The calls and the fans are separate records, so both are emptied between the cases.
    device_.ClearCalls();
    device_.fans.clear();
    context_->DrawSprite(50, 50, nullptr, c.halfWidth, c.halfHeight, 62, 0x80FFFFFFu, c.rotation,
                         c.crisp);
    ASSERT_EQ(device_.fans.size(), 1u);
    EXPECT_EQ(device_.fans[0].name, "DrawFan28");
    EXPECT_EQ(device_.fans[0].kind, 62);
    const auto v = device_.Vertices<ScreenVertex>(0);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0].x, c.x, 1e-4f);
    EXPECT_NEAR(v[0].y, c.y, 1e-4f);
    EXPECT_EQ(v[0].u, c.u);
    EXPECT_EQ(v[0].v, c.v);
    EXPECT_EQ(v[0].z, 1.0f);
    EXPECT_EQ(v[0].rhw, 1.0f);
    EXPECT_EQ(v[0].colour, 0x80FFFFFFu);
    const std::vector<DeviceCall> filtering = Named("SetTextureFiltering");
    // Crisp filtering holds for one sprite: it is set to 1 before the draw and put back to 0 after
    // it. Other sprites leave the filtering alone.
    if (c.crisp) {
      ASSERT_EQ(filtering.size(), 2u);
      EXPECT_EQ(filtering[0].ints[1], 1);
      EXPECT_EQ(filtering[1].ints[1], 0);
    } else {
      EXPECT_TRUE(filtering.empty());
    }
  }
}

TEST_F(ImmediateTest, BillboardsBehindTheCameraOrWhollyOutsideAreNotDrawn) {
  Matrix4 view, projection;
  MakeLookAtMatrix(view, Point3(0, 0, 0), Point3(0, 0, 1), Point3(0, 1, 0));
  MakePerspectiveMatrix(projection, std::numbers::pi_v<float> / 2, 2.0f, 1.0f, 100.0f);
  RenderContext context(view, projection);
  struct Case {
    Point3 point;
    float halfWidth;
    bool drawn;
  };
  // At depth 10 the view reaches 20 to either side. A billboard at -20.5 with half width 4 ends at
  // -16.5 and is partly visible, while one at -40 ends at -36 and is not.
  const std::vector<Case> cases = {
      {{0, 0, 10}, 4, true},
      {{0, 0, -10}, 1000, false},   // behind the camera, however large
      {{0, 0, 200}, 1000, false},   // beyond the far plane
      {{-20.5f, 0, 10}, 4, true},   // just left of the view, still reaching in
      {{-40, 0, 10}, 4, false},     // far to the left
  };
  for (const Case& c : cases) {
    device_.fans.clear();
    context.DrawBillboard(c.point, nullptr, c.halfWidth, c.halfWidth, 62, 0xFFFFFFFFu, 0, false);
    EXPECT_EQ(device_.fans.size(), c.drawn ? 1u : 0u)
        << c.point.x << ", " << c.point.y << ", " << c.point.z;
  }
}

TEST_F(ImmediateTest, ScreenRectanglesRoundTheirCornersHalfAwayFromZero) {
  context_->FillScreenRect(1.5f, 2.5f, 10.4f, -0.5f, 0xFF0000FFu);
  ASSERT_EQ(device_.fans.size(), 1u);
  EXPECT_EQ(device_.fans[0].kind, 62);
  const auto v = device_.Vertices<ScreenVertex>(0);
  ASSERT_EQ(v.size(), 4u);
  // The values 2.5 and -0.5 tell this rounding from others: rounding halves to even would give 2
  // and 0, and adding a half and cutting down would turn -0.5 into 0.
  EXPECT_EQ(v[0].x, 2.0f);
  EXPECT_EQ(v[0].y, 3.0f);
  EXPECT_EQ(v[2].x, 10.0f);
  EXPECT_EQ(v[2].y, -1.0f);
  for (const ScreenVertex& s : v) EXPECT_EQ(s.colour, 0xFF0000FFu);
  const std::vector<DeviceCall> textures = Named("SetTexture0");
  // The texture is set to none once, so that a texture left from an earlier draw does not show in
  // the plain rectangle.
  ASSERT_EQ(textures.size(), 1u);
  EXPECT_EQ(textures[0].buffer, nullptr);
}

TEST_F(ImmediateTest, ScreenPolygonsAreDrawnTriangleByTriangle) {
  std::vector<ScreenVertex> square(4);
  const float corners[4][2] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
  for (int i = 0; i < 4; ++i) {
    square[i].x = corners[i][0];
    square[i].y = corners[i][1];
    square[i].colour = 0xFFABCDEFu;
  }
  context_->DrawScreenPolygon(nullptr, 62, square);
  ASSERT_EQ(device_.fans.size(), 2u);
  float area = 0.0f;
  for (size_t f = 0; f < 2; ++f) {
    EXPECT_EQ(device_.fans[f].count, 3);
    const auto t = device_.Vertices<ScreenVertex>(f);
    // Half the cross product of two sides is a triangle's area. The absolute value makes the
    // winding irrelevant, and the sum must be 20 x 20 = 400 whichever diagonal splits the square.
    area += std::fabs((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y)) *
            0.5f;
    EXPECT_EQ(t[0].colour, 0xFFABCDEFu);
  }
  EXPECT_NEAR(area, 400.0f, 1e-3f);

  device_.fans.clear();
  // Two points enclose nothing, so no fan may be drawn.
  square.resize(2);
  context_->DrawScreenPolygon(nullptr, 62, square);
  EXPECT_TRUE(device_.fans.empty());
}

TEST_F(ImmediateTest, ParticleQuadsFaceTheViewAndReturnToWorldSpace) {
  // A camera looking along +x: view space x is world -z.
  Matrix4 view, projection;
  MakeLookAtMatrix(view, Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
  RenderContext context(view, projection);
  device_.fans.clear();
  // The half sizes 2 and 1 are meant along the view's axes, but the vertices are expected in world
  // space: the width shows up along world z, the height along y, and x stays at the particle's 10.
  context.DrawParticleSprite(Point3(10, 0, 0), nullptr, 2.0f, 1.0f, 0.0f, 0xFF00FF00u);
  ASSERT_EQ(device_.fans.size(), 1u);
  const auto v = device_.Vertices<RenderContext::ColouredVertex>(0);
  ASSERT_EQ(v.size(), 4u);
  for (const auto& p : v) {
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);  // in the plane facing the camera
    EXPECT_NEAR(std::fabs(p.z), 2.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(p.y), 1.0f, 1e-4f);
    EXPECT_EQ(p.colour, 0xFF00FF00u);
  }
}

TEST_F(ImmediateTest, ScreenTextIsNotDrawnOffscreen) {
  device_.SetOffscreen(true);
  // Not even a state change may reach the device while it is offscreen.
  context_->DrawScreenTextAt(10, 10, QStringLiteral("fps 60"), 0xFFFFFFFFu);
  EXPECT_TRUE(device_.calls.empty());
  device_.SetOffscreen(false);
}

}  // namespace
