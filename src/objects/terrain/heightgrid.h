#pragma once
// Helpers over rectangular grids of signed 16-bit values, shared by every
// object that reshapes the terrain: smoothing, filling and eroding, adding
// a packed rectangle of deltas into the terrain, burning triangle meshes
// into a grid and building the point grid a slope stretches between two
// lines. Grids holding heights use the terrain's unit (1/16 world unit).
//
// Grids are row-major: cell (column c, row r) at r * width + c. Rectangles
// are ScreenRects of cells with right and bottom exclusive.
//
// The smoothing kernel weighs the 3 x 3 neighbourhood 1 (corners), 2 (edge
// neighbours), 4 (centre) and divides the 32-bit sum by 16, truncating
// toward zero. Only interior cells (columns 1 .. width - 2, rows
// 1 .. height - 2) are computed; every pass reads the grid as it was before
// the pass. Passes <= 0 do no pass. A null grid or a size below 1 changes
// nothing.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "geometry/box.h"
#include "geometry/point.h"
#include "objects/terrain/terrainmodifier.h"

struct HeightGridSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The value of an empty cell.
inline constexpr int16_t kHeightGridEmpty = 0x7FFF;

// Every interior cell takes its kernel value (empty marks are plain
// numbers here); then, also with no pass, the outer ring is set to 0 so
// that height changes fade out at the grid's edge.
void SmoothHeightDeltas(int16_t* grid, HeightGridSize size, int passes);

// An empty interior cell takes the average of its valued 8 neighbours
// (truncated), or stays empty when all are empty. Each pass grows the
// valued area by one ring.
void FillEmptyCells(int16_t* grid, HeightGridSize size, int passes);

// An interior cell becomes empty when it or any of its 8 neighbours is
// empty. Each pass shrinks the valued area by one ring.
void ErodeValidCells(int16_t* grid, HeightGridSize size, int passes);

// Weighted smoothing over valued cells only: an empty cell stays empty, a
// valued one takes the kernel average of the valued cells around it.
void SmoothHeightGrid(int16_t* grid, HeightGridSize size, int passes);

// Kernel smoothing of the cells strictly inside the rectangle (columns
// left + 1 .. right - 2, rows top + 1 .. bottom - 2), neighbours read from
// the whole grid. The rectangle is first clamped to the grid.
void SmoothHeightGridRegion(int16_t* grid, HeightGridSize size, const ScreenRect& rect,
                            int passes);

// As SmoothHeightGridRegion on the terrain's height grid, except that a cell
// is smoothed only where the x offset grid (same size) is 0 in all 9 cells
// of its neighbourhood: vertices a retaining wall moved keep their heights.
void SmoothHeightGridRegionMasked(int16_t* grid, HeightGridSize size, const ScreenRect& rect,
                                  int passes, const int16_t* xOffsets);

// Kernel smoothing only where the mask grid (same size) holds an empty cell
// in the cell's 3 x 3 neighbourhood; then the outer ring is set to 0.
void SmoothNearMaskEdge(int16_t* grid, HeightGridSize size, int passes, const int16_t* mask);

// heights[r * width + c] += deltas[(r - top) * rect width + (c - left)]
// over the rectangle, with 16-bit wrap-around. The part of the rectangle
// outside the terrain grid is skipped.
void AddHeightDeltasInRect(int16_t* heights, HeightGridSize terrainSize, const ScreenRect& rect,
                           const int16_t* deltas);

// Writes every triangle (index triples) into the cells it covers: points
// carry the column in x, the row in z and the value in y (cells get 16 x
// the value, truncated). Cell (c, r) covers [c, c + 1) x [r, r + 1) and is
// written when its centre lies inside. Later triangles overwrite earlier
// ones. Triangles naming a point past the list, or with a coordinate that
// is not finite, are skipped.
void RasterizeTrianglesToGrid(int16_t* grid, HeightGridSize size, std::span<const Point3> points,
                              std::span<const uint16_t> indices);
void RasterizeTrianglesToGrid(int16_t* grid, HeightGridSize size, std::span<const Point3> points,
                              std::span<const uint32_t> indices);

// Scan-converts one convex polygon (points in order around it, at least 3)
// into the grid; rows and cells outside the grid are left alone.
void RasterizePolygonToGrid(int16_t* grid, HeightGridSize size, std::span<const Point3> points);

// Fills the cells of row `row` between the ends (xa, ya) and (xb, yb),
// xa <= xb: the cells whose centres lie within [xa, xb], clamped to the
// row, with the value interpolated at each centre.
void FillGridSpan(int16_t* grid, HeightGridSize size, int row, float xa, float ya, float xb,
                  float yb);

// The point grid between two lines and its triangles: f points across
// (across width / cell size, kept to 2 .. 20) and g rows along (along
// length / cell size, kept to 2 .. 200); row k joins the points at
// k / (g - 1) of each line's length. Points are in terrain-grid space
// relative to the origin; indices as BuildGridIndices16 lays them.
void BuildStripGrid(const std::vector<Point3>& lineA, const std::vector<Point3>& lineB,
                    std::vector<Point3>& points, std::vector<uint16_t>& indices,
                    const Point3& origin, float lengthA, float lengthB, float alongLength,
                    float acrossWidth, float cellSize);

// The cached height deltas of an additive modifier: a grid over the grid
// rectangle (margin 1) of its bounds, made by the builder when missing or
// when that rectangle no longer has the grid's size, and kept otherwise (a
// modifier moved by whole cells reuses it).
class HeightDeltaCache {
 public:
  // Fills the zeroed deltas of the cells (width x height, cell (0, 0) the
  // terrain vertex (left, top)); false when the modifier adds nothing.
  using Builder = std::function<bool(int16_t* deltas, const ScreenRect& cells)>;

  // The deltas and their rectangle; null (and an empty rectangle) when the
  // bounds give no rectangle or the builder adds nothing.
  const int16_t* Get(const TerrainGridLayout& layout, const BoundingBox& bounds, ScreenRect* rect,
                     const Builder& build);
  // Adds the deltas into the terrain's heights over their rectangle.
  void AddTo(TerrainHeights& heights, const BoundingBox& bounds, const Builder& build);
  void Drop();
  bool IsEmpty() const { return deltas_.empty(); }

 private:
  std::vector<int16_t> deltas_;
  int width_ = 0;
  int height_ = 0;
};
