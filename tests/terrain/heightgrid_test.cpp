// The height-grid helpers: the smoothing family (kernel, passes that read
// the grid as it was, truncation toward zero, empty cells, rectangles and
// masks), adding deltas into the terrain, burning triangles into a grid and
// the strip grid between two lines.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "objects/terrain/heightgrid.h"
#include "objects/terrain/terrain.h"
#include "support/fakeapp.h"

namespace {

constexpr int16_t E = kHeightGridEmpty;

// A grid with its size; rows given top to bottom.
struct Grid {
  HeightGridSize size;
  std::vector<int16_t> cells;

  Grid(int w, int h, int16_t fill = 0) : size{w, h}, cells(static_cast<size_t>(w) * h, fill) {}
  Grid(int w, int h, std::vector<int16_t> values) : size{w, h}, cells(std::move(values)) {}
  int16_t& at(int c, int r) { return cells[static_cast<size_t>(r) * size.width + c]; }
  int16_t* data() { return cells.data(); }
};

// ---- Smoothing.

TEST(HeightGridSmoothing, KernelWeightsAndTruncationTowardZero) {
  struct Case {
    const char* name;
    std::vector<int16_t> cells;  // 3 x 3
    int16_t centre;
  };
  const std::vector<Case> cases = {
      {"corner weighs 1", {0, 0, 0, 0, 0, 0, 0, 0, 160}, 10},
      {"edge weighs 2", {0, 160, 0, 0, 0, 0, 0, 0, 0}, 20},
      {"centre weighs 4", {0, 0, 0, 0, 160, 0, 0, 0, 0}, 40},
      {"negative truncates toward zero", {0, 0, 0, 0, -17, 0, 0, 0, 0}, -4},
      {"sums do not overflow 16 bits", {32000, 32000, 32000, 32000, 32000, 32000, 32000, 32000,
                                        32000}, 32000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid grid(3, 3, c.cells);
    SmoothHeightDeltas(grid.data(), grid.size, 1);
    EXPECT_EQ(grid.at(1, 1), c.centre);
    // The outer ring fades to nothing.
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_EQ(grid.cells[i], 0);
  }
}

TEST(HeightGridSmoothing, EveryPassReadsTheGridAsItWasBeforeThePass) {
  Grid grid(7, 7);
  grid.at(3, 3) = 256;
  SmoothHeightDeltas(grid.data(), grid.size, 1);
  EXPECT_EQ(grid.at(3, 3), 64);
  EXPECT_EQ(grid.at(2, 3), 32);
  EXPECT_EQ(grid.at(3, 2), 32);
  EXPECT_EQ(grid.at(4, 4), 16);
  EXPECT_EQ(grid.at(1, 1), 0);

  Grid twice(7, 7);
  twice.at(3, 3) = 256;
  SmoothHeightDeltas(twice.data(), twice.size, 2);
  EXPECT_EQ(twice.at(3, 3), 36);  // (4 x 16 + 2 x 4 x 32 + 4 x 64) / 16
  EXPECT_EQ(twice.at(1, 1), 1);   // 16 / 16
  EXPECT_EQ(twice.at(2, 3), 24);  // (2 x 16 + 2 x (32 + 16 + 16) + 4 x 32) / 16
}

TEST(HeightGridSmoothing, SmallGridsAndNoPasses) {
  // Width or height 2: no interior, and the ring is all of it.
  Grid thin(2, 4, 50);
  SmoothHeightDeltas(thin.data(), thin.size, 3);
  for (int16_t v : thin.cells) EXPECT_EQ(v, 0);

  // No pass still clears the ring; the interior keeps its values.
  Grid grid(4, 4, 80);
  SmoothHeightDeltas(grid.data(), grid.size, 0);
  EXPECT_EQ(grid.at(1, 1), 80);
  EXPECT_EQ(grid.at(2, 2), 80);
  EXPECT_EQ(grid.at(0, 2), 0);
  EXPECT_EQ(grid.at(3, 3), 0);

  // Nothing to work on: no crash, nothing written.
  SmoothHeightDeltas(nullptr, HeightGridSize{4, 4}, 1);
  Grid untouched(3, 3, 7);
  SmoothHeightDeltas(untouched.data(), HeightGridSize{0, 3}, 1);
  SmoothHeightDeltas(untouched.data(), HeightGridSize{-3, 3}, 1);
  for (int16_t v : untouched.cells) EXPECT_EQ(v, 7);
}

TEST(HeightGridSmoothing, EmptyCellsAreFilledErodedAndSkipped) {
  // Fill: the average of the valued neighbours, truncated.
  Grid fill(3, 3, {E, 10, E, E, E, -3, E, E, E});
  FillEmptyCells(fill.data(), fill.size, 1);
  EXPECT_EQ(fill.at(1, 1), 3);
  EXPECT_EQ(fill.at(0, 0), E);  // the ring never changes

  Grid lonely(3, 3, E);
  FillEmptyCells(lonely.data(), lonely.size, 1);
  EXPECT_EQ(lonely.at(1, 1), E);

  // Each pass grows the valued area by one ring.
  Grid grows(7, 7, E);
  grows.at(1, 3) = 40;
  FillEmptyCells(grows.data(), grows.size, 1);
  EXPECT_EQ(grows.at(2, 3), 40);
  EXPECT_EQ(grows.at(3, 3), E);
  FillEmptyCells(grows.data(), grows.size, 1);
  EXPECT_EQ(grows.at(3, 3), 40);

  // Erode: one empty interior cell empties its 3 x 3 block's interior.
  Grid erode(5, 5, 9);
  erode.at(1, 2) = E;
  ErodeValidCells(erode.data(), erode.size, 1);
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      const bool ring = r == 0 || c == 0 || r == 4 || c == 4;
      const bool near = c <= 2 && r >= 1 && r <= 3;
      SCOPED_TRACE(testing::Message() << c << "," << r);
      EXPECT_EQ(erode.at(c, r), !ring && near ? E : 9);
    }
  }

  // Weighted smoothing over valued cells only.
  Grid alone(3, 3, {E, E, E, E, 37, E, E, E, E});
  SmoothHeightGrid(alone.data(), alone.size, 1);
  EXPECT_EQ(alone.at(1, 1), 37);
  Grid weighted(3, 3, {E, 100, E, E, 10, E, E, E, 40});
  SmoothHeightGrid(weighted.data(), weighted.size, 1);
  EXPECT_EQ(weighted.at(1, 1), (2 * 100 + 4 * 10 + 40) / 7);
  Grid hole(3, 3, {5, 5, 5, 5, E, 5, 5, 5, 5});
  SmoothHeightGrid(hole.data(), hole.size, 2);
  EXPECT_EQ(hole.at(1, 1), E);
}

TEST(HeightGridSmoothing, RegionsSmoothOnlyStrictlyInside) {
  Grid grid(8, 8);
  grid.at(3, 3) = 160;
  grid.at(6, 3) = 160;  // outside the rectangle's inner cells
  SmoothHeightGridRegion(grid.data(), grid.size, ScreenRect(2, 2, 6, 6), 1);
  EXPECT_EQ(grid.at(3, 3), 40);
  EXPECT_EQ(grid.at(4, 4), 10);
  EXPECT_EQ(grid.at(2, 3), 0);   // the rectangle's own edge keeps its value
  EXPECT_EQ(grid.at(6, 3), 160);
  EXPECT_EQ(grid.at(4, 3), 20);

  // A rectangle reaching past the grid is kept to it.
  Grid edge(5, 5, 16);
  edge.at(2, 2) = 0;
  SmoothHeightGridRegion(edge.data(), edge.size, ScreenRect(-10, -10, 100, 100), 1);
  EXPECT_EQ(edge.at(2, 2), 12);
  EXPECT_EQ(edge.at(0, 0), 16);

  // Masked: vertices near a sideways offset keep their heights.
  Grid masked(7, 7);
  masked.at(2, 3) = 160;
  masked.at(4, 3) = 160;
  std::vector<int16_t> offsets(49, 0);
  offsets[3 * 7 + 5] = 12;  // vertex (5, 3) was moved
  SmoothHeightGridRegionMasked(masked.data(), masked.size, ScreenRect(0, 0, 7, 7), 1,
                               offsets.data());
  EXPECT_EQ(masked.at(2, 3), 40);
  EXPECT_EQ(masked.at(4, 3), 160);  // next to the moved vertex
  EXPECT_EQ(masked.at(3, 3), 40);   // between the two: smoothed, the offset is two away
}

TEST(HeightGridSmoothing, NearMaskEdgeOnly) {
  Grid grid(6, 6, 32);
  grid.at(2, 2) = 0;
  grid.at(3, 3) = 0;
  Grid mask(6, 6, 1);
  mask.at(1, 1) = E;  // only cells within one of (1, 1) are smoothed
  SmoothNearMaskEdge(grid.data(), grid.size, 1, mask.data());
  EXPECT_EQ(grid.at(2, 2), 22);  // touches (1, 1): (3 x 32 + 2 x 4 x 32) / 16
  EXPECT_EQ(grid.at(1, 1), 30);
  EXPECT_EQ(grid.at(3, 3), 0);   // far from the mask edge
  EXPECT_EQ(grid.at(0, 3), 0);   // the ring
}

// ---- Deltas into the terrain.

TEST(HeightGridDeltas, AddedInTheRectangleWithWrapAround) {
  Grid heights(5, 4, 100);
  heights.at(2, 1) = 32767;
  const std::vector<int16_t> deltas = {1, 2, 3, 4, 5, 6};  // 3 x 2
  AddHeightDeltasInRect(heights.data(), heights.size, ScreenRect(1, 1, 4, 3), deltas.data());
  EXPECT_EQ(heights.at(1, 1), 101);
  EXPECT_EQ(heights.at(2, 1), -32767);  // 32767 + 2 wraps
  EXPECT_EQ(heights.at(3, 2), 106);
  EXPECT_EQ(heights.at(0, 1), 100);
  EXPECT_EQ(heights.at(4, 2), 100);
  EXPECT_EQ(heights.at(1, 3), 100);
}

TEST(HeightGridDeltas, ARectangleBeyondTheTerrainWritesOnlyInside) {
  // The grid sits inside a larger buffer: nothing beyond it may change.
  struct Case {
    const char* name;
    ScreenRect rect;
    int16_t corner;  // what cell (0, 0) gets
  };
  const Case cases[] = {
      {"left and above", {-2, -1, 2, 2}, 6},   // delta at (2, 1) of a 4-wide block
      {"right and below", {2, 2, 6, 6}, 0},
      {"wholly outside", {10, 10, 14, 14}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int16_t> buffer(64, 77);
    int16_t* heights = buffer.data() + 20;
    const HeightGridSize size{4, 4};
    for (int i = 0; i < 16; ++i) heights[i] = 0;
    std::vector<int16_t> deltas(static_cast<size_t>(c.rect.Width() * c.rect.Height()));
    for (size_t i = 0; i < deltas.size(); ++i) deltas[i] = static_cast<int16_t>(i);
    AddHeightDeltasInRect(heights, size, c.rect, deltas.data());
    EXPECT_EQ(heights[0], c.corner);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(buffer[i], 77);
    for (int i = 36; i < 64; ++i) EXPECT_EQ(buffer[i], 77);
  }
}

// ---- Rasterizing.

TEST(HeightGridRaster, SpansFillCellsWhoseCentresLieWithin) {
  struct Case {
    float xa, xb;
    int first, last;  // -1: nothing
  };
  const Case cases[] = {
      {2.2f, 2.4f, -1, -1},  // inside one cell, before its centre
      {2.5f, 2.5f, 2, 2},    // an end exactly on the centre counts
      {2.4f, 2.6f, 2, 2},
      {0.7f, 4.5f, 1, 4},
      {-3.0f, 1.2f, 0, 0},   // clamped at the row's start
      {4.2f, 40.0f, 4, 5},   // ... and at its end
      {-9.0f, -2.0f, -1, -1},  // wholly before the row: nothing, not cell 0
      {7.0f, 9.0f, -1, -1},    // wholly after it: nothing, not the last cell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xa << " .. " << c.xb);
    Grid grid(6, 2, 0);
    FillGridSpan(grid.data(), grid.size, 1, c.xa, 1.0f, c.xb, 1.0f);
    for (int x = 0; x < 6; ++x) {
      const bool filled = c.first >= 0 && x >= c.first && x <= c.last;
      EXPECT_EQ(grid.at(x, 1), filled ? 16 : 0) << x;
      EXPECT_EQ(grid.at(x, 0), 0);
    }
  }
  // Values interpolate at the cell centres.
  Grid ramp(4, 1, 0);
  FillGridSpan(ramp.data(), ramp.size, 0, 0.0f, 0.0f, 4.0f, 4.0f);
  EXPECT_EQ(ramp.cells, (std::vector<int16_t>{8, 24, 40, 56}));
}

TEST(HeightGridRaster, TrianglesWriteTheCellsTheyCover) {
  const HeightGridSize size{8, 6};
  struct Case {
    const char* name;
    std::vector<Point3> points;
    std::vector<uint16_t> indices;
    int written;  // cells that change from 0
    int16_t value;  // every written cell's value (-1: not checked)
  };
  const std::vector<Case> cases = {
      {"wholly outside", {{-9, 1, -9}, {-5, 1, -9}, {-9, 1, -5}}, {0, 1, 2}, 0, -1},
      {"covering the grid", {{-10, 1.99f, -10}, {40, 1.99f, -10}, {-10, 1.99f, 40}}, {0, 1, 2}, 48, 31},
      // 16 x 5000 does not fit 16 bits: the cells saturate, never wrap.
      {"beyond the 16-bit range", {{-10, 5000, -10}, {40, 5000, -10}, {-10, 5000, 40}}, {0, 1, 2},
       48, 32767},
      {"two halves of a rectangle", {{2, 2, 1}, {6, 2, 1}, {6, 2, 4}, {2, 2, 4}}, {0, 1, 2, 0, 2, 3},
       12, 32},
      {"an index past the points", {{-10, 1, -10}, {40, 1, -10}, {-10, 1, 40}}, {0, 1, 7}, 0, -1},
      {"a point not a number", {{-10, 1, -10}, {std::numeric_limits<float>::quiet_NaN(), 1, -10},
                                {-10, 1, 40}}, {0, 1, 2}, 0, -1},
      {"a trailing partial triple", {{-10, 1, -10}, {40, 1, -10}, {-10, 1, 40}}, {0, 1}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid grid(size.width, size.height, 0);
    RasterizeTrianglesToGrid(grid.data(), size, c.points, c.indices);
    int written = 0;
    for (int16_t v : grid.cells) {
      if (v == 0) continue;
      ++written;
      if (c.value >= 0) EXPECT_EQ(v, c.value);
    }
    EXPECT_EQ(written, c.written);
  }
}

TEST(HeightGridRaster, SlopesAndOverwriting) {
  // A plane rising 1 unit per column: each cell gets 16 x its centre's x.
  Grid grid(6, 6, 0);
  const std::vector<Point3> ramp = {{0, 0, 0}, {6, 6, 0}, {6, 6, 6}, {0, 0, 6}};
  const std::vector<uint32_t> quads = {0, 1, 2, 0, 2, 3};
  RasterizeTrianglesToGrid(grid.data(), grid.size, ramp, quads);
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 6; ++c) {
      SCOPED_TRACE(testing::Message() << c << "," << r);
      EXPECT_NEAR(grid.at(c, r), 16 * c + 8, 1);
    }
  }
  // A later triangle overwrites an earlier one where they overlap.
  const std::vector<Point3> two = {{-1, 1, -1}, {9, 1, -1}, {-1, 1, 9},
                                   {-1, 3, -1}, {9, 3, -1}, {-1, 3, 9}};
  const std::vector<uint16_t> order = {0, 1, 2, 3, 4, 5};
  RasterizeTrianglesToGrid(grid.data(), grid.size, two, order);
  EXPECT_EQ(grid.at(0, 0), 48);
  EXPECT_EQ(grid.at(2, 2), 48);
}

// ---- Strip grid.

class HeightGridStripTest : public testing::Test {
 protected:
  void SetUp() override {
    TerrainSizing sizing;
    sizing.lotX = sizing.lotZ = 2688.0f;  // cells of 6
    terrain_.SetLotSize(sizing);
  }
  FakeApp app_;
  Terrain terrain_{1, 1};
};

TEST_F(HeightGridStripTest, CountsAreKeptInRange) {
  const std::vector<Point3> a = {{0, 0, 0}, {600, 0, 0}};
  const std::vector<Point3> b = {{0, 0, 60}, {600, 0, 60}};
  struct Case {
    float along, across;
    int rows, columns;
  };
  const Case cases[] = {
      {600, 60, 100, 10}, {10000, 0, 200, 2}, {12, 6, 2, 2}, {600, 1000, 100, 20},
      {-5, std::numeric_limits<float>::quiet_NaN(), 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.along << " x " << c.across);
    std::vector<Point3> points;
    std::vector<uint16_t> indices;
    BuildStripGrid(a, b, points, indices, Point3(), 600, 600, c.along, c.across, 6);
    EXPECT_EQ(points.size(), static_cast<size_t>(c.rows * c.columns));
    EXPECT_EQ(indices.size(), static_cast<size_t>(6 * (c.rows - 1) * (c.columns - 1)));
    for (uint16_t index : indices) EXPECT_LT(index, points.size());
  }
}

TEST_F(HeightGridStripTest, PointsRunBetweenTheLinesInGridSpace) {
  const std::vector<Point3> a = {{0, 0, 0}, {120, 0, 0}};
  const std::vector<Point3> b = {{0, 3, 60}, {120, 3, 60}};
  std::vector<Point3> points;
  std::vector<uint16_t> indices;
  const Point3 origin(5, 0, 2);
  // 3 across, 3 rows along.
  BuildStripGrid(a, b, points, indices, origin, 120, 120, 18, 18, 6);
  ASSERT_EQ(points.size(), 9u);
  struct Case {
    int index;
    Point3 expected;
  };
  const Case cases[] = {
      {0, {0 - 5, 0, 0 - 2}},      {1, {0 - 5, 1.5f, 5 - 2}}, {2, {0 - 5, 3, 10 - 2}},
      {3, {10 - 5, 0, 0 - 2}},     {7, {20 - 5, 1.5f, 5 - 2}}, {8, {20 - 5, 3, 10 - 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_NEAR(points[c.index].x, c.expected.x, 1e-3f);
    EXPECT_NEAR(points[c.index].y, c.expected.y, 1e-3f);
    EXPECT_NEAR(points[c.index].z, c.expected.z, 1e-3f);
  }
  EXPECT_EQ(indices[0], 0);
  EXPECT_EQ(indices[1], 3);
  EXPECT_EQ(indices[2], 1);
}

}  // namespace
