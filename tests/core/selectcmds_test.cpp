// The selection commands: the object and sub-object selection through Do,
// Undo and redo, the document's modified state left alone, and nothing
// freed when the history drops them.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectcmds.h"
#include "core/scene.h"
#include "core/selectcmds.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

namespace {

// A scene object whose sub-objects are ids with a selected flag each.
class Pointed : public Object {
 public:
  // The fixture casts what the table creates for kClassBoxObj to Pointed, so this id has to stay
  // the one passed to CreateControl.
  static constexpr int kClassId = kClassBoxObj;
  // Constructor and destructor keep a count of live instances, which lets a test see whether an
  // object was freed without reading through its pointer.
  Pointed(int id, uint32_t serial) : Object(id, serial) { ++alive; }
  ~Pointed() override { --alive; }
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return BoundingBox(Point3(), Point3(1, 1, 1)); }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  // Backed by a set, so selecting an id twice or deselecting one that was not selected changes
  // nothing.
  void SelectSubObject(int32_t id, bool on) override {
    if (on) {
      selected.insert(id);
    } else {
      selected.erase(id);
    }
  }
  bool IsSubObjectSelected(int32_t id) const override { return selected.count(id) > 0; }

  std::set<int32_t> selected;
  // Shared by the instances, so the fixture sets it back to zero before it creates its own three
  // objects.
  static inline int alive = 0;
};

class SelectCmdsTest : public testing::Test {
 protected:
  // registry is declared ahead of table, so it is already constructed when table takes it. The
  // creators are registered before the first CreateControl, which depends on them.
  SelectCmdsTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(&creator);
    registry.Register(&moveToolCreator);
    registry.Register(&rotateToolCreator);
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    history.SetHost(&host);
    previousHistory_ = SetCommandHistory(&history);
    Pointed::alive = 0;
    for (auto*& object : objects) {
      object = static_cast<Pointed*>(table.CreateControl(kClassBoxObj));
      scene->AddObject(*object, true);
    }
  }
  // The history is cleared while the objects its commands refer to still exist, and the table is
  // emptied before the previous one becomes current again. The live count is read last, since it
  // reaches zero only after DestroyAll.
  ~SelectCmdsTest() override {
    history.Clear();
    SetCommandHistory(previousHistory_);
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    EXPECT_EQ(Pointed::alive, 0);
  }

  // The objects of the indexes, in scene order.
  std::vector<Object*> Pick(const std::vector<int>& indexes) const {
    // The outer loop walks the scene's list, so the result comes in scene order whatever the order
    // of the indexes: {2, 0} gives the same vector as {0, 2}. No indexes give an empty vector.
    std::vector<Object*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      for (int i : indexes) {
        if (objects[i] == object) out.push_back(object);
      }
    }
    return out;
  }
  // Compared with Pick element by element and without sorting, so the tests count on
  // CollectSelected giving scene order.
  std::vector<Object*> Selected() {
    std::vector<Object*> out;
    scene->CollectSelected(out, true);
    return out;
  }
  // The design was just saved: neither modified nor changed.
  void MarkSaved() {
    // Both flags are cleared so that what a test reads afterwards was set by the commands it ran
    // since.
    scene->ClearModified();
    scene->ClearChanged();
  }

  FakeApp app;
  CreatorRegistry registry;
  ClassCreator<Pointed> creator;
  TestToolCreator moveToolCreator{kClassMoveTool};
  TestToolCreator rotateToolCreator{kClassRotateTool};
  ControlTable table;
  Scene* scene = nullptr;
  // Declared before history, so the host outlives the history that holds on to it.
  SceneHost host;
  CommandHistory history;
  Pointed* objects[3] = {};

 private:
  ControlTable* previousTable_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
};

TEST_F(SelectCmdsTest, SelectionFollowsDoUndoAndRedoWithoutModifyingTheDesign) {
  struct Case {
    const char* name;
    std::vector<int> before;
    std::vector<int> after;
  };
  // The last case goes from three objects to one of them, so Do has to deselect objects 0 and 2
  // and not merely select object 1.
  const std::vector<Case> cases = {
      {"one object to two others", {0}, {1, 2}},
      {"nothing to one", {}, {1}},
      {"two to nothing", {0, 2}, {}},
      {"a subset", {0, 1, 2}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history.Clear();
    // The starting selection is made directly on the scene, not through the history, so the one
    // Undo below belongs to the command under test.
    scene->SelectObjects(Pick(c.before));
    MarkSaved();
    auto cmd = std::make_unique<SelectCmd>(Pick(c.before), Pick(c.after));
    EXPECT_FALSE(cmd->ChangesDocument());
    history.Execute(std::move(cmd));
    EXPECT_EQ(Selected(), Pick(c.after));
    EXPECT_TRUE(scene->IsChanged());
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Selected(), Pick(c.before));
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Selected(), Pick(c.after));
    // Read once at the end, this covers Do, Undo and Redo together, because nothing clears the
    // flag between them.
    EXPECT_FALSE(scene->IsModified());
  }
}

TEST_F(SelectCmdsTest, UndoingASelectionReturnsToTheMoveTool) {
  struct Case {
    const char* name;
    bool sub;  // a sub-object selection, which leaves the tool alone
    int toolAfterUndo;
  };
  const std::vector<Case> cases = {
      {"object selection", false, kClassMoveTool},
      {"sub-object selection", true, kClassRotateTool},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history.Clear();
    scene->SelectObjects(Pick({0}));
    std::unique_ptr<Cmd> cmd;
    if (c.sub) {
      cmd = std::make_unique<SubSelectCmd>(std::vector<SubSelectCmd::SubObject>{},
                                           std::vector<SubSelectCmd::SubObject>{{objects[0], 1}});
    } else {
      cmd = std::make_unique<SelectCmd>(Pick({0}), Pick({1, 2}));
    }
    // The rotate tool is chosen before Execute so that a switch to the move tool can be seen. It
    // needs the creator registered in the fixture, hence the check for null.
    ASSERT_NE(scene->SetTool(kClassRotateTool), nullptr);
    history.Execute(std::move(cmd));
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRotateTool) << "Do keeps the tool";
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), c.toolAfterUndo);
    // Holds for both cases: undoing the object selection goes back from {1, 2} to {0}, and the
    // sub-object selection left object 0 selected throughout.
    EXPECT_EQ(Selected(), Pick({0}));
    // After undoing the object selection the move tool is current, so the rotate tool is chosen
    // again to show that redo leaves the tool alone.
    scene->SetTool(kClassRotateTool);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRotateTool);
  }
}

TEST_F(SelectCmdsTest, UndoingASelectionAfterASaveLeavesTheDesignUnmodified) {
  auto* added = static_cast<Pointed*>(table.CreateControl(kClassBoxObj));
  history.Execute(std::make_unique<AddObjectCmd>(Selected(), added, 0));
  EXPECT_TRUE(scene->IsModified());
  // The save falls between the two commands. Undoing the selection stays at the saved design,
  // while undoing the addition steps back past it.
  MarkSaved();
  history.Execute(std::make_unique<SelectCmd>(Pick({}), Pick({0})));
  ASSERT_TRUE(history.Undo());
  EXPECT_FALSE(scene->IsModified());
  // The edit before it still counts.
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(scene->IsModified());
}

TEST_F(SelectCmdsTest, ObjectsNoLongerInTheSceneAreNotSelected) {
  history.Execute(std::make_unique<DeleteObjectsCmd>(Pick({2}), 6046));
  history.Execute(std::make_unique<SelectCmd>(Pick({}), Pick({1, 2})));
  EXPECT_EQ(Selected(), Pick({1}));
  EXPECT_FALSE(objects[2]->IsSelected());
}

TEST_F(SelectCmdsTest, SubSelectionFollowsDoUndoAndRedoWithoutModifyingTheDesign) {
  using Items = std::vector<SubSelectCmd::SubObject>;
  struct Case {
    const char* name;
    Items before;
    Items after;
  };
  Pointed* a = objects[0];
  Pointed* b = objects[1];
  const std::vector<Case> cases = {
      {"a point to points of two objects", {{a, 1}}, {{a, 2}, {b, 7}}},
      {"nothing to a point", {}, {{b, 3}}},
      {"points to nothing", {{a, 1}, {a, 4}}, {}},
      {"overlapping", {{a, 1}, {a, 2}}, {{a, 2}, {a, 3}}},
  };
  // Gathers the selected ids of the three objects as pairs and compares them as sets. Order does
  // not matter, but an extra point on an object that the case does not list makes the comparison
  // fail.
  auto state = [&](const Items& items) {
    std::set<SubSelectCmd::SubObject> out;
    for (Pointed* object : objects) {
      for (int32_t id : object->selected) out.insert({object, id});
    }
    return out == std::set<SubSelectCmd::SubObject>(items.begin(), items.end());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history.Clear();
    // The previous case ends with a redo, so its points are still selected; without this, point 7
    // of b would spill from the first case into the second.
    for (Pointed* object : objects) object->selected.clear();
    for (const auto& [object, id] : c.before) object->SelectSubObject(id, true);
    MarkSaved();
    auto cmd = std::make_unique<SubSelectCmd>(c.before, c.after);
    EXPECT_FALSE(cmd->ChangesDocument());
    history.Execute(std::move(cmd));
    EXPECT_TRUE(state(c.after));
    EXPECT_TRUE(scene->IsChanged());
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(state(c.before));
    ASSERT_TRUE(history.Redo());
    EXPECT_TRUE(state(c.after));
    EXPECT_FALSE(scene->IsModified());
  }
}

TEST_F(SelectCmdsTest, SubSelectionSkipsObjectsThatAreGone) {
  Pointed* gone = objects[2];
  // The command is built while the object still exists, and the object is deleted before Execute.
  // Do, Undo and Redo therefore all meet an entry whose object has left the scene.
  auto cmd = std::make_unique<SubSelectCmd>(std::vector<SubSelectCmd::SubObject>{{gone, 1}},
                                            std::vector<SubSelectCmd::SubObject>{{objects[0], 2}});
  scene->DeleteObject(*gone, true);
  table.ProcessControlDeletions();
  history.Execute(std::move(cmd));
  ASSERT_TRUE(history.Undo());
  ASSERT_TRUE(history.Redo());
  // Undo takes point 2 away again and Redo brings it back, so the entry for the deleted object
  // must not stop the rest of the command.
  EXPECT_EQ(objects[0]->selected, std::set<int32_t>{2});
}

TEST_F(SelectCmdsTest, DroppedSelectionCommandsFreeNothing) {
  struct Case {
    const char* name;
    bool undone;
  };
  for (const Case& c : std::vector<Case>{{"applied", false}, {"undone", true}}) {
    SCOPED_TRACE(c.name);
    history.Execute(std::make_unique<SelectCmd>(Pick({0}), Pick({1})));
    history.Execute(std::make_unique<SubSelectCmd>(std::vector<SubSelectCmd::SubObject>{},
                                                   std::vector<SubSelectCmd::SubObject>{
                                                       {objects[0], 1}}));
    // Two commands were executed, so two undos are needed before the history holds nothing but
    // undone ones.
    if (c.undone) {
      ASSERT_TRUE(history.Undo());
      ASSERT_TRUE(history.Undo());
    }
    history.Clear();
    // Zero deletions together with three live objects shows that clearing the history neither
    // queued an object for deletion nor destroyed one outright.
    EXPECT_EQ(table.ProcessControlDeletions(), 0);
    EXPECT_EQ(Pointed::alive, 3);
  }
}

}  // namespace
