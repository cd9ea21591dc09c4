#pragma once
// What the scene command tests share: a fixture that makes a scene in a
// control table of its own with a command history, both installed as the
// current ones for the test, and the bare bones of a shaped host object and
// of an opening that attaches to it.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/classes.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/scene.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

class SceneCommandTest : public testing::Test {
 protected:
  // Registers the scene's creator and then the given ones (in that order),
  // makes the scene and installs the table and the history. Call it from
  // the derived fixture's constructor, once its creators exist.
  void StartScene(std::initializer_list<ControlCreator*> creators) {
    registry.Register(GetCreatorScene());
    for (ControlCreator* creator : creators) registry.Register(creator);
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    history.SetHost(&host);
    previousHistory_ = SetCommandHistory(&history);
  }
  // Drops the history's commands, puts the previous history back, destroys
  // every control and puts the previous table back. A fixture that installs
  // more puts that back first and then calls this.
  void TearDown() override {
    history.Clear();
    SetCommandHistory(previousHistory_);
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  bool InScene(const Object* object) const { return scene->GetObjectList().Contains(object); }
  // The selected objects in the scene's order.
  std::vector<Object*> Selected() {
    std::vector<Object*> out;
    scene->CollectSelected(out, true);
    return out;
  }
  // Runs the frame's deletions.
  int Collect() { return table.ProcessControlDeletions(); }

  // A new opening of class O (a TestOpening) at the point, in the scene,
  // attached to the host, which lists it among its `attached`.
  template <class O, class Host>
  O* AddOpeningTo(Host* host, const Point3& at) {
    auto* opening = static_cast<O*>(table.CreateControl(O::kClassId));
    opening->at = at;
    opening->host.Set(host);
    host->attached.emplace_back(opening);
    scene->AddObject(*opening, true);
    return opening;
  }

  FakeApp app;
  CreatorRegistry registry;
  ControlTable table{registry};
  Scene* scene = nullptr;
  SceneHost host;
  CommandHistory history;

 private:
  ControlTable* previousTable_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
};

// An object whose state is a shape, placed by the shape's matrix, with the
// objects attached to it, which it hands on when it is replaced.
class TestShapeHost : public Object {
 public:
  TestShapeHost(int id, uint32_t serial) : Object(id, serial) {}
  Matrix4 GetMatrix() const override { return shape.xform; }
  void SetMatrix(const Matrix4& matrix) override { shape.xform = matrix; }
  Shape* GetShape() const override { return &shape; }
  void TransferAttached(std::vector<Object*>& targets, int index) override {
    if (index != -1) return;
    for (const ControlRef& ref : attached) {
      if (Object* object = ref.GetObject()) targets.push_back(object);
    }
  }

  mutable Shape shape;
  std::vector<ControlRef> attached;
};

// An opening (a window class) at a point, a unit box from there, saved with
// its point. Attaching is left to the test's own class, which may use
// AttachToFirstHolding.
class TestOpening : public Object {
 public:
  static constexpr int kClassId = kClassWindow;
  TestOpening(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return BoundingBox(at, at + Point3(1, 1, 1)); }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  Object* GetHost() const override { return host.GetObject(); }
  Point3 GetAttachPoint() const override { return at; }
  void Save(PersistStream& stream) override {
    Object::Save(stream);
    stream.WritePoint3("At", at);
  }
  void Load(PersistStream& stream) override {
    Object::Load(stream);
    stream.ReadPoint3("At", at, Point3());
  }

  // Attaches to the first of the hosts (of class Host) whose plan bounds,
  // grown by margin on each side, hold the point; that host lists the
  // opening among its `attached`. False, the host left as it was, when
  // there is none or no list.
  template <class Host>
  bool AttachToFirstHolding(const Point3& point, const std::vector<Object*>* hosts,
                            float margin) {
    if (!hosts) return false;
    for (Object* candidate : *hosts) {
      const BoundingBox box = candidate->GetBounds();
      if (point.x >= box.min.x - margin && point.x <= box.max.x + margin &&
          point.z >= box.min.z - margin && point.z <= box.max.z + margin) {
        host.Set(candidate);
        static_cast<Host*>(candidate)->attached.emplace_back(this);
        return true;
      }
    }
    return false;
  }

  Point3 at;
  ControlRef host;
};
