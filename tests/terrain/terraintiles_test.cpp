/*
 * Tests the tiles the terrain is drawn in, from vertex normals to the levels chosen for a frame. A
 * test writes heights and offsets straight into a small terrain and then runs the steps in the
 * order drawing needs them: normals, tile measures, vertex lists, draw levels, draw range.
 * RefreshTerrainTiles runs the first three in one call. The later steps read what the earlier ones
 * left in the tiles, so a change of heights shows only after a new measure. Stored heights count
 * sixteenths of a unit, which explains most of the factors of 16.
 */
#include "objects/terrain/terraintiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "terrain/terrainfield.h"

namespace {

// Cells along one side of a tile. With cells of 6 units a tile is 192 units wide, so a lot of 384
// by 192 holds two tiles.
constexpr int kTileCells = 32;

void ExpectNear(const Point3& got, const Point3& want, float tolerance) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// The plane y = slopeX * x + slopeZ * z has the normal (-slopeX, 1, -slopeZ), scaled here to
// length 1. A slope of 1 along x gives about (-0.707, 0.707, 0).
Point3 UnitNormal(float slopeX, float slopeZ) {
  const float length = std::sqrt(slopeX * slopeX + 1.0f + slopeZ * slopeZ);
  return Point3(-slopeX / length, 1.0f / length, -slopeZ / length);
}

// ---- Normals.

TEST(TerrainNormals, PlanesOfKnownSlope) {
  struct Case {
    const char* name;
    float lotZ;  // 200 stretches the cells along z to 6.25
    float slopeX, slopeZ;
  };
  // The lot of 200 makes cells of 6 by 6.25, which catches a normal worked out with one cell size
  // for both axes. All slopes rise by whole sixteenths per cell, such as 0.25 * 6.25 = 25 / 16, so
  // the stored heights are exact and the tight tolerance below holds.
  const Case cases[] = {
      {"flat", 192.0f, 0.0f, 0.0f},
      {"rising along x", 192.0f, 0.5f, 0.0f},
      {"falling along z", 192.0f, 0.0f, -0.25f},
      {"45 degrees", 192.0f, 1.0f, 0.0f},
      {"both ways", 192.0f, 0.25f, 0.5f},
      {"stretched cells", 200.0f, 0.0f, 0.5f},
      {"stretched cells, both ways", 200.0f, -0.5f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto terrain = MakeTestTerrain(384.0f, c.lotZ);
    SetTestHeights(*terrain, [&](float x, float z) { return 10.0f + c.slopeX * x + c.slopeZ * z; });
    UpdateTerrainNormals(*terrain);
    const Point3 want = UnitNormal(c.slopeX, c.slopeZ);
    // (1, 1) and (63, 31) are the first and last inner vertices of a grid of 64 by 32 cells; the
    // ring outside them is set upright and would not match the slope.
    for (const auto& [column, row] : {std::pair{1, 1}, std::pair{17, 9}, std::pair{63, 31}}) {
      const int index = terrain->VertexIndex(column, row);
      ExpectNear(ComputeTerrainVertexNormal(*terrain, index), want, 1e-3f);
      // The stored normal goes through the 8-bit packing.
      ExpectNear(terrain->GetVertexNormal(index), want, 1e-2f);
    }
  }
}

TEST(TerrainNormals, DisplacedNeighboursAndTheBorder) {
  auto terrain = MakeTestTerrain(384.0f, 192.0f);
  int16_t* h = terrain->Heights();
  int16_t* offsets = terrain->OffsetsX();
  const int centre = terrain->VertexIndex(10, 10);
  const int left = centre - 1, right = centre + 1;
  const int previous = centre - terrain->VerticesPerRow(), next = centre + terrain->VerticesPerRow();

  // A displaced neighbour takes the mean of the others: a lone spike on a
  // displaced vertex does not tilt the normal.
  h[right] = 1600;
  // A nonzero offset is what makes a vertex displaced; its height is then left out however large
  // it is.
  offsets[right] = 5;
  ExpectNear(ComputeTerrainVertexNormal(*terrain, centre), Point3(0.0f, 1.0f, 0.0f), 1e-6f);
  // The mean replaces it: left 0 and the mean of (0, 96, 0) = 32 on the right.
  h[next] = 96;
  // Dividing by 16 turns stored heights into units, and 12 is the distance between opposite
  // neighbours, two cells of 6. The slopes are thus 2 / 12 along x and 6 / 12 along z.
  const Point3 expected = UnitNormal(32.0f / 16.0f / 12.0f, 96.0f / 16.0f / 12.0f);
  ExpectNear(ComputeTerrainVertexNormal(*terrain, centre), expected, 1e-5f);
  // None counting: upright.
  for (int n : {left, right, previous, next}) offsets[n] = 3;
  ExpectNear(ComputeTerrainVertexNormal(*terrain, centre), Point3(0.0f, 1.0f, 0.0f), 1e-6f);
  // Border vertices have no four neighbours.
  EXPECT_EQ(ComputeTerrainVertexNormal(*terrain, 0), Point3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(ComputeTerrainVertexNormal(*terrain, terrain->VertexCount() - 1), Point3(0.0f, 1.0f, 0.0f));
}

TEST(TerrainNormals, PartialUpdateTouchesOnlyTheGrownRectangle) {
  auto terrain = MakeTestTerrain(384.0f, 192.0f);
  SetTestHeights(*terrain, [](float x, float) { return 0.5f * x; });
  // A new terrain starts with upright normals, so a vertex that still holds this value was not
  // touched by the update.
  const uint32_t up = PackTerrainNormal(Point3(0.0f, 1.0f, 0.0f));
  const ScreenRect rect(10, 10, 12, 12);
  UpdateTerrainNormals(*terrain, &rect);
  const uint32_t sloped = PackTerrainNormal(UnitNormal(0.5f, 0.0f));
  struct Case {
    int column, row;
    bool updated;
  };
  // Together the cases show vertices 8 to 14 updated for the rectangle from 10 to 12: it grows by
  // two on each side and its far edge counts in. A changed height tilts the normals of its
  // neighbours, so updating the bare rectangle would leave stale ones around it.
  for (const Case c : {Case{8, 8, true}, Case{13, 13, true}, Case{14, 11, true}, Case{7, 11, false},
                       Case{11, 15, false}, Case{0, 0, false}}) {
    EXPECT_EQ(terrain->Normals()[terrain->VertexIndex(c.column, c.row)], c.updated ? sloped : up)
        << c.column << ", " << c.row;
  }
  // A whole update sets the border ring upright even on a slope.
  terrain->Normals()[0] = sloped;
  UpdateTerrainNormals(*terrain);
  EXPECT_EQ(terrain->Normals()[0], up);
  // Column 64 is the last of 65 vertex columns and belongs to the border as much as column 0 does.
  EXPECT_EQ(terrain->Normals()[terrain->VertexIndex(64, 5)], up);
  EXPECT_EQ(terrain->Normals()[terrain->VertexIndex(5, 5)], sloped);
}

// ---- Tile measures.

// A bump of `height` units over the tile's centre vertex only.
void Bump(Terrain& terrain, int column, int row, float height) {
  // The new height replaces the old one. A height of 8 is stored as 128, and the 16-bit field
  // cannot hold 2048 units or more.
  terrain.Heights()[terrain.VertexIndex(column * kTileCells + 16, row * kTileCells + 16)] =
      static_cast<int16_t>(std::lround(16.0f * height));
}

TEST(TerrainTileMeasure, LevelsAndHeightRangeFromTheShape) {
  struct Case {
    const char* name;
    std::function<void(Terrain&)> shape;
    int maximum, minimum;
    int16_t lowest, highest;
  };
  // Levels follow how far the ground departs from a coarser grid, not how steep it is: the tilted
  // plane needs level 0 just like flat ground. Its range comes from the tile's corners, 0.1 * 192
  // * 16 = 307 and -0.2 * 192 * 16 = -614. One displaced vertex forces level 4 for both bounds
  // although all heights are 0. The bump on the neighbour sits at column 48, away from the shared
  // border at 32, and leaves this tile's values alone.
  const Case cases[] = {
      {"flat", [](Terrain&) {}, 0, 0, 0, 0},
      {"tilted plane", [](Terrain& t) { SetTestHeights(t, [](float x, float z) { return 0.1f * x - 0.2f * z; }); },
       0, 0, -614, 307},
      {"bump of 8", [](Terrain& t) { Bump(t, 0, 0, 8.0f); }, 2, 0, 0, 128},
      {"dip of 40", [](Terrain& t) { Bump(t, 0, 0, -40.0f); }, 4, 3, -640, 0},
      {"one displaced vertex",
       [](Terrain& t) { t.OffsetsX()[t.VertexIndex(3, 30)] = -7; }, 4, 4, 0, 0},
      {"bump on the neighbour's far side", [](Terrain& t) { Bump(t, 1, 0, 40.0f); }, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto terrain = MakeTestTerrain(384.0f, 192.0f);
    c.shape(*terrain);
    MeasureTerrainTiles(*terrain);
    const Terrain::Tile& tile = terrain->TileAt(0, 0);
    EXPECT_EQ(tile.maxLevel, c.maximum);
    EXPECT_EQ(tile.minLevel, c.minimum);
    EXPECT_EQ(tile.lowest, c.lowest);
    EXPECT_EQ(tile.highest, c.highest);
  }
}

TEST(TerrainTileMeasure, DrawBoxCoversTheTileWithAMargin) {
  auto terrain = MakeTestTerrain(384.0f, 200.0f);  // cells 6 x 6.25
  Bump(*terrain, 1, 0, 40.0f);
  // A stored -48 is -3 units, and column 40 lies in the second tile, so this sets the bottom of
  // its box. The margin widens x and z only; the height range stays exactly -3 to 40.
  terrain->Heights()[terrain->VertexIndex(40, 3)] = -48;
  MeasureTerrainTiles(*terrain);
  const BoundingBox box = TerrainTileDrawBox(*terrain, 1, 0);
  // Grown by 4 of the larger cell (6.25).
  ExpectNear(box.min, Point3(192.0f - 25.0f, -3.0f, -25.0f), 1e-4f);
  ExpectNear(box.max, Point3(384.0f + 25.0f, 40.0f, 200.0f + 25.0f), 1e-4f);
}

// ---- Vertex lists.

TEST(TerrainTileVertices, ListsHoldEveryLevelAtItsGridPositions) {
  // Three tiles in a row: the first needs full detail (a displaced vertex),
  // the others are flat and get raised to 3 and 2 around it.
  auto terrain = MakeTestTerrain(576.0f, 192.0f);
  SetTestHeights(*terrain, [](float x, float z) { return 0.05f * x + 0.02f * z; });
  const int displaced = terrain->VertexIndex(20, 7);
  // Offsets count sixty-fourths of a cell: 16 moves the vertex a quarter cell along x to 20.25 * 6
  // = 121.5, and -32 moves it half a cell back along z to 6.5 * 6 = 39.
  terrain->OffsetsX()[displaced] = 16;
  terrain->OffsetsZ()[displaced] = -32;
  const TerrainTileVertexLists lists = RefreshTerrainTiles(*terrain, terrain->GridBounds());
  ExpectNear(terrain->GetVertexNormal(terrain->VertexIndex(50, 5)), UnitNormal(0.05f, 0.02f), 1e-2f);

  // Neighbouring tiles may differ by one level at most, so the 4 of the first tile pulls the
  // others up to 3 and 2.
  EXPECT_EQ(terrain->TileAt(0, 0).maxLevel, 4);
  EXPECT_EQ(terrain->TileAt(1, 0).maxLevel, 3);
  EXPECT_EQ(terrain->TileAt(2, 0).maxLevel, 2);
  ASSERT_EQ(lists.lists.size(), 2u);
  // A tile stores all its levels from 0 to its maximum, hence the totals. The tile that reaches
  // level 4 goes to the second list and the other two share the first.
  EXPECT_EQ(lists.lists[0].size(), static_cast<size_t>(TerrainLevelVertexTotal(3) + TerrainLevelVertexTotal(2)));
  EXPECT_EQ(lists.lists[1].size(), static_cast<size_t>(TerrainLevelVertexTotal(4)));

  // Every level of every tile, through the draw range the drawing uses.
  for (int column = 0; column < 3; ++column) {
    Terrain::Tile& tile = terrain->TileAt(column, 0);
    for (int level = 0; level <= tile.maxLevel; ++level) {
      SCOPED_TRACE(testing::Message() << "tile " << column << " level " << level);
      // All tiles get the same level because the draw range also looks at the neighbours to pick
      // an edge variant. This may exceed what a neighbour has stored, but only the range of the
      // tile under test is read.
      for (int c = 0; c < 3; ++c) terrain->TileAt(c, 0).drawLevel = static_cast<uint8_t>(level);
      TerrainTileDraw draw;
      ASSERT_TRUE(TerrainTileDrawRange(*terrain, column, 0, draw));
      EXPECT_EQ(draw.vertexCount, TerrainLevelVertexCount(level));
      const std::vector<TerrainVertex>& list = lists.lists[static_cast<size_t>(draw.list)];
      ASSERT_LE(draw.firstVertex + static_cast<size_t>(draw.vertexCount), list.size());
      const int quads = TerrainLevelQuads(level);
      const int step = TerrainLevelStep(level);
      for (int b = 0; b <= quads; ++b) {
        for (int a = 0; a <= quads; ++a) {
          const int gc = column * kTileCells + a * step, gr = b * step;
          const int index = terrain->VertexIndex(gc, gr);
          Point3 want;
          terrain->GetWorldVertex(want, gc, gr, index);
          // A level's vertices lie row by row with quads + 1 in a row, as both edges of the tile
          // are included.
          const TerrainVertex& v = list[draw.firstVertex + static_cast<size_t>(b * (quads + 1) + a)];
          ASSERT_EQ(Point3(v.x, v.y, v.z), want) << gc << ", " << gr;
          ASSERT_EQ(v.normal, terrain->Normals()[index]);
        }
      }
    }
  }
  // The displaced vertex is written where it was pulled to.
  Point3 moved;
  terrain->GetWorldVertex(moved, 20, 7, displaced);
  EXPECT_FLOAT_EQ(moved.x, 20.25f * 6.0f);
  EXPECT_FLOAT_EQ(moved.z, 6.5f * 6.0f);
}

// ---- Per frame.

TEST(TerrainDrawLevels, DistanceVisibilityAndStitching) {
  // Eight rough tiles in a row, 192 units each, the eye over the first.
  auto terrain = MakeTestTerrain(1536.0f, 192.0f);
  for (int column = 0; column < 8; ++column) Bump(*terrain, column, 0, 40.0f);
  MeasureTerrainTiles(*terrain);
  BuildTerrainTileVertices(*terrain);
  const Point3 eye(96.0f, 1100.0f, 96.0f);

  struct Case {
    const char* name;
    TerrainFrameKind frame;
    int hiddenColumn;  // -1: all visible
    std::vector<int> levels;
  };
  // The third centre is sqrt(1080^2 + 384^2) = 1146 from the eye and still gets level 4, the
  // fourth is sqrt(1080^2 + 576^2) = 1224 away and drops to 3. The top view ignores distance and
  // takes the minimum. Hiding a tile leaves its neighbours' levels as they were.
  const int H = kTerrainTileHidden;
  const Case cases[] = {
      // Centres 192 apart, 1080 below the eye: the fourth is beyond 1200.
      // The minimum level of these tiles is 3.
      {"perspective", {}, -1, {4, 4, 4, 3, 3, 3, 3, 3}},
      {"top view", {false, false, false}, -1, {3, 3, 3, 3, 3, 3, 3, 3}},
      {"hidden tile", {}, 1, {4, H, 4, 3, 3, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BoundingBox hidden = TerrainTileDrawBox(*terrain, c.hiddenColumn, 0);
    // The callback is given a box and no tile number, so the hidden tile is recognised by its box.
    ChooseTerrainDrawLevels(*terrain, eye, c.frame, [&](const BoundingBox& box) {
      return c.hiddenColumn < 0 || !(box.min == hidden.min && box.max == hidden.max);
    });
    for (int column = 0; column < 8; ++column) EXPECT_EQ(terrain->TileAt(column, 0).drawLevel, c.levels[column]) << column;
  }
  // The last finer tile stitches its right edge to the coarser neighbour.
  ChooseTerrainDrawLevels(*terrain, eye, {}, nullptr);
  TerrainTileDraw draw;
  ASSERT_TRUE(TerrainTileDrawRange(*terrain, 2, 0, draw));
  EXPECT_EQ(draw.variant, kTerrainEdgeLastColumn);
  // Index lists are grouped by level with one per edge variant, so those of level 4 start at 4 *
  // kTerrainEdgeVariants.
  EXPECT_EQ(draw.indexList, 4 * kTerrainEdgeVariants + kTerrainEdgeLastColumn);
  ASSERT_TRUE(TerrainTileDrawRange(*terrain, 3, 0, draw));
  // The coarser side keeps its plain edge; the finer tile alone adapts, or the two would not meet.
  EXPECT_EQ(draw.variant, 0);
  terrain->TileAt(3, 0).drawLevel = kTerrainTileHidden;
  EXPECT_FALSE(TerrainTileDrawRange(*terrain, 3, 0, draw));
  // Column 8 is one past the last tile and is refused, just like a hidden tile.
  EXPECT_FALSE(TerrainTileDrawRange(*terrain, 8, 0, draw));
}

// ---- Draped meshes.

TEST(TerrainRoughness, StepFollowsTheGroundUnderTheRectangle) {
  struct Case {
    const char* name;
    std::function<void(Terrain&)> shape;
    int step;
  };
  // The step is the distance in cells between the sampled vertices, so rougher ground gives a
  // smaller one. A tilt costs nothing and stays at 8. The last bump sits at column 48, outside the
  // rectangle that ends at 30, and must not refine it.
  const Case cases[] = {
      {"flat", [](Terrain&) {}, 8},
      {"tilted plane", [](Terrain& t) { SetTestHeights(t, [](float x, float z) { return 0.3f * x + 0.1f * z; }); }, 8},
      {"bump of 6", [](Terrain& t) { Bump(t, 0, 0, 6.0f); }, 4},
      {"bump of 30", [](Terrain& t) { Bump(t, 0, 0, 30.0f); }, 1},
      {"bump outside the rectangle", [](Terrain& t) { Bump(t, 1, 0, 30.0f); }, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto terrain = MakeTestTerrain(384.0f, 192.0f);
    c.shape(*terrain);
    EXPECT_EQ(ChooseTerrainTileStep(*terrain, ScreenRect(4, 4, 30, 30)), c.step);
  }
  // A rectangle reaching past the grid is clamped, not read beyond it.
  auto terrain = MakeTestTerrain(384.0f, 192.0f);
  EXPECT_EQ(ChooseTerrainTileStep(*terrain, ScreenRect(-50, -50, 5000, 5000)), 8);
  // A rectangle without cells has no roughness to find and gets the coarsest step.
  EXPECT_EQ(ChooseTerrainTileStep(*terrain, ScreenRect(20, 20, 20, 20)), 8);
}

}  // namespace
