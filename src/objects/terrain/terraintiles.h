#pragma once
// The terrain's tiles as the drawing layer needs them: the measures of each
// tile's shape, the vertex normals, the plain vertex lists of every tile's
// levels of detail, the per-frame draw levels and what one tile draws with.
// Nothing here touches a device: the drawing layer uploads the lists.

#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/box.h"
#include "geometry/point.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainlod.h"

// One drawn terrain vertex: the world position (displacements included) and
// the packed normal, 16 bytes, in this order.
struct TerrainVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  uint32_t normal = 0;
};
static_assert(sizeof(TerrainVertex) == 16);

// ---- Normals.

// The normal of the vertex from the heights of its four neighbours (left,
// right, previous row, next row), as the central differences over two
// cells along x and z. A displaced neighbour (non-zero x offset) does not
// count; a missing or displaced one takes the truncated integer mean of
// those that count; with none counting, or at the grid's border, the normal
// is (0, 1, 0).
Point3 ComputeTerrainVertexNormal(const Terrain& terrain, int index);

// Stores the packed normal of every vertex in the rectangle (vertex indices,
// right and bottom exclusive) grown by 2 and kept off the border ring. A
// null rectangle, or one equal to the grid bounds, means the whole grid;
// the border ring then gets the upright normal.
void UpdateTerrainNormals(Terrain& terrain, const ScreenRect* rect = nullptr);

// ---- Tile measures.

// The largest distance (world units) of the tile's vertices from the plane
// through its four corners (positions without displacements), and whether
// a displaced vertex lies in it.
struct TerrainTileShape {
  float deviation = 0.0f;
  bool displaced = false;
  int16_t lowest = 0;  // 1/16 units
  int16_t highest = 0;
};
TerrainTileShape MeasureTerrainTileShape(const Terrain& terrain, int column, int row);

// Sets the tile's finest and coarsest levels and its height range from its
// shape. A tile the grid does not hold whole is left as it is.
void MeasureTerrainTile(Terrain& terrain, int column, int row);
// MeasureTerrainTile for every tile of the tile rectangle (right and bottom
// exclusive; null: every tile).
void MeasureTerrainTiles(Terrain& terrain, const ScreenRect* tiles = nullptr);

// ---- Vertex lists.

// Appends the tile's vertices of levels 0 .. its finest level, level after
// level, each row by row, for the tile whose first vertex is (originColumn,
// originRow). Returns the count appended (0 when the grid does not hold the
// tile whole).
int FillTerrainTileVertices(const Terrain& terrain, const Terrain::Tile& tile, int originColumn,
                            int originRow, std::vector<TerrainVertex>& out);

// Every tile's vertices: list 0 is shared by the tiles whose finest level is
// below 4 (each tile's `vertices` is its first vertex there); every tile at
// level 4 gets a list of its own (its `vertices` is the list's index).
struct TerrainTileVertexLists {
  std::vector<std::vector<TerrainVertex>> lists;
};

// Smooths the finest levels (neighbours at most one apart), then fills the
// lists for every tile, row by row.
TerrainTileVertexLists BuildTerrainTileVertices(Terrain& terrain);

// What follows a rebuild of the heights over `rebuilt` (vertex indices): every
// tile measured afresh, the normals of the rebuilt rectangle updated, then
// every tile's vertices built.
TerrainTileVertexLists RefreshTerrainTiles(Terrain& terrain, const ScreenRect& rebuilt);

// ---- Per frame.

// The world box of a tile for the visibility test: its plan rectangle grown
// by 4 of the larger cell size, its height range in y.
BoundingBox TerrainTileDrawBox(const Terrain& terrain, int column, int row);

// Sets every tile's draw level for the frame: kTerrainTileHidden when
// `visible` rejects its box, else ChooseTerrainDrawLevel from the squared
// distance of the eye to the box's centre; then neighbours are smoothed to
// at most one level apart.
using TerrainBoxVisible = std::function<bool(const BoundingBox& box)>;
void ChooseTerrainDrawLevels(Terrain& terrain, const Point3& eye, const TerrainFrameKind& frame,
                             const TerrainBoxVisible& visible);

// What one drawn tile needs: the vertex list and the first vertex of its
// draw level in it, that level's vertex count, and the index list
// (level x 16 + edge variant).
struct TerrainTileDraw {
  int list = 0;
  uint32_t firstVertex = 0;
  int vertexCount = 0;
  int indexList = 0;
  int variant = 0;
};
// False for a hidden tile, and for one drawn at a level its vertex block does
// not hold (draw levels chosen before the last BuildTerrainTileVertices).
bool TerrainTileDrawRange(const Terrain& terrain, int column, int row, TerrainTileDraw& out);

// ---- Draped meshes.

// The largest distance of the rectangle's vertices from the plane through
// its corners (displacements included); the rectangle is kept off the
// border ring first.
float MeasureTerrainRoughness(const Terrain& terrain, const ScreenRect& rect);
// The cell step for a draped mesh over the rectangle (TerrainStepForRoughness).
int ChooseTerrainTileStep(const Terrain& terrain, const ScreenRect& rect);
