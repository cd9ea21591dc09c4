// The render-order and update-order commands: the new order of each
// command, the numbering of keys, commands with nothing to do, the scene's
// list orders through Do, Undo and redo, and the group the render-order
// menu command settles on.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/ordercmds.h"
#include "core/scene.h"
#include "support/scenecmdfixture.h"

namespace {

// A scene object with settable keys and a 10 x 10 plan footprint at x, z.
template <int Id>
class Piece : public Object {
 public:
  static constexpr int kClassId = Id;
  Piece(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return Id; }
  BoundingBox GetBounds() const override {
    return {Point3(x, 0, z), Point3(x + 10, 10, z + 10)};
  }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
  uint32_t GetRenderPriority() const override { return render; }
  void SetRenderPriority(uint32_t value) override { render = value; }
  uint32_t GetUpdatePriority() const override { return update; }
  void SetUpdatePriority(uint32_t value) override { update = value; }

  float x = 0;
  float z = 0;
  uint32_t render = kObjectRenderPriority;
  uint32_t update = kObjectUpdatePriority;
};

using Plan = Piece<kClassCadShape>;

// The hooks are plain functions without any state of their own, so the counts live at namespace
// scope and the fixture sets them to zero for each test.
int gInvalidations = 0;
void CountInvalidation() { ++gInvalidations; }
int gHeightInvalidations = 0;
void CountHeightInvalidation() { ++gHeightInvalidations; }

class OrderCmdsTest : public SceneCommandTest {
 protected:
  OrderCmdsTest() {
    StartScene({&planCreator});
    previousHook_ = SetInvalidateRegionsHook(&CountInvalidation);
    previousHeightsHook_ = SetInvalidateHeightsHook(&CountHeightInvalidation);
    // Zeroed after the scene has been started and the hooks are in place, so that only calls made
    // by the test itself count.
    gInvalidations = 0;
    gHeightInvalidations = 0;
  }
  void TearDown() override {
    // The commands in the history refer to scene objects, so they go first, while the scene still
    // exists.
    history.Clear();
    SetInvalidateRegionsHook(previousHook_);
    SetInvalidateHeightsHook(previousHeightsHook_);
    SceneCommandTest::TearDown();
  }

  Plan* Listed(uint32_t render, float x = 0, bool selected = false,
               uint32_t update = kObjectUpdatePriority) {
    // The cast holds because planCreator is the one creator given to StartScene, and it makes Plan
    // objects.
    auto* plan = static_cast<Plan*>(table.CreateControl(kClassCadShape));
    // The keys and the position are set before AddObject, because plain writes to these fields do
    // not tell the scene and would not move an object that is already listed.
    plan->render = render;
    plan->update = update;
    plan->x = x;
    scene->AddObject(*plan, true);
    if (selected) plan->Select(true);
    return plan;
  }
  void Clear() {
    history.Clear();
    // Walks a copy, since deleting an object may change the scene's own list during the loop.
    for (Object* object : std::vector<Object*>(scene->GetObjectList().UpdateOrder())) {
      scene->DeleteObject(*object, false);
    }
    scene->FlushPendingObjects();
    table.ProcessControlDeletions();
  }
  // Returned by value, so a test can keep an order and compare it after the scene has changed.
  std::vector<Object*> RenderOrder() const { return scene->GetObjectList().RenderOrder(); }
  std::vector<Object*> UpdateOrder() const { return scene->GetObjectList().UpdateOrder(); }

  ClassCreator<Plan> planCreator;

 private:
  InvalidateRegionsHook previousHook_ = nullptr;
  InvalidateRegionsHook previousHeightsHook_ = nullptr;
};

constexpr uint32_t kGroup = kPriorityGroupPlan;

TEST_F(OrderCmdsTest, RenderOrderCommands) {
  struct Case {
    const char* name;
    int command;
    std::vector<uint32_t> keys;  // low bits of each object's render key
    std::vector<float> x;        // plan positions
    std::vector<int> selected;
    std::vector<int> expected;   // the objects bottom to top; empty: nothing to do
  };
  // Each footprint spans x to x + 10. In "forward past the first overlap only", object 0 at 0 to
  // 10 skips object 1 at 100 and passes object 2 at 5 to 15, giving 1, 2, 0. In "stops at a
  // selected object", object 0 first meets the selected object 1 and stays. Edges that only touch,
  // 0 to 10 and 10 to 20, count as overlap. With keys 5, 9, 30 the order is already right, yet the
  // command has work to do: the keys become 1, 2, 3.
  const std::vector<Case> cases = {
      {"to front", kCmdBringToFront, {1, 2, 3, 4}, {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 2, 3, 1}},
      {"to front keeps the selection's order", kCmdBringToFront, {1, 2, 3, 4}, {0, 0, 0, 0},
       {1, 0, 1, 0}, {1, 3, 0, 2}},
      {"to back", kCmdSendToBack, {1, 2, 3, 4}, {0, 0, 0, 0}, {0, 0, 1, 0}, {2, 0, 1, 3}},
      {"none selected", kCmdBringToFront, {1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {}},
      {"all selected", kCmdSendToBack, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {}},
      {"already in front", kCmdBringToFront, {1, 2, 3}, {0, 0, 0}, {0, 0, 1}, {}},
      {"gaps are renumbered", kCmdBringToFront, {5, 9, 30}, {0, 0, 0}, {0, 0, 1}, {0, 1, 2}},
      {"unsorted keys", kCmdSendToBack, {7, 3, 5}, {0, 0, 0}, {1, 0, 0}, {0, 1, 2}},
      {"forward past the first overlap only", kCmdBringForward, {1, 2, 3}, {0, 100, 5},
       {1, 0, 0}, {1, 2, 0}},
      {"forward, two selected below one", kCmdBringForward, {1, 2, 3}, {0, 0, 0}, {1, 1, 0},
       {2, 0, 1}},
      {"forward stops at a selected object", kCmdBringForward, {1, 2, 3}, {0, 8, 16},
       {1, 1, 0}, {0, 2, 1}},
      {"forward over touching edges", kCmdBringForward, {1, 2}, {0, 10}, {1, 0}, {1, 0}},
      {"forward without overlap", kCmdBringForward, {1, 2}, {0, 50}, {1, 0}, {}},
      {"backward", kCmdSendBackward, {1, 2, 3}, {0, 0, 0}, {0, 0, 1}, {0, 2, 1}},
      {"backward past the first overlap only", kCmdSendBackward, {1, 2, 3}, {5, 100, 0},
       {0, 0, 1}, {2, 0, 1}},
      {"unknown command", 1004, {1, 2}, {0, 0}, {0, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Plan*> objects;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      objects.push_back(Listed(kGroup + c.keys[i], c.x[i], c.selected[i] != 0));
    }
    // An object of another group is never touched.
    Plan* other = Listed(0x0F000000, 0, true);
    // The command works out its records when it is made, so the objects must be listed and
    // selected by now, and IsEmpty gives its answer before anything is run.
    auto cmd = std::make_unique<ChangeRenderPriorityCmd>(kGroup, c.command);
    ASSERT_EQ(cmd->IsEmpty(), c.expected.empty());
    if (!c.expected.empty()) {
      history.Execute(std::move(cmd));
      // The first round checks the result of Do and then Undo; the Redo at its end sets up the
      // second round, which checks the redone state in the same way.
      for (int round = 0; round < 2; ++round) {
        std::vector<Object*> order;
        for (Object* object : RenderOrder()) {
          if (object != other) order.push_back(object);
        }
        ASSERT_EQ(order.size(), c.expected.size());
        for (size_t k = 0; k < c.expected.size(); ++k) {
          EXPECT_EQ(order[k], objects[c.expected[k]]) << k;
          // New keys count up from 1 within the group, from bottom to top.
          EXPECT_EQ(objects[c.expected[k]]->render, kGroup + k + 1) << k;
        }
        history.Undo();
        for (size_t i = 0; i < objects.size(); ++i) {
          EXPECT_EQ(objects[i]->render, kGroup + c.keys[i]);
        }
        history.Redo();
      }
    }
    EXPECT_EQ(other->render, 0x0F000000u);
    // Objects left in the scene would belong to the same group and be reordered along with those
    // of the next row.
    Clear();
  }
}

TEST_F(OrderCmdsTest, SortedListProcedures) {
  // Bring Forward and Send Backward on plain lists: the first overlapping
  // object decides; a selected one stops the move.
  std::vector<Plan*> p;
  // The keys are all equal, so the two procedures have only the order of the list and the
  // footprints to go by.
  for (float x : {0.0f, 5.0f, 100.0f, 3.0f}) p.push_back(Listed(kGroup + 1, x));
  p[0]->Select(true);
  std::vector<Object*> list{p[0], p[1], p[2], p[3]};
  BringForward(list);
  EXPECT_EQ(list, (std::vector<Object*>{p[1], p[0], p[2], p[3]}));
  SendBackward(list);
  EXPECT_EQ(list, (std::vector<Object*>{p[0], p[1], p[2], p[3]}));
  p[1]->Select(true);
  BringForward(list);
  // The upper selected object has to move first: p[1] passes p[2] and p[3], which clears the way
  // for p[0] to follow past p[3]. Started from p[0], the selected p[1] would block it at once.
  EXPECT_EQ(list, (std::vector<Object*>{p[2], p[3], p[0], p[1]})) << "both pass the last";
}

TEST_F(OrderCmdsTest, RenderOrderChangesKeepTheUpdateOrderAndRepaintRegions) {
  // Objects of equal update key: the update order is the design's order.
  Plan* a = Listed(kGroup + 1);
  Plan* b = Listed(kGroup + 1, 0, true);
  Plan* c = Listed(kGroup + 1);
  // Starts on top in the render order and last in the update order, so a change to either list
  // would be visible at its end.
  Plan* d = Listed(kGroup + 2, 0, false, kObjectUpdatePriority + 1);
  const std::vector<Object*> update = UpdateOrder();
  history.Execute(std::make_unique<ChangeRenderPriorityCmd>(kGroup, kCmdBringToFront));
  EXPECT_EQ(RenderOrder().back(), b);
  EXPECT_EQ(UpdateOrder(), update);
  // One repaint for the whole command, although several objects received new keys.
  EXPECT_EQ(gInvalidations, 1);
  history.Undo();
  EXPECT_EQ(UpdateOrder(), update);
  EXPECT_EQ(gInvalidations, 2);
  for (Plan* plan : {a, b, c}) EXPECT_EQ(plan->render, kGroup + 1);
  EXPECT_EQ(d->render, kGroup + 2);
  EXPECT_EQ(RenderOrder().back(), d);
}

TEST_F(OrderCmdsTest, UpdateOrderCommandsAndTheirUndoRestoreTheExactListOrder) {
  constexpr uint32_t kSculpt = kPriorityGroupTerrainSculpt + 5;
  std::vector<Plan*> objects;
  // Four equal update keys: their order in the list is the order in which they were added and
  // cannot be recovered from the keys.
  for (int i = 0; i < 4; ++i) objects.push_back(Listed(kGroup, 0, false, kSculpt));
  Plan* outside = Listed(kGroup, 0, false, kObjectUpdatePriority);
  objects[1]->Select(true);
  objects[3]->Select(true);
  const std::vector<Object*> before = UpdateOrder();

  struct Case {
    int command;
    bool selectedFirst;
  };
  for (const Case& c : {Case{kCmdTopologyToBack, true}, Case{kCmdTopologyToFront, false}}) {
    SCOPED_TRACE(c.command);
    auto cmd = std::make_unique<ChangeTopologyPriorityCmd>(c.command);
    ASSERT_FALSE(cmd->IsEmpty());
    history.Execute(std::move(cmd));
    const std::vector<Object*> after = UpdateOrder();
    // The sculpting keys sort below the default update key, so these four come first and the
    // object outside their group stays last.
    const std::vector<Object*> sculpt(after.begin(), after.begin() + 4);
    const bool firstSelected = sculpt[0]->IsSelected() && sculpt[1]->IsSelected();
    const bool lastSelected = sculpt[2]->IsSelected() && sculpt[3]->IsSelected();
    EXPECT_EQ(firstSelected, c.selectedFirst);
    EXPECT_EQ(lastSelected, !c.selectedFirst);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(sculpt[k]->GetUpdatePriority(), kPriorityGroupTerrainSculpt + k + 1);
    }
    EXPECT_EQ(after.back(), outside);
    history.Undo();
    // Restoring the keys alone would not be enough, since all four are equal again; the list order
    // itself has to come back.
    EXPECT_EQ(UpdateOrder(), before);
    for (Plan* plan : objects) EXPECT_EQ(plan->update, kSculpt);
    // Undo must also work after a Redo, and the second command needs to start from the original
    // order.
    history.Redo();
    history.Undo();
    EXPECT_EQ(UpdateOrder(), before);
  }
  EXPECT_EQ(gInvalidations, 0);
  // Every Do, Undo and Redo of a sculpting order reshapes the terrain; a
  // command with nothing to do (as the paste runs it) leaves it alone.
  EXPECT_EQ(gHeightInvalidations, 8);
  for (Plan* plan : objects) plan->Select(false);
  ChangeTopologyPriorityCmd idle(kCmdTopologyToFront);
  ASSERT_TRUE(idle.IsEmpty());
  // Run directly and not through the history, which would otherwise gain a step that undoes
  // nothing.
  idle.Do();
  EXPECT_EQ(gHeightInvalidations, 8);
}

TEST_F(OrderCmdsTest, TheMenuCommandTakesTheFirstGroupWithSomethingToDo) {
  // The scene is still empty, so no group has anything to move and no command is made.
  EXPECT_EQ(MakeRenderOrderCmd(kCmdBringToFront), nullptr);
  // 0x3000000: nothing selected; 0x14000000 and 0x13000000: each can move.
  Listed(0x03000001);
  Listed(0x03000002);
  Plan* plan = Listed(kGroup + 1, 0, true);
  Listed(kGroup + 2);
  Plan* low = Listed(0x13000001, 0, true);
  Listed(0x13000002);
  std::unique_ptr<ChangeRenderPriorityCmd> cmd = MakeRenderOrderCmd(kCmdBringToFront);
  ASSERT_NE(cmd, nullptr);
  bool hasPlan = false;
  // The command has only been made, not run; its records alone show which group was chosen.
  for (const PriorityRecord& record : cmd->Records()) {
    EXPECT_EQ(record.newPriority & kPriorityGroupMask, kGroup);
    if (record.object.Get() == plan) hasPlan = true;
  }
  EXPECT_TRUE(hasPlan);
  // The group after it was not touched.
  EXPECT_EQ(low->render, 0x13000001u);
}

}  // namespace
