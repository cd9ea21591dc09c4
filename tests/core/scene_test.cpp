// The scene: its object queues and their flush, the marks and events, and
// the interfaces it answers for objects, commands, shapes and the list.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectiterator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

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
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  // Ignores the matrix, and GetMatrix answers the identity: these objects have no placement, and
  // their extent is what a test puts into bounds.
  void SetMatrix(const Matrix4&) override {}
  // Read from a field that a test may change at any time. The object moves in the list only after
  // a reorder is queued and flushed.
  uint32_t GetUpdatePriority() const override { return update; }
  int SubstituteTool(int) const override { return substitute; }
  BoundingBox GetBounds() const override { return bounds; }
  void Update() override {
    // Asks for an immediate flush, yet the object stays listed during a pass, because the pass
    // holds the list's lock.
    if (deleteSelfOnUpdate) GetScene()->DeleteObject(*this, true);
  }
  // Keeps every code in order of arrival but only the data pointer of the latest notification.
  void OnNotify(Control*, int code, void* data, int) override {
    codes.push_back(code);
    lastData = data;
  }

  uint32_t update = kObjectUpdatePriority;
  // 0 means no substitute; another value names the tool class to use when this object is the
  // single one selected.
  int substitute = 0;
  BoundingBox bounds{Point3(), Point3(1, 1, 1)};
  bool deleteSelfOnUpdate = false;
  std::vector<int> codes;
  void* lastData = nullptr;
};

using Box = TestObj<kClassBoxObj>;
using TestTerrain = TestObj<kClassTerrain>;
using TestGroup = TestObj<kClassGroup>;

// The tools layer as the scene reaches it, recording every call.
class RecordingToolHooks : public SceneToolHooks {
 public:
  // Installs itself for its own lifetime and puts the previous hooks back, so a local variable in
  // a test is enough.
  RecordingToolHooks() { previous_ = SetSceneToolHooks(this); }
  ~RecordingToolHooks() override { SetSceneToolHooks(previous_); }
  // Records the tool before running the callback, so when the callback activates another tool the
  // outer one is listed first.
  void Activate(Control& tool) override {
    activated.push_back(tool.GetClassId());
    if (onActivate) onActivate();
  }
  bool UsesSelection(Control&) override { return usesSelection; }
  void SetCursor(Control& tool) override { cursors.push_back(tool.GetClassId()); }
  void OnSelectionChanged(Control& tool) override { rechecked.push_back(tool.GetClassId()); }
  void AddSnapReferences(Control&, SnapQuery&) override { ++snapReferences; }
  bool IsDragging(Control&) override { return dragging; }

  std::vector<int> activated;
  std::vector<int> cursors;
  std::vector<int> rechecked;
  // Runs at every activation until it is cleared, so a test that sets it for one tool change has
  // to reset it afterwards.
  std::function<void()> onActivate;
  bool usesSelection = false;
  bool dragging = false;
  int snapReferences = 0;
  int titleUpdates = 0;

  // The main window's title refresh, counted.
  class TitleCounter : public SceneFrame {
   public:
    // Keeps a reference to the counter it is given, which must outlive it.
    explicit TitleCounter(int& count) : count_(count) { previous_ = SetSceneFrame(this); }
    ~TitleCounter() override { SetSceneFrame(previous_); }
    void UpdateTitleAndMenus() override { ++count_; }

   private:
    int& count_;
    SceneFrame* previous_ = nullptr;
  };
  // Declared after titleUpdates, so the counter exists before the frame refers to it and is
  // destroyed after it.
  TitleCounter frame{titleUpdates};

 private:
  SceneToolHooks* previous_ = nullptr;
};

// The tool classes that get a creator in the fixture. A test that sets a tool of another class has
// to add that class here.
constexpr int kToolClasses[] = {
    kClassMoveTool,     kClassRotateTool,    kClassScaleTool,    kClassOffsetTool,
    kClassFilletTool,   kClassChamferTool,   kClassSubMoveTool,  kClassSubRotateTool,
    kClassSubScaleTool, kClassLivewalkTool,  kClassPanoramaTool, kClassMovePoolLightTool,
    kClassOrbitTool,    kClassAddShapeTool,
};

// Creates a fresh scene for each test in a table of its own, with creators for the scene, the test
// objects and the tools. The helpers build boxes in and out of the scene, and tests compare the
// list through Order().
class SceneTest : public testing::Test {
 protected:
  SceneTest() : table(registry) {
    // The creators have different types, so the list needs its element type spelled out; it cannot
    // be deduced from the braces.
    for (ControlCreator* creator : std::initializer_list<ControlCreator*>{
             GetCreatorScene(), &boxCreator, &terrainCreator, &groupCreator}) {
      registry.Register(creator);
    }
    for (int classId : kToolClasses) {
      tools.push_back(std::make_unique<TestToolCreator>(classId));
      // The registry gets plain pointers. They stay valid while the vector grows, because each
      // creator is allocated on its own.
      registry.Register(tools.back().get());
    }
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  }
  ~SceneTest() override {
    // Destroys the scene and all boxes, listed or not, while their table is still the current one.
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  // A box with update priority `priority`, in no scene.
  Box* NewBox(uint32_t priority) {
    auto* box = static_cast<Box*>(table.CreateControl(kClassBoxObj));
    // Set before the box joins a scene, since the list places an object by its priority when it is
    // inserted.
    box->update = priority;
    return box;
  }
  // Boxes already in the scene's list, with priorities 1, 2, ...
  std::vector<Box*> Listed(int count) {
    std::vector<Box*> boxes;
    for (int i = 0; i < count; ++i) {
      // The priorities follow creation, so the list order equals the index order: Listed(3) gives
      // boxes 0, 1, 2 with priorities 1, 2, 3.
      boxes.push_back(NewBox(static_cast<uint32_t>(i + 1)));
      scene->AddObject(*boxes.back(), true);
    }
    // Adding the boxes marks the scene, so the marks are cleared and a test sees just those of its
    // own calls.
    scene->ClearChanged();
    scene->ClearRedraw();
    return boxes;
  }
  // Returns a copy, so a loop over it can delete objects while the scene's own list changes.
  std::vector<Object*> Order() const { return scene->GetObjectList().UpdateOrder(); }

  FakeApp app;
  CreatorRegistry registry;
  ClassCreator<Box> boxCreator;
  ClassCreator<TestTerrain> terrainCreator;
  ClassCreator<TestGroup> groupCreator;
  // Declared before the table, so the creators outlive the table that uses them.
  std::vector<std::unique_ptr<TestToolCreator>> tools;
  ControlTable table;
  Scene* scene = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
};

// ---- Life cycle.

TEST_F(SceneTest, RegistersItselfForItsLifeAndStartsEmpty) {
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(GetScene(), scene);
  // The interfaces are base classes of the scene, whose addresses may differ from that of the
  // whole object; the casts make the pointers comparable.
  EXPECT_EQ(GetObjectScene(), static_cast<ObjectScene*>(scene));
  EXPECT_EQ(GetCmdScene(), static_cast<CmdScene*>(scene));
  // The list host and the shapes' flags are parts of the scene.
  EXPECT_NE(GetSceneObjectListHost(), nullptr);
  EXPECT_EQ(&GetShapeSceneFlags(), static_cast<const ShapeSceneFlags*>(&scene->Flags()));
  // Compares addresses: the global gives the list's own vector and not a copy of it.
  EXPECT_EQ(GetSceneObjectArray(), &scene->GetObjectList().UpdateOrder());
  EXPECT_EQ(scene->GetClassName(), "Scene");
  EXPECT_EQ(scene->Document().GetFileVersion(), 209u);
  EXPECT_TRUE(scene->Flags().ShowTangentHandles());
  EXPECT_FALSE(scene->IsChanged() || scene->IsModified() || scene->IsSubObjectMode() ||
               scene->IsWalkthroughRunning() || scene->Flags().IsInsertPointsMode());
  EXPECT_EQ(scene->GetLayerCount(), 1);
  EXPECT_EQ(scene->Tools().GetTool(), nullptr);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), 0);

  // Destroys the scene in the middle of the test to see that it withdraws from all the globals.
  // The pointer is cleared because it would dangle; the teardown works through the table and does
  // not need it.
  table.DestroyControl(scene);
  scene = nullptr;
  EXPECT_EQ(GetScene(), nullptr);
  EXPECT_EQ(GetObjectScene(), nullptr);
  EXPECT_EQ(GetCmdScene(), nullptr);
  EXPECT_EQ(GetSceneObjectListHost(), nullptr);
  EXPECT_EQ(GetSceneObjectArray(), nullptr);
  // The flags can still be asked without a scene. They then answer false, where a new scene
  // answered true.
  EXPECT_FALSE(GetShapeSceneFlags().ShowTangentHandles());
  // An object made without a scene is on layer 0 and filed nowhere.
  Box* box = NewBox(1);
  EXPECT_EQ(box->GetLayer(), 0);
}

// ---- Queues and the flush.

TEST_F(SceneTest, FlushAppliesDetachesThenDeletionsThenAdditions) {
  // Queues operations in some order, flushes once and checks the list. What counts is the fixed
  // order of the flush and the way a later request cancels an earlier one on the same box.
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
  // The last row traced: the list starts as 0, 1; the detach takes out 0, the deletion takes out 1
  // and queues it in the table, and the addition inserts 2. The result is 2 alone, although the
  // addition was queued first.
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
    // The boxes are filled up to three with priorities that continue the row, so index order is
    // priority order in every case. With one box listed, boxes 1 and 2 get priorities 2 and 3, and
    // adding 2 before 1 still ends as 0, 1, 2.
    std::vector<Box*> boxes = Listed(c.listed);
    while (boxes.size() < 3) boxes.push_back(NewBox(static_cast<uint32_t>(boxes.size() + 1)));
    // Deletions are counted as a difference, so entries already waiting in the table do not
    // disturb the result.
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
      // Serial 0 marks a box that is queued for deletion. The box can still be read here, because
      // its memory is released only when ProcessControlDeletions runs below.
      EXPECT_EQ(boxes[i]->GetSerial() == 0, deleted) << "box " << i;
      const bool listed = std::find(c.order.begin(), c.order.end(), i) != c.order.end();
      // The indexed flag has to follow membership in the list, for boxes that were detached or
      // deleted as well.
      EXPECT_EQ(boxes[i]->HasFlags(kObjectIndexed), listed) << "box " << i;
    }

    // Start the next case with an empty scene; detached boxes are still
    // alive and freed here.
    for (Object* object : Order()) scene->DeleteObject(*object, false);
    scene->FlushPendingObjects();
    // The refs are taken before the deletions run, because afterwards some of the plain pointers
    // dangle, while a ref can still be asked whether its box exists.
    std::vector<ControlRef> refs;
    for (Box* box : boxes) refs.push_back(box->GetRef());
    table.ProcessControlDeletions();
    for (const ControlRef& ref : refs) table.DestroyControl(ref.Get());
  }
}

// A pass over the list must not see it change, so a locked list turns immediate requests into
// queued ones. This covers all three kinds of request and an explicit flush.
TEST_F(SceneTest, NothingIsAppliedWhileTheListIsLocked) {
  std::vector<Box*> boxes = Listed(2);
  Box* fresh = NewBox(9);
  {
    // The lock lasts until the end of this block.
    SceneObjectList::Lock lock(scene->GetObjectList());
    scene->AddObject(*fresh, true);
    scene->DetachObject(*boxes[0], true);
    scene->DeleteObject(*boxes[1], true);
    scene->FlushPendingObjects();
    EXPECT_EQ(Order(), (std::vector<Object*>{boxes[0], boxes[1]}));
    EXPECT_EQ(scene->PendingAdditions().size(), 1u);
    EXPECT_EQ(scene->PendingDetaches().size(), 1u);
    EXPECT_EQ(scene->PendingDeletions().size(), 1u);
    // The deletion has not reached the table either, so the box stays fully alive while the lock
    // is held.
    EXPECT_EQ(table.QueuedDeletionCount(), 0);
  }
  // With the lock gone the three requests take effect together: box 0 is detached, box 1 deleted,
  // and the fresh box is left alone in the list.
  scene->FlushPendingObjects();
  EXPECT_EQ(Order(), std::vector<Object*>{fresh});
  EXPECT_EQ(table.QueuedDeletionCount(), 1);
}

TEST_F(SceneTest, AnObjectDeletingItselfDuringAPassLeavesAtTheNextFlush) {
  std::vector<Box*> boxes = Listed(3);
  boxes[1]->deleteSelfOnUpdate = true;
  scene->GetObjectList().UpdateAll();  // the pass holds the lock
  // The box asked for its deletion with an immediate flush during the pass, and yet all three are
  // still listed.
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
  // A request that is dropped must not leave a changed mark behind.
  EXPECT_FALSE(scene->IsChanged());
  EXPECT_EQ(Order(), std::vector<Object*>{boxes[0]});
  // Reset so that the teardown runs in the normal state.
  app.shuttingDown = false;
}

// During the walkthrough only additions wait in the queue. Detaches and deletions still take
// effect at once, and none of the three marks the scene as changed.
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
    // Must be off before Listed runs, or its additions would stay queued and the case would start
    // with an empty list.
    scene->Flags().SetWalkthroughRunning(false);
    std::vector<Box*> boxes = Listed(1);
    // An addition needs a box that is not in the scene yet; the other two operations work on the
    // listed one.
    Box* target = c.op == kAdd ? NewBox(7) : boxes[0];
    scene->Flags().SetWalkthroughRunning(c.walkthrough);
    if (c.op == kAdd) scene->AddObject(*target, true);
    if (c.op == kDetach) scene->DetachObject(*target, true);
    if (c.op == kDelete) scene->DeleteObject(*target, true);
    EXPECT_EQ(!scene->HasPendingObjects(), c.flushed);
    EXPECT_EQ(scene->IsChanged(), c.changed);

    // Ends the walkthrough so that the flush can apply the deferred addition. The loop after it
    // then finds every remaining object and empties the scene for the next row.
    scene->Flags().SetWalkthroughRunning(false);
    scene->FlushPendingObjects();
    for (Object* object : Order()) scene->DeleteObject(*object, true);
    // A detached box is alive but no longer in the list, so the loop above does not reach it.
    if (c.op == kDetach) table.DestroyControl(target);
  }
}

// The box sits in the scene's addition and deletion queues when the table takes it for deletion
// too. The flush has to notice this, or it would insert a dying object or queue it a second time.
TEST_F(SceneTest, AnObjectQueuedForDeletionElsewhereIsNeitherInsertedNorFreedAgain) {
  Box* box = NewBox(1);
  scene->AddObject(*box, false);
  scene->DeleteObject(*box, false);
  table.QueueControlDeletion(box);  // e.g. a command dropped it meanwhile
  scene->FlushPendingObjects();
  EXPECT_TRUE(Order().empty());
  // One entry and not two, so the box is freed a single time when the deletions are processed.
  EXPECT_EQ(table.QueuedDeletionCount(), 1);
  EXPECT_EQ(table.ProcessControlDeletions(), 1);
}

TEST_F(SceneTest, QueueReorderPutsAnObjectBackAtItsPriority) {
  std::vector<Box*> boxes = Listed(3);
  // Changing the priority does not move the box by itself. With 10 against 2 and 3 it belongs at
  // the end, and it gets there through the reorder and the flush.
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
  // Left in the queue on purpose: SelectObjects has to flush first, or this box would be passed
  // over like the one outside the scene.
  scene->AddObject(*pending, false);
  // Cleared after the queued addition, which marks the scene as well, so the mark checked below
  // comes from SelectObjects.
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
  // The vector still holds the two boxes found before, so the empty result also shows that
  // CollectSelected starts the list afresh.
  scene->CollectSelected(selected, true);
  EXPECT_TRUE(selected.empty());
}

// ---- Marks and events.

TEST_F(SceneTest, CommandsMarkTheSceneAndTellListenersOfDesignChanges) {
  // A command always leaves the changed mark. Only one that alters the document also sets the
  // modified mark and sends the event, so selecting objects does not make the design count as
  // edited.
  struct Case {
    const char* name;
    bool changesDocument;
    bool modified;
    std::vector<int> codes;
  };
  // A notification code combines the class of the sender with the event, which is why the listener
  // can compare a single number.
  const int modifiedCode = MakeNotifyCode(kClassScene, Scene::kEventModified);
  const std::vector<Case> cases = {
      {"a selection command", false, false, {}},
      {"an edit", true, true, {modifiedCode}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A listener need not be in the scene, so this box is created but not added.
    Box* listener = NewBox(1);
    scene->AddListener(listener);
    scene->ClearChanged();
    scene->ClearModified();
    scene->Document().OnCommandExecuted(c.changesDocument);
    EXPECT_TRUE(scene->IsChanged());
    EXPECT_EQ(scene->IsModified(), c.modified);
    EXPECT_EQ(listener->codes, c.codes);
    // Each row has its own listener, which starts with no codes recorded.
    table.DestroyControl(listener);
  }

  Box* listener = NewBox(1);
  scene->AddListener(listener);
  Box* ground = NewBox(2);
  scene->Document().NotifyGroundObjectChanged(*ground);
  EXPECT_EQ(listener->codes,
            std::vector<int>{MakeNotifyCode(kClassScene, Scene::kEventGroundObjectChanged)});
  // The object that became the ground travels as the data of the event.
  EXPECT_EQ(listener->lastData, ground);
}

TEST_F(SceneTest, ChangeLockCountNeverGoesBelowZero) {
  scene->RaiseChangeLock();
  scene->RaiseChangeLock();
  EXPECT_EQ(scene->GetChangeLockCount(), 2);
  // Three lowerings answer two raises. The third has nothing left to lower, and the count stays at
  // 0 instead of becoming -1.
  for (int i = 0; i < 3; ++i) scene->LowerChangeLock();
  EXPECT_EQ(scene->GetChangeLockCount(), 0);
}

// ---- Tools.

TEST_F(SceneTest, SetToolMakesTheToolCurrentAndKeepsThePreviousClass) {
  // The hooks are created before the first tool, so every activation and title refresh of the test
  // is counted.
  RecordingToolHooks hooks;
  hooks.usesSelection = true;
  Control* move = scene->SetTool(0);  // 0: the default tool
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  // There was no tool before the first one, so the previous class is still 0.
  EXPECT_EQ(scene->Tools().GetPreviousToolClassId(), 0);
  EXPECT_EQ(hooks.activated, std::vector<int>{kClassMoveTool});
  EXPECT_TRUE(scene->IsChanged()) << "a tool on the selection refreshes the interface";
  EXPECT_TRUE(scene->IsRedrawRequested());
  EXPECT_EQ(hooks.titleUpdates, 1);

  // Choosing the current tool again re-applies its cursor only.
  EXPECT_EQ(scene->SetTool(kClassMoveTool), move);
  // The count of 1 still stems from the first call: the same tool is returned without being
  // activated again.
  EXPECT_EQ(hooks.activated.size(), 1u);
  EXPECT_EQ(hooks.cursors, std::vector<int>{kClassMoveTool});

  // Taken while the tool exists, because the plain pointer dangles after the switch and only a ref
  // can tell that the tool is gone.
  const ControlRef oldRef = move->GetRef();
  Control* rotate = scene->SetTool(kClassRotateTool);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRotateTool);
  EXPECT_EQ(scene->Tools().GetPreviousToolClassId(), kClassMoveTool);
  EXPECT_EQ(oldRef.Get(), nullptr) << "the replaced tool is destroyed at once";
  EXPECT_EQ(scene->Tools().GetTool(), rotate);

  // A posted kind-0 event switches tools.
  scene->OnPostedEvent(PostedEvent{scene->GetRef(), 0, kClassScaleTool});
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassScaleTool);
}

TEST_F(SceneTest, SetToolRefusesRecursionAndTheWalkthroughKeepsItsTools) {
  RecordingToolHooks hooks;
  scene->SetTool(kClassMoveTool);

  // A tool that asks for another tool while it activates.
  Control* inner = reinterpret_cast<Control*>(1);
  hooks.onActivate = [&] { inner = scene->SetTool(kClassScaleTool); };
  Control* rotate = scene->SetTool(kClassRotateTool);
  // Cleared because the later tool changes would run the callback as well and ask for the scale
  // tool again.
  hooks.onActivate = nullptr;
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRotateTool);
  EXPECT_EQ(inner, rotate) << "the inner call answers the tool being activated";
  // Must hold before last() is called, which needs a list that is not empty.
  ASSERT_FALSE(app.logLines.isEmpty());
  EXPECT_TRUE(app.logLines.last().contains("Preventing recursion in SetTool()"));

  struct Case {
    const char* name;
    int requested;
    int current;  // afterwards
  };
  // The rows build on each other. The walkthrough tool set by the first is what the next two must
  // keep; class 0 stands for the move tool and is refused like it.
  const std::vector<Case> cases = {
      {"the walkthrough tool", kClassLivewalkTool, kClassLivewalkTool},
      {"the move tool is ignored", kClassMoveTool, kClassLivewalkTool},
      {"the default tool is ignored", 0, kClassLivewalkTool},
      {"the panorama tool", kClassPanoramaTool, kClassPanoramaTool},
  };
  scene->Flags().SetWalkthroughRunning(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->SetTool(c.requested);
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), c.current);
  }
  scene->Flags().SetWalkthroughRunning(false);
}

TEST_F(SceneTest, ASingleSelectedObjectMaySubstituteTheTool) {
  RecordingToolHooks hooks;
  // The two boxes name different substitutes, so the tool that results shows whose wish was
  // followed.
  std::vector<Box*> boxes = Listed(2);
  boxes[0]->substitute = kClassOffsetTool;
  boxes[1]->substitute = kClassScaleTool;

  boxes[0]->Select(true);
  scene->SetTool(kClassMoveTool);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassOffsetTool);

  boxes[1]->Select(true);  // two selected: no substitution
  // Neither the offset nor the scale tool takes over, so the request for the rotate tool stands as
  // it was made.
  scene->SetTool(kClassRotateTool);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRotateTool);
}

TEST_F(SceneTest, TheEditModeSwapsTransformToolsForTheirSubObjectVariants) {
  RecordingToolHooks hooks;
  struct Case {
    bool subObjectMode;
    int current;
    int becomes;
  };
  // The mapping is not symmetric: the offset tool becomes the sub-object move tool, but leaving
  // the mode turns that into the plain move tool. Fillet and chamfer fall back to the move tool
  // outside the mode, and the pool light tool gives way to it in both.
  const std::vector<Case> cases = {
      {true, kClassMoveTool, kClassSubMoveTool},
      {true, kClassRotateTool, kClassSubRotateTool},
      {true, kClassScaleTool, kClassSubScaleTool},
      {true, kClassOffsetTool, kClassSubMoveTool},
      {true, kClassMovePoolLightTool, kClassMoveTool},
      {true, kClassSubMoveTool, kClassSubMoveTool},
      {true, kClassFilletTool, kClassFilletTool},
      {true, kClassOrbitTool, kClassOrbitTool},
      {false, kClassSubMoveTool, kClassMoveTool},
      {false, kClassMovePoolLightTool, kClassMoveTool},
      {false, kClassMoveTool, kClassMoveTool},
      {false, kClassSubRotateTool, kClassRotateTool},
      {false, kClassSubScaleTool, kClassScaleTool},
      {false, kClassFilletTool, kClassMoveTool},
      {false, kClassChamferTool, kClassMoveTool},
      {false, kClassOffsetTool, kClassOffsetTool},
      {false, kClassOrbitTool, kClassOrbitTool},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ClassNameOf(c.current).toStdString() + (c.subObjectMode ? " on" : " off"));
    // The mode is off while the starting tool is set, so the swap under test happens in
    // SyncToolWithEditMode and not earlier.
    scene->Flags().SetSubObjectMode(false);
    scene->SetTool(c.current);
    scene->Flags().SetSubObjectMode(c.subObjectMode);
    // Setting the starting tool may have called the hook already, so the count begins here.
    hooks.rechecked.clear();
    const bool same = scene->Tools().SyncToolWithEditMode();
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), c.becomes);
    // The return value tells whether the tool stayed the same, so it must be false exactly when a
    // swap took place.
    EXPECT_EQ(same, c.becomes == c.current);
    EXPECT_EQ(hooks.rechecked.size(), same ? 0u : 1u) << "a new tool re-checks the selection";
  }
}

TEST_F(SceneTest, SubObjectFlagsMarkTheSceneOnlyWhenTheyChange) {
  struct Step {
    enum { kMode, kSelected } what;
    bool on;
    bool mode, selected, changed;  // afterwards
  };
  // The steps run on one scene, each from the state the last one left. The repeated steps show
  // that setting a flag to the value it already has does not mark the scene.
  const std::vector<Step> steps = {
      {Step::kSelected, true, false, false, false},  // outside the mode: ignored
      {Step::kMode, true, true, false, true},
      {Step::kMode, true, true, false, false},
      {Step::kSelected, true, true, true, true},
      {Step::kSelected, true, true, true, false},
      {Step::kMode, false, false, false, true},  // leaving clears the selection flag
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const Step& step = steps[i];
    // Cleared before every step, so the mark belongs to this step alone.
    scene->ClearChanged();
    if (step.what == Step::kMode) scene->Flags().SetSubObjectMode(step.on);
    if (step.what == Step::kSelected) scene->Flags().SetSubObjectSelected(step.on);
    EXPECT_EQ(scene->IsSubObjectMode(), step.mode);
    EXPECT_EQ(scene->Flags().IsSubObjectSelected(), step.selected);
    EXPECT_EQ(scene->IsChanged(), step.changed);
  }
}

TEST_F(SceneTest, DraggingSubObjectsNeedsASubMoveToolWithADrag) {
  RecordingToolHooks hooks;
  // The hook reports a drag from the start, so the false answer for the move tool comes from the
  // tool's class and not from the drag.
  hooks.dragging = true;
  scene->SetTool(kClassMoveTool);
  EXPECT_FALSE(scene->Tools().IsDraggingSubObjects());
  scene->SetTool(kClassSubMoveTool);
  EXPECT_TRUE(scene->Tools().IsDraggingSubObjects());
  hooks.dragging = false;
  EXPECT_FALSE(scene->Tools().IsDraggingSubObjects());
  // The current tool is the sub-object move tool, so asking for it as an add-shape tool gives
  // null.
  EXPECT_EQ(AsAddShapeTool(scene->Tools().GetTool()), nullptr);
  Control* addShape = scene->SetTool(kClassAddShapeTool);
  ASSERT_NE(addShape, nullptr);
  EXPECT_EQ(AsAddShapeTool(addShape), addShape);
}

// ---- Selection services.

TEST_F(SceneTest, CommitSelectionRecordsOnlyARealChange) {
  std::vector<Box*> boxes = Listed(3);
  boxes[0]->Select(true);
  // A copy of the selection before the tool works on it. CommitSelection compares the present
  // selection with this list.
  std::vector<Object*> before;
  scene->CollectSelected(before, true);

  // Unchanged: nothing happens.
  scene->ClearChanged();
  scene->CommitSelection(before);
  EXPECT_FALSE(scene->IsChanged());

  // A tool changed the selection; the commit leaves it as the tool made it.
  boxes[0]->Select(false);
  boxes[2]->Select(true);
  // The commit gets the old list to compare with, and must not select it again: box 2 stays
  // selected and box 0 does not return.
  scene->CommitSelection(before);
  std::vector<Object*> now;
  scene->CollectSelected(now, true);
  EXPECT_EQ(now, std::vector<Object*>{boxes[2]});
}

TEST_F(SceneTest, SelectionBoundsFallBackToTheTerrain) {
  std::vector<Box*> boxes = Listed(2);
  boxes[0]->bounds = BoundingBox(Point3(0, 0, 0), Point3(10, 5, 10));
  boxes[1]->bounds = BoundingBox(Point3(20, -5, 20), Point3(30, 0, 40));
  BoundingBox none = scene->Selection().GetSelectionBounds();
  // In an empty box the minimum lies above the maximum, which is how a caller can recognise it.
  EXPECT_GT(none.min.x, none.max.x) << "no selection, no terrain: the empty box";

  auto* terrain = static_cast<TestTerrain*>(table.CreateControl(kClassTerrain));
  terrain->bounds = BoundingBox(Point3(-100, 0, -100), Point3(100, 0, 100));
  scene->AddObject(*terrain, true);
  // With a terrain in the scene but nothing selected, the bounds are those of the terrain.
  EXPECT_EQ(scene->Selection().GetSelectionBounds().min.x, -100.0f);

  boxes[0]->Select(true);
  boxes[1]->Select(true);
  // The union of both boxes: x from 0 to 30, y from -5 to 5, z from 0 to 40. A minimum x of -100
  // would mean that the terrain was still counted in.
  const BoundingBox both = scene->Selection().GetSelectionBounds();
  EXPECT_EQ(both.min.x, 0.0f);
  EXPECT_EQ(both.min.y, -5.0f);
  EXPECT_EQ(both.max.z, 40.0f);
}

TEST_F(SceneTest, HighlightingMarksTopLevelOwnersAndRedrawsOnlyOnChange) {
  std::vector<Box*> boxes = Listed(3);
  auto* group = static_cast<TestGroup*>(table.CreateControl(kClassGroup));
  scene->AddObject(*group, true);
  boxes[1]->SetLink(group);
  boxes[2]->SetLink(boxes[0]);  // owned by something that is not a group

  // Each step starts from the highlighting the last one left, and redraw tells whether the set of
  // lit objects changed.
  struct Step {
    const char* name;
    std::vector<Object*> list;
    std::vector<Object*> highlighted;
    bool redraw;
  };
  // In the fourth step the climb goes from box 2 to box 0, which is no group, so nothing is lit.
  // The redraw is still needed, because the group from the step before goes dark.
  const std::vector<Step> steps = {
      {"a plain object", {boxes[0]}, {boxes[0]}, true},
      {"the same again", {boxes[0]}, {boxes[0]}, false},
      {"a group member lights its group", {boxes[1]}, {group}, true},
      {"a non-group owner ends the climb", {boxes[2]}, {}, true},
      {"the group directly and through a member", {group, boxes[1]}, {group}, true},
      {"empty list", {}, {}, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    scene->ClearRedraw();
    scene->Selection().HighlightObjects(step.list);
    EXPECT_EQ(scene->IsRedrawRequested(), step.redraw);
    // All four objects are checked and not only the listed ones, so a highlight left from an
    // earlier step is found.
    for (Object* object : {static_cast<Object*>(boxes[0]), static_cast<Object*>(boxes[1]),
                           static_cast<Object*>(boxes[2]), static_cast<Object*>(group)}) {
      const bool expected = std::find(step.highlighted.begin(), step.highlighted.end(), object) !=
                            step.highlighted.end();
      EXPECT_EQ(object->HasFlags(kObjectHighlighted), expected);
    }
  }

  scene->Selection().SetHighlightingOn(false);
  scene->Selection().HighlightObjects({boxes[0]});
  EXPECT_FALSE(boxes[0]->HasFlags(kObjectHighlighted)) << "the option is off";
}

// ---- Snapping.

// The snapping layer as the scene reaches it. The query itself stays
// opaque to the scene: the fake hands out a block of storage as its handle.
class RecordingSnapper : public SceneSnapper {
 public:
  // Installs itself as the snapping layer until it is destroyed. The fakes record the order of the
  // calls and give fixed results, so the test sees the route of a query and not its geometry.
  RecordingSnapper() { previous_ = SetSceneSnapper(this); }
  ~RecordingSnapper() override { SetSceneSnapper(previous_); }
  bool IsSnapEnabled() const override { return enabled; }
  uint32_t GetEnabledSnapKinds() const override { return enabledKinds; }
  int GetSnapTolerance() const override { return 25; }
  SnapQuery& BeginQuery(const Point3& point, float limit, uint32_t kinds, int) override {
    cursor = point;
    begunLimit = limit;
    begunKinds = kinds;
    calls.push_back("begin");
    return Handle();
  }
  // The storage serves as an address and nothing else; no method of the fake reads it as a
  // SnapQuery.
  SnapQuery& Handle() { return *reinterpret_cast<SnapQuery*>(handle_); }
  void TestGrid(SnapQuery&) override { calls.push_back("grid"); }
  void TestRadius(SnapQuery&, const Point3&, float, float, float) override {
    calls.push_back("radius");
  }
  // Reports the starting point and leaves the shape and the kinds as the caller set them. It is
  // const, which is why the counter of reads is mutable.
  void Read(const SnapQuery&, Point3& out, const Shape*&, uint32_t&) const override {
    out = cursor;
    ++reads;
  }
  // Succeeds whatever was tested, so the snapped point in a result can come from nowhere else.
  bool Result(const SnapQuery&, Point3& out) const override {
    out = snapped;
    return true;
  }
  void KeepAsLast(const SnapQuery&) override { calls.push_back("keep"); }
  void ClearLast() override { calls.push_back("clear"); }

  bool enabled = true;
  // Comes to 0x3F, with the bit 0x40 off. A request of 0x47 therefore leaves 0x07, which shows
  // that both masks are applied.
  uint32_t enabledKinds = 0x3F & ~0x40u;
  Point3 cursor;
  Point3 snapped{48, 0, 96};
  float begunLimit = 0;
  uint32_t begunKinds = 0;
  std::vector<std::string> calls;
  mutable int reads = 0;

 private:
  alignas(16) unsigned char handle_[16] = {};
  SceneSnapper* previous_ = nullptr;
};

TEST_F(SceneTest, SnapPointRunsTheGridTheObjectsAndTheToolThroughOneQuery) {
  RecordingToolHooks hooks;
  scene->SetTool(kClassMoveTool);
  // Two objects for the query to visit. They show up in the count of reads and not in the list of
  // calls.
  Listed(2);
  const Point3 point(50, 0, 95);
  struct Case {
    const char* name;
    bool snapper;
    bool enabled;
    int mode;
    bool snapped;
  };
  const std::vector<Case> cases = {
      {"no snapping layer", false, true, 0x7, false},
      {"snapping off", true, false, 0x7, false},
      {"no kind requested", true, true, 0, false},
      {"snapping", true, true, 0x47, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<RecordingSnapper> snapper;
    // Lives for one row, so the first row runs with no snapping layer installed by the test.
    if (c.snapper) snapper = std::make_unique<RecordingSnapper>();
    if (snapper) snapper->enabled = c.enabled;
    hooks.snapReferences = 0;
    Point3 out;
    EXPECT_EQ(GetObjectScene()->SnapPoint(out, point, c.mode), c.snapped);
    // Without a snap the point comes back unchanged, so a caller can use the result in either
    // case.
    EXPECT_EQ(out, c.snapped ? Point3(48, 0, 96) : point);
    if (!c.snapped) {
      if (snapper) {
        EXPECT_TRUE(snapper->calls.empty());
      }
      continue;
    }
    // The query is begun once and kept as the last snap when it is done. The refused rows above
    // make none of these calls.
    EXPECT_EQ(snapper->calls, (std::vector<std::string>{"begin", "grid", "keep"}));
    // The limit is the tolerance squared, 25 * 25 = 625, while the tolerance itself is a plain
    // distance.
    EXPECT_EQ(snapper->begunLimit, 625.0f);
    EXPECT_EQ(snapper->begunKinds, 0x7u) << "requested kinds AND the enabled kinds";
    EXPECT_GE(snapper->reads, 1) << "the objects read the query";
    // The current tool adds its own reference points once per query.
    EXPECT_EQ(hooks.snapReferences, 1);

    // A tool change forgets the last snap; objects reach the query's arcs.
    snapper->calls.clear();
    scene->SetTool(kClassRotateTool);
    scene->TestSnapRadius(snapper->Handle(), Point3(), 5, 0, 1);
    EXPECT_EQ(snapper->calls, (std::vector<std::string>{"clear", "radius"}));
  }
}

// ---- The interfaces answer from the scene's state.

TEST_F(SceneTest, LayerQuestionsAnswerFromTheLayerList) {
  LayerList& layers = scene->GetLayers();
  EXPECT_EQ(&GetCmdScene()->GetLayers(), &layers);
  // A new scene has one layer, so these become layers 1 and 2 and the count is 3.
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
  // Hidden and disabled are separate answers. With inactive layers disabled, layer 0 is disabled
  // because layer 1 is current, while layer 1 stays enabled although it is hidden. An index
  // outside the list is neither.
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
    scene->Flags().SetDisableInactiveLayers(c.disableInactive);
    EXPECT_EQ(objects->GetLayerCount(), 3);
    EXPECT_EQ(objects->GetCurrentLayer(), 1);
    EXPECT_EQ(objects->IsLayerHidden(c.layer), c.hidden);
    EXPECT_EQ(objects->IsLayerDisabled(c.layer), c.disabled);
  }
  // A new object goes onto the current layer.
  EXPECT_EQ(NewBox(1)->GetLayer(), 1);
}

TEST_F(SceneTest, FlagsTypeFilterAndContentsAnswerThroughTheInterfaces) {
  // All of these read the one scene: values are set through its parts and read back through the
  // interfaces the other layers use.
  const ShapeSceneFlags& shapes = GetShapeSceneFlags();
  const ObjectScene* objects = GetObjectScene();
  const SceneObjectListHost* host = GetSceneObjectListHost();

  scene->Flags().SetSubObjectMode(true);
  scene->Flags().SetInsertPointsMode(true);
  scene->Flags().SetShowTangentHandles(false);
  scene->Flags().SetWalkthroughRunning(true);
  EXPECT_TRUE(shapes.IsPointEditMode());
  EXPECT_TRUE(objects->IsSubObjectMode());
  EXPECT_TRUE(shapes.IsInsertPointsMode());
  EXPECT_FALSE(shapes.ShowTangentHandles());
  EXPECT_TRUE(shapes.IsWalkthroughRunning());
  EXPECT_TRUE(objects->IsWalkthroughRunning());
  // Switched off before the terrain is added below, since the walkthrough would leave the addition
  // in the queue and HasTerrain would stay false.
  scene->Flags().SetWalkthroughRunning(false);

  HideType(scene->GetObjectList().Filter(), kClassPlant);
  FreezeType(scene->GetObjectList().Filter(), kClassDeck);
  // Hiding and freezing are separate marks, so a hidden plant is not frozen.
  EXPECT_TRUE(objects->IsClassHidden(kClassPlant));
  EXPECT_FALSE(objects->IsClassFrozen(kClassPlant));
  EXPECT_TRUE(objects->IsClassFrozen(kClassDeck));
  EXPECT_FALSE(objects->IsClassHidden(kClassBoxObj));

  scene->Document().SetFileVersion(206);
  EXPECT_EQ(host->GetFileVersion(), 206u);
  EXPECT_FALSE(host->HasTerrain());
  // False here because the scene is empty. After the terrain is added the same question is true,
  // since a terrain counts as a kind of object.
  EXPECT_FALSE(host->HoldsObjectOfKind(kClassObject));
  auto* terrain = static_cast<TestTerrain*>(table.CreateControl(kClassTerrain));
  scene->AddObject(*terrain, true);
  EXPECT_TRUE(host->HasTerrain());
  EXPECT_FALSE(host->HasSkybox());
  EXPECT_TRUE(host->HoldsObjectOfKind(kClassObject));
}

TEST_F(SceneTest, TheObjectIteratorWalksTheScenesObjects) {
  std::vector<Box*> boxes = Listed(3);
  // The iterator is given no scene and finds the current one itself.
  SceneObjectIterator iterator;
  std::vector<Object*> walked;
  while (Object* object = iterator.Next()) walked.push_back(object);
  // The walk follows the update order, and Next ends it with null after the last object.
  EXPECT_EQ(walked, Order());
  EXPECT_EQ(walked.size(), 3u);
}

}  // namespace
