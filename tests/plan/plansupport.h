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
#include "support/savedlines.h"
#include "support/stubobjectscene.h"

// Component by component within the tolerance.
inline void ExpectNear(const Point3& actual, const Point3& expected, float tolerance = 0.01f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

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

inline QStringList KeysOf(const QStringList& lines) {
  QStringList keys;
  for (const QString& line : lines) keys.append(line.section(QLatin1Char('='), 0, 0));
  return keys;
}
