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
#include "core/scenequeries.h"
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

  // A new design of boxes laid out on a 100 x 100 grid from the plan
  // corner, two layers.
  void BuildBoxes(const Point3& corner = Point3()) {
    scene->NewDocument();
    table->ProcessControlDeletions();
    scene->GetLayers().AddLayer(QStringLiteral("Boxes"));
    for (int i = 0; i < kBoxes; ++i) {
      auto* box = static_cast<BoxObj*>(table->CreateControl(kClassBoxObj));
      box->InitAt(corner + Point3(60.0f * (i % 100), 0, 60.0f * (i / 100)), 24 + i % 7,
                  36 + i % 11);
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

// Saves the boxes laid out from the corner at the path, unless a run before
// did.
void SaveOnce(const QString& path, const Point3& corner) {
  if (QFileInfo::exists(path)) return;
  World& world = TheWorld();
  world.BuildBoxes(corner);
  world.scene->Save(path, false, false, false, false, true);
}

// Scene::Open of the design at the path, again and again; the deletions of
// the design before are made outside the time.
void TimeOpen(benchmark::State& state, const QString& path) {
  World& world = TheWorld();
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
  const QString path = DesignPath();
  SaveOnce(path, Point3());
  TimeOpen(state, path);
}
BENCHMARK(BM_OpenDesign)->Unit(benchmark::kMillisecond)->Iterations(5);

// Heap bytes that a design of boxes holds, per box: measured once, between
// an empty design and the same scene after opening the saved boxes.
void BM_MemoryPerBox(benchmark::State& state) {
  World& world = TheWorld();
  const QString path = DesignPath();
  SaveOnce(path, Point3());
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

// ---- Designs across and outside the scene grid.
//
// The grid covers plan X and Z from 0 to 18,432 inches; objects beyond it
// are filed outside. The same 10,000 boxes placed across the grid's corner
// at the origin, wholly below it (negative X and Z) and wholly beyond its
// far corner open and pick as fast as inside it.

enum Layout { kInside, kAcross, kBelow, kBeyond };

// The plan corner of the 100 x 100 boxes (5,940 inches a side).
Point3 LayoutCorner(int layout) {
  switch (layout) {
    case kAcross: return Point3(-2970.0f, 0, -2970.0f);
    case kBelow: return Point3(-9000.0f, 0, -9000.0f);
    case kBeyond: return Point3(20000.0f, 0, 20000.0f);
    default: return Point3();
  }
}

// The design of the layout saved once; its path.
QString LayoutDesign(int layout) {
  const QString path = TheWorld().dir.path() + QStringLiteral("/boxes-layout%1.hzp").arg(layout);
  SaveOnce(path, LayoutCorner(layout));
  return path;
}

void LayoutArgs(benchmark::internal::Benchmark* b) {
  b->ArgName("layout");
  for (int layout : {kInside, kAcross, kBelow, kBeyond}) b->Arg(layout);
}

// Scene::Open of the 10,000 boxes: every box is filed in the grid and
// seated on the surface under it by a pick through the scene.
void BM_OpenDesignLayout(benchmark::State& state) {
  TimeOpen(state, LayoutDesign(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_OpenDesignLayout)->Apply(LayoutArgs)->Unit(benchmark::kMillisecond)->Iterations(1);

// Picks through the opened design, one a time over 1,024 rays: vertical
// surface probes at random plan points of the design (as each box's
// seating asks), and slanted picks from 600 inches up towards random
// points (as the mouse asks). Counter: hit_share.
void BM_PickDesignLayout(benchmark::State& state, bool vertical) {
  World& world = TheWorld();
  const int layout = static_cast<int>(state.range(0));
  const QString path = LayoutDesign(layout);
  // Opened once for all the runs of the benchmark.
  if (world.scene->GetDesignPath() != path) {
    if (!world.scene->Open(path)) {
      state.SkipWithError("the design was not opened");
      return;
    }
    world.table->ProcessControlDeletions();
  }
  const Point3 corner = LayoutCorner(layout);
  uint32_t seed = 12345;
  auto next = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
  };
  struct Ray {
    Point3 start, end;
  };
  std::vector<Ray> rays;
  for (int i = 0; i < 1024; ++i) {
    const Point3 target = corner + Point3(next(0, 5940), 0, next(0, 5940));
    if (vertical) {
      rays.push_back({Point3(target.x, 3600, target.z), Point3(target.x, -3600, target.z)});
    } else {
      const Point3 eye = target + Point3(next(-400, 400), 600, next(-400, 400));
      rays.push_back({eye, eye + (target - eye) * 3.0f});
    }
  }
  size_t at = 0;
  int hits = 0;
  for (auto _ : state) {
    const Ray& ray = rays[at];
    Point3 position;
    hits += PickScene(ray.start, ray.end, &position) ? 1 : 0;
    benchmark::DoNotOptimize(position);
    at = (at + 1) % rays.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_PickDesignLayout, vertical, true)
    ->Apply(LayoutArgs)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PickDesignLayout, slanted, false)
    ->Apply(LayoutArgs)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
