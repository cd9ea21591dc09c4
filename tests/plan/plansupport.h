#pragma once
// What the plan-annotation tests share: a main view whose camera slot the
// test chooses (one pixel per inch, world (x, z) at pixel (100 + x,
// 100 - z)), a scene with the plan creators registered, the deferred-rebuild
// counter and the key lines of saved objects.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/scene.h"
#include "geometry/clipflags.h"
#include "geometry/matrix4.h"
#include "objects/plan/cadobject.h"
#include "support/fakeapp.h"

// Component by component within the tolerance.
inline void ExpectNear(const Point3& actual, const Point3& expected, float tolerance = 0.01f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The scene as a lone annotation sees it: one layer, nothing hidden, the
// active view's kind and the snap query's cursor as the test sets them.
class StubObjectScene : public ObjectScene {
 public:
  StubObjectScene() { previous_ = SetObjectScene(this); }
  ~StubObjectScene() override { SetObjectScene(previous_); }
  StubObjectScene(const StubObjectScene&) = delete;
  StubObjectScene& operator=(const StubObjectScene&) = delete;
  void MarkChanged() override {}
  int GetCurrentLayer() const override { return 0; }
  int GetLayerCount() const override { return 1; }
  bool IsLayerHidden(int) const override { return false; }
  bool IsLayerDisabled(int) const override { return false; }
  bool IsClassHidden(int) const override { return false; }
  bool IsClassFrozen(int) const override { return false; }
  void AddToGrid(Object&) override {}
  void RemoveFromGrid(Object&) override {}
  void UpdateInGrid(Object&, bool) override {}
  bool DisableInactiveLayers() const override { return false; }
  float GetPlanShadowOffset() const override { return 6.0f; }
  int GetActiveViewKind() const override { return viewKind; }
  bool IsWalkthroughRunning() const override { return false; }
  bool IsSubObjectMode() const override { return false; }
  bool SnapPoint(Point3& out, const Point3& point, int) override {
    out = point;
    return false;
  }
  void ReadSnapQuery(const SnapQuery&, Point3& out, const Shape*& excluded,
                     uint32_t& options) const override {
    out = cursor;
    excluded = nullptr;
    options = 0;
  }
  void TestSnapRadius(SnapQuery&, const Point3&, float, float, float) override {}

  int viewKind = kObjectViewPlan;
  Point3 cursor;

 private:
  ObjectScene* previous_ = nullptr;
};

class PlanMainView : public MainViewSource {
 public:
  PlanMainView() {
    MakeLookAtMatrix(projection_.view, Point3(0, 1000, 0), Point3(0, 0, 0), Point3(0, 0, 1));
    MakeOrthoMatrix(projection_.projection, 100, 1, 1, 2000);
    projection_.viewport = ScreenRect(0, 0, 200, 200);
    projection_.viewProjection = projection_.view * projection_.projection;
    previous_ = SetMainView(this);
  }
  ~PlanMainView() override { SetMainView(previous_); }
  PlanMainView(const PlanMainView&) = delete;
  PlanMainView& operator=(const PlanMainView&) = delete;

  int ActiveCameraSlot() const override { return slot; }
  const ProjectionContext& Projection() const override { return projection_; }

  // 0 plan, 1 top-down, 2 perspective.
  int slot = 0;

 private:
  ProjectionContext projection_;
  MainViewSource* previous_ = nullptr;
};

// Counts the requests for the scene's deferred rebuild while it lives.
class RebuildCounter {
 public:
  RebuildCounter() : previous_(SetPlanRebuildScheduler(&Count)) { Requests() = 0; }
  ~RebuildCounter() { SetPlanRebuildScheduler(previous_); }
  RebuildCounter(const RebuildCounter&) = delete;
  RebuildCounter& operator=(const RebuildCounter&) = delete;

  int count() const { return Requests(); }

 private:
  static int& Requests() {
    static int requests = 0;
    return requests;
  }
  static void Count() { ++Requests(); }
  PlanRebuildScheduler previous_;
};

// A scene made through a control table whose registry knows the scene and
// the plan classes.
class PlanScene {
 public:
  PlanScene() : table(registry) {
    registry.Register(GetCreatorScene());
    for (ControlCreator* creator : PlanObjectCreators()) registry.Register(creator);
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  }
  ~PlanScene() {
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }
  PlanScene(const PlanScene&) = delete;
  PlanScene& operator=(const PlanScene&) = delete;

  // A new control of the class (owned by the table).
  template <class T>
  T* Create(int classId) {
    return static_cast<T*>(table.CreateControl(classId));
  }
  void Add(Object& object) { scene->AddObject(object, true); }

  CreatorRegistry registry;
  ControlTable table;
  Scene* scene = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
};

// The key=value lines an object writes, and an object read back from them.
inline QStringList SavedLines(Control& control) {
  DynMemStream memory;
  {
    PersistStream writer(&memory, false, false);
    control.Save(writer);
  }
  QString text(reinterpret_cast<const QChar*>(memory.Data()),
               static_cast<qsizetype>(memory.Content().size() / 2));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

inline void LoadLines(Control& control, const QStringList& lines) {
  DynMemStream memory;
  for (const QString& line : lines) memory.WriteLine(line);
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  control.Load(reader);
}

inline QStringList KeysOf(const QStringList& lines) {
  QStringList keys;
  for (const QString& line : lines) keys.append(line.section(QLatin1Char('='), 0, 0));
  return keys;
}
