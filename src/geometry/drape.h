#pragma once
// Draping flat meshes on the ground: polygons cut along the terrain grid so
// that every piece lies inside one grid cell, then given the terrain's (or
// another surface's) height and normal; and polygons cut into the tiles of
// a rectangle so that each tile gets meshes of its own.
//
// Everything here works on plain vertex polygons. The terrain is reached
// through TerrainGrid, which the terrain registers at start-up; the mesh
// side (reading a Mesh, making meshes from a builder) lives in
// render/drapemesh.h.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/vertex.h"

class MeshBuilder;

using VertexPolygon = std::vector<Vertex>;
using VertexPolygonList = std::vector<VertexPolygon>;

// A rectangle of terrain grid cells, columns left..right and rows
// top..bottom.
struct GridRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// The design's terrain as draping asks it. The terrain registers one.
class TerrainGrid {
 public:
  virtual ~TerrainGrid();
  // The plan size of one grid cell: x, and z in the Point2's y.
  virtual Point2 CellSize() const = 0;
  // The world box (x and z) as a rectangle of cells grown by `margin` cells
  // and clamped to the grid; false when the result is empty.
  virtual bool BoxToGridRect(const BoundingBox& box, int margin, GridRect& rect) const = 0;
  // The mesh step in cells for the rectangle: coarser where the ground is
  // flatter (1, 2, 3, 4 or 8).
  virtual int ChooseTileStep(const GridRect& rect) const = 0;
  // The terrain height at the point (x and z), interpolated within its cell,
  // and the terrain normal there.
  virtual float InterpolatedHeight(const Point3& point, Point3* normal) const = 0;
  // The height of the surface under the point in a surface mode (2 paving,
  // 3 walkable surfaces, 4 any object ...) with its normal.
  virtual float SurfaceHeight(const Point3& point, int mode, Point3* normal) const = 0;
};

// Registers the terrain (null: none).
void SetTerrainGrid(const TerrainGrid* terrain);
const TerrainGrid* GetTerrainGrid();

// The world position of a grid corner: (column x cell width, 0, row x cell
// depth) with the registered terrain's cell size; the origin without one.
Point3 GridToWorld(int column, int row);

// Appends one three-vertex polygon per triangle of the vertex and index
// lists. Triangles naming a vertex past the list are skipped.
void ReadMeshTriangles(VertexPolygonList& polygons, const Vertex* vertices, size_t vertexCount,
                       const uint16_t* indices, size_t indexCount);

// The most grid cells (or tiles) one split may cover: more would make a
// piece for every cell of an absurdly large area.
inline constexpr int64_t kMaxGridCells = int64_t{1} << 22;

// Cuts the polygons along the grid lines z = origin.z + k x cellDepth and
// x = origin.x + j x cellWidth so that every piece lies within one cell, and
// replaces the list by the pieces row by row (increasing z), within a row
// column by column (increasing x). What lies below origin.z or left of
// origin.x joins the first row or column. Pieces with no area on either side
// of a cut (lying in the cut) are dropped. False, with the list unchanged,
// when a cell size is not a positive finite number, a vertex is not finite
// or the polygons cover more than kMaxGridCells cells.
bool SplitPolygonsByGrid(VertexPolygonList& polygons, const Point3& origin, float cellWidth,
                         float cellDepth);

// Gives every vertex of the pieces a new height and normal and adds the
// pieces to the builder as triangle fans. Equal vertices (shared corners)
// are welded first and lifted once. Surface mode 0 keeps heights and
// normals; mode 1 takes the terrain's interpolated height and normal; other
// modes the surface height in that mode. Without a registered terrain mode 1
// gives height 0 and an upward normal, and other modes keep the vertex.
void DrapePolygons(const VertexPolygonList& pieces, int surfaceMode, MeshBuilder& builder);

// The layout of SplitPolygonsIntoTiles: `columns` x `rows` tiles of
// tileWidth x tileDepth from (x0, z0), the far edges x1 and z1.
struct TileLayout {
  int32_t columns = 0;
  int32_t rows = 0;
  float x0 = 0.0f;
  float z0 = 0.0f;
  float x1 = 0.0f;
  float z1 = 0.0f;
  float tileWidth = 0.0f;
  float tileDepth = 0.0f;
};

// Cuts the polygons into the tiles of the layout: `tiles` becomes
// rows x columns lists, entry (row - 1) x columns + (column - 1) for rows and
// columns counted from 1. Cuts are clamped to the far edges: what lies
// beyond x1 or z1 (or beyond the last tile) goes to the last column or row;
// what lies below x0 or z0 is dropped. False, with `tiles` empty, for tile
// counts below 1, tile sizes that are not positive finite numbers, far edges
// not beyond the near ones, non-finite vertices or more than kMaxGridCells
// tiles.
bool SplitPolygonsIntoTiles(const VertexPolygonList& polygons, const TileLayout& layout,
                            std::vector<VertexPolygonList>& tiles);
