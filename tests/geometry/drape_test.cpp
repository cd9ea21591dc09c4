/*
 * Checks the code that cuts polygons along a grid, lifts them onto a terrain, sorts them into
 * tiles and reads triangles out of an indexed mesh. Polygons are built flat at y = 0, passed
 * through the function under test, and judged mainly by plan area, piece count and bounding box,
 * so a lost or doubled piece shows up as a wrong sum. Terrain reaches the code through one global
 * registration, SetTerrainGrid, rather than as an argument. A fake terrain therefore has to be
 * registered before the call that needs it and unregistered before it is destroyed.
 */
#include "geometry/drape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/meshstorage.h"
#include "support/planarea.h"

namespace {

// A sloping plane as the terrain: 12-inch cells, height 5 + 0.1 x + 0.2 z.
class FakeTerrain : public TerrainGrid {
 public:
  Point2 CellSize() const override { return Point2(12.0f, 12.0f); }
  // Left and top are held at 1 or more, while right and bottom have no upper limit. A box from 0
  // to 36 with margin 1 gives left = max(1, 0 - 1) = 1 and right = 3 + 1 = 4. An inverted x range,
  // or a box wholly before the origin on either axis, gives false and leaves rect untouched.
  bool BoxToGridRect(const BoundingBox& box, int margin, GridRect& rect) const override {
    if (box.min.x > box.max.x || box.max.x < 0.0f || box.max.z < 0.0f) return false;
    rect.left = std::max(1, static_cast<int>(std::floor(box.min.x / 12.0f)) - margin);
    rect.top = std::max(1, static_cast<int>(std::floor(box.min.z / 12.0f)) - margin);
    rect.right = static_cast<int>(std::ceil(box.max.x / 12.0f)) + margin;
    rect.bottom = static_cast<int>(std::ceil(box.max.z / 12.0f)) + margin;
    return true;
  }
  int ChooseTileStep(const GridRect&) const override { return 1; }
  // The normal is (-dy/dx, 1, -dy/dz) of the plane and is deliberately not unit length: the tests
  // compare these raw components, so they also show that draping passes the normal on without
  // rescaling it.
  float InterpolatedHeight(const Point3& p, Point3* normal) const override {
    ++heightCalls;
    if (normal) *normal = Point3(-0.1f, 1.0f, -0.2f);
    return 5.0f + 0.1f * p.x + 0.2f * p.z;
  }
  // Puts the mode into the height, so mode 3 yields 103 and a test can tell that the mode was
  // handed through. The sideways normal cannot be confused with the plane's or with straight up.
  float SurfaceHeight(const Point3&, int mode, Point3* normal) const override {
    if (normal) *normal = Point3(0.0f, 0.0f, 1.0f);
    return 100.0f + static_cast<float>(mode);
  }
  // Mutable because the counting happens inside a const override.
  mutable int heightCalls = 0;
};

// Registers for the length of a scope. Declare it after the terrain it points to: locals are
// destroyed in reverse order, so the pointer is cleared while the terrain still exists.
class RegisteredTerrain {
 public:
  explicit RegisteredTerrain(const TerrainGrid* terrain) { SetTerrainGrid(terrain); }
  ~RegisteredTerrain() { SetTerrainGrid(nullptr); }
};

// A flat vertex with an upward normal; u and v run from 0 to 1 over 36 units, the width of the 3 x
// 3 cell area used below.
Vertex At(float x, float z) { return Vertex{x, 0.0f, z, 0.0f, 1.0f, 0.0f, x / 36.0f, z / 36.0f}; }

VertexPolygon Quad(float x0, float z0, float x1, float z1) {
  return {At(x0, z0), At(x1, z0), At(x1, z1), At(x0, z1)};
}

BoundingBox BoxOf(const VertexPolygon& polygon) {
  BoundingBox box;
  for (const Vertex& v : polygon) box.Extend(Point3(v.x, v.y, v.z));
  return box;
}

// The cell (column, row) of a piece that lies within one cell of the grid.
bool CellOf(const VertexPolygon& piece, const Point3& origin, float cell, int& column, int& row) {
  const BoundingBox box = BoxOf(piece);
  // The 1e-4, in units of cells, absorbs rounding on a cut edge: a minimum of 11.9995 gives
  // 0.99996 + 0.0001 and lands in column 1, not 0.
  column = static_cast<int>(std::floor((box.min.x - origin.x) / cell + 1e-4));
  row = static_cast<int>(std::floor((box.min.z - origin.z) / cell + 1e-4));
  const float eps = 1e-3f;
  return box.max.x <= origin.x + (column + 1) * cell + eps &&
         box.max.z <= origin.z + (row + 1) * cell + eps;
}

TEST(SplitPolygonsByGrid, QuadOverThreeByThreeCellsGivesOnePiecePerCell) {
  struct Case {
    const char* name;
    VertexPolygonList polygons;
    double area;
  };
  const Case cases[] = {
      {"whole cells", {Quad(0, 0, 36, 36)}, 36.0 * 36.0},
      {"partial cells", {Quad(3, 2, 33, 35)}, 30.0 * 33.0},
      {"two triangles", {{At(0, 0), At(36, 0), At(36, 36)}, {At(0, 0), At(36, 36), At(0, 36)}},
       36.0 * 36.0},
  };
  const Point3 origin(0, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The split rewrites its list in place, so each case works on a copy.
    VertexPolygonList polygons = c.polygons;
    ASSERT_TRUE(SplitPolygonsByGrid(polygons, origin, 12.0f, 12.0f));
    EXPECT_NEAR(TotalArea(polygons), c.area, 1e-3);
    std::vector<int> cells;
    int previous = -1;
    for (const VertexPolygon& piece : polygons) {
      int column = 0;
      int row = 0;
      ASSERT_TRUE(CellOf(piece, origin, 12.0f, column, row));
      ASSERT_GE(column, 0);
      ASSERT_LT(column, 3);
      ASSERT_GE(row, 0);
      ASSERT_LT(row, 3);
      // Row by row, column by column.
      const int cell = row * 3 + column;
      // Equal numbers are allowed because a cell crossed by the diagonal holds a piece of both
      // triangles. The order must hold over the whole list, so pieces of different input polygons
      // are grouped by cell, not by polygon.
      EXPECT_GE(cell, previous);
      previous = cell;
      // Runs of the same cell count once. As the numbers never fall and lie in 0 to 8, nine
      // entries mean that no cell was missed.
      if (cells.empty() || cells.back() != cell) cells.push_back(cell);
    }
    EXPECT_EQ(cells.size(), 9u);
  }
}

TEST(SplitPolygonsByGrid, CutsOnlyAcrossGridLines) {
  const Point3 origin(0, 0, 0);
  VertexPolygonList inside = {{At(1, 1), At(10, 1), At(5, 10)}};
  ASSERT_TRUE(SplitPolygonsByGrid(inside, origin, 12.0f, 12.0f));
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_EQ(inside[0].size(), 3u);

  // Spans x from 2 to 20 but stays within the first row, so x = 12 is the only line that cuts it.
  VertexPolygonList across = {{At(2, 2), At(20, 2), At(2, 10)}};
  ASSERT_TRUE(SplitPolygonsByGrid(across, origin, 12.0f, 12.0f));
  ASSERT_EQ(across.size(), 2u);
  // Both pieces meet on x = 12.
  EXPECT_NEAR(BoxOf(across[0]).max.x, 12.0f, 1e-5f);
  EXPECT_NEAR(BoxOf(across[1]).min.x, 12.0f, 1e-5f);
  EXPECT_NEAR(TotalArea(across), 18.0 * 8.0 / 2.0, 1e-3);
}

TEST(SplitPolygonsByGrid, WhatLiesBeforeTheOriginJoinsTheFirstRowAndColumn) {
  // Grid lines continued to the left and above, at x = -36 and -24 or z = -24 and -12, would cut
  // this quad; it must stay whole because cutting starts only after the first cell.
  VertexPolygonList polygons = {Quad(-40, -30, -20, -10)};
  ASSERT_TRUE(SplitPolygonsByGrid(polygons, Point3(0, 0, 0), 12.0f, 12.0f));
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_NEAR(TotalArea(polygons), 400.0, 1e-3);
}

TEST(SplitPolygonsByGrid, RefusesCellSizesThatAreNotPositive) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float sizes[][2] = {{0, 12}, {12, 0}, {-12, 12}, {12, -0.5f}, {nan, 12}, {12, inf}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size[0] << " x " << size[1]);
    VertexPolygonList polygons = {Quad(0, 0, 36, 36)};
    EXPECT_FALSE(SplitPolygonsByGrid(polygons, Point3(), size[0], size[1]));
    // A refusal leaves the caller's polygons as they were.
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].size(), 4u);
  }
}

TEST(SplitPolygonsByGrid, RefusesInputThatWouldNeverFinish) {
  // A position that is not finite, and an area of far too many cells.
  VertexPolygonList nanPolygon = {
      {At(0, 0), At(10, std::numeric_limits<float>::quiet_NaN()), At(0, 10)}};
  EXPECT_FALSE(SplitPolygonsByGrid(nanPolygon, Point3(), 12.0f, 12.0f));
  EXPECT_EQ(nanPolygon.size(), 1u);
  VertexPolygonList huge = {Quad(0, 0, 1e7f, 1e7f)};
  EXPECT_FALSE(SplitPolygonsByGrid(huge, Point3(), 1.0f, 1.0f));
  EXPECT_EQ(huge.size(), 1u);
  // Cells smaller than the float spacing so far out: adding a cell to a cut
  // position would not move it, so the cuts are counted, not accumulated.
  VertexPolygonList far = {Quad(1e8f, 1e8f, 1e8f + 16, 1e8f + 16)};
  EXPECT_TRUE(SplitPolygonsByGrid(far, Point3(1e8f, 0, 1e8f), 1.0f, 1.0f));
  // Floats near 1e8 are 8 apart, so the quad is just two steps wide and cut positions are rounded;
  // hence the wide tolerance.
  EXPECT_NEAR(TotalArea(far), 256.0, 4.0);
}

TEST(GridToWorld, UsesTheTerrainCellSize) {
  // With no terrain registered there is no cell size, and the result is the default point.
  const Point3 none = GridToWorld(2, 3);
  EXPECT_EQ(none, Point3());
  FakeTerrain terrain;
  RegisteredTerrain registered(&terrain);
  EXPECT_EQ(GridToWorld(2, 3), Point3(24, 0, 36));
}

TEST(DrapePolygons, LiftsEveryCornerOnceOntoTheTerrain) {
  FakeTerrain terrain;
  RegisteredTerrain registered(&terrain);
  VertexPolygonList polygons = {Quad(0, 0, 36, 36)};
  ASSERT_TRUE(SplitPolygonsByGrid(polygons, Point3(), 12.0f, 12.0f));
  MeshBuilder builder(false);
  DrapePolygons(polygons, 1, builder);
  // The 4 x 4 grid corners, each lifted once.
  EXPECT_EQ(builder.VertexCount(), 16u);
  EXPECT_EQ(terrain.heightCalls, 16);
  EXPECT_EQ(builder.TriangleCount(), 18u);
  for (const Vertex& v : builder.Vertices()) {
    EXPECT_NEAR(v.y, 5.0f + 0.1f * v.x + 0.2f * v.z, 1e-4f);
    EXPECT_FLOAT_EQ(v.nx, -0.1f);
    EXPECT_FLOAT_EQ(v.nz, -0.2f);
  }
  // The plan area is kept.
  double area = 0.0;
  const std::vector<uint32_t>& indices = builder.Indices();
  for (size_t t = 0; t < indices.size(); t += 3) {
    area += PlanArea({builder.Vertices()[indices[t]], builder.Vertices()[indices[t + 1]],
                      builder.Vertices()[indices[t + 2]]});
  }
  EXPECT_NEAR(area, 36.0 * 36.0, 1e-3);
}

TEST(DrapePolygons, SurfaceModes) {
  FakeTerrain terrain;
  const VertexPolygonList polygons = {Quad(0, 0, 12, 12)};
  struct Case {
    int mode;
    bool registered;
    float height;  // NaN: the terrain plane
    Point3 normal;
  };
  // NaN marks the cases whose height varies per vertex. It compares unequal even to itself, so the
  // loop below has to use isnan.
  const float plane = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {0, true, 0.0f, {0, 1, 0}},   {1, true, plane, {-0.1f, 1, -0.2f}},
      {3, true, 103.0f, {0, 0, 1}}, {1, false, 0.0f, {0, 1, 0}},
      {3, false, 0.0f, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " registered " << c.registered);
    SetTerrainGrid(c.registered ? &terrain : nullptr);
    MeshBuilder builder(true);
    DrapePolygons(polygons, c.mode, builder);
    ASSERT_EQ(builder.VertexCount(), 4u);
    EXPECT_EQ(builder.TriangleCount(), 2u);
    for (const Vertex& v : builder.Vertices()) {
      const float expected = std::isnan(c.height) ? 5.0f + 0.1f * v.x + 0.2f * v.z : c.height;
      EXPECT_NEAR(v.y, expected, 1e-4f);
      EXPECT_EQ(Point3(v.nx, v.ny, v.nz), c.normal);
      EXPECT_FLOAT_EQ(v.u, v.x / 36.0f);
    }
  }
  SetTerrainGrid(nullptr);
}

TEST(SplitPolygonsIntoTiles, EachTileGetsItsOwnPieces) {
  // x0 and z0 keep their defaults, which the expected areas take as 0.
  const TileLayout layout{
      .columns = 3, .rows = 3, .x1 = 36, .z1 = 36, .tileWidth = 12, .tileDepth = 12};
  struct Case {
    const char* name;
    VertexPolygon quad;
    // Areas run row by row, index = row * 3 + column. In "beyond the end" the last column takes x
    // from 24 to 48, so each of its tiles holds 24 x 12 = 288.
    double tileArea[9];
  };
  const Case cases[] = {
      {"exact", Quad(0, 0, 36, 36), {144, 144, 144, 144, 144, 144, 144, 144, 144}},
      // Below z0 and left of x0 is dropped.
      {"before the start", Quad(-12, -12, 24, 24), {144, 144, 0, 144, 144, 0, 0, 0, 0}},
      // Beyond x1 and z1 goes to the last column and row.
      {"beyond the end", Quad(0, 0, 48, 36), {144, 144, 288, 144, 144, 288, 144, 144, 288}},
      {"beyond both", Quad(24, 24, 48, 60), {0, 0, 0, 0, 0, 0, 0, 0, 24.0 * 36}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<VertexPolygonList> tiles;
    ASSERT_TRUE(SplitPolygonsIntoTiles({c.quad}, layout, tiles));
    ASSERT_EQ(tiles.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
      EXPECT_NEAR(TotalArea(tiles[i]), c.tileArea[i], 1e-3) << "tile " << i;
      for (const VertexPolygon& piece : tiles[i]) {
        const BoundingBox box = BoxOf(piece);
        const float column = static_cast<float>(i % 3);
        const float row = static_cast<float>(i / 3);
        EXPECT_GE(box.min.x, column * 12 - 1e-3f);
        EXPECT_GE(box.min.z, row * 12 - 1e-3f);
        // The last column and row have no upper bound to check, since they also take what lies
        // beyond the layout.
        if (column < 2) EXPECT_LE(box.max.x, (column + 1) * 12 + 1e-3f);
        if (row < 2) EXPECT_LE(box.max.z, (row + 1) * 12 + 1e-3f);
      }
    }
  }
}

TEST(SplitPolygonsIntoTiles, RefusesBadLayouts) {
  const TileLayout good{
      .columns = 2, .rows = 2, .x1 = 24, .z1 = 24, .tileWidth = 12, .tileDepth = 12};
  std::vector<VertexPolygonList> tiles;
  // Fills tiles first, so the first bad layout below has to empty the list for its check to pass.
  ASSERT_TRUE(SplitPolygonsIntoTiles({Quad(0, 0, 24, 24)}, good, tiles));
  EXPECT_EQ(tiles.size(), 4u);

  // Copies the good layout and changes only what the case is about, so a refusal can be traced to
  // that change.
  auto with = [&](auto change) {
    TileLayout layout = good;
    change(layout);
    return layout;
  };
  // The last entry asks for 65536 x 65536 tiles, which is 2^32: a 32-bit product would wrap to 0
  // and look harmless.
  const TileLayout bad[] = {
      with([](TileLayout& l) { l.columns = 0; }),
      with([](TileLayout& l) { l.rows = -1; }),
      with([](TileLayout& l) { l.tileWidth = 0; }),
      with([](TileLayout& l) { l.tileDepth = -12; }),
      with([](TileLayout& l) { l.tileWidth = std::numeric_limits<float>::quiet_NaN(); }),
      with([](TileLayout& l) { l.x1 = l.x0; }),
      with([](TileLayout& l) { l.columns = l.rows = 1 << 16; }),
  };
  for (const TileLayout& layout : bad) {
    EXPECT_FALSE(SplitPolygonsIntoTiles({Quad(0, 0, 24, 24)}, layout, tiles));
    EXPECT_TRUE(tiles.empty());
  }
}

TEST(ReadMeshTriangles, SkipsTrianglesPastTheVertices) {
  const Vertex vertices[] = {At(0, 0), At(1, 0), At(1, 1), At(0, 1)};
  // Read in threes: (0, 1, 2) is kept, (0, 2, 9) is skipped because only 4 vertices exist, (0, 2,
  // 3) is kept, and the leftover 1 forms no triangle.
  const uint16_t indices[] = {0, 1, 2, 0, 2, 9, 0, 2, 3, 1};
  VertexPolygonList polygons = {{At(5, 5)}};
  ReadMeshTriangles(polygons, vertices, 4, indices, 10);
  // The polygon already in the list stays and the two valid triangles are appended, so polygons[2]
  // is (0, 2, 3) and its last corner is vertex 3 at (0, 1).
  ASSERT_EQ(polygons.size(), 3u);
  EXPECT_EQ(polygons[2][2].x, 0.0f);
  EXPECT_EQ(polygons[2][2].z, 1.0f);
}

}  // namespace
