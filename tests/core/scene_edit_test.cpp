// The scene's edits of the selection as a whole: which selections group
// and ungroup, the offsets of the align and distribute commands (attached
// and grouped objects included), the shape booleans' operands, and
// mirroring the whole design.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/groupcmds.h"
#include "core/groupobj.h"
#include "core/scene.h"
#include "support/scenecmdfixture.h"

namespace {

// A scene object: a box of the given size at pos (its lower corner), with
// an optional host and outline; mirroring moves pos.
template <int Id>
class Piece : public Object {
 public:
  // Listed() creates an object by this id and then casts it to the same type, so the id has to
  // match both GetClassId() and a creator passed to StartScene().
  static constexpr int kClassId = Id;
  Piece(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return Id; }
  // The box is a cube with pos as its lower corner, so a centre lies at pos + size / 2 on each
  // axis. A piece at x = 39 with size 2 is centred at 40.
  BoundingBox GetBounds() const override { return {pos, pos + Point3(size, size, size)}; }
  Matrix4 GetMatrix() const override { return Matrix4::Translation(pos.x, pos.y, pos.z); }
  // Only the translation is kept; any rotation or scale in the matrix is dropped. That suffices
  // here because the tests check positions alone.
  void SetMatrix(const Matrix4& matrix) override { pos = matrix.GetTranslation(); }
  Object* GetHost() const override { return host.GetObject(); }
  Shape* GetShape() const override { return shape.get(); }
  // Treats pos as a bare point and leaves size alone. The counter lets the mirror test tell an
  // object that was baked itself from one that was passed over.
  void BakeTransform(const Matrix4& matrix) override {
    pos = Point3::Transform(pos, matrix);
    ++bakes;
  }

  Point3 pos;
  float size = 10;
  ControlRef host;
  // Owned by the piece and null until GiveOutline() runs, so a freshly listed piece has no outline
  // to offer to a boolean.
  std::unique_ptr<Shape> shape;
  int bakes = 0;
};

using Box = Piece<kClassBoxObj>;
using Door = Piece<kClassDoor>;

// The shape-boolean maker as the geometry layer registers it, recording
// its calls.
struct BooleanCall {
  // Plain pointers that own nothing; they are compared with a test's own boxes and are good only
  // while that test's objects exist.
  Object* first;
  Object* second;
  int operation;
  int commandId;
};
// Global because the maker is a plain function with no fixture to reach. It outlives a single
// test, so the fixture's constructor empties it each time.
std::vector<BooleanCall> gBooleanCalls;
bool gBooleanValid = true;

// A command without effect. It stands for a successful boolean result and, in the mirror test, for
// an earlier history entry. As Do() changes nothing, the operands stay selected and keep their
// outlines after a boolean.
class NamedCmd : public Cmd {
 public:
  NamedCmd() : Cmd(0) {}
  void Do() override {}
  void Undo() override {}
};

// The call is recorded before validity is checked, so a test can tell "maker asked but result
// invalid" (one more call, no command) from "maker never asked" (no new call).
std::unique_ptr<Cmd> MakeBoolean(Object& first, Object& second, int operation, int commandId) {
  gBooleanCalls.push_back({&first, &second, operation, commandId});
  if (!gBooleanValid) return nullptr;
  return std::make_unique<NamedCmd>();
}

class SceneEditTest : public SceneCommandTest {
 protected:
  SceneEditTest() {
    // Done in the constructor body because the creators are members of this class: by now they are
    // built and their addresses can be handed over.
    StartScene({GetCreatorGroup(), &boxCreator, &doorCreator, &moveToolCreator});
    // The maker is set for the whole program, so the one it replaces is kept and TearDown() puts
    // it back.
    previousMaker_ = SceneEdits::SetBooleanCmdMaker(&MakeBoolean);
    gBooleanCalls.clear();
    gBooleanValid = true;
  }
  void TearDown() override {
    // The commands go first, while the scene set up by the base fixture is still there; the base
    // TearDown() runs last.
    history.Clear();
    SceneEdits::SetBooleanCmdMaker(previousMaker_);
    SceneCommandTest::TearDown();
  }

  // Position and size are set before the object joins the scene, and selection comes after.
  // Objects are selected by default, so a test must pass false for one that should start outside
  // the selection.
  template <class T = Box>
  T* Listed(Point3 pos, float size = 10, bool selected = true) {
    auto* piece = static_cast<T*>(table.CreateControl(T::kClassId));
    piece->pos = pos;
    piece->size = size;
    scene->AddObject(*piece, true);
    if (selected) piece->Select(true);
    return piece;
  }
  // Members are set before the group is added to the scene. Members may themselves be groups,
  // which is how the ungroup test builds its nesting.
  Group* Grouped(const std::vector<Object*>& members) {
    auto* group = static_cast<Group*>(table.CreateControl(kClassGroup));
    group->SetMembers(members);
    scene->AddObject(*group, true);
    return group;
  }
  // The outline is a fixed triangle in the xz plane, unrelated to the box's pos and size. Only the
  // closed flag matters to the tests, as it decides whether CombineShapes() accepts the box.
  static void GiveOutline(Box& box, bool closed) {
    box.shape = std::make_unique<Shape>(0);
    box.shape->SetFromPoints(Matrix4(), {Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 0, 10)},
                             {kPointLine, kPointLine, kPointLine}, closed);
  }

  ClassCreator<Box> boxCreator;
  ClassCreator<Door> doorCreator;
  TestToolCreator moveToolCreator{kClassMoveTool};

 private:
  SceneEdits::BooleanCmdMaker previousMaker_ = nullptr;
};

// ---- Group and Ungroup.

TEST_F(SceneEditTest, GroupTakesTheSelectedTopLevelObjectsWhenAtLeastTwo) {
  Box* a = Listed({0, 0, 0});
  scene->Edits().GroupSelection();
  EXPECT_EQ(history.Count(), 0);

  Box* b = Listed({20, 0, 0});
  Box* c = Listed({40, 0, 0}, 10, false);
  Box* d = Listed({60, 0, 0}, 10, false);
  Group* existing = Grouped({c, d});
  c->Select(true);  // selects its group and d too
  scene->Edits().GroupSelection();
  ASSERT_EQ(history.Count(), 1);
  Object* made = a->GetLinkedObject();
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->IsKindOf(kClassGroup));
  std::vector<Object*> members = static_cast<Group*>(made)->LiveMembers();
  // Both lists are sorted because the order of members within the new group is not part of what is
  // checked.
  std::sort(members.begin(), members.end());
  std::vector<Object*> expected{a, b, existing};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(members, expected);
  // Members of the existing group stay its own.
  EXPECT_EQ(c->GetLinkedObject(), existing);
  EXPECT_EQ(existing->GetLinkedObject(), made);

  // A selection that is one group already has one top-level object.
  scene->Edits().GroupSelection();
  EXPECT_EQ(history.Count(), 1);
}

TEST_F(SceneEditTest, UngroupDissolvesOnlyOutermostGroups) {
  Box* a = Listed({0, 0, 0}, 10, false);
  Box* b = Listed({20, 0, 0}, 10, false);
  Box* c = Listed({40, 0, 0}, 10, false);
  Group* inner = Grouped({a, b});
  Group* outer = Grouped({inner, c});
  // Only the innermost member is picked; the command has to follow the links from a through inner
  // to outer. Just outer is dissolved: inner stays in the scene with a still linked to it, while
  // inner and c end up with no group.
  a->Select(true);
  scene->Edits().UngroupSelection();
  ASSERT_EQ(history.Count(), 1);
  EXPECT_FALSE(scene->GetObjectList().Contains(outer));
  EXPECT_TRUE(scene->GetObjectList().Contains(inner));
  EXPECT_EQ(a->GetLinkedObject(), inner);
  EXPECT_EQ(inner->GetLinkedObject(), nullptr);
  EXPECT_EQ(c->GetLinkedObject(), nullptr);

  scene->DeselectAll();
  scene->Edits().UngroupSelection();
  EXPECT_EQ(history.Count(), 1);
}

// ---- Align and distribute.

TEST_F(SceneEditTest, AlignKindsMoveEachObjectByItsOffset) {
  struct Case {
    int kind;
    // Expected positions (x for kinds 0-2, z for 3-5) of the three boxes.
    std::vector<float> expected;
  };
  // Boxes [0,10], [30,50], [100,140] in x and [0,10], [50,70], [20,60] in z:
  // the overall box is x 0..140 (centre 70), z 0..70 (centre 35).
  const std::vector<Case> cases = {
      {0, {0, 0, 0}},  {1, {65, 60, 50}}, {2, {130, 120, 100}},
      {3, {60, 50, 30}}, {4, {30, 25, 15}}, {5, {0, 0, 0}},
  };
  Box* a = Listed({0, 0, 0}, 10);
  Box* b = Listed({30, 0, 50}, 20);
  Box* c = Listed({100, 0, 20}, 40);
  const std::vector<Box*> boxes{a, b, c};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.kind);
    // Emptied for each kind so that the count of 1 below speaks for this case alone.
    history.Clear();
    scene->Edits().AlignSelection(test.kind, 1074 + test.kind);
    ASSERT_EQ(history.Count(), 1);
    for (size_t i = 0; i < boxes.size(); ++i) {
      const float got = test.kind < 3 ? boxes[i]->pos.x : boxes[i]->pos.z;
      EXPECT_FLOAT_EQ(got, test.expected[i]) << i;
    }
    // Each case's numbers assume the starting layout, so the undo is needed as well as tested.
    // After kind 0 without it, all boxes would begin at x = 0, the overall box would be 0..40 and
    // kind 1 would centre on 20 instead of 70.
    history.Undo();
    EXPECT_EQ(a->pos.x, 0);
    EXPECT_EQ(b->pos.z, 50);
    EXPECT_EQ(c->pos.x, 100);
    EXPECT_EQ(c->pos.z, 20);
  }

  // One object, or sub-object mode: nothing.
  history.Clear();
  scene->Flags().SetSubObjectMode(true);
  scene->Edits().AlignSelection(0, 1074);
  // Switched off before the next call so that the second refusal can only come from having a
  // single object selected.
  scene->Flags().SetSubObjectMode(false);
  b->Select(false);
  c->Select(false);
  scene->Edits().AlignSelection(0, 1074);
  EXPECT_EQ(history.Count(), 0);
}

TEST_F(SceneEditTest, DistributeSpreadsTheCentresEvenly) {
  for (int kind : {6, 7}) {
    SCOPED_TRACE(kind);
    scene->DeselectAll();
    // Centres at 40, 0 and 10, selected in that order.
    auto at = [kind](float v) { return kind == 6 ? Point3(v, 0, 0) : Point3(0, 0, v); };
    Box* far = Listed(at(39), 2);
    Box* low = Listed(at(-1), 2);
    Box* mid = Listed(at(9), 2);
    scene->Edits().AlignSelection(kind, 1074 + kind);
    auto coordinate = [kind](const Box* box) { return kind == 6 ? box->pos.x : box->pos.z; };
    // Sorted by centre the boxes are 0, 10 and 40. The outer two stay and the middle one goes
    // halfway, to 20, which puts its lower corner at 19. Using selection order instead would treat
    // the box at 0 as the middle one.
    EXPECT_FLOAT_EQ(coordinate(mid), 19);
    EXPECT_FLOAT_EQ(coordinate(low), -1);
    EXPECT_FLOAT_EQ(coordinate(far), 39);
    // Removed so the second kind starts without the boxes of the first.
    for (Box* box : {far, low, mid}) scene->DeleteObject(*box, true);
  }
}

TEST_F(SceneEditTest, AnAttachedObjectWithItsHostDoesNotWidenTheBoxes) {
  Box* box = Listed({0, 0, 0});
  Box* house = Listed({100, 0, 0});
  Door* door = Listed<Door>({300, 0, 0});
  door->host.Set(house);
  // If the door counted, the right side would be 310 and box would land at 300. The house ends at
  // 110, so the 10 wide box goes to 100 and the house does not move.
  scene->Edits().AlignSelection(2, 1076);  // right sides
  ASSERT_EQ(history.Count(), 1);
  // The house alone sets the right side; the door stays in the command.
  EXPECT_EQ(box->pos.x, 100);
  EXPECT_EQ(house->pos.x, 100);
  const auto* cmd = static_cast<const TransformObjCmd*>(history.At(0));
  EXPECT_EQ(cmd->Records().size(), 3u);
}

TEST_F(SceneEditTest, AGroupedObjectMovesByWhatItsWholeGroupNeeds) {
  Box* a = Listed({0, 0, 0});
  Box* b = Listed({50, 0, 0}, 10, false);
  Box* c = Listed({80, 0, 0}, 10, false);
  Grouped({b, c});
  b->Select(true);
  // The group spans x 50..90, so its left side needs -50 and both members get that offset,
  // although only b was picked directly. c goes from 80 to 30, keeping its distance of 30 from b.
  scene->Edits().AlignSelection(0, 1074);  // left sides
  EXPECT_EQ(a->pos.x, 0);
  EXPECT_EQ(b->pos.x, 0);
  EXPECT_EQ(c->pos.x, 30);
  history.Undo();
  EXPECT_EQ(b->pos.x, 50);
  EXPECT_EQ(c->pos.x, 80);
}

TEST_F(SceneEditTest, LoopingGroupLinksAreLoggedAndTheObjectStandsForItself) {
  Listed({0, 0, 0});
  Box* b = Listed({50, 0, 0}, 10, false);
  auto* first = static_cast<Group*>(table.CreateControl(kClassGroup));
  auto* second = static_cast<Group*>(table.CreateControl(kClassGroup));
  b->SetLink(first);
  first->SetLink(second);
  // Closes the loop: b links to first, first to second and second back to first, so a walk to the
  // outermost group would not end by itself. The links are set by hand and neither group is added
  // to the scene.
  second->SetLink(first);
  b->Select(true);
  scene->Edits().AlignSelection(0, 1074);
  EXPECT_TRUE(app.logLines.contains(QStringLiteral("Error: Recursive group nesting detected.")));
  EXPECT_EQ(b->pos.x, 0);
}

// ---- Shape booleans.

TEST_F(SceneEditTest, BooleansNeedExactlyTwoClosedOutlines) {
  Box* a = Listed({0, 0, 0});
  GiveOutline(*a, true);
  scene->Edits().CombineShapes(1, 1240);
  Box* b = Listed({5, 0, 0});
  GiveOutline(*b, false);
  scene->Edits().CombineShapes(1, 1240);
  EXPECT_TRUE(gBooleanCalls.empty());

  GiveOutline(*b, true);
  scene->Flags().SetSubObjectMode(true);
  scene->Edits().CombineShapes(1, 1240);
  scene->Flags().SetSubObjectMode(false);
  EXPECT_TRUE(gBooleanCalls.empty());

  // Read before the call so that the recorded operands can be compared with the order the scene
  // itself reports.
  std::vector<Object*> selected;
  scene->CollectSelected(selected, false);
  scene->Edits().CombineShapes(1, 1240);
  ASSERT_EQ(gBooleanCalls.size(), 1u);
  // Order numbers are all equal: the selection's order stands.
  EXPECT_EQ(gBooleanCalls[0].first, selected[0]);
  EXPECT_EQ(gBooleanCalls[0].second, selected[1]);
  EXPECT_EQ(gBooleanCalls[0].operation, 1);
  EXPECT_EQ(gBooleanCalls[0].commandId, 1240);
  EXPECT_EQ(history.Count(), 1);

  // An invalid result is dropped without a command.
  gBooleanValid = false;
  scene->Edits().CombineShapes(2, 1241);
  EXPECT_EQ(gBooleanCalls.size(), 2u);
  EXPECT_EQ(history.Count(), 1);

  // A third closed outline makes the selection too large, so the maker is not even asked and the
  // call count stays at 2.
  Box* c = Listed({9, 0, 0});
  GiveOutline(*c, true);
  scene->Edits().CombineShapes(0, 1239);
  EXPECT_EQ(gBooleanCalls.size(), 2u);
}

TEST_F(SceneEditTest, TheLaterPickedShapeIsTheSecondOperand) {
  Box* a = Listed({0, 0, 0}, 10, false);
  Box* b = Listed({5, 0, 0}, 10, false);
  GiveOutline(*a, true);
  GiveOutline(*b, true);
  // Picked b first, then a: a is subtracted from b whatever the list says.
  b->SelectInOrder(true);
  a->SelectInOrder(true);
  scene->Edits().CombineShapes(1, 1240);
  ASSERT_EQ(gBooleanCalls.size(), 1u);
  EXPECT_EQ(gBooleanCalls[0].first, b);
  EXPECT_EQ(gBooleanCalls[0].second, a);
  // Deselecting puts the number back to 0.
  b->SelectInOrder(false);
  EXPECT_EQ(b->GetSelectionOrder(), 0u);
  EXPECT_GT(a->GetSelectionOrder(), 0u);
}

// ---- Mirror Design.

TEST_F(SceneEditTest, MirrorDesignFlipsEveryHostAndEmptiesTheHistory) {
  Box* house = Listed({100, 0, 40});
  Door* door = Listed<Door>({105, 0, 40});
  door->host.Set(house);
  // Gives the history an entry to lose; otherwise the count of 0 below would prove nothing.
  history.Execute(std::make_unique<NamedCmd>());
  scene->Flags().SetSubObjectMode(true);
  scene->ClearModified();

  scene->Edits().MirrorDesign(1200);
  // The mirrored x is 1200 - 100 = 1100, while z is unchanged. The attached door is not baked
  // itself, since it has a host.
  EXPECT_FLOAT_EQ(house->pos.x, 1100);
  EXPECT_FLOAT_EQ(house->pos.z, 40);
  EXPECT_EQ(house->bakes, 1);
  EXPECT_EQ(door->bakes, 0);
  EXPECT_EQ(house->GetUpdateCount(), 0);
  EXPECT_EQ(history.Count(), 0);
  EXPECT_FALSE(history.CanUndo());
  EXPECT_TRUE(scene->IsModified());
  EXPECT_FALSE(scene->IsSubObjectMode());
  EXPECT_FALSE(house->IsSelected());
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
}

}  // namespace
