// The shape-boolean command: results in the scene through Do, Undo and
// redo, results made of the first operand, re-hosted attached objects, the
// failure report, the operand order from the scene's commands, and who
// frees what when the history drops the command.

#include "core/booleancmd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/designfile.h"
#include "core/persist.h"
#include "core/scene.h"
#include "geometry/matrix4.h"
#include "geometry/polygonboolean.h"
#include "geometry/shape.h"
#include "support/scenecmdfixture.h"

namespace {

int gAlive = 0;

// An object whose state is an outline (the first curve is its main
// outline) and the openings attached to it.
template <int Id>
class Outline : public TestShapeHost {
 public:
  static constexpr int kClassId = Id;
  Outline(int id, uint32_t serial) : TestShapeHost(id, serial) {
    ++gAlive;
    shape.multiCurve = true;
  }
  ~Outline() override { --gAlive; }
  int GetClassId() const override { return Id; }
  BoundingBox GetBounds() const override {
    BoundingBox box;
    for (const auto& curve : shape.curves) {
      for (const CurvePoint& p : curve->points) box.Extend(TransformCoord(p.position, shape.xform));
    }
    return box;
  }
  int EndUpdate() override {
    ++rebuilds;
    return Object::EndUpdate();
  }
  void Save(PersistStream& stream) override {
    Object::Save(stream);
    stream.WriteInt("Colour", colour);
    shape.Save(stream);
  }
  void Load(PersistStream& stream) override {
    Object::Load(stream);
    stream.ReadInt("Colour", colour, 0);
    shape.Load(stream);
  }

  double Area() const {
    double area = 0.0;
    for (size_t i = 0; i < shape.curves.size(); ++i) {
      std::vector<Point2> ring;
      PolygonBoolean::FlattenRing(*shape.curves[i], ring);
      const double a = std::fabs(RingArea(ring));
      area += i == 0 ? a : -a;
    }
    return area;
  }

  int colour = 0;
  int rebuilds = 0;
};

using Deck = Outline<kClassFence>;
using Patio = Outline<kClassRegion>;

// An opening at a point; it takes the first host whose plan bounds hold
// the point.
class Opening : public TestOpening {
 public:
  Opening(int id, uint32_t serial) : TestOpening(id, serial) { ++gAlive; }
  ~Opening() override { --gAlive; }
  void AttachTo(const Point3& point, int, float, const std::vector<Object*>* hosts) override {
    host = ControlRef();
    AttachToFirstHolding<Deck>(point, hosts, 0.0f);
  }
};

class RecordingHooks : public DesignFileHooks {
 public:
  RecordingHooks() { previous_ = SetDesignFileHooks(this); }
  ~RecordingHooks() override { SetDesignFileHooks(previous_); }
  void ErrorMessage(int stringId, const QString&) override { errors.push_back(stringId); }
  void BeginWait() override { ++waits; }
  void EndWait() override { --waits; }
  std::vector<int> errors;
  int waits = 0;

 private:
  DesignFileHooks* previous_ = nullptr;
};

class BooleanCmdTest : public SceneCommandTest {
 public:
  BooleanCmdTest() {
    StartScene({&deckCreator, &patioCreator, &openingCreator, &moveToolCreator});
    previousMaker_ = SceneEdits::SetBooleanCmdMaker(&MakeBooleanCmd);
    gAlive = 0;
  }
  ~BooleanCmdTest() override { EXPECT_EQ(gAlive, 0); }
  void TearDown() override {
    history.Clear();
    SceneEdits::SetBooleanCmdMaker(previousMaker_);
    SceneCommandTest::TearDown();
  }

  // A closed rectangle in the scene; the outline is stored relative to the
  // corner and placed by the shape's matrix, as real objects do.
  template <class T = Deck>
  T* AddRect(float x0, float z0, float x1, float z1) {
    auto* object = static_cast<T*>(table.CreateControl(T::kClassId));
    const std::vector<Point3> points = {{0, 0, 0}, {x1 - x0, 0, 0}, {x1 - x0, 0, z1 - z0},
                                        {0, 0, z1 - z0}};
    object->shape.SetFromPoints(kIdentityMatrix, points, {0, 0, 0, 0}, true);
    object->shape.xform = Matrix4::Translation(x0, 0, z0);
    scene->AddObject(*object, true);
    return object;
  }
  Opening* AddOpening(Deck* host, const Point3& at) { return AddOpeningTo<Opening>(host, at); }

  RecordingHooks hooks;
  ClassCreator<Deck> deckCreator;
  ClassCreator<Patio> patioCreator;
  ClassCreator<Opening> openingCreator;
  TestToolCreator moveToolCreator{kClassMoveTool};

 private:
  SceneEdits::BooleanCmdMaker previousMaker_ = nullptr;
};

// A subtract that cuts the first outline in two: two copies of the first
// operand, whatever class the second has; undo and redo swap both sides.
TEST_F(BooleanCmdTest, SubtractCutsInTwoAndUndoRestoresBothOperands) {
  Deck* first = AddRect(0, 0, 100, 40);
  first->colour = 7;
  Patio* second = AddRect<Patio>(40, -10, 60, 50);
  auto owned = std::make_unique<BooleanCmd>(*first, *second, kBooleanSubtract,
                                            kBooleanSubtractNameId);
  BooleanCmd* cmd = owned.get();
  ASSERT_TRUE(cmd->IsValid());
  EXPECT_EQ(cmd->GetName(), MakeCmdName(kBooleanSubtractNameId));
  EXPECT_TRUE(cmd->ChangesDocument());
  EXPECT_EQ(hooks.waits, 0);
  ASSERT_EQ(cmd->Results().size(), 2u);
  double area = 0.0;
  for (Object* result : cmd->Results()) {
    ASSERT_EQ(result->GetClassId(), Deck::kClassId);
    auto* deck = static_cast<Deck*>(result);
    EXPECT_EQ(deck->colour, 7);
    EXPECT_GE(deck->rebuilds, 1);
    EXPECT_TRUE(deck->shape.xform == kIdentityMatrix);
    area += deck->Area();
  }
  EXPECT_NEAR(area, 3200.0, 1e-2);
  // The operands are not changed.
  EXPECT_NEAR(first->Area(), 4000.0, 1e-3);
  EXPECT_NEAR(second->Area(), 1200.0, 1e-3);

  history.Execute(std::move(owned));
  const std::vector<Object*> results = cmd->Results();
  auto expectDone = [&](bool done) {
    EXPECT_EQ(cmd->IsDone(), done);
    EXPECT_EQ(InScene(first), !done);
    EXPECT_EQ(InScene(second), !done);
    for (Object* result : results) EXPECT_EQ(InScene(result), done);
    const std::vector<Object*> expected =
        done ? results : std::vector<Object*>{first, second};
    std::vector<Object*> selected = Selected();
    std::sort(selected.begin(), selected.end());
    std::vector<Object*> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(selected, sortedExpected);
  };
  expectDone(true);
  ASSERT_TRUE(history.Undo());
  expectDone(false);
  ASSERT_TRUE(history.Redo());
  expectDone(true);
  ASSERT_TRUE(history.Undo());
  expectDone(false);
}

// Disjoint outlines intersect to nothing: the command is valid and takes
// both away; undo brings them back.
TEST_F(BooleanCmdTest, IntersectOfDisjointOutlinesRemovesBoth) {
  Deck* first = AddRect(0, 0, 10, 10);
  Deck* second = AddRect(50, 0, 60, 10);
  auto owned = std::make_unique<BooleanCmd>(*first, *second, kBooleanIntersect,
                                            kBooleanIntersectNameId);
  ASSERT_TRUE(owned->IsValid());
  EXPECT_TRUE(owned->Results().empty());
  history.Execute(std::move(owned));
  EXPECT_FALSE(InScene(first));
  EXPECT_FALSE(InScene(second));
  EXPECT_EQ(scene->GetObjectList().Count(), 0);
  history.Undo();
  EXPECT_TRUE(InScene(first));
  EXPECT_TRUE(InScene(second));
}

// The history frees the side that is out of the scene: the operands of a
// dropped done command, the results of a dropped undone one; nothing is
// freed twice (the fixture checks that every object is gone once).
TEST_F(BooleanCmdTest, DroppedCommandFreesWhatItHolds) {
  for (const bool undone : {false, true}) {
    SCOPED_TRACE(undone ? "dropped after undo" : "dropped while done");
    Deck* first = AddRect(0, 0, 10, 10);
    Deck* second = AddRect(5, 5, 15, 15);
    auto owned =
        std::make_unique<BooleanCmd>(*first, *second, kBooleanAdd, kBooleanAddNameId);
    ASSERT_EQ(owned->Results().size(), 1u);
    const ControlRef result(owned->Results()[0]);
    const ControlRef firstRef(first);
    const ControlRef secondRef(second);
    history.Execute(std::move(owned));
    if (undone) history.Undo();
    history.Clear();
    Collect();
    EXPECT_EQ(result.Get() != nullptr, !undone);
    EXPECT_EQ(firstRef.Get() != nullptr, undone);
    EXPECT_EQ(secondRef.Get() != nullptr, undone);
    EXPECT_EQ(gAlive, 2 - (undone ? 0 : 1));
    std::vector<Object*> all = scene->GetObjectList().UpdateOrder();
    for (Object* object : all) scene->DeleteObject(*object, false);
    scene->FlushPendingObjects();
    Collect();
    EXPECT_EQ(gAlive, 0);
  }
}

// Attached objects move to a result that holds them; one left without a
// host leaves the scene with its operand, comes back on undo, and is freed
// when a done command is dropped.
TEST_F(BooleanCmdTest, AttachedObjectsFollowTheResults) {
  Deck* first = AddRect(0, 0, 100, 40);
  Deck* second = AddRect(40, -10, 60, 50);
  Opening* kept = AddOpening(first, Point3(10, 0, 20));
  Opening* lost = AddOpening(first, Point3(50, 0, 20));
  const ControlRef lostRef(lost);
  auto owned = std::make_unique<BooleanCmd>(*first, *second, kBooleanSubtract,
                                            kBooleanSubtractNameId);
  BooleanCmd* cmd = owned.get();
  history.Execute(std::move(owned));
  const std::vector<Object*> results = cmd->Results();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(InScene(kept));
  EXPECT_NE(kept->GetHost(), nullptr);
  EXPECT_NE(kept->GetHost(), first);
  EXPECT_FALSE(InScene(lost));
  EXPECT_EQ(lost->GetHost(), nullptr);

  history.Undo();
  EXPECT_TRUE(InScene(lost));
  EXPECT_EQ(lost->GetHost(), first);
  EXPECT_EQ(kept->GetHost(), first);

  history.Redo();
  EXPECT_FALSE(InScene(lost));
  history.Clear();
  Collect();
  EXPECT_EQ(lostRef.Get(), nullptr);
  EXPECT_TRUE(InScene(kept));
}

// A boolean that cannot be made is logged and reported, and the scene's
// command makes nothing of it.
TEST_F(BooleanCmdTest, FailureIsReportedAndNothingChanges) {
  Deck* first = AddRect(0, 0, 10, 10);
  Deck* second = AddRect(5, 5, 15, 15);
  second->shape.curves[0]->points.resize(1);
  const int alive = gAlive;
  EXPECT_EQ(MakeBooleanCmd(*first, *second, kBooleanAdd, kBooleanAddNameId), nullptr);
  EXPECT_EQ(hooks.errors, std::vector<int>{kBooleanFailedMessageId});
  EXPECT_TRUE(app.logLines.contains(QStringLiteral("Boolean failed")));
  EXPECT_EQ(hooks.waits, 0);
  Collect();
  EXPECT_EQ(gAlive, alive);
  EXPECT_TRUE(InScene(first));
  EXPECT_TRUE(InScene(second));
  EXPECT_FALSE(history.CanUndo());
}

// Through the scene: the object selected first is the first operand,
// whatever the order of the objects in the scene.
TEST_F(BooleanCmdTest, SceneSubtractsInTheOrderOfSelection) {
  for (const bool patioFirst : {true, false}) {
    SCOPED_TRACE(patioFirst ? "patio selected first" : "deck selected first");
    Deck* deck = AddRect(0, 0, 10, 10);
    Patio* patio = AddRect<Patio>(5, -5, 20, 15);
    scene->DeselectAll();
    (patioFirst ? static_cast<Object*>(patio) : deck)->SelectInOrder(true);
    (patioFirst ? static_cast<Object*>(deck) : patio)->SelectInOrder(true);
    scene->Edits().CombineShapes(kBooleanSubtract, kBooleanSubtractNameId);
    ASSERT_TRUE(history.CanUndo());
    EXPECT_FALSE(InScene(deck));
    EXPECT_FALSE(InScene(patio));
    const std::vector<Object*> selected = Selected();
    ASSERT_EQ(selected.size(), 1u);
    if (patioFirst) {
      // 15 x 20 less 5 x 10, a patio.
      ASSERT_EQ(selected[0]->GetClassId(), Patio::kClassId);
      EXPECT_NEAR(static_cast<Patio*>(selected[0])->Area(), 250.0, 1e-3);
    } else {
      // 10 x 10 less 5 x 10, a deck.
      ASSERT_EQ(selected[0]->GetClassId(), Deck::kClassId);
      EXPECT_NEAR(static_cast<Deck*>(selected[0])->Area(), 50.0, 1e-3);
    }
    history.Clear();
    std::vector<Object*> all = scene->GetObjectList().UpdateOrder();
    for (Object* object : all) scene->DeleteObject(*object, false);
    scene->FlushPendingObjects();
    Collect();
  }
}

}  // namespace
