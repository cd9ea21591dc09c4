// A height map applied to the default terrain: its picture read and burnt
// into deltas over the rectangle, smoothed, and the terrain's heights
// rebuilt over it. The map covers about 5,000 terrain vertices (71 x 71 at
// the default cell size); the series shows how the work grows with the
// rectangle. The picture comes from memory, as the texture cache would hand
// it over.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/objectiterator.h"
#include "objects/terrain/heightmap.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"

namespace {

constexpr int kPictureSide = 256;

HeightMapPixels& Picture() {
  static HeightMapPixels pixels = [] {
    HeightMapPixels p;
    p.width = p.height = kPictureSide;
    p.argb.resize(kPictureSide * kPictureSide);
    for (int y = 0; y < kPictureSide; ++y) {
      for (int x = 0; x < kPictureSide; ++x) {
        const double u = (x + 0.5) / kPictureSide - 0.5, v = (y + 0.5) / kPictureSide - 0.5;
        const int grey = static_cast<int>(255.0 * std::max(0.0, 1.0 - 4.0 * (u * u + v * v)));
        p.argb[y * kPictureSide + x] = 0xFF000000u | (grey * 0x010101u);
      }
    }
    return p;
  }();
  return pixels;
}

bool ReadPicture(const QString&, HeightMapPixels& out) {
  out = Picture();
  return true;
}

// The default terrain with one height map of `cells` x `cells` cells in the
// middle of the lot.
class MapSetup {
 public:
  explicit MapSetup(int cells) : terrain_(1, 1), map_(2, 2) {
    previousReader_ = SetHeightMapPictureReader(&ReadPicture);
    terrain_.SetLotSize(Terrain::GetDefaultSizing());
    objects_ = {&terrain_, &map_};
    previous_ = SetSceneObjectArray(&objects_);
    const float side = cells * terrain_.CellSizeX();
    const Point3 centre(terrain_.LotSize().x * 0.5f, 0.0f, terrain_.LotSize().z * 0.5f);
    map_.InitFromCorners(centre - Point3(side, 0, side) * 0.5f, centre + Point3(side, 0, side) * 0.5f);
  }
  ~MapSetup() {
    SetSceneObjectArray(previous_);
    SetHeightMapPictureReader(previousReader_);
  }

  // The map's deltas made anew and the terrain rebuilt under it.
  bool Apply() {
    map_.SetProp(HeightMap::kPropHeight, map_.GetTopologyHeight() == 48.0f ? QStringLiteral("49")
                                                                           : QStringLiteral("48"));
    return RebuildTerrain(terrain_).ok;
  }
  int Vertices() const {
    ScreenRect rect;
    BoxToGridRect(GetTerrainLayout(terrain_), map_.GetBounds(), &rect, 1);
    return rect.Width() * rect.Height();
  }

 private:
  Terrain terrain_;
  HeightMap map_;
  std::vector<Object*> objects_;
  const std::vector<Object*>* previous_ = nullptr;
  HeightMapPictureReader previousReader_ = nullptr;
};

void BM_ApplyHeightMap5000(benchmark::State& state) {
  MapSetup setup(69);
  for (auto _ : state) {
    if (!setup.Apply()) state.SkipWithError("rebuild failed");
  }
  state.counters["vertices"] = setup.Vertices();
}
BENCHMARK(BM_ApplyHeightMap5000)->Unit(benchmark::kMillisecond);

void BM_ApplyHeightMapBySize(benchmark::State& state) {
  MapSetup setup(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!setup.Apply()) state.SkipWithError("rebuild failed");
  }
  state.counters["vertices"] = setup.Vertices();
  state.SetComplexityN(setup.Vertices());
}
BENCHMARK(BM_ApplyHeightMapBySize)
    ->Arg(32)
    ->Arg(69)
    ->Arg(128)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
