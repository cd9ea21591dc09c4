// A ground area of 200 outline points on the default lot: painting it onto
// the terrain tiles (coverage masks and their textures for every tile it
// touches), cutting the ground under it (the height mask built and added to
// the terrain's heights), and laying its border band all round (swept,
// draped on the terrain and cut into its tiles).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "benchfolder.h"
#include "core/objectiterator.h"
#include "objects/terrain/region.h"
#include "objects/terrain/regionmask.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/regionborder_maker.h"
#include "render/terrainmasks.h"

namespace {

constexpr int kOutlinePoints = 200;

// A wavy ring round the middle of the lot, half the lot across.
std::vector<Point3> WavyRing(float lot) {
  std::vector<Point3> points;
  const float centre = lot * 0.5f;
  for (int i = 0; i < kOutlinePoints; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / kOutlinePoints;
    const float radius = lot * (0.25f + 0.03f * std::sin(7.0f * angle));
    points.emplace_back(centre + radius * std::cos(angle), 0.0f, centre + radius * std::sin(angle));
  }
  return points;
}

class LotWithRegion {
 public:
  explicit LotWithRegion(float height) : terrain_(1, 1), region_(2, 2) {
    terrain_.SetLotSize(Terrain::GetDefaultSizing());
    objects_ = {&terrain_, &region_};
    previous_ = SetSceneObjectArray(&objects_);
    region_.InitFromPoints(WavyRing(terrain_.LotSize().x), std::vector<int32_t>(kOutlinePoints, 0));
    region_.SetProp(Region::kPropHeight, QString::number(height));
    masks_.Reset(GetRegionMaskLayout(terrain_));
  }
  ~LotWithRegion() { SetSceneObjectArray(previous_); }

  // The border on, 12 inches wide, along every side.
  void AddBorder() {
    region_.SetProp(Region::kPropBorderWidth, QStringLiteral("12"));
    region_.SetProp(Region::kPropAddBorder, QStringLiteral("1"));
  }
  // Builds the band afresh; the pieces it was cut into.
  size_t BuildBorder() {
    region_.BuildMesh();
    return region_.GetTileBorderPieces().PieceCount();
  }
  Terrain& GetTerrain() { return terrain_; }

  int Paint() {
    ScreenRect cells;
    BoxToGridRect(GetTerrainLayout(terrain_), region_.GetBounds(), &cells, 1);
    masks_.Rebuild(cells, objects_, PaintRegionMaskOutline);
    return textures_.Refresh(masks_);
  }
  void Cut() {
    region_.BuildHeightMask(GetTerrainLayout(terrain_), 8);
    TerrainHeights field = GetTerrainHeights(terrain_);
    region_.ApplyHeights(field, {});
  }

 private:
  Terrain terrain_;
  Region region_;
  std::vector<Object*> objects_;
  const std::vector<Object*>* previous_ = nullptr;
  RegionMaskSet masks_;
  TerrainMaskTextures textures_;
};

void BM_PaintGroundArea(benchmark::State& state) {
  LotWithRegion lot(0.0f);
  int tiles = 0;
  for (auto _ : state) tiles = lot.Paint();
  state.counters["tiles_repainted"] = tiles;
}
BENCHMARK(BM_PaintGroundArea)->Unit(benchmark::kMillisecond);

void BM_CutGroundUnderArea(benchmark::State& state) {
  LotWithRegion lot(-24.0f);
  for (auto _ : state) lot.Cut();
}
BENCHMARK(BM_CutGroundUnderArea)->Unit(benchmark::kMillisecond);

void BM_BuildBorderBand(benchmark::State& state) {
  BenchProgramFolder folder;
  if (!folder.IsReady()) {
    state.SkipWithError("no program folder");
    return;
  }
  LotWithRegion lot(0.0f);
  lot.GetTerrain().RegisterDrapeGrid();
  RegisterBodyMaker<RegionBorderMaker>();
  lot.AddBorder();
  size_t pieces = 0;
  for (auto _ : state) pieces = lot.BuildBorder();
  state.counters["pieces"] = static_cast<double>(pieces);
  UnregisterBodyMaker<RegionBorderMaker>();
  lot.GetTerrain().UnregisterDrapeGrid();
}
BENCHMARK(BM_BuildBorderBand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
