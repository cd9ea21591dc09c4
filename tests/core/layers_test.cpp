// Layers: the list and its queries, the "[Layers]" section, the tabs and
// menu items, hiding and locking objects, and the three layer commands.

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
#include "core/datastream.h"
#include "core/layers.h"
#include "core/object.h"
#include "core/objectiterator.h"
#include "core/persist.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/stubobjectscene.h"

namespace {

// Runs a layer list inside a fake scene with a recording tab view and a real command history, then
// checks list state, saved text, object flags and undo results. The fixture makes its own control
// table, command scene, object array and history the current ones, which is how the static
// functions of LayerList reach the test's data. A layer edit starts as a copy with ids, goes
// through a commit into the history, and from there changes both the scene's layers and its
// objects. Objects come from the control table and are counted while alive, so a test can tell one
// that was deleted from one merely taken out of the scene.
class LayeredObject : public Object {
 public:
  // The same class id that NewObject asks the control table for, so the creator registered by the
  // fixture supplies this type.
  static constexpr int kClassId = kClassBoxObj;
  LayeredObject(int id, uint32_t serial) : Object(id, serial) { ++alive; }
  ~LayeredObject() override { --alive; }
  int GetClassId() const override { return kClassId; }
  // The layer tests need no geometry: bounds and matrix are default values, and SetMatrix drops
  // its argument.
  BoundingBox GetBounds() const override { return BoundingBox(); }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}

  // Shared by the whole class, so the fixture sets it back to 0 before a test starts counting.
  static inline int alive = 0;
};

// The scene as objects and commands see it, over one layer list. Pending
// additions and detaches wait for a flush.
class FakeScene : public StubObjectScene, public CmdScene {
 public:
  // ObjectScene (the layers come from the list).
  void MarkChanged() override { ++changed; }
  // These four queries read the list that the tests edit, so objects see a layer change at once
  // and the fake keeps no second copy that could go stale.
  int GetCurrentLayer() const override { return layers.GetCurrentLayer(); }
  int GetLayerCount() const override { return layers.Count(); }
  bool IsLayerHidden(int layer) const override { return layers.IsHidden(layer); }
  bool IsLayerDisabled(int layer) const override { return layers.IsDisabled(layer); }

  // CmdScene.
  void DetachObject(Object& object, bool flush) override {
    // Without a flush the object is merely queued; it stays in the list, and Contains still finds
    // it.
    pendingDetach.push_back(&object);
    if (flush) FlushPendingObjects();
  }
  void AddObject(Object& object, bool flush) override {
    // Keeps the pointer without taking ownership. With flush false several objects can be queued
    // and appended together later.
    pendingAdd.push_back(&object);
    if (flush) FlushPendingObjects();
  }
  void FlushPendingObjects() override {
    // Detaches run before additions, so an object queued for both ends up in the list once. With
    // the list {a, b} and b in both queues, b is erased and then appended, giving {a, b}; in the
    // opposite order the erase would take out the new entry as well.
    for (Object* object : pendingDetach) {
      objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
    }
    for (Object* object : pendingAdd) objects.push_back(object);
    // Without clearing, the next flush would append the same objects a second time.
    pendingDetach.clear();
    pendingAdd.clear();
  }
  // Appends to out without emptying it first, in list order. System objects are left out unless
  // includeSystem is set.
  void CollectSelected(std::vector<Object*>& out, bool includeSystem) override {
    for (Object* object : objects) {
      if (object->IsSelected() && (includeSystem || !object->HasFlags(kObjectSystem))) {
        out.push_back(object);
      }
    }
  }
  void SelectObjects(const std::vector<Object*>& list) override {
    for (Object* object : list) {
      // Adds to the selection and skips pointers that are not in the list. Contains compares
      // addresses alone, so an object is not touched before it is known to be in the scene.
      if (Contains(object)) object->Select(true);
    }
  }
  void DeselectAll() override {
    // Walks the list and not the queues, so an object still waiting to be added, or one already
    // taken out, keeps its selected flag.
    for (Object* object : objects) object->Select(false);
  }
  void CommitSelection(const std::vector<Object*>& before) override {
    // Copies the selection as it was before the change, for the selection test to compare
    // afterwards.
    committedBefore = before;
    ++commits;
  }
  void SetRedraw() override { ++redraws; }
  LayerList& GetLayers() override { return layers; }
  std::vector<uint32_t> GetTypeFilters() const override { return {}; }
  void SetTypeFilters(const std::vector<uint32_t>&) override {}
  Control* SetTool(int) override { return nullptr; }

  bool Contains(const Object* object) const {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
  }
  // Asks for system objects too, so the move test can see whether a selected system object stayed
  // selected.
  std::vector<Object*> Selected() {
    std::vector<Object*> out;
    CollectSelected(out, true);
    return out;
  }

  LayerList layers;
  // Holds plain pointers in scene order and owns nothing. The fixture passes this very vector to
  // SetSceneObjectArray, so pushes and erases made by a test count as changes to the scene.
  std::vector<Object*> objects;
  std::vector<Object*> pendingAdd, pendingDetach;
  std::vector<Object*> committedBefore;
  int changed = 0;
  int redraws = 0;
  int commits = 0;
};

// Keeps the last tabs it was given and counts the calls, which lets a test tell a rebuild from a
// call that changed nothing.
class RecordingTabs : public LayerTabView {
 public:
  void SetLayerTabs(const std::vector<LayerTab>& value, int sel) override {
    tabs = value;
    selected = sel;
    ++updates;
  }
  std::vector<LayerTab> tabs;
  int selected = -1;
  int updates = 0;
};

class NoteHost : public CommandHistoryHost {
 public:
  void EndCommandStep(CommandStep, bool changesDocument) override {
    // Counts steps that report a document change, whatever their kind, so undo and redo count as
    // well as the first execution.
    if (changesDocument) ++modified;
  }
  int modified = 0;
};

// The lines of a growable stream written through a PersistStream.
QStringList LinesOf(const DynMemStream& stream) {
  // The bytes are read as 16-bit characters, hence the division by two: 20 bytes make 10
  // characters.
  QString text(reinterpret_cast<const QChar*>(stream.Data()),
               static_cast<qsizetype>(stream.Content().size() / 2));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  // Text that ends in a line break splits into one empty part too many. Two finished lines give
  // three parts, and the last is dropped.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

class LayersTest : public testing::Test {
 protected:
  LayersTest() : table(registry) {
    registry.Register(&creator);
    // These setters hand back what was installed before. The destructor puts it back, so a test
    // leaves the globals as it found them.
    previousTable_ = ControlTable::SetCurrent(&table);
    previousCmdScene_ = SetCmdScene(&scene);
    previousArray_ = SetSceneObjectArray(&scene.objects);
    previousHistory_ = SetCommandHistory(&history);
    history.SetHost(&host);
    scene.layers.SetTabView(&tabs);
    LayeredObject::alive = 0;
    // One text to a line: number, tab, text. The tests meet 7054 and 6554 again as the names of
    // undo steps, and 8458 as a message whose %s becomes the layer's name.
    platform::AddStrings(QStringLiteral(
        "7050\tLayer 1\n7051\tLayer\n7054\tSet Layer\n6554\tEdit Layers\n"
        "8458\tSome objects in the current layer (%s) are locked and could not be "
        "selected.\\n\\nTo include them in future selections, please unlock them using the "
        "View > Show/Hide command first.\n"));
    // The scene's list was constructed before the strings above were added, so its default layer
    // is built anew now that they are there.
    scene.layers.Reset();
  }
  ~LayersTest() override {
    // The history goes first, because dropping an applied layer deletion gives up the objects it
    // holds. ProcessControlDeletions then carries those deletions out while this table is still
    // the current one.
    history.Clear();
    table.ProcessControlDeletions();
    SetCommandHistory(previousHistory_);
    SetSceneObjectArray(previousArray_);
    SetCmdScene(previousCmdScene_);
    ControlTable::SetCurrent(previousTable_);
  }

  // Three layers "Layer 1", "Beds", "Paths"; current 0.
  void ThreeLayers() {
    // Expects a list holding just the default layer, since the new layers are to get the indexes 1
    // and 2.
    scene.layers.AddLayer(QStringLiteral("Beds"));
    scene.layers.AddLayer(QStringLiteral("Paths"));
    // UpdateTabs also makes the given layer current, besides sending the tabs to the view.
    scene.layers.UpdateTabs(0);
  }
  Object* NewObject(int layer, bool selected = false) {
    // Made through the control table, because references to the object and its later deletion both
    // go through that table.
    auto* object = static_cast<Object*>(table.CreateControl(kClassBoxObj));
    // A new object takes the scene's current layer by itself, so the wanted layer has to be set
    // afterwards.
    object->SetLayer(layer);
    // Goes straight into the list, past the pending queues, so the object is in the scene without
    // a flush.
    scene.objects.push_back(object);
    if (selected) object->Select(true);
    return object;
  }
  std::vector<int> LayersOf(const std::vector<Object*>& objects) {
    std::vector<int> out;
    for (Object* object : objects) out.push_back(object->GetLayer());
    return out;
  }

  // Members are destroyed in reverse order of declaration: the history with its commands goes
  // before the scene and the table that those commands refer to.
  FakeApp app;
  CreatorRegistry registry;
  ClassCreator<LayeredObject> creator;
  ControlTable table;
  FakeScene scene;
  RecordingTabs tabs;
  NoteHost host;
  CommandHistory history;

 private:
  ControlTable* previousTable_ = nullptr;
  CmdScene* previousCmdScene_ = nullptr;
  const std::vector<Object*>* previousArray_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
};

}  // namespace

// ---- The list and its queries.

TEST_F(LayersTest, NewListHoldsTheDefaultLayer) {
  LayerList list;
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.At(0), (LayerRecord{QStringLiteral("Layer 1"), false, false, 0, 0}));
  // AddLayer returns the index of the new layer, which is 1 because the default layer holds 0.
  EXPECT_EQ(list.AddLayer(QStringLiteral("Beds")), 1);
  list.Reset();
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(LayersTest, QueriesAnswerIndexesOutsideTheList) {
  ThreeLayers();
  // Writes to the record itself, which does not rebuild the tabs as SetHidden and SetLocked do.
  scene.layers.At(1).hidden = true;
  scene.layers.At(2).locked = true;
  struct Case {
    int index;
    bool hidden, disabled, either;
    const char* name;
  };
  // With three layers the indexes -1 and 3 are just outside on either side; they count as neither
  // hidden nor disabled, so callers need no range check.
  const std::vector<Case> cases = {
      {0, false, false, false, "Layer 1"}, {1, true, false, true, "Beds"},
      {2, false, true, true, "Paths"},     {-1, false, false, false, ""},
      {3, false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(scene.layers.IsHidden(c.index), c.hidden);
    EXPECT_EQ(scene.layers.IsDisabled(c.index), c.disabled);
    EXPECT_EQ(scene.layers.IsHiddenOrDisabled(c.index), c.either);
    EXPECT_EQ(scene.layers.GetName(c.index), QString::fromUtf8(c.name));
  }
  // A name must match in full but not in letter case: bEDs finds index 1, while the beginning Bed
  // finds nothing and gives -1.
  EXPECT_EQ(scene.layers.FindByName(QStringLiteral("bEDs")), 1);
  EXPECT_EQ(scene.layers.FindByName(QStringLiteral("Bed")), -1);
}

TEST_F(LayersTest, DisableInactiveLayersDisablesEveryLayerButTheCurrentOne) {
  ThreeLayers();
  scene.layers.SetCurrentLayer(1);
  struct Case {
    bool setting;
    bool currentLocked;
    std::vector<bool> disabled;  // layers 0, 1, 2, and 7 (outside)
  };
  // A layer is disabled when it is locked, or when the setting is on and it is not the current
  // one. With layer 1 current the setting disables 0 and 2, and a lock adds 1. Index 7 stays
  // enabled even with the setting on, so the range check comes before the setting.
  const std::vector<Case> cases = {
      {false, false, {false, false, false, false}},
      {true, false, {true, false, true, false}},
      {true, true, {true, true, true, false}},
  };
  for (const Case& c : cases) {
    // The setting belongs to the scene, not to the list, and the next IsDisabled call already
    // follows it.
    scene.disableInactiveLayers = c.setting;
    scene.layers.At(1).locked = c.currentLocked;
    const std::vector<bool> got = {scene.layers.IsDisabled(0), scene.layers.IsDisabled(1),
                                   scene.layers.IsDisabled(2), scene.layers.IsDisabled(7)};
    EXPECT_EQ(got, c.disabled) << c.setting << c.currentLocked;
  }
}

TEST_F(LayersTest, NewLayerNameTakesTheSmallestFreeNumberFromCountPlusOne) {
  LayerList list;  // "Layer 1"
  EXPECT_EQ(list.MakeNewLayerName(), "Layer 2");
  // Written in lower case so that the test also covers letter case: this name still uses up number
  // 3.
  list.AddLayer(QStringLiteral("layer 3"));
  EXPECT_EQ(list.MakeNewLayerName(), "Layer 4");  // count 2: "Layer 3" is taken
  list.RemoveAt(0);
  // One layer is left, named with a 3, so the search starts at 1 + 1 = 2 and finds it free. The
  // number 1 that was just given up is not taken again.
  EXPECT_EQ(list.MakeNewLayerName(), "Layer 2");
}

TEST_F(LayersTest, TabsShowHiddenAndLockedMarksAndFollowTheCurrentLayer) {
  ThreeLayers();
  // ThreeLayers has already sent tabs to the view, so the count starts afresh here.
  tabs.updates = 0;
  scene.layers.SetCurrentLayer(2);
  scene.layers.SetHidden(1, true);
  scene.layers.SetLocked(1, true);
  scene.layers.SetLocked(2, true);
  scene.layers.SetLocked(2, true);  // no change: no rebuild
  scene.layers.SetHidden(9, true);  // outside: nothing
  // The three updates are the two changes to layer 1 and the first lock of layer 2.
  // SetCurrentLayer causes none itself, but the next rebuild selects its tab.
  EXPECT_EQ(tabs.updates, 3);
  EXPECT_EQ(tabs.selected, 2);
  // Tab ids are 10000 plus the layer's index. A layer that is both hidden and locked shows the
  // hidden mark first.
  const std::vector<LayerTab> expected = {
      {QStringLiteral("Layer 1"), 10000},
      {QStringLiteral("Beds \u00FF22 \u00FF23"), 10001},
      {QStringLiteral("Paths \u00FF23"), 10002},
  };
  EXPECT_EQ(tabs.tabs, expected);
  // A copy keeps the layers but not the view.
  LayerList copy = scene.layers;
  // Moves the copy to layer 0 while the original stays on 2, so the two do not share a current
  // layer.
  copy.UpdateTabs(0);
  EXPECT_EQ(tabs.updates, 3);
  EXPECT_EQ(copy.GetCurrentLayer(), 0);
  EXPECT_EQ(scene.layers.GetCurrentLayer(), 2);
}

// ---- "[Layers]".

TEST_F(LayersTest, SaveWritesTheSectionInItsExactOrder) {
  ThreeLayers();
  scene.layers.At(1).hidden = true;
  // Only the first line of a name is saved. A line break inside a value would end its line and
  // leave the rest standing as a line of its own.
  scene.layers.At(2).name = QStringLiteral("Paths\r\nsecond line");
  scene.layers.At(2).locked = true;
  scene.layers.At(2).id = 100002;  // ids are not saved
  scene.layers.SetCurrentLayer(1);
  DynMemStream stream;
  // The second argument tells the direction: false for writing, true in the tests that read.
  PersistStream persist(&stream, false, false);
  scene.layers.Save(persist);
  // The count and the current layer come first, followed by name, hidden and locked of one layer
  // after another, numbered from 0.
  EXPECT_EQ(LinesOf(stream), (QStringList{"[Layers]=3", "CurLayer=1", "Name0=Layer 1",
                                          "Hidden0=0", "Locked0=0", "Name1=Beds", "Hidden1=1",
                                          "Locked1=0", "Name2=Paths", "Hidden2=0",
                                          "Locked2=1"}));
}

TEST_F(LayersTest, SaveAndLoadRoundTrip) {
  ThreeLayers();
  // Contains a letter outside ASCII and an equals sign, so the reader must split at the first
  // equals sign and keep the later one in the value.
  scene.layers.At(0).name = QStringLiteral("Gr\u00FCn = 1");
  scene.layers.At(1).hidden = true;
  scene.layers.At(2).locked = true;
  scene.layers.SetCurrentLayer(2);
  DynMemStream stream;
  {
    PersistStream writer(&stream, false, false);
    scene.layers.Save(writer);
    // A key behind the section shows later that Load stops after the last layer's keys.
    writer.WriteInt("[Next]", 7);
  }
  stream.Rewind();
  PersistStream reader(&stream, true, false);
  LayerList loaded;
  loaded.SetTabView(&tabs);
  loaded.Load(reader);
  ASSERT_EQ(loaded.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(loaded.At(i), scene.layers.At(i)) << i;
  EXPECT_EQ(loaded.GetCurrentLayer(), 2);
  // The view still stood at tab 0, because SetCurrentLayer does not rebuild the tabs; the 2 was
  // sent by Load.
  EXPECT_EQ(tabs.selected, 2);
  int32_t next = 0;
  EXPECT_TRUE(reader.ReadInt("[Next]", next, 0));
  EXPECT_EQ(next, 7);
}

TEST_F(LayersTest, LoadFallsBackToTheDefaultLayer) {
  struct Case {
    const char* name;
    QStringList lines;
    QStringList names;      // the loaded layers' names
    std::vector<bool> hidden;
    int current;
    const char* nextKey;    // the key the stream is left at
  };
  // With a count of 0 no layer keys are read, so Name0 is still next. With current layer -1 both
  // layers are read past before the default replaces them, which leaves the stream at [Next].
  // Hidden0=2 loads as hidden, so the value need not be exactly 1.
  const std::vector<Case> cases = {
      {"no section: the stream goes back",
       {"[Settings]=", "Units=1"}, {"Layer 1"}, {false}, 0, "[Settings]"},
      {"count 0 with names after it",
       {"[Layers]=0", "CurLayer=0", "Name0=Beds", "[Next]="}, {"Layer 1"}, {false}, 0, "Name0"},
      {"negative count", {"[Layers]=-4", "CurLayer=0", "[Next]="}, {"Layer 1"}, {false}, 0,
       "[Next]"},
      {"current layer -1",
       {"[Layers]=2", "CurLayer=-1", "Name0=A", "Hidden0=1", "Locked0=0", "Name1=B",
        "Hidden1=0", "Locked1=0", "[Next]="},
       {"Layer 1"}, {false}, 0, "[Next]"},
      {"current layer outside the list selects the first",
       {"[Layers]=2", "CurLayer=5", "Name0=A", "Hidden0=2", "Locked0=0", "Name1=B",
        "Hidden1=0", "Locked1=0", "[Next]="},
       {"A", "B"}, {true, false}, 0, "[Next]"},
      {"absent keys read as defaults",
       {"[Layers]=2", "Name0=A", "Locked0=1", "Name1=B", "Hidden1=1", "Locked1=0", "Other=1",
        "[Next]="},
       {"A", "B"}, {false, true}, 0, "Other"},
      {"a count the stream cannot hold is cut",
       {"[Layers]=2000000000", "CurLayer=0", "Name0=A", "Hidden0=0", "Locked0=0", "[Next]="},
       {"A", "", ""}, {false, false, false}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DynMemStream stream;
    for (const QString& line : c.lines) stream.WriteLine(line);
    stream.Rewind();
    PersistStream reader(&stream, true, false);
    LayerList list;
    // Gives the list a second layer beforehand, so that a load which merely added to it would
    // show.
    list.AddLayer(QStringLiteral("stale"));
    list.Load(reader);
    QStringList names;
    std::vector<bool> hidden;
    for (int i = 0; i < list.Count(); ++i) {
      names.append(list.At(i).name);
      hidden.push_back(list.At(i).hidden);
    }
    // The case with the huge count takes this branch. How many layers it yields is not fixed, so
    // its name list is not compared, just the first name and an upper limit.
    if (QString::fromUtf8(c.nextKey).isEmpty()) {
      // Only bounded: no more layers than the stream has room for.
      EXPECT_LE(list.Count(), 10);
      EXPECT_EQ(names.first(), "A");
      continue;
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(hidden, c.hidden);
    EXPECT_EQ(list.GetCurrentLayer(), c.current);
    EXPECT_TRUE(reader.SkipToKey(c.nextKey));
    QString raw;
    // The key can still be read, so Load has not used up the line that follows its own keys.
    EXPECT_TRUE(reader.ReadString(c.nextKey, raw, QString()));
  }
}

// ---- Objects on layers.

TEST_F(LayersTest, HiddenAndLockedLayersHideAndFreezeOnlyLayeredObjects) {
  ThreeLayers();
  scene.layers.At(1).hidden = true;
  scene.layers.At(2).locked = true;
  struct Case {
    const char* name;
    uint32_t set, clear;  // flag changes from the initial flags
    int layer;
    bool hidden, frozen;
  };
  // A layer affects an object with the user flag and neither the system nor the unique flag. The
  // three cases in the middle break one of these conditions at a time; layer 9 does not exist and
  // so neither hides nor freezes.
  const std::vector<Case> cases = {
      {"layered, plain layer", 0, 0, 0, false, false},
      {"layered, hidden layer", 0, 0, 1, true, false},
      {"layered, locked layer", 0, 0, 2, false, true},
      {"system object, hidden layer", kObjectSystem, 0, 1, false, false},
      {"unique object, locked layer", kObjectUnique, 0, 2, false, false},
      {"not a user object, hidden layer", 0, kObjectUser, 1, false, false},
      {"layered, layer outside the list", 0, 0, 9, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object* object = NewObject(c.layer);
    object->SetFlags(c.set, true);
    object->SetFlags(c.clear, false);
    // Hidden and frozen are stored on the object, so a change to a layer record reaches it when
    // its visibility is updated.
    object->UpdateVisibility();
    EXPECT_EQ(object->IsHidden(), c.hidden);
    EXPECT_EQ(object->IsFrozen(), c.frozen);
  }
}

TEST_F(LayersTest, CollectObjectsKeepsListOrderAndLayeredObjectsOnly) {
  ThreeLayers();
  Object* a = NewObject(1);
  NewObject(0);
  Object* system = NewObject(1);
  system->SetFlags(kObjectSystem, true);
  Object* b = NewObject(1);
  std::vector<Object*> out;
  scene.layers.CollectObjects(1, out);
  // The system object is on layer 1 as well but is passed over, and so is the object on layer 0
  // that stands between the others.
  EXPECT_EQ(out, (std::vector<Object*>{a, b}));
}

TEST_F(LayersTest, LayerMenuGreysAndChecksByTheSelection) {
  ThreeLayers();
  Object* onBeds = NewObject(1);
  Object* onBedsToo = NewObject(1);
  Object* onPaths = NewObject(2);
  Object* system = NewObject(2);
  system->SetFlags(kObjectSystem, true);
  struct Case {
    const char* name;
    std::vector<Object*> selected;
    bool enabled;
    int checked;  // -1: none
  };
  // The items are enabled as soon as a layered object is selected. A check mark needs the selected
  // objects to share one layer: layers 1 and 1 check item 1, layers 1 and 2 check none.
  const std::vector<Case> cases = {
      {"nothing selected", {}, false, -1},
      {"one layer", {onBeds, onBedsToo}, true, 1},
      {"two layers", {onBeds, onPaths}, true, -1},
      {"only a system object", {system}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene.DeselectAll();
    for (Object* object : c.selected) object->Select(true);
    const std::vector<LayerMenuItem> items = scene.layers.MakeLayerMenu();
    ASSERT_EQ(items.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(items[i].text, scene.layers.GetName(i));
      // Menu ids start at 10100 and tab ids at 10000, both counted up by layer index.
      EXPECT_EQ(items[i].id, 10100 + i);
      EXPECT_EQ(items[i].enabled, c.enabled);
      // For a case with -1 the comparison is false at each index, so it demands that no item is
      // checked.
      EXPECT_EQ(items[i].checked, i == c.checked);
    }
  }
}

// ---- SetObjectsToLayerCmd.

TEST_F(LayersTest, MovingTheSelectionToALayerAndBack) {
  ThreeLayers();
  scene.layers.At(2).locked = true;
  Object* a = NewObject(0, true);
  Object* b = NewObject(1, true);
  Object* system = NewObject(0, true);
  system->SetFlags(kObjectSystem, true);
  Object* other = NewObject(0);
  struct Case {
    const char* name;
    int target;
    std::vector<int> layersAfter;  // a, b, system, other
    bool deselects;
    // Undo selects again what was recorded, which leaves system objects out.
    std::vector<Object*> selectedAfterUndo;
  };
  // The plain move leaves the selection alone, system object included. The move to a locked layer
  // clears it completely, system object included, although that object itself is not moved.
  const std::vector<Case> cases = {
      {"to a plain layer", 1, {1, 1, 0, 0}, false, {a, b, system}},
      {"to a locked layer", 2, {2, 2, 0, 0}, true, {a, b}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayerList::MoveSelectionToLayer(c.target);
    ASSERT_EQ(history.GetUndoName(), "Set Layer");
    EXPECT_EQ(LayersOf({a, b, system, other}), c.layersAfter);
    EXPECT_EQ(scene.Selected().empty(), c.deselects);
    history.Undo();
    EXPECT_EQ(LayersOf({a, b, system, other}), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(scene.Selected(), c.selectedAfterUndo);
    history.Redo();
    EXPECT_EQ(LayersOf({a, b, system, other}), c.layersAfter);
    history.Undo();
    // Puts the starting selection back for a following case, since undoing the move to the locked
    // layer selects just a and b again.
    system->Select(true);
  }
  // Two cases of four steps each: the command, an undo, a redo and another undo, so 2 * 4 = 8.
  EXPECT_EQ(host.modified, 8);  // every step marks the design modified
}

TEST_F(LayersTest, MovingToTheLayerItIsOnAddsNoCommand) {
  ThreeLayers();
  NewObject(1, true);
  LayerList::MoveSelectionToLayer(1);
  EXPECT_EQ(history.Count(), 0);
  // Asks the command itself, without the history: the one selected object is already on layer 1.
  SetObjectsToLayerCmd cmd(1);
  EXPECT_TRUE(cmd.NothingToDo());
}

TEST_F(LayersTest, SetLayerSkipsObjectsDeletedMeanwhile) {
  ThreeLayers();
  Object* gone = NewObject(0, true);
  Object* kept = NewObject(0, true);
  LayerList::MoveSelectionToLayer(1);
  history.Undo();
  // The object made first is the first entry. It leaves the list before it is destroyed, so that
  // the scene keeps no pointer to a deleted object.
  scene.objects.erase(scene.objects.begin());
  table.DestroyControl(gone);
  // The command was recorded with both objects. Redo has to find out that one is gone and still
  // move the other.
  history.Redo();
  EXPECT_EQ(kept->GetLayer(), 1);
}

// ---- EditCurLayerCmd.

TEST_F(LayersTest, HidingOrLockingTheCurrentLayerDeselectsItsObjects) {
  ThreeLayers();
  scene.layers.UpdateTabs(1);
  struct Case {
    const char* name;
    void (*toggle)();
    // A pointer to the record's member lets one loop check the hidden flag and the locked flag.
    bool LayerRecord::*flag;
  };
  const std::vector<Case> cases = {
      {"hide", &LayerList::ToggleCurrentHidden, &LayerRecord::hidden},
      {"lock", &LayerList::ToggleCurrentLocked, &LayerRecord::locked},
  };
  Object* onLayer = NewObject(1, true);
  Object* elsewhere = NewObject(0, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.toggle();
    ASSERT_EQ(history.GetUndoName(), "Edit Layers");
    EXPECT_TRUE(scene.layers.At(1).*c.flag);
    EXPECT_EQ(tabs.selected, 1);
    // The object on layer 1 loses its selection along with the change, while the one on layer 0
    // keeps it.
    EXPECT_EQ(scene.Selected(), (std::vector<Object*>{elsewhere}));
    history.Undo();
    EXPECT_FALSE(scene.layers.At(1).*c.flag);
    EXPECT_EQ(scene.Selected(), (std::vector<Object*>{onLayer, elsewhere}));
    // Showing (or unlocking) again leaves the selection alone.
    history.Redo();
    // The redo has deselected this object again, so it is selected by hand to see whether the next
    // toggle touches it.
    onLayer->Select(true);
    c.toggle();
    EXPECT_FALSE(scene.layers.At(1).*c.flag);
    EXPECT_EQ(scene.Selected(), (std::vector<Object*>{onLayer, elsewhere}));
    // Two undos take back the second toggle and the redone first one, so the next case starts with
    // a layer that is neither hidden nor locked.
    history.Undo();
    history.Undo();
  }
}

// ---- SelectCurrentLayerObjects.

TEST_F(LayersTest, SelectingTheCurrentLayerLeavesFrozenObjectsOutAndSaysSo) {
  ThreeLayers();
  scene.layers.UpdateTabs(1);
  Object* before = NewObject(0, true);
  Object* a = NewObject(1);
  Object* frozen = NewObject(1);
  // Frozen by its own flag although the layer is not locked: the selection looks at the object's
  // state, not just at the layer.
  frozen->SetFlags(kObjectFrozen, true);
  QStringList messages;
  // Collects the text in place of a message box and answers OK, so the call returns without a
  // user.
  auto previous = platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& r) {
    messages.append(r.text);
    return int(platform::kIdOk);
  });
  EXPECT_EQ(LayerList::SelectCurrentLayerObjects(), 1);
  platform::SetMessageBoxHandler(previous);
  // The earlier selection on layer 0 is replaced, not extended.
  EXPECT_EQ(scene.Selected(), (std::vector<Object*>{a}));
  EXPECT_EQ(scene.committedBefore, (std::vector<Object*>{before}));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Some objects in the current layer (Beds) are locked"));
}

// ---- EditLayersCmd.

TEST_F(LayersTest, EditThatChangesNothingIsDropped) {
  ThreeLayers();
  std::vector<int32_t> ids;
  struct Case {
    const char* name;
    // Lambdas that capture nothing convert to plain function pointers, so the edits can stand in
    // the table. The int is the current layer that the command will be given.
    void (*edit)(LayerList&, int&);
    bool nothing;
  };
  // A change of letter case alone counts as no change, in line with the name search. A new name, a
  // flag, another current layer or an added layer each make a real edit.
  const std::vector<Case> cases = {
      {"untouched", [](LayerList&, int&) {}, true},
      {"letter case only", [](LayerList& l, int&) { l.At(1).name = "BEDS"; }, true},
      {"renamed", [](LayerList& l, int&) { l.At(1).name = "Lawn"; }, false},
      {"hidden", [](LayerList& l, int&) { l.At(0).hidden = true; }, false},
      {"current", [](LayerList&, int& current) { current = 2; }, false},
      {"added", [](LayerList& l, int&) { l.AddLayer("Layer 4"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayerList edited = scene.layers.MakeEditCopy(ids);
    // The ids are 100000 plus the index. The same vector is used in each round and still holds
    // three, so MakeEditCopy replaces its content.
    EXPECT_EQ(ids, (std::vector<int32_t>{100000, 100001, 100002}));
    int current = 0;
    c.edit(edited, current);
    EditLayersCmd cmd(edited, current, ids);
    EXPECT_EQ(cmd.NothingToDo(), c.nothing);
  }
  LayerList edited = scene.layers.MakeEditCopy(ids);
  edited.At(1).name = QStringLiteral("beds");
  // The case-only change again, now through the commit, which must leave the history empty.
  LayerList::CommitLayerEdit(edited, 0, ids);
  EXPECT_EQ(history.Count(), 0);
}

TEST_F(LayersTest, ReorderingLayersMovesTheirObjectsAlong) {
  ThreeLayers();
  Object* a = NewObject(0);
  Object* b = NewObject(1, true);
  Object* c = NewObject(2);
  std::vector<int32_t> ids;
  LayerList edited = scene.layers.MakeEditCopy(ids);
  // New order: Paths, Layer 1, Beds (hidden); Beds current.
  LayerRecord paths = edited.At(2);
  // The record was copied out first and carries its id with it; the id tells the commit which old
  // layer it was, wherever it is put.
  edited.RemoveAt(2);
  edited.At(1).hidden = true;
  LayerList reordered;
  // A new list already holds the default layer. Emptying it makes the three records appended below
  // the whole list.
  reordered.Resize(0);
  reordered.Append(paths);
  reordered.Append(edited.At(0));
  reordered.Append(edited.At(1));
  LayerList::CommitLayerEdit(reordered, 2, ids);
  ASSERT_EQ(history.Count(), 1);
  // Old layer 0 is now 1, 1 is now 2 and 2 is now 0, so the objects go from {0, 1, 2} to {1, 2,
  // 0}.
  EXPECT_EQ(LayersOf({a, b, c}), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(scene.layers.GetName(0), "Paths");
  EXPECT_EQ(scene.layers.GetCurrentLayer(), 2);
  EXPECT_EQ(tabs.selected, 2);
  EXPECT_FALSE(b->IsSelected());  // its layer is hidden now
  // One undo takes back order, object layers, hidden flag, current layer and selection together.
  history.Undo();
  EXPECT_EQ(LayersOf({a, b, c}), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(scene.layers.GetName(0), "Layer 1");
  EXPECT_FALSE(scene.layers.IsHidden(1));
  EXPECT_EQ(scene.layers.GetCurrentLayer(), 0);
  EXPECT_TRUE(b->IsSelected());
}

TEST_F(LayersTest, DeletingALayerTakesItsObjectsAndOwnsThemWhileApplied) {
  struct Case {
    const char* name;
    bool undoBeforeDrop;
    bool deleted;  // the layer's objects are deleted once the edit is dropped
  };
  const std::vector<Case> cases = {
      {"dropped while applied", false, true},
      {"dropped after undo (another command executed)", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The layers of the previous round are dropped, because ThreeLayers appends to what is there.
    scene.layers.Reset();
    ThreeLayers();
    Object* keep = NewObject(0);
    Object* doomed = NewObject(1, true);
    Object* doomedToo = NewObject(1);
    Object* later = NewObject(2);
    // A reference gives null once its object is deleted, so it can be asked at a time when the
    // plain pointer must not be followed.
    const ControlRef doomedRef = doomed->GetRef();
    const int aliveBefore = LayeredObject::alive;

    std::vector<int32_t> ids;
    LayerList edited = scene.layers.MakeEditCopy(ids);
    edited.RemoveAt(1);
    LayerList::CommitLayerEdit(edited, 0, ids);
    ASSERT_EQ(history.Count(), 1);
    // The two objects leave the scene's list but still exist, held by the command so that an undo
    // can bring them back.
    EXPECT_EQ(scene.objects, (std::vector<Object*>{keep, later}));
    // With Beds gone, Paths moves down from index 2 to 1 and its object follows.
    EXPECT_EQ(later->GetLayer(), 1);
    EXPECT_EQ(scene.layers.Count(), 2);

    // Undo brings them back on their layer, selection included; redo takes
    // them out again.
    history.Undo();
    EXPECT_TRUE(scene.Contains(doomed) && scene.Contains(doomedToo));
    EXPECT_EQ(LayersOf({doomed, doomedToo, later}), (std::vector<int>{1, 1, 2}));
    EXPECT_TRUE(doomed->IsSelected());
    history.Redo();
    EXPECT_FALSE(scene.Contains(doomed));

    if (c.undoBeforeDrop) {
      history.Undo();
      // The undo has selected the object on layer 1 again, so moving it to 2 is a real change and
      // takes the place of the undone edit in the history.
      LayerList::MoveSelectionToLayer(2);  // drops the undone edit
      EXPECT_EQ(history.Count(), 1);
    } else {
      // The edit is still applied, so the command holds the removed objects when it is dropped and
      // they go with it.
      history.Clear();
    }
    table.ProcessControlDeletions();
    // Four objects were alive: 4 - 2 = 2 when the edit was dropped while applied, and still 4
    // after an undo.
    EXPECT_EQ(LayeredObject::alive, aliveBefore - (c.deleted ? 2 : 0));
    EXPECT_EQ(doomedRef.Get() == nullptr, c.deleted);
    // Compares addresses alone, so it may be asked even when the object has been deleted.
    EXPECT_EQ(scene.Contains(doomed), !c.deleted);

    history.Clear();
    for (Object* object : scene.objects) table.DestroyControl(object);
    // The destroyed objects' pointers are still in the list and must go before the next round
    // walks it.
    scene.objects.clear();
    EXPECT_EQ(LayeredObject::alive, 0);
  }
}

TEST_F(LayersTest, ObjectsOnALayerOutsideTheListSurviveAnEdit) {
  ThreeLayers();
  // Layer 7 is not among the three, so the edit has no new index for this object and must neither
  // move nor take it.
  Object* stray = NewObject(7);
  std::vector<int32_t> ids;
  LayerList edited = scene.layers.MakeEditCopy(ids);
  edited.RemoveAt(2);
  LayerList::CommitLayerEdit(edited, 0, ids);
  ASSERT_EQ(history.Count(), 1);
  // Drops the edit while it is applied, the moment at which objects of a deleted layer would go.
  history.Clear();
  table.ProcessControlDeletions();
  EXPECT_TRUE(scene.Contains(stray));
  EXPECT_EQ(stray->GetLayer(), 7);
}
