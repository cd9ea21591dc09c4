/*
 * Works on row-major grids of 16-bit heights in three ways: passes that smooth, fill or erode
 * cells, scan conversion of polygons into cells, and adding a block of deltas to a terrain.
 * Indexed triangles are checked, clipped to the grid and handed on as polygons; each polygon is
 * walked row by row, each row becomes a span, and ToCell turns its values into sixteenths.
 * HeightDeltaCache::AddTo asks Get for a delta block, which runs the caller's builder unless a
 * block of the same size is held, and adds it to the heights. BuildStripGrid stands apart and lays
 * a point mesh between two polylines.
 */
#include "objects/terrain/heightgrid.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "geometry/clip.h"
#include "geometry/clipflags.h"
#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"

namespace {

bool Usable(const int16_t* grid, HeightGridSize size) {
  return grid && size.width > 0 && size.height > 0;
}

// Both sides are widened before the multiplication, so a large grid cannot overflow int.
size_t CellCount(HeightGridSize size) {
  return static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
}

// The 3 x 3 kernel (corners 1, edges 2, centre 4) / 16 at an interior cell.
int16_t Kernel(const int16_t* g, int w, int i) {
  // Sums are 32-bit because 16 times 32767 does not fit a cell. The division drops the fraction
  // towards zero, so a lone 16 spreads as 4 at its own cell, 2 on the edges and 1 on the corners,
  // while a lone 3 vanishes. kHeightGridEmpty counts here as an ordinary height, unlike in
  // SmoothHeightGrid.
  const int32_t corners = g[i - w - 1] + g[i - w + 1] + g[i + w - 1] + g[i + w + 1];
  const int32_t edges = g[i - w] + g[i + w] + g[i - 1] + g[i + 1];
  return static_cast<int16_t>((corners + 2 * edges + 4 * g[i]) / 16);
}

void ZeroOuterRing(int16_t* grid, HeightGridSize size) {
  const int w = size.width, h = size.height;
  std::fill(grid, grid + w, int16_t{0});
  std::fill(grid + static_cast<size_t>(h - 1) * w, grid + static_cast<size_t>(h) * w, int16_t{0});
  for (int r = 0; r < h; ++r) {
    grid[static_cast<size_t>(r) * w] = 0;
    grid[static_cast<size_t>(r) * w + w - 1] = 0;
  }
}

// Runs `cell` over the interior for every pass: each pass reads the grid and
// writes a working copy, which then becomes the grid.
template <typename CellFn>
void InteriorPasses(int16_t* grid, HeightGridSize size, int passes, CellFn cell) {
  const int w = size.width, h = size.height;
  // A grid under 3 cells on a side has no interior and stays as it is.
  if (passes <= 0 || w < 3 || h < 3) return;
  // Starting as a full copy gives the outer ring its old values, so copying back leaves the ring
  // untouched. Writing here rather than into the grid keeps the result independent of scan order.
  std::vector<int16_t> work(grid, grid + CellCount(size));
  for (int pass = 0; pass < passes; ++pass) {
    for (int r = 1; r < h - 1; ++r) {
      for (int c = 1; c < w - 1; ++c) {
        const int i = r * w + c;
        work[i] = cell(grid, w, i);
      }
    }
    std::copy(work.begin(), work.end(), grid);
  }
}

// Tests all nine cells, the centre included, without bounds checks: i must be an interior cell.
bool NeighbourhoodHas(const int16_t* g, int w, int i, int16_t value) {
  for (int dr = -1; dr <= 1; ++dr) {
    for (int dc = -1; dc <= 1; ++dc) {
      if (g[i + dr * w + dc] == value) return true;
    }
  }
  return false;
}

bool NeighbourhoodZero(const int16_t* g, int w, int i) {
  for (int dr = -1; dr <= 1; ++dr) {
    for (int dc = -1; dc <= 1; ++dc) {
      if (g[i + dr * w + dc] != 0) return false;
    }
  }
  return true;
}

// A rectangle wholly outside the grid comes back with right below left or bottom below top, so
// callers must cope with a negative size.
ScreenRect ClampRect(const ScreenRect& rect, HeightGridSize size) {
  return ScreenRect(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, size.width),
                    std::min(rect.bottom, size.height));
}

// Applies Kernel inside a rectangle, copying only that part of the grid. The rectangle's own outer
// ring is read but not changed. `keep` receives an index into the whole grid, not into the working
// copy.
template <typename KeepFn>
void RegionPasses(int16_t* grid, HeightGridSize size, const ScreenRect& rect, int passes,
                  KeepFn keep) {
  if (!Usable(grid, size) || passes <= 0) return;
  const ScreenRect r = ClampRect(rect, size);
  const int rw = r.Width(), rh = r.Height();
  if (rw < 3 || rh < 3) return;
  const int w = size.width;
  std::vector<int16_t> work(static_cast<size_t>(rw) * rh);
  for (int y = 0; y < rh; ++y) {
    std::copy_n(grid + static_cast<size_t>(r.top + y) * w + r.left, rw, work.begin() + y * rw);
  }
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 1; y < rh - 1; ++y) {
      for (int x = 1; x < rw - 1; ++x) {
        const int i = (r.top + y) * w + r.left + x;
        // A kept cell still has its starting value in the working copy, so the copy back writes it
        // unchanged.
        if (!keep(i)) work[y * rw + x] = Kernel(grid, w, i);
      }
    }
    for (int y = 0; y < rh; ++y) {
      std::copy_n(work.begin() + y * rw, rw, grid + static_cast<size_t>(r.top + y) * w + r.left);
    }
  }
}

int16_t ToCell(float value) {
  const float scaled = 16.0f * value;
  // The negated comparison also catches NaN, which ends up as INT16_MIN. Both limits are tested
  // before the cast because casting an out-of-range float is undefined: 2048 scales to 32768 and
  // becomes 32767. In range the fraction is cut, so 1.99 gives 31.
  if (!(scaled > static_cast<float>(INT16_MIN))) return INT16_MIN;
  if (!(scaled < static_cast<float>(INT16_MAX))) return INT16_MAX;
  return static_cast<int16_t>(scaled);
}

// One side of the polygon scan conversion: the edge it walks, its current
// position on the row and the row its edge ends before.
struct EdgeWalker {
  // Index of the vertex where this side's next edge starts.
  int point = 0;
  float x = 0.0f, y = 0.0f;
  float dxdz = 0.0f, dydz = 0.0f;
  int endRow = INT_MIN;

  // Sets the walker to the centre of `row` on edge p to q. With p = (0, 0, 1), q = (4, 8, 5) and
  // row 1, the slopes are 1 and 2, x starts at 0.5, y at 1, and endRow is 5, so rows 1 to 4 are
  // covered.
  void Take(const Point3& p, const Point3& q, int row) {
    float dz = q.z - p.z;
    // A flat edge would divide by zero; an edge running back to smaller z gets the same divisor.
    if (dz < 0.00001f) dz = 1.0f;
    dxdz = (q.x - p.x) / dz;
    dydz = (q.y - p.y) / dz;
    const float offset = static_cast<float>(row) + 0.5f - p.z;
    x = p.x + offset * dxdz;
    y = p.y + offset * dydz;
    // The first row whose centre lies past q.z: 5.2 gives 5, since that row's centre is 5.5.
    endRow = static_cast<int>(std::floor(q.z + 0.5f));
  }
};

// Where triangles overlap, the later one overwrites the earlier. A bad index or a non-finite point
// drops only its own triangle.
template <typename Index>
void RasterizeIndexed(int16_t* grid, HeightGridSize size, std::span<const Point3> points,
                      std::span<const Index> indices) {
  if (!Usable(grid, size)) return;
  Plane planes[4];
  MakeRectClipPlanes(ScreenRect(0, 0, size.width, size.height), 0.0f, planes);
  std::vector<Point3> polygon;
  polygon.reserve(32);
  // Written as k + 2 < size so that an empty list cannot underflow; an incomplete last triple is
  // ignored.
  for (size_t k = 0; k + 2 < indices.size(); k += 3) {
    polygon.clear();
    bool valid = true;
    for (size_t m = 0; m < 3; ++m) {
      const size_t index = indices[k + m];
      if (index >= points.size()) { valid = false; break; }
      const Point3& p = points[index];
      // The scan conversion casts z to a row number, which is undefined for NaN or infinity.
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) { valid = false; break; }
      polygon.push_back(p);
    }
    // Clipping changes `polygon` in place and may leave more than three vertices, hence the
    // general polygon routine below.
    if (!valid || !ClipPolygonByPlanes(polygon, planes, 4)) continue;
    RasterizePolygonToGrid(grid, size, polygon);
  }
}

}  // namespace

void SmoothHeightDeltas(int16_t* grid, HeightGridSize size, int passes) {
  if (!Usable(grid, size)) return;
  InteriorPasses(grid, size, passes, Kernel);
  // The ring is cleared after the passes, so every pass still reads its old values. It is cleared
  // even when `passes` is 0.
  ZeroOuterRing(grid, size);
}

// Each pass can grow the valid area by one cell into the empty one; valid cells and the outer ring
// keep their values. The average is unweighted: neighbours 10, 20 and 33 give 21.
void FillEmptyCells(int16_t* grid, HeightGridSize size, int passes) {
  if (!Usable(grid, size)) return;
  InteriorPasses(grid, size, passes, [](const int16_t* g, int w, int i) -> int16_t {
    if (g[i] != kHeightGridEmpty) return g[i];
    int32_t sum = 0, count = 0;
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dc = -1; dc <= 1; ++dc) {
        const int16_t v = g[i + dr * w + dc];
        if ((dr || dc) && v != kHeightGridEmpty) {
          sum += v;
          ++count;
        }
      }
    }
    return count ? static_cast<int16_t>(sum / count) : kHeightGridEmpty;
  });
}

// The reverse movement of FillEmptyCells: each pass empties the interior cells that touch an empty
// one, diagonals included, so n passes eat n cells deep.
void ErodeValidCells(int16_t* grid, HeightGridSize size, int passes) {
  if (!Usable(grid, size)) return;
  InteriorPasses(grid, size, passes, [](const int16_t* g, int w, int i) -> int16_t {
    return NeighbourhoodHas(g, w, i, kHeightGridEmpty) ? kHeightGridEmpty : g[i];
  });
}

// Empty cells neither change nor contribute. Dividing by the weights actually used keeps them from
// pulling heights down: a centre of 100 with a single valid edge neighbour of 40 gives (400 + 80)
// / 6 = 80.
void SmoothHeightGrid(int16_t* grid, HeightGridSize size, int passes) {
  if (!Usable(grid, size)) return;
  InteriorPasses(grid, size, passes, [](const int16_t* g, int w, int i) -> int16_t {
    if (g[i] == kHeightGridEmpty) return g[i];
    static constexpr int32_t kWeights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    int32_t sum = 0, weights = 0;
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dc = -1; dc <= 1; ++dc) {
        const int16_t v = g[i + dr * w + dc];
        if (v == kHeightGridEmpty) continue;
        sum += kWeights[dr + 1][dc + 1] * v;
        weights += kWeights[dr + 1][dc + 1];
      }
    }
    // The divisor is at least 4, because the centre is known to be valid.
    return static_cast<int16_t>(sum / weights);
  });
}

void SmoothHeightGridRegion(int16_t* grid, HeightGridSize size, const ScreenRect& rect,
                            int passes) {
  RegionPasses(grid, size, rect, passes, [](int) { return false; });
}

// `xOffsets` must have the grid's dimensions, as the same index reads both. A cell is smoothed
// only where its whole 3 x 3 neighbourhood there is zero; without the array nothing is smoothed.
void SmoothHeightGridRegionMasked(int16_t* grid, HeightGridSize size, const ScreenRect& rect,
                                  int passes, const int16_t* xOffsets) {
  if (!xOffsets) return;
  const int w = size.width;
  RegionPasses(grid, size, rect, passes,
               [xOffsets, w](int i) { return !NeighbourhoodZero(xOffsets, w, i); });
}

// `mask` must match the grid's dimensions and is not changed by the passes. Cells that are
// themselves empty in the mask are smoothed too, not just those beside them.
void SmoothNearMaskEdge(int16_t* grid, HeightGridSize size, int passes, const int16_t* mask) {
  if (!Usable(grid, size) || !mask) return;
  InteriorPasses(grid, size, passes, [mask](const int16_t* g, int w, int i) -> int16_t {
    return NeighbourhoodHas(mask, w, i, kHeightGridEmpty) ? Kernel(g, w, i) : g[i];
  });
  ZeroOuterRing(grid, size);
}

void AddHeightDeltasInRect(int16_t* heights, HeightGridSize terrainSize, const ScreenRect& rect,
                           const int16_t* deltas) {
  if (!Usable(heights, terrainSize) || !deltas) return;
  const int rectWidth = rect.Width();
  if (rectWidth <= 0 || rect.Height() <= 0) return;
  // A rectangle reaching past the terrain must not write past its arrays.
  const ScreenRect inside = ClampRect(rect, terrainSize);
  for (int r = inside.top; r < inside.bottom; ++r) {
    for (int c = inside.left; c < inside.right; ++c) {
      int16_t& cell = heights[static_cast<size_t>(r) * terrainSize.width + c];
      // `deltas` is laid out for the full rectangle, so the index counts from the unclamped corner
      // and width. With rect.left at -2, terrain column 0 reads delta column 2.
      const int16_t delta =
          deltas[static_cast<size_t>(r - rect.top) * rectWidth + static_cast<size_t>(c - rect.left)];
      // The sum wraps at 16 bits instead of clamping, 32767 plus 1 giving -32768, so adding the
      // negated delta restores the old height exactly.
      cell = static_cast<int16_t>(static_cast<uint16_t>(cell) + static_cast<uint16_t>(delta));
    }
  }
}

// Expects xa <= xb.
void FillGridSpan(int16_t* grid, HeightGridSize size, int row, float xa, float ya, float xb,
                  float yb) {
  if (!Usable(grid, size) || row < 0 || row >= size.height) return;
  // Only cells whose centres lie within [xa, xb] and inside the row; a span
  // wholly beside the grid writes nothing (not its edge cell).
  const float first = std::max(std::ceil(xa - 0.5f), 0.0f);
  // Both ends are inclusive: xa = 1.2 and xb = 3.5 give cells 1 to 3. Limiting to the grid while
  // still in float keeps the casts below in range.
  const float last = std::min(std::floor(xb - 0.5f), static_cast<float>(size.width - 1));
  // Negated so that a NaN end also writes nothing.
  if (!(last >= first)) return;
  const int x0 = static_cast<int>(first);
  const int x1 = static_cast<int>(last);
  float dx = xb - xa;
  if (dx < 0.00001f) dx = 1.0f;
  const float step = (yb - ya) / dx;
  // The value is taken at the first written cell's centre, so a span cut off at the left stays in
  // step. From (-2, 0) to (2, 4), cell 0 gets 2.5, stored as 40.
  float v = ya + (static_cast<float>(x0) + 0.5f - xa) * step;
  int16_t* cells = grid + static_cast<size_t>(row) * size.width;
  for (int x = x0; x <= x1; ++x, v += step) cells[x] = ToCell(v);
}

// Walks two chains of edges from the vertex with the smallest z, `left` backwards and `right`
// forwards through the list, filling between them. One span per row suits convex polygons.
void RasterizePolygonToGrid(int16_t* grid, HeightGridSize size, std::span<const Point3> points) {
  const int n = static_cast<int>(points.size());
  if (!Usable(grid, size) || n < 3) return;
  int start = 0;
  for (int k = 1; k < n; ++k) {
    if (points[k].z < points[start].z) start = k;
  }
  // The first row whose centre is not before the start vertex.
  int row = static_cast<int>(std::ceil(points[start].z - 0.5f));
  EdgeWalker left, right;
  left.point = right.point = start;
  // Ending both sides at the starting row makes each take its first edge at once.
  left.endRow = right.endRow = row;
  int remaining = n;
  // `remaining` counts edges not yet taken. The row loop stops only when a side has run out, so
  // every further round takes at least one edge and the loop ends.
  do {
    // Repeats past edges too short to reach the next row centre.
    while (left.endRow <= row && remaining > 0) {
      const int next = left.point == 0 ? n - 1 : left.point - 1;
      left.Take(points[left.point], points[next], row);
      left.point = next;
      --remaining;
    }
    while (right.endRow <= row && remaining > 0) {
      const int next = right.point == n - 1 ? 0 : right.point + 1;
      right.Take(points[right.point], points[next], row);
      right.point = next;
      --remaining;
    }
    for (; row < left.endRow && row < right.endRow; ++row) {
      // Rows outside the grid are not written, but the sides still step so that later rows stay
      // aligned.
      if (row >= 0 && row < size.height) {
        // Either winding is accepted, so `left` may really be the greater x.
        if (left.x <= right.x) FillGridSpan(grid, size, row, left.x, left.y, right.x, right.y);
        else FillGridSpan(grid, size, row, right.x, right.y, left.x, left.y);
      }
      left.x += left.dxdz;
      left.y += left.dydz;
      right.x += right.dxdz;
      right.y += right.dydz;
    }
  } while (remaining > 0);
}

void RasterizeTrianglesToGrid(int16_t* grid, HeightGridSize size, std::span<const Point3> points,
                              std::span<const uint16_t> indices) {
  RasterizeIndexed(grid, size, points, indices);
}

void RasterizeTrianglesToGrid(int16_t* grid, HeightGridSize size, std::span<const Point3> points,
                              std::span<const uint32_t> indices) {
  RasterizeIndexed(grid, size, points, indices);
}

void BuildStripGrid(const std::vector<Point3>& lineA, const std::vector<Point3>& lineB,
                    std::vector<Point3>& points, std::vector<uint16_t>& indices,
                    const Point3& origin, float lengthA, float lengthB, float alongLength,
                    float acrossWidth, float cellSize) {
  // Turns a length into a point count from 2 to `most`: 100 over cells of 16 gives 6. The minimum
  // of 2 keeps the step divisions below from dividing by zero.
  auto count = [cellSize](float length, int most) {
    const float cells = length / cellSize;
    if (!(cells >= 3.0f)) return 2;  // also a non-finite or non-positive cell size
    if (cells >= static_cast<float>(most)) return most;
    return static_cast<int>(cells);
  };
  const int f = count(acrossWidth, 20);
  const int g = count(alongLength, 200);
  // At most 20 x 200 = 4000 points, well within 16-bit indices.
  points.assign(static_cast<size_t>(f) * g, Point3());
  indices.assign(static_cast<size_t>(6) * (g - 1) * (f - 1), 0);
  BuildGridIndices16(indices.data(), f, g);
  // With an empty line the arrays keep their full size and the points their default value.
  if (lineA.empty() || lineB.empty()) return;

  // These carry the position along each line from row to row, which works because t only rises.
  int segmentA = 0, segmentB = 0;
  float walkedA = 0.0f, walkedB = 0.0f;
  const float rowStep = 1.0f / static_cast<float>(g - 1);
  const float columnStep = 1.0f / static_cast<float>(f - 1);
  float t = 0.0f;
  for (int k = 0; k < g; ++k, t += rowStep) {
    Point3 a, b;
    AdvanceAlongPolyline(lineA, t * lengthA, a, segmentA, walkedA, false);
    AdvanceAlongPolyline(lineB, t * lengthB, b, segmentB, walkedB, false);
    Point3 d = b - a;
    const float length = d.Length();
    // Where the lines meet there is no direction to normalise; the row then collapses near a.
    if (length > 0.00001f) d = d * (1.0f / length);
    Point3* row = points.data() + static_cast<size_t>(k) * f;
    float s = 0.0f;
    for (int m = 0; m < f - 1; ++m, s += columnStep) {
      row[m] = WorldToGrid(a + d * (s * length)) - origin;
    }
    // Set from b itself, so rounding in s cannot move the far edge off lineB.
    row[f - 1] = WorldToGrid(b) - origin;
  }
}

// ---- HeightDeltaCache.

const int16_t* HeightDeltaCache::Get(const TerrainGridLayout& layout, const BoundingBox& bounds,
                                     ScreenRect* rect, const Builder& build) {
  // The block is matched by width and height alone. If the bounds move but cover the same number
  // of cells, the old deltas are returned with the new rectangle; a change of content therefore
  // needs Drop first. The returned pointer lasts until the next rebuild or Drop.
  ScreenRect cells;
  if (!BoxToGridRect(layout, bounds, &cells, 1)) {
    if (rect) *rect = ScreenRect();
    Drop();
    return nullptr;
  }
  if (rect) *rect = cells;
  const int width = cells.Width();
  const int height = cells.Height();
  if (!deltas_.empty() && width == width_ && height == height_) return deltas_.data();
  // The builder gets zeroed cells, so it need only write where it has something to add.
  deltas_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  width_ = width;
  height_ = height;
  if (!build || !build(deltas_.data(), cells)) {
    // A failed build may have left partial data; dropping it makes the next call try again.
    Drop();
    if (rect) *rect = ScreenRect();
    return nullptr;
  }
  return deltas_.data();
}

// Nothing records that the deltas were added, so calling twice on the same heights adds them
// twice.
void HeightDeltaCache::AddTo(TerrainHeights& heights, const BoundingBox& bounds,
                             const Builder& build) {
  if (!heights.IsValid()) return;
  ScreenRect rect;
  const int16_t* deltas = Get(heights.layout, bounds, &rect, build);
  if (!deltas) return;
  AddHeightDeltasInRect(heights.heights,
                        HeightGridSize{heights.layout.columns, heights.layout.rows}, rect, deltas);
}

// The emptied vector is what makes the next Get rebuild.
void HeightDeltaCache::Drop() {
  deltas_.clear();
  width_ = 0;
  height_ = 0;
}
