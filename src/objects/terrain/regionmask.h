#pragma once
// The ground regions' masks on the terrain tiles. Every 32 x 32-cell tile
// keeps a list of the regions that show on it, latest in the scene list
// first, each with a coverage mask that says where on the tile its ground
// shows. An opaque region that covers a whole tile takes the shared
// full-tile mask and keeps every region under it off that tile.
//
// The masks stay plain coverage bytes here; the renderer paints the
// outlines (RegionMaskPainter) and turns the bytes into textures (softened
// ones for the records marked soft).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/control.h"
#include "geometry/box.h"
#include "geometry/point.h"

class Object;
class Terrain;

// What a ground region painted onto the terrain provides (the scene's
// regions, paths, ponds, roads, overlays and streams implement it).
class TerrainRegion {
 public:
  virtual ~TerrainRegion();
  // The outline in world space (x and z used); fewer than 3 points paint
  // nothing.
  virtual std::vector<Point3> GetRegionOutline() const = 0;
  // True when the ground under the region shows through it.
  virtual bool IsRegionTransparent() const = 0;
};

// Paints the closed polygon (pixel coordinates) with a 1-pixel outline into
// width x height coverage bytes (0 .. 255, row-major), adding to what is
// there.
using RegionMaskPainter = std::function<void(const std::vector<Point2>& points, int width,
                                             int height, std::vector<uint8_t>& pixels)>;

// The mask resolution of a terrain.
struct RegionMaskLayout {
  float cellX = 1.0f;
  float cellZ = 1.0f;
  int tilesPerRow = 0;
  int tilesPerColumn = 0;
  int maskSize = 256;                // the largest mask side (a power of two)
  Point2 texel{1.0f, 1.0f};          // world size of a mask pixel
  Point2 texelReciprocal{1.0f, 1.0f};
  Point2 margin{2.0f, 2.0f};         // two pixels
};
RegionMaskLayout GetRegionMaskLayout(const Terrain& terrain);

// The box grown outward to whole mask pixels plus the margin; y untouched.
void SnapBoxToMaskGrid(const RegionMaskLayout& layout, BoundingBox& box);

struct RegionMaskRecord {
  ControlRef region;
  // Lower corner of the area the mask covers; texture coordinates are
  // (world - origin) * reciprocal extent.
  float originX = 0.0f;
  float originZ = 0.0f;
  float reciprocalExtentX = 0.0f;
  float reciprocalExtentZ = 0.0f;
  // The mask's size in pixels and its coverage bytes (none for the shared
  // full-tile mask).
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;
  bool fullTile = false;  // the shared, fully opaque mask
};

struct RegionMaskTile {
  std::vector<RegionMaskRecord> records;
  bool full = false;  // the last record added uses the full-tile mask
};

class RegionMaskSet {
 public:
  // Sizes the tile grid (every list empty).
  void Reset(const RegionMaskLayout& layout);

  // Rebuilds the tiles under the dirty cell rectangle from the scene's
  // objects (in scene order): they are walked from the last to the first,
  // so a tile's list starts with the latest region. Hidden regions are
  // skipped; every shown region is listed in ShownRegions.
  void Rebuild(const ScreenRect& dirtyCells, const std::vector<Object*>& objects,
               const RegionMaskPainter& painter);

  const RegionMaskTile& TileAt(int column, int row) const {
    return tiles_[static_cast<size_t>(row) * layout_.tilesPerRow + column];
  }
  const std::vector<ControlRef>& ShownRegions() const { return shown_; }
  const RegionMaskLayout& Layout() const { return layout_; }
  // The tiles the last Rebuild cleared and repainted (right and bottom
  // exclusive; empty before the first) and how many they are.
  const ScreenRect& LastRepaintedTiles() const { return repainted_; }
  int LastRepaintedTileCount() const {
    return std::max(0, repainted_.right - repainted_.left) *
           std::max(0, repainted_.bottom - repainted_.top);
  }

  // Adds the region to every tile of the tile rectangle its outline covers.
  void AddRegionToTiles(Object& region, const ScreenRect& tiles, const RegionMaskPainter& painter);
  // Empties the lists of the tile rectangle.
  void ClearTiles(const ScreenRect& tiles);

  // A region was shown or hidden: the next visibility check compares the
  // scene with the painted regions. Every Rebuild clears the request.
  void RequestVisibilityCheck() { visibilityCheck_ = true; }
  bool VisibilityCheckPending() const { return visibilityCheck_; }
  void ClearVisibilityCheck() { visibilityCheck_ = false; }

 private:
  void AddRegionToTile(RegionMaskTile& tile, Object& region, bool transparent,
                       const BoundingBox& clip, const std::vector<Point2>& points,
                       const RegionMaskPainter& painter);

  RegionMaskLayout layout_;
  std::vector<RegionMaskTile> tiles_;
  std::vector<ControlRef> shown_;
  ScreenRect repainted_;
  bool visibilityCheck_ = false;
};

// Repaints the terrain's dirty regions from the current scene's objects: a
// set sized for another grid is first reset to the terrain's; then the
// tiles under the dirty regions are rebuilt and the terrain's dirty
// regions emptied.
void RepaintTerrainRegions(Terrain& terrain, RegionMaskSet& masks, const RegionMaskPainter& painter);
