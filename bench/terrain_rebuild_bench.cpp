// The terrain's full rebuild: every vertex dirty, a lot covered by
// overlapping sculpting objects (fake ones that raise a dome each), so the
// whole chain is re-applied; then the tile measures and the normals, and
// optionally the tiles' vertex lists. The size series prints how the
// rebuild grows with the grid (the Big-O line over the vertex count).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/objectiterator.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainmodifier.h"
#include "objects/terrain/terrainrebuild.h"
#include "objects/terrain/terraintiles.h"

namespace {

// Raises a dome over its bounds (up to `rise` inches at the centre).
class DomeModifier : public Object, public TerrainModifier {
 public:
  DomeModifier(const BoundingBox& bounds, float rise) : Object(1, 1), bounds_(bounds), rise_(rise) {}

  BoundingBox GetBounds() const override { return bounds_; }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
  int IsTerrainModifier() const override { return 1; }

  void ApplyHeights(TerrainHeights& field, const std::vector<Object*>&) override {
    ScreenRect cells;
    if (!BoxToGridRect(field.layout, bounds_, &cells, 1)) return;
    const Point3 centre = bounds_.Center();
    const float rx = std::max(1.0f, (bounds_.max.x - bounds_.min.x) * 0.5f);
    const float rz = std::max(1.0f, (bounds_.max.z - bounds_.min.z) * 0.5f);
    for (int row = cells.top; row < cells.bottom; ++row) {
      const float dz = (row * field.layout.cellZ - centre.z) / rz;
      for (int column = cells.left; column < cells.right; ++column) {
        const float dx = (column * field.layout.cellX - centre.x) / rx;
        const float d = 1.0f - (dx * dx + dz * dz);
        if (d > 0.0f) field.HeightAt(column, row) += static_cast<int16_t>(d * rise_ * 16.0f);
      }
    }
  }

 private:
  BoundingBox bounds_;
  float rise_;
};

// A terrain of the lot with a 6 x 6 field of overlapping domes over it, in
// the current scene list.
class RebuildSetup {
 public:
  RebuildSetup(float lotX, float lotZ) : terrain_(1, 1) {
    TerrainSizing sizing = Terrain::GetDefaultSizing();
    sizing.lotX = lotX;
    sizing.lotZ = lotZ;
    terrain_.SetLotSize(sizing);
    objects_.push_back(&terrain_);
    const float stepX = lotX / 6.0f;
    const float stepZ = lotZ / 6.0f;
    for (int j = 0; j < 6; ++j) {
      for (int i = 0; i < 6; ++i) {
        const BoundingBox box(Point3(i * stepX, 0.0f, j * stepZ),
                              Point3((i + 1.5f) * stepX, 40.0f, (j + 1.5f) * stepZ));
        domes_.push_back(std::make_unique<DomeModifier>(box, 10.0f + i + j));
        objects_.push_back(domes_.back().get());
      }
    }
    previous_ = SetSceneObjectArray(&objects_);
  }
  ~RebuildSetup() { SetSceneObjectArray(previous_); }

  Terrain& terrain() { return terrain_; }

  // Marks the whole grid dirty and rebuilds it.
  bool RebuildAll() {
    terrain_.InvalidateHeights(terrain_.GridBounds());
    return RebuildTerrain(terrain_).ok;
  }

 private:
  Terrain terrain_;
  std::vector<std::unique_ptr<DomeModifier>> domes_;
  std::vector<Object*> objects_;
  const std::vector<Object*>* previous_ = nullptr;
};

void SetVertexCounters(benchmark::State& state, Terrain& terrain) {
  state.counters["vertices"] = terrain.VertexCount();
  state.SetComplexityN(terrain.VertexCount());
}

// The default lot: heights, tile measures and normals.
void BM_RebuildDefaultLot(benchmark::State& state) {
  const TerrainSizing sizing = Terrain::GetDefaultSizing();
  RebuildSetup setup(sizing.lotX, sizing.lotZ);
  for (auto _ : state) {
    if (!setup.RebuildAll()) state.SkipWithError("rebuild failed");
  }
  SetVertexCounters(state, setup.terrain());
}
BENCHMARK(BM_RebuildDefaultLot)->Unit(benchmark::kMillisecond);

// The default lot with the tiles' vertex lists built as well.
void BM_RebuildDefaultLotWithVertexLists(benchmark::State& state) {
  const TerrainSizing sizing = Terrain::GetDefaultSizing();
  RebuildSetup setup(sizing.lotX, sizing.lotZ);
  for (auto _ : state) {
    if (!setup.RebuildAll()) state.SkipWithError("rebuild failed");
    benchmark::DoNotOptimize(BuildTerrainTileVertices(setup.terrain()));
  }
  SetVertexCounters(state, setup.terrain());
}
BENCHMARK(BM_RebuildDefaultLotWithVertexLists)->Unit(benchmark::kMillisecond);

// Grids of 64 to 512 cells a side (6-inch cells), vertex lists included:
// the last is the 512 x 512 grid; the Big-O line shows the growth.
void BM_RebuildBySize(benchmark::State& state) {
  const float lot = static_cast<float>(state.range(0)) * kTerrainDefaultCellSize;
  RebuildSetup setup(lot, lot);
  for (auto _ : state) {
    if (!setup.RebuildAll()) state.SkipWithError("rebuild failed");
    benchmark::DoNotOptimize(BuildTerrainTileVertices(setup.terrain()));
  }
  state.counters["cells"] = static_cast<double>(setup.terrain().CellsPerRow());
  SetVertexCounters(state, setup.terrain());
}
BENCHMARK(BM_RebuildBySize)
    ->RangeMultiplier(2)
    ->Range(64, 512)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
