#pragma once
// Levels of detail of the terrain's tiles: the index lists of every level
// and edge variant, the level a tile's shape needs, the smoothing that keeps
// neighbouring tiles within one level of each other, and the per-frame draw
// level. Everything here is a plain function of small values; the terrain
// owns the tiles and the drawing layer uploads the lists.
//
// A tile is 32 x 32 cells. Level k (0..4) draws it with 2, 4, 8, 16 or 32
// quads per side, a vertex every 16, 8, 4, 2 or 1 cells. A tile's vertices
// are laid out level after level (level 0 first), each level row by row
// (rows along z, columns along x).

#include <cstdint>
#include <functional>
#include <vector>

inline constexpr int kTerrainLevelCount = 5;
inline constexpr int kTerrainFinestLevel = kTerrainLevelCount - 1;
inline constexpr int kTerrainEdgeVariants = 16;
// The draw level of a tile outside the view.
inline constexpr uint8_t kTerrainTileHidden = 255;

// Edge variant bits: the neighbour along that edge is drawn one level
// coarser, so the tile's edge must follow the coarser vertex spacing.
enum TerrainEdge : int {
  kTerrainEdgeLastRow = 1,      // largest z
  kTerrainEdgeFirstRow = 2,     // smallest z
  kTerrainEdgeFirstColumn = 4,  // smallest x
  kTerrainEdgeLastColumn = 8,   // largest x
};

// Quads per tile side at the level: 2, 4, 8, 16, 32 (0 outside 0..4).
int TerrainLevelQuads(int level);
// Cells between neighbouring vertices at the level: 16, 8, 4, 2, 1.
int TerrainLevelStep(int level);
// (quads + 1)^2 vertices and 6 x quads^2 indices of one level.
int TerrainLevelVertexCount(int level);
int TerrainLevelIndexCount(int level);
// The first vertex of the level within a tile's vertex block (0, 9, 34,
// 115, 404), and the vertices of levels 0..level together (9, 34, 115, 404,
// 1493): the size of the block of a tile whose finest level is `level`.
int TerrainLevelVertexOffset(int level);
int TerrainLevelVertexTotal(int level);

// The 16-bit triangle list of the level and edge variant, indices relative
// to the level's first vertex. Every quad (a, b) with top-left vertex
// n = b x (quads + 1) + a gives the triangles (n + Q + 1, n + Q + 2, n) and
// (n + Q + 2, n + 1, n). Along each edge whose variant bit is set the odd
// vertices are replaced by the even vertex before them, so the edge runs
// through the coarser neighbour's vertices only; the triangles that lose an
// area degenerate and the list keeps 6 x quads^2 indices. An invalid level
// or variant gives an empty list.
std::vector<uint16_t> BuildTerrainLodIndices(int level, int variant);

// The levels a tile's shape asks for.
struct TerrainTileLevels {
  uint8_t maximum = 0;  // the level its shape needs
  uint8_t minimum = 0;  // the coarsest level it may be drawn at
};

// From the largest distance (world units) of the tile's vertices from the
// plane through its corners: d = deviation / 16, maximum = 4 x clamp(d, 0,
// 1) rounded to the nearest (halves up), minimum one level below it when
// d > 2, else two (not below 0). A tile with a displaced vertex always
// needs full detail.
TerrainTileLevels TerrainLevelsForDeviation(float deviation, bool displaced);

// Raises levels until no two neighbouring tiles (sharing an edge) differ by
// more than one: passes over the tiles row by row, each raising its
// neighbours to at least its own level - 1, until a pass changes nothing.
// `level` gives the level of the tile at (column, row) for writing. With
// skipHidden, tiles at kTerrainTileHidden neither raise nor are raised.
using TerrainLevelAccess = std::function<uint8_t&(int column, int row)>;
void LimitTerrainLevelSteps(int tilesPerRow, int tilesPerColumn, const TerrainLevelAccess& level,
                            bool skipHidden);

// The edge variant of the tile at (column, row): the bit of each existing,
// drawn neighbour whose draw level is below the tile's (left 4, right 8,
// previous row 2, next row 1). `drawLevel` reads a tile's draw level.
using TerrainLevelRead = std::function<uint8_t(int column, int row)>;
int TerrainEdgeFlags(int tilesPerRow, int tilesPerColumn, const TerrainLevelRead& drawLevel,
                     int column, int row);

// What the frame asks of the terrain's draw levels.
struct TerrainFrameKind {
  // The perspective 3-D view (not the plan or the top view).
  bool perspective = true;
  // A reflection render, or the software renderer's quick walkthrough frame
  // (not its refined still): the coarsest level is enough.
  bool coarseOnly = false;
  // Print and picture renders, the walkthrough with both of its flags set
  // and shadow-map renders keep the tile's finest level at any distance.
  bool keepFinest = false;
};

// The draw level of a visible tile: its finest level, lowered by the
// camera's squared distance to the tile's centre (finest at < 1200 units,
// 3 below 1800, 2 below 2400, 1 below 3600, else 0), 0 outside the
// perspective view and in coarse frames, never below the tile's minimum.
int ChooseTerrainDrawLevel(const TerrainTileLevels& levels, float distanceSquared,
                           const TerrainFrameKind& frame);

// The cell step of a draped mesh over ground of the given roughness (the
// largest distance from the corner plane): above 24 -> 1, above 16 -> 2,
// above 8 -> 3, above 4 -> 4, else 8.
int TerrainStepForRoughness(float roughness);

// The index lists of every level and edge variant, at level x 16 + variant
// (80 lists), as the drawing layer uploads them.
std::vector<std::vector<uint16_t>> BuildTerrainLodIndexLists();
