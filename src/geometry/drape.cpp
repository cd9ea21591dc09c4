#include "geometry/drape.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/clip.h"
#include "geometry/meshstorage.h"

namespace {

const TerrainGrid* g_terrain = nullptr;

constexpr int kAxisX = 0;
constexpr int kAxisZ = 2;

bool IsPositiveFinite(float value) { return std::isfinite(value) && value > 0.0f; }

// The largest x and z of the polygons; false when a position is not finite.
bool FarCorner(const VertexPolygonList& polygons, float& maxX, float& maxZ) {
  maxX = -std::numeric_limits<float>::max();
  maxZ = -std::numeric_limits<float>::max();
  for (const VertexPolygon& polygon : polygons) {
    for (const Vertex& v : polygon) {
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
      maxX = std::max(maxX, v.x);
      maxZ = std::max(maxZ, v.z);
    }
  }
  return true;
}

// The number of cuts at start + k x step (k = 0, 1, ...) needed until a cut
// lies at or beyond `far`: the last pass's index. -1 when that exceeds
// `limit`.
int64_t LastCut(float start, float step, float far, int64_t limit) {
  const double span = (static_cast<double>(far) - start) / step;
  if (span <= 0.0) return 0;
  const double cuts = std::ceil(span);
  if (cuts > static_cast<double>(limit)) return -1;
  return static_cast<int64_t>(cuts);
}

float CutAt(float start, float step, int64_t k) {
  return static_cast<float>(static_cast<double>(start) + static_cast<double>(k) * step);
}

// Splits every polygon by the plane coordinate[axis] = value: the parts
// below are appended to `below`, the parts above to `above`. Pieces with
// fewer than three vertices are dropped.
void SplitAll(const VertexPolygonList& polygons, int axis, float value, VertexPolygonList& below,
              VertexPolygonList& above) {
  VertexPolygon upper;
  VertexPolygon lower;
  for (const VertexPolygon& polygon : polygons) {
    SplitPolygonByAxis(polygon, upper, lower, axis, value);
    if (lower.size() >= 3) below.push_back(std::move(lower));
    if (upper.size() >= 3) above.push_back(std::move(upper));
    lower.clear();
    upper.clear();
  }
}

// One pass of a sweep of cuts: the pieces below the cut go to `taken`, the
// rest stay in `working`. On the last pass everything is taken, so that
// rounding of the cut position can leave nothing behind.
void TakeBelow(VertexPolygonList& working, int axis, float cut, bool last,
               VertexPolygonList& taken) {
  if (last) {
    for (VertexPolygon& polygon : working) taken.push_back(std::move(polygon));
    working.clear();
    return;
  }
  VertexPolygonList above;
  SplitAll(working, axis, cut, taken, above);
  working = std::move(above);
}

}  // namespace

TerrainGrid::~TerrainGrid() = default;

void SetTerrainGrid(const TerrainGrid* terrain) { g_terrain = terrain; }

const TerrainGrid* GetTerrainGrid() { return g_terrain; }

Point3 GridToWorld(int column, int row) {
  if (!g_terrain) return Point3();
  const Point2 cell = g_terrain->CellSize();
  return Point3(static_cast<float>(column) * cell.x, 0.0f, static_cast<float>(row) * cell.y);
}

void ReadMeshTriangles(VertexPolygonList& polygons, const Vertex* vertices, size_t vertexCount,
                       const uint16_t* indices, size_t indexCount) {
  if (!vertices || !indices) return;
  polygons.reserve(polygons.size() + indexCount / 3);
  for (size_t t = 0; t + 2 < indexCount; t += 3) {
    const uint16_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
    polygons.push_back({vertices[a], vertices[b], vertices[c]});
  }
}

bool SplitPolygonsByGrid(VertexPolygonList& polygons, const Point3& origin, float cellWidth,
                         float cellDepth) {
  if (!IsPositiveFinite(cellWidth) || !IsPositiveFinite(cellDepth)) return false;
  if (!std::isfinite(origin.x) || !std::isfinite(origin.z)) return false;
  float maxX = 0.0f;
  float maxZ = 0.0f;
  if (!FarCorner(polygons, maxX, maxZ)) return false;
  if (polygons.empty()) return true;
  const int64_t lastRow = LastCut(origin.z, cellDepth, maxZ, kMaxGridCells);
  const int64_t lastColumn = LastCut(origin.x, cellWidth, maxX, kMaxGridCells);
  if (lastRow < 0 || lastColumn < 0 || (lastRow + 1) * (lastColumn + 1) > kMaxGridCells)
    return false;

  VertexPolygonList working = std::move(polygons);
  VertexPolygonList output;
  for (int64_t k = 0; k <= lastRow && !working.empty(); ++k) {
    VertexPolygonList row;
    TakeBelow(working, kAxisZ, CutAt(origin.z, cellDepth, k), k == lastRow, row);
    for (int64_t j = 0; j <= lastColumn && !row.empty(); ++j)
      TakeBelow(row, kAxisX, CutAt(origin.x, cellWidth, j), j == lastColumn, output);
  }
  polygons = std::move(output);
  return true;
}

void DrapePolygons(const VertexPolygonList& pieces, int surfaceMode, MeshBuilder& builder) {
  // Weld first so that each shared corner is lifted once.
  VertexMap map;
  std::vector<uint32_t> triangles;
  for (const VertexPolygon& piece : pieces) {
    if (piece.size() < 3) continue;
    const uint32_t first = map.AddVertex(piece[0]);
    uint32_t previous = map.AddVertex(piece[1]);
    for (size_t i = 2; i < piece.size(); ++i) {
      const uint32_t current = map.AddVertex(piece[i]);
      triangles.insert(triangles.end(), {first, previous, current});
      previous = current;
    }
  }
  std::vector<Vertex> vertices = map.Vertices();
  if (surfaceMode != 0) {
    const TerrainGrid* terrain = GetTerrainGrid();
    for (Vertex& v : vertices) {
      const Point3 p(v.x, v.y, v.z);
      Point3 normal(0.0f, 1.0f, 0.0f);
      float height = v.y;
      if (surfaceMode == 1) {
        height = terrain ? terrain->InterpolatedHeight(p, &normal) : 0.0f;
      } else if (terrain) {
        normal = Point3(v.nx, v.ny, v.nz);
        height = terrain->SurfaceHeight(p, surfaceMode, &normal);
      } else {
        normal = Point3(v.nx, v.ny, v.nz);
      }
      v.y = height;
      v.nx = normal.x;
      v.ny = normal.y;
      v.nz = normal.z;
    }
  }
  std::vector<uint32_t> remap(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) remap[i] = builder.AddVertex(vertices[i]);
  for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    builder.AddIndices(remap[triangles[t]], remap[triangles[t + 1]], remap[triangles[t + 2]]);
}

bool SplitPolygonsIntoTiles(const VertexPolygonList& polygons, const TileLayout& layout,
                            std::vector<VertexPolygonList>& tiles) {
  tiles.clear();
  if (layout.columns < 1 || layout.rows < 1) return false;
  if (int64_t{layout.columns} * layout.rows > kMaxGridCells) return false;
  if (!IsPositiveFinite(layout.tileWidth) || !IsPositiveFinite(layout.tileDepth)) return false;
  if (!std::isfinite(layout.x0) || !std::isfinite(layout.z0) || !std::isfinite(layout.x1) ||
      !std::isfinite(layout.z1) || !(layout.x1 > layout.x0) || !(layout.z1 > layout.z0))
    return false;
  float maxX = 0.0f;
  float maxZ = 0.0f;
  if (!FarCorner(polygons, maxX, maxZ)) return false;

  tiles.resize(static_cast<size_t>(layout.columns) * static_cast<size_t>(layout.rows));
  VertexPolygonList working = polygons;
  // Pass k cuts at z0 + k x depth (clamped to z1): pass 0 drops what lies
  // below z0, pass k >= 1 makes row k; the last row takes what is left.
  for (int k = 0; k <= layout.rows && !working.empty(); ++k) {
    const float zCut = std::min(CutAt(layout.z0, layout.tileDepth, k), layout.z1);
    VertexPolygonList row;
    TakeBelow(working, kAxisZ, zCut, k == layout.rows, row);
    if (k == 0) continue;
    for (int j = 0; j <= layout.columns && !row.empty(); ++j) {
      const float xCut = std::min(CutAt(layout.x0, layout.tileWidth, j), layout.x1);
      VertexPolygonList column;
      TakeBelow(row, kAxisX, xCut, j == layout.columns, column);
      if (j == 0) continue;
      VertexPolygonList& tile =
          tiles[static_cast<size_t>(k - 1) * layout.columns + static_cast<size_t>(j - 1)];
      for (VertexPolygon& piece : column) tile.push_back(std::move(piece));
    }
  }
  return true;
}
