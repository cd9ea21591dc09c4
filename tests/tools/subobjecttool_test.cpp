// The sub-object select tool: clicks, Shift toggles, segment clicks, bands
// in either direction, Ctrl insertion, the drag threshold and Escape, each
// change checked as one undoable step.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/subobjectcmds.h"
#include "geometry/shape.h"
#include "tools/subobjecttool.h"
#include "transformtest.h"

namespace {

using transformtest::TransformToolTest;

// An outline object: its sub-objects are the points of an open outline.
class Edging : public transformtest::OutlineObject<kClassFence> {
 public:
  using OutlineObject::OutlineObject;
  // Rebuilds the outline before the base class closes the update, so that it matches the points as
  // soon as an edit ends.
  int EndUpdate() override {
    shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
    return Object::EndUpdate();
  }
  // Reads the first curve only and does not check that there is one; the fixture creates it with
  // SetFromPoints.
  size_t PointCount() const { return shape.curves[0]->points.size(); }
};

class SubSelectToolTest : public TransformToolTest {
 public:
  // The order matters: the creators are registered before the object and the tool are made by
  // class id. The object is then selected and sub-object mode switched on, because without either
  // of them a click selects no point, as two tests below check.
  SubSelectToolTest() {
    registry.Register(&edgingCreator);
    std::vector<ControlCreator*> tools;
    AppendSubObjectToolCreators(tools);
    for (ControlCreator* creator : tools) registry.Register(creator);
    // Four points along x on the ground, 160 inches (about 77 pixels) apart.
    edging = static_cast<Edging*>(table.CreateControl(Edging::kClassId));
    std::vector<Point3> points;
    for (float x : kXs) points.emplace_back(x, 0.0f, 600.0f);
    edging->shape.SetFromPoints(kIdentityMatrix, points, {}, false);
    edging->shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
    scene->AddObject(edging, true);
    edging->Select(true);
    scene->Flags().SetSubObjectMode(true);
    tool = Use<SubSelectTool>(kClassSubSelectTool);
  }

  // Turns a point index into the object's own sub-object id. The list is fetched anew on each
  // call, since inserting a point changes it; an index past the end throws.
  int32_t Id(int index) const {
    std::vector<int32_t> ids;
    edging->ListSubObjects(ids);
    return ids.at(static_cast<size_t>(index));
  }
  // Uses the starting coordinates, not the current points. After an insertion between points 1 and
  // 2, At(2) still gives the place at x = 680, but the point there now has index 3.
  QPoint At(int index) const { return Screen(Point3(kXs[index], 0.0f, 600.0f)); }
  // The indices of the selected points.
  std::vector<int> Selected() const {
    // Indices come out in ascending order, so expected lists must be written that way too. The
    // loop runs to the current count and so includes inserted points.
    std::vector<int> out;
    for (size_t i = 0; i < edging->PointCount(); ++i) {
      if (edging->IsSubObjectSelected(Id(static_cast<int>(i)))) out.push_back(static_cast<int>(i));
    }
    return out;
  }
  // Sets the selection directly on the object rather than through the tool, which leaves no step
  // in the undo history.
  void SelectOnly(const std::vector<int>& indices) {
    scene->Selection().DeselectSubObjects(nullptr);
    for (int i : indices) edging->SelectSubObject(Id(i), true);
  }
  // The key is held across the move, the press and the release. Both button events must be
  // reported as handled, even in tests where the click selects nothing.
  void Click(const QPoint& at, int key = 0) {
    if (key) SetKeyDown(key, true);
    scene->OnMouseMove(at);
    EXPECT_TRUE(scene->OnLButtonDown(at));
    EXPECT_TRUE(scene->OnLButtonUp(at));
    if (key) SetKeyDown(key, false);
  }
  // The selection survives undo and redo of the step just recorded.
  void ExpectUndoable(const std::vector<int>& before, const std::vector<int>& after) {
    // Leaves the state redone, so the selection afterwards is again the one in after.
    history.Undo();
    EXPECT_EQ(Selected(), before);
    history.Redo();
    EXPECT_EQ(Selected(), after);
  }

  static constexpr float kXs[4] = {360.0f, 520.0f, 680.0f, 840.0f};
  ClassCreator<Edging> edgingCreator;
  Edging* edging = nullptr;
  SubSelectTool* tool = nullptr;
};

TEST_F(SubSelectToolTest, ClicksSelectToggleAndClearAsOneUndoableStep) {
  struct Case {
    const char* name;
    std::vector<int> before;
    int key;        // held during the click (0: none)
    int target;     // point index clicked, -1 for the segment 1-2, -2 for empty ground
    std::vector<int> after;
  };
  // In the segment case with Shift, point 1 is already selected and must stay so: toggling both
  // ends would leave {2} instead of {1, 2}.
  const std::vector<Case> cases = {
      {"plain click replaces", {0, 3}, 0, 1, {1}},
      {"shift adds an unselected point", {0}, kKeyShift, 2, {0, 2}},
      {"shift takes a selected point out", {0, 2}, kKeyShift, 2, {0}},
      {"segment click takes both ends", {3}, 0, -1, {1, 2}},
      {"shift segment click adds both ends, never toggles", {1}, kKeyShift, -1, {1, 2}},
      {"empty ground clears", {0, 1}, 0, -2, {}},
      {"shift on empty ground keeps", {0, 1}, kKeyShift, -2, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from an empty history lets CanUndo tell whether this click alone recorded a step.
    history.Clear();
    SelectOnly(c.before);
    QPoint at;
    if (c.target >= 0) {
      at = At(c.target);
    } else if (c.target == -1) {
      at = (At(1) + At(2)) / 2;
    } else {
      // This lies 150 inches off the line of points in z, far from both the points and the
      // segments.
      at = Screen(Point3(600.0f, 0.0f, 450.0f));
    }
    Click(at, c.key);
    EXPECT_EQ(Selected(), c.after);
    // Only the case of Shift on empty ground leaves the selection as it was, and then no step may
    // be recorded.
    if (c.before == c.after) {
      EXPECT_FALSE(history.CanUndo());
    } else {
      ASSERT_TRUE(history.CanUndo());
      ExpectUndoable(c.before, c.after);
    }
  }
}

TEST_F(SubSelectToolTest, SecondClickOnEmptyGroundRecordsNothing) {
  SelectOnly({0});
  const QPoint ground = Screen(Point3(600.0f, 0.0f, 450.0f));
  Click(ground);
  ASSERT_TRUE(history.CanUndo());
  // The first click cleared point 0 and recorded that. With the history emptied, a step found
  // after the second click could only come from a click that had nothing left to clear.
  history.Clear();
  Click(ground);
  EXPECT_FALSE(history.CanUndo());
}

TEST_F(SubSelectToolTest, UnselectedObjectsKeepTheirPoints) {
  edging->Select(false);
  Click(At(1));
  // The object is selected again before its points are read, so the check covers the state in
  // which they can be edited.
  edging->Select(true);
  EXPECT_TRUE(Selected().empty());
}

TEST_F(SubSelectToolTest, BandSelectsThePointsInsideInEitherDirection) {
  // Around points 1 and 2; point 0 and 3 lie outside.
  const QPoint topLeft = At(1) + QPoint(-10, -10);
  // The 10-pixel margin takes in points 1 and 2 whole, while their outer neighbours are about 77
  // pixels away.
  const QPoint bottomRight = At(2) + QPoint(10, 10);
  struct Case {
    const char* name;
    QPoint from, to;
    int key;
    std::vector<int> before, after;
  };
  const std::vector<Case> cases = {
      {"down-right", topLeft, bottomRight, 0, {0}, {1, 2}},
      {"up-left", bottomRight, topLeft, 0, {0}, {1, 2}},
      {"shift adds", topLeft, bottomRight, kKeyShift, {3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history.Clear();
    SelectOnly(c.before);
    if (c.key) SetKeyDown(c.key, true);
    Drag(c.from, c.to);
    if (c.key) SetKeyDown(c.key, false);
    EXPECT_EQ(Selected(), c.after);
    // The band must be empty again after the release, or it would carry over into the next
    // gesture.
    EXPECT_TRUE(tool->GetBand().IsEmpty());
    ExpectUndoable(c.before, c.after);
  }
}

TEST_F(SubSelectToolTest, MovingTwoPixelsIsAClickThreeMakeABand) {
  struct Case {
    int offset;
    bool band;
  };
  for (const Case& c : std::vector<Case>{{2, false}, {3, true}}) {
    SCOPED_TRACE(c.offset);
    SelectOnly({});
    // Pressed on point 1: a click selects it, while the small band beside
    // it holds no whole point rectangle.
    const QPoint press = At(1);
    EXPECT_TRUE(scene->OnLButtonDown(press));
    scene->OnMouseMove(press + QPoint(c.offset, 0));
    // Checked while the button is still down, since this is where the move has to be told apart
    // from a click.
    EXPECT_EQ(tool->HasDragStarted(), c.band);
    EXPECT_TRUE(scene->OnLButtonUp(press + QPoint(c.offset, 0)));
    EXPECT_EQ(Selected(), c.band ? std::vector<int>{} : std::vector<int>{1});
  }
}

TEST_F(SubSelectToolTest, CtrlClickOnTheOutlineInsertsOnlyAPoint) {
  SelectOnly({0});
  const size_t count = edging->PointCount();
  // The midpoint is about 38 pixels from either end, so the click meets the segment and not a
  // point.
  Click((At(1) + At(2)) / 2, kKeyControl);
  EXPECT_EQ(edging->PointCount(), count + 1);
  ASSERT_TRUE(history.CanUndo());
  history.Undo();
  EXPECT_EQ(edging->PointCount(), count);
  // Only the insertion was recorded.
  EXPECT_FALSE(history.CanUndo());
  history.Redo();
  EXPECT_EQ(edging->PointCount(), count + 1);
}

TEST_F(SubSelectToolTest, HoverWithCtrlShowsTheInsertMarker) {
  SetKeyDown(kKeyControl, true);
  // The marker and the cursor are read after a mouse move, both here and once Ctrl is released.
  scene->OnMouseMove((At(1) + At(2)) / 2);
  EXPECT_TRUE(tool->IsInsertMarkerShown());
  EXPECT_EQ(LastToolCursorIndex(), SubSelectTool::kCursorInsertPoint);
  SetKeyDown(kKeyControl, false);
  scene->OnMouseMove(At(1));
  EXPECT_FALSE(tool->IsInsertMarkerShown());
  EXPECT_EQ(LastToolCursorIndex(), SubSelectTool::kCursorSubObject);
}

TEST_F(SubSelectToolTest, OutsideSubObjectModeAClickSelectsNothing) {
  scene->Flags().SetSubObjectMode(false);
  Click(At(1));
  EXPECT_FALSE(tool->IsCaptured());
  // The mode is restored before the selection is read, so an empty result does not merely reflect
  // the mode being off.
  scene->Flags().SetSubObjectMode(true);
  EXPECT_TRUE(Selected().empty());
  EXPECT_FALSE(history.CanUndo());
}

TEST_F(SubSelectToolTest, LeavingPointEditingEndsInsertPointsMode) {
  // With insert mode on, a plain click on the outline inserts a point.
  scene->Flags().SetInsertPointsMode(true);
  const size_t count = edging->PointCount();
  Click((At(1) + At(2)) / 2);
  ASSERT_EQ(edging->PointCount(), count + 1);

  // Leaving point editing ends insert mode, so that editing points again
  // starts with plain clicks: one on a segment selects its two ends.
  scene->Flags().SetSubObjectMode(false);
  EXPECT_FALSE(scene->Flags().IsInsertPointsMode());
  scene->Flags().SetSubObjectMode(true);
  EXPECT_FALSE(scene->Flags().IsInsertPointsMode());
  // The inserted point took index 2, so the old points 2 and 3, at x = 680 and 840, are now 3 and
  // 4. At still finds them by their starting places.
  Click((At(2) + At(3)) / 2);
  EXPECT_EQ(edging->PointCount(), count + 1);
  EXPECT_EQ(Selected(), (std::vector<int>{3, 4}));
}

TEST_F(SubSelectToolTest, EscapeAbandonsAGestureThenLeavesForTheMoveTool) {
  SelectOnly({0});
  // The band encloses all four points and would select them if completed, so a selection of only
  // point 0 shows that it was dropped.
  Drag(At(0) + QPoint(-10, -10), At(3) + QPoint(10, 10), true);
  EXPECT_EQ(Selected(), std::vector<int>{0});
  EXPECT_FALSE(history.CanUndo());
  EXPECT_TRUE(tool->IsIdle());
  // Delivering the queue here would carry out a tool change posted by the abandoned gesture.
  table.DeliverPostedEvents();
  EXPECT_EQ(scene->Tools().GetTool(), tool) << "an abandoned gesture keeps the tool";

  // With no gesture under way, Escape asks for the move tool. The change is posted and takes
  // effect at delivery, so the current tool is still in place when its key handler returns.
  EXPECT_TRUE(scene->OnKeyDown(kKeyEscape));
  scene->OnKeyUp(kKeyEscape);
  EXPECT_EQ(scene->Tools().GetTool(), tool) << "never replaced inside its own handler";
  table.DeliverPostedEvents();
  ASSERT_NE(scene->Tools().GetTool(), nullptr);
  EXPECT_TRUE(scene->Tools().GetTool()->IsKindOf(kClassMoveTool));
}

}  // namespace
