// Undoable commands: display names, the command history's cursor and
// drops, and who owns the objects a command holds out of the scene.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/cmd.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/layers.h"
#include "core/object.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"

namespace {

// A concrete object that counts how many of its kind are alive.
class CountedObject : public Object {
 public:
  static constexpr int kClassId = kClassBoxObj;
  CountedObject(int id, uint32_t serial) : Object(id, serial) { ++alive; }
  ~CountedObject() override {
    --alive;
    ++destroyed;
  }
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return BoundingBox(); }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}

  static inline int alive = 0;
  static inline int destroyed = 0;
};

// The scene's object list and the layers, applied at once.
class FakeCmdScene : public CmdScene {
 public:
  void DetachObject(Object& object, bool) override {
    objects.erase(std::remove(objects.begin(), objects.end(), &object), objects.end());
  }
  void AddObject(Object& object, bool) override { objects.push_back(&object); }
  void FlushPendingObjects() override {}
  void CollectSelected(std::vector<Object*>& out, bool) override {}
  void SelectObjects(const std::vector<Object*>&) override {}
  void DeselectAll() override {}
  void CommitSelection(const std::vector<Object*>&) override {}
  void MarkChanged() override {}
  void SetRedraw() override {}
  LayerList& GetLayers() override { return layers; }
  std::vector<uint32_t> GetTypeFilters() const override { return {}; }
  void SetTypeFilters(const std::vector<uint32_t>&) override {}
  Control* SetTool(int) override { return nullptr; }

  bool Contains(const Object* object) const {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
  }

  std::vector<Object*> objects;
  LayerList layers;
};

FakeCmdScene* gScene = nullptr;
QStringList* gEvents = nullptr;

// A command that only records its calls.
class NamedCmd : public Cmd {
 public:
  NamedCmd(int nameId, QString tag, bool changes = true)
      : Cmd(nameId), tag_(std::move(tag)), changes_(changes) {}
  ~NamedCmd() override { gEvents->append(QStringLiteral("drop ") + tag_); }
  void Do() override { gEvents->append(QStringLiteral("do ") + tag_); }
  void Undo() override { gEvents->append(QStringLiteral("undo ") + tag_); }
  bool ChangesDocument() const override { return changes_; }

 private:
  QString tag_;
  bool changes_;
};

// Puts a new object into the scene (it makes the object at construction).
class AddCmd : public Cmd {
 public:
  explicit AddCmd(Object* object) : Cmd(0) { held_.AddAdded(object); }
  void Do() override {
    for (Object* object : held_.Added()) gScene->AddObject(*object, true);
    held_.SetApplied(true);
  }
  void Undo() override {
    for (Object* object : held_.Added()) gScene->DetachObject(*object, true);
    held_.SetApplied(false);
  }

 private:
  CmdObjects held_;
};

// Takes objects out of the scene.
class RemoveCmd : public Cmd {
 public:
  explicit RemoveCmd(const std::vector<Object*>& objects) : Cmd(0) {
    for (Object* object : objects) held_.AddRemoved(object);
  }
  void Do() override {
    for (Object* object : held_.Removed()) gScene->DetachObject(*object, true);
    held_.SetApplied(true);
  }
  void Undo() override {
    for (Object* object : held_.Removed()) gScene->AddObject(*object, true);
    held_.SetApplied(false);
  }

 private:
  CmdObjects held_;
};

class RecordingHost : public CommandHistoryHost {
 public:
  void BeginCommandStep() override { ++begun; }
  void EndCommandStep(CommandStep step, bool changesDocument) override {
    steps.push_back(step);
    changes.push_back(changesDocument);
  }
  int begun = 0;
  std::vector<CommandStep> steps;
  std::vector<bool> changes;
};

class CmdTest : public testing::Test {
 protected:
  CmdTest() : table(registry) {
    registry.Register(&creator);
    previousTable_ = ControlTable::SetCurrent(&table);
    previousScene_ = SetCmdScene(&scene);
    gScene = &scene;
    gEvents = &events;
    history.SetHost(&host);
    CountedObject::alive = 0;
    CountedObject::destroyed = 0;
    platform::AddStrings(
        QStringLiteral("1003\tBring to Front\\nBring the selected objects to the front\n"
                       "90001\tPaste (Plain Text)\\nPastes\n"
                       "90002\tRotate\\n(tooltip)\n"
                       "90003\tMove Up (A) (B)\n"
                       "90004\tOpen(x)\n"
                       "90005\tUndo\\nUndoes\n"));
  }
  ~CmdTest() override {
    history.Clear();
    table.ProcessControlDeletions();
    SetCmdScene(previousScene_);
    ControlTable::SetCurrent(previousTable_);
    gEvents = nullptr;
    gScene = nullptr;
  }

  Object* NewObject() { return static_cast<Object*>(table.CreateControl(kClassBoxObj)); }
  // An object already in the scene.
  Object* NewSceneObject() {
    Object* object = NewObject();
    scene.objects.push_back(object);
    return object;
  }
  void Execute(const QString& tag, bool changes = true) {
    history.Execute(std::make_unique<NamedCmd>(0, tag, changes));
  }

  FakeApp app;
  CreatorRegistry registry;
  ClassCreator<CountedObject> creator;
  ControlTable table;
  FakeCmdScene scene;
  RecordingHost host;
  CommandHistory history;
  QStringList events;

 private:
  ControlTable* previousTable_ = nullptr;
  CmdScene* previousScene_ = nullptr;
};

}  // namespace

// ---- Display names.

TEST_F(CmdTest, DisplayNameIsTheFirstLineCutBeforeAParenthesis) {
  struct Case {
    int id;
    const char* name;
  };
  const std::vector<Case> cases = {
      {1003, "Bring to Front"},  // first line only
      {90001, "Paste"},          // cut before " ("
      {90002, "Rotate"},         // a parenthesis on a later line is not looked at
      {90003, "Move Up"},        // the first " (" counts
      {90004, "Open(x)"},        // no blank before the parenthesis
      {90099, ""},               // missing string
      {0, ""},                   // id 0
  };
  for (const Case& c : cases) {
    NamedCmd cmd(c.id, QStringLiteral("x"));
    EXPECT_EQ(cmd.GetName(), QString::fromUtf8(c.name)) << c.id;
    EXPECT_EQ(MakeCmdName(c.id), QString::fromUtf8(c.name)) << c.id;
  }
  events.clear();
}

// ---- The history.

TEST_F(CmdTest, ExecutingAfterUndoDropsTheRedoListOldestFirst) {
  Execute("A");
  Execute("B");
  Execute("C");
  ASSERT_TRUE(history.Undo());
  ASSERT_TRUE(history.Undo());
  events.clear();
  Execute("D");
  EXPECT_EQ(events, (QStringList{"drop B", "drop C", "do D"}));
  ASSERT_EQ(history.Count(), 2);
  EXPECT_EQ(history.Cursor(), 1);
  events.clear();
  history.Clear();
  EXPECT_EQ(events, (QStringList{"drop A", "drop D"}));
  EXPECT_EQ(history.Cursor(), -1);
  EXPECT_EQ(history.Count(), 0);
}

TEST_F(CmdTest, UndoAndRedoStepTheCursorAndDoNothingAtTheEnds) {
  EXPECT_FALSE(history.Undo());  // cursor -1
  EXPECT_FALSE(history.Redo());  // nothing after the cursor
  EXPECT_TRUE(events.isEmpty());
  EXPECT_EQ(host.begun, 0);

  history.Execute(std::make_unique<NamedCmd>(1003, QStringLiteral("A")));
  history.Execute(std::make_unique<NamedCmd>(90001, QStringLiteral("B")));
  EXPECT_FALSE(history.Redo());  // cursor on the last command
  EXPECT_EQ(history.GetUndoName(), "Paste");
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.GetRedoName(), "");

  ASSERT_TRUE(history.Undo());
  ASSERT_TRUE(history.Undo());
  EXPECT_FALSE(history.Undo());
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(history.GetUndoName(), "");
  EXPECT_EQ(history.GetRedoName(), "Bring to Front");

  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(history.Cursor(), 0);
  EXPECT_EQ(history.GetRedoName(), "Paste");
  EXPECT_EQ(events, (QStringList{"do A", "do B", "undo B", "undo A", "do A"}));
}

TEST_F(CmdTest, HostHearsEveryStepWithTheChangesDocumentAnswer) {
  Execute("select", false);
  Execute("edit", true);
  history.Undo();
  history.Undo();
  history.Redo();
  EXPECT_EQ(host.begun, 5);
  EXPECT_EQ(host.steps, (std::vector<CommandStep>{CommandStep::kExecute, CommandStep::kExecute,
                                                  CommandStep::kUndo, CommandStep::kUndo,
                                                  CommandStep::kRedo}));
  EXPECT_EQ(host.changes, (std::vector<bool>{false, true, true, false, false}));
}

TEST_F(CmdTest, ExecuteCmdGoesThroughTheRegisteredHistory) {
  CommandHistory* previous = SetCommandHistory(&history);
  ExecuteCmd(std::make_unique<NamedCmd>(0, QStringLiteral("A")));
  EXPECT_EQ(history.Count(), 1);
  SetCommandHistory(nullptr);
  // Without a history the command runs and is dropped as applied.
  ExecuteCmd(std::make_unique<NamedCmd>(0, QStringLiteral("B")));
  EXPECT_EQ(history.Count(), 1);
  EXPECT_EQ(events, (QStringList{"do A", "do B", "drop B"}));
  SetCommandHistory(previous);
}

// ---- Ownership of objects out of the scene.

TEST_F(CmdTest, DroppedCommandDeletesExactlyTheObjectsOutOfTheScene) {
  struct Case {
    const char* name;
    bool removes;    // a removing command, else an adding one
    bool undone;     // dropped in the reverted state
    bool deleted;    // its object is deleted at the next pass
  };
  const std::vector<Case> cases = {
      {"add, dropped applied", false, false, false},
      {"add, dropped after undo", false, true, true},
      {"remove, dropped applied", true, false, true},
      {"remove, dropped after undo", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int destroyedBefore = CountedObject::destroyed;
    Object* object = c.removes ? NewSceneObject() : NewObject();
    const ControlRef ref = object->GetRef();
    if (c.removes) {
      history.Execute(std::make_unique<RemoveCmd>(std::vector<Object*>{object}));
    } else {
      history.Execute(std::make_unique<AddCmd>(object));
    }
    EXPECT_EQ(scene.Contains(object), !c.removes);
    if (c.undone) history.Undo();
    EXPECT_EQ(scene.Contains(object), c.removes == c.undone);
    history.Clear();
    // Deletion waits for the next frame pass.
    EXPECT_EQ(ref.Get(), c.deleted ? nullptr : object);
    EXPECT_EQ(CountedObject::destroyed, destroyedBefore);
    table.ProcessControlDeletions();
    EXPECT_EQ(CountedObject::destroyed, destroyedBefore + (c.deleted ? 1 : 0));
    if (!c.deleted) {
      EXPECT_EQ(ref.Get(), object);
      // The object lives on in the scene.
      EXPECT_TRUE(scene.Contains(object));
      scene.objects.clear();
      table.DestroyControl(object);
    }
  }
  EXPECT_EQ(CountedObject::alive, 0);
}

TEST_F(CmdTest, UndoneAddIsDeletedWhenANewCommandIsExecuted) {
  // Undo the adding of an object, then execute something else: the undone
  // object goes at the start of the next pass; the new command's stays.
  Object* first = NewObject();
  history.Execute(std::make_unique<AddCmd>(first));
  history.Undo();
  Object* second = NewObject();
  history.Execute(std::make_unique<AddCmd>(second));
  EXPECT_EQ(CountedObject::alive, 2);
  table.ProcessControlDeletions();
  EXPECT_EQ(CountedObject::alive, 1);
  EXPECT_EQ(scene.objects, (std::vector<Object*>{second}));
  // Undo and redo any number of times keep the object.
  for (int i = 0; i < 3; ++i) {
    history.Undo();
    history.Redo();
  }
  table.ProcessControlDeletions();
  EXPECT_EQ(CountedObject::alive, 1);
  EXPECT_TRUE(scene.Contains(second));
}

TEST_F(CmdTest, AnObjectIsNeverFreedTwice) {
  // Objects that were deleted or queued by other means before the command
  // is dropped are left alone; two commands holding one object free it
  // once.
  Object* deletedEarly = NewSceneObject();
  Object* queuedEarly = NewSceneObject();
  Object* shared = NewSceneObject();
  history.Execute(std::make_unique<RemoveCmd>(std::vector<Object*>{deletedEarly, queuedEarly}));
  {
    // A second owner of the same object (both applied).
    CmdObjects other;
    other.AddRemoved(shared);
    other.SetApplied(true);
    history.Execute(std::make_unique<RemoveCmd>(std::vector<Object*>{shared}));
  }
  const int freedId = deletedEarly->GetId();
  table.DestroyControl(deletedEarly);
  table.QueueControlDeletion(queuedEarly);
  // A new control takes the freed slot; the stale reference must not
  // resolve to it.
  Object* newcomer = NewSceneObject();
  EXPECT_EQ(newcomer->GetId(), freedId);
  history.Clear();
  EXPECT_EQ(table.ProcessControlDeletions(), 2);  // queuedEarly and shared
  EXPECT_EQ(CountedObject::destroyed, 3);
  EXPECT_EQ(CountedObject::alive, 1);
  EXPECT_TRUE(scene.Contains(newcomer));
}
