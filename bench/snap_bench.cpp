// Snapping in a large design: the scene's snap search (grid, then every
// object's outline points, midpoints and edges, then the tool) that every
// point-entering tool runs on each mouse move, in a scene of 5,000 outlined
// objects: beds and paths laid out in rows, some of them curved.
// The mark to stay under is 1 ms a query.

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
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "platform/stringtable.h"
#include "render/snapquery.h"
#include "ui/testview.h"
#include "util/appservices.h"

namespace {

constexpr int kObjects = 5000;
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

// An object with an outline: a closed bed or an open path.
class Outlined : public Object {
 public:
  static constexpr int kClassId = kClassPatio;
  Outlined(int id, uint32_t serial) : Object(id, serial) { SetFlags(kObjectUser, true); }
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return bounds; }
  Matrix4 GetMatrix() const override { return shape.xform; }
  void SetMatrix(const Matrix4& matrix) override { shape.xform = matrix; }
  Shape* GetShape() const override { return &shape; }

  mutable Shape shape;
  BoundingBox bounds;
};

struct World {
  World() : services(dir.path()) {
    SetAppServices(&services);
    platform::AddStrings(QStringLiteral("7031\tUntitled\n"));
    std::vector<ControlCreator*> creators = SystemStandInCreators();
    creators.push_back(GetCreatorScene());
    creators.push_back(&outlinedCreator);
    RegisterAllCreators(registry, creators);
    table = std::make_unique<ControlTable>(registry);
    ControlTable::SetCurrent(table.get());
    scene = static_cast<Scene*>(table->CreateControl(kClassScene));
    scene->Document().NewDocument();
    for (int i = 0; i < kObjects; ++i) {
      const Point3 at(kSpacing * (i % kPerRow) + 5.0f, 0.0f, kSpacing * (i / kPerRow) + 7.0f);
      auto* object = static_cast<Outlined*>(table->CreateControl(Outlined::kClassId));
      // Every third object an open path of five points, the others closed
      // beds; every fourth bed is a spline through its corners.
      std::vector<Point3> points;
      bool closed = true;
      if (i % 3 == 0) {
        closed = false;
        for (int k = 0; k < 5; ++k) points.push_back(at + Point3(12.0f * k, 0.0f, (k % 2) * 20.0f));
      } else {
        points = {at, at + Point3(48.0f, 0.0f, 0.0f), at + Point3(48.0f, 0.0f, 40.0f),
                  at + Point3(0.0f, 0.0f, 40.0f)};
      }
      std::vector<int32_t> kinds;
      if (closed && i % 4 == 0) kinds.assign(points.size(), kPointSpline);
      object->shape.SetFromPoints(kIdentityMatrix, points, kinds, closed);
      object->shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
      for (const Point3& p : points) object->bounds.Extend(p);
      scene->AddObject(*object, false);
    }
    scene->FlushPendingObjects();

    settings.snapEnabled = true;
    settings.snapTypes = static_cast<uint32_t>(-1);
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
  ClassCreator<Outlined> outlinedCreator;
  std::unique_ptr<ControlTable> table;
  Scene* scene = nullptr;
  std::unique_ptr<View> view;
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

// Scene::SnapPoint at ground points across the design, every kind asked.
void BM_SceneSnapPoint(benchmark::State& state) {
  World& world = TheWorld();
  int step = 0;
  int snapped = 0;
  for (auto _ : state) {
    const Point3 cursor(static_cast<float>((step * 37) % (kPerRow * 60)), 0.0f,
                        static_cast<float>((step * 53) % (kObjects / kPerRow * 60)));
    ++step;
    Point3 out;
    if (world.scene->SnapPoint(out, cursor, -1)) ++snapped;
    benchmark::DoNotOptimize(out);
  }
  state.counters["objects"] = static_cast<double>(world.scene->GetObjectList().Count());
  // The share of the queries that found something to snap to.
  state.counters["snapped"] = benchmark::Counter(snapped, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SceneSnapPoint)->Unit(benchmark::kMicrosecond);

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
