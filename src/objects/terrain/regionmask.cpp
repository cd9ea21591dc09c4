// Ground-region masks on the terrain tiles.

#include "objects/terrain/regionmask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/object.h"
#include "core/objectiterator.h"
#include "geometry/angles.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"

// Keeps a list of coverage masks for each terrain tile, saying which ground regions show on it and
// where. RepaintTerrainRegions fits the set to the terrain's grid and passes the dirty cells to
// Rebuild, which empties the tiles under them and walks the objects from last to first.
// AddRegionToTiles cuts the region's snapped outline box against each tile's box, and
// AddRegionToTile has the painter fill a mask there and stores it as a record. The walking order
// decides the result: once an opaque region fills a tile, regions walked after it are left off.
// All sizes come from the layout kept at the last Reset.
TerrainRegion::~TerrainRegion() = default;

namespace {

constexpr float kTileCells = static_cast<float>(kTerrainTileCells);
// Half the height of the dirty and tile boxes. The tests made on these boxes read x and z only, so
// no region is left out for its height.
constexpr float kRegionDepth = 3600.0f;

// Truncation toward zero that stays defined for any float.
int Truncate(float value) {
  // std::clamp passes NaN through, and casting NaN to int is undefined, so it is caught first.
  if (std::isnan(value)) return 0;
  // The limit fits an int with room for the 1 that callers add to the result.
  return static_cast<int>(std::clamp(value, -1.0e9f, 1.0e9f));
}

// Overlap of the x and z extents, touching counts.
bool OverlapInPlan(const BoundingBox& a, const BoundingBox& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// True when a pixel inside the rectangle has exactly this value. Right and bottom are exclusive,
// and the rectangle is first held to the mask.
bool AnyPixelEquals(const std::vector<uint8_t>& pixels, int width, int height, uint8_t value,
                    const ScreenRect& rect) {
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  const int right = std::min(rect.right, width);
  const int bottom = std::min(rect.bottom, height);
  // A negative width would turn into a huge count for memchr when cast to size_t.
  if (right <= left) return false;
  for (int y = top; y < bottom; ++y) {
    const uint8_t* row = pixels.data() + static_cast<size_t>(y) * width + left;
    if (std::memchr(row, value, static_cast<size_t>(right - left)) != nullptr) return true;
  }
  return false;
}

}  // namespace

RegionMaskLayout GetRegionMaskLayout(const Terrain& terrain) {
  RegionMaskLayout layout;
  layout.cellX = terrain.CellSizeX();
  layout.cellZ = terrain.CellSizeZ();
  layout.tilesPerRow = terrain.TilesPerRow();
  layout.tilesPerColumn = terrain.TilesPerColumn();
  layout.maskSize = terrain.RegionMaskSize();
  layout.texel = terrain.MaskTexelSize();
  layout.texelReciprocal = terrain.MaskTexelReciprocal();
  layout.margin = terrain.MaskBorder();
  return layout;
}

// With pixels of 1 and a margin of 2, an extent of 3.4 to 7.2 becomes 1 to 10: 3 - 2 below, and 7
// + 1 + 2 above. An upper edge already on a pixel line still gains one pixel.
void SnapBoxToMaskGrid(const RegionMaskLayout& layout, BoundingBox& box) {
  const Point2& p = layout.texel;
  const Point2& r = layout.texelReciprocal;
  box.min.x = Truncate(box.min.x * r.x) * p.x - layout.margin.x;
  box.min.z = Truncate(box.min.z * r.y) * p.y - layout.margin.y;
  box.max.x = (Truncate(box.max.x * r.x) + 1) * p.x + layout.margin.x;
  box.max.z = (Truncate(box.max.z * r.y) + 1) * p.y + layout.margin.y;
}

void RegionMaskSet::Reset(const RegionMaskLayout& layout) {
  layout_ = layout;
  // A negative count gives a grid without tiles, for which Rebuild returns at once.
  tiles_.assign(static_cast<size_t>(std::max(0, layout.tilesPerRow)) *
                    static_cast<size_t>(std::max(0, layout.tilesPerColumn)),
                RegionMaskTile());
  shown_.clear();
  repainted_ = ScreenRect();
}

void RegionMaskSet::ClearTiles(const ScreenRect& tiles) {
  for (int row = std::max(0, tiles.top); row < std::min(tiles.bottom, layout_.tilesPerColumn); ++row) {
    for (int column = std::max(0, tiles.left); column < std::min(tiles.right, layout_.tilesPerRow);
         ++column) {
      RegionMaskTile& tile = tiles_[static_cast<size_t>(row) * layout_.tilesPerRow + column];
      tile.records.clear();
      // The flag has to go with the records, or AddRegionToTile would turn away every region for
      // the emptied tile.
      tile.full = false;
    }
  }
}

void RegionMaskSet::Rebuild(const ScreenRect& dirtyCells, const std::vector<Object*>& objects,
                            const RegionMaskPainter& painter) {
  if (tiles_.empty()) return;
  const ScreenRect tiles = CellRectToTileRect(dirtyCells, layout_.tilesPerRow, layout_.tilesPerColumn);
  ClearTiles(tiles);
  repainted_ = tiles;
  visibilityCheck_ = false;
  // The box reaches one margin beyond the tiles, as the masks do, so a region that touches only
  // the margin is still looked at.
  const BoundingBox dirty(
      Point3(tiles.left * kTileCells * layout_.cellX - layout_.margin.x, -kRegionDepth,
             tiles.top * kTileCells * layout_.cellZ - layout_.margin.y),
      Point3(tiles.right * kTileCells * layout_.cellX + layout_.margin.x, kRegionDepth,
             tiles.bottom * kTileCells * layout_.cellZ + layout_.margin.y));
  // The list is made anew from all objects, so it also names shown regions that lie outside the
  // dirty tiles.
  shown_.clear();
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    Object* object = *it;
    if (!object || object->IsHidden() || !dynamic_cast<TerrainRegion*>(object)) continue;
    shown_.push_back(object->GetRef());
    // Compares bounds first, so that outlines are fetched only for regions near the repainted
    // tiles.
    if (OverlapInPlan(object->GetBounds(), dirty)) AddRegionToTiles(*object, tiles, painter);
  }
}

void RegionMaskSet::AddRegionToTiles(Object& region, const ScreenRect& tiles,
                                     const RegionMaskPainter& painter) {
  const auto* source = dynamic_cast<TerrainRegion*>(&region);
  if (!source || !painter) return;
  const std::vector<Point3> outline = source->GetRegionOutline();
  if (outline.size() < 3) return;
  std::vector<Point2> points;
  points.reserve(outline.size());
  BoundingBox regionBox;
  for (const Point3& p : outline) {
    points.emplace_back(p.x, p.z);
    regionBox.Extend(Point3(p.x, 0.0f, p.z));
  }
  SnapBoxToMaskGrid(layout_, regionBox);
  const BoundingBox bounds = region.GetBounds();
  const bool transparent = source->IsRegionTransparent();

  const float tileX = kTileCells * layout_.cellX;
  const float tileZ = kTileCells * layout_.cellZ;
  for (int row = std::max(0, tiles.top); row < std::min(tiles.bottom, layout_.tilesPerColumn); ++row) {
    for (int column = std::max(0, tiles.left); column < std::min(tiles.right, layout_.tilesPerRow);
         ++column) {
      BoundingBox tileBox(Point3(column * tileX, -kRegionDepth, row * tileZ),
                          Point3((column + 1) * tileX, kRegionDepth, (row + 1) * tileZ));
      // Snapped tile boxes overlap their neighbours. With cells and pixels of 1 and a margin of 2,
      // column 0 covers -2 to 35 and column 1 covers 30 to 67.
      SnapBoxToMaskGrid(layout_, tileBox);
      BoundingBox clip;
      clip.min = Point3(std::max(regionBox.min.x, tileBox.min.x), 0.0f,
                        std::max(regionBox.min.z, tileBox.min.z));
      clip.max = Point3(std::min(regionBox.max.x, tileBox.max.x), 0.0f,
                        std::min(regionBox.max.z, tileBox.max.z));
      // Written as a negation so that a NaN extent is skipped as well as an empty one.
      if (!(clip.max.x > clip.min.x && clip.max.z > clip.min.z)) continue;
      if (std::fabs(clip.max.x - clip.min.x) < 0.00001f ||
          std::fabs(clip.max.z - clip.min.z) < 0.00001f || !OverlapInPlan(bounds, tileBox)) {
        continue;
      }
      AddRegionToTile(tiles_[static_cast<size_t>(row) * layout_.tilesPerRow + column], region,
                      transparent, clip, points, painter);
    }
  }
}

void RegionMaskSet::AddRegionToTile(RegionMaskTile& tile, Object& region, bool transparent,
                                    const BoundingBox& clip, const std::vector<Point2>& points,
                                    const RegionMaskPainter& painter) {
  // An opaque region later in the scene list already covers the whole tile, so this one would not
  // show.
  if (tile.full) return;
  const int maxSize = layout_.maskSize;
  // Pixels needed for the clip: 30 to 67 with pixels of 1 gives 37 + 1 = 38.
  int w = Truncate((clip.max.x - clip.min.x) * layout_.texelReciprocal.x) + 1;
  int h = Truncate((clip.max.z - clip.min.z) * layout_.texelReciprocal.y) + 1;
  const int textureW = PickTextureSize(w, 4, maxSize);
  const int textureH = PickTextureSize(h, 4, maxSize);
  // The used size is held to the texture's size and is never below 4.
  w = std::min(w, textureW) < 5 ? 4 : std::min(w, textureW);
  h = std::min(h, textureH) < 5 ? 4 : std::min(h, textureH);
  // The extent is that of the whole texture, not of the clip, so one mask pixel keeps the layout's
  // world size.
  const float extentX = textureW * layout_.texel.x;
  const float extentZ = textureH * layout_.texel.y;

  std::vector<Point2> pixelPoints;
  pixelPoints.reserve(points.size());
  for (const Point2& p : points) {
    // Comes down to the distance from the clip's corner divided by the pixel size: x 40 with the
    // corner at 30 and pixels of 1 lands on 10.
    pixelPoints.emplace_back((p.x - clip.min.x) * textureW / extentX,
                             (p.y - clip.min.z) * textureH / extentZ);
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(textureW) * static_cast<size_t>(textureH), 0);
  painter(pixelPoints, textureW, textureH, pixels);
  // The painter gets the vector itself; if it changed the size, the region is left off this tile.
  if (pixels.size() != static_cast<size_t>(textureW) * static_cast<size_t>(textureH)) return;

  // Nothing fully covered: the region only touches the tile's margin.
  if (!AnyPixelEquals(pixels, textureW, textureH, 255, ScreenRect(0, 0, w - 1, h - 1))) return;

  // A mask counts as full only for an opaque region that nearly fills the largest size (254 of
  // 256) and has no empty pixel inside a rim of about two pixels.
  const bool soft = transparent || w < maxSize - 2 || h < maxSize - 2 ||
                    AnyPixelEquals(pixels, textureW, textureH, 0, ScreenRect(2, 2, w - 3, h - 3));
  RegionMaskRecord record;
  record.region = region.GetRef();
  record.originX = clip.min.x;
  record.originZ = clip.min.z;
  record.reciprocalExtentX = 1.0f / extentX;
  record.reciprocalExtentZ = 1.0f / extentZ;
  record.fullTile = !soft;
  // A full-tile record keeps width and height 0 and no bytes, since its mask is shared.
  if (soft) {
    record.width = textureW;
    record.height = textureH;
    record.coverage = std::move(pixels);
  }
  tile.full = record.fullTile;
  tile.records.push_back(std::move(record));
}

void RepaintTerrainRegions(Terrain& terrain, RegionMaskSet& masks, const RegionMaskPainter& painter) {
  const RegionMaskLayout layout = GetRegionMaskLayout(terrain);
  const RegionMaskLayout& held = masks.Layout();
  // Masks made for other tile counts, cell sizes or mask sizes cannot be kept, so such a change
  // empties the set.
  if (held.tilesPerRow != layout.tilesPerRow || held.tilesPerColumn != layout.tilesPerColumn ||
      held.cellX != layout.cellX || held.cellZ != layout.cellZ || held.maskSize != layout.maskSize) {
    masks.Reset(layout);
  }
  std::vector<Object*> objects;
  SceneObjectIterator it;
  while (Object* object = it.Next()) objects.push_back(object);
  masks.Rebuild(terrain.DirtyRegions(), objects, painter);
  // The dirty cells are emptied only after Rebuild has read them.
  terrain.ClearDirtyRegions();
}
