// A design of 10,000 boxes: saved to a file (Scene::Save) and opened again
// (Scene::Open, which clears the scene, reads every box and rebuilds its
// mesh). Reports the file size, and the heap bytes per box of a design
// held in memory (the boxes with their meshes and the scene's indexes).
// Aims: open under 1 s, save under 0.3 s, under 4 KB a box.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/boxobj.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "platform/stringtable.h"
#include "util/appservices.h"

namespace {

constexpr int kBoxes = 10000;

// Folders in a temporary directory, no log.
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

size_t HeapInUse() { return mallinfo2().uordblks; }

// A scene of every registered class with its system objects, kept for the
// whole run.
struct World {
  World() : services(dir.path()) {
    SetAppServices(&services);
    platform::AddStrings(QStringLiteral("7031\tUntitled\n"));
    std::vector<ControlCreator*> creators = SystemStandInCreators();
    creators.push_back(GetCreatorScene());
    RegisterAllCreators(registry, creators);
    table = std::make_unique<ControlTable>(registry);
    ControlTable::SetCurrent(table.get());
    scene = static_cast<Scene*>(table->CreateControl(kClassScene));
    scene->NewDocument();
  }

  // A new design of boxes laid out on a 100 x 100 grid, two layers.
  void BuildBoxes() {
    scene->NewDocument();
    table->ProcessControlDeletions();
    scene->GetLayers().AddLayer(QStringLiteral("Boxes"));
    for (int i = 0; i < kBoxes; ++i) {
      auto* box = static_cast<BoxObj*>(table->CreateControl(kClassBoxObj));
      box->InitAt(Point3(60.0f * (i % 100), 0, 60.0f * (i / 100)), 24 + i % 7, 36 + i % 11);
      box->SetLayer(i % 2);
      scene->AddObject(*box, false);
    }
    scene->FlushPendingObjects();
  }

  QTemporaryDir dir;
  BenchServices services;
  CreatorRegistry registry;
  std::unique_ptr<ControlTable> table;
  Scene* scene = nullptr;
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

QString DesignPath() { return TheWorld().dir.path() + QStringLiteral("/boxes.hzp"); }

void BM_SaveDesign(benchmark::State& state) {
  World& world = TheWorld();
  world.BuildBoxes();
  const QString path = DesignPath();
  for (auto _ : state) {
    if (!world.scene->Save(path, false, false, false, false, true)) {
      state.SkipWithError("the design was not saved");
      break;
    }
  }
  state.counters["boxes"] = kBoxes;
  state.counters["file_MB"] = static_cast<double>(QFileInfo(path).size()) / (1 << 20);
}
BENCHMARK(BM_SaveDesign)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenDesign(benchmark::State& state) {
  World& world = TheWorld();
  const QString path = DesignPath();
  if (!QFileInfo::exists(path)) {
    world.BuildBoxes();
    world.scene->Save(path, false, false, false, false, true);
  }
  for (auto _ : state) {
    if (!world.scene->Open(path)) {
      state.SkipWithError("the design was not opened");
      break;
    }
    state.PauseTiming();
    world.table->ProcessControlDeletions();
    state.ResumeTiming();
  }
  state.counters["objects"] = world.scene->GetObjectList().Count();
}
BENCHMARK(BM_OpenDesign)->Unit(benchmark::kMillisecond)->Iterations(5);

// Heap bytes that a design of boxes holds, per box: measured once, between
// an empty design and the same scene after opening the saved boxes.
void BM_MemoryPerBox(benchmark::State& state) {
  World& world = TheWorld();
  const QString path = DesignPath();
  if (!QFileInfo::exists(path)) {
    world.BuildBoxes();
    world.scene->Save(path, false, false, false, false, true);
  }
  double perBox = 0;
  for (auto _ : state) {
    world.scene->NewDocument();
    world.table->ProcessControlDeletions();
    malloc_trim(0);
    const size_t before = HeapInUse();
    world.scene->Open(path);
    world.table->ProcessControlDeletions();
    const size_t after = HeapInUse();
    perBox = after > before ? static_cast<double>(after - before) / kBoxes : 0;
  }
  state.counters["bytes_per_box"] = perBox;
}
BENCHMARK(BM_MemoryPerBox)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
