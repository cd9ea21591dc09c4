// The navigation wheel: the sector hit test against its mask, the hover and
// active states, the cursor put back after a wheel drag, the fade, and the
// wheel's absence outside the 3-D view or when switched off.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QResizeEvent>
#include <memory>
#include <vector>

#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"
#include "tools/navwheel.h"
#include "tools/tool.h"
#include "util/framevalues.h"

namespace {

// These tests drive a NavWheel directly, and through a bare Tool, on a perspective view with a
// fixed client area and a null device. The clock and the system cursor are globals that the wheel
// and the tool read through function pointers, so a test sets time and cursor position by plain
// assignment. The fixture installs these hooks before each test and takes them out afterwards. A
// mask filled with one value makes the whole wheel a single sector, so the value decides what a
// point on it hits.
constexpr int kWidth = 800;
constexpr int kHeight = 500;
// A point inside the wheel's square (bottom-left 128 x 128).
const QPoint kOnWheel(40, kHeight - 60);

uint32_t gClock = 1000;
uint32_t TestClock() { return gClock; }

QPoint gSystemCursor(0, 0);
// Holds only the moves made through MoveCursor. A test that assigns gSystemCursor itself plays the
// user's hand and leaves no entry here.
std::vector<QPoint> gCursorMoves;
QPoint GetCursor() { return gSystemCursor; }
void MoveCursor(const QPoint& point) {
  gCursorMoves.push_back(point);
  gSystemCursor = point;
}

// The sector value goes into the blue channel; red and green stay 0 and the pixel is opaque.
QImage MaskOf(int value) {
  QImage mask(NavWheel::kMaskSize, NavWheel::kMaskSize, QImage::Format_ARGB32);
  mask.fill(qRgba(0, 0, value, 255));
  return mask;
}

// Adds no input handling of its own, so the tests see how Tool itself shares presses, moves and
// keys with its wheel.
class WheelTool : public Tool {
 public:
  WheelTool() : Tool(1, 1) {}
  int GetCommandId() override { return 1701; }
};

class NavWheelTest : public testing::Test {
 protected:
  // The globals outlive a test, so they are reset first. SelectSlot comes last because it needs
  // the view, its device and its cameras.
  NavWheelTest() {
    gClock = 1000;
    gSystemCursor = QPoint(0, 0);
    gCursorMoves.clear();
    SetToolClock(&TestClock);
    NavWheel::SetCursorAccess(&GetCursor, &MoveCursor);
    previousView_ = SetView(nullptr);
    FrameValuesWriter::Reset();
    view_ = std::make_unique<View>();
    view_->AdoptDevice(std::make_unique<NullDevice>());
    settings_ = std::make_unique<Settings>();
    view_->ResetCameras(Point3(3000.0f, 0.0f, 3000.0f), true);
    SelectSlot(View::kSlotPerspective);
  }
  ~NavWheelTest() override {
    view_.reset();
    settings_.reset();
    SetView(previousView_);
    FrameValuesWriter::Reset();
    NavWheel::SetCursorAccess(nullptr, nullptr);
    SetToolClock(nullptr);
  }
  // The first resize shows how much of the widget the client area loses, and the second adds that
  // back. If 800 gave a client 780 wide, the second would ask for 2 * 800 - 780 = 820.
  void SelectSlot(int slot) {
    view_->SetActiveSlot(slot, true);
    Resize(QSize(kWidth, kHeight));
    const ScreenRect client = view_->GetViewport()->GetClientRect();
    Resize(QSize(2 * kWidth - client.Width(), 2 * kHeight - client.Height()));
    view_->UpdateTransforms();
  }
  // Qt holds back the resize event of a widget that is not shown, so it is sent by hand for the
  // view to lay out its viewport at once.
  void Resize(const QSize& size) {
    const QSize old = view_->size();
    view_->resize(size);
    QResizeEvent event(size, old);
    QCoreApplication::sendEvent(view_.get(), &event);
  }

  // Declared first, so it is built before the view and settings and destroyed after them.
  FakeApp app_;
  View* previousView_ = nullptr;
  std::unique_ptr<View> view_;
  std::unique_ptr<Settings> settings_;
};

TEST_F(NavWheelTest, SectorsAreFoundWithinTheirTolerance) {
  struct Case {
    int maskValue;
    NavigationMode mode;
    int state;
  };
  // A sector takes values up to 15 from its own: 113 is 128 - 15 and hits, while 112 lies 16 from
  // both 128 and 96 and hits nothing. Likewise 47 is still orbit, and 48 falls between 32 and 64.
  const Case cases[] = {
      {128, NavigationMode::kPan, 1},       {140, NavigationMode::kPan, 1},
      {113, NavigationMode::kPan, 1},       {112, NavigationMode::kNone, 0},
      {32, NavigationMode::kOrbit, 2},      {47, NavigationMode::kOrbit, 2},
      {48, NavigationMode::kNone, 0},       {96, NavigationMode::kElevation, 3},
      {64, NavigationMode::kDolly, 4},      {0, NavigationMode::kNone, 0},
      {255, NavigationMode::kNone, 0},
  };
  // One wheel serves all cases, so a miss after a hit, such as 112 after 113, also shows that the
  // state drops back to 0.
  NavWheel wheel;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maskValue);
    wheel.SetMaskImage(MaskOf(c.maskValue));
    EXPECT_EQ(wheel.HitTest(kOnWheel), c.mode);
    EXPECT_EQ(wheel.GetState(), c.state);
  }
}

TEST_F(NavWheelTest, NothingIsHitOutsideTheSquareOrTheThreeDView) {
  NavWheel wheel;
  // Every pixel is a pan sector, so a miss here can only come from the position, the view or the
  // setting.
  wheel.SetMaskImage(MaskOf(128));
  // The square's top edge is at 500 - 128 = 372, so y = 360 is just above it; x = 130 below is
  // just past its right edge.
  EXPECT_EQ(wheel.HitTest(QPoint(kOnWheel.x(), kHeight - 140)), NavigationMode::kNone);
  EXPECT_EQ(wheel.HitTest(QPoint(130, kOnWheel.y())), NavigationMode::kNone);
  EXPECT_EQ(wheel.GetState(), 0);

  SelectSlot(View::kSlotTopDown);
  EXPECT_EQ(wheel.HitTest(kOnWheel), NavigationMode::kNone);
  // Back in the view where the point would hit, so that the setting alone causes the next miss.
  SelectSlot(View::kSlotPerspective);
  settings_->showNavWheel = false;
  EXPECT_EQ(wheel.HitTest(kOnWheel), NavigationMode::kNone);
}

TEST_F(NavWheelTest, EndingAWheelDragPutsTheCursorBack) {
  NavWheel wheel;
  gSystemCursor = QPoint(300, 700);
  wheel.ShowMode(NavigationMode::kOrbit);
  // A dragged sector has its hover state plus 4: orbit is 2 under the cursor and 6 while active.
  EXPECT_EQ(wheel.GetState(), 6);
  gSystemCursor = QPoint(900, 20);  // the drag moved it
  wheel.ShowMode(NavigationMode::kNone);
  EXPECT_EQ(wheel.GetState(), 0);
  ASSERT_EQ(gCursorMoves.size(), 1u);
  EXPECT_EQ(gCursorMoves[0], QPoint(300, 700));
  // A hover forgets the remembered position: going idle moves nothing.
  wheel.ShowMode(NavigationMode::kPan);
  // State 1 is the hover on pan. Without it, going idle would put the cursor back and record a
  // second move.
  wheel.SetState(1);
  wheel.SetState(0);
  EXPECT_EQ(gCursorMoves.size(), 1u);
}

TEST_F(NavWheelTest, ThroughTheToolAWheelPressDragsAndAMiddlePanDoesNotLightIt) {
  WheelTool tool;
  ASSERT_NE(tool.GetNavWheel(), nullptr);
  tool.GetNavWheel()->SetMaskImage(MaskOf(128));
  // The cursor position is separate from the client point of the press, so finding it again below
  // proves it was read from the cursor hook.
  gSystemCursor = QPoint(55, 640);
  EXPECT_TRUE(tool.OnLButtonDown(kOnWheel));
  EXPECT_EQ(tool.GetNavigationMode(), NavigationMode::kPan);
  EXPECT_EQ(tool.GetNavWheel()->GetState(), 5);
  const Point3 eye = view_->GetSlot(View::kSlotPerspective).eye;
  EXPECT_TRUE(tool.OnMouseMove(kOnWheel + QPoint(30, -30)));
  EXPECT_NE(view_->GetSlot(View::kSlotPerspective).eye, eye);
  EXPECT_TRUE(tool.OnLButtonUp(kOnWheel + QPoint(30, -30)));
  EXPECT_EQ(tool.GetNavWheel()->GetState(), 0);
  ASSERT_EQ(gCursorMoves.size(), 1u);
  EXPECT_EQ(gCursorMoves[0], QPoint(55, 640));

  gCursorMoves.clear();
  EXPECT_TRUE(tool.OnMButtonDown(QPoint(400, 200)));
  EXPECT_EQ(tool.GetNavWheel()->GetState(), 0);
  EXPECT_TRUE(tool.OnMButtonUp(QPoint(420, 200)));
  EXPECT_TRUE(gCursorMoves.empty());
}

TEST_F(NavWheelTest, EscapeDuringAWheelDragPutsTheCursorBack) {
  WheelTool tool;
  tool.GetNavWheel()->SetMaskImage(MaskOf(64));
  gSystemCursor = QPoint(70, 610);
  ASSERT_TRUE(tool.OnLButtonDown(kOnWheel));
  EXPECT_EQ(tool.GetNavigationMode(), NavigationMode::kDolly);
  tool.OnMouseMove(kOnWheel + QPoint(0, -40));
  EXPECT_TRUE(tool.OnKeyDown(kKeyEscape));
  EXPECT_EQ(tool.GetNavigationMode(), NavigationMode::kNone);
  EXPECT_FALSE(tool.IsCaptured());
  EXPECT_EQ(tool.GetNavWheel()->GetState(), 0);
  ASSERT_EQ(gCursorMoves.size(), 1u);
  EXPECT_EQ(gCursorMoves[0], QPoint(70, 610));
}

TEST_F(NavWheelTest, APressBesideTheWheelGoesToTheTool) {
  WheelTool tool;
  // The press is inside the square, but 0 belongs to no sector, so the tool does not consume it.
  tool.GetNavWheel()->SetMaskImage(MaskOf(0));
  EXPECT_FALSE(tool.OnLButtonDown(kOnWheel));
  SelectSlot(View::kSlotTopDown);
  tool.GetNavWheel()->SetMaskImage(MaskOf(128));
  EXPECT_FALSE(tool.OnLButtonDown(kOnWheel));
  EXPECT_EQ(tool.GetNavigationMode(), NavigationMode::kNone);
}

TEST_F(NavWheelTest, OpacityFadesInAFifthOfASecond) {
  NavWheel wheel;
  wheel.SetMaskImage(MaskOf(32));
  wheel.Update(kOnWheel, true);  // hover: target 1.0, first fade step
  EXPECT_EQ(wheel.GetState(), 2);
  EXPECT_FLOAT_EQ(wheel.GetTargetOpacity(), 1.0f);
  EXPECT_FLOAT_EQ(wheel.GetOpacity(), 0.4f);
  struct Step {
    uint32_t afterMs;
    float opacity;
  };
  const uint32_t start = gClock;
  // The fade runs linearly from 0.4 to 1.0 over 200 ms: after 100 ms it is 0.4 + 0.6 * 100 / 200 =
  // 0.7. The step at 400 ms checks that it stops at the target.
  for (const Step& s : {Step{100, 0.7f}, Step{200, 1.0f}, Step{400, 1.0f}}) {
    gClock = start + s.afterMs;
    wheel.Update(kOnWheel, true);
    EXPECT_NEAR(wheel.GetOpacity(), s.opacity, 1e-4f) << s.afterMs;
  }
  // Without hover permission (the tool holds a capture) the state stays.
  wheel.Update(QPoint(600, 100), false);
  EXPECT_EQ(wheel.GetState(), 2);
  // Switched off: the fade target returns to idle at once.
  settings_->showNavWheel = false;
  wheel.Update(kOnWheel, true);
  EXPECT_FLOAT_EQ(wheel.GetTargetOpacity(), 0.4f);
}

}  // namespace
