// The viewport: its client rectangle, when it draws a frame, the wheel's
// steps, and which mouse and key events reach the controls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/control.h"
#include "core/inputdispatch.h"
#include "render/nulldevice.h"
#include "render/renderstates.h"
#include "support/fakeapp.h"

namespace {

// Records the input the viewport hands to the controls.
class InputProbe : public Control {
 public:
  InputProbe() : Control(0, 1) {}
  bool OnLButtonDown(const QPoint& p) override { return Note("LButtonDown", p); }
  bool OnLButtonUp(const QPoint& p) override { return Note("LButtonUp", p); }
  bool OnMButtonDown(const QPoint& p) override { return Note("MButtonDown", p); }
  bool OnRButtonDown(const QPoint& p) override { return Note("RButtonDown", p); }
  bool OnMouseMove(const QPoint& p) override { return Note("MouseMove", p); }
  // The value kept here is the number of steps the viewport worked out, not the raw angle: one
  // notch of 120 at three scroll lines is recorded as 3.
  bool OnMouseWheel(int delta) override {
    seen.push_back("MouseWheel");
    wheel.push_back(delta);
    return true;
  }
  // Key codes get a list of their own and leave no name in `seen`, so a test can press many keys
  // and still use an empty `seen` to show that no key-up came.
  bool OnKeyDown(int key) override {
    keys.push_back(key);
    return true;
  }
  bool OnKeyUp(int) override {
    seen.push_back("KeyUp");
    return true;
  }

  std::vector<std::string> seen;
  std::vector<QPoint> points;
  std::vector<int> keys;
  std::vector<int> wheel;

 private:
  // Adds one entry to both lists. The wheel and key-up handlers add to `seen` alone, so the two
  // lists match by index only up to the first such event.
  bool Note(const char* what, const QPoint& p) {
    seen.push_back(what);
    points.push_back(p);
    return true;
  }
};

class ViewportTest : public testing::Test {
 protected:
  // Builds a view whose device only records calls, with one probe behind the dispatcher as the
  // receiver of input. The earlier current view is remembered so that the destructor can put it
  // back.
  ViewportTest() {
    previousView_ = SetView(nullptr);
    view = std::make_unique<View>();
    viewport = view->GetViewport();
    // Sized before the device comes: a size change marks a device lost.
    viewport->resize(320, 200);
    auto owned = std::make_unique<NullDevice>();
    // The raw pointer has to be taken before the move, since ownership then passes to the view. It
    // is good only as long as the view lives.
    device = owned.get();
    view->AdoptDevice(std::move(owned));
    settings = std::make_unique<Settings>();
    list.Append(&probe);
    view->SetInputDispatcher(&dispatcher);
  }
  ~ViewportTest() override {
    settings.reset();
    // The view goes first, while the dispatcher it points to still exists. Left to the members'
    // own order, the dispatcher, which is declared after the view, would be destroyed before it.
    view.reset();
    SetView(previousView_);
  }

  // Counts the frames presented since the device's call list was last cleared, so tests that do
  // not clear it compare running totals.
  int Presents() const { return static_cast<int>(device->CallsNamed("PresentFrame").size()); }

  // Mouse events go to the device window, not to the viewport widget. `sendEvent` delivers at
  // once, so the probe is up to date when this returns.
  void SendMouse(QEvent::Type type, Qt::MouseButton button, QPointF at) {
    QMouseEvent event(type, at, at, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport->DeviceWindow(), &event);
  }
  void SendWheel(int delta) {
    // The movement is given as an angle delta, where 120 is one notch of an ordinary wheel; the
    // pixel delta stays empty.
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport->DeviceWindow(), &event);
  }

  FakeApp app;
  View* previousView_ = nullptr;
  std::unique_ptr<View> view;
  Viewport* viewport = nullptr;
  NullDevice* device = nullptr;
  std::unique_ptr<Settings> settings;
  InputProbe probe;
  ControlList list;
  InputDispatcher dispatcher{&list};
};

// The minimum holds for each side by itself: 100 x 5 becomes 100 x 8, and 7 x 9 becomes 8 x 9. The
// view's client size has to agree with the viewport's rectangle in each case.
TEST_F(ViewportTest, ClientRectangleIsAtLeastEightByEight) {
  struct Case {
    int width, height;
    ScreenRect expected;
  };
  const Case cases[] = {
      {320, 200, {0, 0, 320, 200}},
      {3, 2, {0, 0, 8, 8}},
      {0, 0, {0, 0, 8, 8}},
      {100, 5, {0, 0, 100, 8}},
      {7, 9, {0, 0, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    viewport->resize(c.width, c.height);
    EXPECT_EQ(viewport->GetClientRect(), c.expected);
    EXPECT_EQ(view->ClientSize(), QSize(c.expected.Width(), c.expected.Height()));
  }
}

TEST_F(ViewportTest, RendersOncePerFrameNumberAndOnlyWhenAsked) {
  // A new viewport already wants a frame, without any call to `SetRedraw`.
  ASSERT_TRUE(viewport->IsRedrawPending());
  EXPECT_TRUE(view->ShouldRender(5));
  EXPECT_EQ(Presents(), 1);
  // A second pass of the same frame draws nothing, even when asked to.
  view->SetRedraw();
  EXPECT_FALSE(view->ShouldRender(5));
  EXPECT_EQ(Presents(), 1);
  // The first frame at a new size is followed by one more; then nothing
  // until something asks.
  EXPECT_TRUE(view->ShouldRender(6));
  EXPECT_FALSE(view->IsRedrawPending());
  // Frame number 7 is new, so the refusal here comes from the missing request. A refused pass does
  // not use up its number: the same 7 draws below once a redraw is asked for.
  EXPECT_FALSE(view->ShouldRender(7));
  EXPECT_EQ(Presents(), 2);
  view->SetRedraw();
  EXPECT_TRUE(view->ShouldRender(7));
  EXPECT_EQ(Presents(), 3);
}

TEST_F(ViewportTest, ASizeChangeResetsTheDeviceAndDrawsAtTheNewSize) {
  // Size changes reach a widget the window system shows.
  view->resize(320, 200);
  view->show();
  QCoreApplication::processEvents();
  viewport->resize(320, 200);
  // Two frames use up the pending requests, and the refused third proves that the viewport is at
  // rest. The frame drawn after the resize can then only be due to the resize.
  ASSERT_TRUE(view->ShouldRender(1));
  view->ShouldRender(2);
  ASSERT_FALSE(view->ShouldRender(3));
  device->TestCooperativeLevel();
  // The device must count as usable here, or finding it lost after the resize would prove nothing.
  ASSERT_FALSE(device->IsLost());
  viewport->resize(400, 300);
  EXPECT_TRUE(device->IsLost());
  // From here on the list holds only the calls of the next frame, which is why a single present is
  // expected at the end.
  device->ClearCalls();
  EXPECT_TRUE(view->ShouldRender(4));
  EXPECT_FALSE(device->IsLost());
  const ScreenRect client = viewport->GetClientRect();
  const std::vector<DeviceCall> viewports = device->CallsNamed("SetViewport");
  ASSERT_FALSE(viewports.empty());
  // Entries 2 and 3 of the call are compared with the right and bottom edges, which equal the
  // width and height because the client rectangle starts at 0, 0.
  EXPECT_EQ(viewports.back().ints[2], client.right);
  EXPECT_EQ(viewports.back().ints[3], client.bottom);
  // The client rectangle is in device pixels: at a ratio of 1.5, a widget 400 wide gives 600.
  EXPECT_EQ(client.Width(), static_cast<int>(400 * viewport->devicePixelRatioF()));
  EXPECT_EQ(Presents(), 1);
}

TEST_F(ViewportTest, NothingIsDrawnWhileTheDeviceStaysLost) {
  device->cooperativeLevel = kErrDeviceLost;
  device->MarkLost();
  view->SetRedraw();
  EXPECT_FALSE(view->ShouldRender(1));
  EXPECT_EQ(Presents(), 0);
  // The request stays for when the device is back.
  EXPECT_TRUE(view->IsRedrawPending());
  device->cooperativeLevel = kDeviceOk;
  // No new `SetRedraw` is made before this frame; it draws on the request that survived the
  // refused one.
  EXPECT_TRUE(view->ShouldRender(2));
  EXPECT_EQ(Presents(), 1);
}

TEST_F(ViewportTest, AHiddenHistoryEntrySilencesRendering) {
  view->ResetCameras(Point3(3000.0f, 0.0f, 3000.0f), true);
  const CameraSlot before = view->GetSlot(View::kSlotPerspective);
  // The entry is pushed as hidden, which raises the hidden count to 1, and under the number 7,
  // which the pop below has to repeat.
  view->PushViewHistory(View::kSlotPerspective, Point3(10.0f, 500.0f, 10.0f),
                        Point3(900.0f, 0.0f, 900.0f), true, 7);
  ASSERT_EQ(view->GetHiddenChangeCount(), 1);
  // With a request pending, the refusal that follows can only come from the hidden entry.
  view->SetRedraw();
  EXPECT_FALSE(view->ShouldRender(1));
  // Nor does a render asked for directly show anything.
  viewport->RenderWithCamera(view->GetCamera(), view->GetProjection());
  EXPECT_EQ(Presents(), 0);
  EXPECT_TRUE(device->CallsNamed("BeginScene").empty());

  view->PopViewHistory(7);
  EXPECT_EQ(view->GetHiddenChangeCount(), 0);
  EXPECT_EQ(view->GetSlot(View::kSlotPerspective).eye, before.eye);
  EXPECT_TRUE(view->ShouldRender(2));
  EXPECT_EQ(Presents(), 1);
}

TEST(WheelStepsTest, StepsFollowLinesAndNotchesAndKeepTheRest) {
  struct Case {
    const char* name;
    int lines;
    std::vector<int> deltas;
    std::vector<int> steps;  // one per delta
  };
  // The steps equal delta times lines divided by 120, with the remainder carried on. At one line,
  // 60 gives nothing and the next 60 completes a step. After 60, a turn of -60 starts again from
  // zero, so only the second -60 gives -1. With lines at -1, a movement counts 10 steps whatever
  // its size, so 30 gives as much as 120.
  const std::vector<Case> cases = {
      {"a notch either way", 3, {120, -120}, {3, -3}},
      {"half a notch at one line is nothing, two are a step", 1, {60, 60}, {0, 1}},
      {"fine wheel steps add up", 3, {40, 40, 40}, {1, 1, 1}},
      {"a turn the other way drops the rest", 1, {60, -60, -60}, {0, 0, -1}},
      {"page scrolling forwards", -1, {120, 30}, {10, 10}},
      {"page scrolling backwards", -1, {-120}, {-10}},
      {"no lines, no steps", 0, {120, 240}, {0, 0}},
      {"no movement", 3, {0}, {0}},
      {"a fast wheel", 3, {480}, {12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The caller owns the remainder. It lasts through the deltas of one case and starts at zero
    // for the next.
    int rest = 0;
    std::vector<int> steps;
    for (int delta : c.deltas) steps.push_back(WheelSteps(delta, c.lines, rest));
    EXPECT_EQ(steps, c.steps);
  }
}

TEST_F(ViewportTest, MouseReachesTheControlsOnlyWithAUsableDevice) {
  struct Case {
    const char* name;
    bool lost;
    std::vector<std::string> seen;
  };
  // The usable case has to come first, because the second one marks the device lost and nothing
  // afterwards restores it.
  const std::vector<Case> cases = {
      {"usable", false,
       {"LButtonDown", "LButtonUp", "LButtonDown", "MButtonDown", "RButtonDown", "MouseMove",
        "MouseWheel"}},
      {"lost", true, {}},
  };
  // Fixes the lines per notch, so the expected wheel steps do not depend on the desktop's setting.
  QApplication::setWheelScrollLines(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    probe.seen.clear();
    device->cooperativeLevel = c.lost ? kErrDeviceLost : kDeviceOk;
    if (c.lost) device->MarkLost();
    SendMouse(QEvent::MouseButtonPress, Qt::LeftButton, QPointF(10.5, 20.25));
    SendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(11, 21));
    // A double click is a second button-down.
    SendMouse(QEvent::MouseButtonDblClick, Qt::LeftButton, QPointF(11, 21));
    SendMouse(QEvent::MouseButtonPress, Qt::MiddleButton, QPointF(3, 4));
    SendMouse(QEvent::MouseButtonPress, Qt::RightButton, QPointF(3, 4));
    SendMouse(QEvent::MouseMove, Qt::NoButton, QPointF(30, 40));
    SendWheel(120);
    EXPECT_EQ(probe.seen, c.seen);
  }
  // The points are device pixels of the window, rounded down.
  const qreal ratio = viewport->DeviceWindow()->devicePixelRatio();
  ASSERT_FALSE(probe.points.empty());
  // `points` is not cleared between the cases, so entry 0 is the first press of the usable case.
  // At a ratio of 1 the position 10.5, 20.25 becomes 10, 20; at 2 it becomes 21, 40.
  EXPECT_EQ(probe.points[0],
            QPoint(static_cast<int>(10.5 * ratio), static_cast<int>(20.25 * ratio)));
  // The wheel list is not cleared either, so a notch let through by the lost device would appear
  // as a second entry.
  EXPECT_EQ(probe.wheel, std::vector<int>{3});
}

TEST(ViewportWithoutDeviceTest, NeitherDrawsNorDispatches) {
  FakeApp app;
  View* previous = SetView(nullptr);
  {
    // The inner block ends the view before the previous one is put back. Within it the view is
    // declared last, so it is destroyed before the dispatcher, list and probe it leads to.
    InputProbe probe;
    ControlList list;
    list.Append(&probe);
    InputDispatcher dispatcher(&list);
    View view;
    view.SetInputDispatcher(&dispatcher);
    EXPECT_EQ(view.GetDevice(), nullptr);
    EXPECT_FALSE(view.ShouldRender(1));
    EXPECT_TRUE(view.IsRedrawPending());
    QWindow* window = view.GetViewport()->DeviceWindow();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &wheel);
    EXPECT_TRUE(probe.seen.empty());
  }
  SetView(previous);
}

TEST_F(ViewportTest, KeysOfTheFocusWidgetReachTheControlsAsVirtualKeys) {
  struct Case {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    int code;  // 0: not handed on
  };
  // The keypad modifier changes the code for 7 and minus, while Shift leaves Z as it is. A key
  // without a virtual key code must not arrive at all, not even as 0.
  const Case cases[] = {
      {Qt::Key_A, Qt::NoModifier, 'A'},
      {Qt::Key_Z, Qt::ShiftModifier, 'Z'},
      {Qt::Key_7, Qt::NoModifier, '7'},
      {Qt::Key_7, Qt::KeypadModifier, 0x67},
      {Qt::Key_Escape, Qt::NoModifier, 0x1B},
      {Qt::Key_Enter, Qt::KeypadModifier, 0x0D},
      {Qt::Key_Delete, Qt::NoModifier, 0x2E},
      {Qt::Key_Left, Qt::NoModifier, 0x25},
      {Qt::Key_F12, Qt::NoModifier, 0x7B},
      {Qt::Key_Minus, Qt::NoModifier, 0xBD},
      {Qt::Key_Minus, Qt::KeypadModifier, 0x6D},
      {Qt::Key_Launch0, Qt::NoModifier, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qtKey);
    probe.keys.clear();
    QKeyEvent press(QEvent::KeyPress, c.qtKey, c.modifiers);
    QCoreApplication::sendEvent(view->FocusWidget(), &press);
    if (c.code == 0) {
      EXPECT_TRUE(probe.keys.empty());
    } else {
      EXPECT_EQ(probe.keys, std::vector<int>{c.code});
    }
  }
  // The view feeds no key-up events.
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
  QCoreApplication::sendEvent(view->FocusWidget(), &release);
  // A forwarded release would have left "KeyUp" here.
  EXPECT_TRUE(probe.seen.empty());
}

}  // namespace
