// Height queries and the ray pick of the terrain.
//
// Cell (i, j) spans columns i..i+1 and rows j..j+1 and is split along the
// diagonal (i, j)-(i+1, j+1) into triangle A = (i, j), (i, j+1), (i+1, j+1)
// and triangle B = (i, j), (i+1, j+1), (i+1, j). Both face up. The outer
// ring of vertices is a border that the queries never read as ground.

#include <algorithm>
#include <cmath>

#include "geometry/clip.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "objects/terrain/terrain.h"

namespace {

// Heights are 16-bit in 1/16 unit, so they stay between -2048 and about +2048. A vertical ray from
// 3600 down over 7200 units ends at -3600 and spans every height a vertex can hold.
constexpr float kRayTop = 3600.0f;
constexpr float kRayLength = 7200.0f;
// Cells overlap slightly so that a point on a shared edge always hits.
constexpr float kCellLow = -0.01f;
constexpr float kCellHigh = 1.01f;
// A displaced vertex can pull a neighbouring cell's triangles over a point:
// around one the search grows by this many cells.
constexpr int kDisplacedReach = 3;

// Nearest integer, halves away from zero.
int RoundHalfAway(float value) { return static_cast<int>(std::lround(value)); }

// uv.x is the weight of b and uv.y the weight of c, with a taking the rest, so the corner order
// must match the one uv was computed for. The blend is generally shorter than unit length, and
// callers that need a unit normal normalise it themselves.
Point3 BlendNormals(const Point3& a, const Point3& b, const Point3& c, const Point2& uv) {
  const float w = 1.0f - uv.x - uv.y;
  return a * w + b * uv.x + c * uv.y;
}

}  // namespace

// The index must be VertexIndex(column, row); it is not checked. For example column 10 with an x
// offset of 32 gives x = 10.5, and a stored height of 24 gives y = 1.5.
void Terrain::GetGridVertex(Point3& out, int column, int row, int index) const {
  out = Point3(static_cast<float>(column) + offsetsX_[index] * (1.0f / 64.0f),
               heights_[index] * (1.0f / 16.0f),
               static_cast<float>(row) + offsetsZ_[index] * (1.0f / 64.0f));
}

void Terrain::GetWorldVertex(Point3& out, int column, int row, int index) const {
  GetGridVertex(out, column, row, index);
  out.x *= cellSizeX_;
  out.z *= cellSizeZ_;
}

Point3 Terrain::GetVertexNormal(int index) const { return UnpackTerrainNormal(normals_[index]); }

// Sideways offsets are ignored: the vertex is chosen by its undisplaced grid position. With 5
// vertices per row the usable columns are 1 to 3, so grid x 0.5 rounds to 1 and is accepted, while
// 3.5 rounds to 4 and counts as outside.
float Terrain::GetHeight(const Point3& world, Point3* normal, uint8_t* outside) const {
  const Point3 grid = WorldToGrid(world);
  const float fx = grid.x, fz = grid.z;
  // Compared as floats first so that a far point cannot overflow the cast.
  if (fx > -0.5f && fz > -0.5f && fx < static_cast<float>(verticesPerRow_) &&
      fz < static_cast<float>(verticesPerColumn_)) {
    const int column = RoundHalfAway(fx);
    const int row = RoundHalfAway(fz);
    if (column >= 1 && column <= verticesPerRow_ - 2 && row >= 1 && row <= verticesPerColumn_ - 2) {
      const int index = VertexIndex(column, row);
      if (outside) *outside = 0;
      if (normal) *normal = GetVertexNormal(index);
      return heights_[index] * (1.0f / 16.0f);
    }
  }
  if (outside) *outside = 1;
  if (normal) *normal = Point3(0.0f, 1.0f, 0.0f);
  return 0.0f;
}

void Terrain::GetHeightRange(const std::vector<Point3>& points, float* lowest,
                             float* highest) const {
  float low = 0.0f, high = 0.0f;
  if (!points.empty()) {
    // Start values beyond any storable height, so the first point replaces both.
    low = 9999999.0f;
    high = -9999999.0f;
    for (const Point3& point : points) {
      const float value = GetHeight(point);
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  if (lowest) *lowest = low;
  if (highest) *highest = high;
}

// Works in grid space: x and z of the ray and of the hit are in cells, y in height units. The cell
// must have column + 1 and row + 1 inside the grid, since the indices are not checked. Triangle A
// is tried before B and the first hit is returned. The normal is written only on a hit, and is not
// normalised.
bool Terrain::TriangleHit(const Point3& origin, const Point3& direction, float length, int column,
                          int row, bool honourOffsets, bool widen, Point3& hit,
                          Point3* normal) const {
  // Corners: 0 (i, j), 1 (i, j+1), 2 (i+1, j+1), 3 (i+1, j).
  const int index[4] = {VertexIndex(column, row), VertexIndex(column, row + 1),
                        VertexIndex(column + 1, row + 1), VertexIndex(column + 1, row)};
  // Widening moves the corners outward in plan but leaves their heights alone, so a widened
  // triangle is very slightly flatter than the exact one. That is why callers try the exact
  // triangles first.
  const float low = widen ? kCellLow : 0.0f;
  const float high = widen ? kCellHigh : 1.0f;
  const float cx[4] = {column + low, column + low, column + high, column + high};
  const float cz[4] = {row + low, row + high, row + high, row + low};
  Point3 p[4];
  for (int k = 0; k < 4; ++k) {
    p[k] = Point3(cx[k], heights_[index[k]] * (1.0f / 16.0f), cz[k]);
    if (honourOffsets) {
      p[k].x += offsetsX_[index[k]] * (1.0f / 64.0f);
      p[k].z += offsetsZ_[index[k]] * (1.0f / 64.0f);
    }
  }
  static constexpr int kTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (const auto& t : kTriangles) {
    Point2 uv;
    if (IntersectRayTriangle(origin, direction, length, p[t[0]], p[t[1]], p[t[2]], &hit, &uv)) {
      if (normal) {
        *normal = BlendNormals(GetVertexNormal(index[t[0]]), GetVertexNormal(index[t[1]]),
                               GetVertexNormal(index[t[2]]), uv);
      }
      return true;
    }
  }
  return false;
}

// Picks the cell under the point, then takes one of two routes: PlanarHeight when the cell's
// corners are undisplaced or offsets are ignored, otherwise a vertical ray against the cells that
// may cover the point.
float Terrain::GetInterpolatedHeight(const Point3& world, bool honourOffsets,
                                     Point3* normal) const {
  // Set up front so that the early returns below leave a valid upward normal.
  if (normal) *normal = Point3(0.0f, 1.0f, 0.0f);
  const Point3 grid = WorldToGrid(world);
  // Compared as floats first so that a far point cannot overflow the cast.
  if (!(grid.x >= 2.0f && grid.z >= 2.0f && grid.x < static_cast<float>(verticesPerRow_) &&
        grid.z < static_cast<float>(verticesPerColumn_))) {
    return 0.0f;
  }
  const int column = static_cast<int>(grid.x);
  const int row = static_cast<int>(grid.z);
  // The last cell accepted is n - 3, whose far corner is vertex n - 2, so the border ring is not
  // read here. With 10 vertices per row, cells 2 to 7 are answered.
  if (column > verticesPerRow_ - 3 || row > verticesPerColumn_ - 3) return 0.0f;

  // Cells left..right - 1 and top..bottom - 1.
  int left = column, top = row, right = column + 1, bottom = row + 1;
  const bool displaced =
      honourOffsets &&
      (offsetsX_[VertexIndex(column, row)] != 0 || offsetsX_[VertexIndex(column + 1, row)] != 0 ||
       offsetsX_[VertexIndex(column, row + 1)] != 0 ||
       offsetsX_[VertexIndex(column + 1, row + 1)] != 0);
  // Past this test honourOffsets is known to be true, which is why CellMayCover can read the
  // offsets unconditionally.
  if (!displaced && !(honourOffsets && CellHasSideOffset(column, row))) {
    // The cell's own two triangles, in closed form.
    return PlanarHeight(grid.x, grid.z, column, row, normal);
  }
  if (displaced) {
    left -= kDisplacedReach;
    top -= kDisplacedReach;
    right += kDisplacedReach;
    bottom += kDisplacedReach;
  }
  // The right and bottom ends are exclusive, so the last cell searched is n - 2 and its far corner
  // is still a real vertex. With 10 vertices per row, a displaced cell 2 first gives -1 to 6,
  // which becomes 1 to 6: cells 1 to 5.
  left = std::clamp(left, 1, verticesPerRow_ - 2);
  top = std::clamp(top, 1, verticesPerColumn_ - 2);
  right = std::min(right, verticesPerRow_ - 1);
  bottom = std::min(bottom, verticesPerColumn_ - 1);

  const Point3 origin(grid.x, kRayTop, grid.z);
  const Point3 down(0.0f, -1.0f, 0.0f);
  // The exact triangles first; the slightly widened ones only close the
  // cracks a point on a shared edge might fall through.
  for (bool widen : {false, true}) {
    for (int r = top; r < bottom; ++r) {
      for (int c = left; c < right; ++c) {
        if (!CellMayCover(c, r, grid.x, grid.z)) continue;
        Point3 hit;
        // The search ends at the first hit in row order. Where displaced triangles overlap, that
        // need not be the highest one.
        if (TriangleHit(origin, down, kRayLength, c, r, honourOffsets, widen, hit, normal)) {
          if (normal) normal->Normalize();
          return hit.y;
        }
      }
    }
  }
  if (normal) *normal = Point3(0.0f, 1.0f, 0.0f);
  return 0.0f;
}

bool Terrain::CellMayCover(int column, int row, float gx, float gz) const {
  // The plan box of the cell's displaced and widened corners: a vertical
  // ray outside it cannot meet the cell's triangles.
  const int corners[4] = {VertexIndex(column, row), VertexIndex(column + 1, row),
                          VertexIndex(column, row + 1), VertexIndex(column + 1, row + 1)};
  float lowX = 0.0f, highX = 0.0f, lowZ = 0.0f, highZ = 0.0f;
  for (int k = 0; k < 4; ++k) {
    // Bit 0 of k is the column step and bit 1 the row step, matching the order of corners: k = 2
    // is (column, row + 1).
    const float ox = offsetsX_[corners[k]] * (1.0f / 64.0f) + static_cast<float>(k & 1);
    const float oz = offsetsZ_[corners[k]] * (1.0f / 64.0f) + static_cast<float>(k >> 1);
    lowX = k ? std::min(lowX, ox) : ox;
    highX = k ? std::max(highX, ox) : ox;
    lowZ = k ? std::min(lowZ, oz) : oz;
    highZ = k ? std::max(highZ, oz) : oz;
  }
  const float x = gx - static_cast<float>(column);
  const float z = gz - static_cast<float>(row);
  // Must not drop below the 0.01 by which TriangleHit widens a cell, or points in that margin
  // would be rejected before the widened pass could catch them.
  constexpr float kSlack = 0.02f;
  return x >= lowX - kSlack && x <= highX + kSlack && z >= lowZ - kSlack && z <= highZ + kSlack;
}

// Looks at the z offsets alone; the caller tests the x offsets itself.
bool Terrain::CellHasSideOffset(int column, int row) const {
  return offsetsZ_[VertexIndex(column, row)] != 0 || offsetsZ_[VertexIndex(column + 1, row)] != 0 ||
         offsetsZ_[VertexIndex(column, row + 1)] != 0 ||
         offsetsZ_[VertexIndex(column + 1, row + 1)] != 0;
}

// For fx = 0.25 and fz = 0.75 the point is in triangle A with uv = (0.5, 0.25). Corner heights of
// 16, 32 and 48 then give 16 + 8 + 8 = 32, which is 2.0 units. On the diagonal both triangles give
// the same result, so the surface has no step there.
float Terrain::PlanarHeight(float gx, float gz, int column, int row, Point3* normal) const {
  const float fx = gx - static_cast<float>(column);
  const float fz = gz - static_cast<float>(row);
  const int i0 = VertexIndex(column, row);
  const int i2 = VertexIndex(column + 1, row + 1);
  // Triangle A = (i, j), (i, j+1), (i+1, j+1) where fz >= fx, else
  // triangle B = (i, j), (i+1, j+1), (i+1, j); weights of the second and
  // third corners.
  const bool inA = fz >= fx;
  const int i1 = inA ? VertexIndex(column, row + 1) : i2;
  const int i3 = inA ? i2 : VertexIndex(column + 1, row);
  const Point2 uv = inA ? Point2(fz - fx, fx) : Point2(fz, fx - fz);
  const float h0 = heights_[i0], h1 = heights_[i1], h3 = heights_[i3];
  if (normal) {
    *normal = BlendNormals(GetVertexNormal(i0), GetVertexNormal(i1), GetVertexNormal(i3), uv);
    normal->Normalize();
  }
  return (h0 + uv.x * (h1 - h0) + uv.y * (h3 - h0)) * (1.0f / 16.0f);
}

// Cells on or beyond the border are moved to the nearest cell in 1 to n - 2 rather than refused,
// so HitTest may pass border cells. Offsets are always honoured.
bool Terrain::PickCell(PickContext& context, int column, int row, const Point3& gridStart,
                       const Point3& gridDirection, float length) {
  // With fewer than 3 vertices on a side the upper limit would fall below 1 and the clamps would
  // have no valid range.
  if (verticesPerRow_ < 3 || verticesPerColumn_ < 3) return false;
  const int maxColumn = verticesPerRow_ - 2;
  const int maxRow = verticesPerColumn_ - 2;
  const int cc = std::clamp(column, 1, maxColumn);
  const int cr = std::clamp(row, 1, maxRow);
  int left = cc, right = cc, top = cr, bottom = cr;
  // Any corner displaced sideways: its triangles may reach the neighbours.
  const int corners[4] = {VertexIndex(cc, cr), VertexIndex(std::min(cc + 1, verticesPerRow_ - 1), cr),
                          VertexIndex(cc, std::min(cr + 1, verticesPerColumn_ - 1)),
                          VertexIndex(std::min(cc + 1, verticesPerRow_ - 1),
                                      std::min(cr + 1, verticesPerColumn_ - 1))};
  if (std::any_of(std::begin(corners), std::end(corners),
                  [this](int i) { return offsetsX_[i] != 0; })) {
    left -= kDisplacedReach;
    top -= kDisplacedReach;
    right += kDisplacedReach;
    bottom += kDisplacedReach;
  }
  // Unlike in GetInterpolatedHeight, both ends are inclusive here.
  left = std::clamp(left, 1, maxColumn);
  right = std::clamp(right, 1, maxColumn);
  top = std::clamp(top, 1, maxRow);
  bottom = std::clamp(bottom, 1, maxRow);

  const bool wantNormal = (context.flags & PickContext::kWantNormal) != 0;
  bool any = false;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      Point3 hit, normal;
      Point3* wanted = wantNormal ? &normal : nullptr;
      if (!TriangleHit(gridStart, gridDirection, length, c, r, true, false, hit, wanted) &&
          !TriangleHit(gridStart, gridDirection, length, c, r, true, true, hit, wanted)) {
        continue;
      }
      any = true;
      if (wantNormal) {
        const float n = normal.Length();
        // A blend of almost no length is left as it is, which avoids dividing by nearly zero.
        if (n > 0.00001f) normal = normal * (1.0f / n);
      } else {
        normal = Point3();
      }
      // The distance has to be measured in world space: with cells of 6 units, one cell of grid
      // length is 6 units on the ground.
      const Point3 world = ApplyHorizontalScale(hit);
      context.ReportHit(this, world, normal, (world - context.origin).Length(), -1, 0);
    }
  }
  return any;
}

// Uses the context's world-space segment directly, so no grid scaling applies.
bool Terrain::PickGroundPlane(PickContext& context) {
  Point3 hit;
  if (!IntersectSegmentPlane(context.origin, context.end, Plane(0.0f, 1.0f, 0.0f, 0.0f), &hit)) {
    return false;
  }
  context.ReportHit(this, hit, Point3(0.0f, 1.0f, 0.0f), (hit - context.origin).Length(), -1, 0);
  return true;
}

// The segment is taken to grid space and handled in one of three ways: a single PickCell when both
// ends share an inner cell, the ground plane when clipping leaves nothing, or a walk from cell to
// cell. Clipping only decides which cells are visited; PickCell still gets the unclipped ray, so
// hits are measured from the real start.
void Terrain::HitTest(PickContext& context) {
  if (!context.Accepts(this) || verticesPerRow_ < 3 || verticesPerColumn_ < 3) return;
  const Point3 start = WorldToGrid(context.origin);
  const Point3 end = WorldToGrid(context.end);
  Point3 direction = end - start;
  const float length = direction.Length();
  // Written as a negated comparison so that a NaN length is refused too, along with zero.
  if (!(length > 0.0f) || !std::isfinite(length)) return;
  direction = direction * (1.0f / length);

  const float lastColumn = static_cast<float>(verticesPerRow_ - 1);
  const float lastRow = static_cast<float>(verticesPerColumn_ - 1);
  auto inside = [&](const Point3& p) {
    return p.x >= 1.0f && p.z >= 1.0f && p.x < lastColumn && p.z < lastRow;
  };
  if (inside(start) && inside(end) && static_cast<int>(start.x) == static_cast<int>(end.x) &&
      static_cast<int>(start.z) == static_cast<int>(end.z)) {
    PickCell(context, static_cast<int>(start.x), static_cast<int>(start.z), start, direction,
             length);
    return;
  }

  Point3 a = start, b = end;
  if (!ClipSegmentByPlanes(a, b, pickPlanes_, 4)) {
    PickGroundPlane(context);
    return;
  }

  // Walk the cells under the clipped segment.
  int column = static_cast<int>(a.x);
  int row = static_cast<int>(a.z);
  const int endColumn = static_cast<int>(b.x);
  const int endRow = static_cast<int>(b.z);
  const int stepX = (endColumn > column) - (endColumn < column);
  const int stepZ = (endRow > row) - (endRow < row);
  const float dx = b.x - a.x, dz = b.z - a.z;
  float tx = 9999999.0f, tz = 9999999.0f, deltaX = 0.0f, deltaZ = 0.0f;
  if (stepX != 0) {
    // Moving towards lower x, the next line is the cell's own left edge, hence column and not
    // column - 1.
    const float boundary = static_cast<float>(stepX > 0 ? column + 1 : column);
    tx = dx != 0.0f ? (boundary - a.x) / dx : 0.0f;
    deltaX = 1.0f / std::fabs(dx);
  }
  if (stepZ != 0) {
    const float boundary = static_cast<float>(stepZ > 0 ? row + 1 : row);
    tz = dz != 0.0f ? (boundary - a.z) / dz : 0.0f;
    deltaZ = 1.0f / std::fabs(dz);
  }
  for (;;) {
    // Also ends the walk if rounding makes it step past the end cell.
    if (column < 0 || column > verticesPerRow_ - 1 || row < 0 || row > verticesPerColumn_ - 1) break;
    // Cells are visited from the start of the segment onwards, so the walk stops at the first cell
    // that reports a hit.
    if (PickCell(context, column, row, start, direction, length)) break;
    if (column == endColumn && row == endRow) break;
    // On a tie the column moves first, so a ray through a grid corner visits the cell beside it
    // before the diagonal one: (2, 2), (3, 2), (3, 3).
    if (tx > tz) {
      tz += deltaZ;
      row += stepZ;
    } else {
      tx += deltaX;
      column += stepX;
    }
  }
}
