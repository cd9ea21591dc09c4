#pragma once
// The terrain rebuild: the grid rectangles that invalidation works with,
// the rebuild of the dirty heights from the terrain modifiers, and the
// helpers that modifiers cutting the ground along an outline use.
//
// Grid rectangles are vertex indices (left, top, right, bottom), right and
// bottom exclusive; a rectangle without area is empty. Tile rectangles are
// tile indices in the same form.

#include <QString>
#include <cstdint>
#include <vector>

#include "geometry/box.h"
#include "geometry/point.h"
#include "objects/terrain/terrainmodifier.h"

class Object;
class Terrain;
struct PickContext;

// ---- Rectangles.

inline bool IsEmptyGridRect(const ScreenRect& r) { return r.right <= r.left || r.bottom <= r.top; }
// The smallest rectangle holding both; an empty one adds nothing.
ScreenRect UniteGridRects(const ScreenRect& a, const ScreenRect& b);
// True when the two share at least one vertex (both must have area).
bool GridRectsIntersect(const ScreenRect& a, const ScreenRect& b);
// The rectangle grown by `grow` on every side, then clamped to
// (0, 0, columns, rows); empty when nothing of it is left.
ScreenRect GrowAndClampGridRect(const TerrainGridLayout& layout, const ScreenRect& rect, int grow);

// The grid rectangle of a world box: both corners to grid space, left and
// top truncated toward zero, right = trunc(width) + left + 1 and bottom
// likewise, grown by `margin` cells, then left and right clamped to
// 1 .. columns - 1 and top and bottom to 1 .. rows - 1 (the border vertices
// are never sculpted). True, writing `out`, when it is at least two
// vertices wide and deep; otherwise `out` (when given) becomes empty.
// Boxes far outside (the empty box, non-finite values) give false.
bool BoxToGridRect(const TerrainGridLayout& layout, const BoundingBox& box, ScreenRect* out,
                   int margin);

// The world box of a grid rectangle, y from -1800 to 1800; the empty box
// for an empty rectangle.
BoundingBox GridRectToBox(const TerrainGridLayout& layout, const ScreenRect& rect);

// The tiles (of 32 x 32 cells) that a grid rectangle touches, one tile of
// slack on each side for the normals that border it, clamped to the tile
// grid (right and bottom exclusive).
ScreenRect CellRectToTileRect(const ScreenRect& cells, int tilesPerRow, int tilesPerColumn);
// BoxToGridRect with margin 1, then CellRectToTileRect; empty (all zero)
// when the box gives no rectangle.
ScreenRect BoxToTileRect(const TerrainGridLayout& layout, const BoundingBox& box,
                         int tilesPerRow, int tilesPerColumn);
// The world rectangle (x min, z min, x max, z max) of a tile rectangle.
Rect2 TileRectToWorldRect(const TerrainGridLayout& layout, const ScreenRect& tiles);

// Heights and both offsets of every vertex in the rectangle become 0.
void ClearHeightsInRect(TerrainHeights& field, const ScreenRect& rect);

// The lowest and highest stored height over the whole array, in world
// units (starting from 32000 and -32000 in 1/16 units).
void MeasureHeightRange(const TerrainHeights& field, float* lowest, float* highest);

// ---- The rebuild of the heights.

struct TerrainRebuildResult {
  // False when a modifier failed: the heights and offsets are then exactly
  // what they were before the rebuild, and `error` says what went wrong.
  bool ok = true;
  QString error;
  // The dirty rectangle grown over every modifier chained to it: what was
  // cleared and re-applied (empty when nothing was dirty).
  ScreenRect rebuilt;
  // The modifiers that took part, in the order they applied.
  std::vector<Object*> modifiers;
};

// Rebuilds the dirty rectangle of the heights. The objects are the scene
// list in its order (ascending update priority), hidden ones included;
// those whose IsTerrainModifier answers non-zero are modifiers. Every
// modifier whose grid rectangle (margin 1) meets the dirty rectangle is
// taken and widens it, repeated until no further modifier is taken, so a
// chain of overlapping modifiers is taken whole. The widened rectangle is
// cleared; then in list order, each class's first modifier gets PrepareGroup
// with the class's modifiers from it on, and every modifier its
// ApplyHeights. A modifier that throws leaves the previous heights in
// place (the result says so).
TerrainRebuildResult RebuildTerrainHeights(TerrainHeights& field, const ScreenRect& dirty,
                                           const std::vector<Object*>& objects);

// ---- Cutting along an outline.

// A byte per vertex of `cells` grown by 1 on every side (`outRect`): 1 when
// the vertex's world position lies inside the closed outline (world x, z;
// fewer than 3 points is never inside), or with `outside` when it lies
// outside; else 0. Row-major over `outRect`.
void BuildOutlineMask(const TerrainGridLayout& layout, const ScreenRect& cells,
                      const std::vector<Point2>& outline, bool outside, ScreenRect* outRect,
                      std::vector<uint8_t>& mask);

// Pulls the vertices along the boundary of a mask from BuildOutlineMask
// (over the same `cells`) onto the outline through their x and z offsets.
// A vertex whose 3 x 3 neighbourhood is all outside is left alone, one all
// inside gets zero offsets; a boundary vertex moves to the closest point of
// the outline (closed or open), except that with an open outline a point
// 2.25 cells away or farther gives zero offsets. An x offset that would be
// 0 becomes 1 so the vertex still counts as displaced.
void SnapVerticesToOutline(TerrainHeights& field, const ScreenRect& cells,
                           const std::vector<uint8_t>& mask, const std::vector<Point2>& outline,
                           bool closed);

// ---- The terrain's rebuild.

// The terrain of the current scene: the first terrain of the scene's
// object list, or none.
Terrain* FindSceneTerrain();

// Where a perspective pick ray meets the ground, for the modifiers that are
// picked by clicking the ground they shape: the scene terrain with its
// normal or, where the ray misses it, the plane y = 0 with the normal
// straight up. False when the ray meets neither.
bool PickGroundUnderRay(const PickContext& context, Point3* point, Point3* normal);

// The layout of a terrain's grid, and the view of its arrays that the
// modifiers write into.
TerrainGridLayout GetTerrainLayout(const Terrain& terrain);
TerrainHeights GetTerrainHeights(Terrain& terrain);

// What a modifier calls with its old and its new bounds when it changes:
// the box's grid rectangle (margin 1) grown by 4 vertices joins the dirty
// heights. A box that gives no rectangle marks nothing.
void InvalidateTerrainBox(Terrain& terrain, const BoundingBox& box);
// The same for the ground regions' painting, without the growth.
void InvalidateTerrainRegionsInBox(Terrain& terrain, const BoundingBox& box);
// Every vertex dirty (the lot, the sculpting order or the settings changed).
void InvalidateAllTerrainHeights(Terrain& terrain);
// Rebuilds the terrain's dirty heights from the current scene's objects,
// measures every tile again, updates the normals around the rebuilt
// rectangle and brings the height range up to date. On failure the previous heights stay
// (and stay drawn), the dirty rectangle is kept for the next attempt and
// the error is logged.
TerrainRebuildResult RebuildTerrain(Terrain& terrain);
// Makes RebuildTerrain the terrain's per-frame rebuild, and has a change of
// the terrain-sculpting order mark the scene's whole terrain dirty.
void InstallTerrainRebuild();
