// Scene queries: the three scene picks and their flags, surface heights in
// every mode, object files, bounds of object lists, label templates and
// flag transitions along polylines, and the next free priority of a group.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/clipboard.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/filemgr.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "platform/messagebox.h"
#include "support/fakeapp.h"
#include "util/units.h"

namespace {

// A horizontal plate over a plan rectangle at a height. It takes part in a
// pick as the pick's flags admit it, and reports a tilted normal only when
// the pick asks for normals.
template <int Id>
class Plate : public Object {
 public:
  // The class number as a compile-time constant, so that Add can create a plate from its type
  // alone. GetClassId returns the same number at run time.
  static constexpr int kClassId = Id;
  Plate(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return Id; }
  // The box has no thickness: min.y and max.y both equal the height, which lets a test read the
  // height back from min.y. The y of the plan points is world z.
  BoundingBox GetBounds() const override {
    return BoundingBox(Point3(low.x, height, low.y), Point3(high.x, height, high.y));
  }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  // Only the height is written on top of the base object's data. The plan rectangle and the
  // priorities are not kept, so a loaded plate has their defaults. Load reads in the same order.
  void Save(PersistStream& stream) override {
    Object::Save(stream);
    stream.WriteFloat("Height", height);
  }
  void Load(PersistStream& stream) override {
    Object::Load(stream);
    stream.ReadFloat("Height", height, 0.0f);
  }
  // Intersects the ray with the plate's plane, then checks the crossing point against the plan
  // rectangle. Each plate that is crossed reports its own hit; choosing among several plates is
  // left to the context.
  void HitTest(PickContext& context) override {
    // A ray with no vertical part never crosses a horizontal plane, and would make the division
    // below divide by zero.
    if (!context.Accepts(this) || context.direction.y == 0.0f) return;
    // The ray parameter of the crossing: from y = 1000 straight down with a unit direction, a
    // plate at 20 gives t = 980.
    const float t = (height - context.origin.y) / context.direction.y;
    const Point3 at = context.origin + context.direction * t;
    // Planes behind the origin are dropped. The rectangle's edges count as inside.
    if (t < 0.0f || at.x < low.x || at.x > high.x || at.z < low.y || at.z > high.y) return;
    // The tilted normal has unit length and differs from the (0, 1, 0) that a miss yields, so a
    // test can tell a normal taken from the plate from a default one.
    const Point3 normal = (context.flags & PickContext::kWantNormal) ? Point3(0.6f, 0.8f, 0.0f)
                                                                     : Point3(0.0f, 0.0f, 0.0f);
    context.ReportHit(this, at, normal, t, -1, 0);
  }

  uint32_t GetRenderPriority() const override { return renderPriority; }
  uint32_t GetUpdatePriority() const override { return updatePriority; }

  float height = 0.0f;
  // Opposite corners in plan, low not above high in either coordinate: HitTest compares against
  // them as they stand and would reject every point if they were swapped.
  Point2 low{100.0f, 100.0f};
  Point2 high{500.0f, 500.0f};
  // Returned by the two priority getters. The priority test overwrites both to place a plate in a
  // group of its choice.
  uint32_t renderPriority = kObjectRenderPriority;
  uint32_t updatePriority = kObjectUpdatePriority;
};

using Ground = Plate<kClassTerrain>;
using Slab = Plate<kClassBoxObj>;

// The pick reads the objects' own flags.
class ObjectPickServices : public PickServices {
 public:
  uint32_t ObjectFlags(const Object& object) const override { return object.GetFlags(); }
};

// Builds a scene in its own control table and puts itself in place of the process-wide table, pick
// services and message handler. Each setter hands back what was there before, and the destructor
// reinstates it, so tests do not affect one another.
class SceneQueriesTest : public testing::Test {
 public:
  SceneQueriesTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(&groundCreator);
    registry.Register(&slabCreator);
    previousTable_ = ControlTable::SetCurrent(&table);
    // Registered before the scene is created, since a scene leaves services that are already
    // registered in place.
    previousServices_ = SetPickServices(&services);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    // Messages are collected instead of shown, and answered with OK. The handler captures this
    // fixture, so it must be taken out before the fixture goes.
    previousHandler_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      messages.push_back(r);
      return platform::kIdOk;
    });
  }
  ~SceneQueriesTest() override {
    platform::SetMessageBoxHandler(previousHandler_);
    // The controls go while the table is still current and the services are still registered; only
    // then are the earlier ones put back.
    table.DestroyAll();
    SetPickServices(previousServices_);
    ControlTable::SetCurrent(previousTable_);
  }

  // A plate at the height with the surface flags, in the scene.
  template <class T>
  T* Add(float height, uint32_t surfaceFlags) {
    // The table creates the plate, and DestroyAll later removes it, so callers hold the returned
    // pointer without deleting it. The flags are set before the scene receives the plate.
    auto* plate = static_cast<T*>(table.CreateControl(T::kClassId));
    plate->height = height;
    plate->SetFlags(surfaceFlags, true);
    scene->AddObject(*plate, true);
    return plate;
  }

  // Terrain at 5, paving at 10, a deck at 20 and a plain object at 30, all
  // over the plan square (100, 100) - (500, 500).
  void BuildStack() {
    terrain = Add<Ground>(5.0f, kObjectGroundSurface);
    // Wider than the other plates, yet still short of the plan point (2000, 2000), which the
    // height test uses as a place with nothing below.
    terrain->low = Point2(0.0f, 0.0f);
    terrain->high = Point2(1000.0f, 1000.0f);
    paving = Add<Slab>(10.0f, kObjectRaisedSurface);
    deck = Add<Slab>(20.0f, kObjectSecondarySurface);
    plain = Add<Slab>(30.0f, 0);
  }

  // Members are built in this order and destroyed in reverse. The registry and the creators must
  // come before the table, which is constructed from the registry and goes first.
  FakeApp app;
  CreatorRegistry registry;
  ClassCreator<Ground> groundCreator;
  ClassCreator<Slab> slabCreator;
  ControlTable table;
  ObjectPickServices services;
  // Dangles after DestroyAll. A test that destroys the controls midway must assign a new scene
  // before it calls Add again.
  Scene* scene = nullptr;
  Ground* terrain = nullptr;
  Slab* paving = nullptr;
  Slab* deck = nullptr;
  Slab* plain = nullptr;
  std::vector<platform::MessageBoxRequest> messages;

 private:
  ControlTable* previousTable_ = nullptr;
  PickServices* previousServices_ = nullptr;
  platform::MessageBoxHandler previousHandler_;
};

using PickFn = bool (*)(const Point3&, const Point3&, Point3*, Point3*, Object**, Object*, float*,
                        uint32_t, uint32_t, int, const PickFilter&);

TEST_F(SceneQueriesTest, ScenePicksAdmitWhatTheirFlagsSay) {
  BuildStack();
  // The values index the array of expected objects in the loop, so both must keep the same order.
  enum Which { kNone, kTerrain, kPaving, kDeck, kPlain };
  struct Case {
    const char* name;
    PickFn pick;
    uint32_t added;
    uint32_t removed;
    bool refusePlain;
    Which expected;
  };
  // The ray comes from above, so the expected object is the highest plate still admitted. Adding
  // 0x40000 to the paving pick moves the answer from the paving at 10 to the deck at 20; removing
  // it from the walkable pick moves it back to 10. The paving pick admits the terrain too, which
  // is why it finds the plate at 5 once 0x20000 is removed.
  const std::vector<Case> cases = {
      {"scene: anything the filter takes", PickScene, 0, 0, false, kPlain},
      {"scene: the filter refuses the top", PickScene, 0, 0, true, kDeck},
      {"scene without 0x80000: the ground alone", PickScene, 0, 0x80000, false, kTerrain},
      {"paving", PickScenePaving, 0, 0, false, kPaving},
      {"paving with walkable added", PickScenePaving, 0x40000, 0, false, kDeck},
      {"walkable", PickSceneWalkable, 0, 0, false, kDeck},
      {"walkable without walkable", PickSceneWalkable, 0, 0x40000, false, kPaving},
      // Removal wins over the fixed and the added flags.
      {"paving added and removed", PickScenePaving, 0x20000, 0x20000, false, kTerrain},
      {"nothing left", PickScenePaving, 0, 0x30000, false, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickFilter filter;
    // Otherwise the filter stays empty, and an empty filter refuses nothing.
    if (c.refusePlain) filter = [this](const PickContext&, Object* o) { return o != plain; };
    // The outputs start with values that no case expects, so a pick that leaves one unwritten
    // fails, on a miss as well as on a hit.
    Point3 position(-1, -1, -1);
    Point3 normal(-1, -1, -1);
    // A non-null address that belongs to no scene object. It is only compared, never dereferenced.
    Object* object = reinterpret_cast<Object*>(this);
    float distance = -1.0f;
    // A vertical ray through plan point (200, 200), which lies within all four plates.
    const bool hit = c.pick(Point3(200, 1000, 200), Point3(200, -1000, 200), &position, &normal,
                            &object, nullptr, &distance, c.added, c.removed, 2, filter);
    Object* const expected[] = {nullptr, terrain, paving, deck, plain};
    EXPECT_EQ(hit, c.expected != kNone);
    EXPECT_EQ(object, expected[c.expected]);
    // A miss still writes the outputs: no object, the origin as position, an upward normal and
    // zero distance.
    if (c.expected == kNone) {
      EXPECT_EQ(position, Point3(0, 0, 0));
      EXPECT_EQ(normal, Point3(0, 1, 0));
      EXPECT_EQ(distance, 0.0f);
      continue;
    }
    const float height = expected[c.expected]->GetBounds().min.y;
    EXPECT_FLOAT_EQ(position.y, height);
    // Measured from the ray's start at y = 1000, so the deck at 20 gives 980.
    EXPECT_FLOAT_EQ(distance, 1000.0f - height);
    // A normal output asks the objects for normals.
    EXPECT_EQ(normal, Point3(0.6f, 0.8f, 0.0f));
  }
}

TEST_F(SceneQueriesTest, ScenePickSkipsTheExcludedObjectAndNeedsNoOutputs) {
  BuildStack();
  Object* object = nullptr;
  // With the plate at 30 excluded, the next one down, the deck at 20, is found.
  EXPECT_TRUE(PickScene(Point3(200, 1000, 200), Point3(200, -1000, 200), nullptr, nullptr, &object,
                        plain));
  EXPECT_EQ(object, deck);
  EXPECT_TRUE(PickScene(Point3(200, 1000, 200), Point3(200, -1000, 200)));
  // Without a normal output the pick does not ask for normals.
  Point3 position;
  EXPECT_TRUE(PickScene(Point3(200, 1000, 200), Point3(200, -1000, 200), &position));
  EXPECT_FLOAT_EQ(position.y, 30.0f);
}

TEST_F(SceneQueriesTest, SurfaceHeightInEveryMode) {
  BuildStack();
  // Differs from every height, distance and normal component expected below, so an output that
  // still holds it was not written.
  constexpr float kUntouched = 77.0f;
  struct Row {
    const char* name;
    Point3 point;
    int mode;
    uint32_t removed;
    float height;
    bool hit;
    Object* object;
    // False when the normal, object and distance must keep their starting values. The hit flag is
    // cleared even then.
    bool outputsTouched;
  };
  // The point's y of 42 is above all the plates and equals none of their heights, so a result of
  // 42 means that the point's own height was handed back. That happens in mode 0 and in an unknown
  // mode, both without a hit; a probe that finds nothing returns 0 instead.
  const std::vector<Row> rows = {
      {"own height", Point3(200, 42, 200), 0, 0, 42.0f, false, nullptr, true},
      {"terrain alone", Point3(200, 42, 200), 1, 0, 5.0f, true, terrain, true},
      // The terrain probe ignores removed flags.
      {"terrain, flags removed", Point3(200, 42, 200), 1, 0x10000, 5.0f, true, terrain, true},
      {"terrain, outside it", Point3(2000, 42, 2000), 1, 0, 0.0f, false, nullptr, true},
      {"paving", Point3(200, 42, 200), 2, 0, 10.0f, true, paving, true},
      {"walkable", Point3(200, 42, 200), 3, 0, 20.0f, true, deck, true},
      {"anything", Point3(200, 42, 200), 4, 0, 30.0f, true, plain, true},
      {"anything, nothing there", Point3(2000, 42, 2000), 4, 0x10000, 0.0f, false, nullptr, true},
      {"zero", Point3(200, 42, 200), 5, 0, 0.0f, false, nullptr, true},
      {"unknown mode", Point3(200, 42, 200), 9, 0, 42.0f, false, nullptr, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    bool hit = true;
    Point3 normal(kUntouched, kUntouched, kUntouched);
    Object* object = reinterpret_cast<Object*>(this);
    float distance = kUntouched;
    const float height =
        GetSurfaceHeight(r.point, &hit, &normal, &object, nullptr, r.mode, &distance, 0, r.removed);
    EXPECT_FLOAT_EQ(height, r.height);
    EXPECT_EQ(hit, r.hit);
    if (!r.outputsTouched) {
      EXPECT_EQ(normal, Point3(kUntouched, kUntouched, kUntouched));
      EXPECT_EQ(object, reinterpret_cast<Object*>(this));
      EXPECT_EQ(distance, kUntouched);
      continue;
    }
    EXPECT_EQ(object, r.object);
    if (r.hit) {
      // The distance runs from the fixed top of the probe, not from the point, so the point's y
      // has no influence on what is found.
      EXPECT_FLOAT_EQ(distance, kSurfaceProbeTop - r.height);
      EXPECT_EQ(normal, Point3(0.6f, 0.8f, 0.0f));
    } else {
      EXPECT_EQ(normal, Point3(0, 1, 0));
      EXPECT_EQ(distance, 0.0f);
    }
  }
  // The short form and the geometry's source agree with the long one.
  EXPECT_FLOAT_EQ(GetSurfaceHeight(Point3(200, 42, 200), 3), 20.0f);
  // Mode 2 stops at the paving even though the deck and the plain object lie above it.
  EXPECT_FLOAT_EQ(GetSceneSurfaceHeightSource()->SurfaceHeight(Point3(200, 42, 200), 2), 10.0f);
}

TEST_F(SceneQueriesTest, SurfacesBeyondTheProbeAreNotFound) {
  // One level above the probe's range and one below it, so both ends are tested.
  for (const float level : {3700.0f, -3700.0f}) {
    SCOPED_TRACE(level);
    // Each pass starts from an empty table. This also destroys the fixture's scene, so the pointer
    // is renewed before Add uses it.
    table.DestroyAll();
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    Ground* ground = Add<Ground>(level, kObjectGroundSurface);
    ground->low = Point2(0, 0);
    ground->high = Point2(1000, 1000);
    // Carries both flags, so the paving and walkable modes have a candidate besides the ground and
    // can miss only because of the height.
    Add<Slab>(level, kObjectRaisedSurface | kObjectSecondarySurface);
    // These are the modes that look for a surface; 0 and 5 return a height without finding an
    // object.
    for (int mode = 1; mode <= 4; ++mode) {
      bool hit = true;
      EXPECT_EQ(GetSurfaceHeight(Point3(200, 0, 200), &hit, nullptr, nullptr, nullptr, mode), 0.0f);
      EXPECT_FALSE(hit) << mode;
    }
  }
}

TEST_F(SceneQueriesTest, WithoutASceneNothingIsHit) {
  // Takes the scene away with the other controls. The assertion below makes sure that the calls
  // really run without one.
  table.DestroyAll();
  ASSERT_EQ(GetScene(), nullptr);
  bool hit = true;
  EXPECT_EQ(GetSurfaceHeight(Point3(1, 2, 3), &hit, nullptr, nullptr, nullptr, 4), 0.0f);
  EXPECT_FALSE(hit);
  EXPECT_EQ(GetSurfaceHeight(Point3(1, 2, 3), &hit, nullptr, nullptr, nullptr, 1), 0.0f);
  EXPECT_FALSE(PickScene(Point3(0, 10, 0), Point3(0, -10, 0)));
}

// A program registers no pick services of its own: the scene's picks must
// still tell the ground and the other surfaces by their flags, and must not
// replace services that were registered.
TEST(ScenePickServicesTest, TheSceneLetsPicksReadTheObjectsFlagsUnlessOthersDo) {
  FakeApp app;
  CreatorRegistry registry;
  ClassCreator<Ground> groundCreator;
  registry.Register(GetCreatorScene());
  registry.Register(&groundCreator);
  ControlTable table(registry);
  ControlTable* previousTable = ControlTable::SetCurrent(&table);
  // Clears the registration first, so that the value read next is what GetPickServices gives when
  // nobody has registered any. The fixture would not do here, as it registers services before its
  // scene exists.
  PickServices* previousServices = SetPickServices(nullptr);
  PickServices* defaults = GetPickServices();
  ObjectPickServices own;
  for (bool ownServices : {false, true}) {
    SCOPED_TRACE(ownServices ? "services of its own" : "no services");
    // Must precede the creation of the scene, which is the moment when it decides whether to
    // supply services.
    if (ownServices) SetPickServices(&own);
    auto* scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    ASSERT_NE(scene, nullptr);
    if (ownServices) EXPECT_EQ(GetPickServices(), &own);
    auto* ground = static_cast<Ground*>(table.CreateControl(Ground::kClassId));
    ground->height = 5.0f;
    ground->SetFlags(kObjectGroundSurface, true);
    scene->AddObject(*ground, true);
    // The modes that depend on surface flags. The ground is the only plate, so all three must find
    // it at 5.
    for (int mode : {kSurfaceTerrain, kSurfacePaving, kSurfaceWalkable}) {
      SCOPED_TRACE(mode);
      bool hit = false;
      EXPECT_FLOAT_EQ(GetSurfaceHeight(Point3(300, 0, 300), &hit, nullptr, nullptr, nullptr, mode),
                      5.0f);
      EXPECT_TRUE(hit);
    }
    table.DestroyAll();
    // Gone with the scene; what was registered before stays.
    EXPECT_EQ(GetPickServices(), ownServices ? &own : defaults);
    // Drops the services of this pass, so that the next one starts with none registered.
    SetPickServices(nullptr);
  }
  SetPickServices(previousServices);
  ControlTable::SetCurrent(previousTable);
}

TEST_F(SceneQueriesTest, ObjectsBoundsJoinTheBoxesAndStartEmpty) {
  // The empty box is inside out, with min above max, so the first real box joined to it replaces
  // every coordinate.
  const BoundingBox empty = GetObjectsBounds({});
  EXPECT_EQ(empty.min, Point3(9999999, 9999999, 9999999));
  EXPECT_EQ(empty.max, Point3(-9999999, -9999999, -9999999));

  // Neither plate is added to the scene: the bounds come from the list alone.
  auto* a = static_cast<Slab*>(table.CreateControl(kClassBoxObj));
  auto* b = static_cast<Slab*>(table.CreateControl(kClassBoxObj));
  a->height = -4.0f;
  b->height = 12.0f;
  b->low = Point2(-50, 300);
  b->high = Point2(0, 900);
  // The null entry is skipped. The boxes (100, -4, 100) - (500, -4, 500) and (-50, 12, 300) - (0,
  // 12, 900) join with each corner coordinate taken separately, so min takes x from b but y and z
  // from a.
  const BoundingBox box = GetObjectsBounds({a, nullptr, b});
  EXPECT_EQ(box.min, Point3(-50, -4, 100));
  EXPECT_EQ(box.max, Point3(500, 12, 900));
}

TEST_F(SceneQueriesTest, NextPriorityTakesTheTopOfTheGroupOfItsKind) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> present;  // render, update
    uint32_t block;
    PriorityKind kind;
    int skipped;  // the index of the object passed over, or -1
    uint32_t expected;
  };
  // A group is made up of the priorities that share the top byte, so 0x2A001234 means the group at
  // 0x2A000000, and 0x2BFFFFF0 lies outside it. The result is one above the highest member, or
  // start + 1 if there is none. At 0x2AFFFFFF it stays put, since one more would land in the next
  // group.
  const std::vector<Case> cases = {
      {"an empty scene starts the group", {}, 0x2A000000u, PriorityKind::kRender, -1, 0x2A000001u},
      {"the block's low bits are ignored", {}, 0x2A001234u, PriorityKind::kUpdate, -1, 0x2A000001u},
      {"one above the highest of the group",
       {{0x2A000005u, 0}, {0x2A000003u, 0}},
       0x2A000000u, PriorityKind::kRender, -1, 0x2A000006u},
      {"a priority at the group's start counts",
       {{0x2A000000u, 0}},
       0x2A000000u, PriorityKind::kRender, -1, 0x2A000001u},
      {"other groups are not counted",
       {{0x2BFFFFF0u, 0}, {0x29000009u, 0}},
       0x2A000000u, PriorityKind::kRender, -1, 0x2A000001u},
      {"a full group keeps its last value",
       {{0x2AFFFFFFu, 0}},
       0x2A000000u, PriorityKind::kRender, -1, 0x2AFFFFFFu},
      {"the update kind reads update priorities",
       {{0x2A000040u, 0x2A000007u}},
       0x2A000000u, PriorityKind::kUpdate, -1, 0x2A000008u},
      {"the render kind reads render priorities",
       {{0x2A000040u, 0x2A000007u}},
       0x2A000000u, PriorityKind::kRender, -1, 0x2A000041u},
      {"the skipped object is passed over",
       {{0x2A000009u, 0}, {0x2A000004u, 0}},
       0x2A000000u, PriorityKind::kRender, 0, 0x2A000005u},
      {"skipping the group's only object starts it again",
       {{0x2A000009u, 0}},
       0x2A000000u, PriorityKind::kRender, 0, 0x2A000001u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Slab*> added;
    for (const auto& [render, update] : c.present) {
      Slab* slab = Add<Slab>(0.0f, 0);
      // Set after the plate has joined the scene, so the expected values hold only if the query
      // asks the objects for their present priorities.
      slab->renderPriority = render;
      slab->updatePriority = update;
      added.push_back(slab);
    }
    // The index follows the order of the present list, because the plates are added in that order.
    const Object* skipped = c.skipped >= 0 ? added[c.skipped] : nullptr;
    EXPECT_EQ(NextScenePriority(c.block, c.kind, skipped), c.expected);
    // Empties the scene for the next case, whose result would otherwise count these plates. They
    // stay in the table until the fixture destroys it.
    for (Slab* slab : added) scene->DetachObject(*slab, true);
  }
}

TEST_F(SceneQueriesTest, ObjectFilesAreReadThroughTheFileManagers) {
  SuperFileMgr files;
  // The manager is a local object, so the previous one has to be put back before this test
  // returns.
  SuperFileMgr* previous = SetSuperFileMgr(&files);
  auto* a = static_cast<Slab*>(table.CreateControl(kClassBoxObj));
  auto* b = static_cast<Slab*>(table.CreateControl(kClassBoxObj));
  a->height = 3.0f;
  b->height = 8.0f;
  QByteArray text;
  ASSERT_TRUE(WriteSelectionText({a, b}, text));
  // Written to the program folder, while the load below passes the bare name: the file manager has
  // to find the folder.
  QFile file(app.programFolder + QStringLiteral("objects.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  // Closing flushes the text to disk before it is read back.
  file.close();

  SceneObjectList list;
  EXPECT_TRUE(LoadObjectFile(QStringLiteral("objects.txt"), list));
  ASSERT_EQ(list.Count(), 2);
  std::vector<float> heights;
  for (Object* object : list.UpdateOrder()) {
    heights.push_back(static_cast<Slab*>(object)->height);
  }
  // Both plates have the same update priority, so the test sorts the heights and does not rely on
  // their order in the list.
  std::sort(heights.begin(), heights.end());
  EXPECT_EQ(heights, (std::vector<float>{3.0f, 8.0f}));
  EXPECT_TRUE(messages.empty());
  // A copy of the order, so that removing objects does not alter the sequence being walked. The
  // emptied list then shows that the failed load adds nothing.
  const std::vector<Object*> loaded = list.UpdateOrder();
  for (Object* object : loaded) list.Remove(object);

  EXPECT_FALSE(LoadObjectFile(QStringLiteral("missing.txt"), list));
  EXPECT_EQ(list.Count(), 0);
  // Stops the test here if there is no message, since the next lines read the first one.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.contains(QStringLiteral("missing.txt")));
  EXPECT_EQ(messages[0].type & platform::kMbIconMask, platform::kMbIconError);
  SetSuperFileMgr(previous);
}

TEST(ExpandValueTemplateTest, FillsEveryTagAndCopiesTheRest) {
  FakeApp app;
  struct Case {
    const char* text;
    float value;
    bool metric;
    const char* expected;
  };
  // Values are in inches and come out as whole feet or metres: 120 gives 10. Halves round away
  // from zero, so -30, which is -2.5 feet, gives -3. Only an adjacent pair of brackets is a tag:
  // in "<<>>" the inner pair is replaced and the outer brackets stay, and a lone bracket is
  // copied.
  const std::vector<Case> cases = {
      {"Height <>", 30.0f, false, "Height 3"},  // 2.5 feet rounds up
      {"Height <>", 30.0f, true, "Height 1"},   // 0.762 m
      {"Height <>", -30.0f, false, "Height -3"},
      {"<> to <>", 120.0f, false, "10 to 10"},
      {"<<>>", 24.0f, false, "<2>"},
      {"a < b > c <", 24.0f, false, "a < b > c <"},
      {"", 24.0f, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Lasts for one case, so the unit setting of one row does not reach the next or the check
    // after the loop.
    ScopedMetric units(app, c.metric);
    EXPECT_EQ(ExpandValueTemplate(QString::fromUtf8(c.text), c.value, false),
              QString::fromUtf8(c.expected));
  }
  // With the last argument true, the value's text is that of FormatValue. Both sides are formatted
  // under the same unit setting, so the expected text need not be spelled out.
  EXPECT_EQ(ExpandValueTemplate(QStringLiteral("H <>"), 30.0f, true),
            QStringLiteral("H ") + FormatValue(ValueKind::Length, 30.0f, 0));
}

TEST(MarkFlagTransitionsTest, MarksWhereTheFlagChanges) {
  struct Case {
    const char* name;
    std::vector<uint8_t> flags;
    bool closed;
    std::vector<uint8_t> marksBefore;
    std::vector<uint8_t> expected;
  };
  // A point is marked when its flag, taken as zero or non-zero, differs from that of the point
  // before it. The first point has a predecessor only in a closed line, namely the last point: {1,
  // 0, 0, 0} marks index 0 when closed but not when open. A single closed point is compared with
  // itself and gets no mark. Earlier marks are kept, but the list is fitted to the points: {1, 0,
  // 1, 1} is cut to {1, 0}, then index 1 is marked.
  const std::vector<Case> cases = {
      {"open", {0, 0, 1, 1, 0}, false, {}, {0, 0, 1, 0, 1}},
      {"closed", {0, 0, 1, 1, 0}, true, {}, {0, 0, 1, 0, 1}},
      {"first differs, closed", {1, 0, 0, 0}, true, {}, {1, 1, 0, 0}},
      {"first differs, open", {1, 0, 0, 0}, false, {}, {0, 1, 0, 0}},
      {"any non-zero counts alike", {2, 7, 0}, false, {}, {0, 0, 1}},
      {"marks stay and the list grows", {0, 0, 0}, false, {0, 1}, {0, 1, 0}},
      {"the list shrinks to the points", {0, 1}, false, {1, 0, 1, 1}, {1, 1}},
      {"one point", {1}, true, {}, {0}},
      {"no points", {}, true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The function changes the marks in place, so it works on a copy of the case's starting list.
    std::vector<uint8_t> marks = c.marksBefore;
    MarkFlagTransitions(c.flags, marks, c.closed);
    EXPECT_EQ(marks, c.expected);
  }
}

}  // namespace
