// The sub-object commands: inserting and deleting outline points (with the
// objects that go with them), toggling one edge value and setting it on
// every edge; Do, Undo and redo of each, and the sub-selection.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/subobjectcmds.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "support/scenecmdfixture.h"

namespace {

// Counts the walls and doors alive: each constructor raises it and each destructor lowers it, so a
// leaked or doubly freed object shows up as a wrong count.
int gAlive = 0;

// An object whose state is an open outline; objects attach to it at a
// point id.
class Wall : public Object {
 public:
  static constexpr int kClassId = kClassFence;
  Wall(int id, uint32_t serial) : Object(id, serial) { ++gAlive; }
  ~Wall() override { --gAlive; }
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return BoundingBox(Point3(), Point3(1, 1, 1)); }
  Matrix4 GetMatrix() const override { return shape.xform; }
  void SetMatrix(const Matrix4& matrix) override { shape.xform = matrix; }
  Shape* GetShape() const override { return &shape; }
  // An index of -1 collects each object attached to the wall, any other index just those stored
  // under that point id. A door stored under -1 therefore goes with the whole wall but with no
  // single point. References whose object is gone resolve to null and are skipped.
  void TransferAttached(std::vector<Object*>& targets, int index) override {
    for (const auto& [id, ref] : attached) {
      Object* object = ref.GetObject();
      if (object && (index == -1 || index == id)) targets.push_back(object);
    }
  }
  void BeginUpdate(int flags) override {
    Object::BeginUpdate(flags);
    lastUpdateFlags = flags;
  }
  // The outline follows the points, as a real outline object rebuilds it.
  int EndUpdate() override {
    // Counted so that a test can tell one rebuild for a whole command from one rebuild per edge.
    ++rebuilds;
    shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
    return Object::EndUpdate();
  }

  std::vector<float> Xs() const {
    std::vector<float> xs;
    if (shape.curves.empty()) return xs;
    for (const CurvePoint& p : shape.curves[0]->points) xs.push_back(p.position.x);
    return xs;
  }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    shape.ListSubObjects(ids);
    return ids;
  }
  float Edge(int point, int index) const { return shape.curves[0]->points[point].params[index]; }

  // Mutable because GetShape and GetMatrix are const, yet GetShape hands out a pointer through
  // which the outline is edited.
  mutable Shape shape;
  // A multimap, since several objects may hang at the same point id.
  std::multimap<int32_t, ControlRef> attached;
  int rebuilds = 0;
  int lastUpdateFlags = 0;
};

// A door: attached to a wall, with a matrix of its own.
class Door : public Object {
 public:
  static constexpr int kClassId = kClassDoor;
  Door(int id, uint32_t serial) : Object(id, serial) { ++gAlive; }
  ~Door() override { --gAlive; }
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return BoundingBox(Point3(), Point3(1, 1, 1)); }
  Matrix4 GetMatrix() const override { return matrix; }
  void SetMatrix(const Matrix4& m) override { matrix = m; }
  Matrix4 matrix;
};

class SubObjectCmdsTest : public SceneCommandTest {
 public:
  SubObjectCmdsTest() {
    // Called in the body because the creators are members of this class: they are constructed by
    // now, so their addresses can be handed over. The count is reset afterwards, so it starts at 0
    // for the objects a test makes.
    StartScene({&wallCreator, &doorCreator, &moveToolCreator});
    gAlive = 0;
  }
  // Runs before the creators and the base class are destroyed, so a test's walls and doors must
  // already be freed when this body is reached.
  ~SubObjectCmdsTest() override { EXPECT_EQ(gAlive, 0); }

  // A selected open wall through the points along x, in the scene.
  Wall* AddWall(const std::vector<float>& xs) {
    auto* wall = static_cast<Wall*>(table.CreateControl(Wall::kClassId));
    std::vector<Point3> points;
    for (float x : xs) points.emplace_back(x, 0.0f, 0.0f);
    wall->shape.SetFromPoints(kIdentityMatrix, points, {}, false);
    wall->shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
    scene->AddObject(*wall, true);
    // Sub-object selection in the tests works on a selected wall, so the wall is selected here
    // once it is in the scene.
    wall->Select(true);
    return wall;
  }
  Door* AddDoor(Wall* wall, int32_t pointId) {
    auto* door = static_cast<Door*>(table.CreateControl(Door::kClassId));
    // The x of 7 is the placement the undo checks look for after a test has moved the door
    // elsewhere.
    door->matrix = Matrix4::Translation(7, 0, 0);
    wall->attached.emplace(pointId, ControlRef(door));
    scene->AddObject(*door, true);
    return door;
  }
  std::vector<SubObjectRef> SubSelection() {
    std::vector<SubObjectRef> out;
    scene->Selection().CollectSubSelection(out);
    // Sorted so that comparing two sub-selections does not depend on the order in which they were
    // collected.
    std::sort(out.begin(), out.end());
    return out;
  }

  ClassCreator<Wall> wallCreator;
  ClassCreator<Door> doorCreator;
  TestToolCreator moveToolCreator{kClassMoveTool};
};

TEST_F(SubObjectCmdsTest, InsertAddsOnePointAndUndoRestoresSelectionAndAttached) {
  Wall* wall = AddWall({0, 10, 20});
  Door* door = AddDoor(wall, -1);
  const std::vector<int32_t> ids = wall->Ids();
  // Gives Undo a sub-selection to bring back: Do clears it, and the command must have stored it
  // when it was built.
  wall->SelectSubObject(ids[2], true);
  const std::vector<SubObjectRef> before = SubSelection();

  auto cmd = std::make_unique<InsertSubObjectCmd>(wall, ids[0], Point3(5, 0, 0));
  EXPECT_EQ(cmd->GetName(), MakeCmdName(kInsertPointNameId));
  EXPECT_EQ(cmd->SelectionBefore(), before);
  ExecuteCmd(std::move(cmd));
  EXPECT_EQ(wall->Xs(), (std::vector<float>{0, 5, 10, 20}));
  EXPECT_FALSE(wall->IsSubObjectSelected(ids[2]));
  EXPECT_EQ(wall->lastUpdateFlags, 5);
  // A count of 0 shows that each BeginUpdate of the command was closed by an EndUpdate.
  EXPECT_EQ(wall->GetUpdateCount(), 0);

  door->matrix = Matrix4::Translation(99, 0, 0);  // moved with the wall's change
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(wall->Xs(), (std::vector<float>{0, 10, 20}));
  EXPECT_EQ(SubSelection(), before);
  EXPECT_EQ(door->matrix, Matrix4::Translation(7, 0, 0));

  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(wall->Xs(), (std::vector<float>{0, 5, 10, 20}));
  // Undoing a second time shows that Redo left the command able to restore the old outline again.
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(wall->Xs(), (std::vector<float>{0, 10, 20}));
}

TEST_F(SubObjectCmdsTest, DeleteRemovesPointsHighestFirstAndWholeObjectsThatKeepTooFew) {
  Wall* whole = AddWall({0, 10, 20});
  Door* wholeDoor = AddDoor(whole, -1);
  Wall* partial = AddWall({0, 10, 20, 30, 40});
  const std::vector<int32_t> wholeIds = whole->Ids();
  const std::vector<int32_t> partialIds = partial->Ids();
  // With all three points chosen the wall could not remain an outline, so it is deleted as an
  // object, together with the door attached to it. The other wall loses two of its five points and
  // stays.
  for (int32_t id : wholeIds) whole->SelectSubObject(id, true);
  partial->SelectSubObject(partialIds[1], true);
  partial->SelectSubObject(partialIds[3], true);
  const std::vector<SubObjectRef> before = SubSelection();

  auto cmd = std::make_unique<DeleteSubObjectsCmd>(before, kDeletePointsNameId);
  DeleteSubObjectsCmd* raw = cmd.get();
  EXPECT_EQ(raw->Points(), (std::vector<SubObjectRef>{{partial, partialIds[1]},
                                                      {partial, partialIds[3]}}));
  EXPECT_EQ(raw->Objects(), (std::vector<Object*>{whole, wholeDoor}));
  ExecuteCmd(std::move(cmd));
  // Every id named the point it named at construction.
  EXPECT_EQ(partial->Xs(), (std::vector<float>{0, 20, 40}));
  EXPECT_FALSE(InScene(whole));
  EXPECT_FALSE(InScene(wholeDoor));
  EXPECT_TRUE(SubSelection().empty());

  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(partial->Xs(), (std::vector<float>{0, 10, 20, 30, 40}));
  EXPECT_TRUE(InScene(whole));
  EXPECT_TRUE(InScene(wholeDoor));
  EXPECT_EQ(whole->Xs(), (std::vector<float>{0, 10, 20}));
  EXPECT_EQ(SubSelection(), before);

  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(partial->Xs(), (std::vector<float>{0, 20, 40}));
  EXPECT_FALSE(InScene(whole));
  // Dropped while applied: the deleted objects are freed with it.
  history.Clear();
  table.ProcessControlDeletions();
  // Of the three objects made, the whole wall and its door are freed and the partial wall lives
  // on.
  EXPECT_EQ(gAlive, 1);
}

TEST_F(SubObjectCmdsTest, DeletingAPointDeletesTheDoorAtItAndUndoPutsItBack) {
  Wall* wall = AddWall({0, 10, 20, 30});
  const std::vector<int32_t> ids = wall->Ids();
  Door* door = AddDoor(wall, ids[1]);
  Door* other = AddDoor(wall, ids[2]);
  wall->SelectSubObject(ids[1], true);

  ExecuteCmd(std::make_unique<DeleteSubObjectsCmd>(SubSelection(), kDeletePointsNameId));
  EXPECT_EQ(wall->Xs(), (std::vector<float>{0, 20, 30}));
  EXPECT_FALSE(InScene(door));
  EXPECT_TRUE(InScene(other));

  // Writing to the deleted door relies on the command in the history keeping it alive. Undo must
  // then put back the matrix from before the deletion, not the one found on the door.
  door->matrix = Matrix4::Translation(1, 2, 3);
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(InScene(door));
  EXPECT_EQ(door->matrix, Matrix4::Translation(7, 0, 0));
  EXPECT_EQ(wall->Xs(), (std::vector<float>{0, 10, 20, 30}));
}

TEST_F(SubObjectCmdsTest, ToggleCyclesOneEdgeValueAndUndoesIt) {
  struct Case {
    int index;
    float stored;
    float toggled;
  };
  // A stored 1 turns to 0 and the other values here turn to 1, including the in-between 0.4. Undo
  // has to give back 0.4 itself, so the old value must be stored rather than toggled back.
  const Case cases[] = {{0, 1.0f, 0.0f}, {0, 0.0f, 1.0f}, {0, 0.4f, 1.0f}, {1, 1.0f, 0.0f}};
  for (const Case& c : cases) {
    Wall* wall = AddWall({0, 10, 20});
    const std::vector<int32_t> ids = wall->Ids();
    wall->shape.curves[0]->points[1].params[c.index] = c.stored;
    auto cmd =
        std::make_unique<ToggleSubObjectDataCmd>(SubObjectRef{wall, ids[1]}, c.index,
                                                 kEditCopingNameId);
    // Built: already toggled.
    EXPECT_EQ(wall->Edge(1, c.index), c.toggled);
    EXPECT_EQ(cmd->GetName(), MakeCmdName(kEditCopingNameId));
    ExecuteCmd(std::move(cmd));
    // The constructor has already toggled the value, so executing the command must leave it there
    // and not flip it a second time.
    EXPECT_EQ(wall->Edge(1, c.index), c.toggled);
    EXPECT_EQ(wall->Edge(0, c.index), 0.0f);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(wall->Edge(1, c.index), c.stored);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(wall->Edge(1, c.index), c.toggled);
  }
}

TEST_F(SubObjectCmdsTest, SetShapeDataSetsEveryEdgeOnDoAndRestoresEachOnUndo) {
  Wall* wall = AddWall({0, 10, 20, 30, 40, 50});
  const std::vector<float> stored = {0, 1, 0.5f, 0, 1, 0.25f};
  // Mixed values, fractions among them, so that Undo passes just when it restores each edge
  // separately instead of writing one common value.
  for (size_t i = 0; i < stored.size(); ++i) wall->shape.curves[0]->points[i].params[1] = stored[i];

  auto cmd = std::make_unique<SetShapeDataCmd>(wall, 1, 1.0f, kEditInfinityEdgesNameId);
  EXPECT_EQ(cmd->OldRecords().size(), 6u);
  EXPECT_EQ(cmd->NewRecords().size(), 6u);
  // Not changed until Do.
  EXPECT_EQ(wall->Edge(2, 1), 0.5f);
  const int rebuildsBefore = wall->rebuilds;
  ExecuteCmd(std::move(cmd));
  // Six edges change within one update, so the outline is rebuilt once.
  EXPECT_EQ(wall->rebuilds, rebuildsBefore + 1);
  for (size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(wall->Edge(static_cast<int>(i), 1), 1.0f);
    EXPECT_EQ(wall->Edge(static_cast<int>(i), 0), 0.0f);  // the other value untouched
  }
  ASSERT_TRUE(history.Undo());
  for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(wall->Edge(static_cast<int>(i), 1), stored[i]);
}

TEST_F(SubObjectCmdsTest, CommandsSkipAnObjectThatIsGone) {
  Wall* wall = AddWall({0, 10, 20});
  const std::vector<int32_t> ids = wall->Ids();
  // All three commands are built while the wall exists. The toggle has changed it by then, whereas
  // the other two wait for Do.
  auto toggle = std::make_unique<ToggleSubObjectDataCmd>(SubObjectRef{wall, ids[0]}, 0,
                                                         kEditRailingNameId);
  auto set = std::make_unique<SetShapeDataCmd>(wall, 0, 1.0f, kEditRailingNameId);
  auto insert = std::make_unique<InsertSubObjectCmd>(wall, ids[0], Point3(5, 0, 0));
  scene->DeleteObject(*wall, true);
  // Frees the wall, so its plain pointer dangles from here on. The calls below must find out that
  // the object is gone without following that pointer.
  table.ProcessControlDeletions();
  toggle->Undo();
  set->Do();
  insert->Do();
  insert->Undo();
  EXPECT_EQ(gAlive, 0);
}

}  // namespace
