// The table of live controls: ids and serials, deferred and immediate
// deletion, creation through the registry and posted events.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/control.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "support/fakeapp.h"

namespace {

// Checks how a ControlTable hands out ids, deletes controls and routes posted events, using a
// control class that reports back to the tests. The fixture registers one creator that makes
// Tracked controls and one that makes nothing, then installs a fresh table as the current one. The
// table owns the controls, so the plain pointers held by the tests dangle once a control is
// deleted. Deletions are therefore read from this global list, while deliveries are read from the
// received list of a live control. The frame tests near the end run deletion and delivery together
// as one pass.
std::vector<int> gDeletedIds;

// A control that records its deletion and what is posted to it.
class Tracked : public Control {
 public:
  static constexpr int kClassId = kClassScene;
  using Control::Control;
  // The id is recorded before onDelete runs, so an owner stands before the parts its hook drops.
  // The table must leave the id readable until the destructor has run.
  ~Tracked() override {
    gDeletedIds.push_back(GetId());
    if (onDelete) onDelete();
  }
  int GetClassId() const override { return kClassId; }
  void OnPostedEvent(const PostedEvent& event) override {
    received.push_back(event.value);
    if (onEvent) onEvent(event);
  }

  std::vector<int> received;
  std::function<void()> onDelete;
  std::function<void(const PostedEvent&)> onEvent;
};

class ControlTableTest : public testing::Test {
 protected:
  // The creators are registered before a table is built on the registry. The global list is
  // cleared because controls left alive by an earlier test add their ids to it when that test's
  // table is dropped.
  ControlTableTest() {
    registry.Register(&trackedCreator);
    registry.Register(&toolCreator);
    table = std::make_unique<ControlTable>(registry);
    previous_ = ControlTable::SetCurrent(table.get());
    gDeletedIds.clear();
  }
  // The table goes first, while the registry and the creators still exist, because a control's
  // destructor may still create controls. Only then is the previously current table put back.
  ~ControlTableTest() override {
    table.reset();
    ControlTable::SetCurrent(previous_);
  }

  // The cast holds because trackedCreator is the creator registered under this class id.
  Tracked* New() { return static_cast<Tracked*>(table->CreateControl(Tracked::kClassId)); }

  FakeApp app;
  CreatorRegistry registry;
  ClassCreator<Tracked> trackedCreator;
  AbstractClassCreator<kClassTool> toolCreator;
  std::unique_ptr<ControlTable> table;

 private:
  ControlTable* previous_ = nullptr;
};

// AllocateControlId takes a slot and a serial without putting a control there. After three calls
// the first real control therefore gets id 3 and serial 4.
TEST_F(ControlTableTest, IdsAreNewSlotsOrTheLastFreedAndSerialsCountFromOne) {
  for (int i = 0; i < 3; ++i) {
    ControlIdentity identity = table->AllocateControlId();
    EXPECT_EQ(identity.id, i);
    EXPECT_EQ(identity.serial, static_cast<uint32_t>(i + 1));
  }
  EXPECT_EQ(table->SlotCount(), 3);
  Tracked* t = New();
  EXPECT_EQ(t->GetId(), 3);
  EXPECT_EQ(t->GetSerial(), 4u);
  EXPECT_EQ(table->ControlAt(3), t);
  // The slots run from 0 to 3, so -1 and 4 are the nearest ids outside them; both must give null.
  EXPECT_EQ(table->ControlAt(-1), nullptr);
  EXPECT_EQ(table->ControlAt(4), nullptr);
}

TEST_F(ControlTableTest, QueuedIdsAreReusedLastFreedFirst) {
  std::vector<Tracked*> controls;
  for (int i = 0; i < 8; ++i) controls.push_back(New());
  table->QueueControlDeletion(controls[3]);
  table->QueueControlDeletion(controls[7]);
  EXPECT_EQ(table->QueuedDeletionCount(), 2);
  EXPECT_TRUE(gDeletedIds.empty());

  EXPECT_EQ(table->ProcessControlDeletions(), 2);
  EXPECT_EQ(gDeletedIds, (std::vector<int>{7, 3}));  // the queue runs from its end
  // Control 7 was deleted first and 3 after it, so 3 is the last id freed and comes back first.
  // With both used up, the next id is the new slot 8.
  EXPECT_EQ(New()->GetId(), 3);
  EXPECT_EQ(New()->GetId(), 7);
  EXPECT_EQ(New()->GetId(), 8);
}

TEST_F(ControlTableTest, DestroyDeletesAtOnceAndFreesTheId) {
  Tracked* a = New();
  New();
  table->DestroyControl(a);
  EXPECT_EQ(gDeletedIds, (std::vector<int>{0}));
  EXPECT_EQ(table->ControlAt(0), nullptr);
  EXPECT_EQ(New()->GetId(), 0);
  // Null is accepted by both ways of dropping a control and adds nothing to the queue.
  table->DestroyControl(nullptr);
  table->QueueControlDeletion(nullptr);
  EXPECT_EQ(table->QueuedDeletionCount(), 0);
}

TEST_F(ControlTableTest, AControlIsDeletedOnceHoweverItIsDropped) {
  Tracked* twice = New();
  Tracked* queuedThenDestroyed = New();
  table->QueueControlDeletion(twice);
  table->QueueControlDeletion(twice);
  table->QueueControlDeletion(queuedThenDestroyed);
  table->DestroyControl(queuedThenDestroyed);
  EXPECT_EQ(gDeletedIds, (std::vector<int>{1}));
  // Control 0 was queued twice but counts once, and control 1 left the queue when it was destroyed
  // directly, so one deletion remains.
  EXPECT_EQ(table->ProcessControlDeletions(), 1);
  EXPECT_EQ(gDeletedIds, (std::vector<int>{1, 0}));
  // Both ids are free once, not twice.
  EXPECT_EQ(New()->GetId(), 0);
  EXPECT_EQ(New()->GetId(), 1);
  // An id freed twice would come out again here. Getting the new slot 2 shows that just 0 and 1
  // were free.
  EXPECT_EQ(New()->GetId(), 2);
}

TEST_F(ControlTableTest, ControlsQueuedByADestructorGoInTheSamePass) {
  Tracked* owner = New();
  Tracked* part = New();
  // The hook runs inside ProcessControlDeletions, so the pass has to look at the queue again after
  // each destructor. A count taken at the start would stop at 1 and leave the part behind.
  owner->onDelete = [this, part] { table->QueueControlDeletion(part); };
  table->QueueControlDeletion(owner);
  EXPECT_EQ(table->ProcessControlDeletions(), 2);
  EXPECT_EQ(gDeletedIds, (std::vector<int>{0, 1}));
}

TEST_F(ControlTableTest, DroppingTheTableDeletesEveryControl) {
  Tracked* owner = New();
  New();
  New();
  // A destructor that makes a control while the table empties.
  ControlTable* t = table.get();  // table is null while reset() deletes it
  owner->onDelete = [t] { t->CreateControl(Tracked::kClassId); };
  table.reset();
  // Three controls were made by the test and a fourth by the owner's destructor; the table must
  // keep emptying until that one is gone too.
  EXPECT_EQ(gDeletedIds.size(), 4u);
  EXPECT_EQ(ControlTable::Current(), nullptr);
}

TEST_F(ControlTableTest, ResolveChecksSlotIdAndSerial) {
  Tracked* a = New();
  EXPECT_EQ(table->Resolve(0, a->GetSerial()), a);
  // The control has serial 1, so serial 2 in the right slot must fail, as must the right serial
  // with a slot that is out of range.
  EXPECT_EQ(table->Resolve(0, a->GetSerial() + 1), nullptr);
  EXPECT_EQ(table->Resolve(0, 0), nullptr);
  EXPECT_EQ(table->Resolve(-1, a->GetSerial()), nullptr);
  EXPECT_EQ(table->Resolve(1, a->GetSerial()), nullptr);
  // Queueing sets the control's serial to 0 while it stays in slot 0, so a plain comparison of id
  // and serial would match {0, 0}.
  table->QueueControlDeletion(a);
  // A reference read from a file without keys ({0, 0}) must not reach the
  // queued control in slot 0.
  EXPECT_EQ(table->Resolve(0, 0), nullptr);
}

TEST_F(ControlTableTest, CreationThatMakesNothingGivesTheIdBack) {
  // Each failed creation takes id 0 and returns it. The next control therefore still gets 0, and
  // the table has grown to one slot, not three.
  EXPECT_EQ(table->CreateControl(kClassTool), nullptr);
  // Starting from kCreated makes sure that the later value was really written by the call.
  CreateStatus status = CreateStatus::kCreated;
  EXPECT_EQ(table->CreateControlByName(u"Tool", &status), nullptr);
  EXPECT_EQ(status, CreateStatus::kNoObject);
  EXPECT_EQ(New()->GetId(), 0);
  EXPECT_EQ(table->SlotCount(), 1);
  EXPECT_TRUE(app.fatalErrors.isEmpty());
}

TEST_F(ControlTableTest, UnknownClassIdIsFatalUnknownNameIsReported) {
  EXPECT_EQ(table->CreateControl(999), nullptr);
  EXPECT_EQ(app.fatalErrors, QStringList{QStringLiteral("Control class 999 not found")});

  CreateStatus status = CreateStatus::kCreated;
  EXPECT_EQ(table->CreateControlByName(u"NoSuchClass", &status), nullptr);
  EXPECT_EQ(status, CreateStatus::kUnknownClass);
  // The count is still the 1 left by class id 999: the unknown name went to the log instead.
  EXPECT_EQ(app.fatalErrors.size(), 1);
  EXPECT_TRUE(app.logLines.contains(QStringLiteral("Control class NoSuchClass not found")));

  Control* scene = table->CreateControlByName(u"SCENE", &status);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(status, CreateStatus::kCreated);
  EXPECT_EQ(scene->GetId(), 0);
  EXPECT_EQ(table->ControlAt(0), scene);
}

TEST_F(ControlTableTest, PostedEventsGoOutOncePerPassInPostingOrder) {
  Tracked* a = New();
  Tracked* b = New();
  Tracked* gone = New();
  Tracked* queued = New();
  table->PostEvent({a->GetRef(), 0, 1});
  table->PostEvent({b->GetRef(), 0, 2});
  table->PostEvent({gone->GetRef(), 0, 3});
  table->PostEvent({queued->GetRef(), 0, 4});
  table->PostEvent({ControlRef(), 0, 5});
  table->PostEvent({a->GetRef(), 1, 6});
  // Both targets are dropped after their events were posted, so references are resolved at
  // delivery, not at posting. Events 3 and 4 vanish, as does event 5 with its empty reference.
  table->DestroyControl(gone);
  table->QueueControlDeletion(queued);

  // An event posted while delivering waits for the next pass.
  a->onEvent = [&](const PostedEvent& event) {
    if (event.value == 1) table->PostEvent({b->GetRef(), 0, 7});
  };
  table->DeliverPostedEvents();
  EXPECT_EQ(a->received, (std::vector<int>{1, 6}));
  EXPECT_EQ(b->received, (std::vector<int>{2}));
  EXPECT_TRUE(queued->received.empty());
  // Just event 7 is left, posted by a's handler during the pass. Delivering it at once would let
  // handlers that answer each other keep one pass running forever.
  EXPECT_EQ(table->PostedEventCount(), 1);

  table->DeliverPostedEvents();
  EXPECT_EQ(b->received, (std::vector<int>{2, 7}));
  EXPECT_EQ(table->PostedEventCount(), 0);
}

TEST_F(ControlTableTest, DeliveringFromAHandlerDeliversNothingTwice) {
  Tracked* a = New();
  // The handler starts a nested delivery while event 1 is being handled. Event 1 must already
  // count as taken, or the two calls would recurse without end.
  a->onEvent = [&](const PostedEvent&) { table->DeliverPostedEvents(); };
  table->PostEvent({a->GetRef(), 0, 1});
  table->PostEvent({a->GetRef(), 0, 2});
  table->DeliverPostedEvents();
  EXPECT_EQ(a->received, (std::vector<int>{1, 2}));
  EXPECT_EQ(table->PostedEventCount(), 0);
}

// ---- Across frame passes: every pass first deletes what was queued, then
// delivers what was posted.

class ControlTableFrameTest : public ControlTableTest {
 protected:
  // Deleting first means that an event addressed to a control queued in the last pass finds its
  // target gone.
  void Frame() {
    table->ProcessControlDeletions();
    table->DeliverPostedEvents();
  }
};

TEST_F(ControlTableFrameTest, AReferenceNeverReachesTheControlThatReusesItsId) {
  std::vector<Tracked*> controls;
  for (int i = 0; i < 6; ++i) controls.push_back(New());
  // This reference holds id 5 and serial 6. The control that later reuses slot 5 has serial 7, so
  // the id matches but the serial does not.
  const ControlRef old = controls[5]->GetRef();
  EXPECT_EQ(table->ResolveControl(old), controls[5]);
  table->QueueControlDeletion(controls[5]);
  EXPECT_EQ(table->ResolveControl(old), nullptr);  // queued: null at once
  EXPECT_EQ(table->ControlAt(5), controls[5]);     // but still in its slot
  table->ProcessControlDeletions();
  Tracked* reuser = New();
  EXPECT_EQ(reuser->GetId(), 5);
  EXPECT_EQ(table->ResolveControl(old), nullptr);
  EXPECT_EQ(old.Get(), nullptr);
  EXPECT_EQ(table->ResolveControl(reuser->GetRef()), reuser);
  EXPECT_EQ(table->ResolveControl(ControlRef()), nullptr);
}

TEST_F(ControlTableFrameTest, AnEventForADeletedControlIsNotDeliveredToItsSuccessor) {
  Tracked* target = New();
  table->PostEvent({target->GetRef(), 0, 1});
  table->QueueControlDeletion(target);
  table->ProcessControlDeletions();
  // The successor sits in the slot the event names, id 0, but has serial 2 where the event carries
  // 1. The event is dropped and not kept for later.
  Tracked* successor = New();  // made during the pass, before delivery
  ASSERT_EQ(successor->GetId(), 0);
  table->DeliverPostedEvents();
  EXPECT_TRUE(successor->received.empty());
  EXPECT_EQ(table->PostedEventCount(), 0);
}

TEST_F(ControlTableFrameTest, AControlQueuedWhileHandlingAnEventLivesUntilTheNextPass) {
  Tracked* tool = New();
  Tracked* scene = New();
  bool toolAliveInHandler = false;
  // The tool asks the scene to switch tools and drops itself; the scene
  // hears it in the next pass, and the tool is deleted at that pass's start.
  tool->onEvent = [&](const PostedEvent& event) {
    if (event.value != 1) return;
    table->PostEvent({scene->GetRef(), 0, 2});
    table->PostEvent({tool->GetRef(), 0, 3});
    table->QueueControlDeletion(tool);
    // Queued, the tool still fills its slot and its handler can go on using its members, but its
    // serial is already 0, so references to it no longer resolve.
    toolAliveInHandler = table->ControlAt(0) == tool && tool->GetSerial() == 0;
  };
  table->PostEvent({tool->GetRef(), 0, 1});

  // Pass 1 delivers event 1, which leaves 2 and 3 pending. Pass 2 deletes the tool, gives 2 to the
  // scene and drops 3. Pass 3 has nothing to do and must change nothing.
  const struct {
    std::vector<int> deleted;       // ids deleted so far
    std::vector<int> sceneReceived;
    int pending;                    // events left for the next pass
  } afterPass[] = {
      {{}, {}, 2},
      {{0}, {2}, 0},
      {{0}, {2}, 0},
  };
  int pass = 0;
  for (const auto& expected : afterPass) {
    SCOPED_TRACE(pass++);
    Frame();
    EXPECT_EQ(gDeletedIds, expected.deleted);
    EXPECT_EQ(scene->received, expected.sceneReceived);
    EXPECT_EQ(table->PostedEventCount(), expected.pending);
  }
  EXPECT_TRUE(toolAliveInHandler);
  EXPECT_EQ(table->ControlAt(0), nullptr);
}

TEST_F(ControlTableFrameTest, IdsFreedInOnePassAreReusedInTheNextLastFreedFirst) {
  const struct {
    std::vector<int> queued;  // ids queued in this order during a pass
    // The queue is emptied from its end and the last id freed is reused first, so the two
    // reversals cancel out: ids come back in the order they were queued. For {1, 4, 6} the
    // deletions run 6, 4, 1 and the reuse 1, 4, 6, then 8.
    std::vector<int> reused;  // ids the next controls get after the pass
  } cases[] = {
      {{3, 7}, {3, 7, 8}},
      {{7, 3}, {7, 3, 8}},
      {{1, 4, 6}, {1, 4, 6, 8}},
      {{}, {8}},
  };
  for (const auto& c : cases) {
    table = std::make_unique<ControlTable>(registry);
    // This has to follow the assignment: the new table is built before the old one is dropped, and
    // dropping the current table leaves no current table.
    ControlTable::SetCurrent(table.get());
    std::vector<Tracked*> controls;
    for (int i = 0; i < 8; ++i) controls.push_back(New());
    for (int id : c.queued) table->QueueControlDeletion(controls[id]);
    Frame();
    std::vector<int> ids;
    for (size_t i = 0; i < c.reused.size(); ++i) ids.push_back(New()->GetId());
    EXPECT_EQ(ids, c.reused);
  }
}

}  // namespace
