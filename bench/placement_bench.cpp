// Placing an accessory in a large design: the point pick the accessory tool
// makes on every mouse move (the walkable and paved surfaces under the
// cursor, then the snap query with snapping on), in a scene of 5,000
// objects: accessories standing about on a lawn between decks and patios.
// The mark to stay under is 1 ms a placement.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "app/settings.h"
#include "app/snapping.h"
#include "app/view.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "geometry/pickcontext.h"
#include "objects/general/accessory.h"
#include "platform/stringtable.h"
#include "tools/boxhit.h"
#include "ui/testview.h"
#include "util/appservices.h"

namespace {

constexpr int kObjects = 5000;
// One in five objects is a deck or a patio, the rest accessories.
constexpr int kSurfaceEvery = 5;
constexpr float kSpacing = 60.0f;
constexpr int kPerRow = 100;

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

// A deck or a patio: a box the pick meets on its top.
class Slab : public Object {
 public:
  static constexpr int kClassId = kClassDeck;
  Slab(int id, uint32_t serial) : Object(id, serial) { SetFlags(kObjectUser, true); }
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return box; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  void HitTest(PickContext& context) override {
    if (context.Accepts(this)) ReportBoxHit(context, this, box);
  }

  BoundingBox box;
};

struct World {
  World() : services(dir.path()) {
    SetAppServices(&services);
    platform::AddStrings(QStringLiteral("7031\tUntitled\n"));
    std::vector<ControlCreator*> creators = SystemStandInCreators();
    creators.push_back(GetCreatorScene());
    creators.push_back(GetCreatorAccessory());
    creators.push_back(&slabCreator);
    RegisterAllCreators(registry, creators);
    table = std::make_unique<ControlTable>(registry);
    ControlTable::SetCurrent(table.get());
    scene = static_cast<Scene*>(table->CreateControl(kClassScene));
    scene->Document().NewDocument();
    for (int i = 0; i < kObjects; ++i) {
      const Point3 at(kSpacing * (i % kPerRow), 0.0f, kSpacing * (i / kPerRow));
      if (i % kSurfaceEvery == 0) {
        auto* slab = static_cast<Slab*>(table->CreateControl(Slab::kClassId));
        const float height = (i / kSurfaceEvery) % 2 == 0 ? 30.0f : 6.0f;
        slab->box = BoundingBox(at, at + Point3(48.0f, height, 48.0f));
        slab->SetFlags(height > 10.0f ? PickContext::kObjectWalkable : PickContext::kObjectPaving,
                       true);
        scene->AddObject(*slab, false);
      } else {
        auto* accessory = static_cast<Accessory*>(table->CreateControl(kClassAccessory));
        accessory->Setup(QString(), at, Point3(), Point3(), 0.0f, false, true);
        scene->AddObject(*accessory, false);
      }
    }
    scene->FlushPendingObjects();

    settings.snapEnabled = true;
    InstallSnapping();
    view = MakeTestView(1024, 768);
    const Point3 middle(kSpacing * kPerRow / 2, 0.0f, kSpacing * (kObjects / kPerRow) / 2);
    view->SetSlotCamera(View::kSlotPerspective, middle + Point3(0.0f, 900.0f, 900.0f), middle,
                        false);
    view->SetActiveSlot(View::kSlotPerspective, true);
    view->UpdateTransforms();
  }

  QTemporaryDir dir;
  BenchServices services;
  Settings settings;
  CreatorRegistry registry;
  ClassCreator<Slab> slabCreator;
  std::unique_ptr<ControlTable> table;
  Scene* scene = nullptr;
  std::unique_ptr<View> view;
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

// The accessory tool's point pick at cursor positions across the view.
void BM_PlaceAccessoryPick(benchmark::State& state) {
  World& world = TheWorld();
  int step = 0;
  int onSurfaces = 0;
  for (auto _ : state) {
    const ScreenPoint cursor(64 + (step * 37) % 896, 48 + (step * 53) % 672);
    ++step;
    const Point3 point = world.view->PickPoint(cursor, 0x40000u, -65, 2);
    if (point.y > 0.0f) ++onSurfaces;
    benchmark::DoNotOptimize(point);
  }
  state.counters["objects"] = static_cast<double>(world.scene->GetObjectList().Count());
  // The share of the placements that landed on a deck or a patio.
  state.counters["on_surfaces"] =
      benchmark::Counter(onSurfaces, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlaceAccessoryPick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
