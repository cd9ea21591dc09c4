/*
 * Checks how terrain tiles are drawn at five levels of detail, from 0 (2 x 2 quads) to 4 (32 x 32
 * quads), without cracks where levels meet. Index lists are decoded into grid points, triangles
 * without area are dropped, and what remains is judged by plan area, winding and the edges lying
 * on a tile border. The join tests run the same steps as a drawn frame needs: limit the level
 * differences first, then derive each tile's edge variant, then build its triangles. Table tests
 * pin the level sizes, the thresholds and the rounding. The tests share only constants and pure
 * helpers, so they can run in any order.
 */
#include "objects/terrain/terrainlod.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Side of a tile in grid cells. Quads times step gives 32 at each level, so a tile covers the same
// ground whatever its level.
constexpr int kTileCells = 32;

// ---- Level layout.

TEST(TerrainLodLevels, SizesAndOffsetsOfEveryLevel) {
  struct Case {
    int level, quads, step, vertices, indices, offset, total;
  };
  // Each row follows from its quads q: the step is 32 / q, the vertices (q + 1) squared, the
  // indices 6 q squared. The offset is the sum of the vertices of the coarser levels, as the
  // levels lie one after another: level 2 starts at 9 + 25 = 34 and ends at 34 + 81 = 115.
  const Case cases[] = {
      {0, 2, 16, 9, 24, 0, 9},          {1, 4, 8, 25, 96, 9, 34},
      {2, 8, 4, 81, 384, 34, 115},      {3, 16, 2, 289, 1536, 115, 404},
      {4, 32, 1, 1089, 6144, 404, 1493},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(TerrainLevelQuads(c.level), c.quads);
    EXPECT_EQ(TerrainLevelStep(c.level), c.step);
    EXPECT_EQ(TerrainLevelVertexCount(c.level), c.vertices);
    EXPECT_EQ(TerrainLevelIndexCount(c.level), c.indices);
    EXPECT_EQ(TerrainLevelVertexOffset(c.level), c.offset);
    EXPECT_EQ(TerrainLevelVertexTotal(c.level), c.total);
  }
  // Levels just outside 0 to 4, and the hidden mark 255, must give empty results rather than a
  // shift or an index out of range.
  for (int bad : {-1, 5, 255}) {
    EXPECT_EQ(TerrainLevelVertexCount(bad), 0);
    EXPECT_EQ(TerrainLevelVertexTotal(bad), 0);
    EXPECT_TRUE(BuildTerrainLodIndices(bad, 0).empty());
  }
  // Variants are four side bits, 0 to 15, so 16 and -1 are the nearest values outside.
  EXPECT_TRUE(BuildTerrainLodIndices(2, 16).empty());
  EXPECT_TRUE(BuildTerrainLodIndices(2, -1).empty());
}

// ---- Geometry of the index lists.

struct GridPoint {
  int x = 0;  // cells
  int z = 0;
  // Gives both the equality used to spot collapsed triangles and the order std::set needs.
  auto operator<=>(const GridPoint&) const = default;
};

// A bumpy ground, so that a vertex dropped from an edge opens a visible gap.
float Height(int x, int z) {
  return 20.0f * std::sin(0.37f * static_cast<float>(x)) + 13.0f * std::cos(0.23f * static_cast<float>(z)) +
         0.5f * static_cast<float>(x * z % 7);
}

struct WorldPoint {
  float x, y, z;
  auto operator<=>(const WorldPoint&) const = default;
};

// Positions are compared exactly, without a tolerance. That works because neighbouring tiles
// compute a shared vertex from the same integer grid point and so get the same floats.
constexpr float kCell = 6.25f;

WorldPoint World(const GridPoint& g) {
  return {static_cast<float>(g.x) * kCell, Height(g.x, g.z), static_cast<float>(g.z) * kCell};
}

// The grid point of a level's vertex index in the tile at (column, row).
GridPoint VertexAt(int level, uint16_t index, int column, int row) {
  // Indices count row by row within one level, with one vertex more than quads per row. At level 2
  // a row has 9 vertices 4 cells apart, so index 10 is column 1, row 1, the point (4, 4) of tile
  // (0, 0) and (36, 4) of tile (1, 0).
  const int side = TerrainLevelQuads(level) + 1;
  const int step = TerrainLevelStep(level);
  return {column * kTileCells + (index % side) * step,
          row * kTileCells + (index / side) * step};
}

using Triangle = std::array<GridPoint, 3>;

// The triangles of the list that have an area, in grid points.
std::vector<Triangle> SolidTriangles(int level, int variant, int column = 0, int row = 0) {
  const std::vector<uint16_t> indices = BuildTerrainLodIndices(level, variant);
  std::vector<Triangle> out;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    Triangle t{VertexAt(level, indices[i], column, row), VertexAt(level, indices[i + 1], column, row),
               VertexAt(level, indices[i + 2], column, row)};
    // Stitching keeps the length of the list and collapses triangles instead, so repeated corners
    // are expected here. Three different points on one line are not dropped: the area check must
    // still see those.
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
    out.push_back(t);
  }
  return out;
}

// Twice the signed plan area (x, z) of the triangle.
long long TwiceArea(const Triangle& t) {
  // The sign tells the winding: (0, 0), (0, 16), (16, 0) gives 0 * 0 - 16 * 16 = -256.
  return static_cast<long long>(t[1].x - t[0].x) * (t[2].z - t[0].z) -
         static_cast<long long>(t[2].x - t[0].x) * (t[1].z - t[0].z);
}

TEST(TerrainLodIndices, EveryVariantCoversTheTileOnceWithOneWinding) {
  // Doubled like TwiceArea, which keeps the sum in whole numbers: 2048, or eight triangles of 256
  // at level 0.
  const long long tileTwiceArea = 2LL * kTileCells * kTileCells;
  for (int level = 0; level < kTerrainLevelCount; ++level) {
    const int vertices = TerrainLevelVertexCount(level);
    for (int variant = 0; variant < kTerrainEdgeVariants; ++variant) {
      SCOPED_TRACE(testing::Message() << "level " << level << " variant " << variant);
      const std::vector<uint16_t> indices = BuildTerrainLodIndices(level, variant);
      // All variants of a level have the same index count, so one count per level is enough to
      // draw any of them.
      ASSERT_EQ(static_cast<int>(indices.size()), TerrainLevelIndexCount(level));
      // Indices are relative to the level's own first vertex, not to the whole tile's vertex list.
      EXPECT_LT(*std::max_element(indices.begin(), indices.end()), vertices);
      long long sum = 0;
      for (const Triangle& t : SolidTriangles(level, variant)) {
        const long long a = TwiceArea(t);
        ASSERT_NE(a, 0) << "a collinear triangle survived";
        // Every triangle winds like the unstitched ones (negative in x, z).
        EXPECT_LT(a, 0);
        sum += -a;
      }
      // Triangles of one winding summing to the tile's area neither overlap
      // nor leave holes.
      EXPECT_EQ(sum, tileTwiceArea);
    }
  }
}

TEST(TerrainLodIndices, CoarsestLevelStitchedOnAllSidesFansFromTheCentre) {
  struct Case {
    int variant;
    size_t solid;
  };
  // Each stitched side costs the coarsest level one of its 8 triangles: one side bit leaves 7, all
  // four leave 4.
  for (const Case c : {Case{0, 8}, Case{4, 7}, Case{15, 4}}) {
    SCOPED_TRACE(c.variant);
    const std::vector<Triangle> triangles = SolidTriangles(0, c.variant);
    EXPECT_EQ(triangles.size(), c.solid);
    // With the middle vertex of each side gone, only the corners and the centre may be used; a
    // point such as (16, 0) left in the set would be an unstitched side.
    if (c.variant == 15) {
      const GridPoint centre{16, 16};
      std::set<GridPoint> outer;
      for (const Triangle& t : triangles) {
        EXPECT_NE(std::find(t.begin(), t.end(), centre), t.end());
        for (const GridPoint& p : t)
          if (!(p == centre)) outer.insert(p);
      }
      EXPECT_EQ(outer, (std::set<GridPoint>{{0, 0}, {32, 0}, {0, 32}, {32, 32}}));
    }
  }
}

// ---- Tiles joined at different levels.

using Segment = std::pair<WorldPoint, WorldPoint>;

// The triangle edges of the tile lying on the line x = lineX (vertical) or
// z = lineZ, in world positions, each once.
std::set<Segment> EdgesOnLine(const std::vector<Triangle>& triangles, bool alongZ, int line) {
  std::set<Segment> out;
  for (const Triangle& t : triangles) {
    for (int e = 0; e < 3; ++e) {
      const GridPoint& p = t[e];
      const GridPoint& q = t[(e + 1) % 3];
      const bool on = alongZ ? (p.x == line && q.x == line) : (p.z == line && q.z == line);
      if (!on) continue;
      WorldPoint a = World(p), b = World(q);
      // The two tiles run along their common side in opposite directions, so the ends are put in
      // one order before the segments are compared.
      if (b < a) std::swap(a, b);
      out.insert({a, b});
    }
  }
  return out;
}

struct Layout {
  const char* name;
  int columns, rows;
  std::vector<int> drawLevels;  // row by row; 255 hidden
};

// Checks that each pair of drawn neighbours shares exactly the same edge
// segments along their common side: a vertex that one of them has on the
// side and the other does not is a T-junction and opens a crack.
void ExpectNoCracks(const Layout& layout, bool stitch) {
  std::vector<uint8_t> levels(layout.drawLevels.begin(), layout.drawLevels.end());
  auto at = [&](int c, int r) -> uint8_t& { return levels[static_cast<size_t>(r * layout.columns + c)]; };
  // Stitching bridges one level of difference only, so the limiting must come before any variant
  // is worked out. Both loops below read the limited levels, not those of the layout.
  LimitTerrainLevelSteps(layout.columns, layout.rows, at, true);
  auto read = [&](int c, int r) { return at(c, r); };
  std::vector<std::vector<Triangle>> tiles(levels.size());
  for (int r = 0; r < layout.rows; ++r) {
    for (int c = 0; c < layout.columns; ++c) {
      if (at(c, r) == kTerrainTileHidden) continue;
      const int variant = stitch ? TerrainEdgeFlags(layout.columns, layout.rows, read, c, r) : 0;
      tiles[static_cast<size_t>(r * layout.columns + c)] = SolidTriangles(at(c, r), variant, c, r);
    }
  }
  for (int r = 0; r < layout.rows; ++r) {
    for (int c = 0; c < layout.columns; ++c) {
      if (at(c, r) == kTerrainTileHidden) continue;
      const auto& own = tiles[static_cast<size_t>(r * layout.columns + c)];
      // Looking only to the next column and the next row checks each pair of neighbours once. A
      // hidden tile draws nothing, so there is no side to match.
      if (c + 1 < layout.columns && at(c + 1, r) != kTerrainTileHidden) {
        const int line = (c + 1) * kTileCells;
        EXPECT_LE(std::abs(at(c, r) - at(c + 1, r)), 1);
        EXPECT_EQ(EdgesOnLine(own, true, line),
                  EdgesOnLine(tiles[static_cast<size_t>(r * layout.columns + c + 1)], true, line))
            << "between tiles (" << c << ", " << r << ") and (" << c + 1 << ", " << r << ")";
      }
      if (r + 1 < layout.rows && at(c, r + 1) != kTerrainTileHidden) {
        const int line = (r + 1) * kTileCells;
        EXPECT_LE(std::abs(at(c, r) - at(c, r + 1)), 1);
        EXPECT_EQ(EdgesOnLine(own, false, line),
                  EdgesOnLine(tiles[static_cast<size_t>((r + 1) * layout.columns + c)], false, line))
            << "between tiles (" << c << ", " << r << ") and (" << c << ", " << r + 1 << ")";
      }
    }
  }
}

// These are levels before limiting. The lone 4 among flat tiles ends up in rings of 3, 2 and 1,
// with 0 left at the corners. In the last layout the 1 below the 4 rises to 3 and the 0 beside it
// to 2, while the 0 between two hidden tiles stays.
const Layout kLayouts[] = {
    {"one step in a row", 2, 1, {3, 2}},
    {"one step in a column", 1, 2, {1, 2}},
    {"finest tile among flat ones", 5, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"coarser on every side", 3, 3, {1, 1, 1, 1, 2, 1, 1, 1, 1}},
    {"mixed levels", 4, 3, {0, 2, 4, 1, 3, 0, 1, 2, 2, 4, 0, 3}},
    {"hidden tiles", 3, 2, {4, 255, 0, 1, 0, 255}},
};

TEST(TerrainLodJoins, NeighboursAtDifferentLevelsShareEveryEdgeVertex) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    ExpectNoCracks(layout, true);
  }
}

TEST(TerrainLodJoins, UnstitchedEdgesWouldLeaveGaps) {
  // The check above sees the fault it guards against: the same two tiles
  // without their edge variant do not meet.
  const auto fine = SolidTriangles(3, 0, 0, 0);
  const auto coarse = SolidTriangles(2, 0, 1, 0);
  // Along x = 32 level 3 has 16 segments and level 2 only 8, so the sets must differ.
  EXPECT_NE(EdgesOnLine(fine, true, 32), EdgesOnLine(coarse, true, 32));
}

// ---- Level choice.

TEST(TerrainLodLevels, LevelsFollowTheDeviationFromTheCornerPlane) {
  struct Case {
    float deviation;
    bool displaced;
    int maximum, minimum;
  };
  // The maximum is the deviation / 4, rounded with halves going up and held at 4: 14 / 4 = 3.5
  // gives 4. The minimum goes by d = deviation / 16, and exceeds 2 only once d does. A hugely
  // negative deviation must end at level 0, not below it.
  const Case cases[] = {
      {0.0f, false, 0, 0},     // flat
      {1.9f, false, 0, 0},     // below 2 units
      {2.0f, false, 1, 0},     // 0.5 rounds up
      {8.0f, false, 2, 0},     // d = 0.5
      {14.0f, false, 4, 2},    // 3.5 rounds up
      {32.0f, false, 4, 2},    // d = 2 is not above 2
      {33.0f, false, 4, 3},
      {40.0f, false, 4, 3},    // d = 2.5
      {-9999999.0f, false, 0, 0},
      {0.0f, true, 4, 4},      // a displaced vertex wins over the shape
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deviation);
    const TerrainTileLevels levels = TerrainLevelsForDeviation(c.deviation, c.displaced);
    EXPECT_EQ(levels.maximum, c.maximum);
    EXPECT_EQ(levels.minimum, c.minimum);
  }
}

TEST(TerrainLodLevels, SmoothingRaisesNeighboursStepByStep) {
  const int n = 7;
  std::vector<uint8_t> levels(n * n, 0);
  levels[3 * n + 3] = 4;
  auto at = [&](int c, int r) -> uint8_t& { return levels[static_cast<size_t>(r * n + c)]; };
  LimitTerrainLevelSteps(n, n, at, false);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      // Only side neighbours limit each other, so the level falls by one per step along rows and
      // columns: a diagonal neighbour of the peak is two steps away and gets 2.
      const int distance = std::abs(c - 3) + std::abs(r - 3);
      EXPECT_EQ(at(c, r), std::max(4 - distance, 0)) << c << ", " << r;
    }
  }
}

TEST(TerrainLodLevels, SmoothingPassesChangesAlongAndLeavesHiddenTilesAlone) {
  // The raise must travel against the pass order too (right to left).
  std::vector<uint8_t> row{0, 0, 0, 0, 4};
  auto at = [&](int c, int) -> uint8_t& { return row[static_cast<size_t>(c)]; };
  LimitTerrainLevelSteps(5, 1, at, false);
  EXPECT_EQ(row, (std::vector<uint8_t>{0, 1, 2, 3, 4}));

  // As a plain number 255 would outrank every level. The hidden tile must neither raise its
  // neighbours nor pass on the raise from the 4.
  std::vector<uint8_t> drawn{4, kTerrainTileHidden, 0, 0};
  auto atDrawn = [&](int c, int) -> uint8_t& { return drawn[static_cast<size_t>(c)]; };
  LimitTerrainLevelSteps(4, 1, atDrawn, true);
  EXPECT_EQ(drawn, (std::vector<uint8_t>{4, kTerrainTileHidden, 0, 0}));
}

TEST(TerrainLodLevels, EdgeFlagsMarkDrawnCoarserNeighboursOnly) {
  // 3 x 3 tiles, the centre at level 2.
  struct Case {
    const char* name;
    std::array<uint8_t, 9> levels;
    int flags;
  };
  const uint8_t H = kTerrainTileHidden;
  // Row by row the centre is entry 4, its left and right neighbours 3 and 5, the previous and next
  // rows 1 and 7. A finer neighbour sets no flag because the finer side of a join does the
  // stitching.
  const Case cases[] = {
      {"all equal", {2, 2, 2, 2, 2, 2, 2, 2, 2}, 0},
      {"all coarser", {0, 1, 0, 1, 2, 1, 0, 1, 0}, 15},
      {"left", {2, 2, 2, 1, 2, 2, 2, 2, 2}, kTerrainEdgeFirstColumn},
      {"right", {2, 2, 2, 2, 2, 1, 2, 2, 2}, kTerrainEdgeLastColumn},
      {"previous row", {2, 1, 2, 2, 2, 2, 2, 2, 2}, kTerrainEdgeFirstRow},
      {"next row", {2, 2, 2, 2, 2, 2, 2, 1, 2}, kTerrainEdgeLastRow},
      {"finer and hidden", {2, 3, 2, H, 2, 3, 2, H, 2}, 0},
      {"diagonals do not count", {0, 2, 0, 2, 2, 2, 0, 2, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = [&](int col, int r) { return c.levels[static_cast<size_t>(r * 3 + col)]; };
    EXPECT_EQ(TerrainEdgeFlags(3, 3, read, 1, 1), c.flags);
  }
  // At the lot's edge missing neighbours count as nothing.
  std::array<uint8_t, 1> single{3};
  EXPECT_EQ(TerrainEdgeFlags(1, 1, [&](int, int) { return single[0]; }, 0, 0), 0);
}

TEST(TerrainLodLevels, DrawLevelByDistanceAndFrame) {
  struct Case {
    const char* name;
    TerrainTileLevels levels;
    float distance;
    TerrainFrameKind frame;
    int expected;
  };
  const TerrainFrameKind near{};
  // The flags are filled by position, so reordering the members of TerrainFrameKind would silently
  // change these frames.
  const TerrainFrameKind top{false, false, false};
  const TerrainFrameKind coarse{true, true, false};
  const TerrainFrameKind finest{true, false, true};
  // The distance limits are exclusive: 1199 still draws level 4, 1200 draws 3. The tile's own
  // levels bound the result, so {2, 0} stays at 2 close by and {4, 3} at 3 far away.
  const Case cases[] = {
      {"close", {4, 0}, 1199.0f, near, 4},
      {"at 1200", {4, 0}, 1200.0f, near, 3},
      {"below 1800", {4, 0}, 1799.0f, near, 3},
      {"below 2400", {4, 0}, 2000.0f, near, 2},
      {"below 3600", {4, 0}, 3000.0f, near, 1},
      {"far", {4, 0}, 9000.0f, near, 0},
      {"never finer than the shape", {2, 0}, 10.0f, near, 2},
      {"never below the minimum", {4, 3}, 9000.0f, near, 3},
      {"top view draws the minimum", {4, 2}, 10.0f, top, 2},
      {"coarse frame", {3, 1}, 10.0f, coarse, 1},
      {"print keeps the finest", {4, 0}, 9000.0f, finest, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The function takes the squared distance. The squares used here are exact in a float, so the
    // case at 1200 really sits on the limit.
    EXPECT_EQ(ChooseTerrainDrawLevel(c.levels, c.distance * c.distance, c.frame), c.expected);
  }
}

TEST(TerrainLodLevels, DrapedMeshStepByRoughness) {
  // The upper limits 4, 8, 16 and 24 belong to the wider step: 4.0 still gives 8, 4.5 gives 4.
  // Above 24 the step stays at 1, however rough the ground.
  const std::pair<float, int> cases[] = {{0.0f, 8}, {4.0f, 8},  {4.5f, 4},  {8.0f, 4},
                                         {8.5f, 3}, {16.0f, 3}, {16.5f, 2}, {24.0f, 2},
                                         {24.5f, 1}, {500.0f, 1}};
  for (const auto& [roughness, step] : cases) EXPECT_EQ(TerrainStepForRoughness(roughness), step) << roughness;
}

}  // namespace
