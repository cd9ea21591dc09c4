// Designs saved to a file (SceneDocument::Save) and opened again (SceneDocument::Open,
// which clears the scene, reads every object and rebuilds it).
//
// A design of 10,000 boxes: reports the file size, and the heap bytes per
// box of a design held in memory (the boxes with their meshes and the
// scene's indexes). Aims: open under 1 s, save under 0.3 s, under 4 KB a
// box.
//
// Mixed designs, as users draw them: yards of 60 x 60 feet on the real
// ground, each with a house, two decks against it, a pool or a pond,
// patios, paths, fences along the yard's sides, plants in beds and on the
// decks and patios, and boxes (planters); 100 objects a yard, at 1,000,
// 10,000 and 50,000 objects. Also the plain mix of 40% plants, 20% paths,
// 20% fences and 20% boxes. The summary at the end gives, for each design,
// the median open and save times, the file's MB/s, the resident memory
// after the open and the growth exponent of the open and the save between
// sizes. Aims: open under 1 s at 10,000 and under 5 s at 50,000, growth
// at most n^1.2.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/boxobj.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "core/scenequeries.h"
#include "core/resourceinfo.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "objects/builders/waterbed.h"
#include "objects/buildings/building.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/fence.h"
#include "objects/paving/gardenpath.h"
#include "objects/paving/patio.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantdefaults.h"
#include "objects/plants/renderplantsymbols.h"
#include "objects/terrain/renderterrain2.h"
#include "objects/terrain/terrain.h"
#include "objects/water/naturalwater.h"
#include "objects/water/pond.h"
#include "objects/water/pool.h"
#include "platform/stringtable.h"
#include "programworld.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/scenerenderers.h"
#include "util/appservices.h"

namespace {

constexpr int kBoxes = 10000;

size_t HeapInUse() { return mallinfo2().uordblks; }

// A scene of every registered class with its system objects and the kinds
// of the mixed designs, over the program folder with the generated
// libraries, kept for the whole run.
struct World {
  World() : services(benchworld::ProgramFolderPath()) {
    SetAppServices(&services);
    RegisterSceneRenderers();
    info.LoadAll();
    SetPlantResourceInfo(&info);
    platform::AddStrings(QStringLiteral("7031\tUntitled\n"));
    const std::vector<ControlCreator*> creators = {
        GetCreatorScene(),    GetCreatorSizedTerrain(), GetCreatorRenderTerrain2(),
        GetCreatorBuilding(), GetCreatorDeck(),         GetCreatorFence(),
        GetCreatorPath(),     GetCreatorPatio(),        GetCreatorPool(),
        GetCreatorPond(),     GetCreatorPlant(),        GetCreatorRenderPlantSymbols()};
    RegisterAllCreators(registry, creators);
    table = std::make_unique<ControlTable>(registry);
    ControlTable::SetCurrent(table.get());
    scene = static_cast<Scene*>(table->CreateControl(kClassScene));
    scene->Document().NewDocument();
  }

  // A new design of boxes laid out on a 100 x 100 grid from the plan
  // corner, two layers.
  void BuildBoxes(const Point3& corner = Point3()) {
    scene->Document().NewDocument();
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
  benchworld::ProgramServices services;
  benchworld::LibraryModels models;
  benchworld::SymbolEnvironment environment;
  ResourceInfo info;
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
  world.scene->Document().Save(path, false, false, false, false, true);
}

// SceneDocument::Open of the design at the path, again and again; the deletions of
// the design before are made outside the time.
void TimeOpen(benchmark::State& state, const QString& path) {
  World& world = TheWorld();
  for (auto _ : state) {
    if (!world.scene->Document().Open(path)) {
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
    if (!world.scene->Document().Save(path, false, false, false, false, true)) {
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
    world.scene->Document().NewDocument();
    world.table->ProcessControlDeletions();
    malloc_trim(0);
    const size_t before = HeapInUse();
    world.scene->Document().Open(path);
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

// SceneDocument::Open of the 10,000 boxes: every box is filed in the grid and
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
  if (world.scene->Document().GetDesignPath() != path) {
    if (!world.scene->Document().Open(path)) {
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

// ---- Mixed designs.

// What a yard of 100 objects holds.
struct YardMix {
  const char* name;
  int plants, paths, patios, fences, decks, houses, waters, boxes;
};
// Every common kind: the houses with their decks, a pool or a pond in
// turn, the paving, the fences round the yard, plants and planters.
constexpr YardMix kEveryKind = {"mixed", 40, 12, 6, 12, 2, 1, 1, 26};
// The plain mix: 40% plants, 20% paths, 20% fences, 20% boxes.
constexpr YardMix kPlainMix = {"plain", 40, 20, 0, 20, 0, 0, 0, 20};

constexpr float kYard = 720.0f;  // 60 feet
constexpr int kPerYard = 100;

std::vector<Point3> Rectangle(float x, float z, float width, float depth) {
  return {Point3(x, 0, z), Point3(x + width, 0, z), Point3(x + width, 0, z + depth),
          Point3(x, 0, z + depth)};
}
std::vector<int32_t> Kinds(size_t count, int32_t kind = kPointLine) {
  return std::vector<int32_t>(count, kind);
}

// The stored paths of every plant model of the generated library.
QStringList PlantModels() {
  QStringList paths;
  const QString program = benchworld::ProgramFolderPath();
  for (const char* folder : {"data\\plant2\\", "data\\shrub2\\", "data\\tree2\\"}) {
    const QString stored = QString::fromLatin1(folder);
    const QDir dir(program + QString(stored).replace(u'\\', u'/'));
    for (const QString& name : dir.entryList({QStringLiteral("*.qvm")}, QDir::Files, QDir::Name))
      paths.append(stored + name);
  }
  return paths;
}

// Yards in a square block (the last row may be short), each laid out alike:
// the house at the front, two decks on its back, the water behind the
// decks, paths, patios along the back, fences round the sides, plants in
// beds along the fences and on the decks and patios, planters in the
// corner.
class YardBuilder {
 public:
  YardBuilder(World& world, const YardMix& mix, const QStringList& models)
      : w_(world), mix_(mix), models_(models) {}

  void Build(int yard, int columns) {
    o_ = Point3(kYard * static_cast<float>(yard % columns), 0,
                kYard * static_cast<float>(yard / columns));
    for (int k = 0; k < mix_.houses; ++k) {
      auto* house = Make<Building>(kClassBuilding);
      house->InitFromPoints(At(Rectangle(60, 40, 360, 240)), Building::ClassPropList());
      Add(house);
    }
    for (int k = 0; k < mix_.decks; ++k) {
      auto* deck = Make<Deck>(kClassDeck);
      const std::vector<Point3> outline =
          At(k % 2 == 0 ? Rectangle(80, 280, 160, 100) : Rectangle(260, 280, 140, 80));
      deck->InitFromPoints(outline, Kinds(outline.size()));
      Add(deck);
    }
    for (int k = 0; k < mix_.waters; ++k) {
      if (yard % 2 == 0) {
        auto* pool = Make<Pool>(kClassPool);
        const std::vector<Point3> outline = At(Rectangle(470, 430, 200, 110));
        pool->InitFromPoints(outline, Kinds(outline.size()));
        Add(pool);
      } else {
        std::vector<Point3> outline;
        for (int i = 0; i < 8; ++i) {
          const float a = 6.2831853f * static_cast<float>(i) / 8.0f;
          outline.push_back(o_ + Point3(570 + 70 * std::cos(a), 0, 485 + 55 * std::sin(a)));
        }
        auto* pond = Make<Pond>(kClassPond);
        pond->InitFromPoints(outline, Kinds(outline.size()), Pond::ClassPropList());
        Add(pond);
      }
    }
    for (int k = 0; k < mix_.paths; ++k) {
      // Up to six walks from the decks to the back, the rest across the
      // side yard, 30 inches wide.
      std::vector<Point3> centre;
      if (k < 6) {
        const float x = 45 + 70 * static_cast<float>(k);
        centre = {At(Point3(x, 0, 400)), At(Point3(x + 10, 0, 490)), At(Point3(x, 0, 580))};
      } else {
        const float z = 30 + 30 * static_cast<float>(k - 6);
        centre = {At(Point3(460, 0, z)), At(Point3(580, 0, z + 6)), At(Point3(700, 0, z))};
      }
      // The band round the centre line: its left side forward, its right
      // side back.
      const Point3 half = k < 6 ? Point3(12, 0, 0) : Point3(0, 0, 12);
      std::vector<Point3> band;
      for (const Point3& p : centre) band.push_back(p - half);
      for (auto p = centre.rbegin(); p != centre.rend(); ++p) band.push_back(*p + half);
      auto* path = Make<Path>(kClassPath);
      path->InitFromPoints(band, Kinds(band.size()), centre, Kinds(centre.size(), kPointSpline),
                           &Path::ClassPropList());
      Add(path);
    }
    for (int k = 0; k < mix_.patios; ++k) {
      auto* patio = Make<Patio>(kClassPatio);
      const std::vector<Point3> outline = At(Rectangle(30 + 70 * static_cast<float>(k), 610, 60, 60));
      patio->InitFromPoints(outline, Kinds(outline.size()), PatioSettings());
      Add(patio);
    }
    for (int k = 0; k < mix_.fences; ++k) {
      // Round the yard's four sides, each side in as many runs as it takes.
      const int side = k % 4;
      const int runs = (mix_.fences + 3 - side) / 4;
      const float t0 = static_cast<float>(k / 4) / static_cast<float>(runs);
      const float t1 = static_cast<float>(k / 4 + 1) / static_cast<float>(runs);
      const float lo = 8, hi = kYard - 8;
      auto along = [&](float t) {
        const float v = lo + (hi - lo) * t;
        switch (side) {
          case 0: return Point3(v, 0, lo);
          case 1: return Point3(hi, 0, v);
          case 2: return Point3(v, 0, hi);
          default: return Point3(lo, 0, v);
        }
      };
      auto* fence = Make<Fence>(kClassFence);
      fence->InitFromPoints({At(along(t0)), At(along(t1))}, Fence::ClassPropList());
      Add(fence);
    }
    for (int k = 0; k < mix_.plants; ++k) {
      // A pot on each deck and patio, the rest in beds along the fences.
      Point3 at;
      if (k < mix_.decks) {
        at = k % 2 == 0 ? Point3(120, 0, 330) : Point3(300, 0, 320);
      } else if (k < mix_.decks + mix_.patios) {
        at = Point3(60 + 70 * static_cast<float>(k - mix_.decks), 0, 640);
      } else {
        const int bed = k % 2;
        const float t = static_cast<float>(k / 2) / static_cast<float>(mix_.plants / 2 + 1);
        at = bed == 0 ? Point3(24, 0, 30 + t * 660) : Point3(430 + t * 260, 0, 696);
      }
      auto* plant = Make<Plant>(kClassPlant);
      plant->Setup(models_[next_++ % models_.size()], At(at), 0.0f);
      Add(plant);
    }
    for (int k = 0; k < mix_.boxes; ++k) {
      auto* box = Make<BoxObj>(kClassBoxObj);
      box->InitAt(At(Point3(470 + 36 * static_cast<float>(k % 7), 0,
                            585 + 30 * static_cast<float>(k / 7))),
                  14 + k % 5, 12 + k % 7);
      Add(box);
    }
  }

 private:
  template <typename T>
  T* Make(int classId) {
    return static_cast<T*>(w_.table->CreateControl(classId));
  }
  void Add(Object* object) { w_.scene->AddObject(*object, false); }
  Point3 At(const Point3& p) const { return o_ + p; }
  std::vector<Point3> At(std::vector<Point3> points) const {
    for (Point3& p : points) p = At(p);
    return points;
  }

  World& w_;
  const YardMix& mix_;
  const QStringList& models_;
  Point3 o_;
  int next_ = 0;
};

// Resident memory of the process, in MB.
double ResidentMB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  }
  return 0;
}

struct MixedFigures {
  std::vector<double> openSeconds, saveSeconds;
  double fileMB = 0;
  double residentMB = 0;
  int objects = 0;
};
std::map<std::pair<std::string, int>, MixedFigures>& Figures() {
  static std::map<std::pair<std::string, int>, MixedFigures> figures;
  return figures;
}

const YardMix& MixOf(int which) { return which == 0 ? kEveryKind : kPlainMix; }

// The designs live in HORTANE_DESIGN_DIR when it is set (kept between
// runs, so that the saves of two builds can be compared byte for byte),
// else in the run's temporary folder.
QString MixedPath(const YardMix& mix, int objects) {
  QString folder = QString::fromLocal8Bit(qgetenv("HORTANE_DESIGN_DIR"));
  if (folder.isEmpty()) folder = TheWorld().dir.path();
  return folder + QStringLiteral("/%1-%2.hzp").arg(mix.name).arg(objects);
}

// The design of the mix at the size, built and saved once.
QString MixedDesign(const YardMix& mix, int objects) {
  const QString path = MixedPath(mix, objects);
  if (QFileInfo::exists(path)) return path;
  World& world = TheWorld();
  const int yards = (objects + kPerYard - 1) / kPerYard;
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(yards))));
  const int rows = (yards + columns - 1) / columns;
  TerrainSizing sizing;
  sizing.lotX = kYard * static_cast<float>(columns);
  sizing.lotZ = kYard * static_cast<float>(rows);
  Terrain::SetDefaultSizing(sizing);
  world.scene->Document().NewDocument();
  world.table->ProcessControlDeletions();
  static const QStringList models = PlantModels();
  if (models.isEmpty()) {
    // Plants need the generated library's models: a bench built without
    // the content would measure another design.
    std::fprintf(stderr, "design_bench: no plant models under %s\n",
                 qPrintable(benchworld::ProgramFolderPath()));
    std::exit(2);
  }
  YardBuilder builder(world, mix, models);
  for (int yard = 0; yard < yards; ++yard) builder.Build(yard, columns);
  world.scene->FlushPendingObjects();
  world.scene->Document().Save(path, false, false, false, false, true);
  Terrain::SetDefaultSizing(TerrainSizing());
  return path;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// One open of the design (the deletions of the design before made outside
// the time) and one save of it to a second file beside it (kept, for
// comparing the saves of two builds), timed by hand so that the summary
// can take the medians of each.
void BM_MixedDesign(benchmark::State& state) {
  const YardMix& mix = MixOf(static_cast<int>(state.range(0)));
  const int objects = static_cast<int>(state.range(1));
  World& world = TheWorld();
  const QString path = MixedDesign(mix, objects);
  const QString resaved = path + QStringLiteral(".resaved.hzp");
  MixedFigures& figures = Figures()[{mix.name, objects}];
  for (auto _ : state) {
    world.scene->Document().NewDocument();
    world.table->ProcessControlDeletions();
    // What the design before left in the allocator is given back, so that
    // the resident memory is this design's.
    malloc_trim(0);
    const auto t0 = std::chrono::steady_clock::now();
    const bool opened = world.scene->Document().Open(path);
    const auto t1 = std::chrono::steady_clock::now();
    if (!opened) {
      state.SkipWithError("the design was not opened");
      break;
    }
    const bool saved = world.scene->Document().Save(resaved, false, false, false, false, false);
    const auto t2 = std::chrono::steady_clock::now();
    if (!saved) {
      state.SkipWithError("the design was not saved");
      break;
    }
    state.SetIterationTime(Seconds(t2 - t0));
    figures.openSeconds.push_back(Seconds(t1 - t0));
    figures.saveSeconds.push_back(Seconds(t2 - t1));
    figures.residentMB = ResidentMB();
    figures.objects = world.scene->GetObjectList().Count();
  }
  figures.fileMB = static_cast<double>(QFileInfo(path).size()) / (1 << 20);
  state.counters["objects"] = figures.objects;
  state.counters["open_s"] = figures.openSeconds.empty() ? 0 : figures.openSeconds.back();
  state.counters["save_s"] = figures.saveSeconds.empty() ? 0 : figures.saveSeconds.back();
  state.counters["file_MB"] = figures.fileMB;
  state.counters["rss_MB"] = figures.residentMB;
}

// Sizes from the environment's HORTANE_MIXED_SIZES (e.g. "1000,10000"),
// else 1,000, 10,000 and 50,000; the plain mix at the two smaller sizes.
std::vector<int> MixedSizes() {
  std::vector<int> sizes;
  for (const QString& part : QString::fromLocal8Bit(qgetenv("HORTANE_MIXED_SIZES")).split(u',', Qt::SkipEmptyParts))
    if (const int n = part.toInt(); n > 0) sizes.push_back(n);
  if (sizes.empty()) sizes = {1000, 10000, 50000};
  return sizes;
}

// Repetitions of each: HORTANE_MIXED_REPEATS, else 5.
int MixedRepeats() {
  const int repeats = qEnvironmentVariableIntValue("HORTANE_MIXED_REPEATS");
  return repeats > 0 ? repeats : 5;
}

void MixedArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mix", "objects"});
  b->Repetitions(MixedRepeats());
  const std::vector<int> sizes = MixedSizes();
  for (int n : sizes) b->Args({0, n});
  for (size_t i = 0; i < sizes.size() && i < 2; ++i) b->Args({1, sizes[i]});
}
BENCHMARK(BM_MixedDesign)
    ->Apply(MixedArgs)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->ReportAggregatesOnly(true);

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The table of the mixed designs: medians, MB/s, memory, and the growth
// exponent from the size before.
void PrintMixedSummary() {
  if (Figures().empty()) return;
  std::printf("\n%-6s %8s %8s %10s %10s %9s %10s %8s %9s %9s\n", "design", "objects",
              "file_MB", "open_s", "save_s", "open_MB/s", "save_MB/s", "rss_MB", "open_exp",
              "save_exp");
  std::string previousMix;
  double previousN = 0, previousOpen = 0, previousSave = 0;
  for (const auto& [key, f] : Figures()) {
    const double open = Median(f.openSeconds), save = Median(f.saveSeconds);
    const double n = f.objects;
    char openExp[16] = "-", saveExp[16] = "-";
    if (key.first == previousMix && previousN > 0 && n > previousN && previousOpen > 0 &&
        previousSave > 0) {
      std::snprintf(openExp, sizeof openExp, "%.2f", std::log(open / previousOpen) / std::log(n / previousN));
      std::snprintf(saveExp, sizeof saveExp, "%.2f", std::log(save / previousSave) / std::log(n / previousN));
    }
    std::printf("%-6s %8d %8.2f %10.3f %10.3f %9.1f %10.1f %8.0f %9s %9s\n", key.first.c_str(),
                f.objects, f.fileMB, open, save, open > 0 ? f.fileMB / open : 0,
                save > 0 ? f.fileMB / save : 0, f.residentMB, openExp, saveExp);
    previousMix = key.first;
    previousN = n;
    previousOpen = open;
    previousSave = save;
  }
}

// With HORTANE_RESAVE set to a list of designs (separated by ':'), each is
// opened and saved beside itself as <name>.resaved.hzp, and nothing is
// measured: the saves of two builds can then be compared byte for byte.
bool ResaveListed() {
  const QString list = QString::fromLocal8Bit(qgetenv("HORTANE_RESAVE"));
  if (list.isEmpty()) return false;
  World& world = TheWorld();
  for (const QString& path : list.split(u':', Qt::SkipEmptyParts)) {
    world.scene->Document().NewDocument();
    world.table->ProcessControlDeletions();
    const bool done = world.scene->Document().Open(path) &&
                      world.scene->Document().Save(path + QStringLiteral(".resaved.hzp"), false,
                                                   false, false, false, false);
    std::printf("%s %s\n", done ? "resaved" : "NOT RESAVED", qPrintable(path));
  }
  return true;
}

// With HORTANE_FINGERPRINT set to a list of designs (separated by ':'),
// each is opened and every object's built state (class, flags, bounds, the
// parts' matrices and the meshes' buffers) is written, one line an object,
// to <name>.state.txt beside it: the opens of two builds can then be
// compared object by object.
uint64_t HashBytes(uint64_t h, const void* bytes, size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// The parts' matrices and the meshes' buffers of the model, counting the
// meshes.
uint64_t HashModel(uint64_t h, Model& model, int& meshes) {
  std::vector<Part*> parts;
  model.CollectParts(parts);
  for (Part* part : parts) {
    h = HashBytes(h, part->GetMatrix().m, sizeof(float) * 16);
    for (Mesh* mesh : part->Meshes()) {
      ++meshes;
      if (const VertexBuffer* b = mesh->Vertices()) h = HashBytes(h, b->Bytes(), b->ByteSize());
      if (const IndexBuffer* b = mesh->Indices()) h = HashBytes(h, b->Bytes(), b->ByteSize());
      if (const StreamBuffer* b = mesh->TangentStream()) h = HashBytes(h, b->Bytes(), b->ByteSize());
      if (const StreamBuffer* b = mesh->ColourStream()) h = HashBytes(h, b->Bytes(), b->ByteSize());
      h = HashBytes(h, &mesh->Bounds(), sizeof(BoundingBox));
    }
  }
  return h;
}

bool FingerprintListed() {
  const QString list = QString::fromLocal8Bit(qgetenv("HORTANE_FINGERPRINT"));
  if (list.isEmpty()) return false;
  World& world = TheWorld();
  for (const QString& path : list.split(u':', Qt::SkipEmptyParts)) {
    world.scene->Document().NewDocument();
    world.table->ProcessControlDeletions();
    if (!world.scene->Document().Open(path)) {
      std::printf("NOT OPENED %s\n", qPrintable(path));
      continue;
    }
    QFile out(path + QStringLiteral(".state.txt"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) continue;
    int index = 0;
    for (Object* object : world.scene->GetObjectList().UpdateOrder()) {
      if (!object) continue;
      const BoundingBox box = object->GetBounds();
      uint64_t h = 1469598103934665603ull;
      int meshes = 0;
      if (Model* model = object->GetModel()) h = HashModel(h, *model, meshes);
      // A pond's or stream's rocks and water are none of its model's: their
      // meshes and the water's grid are added to its hash.
      if (const auto* bed = dynamic_cast<const WaterBed*>(object)) {
        if (Model* rocks = bed->GetRockModel()) h = HashModel(h, *rocks, meshes);
        const NaturalWaterGrid& grid = bed->GetWaterGrid();
        h = HashBytes(h, grid.positions.data(), grid.positions.size() * sizeof(Point3));
        h = HashBytes(h, grid.alpha.data(), grid.alpha.size());
        h = HashBytes(h, &grid.level, sizeof grid.level);
        h = HashBytes(h, &grid.columns, sizeof grid.columns);
        h = HashBytes(h, &grid.rows, sizeof grid.rows);
      }
      const QString line = QStringLiteral("%1 %2 flags=%3 box=%4,%5,%6/%7,%8,%9 meshes=%10 hash=%11\n")
                               .arg(object->GetClassName())
                               .arg(index++)
                               .arg(object->GetFlags() & ~kObjectTransientMarks, 0, 16)
                               .arg(box.min.x, 0, 'g', 9).arg(box.min.y, 0, 'g', 9).arg(box.min.z, 0, 'g', 9)
                               .arg(box.max.x, 0, 'g', 9).arg(box.max.y, 0, 'g', 9).arg(box.max.z, 0, 'g', 9)
                               .arg(meshes).arg(h, 16, 16, QLatin1Char('0'));
      out.write(line.toUtf8());
    }
    std::printf("state %s\n", qPrintable(path));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (ResaveListed()) return 0;
  if (FingerprintListed()) return 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  PrintMixedSummary();
  benchmark::Shutdown();
  return 0;
}
