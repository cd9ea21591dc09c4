#pragma once
// The terrain's region masks as textures: the painter that draws a region's
// outline into a tile's coverage bytes, and the per-tile mask textures the
// terrain drawing binds (texture 2 of a region pass, mapped by
// RegionMaskTransform of objects/terrain/terraintexture.h).
//
// Only the plain records of a RegionMaskSet are read here; the set itself
// is built and repainted by the terrain.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/point.h"
#include "objects/terrain/regionmask.h"

class Mesh;
class PlanOutline;
class RenderMaterial;
class Terrain;
class Texture;

// The name of the shared, fully opaque mask of a tile that one region
// covers completely.
inline constexpr const char* kFullTileMaskName = "$$$__fulltile";
inline constexpr int kFullTileMaskSide = 8;

// A RegionMaskPainter: paints the closed polygon (pixel coordinates,
// truncated to whole pixels) with its anti-aliased inside and a 1-pixel
// outline, and adds the coverage to `pixels` (capped at 255). Nothing is
// painted when `pixels` is not width x height bytes.
void PaintRegionMaskOutline(const std::vector<Point2>& points, int width, int height,
                            std::vector<uint8_t>& pixels);

// The texture of a record with a mask of its own: its coverage smoothed by
// two passes of the 1 2 1 blur, as alpha over white. Null for a full-tile
// record or coverage that is not width x height bytes.
std::unique_ptr<Texture> MakeRegionMaskTexture(const RegionMaskRecord& record);

// A region drawn on a tile: where its mask lies (the tile's record without
// its coverage bytes; RegionMaskTransform maps it) and the texture to bind.
struct TerrainMaskTexture {
  RegionMaskRecord placement;
  Texture* texture = nullptr;  // owned by TerrainMaskTextures
};

// The mask textures of every tile, in each tile's record order (the latest
// region first; the drawing walks them from the last to the first).
class TerrainMaskTextures {
 public:
  TerrainMaskTextures();
  ~TerrainMaskTextures();
  TerrainMaskTextures(const TerrainMaskTextures&) = delete;
  TerrainMaskTextures& operator=(const TerrainMaskTextures&) = delete;

  // Remakes the textures of the tiles the set repainted last; every tile
  // when the set's grid or mask size changed since the last refresh.
  // Returns how many tiles were remade.
  int Refresh(const RegionMaskSet& masks);
  // Remakes the textures of the tile rectangle (clamped to the grid; right
  // and bottom exclusive) and returns how many tiles were remade.
  int RefreshTiles(const RegionMaskSet& masks, const ScreenRect& tiles);
  // Drops every texture (the lot was resized or the device lost).
  void Clear();

  int TilesPerRow() const { return columns_; }
  int TilesPerColumn() const { return rows_; }
  // The tile's regions; an empty list outside the grid.
  const std::vector<TerrainMaskTexture>& TileTextures(int column, int row) const;
  // The shared full-tile mask (made on first use).
  Texture* FullTileTexture();

 private:
  struct TileSlot {
    std::vector<TerrainMaskTexture> entries;
    std::vector<std::unique_ptr<Texture>> owned;
  };
  bool Matches(const RegionMaskLayout& layout) const;
  // Remakes the textures of the tile rectangle, clamped to the grid as it
  // stands.
  int RemakeTiles(const RegionMaskSet& masks, const ScreenRect& tiles);

  int columns_ = 0;
  int rows_ = 0;
  RegionMaskLayout layout_;
  std::vector<TileSlot> tiles_;
  std::unique_ptr<Texture> fullTile_;
};

// The ground under the solid's outline as meshes of the material, welded,
// appended to `meshes` (the caller's): the draped surface a region lays on
// the terrain (CollectDrapedPolygons over the solid's bounds). False, with
// nothing appended, when no ground lies under the outline.
bool BuildDrapedMeshes(const Terrain& terrain, std::vector<Mesh*>& meshes, const PlanOutline& solid,
                       const RenderMaterial& material);
