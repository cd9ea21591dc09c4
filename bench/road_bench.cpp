// A street network of 10 roads, rebuilt as a road rebuilds after an edit:
// the road's own region outline, its ramps placed again, and every
// sidewalk along both sides made afresh with its curb (the runs laid out
// around the ramps, the pieces stretched and bent along the path, the joint
// lines and decals, the plan outline) and turned into meshes; the sidewalks
// the rebuild replaced are deleted as the next pass deletes them.
//
// Each road is 28 ft wide (the add tool's default) and about 80 ft long
// down its centre line, with two bends; it has a sidewalk with a rounded
// curb along both sides and a curb ramp on each, attached through the
// road's ramp manager as the add tool attaches them. The piece library is
// made here with the cross-sections of the generated one (a walk 60 wide
// with its ramp and driveway profiles, a rounded curb with a six-step
// nose), so that the figure does not depend on generated files.
//
// BM_RebuildRoadNetwork: one rebuild of all 10 roads; the target is 100 ms.
// BM_LayOutRoadSidewalks: the CPU geometry of the same sidewalks alone
// (BuildSidewalkGeometry), to tell the layout from the meshes and the
// controls around it.
//
// Counters: roads, sidewalks, ramp copies, triangles of the sidewalk models.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "benchfolder.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectiterator.h"
#include "geometry/polyline.h"
#include "objects/paving/curbramp.h"
#include "objects/paving/road.h"
#include "objects/paving/sidewalk.h"
#include "objects/paving/sidewalkmesh.h"
#include "objects/terrain/terrain.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/sidewalk_maker.h"
#include "render/mesh.h"
#include "render/model.h"

namespace {

constexpr double kTargetMs = 100.0;
constexpr int kRoads = 10;
constexpr float kPi = 3.14159265f;

// ---- The piece library: cross-sections along +x, height up y, width
// along z with the road side at z = 0; every point sharp.

struct ProfilePoint {
  float z;
  float y;
};
using Profile = std::vector<ProfilePoint>;

std::vector<Vertex> PieceVertices(const std::vector<std::pair<float, Profile>>& slices) {
  std::vector<Vertex> vertices;
  const Profile& first = slices.front().second;
  for (const auto& [x, profile] : slices) {
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
      const float dz = first[k + 1].z - first[k].z;
      const float dy = first[k + 1].y - first[k].y;
      const float length = std::max(std::sqrt(dz * dz + dy * dy), 1e-6f);
      for (const ProfilePoint& p : {profile[k], profile[k + 1]})
        vertices.push_back({x, p.y, p.z, 0, dz / length, -dy / length, x / 36.0f, p.z / 60.0f});
    }
  }
  return vertices;
}

Profile Lowered(const Profile& full) {
  Profile low = full;
  for (ProfilePoint& p : low)
    if (p.y > 0.5f) p.y = 0.5f + (p.y - 0.5f) * 0.02f;
  return low;
}

// The slices of a piece kind, as the generated library lays them out.
std::vector<Vertex> Piece(int kind, const Profile& full, const Profile& ramp,
                          const Profile& drive) {
  switch (kind) {
    case kSidewalkDriveLeft: return PieceVertices({{0.0f, full}, {36.0f, drive}});
    case kSidewalkDriveRamp: return PieceVertices({{0.0f, drive}, {120.0f, drive}});
    case kSidewalkDriveRight: return PieceVertices({{0.0f, drive}, {36.0f, full}});
    case kSidewalkWalkRamp:
      return PieceVertices({{0.0f, full}, {36.0f, ramp}, {84.0f, ramp}, {120.0f, full}});
    default: return PieceVertices({{0.0f, full}, {120.0f, full}});
  }
}

bool FillPieces() {
  SidewalkPieceLibrary& library = SharedSidewalkPieces();
  library.Clear();
  const Profile walk = {{0, 0}, {0, 6}, {24, 6}, {60, 6}, {60, 0}};
  const Profile walkRamp = {{0, 0}, {0, 0.5f}, {24, 0.5f + 5.5f * 24 / 60}, {60, 6}, {60, 0}};
  const Profile walkDrive = {{0, 0}, {0, 0.5f}, {24, 6}, {60, 6}, {60, 0}};
  // A rounded curb: a 2-inch face, a quarter round of radius 4, the top.
  Profile curb = {{0, 0}, {0, 2}};
  for (int i = 1; i <= 6; ++i) {
    const float angle = kPi - (kPi / 2) * static_cast<float>(i) / 6.0f;
    curb.push_back({4.0f + 4.0f * std::cos(angle), 2.0f + 4.0f * std::sin(angle)});
  }
  curb.push_back({12, 6});
  curb.push_back({12, 0});
  const Profile curbLow = Lowered(curb);
  for (int type = 0; type < kSidewalkCurbTypes; ++type)
    for (int kind = 0; kind < kSidewalkPieceKinds; ++kind) {
      if (!MakeSidewalkTiling(Piece(kind, walk, walkRamp, walkDrive),
                              library.EditRecord(type, kind, kSidewalkWalkBand)))
        return false;
      if (type > 0 && !MakeSidewalkTiling(Piece(kind, curb, curbLow, curbLow),
                                          library.EditRecord(type, kind, kSidewalkCurbBand)))
        return false;
    }
  library.SetLoaded(true);
  return true;
}

// ---- The network.

// Road i: a centre line of 4 points, about 80 ft long, turning by two
// bends of 30 to 75 degrees, 1200 apart from the next road.
std::vector<Point3> CentreLine(int i) {
  const float z0 = 600.0f + 1200.0f * static_cast<float>(i);
  const float first = 360.0f + 12.0f * static_cast<float>(i);
  const float bend1 = (30.0f + 5.0f * static_cast<float>(i)) * kPi / 180.0f;
  const float bend2 = -(20.0f + 3.0f * static_cast<float>(i)) * kPi / 180.0f;
  std::vector<Point3> points = {{600, 0, z0}, {600 + first, 0, z0}};
  float heading = bend1;
  for (float length : {300.0f, 300.0f}) {
    const Point3& last = points.back();
    points.emplace_back(last.x + length * std::cos(heading), 0.0f,
                        last.z + length * std::sin(heading));
    heading += bend2;
  }
  return points;
}

class RoadNetwork {
 public:
  RoadNetwork() : terrain_(1, 1) {
    previousTable_ = ControlTable::SetCurrent(&table_);
    registry_.Register(GetCreatorRoad());
    registry_.Register(GetCreatorSidewalk());
    registry_.Register(GetCreatorCurbRamp());
    previousMaker_ = SetMaker<SidewalkBodyMaker>(nullptr);
    RegisterBodyMaker<SidewalkBodyMaker>();
    ready_ = FillPieces();
    terrain_.SetLotSize(16000.0f, 16000.0f);
    objects_.push_back(&terrain_);
    previousObjects_ = SetSceneObjectArray(&objects_);
    if (ready_) Build();
  }
  ~RoadNetwork() {
    table_.DestroyAll();
    SharedSidewalkPieces().Clear();
    SetSceneObjectArray(previousObjects_);
    UnregisterBodyMaker<SidewalkBodyMaker>();
    SetMaker<SidewalkBodyMaker>(previousMaker_);
    ControlTable::SetCurrent(previousTable_);
  }
  RoadNetwork(const RoadNetwork&) = delete;
  RoadNetwork& operator=(const RoadNetwork&) = delete;

  bool IsReady() const { return ready_; }

  // Every road rebuilt, then the replaced sidewalks deleted.
  void Rebuild() {
    for (Road* road : roads_) {
      road->MarkDirty();
      road->Update();
    }
    table_.ProcessControlDeletions();
  }

  // The sidewalks' layouts alone, from what each would be asked to build.
  size_t LayOut() {
    size_t joints = 0;
    for (const SidewalkBuildInput& input : inputs_) {
      SidewalkGeometry geometry;
      BuildSidewalkGeometry(input, SharedSidewalkPieces(), geometry);
      joints += geometry.joints.size();
    }
    return joints;
  }

  void Count(benchmark::State& state) const {
    size_t sidewalks = 0, copies = 0, triangles = 0;
    for (const Road* road : roads_) {
      sidewalks += road->GetSidewalks().size();
      copies += road->GetRampClones().size();
      for (const Sidewalk* sidewalk : road->GetSidewalks()) {
        std::vector<Mesh*> meshes;
        if (Model* model = sidewalk->GetModel()) model->CollectMeshes(meshes);
        for (const Mesh* mesh : meshes) triangles += static_cast<size_t>(mesh->IndexCount() / 3);
      }
    }
    state.counters["roads"] = static_cast<double>(roads_.size());
    state.counters["sidewalks"] = static_cast<double>(sidewalks);
    state.counters["ramp_copies"] = static_cast<double>(copies);
    state.counters["triangles"] = static_cast<double>(triangles);
  }

 private:
  void Build() {
    const float width = Road::ClassPropList().GetFloat(Road::kPropRoadWidth, 0.0f);
    for (int i = 0; i < kRoads; ++i) {
      const std::vector<Point3> centre = CentreLine(i);
      std::vector<Point3> outline;
      std::vector<float> values;
      SimplifyPolylineWithValues(centre, std::vector<float>(centre.size(), 0.0f), outline, values,
                                 std::vector<float>(centre.size(), width));
      auto* road = static_cast<Road*>(table_.CreateControl(kClassRoad));
      road->InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine));
      objects_.push_back(road);
      roads_.push_back(road);
      // A ramp on each side, 40 % along the first leg, just off the road.
      const Point3 along = centre[0] + (centre[1] - centre[0]) * 0.4f;
      const std::vector<Object*> only{road};
      for (float side : {-1.0f, 1.0f}) {
        auto* ramp = static_cast<CurbRamp*>(table_.CreateControl(kClassCurbRamp));
        ramp->InitDefaults();
        ramp->AttachTo(along + Point3(0, 0, side * (width / 2 + 20.0f)), 0, 120.0f, &only);
        objects_.push_back(ramp);
      }
      road->Update();
    }
    table_.ProcessControlDeletions();
    for (const Road* road : roads_)
      for (const Sidewalk* sidewalk : road->GetSidewalks())
        inputs_.push_back(sidewalk->MakeBuildInput());
  }

  CreatorRegistry registry_;
  ControlTable table_{registry_};
  Terrain terrain_;
  std::vector<Object*> objects_;
  std::vector<Road*> roads_;
  std::vector<SidewalkBuildInput> inputs_;
  bool ready_ = false;
  ControlTable* previousTable_ = nullptr;
  SidewalkBodyMaker* previousMaker_ = nullptr;
  const std::vector<Object*>* previousObjects_ = nullptr;
};

void BM_RebuildRoadNetwork(benchmark::State& state) {
  BenchProgramFolder folder;
  if (!folder.IsReady()) {
    state.SkipWithError("no program folder");
    return;
  }
  RoadNetwork network;
  if (!network.IsReady()) {
    state.SkipWithError("the piece library could not be made");
    return;
  }
  for (auto _ : state) network.Rebuild();
  state.counters["target_ms"] = kTargetMs;
  network.Count(state);
}
BENCHMARK(BM_RebuildRoadNetwork)->Unit(benchmark::kMillisecond);

void BM_LayOutRoadSidewalks(benchmark::State& state) {
  BenchProgramFolder folder;
  if (!folder.IsReady()) {
    state.SkipWithError("no program folder");
    return;
  }
  RoadNetwork network;
  if (!network.IsReady()) {
    state.SkipWithError("the piece library could not be made");
    return;
  }
  size_t joints = 0;
  for (auto _ : state) joints = network.LayOut();
  state.counters["target_ms"] = kTargetMs;
  state.counters["joints"] = static_cast<double>(joints);
  network.Count(state);
}
BENCHMARK(BM_LayOutRoadSidewalks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
