// Placing a plant fill of 500 plants: a bed of about 121 x 83 feet (its
// grid holds 513 points, thinned at random to the 500 asked for) with three
// kinds of shrub, re-placed from its seed as after every edit (the old
// plants dropped, the grid laid out, every plant copied from its kind,
// mirrored, turned and put on the ground), with and without the plants
// announced to the plan symbols and legends. Also a 500-plant row.
//
// The plants' models come from a small stand-in maker (boxes of fixed
// size), so the figures are those of the placement itself, not of model
// loading. The mark to stay under is 100 ms a placement (a refill runs
// under the wait cursor).
//
// Counters: plants placed, grid spacing in inches.

#include <benchmark/benchmark.h>

#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>

#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "objects/general/accessory.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantfill.h"
#include "objects/plants/plantrow.h"
#include "platform/stringtable.h"
#include "util/appservices.h"

namespace {

constexpr double kTargetMs = 100.0;
constexpr int kPlants = 500;
constexpr float kBedWidth = 1450.0f;
constexpr float kBedDepth = 1000.0f;

class BenchServices : public AppServices {
 public:
  explicit BenchServices(const QString& root) : root_(root + u'/') {}
  QString ProgramFolder() const override { return root_ + QStringLiteral("program/"); }
  QString GetFolderPath(int kind) const override {
    return root_ + QStringLiteral("documents/%1/").arg(kind);
  }
  void Log(const QString&) override {}
  void FatalError(const QString&) override {}

 private:
  QString root_;
};

// Models as boxes: a shrub 24 wide and 36 high, whatever the file.
class BoxModels : public AccessoryModelMaker {
 public:
  struct Box {
    QString file;
    Matrix4 root;
  };
  static Box& Of(Model& model) { return *reinterpret_cast<Box*>(&model); }

  Model* TakeModel(const QString& path, bool) override {
    boxes_.push_back(std::make_unique<Box>(Box{path, Matrix4()}));
    return reinterpret_cast<Model*>(boxes_.back().get());
  }
  Model* TakeNamedModel(const QString& name) override { return TakeModel(name, false); }
  void ReleaseModel(Model*) override {}
  QString GetFileName(Model& model) override { return Of(model).file; }
  void PrepareModel(Model& model) override { Of(model).root = Matrix4(); }
  void PlaceModel(Model& model, const Matrix4& root, bool) override { Of(model).root = root; }
  Matrix4 GetRootMatrix(Model& model) override { return Of(model).root; }
  BoundingBox GetBounds(Model& model, bool) override {
    BoundingBox box(Point3(-12.0f, 0.0f, -12.0f), Point3(12.0f, 36.0f, 12.0f));
    box.Transform(Of(model).root);
    return box;
  }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  void Draw(Model&, RenderContext&) override {}
  void DrawScaledXZ(Model&, RenderContext&, float) override {}
  bool UsesDistanceDetail(RenderContext&) override { return false; }
  Point3 GetCameraPosition(RenderContext&) override { return Point3(); }
  void Pick(Model&, PickContext&, Object&, bool) override {}
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}
  void CollectResource(Model&, std::vector<Resource*>&) override {}
  bool IsSourceOf(Model&, Model&) override { return false; }
  std::unique_ptr<AccessoryMaterials> CreateMaterials() override { return nullptr; }

 private:
  std::vector<std::unique_ptr<Box>> boxes_;
};

struct World {
  World() : services(dir.path()) {
    previousServices = SetAppServices(&services);
    previousModels = SetAccessoryModelMaker(&models);
    platform::AddStrings(QStringLiteral("7031\tUntitled\n"));
    std::vector<ControlCreator*> creators = SystemStandInCreators();
    creators.push_back(GetCreatorScene());
    creators.push_back(GetCreatorCadSymbol());
    creators.push_back(GetCreatorPlant());
    creators.push_back(GetCreatorPlantFill());
    creators.push_back(GetCreatorPlantRow());
    RegisterAllCreators(registry, creators);
    table = std::make_unique<ControlTable>(registry);
    previousTable = ControlTable::SetCurrent(table.get());
    scene = static_cast<Scene*>(table->CreateControl(kClassScene));
    scene->NewDocument();
  }
  ~World() {
    table->DestroyAll();
    ControlTable::SetCurrent(previousTable);
    SetAccessoryModelMaker(previousModels);
    SetAppServices(previousServices);
  }

  PlantFill* MakeFill() {
    auto* fill = static_cast<PlantFill*>(table->CreateControl(kClassPlantFill));
    fill->BeginUpdate(0);
    const std::vector<Point3> bed{Point3(0, 0, 0), Point3(kBedWidth, 0, 0),
                                  Point3(kBedWidth, 0, kBedDepth), Point3(0, 0, kBedDepth)};
    fill->InitFromPoints(bed, std::vector<int32_t>(bed.size(), 0));
    fill->SetProp(PlantFill::kPropMaxPlants, QString::number(kPlants));
    for (int kind : {1, 2}) {
      fill->SetProp(PlantFill::kPropCurrentPlant, QString::number(kind));
      fill->SetProp(PlantFill::kPropEnabled, QStringLiteral("1"));
    }
    fill->EndUpdate();
    return fill;
  }

  QTemporaryDir dir;
  BenchServices services;
  AppServices* previousServices = nullptr;
  BoxModels models;
  AccessoryModelMaker* previousModels = nullptr;
  CreatorRegistry registry;
  std::unique_ptr<ControlTable> table;
  ControlTable* previousTable = nullptr;
  Scene* scene = nullptr;
};

void BM_RefillFill(benchmark::State& state) {
  World world;
  PlantFill* fill = world.MakeFill();
  const bool inScene = state.range(0) != 0;
  if (inScene) world.scene->AddObject(*fill, true);
  for (auto _ : state) {
    fill->Refill();
    // The plants dropped by the refill go at the start of the next frame.
    state.PauseTiming();
    world.table->ProcessControlDeletions();
    state.ResumeTiming();
  }
  state.counters["plants"] = static_cast<double>(fill->GetPlants().size());
  state.counters["spacing_in"] = fill->GetSpacing();
  state.counters["target_ms"] = kTargetMs;
}
BENCHMARK(BM_RefillFill)->Arg(0)->Arg(1)->ArgName("in_scene")->Unit(benchmark::kMillisecond);

void BM_ReplantRow(benchmark::State& state) {
  World world;
  auto* row = static_cast<PlantRow*>(world.table->CreateControl(kClassPlantRow));
  const std::vector<Point3> line{Point3(0, 0, 0), Point3(kBedWidth, 0, 0),
                                 Point3(kBedWidth, 0, kBedDepth)};
  row->InitFromPoints(line, std::vector<int32_t>(line.size(), 0), false);
  row->SetProp(PlantRow::kPropNumPlants, QString::number(kPlants));
  world.scene->AddObject(*row, true);
  for (auto _ : state) {
    row->Replant();
    state.PauseTiming();
    world.table->ProcessControlDeletions();
    state.ResumeTiming();
  }
  state.counters["plants"] = static_cast<double>(row->GetPlants().size());
  state.counters["target_ms"] = kTargetMs;
}
BENCHMARK(BM_ReplantRow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
