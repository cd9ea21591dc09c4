// The terrain as draping sees it (TerrainGrid): cell size, boxes as cell
// rectangles and the ground height under a point. Terrain::Init registers
// it; the terrain's destructor takes it back.

#include <algorithm>
#include <cmath>

#include "core/scenequeries.h"
#include "geometry/drape.h"
#include "objects/terrain/terrain.h"

namespace {

class TerrainDrapeGrid final : public TerrainGrid {
 public:
  explicit TerrainDrapeGrid(const Terrain& terrain) : terrain_(terrain) {}

  Point2 CellSize() const override { return Point2(terrain_.CellSizeX(), terrain_.CellSizeZ()); }

  bool BoxToGridRect(const BoundingBox& box, int margin, GridRect& rect) const override {
    const int lastColumn = terrain_.CellsPerRow() - 1;
    const int lastRow = terrain_.CellsPerColumn() - 1;
    if (lastColumn < 0 || lastRow < 0) return false;
    const float x0 = std::floor(box.min.x / terrain_.CellSizeX()) - static_cast<float>(margin);
    const float x1 = std::floor(box.max.x / terrain_.CellSizeX()) + static_cast<float>(margin);
    const float z0 = std::floor(box.min.z / terrain_.CellSizeZ()) - static_cast<float>(margin);
    const float z1 = std::floor(box.max.z / terrain_.CellSizeZ()) + static_cast<float>(margin);
    // Compared as floats so that an empty box (its markers) or a far one
    // never overflows the conversion.
    if (!(x0 <= x1 && z0 <= z1 && x1 >= 0.0f && z1 >= 0.0f && x0 <= lastColumn && z0 <= lastRow)) {
      return false;
    }
    rect.left = static_cast<int32_t>(std::max(x0, 0.0f));
    rect.top = static_cast<int32_t>(std::max(z0, 0.0f));
    rect.right = static_cast<int32_t>(std::min(x1, static_cast<float>(lastColumn)));
    rect.bottom = static_cast<int32_t>(std::min(z1, static_cast<float>(lastRow)));
    return true;
  }

  // Every cell: always correct, if not the fewest pieces.
  int ChooseTileStep(const GridRect&) const override { return 1; }

  float InterpolatedHeight(const Point3& point, Point3* normal) const override {
    return terrain_.GetInterpolatedHeight(point, true, normal);
  }

  float SurfaceHeight(const Point3& point, int mode, Point3* normal) const override {
    if (mode == kSurfaceTerrain) return InterpolatedHeight(point, normal);
    return GetSurfaceHeight(point, nullptr, normal, nullptr, nullptr, mode);
  }

 private:
  const Terrain& terrain_;
};

}  // namespace

void Terrain::RegisterDrapeGrid() {
  if (!drapeGrid_) drapeGrid_ = std::make_unique<TerrainDrapeGrid>(*this);
  SetTerrainGrid(drapeGrid_.get());
}

void Terrain::UnregisterDrapeGrid() {
  if (drapeGrid_ && GetTerrainGrid() == drapeGrid_.get()) SetTerrainGrid(nullptr);
}
