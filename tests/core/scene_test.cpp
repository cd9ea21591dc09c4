// The scene: its object queues and their flush, the marks and events, and
// the interfaces it answers for objects, commands, shapes and the list.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectiterator.h"
#include "core/scene.h"
#include "support/fakeapp.h"

namespace {

// A scene object with a settable update priority. It can queue its own
// deletion from its update (as objects do during a pass) and records the
// notifications it receives.
template <int Id>
class TestObj : public Object {
 public:
  static constexpr int kClassId = Id;
  TestObj(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return Id; }
  BoundingBox GetBounds() const override { return BoundingBox(Point3(), Point3(1, 1, 1)); }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  uint32_t GetUpdatePriority() const override { return update; }
  void Update() override {
    if (deleteSelfOnUpdate) GetScene()->DeleteObject(*this, true);
  }
  void OnNotify(Control*, int code, void* data, int) override {
    codes.push_back(code);
    lastData = data;
  }

  uint32_t update = kObjectUpdatePriority;
  bool deleteSelfOnUpdate = false;
  std::vector<int> codes;
  void* lastData = nullptr;
};

using Box = TestObj<kClassBoxObj>;
using TestTerrain = TestObj<kClassTerrain>;

class SceneTest : public testing::Test {
 protected:
  SceneTest() : table(registry) {
    for (ControlCreator* creator : std::initializer_list<ControlCreator*>{
             GetCreatorScene(), &boxCreator, &terrainCreator}) {
      registry.Register(creator);
    }
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  }
  ~SceneTest() override {
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  // A box with update priority `priority`, in no scene.
  Box* NewBox(uint32_t priority) {
    auto* box = static_cast<Box*>(table.CreateControl(kClassBoxObj));
    box->update = priority;
    return box;
  }
  // Boxes already in the scene's list, with priorities 1, 2, ...
  std::vector<Box*> Listed(int count) {
    std::vector<Box*> boxes;
    for (int i = 0; i < count; ++i) {
      boxes.push_back(NewBox(static_cast<uint32_t>(i + 1)));
      scene->AddObject(*boxes.back(), true);
    }
    scene->ClearChanged();
    scene->ClearRedraw();
    return boxes;
  }
  std::vector<Object*> Order() const { return scene->GetObjectList().UpdateOrder(); }

  FakeApp app;
  CreatorRegistry registry;
  ClassCreator<Box> boxCreator;
  ClassCreator<TestTerrain> terrainCreator;
  ControlTable table;
  Scene* scene = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
};

// ---- Life cycle.

TEST_F(SceneTest, RegistersItselfForItsLifeAndStartsEmpty) {
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(GetScene(), scene);
  EXPECT_EQ(GetObjectScene(), static_cast<ObjectScene*>(scene));
  EXPECT_EQ(GetCmdScene(), static_cast<CmdScene*>(scene));
  EXPECT_EQ(GetSceneObjectListHost(), static_cast<SceneObjectListHost*>(scene));
  EXPECT_EQ(&GetShapeSceneFlags(), static_cast<const ShapeSceneFlags*>(scene));
  EXPECT_EQ(GetSceneObjectArray(), &scene->GetObjectList().UpdateOrder());
  EXPECT_EQ(scene->GetClassName(), "Scene");
  EXPECT_EQ(scene->GetFileVersion(), 209u);
  EXPECT_TRUE(scene->ShowTangentHandles());
  EXPECT_FALSE(scene->IsChanged() || scene->IsModified() || scene->IsSubObjectMode() ||
               scene->IsWalkthroughRunning() || scene->IsInsertPointsMode());
  EXPECT_EQ(scene->GetLayerCount(), 1);
  EXPECT_EQ(scene->GetTool(), nullptr);
  EXPECT_EQ(scene->GetToolClassId(), 0);

  table.DestroyControl(scene);
  scene = nullptr;
  EXPECT_EQ(GetScene(), nullptr);
  EXPECT_EQ(GetObjectScene(), nullptr);
  EXPECT_EQ(GetCmdScene(), nullptr);
  EXPECT_EQ(GetSceneObjectListHost(), nullptr);
  EXPECT_EQ(GetSceneObjectArray(), nullptr);
  EXPECT_FALSE(GetShapeSceneFlags().ShowTangentHandles());
  // An object made without a scene is on layer 0 and filed nowhere.
  Box* box = NewBox(1);
  EXPECT_EQ(box->GetLayer(), 0);
}

// ---- Queues and the flush.

TEST_F(SceneTest, FlushAppliesDetachesThenDeletionsThenAdditions) {
  enum Op { kAdd, kDetach, kDelete };
  struct Step {
    Op op;
    int box;  // index into the boxes
  };
  struct Case {
    const char* name;
    int listed;                // boxes 0 .. listed-1 are in the scene at the start
    std::vector<Step> steps;   // queued without flushing
    std::vector<int> order;    // the list after the flush, by box index
    std::vector<int> deleted;  // boxes queued for deletion by the flush
  };
  const std::vector<Case> cases = {
      {"an addition queued twice is inserted once", 0, {{kAdd, 0}, {kAdd, 0}}, {0}, {}},
      {"additions go in priority order", 1, {{kAdd, 2}, {kAdd, 1}}, {0, 1, 2}, {}},
      {"a detach keeps the object alive", 2, {{kDetach, 0}}, {1}, {}},
      {"a detach drops the pending addition", 1, {{kAdd, 1}, {kDetach, 1}}, {0}, {}},
      {"an addition after a detach wins", 2, {{kDetach, 0}, {kAdd, 0}}, {0, 1}, {}},
      {"a deletion takes the object out and frees it", 2, {{kDelete, 1}}, {0}, {1}},
      {"a deletion queued twice frees once", 1, {{kDelete, 0}, {kDelete, 0}}, {}, {0}},
      {"a deleted pending addition is never inserted", 0, {{kAdd, 0}, {kDelete, 0}}, {}, {0}},
      {"detached and deleted", 1, {{kDetach, 0}, {kDelete, 0}}, {}, {0}},
      {"all three at once", 2, {{kAdd, 2}, {kDelete, 1}, {kDetach, 0}}, {2}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Box*> boxes = Listed(c.listed);
    while (boxes.size() < 3) boxes.push_back(NewBox(static_cast<uint32_t>(boxes.size() + 1)));
    const int queuedBefore = table.QueuedDeletionCount();
    for (const Step& step : c.steps) {
      Box& box = *boxes[step.box];
      if (step.op == kAdd) scene->AddObject(box, false);
      if (step.op == kDetach) scene->DetachObject(box, false);
      if (step.op == kDelete) scene->DeleteObject(box, false);
    }
    EXPECT_TRUE(scene->IsChanged());
    EXPECT_EQ(Order().size(), static_cast<size_t>(c.listed)) << "nothing applied before the flush";

    scene->FlushPendingObjects();
    std::vector<Object*> expected;
    for (int index : c.order) expected.push_back(boxes[index]);
    EXPECT_EQ(Order(), expected);
    EXPECT_FALSE(scene->HasPendingObjects());
    EXPECT_TRUE(scene->IsRedrawRequested());
    EXPECT_EQ(table.QueuedDeletionCount() - queuedBefore, static_cast<int>(c.deleted.size()));
    for (int i = 0; i < 3; ++i) {
      const bool deleted = std::find(c.deleted.begin(), c.deleted.end(), i) != c.deleted.end();
      EXPECT_EQ(boxes[i]->GetSerial() == 0, deleted) << "box " << i;
      const bool listed = std::find(c.order.begin(), c.order.end(), i) != c.order.end();
      EXPECT_EQ(boxes[i]->HasFlags(kObjectIndexed), listed) << "box " << i;
    }

    // Start the next case with an empty scene; detached boxes are still
    // alive and freed here.
    for (Object* object : Order()) scene->DeleteObject(*object, false);
    scene->FlushPendingObjects();
    std::vector<ControlRef> refs;
    for (Box* box : boxes) refs.push_back(box->GetRef());
    table.ProcessControlDeletions();
    for (const ControlRef& ref : refs) table.DestroyControl(ref.Get());
  }
}

TEST_F(SceneTest, NothingIsAppliedWhileTheListIsLocked) {
  std::vector<Box*> boxes = Listed(2);
  Box* fresh = NewBox(9);
  {
    SceneObjectList::Lock lock(scene->GetObjectList());
    scene->AddObject(*fresh, true);
    scene->DetachObject(*boxes[0], true);
    scene->DeleteObject(*boxes[1], true);
    scene->FlushPendingObjects();
    EXPECT_EQ(Order(), (std::vector<Object*>{boxes[0], boxes[1]}));
    EXPECT_EQ(scene->PendingAdditions().size(), 1u);
    EXPECT_EQ(scene->PendingDetaches().size(), 1u);
    EXPECT_EQ(scene->PendingDeletions().size(), 1u);
    EXPECT_EQ(table.QueuedDeletionCount(), 0);
  }
  scene->FlushPendingObjects();
  EXPECT_EQ(Order(), std::vector<Object*>{fresh});
  EXPECT_EQ(table.QueuedDeletionCount(), 1);
}

TEST_F(SceneTest, AnObjectDeletingItselfDuringAPassLeavesAtTheNextFlush) {
  std::vector<Box*> boxes = Listed(3);
  boxes[1]->deleteSelfOnUpdate = true;
  scene->GetObjectList().UpdateAll();  // the pass holds the lock
  EXPECT_EQ(Order().size(), 3u);
  EXPECT_EQ(scene->PendingDeletions(), std::vector<Object*>{boxes[1]});
  scene->FlushPendingObjects();
  EXPECT_EQ(Order(), (std::vector<Object*>{boxes[0], boxes[2]}));
  EXPECT_EQ(boxes[1]->GetSerial(), 0u);
}

TEST_F(SceneTest, QueuesIgnoreRequestsWhileTheProgramShutsDown) {
  std::vector<Box*> boxes = Listed(1);
  Box* fresh = NewBox(5);
  app.shuttingDown = true;
  scene->AddObject(*fresh, true);
  scene->DetachObject(*boxes[0], true);
  scene->DeleteObject(*boxes[0], true);
  scene->QueueReorder(*fresh);
  EXPECT_FALSE(scene->HasPendingObjects());
  EXPECT_FALSE(scene->IsChanged());
  EXPECT_EQ(Order(), std::vector<Object*>{boxes[0]});
  app.shuttingDown = false;
}

TEST_F(SceneTest, WalkthroughDefersAdditionsAndLeavesTheChangedMark) {
  enum Op { kAdd, kDetach, kDelete };
  struct Case {
    const char* name;
    Op op;
    bool walkthrough;
    bool flushed;
    bool changed;
  };
  const std::vector<Case> cases = {
      {"add", kAdd, false, true, true},
      {"detach", kDetach, false, true, true},
      {"delete", kDelete, false, true, true},
      {"add during the walkthrough", kAdd, true, false, false},
      {"detach during the walkthrough", kDetach, true, true, false},
      {"delete during the walkthrough", kDelete, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->SetWalkthroughRunning(false);
    std::vector<Box*> boxes = Listed(1);
    Box* target = c.op == kAdd ? NewBox(7) : boxes[0];
    scene->SetWalkthroughRunning(c.walkthrough);
    if (c.op == kAdd) scene->AddObject(*target, true);
    if (c.op == kDetach) scene->DetachObject(*target, true);
    if (c.op == kDelete) scene->DeleteObject(*target, true);
    EXPECT_EQ(!scene->HasPendingObjects(), c.flushed);
    EXPECT_EQ(scene->IsChanged(), c.changed);

    scene->SetWalkthroughRunning(false);
    scene->FlushPendingObjects();
    for (Object* object : Order()) scene->DeleteObject(*object, true);
    if (c.op == kDetach) table.DestroyControl(target);
  }
}

TEST_F(SceneTest, AnObjectQueuedForDeletionElsewhereIsNeitherInsertedNorFreedAgain) {
  Box* box = NewBox(1);
  scene->AddObject(*box, false);
  scene->DeleteObject(*box, false);
  table.QueueControlDeletion(box);  // e.g. a command dropped it meanwhile
  scene->FlushPendingObjects();
  EXPECT_TRUE(Order().empty());
  EXPECT_EQ(table.QueuedDeletionCount(), 1);
  EXPECT_EQ(table.ProcessControlDeletions(), 1);
}

TEST_F(SceneTest, QueueReorderPutsAnObjectBackAtItsPriority) {
  std::vector<Box*> boxes = Listed(3);
  boxes[0]->update = 10;
  scene->QueueReorder(*boxes[0]);
  EXPECT_EQ(Order().front(), boxes[0]) << "queued, not applied";
  scene->FlushPendingObjects();
  EXPECT_EQ(Order(), (std::vector<Object*>{boxes[1], boxes[2], boxes[0]}));
}

// ---- Selection as the commands use it.

TEST_F(SceneTest, SelectObjectsFlushesAndSelectsOnlyObjectsInTheScene) {
  std::vector<Box*> boxes = Listed(2);
  boxes[0]->Select(true);
  Box* pending = NewBox(3);
  Box* outside = NewBox(4);
  scene->AddObject(*pending, false);
  scene->ClearChanged();
  scene->SelectObjects({boxes[1], pending, outside});
  EXPECT_FALSE(boxes[0]->IsSelected());
  EXPECT_TRUE(boxes[1]->IsSelected());
  EXPECT_TRUE(pending->IsSelected());
  EXPECT_FALSE(outside->IsSelected());
  EXPECT_TRUE(scene->IsChanged());

  std::vector<Object*> selected;
  scene->CollectSelected(selected, true);
  EXPECT_EQ(selected, (std::vector<Object*>{boxes[1], pending}));
  scene->DeselectAll();
  scene->CollectSelected(selected, true);
  EXPECT_TRUE(selected.empty());
}

// ---- Marks and events.

TEST_F(SceneTest, CommandsMarkTheSceneAndTellListenersOfDesignChanges) {
  struct Case {
    const char* name;
    bool changesDocument;
    bool modified;
    std::vector<int> codes;
  };
  const int modifiedCode = MakeNotifyCode(kClassScene, Scene::kEventModified);
  const std::vector<Case> cases = {
      {"a selection command", false, false, {}},
      {"an edit", true, true, {modifiedCode}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Box* listener = NewBox(1);
    scene->AddListener(listener);
    scene->ClearChanged();
    scene->ClearModified();
    scene->OnCommandExecuted(c.changesDocument);
    EXPECT_TRUE(scene->IsChanged());
    EXPECT_EQ(scene->IsModified(), c.modified);
    EXPECT_EQ(listener->codes, c.codes);
    table.DestroyControl(listener);
  }

  Box* listener = NewBox(1);
  scene->AddListener(listener);
  Box* ground = NewBox(2);
  scene->NotifyGroundObjectChanged(*ground);
  EXPECT_EQ(listener->codes,
            std::vector<int>{MakeNotifyCode(kClassScene, Scene::kEventGroundObjectChanged)});
  EXPECT_EQ(listener->lastData, ground);
}

TEST_F(SceneTest, ChangeLockCountNeverGoesBelowZero) {
  scene->RaiseChangeLock();
  scene->RaiseChangeLock();
  EXPECT_EQ(scene->GetChangeLockCount(), 2);
  for (int i = 0; i < 3; ++i) scene->LowerChangeLock();
  EXPECT_EQ(scene->GetChangeLockCount(), 0);
}

TEST_F(SceneTest, ToolSlotKeepsThePreviousClassId) {
  Box* first = NewBox(1);
  Box* second = NewBox(2);
  scene->SetToolSlot(first, 40);
  scene->SetToolSlot(second, 41);
  EXPECT_EQ(scene->GetTool(), second);
  EXPECT_EQ(scene->GetToolClassId(), 41);
  EXPECT_EQ(scene->GetPreviousToolClassId(), 40);
}

// ---- The interfaces answer from the scene's state.

TEST_F(SceneTest, LayerQuestionsAnswerFromTheLayerList) {
  LayerList& layers = scene->GetLayers();
  EXPECT_EQ(&GetCmdScene()->GetLayers(), &layers);
  layers.AddLayer("Beds");
  layers.AddLayer("Paths");
  layers.SetHidden(1, true);
  layers.SetLocked(2, true);
  layers.SetCurrentLayer(1);

  struct Case {
    const char* name;
    bool disableInactive;
    int layer;
    bool hidden;
    bool disabled;
  };
  const std::vector<Case> cases = {
      {"the default layer", false, 0, false, false},
      {"a hidden layer", false, 1, true, false},
      {"a locked layer", false, 2, false, true},
      {"outside the list", false, 7, false, false},
      {"inactive layers disabled: another layer", true, 0, false, true},
      {"inactive layers disabled: the current layer", true, 1, true, false},
  };
  const ObjectScene* objects = GetObjectScene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->SetDisableInactiveLayers(c.disableInactive);
    EXPECT_EQ(objects->GetLayerCount(), 3);
    EXPECT_EQ(objects->GetCurrentLayer(), 1);
    EXPECT_EQ(objects->IsLayerHidden(c.layer), c.hidden);
    EXPECT_EQ(objects->IsLayerDisabled(c.layer), c.disabled);
  }
  // A new object goes onto the current layer.
  EXPECT_EQ(NewBox(1)->GetLayer(), 1);
}

TEST_F(SceneTest, FlagsTypeFilterAndContentsAnswerThroughTheInterfaces) {
  const ShapeSceneFlags& shapes = GetShapeSceneFlags();
  const ObjectScene* objects = GetObjectScene();
  const SceneObjectListHost* host = GetSceneObjectListHost();

  scene->SetSubObjectMode(true);
  scene->SetInsertPointsMode(true);
  scene->SetShowTangentHandles(false);
  scene->SetWalkthroughRunning(true);
  EXPECT_TRUE(shapes.IsPointEditMode());
  EXPECT_TRUE(objects->IsSubObjectMode());
  EXPECT_TRUE(shapes.IsInsertPointsMode());
  EXPECT_FALSE(shapes.ShowTangentHandles());
  EXPECT_TRUE(shapes.IsWalkthroughRunning());
  EXPECT_TRUE(objects->IsWalkthroughRunning());
  scene->SetWalkthroughRunning(false);

  HideType(scene->GetObjectList().Filter(), kClassPlant);
  FreezeType(scene->GetObjectList().Filter(), kClassDeck);
  EXPECT_TRUE(objects->IsClassHidden(kClassPlant));
  EXPECT_FALSE(objects->IsClassFrozen(kClassPlant));
  EXPECT_TRUE(objects->IsClassFrozen(kClassDeck));
  EXPECT_FALSE(objects->IsClassHidden(kClassBoxObj));

  scene->SetFileVersion(206);
  EXPECT_EQ(host->GetFileVersion(), 206u);
  EXPECT_FALSE(host->HasTerrain());
  EXPECT_FALSE(host->HoldsObjectOfKind(kClassObject));
  auto* terrain = static_cast<TestTerrain*>(table.CreateControl(kClassTerrain));
  scene->AddObject(*terrain, true);
  EXPECT_TRUE(host->HasTerrain());
  EXPECT_FALSE(host->HasSkybox());
  EXPECT_TRUE(host->HoldsObjectOfKind(kClassObject));
}

TEST_F(SceneTest, TheObjectIteratorWalksTheScenesObjects) {
  std::vector<Box*> boxes = Listed(3);
  SceneObjectIterator iterator;
  std::vector<Object*> walked;
  while (Object* object = iterator.Next()) walked.push_back(object);
  EXPECT_EQ(walked, Order());
  EXPECT_EQ(walked.size(), 3u);
}

}  // namespace
