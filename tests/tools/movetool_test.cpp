// The move tool: moving along the ground with and without snapping, Ctrl
// for the elevation, Shift for one axis, the scale and rotate handles on
// the selection's outline and their readouts; each drag undone and redone.

#include "tools/movetool.h"

#include <gtest/gtest.h>

#include "core/transformobj.h"
#include "geometry/shape.h"
#include "tools/transformtest.h"

namespace transformtest {
namespace {

class MoveToolTest : public TransformToolTest {
 public:
  MoveToolTest() {
    a = Add({300, 0, 500}, {400, 40, 600});
    b = Add({700, 0, 500}, {800, 40, 600});
    tool = Use<MoveTool>(kClassMoveTool);
  }
  // Within a hair of a multiple of the grid step.
  static bool OnGrid(float value) {
    const float rest = std::fabs(value - 24.0f * std::round(value / 24.0f));
    return rest < 0.01f;
  }
  Point3 Translation(const Block* block) const {
    return Point3(block->matrix.m[12], block->matrix.m[13], block->matrix.m[14]);
  }

  Block* a = nullptr;
  Block* b = nullptr;
  MoveTool* tool = nullptr;
};

TEST_F(MoveToolTest, DraggingMovesTheSelectionAlongTheGroundAndSnaps) {
  struct Case {
    const char* name;
    bool both;      // a and b selected, else a alone
    bool snapping;  // the setting and a grid snapper
  };
  const std::vector<Case> cases = {
      {"one object, free", false, false},
      {"one object, snapped", false, true},
      {"two objects, free", true, false},
      {"two objects, snapped", true, true},
  };
  const Point3 wanted(107, 0, -61);  // the ground travel of the cursor, about
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    history.Clear();
    a->matrix = b->matrix = kIdentityMatrix;
    scene->SelectObjects(k.both ? std::vector<Object*>{a, b} : std::vector<Object*>{a});
    settings.snapEnabled = k.snapping;
    std::optional<GridSnapper> snapper;
    if (k.snapping) snapper.emplace();

    const QPoint from = Over(a);
    const QPoint to = Screen(Ground(from) + wanted);
    const Point3 travel = Ground(to) - Ground(from);
    Drag(from, to);

    const Point3 moved = Translation(a);
    EXPECT_EQ(moved.y, 0.0f);
    if (!k.snapping) {
      ExpectNear(moved, travel, 0.01f);
    } else if (!k.both) {
      // A lone object without an outline puts its own anchor (its centre,
      // (350, 20, 550)) on the grid.
      Point3 centre;
      a->GetCenter(centre);
      EXPECT_TRUE(OnGrid(centre.x)) << centre.x;
      EXPECT_TRUE(OnGrid(centre.z)) << centre.z;
      ExpectNear(moved, travel, 12.01f);
    } else {
      // The grab point, put on the grid, goes from grid point to grid point.
      EXPECT_TRUE(OnGrid(moved.x)) << moved.x;
      EXPECT_TRUE(OnGrid(moved.z)) << moved.z;
      ExpectNear(moved, travel, 12.01f);
    }
    if (k.both) ExpectNear(Translation(b), moved, 0.0001f);
    EXPECT_EQ(history.Count(), 1);
    EXPECT_EQ(tool->GetReadout(), MoveReadout(moved, false));

    ASSERT_TRUE(history.Undo());
    ExpectMatrixEq(a->matrix, kIdentityMatrix, 0.0001f);
    ExpectMatrixEq(b->matrix, kIdentityMatrix, 0.0001f);
    ASSERT_TRUE(history.Redo());
    ExpectNear(Translation(a), moved, 0.0001f);
  }
}

// Ctrl changes only the height, when some selected object can be raised;
// Shift keeps only the larger of the two plan directions. Both are read at
// every step.
TEST_F(MoveToolTest, CtrlRaisesAndShiftKeepsOneAxis) {
  enum class Moves { kHeight, kPlan, kXOnly, kZOnly };
  struct Case {
    const char* name;
    int key;
    bool liftable;
    QPoint drag;
    Moves moves;
  };
  const std::vector<Case> cases = {
      {"Ctrl over a liftable object", kKeyControl, true, {10, -40}, Moves::kHeight},
      {"Ctrl without elevation support", kKeyControl, false, {40, -30}, Moves::kPlan},
      {"Shift, mostly across", kKeyShift, false, {50, -20}, Moves::kXOnly},
      {"Shift, mostly up", kKeyShift, false, {15, -45}, Moves::kZOnly},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    history.Clear();
    a->matrix = kIdentityMatrix;
    a->liftable = k.liftable;
    scene->SelectObjects({a});
    tool->OnSelectionChanged();
    EXPECT_EQ(tool->IsElevationAvailable(), k.liftable);
    // The key goes down after the press (a Shift press only selects).
    const QPoint from = Over(a);
    ASSERT_TRUE(scene->OnLButtonDown(from));
    SetKeyDown(k.key, true);
    for (int step = 1; step <= 4; ++step) scene->OnMouseMove(from + k.drag * step / 4);
    ASSERT_TRUE(scene->OnLButtonUp(from + k.drag));
    SetKeyDown(k.key, false);
    const Point3 moved = Translation(a);
    const bool x = moved.x != 0.0f;
    const bool y = moved.y != 0.0f;
    const bool z = moved.z != 0.0f;
    switch (k.moves) {
      case Moves::kHeight:
        EXPECT_TRUE(!x && y && !z);
        EXPECT_GT(std::fabs(moved.y), 10.0f);
        EXPECT_EQ(tool->GetReadout(), MoveReadout(moved, true));
        break;
      case Moves::kPlan: EXPECT_TRUE(x && !y && z); break;
      case Moves::kXOnly: EXPECT_TRUE(x && !y && !z); break;
      case Moves::kZOnly: EXPECT_TRUE(!x && !y && z); break;
    }
    ASSERT_TRUE(history.Undo());
    ExpectMatrixEq(a->matrix, kIdentityMatrix, 0.0001f);
  }
}

TEST_F(MoveToolTest, HandlesSitOnLargeEnoughOutlinesAndLoseToTheCentre) {
  struct Case {
    const char* name;
    ScreenRect rect;
    QPoint point;
    bool scaleShown, rotateShown;
    int expected;
  };
  const std::vector<Case> cases = {
      {"15 x 15 shows none", {0, 0, 15, 15}, {15, 0}, true, true, MoveTool::kModeMove},
      {"16 x 10 shows them", {0, 0, 16, 10}, {17, -1}, true, true, MoveTool::kModeScale},
      {"on the rotate handle", {0, 0, 100, 60}, {50, 3}, true, true, MoveTool::kModeRotate},
      {"on the scale handle", {0, 0, 100, 60}, {97, 4}, true, true, MoveTool::kModeScale},
      {"8 pixels away", {0, 0, 100, 60}, {100, 8}, true, true, MoveTool::kModeMove},
      {"scale hidden", {0, 0, 100, 60}, {98, 2}, false, true, MoveTool::kModeMove},
      // 7 pixels from the corner of a flat outline, but nearer its middle.
      {"nearer the centre", {0, 0, 20, 6}, {13, 0}, true, false, MoveTool::kModeMove},
      {"nearer the handle", {0, 0, 20, 6}, {19, 1}, true, false, MoveTool::kModeScale},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(MoveTool::HitHandle(k.rect, k.point, k.scaleShown, k.rotateShown), k.expected);
  }
}

TEST_F(MoveToolTest, TheScaleHandleResizesTheSelectionAboutItsAnchor) {
  scene->SelectObjects({a});
  // A 120 x 120 pixel outline around the object.
  a->screenRect = ScreenRect(100, 100, 220, 220);
  tool->UpdateSelectionRect();
  ASSERT_EQ(tool->GetSelectionRect(), ScreenRect(100, 100, 220, 220));

  struct Case {
    const char* name;
    QPoint drag;
    bool shift;
    Point3 size;  // of the 100 x 40 x 100 box afterwards
    const char* readout;
  };
  const std::vector<Case> cases = {
      // fx = 60 / 120 x 2 = 1, fy = 0: their mean 0.5 for all three axes.
      {"60 right", {60, 0}, false, {150, 60, 150}, "Scale = 150.0%"},
      {"60 right with Shift", {60, 0}, true, {200, 80, 100}, "Scale = 100.0%"},
      {"far down-left", {-150, 250}, false, {1, 0.4f, 1}, "Scale = 1.0%"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    history.Clear();
    a->matrix = kIdentityMatrix;
    SetKeyDown(kKeyShift, k.shift);
    const QPoint handle(220, 100);
    ASSERT_TRUE(scene->OnLButtonDown(handle));
    EXPECT_EQ(tool->GetMode(), MoveTool::kModeScale);
    for (int step = 1; step <= 3; ++step) scene->OnMouseMove(handle + k.drag * step / 3);
    EXPECT_EQ(tool->GetReadout(), QString::fromLatin1(k.readout));
    ASSERT_TRUE(scene->OnLButtonUp(handle + k.drag));
    SetKeyDown(kKeyShift, false);
    EXPECT_EQ(tool->GetMode(), MoveTool::kModeMove);

    const BoundingBox box = a->GetBounds();
    ExpectNear(box.max - box.min, k.size, 0.01f);
    ExpectNear(box.Center(), Point3(350, 20, 550), 0.01f);
    std::vector<Object*> selected;
    scene->CollectSelected(selected, true);
    EXPECT_EQ(selected, std::vector<Object*>{a}) << "a handle press never selects";
    EXPECT_EQ(history.Count(), 1);
    ASSERT_TRUE(history.Undo());
    ExpectMatrixEq(a->matrix, kIdentityMatrix, 0.0001f);
  }
}

TEST_F(MoveToolTest, TheRotateHandleTurnsTheSelectionAboutItsPivot) {
  scene->SelectObjects({a});
  const QPoint centre = Over(a);
  a->screenRect = ScreenRect(centre.x() - 60, centre.y() - 60, centre.x() + 60, centre.y() + 60);
  tool->UpdateSelectionRect();
  const QPoint handle(centre.x(), centre.y() - 60);
  // From straight above the pivot to straight beside it: a quarter turn.
  ASSERT_TRUE(scene->OnLButtonDown(handle));
  EXPECT_EQ(tool->GetMode(), MoveTool::kModeRotate);
  scene->OnMouseMove(handle + QPoint(3, 0));
  scene->OnMouseMove(QPoint(centre.x() + 60, centre.y()));
  scene->OnMouseMove(QPoint(centre.x() + 60, centre.y()));
  EXPECT_NEAR(std::fabs(tool->GetAngle()), 1.5707964f, 0.0001f);
  ASSERT_TRUE(scene->OnLButtonUp(QPoint(centre.x() + 60, centre.y())));

  const BoundingBox box = a->GetBounds();
  ExpectNear(box.Center(), Point3(350, 20, 550), 0.01f);
  EXPECT_NEAR(std::fabs(a->matrix.m[0]), 0.0f, 0.0001f);
  EXPECT_EQ(history.Count(), 1);
  ASSERT_TRUE(history.Undo());
  ExpectMatrixEq(a->matrix, kIdentityMatrix, 0.0001f);
  ASSERT_TRUE(history.Redo());
  EXPECT_NEAR(std::fabs(a->matrix.m[0]), 0.0f, 0.0001f);
}

TEST_F(MoveToolTest, TheHelpTextDropsTheElevationHintWhenNothingCanBeRaised) {
  scene->SelectObjects({a});
  for (bool liftable : {false, true}) {
    a->liftable = liftable;
    tool->OnSelectionChanged();
    QString text;
    tool->ShowHelpText(text);
    EXPECT_EQ(text.contains(QStringLiteral("$CTRL")), liftable);
  }
}


// An object with an outline that records the offsets it is given.
class Outlined : public Block {
 public:
  static constexpr int kClassId = kClassDeck;
  Outlined(int id, uint32_t serial) : Block(id, serial) {}
  int GetClassId() const override { return kClassId; }
  Shape* GetShape() const override { return const_cast<Shape*>(&shape); }
  void SetShapeOffset(const Shape&, float offset) override { current = offset; }
  Shape shape;
  float current = 0.0f;
};

class OffsetToolTest : public TransformToolTest {
 public:
  OffsetToolTest() {
    registry.Register(&outlinedCreator);
    outlined = static_cast<Outlined*>(table.CreateControl(kClassDeck));
    outlined->local = BoundingBox({300, 0, 500}, {400, 40, 600});
    scene->AddObject(outlined, true);
    plain = Add({700, 0, 500}, {800, 40, 600});
  }
  ClassCreator<Outlined> outlinedCreator;
  Outlined* outlined = nullptr;
  Block* plain = nullptr;
};

// Half an inch per pixel, up grows; the drag goes on past the threshold
// and may come back to a single pixel. Escape puts the outline back.
TEST_F(OffsetToolTest, AVerticalDragOffsetsTheOutlineAsOneUndoStep) {
  struct Case {
    const char* name;
    int up;  // final pixels above the press
    bool escape;
    float amount;
  };
  const std::vector<Case> cases = {
      {"up 20", 20, false, 10.0f},
      {"down 6", -6, false, -3.0f},
      {"back to 1 pixel", 1, false, 0.5f},
      {"escape", 20, true, 0.0f},
  };
  scene->SelectObjects({outlined});
  auto* tool = Use<OffsetTool>(kClassOffsetTool);
  ASSERT_NE(tool, nullptr);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    history.Clear();
    outlined->current = 0.0f;
    const QPoint from = Over(outlined);
    ASSERT_TRUE(scene->OnLButtonDown(from));
    scene->OnMouseMove(from + QPoint(0, -10));
    scene->OnMouseMove(from + QPoint(0, -30));
    scene->OnMouseMove(from + QPoint(0, -k.up));
    EXPECT_FLOAT_EQ(tool->GetAmount(), k.escape ? 10.0f : k.amount);
    if (k.escape) {
      EXPECT_TRUE(scene->OnKeyDown(kKeyEscape));
      scene->OnKeyUp(kKeyEscape);
    }
    scene->OnLButtonUp(from + QPoint(0, -k.up));
    EXPECT_FLOAT_EQ(outlined->current, k.amount);
    EXPECT_FALSE(outlined->IsUpdating());
    EXPECT_EQ(history.Count(), k.escape ? 0 : 1);
    if (k.escape) continue;
    ASSERT_TRUE(history.Undo());
    EXPECT_FLOAT_EQ(outlined->current, 0.0f);
    ASSERT_TRUE(history.Redo());
    EXPECT_FLOAT_EQ(outlined->current, k.amount);
  }
}

TEST_F(OffsetToolTest, ASelectionWithoutAnOutlineHandsOverToTheMoveToolNextFrame) {
  scene->SelectObjects({outlined, plain});
  Use<OffsetTool>(kClassOffsetTool)->Update();
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassOffsetTool)
      << "never inside its own update";
  table.DeliverPostedEvents();
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
}

}  // namespace
}  // namespace transformtest
