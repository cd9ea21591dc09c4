// The region masks' painter and textures.

#include "render/terrainmasks.h"

#include <algorithm>

#include "geometry/meshstorage.h"
#include "geometry/planoutline.h"
#include "objects/terrain/terraintexture.h"
#include "render/devicetexture.h"
#include "render/maskimage.h"
#include "render/texture.h"

namespace {

// Two passes over every pixel soften the painted edges.
constexpr int kSmoothPasses = 2;

// One lasting empty list, so that TileTextures can return a reference even for a tile outside the
// grid.
const std::vector<TerrainMaskTexture>& NoEntries() {
  static const std::vector<TerrainMaskTexture> none;
  return none;
}

}  // namespace

void PaintRegionMaskOutline(const std::vector<Point2>& points, int width, int height,
                            std::vector<uint8_t>& pixels) {
  // The buffer must hold exactly one byte per pixel of the mask; otherwise it is left untouched.
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return;
  }
  MaskImage image(ScreenRect(0, 0, width, height));
  // The loop below walks both buffers with one index, which is valid only while the image has the
  // requested size.
  if (image.Width() != width || image.Height() != height) return;
  image.DrawPolygon(points, 1.0f, false);
  // Added with saturation; plain pointers so that the loop runs on whole
  // vectors.
  const uint8_t* painted = image.Pixels();
  uint8_t* out = pixels.data();
  const size_t count = pixels.size();
  for (size_t i = 0; i < count; ++i) {
    // The sum is taken in unsigned because a byte would wrap: 200 + 100 gives 300 and is stored as
    // 255, while 60 + 100 stays 160. Overlapping outlines therefore build up to full coverage.
    const unsigned sum = static_cast<unsigned>(out[i]) + painted[i];
    out[i] = static_cast<uint8_t>(sum > 255u ? 255u : sum);
  }
}

std::unique_ptr<Texture> MakeRegionMaskTexture(const RegionMaskRecord& record) {
  // Full-tile records get no texture here, since RemakeTiles gives them the shared one.
  if (record.fullTile || record.width <= 0 || record.height <= 0 ||
      record.coverage.size() != static_cast<size_t>(record.width) * static_cast<size_t>(record.height)) {
    return nullptr;
  }
  MaskImage image(ScreenRect(0, 0, record.width, record.height));
  if (image.Width() != record.width || image.Height() != record.height) return nullptr;
  // Smoothing works on this copy, so the record's own coverage stays as painted and can be used
  // again without softening twice.
  std::copy(record.coverage.begin(), record.coverage.end(), image.Pixels());
  image.Smooth(kSmoothPasses, 0);
  return image.ToAlphaTexture();
}

TerrainMaskTextures::TerrainMaskTextures() = default;
TerrainMaskTextures::~TerrainMaskTextures() = default;

void TerrainMaskTextures::Clear() {
  // This destroys the tiles' own mask textures, so pointers taken from TileTextures end here. The
  // shared full-tile texture is kept.
  tiles_.clear();
  columns_ = rows_ = 0;
  layout_ = RegionMaskLayout();
}

bool TerrainMaskTextures::Matches(const RegionMaskLayout& layout) const {
  // The cell sizes are compared exactly, so the slightest change makes the whole grid anew.
  return layout.tilesPerRow == columns_ && layout.tilesPerColumn == rows_ &&
         layout.cellX == layout_.cellX && layout.cellZ == layout_.cellZ &&
         layout.maskSize == layout_.maskSize;
}

int TerrainMaskTextures::Refresh(const RegionMaskSet& masks) {
  const RegionMaskLayout& layout = masks.Layout();
  if (!Matches(layout)) {
    tiles_.clear();
    columns_ = std::max(0, layout.tilesPerRow);
    rows_ = std::max(0, layout.tilesPerColumn);
    layout_ = layout;
    tiles_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
    // A new layout leaves no tile usable, so the whole grid is made and not just the tiles painted
    // last.
    return RemakeTiles(masks, ScreenRect(0, 0, columns_, rows_));
  }
  // This covers the set's latest repaint only. A caller that let several repaints pass can name
  // the tiles itself through RefreshTiles.
  return RemakeTiles(masks, masks.LastRepaintedTiles());
}

int TerrainMaskTextures::RefreshTiles(const RegionMaskSet& masks, const ScreenRect& tiles) {
  // The given tiles belong to the set's present layout, so with an outdated grid they are ignored
  // and everything is remade.
  if (!Matches(masks.Layout())) return Refresh(masks);
  return RemakeTiles(masks, tiles);
}

// The grid was set up for the set's layout by Refresh; a layout that never
// compares equal to itself (a cell size that is not a number, negative tile
// counts) must not send Refresh and RefreshTiles round each other.
int TerrainMaskTextures::RemakeTiles(const RegionMaskSet& masks, const ScreenRect& tiles) {
  int remade = 0;
  // Right and bottom are exclusive, and the rectangle is clipped to the grid: with 4 columns, left
  // -1 and right 2 remake columns 0 and 1.
  for (int row = std::max(0, tiles.top); row < std::min(tiles.bottom, rows_); ++row) {
    for (int column = std::max(0, tiles.left); column < std::min(tiles.right, columns_); ++column) {
      // Tiles lie row by row: with 4 columns, column 1 of row 2 is slot 9.
      TileSlot& slot = tiles_[static_cast<size_t>(row) * columns_ + column];
      // The entries hold plain pointers into owned, so both lists are emptied together.
      slot.entries.clear();
      slot.owned.clear();
      for (const RegionMaskRecord& record : masks.TileAt(column, row).records) {
        TerrainMaskTexture entry;
        entry.placement.region = record.region;
        entry.placement.originX = record.originX;
        entry.placement.originZ = record.originZ;
        entry.placement.reciprocalExtentX = record.reciprocalExtentX;
        entry.placement.reciprocalExtentZ = record.reciprocalExtentZ;
        entry.placement.width = record.width;
        entry.placement.height = record.height;
        entry.placement.fullTile = record.fullTile;
        if (record.fullTile) {
          entry.texture = FullTileTexture();
        } else {
          std::unique_ptr<Texture> texture = MakeRegionMaskTexture(record);
          if (!texture) continue;  // a record without usable coverage draws nothing
          entry.texture = texture.get();
          // Moving the unique_ptr leaves the texture where it is, so the pointer in the entry
          // stays valid, also when the list grows.
          slot.owned.push_back(std::move(texture));
        }
        slot.entries.push_back(entry);
      }
      // A tile counts as remade even when it ends up with no entries.
      ++remade;
    }
  }
  return remade;
}

const std::vector<TerrainMaskTexture>& TerrainMaskTextures::TileTextures(int column, int row) const {
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return NoEntries();
  return tiles_[static_cast<size_t>(row) * columns_ + column].entries;
}

// Made on first use and then shared by the full-tile entries of all tiles. fullTile_ is set only
// after the fill, so a failed lock returns null and the next call tries again.
Texture* TerrainMaskTextures::FullTileTexture() {
  if (!fullTile_) {
    auto texture = std::make_unique<Texture>(QString::fromLatin1(kFullTileMaskName));
    texture->CreateBlank(kFullTileMaskSide, kFullTileMaskSide, 1, kFormatA8R8G8B8);
    int pitch = 0;
    uint8_t* bits = texture->LockLevel(0, &pitch, 0);
    if (bits == nullptr) return nullptr;
    for (int y = 0; y < kFullTileMaskSide; ++y) {
      // Each row is found through the pitch, which may be wider than the texels of the row.
      auto* line = reinterpret_cast<uint32_t*>(bits + static_cast<ptrdiff_t>(y) * pitch);
      std::fill(line, line + kFullTileMaskSide, 0xFFFFFFFFu);
    }
    texture->UnlockLevel(0);
    fullTile_ = std::move(texture);
  }
  return fullTile_.get();
}

bool BuildDrapedMeshes(const Terrain& terrain, std::vector<Mesh*>& meshes, const PlanOutline& solid,
                       const RenderMaterial& material) {
  VertexPolygonList polygons;
  // The outline's bounds limit the search, and the outline itself is the only one passed for
  // draping.
  CollectDrapedPolygons(terrain, solid.Bounds(), {&solid}, polygons);
  if (polygons.empty()) return false;
  MeshBuilder builder(true);
  for (const VertexPolygon& polygon : polygons) builder.AddTriangleFan(polygon);
  // Polygons may still yield no triangles, so the builder is asked as well. In both false cases
  // meshes has not been touched.
  if (builder.TriangleCount() == 0) return false;
  builder.MakeMeshes(meshes, material, true);
  return true;
}
