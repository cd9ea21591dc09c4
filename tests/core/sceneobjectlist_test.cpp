// The scene object list: the two priority orders, the passes and queries,
// the "[SceneObjects]" text with its kept unread blocks, copying objects,
// the type filter, the default-property store and byte blocks.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/object.h"
#include "core/objectiterator.h"
#include "core/persist.h"
#include "core/sceneobjectlist.h"
#include "geometry/pickcontext.h"
#include "support/fakeapp.h"
#include "support/savedalone.h"
#include "support/stubobjectscene.h"

namespace {

// A scene object of any class id with settable priorities, one key of its
// own ("Size") and an optional "Valid" key that makes it report itself
// invalid after loading.
template <int Id, uint32_t ExtraFlags = 0>
class TestObj : public Object {
 public:
  static constexpr int kClassId = Id;
  TestObj(int id, uint32_t serial) : Object(id, serial) {
    // The extra flags are set while the object is built, so a TestCompass carries kObjectUnique
    // before it reaches a list. With the default of 0 the flags stay as Object's constructor left
    // them.
    if (ExtraFlags) SetFlags(ExtraFlags, true);
  }
  int GetClassId() const override { return Id; }
  BoundingBox GetBounds() const override { return bounds; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  uint32_t GetUpdatePriority() const override { return update; }
  uint32_t GetRenderPriority() const override { return render; }
  bool IsValid() const override { return valid; }
  // Counts its calls, because a load must post-load an object exactly once, and samples the
  // reading mark at this later moment as well as in Load.
  void PostLoad() override {
    ++postLoads;
    postLoadedInOpen = IsReadingOpenedObjects();
  }
  void Update() override { ++updates; }
  void Draw(RenderContext*) override { ++draws; }
  void PickPoints(PickContext& context) override {
    // The pick is counted whether or not it hits, so a test can tell an object that was asked and
    // missed from one that was not reached.
    ++picks;
    if (hitOnPick) context.hasHit = true;
  }
  Object* GetHost() const override { return host; }
  void Move(const Matrix4&, const Point3&, const Point3& offset, bool, bool) override {
    // Only the offset is added up; the matrix and the other point are ignored. An object that a
    // move skips keeps its earlier sum, which the MoveAll checks rely on.
    moved = moved + offset;
  }
  bool GetScreenRect(ScreenRect& out, int) override {
    out = screenRect;
    return true;
  }
  void Save(PersistStream& stream) override {
    // The base keys go out first and "Size" last, the order Block() spells out. "Valid" is not
    // written here, so a block has that key only when a test adds the line by hand.
    Object::Save(stream);
    stream.WriteInt("Size", size);
  }
  void Load(PersistStream& stream) override {
    Object::Load(stream);
    // The defaults settle what a block without these keys gives: size 0 and a valid object.
    // Ordinary blocks therefore load as valid.
    stream.ReadInt("Size", size, 0);
    stream.ReadBool("Valid", valid, true);
    readInOpen = IsReadingOpenedObjects();
    // Both questions are asked during the read itself, since the answer is expected to be gone
    // once the read is over. The part is a static pointer and is null unless a test sets it, hence
    // the check in the next step.
    readAsOpened = IsReadingOpenedObject(*this);
    partReadAsOpened = part != nullptr && IsReadingOpenedObject(*part);
  }

  uint32_t update = kObjectUpdatePriority;
  uint32_t render = kObjectRenderPriority;
  int32_t size = 0;
  bool valid = true;
  int postLoads = 0;
  int updates = 0;
  int draws = 0;
  int picks = 0;
  bool hitOnPick = false;
  // What IsReadingOpenedObjects said while the object was read, and in its
  // PostLoad.
  bool readInOpen = false;
  bool postLoadedInOpen = false;
  // What IsReadingOpenedObject said of the object, and of the part it
  // stands for reading with its own block (as an owner reads its
  // templates), while the object was read.
  static inline const Object* part = nullptr;
  bool readAsOpened = false;
  bool partReadAsOpened = false;
  Object* host = nullptr;
  Point3 moved;
  ScreenRect screenRect{10, 10, 20, 20};
  BoundingBox bounds{Point3(0, 0, 0), Point3(10, 10, 10)};
};

using Box = TestObj<kClassBoxObj>;

// An object whose build stands on others read after it: it leaves the
// build to the open's update pass as the paving does, and counts its
// builds.
class OpenBuiltObj : public TestObj<kClassPatio> {
 public:
  using TestObj::TestObj;
  void Load(PersistStream& stream) override {
    TestObj::Load(stream);
    // The base class has to read its keys first, as a build would stand on them. Whether this call
    // builds now or waits is decided inside Rebuild().
    Rebuild();
  }
  void Rebuild() {
    // LeaveBuildToOpen() answers true while an opened design reads this object, and the build is
    // then put off and not counted. At any other time it answers false, the build is counted, and
    // a build that was still waiting is settled.
    if (!LeaveBuildToOpen()) ++builds;
  }
  void Update() override {
    TestObj::Update();
    // Makes the put-off build in the first update pass. The pass runs outside the read, so
    // Rebuild() builds this time and BuildLeftToOpen() turns false; a second pass finds nothing to
    // do.
    if (BuildLeftToOpen()) Rebuild();
  }
  int builds = 0;
};
using TestPlant = TestObj<kClassPlant>;
using TestPathGrader = TestObj<kClassPathGrader>;
using TestLegacyPathGrader = TestObj<kClassLegacyPathGrader>;
using TestTerrain = TestObj<kClassTerrain>;
using TestCompass = TestObj<kClassCompass, kObjectUnique>;

// Stands in for the surroundings a list asks about while it loads and draws. Each answer comes
// from a public field, so a test can change the scene's contents or the file version between two
// loads.
class FakeHost : public SceneObjectListHost {
 public:
  bool HasTerrain() const override { return terrain; }
  bool HasSkybox() const override { return skybox; }
  uint32_t GetFileVersion() const override { return version; }
  bool HoldsObjectOfKind(int classId) const override {
    // Compares ids for equality, so a test must name the exact class it wants reported as present.
    for (int id : kinds) {
      if (id == classId) return true;
    }
    return false;
  }
  void RequestRedraw() override { ++redraws; }
  bool SetDrawDimmed(RenderContext&, bool on) override {
    // Each call is recorded in order and the former state is returned, which lets the caller put
    // it back after drawing. The record shows both the setting and the restoring.
    dimmedCalls.push_back(on);
    const bool previous = dimmed;
    dimmed = on;
    return previous;
  }

  bool terrain = false;
  bool skybox = false;
  // At 209 the name "PathGrader" means the current class; tests of old files lower or raise this.
  uint32_t version = 209;
  std::vector<int> kinds;
  int redraws = 0;
  bool dimmed = false;
  std::vector<bool> dimmedCalls;
};

// The scene as objects see it: three layers of which layer 2 is hidden,
// inactive layers dimmed, the walkthrough and the editing mode as the test
// sets them.
class ListScene : public StubObjectScene {
 public:
  ListScene() {
    // Layers 0 to 2 exist. An object on layer 1 is thus drawn dimmed, one on layer 2 not at all,
    // and one left on layer 0 normally.
    layerCount = 3;
    hiddenLayer = 2;
    disableInactiveLayers = true;
  }
};

// A property list of (id, value) records.
class FakePropList : public PropValueList {
 public:
  explicit FakePropList(std::vector<std::pair<int, QString>> records)
      : records_(std::move(records)) {}
  int GetRecordCount() const override { return static_cast<int>(records_.size()); }
  int GetRecordId(int index) const override { return records_[index].first; }
  QString GetValueText(int index) const override { return records_[index].second; }
  // Overwrites the value at a position and keeps the id, so a loaded value lands in the record
  // that stands at the same place.
  void SetValueText(int index, const QString& text) override { records_[index].second = text; }
  QString Value(int index) const { return records_[index].second; }

 private:
  std::vector<std::pair<int, QString>> records_;
};

QStringList LinesOf(const DynMemStream& stream) {
  // The stream holds UTF-16 text, two bytes to a character, so the byte count is halved to get the
  // length.
  QString text(reinterpret_cast<const QChar*>(stream.Data()),
               static_cast<qsizetype>(stream.Content().size() / 2));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  // Each written line ends in CR LF, so the split leaves one empty piece at the end: "A", "B" and
  // "" for two lines. Just that one is dropped; a further blank line at the end would still show
  // up in a comparison.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Turns a list of lines into a stream ready to be loaded. It owns both the memory and the reader
// on top of it, so it must outlive the Load call that uses it.
class Reader {
 public:
  explicit Reader(const QStringList& lines) {
    for (const QString& line : lines) memory_.WriteLine(line);
    // Writing leaves the position behind the last line; without going back, the load would start
    // at the end of the data.
    memory_.Rewind();
  }
  PersistStream& stream() { return stream_; }
  // Gives the raw stream below the reader, so a test can see at which line a load stopped.
  DataStream& data() { return memory_; }

 private:
  DynMemStream memory_;
  // Holds the address of memory_, which therefore has to be declared, and so constructed, before
  // it. The first flag is true for reading here and false where this file sets up a writer.
  PersistStream stream_{&memory_, true, false};
};

// The lines of an object block as the list writes it (no link, layer 0,
// the initial advanced flags).
QStringList Block(const QString& className, int index, uint32_t magic, int size) {
  // The first Index and Magic pair is the object's own id and serial, the second pair its link,
  // with -1 and 0 for none. Tests give a block a link by replacing entries 3 and 4, so the order
  // and number of these lines matter to them.
  return {"[Class]=" + className,
          QStringLiteral("Index=%1").arg(index),
          QStringLiteral("Magic=%1").arg(magic),
          QStringLiteral("Index=-1"),
          QStringLiteral("Magic=0"),
          QStringLiteral("Layer=0"),
          QStringLiteral("AdvFlags=4294967231"),
          QStringLiteral("Size=%1").arg(size)};
}

// A creator whose class is registered but whose code makes nothing yet.
template <int Id>
using Unbuilt = AbstractClassCreator<Id>;

class SceneObjectListTest : public testing::Test {
 protected:
  SceneObjectListTest() : table(registry) {
    // Every class the tests can make is registered here. Fence is left out on purpose of the class
    // name test, which needs a name that no creator answers to.
    for (ControlCreator* creator : std::initializer_list<ControlCreator*>{
             &boxCreator, &plantCreator, &pathCreator, &legacyCreator, &terrainCreator,
             &compassCreator, &deckCreator, &sceneCreator, &openBuiltCreator}) {
      registry.Register(creator);
    }
    previousTable_ = ControlTable::SetCurrent(&table);
    // Each test starts without a host and installs its own FakeHost if it needs one. The former
    // host and table are kept so that the destructor can put them back.
    previousHost_ = SetSceneObjectListHost(nullptr);
  }
  ~SceneObjectListTest() override {
    // The objects go first, while the fixture's table is still the current one; the table and the
    // creators are members and are destroyed only after this body has run.
    list.DeleteAll();
    SetSceneObjectListHost(previousHost_);
    ControlTable::SetCurrent(previousTable_);
  }

  // Makes a box through the table, which gives it a real id and serial, but does not insert it.
  // The priorities are set before the caller inserts it because Insert places an object by the
  // values it has then. The size has no effect on the order and serves as the name of the box in
  // the expected lists.
  Box* NewBox(uint32_t update, uint32_t render, int size = 0) {
    auto* box = static_cast<Box*>(table.CreateControl(kClassBoxObj));
    box->update = update;
    box->render = render;
    box->size = size;
    return box;
  }

  std::vector<int> UpdateSizes() const {
    std::vector<int> out;
    // The cast is unchecked, so this and RenderSizes() are for lists that hold nothing but boxes.
    for (Object* o : list.UpdateOrder()) out.push_back(static_cast<Box*>(o)->size);
    return out;
  }
  std::vector<int> RenderSizes() const {
    std::vector<int> out;
    for (Object* o : list.RenderOrder()) out.push_back(static_cast<Box*>(o)->size);
    return out;
  }

  QStringList SaveLines(const SceneObjectList& source) {
    DynMemStream memory;
    PersistStream writer(&memory, false, false);
    source.Save(writer);
    return LinesOf(memory);
  }

  FakeApp app;
  CreatorRegistry registry;
  ClassCreator<Box> boxCreator;
  ClassCreator<TestPlant> plantCreator;
  ClassCreator<TestPathGrader> pathCreator;
  ClassCreator<TestLegacyPathGrader> legacyCreator;
  ClassCreator<TestTerrain> terrainCreator;
  ClassCreator<TestCompass> compassCreator;
  ClassCreator<OpenBuiltObj> openBuiltCreator;
  // Deck is a known class for which no object can be made, which is how the tests get a block that
  // has to be kept as unread text.
  Unbuilt<kClassDeck> deckCreator;
  Unbuilt<kClassScene> sceneCreator;
  // Built on the registry, which must come before it among the members. The creators are
  // registered in the constructor body, when all of them exist.
  ControlTable table;
  SceneObjectList list;

 private:
  ControlTable* previousTable_ = nullptr;
  SceneObjectListHost* previousHost_ = nullptr;
};

}  // namespace

// ---- Orders.

TEST_F(SceneObjectListTest, InsertKeepsBothOrdersSortedNewestFirstAmongEqualKeys) {
  // Each case inserts boxes in the order of its keys and gives them the sizes 1, 2 and so on. The
  // two result lists name the boxes by these sizes.
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> keys;  // (update, render), sizes 1, 2, ...
    std::vector<int> update;
    std::vector<int> render;
  };
  // In the second case the update keys 5, 1, 9 give 2, 1, 3 and the render keys 1, 9, 5 give 1, 3,
  // 2, so the two orders are independent. In the third, 0x80000000 would be negative as a signed
  // number and go first; compared unsigned it is the larger one and goes last. In the fourth, box
  // 4 with key 5 goes before box 2 with the same key, which gives 1, 4, 2, 3.
  const std::vector<Case> cases = {
      {"equal keys", {{5, 5}, {5, 5}, {5, 5}}, {3, 2, 1}, {3, 2, 1}},
      {"lowest goes first, highest last", {{5, 1}, {1, 9}, {9, 5}}, {2, 1, 3}, {1, 3, 2}},
      {"unsigned comparison", {{0x80000000u, 1}, {0x7FFFFFFFu, 2}}, {2, 1}, {1, 2}},
      {"equal key goes in front of the first equal",
       {{1, 1}, {5, 5}, {9, 9}, {5, 5}},
       {1, 4, 2, 3},
       {1, 4, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int size = 0;
    for (auto [update, render] : c.keys) list.Insert(NewBox(update, render, ++size));
    EXPECT_EQ(UpdateSizes(), c.update);
    EXPECT_EQ(RenderSizes(), c.render);
    list.DeleteAll();
  }
}

TEST_F(SceneObjectListTest, RemoveReorderAndDoubleInsert) {
  Box* a = NewBox(1, 30, 1);
  Box* b = NewBox(2, 20, 2);
  Box* c = NewBox(3, 10, 3);
  for (Box* box : {a, b, c}) list.Insert(box);
  list.Insert(b);  // already there: nothing
  EXPECT_EQ(list.Count(), 3);

  // Changing the priorities of a listed object does not move it; Reorder() has to follow. The
  // update keys are then 9, 2, 3 for boxes 1, 2, 3, giving 2, 3, 1, and the render keys 15, 20,
  // 10, giving 3, 1, 2.
  a->update = 9;
  a->render = 15;
  list.Reorder(a);
  EXPECT_EQ(UpdateSizes(), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(RenderSizes(), (std::vector<int>{3, 1, 2}));

  list.Remove(b);
  // Removing an object that is no longer listed changes nothing.
  list.Remove(b);
  EXPECT_EQ(UpdateSizes(), (std::vector<int>{3, 1}));
  EXPECT_EQ(RenderSizes(), (std::vector<int>{3, 1}));
  EXPECT_FALSE(list.Contains(b));
  // Remove() takes the object out without destroying it, so from then on the caller has to do
  // that.
  table.DestroyControl(b);
}

TEST_F(SceneObjectListTest, ObjectsOfAKindFollowEveryChangeOfTheList) {
  // The answers are kept between questions (the terrain and the plant
  // symbols' renderer are asked for by every plant of a design being
  // opened); after every change they are what a walk through the update
  // order gives.
  auto walk = [&](int classId) {
    // The plain answer without anything kept: the objects of the kind in update order. Every step
    // of the test is measured against it.
    std::vector<Object*> found;
    for (Object* object : list.UpdateOrder()) {
      if (object->IsKindOf(classId)) found.push_back(object);
    }
    return found;
  };
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    // Each kind is asked at every step, so each answer has been given, and may have been kept,
    // before the next change. A kind with no object is part of the set, since "none" can be a kept
    // answer too.
    for (int kind : {kClassTerrain, kClassPlant, kClassAccessory, kClassBoxObj, kClassCompass}) {
      const std::vector<Object*> expected = walk(kind);
      EXPECT_EQ(list.ObjectsOfKind(kind), expected) << kind;
      EXPECT_EQ(list.FirstOfKind(kind), expected.empty() ? nullptr : expected.front()) << kind;
    }
  };
  auto make = [&](int classId, uint32_t update) {
    auto* object = static_cast<Box*>(table.CreateControl(classId));
    object->update = update;
    return object;
  };
  check("empty");
  Object* box = make(kClassBoxObj, 5);
  Object* plant = make(kClassPlant, 5);
  list.Insert(box);
  list.Insert(plant);
  check("a box and a plant");
  auto* terrain = make(kClassTerrain, 9);
  // The question about terrains was answered with none twice before this. An answer of none must
  // be given up on Insert just as a found object is.
  list.Insert(terrain);
  check("a terrain after the question found none");
  list.Insert(make(kClassPlant, 1));
  check("a plant in front");
  auto* lowTerrain = make(kClassTerrain, 1);
  list.Insert(lowTerrain);
  check("a second terrain in front of the first");
  // Here the number of objects stays the same and only their order changes, so kept answers cannot
  // be judged by the count. FirstOfKind must now name the other terrain.
  lowTerrain->update = 20;
  list.Reorder(lowTerrain);
  check("the second terrain moved behind");
  list.Remove(plant);
  check("a plant taken out");
  list.Remove(plant);
  check("taken out again");
  list.Insert(plant);
  check("put back");
  // The check compares with a walk of the order Resort leaves, so no particular order is spelled
  // out here.
  list.Resort({terrain, box, plant, lowTerrain});
  check("resorted");
  list.DeleteAll();
  check("all deleted");
  list.Insert(make(kClassCompass, 3));
  check("a compass in the emptied list");
}

TEST_F(SceneObjectListTest, DeleteAllDestroysEveryObjectAndKeepsTheFilter) {
  Box* box = NewBox(1, 1);
  // The reference does not keep the object alive. After DeleteAll it resolves to null, which shows
  // that the box was destroyed and not just taken out.
  const ControlRef ref = box->GetRef();
  list.Insert(box);
  HideType(list.Filter(), kClassBoxObj);
  list.DeleteAll();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.RenderOrder().empty());
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(list.Filter().size(), 1u);
}

TEST_F(SceneObjectListTest, SortByRenderPriorityIsStable) {
  // The render keys are 5, 1, 5, 1 for sizes 1 to 4. Boxes with equal keys keep their order,
  // giving 2, 4, 1, 3, unlike Insert, which puts the newest of equal keys first.
  std::vector<Object*> objects = {NewBox(0, 5, 1), NewBox(0, 1, 2), NewBox(0, 5, 3),
                                  NewBox(0, 1, 4)};
  SortByRenderPriority(objects);
  std::vector<int> sizes;
  for (Object* o : objects) sizes.push_back(static_cast<Box*>(o)->size);
  EXPECT_EQ(sizes, (std::vector<int>{2, 4, 1, 3}));
  // After the sort these hold the keys 1 and 5, and the first two both hold 1. The comparison is
  // strict: equal keys answer false, as a sort's ordering requires.
  EXPECT_TRUE(CompareRenderPriority(objects[0], objects[2]));
  EXPECT_FALSE(CompareRenderPriority(objects[0], objects[1]));
  EXPECT_TRUE(CompareUpdatePriority(NewBox(0, 0), NewBox(1, 0)));
}

// ---- Passes and queries.

TEST_F(SceneObjectListTest, UpdateAllAndTheSelectionQueries) {
  Box* user = NewBox(1, 1, 1);
  Box* system = NewBox(2, 2, 2);
  system->SetFlags(kObjectSystem, true);
  Box* hiddenBox = NewBox(3, 3, 3);
  hiddenBox->SetFlags(kObjectHidden, true);
  for (Box* box : {user, system, hiddenBox}) list.Insert(box);

  list.UpdateAll();
  EXPECT_EQ(user->updates, 1);
  EXPECT_EQ(system->updates, 1);
  // The pass must release the list's lock when it ends.
  EXPECT_FALSE(list.IsLocked());

  user->Select(true);
  system->Select(true);
  // The target starts with an object that is not selected, so the result also shows that
  // CollectSelected clears what was there and does not append to it.
  std::vector<Object*> selected{hiddenBox};
  list.CollectSelected(selected, false);
  EXPECT_EQ(selected, (std::vector<Object*>{user}));
  list.CollectSelected(selected, true);
  EXPECT_EQ(selected, (std::vector<Object*>{user, system}));
  EXPECT_EQ(list.CountSelected(false), 1);
  EXPECT_EQ(list.CountSelected(true), 2);
  // One matching bit is enough: the system box answers for kObjectSystem although the mask holds
  // another bit too.
  EXPECT_TRUE(list.AnyFlag(kObjectSystem | 0x80000000u));
  EXPECT_FALSE(list.AnyFlag(kObjectUnique));
  list.DeselectAll();
  EXPECT_EQ(list.CountSelected(true), 0);
}

TEST_F(SceneObjectListTest, GetBoundsLeavesOutHiddenSystemTerrainAndTinyObjects) {
  Box* user = NewBox(1, 1);
  user->bounds = BoundingBox(Point3(0, 0, 0), Point3(10, 10, 10));
  Box* system = NewBox(1, 1);
  system->SetFlags(kObjectSystem, true);
  system->bounds = BoundingBox(Point3(-50, 0, 0), Point3(0, 1, 1));
  Box* tiny = NewBox(1, 1);
  // A box without extent, far outside the others. If it counted, the maximum x would be 500 and
  // not the 10 that each case expects.
  tiny->bounds = BoundingBox(Point3(500, 500, 500), Point3(500, 500, 500));
  Box* hiddenBox = NewBox(1, 1);
  hiddenBox->SetFlags(kObjectHidden, true);
  // Reaches to x = 900, so the same check of the maximum x would also show a hidden object being
  // counted.
  hiddenBox->bounds = BoundingBox(Point3(0, 0, 0), Point3(900, 1, 1));
  auto* terrain = static_cast<TestTerrain*>(table.CreateControl(kClassTerrain));
  terrain->bounds = BoundingBox(Point3(0, -70, 0), Point3(1, 0, 1));
  for (Object* o : std::initializer_list<Object*>{user, system, tiny, hiddenBox, terrain}) {
    list.Insert(o);
  }
  struct Case {
    bool system, terrain;
    float minX, minY;
  };
  // The system box reaches down to x = -50 and the terrain to y = -70. Each flag lets in one of
  // them, so the minimum of the matching axis moves and the other stays at 0.
  for (const Case& c : std::vector<Case>{{false, false, 0, 0},
                                         {true, false, -50, 0},
                                         {false, true, 0, -70},
                                         {true, true, -50, -70}}) {
    const BoundingBox box = list.GetBounds(c.system, c.terrain);
    EXPECT_EQ(box.min.x, c.minX);
    EXPECT_EQ(box.min.y, c.minY);
    EXPECT_EQ(box.max.x, 10.0f);
  }
  list.DeleteAll();
  // Without objects the answer is an inverted box, with the minimum above the maximum. A caller
  // has to expect this and not treat it as an extent.
  const BoundingBox empty = list.GetBounds(true, true);
  EXPECT_EQ(empty.min.x, 9999999.0f);
  EXPECT_EQ(empty.max.z, -9999999.0f);
}

TEST_F(SceneObjectListTest, NextPlantSkipsOtherKinds) {
  list.Insert(NewBox(1, 1));
  list.Insert(static_cast<Object*>(table.CreateControl(kClassPlant)));
  list.Insert(NewBox(9, 9));
  SceneObjectIterator walk(list.UpdateOrder());
  Object* plant = SceneObjectList::NextPlant(walk);
  ASSERT_NE(plant, nullptr);
  EXPECT_EQ(plant->GetClassId(), kClassPlant);
  // The walk stands behind the plant after the first call, so the second goes on from there and
  // ends with null. Another search needs a new iterator, as the actor query below uses.
  EXPECT_EQ(SceneObjectList::NextPlant(walk), nullptr);
  SceneObjectIterator again(list.UpdateOrder());
  EXPECT_EQ(SceneObjectList::NextActor(again), nullptr);
}

TEST_F(SceneObjectListTest, DrawAllSkipsHiddenObjectsAndDimsInactiveLayers) {
  FakeHost host;
  SetSceneObjectListHost(&host);
  ListScene scene;
  Box* current = NewBox(1, 1);
  Box* inactive = NewBox(1, 2);
  inactive->SetLayer(1);
  Box* hiddenLayer = NewBox(1, 3);
  hiddenLayer->SetLayer(2);
  Box* noWalk = NewBox(1, 4);
  noWalk->SetFlags(kObjectNoWalkthroughDraw, true);
  for (Box* box : {current, inactive, hiddenLayer, noWalk}) list.Insert(box);
  int context = 0;
  RenderContext* rc = reinterpret_cast<RenderContext*>(&context);

  list.DrawAll(rc);
  EXPECT_EQ((std::vector<int>{current->draws, inactive->draws, hiddenLayer->draws, noWalk->draws}),
            (std::vector<int>{1, 1, 0, 1}));
  // Set for each drawn object and restored after it, in render order.
  EXPECT_EQ(host.dimmedCalls, (std::vector<bool>{false, false, true, false, false, false}));
  EXPECT_FALSE(host.dimmed);

  scene.walkthrough = true;
  list.DrawAll(rc);
  // The count stays at 1, so the box was skipped in the walkthrough, while the inactive box goes
  // from 1 to 2 and shows that the pass did run.
  EXPECT_EQ(noWalk->draws, 1);
  EXPECT_EQ(inactive->draws, 2);
  EXPECT_FALSE(list.IsLocked());
}

TEST_F(SceneObjectListTest, SelectionPassesPicksMovesAndRectangles) {
  ListScene scene;
  Box* a = NewBox(1, 1);
  Box* b = NewBox(2, 2);
  Box* c = NewBox(3, 3);
  Box* attached = NewBox(4, 4);
  // This box is attached but not selected, so the selection passes leave it out while MoveAll and
  // the rectangle query still consider it.
  attached->host = a;
  for (Box* box : {a, b, c, attached}) list.Insert(box);
  for (Box* box : {a, b, c}) box->Select(true);

  // The first hit ends a first-hit pick.
  b->hitOnPick = true;
  PickContext pick;
  pick.flags = PickContext::kFirstHit;
  list.PickPointsSelected(pick);
  // The pass asks a, which misses, then b, which hits, and stops before c. The attached box is not
  // asked because it is not selected.
  EXPECT_EQ((std::vector<int>{a->picks, b->picks, c->picks, attached->picks}),
            (std::vector<int>{1, 1, 0, 0}));
  PickContext all;
  list.PickPointsSelected(all);
  EXPECT_EQ(c->picks, 1);

  // Attached objects whose host moves too are left to it.
  list.MoveAll(Point3(1, 2, 3));
  // a moves by the offset itself; the attached box is skipped because its host is in the list.
  // With the host taken out, the next move applies the offset to the attached box directly.
  EXPECT_EQ(a->moved.y, 2.0f);
  EXPECT_EQ(attached->moved.y, 0.0f);
  list.Remove(a);
  list.MoveAll(Point3(1, 2, 3));
  EXPECT_EQ(attached->moved.y, 2.0f);
  list.Insert(a);

  // Rectangles: inside on both corners, no owner.
  c->screenRect = ScreenRect(5, 5, 50, 50);
  b->SetLink(a);
  std::vector<Object*> inRect;
  list.CollectInRect(ScreenRect(0, 0, 30, 30), inRect, 0);
  EXPECT_EQ(inRect, (std::vector<Object*>{a, attached}));

  const std::vector<Object*> selection{a, b};
  EXPECT_FALSE(SceneObjectList::AllSelectedCanFillet(selection));  // no outlines, no mode
  // An empty selection answers false: with no object to offset, "all can" must not come out true.
  EXPECT_FALSE(SceneObjectList::AllSelectedCanOffset({}));
}

// ---- "[SceneObjects]".

TEST_F(SceneObjectListTest, SaveWritesUserObjectsInUpdateOrderThenTheFilter) {
  // The update and render keys run in opposite directions, so the expected 11 before 22 can come
  // only from the update order, not from insertion or render order.
  Box* second = NewBox(5, 1, 22);
  Box* first = NewBox(1, 5, 11);
  Box* system = NewBox(3, 3, 33);
  // Without kObjectUser an object is not written, so no block with size 33 is expected.
  system->SetFlags(kObjectUser, false);
  for (Box* box : {second, first, system}) list.Insert(box);
  HideType(list.Filter(), 27);
  FreezeType(list.Filter(), 2);

  QStringList expected{QStringLiteral("[SceneObjects]=0")};
  expected += Block(QStringLiteral("BoxObj"), first->GetId(), first->GetSerial(), 11);
  expected += Block(QStringLiteral("BoxObj"), second->GetId(), second->GetSerial(), 22);
  // A filter entry is the class id plus a state bit: hidden 27 gives 65536 + 27 = 65563 and frozen
  // 2 gives 131072 + 2 = 131074.
  expected += QStringList{"[Class]=END_OBJECTS", "FilterCount=2", "0=65563", "1=131074"};
  EXPECT_EQ(SaveLines(list), expected);
}

TEST_F(SceneObjectListTest, SaveLoadSaveGivesTheSameLinesWithNewReferences) {
  // Equal priorities: the list holds 22 before 11, and so does the file.
  list.Insert(NewBox(5, 5, 11));
  list.Insert(NewBox(5, 5, 22));
  // The key 1 puts this one first, so the file holds 33, 22, 11. Putting each block read in front
  // of its equals would turn the last two round; the load has to keep the order of the file.
  list.Insert(NewBox(1, 9, 33));
  HideType(list.Filter(), 27);
  FreezeType(list.Filter(), 2);
  const QStringList saved = SaveLines(list);

  Reader reader(saved);
  SceneObjectList loaded;
  ASSERT_TRUE(loaded.Load(reader.stream()));
  QStringList expected{QStringLiteral("[SceneObjects]=0")};
  for (Object* o : loaded.UpdateOrder()) {
    auto* box = static_cast<Box*>(o);
    EXPECT_EQ(box->postLoads, 1);
    EXPECT_EQ(loaded.RenderOrder().size(), 3u);
    // The expected text uses the new ids and serials of the loaded boxes. Their sizes are tied to
    // the first file by the comparison of the two line lists further down.
    expected += Block(QStringLiteral("BoxObj"), box->GetId(), box->GetSerial(), box->size);
  }
  expected += QStringList{"[Class]=END_OBJECTS", "FilterCount=2", "0=65563", "1=131074"};
  const QStringList again = SaveLines(loaded);
  EXPECT_EQ(again, expected);
  // Only the objects' own references differ.
  ASSERT_EQ(again.size(), saved.size());
  for (qsizetype i = 0; i < saved.size(); ++i) {
    if (saved[i] != again[i]) {
      EXPECT_TRUE(saved[i].startsWith("Index=") || saved[i].startsWith("Magic=")) << i;
    }
  }
  EXPECT_EQ(loaded.Filter(), (TypeFilter{65563, 131074}));
  // This list is local to the test, so the fixture's destructor does not empty it.
  loaded.DeleteAll();
}

TEST_F(SceneObjectListTest, ClassNamesAreRenamedSkippedOrKeptAsTheFileSays) {
  struct Case {
    const char* name;
    QString className;
    uint32_t version;
    int classId;  // of the object made, 0 for none
    bool kept;    // kept as unread text
    bool logged;
  };
  // Class names match regardless of case. "PathGrader" becomes the legacy class at versions 207
  // and 307 but not at 208 or 209. An unknown class, or one whose creator makes nothing, is kept
  // and logged; a registered class that is no scene object is logged but not kept; the legend is
  // passed over without a log line.
  const std::vector<Case> cases = {
      {"tree becomes plant", "Tree", 209, kClassPlant, false, false},
      {"tree in an old file", "tree", 207, kClassPlant, false, false},
      {"old path grader 207", "PathGrader", 207, kClassLegacyPathGrader, false, false},
      {"old path grader 307", "PathGrader", 307, kClassLegacyPathGrader, false, false},
      {"path grader 208", "PathGrader", 208, kClassPathGrader, false, false},
      {"path grader 209", "pathgrader", 209, kClassPathGrader, false, false},
      {"legend skipped", "CadULegend", 209, 0, false, false},
      {"class without code", "Deck", 209, 0, true, true},
      {"unknown class", "FutureThing", 209, 0, true, true},
      {"not a scene object", "Scene", 209, 0, false, true},
      {"registered nowhere", "Fence", 209, 0, true, true},
  };
  FakeHost host;
  SetSceneObjectListHost(&host);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.version = c.version;
    app.logLines.clear();
    QStringList lines{QStringLiteral("[SceneObjects]=0")};
    lines += Block(c.className, 4, 4, 7);
    // A plain box follows the block under test, so each case also shows that the reader ended up
    // at the right line and did not swallow the next block.
    lines += Block(QStringLiteral("BoxObj"), 5, 5, 8);
    lines += QStringList{"[Class]=END_OBJECTS", "FilterCount=0"};
    Reader reader(lines);
    ASSERT_TRUE(list.Load(reader.stream()));
    const int expectedCount = c.classId ? 2 : 1;
    ASSERT_EQ(list.Count(), expectedCount);
    if (c.classId) {
      bool found = false;
      for (Object* o : list.UpdateOrder()) found = found || o->GetClassId() == c.classId;
      EXPECT_TRUE(found);
    }
    EXPECT_EQ(list.UnreadBlocks().size(), c.kept ? 1u : 0u);
    EXPECT_EQ(!app.logLines.isEmpty(), c.logged) << app.logLines.join(" | ").toStdString();
    // The box after the block was read normally.
    Object* box = list.UpdateOrder().back();
    ASSERT_EQ(box->GetClassId(), kClassBoxObj);
    EXPECT_EQ(static_cast<Box*>(box)->size, 8);
    list.DeleteAll();
  }
}

TEST_F(SceneObjectListTest, UnreadBlocksAreWrittenBackVerbatimAtTheirPlace) {
  // The block holds keys that no reader here knows. It must come back line for line, including its
  // old Index and Magic, while the boxes around it are written with new ones.
  const QStringList deck{"[Class]=Deck", "Index=9",     "Magic=44",    "Index=-1",
                         "Magic=0",      "#3#Future=1", "Boards=12,3", "Name=Back deck"};
  const QStringList unknown{"[Class]=SolarPanel", "Index=10", "Magic=45", "Tilt=30.000000"};
  QStringList lines{QStringLiteral("[SceneObjects]=0")};
  lines += deck;  // in front of every object
  lines += Block(QStringLiteral("BoxObj"), 5, 5, 1);
  lines += unknown;  // after the first box
  lines += Block(QStringLiteral("BoxObj"), 6, 6, 2);
  lines += QStringList{"[Class]=END_OBJECTS", "FilterCount=0"};
  Reader reader(lines);
  ASSERT_TRUE(list.Load(reader.stream()));
  ASSERT_EQ(list.Count(), 2);
  ASSERT_EQ(list.UnreadBlocks().size(), 2u);

  const Object* first = list.UpdateOrder()[0];
  const Object* second = list.UpdateOrder()[1];
  QStringList expected{QStringLiteral("[SceneObjects]=0")};
  expected += deck;
  expected += Block(QStringLiteral("BoxObj"), first->GetId(), first->GetSerial(), 1);
  expected += unknown;
  expected += Block(QStringLiteral("BoxObj"), second->GetId(), second->GetSerial(), 2);
  expected += QStringList{"[Class]=END_OBJECTS", "FilterCount=0"};
  EXPECT_EQ(SaveLines(list), expected);

  // With its neighbour gone the block still goes out, before the end line.
  Object* gone = list.UpdateOrder()[0];
  list.Remove(gone);
  table.DestroyControl(gone);
  const QStringList after = SaveLines(list);
  // The last two lines are the end line and the filter count, so the kept block is expected
  // directly before them, behind the remaining box. The first kept block still follows the section
  // line.
  EXPECT_EQ(after.mid(after.size() - 2 - unknown.size(), unknown.size()), unknown);
  EXPECT_EQ(after.mid(1, deck.size()), deck);
}

TEST_F(SceneObjectListTest, DamagedFilesLoadWhatTheyCanWithoutCrashing) {
  struct Case {
    const char* name;
    QStringList lines;
    int objects;
    int unread;
    size_t filterSize;
    QString nextLine;  // the line the stream stops at ("" at the end)
  };
  const QStringList box = Block(QStringLiteral("BoxObj"), 5, 5, 3);
  // A new "[" section ends the read and stays unread for whoever handles it. A filter count is not
  // taken at its word: 2000000000 gives 3 entries and -4 gives none, leaving "0=5" in the stream.
  // A count of 2 with one entry present still gives two, and the line that does not fit is left
  // alone.
  const std::vector<Case> cases = {
      {"no END_OBJECTS", QStringList{"[SceneObjects]=0"} + box + QStringList{"[Layers]=1"}, 1, 0, 0,
       "[Layers]=1"},
      {"kept block without END_OBJECTS",
       QStringList{"[SceneObjects]=0", "[Class]=Deck", "Index=1", "Magic=1", "Boards=2",
                   "FilterCount=0", "[Layers]=1"},
       0, 1, 0, "[Layers]=1"},
      {"huge filter count",
       QStringList{"[SceneObjects]=0"} + box +
           QStringList{"[Class]=END_OBJECTS", "FilterCount=2000000000", "0=5"},
       1, 0, 3, ""},
      {"negative filter count",
       QStringList{"[SceneObjects]=0", "[Class]=END_OBJECTS", "FilterCount=-4", "0=5"}, 0, 0, 0,
       "0=5"},
      {"missing filter entry",
       QStringList{"[SceneObjects]=0", "[Class]=END_OBJECTS", "FilterCount=2", "0=5", "x=1"}, 0, 0,
       2, "x=1"},
      {"extra keys of a block are passed over",
       QStringList{"[SceneObjects]=0"} + box +
           QStringList{"Extra=1", "[Class]=END_OBJECTS", "FilterCount=0"},
       1, 0, 0, ""},
      {"no class lines", QStringList{"[SceneObjects]=0", "FilterCount=1", "0=65563"}, 0, 0, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader reader(c.lines);
    ASSERT_TRUE(list.Load(reader.stream()));
    EXPECT_EQ(list.Count(), c.objects);
    EXPECT_EQ(static_cast<int>(list.UnreadBlocks().size()), c.unread);
    EXPECT_EQ(list.Filter().size(), c.filterSize);
    char16_t line[256] = {};
    // Reads on from where the load stopped. This shows that a damaged block neither took lines of
    // the next section nor left its own behind.
    const int n = reader.data().ReadLine(line, 256);
    EXPECT_EQ(QString::fromUtf16(line, n), c.nextLine);
    list.DeleteAll();
  }
  Reader none(QStringList{"[Layers]=1"});
  // Without the section there is nothing to load, and this is the one input here that Load answers
  // with false.
  EXPECT_FALSE(list.Load(none.stream()));
}

TEST_F(SceneObjectListTest, SecondTerrainSkyboxAndUniqueObjectAreDropped) {
  FakeHost host;
  // The host reports a terrain and a compass as already there. The terrain in the file is then
  // dropped, and so is the compass, whose class carries kObjectUnique; the box is not affected.
  host.terrain = true;
  host.kinds = {kClassCompass};
  SetSceneObjectListHost(&host);
  QStringList lines{QStringLiteral("[SceneObjects]=0")};
  lines += Block(QStringLiteral("Terrain"), 1, 1, 1);
  lines += Block(QStringLiteral("Compass"), 2, 2, 2);
  // A box linked to the compass that was dropped: its link is none.
  QStringList linked = Block(QStringLiteral("BoxObj"), 3, 3, 3);
  // Entries 3 and 4 are the link, here to the id and serial of the compass block.
  linked[3] = QStringLiteral("Index=2");
  linked[4] = QStringLiteral("Magic=2");
  lines += linked;
  lines += QStringList{"[Class]=END_OBJECTS", "FilterCount=0"};
  Reader reader(lines);
  ASSERT_TRUE(list.Load(reader.stream()));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.UpdateOrder()[0]->GetClassId(), kClassBoxObj);
  EXPECT_TRUE(list.UpdateOrder()[0]->GetLink().IsNone());
  list.DeleteAll();

  // The same lines with a host that holds neither: all three objects load, so it was the host's
  // answers that caused the drop.
  host.terrain = false;
  host.kinds.clear();
  Reader again(lines);
  ASSERT_TRUE(list.Load(again.stream()));
  EXPECT_EQ(list.Count(), 3);
}

TEST_F(SceneObjectListTest, InvalidObjectsAreDroppedAfterTheReferencesAreMapped) {
  QStringList lines{QStringLiteral("[SceneObjects]=0")};
  QStringList invalid = Block(QStringLiteral("BoxObj"), 1, 1, 1);
  // The key comes after "Size" and makes TestObj::IsValid answer false once the block has been
  // read.
  invalid << QStringLiteral("Valid=0");
  lines += invalid;
  QStringList linked = Block(QStringLiteral("BoxObj"), 2, 2, 2);
  linked[3] = QStringLiteral("Index=1");
  linked[4] = QStringLiteral("Magic=1");
  lines += linked;
  lines += QStringList{"[Class]=END_OBJECTS", "FilterCount=0"};
  Reader reader(lines);
  ASSERT_TRUE(list.Load(reader.stream()));
  ASSERT_EQ(list.Count(), 1);
  auto* box = static_cast<Box*>(list.UpdateOrder()[0]);
  EXPECT_EQ(box->size, 2);
  // The box pointed at the invalid object. As that one is destroyed, the link must end as none and
  // not lead to something that is gone.
  EXPECT_TRUE(box->GetLink().IsNone());
  EXPECT_EQ(box->postLoads, 1);
}

// Only the objects read for an opened design may leave their builds to the
// open's update pass: they see the reading mark while they are read and
// post-loaded, and nothing sees it once the read is over, whether it went
// through or found no block.
TEST_F(SceneObjectListTest, TheReadingMarkIsUpOnlyWhileAnOpenedDesignIsRead) {
  struct Case {
    const char* name;
    bool opening;
  };
  const Case cases[] = {{"opened design", true}, {"any other read", false}};
  // Both cases read the same text, so the opening argument is the only thing that can make the
  // difference.
  QStringList lines{QStringLiteral("[SceneObjects]=0")};
  lines += Block(QStringLiteral("BoxObj"), 1, 1, 7);
  lines += QStringList{"[Class]=END_OBJECTS", "FilterCount=0"};
  for (const Case& c : cases) {
    Reader reader(lines);
    SceneObjectList loaded;
    ASSERT_TRUE(loaded.Load(reader.stream(), c.opening)) << c.name;
    // The mark must be down when Load returns. Left up, it would make later edits put off builds
    // that no open is going to make.
    EXPECT_FALSE(IsReadingOpenedObjects()) << c.name;
    ASSERT_EQ(loaded.Count(), 1) << c.name;
    auto* box = static_cast<Box*>(loaded.UpdateOrder()[0]);
    EXPECT_EQ(box->readInOpen, c.opening) << c.name;
    EXPECT_EQ(box->postLoadedInOpen, c.opening) << c.name;

    Reader empty(QStringList{QStringLiteral("[Layers]=0")});
    // The list still holds the object of the read before; this load finds no section and must not
    // leave the mark up on its early way out.
    EXPECT_FALSE(loaded.Load(empty.stream(), c.opening)) << c.name;
    EXPECT_FALSE(IsReadingOpenedObjects()) << c.name;
    loaded.DeleteAll();
  }
}

// Only the object whose own block an opened design's read reads is read as
// an opened object: not the parts it reads with its block, and nothing once
// the read is over.
TEST_F(SceneObjectListTest, OnlyTheObjectWhoseBlockAnOpenReadsIsReadAsOpened) {
  Box part(900, 1);
  // The pointer is static and shared by every box, so it has to be reset at the end: the part
  // lives on this test's stack and later tests read boxes too.
  Box::part = &part;
  for (const ReadCase& c : kReadCases) {
    Reader reader(QStringList{QStringLiteral("[SceneObjects]=0")} +
                  Block(QStringLiteral("BoxObj"), 1, 1, 7) +
                  QStringList{"[Class]=END_OBJECTS", "FilterCount=0"});
    SceneObjectList loaded;
    ASSERT_TRUE(loaded.Load(reader.stream(), c.opening)) << c.name;
    ASSERT_EQ(loaded.Count(), 1) << c.name;
    auto* box = static_cast<Box*>(loaded.UpdateOrder()[0]);
    EXPECT_EQ(box->readAsOpened, c.opening) << c.name;
    // The part was asked about in the middle of an opened read and still answers false, as the
    // question concerns the object whose block is being read and not just the moment.
    EXPECT_FALSE(box->partReadAsOpened) << c.name;
    EXPECT_FALSE(IsReadingOpenedObject(*box)) << c.name;
    loaded.DeleteAll();
  }
  Box::part = nullptr;
}

// An object that leaves its build to the open is built once: by the open's
// update pass, or by an edit before it (the pass then leaves it). One taken
// out of the scene before the pass is not built while it is out, and is
// built by the first pass after it is put back (as an undone removal does).
// Any other read builds it as it is read.
TEST_F(SceneObjectListTest, ABuildLeftToTheOpenIsMadeOnce) {
  struct Case {
    const char* name;
    bool opening;
    bool editBefore;
    bool outDuringThePass;
    int buildsWhenRead;
  };
  const Case cases[] = {{"opened design", true, false, false, 0},
                        {"opened design, edited before the pass", true, true, false, 0},
                        {"opened design, out of the scene during the pass", true, false, true, 0},
                        {"any other read", false, false, false, 1}};
  // The object is saved once and destroyed, then read anew from the same bytes for each case, so
  // each case starts with a fresh count of builds.
  auto* source = static_cast<OpenBuiltObj*>(table.CreateControl(kClassPatio));
  DynMemStream memory;
  SaveAlone(source, memory);
  table.DestroyControl(source);
  for (const Case& c : cases) {
    SceneObjectList loaded;
    auto* object = static_cast<OpenBuiltObj*>(ReadAlone(memory, loaded, c.opening));
    ASSERT_NE(object, nullptr) << c.name;
    EXPECT_EQ(object->builds, c.buildsWhenRead) << c.name;
    EXPECT_EQ(object->BuildLeftToOpen(), c.opening) << c.name;
    if (c.editBefore) {
      // An edit outside the read builds at once and settles the waiting build, so the passes below
      // must not add a second one.
      object->Rebuild();
      EXPECT_EQ(object->builds, 1) << c.name;
      EXPECT_FALSE(object->BuildLeftToOpen()) << c.name;
    }
    if (c.outDuringThePass) {
      // While it is out of the list the pass does not reach it. The waiting build belongs to the
      // object and lasts until it is back.
      loaded.Remove(object);
      loaded.UpdateAll();
      EXPECT_EQ(object->builds, 0) << c.name;
      EXPECT_TRUE(object->BuildLeftToOpen()) << c.name;
      loaded.Insert(object);
    }
    loaded.UpdateAll();
    // The second pass shows that the build is not repeated. For the ordinary read the count was 1
    // before either pass and stays there.
    loaded.UpdateAll();
    EXPECT_EQ(object->builds, 1) << c.name;
    EXPECT_FALSE(object->BuildLeftToOpen()) << c.name;
    loaded.DeleteAll();
  }
}

TEST_F(SceneObjectListTest, CloneMakesANewControlAndKeepsOnlyCopiedLinks) {
  FakeHost host;
  // Loading a file of this version would turn "PathGrader" into the legacy class. The copy must
  // keep the class of its source even so.
  host.version = 207;  // renames of old files do not touch copies
  SetSceneObjectListHost(&host);
  auto* owner = static_cast<Box*>(table.CreateControl(kClassBoxObj));
  auto* path = static_cast<TestPathGrader*>(table.CreateControl(kClassPathGrader));
  path->size = 42;
  path->SetLink(owner);
  Object* copy = CloneObject(*path);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetClassId(), kClassPathGrader);
  EXPECT_NE(copy->GetRef(), path->GetRef());
  EXPECT_EQ(static_cast<TestPathGrader*>(copy)->size, 42);
  // The owner was not copied along, so the link has no counterpart among the copies and is
  // dropped.
  EXPECT_TRUE(copy->GetLink().IsNone());

  // The copy is made from what the source writes. Without this flag the object writes nothing, and
  // the result is null.
  path->SetFlags(kObjectUser, false);  // not written: no copy
  EXPECT_EQ(CloneObject(*path), nullptr);
  // Neither the sources nor the copy were put into a list, so the test destroys them through the
  // table itself.
  for (Object* o : std::initializer_list<Object*>{owner, path, copy}) table.DestroyControl(o);
}

// ---- Type filter.

TEST_F(SceneObjectListTest, TypeFilterOperations) {
  TypeFilter filter;
  // Hiding and freezing the same class share one entry: 27 gets both bits and becomes 27 |
  // 0x30000, and it keeps its place in front of 2.
  HideType(filter, 27);
  FreezeType(filter, 2);
  FreezeType(filter, 27);
  EXPECT_EQ(filter, (TypeFilter{27 | 0x30000u, 2 | 0x20000u}));

  struct Find {
    int classId;
    bool hidden, frozen, any;
    int index;
  };
  for (const Find& f : std::vector<Find>{
           {27, true, true, true, 0}, {2, false, true, true, 1}, {5, false, false, false, -1}}) {
    int index = -1;
    EXPECT_EQ(FindHiddenType(filter, f.classId, &index), f.hidden);
    EXPECT_EQ(FindFrozenType(filter, f.classId, &index), f.frozen);
    // Reset because the two calls before it were given the same variable. The last case then shows
    // that a failed search leaves it at -1.
    index = -1;
    EXPECT_EQ(FindTypeFilter(filter, f.classId, &index), f.any);
    EXPECT_EQ(index, f.index);
  }

  UnhideType(filter, 27);  // still frozen: kept
  EXPECT_EQ(filter, (TypeFilter{27 | 0x20000u, 2 | 0x20000u}));
  HideType(filter, 5);
  UnhideType(filter, 5);  // neither bit left: removed
  EXPECT_EQ(filter.size(), 2u);
  RemoveTypeFilter(filter, 27);
  RemoveTypeFilter(filter, 99);
  EXPECT_EQ(filter, (TypeFilter{2 | 0x20000u}));
}

// ---- Default properties.

class DefaultPropsTest : public testing::Test {
 protected:
  DefaultPropsTest() {
    // The store is shared by the whole program and keeps the pointers it is given. It is emptied
    // before each test and again in the destructor, ahead of the lists it points to. The order of
    // registration is the order of the blocks in the file.
    ClearDefaultProps();
    RegisterDefaultProps(kClassBoxObj, &lists[0]);
    RegisterDefaultProps(kClassDeck, &lists[1]);
    RegisterDefaultProps(kClassFence, &lists[2]);
  }
  ~DefaultPropsTest() override { ClearDefaultProps(); }

  QStringList Saved() {
    DynMemStream memory;
    PersistStream writer(&memory, false, false);
    SaveDefaultProps(writer);
    return LinesOf(memory);
  }
  std::vector<QString> Values() const {
    return {lists[0].Value(0), lists[0].Value(1), lists[1].Value(0), lists[2].Value(0)};
  }

  FakeApp app;
  FakePropList lists[3] = {
      FakePropList({{4, "12.5"}, {7, "two\nlines"}}),
      FakePropList({{1, "Oak"}}),
      FakePropList({{3, "1"}}),
  };
};

TEST_F(DefaultPropsTest, WritesTheBlockAndReadsItBackByPosition) {
  const QStringList saved = Saved();
  // A newline inside a value goes out as character 8, since each record has to stay on one line;
  // the load turns it back.
  EXPECT_EQ(saved, (QStringList{"[DefaultProps]=3", "Version=272", "Count=2", "ID4=12.5",
                                QStringLiteral("ID7=two") + QChar(8) + "lines", "Count=1",
                                "ID1=Oak", "Count=1", "ID3=1"}));
  QStringList edited = saved;
  edited[3] = QStringLiteral("ID4=99");
  edited[6] = QStringLiteral("ID1=Pine");
  // The line in front shows that the load looks for its section and does not need to start on it.
  Reader reader(QStringList{"FileVersion=209"} + edited);
  EXPECT_TRUE(LoadDefaultProps(reader.stream()));
  EXPECT_EQ(Values(), (std::vector<QString>{"99", "two\nlines", "Pine", "1"}));
  // Goes back to the values the lists had when they were registered, not to those just loaded.
  ResetDefaultProps();
  EXPECT_EQ(Values(), (std::vector<QString>{"12.5", "two\nlines", "Oak", "1"}));
}

TEST_F(DefaultPropsTest, InvalidBlocksAreIgnoredOrResetEverything) {
  struct Case {
    const char* name;
    int line;        // the line of the saved block to replace (-1: none)
    QString text;    // its new text (empty: removed)
    QString log;     // the log line expected ("" for none)
    bool untouched;  // the edited values stay as they were before the load
  };
  // The number of lists and the version are checked before anything is applied, so these cases
  // leave the edited value alone. A wrong record count or a missing key turns up later, when
  // earlier lists may already have been changed, so everything goes back to the registered values.
  // A missing block is no error and logs nothing.
  const std::vector<Case> cases = {
      {"count differs", 0, "[DefaultProps]=4", "Ignoring invalid default properties", true},
      {"version differs", 1, "Version=271",
       "Ignoring invalid default properties: version=271, expected=272", true},
      {"third list lacks its key", 8, "", "Ignoring invalid default properties", false},
      {"record count differs", 2, "Count=3", "Ignoring invalid default properties", false},
      {"no block", 0, "Other=1", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList lines = Saved();
    lines[5 + 1] = QStringLiteral("ID1=Pine");  // a value the load would bring
    if (c.text.isEmpty()) {
      lines.removeAt(c.line);
    } else {
      lines[c.line] = c.text;
    }
    // Set after the lines were taken, to tell the outcomes apart: "edited" remains if nothing was
    // touched, and "12.5" returns after a reset.
    lists[0].SetValueText(0, QStringLiteral("edited"));
    app.logLines.clear();
    Reader reader(lines);
    EXPECT_FALSE(LoadDefaultProps(reader.stream()));
    if (c.log.isEmpty()) {
      EXPECT_TRUE(app.logLines.isEmpty());
    } else {
      ASSERT_FALSE(app.logLines.isEmpty());
      EXPECT_TRUE(app.logLines.last().contains(c.log)) << app.logLines.last().toStdString();
    }
    if (c.untouched) {
      EXPECT_EQ(Values(), (std::vector<QString>{"edited", "two\nlines", "Oak", "1"}));
    } else {
      EXPECT_EQ(Values(), (std::vector<QString>{"12.5", "two\nlines", "Oak", "1"}));
    }
  }
}

// ---- Byte blocks.

TEST(BlobListTest, StoresCopiesAndAnswersOutOfRange) {
  BlobList blobs;
  const uint8_t bytes[] = {1, 2, 3};
  // Setting index 2 in an empty list makes it three entries long; 0 and 1 exist but hold no block.
  blobs.Set(bytes, 3, 2);
  EXPECT_EQ(blobs.Count(), 3);
  // Starts at a value that is not the answer, so the check shows that Get writes 0 for an absent
  // block and does not leave the variable as it was.
  uint32_t size = 99;
  EXPECT_EQ(blobs.Get(0, &size), nullptr);
  EXPECT_EQ(size, 0u);
  const uint8_t* stored = blobs.Get(2, &size);
  ASSERT_NE(stored, nullptr);
  // The list keeps its own bytes, so the caller's buffer may change or go away afterwards.
  EXPECT_NE(stored, bytes);
  EXPECT_EQ(std::memcmp(stored, bytes, 3), 0);
  EXPECT_EQ(blobs.GetSize(2), 3u);
  // Copies answer whole blocks only; an absent one leaves the target alone.
  std::vector<uint8_t> copy{9};
  EXPECT_FALSE(blobs.Copy(0, copy));
  EXPECT_FALSE(blobs.Copy(-1, copy));
  EXPECT_EQ(copy, std::vector<uint8_t>{9});
  EXPECT_TRUE(blobs.Copy(2, copy));
  EXPECT_EQ(copy, (std::vector<uint8_t>{1, 2, 3}));

  struct Case {
    int index;
    uint32_t size;
    QString text;
  };
  // A string is stored as UTF-16 with its terminator: five characters and the end mark make 6 * 2
  // = 12 bytes, and an empty string still takes 2. A null pointer gives a block of size 0 whatever
  // size is named.
  blobs.SetString(QStringLiteral("Grüße"), 0);
  blobs.SetString(QStringView(), 1);
  blobs.Set(nullptr, 5, 2);  // an empty block
  for (const Case& c :
       std::vector<Case>{{0, 12, "Grüße"}, {1, 2, ""}, {2, 0, ""}, {7, 0, ""}, {-1, 0, ""}}) {
    EXPECT_EQ(blobs.GetSize(c.index), c.size) << c.index;
    EXPECT_EQ(blobs.GetString(c.index), c.text) << c.index;
  }
  // A negative index is ignored when writing as it is when reading, and the list does not grow.
  blobs.Set(bytes, 3, -1);
  EXPECT_EQ(blobs.Count(), 3);
}
