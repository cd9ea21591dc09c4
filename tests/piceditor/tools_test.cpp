// The tool framework and the navigation tools, driven by synthetic input
// through the canvas logic: class identity, middle-button pan, two-button
// and wheel zoom, key navigation, scrolling at the edges during a drag, and
// the pan, zoom and zoom-rectangle tools.
#include <gtest/gtest.h>

#include "piceditor/app/classes.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/tools/navigationtools.h"
#include "piceditor/tools/selecttool.h"
#include "piceditor/toolbench.h"

namespace {

using dantrel::Tool;
namespace classids = dantrel::classids;

// Each test starts from the bench's SetUp: a fresh App at zoom 1 and a clock at 1000 ms, so no
// held button, key or pan carries over from one test to the next.
class DantrelTools : public dantreltest::ToolBench {};

// Makes each tool through the scene and holds its ancestry against every id registered on the
// bench. Checking the false answers as well as the true ones catches a tool hung under the wrong
// base.
TEST_F(DantrelTools, ClassIdentity) {
  struct Case {
    int classId;
    const char* name;
    // The class itself and all its ancestors. The ellipse tool descends through SelectRectTool,
    // while the polygon tool hangs directly under SelectTool.
    std::vector<int> kinds;
  };
  const Case cases[] = {
      {classids::SelectEllipseTool, "SelectEllipseTool",
       {classids::SelectEllipseTool, classids::SelectRectTool, classids::SelectTool,
        classids::Tool, classids::Control}},
      {classids::SelectPolyTool, "SelectPolyTool",
       {classids::SelectPolyTool, classids::SelectTool, classids::Tool, classids::Control}},
      {classids::ZoomRectTool, "ZoomRectTool",
       {classids::ZoomRectTool, classids::Tool, classids::Control}},
  };
  // The twelve classes that RegisterToolBenchClasses registers. The painting tools are left out
  // because they all share id 0 on this bench and could not be told apart.
  const int all[] = {classids::Control,        classids::Scene,          classids::View,
                     classids::PanTool,        classids::SelectEllipseTool,
                     classids::SelectFreehandTool, classids::SelectPolyTool,
                     classids::SelectRectTool, classids::SelectTool,     classids::Tool,
                     classids::ZoomRectTool,   classids::ZoomTool};
  for (const Case& c : cases) {
    dantrel::ToolBase* tool = Use(c.classId);
    ASSERT_NE(tool, nullptr) << c.name;
    EXPECT_EQ(tool->GetClassId(), c.classId);
    EXPECT_EQ(tool->GetClassName(), QString::fromLatin1(c.name));
    for (int id : all) {
      const bool expected = std::find(c.kinds.begin(), c.kinds.end(), id) != c.kinds.end();
      EXPECT_EQ(tool->IsKindOf(id), expected) << c.name << " kind of " << id;
    }
    // Id 0 is what an unregistered class carries, so a match here would make every tool pass for a
    // painting tool.
    EXPECT_FALSE(tool->IsKindOf(0));
  }
  // The abstract bases make nothing.
  EXPECT_EQ(Use(classids::SelectTool), nullptr);
  EXPECT_EQ(Use(classids::Tool), nullptr);
}

// Uses no fixture, because it fills the shared registry itself with the full set of editor classes
// instead of the bench's twelve.
TEST(DantrelClasses, RegisteredInTheirFixedOrder) {
  struct Case {
    // A pointer, not the value: the ids are set by the registration, which runs after this table
    // is built, so they have to be read through the variable in the loop.
    const int* variable;
    const char* name;
  };
  const Case order[] = {
      {&classids::Control, "Control"},
      {&classids::Scene, "Scene"},
      {&classids::View, "View"},
      {&classids::CloneTool, "CloneTool"},
      {&classids::DrawTool, "DrawTool"},
      {&classids::EraseTool, "EraseTool"},
      {&classids::FillTool, "FillTool"},
      {&classids::MagicWandTool, "MagicWandTool"},
      {&classids::PanTool, "PanTool"},
      {&classids::PasteTool, "PasteTool"},
      {&classids::SelectEllipseTool, "SelectEllipseTool"},
      {&classids::SelectFreehandTool, "SelectFreehandTool"},
      {&classids::SelectPolyTool, "SelectPolyTool"},
      {&classids::SelectRectTool, "SelectRectTool"},
      {&classids::SelectTool, "SelectTool"},
      {&classids::Tool, "Tool"},
      {&classids::ZoomRectTool, "ZoomRectTool"},
      {&classids::ZoomTool, "ZoomTool"},
  };
  // Twice: the ids stay the same.
  for (int round = 0; round < 2; ++round) {
    // The second call must start over and not append to the first, so the count stays 19 in both
    // rounds.
    dantrel::RegisterEditorClasses();
    const dantrel::CreatorRegistry& registry = dantrel::CreatorRegistry::Instance();
    EXPECT_EQ(registry.Count(), 19);  // the placeholder and the eighteen classes
    // The placeholder takes slot 0, so the classes count from 1: Control is 1, Scene 2, and so on
    // to ZoomTool at 18. Inserting a class in the middle of the table shifts every id after it.
    int id = 1;
    for (const Case& c : order) {
      EXPECT_EQ(*c.variable, id) << c.name;
      const dantrel::ControlCreator* creator = registry.Find(id);
      // Has to stop the test, since the next line dereferences the creator.
      ASSERT_NE(creator, nullptr) << c.name;
      EXPECT_EQ(creator->GetClassName(), QString::fromLatin1(c.name));
      ++id;
    }
  }
  // Kinds follow the class tree.
  const dantrel::CreatorRegistry& registry = dantrel::CreatorRegistry::Instance();
  EXPECT_TRUE(registry.IsKindOf(classids::MagicWandTool, classids::SelectTool));
  EXPECT_TRUE(registry.IsKindOf(classids::SelectEllipseTool, classids::SelectRectTool));
  EXPECT_TRUE(registry.IsKindOf(classids::PasteTool, classids::Tool));
  EXPECT_TRUE(registry.IsKindOf(classids::ZoomTool, classids::Control));
  EXPECT_FALSE(registry.IsKindOf(classids::DrawTool, classids::SelectTool));
  EXPECT_FALSE(registry.IsKindOf(classids::Scene, classids::Tool));
  // The registry outlives the test, so it is left empty, as the bench's TearDown leaves it.
  dantrel::CreatorRegistry::Instance().Clear();
}

// Pins the numbers and hints each tool reports. The navigation tools have no options, so their tip
// and panel ids are 0.
TEST_F(DantrelTools, CatalogueTexts) {
  struct Case {
    int classId;
    int command, tip, help, panel;
    // Null where the text is not compared; the ellipse and freehand rows check only their ids.
    const char* hint;
  };
  const Case cases[] = {
      {classids::SelectRectTool, 1009, 1028, 1211, 4006,
       "Left-click and drag to select an area. Hold SHIFT to add to selection, or CTRL to "
       "subtract from selection."},
      {classids::SelectEllipseTool, 1005, 1028, 1212, 4006, nullptr},
      {classids::SelectPolyTool, 1008, 1028, 1213, 4006,
       "Left-click to add points. Right-click when done. Hold SHIFT to add to selection, or "
       "CTRL to subtract from selection."},
      {classids::SelectFreehandTool, 1006, 1028, 1214, 4006, nullptr},
      {classids::PanTool, 1032, 0, 1205, 0, "Left-click and drag to Pan."},
      {classids::ZoomTool, 1033, 0, 1206, 0, "Left-click and drag to zoom."},
      {classids::ZoomRectTool, 1035, 0, 1208, 0, "Left-click and drag to draw rectangle."},
  };
  for (const Case& c : cases) {
    // The cast is unchecked and relies on each class in the table deriving from Tool; the null
    // check comes before the first use.
    auto* tool = static_cast<Tool*>(Use(c.classId));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetCommandId(), c.command);
    EXPECT_EQ(tool->GetOptionsTipId(), c.tip);
    EXPECT_EQ(tool->GetHelpId(), c.help);
    EXPECT_EQ(tool->GetOptionsPanelId(), c.panel);
    EXPECT_FALSE(tool->ForcesOptionsPanel());
    if (c.hint) EXPECT_EQ(tool->GetHelpText(), QString::fromLatin1(c.hint));
  }
}

// At zoom 4 the picture is 256 pixels wide in a canvas of 72, which leaves room to pan. Pan is
// canvas pixels divided by zoom, so the drag of (10, -4) gives (2.5, -1).
TEST_F(DantrelTools, MiddleDragPansFromWhereItStarts) {
  view_->SetZoom(4.0f);
  Use(classids::SelectRectTool);
  EXPECT_TRUE(MiddlePress(At(30, 30)));
  EXPECT_EQ(view_->ViewCursor(), Tool::kCursorPan);
  EXPECT_TRUE(view_->HasCapture());
  EXPECT_TRUE(Move(At(40, 26)));
  EXPECT_FLOAT_EQ(view_->Pan().x(), 10.0f / 4.0f);
  EXPECT_FLOAT_EQ(view_->Pan().y(), -4.0f / 4.0f);
  // A wheel turn during the pan is not taken and changes nothing.
  EXPECT_FALSE(app_->DispatchMouseWheel(1));
  EXPECT_FLOAT_EQ(view_->Zoom(), 4.0f);
  EXPECT_TRUE(MiddleRelease(At(40, 26)));
  EXPECT_FALSE(view_->HasCapture());
  EXPECT_EQ(view_->ViewCursor(), Tool::kCursorSelectRect);
  // A later move is the tool's again.
  Move(At(50, 50));
  EXPECT_FLOAT_EQ(view_->Pan().x(), 2.5f);
}

// Two drags overlap here, each with its own start. The left drag of 4 pixels pans by 1, and the
// middle drag of 8 pixels adds 2, which makes 3. Measured from the left press at 10, the pan would
// jump to (38 - 10) / 4 = 7.
TEST_F(DantrelTools, PanStartedInsideADragDoesNotJump) {
  view_->SetZoom(4.0f);
  Use(classids::PanTool);
  Press(At(10, 10));
  Move(At(14, 10));  // the pan tool itself pans by 4 / 4
  EXPECT_FLOAT_EQ(view_->Pan().x(), 1.0f);
  // The middle button during the drag: its own drag starts where it is.
  MiddlePress(At(30, 10));
  Move(At(38, 10));
  EXPECT_FLOAT_EQ(view_->Pan().x(), 1.0f + 8.0f / 4.0f);
}

// One line changes the zoom by 0.12, and a positive count zooms out unless reverseZoom is set. A
// hundred lines would take 2.0 to -10 and stop at 0.1; minus two hundred would reach 26 and stop
// at 16.
TEST_F(DantrelTools, WheelZoom) {
  struct Case {
    int lines;
    bool reverse;
    float expected;
  };
  const Case cases[] = {
      {1, false, 2.0f - 0.12f}, {-2, false, 2.0f + 0.24f}, {1, true, 2.0f + 0.12f},
      {100, false, 0.1f},       {-200, false, 16.0f},
  };
  Use(classids::SelectRectTool);
  for (const Case& c : cases) {
    // Each row starts from 2.0 again, or the steps of the rows would add up.
    view_->SetZoom(2.0f);
    app_->Settings().reverseZoom = c.reverse;
    EXPECT_TRUE(app_->DispatchMouseWheel(c.lines));
    EXPECT_NEAR(view_->Zoom(), c.expected, 1e-5f) << c.lines << (c.reverse ? " reversed" : "");
  }
}

// A left drag turns into a zoom once the right button joins it. The order of events matters: the
// zoom starts with a move that sees both buttons, not with the right press, and ends with the
// release of either one, here the right.
TEST_F(DantrelTools, TwoButtonsZoomAfterEndingTheLeftOperation) {
  view_->SetZoom(2.0f);
  Use(classids::PanTool);
  Press(At(10, 10));
  EXPECT_TRUE(view_->HasCapture());
  // The right press is left to the tool; the next move sees both buttons.
  RightPress(At(10, 10));
  // This move only enters the zoom and makes y = 30 its start. Counted from the press at y = 10,
  // the next move would be 50 pixels and give 2.5 instead of 2.3.
  Move(At(10, 30));
  EXPECT_EQ(CurrentTool()->NavigationMode(), Tool::Navigation::kZoom);
  EXPECT_EQ(view_->ViewCursor(), Tool::kCursorZoom);
  Move(At(10, 60));  // 30 pixels down from where the zoom began: + 0.3
  EXPECT_NEAR(view_->Zoom(), 2.3f, 1e-5f);
  EXPECT_TRUE(RightRelease(At(10, 60)));
  EXPECT_EQ(CurrentTool()->NavigationMode(), Tool::Navigation::kNone);
  EXPECT_FALSE(view_->HasCapture());
  // The left release that follows changes nothing.
  const QPointF pan = view_->Pan();
  // Only now does the input state lose the left button. The pan drag was already ended when the
  // zoom took over, so this release has nothing to finish.
  Release(At(10, 60));
  EXPECT_EQ(view_->Pan(), pan);
  EXPECT_NEAR(view_->Zoom(), 2.3f, 1e-5f);
}

TEST_F(DantrelTools, LeftPressWhileTheRightButtonIsHeldIsSwallowed) {
  Use(classids::SelectRectTool);
  // Set in the input state without a right-press event, so the held button alone must keep the
  // left press from starting a selection. The press still counts as taken.
  Input().rightButton = true;
  EXPECT_TRUE(Press(At(10, 10)));
  EXPECT_FALSE(CurrentTool()->IsCaptured());
  EXPECT_EQ(static_cast<dantrel::SelectTool*>(CurrentTool())->GetState(),
            dantrel::SelectTool::kIdle);
}

TEST_F(DantrelTools, ArrowKeysScrollEachTick) {
  view_->SetZoom(4.0f);
  Use(classids::SelectRectTool);
  // The key press only marks the key as held; the pan changes in Tick, for as long as the key
  // stays down.
  EXPECT_TRUE(KeyDown(Tool::kKeyRight));
  EXPECT_TRUE(Tick());
  // 200 units a second toward the outside, times 4, the frame step and 1 / zoom.
  const float step = view_->FrameStepSeconds();
  EXPECT_NEAR(view_->Pan().x(), -200.0f * 4.0f * step / 4.0f, 1e-4f);
  EXPECT_FLOAT_EQ(view_->Pan().y(), 0.0f);
  EXPECT_TRUE(KeyUp(Tool::kKeyRight));
  const QPointF pan = view_->Pan();
  EXPECT_FALSE(Tick());
  EXPECT_EQ(view_->Pan(), pan);
  // Up scrolls the other way on the other axis.
  KeyDown(Tool::kKeyUp);
  Tick();
  EXPECT_GT(view_->Pan().y(), 0.0f);
}

// The plus keys shrink the zoom by a factor of 0.9 a tick and the minus keys raise it by 1.1, so
// from 2.0 the first tick gives 1.8 or 2.2.
TEST_F(DantrelTools, PlusAndMinusZoomInSteps) {
  Use(classids::ZoomRectTool);  // navigates by keys like the selection tools
  struct Case {
    int key;
    float factor;
    float limit;
  };
  const Case cases[] = {
      {Tool::kKeyNumpadAdd, 0.9f, 0.1f},
      {Tool::kKeyPlusEquals, 0.9f, 0.1f},
      {Tool::kKeyNumpadSubtract, 1.1f, 16.0f},
      {Tool::kKeyMinus, 1.1f, 16.0f},
  };
  for (const Case& c : cases) {
    view_->SetZoom(2.0f);
    EXPECT_TRUE(KeyDown(c.key));
    Tick();
    EXPECT_NEAR(view_->Zoom(), 2.0f * c.factor, 1e-5f) << c.key;
    // Enough to reach either bound: from 2.0 it takes 29 steps of 0.9 to fall to 0.1 and 22 steps
    // of 1.1 to rise to 16. The remaining ticks show that the zoom stays there.
    for (int i = 0; i < 60; ++i) Tick();
    EXPECT_FLOAT_EQ(view_->Zoom(), c.limit) << c.key;
    // Without the release this key would still be held in the next row and work against that row's
    // key.
    KeyUp(c.key);
  }
}

// These two tools take the navigation keys, so nobody else acts on them, yet a tick with both keys
// held reports no work and leaves pan and zoom alone.
TEST_F(DantrelTools, PanAndZoomToolsDoNoKeyNavigation) {
  view_->SetZoom(4.0f);
  for (int classId : {classids::PanTool, classids::ZoomTool}) {
    Use(classId);
    EXPECT_TRUE(KeyDown(Tool::kKeyRight));  // swallowed
    EXPECT_TRUE(KeyDown(Tool::kKeyNumpadAdd));
    EXPECT_FALSE(Tick());
    EXPECT_EQ(view_->Pan(), QPointF(0, 0));
    EXPECT_FLOAT_EQ(view_->Zoom(), 4.0f);
    KeyUp(Tool::kKeyRight);
    KeyUp(Tool::kKeyNumpadAdd);
  }
}

// The same key is refused while the tool is idle and taken once a middle-button pan is under way.
TEST_F(DantrelTools, OtherKeysAreLeftToOthers) {
  Use(classids::ZoomRectTool);
  EXPECT_FALSE(KeyDown('A'));
  MiddlePress(At(10, 10));
  EXPECT_TRUE(KeyDown('A'));  // taken while navigating
}

TEST_F(DantrelTools, LosingActivationEndsNavigationAndForgetsHeldKeys) {
  view_->SetZoom(4.0f);
  Use(classids::SelectRectTool);
  MiddlePress(At(10, 10));
  // Called on the tool itself, with the middle button still down in the input state, so the pan
  // must end without a release. The second half goes through the App instead.
  EXPECT_TRUE(CurrentTool()->OnDeactivate());
  EXPECT_EQ(CurrentTool()->NavigationMode(), Tool::Navigation::kNone);
  EXPECT_FALSE(view_->HasCapture());
  // A key held when the program lost the keyboard sends no release: it must
  // not go on scrolling when the program comes back.
  KeyDown(Tool::kKeyRight);
  app_->Deactivate();
  app_->Activate();
  EXPECT_FALSE(Tick());
  EXPECT_EQ(view_->Pan(), QPointF(0, 0));
}

// Scrolling at the edge needs a drag in progress, so the test presses and moves inside the canvas
// first. At zoom 4 canvas x = 60 is picture x = 32 + (60 - 36) / 4 = 38.
TEST_F(DantrelTools, DragOutsideTheCanvasScrollsAndFollows) {
  view_->SetZoom(4.0f);
  auto* tool = static_cast<dantrel::SelectRectTool*>(Use(classids::SelectRectTool));
  Press(QPoint(40, 40));
  Move(QPoint(60, 60));
  const QPoint cornerInside = tool->Corner();
  const QPointF panBefore = view_->Pan();
  // The pointer rests beyond the right edge: each tick scrolls left and
  // sends the tool a move there.
  view_->SetPointerPos(QPoint(kClientSide + 5, 60));
  EXPECT_TRUE(Tick());
  EXPECT_LT(view_->Pan().x(), panBefore.x());
  EXPECT_GT(tool->Corner().x(), cornerInside.x());
  // Inside again: no scroll.
  view_->SetPointerPos(QPoint(60, 60));
  const QPointF panInside = view_->Pan();
  Tick();
  EXPECT_EQ(view_->Pan(), panInside);
}

// The counterpart of the drag test: the pointer lies outside, but no button was pressed, so the
// tick has nothing to do.
TEST_F(DantrelTools, NoScrollWithoutADrag) {
  view_->SetZoom(4.0f);
  Use(classids::SelectRectTool);
  view_->SetPointerPos(QPoint(-10, -10));
  EXPECT_FALSE(Tick());
  EXPECT_EQ(view_->Pan(), QPointF(0, 0));
}

// The drag runs 10 across and 4 down. With Shift the longer axis is kept and the other falls back
// to the press point, giving (20, 10). Shift is read at the time of the call, so no further move
// is needed.
TEST_F(DantrelTools, ConstrainedPoint) {
  Use(classids::PanTool);
  Press(At(10, 10));
  Move(At(20, 14));
  EXPECT_EQ(CurrentTool()->GetConstrainedPoint(), At(20, 14));
  Shift(true);
  EXPECT_EQ(CurrentTool()->GetConstrainedPoint(), At(20, 10));
}

// ---- The navigation tools --------------------------------------------------------------

TEST_F(DantrelTools, PanToolDragsAndIgnoresTheWheelMeanwhile) {
  view_->SetZoom(4.0f);
  Use(classids::PanTool);
  EXPECT_EQ(view_->ViewCursor(), Tool::kCursorPan);
  EXPECT_TRUE(Press(At(20, 20)));
  EXPECT_TRUE(Move(At(12, 24)));
  EXPECT_FLOAT_EQ(view_->Pan().x(), -8.0f / 4.0f);
  EXPECT_FLOAT_EQ(view_->Pan().y(), 4.0f / 4.0f);
  EXPECT_FALSE(app_->DispatchMouseWheel(1));
  EXPECT_FLOAT_EQ(view_->Zoom(), 4.0f);
  EXPECT_TRUE(Release(At(12, 24)));
  EXPECT_FALSE(view_->HasCapture());
  EXPECT_TRUE(app_->DispatchMouseWheel(1));
  EXPECT_NEAR(view_->Zoom(), 4.0f - 0.12f, 1e-5f);
  // A move without the button does not pan.
  const QPointF pan = view_->Pan();
  EXPECT_FALSE(Move(At(40, 40)));
  EXPECT_EQ(view_->Pan(), pan);
}

TEST_F(DantrelTools, ZoomToolDrag) {
  struct Case {
    bool reverse;
    int dy;
    float expected;
  };
  const Case cases[] = {
      {false, 30, 1.3f}, {true, 30, 0.7f}, {false, -20, 0.8f}, {false, -200, 0.1f},
  };
  Use(classids::ZoomTool);
  EXPECT_EQ(view_->ViewCursor(), Tool::kCursorZoom);
  for (const Case& c : cases) {
    view_->SetZoom(1.0f);
    app_->Settings().reverseZoom = c.reverse;
    Press(QPoint(36, 30));
    // The move is split in two to show that the zoom is measured from the press and not added up:
    // 15 and then 30 pixels give 1.3, where a running sum would give 1.45.
    Move(QPoint(36, 30 + c.dy / 2));
    Move(QPoint(36, 30 + c.dy));
    EXPECT_NEAR(view_->Zoom(), c.expected, 1e-5f) << c.dy << (c.reverse ? " reversed" : "");
    Release(QPoint(36, 30 + c.dy));
    EXPECT_FALSE(view_->HasCapture());
  }
}

// The corner is kept in picture points, so the 4 pixels that At adds are gone again in it. The
// zoom of 6.275 and the pan of (17, 15) are set on release.
TEST_F(DantrelTools, ZoomRectangle) {
  auto* tool = static_cast<dantrel::ZoomRectTool*>(Use(classids::ZoomRectTool));
  Press(At(10, 12));
  EXPECT_TRUE(tool->IsDragging());
  Move(At(20, 22));
  EXPECT_EQ(tool->Corner(), QPoint(20, 22));
  Release(At(20, 22));
  EXPECT_FALSE(tool->IsDragging());
  // min(64 / 10, 64 / 10) - 8 / 64, centred on (15, 17).
  EXPECT_NEAR(view_->Zoom(), 6.4f - 0.125f, 1e-5f);
  EXPECT_FLOAT_EQ(view_->Pan().x(), 32.0f - 15.0f);
  EXPECT_FLOAT_EQ(view_->Pan().y(), 32.0f - 17.0f);
}

// Press and release on one point span no area to fit, so the zoom goes to its upper bound of 16
// with the clicked point in the centre, a pan of (-8, 8).
TEST_F(DantrelTools, ZoomRectangleClickZoomsToTheMost) {
  Use(classids::ZoomRectTool);
  Click(At(40, 24));
  EXPECT_FLOAT_EQ(view_->Zoom(), 16.0f);
  EXPECT_FLOAT_EQ(view_->Pan().x(), 32.0f - 40.0f);
  EXPECT_FLOAT_EQ(view_->Pan().y(), 32.0f - 24.0f);
}

// Each row breaks off a drag from (10, 10) to (30, 30) in a different way. If the drag survived,
// the release would zoom to 64 / 20 - 0.125 = 3.075, so an unchanged zoom of 1 proves the cancel.
TEST_F(DantrelTools, ZoomRectangleCancelled) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture the fixture and are handed it as an
    // argument.
    void (*cancel)(DantrelTools&);
  };
  const Case cases[] = {
      {"escape", [](DantrelTools& t) { EXPECT_TRUE(t.KeyDown(Tool::kKeyEscape)); }},
      {"right press", [](DantrelTools& t) { t.RightPress(t.At(30, 30)); }},
      {"middle press", [](DantrelTools& t) { t.MiddlePress(t.At(30, 30)); }},
      {"deactivation", [](DantrelTools& t) { t.app_->Deactivate(); }},
  };
  for (const Case& c : cases) {
    view_->SetZoom(1.0f);
    // Clears the buttons and modifiers that the row before may have left set.
    Input() = {};
    auto* tool = static_cast<dantrel::ZoomRectTool*>(Use(classids::ZoomRectTool));
    Press(At(10, 10));
    Move(At(30, 30));
    c.cancel(*this);
    EXPECT_FALSE(tool->IsDragging()) << c.name;
    Input().rightButton = Input().middleButton = false;
    // Sent in every row, also where no right button was pressed, so a stray right release must do
    // no harm either.
    app_->DispatchRButtonUp(At(30, 30));
    Release(At(30, 30));
    EXPECT_FLOAT_EQ(view_->Zoom(), 1.0f) << c.name;
    scene_->SetTool(classids::PanTool);  // a fresh zoom-rectangle tool next time
  }
}

}  // namespace
