// Split, join and shape-load commands: the objects in the scene through
// Do, Undo and redo, the outlines of the new objects, re-attached openings,
// the selection and sub-selection, and who frees what when the history
// drops a command.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/shapecmds.h"
#include "geometry/shape.h"
#include "support/scenecmdfixture.h"

namespace {

// Counts the live test objects: the constructors of Outline, Opening and Plain add one and their
// destructors take one away. Tests compare it before and after a command to see what was built or
// freed.
int gAlive = 0;

// An object whose state is an outline; it copies a given outline as its
// own and keeps the openings attached to it.
template <int Id>
class Outline : public TestShapeHost {
 public:
  static constexpr int kClassId = Id;
  Outline(int id, uint32_t serial) : TestShapeHost(id, serial) { ++gAlive; }
  ~Outline() override { --gAlive; }
  int GetClassId() const override { return Id; }
  // Built from the points of the first curve. Opening::AttachTo relies on these bounds to find a
  // host, so they have to follow the outline.
  BoundingBox GetBounds() const override {
    std::vector<Point3> points;
    shape.GetFirstCurvePoints(points);
    BoundingBox box;
    for (const Point3& p : points) box.Extend(p);
    return box;
  }
  // Passes its own shapeId to the copy, so the object does not take over the source's. The class
  // id is only noted for the tests to read, and the property records are ignored.
  void InitFromShape(const Shape& source, int classId, PropRecordList*) override {
    shape.CopyFrom(source, shape.shapeId);
    initClassId = classId;
  }
  void Save(PersistStream& stream) override {
    Object::Save(stream);
    shape.Save(stream);
  }
  // Reads in the order in which Save writes, base object first and outline second. The two must
  // change together.
  void Load(PersistStream& stream) override {
    Object::Load(stream);
    shape.Load(stream);
  }

  // The x of each point of the outline, in order.
  std::vector<float> Xs() const {
    std::vector<Point3> points;
    shape.GetFirstCurvePoints(points);
    std::vector<float> xs;
    for (const Point3& p : points) xs.push_back(p.x);
    return xs;
  }

  int initClassId = 0;
};

using Wall = Outline<kClassFence>;
using OtherWall = Outline<kClassRegion>;

// An opening at a point; it attaches to a host whose plan bounds, grown
// by 1, hold the point.
class Opening : public TestOpening {
 public:
  Opening(int id, uint32_t serial) : TestOpening(id, serial) { ++gAlive; }
  ~Opening() override { --gAlive; }
  // Considers only Wall hosts from the list given and ignores the part and distance arguments. The
  // margin of 1 gives a straight wall, whose bounds have no depth, some room around its line.
  void AttachTo(const Point3& point, int, float, const std::vector<Object*>* hosts) override {
    AttachToFirstHolding<Wall>(point, hosts, 1.0f);
  }
};

// A plain object without an outline.
class Plain : public Object {
 public:
  // Uses the box's class id, so in these tests CreateControl(kClassBoxObj) returns a Plain. It
  // serves as the selected object that the outline commands have to pass over.
  static constexpr int kClassId = kClassBoxObj;
  Plain(int id, uint32_t serial) : Object(id, serial) { ++gAlive; }
  ~Plain() override { --gAlive; }
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return BoundingBox(Point3(), Point3(1, 1, 1)); }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
};

class ShapeCmdsTest : public SceneCommandTest {
 public:
  ShapeCmdsTest() {
    StartScene(
        {&wallCreator, &otherWallCreator, &openingCreator, &plainCreator, &moveToolCreator});
    // Reset here because the counter is global and would otherwise carry over from an earlier
    // test.
    gAlive = 0;
  }
  // Applies to every test of the fixture: a half, a copy or an original that nobody freed fails
  // here. This body runs before the fixture's members and base are destroyed, so whatever only
  // their destructors would free still counts as alive.
  ~ShapeCmdsTest() override { EXPECT_EQ(gAlive, 0); }

  // An open (or closed) wall through the points along x at z = 0, in the
  // scene.
  template <class T = Wall>
  T* AddWall(const std::vector<float>& xs, bool closed = false, float z = 0.0f) {
    auto* wall = static_cast<T*>(table.CreateControl(T::kClassId));
    std::vector<Point3> points;
    for (float x : xs) points.emplace_back(x, 0.0f, z);
    wall->shape.SetFromPoints(kIdentityMatrix, points, {}, closed);
    scene->AddObject(*wall, true);
    return wall;
  }
  Opening* AddOpening(Wall* wall, const Point3& at) { return AddOpeningTo<Opening>(wall, at); }
  // Orders by address, so two lists can be compared as sets where the order of the objects does
  // not matter.
  static std::vector<Object*> Sorted(std::vector<Object*> objects) {
    std::sort(objects.begin(), objects.end());
    return objects;
  }

  ClassCreator<Wall> wallCreator;
  ClassCreator<OtherWall> otherWallCreator;
  ClassCreator<Opening> openingCreator;
  ClassCreator<Plain> plainCreator;
  TestToolCreator moveToolCreator{kClassMoveTool};
};

// ---- Split.

TEST_F(ShapeCmdsTest, SplitMakesTwoHalvesAndReattachesOpeningsUntilUndo) {
  // Index 2 is the point at x = 200. The cut keeps it in both halves, giving 0, 100, 200 and 200,
  // 300, 400. The door at 50 then lies within the first half and the window at 350 within the
  // second.
  Wall* wall = AddWall({0, 100, 200, 300, 400});
  Opening* door = AddOpening(wall, Point3(50, 0, 0));
  Opening* window = AddOpening(wall, Point3(350, 0, 0));
  // Off both halves: its copy finds no host.
  Opening* orphan = AddOpening(wall, Point3(1000, 0, 1000));
  const int32_t point = MakeSubObjectId(0, 0, 2);
  wall->Select(true);
  wall->SelectSubObject(point, true);
  const int aliveBefore = gAlive;

  auto owned = std::make_unique<SplitCmd>(std::vector<SubObjectRef>{{wall, point}});
  // The history takes ownership further down, so a plain pointer is kept for the later checks. It
  // is valid for as long as the history holds the command.
  SplitCmd* cmd = owned.get();
  // Halves and copies already exist at this point, before Do has run: the constructor builds them,
  // and Do and Undo only exchange the two sets in the scene.
  ASSERT_TRUE(cmd->IsValid());
  EXPECT_EQ(cmd->GetName(), MakeCmdName(kSplitObjectNameId));
  // Two halves and two re-attached copies; the orphan's copy is gone.
  EXPECT_EQ(gAlive, aliveBefore + 4);
  ASSERT_EQ(cmd->AttachedClones().size(), 2u);
  auto* halfA = static_cast<Wall*>(cmd->GetHalfA());
  auto* halfB = static_cast<Wall*>(cmd->GetHalfB());
  EXPECT_EQ(halfA->Xs(), (std::vector<float>{0, 100, 200}));
  EXPECT_EQ(halfB->Xs(), (std::vector<float>{200, 300, 400}));
  EXPECT_EQ(halfA->initClassId, Wall::kClassId);
  auto* doorCopy = static_cast<Opening*>(cmd->AttachedClones()[0]);
  auto* windowCopy = static_cast<Opening*>(cmd->AttachedClones()[1]);
  EXPECT_EQ(doorCopy->GetHost(), halfA);
  EXPECT_EQ(windowCopy->GetHost(), halfB);
  // The originals are not changed.
  EXPECT_EQ(door->GetHost(), wall);
  EXPECT_EQ(orphan->GetHost(), wall);

  history.Execute(std::move(owned));
  const std::vector<Object*> added = {halfA, halfB, doorCopy, windowCopy};
  // The orphan leaves with its wall although no copy replaces it, and undo has to bring it back as
  // well.
  const std::vector<Object*> removed = {wall, door, window, orphan};
  auto expectApplied = [&](bool applied) {
    for (Object* object : added) EXPECT_EQ(InScene(object), applied);
    for (Object* object : removed) EXPECT_EQ(InScene(object), !applied);
    EXPECT_EQ(cmd->IsApplied(), applied);
    // Do also clears the point's selection on the wall that goes out, and Undo sets it again.
    EXPECT_EQ(wall->IsSubObjectSelected(point), !applied);
  };
  expectApplied(true);
  ASSERT_TRUE(history.Undo());
  expectApplied(false);
  ASSERT_TRUE(history.Redo());
  expectApplied(true);

  // Called again in the same direction, Do changes nothing.
  cmd->Do();
  expectApplied(true);
  // The two halves and two attached copies. A second Do that really ran could have added them
  // twice, which the InScene checks alone would not show.
  EXPECT_EQ(scene->GetObjectList().Count(), 4);
}

TEST_F(ShapeCmdsTest, DroppedSplitFreesTheSideThatIsOutOfTheScene) {
  for (const bool undone : {false, true}) {
    SCOPED_TRACE(undone ? "dropped after undo" : "dropped while applied");
    Wall* wall = AddWall({0, 100, 200, 300});
    Opening* door = AddOpening(wall, Point3(50, 0, 0));
    const int32_t point = MakeSubObjectId(0, 0, 1);
    auto owned = std::make_unique<SplitCmd>(std::vector<SubObjectRef>{{wall, point}});
    // The references have to be taken before the command moves into the history. They can still be
    // asked after the objects are freed, when the raw pointers are no longer usable.
    const ControlRef halfA(owned->GetHalfA());
    const ControlRef halfB(owned->GetHalfB());
    const ControlRef wallRef(wall);
    const ControlRef doorRef(door);
    history.Execute(std::move(owned));
    if (undone) history.Undo();
    history.Clear();
    // Dropping the command is not enough by itself for the checks below; the deletions it asks for
    // are carried out here.
    Collect();
    // Dropped while applied, the halves live on in the scene and the wall and door are freed.
    // Dropped after undo, it is the reverse. The command owns just the side that is not in the
    // scene.
    EXPECT_EQ(halfA.Get() != nullptr, !undone);
    EXPECT_EQ(halfB.Get() != nullptr, !undone);
    EXPECT_EQ(wallRef.Get() != nullptr, undone);
    EXPECT_EQ(doorRef.Get() != nullptr, undone);
    // Leaves the scene empty for the next round.
    std::vector<Object*> all = scene->GetObjectList().UpdateOrder();
    for (Object* object : all) scene->DeleteObject(*object, false);
    scene->FlushPendingObjects();
    Collect();
  }
}

TEST_F(ShapeCmdsTest, SplitIsInvalidWhereTheOutlineCannotBeCut) {
  struct Case {
    const char* name;
    bool closed;
    int index;
  };
  // A cut at index 0 or 3 of the four points would leave a single point on one side. A cut at one
  // point of a closed outline does not separate it into two parts.
  const std::vector<Case> cases = {
      {"an end point", false, 0},
      {"the other end point", false, 3},
      {"a closed outline", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wall* wall = AddWall({0, 100, 200, 300}, c.closed);
    const int alive = gAlive;
    SplitCmd cmd({{wall, MakeSubObjectId(0, 0, c.index)}});
    EXPECT_FALSE(cmd.IsValid());
    // A refused command must not leave half-built objects behind.
    EXPECT_EQ(gAlive, alive);
    cmd.Do();
    EXPECT_TRUE(InScene(wall));
    // The walls of earlier cases stay in the scene and nothing else is created, so the number of
    // live objects equals the number in the scene: 1, 2 and 3 in the three passes.
    EXPECT_EQ(scene->GetObjectList().Count(), alive);
  }
  SplitCmd empty({});
  EXPECT_FALSE(empty.IsValid());
}

// ---- Join.

TEST_F(ShapeCmdsTest, JoinMakesOneSelectedObjectFromTwoEnds) {
  Wall* a = AddWall({0, 100});
  // Runs from 300 down to 200, so its index 1 is the end at x = 200 that faces the first wall. The
  // join has to turn this outline round to get 0, 100, 200, 300.
  Wall* b = AddWall({300, 200});
  Opening* door = AddOpening(b, Point3(250, 0, 0));
  const int32_t endA = MakeSubObjectId(0, 0, 1);
  const int32_t endB = MakeSubObjectId(0, 0, 1);
  a->Select(true);
  b->Select(true);
  a->SelectSubObject(endA, true);
  b->SelectSubObject(endB, true);

  auto owned = std::make_unique<JoinCmd>(std::vector<SubObjectRef>{{a, endA}, {b, endB}});
  JoinCmd* cmd = owned.get();
  ASSERT_TRUE(cmd->IsValid());
  EXPECT_EQ(cmd->GetName(), MakeCmdName(kJoinObjectsNameId));
  auto* joined = static_cast<Wall*>(cmd->GetJoined());
  EXPECT_EQ(joined->Xs(), (std::vector<float>{0, 100, 200, 300}));
  // Selected already before it enters the scene, so that Do leaves it as the only selected object.
  // The chosen end points are not carried over to the new outline.
  EXPECT_TRUE(joined->IsSelected());
  EXPECT_TRUE(joined->shape.selection.empty());
  ASSERT_EQ(cmd->AttachedClones().size(), 1u);
  Object* doorCopy = cmd->AttachedClones()[0];
  EXPECT_EQ(doorCopy->GetHost(), joined);

  history.Execute(std::move(owned));
  auto expectApplied = [&](bool applied) {
    EXPECT_EQ(InScene(joined), applied);
    EXPECT_EQ(InScene(doorCopy), applied);
    EXPECT_EQ(InScene(a), !applied);
    EXPECT_EQ(InScene(b), !applied);
    EXPECT_EQ(InScene(door), !applied);
    EXPECT_EQ(a->IsSubObjectSelected(endA), !applied);
    EXPECT_EQ(b->IsSubObjectSelected(endB), !applied);
  };
  expectApplied(true);
  EXPECT_EQ(Selected(), std::vector<Object*>{joined});
  ASSERT_TRUE(history.Undo());
  expectApplied(false);
  // Undo restores the selection of both walls, in either order, besides their selected end points.
  EXPECT_EQ(Sorted(Selected()), Sorted({a, b}));
  ASSERT_TRUE(history.Redo());
  expectApplied(true);
  // Called on the command directly, the second time to show that a repeated Undo changes nothing.
  // The history still counts the command as applied, so the Do at the end brings the two back into
  // agreement before the command is dropped.
  cmd->Undo();
  cmd->Undo();
  expectApplied(false);
  cmd->Do();
}

TEST_F(ShapeCmdsTest, JoinIsInvalidWithoutTwoOpenEnds) {
  Wall* a = AddWall({0, 100, 200});
  Wall* b = AddWall({300, 400});
  Wall* ring = AddWall({0, 100, 200}, true, 500);
  struct Case {
    const char* name;
    std::vector<SubObjectRef> items;
  };
  // In the third case both points are proper open ends; it is refused only because they belong to
  // the same object.
  const std::vector<Case> cases = {
      {"an interior point", {{a, MakeSubObjectId(0, 0, 1)}, {b, MakeSubObjectId(0, 0, 0)}}},
      {"a closed outline", {{a, MakeSubObjectId(0, 0, 2)}, {ring, MakeSubObjectId(0, 0, 0)}}},
      {"one object twice", {{a, MakeSubObjectId(0, 0, 0)}, {a, MakeSubObjectId(0, 0, 2)}}},
      {"one entry", {{a, MakeSubObjectId(0, 0, 0)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int alive = gAlive;
    JoinCmd cmd(c.items);
    EXPECT_FALSE(cmd.IsValid());
    EXPECT_EQ(gAlive, alive);
    cmd.Do();
    EXPECT_TRUE(InScene(a));
    EXPECT_TRUE(InScene(b));
  }
}

// ---- Load shape.

TEST_F(ShapeCmdsTest, LoadShapeRebuildsTheOutlineObjectsOfTheSelection) {
  // A square of side 50 around (25, 0, 25).
  Shape square;
  square.SetFromPoints(kIdentityMatrix,
                       {Point3(0, 0, 0), Point3(50, 0, 0), Point3(50, 0, 50), Point3(0, 0, 50)},
                       {}, true);
  for (const bool keepCentre : {false, true}) {
    SCOPED_TRACE(keepCentre ? "load (centred)" : "paste (not centred)");
    // Centred on x = 1100 and z = 0, while the second wall is centred on x = 3050 and z = 400.
    // Both are far from the square's own centre, so the two modes cannot give the same result.
    Wall* first = AddWall({1000, 1200});
    Wall* second = AddWall({3000, 3100}, false, 400);
    Opening* door = AddOpening(first, Point3(1100, 0, 0));
    auto* plain = static_cast<Plain*>(table.CreateControl(kClassBoxObj));
    scene->AddObject(*plain, true);
    // Switched on so that the check after Execute can show that the command leaves this mode.
    scene->Flags().SetSubObjectMode(true);
    scene->SelectObjects({first, second, plain});
    const std::vector<Object*> before = Selected();
    // The centres of the outline objects, in selection order.
    std::vector<Point3> oldCentres;
    for (Object* object : before) {
      // The plain object gets no replacement. Skipping it keeps oldCentres[i] in line with
      // NewObjects()[i] whatever order the selection has.
      if (object == plain) continue;
      oldCentres.emplace_back();
      object->GetCenter(oldCentres.back());
    }

    auto owned = std::make_unique<LoadShapeCmd>(square, kClassRegion, keepCentre);
    LoadShapeCmd* cmd = owned.get();
    ASSERT_FALSE(cmd->NothingToDo());
    // The attached door goes out with its host and is not copied.
    EXPECT_EQ(Sorted(cmd->OldObjects()), Sorted({first, second, door}));
    ASSERT_EQ(cmd->NewObjects().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      // The id handed to the command arrives in InitFromShape as the class id, while the object
      // itself is taken to be a Wall like the one it replaces.
      auto* rebuilt = static_cast<Wall*>(cmd->NewObjects()[i]);
      EXPECT_EQ(rebuilt->initClassId, kClassRegion);
      EXPECT_EQ(rebuilt->shape.CountPoints(), 4);
      Point3 centre;
      rebuilt->GetCenter(centre);
      // Keeping the centre moves the square onto the old object, for example to x = 1100 for the
      // first wall. Without it, both copies land where the source shape lies, at (25, 0, 25).
      const Point3 expected = keepCentre ? oldCentres[i] : Point3(25, 0, 25);
      EXPECT_NEAR(centre.x, expected.x, 1e-3);
      EXPECT_NEAR(centre.z, expected.z, 1e-3);
    }
    auto* rebuilt = cmd->NewObjects()[0];

    history.Execute(std::move(owned));
    EXPECT_FALSE(scene->IsSubObjectMode());
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
    for (Object* object : cmd->OldObjects()) EXPECT_FALSE(InScene(object));
    for (Object* object : cmd->NewObjects()) EXPECT_TRUE(InScene(object));
    EXPECT_TRUE(InScene(plain));
    EXPECT_EQ(Sorted(Selected()), Sorted(cmd->NewObjects()));

    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(cmd->OldObjectsInScene());
    for (Object* object : cmd->OldObjects()) EXPECT_TRUE(InScene(object));
    for (Object* object : cmd->NewObjects()) EXPECT_FALSE(InScene(object));
    // The plain object was not among the selected ones after Do, so undo has to restore the full
    // earlier selection and not just select the old objects.
    EXPECT_EQ(Sorted(Selected()), Sorted(before));

    // A command executed after the undo drops the rebuilt objects at the
    // next frame.
    const ControlRef rebuiltRef(rebuilt);
    // Works on the selection that the undo restored. It takes the place of the undone command,
    // whose rebuilt objects are in no scene and so go with it.
    history.Execute(std::make_unique<LoadShapeCmd>(square, kClassRegion, keepCentre));
    Collect();
    EXPECT_EQ(rebuiltRef.Get(), nullptr);
    history.Clear();
    Collect();
    std::vector<Object*> all = scene->GetObjectList().UpdateOrder();
    // The second round counts on an empty scene, and the fixture's destructor on no live objects.
    // The list is held in a separate vector because deleting changes the scene's own.
    for (Object* object : all) scene->DeleteObject(*object, false);
    scene->FlushPendingObjects();
    Collect();
  }
}

TEST_F(ShapeCmdsTest, LoadShapeHasNothingToDoWithoutOutlineObjects) {
  Shape square;
  square.SetFromPoints(kIdentityMatrix, {Point3(0, 0, 0), Point3(50, 0, 0), Point3(50, 0, 50)},
                       {}, true);
  auto* plain = static_cast<Plain*>(table.CreateControl(kClassBoxObj));
  scene->AddObject(*plain, true);
  const int alive = gAlive;
  {
    // The inner block ends the command's life before the live objects are counted, so anything it
    // had built and kept would show up there.
    LoadShapeCmd nothingSelected(square, kClassFence, true);
    EXPECT_TRUE(nothingSelected.NothingToDo());
  }
  plain->Select(true);
  {
    LoadShapeCmd onlyPlain(square, kClassFence, true);
    EXPECT_TRUE(onlyPlain.NothingToDo());
    EXPECT_TRUE(onlyPlain.NewObjects().empty());
  }
  Collect();
  EXPECT_EQ(gAlive, alive);
  EXPECT_TRUE(InScene(plain));
}

}  // namespace
