// The check box, the colour swatch and the camera window: clicks and keys
// with the states they leave and the commands they send, the data
// exchange, the swatch's face and hover rule, and what the camera window
// asks of the device while it renders.
#include "ui/checkbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "app/settings.h"
#include "app/view.h"
#include "geometry/matrix4.h"
#include "platform/cformat.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"
#include "ui/skinpainter.h"
#include "ui/tooltip.h"

namespace {

// Sends made-up Qt events straight to the three controls and checks the state they keep, the
// command ids they report and the pixels of the pictures they compose. Each fixture's Make creates
// a control under parent_ and points its command sink at sent_, so one vector gathers the reports
// of all controls made in a test and is cleared between steps. The camera tests also swap the
// program's device for a recording one, which notes the state of the view and settings in the
// middle of a render, and put the old device and view back at the end.
void Mouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button) {
  // Qt's buttons() lists what is still held after the event, so a release carries none, while
  // button() still names the one that changed.
  const Qt::MouseButtons buttons =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                    Qt::NoModifier);
  // sendEvent delivers before it returns, so the caller can check the result at once and the event
  // can live on the stack.
  QCoreApplication::sendEvent(widget, &event);
}

void Click(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  Mouse(widget, QEvent::MouseButtonPress, pos, button);
  Mouse(widget, QEvent::MouseButtonRelease, pos, button);
}

// The text is a blank whatever key is passed, which fits the callers here, as they all send the
// space bar. Press and release both go out, so it does not matter on which of them the control
// acts.
void Key(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral(" "));
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QStringLiteral(" "));
  QCoreApplication::sendEvent(widget, &release);
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // False passes the event on, so the widget still paints itself while it is being counted.
    return false;
  }
  int paints = 0;
};

// Repaints asked for with update() are queued rather than run at once. Several passes also handle
// the events that the first pass queued.
void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// ---- Checkbox.

class CheckboxTest : public testing::Test {
 protected:
  // The check on Create is an EXPECT because gtest's ASSERT macros return without a value and so
  // do not compile in a function that returns a pointer.
  Checkbox* Make(bool triState, int id = 41) {
    auto* box = new Checkbox(triState);
    EXPECT_TRUE(box->Create(&parent_, QRect(10, 10, 120, 20), id, QStringLiteral("Show grid")));
    box->SetCommandSink([this](int id) { sent_.push_back(id); });
    return box;
  }

  // Members are destroyed in reverse order, so parent_ and the widgets still under it go while
  // app_ exists.
  FakeApp app_;
  QWidget parent_;
  std::vector<int> sent_;
};

// A mixed box goes to unchecked even when it is tri-state, so the user can leave the mixed state
// but not enter it; that takes SetState or the data exchange. Each start state is tried by mouse
// and by key, and each try must report the id exactly once.
TEST_F(CheckboxTest, AClickNeverLeavesTheBoxMixed) {
  struct Case {
    bool triState;
    int before;
    int after;
  };
  const std::vector<Case> cases = {
      {false, Checkbox::kUnchecked, Checkbox::kChecked},
      {false, Checkbox::kChecked, Checkbox::kUnchecked},
      {false, Checkbox::kIndeterminate, Checkbox::kUnchecked},
      {true, Checkbox::kUnchecked, Checkbox::kChecked},
      {true, Checkbox::kChecked, Checkbox::kUnchecked},
      {true, Checkbox::kIndeterminate, Checkbox::kUnchecked},
  };
  parent_.show();
  for (const Case& c : cases) {
    for (bool byKey : {false, true}) {
      Checkbox* box = Make(c.triState);
      box->SetState(c.before);
      sent_.clear();
      if (byKey) {
        // The key path sets the focus itself. The mouse path does not, so there the focus check
        // below shows that the box has it without help from the test.
        box->setFocus();
        Key(box, Qt::Key_Space);
      } else {
        Click(box, QPoint(5, 10));
      }
      EXPECT_EQ(box->GetState(), c.after) << c.triState << c.before << byKey;
      EXPECT_EQ(sent_, std::vector<int>{41}) << c.triState << c.before << byKey;
      EXPECT_EQ(parent_.focusWidget(), box);
      delete box;
    }
  }
}

TEST_F(CheckboxTest, ClicksOnTheCaptionCountAndTheIdIsCutTo16Bits) {
  // 0x12345 needs 17 bits. Its low 16 are 0x2345, so the leading 1 is lost, and two ids that
  // differ only above bit 15 would report alike.
  Checkbox* box = Make(false, 0x12345);
  Click(box, QPoint(100, 10));
  EXPECT_EQ(box->GetState(), Checkbox::kChecked);
  EXPECT_EQ(sent_, std::vector<int>{0x2345});
}

TEST_F(CheckboxTest, ADisabledBoxNeitherChangesNorReports) {
  Checkbox* box = Make(true);
  box->SetState(Checkbox::kIndeterminate);
  box->setEnabled(false);
  // These events go directly to the box, past the window system's routing, so the widget itself
  // has to drop them while it is disabled.
  Click(box, QPoint(5, 10));
  Key(box, Qt::Key_Space);
  EXPECT_EQ(box->GetState(), Checkbox::kIndeterminate);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(CheckboxTest, SetStateRepaintsOnlyForANewValidCode) {
  Checkbox* box = Make(true);
  parent_.show();
  Settle();
  // Attached after Settle, so the paints caused by showing the window are not counted.
  PaintCounter counter(box);
  struct Case {
    int code;
    int state;
    bool repaints;
  };
  // One box runs through all rows, so each row starts from the state the row before left. The
  // third row repeats kChecked and must not repaint; 3 and -1 are refused and leave the mixed
  // state standing.
  const std::vector<Case> cases = {
      {Checkbox::kUnchecked, Checkbox::kUnchecked, false},
      {Checkbox::kChecked, Checkbox::kChecked, true},
      {Checkbox::kChecked, Checkbox::kChecked, false},
      {Checkbox::kIndeterminate, Checkbox::kIndeterminate, true},
      {3, Checkbox::kIndeterminate, false},
      {-1, Checkbox::kIndeterminate, false},
  };
  for (const Case& c : cases) {
    counter.paints = 0;
    box->SetState(c.code);
    Settle();
    EXPECT_EQ(box->GetState(), c.state) << c.code;
    // Tests for some paint rather than an exact number, since Qt may merge or split repaints.
    EXPECT_EQ(counter.paints > 0, c.repaints) << c.code;
  }
  // SetState is silent: commands come from user input, not from state set by the program.
  EXPECT_TRUE(sent_.empty());
}

TEST_F(CheckboxTest, DataExchangeOfFlagsAndStates) {
  Checkbox* box = Make(true);
  struct SaveCase {
    int state;
    bool flag;
  };
  // With true as its first argument the exchange goes from box to variable. A bool has no room for
  // a third state, so DDX saves mixed as false, while DDXState keeps the code.
  for (const SaveCase& c : std::vector<SaveCase>{{Checkbox::kChecked, true},
                                                 {Checkbox::kUnchecked, false},
                                                 {Checkbox::kIndeterminate, false}}) {
    box->SetState(c.state);
    // The flag starts as the opposite of what the row expects, and the state below starts at -5,
    // so an exchange that wrote nothing would fail.
    bool flag = !c.flag;
    Checkbox::DDX(true, box, flag);
    EXPECT_EQ(flag, c.flag) << c.state;
    int state = -5;
    Checkbox::DDXState(true, box, state);
    EXPECT_EQ(state, c.state);
  }
  for (bool flag : {true, false}) {
    // Starting from mixed makes both flag values a real change, so neither pass can succeed by
    // leaving the box as it was.
    box->SetState(Checkbox::kIndeterminate);
    Checkbox::DDX(false, box, flag);
    EXPECT_EQ(box->GetState(), flag ? Checkbox::kChecked : Checkbox::kUnchecked);
  }
  int mixed = Checkbox::kIndeterminate;
  Checkbox::DDXState(false, box, mixed);
  EXPECT_EQ(box->GetState(), Checkbox::kIndeterminate);

  // Without a box: a flag is saved as false, a state code is left alone.
  bool flag = true;
  Checkbox::DDX(true, nullptr, flag);
  EXPECT_FALSE(flag);
  int state = Checkbox::kChecked;
  Checkbox::DDXState(true, nullptr, state);
  EXPECT_EQ(state, Checkbox::kChecked);
  // Loading into a missing box must simply return. There is nothing to compare afterwards; the
  // test is that the calls come back.
  Checkbox::DDX(false, nullptr, flag);
  Checkbox::DDXState(false, nullptr, state);
}

TEST_F(CheckboxTest, CommandTooltipOnlyForACommandWithABody) {
  Checkbox* box = Make(false);
  // Command 0 has no text, so no tooltip object is made and the help id stays 0.
  box->SetCommandToolTip(0);
  EXPECT_EQ(box->GetToolTip(), nullptr);
  EXPECT_EQ(box->GetHelpId(), 0);

  box->SetCommandToolTip(57643);  // Undo, with a help topic
  ASSERT_NE(box->GetToolTip(), nullptr);
  EXPECT_EQ(box->GetToolTip()->ToolCount(), 1);
  EXPECT_EQ(box->GetHelpId(), 630);
  // Kept to show that a second command reuses the tooltip object. The help id must not survive
  // with it: it falls from 630 back to 0, because the new command has no topic.
  ToolTip* first = box->GetToolTip();
  box->SetCommandToolTip(1003);  // Bring to Front: no help topic, same tooltip
  EXPECT_EQ(box->GetToolTip(), first);
  EXPECT_EQ(box->GetHelpId(), 0);
}

// A failed Create returns false and leaves the box usable in its default form, unchecked and
// two-state.
TEST(CheckboxCreate, NeedsAParent) {
  Checkbox box;
  EXPECT_FALSE(box.Create(nullptr, QRect(0, 0, 50, 20), 1, QStringLiteral("x")));
  EXPECT_EQ(box.GetState(), Checkbox::kUnchecked);
  EXPECT_FALSE(box.IsTriState());
}

// ---- ColorWindow.

constexpr QRgb kRed = 0xFFFF0000u;
// Near the middle of the 123 by 28 swatch, clear of the outline and of the hover frame, so it
// shows the plain fill.
const QPoint kInside(60, 14);

class ColorWindowTest : public testing::Test {
 protected:
  // Shows the parent as the active window (or makes no window active):
  // hover needs the program to be the active application.
  void Activate(bool active = true) {
    parent_.show();
    QApplication::setActiveWindow(active ? &parent_ : nullptr);
    // Lets the change of active window arrive before a test asks for the hover state.
    QCoreApplication::processEvents();
  }

  // The window has the size of the composed face, 123 by 28, so window and face coordinates agree
  // until a test resizes it.
  ColorWindow* Make(bool alwaysShow, uint32_t colour, int id = 3051) {
    auto* swatch = new ColorWindow(alwaysShow);
    EXPECT_TRUE(swatch->Create(&parent_, QRect(20, 20, 123, 28), colour, id));
    swatch->SetCommandSink([this](int id) { sent_.push_back(id); });
    return swatch;
  }

  FakeApp app_;
  QWidget parent_;
  std::vector<int> sent_;
};

TEST_F(ColorWindowTest, TheColourShowsOnlyWhenThereIsOneOrAlwaysShowIsSet) {
  // The face of a swatch without a colour: the frame picture alone.
  ColorWindow* empty = Make(false, 0);
  const QImage frameOnly = empty->ComposeFace();

  struct Case {
    bool alwaysShow;
    uint32_t colour;
    bool enabled;
    std::optional<QRgb> shown;  // none: the frame alone
  };
  // Without alwaysShow, a colour needs a non-zero value and an enabled swatch. The test for "none"
  // takes in the alpha byte, so 0xFF000000 counts as a colour and 0 does not. With alwaysShow, 0
  // is drawn as black, and a disabled swatch keeps its colour.
  const std::vector<Case> cases = {
      {false, 0xFF0000u, true, kRed},
      {false, kRed, true, kRed},                // an ARGB colour: the alpha byte is ignored
      {false, 0xFF000000u, true, 0xFF000000u},  // opaque black is a colour, not "none"
      {false, 0x00FF00u, false, std::nullopt},
      {false, 0, true, std::nullopt},
      {true, 0, true, 0xFF000000u},
      {true, 0x0000FFu, false, 0xFF0000FFu},
  };
  for (const Case& c : cases) {
    ColorWindow* swatch = Make(c.alwaysShow, c.colour);
    swatch->setEnabled(c.enabled);
    const QImage face = swatch->ComposeFace();
    ASSERT_EQ(face.size(), QSize(123, 28));
    if (!c.shown) {
      EXPECT_EQ(face, frameOnly) << c.colour;
    } else {
      EXPECT_EQ(face.pixel(kInside), *c.shown) << c.colour;
      // The first pixel inside the outline: without hover, the fill reaches right up to it.
      EXPECT_EQ(face.pixel(3, 3), *c.shown) << c.colour;
      // The outline runs from (2, 2) to (120, 25).
      for (QPoint p : {QPoint(2, 2), QPoint(120, 2), QPoint(2, 25), QPoint(120, 25),
                       QPoint(60, 2), QPoint(2, 14)}) {
        EXPECT_EQ(face.pixel(p), ColorWindow::kOutlineColour) << c.colour << p.x() << p.y();
      }
      // One step outside the outline on the corners, right side and bottom, where the frame
      // picture must be left as it was.
      for (QPoint p : {QPoint(1, 1), QPoint(121, 26), QPoint(121, 14), QPoint(60, 26)})
        EXPECT_EQ(face.pixel(p), frameOnly.pixel(p)) << c.colour << p.x() << p.y();
    }
    delete swatch;
  }
}

TEST_F(ColorWindowTest, AColourTextOfTheControlsShowsAsItsRgb) {
  // Colours travel as "%u" of the ARGB value.
  struct Case {
    const char* text;
    QRgb shown;
  };
  // The numbers are 0xFFFF0000, 0xFF0000FF and 0x00FFFFFF. The first two exceed the largest signed
  // 32-bit value, so they must be read and written as unsigned.
  const std::vector<Case> cases = {
      {"4294901760", kRed}, {"4278190335", 0xFF0000FFu}, {"16777215", 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    bool ok = false;
    const uint32_t colour = QString::fromLatin1(c.text).toUInt(&ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(platform::CFormat("%u", colour), QString::fromLatin1(c.text));
    ColorWindow* swatch = Make(false, colour);
    EXPECT_EQ(swatch->ComposeFace().pixel(kInside), c.shown) << c.text;
    delete swatch;
  }
}

TEST_F(ColorWindowTest, TheHoverFrameLiesJustInsideTheOutline) {
  ColorWindow* swatch = Make(false, 0x0000FFu);
  Activate();
  QCursor::setPos(swatch->mapToGlobal(kInside));
  swatch->UpdateHover();
  ASSERT_TRUE(swatch->IsHover());
  const QImage face = swatch->ComposeFace();
  // The hover frame is two pixels thick: columns 3 to 4 and 118 to 119, rows 3 to 4 and 23 to 24.
  // The fill then runs from (5, 5) to (117, 22), and the outline stays visible around it.
  for (QPoint p : {QPoint(3, 3), QPoint(4, 4), QPoint(119, 24), QPoint(118, 23), QPoint(60, 3),
                   QPoint(60, 24), QPoint(3, 14), QPoint(119, 14)}) {
    EXPECT_EQ(face.pixel(p), ColorWindow::kHoverColour) << p.x() << p.y();
  }
  EXPECT_EQ(face.pixel(2, 2), ColorWindow::kOutlineColour);
  EXPECT_EQ(face.pixel(5, 5), 0xFF0000FFu);
  EXPECT_EQ(face.pixel(117, 22), 0xFF0000FFu);
}

TEST_F(ColorWindowTest, HoverFollowsThePointerOnlyWhileTheProgramIsActive) {
  ColorWindow* swatch = Make(false, 0xFF0000u);
  parent_.show();
  struct Case {
    bool active;
    bool inside;
    bool enabled;
    bool hover;
  };
  // All rows use one swatch. The last repeats the first, to show that hover comes back after the
  // disabled row. The outside point has x 200, beyond the swatch's width of 123.
  const std::vector<Case> cases = {
      {true, true, true, true},    {true, false, true, false}, {false, true, true, false},
      {true, true, false, false},  {true, true, true, true},
  };
  for (const Case& c : cases) {
    Activate(c.active);
    swatch->setEnabled(c.enabled);
    QCursor::setPos(swatch->mapToGlobal(c.inside ? kInside : QPoint(200, 14)));
    swatch->UpdateHover();
    EXPECT_EQ(swatch->IsHover(), c.hover) << c.active << c.inside << c.enabled;
  }
  // Someone else holding the mouse turns it off as well.
  Activate();
  QWidget other(&parent_);
  other.show();
  other.grabMouse();
  // The pointer still rests inside from the last row and the swatch is enabled, so the grab is the
  // one condition that turns hover off, and releasing it is enough to bring hover back.
  swatch->UpdateHover();
  EXPECT_FALSE(swatch->IsHover());
  other.releaseMouse();
  swatch->UpdateHover();
  EXPECT_TRUE(swatch->IsHover());
}

TEST_F(ColorWindowTest, ALeftPressReportsTheId) {
  // The id is cut to 16 bits here as well: 0x10BB8 is reported as 0x0BB8. No release is sent, so
  // the report has to come from the press.
  ColorWindow* swatch = Make(false, kRed, 0x10BB8);
  Mouse(swatch, QEvent::MouseButtonPress, kInside, Qt::LeftButton);
  EXPECT_EQ(sent_, std::vector<int>{0x0BB8});
  sent_.clear();
  Click(swatch, kInside, Qt::RightButton);
  swatch->setEnabled(false);
  Click(swatch, kInside);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(ColorWindowTest, TheFaceIsStretchedOverTheWindow) {
  ColorWindow* swatch = Make(false, 0x00FF00u);
  // Twice the face in both directions, so face pixel (2, 2) of the outline covers (4, 4) to (5,
  // 5), and (120, 28) shows face pixel (60, 14). The exact colours hold only if scaling does not
  // blend neighbours.
  swatch->resize(246, 56);
  parent_.show();
  const QImage shown = swatch->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(246, 56));
  EXPECT_EQ(shown.pixel(120, 28), 0xFF00FF00u);
  EXPECT_EQ(shown.pixel(4, 4), ColorWindow::kOutlineColour);
  EXPECT_EQ(shown.pixel(5, 5), ColorWindow::kOutlineColour);
}

TEST_F(ColorWindowTest, APlaceholderGivesItsPlaceAndIsHidden) {
  QWidget* placeholder = new QWidget(&parent_);
  placeholder->setGeometry(30, 40, 80, 20);
  auto* swatch = new ColorWindow;
  swatch->SetCommandSink([this](int id) { sent_.push_back(id); });
  ASSERT_TRUE(swatch->CreateFromPlaceholder(placeholder, 3004, kRed));
  // Showing a parent also shows its children unless they were hidden explicitly, so the
  // placeholder's invisibility below shows that it was hidden by the call and not just waiting for
  // its parent.
  parent_.show();
  EXPECT_EQ(swatch->parentWidget(), &parent_);
  EXPECT_EQ(swatch->geometry(), QRect(30, 40, 80, 20));
  EXPECT_FALSE(placeholder->isVisible());
  EXPECT_TRUE(swatch->isVisible());
  EXPECT_EQ(swatch->GetColor(), kRed);
  Mouse(swatch, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
  EXPECT_EQ(sent_, std::vector<int>{3004});

  // The swatch takes its parent from the placeholder, so a null placeholder and one without a
  // parent both fail.
  ColorWindow orphan;
  EXPECT_FALSE(orphan.CreateFromPlaceholder(nullptr, 1, 0));
  QWidget loose;
  EXPECT_FALSE(orphan.CreateFromPlaceholder(&loose, 1, 0));
}

// ---- CameraWindow.

// A device that answers every off-screen render with a picture of one
// colour and notes what the program looked like while it rendered.
class PictureDevice : public NullDevice {
 public:
  QImage RenderOffscreen(const OffscreenRequest& request, DeviceTexturePtr* out) override {
    NullDevice::RenderOffscreen(request, out);
    requests.push_back(request);
    // Without settings this notes true, so a test that expects the dimming to be off fails instead
    // of passing by accident.
    autoDimDuring.push_back(GetSettings() ? GetSettings()->autoDim : true);
    // The four view lists grow only while a view is installed, so they can be shorter than
    // requests; check their size before using an index.
    if (View* view = GetView()) {
      historyDuring.push_back(view->GetHistoryDepth());
      activeSlotDuring.push_back(view->GetActiveSlot());
      eyeDuring.push_back(view->GetSlot(View::kSlotPerspective).eye);
      targetDuring.push_back(view->GetSlot(View::kSlotPerspective).target);
    }
    // An empty answer plays a render that gives no picture. The request has already been noted by
    // then, so it still counts.
    if (!answer) return QImage();
    QImage picture(request.width, request.height, QImage::Format_RGB32);
    picture.fill(*answer);
    return picture;
  }

  std::optional<QRgb> answer = 0xFF204060u;
  std::vector<OffscreenRequest> requests;
  std::vector<bool> autoDimDuring;
  std::vector<int> historyDuring;
  std::vector<int> activeSlotDuring;
  std::vector<Point3> eyeDuring;
  std::vector<Point3> targetDuring;
};

class CameraWindowTest : public testing::Test {
 protected:
  CameraWindowTest() {
    previousDevice_ = SetDevice(&device_);
    previousView_ = SetView(nullptr);
  }
  ~CameraWindowTest() override {
    // The view goes first, while the fixture's device is still installed. Putting the old view and
    // device back afterwards means that nothing the View destructor does to the current view can
    // undo it.
    view_.reset();
    SetView(previousView_);
    SetDevice(previousDevice_);
  }

  CameraWindow* Make(int id, QSize size = QSize(64, 48)) {
    auto* window = new CameraWindow;
    EXPECT_TRUE(window->Create(&parent_, QRect(QPoint(0, 0), size), id));
    window->SetCommandSink([this](int id) { sent_.push_back(id); });
    return window;
  }

  FakeApp app_;
  Settings settings_;
  PictureDevice device_;
  QWidget parent_;
  std::unique_ptr<View> view_;
  std::vector<int> sent_;

 private:
  Device* previousDevice_ = nullptr;
  View* previousView_ = nullptr;
};

TEST_F(CameraWindowTest, AClickReportsOnlyANonZeroId) {
  struct Case {
    int id;
    std::vector<int> sent;
  };
  for (const Case& c : std::vector<Case>{{0, {}}, {3171, {3171}}}) {
    sent_.clear();
    CameraWindow* window = Make(c.id);
    // Both buttons are pressed, yet the row with id 3171 expects one report: the right button
    // sends nothing. Id 0 means that the window reports no clicks.
    Mouse(window, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    Mouse(window, QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton);
    EXPECT_EQ(sent_, c.sent) << c.id;
    delete window;
  }
}

TEST_F(CameraWindowTest, WithoutACameraItShowsTheSkinAndRendersNothing) {
  CameraWindow* window = Make(1);
  const QImage picture = window->ComposePicture();
  EXPECT_TRUE(device_.requests.empty());
  EXPECT_EQ(picture.pixel(30, 20), kSkinBackground);
  // The sunken frame: dark top and left, light bottom and right.
  EXPECT_EQ(picture.pixel(30, 0), 0xFF493424u);
  EXPECT_EQ(picture.pixel(0, 20), 0xFF493424u);
  EXPECT_EQ(picture.pixel(30, 47), 0xFFFFE4BBu);
  EXPECT_EQ(picture.pixel(63, 20), 0xFFFFE4BBu);
}

TEST_F(CameraWindowTest, RendersAtTheClientSizeAtLeastOnePixelHigh) {
  struct Case {
    QSize client;
    QSize rendered;
  };
  // A size of 0 is raised to 1 in each direction, which keeps the picture valid and the
  // width-to-height ratio free of a division by zero.
  const std::vector<Case> cases = {
      {QSize(64, 48), QSize(64, 48)}, {QSize(80, 0), QSize(80, 1)}, {QSize(0, 0), QSize(1, 1)}};
  for (const Case& c : cases) {
    device_.requests.clear();
    CameraWindow* window = Make(1, c.client);
    window->SetCamera(Point3(0, 100, -200), Point3(0, 0, 0), Point3(0, 1, 0));
    const QImage picture = window->ComposePicture();
    EXPECT_EQ(picture.size(), c.rendered);
    ASSERT_EQ(device_.requests.size(), 1u);
    EXPECT_EQ(device_.requests[0].width, c.rendered.width());
    EXPECT_EQ(device_.requests[0].height, c.rendered.height());
    EXPECT_EQ(device_.requests[0].clearColour, 0xFF000000u);
    delete window;
  }
}

TEST_F(CameraWindowTest, AModelPreviewHasItsOwnPlanesAndTheDesignTheView) {
  Model model(QStringLiteral("preview-test"));
  settings_.perspFov = 45.0f;
  struct Case {
    bool withModel;
    float nearPlane;
    float farPlane;
  };
  const std::vector<Case> cases = {{true, 1.0f, 6000.0f},
                                   {false, View::kPerspNear, View::kPerspFar}};
  for (const Case& c : cases) {
    device_.requests.clear();
    CameraWindow* window = Make(1, QSize(100, 50));
    window->SetModel(c.withModel ? &model : nullptr);
    window->SetCamera(Point3(10, 20, 30), Point3(0, 0, 0), Point3(0, 1, 0));
    window->ComposePicture();
    ASSERT_EQ(device_.requests.size(), 1u);
    const OffscreenRequest& request = device_.requests[0];
    Matrix4 projection;
    // 45 degrees times 0.017453292 is about 0.7854 radians, and 100 by 50 gives a ratio of 2. Both
    // rows share these, so the near and far planes are what tells them apart.
    MakePerspectiveMatrix(projection, 45.0f * 0.017453292f, 2.0f, c.nearPlane, c.farPlane);
    for (int i = 0; i < 16; ++i)
      EXPECT_FLOAT_EQ(request.projection.m[i], projection.m[i]) << c.withModel << i;
    for (int i = 0; i < 16; ++i)
      EXPECT_FLOAT_EQ(request.view.m[i], window->GetCamera().View().m[i]) << i;
    EXPECT_EQ(request.model, c.withModel ? &model : nullptr);
    // The design is drawn by the scene; a model draws itself.
    EXPECT_EQ(static_cast<bool>(request.draw), !c.withModel);
    // The window holds a reference on its model, so it has to go before the model on the stack
    // does.
    delete window;
  }
}

TEST_F(CameraWindowTest, TheRenderedPictureFillsTheWindowInsideTheFrame) {
  CameraWindow* window = Make(1);
  window->SetOrbit(Point3(0, 0, 0), 0.3f, 0.2f);
  EXPECT_TRUE(window->HasCamera());
  QImage picture = window->ComposePicture();
  EXPECT_EQ(picture.pixel(30, 20), 0xFF204060u);
  // The first pixel inside the one-pixel frame already belongs to the picture, and (0, 0) to the
  // frame drawn over it.
  EXPECT_EQ(picture.pixel(1, 1), 0xFF204060u);
  EXPECT_EQ(picture.pixel(0, 0), 0xFF493424u);

  // Nothing rendered: the skin behind the frame.
  device_.answer.reset();
  picture = window->ComposePicture();
  EXPECT_EQ(picture.pixel(30, 20), kSkinBackground);
}

TEST_F(CameraWindowTest, TheViewAndAutoDimAreBorrowedForTheRenderOnly) {
  view_ = std::make_unique<View>();
  // Top-down is made active so that the switch to the perspective slot during the render, and the
  // way back, can both be seen.
  view_->SetActiveSlot(View::kSlotTopDown, true);
  const CameraSlot before = view_->GetSlot(View::kSlotPerspective);
  settings_.SetAutoDim(true);
  const uint32_t runningBefore = app_.runningNumber;

  CameraWindow* window = Make(1);
  const Point3 eye(0, 100, -200);
  // Looks along +z from 200 units away. The view's slot gets a target 10 units along that
  // direction, at z -190, and not the point passed here, at z 0.
  window->SetCamera(eye, Point3(0, 100, 0), Point3(0, 1, 0));
  window->ComposePicture();

  ASSERT_EQ(device_.requests.size(), 1u);
  EXPECT_FALSE(device_.autoDimDuring[0]);
  ASSERT_EQ(device_.historyDuring.size(), 1u);
  EXPECT_EQ(device_.historyDuring[0], 1);
  EXPECT_EQ(device_.activeSlotDuring[0], View::kSlotPerspective);
  // The target lies 10 units ahead of the eye.
  EXPECT_NEAR(device_.eyeDuring[0].z, -200.0f, 1e-3f);
  EXPECT_NEAR(device_.targetDuring[0].z, -190.0f, 1e-3f);
  EXPECT_NEAR(device_.targetDuring[0].y, 100.0f, 1e-3f);
  // Unlike the state checked below, the running number is not put back: one render raises it by
  // one.
  EXPECT_EQ(app_.runningNumber, runningBefore + 1);

  EXPECT_TRUE(settings_.autoDim);
  EXPECT_EQ(view_->GetHistoryDepth(), 0);
  EXPECT_EQ(view_->GetActiveSlot(), View::kSlotTopDown);
  EXPECT_EQ(view_->GetSlot(View::kSlotPerspective).eye, before.eye);
  EXPECT_EQ(view_->GetSlot(View::kSlotPerspective).target, before.target);

  // A setting that was off stays off.
  settings_.SetAutoDim(false);
  // A render that ended by switching dimming on, instead of restoring the saved value, would pass
  // the checks above and fail here.
  window->ComposePicture();
  EXPECT_FALSE(settings_.autoDim);
}

TEST_F(CameraWindowTest, TheWindowHoldsOneReferenceOnItsModel) {
  Model first(QStringLiteral("first"));
  Model second(QStringLiteral("second"));
  {
    // The inner scope destroys the window while both models still exist, so the count afterwards
    // shows that its destructor gave the reference back.
    CameraWindow window;
    window.SetModel(&first);
    // Setting the same model again must not add a second reference; the count stays at 1.
    window.SetModel(&first);
    EXPECT_EQ(first.GetUseCount(), 1);
    window.SetModel(&second);
    EXPECT_EQ(first.GetUseCount(), 0);
    EXPECT_EQ(second.GetUseCount(), 1);
    EXPECT_EQ(window.GetModel(), &second);
  }
  EXPECT_EQ(second.GetUseCount(), 0);
}

}  // namespace
