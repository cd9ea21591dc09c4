/*
 * Turns the terrain's height grid into what drawing needs tile by tile. After a change of heights
 * the order is measures, normals, vertex lists: the measures set each tile's maxLevel, and the
 * list builder smooths those levels and copies the stored normals. Each frame
 * ChooseTerrainDrawLevels writes drawLevel, and TerrainTileDrawRange turns it into a list, a first
 * vertex and an index list. The steps share the Terrain's tiles, whose maxLevel and vertices must
 * come from the same build for the ranges to fit. Two further functions pick the step of draped
 * meshes.
 */
#include "objects/terrain/terraintiles.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane.h"
#include "geometry/queries.h"

namespace {

// Cells along one side of a tile. Its vertices run from 0 to this number inclusive, so
// neighbouring tiles share the vertices of their common edge.
constexpr int kTileCells = kTerrainTileCells;
// The distance a displaced vertex counts as: it always asks for full detail.
constexpr float kDisplacedDeviation = 1800.0f;

// True when the grid holds the tile's 33 x 33 vertices.
bool HoldsTile(const Terrain& terrain, int column, int row) {
  // (column + 1) * kTileCells is the index of the tile's last vertex column, not a count, hence
  // the strict comparison: with 32 cells a side, tile 0 needs at least 33 vertices in the row.
  return column >= 0 && row >= 0 && column < terrain.TilesPerRow() && row < terrain.TilesPerColumn() &&
         (column + 1) * kTileCells < terrain.VerticesPerRow() &&
         (row + 1) * kTileCells < terrain.VerticesPerColumn() &&
         static_cast<size_t>(row * terrain.TilesPerRow() + column) < terrain.Tiles().size();
}

// Leaves out the sideways displacement, so the tile measures see a regular grid. Heights are
// stored in 1/16 units: a stored 40 becomes 2.5.
Point3 UndisplacedWorldVertex(const Terrain& terrain, int column, int row) {
  return Point3(static_cast<float>(column) * terrain.CellSizeX(),
                terrain.Heights()[terrain.VertexIndex(column, row)] * (1.0f / 16.0f),
                static_cast<float>(row) * terrain.CellSizeZ());
}

Point3 WorldVertex(const Terrain& terrain, int column, int row) {
  Point3 p;
  terrain.GetWorldVertex(p, column, row, terrain.VertexIndex(column, row));
  return p;
}

}  // namespace

// ---- Normals.

Point3 ComputeTerrainVertexNormal(const Terrain& terrain, int index) {
  const int perRow = terrain.VerticesPerRow();
  const int column = index % perRow;
  const int row = index / perRow;
  // A vertex on the border ring lacks at least one neighbour, so it is turned away here; past this
  // test the four neighbour indices below are valid.
  if (index < 0 || column < 1 || row < 1 || column >= perRow - 1 || row >= terrain.VerticesPerColumn() - 1)
    return Point3(0.0f, 1.0f, 0.0f);
  const int16_t* heights = terrain.Heights();
  const int16_t* offsets = terrain.OffsetsX();
  const int neighbours[4] = {index - 1, index + 1, index - perRow, index + perRow};
  int values[4] = {};
  bool counts[4] = {};
  int sum = 0;
  int counted = 0;
  for (int k = 0; k < 4; ++k) {
    // A displaced neighbour no longer stands one cell away, so its height would give a false
    // slope.
    counts[k] = offsets[neighbours[k]] == 0;
    if (!counts[k]) continue;
    values[k] = heights[neighbours[k]];
    sum += values[k];
    ++counted;
  }
  if (counted == 0) return Point3(0.0f, 1.0f, 0.0f);
  // The division drops the fraction towards zero: counting heights 10, 11 and 11 give 32 / 3 = 10,
  // and the neighbour left out then takes 10.
  const int mean = sum / counted;
  for (int k = 0; k < 4; ++k)
    if (!counts[k]) values[k] = mean;
  // Heights are in 1/16 units and each difference spans two cells: the
  // slope along x is (right - left) / (16 x 2 x cell size x), likewise z.
  const float dx = static_cast<float>(values[0] - values[1]) / (32.0f * terrain.CellSizeX());
  const float dz = static_cast<float>(values[2] - values[3]) / (32.0f * terrain.CellSizeZ());
  Point3 normal(dx, 1.0f, dz);
  normal.Normalize();
  return normal;
}

void UpdateTerrainNormals(Terrain& terrain, const ScreenRect* rect) {
  const int perRow = terrain.VerticesPerRow();
  const int perColumn = terrain.VerticesPerColumn();
  if (perRow <= 0 || perColumn <= 0) return;
  // Only a whole-grid pass writes the border ring; a rectangle update leaves it alone, since its
  // normals do not depend on heights.
  const bool whole = rect == nullptr || *rect == terrain.GridBounds();
  const ScreenRect area = whole ? terrain.GridBounds() : *rect;
  // A changed height also alters the normals of the vertices next to it, so the area must reach
  // beyond the rectangle. The limits keep off the border ring: in a row of 65 vertices the columns
  // run from 1 to 63 at most.
  const int left = std::max(area.left - 2, 1);
  const int top = std::max(area.top - 2, 1);
  const int right = std::min(area.right + 2, perRow - 2);  // inclusive
  const int bottom = std::min(area.bottom + 2, perColumn - 2);
  uint32_t* normals = terrain.Normals();
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      const int index = terrain.VertexIndex(column, row);
      normals[index] = PackTerrainNormal(ComputeTerrainVertexNormal(terrain, index));
    }
  }
  if (!whole) return;
  const uint32_t up = PackTerrainNormal(Point3(0.0f, 1.0f, 0.0f));
  for (int column = 0; column < perRow; ++column) {
    normals[terrain.VertexIndex(column, 0)] = up;
    normals[terrain.VertexIndex(column, perColumn - 1)] = up;
  }
  for (int row = 0; row < perColumn; ++row) {
    normals[terrain.VertexIndex(0, row)] = up;
    normals[terrain.VertexIndex(perRow - 1, row)] = up;
  }
}

// ---- Tile measures.

TerrainTileShape MeasureTerrainTileShape(const Terrain& terrain, int column, int row) {
  TerrainTileShape shape;
  // For a tile the grid does not hold whole the result is the default shape: deviation 0, not
  // displaced, heights 0.
  if (!HoldsTile(terrain, column, row)) return shape;
  const int c0 = column * kTileCells, c1 = c0 + kTileCells;
  const int r0 = row * kTileCells, r1 = r0 + kTileCells;
  // The corners are listed in order round the tile, as the outline of one polygon, which is how
  // PolygonPlane is given them.
  const Point3 corners[4] = {UndisplacedWorldVertex(terrain, c0, r0), UndisplacedWorldVertex(terrain, c1, r0),
                             UndisplacedWorldVertex(terrain, c1, r1), UndisplacedWorldVertex(terrain, c0, r1)};
  Plane plane;
  PolygonPlane(plane, corners, 4);
  // Starting values that lose to the first vertex measured, so the results come from the tile's
  // own vertices.
  int lowest = 32000, highest = -32000;
  float deviation = -9999999.0f;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      const int index = terrain.VertexIndex(c, r);
      const int h = terrain.Heights()[index];
      lowest = std::min(lowest, h);
      highest = std::max(highest, h);
      // Once a displaced vertex is found the deviation is settled, but the loop still runs on
      // because the height range needs the remaining vertices.
      if (shape.displaced) continue;
      if (terrain.OffsetsX()[index] != 0) {
        shape.displaced = true;
        deviation = kDisplacedDeviation;
        continue;
      }
      deviation = std::max(deviation, std::fabs(plane.SignedDistance(UndisplacedWorldVertex(terrain, c, r))));
    }
  }
  shape.deviation = deviation;
  shape.lowest = static_cast<int16_t>(lowest);
  shape.highest = static_cast<int16_t>(highest);
  return shape;
}

void MeasureTerrainTile(Terrain& terrain, int column, int row) {
  // Tested here as well as in the shape measure: otherwise the default shape would overwrite the
  // levels and heights of a tile that is to be left as it is.
  if (!HoldsTile(terrain, column, row)) return;
  const TerrainTileShape shape = MeasureTerrainTileShape(terrain, column, row);
  const TerrainTileLevels levels = TerrainLevelsForDeviation(shape.deviation, shape.displaced);
  Terrain::Tile& tile = terrain.TileAt(column, row);
  tile.maxLevel = levels.maximum;
  tile.minLevel = levels.minimum;
  tile.lowest = shape.lowest;
  tile.highest = shape.highest;
}

void MeasureTerrainTiles(Terrain& terrain, const ScreenRect* tiles) {
  const ScreenRect all(0, 0, terrain.TilesPerRow(), terrain.TilesPerColumn());
  const ScreenRect area = tiles ? *tiles : all;
  // Clipping to the tile grid lets a rectangle hang over the edge; an empty one measures nothing.
  for (int row = std::max(area.top, 0); row < std::min(area.bottom, all.bottom); ++row)
    for (int column = std::max(area.left, 0); column < std::min(area.right, all.right); ++column)
      MeasureTerrainTile(terrain, column, row);
}

// ---- Vertex lists.

int FillTerrainTileVertices(const Terrain& terrain, const Terrain::Tile& tile, int originColumn,
                            int originRow, std::vector<TerrainVertex>& out) {
  if (originColumn < 0 || originRow < 0 || originColumn + kTileCells >= terrain.VerticesPerRow() ||
      originRow + kTileCells >= terrain.VerticesPerColumn())
    return 0;
  const size_t before = out.size();
  // Guards the level loop against a stored maxLevel above the finest level there is.
  const int finest = std::min<int>(tile.maxLevel, kTerrainFinestLevel);
  for (int level = 0; level <= finest; ++level) {
    const int step = TerrainLevelStep(level);
    // Both ends are included, so each level has its own copy of the tile's edge vertices. With 32
    // cells a side, a step of 8 takes offsets 0, 8, 16, 24 and 32: 5 a side, 25 vertices in all.
    for (int row = originRow; row <= originRow + kTileCells; row += step) {
      for (int column = originColumn; column <= originColumn + kTileCells; column += step) {
        const Point3 p = WorldVertex(terrain, column, row);
        // The normal is copied as it stands in the grid. UpdateTerrainNormals must therefore have
        // run first, or the lists keep the old shading until the next build.
        out.push_back({p.x, p.y, p.z, terrain.Normals()[terrain.VertexIndex(column, row)]});
      }
    }
  }
  return static_cast<int>(out.size() - before);
}

TerrainTileVertexLists BuildTerrainTileVertices(Terrain& terrain) {
  const int perRow = terrain.TilesPerRow();
  const int perColumn = terrain.TilesPerColumn();
  TerrainTileVertexLists result;
  if (terrain.Tiles().size() < static_cast<size_t>(perRow) * static_cast<size_t>(perColumn)) return result;
  // Must come before the sizes are summed and the lists filled, because it changes maxLevel in
  // place and with it how many vertices a tile appends.
  LimitTerrainLevelSteps(
      perRow, perColumn, [&](int c, int r) -> uint8_t& { return terrain.TileAt(c, r).maxLevel; }, false);
  size_t sharedSize = 0;
  for (const Terrain::Tile& tile : terrain.Tiles())
    if (tile.maxLevel < kTerrainFinestLevel) sharedSize += static_cast<size_t>(TerrainLevelVertexTotal(tile.maxLevel));
  // List 0 is made before the loop, even if no tile uses it, so the lists of finest-level tiles
  // start at index 1. The outer vector may move its lists as it grows, so lists[0] is looked up
  // afresh for each tile.
  result.lists.emplace_back();
  result.lists[0].reserve(std::max<size_t>(sharedSize, 1));
  for (int row = 0; row < perColumn; ++row) {
    for (int column = 0; column < perRow; ++column) {
      Terrain::Tile& tile = terrain.TileAt(column, row);
      const int originColumn = column * kTileCells;
      const int originRow = row * kTileCells;
      if (tile.maxLevel >= kTerrainFinestLevel) {
        tile.vertices = static_cast<uint32_t>(result.lists.size());
        result.lists.emplace_back();
        FillTerrainTileVertices(terrain, tile, originColumn, originRow, result.lists.back());
      } else {
        // Taken before the fill, so it is the tile's first vertex: if the tiles so far have
        // appended 34 vertices, this one starts at 34.
        tile.vertices = static_cast<uint32_t>(result.lists[0].size());
        FillTerrainTileVertices(terrain, tile, originColumn, originRow, result.lists[0]);
      }
    }
  }
  return result;
}

TerrainTileVertexLists RefreshTerrainTiles(Terrain& terrain, const ScreenRect& rebuilt) {
  // Measures every tile, not just the rebuilt ones: the last build smoothed maxLevel in place, and
  // smoothing must start again from measured levels.
  MeasureTerrainTiles(terrain);
  UpdateTerrainNormals(terrain, &rebuilt);
  return BuildTerrainTileVertices(terrain);
}

// ---- Per frame.

BoundingBox TerrainTileDrawBox(const Terrain& terrain, int column, int row) {
  const float sizeX = kTileCells * terrain.CellSizeX();
  const float sizeZ = kTileCells * terrain.CellSizeZ();
  // The plan grows by four cells on each side. With cells of 10 by 8 and 32 cells a tile, grow is
  // 40 and tile column 1 spans x from 280 to 680 instead of 320 to 640.
  const float grow = 4.0f * std::max(terrain.CellSizeX(), terrain.CellSizeZ());
  float lowest = 0.0f, highest = 0.0f;
  if (HoldsTile(terrain, column, row)) {
    const Terrain::Tile& tile = terrain.Tiles()[static_cast<size_t>(row * terrain.TilesPerRow() + column)];
    lowest = tile.lowest / 16.0f;
    highest = tile.highest / 16.0f;
  }
  return BoundingBox(Point3(column * sizeX - grow, lowest, row * sizeZ - grow),
                     Point3((column + 1) * sizeX + grow, highest, (row + 1) * sizeZ + grow));
}

void ChooseTerrainDrawLevels(Terrain& terrain, const Point3& eye, const TerrainFrameKind& frame,
                             const TerrainBoxVisible& visible) {
  const int perRow = terrain.TilesPerRow();
  const int perColumn = terrain.TilesPerColumn();
  if (terrain.Tiles().size() < static_cast<size_t>(perRow) * static_cast<size_t>(perColumn)) return;
  for (int row = 0; row < perColumn; ++row) {
    for (int column = 0; column < perRow; ++column) {
      Terrain::Tile& tile = terrain.TileAt(column, row);
      const BoundingBox box = TerrainTileDrawBox(terrain, column, row);
      // An empty `visible` function hides nothing: every tile then gets a level by distance.
      if (visible && !visible(box)) {
        tile.drawLevel = kTerrainTileHidden;
        continue;
      }
      // The distance stays squared, so no root is taken; ChooseTerrainDrawLevel is given it in
      // that form.
      const float dx = 0.5f * (box.min.x + box.max.x) - eye.x;
      const float dy = 0.5f * (box.min.y + box.max.y) - eye.y;
      const float dz = 0.5f * (box.min.z + box.max.z) - eye.z;
      const TerrainTileLevels levels{tile.maxLevel, tile.minLevel};
      tile.drawLevel = static_cast<uint8_t>(ChooseTerrainDrawLevel(levels, dx * dx + dy * dy + dz * dz, frame));
    }
  }
  // Runs after the loop because it compares neighbours, and a tile's right and lower neighbours
  // still hold last frame's level while the loop is under way.
  LimitTerrainLevelSteps(
      perRow, perColumn, [&](int c, int r) -> uint8_t& { return terrain.TileAt(c, r).drawLevel; }, true);
}

bool TerrainTileDrawRange(const Terrain& terrain, int column, int row, TerrainTileDraw& out) {
  const int perRow = terrain.TilesPerRow();
  const int perColumn = terrain.TilesPerColumn();
  if (column < 0 || row < 0 || column >= perRow || row >= perColumn ||
      terrain.Tiles().size() < static_cast<size_t>(perRow) * static_cast<size_t>(perColumn))
    return false;
  auto at = [&](int c, int r) -> const Terrain::Tile& {
    return terrain.Tiles()[static_cast<size_t>(r * perRow + c)];
  };
  const Terrain::Tile& tile = at(column, row);
  if (tile.drawLevel == kTerrainTileHidden || tile.drawLevel > tile.maxLevel) return false;
  // The edge variant depends on the neighbours' draw levels too, so ask for ranges only after
  // ChooseTerrainDrawLevels has finished the whole grid.
  out.variant = TerrainEdgeFlags(perRow, perColumn, [&](int c, int r) { return at(c, r).drawLevel; }, column, row);
  // With 16 variants a level, level 3 with variant 5 picks index list 3 x 16 + 5 = 53.
  out.indexList = tile.drawLevel * kTerrainEdgeVariants + out.variant;
  out.vertexCount = TerrainLevelVertexCount(tile.drawLevel);
  const uint32_t levelStart = static_cast<uint32_t>(TerrainLevelVertexOffset(tile.drawLevel));
  // The same test as in BuildTerrainTileVertices, and the two must stay alike, because `vertices`
  // is a list index on one side and a vertex offset on the other. With levelStart 34, a
  // finest-level tile with vertices 3 draws from vertex 34 of list 3; a coarser one with vertices
  // 500 draws from vertex 534 of list 0.
  if (tile.maxLevel >= kTerrainFinestLevel) {
    out.list = static_cast<int>(tile.vertices);
    out.firstVertex = levelStart;
  } else {
    out.list = 0;
    out.firstVertex = tile.vertices + levelStart;
  }
  return true;
}

// ---- Draped meshes.

float MeasureTerrainRoughness(const Terrain& terrain, const ScreenRect& rect) {
  // Right and bottom are exclusive, so clamping them to the count less one keeps the last vertex
  // off the border: in a row of 65, a rectangle from 0 to 65 becomes 1 to 64 and covers vertices 1
  // to 63.
  const int left = std::clamp(rect.left, 1, terrain.VerticesPerRow() - 1);
  const int right = std::clamp(rect.right, 1, terrain.VerticesPerRow() - 1);
  const int top = std::clamp(rect.top, 1, terrain.VerticesPerColumn() - 1);
  const int bottom = std::clamp(rect.bottom, 1, terrain.VerticesPerColumn() - 1);
  // Nothing is left after clamping, so there are no corners to lay a plane through.
  if (right - 1 < left || bottom - 1 < top) return 0.0f;
  const Point3 corners[4] = {WorldVertex(terrain, left, top), WorldVertex(terrain, left, bottom - 1),
                             WorldVertex(terrain, right - 1, bottom - 1), WorldVertex(terrain, right - 1, top)};
  Plane plane;
  PolygonPlane(plane, corners, 4);
  float roughness = 0.0f;
  for (int row = top; row <= bottom - 2; ++row)
    for (int column = left; column <= right - 2; ++column)
      roughness = std::max(roughness, std::fabs(plane.SignedDistance(WorldVertex(terrain, column, row))));
  return roughness;
}

int ChooseTerrainTileStep(const Terrain& terrain, const ScreenRect& rect) {
  // An empty rectangle measures 0 and so gets the same step as perfectly flat ground.
  return TerrainStepForRoughness(MeasureTerrainRoughness(terrain, rect));
}
