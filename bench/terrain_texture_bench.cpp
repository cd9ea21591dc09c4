// Re-texturing the ground after region edits on the default lot: a full
// repaint of every tile's region masks (coverage and textures) against the
// repaint after one region moves, which touches only the tiles under its
// old and new place. The counters print how many tiles each repaint
// remade out of the lot's tiles.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/object.h"
#include "objects/terrain/regionmask.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "render/terrainmasks.h"
// The fake regions the texturing tests paint.
#include "../tests/terrain/fakeregion.h"

namespace {


// The default lot with a 6 x 6 field of paths (squares of 150 units) and
// one large lawn under them.
class LotSetup {
 public:
  LotSetup() : terrain_(1, 1) {
    terrain_.SetLotSize(Terrain::GetDefaultSizing());
    const float lot = terrain_.LotSize().x;
    regions_.push_back(std::make_unique<SquareRegion>(2, lot * 0.1f, lot * 0.1f, lot * 0.9f, lot * 0.9f));
    for (int i = 0; i < 36; ++i) {
      const float x = 100.0f + (i % 6) * lot / 6.5f;
      const float z = 100.0f + (i / 6) * lot / 6.5f;
      regions_.push_back(std::make_unique<SquareRegion>(3 + i, x, z, x + 150.0f, z + 150.0f));
    }
    for (auto& region : regions_) objects_.push_back(region.get());
    masks_.Reset(GetRegionMaskLayout(terrain_));
  }

  int RepaintAll() {
    masks_.Rebuild(terrain_.GridBounds(), objects_, PaintRegionMaskOutline);
    return textures_.Refresh(masks_);
  }
  // Moves one path by `shift` and repaints what its old and new place cover.
  int MoveOnePath(float shift) {
    auto& path = static_cast<SquareRegion&>(*regions_[8]);
    BoundingBox box = path.GetBounds();
    path.Place(box.min.x + shift, box.min.z, box.max.x + shift, box.max.z);
    const BoundingBox moved = path.GetBounds();
    box.Extend(moved.min);
    box.Extend(moved.max);
    ScreenRect cells;
    BoxToGridRect(GetTerrainLayout(terrain_), box, &cells, 1);
    masks_.Rebuild(cells, objects_, PaintRegionMaskOutline);
    return textures_.Refresh(masks_);
  }
  int TileCount() const { return terrain_.TilesPerRow() * terrain_.TilesPerColumn(); }

 private:
  Terrain terrain_;
  std::vector<std::unique_ptr<Object>> regions_;
  std::vector<Object*> objects_;
  RegionMaskSet masks_;
  TerrainMaskTextures textures_;
};

void BM_RepaintEveryTile(benchmark::State& state) {
  LotSetup lot;
  int tiles = 0;
  for (auto _ : state) tiles = lot.RepaintAll();
  state.counters["tiles_repainted"] = tiles;
  state.counters["tiles_on_lot"] = lot.TileCount();
}
BENCHMARK(BM_RepaintEveryTile)->Unit(benchmark::kMillisecond);

void BM_RepaintAfterOneRegionEdit(benchmark::State& state) {
  LotSetup lot;
  lot.RepaintAll();
  int tiles = 0;
  float shift = 40.0f;
  for (auto _ : state) {
    tiles = lot.MoveOnePath(shift);
    shift = -shift;
  }
  state.counters["tiles_repainted"] = tiles;
  state.counters["tiles_on_lot"] = lot.TileCount();
}
BENCHMARK(BM_RepaintAfterOneRegionEdit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
