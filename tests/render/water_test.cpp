// The water surface: its grid and strip, the cells under points, the
// disturbance of the waves, the outline mask (water inside the first
// polygon, none inside the later ones), the bounds, and what a draw hands
// to the device (queued by key, limited to its stencil id outside the
// walkthrough, left out on a disabled layer).
#include "render/water.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/matrix4.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "support/fakeapp.h"

namespace {

class WaterTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetDevice(&device_); }
  void TearDown() override { SetDevice(previous_); }

  // A grid over (0, 0) - (width, depth) at the level, filled as a pool
  // fills it, with bounds.
  static void Fill(Water& water, float width, float depth, float level) {
    std::vector<Vertex>& vertices = water.Vertices()->Edit();
    const int n = water.Columns();
    const int m = water.Rows();
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < n; ++i) {
        const float x = i * width / (n - 1);
        const float z = j * depth / (m - 1);
        vertices[static_cast<size_t>(j) * n + i] = {x, level, z, 0, 1, 0, x / 48, z / 48};
      }
    water.SetLevel(level);
    water.UpdateBounds();
  }

  static std::vector<Point3> Square(float x0, float z0, float x1, float z1) {
    return {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
  }

  FakeApp app_;
  NullDevice device_;
  Device* previous_ = nullptr;
};

TEST_F(WaterTest, ANewWaterIsAtRestWithItsDefaults) {
  Water water;
  EXPECT_EQ(water.StencilId(), 0);
  EXPECT_FLOAT_EQ(water.DeferredKey(), 9999999.0f);
  EXPECT_FLOAT_EQ(water.RippleStrength(), 0.0f);
  EXPECT_FLOAT_EQ(water.NightGlow(), 1.0f);
  EXPECT_TRUE(water.AnimationOn());
  EXPECT_TRUE(water.AtRest());
  EXPECT_FALSE(water.Bounds().IsValid());
  EXPECT_EQ(water.Vertices(), nullptr);
}

// The strip has (2 rows - 2) columns + 2 rows - 4 indices, every run of
// it joins two neighbouring rows, and no triangle of it is both non-empty
// and made of vertices from rows that are not neighbours.
TEST_F(WaterTest, TheGridStripCoversEveryCellOnce) {
  struct Case {
    int columns, rows;
  };
  for (const Case& c : {Case{16, 16}, Case{2, 2}, Case{5, 3}, Case{180, 90}}) {
    Water water;
    water.Setup(c.columns, c.rows, 0, false, nullptr, nullptr);
    ASSERT_EQ(water.VertexCount(), c.columns * c.rows);
    const std::vector<uint16_t>& strip = water.Indices()->Items();
    ASSERT_EQ(static_cast<int>(strip.size()), (2 * c.rows - 2) * c.columns + 2 * c.rows - 4)
        << c.columns << " x " << c.rows;
    int area = 0;
    for (size_t k = 0; k + 2 < strip.size(); ++k) {
      const int a = strip[k], b = strip[k + 1], d = strip[k + 2];
      if (a == b || b == d || a == d) continue;
      const int rowLow = std::min({a, b, d}) / c.columns;
      const int rowHigh = std::max({a, b, d}) / c.columns;
      EXPECT_EQ(rowHigh - rowLow, 1) << "triangle " << k;
      ++area;
    }
    // Two triangles a cell.
    EXPECT_EQ(area, 2 * (c.columns - 1) * (c.rows - 1));
  }
}

// The strip's indices are 16-bit: a grid asked for beyond them is made
// coarser rather than drawn with indices that wrap round.
TEST_F(WaterTest, AGridTooLargeForItsIndicesIsMadeCoarser) {
  Water water;
  water.Setup(400, 300, 0, false, nullptr, nullptr);
  ASSERT_LE(water.VertexCount(), 65536);
  ASSERT_GE(water.Columns(), 2);
  ASSERT_GE(water.Rows(), 2);
  int largest = 0;
  for (uint16_t index : water.Indices()->Items()) largest = std::max<int>(largest, index);
  EXPECT_EQ(largest, water.VertexCount() - 1);
}

TEST_F(WaterTest, SetupKeepsTheGridWhenItsSizeIsTheSameAndMakesColoursOnlyWithoutPolygons) {
  Water water;
  water.Setup(16, 16, 0, false, nullptr, nullptr);
  const VertexBuffer* first = water.Vertices();
  ASSERT_NE(water.Colours(), nullptr);
  EXPECT_EQ(water.Material().RenderKind(), kWaterVertexAlphaKind);
  const std::vector<std::vector<Point3>> polygons{Square(0, 0, 100, 100)};
  water.Setup(16, 16, 0, true, &polygons, nullptr);
  EXPECT_EQ(water.Vertices(), first);
  EXPECT_EQ(water.Colours(), nullptr);
  EXPECT_EQ(water.Material().RenderKind(), kWaterMaskKind);
  EXPECT_TRUE(water.Improved());
  water.Setup(20, 16, 0, false, nullptr, nullptr);
  EXPECT_EQ(water.VertexCount(), 320);
  EXPECT_EQ(water.Waves().size(), 320u);
}

// The first polygon is water, the later ones (pools laid over this one)
// are cut out of it; nothing outside the first.
TEST_F(WaterTest, TheMaskShowsTheFirstPolygonLessTheOthers) {
  Water water;
  const std::vector<std::vector<Point3>> polygons{Square(0, 0, 200, 100),
                                                  Square(120, 20, 180, 80)};
  water.Setup(16, 16, 0, false, &polygons, nullptr);
  ASSERT_NE(water.MaskTexture(), nullptr);
  struct Case {
    float x, z;
    bool water;
  };
  for (const Case& c : {Case{50, 50, true}, Case{110, 10, true}, Case{150, 50, false},
                        Case{-20, 50, false}, Case{250, 50, false}, Case{100, 130, false}}) {
    EXPECT_EQ(water.MaskCovers(c.x, c.z), c.water) << c.x << ", " << c.z;
  }
  // A pool without an outline gives an empty list: no water anywhere, and
  // none drawn.
  const std::vector<std::vector<Point3>> none;
  water.Setup(16, 16, 0, false, &none, nullptr);
  Fill(water, 200, 100, -4);
  EXPECT_FALSE(water.MaskCovers(50, 50));
  Matrix4 view;
  MakeLookAtMatrix(view, Point3(100, 300, -200), Point3(100, 0, 50), Point3(0, 1, 0));
  Matrix4 projection;
  PerspectiveFovMatrixLH(projection, 0.8f, 1.0f, 1, 5000);
  RenderContext context(view, projection);
  water.Draw(context);
  device_.ClearCalls();
  context.FlushDeferred();
  EXPECT_TRUE(device_.CallsNamed("DrawIndexedStrip").empty());
}

TEST_F(WaterTest, SetLevelMovesTheOutlineAndBoundsLeaveOutTheOuterRing) {
  Water water;
  const std::vector<Point3> outline = Square(0, 0, 150, 90);
  water.Setup(16, 10, 0, false, nullptr, &outline);
  Fill(water, 150, 90, -4.15f);
  for (const Point3& p : water.Outline()) EXPECT_FLOAT_EQ(p.y, -4.15f);
  const BoundingBox& box = water.Bounds();
  EXPECT_FLOAT_EQ(box.min.x, 10.0f);
  EXPECT_FLOAT_EQ(box.max.x, 140.0f);
  EXPECT_FLOAT_EQ(box.min.z, 10.0f);
  EXPECT_FLOAT_EQ(box.max.z, 80.0f);
  EXPECT_NEAR(box.min.y, -4.25f, 1e-5f);
  EXPECT_NEAR(box.max.y, -4.05f, 1e-5f);
}

TEST_F(WaterTest, CellAtFindsInnerCellsOnly) {
  Water water;
  water.Setup(16, 16, 0, false, nullptr, nullptr);
  const BoundingBox bounds(Point3(0, -10, 0), Point3(160, 0, 320));
  // Cells are 10 wide and 20 deep.
  struct Case {
    Point3 point;
    int cell;
  };
  const Case cases[] = {
      {{15, -5, 25}, 1 * 16 + 1},    // first inner cell
      {{155, -5, 25}, -1},           // last column
      {{5, -5, 100}, -1},            // first column
      {{75, -5, 300}, -1},           // last row
      {{75, -5, 10}, -1},            // first row
      {{75, -5, 150}, 7 * 16 + 7},
      {{75, -16.5f, 150}, -1},       // more than 6 below
      {{75, 6.5f, 150}, -1},         // more than 6 above
      {{75, 5.5f, 150}, 7 * 16 + 7}, // within 6 above
      {{-1e30f, -5, 150}, -1},       // far outside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(water.CellAt(bounds, c.point), c.cell)
        << c.point.x << ", " << c.point.y << ", " << c.point.z;
  }
  Water empty;
  EXPECT_EQ(empty.CellAt(bounds, Point3(75, -5, 150)), -1);
}

TEST_F(WaterTest, DisturbPushesTheCellAndItsRingAndIgnoresTheEdgeRows) {
  Water water;
  water.Setup(8, 8, 0, false, nullptr, nullptr);
  const int cell = 3 * 8 + 3;
  water.Disturb(cell, 2.0f);
  EXPECT_FALSE(water.AtRest());
  const auto speed = [&](int i, int j) { return water.Waves()[static_cast<size_t>(j) * 8 + i].speed; };
  EXPECT_FLOAT_EQ(speed(3, 3), -2.0f);
  EXPECT_FLOAT_EQ(speed(2, 3), -1.0f);
  EXPECT_FLOAT_EQ(speed(3, 4), -1.0f);
  EXPECT_FLOAT_EQ(speed(4, 4), -0.5f);
  EXPECT_FLOAT_EQ(speed(2, 2), -0.5f);
  EXPECT_FLOAT_EQ(speed(5, 3), 0.0f);

  water.ResetWaves(false);
  EXPECT_TRUE(water.AtRest());
  for (int ignored : {2, 7 * 8 + 3, -1, 64, 1000}) water.Disturb(ignored, 1.0f);
  EXPECT_TRUE(water.AtRest());
  // A cell at the grid's side does not reach round into the next row.
  water.Disturb(3 * 8 + 0, 1.0f);
  EXPECT_FLOAT_EQ(speed(7, 2), 0.0f);
  EXPECT_FLOAT_EQ(speed(7, 3), 0.0f);
}

TEST_F(WaterTest, TheWavesSpreadAndComeToRest) {
  Water water;
  water.Setup(12, 12, 0, false, nullptr, nullptr);
  Fill(water, 110, 110, 0.0f);
  water.Disturb(6 * 12 + 6, 1.0f);
  water.StepWaves();
  water.StepWaves();
  EXPECT_LT(water.CellHeightAt(6 * 12 + 6), 0.0f);
  EXPECT_NE(water.WaveHeight(6 * 12 + 8), 0.0f) << "the wave reached two cells away";
  int steps = 0;
  while (!water.AtRest() && steps < 10000) {
    water.StepWaves();
    ++steps;
  }
  EXPECT_TRUE(water.AtRest());
  EXPECT_FLOAT_EQ(water.CellHeightAt(6 * 12 + 6), 0.0f);
}

TEST_F(WaterTest, RippleSourcesAreRecordedOncePerSourceAndKey) {
  Water water;
  Water other;
  water.AddRippleSource(&other, 5, 1.0f);
  water.AddRippleSource(&other, 5, 2.0f);
  water.AddRippleSource(&other, 6, 2.0f);
  water.AddRippleSource(nullptr, 5, 2.0f);
  EXPECT_EQ(water.RippleSources().size(), 3u);
  water.ResetWaves(true);
  EXPECT_TRUE(water.RippleSources().empty());
}

// Outside the walkthrough the water waits in the deferred list under its
// key and then draws limited to its stencil id; in the walkthrough it is
// not limited; a disabled layer's water is not drawn; a water whose owner
// let it go before the flush draws nothing.
TEST_F(WaterTest, DrawingQueuesUnderTheKeyAndLimitsToTheStencilIdOutsideTheWalkthrough) {
  Matrix4 view;
  MakeLookAtMatrix(view, Point3(80, 300, -200), Point3(80, 0, 80), Point3(0, 1, 0));
  Matrix4 projection;
  PerspectiveFovMatrixLH(projection, 0.8f, 1.0f, 1, 5000);

  struct Case {
    bool walkthrough;
    bool grey;
    bool drawn;
    bool limited;
  };
  for (const Case& c : {Case{false, false, true, true}, Case{true, false, true, false},
                        Case{false, true, false, false}}) {
    device_.Settings().walkthroughRunning = c.walkthrough;
    device_.SetGreyFlag(c.grey);
    Water water;
    const std::vector<std::vector<Point3>> polygons{Square(0, 0, 160, 160)};
    water.Setup(16, 16, 0, false, &polygons, nullptr);
    Fill(water, 160, 160, -4);
    water.SetStencilId(7);
    water.SetDeferredKey(10000999.0f + 4.0f);
    RenderContext context(view, projection);
    device_.ClearCalls();
    water.Draw(context);
    EXPECT_EQ(context.DeferredCount(), c.drawn ? 1u : 0u);
    EXPECT_TRUE(device_.CallsNamed("DrawIndexedStrip").empty()) << "drawn before the flush";
    device_.SetGreyFlag(false);
    context.FlushDeferred();
    const std::vector<DeviceCall> draws = device_.CallsNamed("DrawIndexedStrip");
    ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u);
    const std::vector<DeviceCall> stencil = device_.CallsNamed("SetStencil");
    if (c.limited) {
      ASSERT_EQ(stencil.size(), 2u);
      EXPECT_EQ(stencil[0].ints[0], 1);
      EXPECT_EQ(stencil[0].ints[1], 3);  // equal
      EXPECT_EQ(stencil[0].ints[2], 1);  // keep
      EXPECT_EQ(stencil[0].ints[3], 7);
      EXPECT_EQ(stencil[1].ints[0], 0);
    } else {
      EXPECT_TRUE(stencil.empty());
    }
  }
  device_.Settings().walkthroughRunning = false;

  // Queued, then gone before the flush.
  RenderContext context(view, projection);
  {
    Water water;
    water.Setup(16, 16, 0, false, nullptr, nullptr);
    Fill(water, 160, 160, -4);
    water.Draw(context);
    ASSERT_EQ(context.DeferredCount(), 1u);
  }
  device_.ClearCalls();
  context.FlushDeferred();
  EXPECT_TRUE(device_.CallsNamed("DrawIndexedStrip").empty());
}

// Lower pools' water is drawn first: the key is larger for a lower top.
TEST_F(WaterTest, LargerKeysDrawFirst) {
  Matrix4 view;
  MakeLookAtMatrix(view, Point3(80, 300, -200), Point3(80, 0, 80), Point3(0, 1, 0));
  Matrix4 projection;
  PerspectiveFovMatrixLH(projection, 0.8f, 1.0f, 1, 5000);
  Water high;
  Water low;
  for (Water* water : {&high, &low}) {
    water->Setup(16, 16, 0, false, nullptr, nullptr);
    Fill(*water, 160, 160, -4);
  }
  high.SetDeferredKey(10000999.0f - 30.0f);
  low.SetDeferredKey(10000999.0f - 0.0f);
  RenderContext context(view, projection);
  high.Draw(context);
  low.Draw(context);
  device_.ClearCalls();
  context.FlushDeferred();
  const std::vector<DeviceCall> streams = device_.CallsNamed("SetStream32");
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].buffer, low.Vertices());
  EXPECT_EQ(streams[1].buffer, high.Vertices());
}

}  // namespace
