// A free-form pool of 24 corners, rebuilt as after an edit: its levels and
// edge kinds, the shell, coping, tile band and floor built by the pool
// shell builder into the model, the opening meshes and the water surface.
//
// The pool is about 30 x 18 ft, its outline a wavy oval of 24 spline
// points, its floor falling from 36 to 96 deep along its length, with
// coping on 20 edges and an infinity edge of each kind on the others. It
// stands on a flat lot inside pool decking (which gives it its level),
// with a spa set into one end (the spa is one of the later pools of a
// measuring rebuild), a seat along one side and stairs at the other end
// (they open into the shell of a measuring rebuild).
//
// BM_RebuildPool: one normal rebuild (no later pools, water at 16 x 16);
// the target is 50 ms.
// BM_RebuildPoolMeasured: the rebuild of the materials list (the spa as a
// later pool, the floor solid, the measuring of area, perimeter and
// volume).
//
// Counters: outline points after flattening, triangles of the model, the
// pool's top level (the decking's top).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "benchfolder.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectiterator.h"
#include "geometry/curve.h"
#include "objects/terrain/terrain.h"
#include "objects/water/pool.h"
#include "objects/water/poolbody.h"
#include "objects/water/pooldecking.h"
#include "objects/water/poollist.h"
#include "objects/water/poolseat.h"
#include "objects/water/poolstairs.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/pool_maker.h"
#include "render/bodies/poolseat_maker.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"

namespace {

constexpr double kTargetMs = 50.0;
constexpr int kCorners = 24;
constexpr float kPi = 3.14159265f;

std::vector<Point3> WavyOval(float cx, float cz, float rx, float rz, int count) {
  std::vector<Point3> points;
  for (int i = 0; i < count; ++i) {
    const float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(count);
    const float wave = 1.0f + 0.08f * std::sin(3.0f * angle);
    points.emplace_back(cx + rx * wave * std::cos(angle), 0.0f, cz + rz * wave * std::sin(angle));
  }
  return points;
}

class PoolScene {
 public:
  PoolScene() : terrain_(1, 1) {
    previousDevice_ = SetDevice(&device_);
    previousTable_ = ControlTable::SetCurrent(&table_);
    registry_.Register(GetCreatorPool());
    registry_.Register(GetCreatorPoolDecking());
    registry_.Register(GetCreatorPoolSeat());
    registry_.Register(GetCreatorPoolStairs());
    previousMaker_ = SetMaker<PoolBodyMaker>(nullptr);
    RegisterBodyMaker<PoolBodyMaker>();
    RegisterBodyMaker<PoolDeckingBodyMaker>();
    RegisterBodyMaker<PoolSeatBodyMaker>();
    terrain_.SetLotSize(2400.0f, 2400.0f);
    objects_.push_back(&terrain_);
    previousObjects_ = SetSceneObjectArray(&objects_);

    auto* decking = static_cast<PoolDecking*>(table_.CreateControl(kClassPoolDecking));
    objects_.push_back(decking);
    const std::vector<Point3> deck = {Point3(900, 0, 960), Point3(1500, 0, 960),
                                      Point3(1500, 0, 1440), Point3(900, 0, 1440)};
    decking->InitFromPoints(deck, std::vector<int32_t>(deck.size(), kPointLine));

    pool_ = static_cast<Pool*>(table_.CreateControl(kClassPool));
    objects_.push_back(pool_);
    pool_->SetPoolTerrain(&terrain_);
    const std::vector<Point3> outline = WavyOval(1200.0f, 1200.0f, 180.0f, 108.0f, kCorners);
    pool_->InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointSpline));
    auto& points = pool_->GetOutline().curves[0]->points;
    for (int i = 0; i < 4; ++i)
      points[static_cast<size_t>(i * 6)].params[Pool::kParamEdgeKind] =
          static_cast<float>(1 + (i % 4));
    auto& depth = pool_->GetDepthProfile().curves[0]->points;
    depth.front().params[Pool::kParamDepth] = 36.0f;
    depth.back().params[Pool::kParamDepth] = 96.0f;

    spa_ = static_cast<Pool*>(table_.CreateControl(kClassPool));
    objects_.push_back(spa_);
    spa_->SetPoolTerrain(&terrain_);
    const std::vector<Point3> spa = WavyOval(1060.0f, 1200.0f, 36.0f, 36.0f, 12);
    spa_->InitFromPoints(spa, std::vector<int32_t>(spa.size(), kPointSpline));
    GetScenePools(true);
    pool_->Rebuild();

    // A bench along the near side and steps at the far end.
    const std::vector<Point3> seat = {Point3(1160, 0, 1110), Point3(1280, 0, 1110),
                                      Point3(1280, 0, 1130), Point3(1160, 0, 1130)};
    const std::vector<Point3> stairs = {Point3(1330, 0, 1170), Point3(1370, 0, 1170),
                                        Point3(1370, 0, 1230), Point3(1330, 0, 1230)};
    for (auto [classId, outline] : {std::pair{kClassPoolSeat, &seat},
                                    std::pair{kClassPoolStairs, &stairs}}) {
      auto* object = static_cast<PoolSeatBase*>(table_.CreateControl(classId));
      objects_.push_back(object);
      object->InitFromPoints(*outline, std::vector<int32_t>(outline->size(), kPointLine));
    }
  }
  ~PoolScene() {
    table_.DestroyAll();
    ClearScenePools();
    SetSceneObjectArray(previousObjects_);
    UnregisterBodyMaker<PoolSeatBodyMaker>();
    UnregisterBodyMaker<PoolDeckingBodyMaker>();
    UnregisterBodyMaker<PoolBodyMaker>();
    SetMaker<PoolBodyMaker>(previousMaker_);
    ControlTable::SetCurrent(previousTable_);
    SetDevice(previousDevice_);
  }
  PoolScene(const PoolScene&) = delete;
  PoolScene& operator=(const PoolScene&) = delete;

  void Rebuild() { pool_->Rebuild(); }
  void RebuildMeasured() {
    const std::vector<Pool*> later = LaterPoolsOf(*pool_);
    pool_->Rebuild(&later, true, true);
  }

  void Count(benchmark::State& state) const {
    std::vector<Mesh*> meshes;
    if (Model* model = pool_->GetModel()) model->CollectMeshes(meshes);
    size_t triangles = 0;
    for (const Mesh* mesh : meshes) triangles += static_cast<size_t>(mesh->IndexCount() / 3);
    state.counters["outline_points"] =
        static_cast<double>(pool_->GetOutline().outline.points.size());
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["top_level"] = pool_->TopLevel();
    state.counters["target_ms"] = kTargetMs;
  }

 private:
  NullDevice device_;
  Device* previousDevice_ = nullptr;
  CreatorRegistry registry_;
  ControlTable table_{registry_};
  ControlTable* previousTable_ = nullptr;
  PoolBodyMaker* previousMaker_ = nullptr;
  Terrain terrain_;
  std::vector<Object*> objects_;
  const std::vector<Object*>* previousObjects_ = nullptr;
  Pool* pool_ = nullptr;
  Pool* spa_ = nullptr;
};

void BM_RebuildPool(benchmark::State& state) {
  BenchProgramFolder folder;
  if (!folder.IsReady()) {
    state.SkipWithError("no program folder");
    return;
  }
  PoolScene scene;
  for (auto _ : state) scene.Rebuild();
  scene.Count(state);
}
BENCHMARK(BM_RebuildPool)->Unit(benchmark::kMillisecond);

void BM_RebuildPoolMeasured(benchmark::State& state) {
  BenchProgramFolder folder;
  if (!folder.IsReady()) {
    state.SkipWithError("no program folder");
    return;
  }
  PoolScene scene;
  for (auto _ : state) scene.RebuildMeasured();
  scene.Count(state);
}
BENCHMARK(BM_RebuildPoolMeasured)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
