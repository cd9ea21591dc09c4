// The pool light's move tool: chosen in place of the move tool only while
// a pool light is the whole selection; in the 3-D view it slides the light
// over the wall under the cursor and turns it to face out; in the plan
// views it moves and turns it as the move tool does; every gesture is one
// undoable step that gives back the exact placement.

#include <gtest/gtest.h>

#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "poollightfixture.h"

namespace {

using poollighttest::ExpectNear;
using poollighttest::PoolLightToolTest;

Point3 Anchor(const PoolLight& light) {
  Point3 anchor;
  light.GetAnchor(anchor);
  return anchor;
}

Point3 Facing(const PoolLight& light) {
  return TransformNormal(Point3(0, 1, 0), lightfakes::FileModels::Of(*light.GetModel()).root);
}

class MovePoolLightToolTest : public PoolLightToolTest {
 protected:
  // A pool wall facing +x (its face at x = 100) over a floor 60 inches
  // down, and a light on it, 30 inches above the floor, not yet turned.
  MovePoolLightToolTest() {
    AddWall(Point3(80, -60, 300), Point3(100, 0, 900));
    AddFloor(Point3(100, -70, 300), Point3(700, -60, 900));
    light = AddLight(Point3(100.1f, 30, 600), Point3(0, 0, 0));
  }
  void LookAtTheWall() {
    view->SetSlotCamera(View::kSlotPerspective, {500, 100, 640}, {100, -30, 600}, false);
    view->SetActiveSlot(View::kSlotPerspective, true);
    view->UpdateTransforms();
  }

  PoolLight* light = nullptr;
};

TEST_F(MovePoolLightToolTest, TheMoveToolIsReplacedOnlyForALonePoolLight) {
  transformtest::Block* block = Add({300, 0, 300}, {340, 20, 340});
  const struct {
    std::vector<Object*> selection;
    int expected;
  } cases[] = {
      {{light}, kClassMovePoolLightTool},
      {{light, block}, kClassMoveTool},
      {{block}, kClassMoveTool},
      {{}, kClassMoveTool},
  };
  for (const auto& c : cases) {
    scene->SelectObjects(c.selection);
    scene->SetTool(kClassSelectTool);
    scene->SetTool(kClassMoveTool);
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), c.expected) << c.selection.size();
    ASSERT_NE(scene->Tools().GetTool(), nullptr);
    EXPECT_TRUE(scene->Tools().GetTool()->IsKindOf(kClassMoveTool));
  }
  // Other tools are never replaced.
  scene->SelectObjects({light});
  scene->SetTool(kClassRotateTool);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRotateTool);
}

TEST_F(MovePoolLightToolTest, InTheThreeDViewTheLightSlidesOverTheWall) {
  LookAtTheWall();
  scene->SelectObjects({light});
  scene->SetTool(kClassMoveTool);
  ASSERT_EQ(scene->Tools().GetCurrentToolClass(), kClassMovePoolLightTool);
  const Point3 startAnchor = Anchor(*light);
  const Point3 startAngles = light->GetAngles();

  const struct {
    const char* name;
    bool snapping;
    Point3 target;         // the wall point the cursor ends on
    Point3 expectedAnchor;  // x, elevation, z
  } cases[] = {
      {"free", false, {100, -40, 660}, {100.1f, 20, 660}},
      // A wall point within 3 inches of the light's height keeps it.
      {"snapping keeps the height", true, {100, -32, 560}, {100.1f, 30, 560}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    history.Clear();
    settings.snapEnabled = c.snapping;
    Drag(Screen(Point3(100.1f, -30, 600)), Screen(c.target));
    ASSERT_EQ(history.Count(), 1);
    // Within the reach of a pixel of the cursor.
    ExpectNear(Anchor(*light), c.expectedAnchor, 0.5f, "anchor");
    ExpectNear(Facing(*light), Point3(1, 0, 0), 1e-4f, "facing out of the wall");
    if (c.snapping) EXPECT_FLOAT_EQ(Anchor(*light).y, 30.0f);
    const Point3 movedAnchor = Anchor(*light);
    const Point3 movedAngles = light->GetAngles();

    ASSERT_TRUE(history.Undo());
    ExpectNear(Anchor(*light), startAnchor, 1e-4f, "undone");
    ExpectNear(light->GetAngles(), startAngles, 1e-4f, "angles undone");
    ASSERT_TRUE(history.Redo());
    ExpectNear(Anchor(*light), movedAnchor, 1e-4f, "redone");
    ExpectNear(light->GetAngles(), movedAngles, 1e-4f, "angles redone");
    ASSERT_TRUE(history.Undo());
  }
}

TEST_F(MovePoolLightToolTest, OffTheWallTheLightStaysWhereItWas) {
  LookAtTheWall();
  scene->SelectObjects({light});
  scene->SetTool(kClassMoveTool);
  const Point3 startAnchor = Anchor(*light);
  // Up into the sky above the wall.
  const QPoint from = Screen(Point3(100.1f, -30, 600));
  EXPECT_TRUE(scene->OnLButtonDown(from));
  scene->OnMouseMove(from + QPoint(0, -5));
  scene->OnMouseMove(QPoint(from.x(), 1));
  ExpectNear(Anchor(*light), startAnchor, 1e-4f, "unmoved");
  ExpectNear(light->GetAngles(), Point3(0, 0, 0), 1e-4f, "unturned");
  EXPECT_TRUE(scene->OnKeyDown(kKeyEscape));
  scene->OnKeyUp(kKeyEscape);
  scene->OnLButtonUp(from);
}

// The top-down view: the move tool's move (angles kept) and the rotate
// handle turning the heading.
TEST_F(MovePoolLightToolTest, InThePlanViewsItMovesAndTurnsAsTheMoveTool) {
  light->Place(Point3(400, 10, 600), Point3(90, 0, 30));
  scene->SelectObjects({light});
  scene->SetTool(kClassMoveTool);
  auto* tool = static_cast<MovePoolLightTool*>(scene->Tools().GetTool());
  ASSERT_EQ(scene->Tools().GetCurrentToolClass(), kClassMovePoolLightTool);

  const QPoint from = Screen(Point3(400, 0, 600));
  const QPoint to = Screen(Point3(460, 0, 640));
  const Point3 travel = Ground(to) - Ground(from);
  Drag(from, to);
  ExpectNear(Anchor(*light), Point3(400, 10, 600) + travel, 0.01f, "moved");
  ExpectNear(light->GetAngles(), Point3(90, 0, 30), 1e-4f, "angles kept");
  ASSERT_TRUE(history.Undo());
  ExpectNear(Anchor(*light), Point3(400, 10, 600), 1e-4f, "undone");

  // A quarter turn with the rotate handle.
  const QPoint centre = Screen(Point3(400, 0, 600));
  models.rect = ScreenRect(centre.x() - 60, centre.y() - 60, centre.x() + 60, centre.y() + 60);
  tool->UpdateSelectionRect();
  const QPoint handle(centre.x(), centre.y() - 60);
  history.Clear();
  ASSERT_TRUE(scene->OnLButtonDown(handle));
  ASSERT_EQ(tool->GetMode(), MoveTool::kModeRotate);
  scene->OnMouseMove(handle + QPoint(3, 0));
  scene->OnMouseMove(QPoint(centre.x() + 60, centre.y()));
  scene->OnMouseMove(QPoint(centre.x() + 60, centre.y()));
  const float degrees = tool->GetAngle() * kRadiansToDegrees;
  ASSERT_NEAR(std::fabs(degrees), 90.0f, 0.01f);
  ASSERT_TRUE(scene->OnLButtonUp(QPoint(centre.x() + 60, centre.y())));
  ASSERT_EQ(history.Count(), 1);
  const float heading = light->GetAngles().z;
  EXPECT_NEAR(heading, WrapDegrees360(30.0f - degrees), 0.01f);
  EXPECT_GE(heading, 0.0f);
  EXPECT_LT(heading, 360.0f);
  EXPECT_FLOAT_EQ(light->GetAngles().x, 90.0f);
  ExpectNear(Anchor(*light), Point3(400, 10, 600), 1e-4f, "turned in place");
  ASSERT_TRUE(history.Undo());
  ExpectNear(light->GetAngles(), Point3(90, 0, 30), 1e-4f, "turn undone");
}

}  // namespace
