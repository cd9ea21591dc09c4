// The sub-object move, rotate and scale tools: a press that selects and a
// drag that transforms (each recorded and undone), the grabbed point and the
// pivot, tangent handles, the axis lock, elevation, grid snapping, Escape,
// the typed entry, and selections that may only be selected.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/snapping.h"
#include "core/subobjectcmds.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "render/snapquery.h"
#include "tools/subtransformtool.h"
#include "transformtest.h"

namespace {

using transformtest::ExpectNear;
using transformtest::GridSnapper;
using transformtest::ScriptedDialogs;
using transformtest::TransformToolTest;

// An outline object whose sub-objects are the points of an open outline;
// it rebuilds the outline whenever an update ends.
class Outline : public transformtest::OutlineObject<kClassFence> {
 public:
  using OutlineObject::OutlineObject;
  bool CanTransformSubObjects() const override { return movable; }
  bool HasSubObjectHeights() const override { return raisable; }
  int EndUpdate() override {
    shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
    return Object::EndUpdate();
  }
  CurvePoint& Point(int index) const {
    return shape.curves[0]->points.at(static_cast<size_t>(index));
  }

  bool movable = true;
  bool raisable = false;
};

class SubTransformToolTest : public TransformToolTest {
 public:
  SubTransformToolTest() {
    registry.Register(&outlineCreator);
    std::vector<ControlCreator*> tools;
    AppendSubObjectToolCreators(tools);
    AppendSubTransformToolCreators(tools);
    for (ControlCreator* creator : tools) registry.Register(creator);
    // Four points along x on the ground, 160 inches (about 77 pixels) apart.
    outline = static_cast<Outline*>(table.CreateControl(Outline::kClassId));
    std::vector<Point3> points;
    for (float x : kXs) points.emplace_back(x, 0.0f, 600.0f);
    outline->shape.SetFromPoints(kIdentityMatrix, points, {}, false);
    outline->shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
    scene->AddObject(outline, true);
    outline->Select(true);
    scene->Flags().SetSubObjectMode(true);
    settings.angleSnap = false;
  }

  template <class T = SubTransformTool>
  T* UseTool(int classId) {
    return Use<T>(classId);
  }
  int32_t Id(int index) const {
    std::vector<int32_t> ids;
    outline->ListSubObjects(ids);
    return ids.at(static_cast<size_t>(index));
  }
  Point3 Pos(int index) const { return outline->Point(index).position; }
  std::vector<Point3> Positions() const {
    std::vector<Point3> out;
    for (int i = 0; i < 4; ++i) out.push_back(Pos(i));
    return out;
  }
  QPoint At(int index) const { return Screen(Pos(index)); }
  std::vector<int> Selected() const {
    std::vector<int> out;
    for (int i = 0; i < 4; ++i) {
      if (outline->IsSubObjectSelected(Id(i))) out.push_back(i);
    }
    return out;
  }
  void SelectOnly(const std::vector<int>& indices) {
    scene->Selection().DeselectSubObjects(nullptr);
    for (int i : indices) outline->SelectSubObject(Id(i), true);
  }
  // Gives the point tangent handles 100 inches before and after it along z.
  void GiveHandles(int index, int kind) {
    CurvePoint& p = outline->Point(index);
    p.kind = kind;
    p.inHandle = p.position + Point3(0.0f, 0.0f, -100.0f);
    p.outHandle = p.position + Point3(0.0f, 0.0f, 100.0f);
  }
  void Enter() {
    EXPECT_TRUE(scene->OnKeyDown(kKeyReturn));
    scene->OnKeyUp(kKeyReturn);
  }
  static void ExpectAllNear(const std::vector<Point3>& actual, const std::vector<Point3>& expected,
                            float tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectNear(actual[i], expected[i], tolerance);
    }
  }
  // Undo puts `before` back, redo `after`, leaving the state redone.
  void ExpectUndoRedo(const std::vector<Point3>& before, const std::vector<Point3>& after) {
    ASSERT_TRUE(history.CanUndo());
    history.Undo();
    ExpectAllNear(Positions(), before, 0.001f);
    history.Redo();
    ExpectAllNear(Positions(), after, 0.001f);
  }

  static constexpr float kXs[4] = {360.0f, 520.0f, 680.0f, 840.0f};
  // About two inches per pixel in the test view.
  static constexpr float kPixelSlack = 3.0f;
  ClassCreator<Outline> outlineCreator;
  Outline* outline = nullptr;
};

TEST_F(SubTransformToolTest, PressOnAnUnselectedPointSelectsItThenMovesIt) {
  auto* tool = UseTool<SubMoveTool>(kClassSubMoveTool);
  SelectOnly({0, 2});
  const std::vector<Point3> start = Positions();
  const QPoint from = At(1);
  const QPoint to = from + QPoint(30, 20);
  const Point3 delta = Ground(to) - Ground(from);
  Drag(from, to);

  EXPECT_EQ(Selected(), std::vector<int>{1});
  std::vector<Point3> moved = start;
  moved[1] = moved[1] + delta;
  ExpectAllNear(Positions(), moved, 0.01f);
  EXPECT_EQ(history.GetUndoName(), QStringLiteral("Move"));
  EXPECT_FALSE(tool->IsTransforming());
  EXPECT_FALSE(outline->IsUpdating()) << "the gesture's update is closed";

  ExpectUndoRedo(start, moved);
  // Two steps: the move, then the selection.
  history.Undo();
  ExpectAllNear(Positions(), start, 0.001f);
  EXPECT_EQ(Selected(), std::vector<int>{1});
  ASSERT_TRUE(history.CanUndo());
  history.Undo();
  EXPECT_EQ(Selected(), (std::vector<int>{0, 2}));
  history.Redo();
  history.Redo();
  EXPECT_EQ(Selected(), std::vector<int>{1});
  ExpectAllNear(Positions(), moved, 0.001f);
}

TEST_F(SubTransformToolTest, DragOnASelectedPointMovesTheWholeSubSelection) {
  struct Case {
    std::vector<int> selected;
    int pressed;
  };
  const std::vector<Case> cases = {{{0, 1, 2}, 1}, {{1, 3}, 3}, {{2}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pressed);
    auto* tool = UseTool<SubMoveTool>(kClassSubMoveTool);
    history.Clear();
    SelectOnly(c.selected);
    const std::vector<Point3> start = Positions();
    const QPoint from = At(c.pressed);
    const QPoint to = from + QPoint(-25, 40);

    ASSERT_TRUE(scene->OnLButtonDown(from));
    ASSERT_EQ(tool->GetEntries().size(), c.selected.size());
    // The grabbed position lies on the pick ray, within a pixel of the point.
    ExpectNear(tool->GetGrabPoint(), start[static_cast<size_t>(c.pressed)], kPixelSlack);
    const float lo = kXs[c.selected.front()];
    const float hi = kXs[c.selected.back()];
    ExpectNear(tool->GetPivotPoint(), Point3((lo + hi) * 0.5f, 0.0f, 600.0f), 0.01f);

    // The first step past the threshold opens the gesture and moves nothing.
    scene->OnMouseMove(from + QPoint(0, 5));
    EXPECT_TRUE(tool->IsTransforming());
    EXPECT_TRUE(outline->IsUpdating());
    ExpectAllNear(Positions(), start, 0.0001f);

    scene->OnMouseMove(to);
    EXPECT_TRUE(scene->OnLButtonUp(to));
    const Point3 delta = Ground(to) - Ground(from);
    std::vector<Point3> moved = start;
    for (int i : c.selected) moved[static_cast<size_t>(i)] = start[static_cast<size_t>(i)] + delta;
    ExpectAllNear(Positions(), moved, 0.01f);
    EXPECT_EQ(Selected(), c.selected) << "pressing a selected point keeps the selection";
    EXPECT_EQ(tool->GetReadout().left(11), QStringLiteral("Distance = "));
    ExpectUndoRedo(start, moved);
    history.Undo();
    EXPECT_FALSE(history.CanUndo()) << "only the move was recorded";
  }
}

TEST_F(SubTransformToolTest, EscapeDuringADragPutsEveryPointBackAndRecordsNothing) {
  for (int classId : {kClassSubMoveTool, kClassSubRotateTool, kClassSubScaleTool}) {
    // The design's modified mark, set by every frame of the drag, is given
    // back as it was before the drag.
    for (bool modifiedBefore : {false, true}) {
      SCOPED_TRACE(testing::Message() << classId << (modifiedBefore ? " modified" : ""));
      auto* tool = UseTool(classId);
      history.Clear();
      SelectOnly({1, 2, 3});
      const std::vector<Point3> start = Positions();
      const QPoint from = At(3);
      const QPoint to = from + QPoint(-40, -60);
      if (modifiedBefore) {
        scene->SetModified();
      } else {
        scene->ClearModified();
      }
      ASSERT_TRUE(scene->OnLButtonDown(from));
      scene->OnMouseMove(from + (to - from) / 2);
      scene->OnMouseMove(to);
      tool->Update();
      EXPECT_TRUE(scene->IsModified()) << "a frame of the drag";
      EXPECT_TRUE(scene->OnKeyDown(kKeyEscape));
      scene->OnKeyUp(kKeyEscape);
      scene->OnLButtonUp(to);

      ExpectAllNear(Positions(), start, 0.0001f);
      EXPECT_FALSE(history.CanUndo());
      EXPECT_EQ(scene->IsModified(), modifiedBefore);
      EXPECT_FALSE(tool->IsTransforming());
      EXPECT_TRUE(tool->GetEntries().empty());
      EXPECT_FALSE(outline->IsUpdating());
      EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    }
  }
}

TEST_F(SubTransformToolTest, ToolSwitchDuringADragLeavesTheDesignUnmodified) {
  UseTool(kClassSubScaleTool);
  SelectOnly({0, 3});
  const std::vector<Point3> start = Positions();
  scene->ClearModified();
  ASSERT_TRUE(scene->OnLButtonDown(At(3)));
  scene->OnMouseMove(At(3) + QPoint(0, -10));
  scene->OnMouseMove(At(3) + QPoint(0, -50));
  ASSERT_TRUE(outline->IsUpdating());
  scene->Tools().GetTool()->Update();
  scene->SetTool(kClassSubMoveTool);
  ExpectAllNear(Positions(), start, 0.0001f);
  EXPECT_FALSE(outline->IsUpdating());
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(scene->IsModified());
}

TEST_F(SubTransformToolTest, RotateDragTurnsThePointsAboutTheirCentre) {
  auto* tool = UseTool<SubRotateTool>(kClassSubRotateTool);
  SelectOnly({0, 1, 2, 3});
  const std::vector<Point3> start = Positions();
  const Point3 centre(600.0f, 0.0f, 600.0f);
  // Point 3 lies 240 inches east of the centre; drag it a quarter turn.
  const QPoint target = Screen(Point3(600.0f, 0.0f, 840.0f));
  Drag(At(3), target);

  ASSERT_TRUE(history.CanUndo());
  EXPECT_EQ(history.GetUndoName(), QStringLiteral("Rotate"));
  // The pressed point follows the cursor; all keep their distance from the
  // centre and stay on the ground.
  ExpectNear(Pos(3), Ground(target), 2.0f * kPixelSlack);
  for (int i = 0; i < 4; ++i) {
    const Point3 before = start[static_cast<size_t>(i)] - centre;
    const Point3 after = Pos(i) - centre;
    EXPECT_NEAR(std::sqrt(after.Dot(after)), std::sqrt(before.Dot(before)), 0.01f);
    EXPECT_NEAR(Pos(i).y, 0.0f, 0.0001f);
  }
  EXPECT_NEAR(std::fabs(tool->GetAngle()), 1.5707964f, 0.03f);
  EXPECT_EQ(tool->GetReadout().left(8), QStringLiteral("Angle = "));
  ExpectUndoRedo(start, Positions());
}

TEST_F(SubTransformToolTest, ScaleDragChangesDistancesFromThePivot) {
  struct Case {
    int up;  // pixels the cursor moves up
    float factor;
    const char* readout;
  };
  const std::vector<Case> cases = {
      {75, 2.0f, "Scale = 200.0%"},
      {-75, 0.01f, "Scale = 1.0%"},
      {-150, 0.01f, "Scale = 1.0%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.up);
    auto* tool = UseTool<SubScaleTool>(kClassSubScaleTool);
    history.Clear();
    SelectOnly({1, 2, 3});
    const std::vector<Point3> start = Positions();
    const Point3 pivot(680.0f, 0.0f, 600.0f);
    Drag(At(2), At(2) - QPoint(0, c.up));
    EXPECT_NEAR(tool->GetFactor(), c.factor, 0.0001f);
    EXPECT_EQ(tool->GetReadout(), QString::fromLatin1(c.readout));
    std::vector<Point3> scaled = start;
    for (size_t i : {1u, 2u, 3u}) scaled[i] = pivot + (start[i] - pivot) * c.factor;
    ExpectAllNear(Positions(), scaled, 0.01f);
    EXPECT_EQ(history.GetUndoName(), QStringLiteral("Scale"));
    ExpectUndoRedo(start, scaled);
    history.Undo();
  }
}

TEST_F(SubTransformToolTest, GrabbedTangentHandles) {
  GiveHandles(1, kPointBezierCorner);
  GiveHandles(2, kPointBezierCorner);
  const CurvePoint p1 = outline->Point(1);
  const CurvePoint p2 = outline->Point(2);

  // The move tool drags the grabbed handle alone.
  UseTool(kClassSubMoveTool);
  SelectOnly({1, 2});
  const QPoint handle = Screen(p1.outHandle);
  const QPoint to = handle + QPoint(30, 0);
  const Point3 delta = Ground(to) - Ground(handle);
  Drag(handle, to);
  ExpectNear(outline->Point(1).outHandle, p1.outHandle + delta, 0.01f);
  ExpectNear(outline->Point(1).inHandle, p1.inHandle, 0.0001f);
  ExpectNear(outline->Point(1).position, p1.position, 0.0001f);
  ExpectNear(outline->Point(2).position, p2.position, 0.0001f);
  history.Undo();
  ExpectNear(outline->Point(1).outHandle, p1.outHandle, 0.0001f);

  // The scale tool resizes the handles of every selected point about their
  // points and leaves the points in place.
  UseTool(kClassSubScaleTool);
  Drag(handle, handle - QPoint(0, 75));
  for (const CurvePoint* before : {&p1, &p2}) {
    const CurvePoint& after = outline->Point(before == &p1 ? 1 : 2);
    ExpectNear(after.position, before->position, 0.0001f);
    ExpectNear(after.outHandle, before->position + (before->outHandle - before->position) * 2.0f,
               0.01f);
    ExpectNear(after.inHandle, before->position + (before->inHandle - before->position) * 2.0f,
               0.01f);
  }
  history.Undo();

  // The rotate tool hides the handles while it is current; a press where a
  // handle was takes no handle, so the drag turns points or nothing at all.
  ASSERT_TRUE(scene->Flags().ShowTangentHandles());
  auto* rotate = UseTool(kClassSubRotateTool);
  EXPECT_FALSE(scene->Flags().ShowTangentHandles());
  ASSERT_TRUE(scene->OnLButtonDown(handle));
  for (const auto& entry : rotate->GetEntries()) EXPECT_GE(entry->id, 0);
  scene->OnLButtonUp(handle);
  UseTool(kClassSubMoveTool);
  EXPECT_TRUE(scene->Flags().ShowTangentHandles());
}

TEST_F(SubTransformToolTest, ShiftLocksTheMoveToTheLargerAxis) {
  struct Case {
    QPoint drag;  // pixels
    bool keepX;   // x moves, z stays
  };
  const std::vector<Case> cases = {{{50, 20}, true}, {{20, -50}, false}, {{40, 40}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag.x());
    auto* tool = UseTool<SubMoveTool>(kClassSubMoveTool);
    history.Clear();
    SelectOnly({1});
    const Point3 start = Pos(1);
    const QPoint from = At(1);
    const QPoint to = from + c.drag;
    EXPECT_TRUE(scene->OnLButtonDown(from));
    SetKeyDown(kKeyShift, true);
    for (int step = 1; step <= 4; ++step) scene->OnMouseMove(from + c.drag * step / 4);
    EXPECT_TRUE(tool->IsAxisLocked());
    EXPECT_TRUE(scene->OnLButtonUp(to));
    SetKeyDown(kKeyShift, false);
    const Point3 delta = Ground(to) - Ground(from);
    const Point3 moved = Pos(1) - start;
    if (c.keepX) {
      EXPECT_NEAR(moved.x, delta.x, 0.01f);
      EXPECT_EQ(moved.z, 0.0f);
    } else {
      EXPECT_EQ(moved.x, 0.0f);
      EXPECT_NEAR(moved.z, delta.z, 0.01f);
    }
    history.Undo();
  }
}

TEST_F(SubTransformToolTest, CtrlDragRaisesPointsOnlyWhereElevationIsAvailable) {
  for (bool raisable : {true, false}) {
    SCOPED_TRACE(raisable);
    outline->raisable = raisable;
    // Raisable points keep their height in a point value.
    outline->shape.heightIndex = raisable ? 1 : -1;
    outline->shape.minHeight = -1000.0f;
    outline->shape.maxHeight = 1000.0f;
    auto* tool = UseTool<SubMoveTool>(kClassSubMoveTool);
    tool->OnSelectionChanged();
    EXPECT_EQ(tool->IsElevationAvailable(), raisable);
    QString help;
    tool->ShowHelpText(help);
    EXPECT_EQ(help.contains(QStringLiteral("change elevation")), raisable);
    history.Clear();
    SelectOnly({1});
    const Point3 start = Pos(1);
    const QPoint from = At(1);
    const QPoint to = from + QPoint(0, -40);
    EXPECT_TRUE(scene->OnLButtonDown(from));
    SetKeyDown(kKeyControl, true);
    for (int step = 1; step <= 4; ++step) scene->OnMouseMove(from + (to - from) * step / 4);
    EXPECT_EQ(tool->IsElevationMode(), raisable);
    EXPECT_TRUE(scene->OnLButtonUp(to));
    SetKeyDown(kKeyControl, false);
    const Point3 moved = Pos(1) - start;
    if (raisable) {
      EXPECT_GT(std::fabs(moved.y), 40.0f);
      EXPECT_EQ(moved.x, 0.0f);
      EXPECT_EQ(moved.z, 0.0f);
    } else {
      EXPECT_EQ(moved.y, 0.0f);
      EXPECT_GT(std::fabs(moved.z), 40.0f);
    }
    ASSERT_TRUE(history.CanUndo());
    history.Undo();
    ExpectNear(Pos(1), start, 0.0001f);
  }
}

TEST_F(SubTransformToolTest, GridSnappingMovesPointsByWholeGridSteps) {
  GridSnapper snapper;
  snapper.step = 24.0f;
  settings.gridSize = 24.0f;
  UseTool(kClassSubMoveTool);
  // A lone point lands on the grid; several points keep their places
  // relative to it and move by whole steps.
  outline->Point(1).position = Point3(530.0f, 0.0f, 605.0f);
  struct Case {
    std::vector<int> selected;
    bool lone;
  };
  for (const Case& c : std::vector<Case>{{{1}, true}, {{1, 2}, false}}) {
    SCOPED_TRACE(c.lone);
    history.Clear();
    SelectOnly(c.selected);
    const std::vector<Point3> start = Positions();
    Drag(At(1), At(1) + QPoint(37, 23));
    for (int i : c.selected) {
      const Point3 p = Pos(i);
      const Point3 d = p - start[static_cast<size_t>(i)];
      const Point3 checked = c.lone ? p : d;
      EXPECT_NEAR(std::remainder(checked.x, 24.0f), 0.0f, 0.01f) << i;
      EXPECT_NEAR(std::remainder(checked.z, 24.0f), 0.0f, 0.01f) << i;
      EXPECT_GT(std::fabs(d.x) + std::fabs(d.z), 24.0f) << i;
    }
    history.Undo();
  }
}

// The application's snapping, installed for one test.
struct InstalledSnapping {
  InstalledSnapping() { InstallSnapping(); }
  ~InstalledSnapping() { UninstallSnapping(); }
  InstalledSnapping(const InstalledSnapping&) = delete;
  InstalledSnapping& operator=(const InstalledSnapping&) = delete;
};

TEST_F(SubTransformToolTest, ALonePointIsNotHeldBackByItsOwnOutline) {
  InstalledSnapping snapping;
  settings.snapEnabled = true;
  // Points, edges and midpoints but no grid: only outlines offer candidates,
  // and the dragged point's outline is the only one there is.
  settings.snapTypes = static_cast<uint32_t>(SnapKind::DefaultTypes & ~SnapKind::Grid);
  UseTool(kClassSubMoveTool);
  SelectOnly({1});
  const Point3 start = Pos(1);
  const QPoint from = At(1);
  const QPoint to = from + QPoint(0, 20);
  // Small steps away from the outline, every one well within the snap
  // tolerance of where the point and its segments were.
  ASSERT_TRUE(scene->OnLButtonDown(from));
  for (int y = 4; y <= 20; y += 2) scene->OnMouseMove(from + QPoint(0, y));
  EXPECT_TRUE(scene->OnLButtonUp(to));
  ExpectNear(Pos(1), start + (Ground(to) - Ground(from)), 0.01f);
}

TEST_F(SubTransformToolTest, EnterAppliesTypedValuesAsOneCommand) {
  ScriptedDialogs dialogs;
  const Point3 centre(600.0f, 0.0f, 600.0f);
  struct Case {
    const char* name;
    int classId;
    TransformEntryDialogs::MoveEntry move;
    float angle;
    float scale;
    bool ok;
    const char* command;  // null: nothing recorded
    // The expected position of point 3 (840, 0, 600).
    Point3 point3;
  };
  const float quarter = 1.5707964f;
  const std::vector<Case> cases = {
      {"move", kClassSubMoveTool, {10.0f, 20.0f, 0.0f, false}, 0, 1, true, "Move",
       {850.0f, 0.0f, 620.0f}},
      {"rotate 90", kClassSubRotateTool, {}, quarter, 1, true, "Rotate", {600.0f, 0.0f, 840.0f}},
      {"scale 150%", kClassSubScaleTool, {}, 0, 1.5f, true, "Scale", {960.0f, 0.0f, 600.0f}},
      {"cancelled", kClassSubRotateTool, {}, quarter, 1, false, nullptr, {}},
      {"zero move", kClassSubMoveTool, {0.0f, 0.0f, 0.0f, false}, 0, 1, true, nullptr, {}},
      {"move not a number", kClassSubMoveTool, {10.0f, std::nanf(""), 0.0f, false}, 0, 1, true,
       nullptr, {}},
      {"zero angle", kClassSubRotateTool, {}, 0.0f, 1, true, nullptr, {}},
      {"scale 100%", kClassSubScaleTool, {}, 0, 1.0f, true, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseTool(c.classId);
    history.Clear();
    SelectOnly({0, 1, 2, 3});
    dialogs.move = c.move;
    dialogs.angle = c.angle;
    dialogs.scale = c.scale;
    dialogs.ok = c.ok;
    const std::vector<Point3> start = Positions();
    Enter();
    if (!c.command) {
      EXPECT_FALSE(history.CanUndo());
      ExpectAllNear(Positions(), start, 0.0f);
      continue;
    }
    ASSERT_TRUE(history.CanUndo());
    EXPECT_EQ(history.GetUndoName(), QString::fromLatin1(c.command));
    ExpectNear(Pos(3), c.point3, 0.01f);
    // Every point kept its place relative to point 3's change: check the
    // opposite end by symmetry about the centre for rotate and scale.
    if (c.classId != kClassSubMoveTool) ExpectNear(Pos(0), centre * 2.0f - c.point3, 0.01f);
    ExpectUndoRedo(start, Positions());
    history.Undo();
  }
}

TEST_F(SubTransformToolTest, EnterWithoutSelectedPointsRecordsNothing) {
  ScriptedDialogs dialogs;
  dialogs.angle = 1.0f;
  UseTool(kClassSubRotateTool);
  SelectOnly({});
  Enter();
  EXPECT_FALSE(history.CanUndo());
}

TEST_F(SubTransformToolTest, ObjectsThatRefusePointTransformsOnlySelect) {
  ScriptedDialogs dialogs;
  dialogs.scale = 2.0f;
  outline->movable = false;
  auto* tool = UseTool(kClassSubScaleTool);
  EXPECT_FALSE(tool->IsAllowed());
  EXPECT_EQ(tool->GetCommandId(), SubTransformTool::kSelectOnlyCommandId);
  SelectOnly({1});
  const std::vector<Point3> start = Positions();
  // A drag on a selected point moves nothing: it is a band.
  ASSERT_TRUE(scene->OnLButtonDown(At(1)));
  EXPECT_TRUE(tool->GetEntries().empty());
  scene->OnMouseMove(At(1) + QPoint(20, -30));
  EXPECT_FALSE(tool->IsTransforming());
  EXPECT_FALSE(tool->GetBand().IsEmpty());
  scene->OnLButtonUp(At(1) + QPoint(20, -30));
  ExpectAllNear(Positions(), start, 0.0f);
  // A press on an unselected point selects it at the release only, and
  // Enter changes nothing.
  history.Clear();
  SelectOnly({1});
  ASSERT_TRUE(scene->OnLButtonDown(At(2)));
  EXPECT_EQ(Selected(), std::vector<int>{1});
  EXPECT_TRUE(scene->OnLButtonUp(At(2)));
  EXPECT_EQ(Selected(), std::vector<int>{2});
  Enter();
  ExpectAllNear(Positions(), start, 0.0f);
  history.Undo();
  EXPECT_EQ(Selected(), std::vector<int>{1}) << "the click was the one step recorded";
  EXPECT_FALSE(history.CanUndo());

  // Allowed again once the selection changes.
  outline->movable = true;
  tool->OnSelectionChanged();
  EXPECT_TRUE(tool->IsAllowed());
  EXPECT_EQ(tool->GetCommandId(), SubScaleTool::kCommandId);
}

}  // namespace
