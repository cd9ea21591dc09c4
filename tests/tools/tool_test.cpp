// The tool base's built-in navigation, driven by synthetic mouse and key
// input through the scene: middle-button pan, right-button orbit and the
// right click, both-buttons dolly, wheel zoom, keyboard stepping, the table
// of held keys, the hover timer and posted tool switches.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <cmath>
#include <memory>
#include <vector>

#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/controltable.h"
#include "core/scene.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "tools/navwheel.h"
#include "tools/tool.h"
#include "tools/toolhooks.h"
#include "util/framevalues.h"

namespace {

// With an 800 x 500 client area, the press point (400, 250) that many drags use is the exact
// centre of the view.
constexpr int kWidth = 800;
constexpr int kHeight = 500;

// Time in milliseconds as the tools see it. Tests assign it directly, so key hold times and hover
// rests are exact and no test has to wait.
uint32_t gClock = 1000;
uint32_t TestClock() { return gClock; }

struct MenuCall {
  QPoint screen;
  bool subObject = false;
};
// Global because the menu handler is set as a plain function, which cannot reach the fixture's
// members. It outlives a test, so the constructor empties it, and tests with several cases empty
// it between them.
std::vector<MenuCall> gMenus;
void RecordMenu(const QPoint& screen, bool subObject) { gMenus.push_back({screen, subObject}); }

// A tool with its own left-button drag (the capture), which records what
// reached its own handlers.
class ProbeTool : public Tool {
 public:
  // The probe takes the select tool's class id, so asking the scene for the select tool creates
  // this type.
  static constexpr int kClassId = kClassSelectTool;
  ProbeTool(int id, uint32_t serial) : Tool(id, serial) {}
  int GetClassId() const override { return kClassId; }
  int GetCommandId() override { return 1701; }
  bool IsIdle() override { return idle; }

  // The base goes first in each mouse handler here, and what it takes for navigation is not
  // recorded. An entry in ownEvents therefore means that the base declined the event. The capture
  // begun here is what later makes the base refuse middle and right presses.
  bool OnLButtonDown(const QPoint& point) override {
    if (Tool::OnLButtonDown(point)) return true;
    ownEvents.push_back("ldown");
    BeginCapture();
    return true;
  }
  // The release is recorded before the capture is checked, so a release with no drag running still
  // leaves an entry but returns false.
  bool OnLButtonUp(const QPoint& point) override {
    if (Tool::OnLButtonUp(point)) return true;
    ownEvents.push_back("lup");
    if (!captured_) return false;
    EndCapture();
    return true;
  }
  // Reached past the first line only when the base neither opened the menu nor ended a navigation
  // drag, as with a click while the tool is busy.
  bool OnRButtonUp(const QPoint& point) override {
    if (Tool::OnRButtonUp(point)) return true;
    ownEvents.push_back("rup");
    return true;
  }
  bool OnMouseMove(const QPoint& point) override {
    if (Tool::OnMouseMove(point)) return true;
    ownEvents.push_back("move");
    return false;
  }
  bool OnMouseWheel(int lines) override {
    if (Tool::OnMouseWheel(lines)) return true;
    ownEvents.push_back("wheel");
    return false;
  }
  // The base ends a running navigation drag first. The switch is posted rather than made on the
  // spot, because this object is still executing its own handler and the switch destroys it.
  void Cancel() override {
    Tool::Cancel();
    // Leaves for the move tool, as the one-shot tools do.
    if (leaveOnCancel) PostToolSwitch(0);
  }

  // Answer given to the base when a right click ends: true lets the menu open, false passes the
  // click to OnRButtonUp above.
  bool idle = true;
  bool leaveOnCancel = false;
  std::vector<std::string> ownEvents;
};

// The move tool the switches land on.
class StandInMoveTool : public Tool {
 public:
  static constexpr int kClassId = kClassMoveTool;
  StandInMoveTool(int id, uint32_t serial) : Tool(id, serial) {}
  int GetClassId() const override { return kClassId; }
  int GetCommandId() override { return 1701; }
};

// Builds a scene with the probe as its current tool, looking through a real view on a null device.
// Much of the state it sets is global (clock, menu handler, held keys, current view, current
// table), so the constructor resets or saves it and the destructor puts it back.
class ToolTest : public testing::Test {
 protected:
  ToolTest() : table_(registry_) {
    gClock = 1000;
    gMenus.clear();
    SetToolClock(&TestClock);
    SetToolContextMenuHandler(&RecordMenu);
    ClearHeldKeys();
    previousView_ = SetView(nullptr);
    FrameValuesWriter::Reset();
    view_ = std::make_unique<View>();
    view_->AdoptDevice(std::make_unique<NullDevice>());
    settings_ = std::make_unique<Settings>();
    // The cameras get known places before a tool exists. The perspective eye is 600 above and 1000
    // behind its target, a distance of about 1166.
    view_->ResetCameras(Point3(3000.0f, 0.0f, 3000.0f), true);
    Perspective(Point3(1500.0f, 600.0f, 2500.0f), Point3(1500.0f, 0.0f, 1500.0f));

    // The creators must be registered before CreateControl and SetTool below, which ask for
    // controls by class id.
    registry_.Register(GetCreatorScene());
    registry_.Register(&probeCreator_);
    registry_.Register(&moveCreator_);
    previousTable_ = ControlTable::SetCurrent(&table_);
    InstallToolHooks();
    scene_ = static_cast<Scene*>(table_.CreateControl(kClassScene));
    // The unchecked cast relies on probeCreator_ being the creator registered for
    // kClassSelectTool.
    tool_ = static_cast<ProbeTool*>(scene_->SetTool(kClassSelectTool));
  }
  ~ToolTest() override {
    // Controls go first, while the hooks, the current table and the view they may use are still in
    // place. The saved globals are restored after the objects that replaced them are gone.
    table_.DestroyAll();
    UninstallToolHooks();
    ControlTable::SetCurrent(previousTable_);
    view_.reset();
    settings_.reset();
    SetView(previousView_);
    FrameValuesWriter::Reset();
    SetToolContextMenuHandler(nullptr);
    SetToolClock(nullptr);
  }

  // The client area is fitted again after the switch of slot, so that the same screen points mean
  // the same places in the view in each test.
  void Perspective(const Point3& eye, const Point3& target) {
    view_->SetSlotCamera(View::kSlotPerspective, eye, target, false);
    view_->SetActiveSlot(View::kSlotPerspective, true);
    FitClient();
  }
  void TopDown() {
    view_->SetSlotCamera(View::kSlotTopDown, Point3(1500.0f, 2000.0f, 1500.0f),
                         Point3(1500.0f, 0.0f, 1500.0f), false);
    view_->SetActiveSlot(View::kSlotTopDown, true);
    FitClient();
  }
  // The viewport's client area is kWidth x kHeight.
  void FitClient() {
    // The frame around the client area is not known in advance, so the first resize only measures
    // it. If 800 x 500 gave a client of 780 x 460, the second size would be 1600 - 780 = 820 by
    // 1000 - 460 = 540, which adds back exactly what the frame took.
    Resize(QSize(kWidth, kHeight));
    const ScreenRect client = view_->GetViewport()->GetClientRect();
    Resize(QSize(2 * kWidth - client.Width(), 2 * kHeight - client.Height()));
    view_->UpdateTransforms();
  }
  // The view is never shown, and Qt holds back the resize event of a hidden widget, so it is sent
  // by hand. The old size has to be read before resize() changes it.
  void Resize(const QSize& size) {
    const QSize old = view_->size();
    view_->resize(size);
    QResizeEvent event(size, old);
    QCoreApplication::sendEvent(view_.get(), &event);
  }
  // Returns a copy, so a slot kept as "before" does not follow the camera when it moves.
  CameraSlot Active() const { return view_->GetSlot(view_->GetActiveSlot()); }
  // Eye to target: an orbit must keep this length, while a dolly or a wheel zoom must change it.
  static float Distance(const CameraSlot& slot) { return (slot.target - slot.eye).Length(); }

  // Members are built in this order and destroyed in reverse. The application object must come
  // before the widgets, and the registry before the table that is constructed from it.
  FakeApp app_;
  CreatorRegistry registry_;
  ClassCreator<ProbeTool> probeCreator_;
  ClassCreator<StandInMoveTool> moveCreator_;
  ControlTable table_;
  Scene* scene_ = nullptr;
  ProbeTool* tool_ = nullptr;
  View* previousView_ = nullptr;
  ControlTable* previousTable_ = nullptr;
  std::unique_ptr<View> view_;
  std::unique_ptr<Settings> settings_;
};

// Allows 0.01 on each axis for float rounding in the camera maths. A failure is reported at these
// lines rather than at the caller, so looping tests add a trace with the case.
void ExpectSame(const Point3& a, const Point3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-2f);
  EXPECT_NEAR(a.y, b.y, 1e-2f);
  EXPECT_NEAR(a.z, b.z, 1e-2f);
}

TEST_F(ToolTest, MiddleDragPansTheCameraAndNothingElse) {
  ASSERT_NE(tool_, nullptr);
  const CameraSlot before = Active();
  // A second slot is kept to show that the pan touches the active camera alone.
  const CameraSlot topDown = view_->GetSlot(View::kSlotTopDown);

  EXPECT_TRUE(scene_->OnMButtonDown(QPoint(400, 250)));
  EXPECT_EQ(tool_->GetNavigationMode(), NavigationMode::kPan);
  EXPECT_TRUE(tool_->IsCaptured());
  EXPECT_EQ(LastToolCursorIndex(), Tool::kCursorPan);
  EXPECT_TRUE(scene_->OnMouseMove(QPoint(460, 290)));

  const CameraSlot after = Active();
  // Comparing the two displacements, not the positions, shows that the viewing direction is
  // unchanged: a turn would move one point more than the other.
  const Point3 eyeMove = after.eye - before.eye;
  const Point3 targetMove = after.target - before.target;
  EXPECT_GT(eyeMove.Length(), 1.0f);
  // Eye and target move together in the ground plane.
  EXPECT_NEAR(eyeMove.x, targetMove.x, 1e-3f);
  EXPECT_NEAR(eyeMove.z, targetMove.z, 1e-3f);
  EXPECT_NEAR(eyeMove.y, 0.0f, 1e-3f);
  ExpectSame(view_->GetSlot(View::kSlotTopDown).eye, topDown.eye);

  EXPECT_TRUE(scene_->OnMButtonUp(QPoint(460, 290)));
  EXPECT_EQ(tool_->GetNavigationMode(), NavigationMode::kNone);
  EXPECT_FALSE(tool_->IsCaptured());
  EXPECT_EQ(LastToolCursorIndex(), Tool::kCursorArrow);
  // The probe overrides no middle-button handler, so what this proves is that the base kept the
  // mouse move to itself.
  EXPECT_TRUE(tool_->ownEvents.empty());
  // Moving the camera is not an edit of the scene.
  EXPECT_FALSE(scene_->IsModified());
}

// The offsets from the press are +50, +20 and +50 pixels. A pan that added each whole offset to
// the already moved camera would end 120 pixels away. Working from the camera saved at the press,
// it ends at 50, just where the first move put it.
TEST_F(ToolTest, PanRepeatsFromTheSnapshotNotFromTheLastStep) {
  scene_->OnMButtonDown(QPoint(400, 250));
  scene_->OnMouseMove(QPoint(450, 250));
  const CameraSlot first = Active();
  scene_->OnMouseMove(QPoint(420, 250));
  scene_->OnMouseMove(QPoint(450, 250));
  ExpectSame(Active().eye, first.eye);
}

TEST_F(ToolTest, RightDragOrbitsOnlyInThePerspectiveView) {
  struct Case {
    const char* name;
    bool perspective;
    bool orbits;
  };
  const Case cases[] = {
      {"perspective", true, true},
      {"top-down", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.perspective) {
      Perspective(Point3(1500.0f, 600.0f, 2500.0f), Point3(1500.0f, 0.0f, 1500.0f));
    } else {
      TopDown();
    }
    const CameraSlot before = Active();
    EXPECT_TRUE(scene_->OnRButtonDown(QPoint(400, 250)));
    // The press alone does not decide between a click and an orbit; the mode stays pending until a
    // move settles it.
    EXPECT_EQ(tool_->GetNavigationMode(), NavigationMode::kRightPending);
    EXPECT_TRUE(scene_->OnMouseMove(QPoint(440, 250)));
    const CameraSlot after = Active();
    if (c.orbits) {
      EXPECT_EQ(tool_->GetNavigationMode(), NavigationMode::kOrbit);
      EXPECT_EQ(LastToolCursorIndex(), Tool::kCursorOrbit);
      ExpectSame(after.target, before.target);
      // The tolerance is wider than for points because the eye is recomputed from angles at a
      // distance of about 1166.
      EXPECT_NEAR(Distance(after), Distance(before), 0.5f);
      EXPECT_GT((after.eye - before.eye).Length(), 1.0f);
    } else {
      EXPECT_EQ(tool_->GetNavigationMode(), NavigationMode::kRightPending);
      ExpectSame(after.eye, before.eye);
      ExpectSame(after.target, before.target);
    }
    // A drag that ended is no click: no menu.
    EXPECT_TRUE(scene_->OnRButtonUp(QPoint(440, 250)));
    EXPECT_EQ(tool_->GetNavigationMode(), NavigationMode::kNone);
    EXPECT_FALSE(tool_->IsCaptured());
    // In the top-down case the mode is still pending at the release, so nothing is asserted about
    // the menu there. The list is cleared below so that an entry cannot leak into the next case.
    if (c.orbits) {
      EXPECT_TRUE(gMenus.empty());
    }
    gMenus.clear();
  }
}

TEST_F(ToolTest, RightClickOpensTheMenuOnlyWhenTheToolIsIdle) {
  // A busy tool gets the click for its own action instead (an outline
  // tool finishes its outline).
  struct Case {
    bool idle;
    size_t menus;
    std::vector<std::string> own;
  };
  // Press and release share one point, so both cases are clicks. Idle gives one menu and no "rup";
  // busy gives no menu and one "rup".
  const Case cases[] = {{true, 1, {}}, {false, 0, {"rup"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idle ? "idle" : "busy");
    gMenus.clear();
    tool_->idle = c.idle;
    tool_->ownEvents.clear();
    EXPECT_TRUE(scene_->OnRButtonDown(QPoint(300, 200)));
    EXPECT_TRUE(scene_->OnRButtonUp(QPoint(300, 200)));
    EXPECT_EQ(gMenus.size(), c.menus);
    EXPECT_EQ(tool_->ownEvents, c.own);
    EXPECT_FALSE(tool_->IsCaptured());
  }
}

TEST_F(ToolTest, PressesRefusedWhileTheToolDragsOnItsOwn) {
  // The tool's own left drag holds the capture.
  EXPECT_TRUE(scene_->OnLButtonDown(QPoint(100, 100)));
  ASSERT_TRUE(tool_->IsCaptured());
  // False means that the base did not start navigation, because the capture already belongs to the
  // tool's left drag.
  EXPECT_FALSE(scene_->OnMButtonDown(QPoint(100, 100)));
  EXPECT_FALSE(scene_->OnRButtonDown(QPoint(100, 100)));
  EXPECT_EQ(tool_->GetNavigationMode(), NavigationMode::kNone);
  // The releases and the move are left to the tool while it drags.
  EXPECT_FALSE(tool_->Tool::OnMButtonUp(QPoint(100, 100)));
  EXPECT_FALSE(tool_->Tool::OnRButtonUp(QPoint(100, 100)));
  EXPECT_FALSE(tool_->Tool::OnMouseMove(QPoint(120, 100)));
  EXPECT_TRUE(scene_->OnLButtonUp(QPoint(120, 100)));
  EXPECT_FALSE(tool_->IsCaptured());
}

// The camera is not put back between the two orders, so "before" is read afresh in each round.
TEST_F(ToolTest, BothButtonsEndTheToolsDragAndDolly) {
  struct Case {
    const char* name;
    bool leftFirst;
  };
  for (const Case& c : {Case{"left first", true}, Case{"right first", false}}) {
    SCOPED_TRACE(c.name);
    tool_->ownEvents.clear();
    const CameraSlot before = Active();
    if (c.leftFirst) {
      scene_->OnLButtonDown(QPoint(400, 250));
      scene_->OnRButtonDown(QPoint(400, 250));
    } else {
      scene_->OnRButtonDown(QPoint(400, 250));
      scene_->OnLButtonDown(QPoint(400, 250));
    }
    // This move, with both buttons down, is where the dolly mode is checked, whichever button came
    // first.
    EXPECT_TRUE(scene_->OnMouseMove(QPoint(400, 230)));
    EXPECT_EQ(tool_->GetNavigationMode(), NavigationMode::kDolly);
    EXPECT_EQ(LastToolCursorIndex(), Tool::kCursorDolly);
    if (c.leftFirst) {
      // The tool's own drag got its ends.
      const std::vector<std::string> expected = {"ldown", "lup"};
      EXPECT_EQ(tool_->ownEvents, expected);
    }
    scene_->OnMouseMove(QPoint(400, 200));
    const CameraSlot after = Active();
    ExpectSame(after.target, before.target);
    EXPECT_NE(Distance(after), Distance(before));
    EXPECT_TRUE(scene_->OnLButtonUp(QPoint(400, 200)));
    scene_->OnRButtonUp(QPoint(400, 200));
    EXPECT_EQ(tool_->GetNavigationMode(), NavigationMode::kNone);
    EXPECT_FALSE(tool_->IsCaptured());
    // The right button went down and up, but as part of a dolly, so it must not count as a click.
    EXPECT_TRUE(gMenus.empty());
  }
}

TEST_F(ToolTest, WheelDolliesAwayOnForwardUnlessReversed) {
  struct Case {
    int lines;
    bool reverse;
    bool fartherAway;
  };
  // The expected result is (lines > 0) != reverse: 3 lines forward move away, and the same 3 lines
  // reversed move closer.
  const Case cases[] = {
      {3, false, true}, {-3, false, false}, {3, true, false}, {-3, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << (c.reverse ? " reversed" : ""));
    settings_->reverseZoom = c.reverse;
    // Read again in each case, because the zoom steps build on one another.
    const float before = Distance(Active());
    EXPECT_TRUE(scene_->OnMouseWheel(c.lines));
    const float after = Distance(Active());
    EXPECT_EQ(after > before, c.fartherAway) << before << " -> " << after;
    ExpectSame(Active().target, Point3(1500.0f, 0.0f, 1500.0f));
  }
  EXPECT_TRUE(tool_->ownEvents.empty());
}

TEST_F(ToolTest, WheelIsLeftAloneDuringANavigationDrag) {
  scene_->OnMButtonDown(QPoint(400, 250));
  const CameraSlot before = Active();
  // The base is called directly to see its own answer: false, with the camera left where it was.
  EXPECT_FALSE(tool_->Tool::OnMouseWheel(3));
  ExpectSame(Active().eye, before.eye);
}

TEST_F(ToolTest, KeyHandlersTakeTheNavigationKeysOnly) {
  struct Case {
    int key;
    bool taken;
  };
  const Case cases[] = {
      {kKeyLeft, true},          {kKeyUp, true},        {kKeyRight, true},
      {kKeyDown, true},          {kKeyNumpadAdd, true}, {kKeyNumpadSubtract, true},
      {kKeyPlusEquals, true},    {kKeyMinus, true},     {kKeyEscape, true},
      {'A', false},              {kKeyShift, false},    {kKeyReturn, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(scene_->OnKeyDown(c.key), c.taken);
    // The release gets the same answer as the press, and it also keeps a key from staying held
    // into the next case.
    EXPECT_EQ(scene_->OnKeyUp(c.key), c.taken);
  }
}

TEST_F(ToolTest, ArrowKeysScrollTheViewFasterWhileHeld) {
  const CameraSlot before = Active();
  scene_->OnKeyDown(kKeyLeft);
  EXPECT_TRUE(tool_->NavigateStep());
  const CameraSlot after = Active();
  EXPECT_GT((after.eye - before.eye).Length(), 0.1f);
  // Eye and target move together: a pan, not a turn.
  const Point3 eyeMove = after.eye - before.eye;
  const Point3 targetMove = after.target - before.target;
  EXPECT_NEAR(eyeMove.x, targetMove.x, 1e-3f);
  EXPECT_NEAR(eyeMove.z, targetMove.z, 1e-3f);

  struct Step {
    uint32_t heldMs;
    float speed;
  };
  // The clock has not moved since the key press, so this is also the moment the hold began.
  const uint32_t start = gClock;
  // The expected speeds fit 0.5 plus 1 for each second held, up to a limit of 4: 1000 ms gives
  // 1.5, 3500 ms gives 4.0, and 9000 ms still gives 4.0.
  for (const Step& s : {Step{0, 0.5f}, Step{1000, 1.5f}, Step{3500, 4.0f}, Step{9000, 4.0f}}) {
    gClock = start + s.heldMs;
    tool_->NavigateStep();
    EXPECT_FLOAT_EQ(tool_->ArrowSpeed(), s.speed) << s.heldMs;
  }
  scene_->OnKeyUp(kKeyLeft);
  // The speed is read after another step, since it is the step that notices the released key.
  tool_->NavigateStep();
  EXPECT_EQ(tool_->ArrowSpeed(), 0.0f);
  // A new press starts slow again.
  scene_->OnKeyDown(kKeyRight);
  tool_->NavigateStep();
  // The clock still stands 9000 ms after the first press, so 0.5 shows that the hold time counts
  // from the new press.
  EXPECT_FLOAT_EQ(tool_->ArrowSpeed(), 0.5f);
}

TEST_F(ToolTest, PlusAndMinusZoomStep) {
  FrameValuesWriter::AdvanceFrame(0.1f);
  struct Case {
    int key;
    bool lower;  // the eye comes down
  };
  for (const Case& c : {Case{kKeyNumpadAdd, true}, Case{kKeyPlusEquals, true},
                        Case{kKeyMinus, false}, Case{kKeyNumpadSubtract, false}}) {
    SCOPED_TRACE(c.key);
    // The target lies on the ground and the eye above it, so moving closer lowers the eye. Its
    // height is enough to tell the zoom direction.
    const float before = Active().eye.y;
    scene_->OnKeyDown(c.key);
    EXPECT_TRUE(tool_->NavigateStep());
    scene_->OnKeyUp(c.key);
    EXPECT_EQ(Active().eye.y < before, c.lower);
  }
}

TEST_F(ToolTest, HeldKeysComeFromEventsAndClearWhenTheKeyboardLeaves) {
  // A bare object with no link to the scene or the view. The keys still register, so the table
  // follows events across the application, whoever receives them.
  QObject receiver;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  QCoreApplication::sendEvent(&receiver, &press);
  QKeyEvent arrow(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QCoreApplication::sendEvent(&receiver, &arrow);
  EXPECT_TRUE(IsKeyDown(kKeyShift));
  EXPECT_TRUE(IsKeyDown(kKeyUp));

  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
  QCoreApplication::sendEvent(&receiver, &release);
  EXPECT_FALSE(IsKeyDown(kKeyUp));

  // Shift was never released, as happens when the user switches to another program with it down;
  // the deactivation has to clear it.
  QEvent deactivate(QEvent::ApplicationDeactivate);
  QCoreApplication::sendEvent(&receiver, &deactivate);
  EXPECT_FALSE(IsKeyDown(kKeyShift));
}

TEST_F(ToolTest, AnArrowWhoseReleaseWentElsewhereStopsScrolling) {
  scene_->OnKeyDown(kKeyDown);
  EXPECT_TRUE(tool_->NavigateStep());
  // Stands for a release that another window received. NavigateStep must consult the held-key
  // table and not rely on having seen the press.
  ClearHeldKeys();
  const CameraSlot before = Active();
  EXPECT_FALSE(tool_->NavigateStep());
  ExpectSame(Active().eye, before.eye);
}

TEST_F(ToolTest, LosingTheKeyboardDuringADragCancelsIt) {
  scene_->OnMButtonDown(QPoint(400, 250));
  ASSERT_TRUE(tool_->IsCaptured());
  // The first check shows that polling alone leaves the drag running, even though the fixture
  // cleared the table before the press. Only a clear made during the drag cancels it, at the next
  // check.
  tool_->CheckHover();
  EXPECT_TRUE(tool_->IsCaptured());
  ClearHeldKeys();
  tool_->CheckHover();
  EXPECT_FALSE(tool_->IsCaptured());
  EXPECT_EQ(tool_->GetNavigationMode(), NavigationMode::kNone);
}

TEST_F(ToolTest, EscapeEndsANavigationDrag) {
  scene_->OnMButtonDown(QPoint(400, 250));
  EXPECT_TRUE(scene_->OnKeyDown(kKeyEscape));
  EXPECT_EQ(tool_->GetNavigationMode(), NavigationMode::kNone);
  EXPECT_FALSE(tool_->IsCaptured());
  EXPECT_EQ(LastToolCursorIndex(), Tool::kCursorArrow);
  // The button's release afterwards finds nothing to end.
  EXPECT_TRUE(scene_->OnMButtonUp(QPoint(400, 250)));
}

TEST_F(ToolTest, ASwitchAskedInAHandlerWaitsForTheNextFrame) {
  tool_->leaveOnCancel = true;
  // A reference that turns null once its control is destroyed. After the delivery below tool_
  // dangles, so the last check has to go through this.
  const ControlRef ref = tool_->GetRef();
  EXPECT_TRUE(scene_->OnKeyDown(kKeyEscape));
  // The tool is still current and alive after its own handler.
  EXPECT_EQ(scene_->Tools().GetTool(), tool_);
  EXPECT_EQ(ref.Get(), tool_);
  EXPECT_EQ(table_.PostedEventCount(), 1);

  // Delivery carries out the posted switch: the move tool becomes current and the probe is
  // destroyed.
  table_.DeliverPostedEvents();
  EXPECT_EQ(scene_->Tools().GetCurrentToolClass(), kClassMoveTool);
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(ToolTest, HoverWaitsForTheCursorToRestOverASnap) {
  struct Tip : ToolSnapTip {
    bool HasResult() const override { return has; }
    void Draw(RenderContext&, const QPoint&) override {}
    // Switched by the test to say whether the cursor is over a snap.
    bool has = false;
  } tip;
  ToolSnapTip* previous = SetToolSnapTip(&tip);
  tool_->OnMouseMove(QPoint(100, 100));
  tool_->CheckHover();  // the timer starts here
  tip.has = true;
  struct Step {
    // Both dx and afterMs count from the starting point and time, not from the previous step.
    int dx;
    uint32_t afterMs;
    bool rested;
  };
  const Step steps[] = {
      {0, 700, false},  // too soon
      {3, 760, true},   // within 4 pixels and past 750 ms
      {8, 2000, true},  // a held snap keeps the timer while the cursor moves
  };
  const uint32_t start = gClock;
  for (const Step& s : steps) {
    gClock = start + s.afterMs;
    tool_->OnMouseMove(QPoint(100 + s.dx, 100));
    EXPECT_EQ(tool_->CheckHover(), s.rested) << s.afterMs;
  }
  // With the snap gone, a jump of 100 pixels must end the rest.
  tip.has = false;
  tool_->OnMouseMove(QPoint(200, 100));
  EXPECT_FALSE(tool_->CheckHover());
  // The tip is a local object, so the global pointer to it has to be replaced before the test
  // returns.
  SetToolSnapTip(previous);
}

TEST_F(ToolTest, HelpTextIsTheThirdPartOfTheCommandString) {
  // Starts non-empty to show that the call replaces the text instead of adding to it.
  QString text = QStringLiteral("stale");
  tool_->ShowHelpText(text);
  EXPECT_TRUE(text.startsWith(QStringLiteral("Move $BAR click or $LDRAG to select")))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QLatin1Char('\n')));
}

TEST_F(ToolTest, HooksReachTheTool) {
  SceneToolHooks* hooks = GetSceneToolHooks();
  ASSERT_NE(hooks, nullptr);
  EXPECT_FALSE(hooks->UsesSelection(*tool_));
  EXPECT_FALSE(hooks->IsDragging(*tool_));
  EXPECT_EQ(hooks->GetHelpId(*tool_), 0);
  // A control that is no tool answers as no tool.
  TestTool other(999, 1, kClassCompass);
  EXPECT_FALSE(hooks->CheckHover(other));
  EXPECT_TRUE(tool_->IsKindOf(kClassTool));
  EXPECT_TRUE(tool_->IsKindOf(kClassControl));
  EXPECT_FALSE(tool_->IsKindOf(kClassMoveTool));
  // The name goes with the class id the probe took, not with its C++ type.
  EXPECT_EQ(tool_->GetClassName(), QStringLiteral("SelectTool"));
}

}  // namespace
