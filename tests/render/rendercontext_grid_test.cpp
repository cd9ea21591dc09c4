// The plan grid: where its lines lie over the lot and which are major, how
// it fades as the view zooms out and how a print shows it, grids that
// cannot be drawn, and the grid drawn through a render context over a plan
// and a perspective camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "render/nulldevice.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "support/fakeapp.h"

namespace {

constexpr uint32_t kMinor = 0x80B8DBFEu;
constexpr uint32_t kMajor = 0xFFB8DBFEu;

PlanGrid Grid(const BoundingBox& lot, float size, int majorLines, bool printing = false) {
  PlanGrid grid;
  grid.lot = lot;
  grid.size = size;
  grid.majorLines = majorLines;
  grid.colour = kMinor;
  grid.majorColour = kMajor;
  grid.printing = printing;
  return grid;
}

uint32_t Alpha(uint32_t colour) { return colour >> 24; }

// The lines of constant x (a line along z) and of constant z.
struct Split {
  std::vector<LineVertex> alongZ;
  std::vector<LineVertex> alongX;
};
Split SplitLines(const std::vector<LineVertex>& lines) {
  Split split;
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    (lines[i].x == lines[i + 1].x ? split.alongZ : split.alongX).push_back(lines[i]);
  }
  return split;
}

TEST(PlanGridLinesTest, LinesCoverTheLotFromItsNearXAndFarZEdgesWithEveryMthMajor) {
  // 100 x 60 inches in 24-inch cells, every second line major.
  const BoundingBox lot(Point3(0, 0, 0), Point3(100, 0, 60));
  const std::vector<LineVertex> lines = PlanGridLines(Grid(lot, 24.0f, 2), 0.0f, 0.5f);
  ASSERT_EQ(lines.size() % 2, 0u);
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    EXPECT_EQ(lines[i].y, 0.5f);
    EXPECT_EQ(lines[i + 1].y, 0.5f);
    EXPECT_EQ(lines[i].colour, lines[i + 1].colour);
  }
  const Split split = SplitLines(lines);
  // x = 0, 24, 48, 72, 96, each across the whole depth.
  ASSERT_EQ(split.alongZ.size(), 5u);
  for (size_t i = 0; i < split.alongZ.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(split.alongZ[i].x, 24.0f * static_cast<float>(i));
    EXPECT_EQ(split.alongZ[i].colour, i % 2 == 0 ? kMajor : kMinor);
  }
  EXPECT_FLOAT_EQ(lines[0].z, 0.0f);
  EXPECT_FLOAT_EQ(lines[1].z, 60.0f);
  // z = 60, 36, 12, counted from the far edge.
  ASSERT_EQ(split.alongX.size(), 3u);
  for (size_t i = 0; i < split.alongX.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(split.alongX[i].z, 60.0f - 24.0f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(split.alongX[i].x, 0.0f);
    EXPECT_EQ(split.alongX[i].colour, i % 2 == 0 ? kMajor : kMinor);
  }
}

TEST(PlanGridLinesTest, TheScreenGridFadesAsTheViewZoomsOutAPrintDoesNot) {
  const BoundingBox lot(Point3(0, 0, 0), Point3(240, 0, 240));
  struct Case {
    const char* what;
    bool printing;
    float cells;          // grid cells under 100 pixels
    int minorAlpha;       // -1: no minor lines
    int majorAlpha;       // -1: no grid at all
  };
  const Case cases[] = {
      {"close up", false, 3.0f, 0x80, 0xFF},
      {"at 5 cells still full", false, 5.0f, 0x80, 0xFF},
      {"half way", false, 15.0f, 0x40, 0xFF},
      {"minor lines too faint to draw", false, 24.5f, -1, 0xFF},
      {"minor lines gone", false, 25.0f, -1, 0xFF},
      {"major lines half faded", false, 75.0f, -1, 0x7F},
      {"the whole grid gone", false, 125.0f, -1, -1},
      {"a print at any zoom", true, 500.0f, 0xC8, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<LineVertex> lines =
        PlanGridLines(Grid(lot, 24.0f, 5, c.printing), c.cells, 0.5f);
    if (c.majorAlpha < 0) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    int minor = -1;
    int major = -1;
    const Split split = SplitLines(lines);
    for (size_t i = 0; i < split.alongZ.size(); ++i) {
      const int alpha = static_cast<int>(Alpha(split.alongZ[i].colour));
      // The first line is major: its index is a multiple of 5.
      if (split.alongZ[i].x == 0.0f || split.alongZ[i].x == 120.0f || split.alongZ[i].x == 240.0f) {
        major = alpha;
      } else {
        minor = alpha;
      }
    }
    EXPECT_EQ(major, c.majorAlpha);
    EXPECT_EQ(minor, c.minorAlpha);
    // The colour itself stays.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].colour & 0xFFFFFFu, kMajor & 0xFFFFFFu);
  }
}

TEST(PlanGridLinesTest, GridsThatCannotBeDrawnGiveNoLines) {
  const BoundingBox lot(Point3(0, 0, 0), Point3(1200, 0, 1200));
  struct Case {
    const char* what;
    PlanGrid grid;
    size_t lines;  // vertices
  };
  PlanGrid empty = Grid(lot, 24.0f, 5);
  empty.lot = BoundingBox();
  const Case cases[] = {
      {"no cell size", Grid(lot, 0.0f, 5), 0},
      {"a negative size", Grid(lot, -24.0f, 5), 0},
      {"a size that is not a number", Grid(lot, std::nanf(""), 5), 0},
      {"more lines than any screen shows", Grid(lot, 1e-6f, 5, true), 0},
      {"an empty lot", empty, 0},
      // One line per edge on each axis, all of them major.
      {"no major interval counts as every line", Grid(lot, 1200.0f, 0), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<LineVertex> lines = PlanGridLines(c.grid, 0.0f, 0.5f);
    EXPECT_EQ(lines.size(), c.lines);
    for (const LineVertex& v : lines) EXPECT_EQ(v.colour, kMajor);
  }
}

// Ground that is flat up to x = 48, rises by 120 up to x = 96 and stays
// raised beyond: the upper part of a slope.
float RaisedGround(float x, float) { return std::clamp((x - 48.0f) / 48.0f, 0.0f, 1.0f) * 120.0f; }

TEST(PlanGridLinesTest, LinesFollowTheGroundWithVerticesOnlyWhereItBends) {
  const BoundingBox lot(Point3(0, 0, 0), Point3(144, 0, 48));
  PlanGrid grid = Grid(lot, 24.0f, 2);
  grid.groundHeight = RaisedGround;
  grid.groundStep = 6.0f;
  const std::vector<LineVertex> lines = PlanGridLines(grid, 0.0f, 0.5f);
  ASSERT_FALSE(lines.empty());
  for (const LineVertex& v : lines) {
    SCOPED_TRACE(testing::Message() << "vertex at x " << v.x << ", z " << v.z);
    EXPECT_FLOAT_EQ(v.y, RaisedGround(v.x, v.z) + 0.5f);
  }
  const Split split = SplitLines(lines);
  // Seven lines of constant x run level across the lot, one segment each;
  // three lines of constant z bend at the ramp's foot and top.
  EXPECT_EQ(split.alongZ.size(), 7u);
  ASSERT_EQ(split.alongX.size(), 9u);
  for (size_t i = 0; i < split.alongX.size(); ++i) {
    EXPECT_FLOAT_EQ(split.alongX[i].x, 48.0f * static_cast<float>(i % 3)) << i;
  }
}

TEST(PlanGridLinesTest, GroundSamplesOfAHugeGridStayWithinTheirBudget) {
  const BoundingBox lot(Point3(0, 0, 0), Point3(18000, 0, 18000));
  PlanGrid grid = Grid(lot, 12.0f, 5, true);
  int samples = 0;
  // Bumpy everywhere, so that no sample is left out.
  grid.groundHeight = [&samples](float x, float z) {
    ++samples;
    return std::fmod(std::fabs(x * 7.0f + z * 13.0f), 11.0f);
  };
  grid.groundStep = 6.0f;
  const std::vector<LineVertex> lines = PlanGridLines(grid, 0.0f, 0.5f);
  EXPECT_LE(samples, 300000);
  EXPECT_LE(lines.size(), 600000u);
  EXPECT_FALSE(lines.empty());
}

// ---- Through a render context.

class PlanGridDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    device_.SetViewport(ScreenRect(0, 0, 200, 100));
  }
  void TearDown() override { SetDevice(previous_); }

  // Straight down on the lot's middle; the view is 2 x halfHeight inches
  // high over its 100 pixels.
  std::unique_ptr<RenderContext> TopDown(float halfHeight) {
    device_.Settings().cameraMode = 1;
    Camera camera;
    camera.LookAt(Point3(600, 1000, 600), Point3(600, 0, 600), Point3(0, 0, 1));
    Matrix4 projection;
    MakeOrthoMatrix(projection, halfHeight, 2.0f, -28800.0f, 28800.0f);
    return std::make_unique<RenderContext>(camera, projection, ScreenRect(0, 0, 200, 100), 2.0f,
                                           RenderContext::kPassView, nullptr);
  }

  std::vector<DeviceCall> Draws() { return device_.CallsNamed("DrawLineList"); }

  FakeApp app_;
  NullDevice device_;
  Device* previous_ = nullptr;
};

TEST_F(PlanGridDrawingTest, TheZoomOfTheViewFadesTheGrid) {
  const BoundingBox lot(Point3(0, 0, 0), Point3(1200, 0, 1200));
  struct Case {
    const char* what;
    float halfHeight;  // 100 pixels show twice this
    int minorAlpha;    // -1: no minor lines; -2: nothing drawn
  };
  const Case cases[] = {
      {"48 inches: 2 cells", 24.0f, 0x80},
      {"360 inches: 15 cells", 180.0f, 0x40},
      {"960 inches: 40 cells", 480.0f, -1},
      {"3600 inches: 150 cells, 30 major ones", 1800.0f, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device_.ClearCalls();
    TopDown(c.halfHeight)->DrawPlanGrid(Grid(lot, 24.0f, 5));
    const std::vector<DeviceCall> draws = Draws();
    if (c.minorAlpha == -2) {
      EXPECT_TRUE(draws.empty());
      continue;
    }
    ASSERT_EQ(draws.size(), 1u);
    // The minor lines among those of constant x (every fifth is major).
    int minor = -1;
    for (const LineVertex& v : SplitLines(draws[0].lines).alongZ) {
      if (static_cast<int>(std::lround(v.x / 24.0f)) % 5 != 0) {
        minor = static_cast<int>(Alpha(v.colour));
      }
    }
    EXPECT_NEAR(minor, c.minorAlpha, 1);
  }
}

TEST_F(PlanGridDrawingTest, HeightAndLineKindFollowTheLotTheDeviceAndTheView) {
  struct Case {
    const char* what;
    float lotSide;
    bool software;
    int cameraMode;
    float height;
    float kind;
  };
  const Case cases[] = {
      {"a plan", 1200.0f, false, 1, 0.5f, 65.0f},
      {"a large lot", 6000.0f, false, 1, 2.0f, 65.0f},
      {"the software device", 1200.0f, true, 1, 2.5f, 65.0f},
      {"a large lot on the software device", 8000.0f, true, 1, 4.0f, 65.0f},
      {"the perspective view hides it by depth", 1200.0f, false, 2, 0.5f, 66.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device_.ClearCalls();
    device_.SetLowEnd(c.software);
    auto context = TopDown(24.0f);
    device_.Settings().cameraMode = c.cameraMode;
    // Whatever the last drawer left as the world matrix, the grid lies on
    // the lot.
    context->SetWorldMatrix(Matrix4::Translation(500, 0, 0));
    const BoundingBox lot(Point3(0, 0, 0), Point3(c.lotSide, 0, c.lotSide));
    context->DrawPlanGrid(Grid(lot, 1200.0f, 5));
    const std::vector<DeviceCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].floats[0], c.kind);
    Matrix4 world = Matrix4::Translation(500, 0, 0);
    for (const DeviceCall& call : device_.calls) {
      if (call.name == "DrawLineList") break;
      if (call.name == "SetTransforms") world = call.matrix;
    }
    EXPECT_EQ(world, Matrix4()) << "the grid is drawn in world space";
    ASSERT_FALSE(draws[0].lines.empty());
    EXPECT_FLOAT_EQ(draws[0].lines[0].y, c.height);
    EXPECT_EQ(context->WorldMatrix(), Matrix4::Translation(500, 0, 0));
  }
  device_.SetLowEnd(false);
}

TEST_F(PlanGridDrawingTest, TheGridFollowsTheGroundWhereTheViewShowsItsRelief) {
  struct Case {
    const char* what;
    int cameraMode;
    bool follows;
  };
  const Case cases[] = {
      {"the plan's flat ground", 0, false},
      {"the view from above", 1, true},
      {"the perspective view", 2, true},
  };
  const BoundingBox lot(Point3(0, 0, 0), Point3(1200, 0, 1200));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device_.ClearCalls();
    auto context = TopDown(24.0f);
    device_.Settings().cameraMode = c.cameraMode;
    PlanGrid grid = Grid(lot, 24.0f, 5);
    grid.groundHeight = RaisedGround;
    context->DrawPlanGrid(grid);
    const std::vector<DeviceCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    float highest = 0.0f;
    for (const LineVertex& v : draws[0].lines) highest = std::max(highest, v.y);
    EXPECT_FLOAT_EQ(highest, c.follows ? 120.5f : 0.5f);
  }
}

}  // namespace
