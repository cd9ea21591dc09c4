// The transform tool's gesture, shared by the move, rotate and scale tools:
// a drag on a selected object transforms the whole selection live inside
// one open update and becomes one undo step at the release; Escape and a
// tool switch in mid-drag leave the design as it was; a Shift press only
// selects; the pivot of one object and of several; the keyboard entry.

#include "tools/transformtool.h"

#include <gtest/gtest.h>

#include "core/groupcmds.h"
#include "core/transformobj.h"
#include "tools/transformtest.h"

namespace transformtest {
namespace {

class TransformGestureTest : public TransformToolTest {
 public:
  TransformGestureTest() {
    a = Add({100, 0, 500}, {200, 40, 600});
    b = Add({400, 0, 500}, {500, 40, 600});
    c = Add({700, 0, 500}, {800, 40, 600});
    scene->SelectObjects({a, b, c});
  }
  std::vector<Matrix4> Matrices() const { return {a->matrix, b->matrix, c->matrix}; }
  void ExpectMatrices(const std::vector<Matrix4>& expected) const {
    const std::vector<Matrix4> actual = Matrices();
    for (size_t i = 0; i < expected.size(); ++i) ExpectMatrixEq(actual[i], expected[i], 0.001f);
  }
  bool AllOutOfUpdate() const {
    return !a->IsUpdating() && !b->IsUpdating() && !c->IsUpdating();
  }

  Block* a = nullptr;
  Block* b = nullptr;
  Block* c = nullptr;
};

// Each tool's drag of one of three selected objects changes all three, as
// one undo step that undo and redo take back and bring again.
TEST_F(TransformGestureTest, ADragOfOneSelectedObjectIsOneUndoStepForAll) {
  struct Case {
    const char* name;
    int toolClass;
    QPoint drag;  // pixels from the middle of b
  };
  const std::vector<Case> cases = {
      {"move", kClassMoveTool, {60, 30}},
      {"rotate", kClassRotateTool, {0, -80}},
      {"scale", kClassScaleTool, {0, -40}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    history.Clear();
    a->matrix = b->matrix = c->matrix = kIdentityMatrix;
    auto* tool = Use<TransformTool>(k.toolClass);
    ASSERT_NE(tool, nullptr);
    const std::vector<Matrix4> before = Matrices();
    // The rotate drag goes round b from a point beside it.
    const QPoint from = Over(b) + (k.toolClass == kClassRotateTool ? QPoint(12, 0) : QPoint());
    Drag(from, from + k.drag);

    const std::vector<Matrix4> after = Matrices();
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_GT(std::fabs(after[i].m[12] - before[i].m[12]) +
                    std::fabs(after[i].m[14] - before[i].m[14]) +
                    std::fabs(after[i].m[0] - before[i].m[0]),
                0.5f)
          << "object " << i << " did not change";
    }
    EXPECT_EQ(history.Count(), 1);
    EXPECT_TRUE(AllOutOfUpdate());
    EXPECT_FALSE(tool->IsTransforming());
    EXPECT_TRUE(tool->GetRecords().empty());

    ASSERT_TRUE(history.Undo());
    ExpectMatrices(before);
    ASSERT_TRUE(history.Redo());
    ExpectMatrices(after);
  }
}

TEST_F(TransformGestureTest, TheDragRunsInsideOneOpenUpdateOfTheToolsKind) {
  struct Case {
    int toolClass;
    int kind;
  };
  for (const Case& k : std::vector<Case>{{kClassMoveTool, kUpdateKindMove},
                                         {kClassRotateTool, kUpdateKindRotate},
                                         {kClassScaleTool, kUpdateKindScale}}) {
    SCOPED_TRACE(k.toolClass);
    Use<TransformTool>(k.toolClass);
    b->kinds.clear();
    const QPoint from = Over(b) + QPoint(10, 0);
    ASSERT_TRUE(scene->OnLButtonDown(from));
    EXPECT_FALSE(b->IsUpdating()) << "a press alone opens no update";
    for (int step = 1; step <= 3; ++step) {
      scene->OnMouseMove(from + QPoint(0, -10 * step));
      EXPECT_EQ(b->GetUpdateCount(), 1) << "step " << step;
    }
    ASSERT_FALSE(b->kinds.empty());
    for (int kind : b->kinds) EXPECT_EQ(kind, k.kind);
    scene->OnLButtonUp(from + QPoint(0, -30));
    EXPECT_TRUE(AllOutOfUpdate());
  }
}

// Escape, a lost capture (Cancel) and a tool switch in the middle of a
// drag put every object back exactly, leave no command and leave the
// design's modified mark as it was before the drag.
TEST_F(TransformGestureTest, AnAbandonedDragLeavesTheDesignUnmodified) {
  enum class End { kEscape, kCancel, kToolSwitch };
  struct Case {
    const char* name;
    int toolClass;
    End end;
    bool modifiedBefore;
  };
  const std::vector<Case> cases = {
      {"move, Escape", kClassMoveTool, End::kEscape, false},
      {"rotate, Escape, modified before", kClassRotateTool, End::kEscape, true},
      {"scale, lost capture", kClassScaleTool, End::kCancel, false},
      {"move, tool switch", kClassMoveTool, End::kToolSwitch, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    history.Clear();
    auto* tool = Use<TransformTool>(k.toolClass);
    const std::vector<Matrix4> before = Matrices();
    if (k.modifiedBefore) {
      scene->SetModified();
    } else {
      scene->ClearModified();
    }
    const QPoint from = Over(a) + QPoint(10, 0);
    ASSERT_TRUE(scene->OnLButtonDown(from));
    scene->OnMouseMove(from + QPoint(20, -20));
    scene->OnMouseMove(from + QPoint(50, -60));
    ASSERT_TRUE(tool->IsTransforming());
    tool->Update();  // a frame of the drag marks the design
    ASSERT_TRUE(scene->IsModified());
    switch (k.end) {
      case End::kEscape:
        EXPECT_TRUE(scene->OnKeyDown(kKeyEscape));
        scene->OnKeyUp(kKeyEscape);
        scene->OnLButtonUp(from + QPoint(50, -60));
        EXPECT_FALSE(tool->IsTransforming());
        break;
      case End::kCancel:
        tool->Cancel();
        scene->OnLButtonUp(from + QPoint(50, -60));
        break;
      case End::kToolSwitch:
        scene->SetTool(kClassRotateTool);
        break;
    }
    ExpectMatrices(before);
    EXPECT_TRUE(AllOutOfUpdate());
    EXPECT_EQ(history.Count(), 0);
    EXPECT_EQ(scene->IsModified(), k.modifiedBefore);
    scene->SetTool(kClassMoveTool);
  }
}

TEST_F(TransformGestureTest, WhileADragRunsEveryFrameMarksTheDesignModified) {
  auto* tool = Use<TransformTool>(kClassRotateTool);
  const QPoint from = Over(b) + QPoint(10, 0);
  ASSERT_TRUE(scene->OnLButtonDown(from));
  scene->ClearModified();
  tool->Update();
  EXPECT_FALSE(scene->IsModified()) << "a press alone changes nothing";
  scene->OnMouseMove(from + QPoint(0, -20));
  scene->OnMouseMove(from + QPoint(0, -40));
  for (int frame = 0; frame < 2; ++frame) {
    scene->ClearModified();
    tool->Update();
    EXPECT_TRUE(scene->IsModified()) << "frame " << frame;
  }
  scene->OnLButtonUp(from + QPoint(0, -40));
}

TEST_F(TransformGestureTest, AShiftPressNeverTransformsAndClicksOnlySelect) {
  auto* tool = Use<TransformTool>(kClassMoveTool);
  const std::vector<Matrix4> before = Matrices();
  SetKeyDown(kKeyShift, true);
  ASSERT_TRUE(scene->OnLButtonDown(Over(b)));
  EXPECT_TRUE(tool->GetRecords().empty());
  scene->OnMouseMove(Over(b) + QPoint(40, 0));
  scene->OnMouseMove(Over(b) + QPoint(80, 0));
  EXPECT_FALSE(tool->IsTransforming());
  scene->OnLButtonUp(Over(b) + QPoint(80, 0));
  SetKeyDown(kKeyShift, false);
  ExpectMatrices(before);

  // A press that stays within the drag threshold is a click: it selects
  // the object alone and moves nothing.
  history.Clear();
  ASSERT_TRUE(scene->OnLButtonDown(Over(b)));
  scene->OnMouseMove(Over(b) + QPoint(2, 2));
  EXPECT_FALSE(tool->IsTransforming());
  scene->OnLButtonUp(Over(b) + QPoint(2, 2));
  ExpectMatrices(before);
  std::vector<Object*> selected;
  scene->CollectSelected(selected, true);
  EXPECT_EQ(selected, std::vector<Object*>{b});
}

TEST_F(TransformGestureTest, ThePivotIsTheObjectsOwnOrTheCentreOfTheirCommonBox) {
  auto* tool = Use<TransformTool>(kClassRotateTool);
  ASSERT_TRUE(scene->OnLButtonDown(Over(a)));
  ExpectNear(tool->GetPivotPoint(), Point3(450, 20, 550), 0.001f);
  ASSERT_EQ(tool->GetRecords().size(), 3u);
  for (const auto& record : tool->GetRecords()) {
    ExpectNear(record->GetReferencePoint(), Point3(450, 20, 550), 0.001f);
  }
  scene->OnLButtonUp(Over(a));

  scene->SelectObjects({c});
  ASSERT_TRUE(scene->OnLButtonDown(Over(c)));
  ExpectNear(tool->GetPivotPoint(), Point3(750, 20, 550), 0.001f);
  scene->OnLButtonUp(Over(c));
}

TEST_F(TransformGestureTest, ThePressOnEmptyGroundOrAnUnselectedObjectPreparesNothing) {
  auto* tool = Use<TransformTool>(kClassMoveTool);
  scene->SelectObjects({a});
  for (const QPoint& point : {Over(b), Screen(Point3(600, 0, 900))}) {
    ASSERT_TRUE(scene->OnLButtonDown(point));
    EXPECT_TRUE(tool->GetRecords().empty());
    scene->OnMouseMove(point + QPoint(30, 30));
    EXPECT_FALSE(tool->IsTransforming());
    scene->OnLButtonUp(point + QPoint(30, 30));
  }
  EXPECT_EQ(a->matrix.m[12], 0.0f);
}

// Enter: the dialog's values become one command; a cancelled dialog, a
// zero entry and an empty selection change nothing.
TEST_F(TransformGestureTest, KeyboardEntryMakesOneCommandFromTheDialogsValues) {
  struct Case {
    const char* name;
    int toolClass;
    bool ok;
    TransformEntryDialogs::MoveEntry move;
    float angle;
    float scale;
    bool commands;
  };
  const std::vector<Case> cases = {
      {"move X and Y", kClassMoveTool, true, {10, 20, 0, false}, 0, 1, true},
      {"move cancelled", kClassMoveTool, false, {10, 20, 0, false}, 0, 1, false},
      {"move of zero", kClassMoveTool, true, {0, 0, 0, false}, 0, 1, false},
      {"move not a number", kClassMoveTool, true, {std::nanf(""), 20, 0, false}, 0, 1, false},
      {"move out of range", kClassMoveTool, true, {0, HUGE_VALF, 0, false}, 0, 1, false},
      {"rotate", kClassRotateTool, true, {}, 0.5f, 1, true},
      {"scale", kClassScaleTool, true, {}, 0, 2.0f, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    history.Clear();
    a->matrix = kIdentityMatrix;
    scene->SelectObjects({a});
    Use<TransformTool>(k.toolClass);
    ScriptedDialogs dialogs;
    dialogs.ok = k.ok;
    dialogs.move = k.move;
    dialogs.angle = k.angle;
    dialogs.scale = k.scale;
    EXPECT_TRUE(scene->OnKeyDown(kKeyReturn));
    scene->OnKeyUp(kKeyReturn);
    EXPECT_EQ(history.Count(), k.commands ? 1 : 0);
    EXPECT_FALSE(a->IsUpdating());
    if (!k.commands) {
      ExpectMatrixEq(a->matrix, kIdentityMatrix, 0.0f);
      continue;
    }
    const auto* cmd = static_cast<const TransformObjCmd*>(history.At(0));
    ASSERT_EQ(cmd->Records().size(), 1u);
    if (k.toolClass == kClassMoveTool) {
      // The plan's X and Y are the world's x and z.
      EXPECT_NEAR(a->matrix.m[12], 10.0f, 0.001f);
      EXPECT_NEAR(a->matrix.m[14], 20.0f, 0.001f);
    } else if (k.toolClass == kClassRotateTool) {
      // The entry turns the way a drag shown as the same angle turns.
      const auto* record = dynamic_cast<const RotateObj*>(cmd->Records()[0].get());
      ASSERT_NE(record, nullptr);
      EXPECT_FLOAT_EQ(record->GetAngle(), -0.5f);
    } else {
      const BoundingBox box = a->GetBounds();
      EXPECT_NEAR(box.max.x - box.min.x, 200.0f, 0.01f);
    }
    ASSERT_TRUE(history.Undo());
    ExpectMatrixEq(a->matrix, kIdentityMatrix, 0.001f);
  }

  // Nothing selected: Enter is taken and nothing asked.
  scene->DeselectAll();
  history.Clear();
  ScriptedDialogs dialogs;
  dialogs.move = {5, 5, 0, false};
  Use<TransformTool>(kClassMoveTool);
  EXPECT_TRUE(scene->OnKeyDown(kKeyReturn));
  EXPECT_EQ(history.Count(), 0);
}

}  // namespace
}  // namespace transformtest
