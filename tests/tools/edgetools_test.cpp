// The edge toggle tools: which objects they work on, how the edge under the
// cursor is found (outline segments, the surface, the excluded pool parts),
// the toggle and the Ctrl variants, each click as one undoable command, and
// the way out of the tools.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/subobjectcmds.h"
#include "geometry/shape.h"
#include "tools/edgetools.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace {

using transformtest::TransformToolTest;

// An outline object of any class: a closed square on the ground whose
// surface is a flat top at `top`, reaching `apron` inches beyond the
// outline (a coping or a wall). Its pool variant cycles the infinity edge
// kinds 1..4 unless its kind is 2.
class EdgeObj : public Object {
 public:
  EdgeObj(int id, uint32_t serial, int classId) : Object(id, serial), classId_(classId) {
    SetFlags(kObjectUser, true);
    shape.segmentData = true;
  }
  int GetClassId() const override { return classId_; }
  BoundingBox GetBounds() const override {
    BoundingBox box = shape.outline.bounds;
    box.max.y = top;
    return box;
  }
  Matrix4 GetMatrix() const override { return shape.xform; }
  void SetMatrix(const Matrix4& matrix) override { shape.xform = matrix; }
  Shape* GetShape() const override { return &shape; }
  int EndUpdate() override {
    shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
    return Object::EndUpdate();
  }
  void HitTest(PickContext& context) override {
    if (!context.Accepts(this)) return;
    const Point3 d = context.end - context.origin;
    if (d.y == 0.0f) return;
    const float t = (top - context.origin.y) / d.y;
    if (t < 0.0f || t > 1.0f) return;
    const Point3 p = context.origin + d * t;
    const BoundingBox box = shape.outline.bounds;
    if (p.x < box.min.x - apron || p.x > box.max.x + apron || p.z < box.min.z - apron ||
        p.z > box.max.z + apron) {
      return;
    }
    context.ReportHit(this, p, Point3(0, 1, 0), p.Distance(context.origin), -1, part);
  }
  int CycleEdgeValue(int valueIndex, int32_t id) override {
    if (classId_ != kClassPool || poolKind == 2) return Object::CycleEdgeValue(valueIndex, id);
    return static_cast<int>(shape.CyclePointParam(valueIndex, id, 1.0f, 4.0f));
  }

  mutable Shape shape;
  float top = 6.0f;
  float apron = 0.0f;
  int part = 0;
  int poolKind = 0;

 private:
  int classId_;
};

// Corners of the square, in the winding the outline keeps (facing up): edge
// i runs from corner i to corner i + 1.
const Point3 kCorners[4] = {{500, 0, 500}, {500, 0, 700}, {700, 0, 700}, {700, 0, 500}};

Point3 EdgeMiddle(int edge) {
  const Point3& a = kCorners[edge];
  const Point3& b = kCorners[(edge + 1) % 4];
  return (a + b) * 0.5f;
}

class EdgeToolsTest : public TransformToolTest {
 public:
  EdgeToolsTest() {
    for (int classId : {kClassDeck, kClassPatio, kClassPool, kClassRegion, kClassOverlay,
                        kClassRoad, kClassBuilding, kClassPond, kClassPoolWall}) {
      creators.push_back(std::make_unique<ClassIdCreator<EdgeObj>>(classId));
      registry.Register(creators.back().get());
    }
    std::vector<ControlCreator*> tools;
    AppendEdgeToolCreators(tools);
    for (ControlCreator* creator : tools) registry.Register(creator);
    InstallToolHooks();
  }
  ~EdgeToolsTest() override {
    scene->Tools().DestroyTool();
    UninstallToolHooks();
  }

  EdgeObj* AddObj(int classId, bool select = true) {
    auto* object = static_cast<EdgeObj*>(table.CreateControl(classId));
    std::vector<Point3> points(std::begin(kCorners), std::end(kCorners));
    object->shape.SetFromPoints(kIdentityMatrix, points, {}, true);
    object->shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(object->shape.curves[0]->points[static_cast<size_t>(i)].position.x, kCorners[i].x);
      EXPECT_EQ(object->shape.curves[0]->points[static_cast<size_t>(i)].position.z, kCorners[i].z);
    }
    scene->AddObject(object, true);
    if (select) object->Select(true);
    return object;
  }
  static int32_t Id(const EdgeObj* object, int edge) {
    std::vector<int32_t> ids;
    object->ListSubObjects(ids);
    return ids.at(static_cast<size_t>(edge));
  }
  static std::vector<float> Values(const EdgeObj* object, int item) {
    std::vector<float> out;
    for (const CurvePoint& p : object->shape.curves[0]->points) out.push_back(p.params[item]);
    return out;
  }
  static void SetValues(EdgeObj* object, int item, const std::vector<float>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
      object->shape.curves[0]->points[i].params[item] = values[i];
    }
  }
  EdgeToggleTool* Start(int classId) { return Use<EdgeToggleTool>(classId); }
  // A move to the point, then a click there (with Ctrl held when asked).
  void ClickAt(const Point3& world, bool ctrl = false) {
    const QPoint p = Screen(world);
    scene->OnMouseMove(p);
    if (ctrl) SetKeyDown(kKeyControl, true);
    scene->OnLButtonDown(p);
    scene->OnLButtonUp(p);
    if (ctrl) SetKeyDown(kKeyControl, false);
  }
  // The edge a hover at the point finds, as the edge's index; -1 for none.
  int EdgeAt(EdgeToggleTool* tool, const EdgeObj* object, const Point3& world) {
    scene->OnMouseMove(Screen(world));
    const SubObjectRef edge = tool->GetEdge();
    if (edge.first == nullptr) return -1;
    if (edge.first != object) return -2;
    for (int i = 0; i < 4; ++i) {
      if (Id(object, i) == edge.second) return i;
    }
    return -3;
  }

  std::vector<std::unique_ptr<ClassIdCreator<EdgeObj>>> creators;
};

TEST_F(EdgeToolsTest, ClickingADeckEdgeTwiceTurnsItsRailingOffAndOnAsTwoSteps) {
  EdgeObj* deck = AddObj(kClassDeck);
  SetValues(deck, 0, {1, 1, 1, 1});
  Start(kClassDeckRailingTool);

  ClickAt(EdgeMiddle(1));
  EXPECT_EQ(Values(deck, 0), (std::vector<float>{1, 0, 1, 1}));
  ClickAt(EdgeMiddle(1));
  EXPECT_EQ(Values(deck, 0), (std::vector<float>{1, 1, 1, 1}));
  ASSERT_EQ(history.Count(), 2);
  EXPECT_EQ(history.GetUndoName(), MakeCmdName(kEditRailingNameId));

  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(Values(deck, 0), (std::vector<float>{1, 0, 1, 1}));
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(Values(deck, 0), (std::vector<float>{1, 1, 1, 1}));
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(Values(deck, 0), (std::vector<float>{1, 0, 1, 1}));
}

TEST_F(EdgeToolsTest, CtrlClickSetsEveryEdgeFromTheClickedOne) {
  struct Case {
    int tool;
    int objectClass;
    int item;
    std::vector<float> before;
    int edge;
    std::vector<float> after;
    int nameId;
  };
  const std::vector<Case> cases = {
      // A railing on the clicked edge: every railing goes.
      {kClassDeckRailingTool, kClassDeck, 0, {1, 1, 0, 1}, 0, {0, 0, 0, 0}, kEditRailingNameId},
      // No railing there: every edge gets one.
      {kClassDeckRailingTool, kClassDeck, 0, {1, 1, 0, 1}, 2, {1, 1, 1, 1}, kEditRailingNameId},
      // Infinity edges: every edge to 2, or back to 1 when the clicked one
      // is already above 1.
      {kClassPoolNegEdgeTool, kClassPool, 1, {1, 3, 1, 1}, 0, {2, 2, 2, 2},
       kEditInfinityEdgesNameId},
      {kClassPoolNegEdgeTool, kClassPool, 1, {1, 3, 1, 1}, 1, {1, 1, 1, 1},
       kEditInfinityEdgesNameId},
      {kClassPoolCopingTool, kClassPool, 1, {0, 1, 0, 0}, 1, {0, 0, 0, 0}, kEditCopingNameId},
      {kClassCopingTool, kClassPatio, 0, {0, 1, 0, 0}, 3, {1, 1, 1, 1}, kEditCopingNameId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << ClassNameOf(c.tool).toStdString() << " edge " << c.edge);
    EdgeObj* object = AddObj(c.objectClass);
    SetValues(object, c.item, c.before);
    Start(c.tool);
    ClickAt(EdgeMiddle(c.edge), true);
    EXPECT_EQ(Values(object, c.item), c.after);
    // The other value is not touched.
    EXPECT_EQ(Values(object, 1 - c.item), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(history.GetUndoName(), MakeCmdName(c.nameId));
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Values(object, c.item), c.before);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Values(object, c.item), c.after);
    scene->DeleteObject(object, true);
    scene->SetTool(kClassMoveTool);
  }
}

TEST_F(EdgeToolsTest, PlainClicksStepThroughEachToolsValues) {
  struct Case {
    int tool;
    int objectClass;
    int poolKind;
    int item;
    std::vector<float> steps;  // the clicked edge's value after each click
  };
  const std::vector<Case> cases = {
      {kClassCopingTool, kClassPoolWall, 0, 0, {1, 0, 1}},
      {kClassPoolCopingTool, kClassPool, 2, 1, {1, 0, 1}},
      // A pool of another kind cycles its edge kinds 1, 2, 3, 4, 1.
      {kClassPoolNegEdgeTool, kClassPool, 0, 1, {1, 2, 3, 4, 1}},
      // The roof type ignores Ctrl: a Ctrl click toggles the one wall.
      {kClassRoofTypeTool, kClassBuilding, 0, 0, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ClassNameOf(c.tool).toStdString());
    EdgeObj* object = AddObj(c.objectClass);
    object->poolKind = c.poolKind;
    object->apron = 10.0f;
    Start(c.tool);
    const bool ctrl = c.tool == kClassRoofTypeTool;
    for (float expected : c.steps) {
      ClickAt(EdgeMiddle(2), ctrl);
      EXPECT_EQ(Values(object, c.item), (std::vector<float>{0, 0, expected, 0}));
    }
    ASSERT_EQ(history.Count(), static_cast<int>(c.steps.size()));
    while (history.Undo()) {
    }
    EXPECT_EQ(Values(object, c.item), (std::vector<float>{0, 0, 0, 0}));
    history.Clear();
    scene->DeleteObject(object, true);
    scene->SetTool(kClassMoveTool);
  }
}

TEST_F(EdgeToolsTest, SurfaceSearchFindsTheNearestEdgeFromAClickOnThePaving) {
  // 40 inches inside the outline (about 19 pixels): too far for the
  // segment pick, close enough to the top edge for the surface search.
  const Point3 insideNearEdge0(540, 6, 600);
  struct Case {
    int tool;
    int objectClass;
    int part;
    int expected;  // edge index, -1 none
  };
  const std::vector<Case> cases = {
      {kClassCopingTool, kClassPatio, 0, 0},
      {kClassPoolCopingTool, kClassPool, 10, 0},
      // The pool's water and its infinity edge find nothing.
      {kClassPoolCopingTool, kClassPool, PoolEdgeTool::kWaterPart, -1},
      {kClassPoolNegEdgeTool, kClassPool, PoolEdgeTool::kNegativeEdgePart, -1},
      {kClassSidewalkTool, kClassRoad, 0, 0},
      // Region subclasses count.
      {kClassRegionBorderTool, kClassOverlay, 0, 0},
      // Segments only: nothing off the outline.
      {kClassDeckRailingTool, kClassDeck, 0, -1},
      // The roof type does not move the hit onto the outline.
      {kClassRoofTypeTool, kClassBuilding, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ClassNameOf(c.tool).toStdString());
    EdgeObj* object = AddObj(c.objectClass);
    object->part = c.part;
    EdgeToggleTool* tool = Start(c.tool);
    EXPECT_EQ(EdgeAt(tool, object, insideNearEdge0), c.expected);
    EXPECT_EQ(LastToolCursorIndex(),
              c.expected >= 0 ? tool->Traits().cursor : EdgeToggleTool::kCursorNoEdge);
    scene->DeleteObject(object, true);
    scene->SetTool(kClassMoveTool);
  }
}

TEST_F(EdgeToolsTest, RoofTypeFindsAWallFromItsSurfaceOrAlongTheCursorRay) {
  // A building 100 inches high under a roof reaching far beyond its walls,
  // seen in perspective from the side of its wall along x = 700.
  view->SetSlotCamera(View::kSlotPerspective, {1300, 300, 600}, {600, 0, 600}, false);
  view->SetActiveSlot(View::kSlotPerspective, true);
  view->UpdateTransforms();
  EdgeObj* building = AddObj(kClassBuilding);
  building->top = 100.0f;
  building->apron = 250.0f;
  EdgeToggleTool* tool = Start(kClassRoofTypeTool);
  struct Case {
    Point3 cursor;
    int expected;
  };
  const std::vector<Case> cases = {
      // The roof 8 inches beyond the wall: at the building's base that is
      // within the pick distance of the wall, while the cursor is far from
      // the wall's foot on screen.
      {{708, 100, 600}, 2},
      // Over the wall's foot: the roof is hit 200 inches out, far from the
      // wall at the base, but the cursor ray passes the wall.
      {{700, 0, 600}, 2},
      // Far from every wall.
      {{600, 100, 600}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cursor.x << "," << c.cursor.y << "," << c.cursor.z);
    EXPECT_EQ(EdgeAt(tool, building, c.cursor), c.expected);
    EXPECT_EQ(LastToolCursorIndex(), c.expected >= 0 ? 62 : EdgeToggleTool::kCursorNoEdge);
  }
}

TEST_F(EdgeToolsTest, OnlySelectedObjectsOfTheToolsKindsTakenAtActivationAreEdited) {
  EdgeObj* deck = AddObj(kClassDeck);
  EdgeObj* patio = AddObj(kClassPatio);
  EdgeToggleTool* tool = Start(kClassDeckRailingTool);
  EXPECT_EQ(tool->GetTargets(), std::vector<Object*>{deck});

  // A deck selected after activation is not a target until the tool starts
  // again.
  EdgeObj* later = AddObj(kClassDeck, false);
  later->Select(true);
  EXPECT_EQ(tool->GetTargets(), std::vector<Object*>{deck});
  // The coping tool, started on the same selection, takes the patio only.
  tool = Start(kClassCopingTool);
  EXPECT_EQ(tool->GetTargets(), std::vector<Object*>{patio});
}

TEST_F(EdgeToolsTest, NoTargetOrNoEdgeMeansTheNoEdgeCursorAndNoCommand) {
  EdgeObj* patio = AddObj(kClassPatio);
  EdgeToggleTool* tool = Start(kClassDeckRailingTool);  // a patio is no deck
  EXPECT_TRUE(tool->GetTargets().empty());
  ClickAt(EdgeMiddle(0));
  EXPECT_EQ(LastToolCursorIndex(), EdgeToggleTool::kCursorNoEdge);
  EXPECT_EQ(history.Count(), 0);

  // The deck's edge is found, but a click far from it does nothing.
  patio->Select(false);
  EdgeObj* deck = AddObj(kClassDeck);
  scene->SetTool(kClassMoveTool);
  tool = Start(kClassDeckRailingTool);
  ClickAt(Point3(600, 0, 600));
  EXPECT_EQ(history.Count(), 0);
  EXPECT_EQ(Values(deck, 0), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(EdgeToolsTest, ATargetLeavingTheSceneIsNoLongerEdited) {
  EdgeObj* deck = AddObj(kClassDeck);
  EdgeToggleTool* tool = Start(kClassDeckRailingTool);
  scene->OnMouseMove(Screen(EdgeMiddle(0)));
  ASSERT_EQ(tool->GetEdge().first, deck);
  // Deleted between the hover and the click.
  scene->DeleteObject(deck, true);
  table.DeliverPostedEvents();
  EXPECT_EQ(tool->GetEdge().first, nullptr);
  const QPoint p = Screen(EdgeMiddle(0));
  scene->OnLButtonDown(p);
  scene->OnLButtonUp(p);
  scene->OnMouseMove(p);
  EXPECT_EQ(history.Count(), 0);
  EXPECT_TRUE(tool->GetTargets().empty());
}

TEST_F(EdgeToolsTest, EscapeReturnsToTheMoveToolOnTheNextFrame) {
  AddObj(kClassPond);
  EdgeToggleTool* tool = Start(kClassRockBorderTool);
  EXPECT_TRUE(scene->OnKeyDown(kKeyEscape));
  scene->OnKeyUp(kKeyEscape);
  EXPECT_EQ(scene->Tools().GetTool(), tool);
  table.DeliverPostedEvents();
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  EXPECT_EQ(history.Count(), 0);
}

TEST_F(EdgeToolsTest, EachToolIsOfItsOwnKindAndThePoolToolsOfThePoolEdgeKind) {
  struct Case {
    int classId;
    bool poolEdge;
  };
  const std::vector<Case> cases = {
      {kClassCopingTool, false},     {kClassPoolCopingTool, true},
      {kClassPoolNegEdgeTool, true}, {kClassDeckRailingTool, false},
      {kClassRockBorderTool, false}, {kClassRegionBorderTool, false},
      {kClassSidewalkTool, false},   {kClassRoofTypeTool, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ClassNameOf(c.classId).toStdString());
    scene->SetTool(kClassMoveTool);
    Tool* tool = Use<Tool>(c.classId);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetClassId(), c.classId);
    EXPECT_EQ(tool->GetClassName(), ClassNameOf(c.classId));
    EXPECT_TRUE(tool->IsKindOf(kClassTool));
    EXPECT_EQ(tool->IsKindOf(kClassPoolEdgeTool), c.poolEdge);
    EXPECT_FALSE(tool->IsKindOf(kClassMoveTool));
    EXPECT_FALSE(tool->UsesSelection());
    EXPECT_FALSE(tool->IsIdle());
  }
}

}  // namespace
