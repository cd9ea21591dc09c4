// The commands that add, paste, replace and delete whole objects: the
// scene's list through Do, Undo and redo, the current layer and its lifted
// restrictions, the selection, and who frees the objects when the history
// drops a command.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectcmds.h"
#include "core/scene.h"
#include "platform/messagebox.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

namespace {

// A scene object that counts its instances and records its frees, can be
// attached to a host, and counts the placement transforms it takes.
class Thing : public Object {
 public:
  // New() creates by this id and casts the result to Thing, which holds because the fixture
  // registers a ClassCreator<Thing> for it.
  static constexpr int kClassId = kClassBoxObj;
  Thing(int id, uint32_t serial) : Object(id, serial), tag(nextTag++) { ++alive; }
  ~Thing() override {
    --alive;
    // The tag is recorded rather than the address, since a later object may be allocated at the
    // address of a freed one.
    freed.push_back(tag);
  }
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return BoundingBox(Point3(), Point3(1, 1, 1)); }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  Object* GetHost() const override { return host; }
  void TransferAttached(std::vector<Object*>& targets, int index) override {
    // Hands over the directly attached objects and does not descend into theirs, so how deep a
    // command collects depends on the command itself. Other indexes add nothing.
    if (index == -1) targets.insert(targets.end(), attached.begin(), attached.end());
  }
  // Leaves the object's geometry alone: the count shows how often a placement was applied, and the
  // copy shows which matrix came last.
  void BakeTransform(const Matrix4& matrix) override {
    ++bakes;
    baked = matrix;
  }

  const int tag;
  Object* host = nullptr;
  std::vector<Object*> attached;
  int bakes = 0;
  Matrix4 baked;

  // Not reset between tests, unlike the two below, so a tag identifies one object for the whole
  // run.
  static inline int nextTag = 0;
  static inline int alive = 0;
  static inline std::vector<int> freed;
};

// An object of another class, for the type filter.
class OtherThing : public Thing {
 public:
  // Hides the base's constant. GetClassId must be overridden along with it, because the base
  // version is bound to Thing's own kClassId and would still report a box.
  static constexpr int kClassId = kClassCylinder;
  using Thing::Thing;
  int GetClassId() const override { return kClassId; }
};

// Gives each test a private control table, scene and history, installed as the current ones for
// its duration and taken out again by the destructor. The tests build a command from objects made
// by New() or Listed(), pass it to the history, and then look at the scene, the collected messages
// and the tags in Thing::freed. The helpers are public because some tests call them through an
// ObjectCmdsTest reference, which protected access would not allow from the derived test classes.
class ObjectCmdsTest : public testing::Test {
 public:
  ObjectCmdsTest() : table(registry) {
    // The creators have to be registered before the first CreateControl call, which asks for the
    // scene below.
    registry.Register(GetCreatorScene());
    registry.Register(&thingCreator);
    registry.Register(&otherCreator);
    registry.Register(&moveToolCreator);
    registry.Register(&rotateToolCreator);
    // Made current before the scene is created, so that any code looking for the current table
    // from here on finds this one. The old value is kept for the destructor.
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    history.SetHost(&host);
    previousHistory_ = SetCommandHistory(&history);
    // Records each request and answers OK at once, so a test can count the messages and never
    // waits for a user. The lambda captures this, so the handler must be replaced before the
    // fixture is gone.
    previousHandler_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      messages.push_back(r);
      return platform::kIdOk;
    });
    // These counters are static and would otherwise carry over from the test before.
    Thing::alive = 0;
    Thing::freed.clear();
    // Two layers; the second is current.
    scene->GetLayers().AddLayer("Layer 2");
    // Layer indexes start at 0. New() puts its objects on layer 0, so an object found on layer 1
    // was moved there by a command.
    scene->GetLayers().SetCurrentLayer(1);
  }
  ~ObjectCmdsTest() override {
    // The order matters: the history goes first, while the objects its commands refer to and the
    // table that frees them still exist. DestroyAll then frees what is left, queued or still in
    // the scene, before the previous table is put back.
    history.Clear();
    SetCommandHistory(previousHistory_);
    platform::SetMessageBoxHandler(previousHandler_);
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    // Meaningful only after DestroyAll: a count above zero is an object that neither a command nor
    // the table freed.
    EXPECT_EQ(Thing::alive, 0);
    ExpectNoDoubleFree();
  }

  // A new object, in no scene, on layer 0.
  Thing* New() {
    auto* thing = static_cast<Thing*>(table.CreateControl(kClassBoxObj));
    // Set explicitly so that the starting layer does not depend on which layer is current.
    thing->SetLayer(0);
    return thing;
  }
  // An object already in the scene, on layer 0, not selected.
  Thing* Listed() {
    Thing* thing = New();
    scene->AddObject(*thing, true);
    return thing;
  }
  bool InScene(const Object* object) const { return scene->GetObjectList().Contains(object); }
  std::vector<Object*> Selected() {
    std::vector<Object*> out;
    scene->CollectSelected(out, true);
    return out;
  }
  // The scene keeps objects of equal priority in an order of its own.
  static std::vector<Object*> Sorted(std::vector<Object*> objects) {
    // Orders by address, which says nothing about the scene but gives two lists with the same
    // objects the same sequence. The parameter is a copy, so the caller's list keeps its order.
    std::sort(objects.begin(), objects.end());
    return objects;
  }
  // By tag: a freed object is not read again.
  static bool Freed(int tag) {
    return std::count(Thing::freed.begin(), Thing::freed.end(), tag) > 0;
  }
  static void ExpectNoDoubleFree() {
    // Sorting brings equal tags together, so one pass over neighbours finds a repeat: 3, 5, 3
    // becomes 3, 3, 5 and stops at the first 3. It works on a copy to keep the order of the frees.
    std::vector<int> sorted = Thing::freed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  }

  FakeApp app;
  // The registry and the creators are declared before the table, which is built from the registry.
  // Members are destroyed in reverse, so the table also goes before them.
  CreatorRegistry registry;
  ClassCreator<Thing> thingCreator;
  ClassCreator<OtherThing> otherCreator;
  TestToolCreator moveToolCreator{kClassMoveTool};
  TestToolCreator rotateToolCreator{kClassRotateTool};
  ControlTable table;
  Scene* scene = nullptr;
  SceneHost host;
  CommandHistory history;
  std::vector<platform::MessageBoxRequest> messages;

 private:
  ControlTable* previousTable_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
  platform::MessageBoxHandler previousHandler_;
};

// ---- Adding one object.

TEST_F(ObjectCmdsTest, AddObjectLiftsTheCurrentLayerRestrictionsUntilUndo) {
  struct Case {
    const char* name;
    bool hidden;
    bool locked;
    bool disableInactive;
    // Whether a message is expected: true exactly when the current layer's own hidden or locked
    // flag is set.
    bool lifts;
  };
  const std::vector<Case> cases = {
      {"visible and unlocked", false, false, false, false},
      {"hidden", true, false, false, true},
      {"locked", false, true, false, true},
      {"hidden and locked", true, true, false, true},
      // Only the current layer's own flag counts when inactive layers are
      // disabled.
      {"inactive layers disabled, current unlocked", false, false, true, false},
      {"inactive layers disabled, current locked", false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the command of the previous case, so that Undo below can reach this case's command
    // only.
    history.Clear();
    messages.clear();
    LayerList& layers = scene->GetLayers();
    layers.SetHidden(1, c.hidden);
    layers.SetLocked(1, c.locked);
    scene->Flags().SetDisableInactiveLayers(c.disableInactive);
    scene->DeselectAll();
    Thing* before = Listed();
    before->Select(true);
    // Taken before the command is built and handed to it: this is the selection that Undo has to
    // bring back.
    const std::vector<Object*> selection = Selected();
    ASSERT_EQ(selection.size(), 1u);

    Thing* added = New();
    history.Execute(std::make_unique<AddObjectCmd>(selection, added, 0));
    EXPECT_EQ(messages.size(), c.lifts ? 1u : 0u);
    if (!messages.empty()) {
      EXPECT_EQ(messages[0].type & platform::kMbIconMask, platform::kMbIconInformation);
    }
    EXPECT_TRUE(InScene(added));
    EXPECT_EQ(added->GetLayer(), 1);
    // The new object replaces the earlier selection instead of joining it.
    EXPECT_EQ(Selected(), std::vector<Object*>{added});
    EXPECT_FALSE(layers.IsHidden(1));
    EXPECT_FALSE(layers.At(1).locked);

    ASSERT_TRUE(history.Undo());
    // The pointer is still good here, because the undone command keeps its object for a redo.
    EXPECT_FALSE(InScene(added));
    EXPECT_EQ(Selected(), selection);
    // Undo restores each flag to its own earlier value: a layer that was locked but visible comes
    // back locked and still visible.
    EXPECT_EQ(layers.At(1).hidden, c.hidden);
    EXPECT_EQ(layers.At(1).locked, c.locked);

    ASSERT_TRUE(history.Redo());
    EXPECT_TRUE(InScene(added));
    EXPECT_EQ(Selected(), std::vector<Object*>{added});
    EXPECT_FALSE(layers.At(1).hidden || layers.At(1).locked);
    EXPECT_EQ(messages.size(), c.lifts ? 1u : 0u) << "redo shows no message";
    scene->Flags().SetDisableInactiveLayers(false);
  }
}

// An expected layer of 0 means that the object stayed where New() put it, while 1 means that the
// command moved it to the current layer.
TEST_F(ObjectCmdsTest, OnlyObjectsThatTakePartInLayersGoOntoTheCurrentLayer) {
  struct Case {
    const char* name;
    uint32_t setFlags;
    uint32_t clearFlags;
    int layer;
  };
  const std::vector<Case> cases = {
      {"user object", 0, 0, 1},
      {"system object", kObjectSystem, 0, 0},
      {"unique object", kObjectUnique, 0, 0},
      {"not a user object", 0, kObjectUser, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Thing* added = New();
    // A mask of 0 in the table stands for no change, so the first case tests the flags as the
    // object was created with them.
    added->SetFlags(c.setFlags, true);
    added->SetFlags(c.clearFlags, false);
    history.Execute(std::make_unique<AddObjectCmd>(std::vector<Object*>{}, added, 0));
    EXPECT_EQ(added->GetLayer(), c.layer);
  }
}

// A filter entry is a class id combined with a hidden or frozen bit. Adding an object must take
// out the entries of its class, whatever their bits, and leave those of other classes in their
// order.
TEST_F(ObjectCmdsTest, AddingCommandsLiftTheTypeFilterOfTheAddedClassesUntilUndo) {
  const uint32_t box = kClassBoxObj;
  const uint32_t cylinder = kClassCylinder;
  const uint32_t unrelated = kClassGroup;
  // The box entry sits in the middle on purpose. Adding a box leaves the group and cylinder
  // entries, and Undo must put the box back between them; appending it at the end would fail the
  // comparison.
  const std::vector<uint32_t> hiddenBox{unrelated | kTypeFilterHidden, box | kTypeFilterHidden,
                                        cylinder | kTypeFilterFrozen};
  enum Kind { kAdd, kReplace, kPaste };
  struct Case {
    const char* name;
    Kind kind;
    bool withCylinder;  // the pasted objects include a cylinder
    std::vector<uint32_t> before;
    std::vector<uint32_t> after;
    bool layerHidden;
    int message;  // 0: none
  };
  const std::vector<Case> cases = {
      {"add, type hidden", kAdd, false, hiddenBox,
       {unrelated | kTypeFilterHidden, cylinder | kTypeFilterFrozen}, false, 7064},
      {"add, type frozen",
       kAdd,
       false,
       {box | kTypeFilterFrozen, unrelated | kTypeFilterFrozen},
       {unrelated | kTypeFilterFrozen},
       false,
       7064},
      // An entry without either bit filters nothing but is removed all the
      // same.
      {"add, entry that filters nothing", kAdd, false, {unrelated | kTypeFilterHidden, box},
       {unrelated | kTypeFilterHidden}, false, 0},
      {"add, other types filtered", kAdd, false, {cylinder | kTypeFilterHidden},
       {cylinder | kTypeFilterHidden}, false, 0},
      // One message only, and the layer's wins.
      {"add, type and layer hidden", kAdd, false, hiddenBox,
       {unrelated | kTypeFilterHidden, cylinder | kTypeFilterFrozen}, true, 7063},
      {"replace, type hidden", kReplace, false, hiddenBox,
       {unrelated | kTypeFilterHidden, cylinder | kTypeFilterFrozen}, false, 7064},
      {"paste, both classes filtered", kPaste, true, hiddenBox, {unrelated | kTypeFilterHidden},
       false, 7064},
      {"paste, one class filtered", kPaste, false, hiddenBox,
       {unrelated | kTypeFilterHidden, cylinder | kTypeFilterFrozen}, false, 7064},
      {"paste, nothing filtered", kPaste, false, {}, {}, false, 0},
  };
  // Indexed by message number minus 7063: 7063 gives the layer text at 0, and 7064 gives the type
  // text at 1.
  const QString texts[] = {
      QStringLiteral("The current layer was hidden or locked. It has been unhidden and unlocked "
                     "so you can edit the new object."),
      QStringLiteral("Objects of this type were hidden or locked (using the Show/Hide Objects "
                     "command). They have been unhidden and unlocked so you can edit the new "
                     "object."),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history.Clear();
    messages.clear();
    scene->GetLayers().SetHidden(1, c.layerHidden);
    scene->SetTypeFilters(c.before);
    std::vector<Object*> added{New()};
    if (c.withCylinder) added.push_back(static_cast<Object*>(table.CreateControl(kClassCylinder)));
    std::unique_ptr<Cmd> cmd;
    switch (c.kind) {
      case kAdd:
        cmd = std::make_unique<AddObjectCmd>(Selected(), added[0], 0);
        break;
      case kReplace:
        // The replaced object is a box as well, freshly listed and not selected, so the selection
        // passed next to it does not contain it.
        cmd = std::make_unique<ReplaceObjectsCmd>(std::vector<Object*>{Listed()}, Selected(),
                                                  added[0], 1056);
        break;
      case kPaste:
        cmd = std::make_unique<PasteCmd>(Selected(), added, nullptr, 57637);
        break;
    }
    // Nothing changes before the command runs.
    EXPECT_EQ(scene->GetTypeFilters(), c.before);
    // The message already comes while the command is being constructed, before Execute. Running it
    // again through Redo therefore has no reason to show it a second time.
    ASSERT_EQ(messages.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(messages[0].text, texts[c.message - 7063]);
    }
    history.Execute(std::move(cmd));
    EXPECT_EQ(scene->GetTypeFilters(), c.after);
    ASSERT_TRUE(history.Undo());
    // The exact earlier list, entry order included.
    EXPECT_EQ(scene->GetTypeFilters(), c.before);
    EXPECT_EQ(scene->GetLayers().IsHidden(1), c.layerHidden);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(scene->GetTypeFilters(), c.after);
    // Checks the effect and not just the list: no added object may belong to a class that is still
    // hidden or frozen.
    for (Object* object : added) {
      EXPECT_FALSE(scene->IsClassHidden(object->GetClassId()));
      EXPECT_FALSE(scene->IsClassFrozen(object->GetClassId()));
    }
    EXPECT_EQ(messages.size(), c.message ? 1u : 0u) << "redo shows no message";
  }
  scene->GetLayers().SetHidden(1, false);
}

// The rotate tool is made current before Do and again before Undo, so a move tool found afterwards
// can only come from the command.
TEST_F(ObjectCmdsTest, UndoingAnAdditionMakesTheMoveToolCurrent) {
  enum Kind { kAdd, kReplace, kPaste, kDelete };
  struct Case {
    const char* name;
    Kind kind;
    int toolAfterDo;
    int toolAfterUndo;
  };
  const std::vector<Case> cases = {
      {"add", kAdd, kClassRotateTool, kClassMoveTool},
      {"replace", kReplace, kClassRotateTool, kClassMoveTool},
      // Pasting switches at Do as well.
      {"paste", kPaste, kClassMoveTool, kClassMoveTool},
      {"delete leaves the tool alone", kDelete, kClassRotateTool, kClassRotateTool},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history.Clear();
    scene->DeselectAll();
    Thing* before = Listed();
    before->Select(true);
    const std::vector<Object*> selection = Selected();
    std::unique_ptr<Cmd> cmd;
    switch (c.kind) {
      case kAdd:
        cmd = std::make_unique<AddObjectCmd>(selection, New(), 0);
        break;
      case kReplace:
        // The selection is passed twice in different roles: first as the objects to replace, then
        // as the selection to restore on Undo.
        cmd = std::make_unique<ReplaceObjectsCmd>(selection, selection, New(), 1056);
        break;
      case kPaste:
        cmd = std::make_unique<PasteCmd>(selection, std::vector<Object*>{New(), New()}, nullptr,
                                         57637);
        break;
      case kDelete:
        cmd = std::make_unique<DeleteObjectsCmd>(selection, 6046);
        break;
    }
    // Selected after the command is built, so that only the effect of Do is measured.
    ASSERT_NE(scene->SetTool(kClassRotateTool), nullptr);
    history.Execute(std::move(cmd));
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), c.toolAfterDo);
    // Pasting has already switched to the move tool. Without going back to the rotate tool, the
    // check after Undo would pass for a paste whose Undo did nothing.
    scene->SetTool(kClassRotateTool);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), c.toolAfterUndo);
    // The earlier selection is back, with the move tool on it.
    EXPECT_EQ(Selected(), selection);
  }
}

// ---- Who frees what.

TEST_F(ObjectCmdsTest, DroppedCommandsFreeTheObjectsOutOfTheSceneOnly) {
  // What a command adds (made new) and removes (listed before).
  struct Built {
    // Moved into the history when the case runs. The two lists keep plain pointers for the checks
    // and own nothing.
    std::unique_ptr<Cmd> cmd;
    std::vector<Thing*> added;
    std::vector<Thing*> removed;
  };
  using Make = std::function<Built(ObjectCmdsTest&)>;
  // The makers take the fixture as a parameter and capture nothing, so each case builds its own
  // fresh objects when its turn comes, not when the table is filled.
  const Make add = [](ObjectCmdsTest& t) {
    Thing* added = t.New();
    return Built{std::make_unique<AddObjectCmd>(t.Selected(), added, 0), {added}, {}};
  };
  const Make replace = [](ObjectCmdsTest& t) {
    Thing* a = t.Listed();
    Thing* b = t.Listed();
    Thing* added = t.New();
    std::vector<Object*> old{a, b};
    return Built{std::make_unique<ReplaceObjectsCmd>(old, old, added, 1056), {added}, {a, b}};
  };
  const Make paste = [](ObjectCmdsTest& t) {
    Thing* a = t.New();
    Thing* b = t.New();
    return Built{std::make_unique<PasteCmd>(t.Selected(), std::vector<Object*>{a, b}, nullptr, 0),
                 {a, b},
                 {}};
  };
  const Make remove = [](ObjectCmdsTest& t) {
    Thing* a = t.Listed();
    Thing* b = t.Listed();
    return Built{std::make_unique<DeleteObjectsCmd>(std::vector<Object*>{a, b}, 6046), {}, {a, b}};
  };
  struct Case {
    const char* name;
    Make make;
    bool undone;  // dropped after its undo (by the next command) or while applied
  };
  const std::vector<Case> cases = {
      {"add, applied", add, false},       {"add, undone", add, true},
      {"replace, applied", replace, false}, {"replace, undone", replace, true},
      {"paste, applied", paste, false},   {"paste, undone", paste, true},
      {"delete, applied", remove, false}, {"delete, undone", remove, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Built built = c.make(*this);
    history.Execute(std::move(built.cmd));
    for (Thing* t : built.added) EXPECT_TRUE(InScene(t));
    for (Thing* t : built.removed) EXPECT_FALSE(InScene(t));
    // A full Undo and Redo first, so the objects have left and entered the scene more than once
    // before the command is dropped.
    ASSERT_TRUE(history.Undo());
    for (Thing* t : built.added) EXPECT_FALSE(InScene(t));
    for (Thing* t : built.removed) EXPECT_TRUE(InScene(t));
    ASSERT_TRUE(history.Redo());
    if (c.undone) {
      ASSERT_TRUE(history.Undo());
      // The next command drops the undone one.
      history.Execute(std::make_unique<AddObjectCmd>(Selected(), New(), 0));
    } else {
      history.Clear();
    }
    // The tags are saved while the objects exist, since the objects themselves must not be read
    // once they are freed.
    std::vector<int> out;
    // What lies outside the scene depends on the state at the drop. For a replace, dropping it
    // applied must free a and b and keep the new object; dropping it undone must free the new
    // object and keep a and b.
    for (Thing* t : c.undone ? built.added : built.removed) out.push_back(t->tag);
    const std::vector<Thing*>& in = c.undone ? built.removed : built.added;
    // Freed at the start of the next frame, not at once.
    for (int tag : out) EXPECT_FALSE(Freed(tag));
    // Carries out the queued deletions, as the start of a frame would.
    table.ProcessControlDeletions();
    for (int tag : out) EXPECT_TRUE(Freed(tag));
    for (Thing* t : in) {
      EXPECT_FALSE(Freed(t->tag));
      EXPECT_TRUE(InScene(t));
    }
    // In the undone cases the history still holds the extra add that displaced the command. It is
    // dropped here so that the next case starts with an empty history and no deletions waiting.
    history.Clear();
    table.ProcessControlDeletions();
  }
  ExpectNoDoubleFree();
}

// The object is queued for deletion by someone else while the undone command still refers to it.
// Dropping the command afterwards must not lead to a second free.
TEST_F(ObjectCmdsTest, AnObjectDeletedElsewhereIsNeverFreedAgain) {
  Thing* added = New();
  // Read now, because the object is gone by the time the tag is checked.
  const int tag = added->tag;
  history.Execute(std::make_unique<AddObjectCmd>(Selected(), added, 0));
  ASSERT_TRUE(history.Undo());
  table.QueueControlDeletion(added);
  history.Clear();
  table.ProcessControlDeletions();
  EXPECT_TRUE(Freed(tag));
  ExpectNoDoubleFree();
}

// ---- Replacing and deleting with attached objects.

TEST_F(ObjectCmdsTest, RemovedObjectsTakeTheirAttachedObjectsOnce) {
  // Objects 0, 1, 2: 1 is attached to 0, 2 is attached to 1.
  struct Case {
    const char* name;
    bool replace;
    // Both lists hold indexes into the three objects, in the order in which the command receives
    // or reports them.
    std::vector<int> given;
    std::vector<int> removed;  // in list order
  };
  const std::vector<Case> cases = {
      // Objects attached to attached objects are not collected.
      {"delete a host", false, {0}, {0, 1}},
      {"replace a host", true, {0}, {0, 1}},
      // An attached object given with its host appears once and brings its
      // own attached objects.
      {"delete a host and its attached object", false, {0, 1}, {0, 1, 2}},
      {"replace an attached object and its host", true, {1, 0}, {1, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history.Clear();
    Thing* things[3] = {Listed(), Listed(), Listed()};
    // Each link is set from both ends, because GetHost and TransferAttached answer from separate
    // fields.
    things[1]->host = things[0];
    things[0]->attached = {things[1]};
    things[2]->host = things[1];
    things[1]->attached = {things[2]};
    std::vector<Object*> given;
    for (int i : c.given) {
      given.push_back(things[i]);
      // The given objects are selected, so Undo has a selection to restore. An object that is
      // merely attached stays unselected and must come back that way.
      things[i]->Select(true);
    }
    std::vector<Object*> expected;
    for (int i : c.removed) expected.push_back(things[i]);
    const std::vector<Object*> selection = Sorted(Selected());

    std::unique_ptr<Cmd> cmd;
    std::vector<Object*> removed;
    if (c.replace) {
      auto replace = std::make_unique<ReplaceObjectsCmd>(given, given, New(), 1056);
      // The list of removed objects is complete once the command is constructed. The given objects
      // come first in their own order, then the attached ones not yet listed: for 1, 0 the
      // attached 2 is appended, while 1, attached to 0, is already there.
      removed = replace->RemovedObjects();
      cmd = std::move(replace);
    } else {
      auto remove = std::make_unique<DeleteObjectsCmd>(given, 6046);
      removed = remove->Objects();
      cmd = std::move(remove);
    }
    EXPECT_EQ(removed, expected);
    history.Execute(std::move(cmd));
    for (Thing* t : things) {
      // An object must be in the scene exactly when it is not among the expected removals, so this
      // also catches one that was removed by mistake.
      EXPECT_EQ(InScene(t), std::find(expected.begin(), expected.end(), t) == expected.end());
    }
    ASSERT_TRUE(history.Undo());
    for (Thing* t : things) EXPECT_TRUE(InScene(t));
    EXPECT_EQ(Sorted(Selected()), selection);
    // Unlinks the objects before the next case, so that none refers to another when they are freed
    // later. The comma makes both assignments the body of the loop.
    for (Thing* t : things) t->attached.clear(), t->host = nullptr;
    scene->DeselectAll();
  }
}

// The flag stays on the object while it is out of the scene, so Undo brings back a selected and b
// unselected although the command was given both.
TEST_F(ObjectCmdsTest, DeleteKeepsTheSelectionFlagsOfTheDeletedObjects) {
  Thing* a = Listed();
  Thing* b = Listed();
  a->Select(true);
  history.Execute(std::make_unique<DeleteObjectsCmd>(std::vector<Object*>{a, b}, 6046));
  // Reading a deleted object is allowed here because the history still holds the command, which
  // keeps it for Undo.
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(b->IsSelected());
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(Selected(), std::vector<Object*>{a});
  EXPECT_TRUE(scene->IsModified());
}

// ---- Pasting.

TEST_F(ObjectCmdsTest, PastedObjectsGoOntoTheCurrentLayerSelected) {
  Thing* before = Listed();
  before->Select(true);
  const std::vector<Object*> selection = Selected();
  Thing* a = New();
  Thing* b = New();
  history.Execute(
      std::make_unique<PasteCmd>(selection, std::vector<Object*>{a, b}, nullptr, 57637));
  // Compared as sets, because the order in which the scene returns the two is not part of the
  // test.
  EXPECT_EQ(Sorted(Selected()), Sorted({a, b}));
  EXPECT_EQ(a->GetLayer(), 1);
  EXPECT_EQ(b->GetLayer(), 1);
  // No placement matrix was passed, so neither object may be transformed.
  EXPECT_EQ(a->bakes + b->bakes, 0);
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(Selected(), selection);
  EXPECT_FALSE(InScene(a) || InScene(b));
}

// Two objects are pasted, yet one message is expected: it concerns the layer and not the single
// object. Redo lifts the layer again silently.
TEST_F(ObjectCmdsTest, PasteOnAHiddenLayerTellsOnceAndHidesAgainOnUndo) {
  scene->GetLayers().SetHidden(1, true);
  history.Execute(std::make_unique<PasteCmd>(std::vector<Object*>{},
                                             std::vector<Object*>{New(), New()}, nullptr, 0));
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_FALSE(scene->GetLayers().IsHidden(1));
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(scene->GetLayers().IsHidden(1));
  ASSERT_TRUE(history.Redo());
  EXPECT_FALSE(scene->GetLayers().IsHidden(1));
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ObjectCmdsTest, ThePlacementTransformMovesEachObjectOnceAndAttachedOnesWithTheirHost) {
  // Differs from the identity in two places, so it cannot be mistaken for a default matrix. It
  // negates x and then shifts it by 5: x = 2 goes to 3.
  const Matrix4 mirror(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1);
  struct Case {
    const char* name;
    bool withHost;  // the host is pasted with the attached object
    int hostBakes;
    int attachedBakes;
  };
  const std::vector<Case> cases = {
      {"host and attached object", true, 1, 0},
      {"attached object without its host", false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Either the host comes in with the paste, or it is already in the scene and must stay where
    // it is.
    Thing* host = c.withHost ? New() : Listed();
    Thing* attached = New();
    // Only the link to the host is set, and the host's own attached list stays empty. The command
    // can learn of the attachment through GetHost alone.
    attached->host = host;
    // The attached object goes before its host, so the command cannot rely on having met the host
    // first.
    std::vector<Object*> pasted{attached};
    if (c.withHost) pasted.push_back(host);
    auto cmd = std::make_unique<PasteCmd>(std::vector<Object*>{}, pasted, &mirror, 1715);
    // Kept because the unique_ptr is moved away below. The history owns the command from then on,
    // and nothing in this case drops it before its last use.
    PasteCmd* paste = cmd.get();
    EXPECT_TRUE(paste->IsTransformPending());
    history.Execute(std::move(cmd));
    // The transform is used up by the first Do. Redo must not apply it again, so the counts after
    // Undo and Redo are still those of one placement.
    EXPECT_FALSE(paste->IsTransformPending());
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(host->bakes, c.hostBakes);
    EXPECT_EQ(attached->bakes, c.attachedBakes);
    // The object that should have received the matrix: the host if it was pasted, otherwise the
    // attached object itself.
    const Thing* moved = c.withHost ? host : attached;
    EXPECT_TRUE(std::equal(std::begin(moved->baked.m), std::end(moved->baked.m),
                           std::begin(mirror.m)));
    // The update count must be back at zero after Do, Undo and Redo.
    EXPECT_EQ(attached->GetUpdateCount(), 0);
    attached->host = nullptr;
  }
}

}  // namespace
