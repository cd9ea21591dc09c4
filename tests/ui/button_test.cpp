/*
 * Drives Button and ButtonList with hand-made mouse and key events and checks clicks, faces,
 * tooltips, layout and scrolling. A test names steps, Play turns each step into an event sent
 * straight to the widget, and the command sink collects the ids that come out. Clicks are posted
 * and not delivered at once, so a test has to call Flush before it looks at the collected ids.
 * Hover depends on the active window, which is why the fixtures show and activate their window
 * before any step is played. The face tests also install a skin painter that reads colour strips
 * written by the fixture, so a single pixel tells which state was drawn.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/fakeapp.h"
#include "ui/bitmap.h"
#include "ui/button.h"
#include "ui/skinpainter.h"
#include "ui/statics.h"
#include "ui/tooltip.h"

namespace {

constexpr int kId = 4321;
// Both points are in the widget's own coordinates. On a button 100 wide (50, 12) is the middle and
// (150, 12) lies past the right edge. A list button is 192 wide, so kOut would still be inside it;
// the list tests use only kIn.
const QPoint kIn(50, 12);
const QPoint kOut(150, 12);

// Delivers what is waiting in the event queue, such as posted clicks and the effects of a changed
// active window.
void Flush() { QCoreApplication::processEvents(); }

// One user action each. The "In" and "Out" steps use kIn and kOut, and the other ones need no
// position.
enum Step {
  kMoveIn,
  kMoveOut,
  kPressIn,
  kDoubleIn,
  kReleaseIn,
  kReleaseOut,
  kRightPressIn,
  kRightReleaseIn,
  kSpaceDown,
  kSpaceUp,
  kLeave,
};

// `button` is the one that caused the event and `held` the ones still down after it, so a release
// passes no held button. sendEvent goes straight to the target without Qt looking for the widget
// under the pointer, which lets a point outside the button still reach it.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

// Plays one step on the widget; a move while a press is under way carries
// the held button.
void Play(QWidget* target, Step step, bool leftHeld) {
  // Only the two move steps use this. A press reports its own button as held and a release reports
  // none, whatever the caller passes.
  const Qt::MouseButtons held = leftHeld ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
  switch (step) {
    case kMoveIn:
      SendMouse(target, QEvent::MouseMove, kIn, Qt::NoButton, held);
      break;
    case kMoveOut:
      SendMouse(target, QEvent::MouseMove, kOut, Qt::NoButton, held);
      break;
    case kPressIn:
      SendMouse(target, QEvent::MouseButtonPress, kIn, Qt::LeftButton, Qt::LeftButton);
      break;
    case kDoubleIn:
      SendMouse(target, QEvent::MouseButtonDblClick, kIn, Qt::LeftButton, Qt::LeftButton);
      break;
    case kReleaseIn:
      SendMouse(target, QEvent::MouseButtonRelease, kIn, Qt::LeftButton, Qt::NoButton);
      break;
    case kReleaseOut:
      SendMouse(target, QEvent::MouseButtonRelease, kOut, Qt::LeftButton, Qt::NoButton);
      break;
    case kRightPressIn:
      SendMouse(target, QEvent::MouseButtonPress, kIn, Qt::RightButton, Qt::RightButton);
      break;
    case kRightReleaseIn:
      SendMouse(target, QEvent::MouseButtonRelease, kIn, Qt::RightButton, Qt::NoButton);
      break;
    case kSpaceDown:
    case kSpaceUp: {
      // The key goes directly to the widget, so it does not need the keyboard focus.
      QKeyEvent event(step == kSpaceDown ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Space,
                      Qt::NoModifier, QStringLiteral(" "));
      QCoreApplication::sendEvent(target, &event);
      break;
    }
    case kLeave: {
      QEvent event(QEvent::Leave);
      QCoreApplication::sendEvent(target, &event);
      break;
    }
  }
}

// An active window with a 100 x 24 button at (20, 30); clicks land in
// `clicks`.
class ButtonTest : public testing::Test {
 protected:
  void SetUp() override {
    window_.resize(300, 200);
    ASSERT_TRUE(button_->Create(&window_, QRect(20, 30, 100, 24), kId, "Apply"));
    button_->SetCommandSink([this](int id) { clicks_.push_back(id); });
    window_.show();
    // A button shows no hover while the application is inactive, so without an active window the
    // hover steps would fail.
    QApplication::setActiveWindow(&window_);
    Flush();
    ASSERT_TRUE(QApplication::activeWindow());
  }

  // held_ outlives the call, so a press played in one Run can be released in a later one. It
  // changes after the step, since it describes the buttons during the moves that follow.
  void Run(const std::vector<Step>& steps) {
    for (Step step : steps) {
      Play(button_, step, held_);
      if (step == kPressIn || step == kDoubleIn) held_ = true;
      if (step == kReleaseIn || step == kReleaseOut) held_ = false;
    }
  }

  QWidget window_;
  Button* button_ = new Button;  // the window takes it over
  std::vector<int> clicks_;
  bool held_ = false;
};

// A click needs a press and a release that both fall on the button, whatever the pointer does in
// between. Each case must also end with the button no longer pressed.
TEST_F(ButtonTest, AReleaseOverTheButtonAfterItsPressClicks) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    size_t clicks;
  };
  const std::vector<Case> cases = {
      {"click", {kMoveIn, kPressIn, kReleaseIn}, 1},
      {"released outside", {kPressIn, kMoveOut, kReleaseOut}, 0},
      {"dragged out and back", {kPressIn, kMoveOut, kMoveIn, kReleaseIn}, 1},
      {"release without a press", {kMoveIn, kReleaseIn}, 0},
      {"double click", {kPressIn, kReleaseIn, kDoubleIn, kReleaseIn}, 2},
      {"right button", {kRightPressIn, kRightReleaseIn}, 0},
      {"outside, then a click", {kPressIn, kReleaseOut, kPressIn, kReleaseIn}, 1},
      {"space bar", {kSpaceDown, kSpaceUp}, 1},
      {"space released only", {kSpaceUp}, 0},
  };
  for (const Case& c : cases) {
    clicks_.clear();
    Run(c.steps);
    Flush();
    EXPECT_EQ(clicks_.size(), c.clicks) << c.name;
    for (int id : clicks_) EXPECT_EQ(id, kId) << c.name;
    EXPECT_FALSE(button_->IsPressed()) << c.name;
    // Takes away the hover a case may have left, so that the next one starts from the normal face.
    Run({kLeave});
  }
}

// The rows are one continuous sequence, and each face depends on the steps before it. Dragging out
// during a press shows the normal face, but coming back shows pressed and not hot, because the
// press is still under way. Only the release over the button turns it hot.
TEST_F(ButtonTest, TheFaceFollowsThePointerAndThePress) {
  struct Case {
    Step step;
    SkinFaceState face;
  };
  const std::vector<Case> cases = {
      {kMoveIn, kFaceHot},      {kPressIn, kFacePressed},  {kMoveOut, kFaceNormal},
      {kMoveIn, kFacePressed},  {kReleaseIn, kFaceHot},    {kMoveOut, kFaceNormal},
      {kMoveIn, kFaceHot},      {kLeave, kFaceNormal},     {kPressIn, kFacePressed},
      {kReleaseOut, kFaceNormal},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    Run({cases[i].step});
    EXPECT_EQ(button_->FaceState(), cases[i].face) << "step " << i;
  }
}

// The sink receives id & 0xFFFF, so 0x12345 arrives as 0x2345.
TEST_F(ButtonTest, TheClickIsPostedWithTheLow16BitsOfTheId) {
  auto* wide = new Button;
  ASSERT_TRUE(wide->Create(&window_, QRect(20, 80, 100, 24), 0x12345, "Wide"));
  std::vector<int> ids;
  wide->SetCommandSink([&ids](int id) { ids.push_back(id); });
  // Run plays on the fixture's own button, so this one is driven through Play with the held flag
  // given by hand.
  Play(wide, kPressIn, false);
  Play(wide, kReleaseIn, true);
  EXPECT_TRUE(ids.empty());  // not from inside the button's own handling
  Flush();
  EXPECT_EQ(ids, std::vector<int>{0x2345});

  // A button that goes before its click is delivered takes the click along.
  Play(wide, kPressIn, false);
  Play(wide, kReleaseIn, true);
  delete wide;
  Flush();
  // The count stays at the one click delivered earlier. The second was still in the queue when the
  // button was deleted and must not arrive afterwards.
  EXPECT_EQ(ids.size(), 1u);
}

// Neither mouse nor space bar may produce a click on a disabled button, and its face stays the
// disabled one even with the pointer moved over it.
TEST_F(ButtonTest, ADisabledButtonNeitherPressesNorReports) {
  button_->setEnabled(false);
  Run({kMoveIn, kPressIn, kReleaseIn, kSpaceDown, kSpaceUp});
  Flush();
  EXPECT_TRUE(clicks_.empty());
  EXPECT_EQ(button_->FaceState(), kFaceDisabled);

  // Disabled in the middle of a press: the press is over, the release
  // after re-enabling clicks nothing.
  button_->setEnabled(true);
  Run({kPressIn});
  button_->setEnabled(false);
  // Disabling has to end the press at once. If it lasted until the button was enabled again, the
  // release below would count as a click.
  EXPECT_FALSE(button_->IsPressed());
  button_->setEnabled(true);
  Run({kReleaseIn});
  Flush();
  EXPECT_TRUE(clicks_.empty());
  EXPECT_EQ(button_->FaceState(), kFaceNormal);
}

// Each case sets up a reason for the button to ignore the pointer, checks that a move over it
// changes nothing, then removes the reason and checks that the same move makes it hot. The second
// half proves that the reason, and not a lost event, kept the hover away.
TEST_F(ButtonTest, NoHoverWhileTheApplicationIsElsewhere) {
  QDialog dialog;
  QWidget grabber(&window_);
  struct Case {
    const char* name;
    std::function<void()> begin;
    std::function<void()> end;
  };
  const std::vector<Case> cases = {
      {"application inactive", [] { QApplication::setActiveWindow(nullptr); },
       [this] { QApplication::setActiveWindow(&window_); }},
      {"modal dialog up",
       [&dialog] {
         dialog.setModal(true);
         dialog.show();
       },
       [&dialog] { dialog.hide(); }},
      {"mouse held by another widget",
       [&grabber] {
         grabber.show();
         grabber.grabMouse();
       },
       [&grabber] { grabber.releaseMouse(); }},
  };
  for (const Case& c : cases) {
    c.begin();
    Flush();
    Run({kMoveIn});
    EXPECT_EQ(button_->FaceState(), kFaceNormal) << c.name;
    EXPECT_FALSE(button_->IsInside()) << c.name;
    c.end();
    // The window is activated again in every case, because the begin and end actions may have left
    // another window active or none.
    QApplication::setActiveWindow(&window_);
    Flush();
    Run({kMoveIn});
    EXPECT_EQ(button_->FaceState(), kFaceHot) << c.name;
    Run({kLeave});
  }
}

// Both halves take the active window away, once during a hover and once during a press. A press
// ended this way stays ended: the release after coming back gives no click.
TEST_F(ButtonTest, LosingTheApplicationEndsHoverAndPress) {
  Run({kMoveIn});
  ASSERT_EQ(button_->FaceState(), kFaceHot);
  QApplication::setActiveWindow(nullptr);
  Flush();
  EXPECT_EQ(button_->FaceState(), kFaceNormal);

  QApplication::setActiveWindow(&window_);
  Flush();
  Run({kPressIn});
  QApplication::setActiveWindow(nullptr);
  Flush();
  EXPECT_FALSE(button_->IsPressed());
  QApplication::setActiveWindow(&window_);
  Flush();
  Run({kReleaseIn});
  Flush();
  EXPECT_TRUE(clicks_.empty());
}

// A modal dialog holds back hover only for widgets outside it. Its own button turns hot while the
// button in the window behind stays normal.
TEST_F(ButtonTest, AButtonInTheModalDialogItselfHovers) {
  QDialog dialog;
  auto* inside = new Button;
  ASSERT_TRUE(inside->Create(&dialog, QRect(10, 10, 100, 24), 9, "OK"));
  dialog.setModal(true);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  Flush();
  Play(inside, kMoveIn, false);
  EXPECT_EQ(inside->FaceState(), kFaceHot);
  Play(button_, kMoveIn, false);
  EXPECT_EQ(button_->FaceState(), kFaceNormal);
}

// The "<#2>" mark never appears in the shown caption; an icon code with a number stands before or
// after the text instead. The lower-case row shows that captions are matched regardless of case,
// and being disabled it gets number 41 in place of 40. A caption that is not known passes
// unchanged.
TEST_F(ButtonTest, KnownCaptionsCarryTheirInlineIcon) {
  const QString code{QChar(kInlineIconCode)};
  struct Case {
    QString caption;
    int icon;
    bool enabled;
    QString shown;
  };
  const std::vector<Case> cases = {
      {"Edit Coping<#2>", -1, true, code + "40 Edit Coping"},
      {"edit coping<#2>", -1, false, code + "41 edit coping"},
      {"Shape Options", -1, true, "Shape Options " + code + "1"},
      {"Apply", -1, true, "Apply"},
      {"Edit Coping<#2>", 12, true, QString()},
      {"Apply", 0, false, QString()},
  };
  for (const Case& c : cases) {
    button_->SetCaption(c.caption);
    button_->SetIconIndex(c.icon);
    button_->setEnabled(c.enabled);
    EXPECT_EQ(button_->FaceCaption(), c.shown) << c.caption.toStdString() << " " << c.icon;
  }
}

// The footer goes together with a help topic. Plain text and a command without a topic both leave
// the help id at 0 and show no footer.
TEST_F(ButtonTest, TooltipsCarryAHelpLinkOnlyForAHelpTopic) {
  button_->SetCommandToolTip(0);  // no text: no tooltip
  EXPECT_EQ(button_->GetToolTip(), nullptr);
  EXPECT_EQ(button_->GetHelpId(), 0);

  struct Case {
    std::function<void()> set;
    int helpId;
    bool footer;
  };
  // The rows run in order on the same button. The last repeats the first to show that the help id
  // and footer return after tooltips that had none.
  const std::vector<Case> cases = {
      {[this] { button_->SetCommandToolTip(57643); }, 630, true},  // Undo
      {[this] { button_->SetCommandToolTip(6316); }, 0, false},    // Line Style: no topic
      {[this] { button_->SetToolTip("Applies the changes."); }, 0, false},
      {[this] { button_->SetCommandToolTip(57643); }, 630, true},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    cases[i].set();
    ToolTip* tooltip = button_->GetToolTip();
    ASSERT_NE(tooltip, nullptr) << i;
    EXPECT_EQ(button_->GetHelpId(), cases[i].helpId) << i;
    // A new tooltip replaces the previous one.
    EXPECT_EQ(tooltip->ToolCount(), 1) << i;
    // The footer is read while the tool is shown, and ShowTool(-1) follows before the next row
    // sets another tooltip.
    tooltip->ShowTool(0);
    EXPECT_EQ(tooltip->HasFooter(), cases[i].footer) << i;
    tooltip->ShowTool(-1);
  }
}

// Without a parent, Create reports failure. With one, the button appears as soon as its window is
// shown, without a show call of its own, and keeps the exact rectangle it was given.
TEST(ButtonCreate, NeedsAParentAndShowsTheButton) {
  Button orphan;
  EXPECT_FALSE(orphan.Create(nullptr, QRect(0, 0, 10, 10), 1, "x"));
  QWidget window;
  // The first flag asks for the face to be composed over the parent, the second for the small
  // strip.
  auto* button = new Button(true, true);
  ASSERT_TRUE(button->Create(&window, QRect(5, 6, 70, 18), 3, "Go"));
  window.show();
  EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(button->geometry(), QRect(5, 6, 70, 18));
  EXPECT_EQ(button->GetId(), 3);
  EXPECT_EQ(button->GetIconIndex(), -1);
  EXPECT_EQ(button->GetHelpId(), 0);
}

// ---- Faces drawn from the skin's strips.

constexpr QRgb kParentColour = 0xFF10A040u;

// Strips whose states are each one colour, with a magenta first column.
QRgb StripColour(bool small, int state) {
  // The small strip varies blue and the large one red, so a face taken from the wrong strip cannot
  // match. State 2 gives 20 + 40 * 2 = 100, and the highest state, 4, gives 180, which still fits
  // a byte.
  return small ? qRgb(0, 90, 20 + 40 * state) : qRgb(20 + 40 * state, 90, 0);
}

// Supplies its own skin: two strips saved as resource pictures, a painter that uses them and a
// window in a known colour.
class ButtonFaceTest : public testing::Test {
 protected:
  // The strips are written before the painter is made, so they are on disk whenever it loads them.
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(app_.programFolder + "data/res"));
    for (bool small : {false, true}) {
      // Each strip holds five states one above the other, 21 rows each in the large strip and 18
      // in the small one. In the large strip row 42 belongs to state 42 / 21 = 2.
      const int stateHeight = small ? 18 : 21;
      QImage strip(7, stateHeight * 5, QImage::Format_RGB32);
      for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < 7; ++x)
          strip.setPixel(x, y, x == 0 ? kSkinKeyColour : StripColour(small, y / stateHeight));
      ASSERT_TRUE(strip.save(app_.programFolder + (small ? "data/res/2004.png" : "data/res/2003.png")));
    }
    painter_ = std::make_unique<SkinPainter>(96, SkinPainter::DefaultUIFont());
    SetSkinPainter(painter_.get());
    QPalette palette;
    palette.setColor(QPalette::Window, QColor::fromRgb(kParentColour));
    window_.setPalette(palette);
    // The window has to paint its palette colour itself, so that a known colour lies behind the
    // transparent column.
    window_.setAutoFillBackground(true);
    window_.resize(200, 100);
    window_.show();
    QApplication::setActiveWindow(&window_);
    Flush();
  }
  // Runs before the members are destroyed, so the global pointer is cleared while the painter
  // still exists.
  void TearDown() override { SetSkinPainter(nullptr); }

  FakeApp app_;
  std::unique_ptr<SkinPainter> painter_;
  QWidget window_;
};

// The strip is sampled at two places: a point three pixels in shows the state's colour, and the
// leftmost column shows what becomes of the magenta key. Each case uses a new button, since both
// flags are fixed on construction.
TEST_F(ButtonFaceTest, EachStateDrawsItsRowOfTheStrip) {
  struct Case {
    bool small;
    bool copy;
    std::vector<Step> steps;
    bool enabled;
    int state;
  };
  const std::vector<Case> cases = {
      {false, false, {}, true, kFaceNormal},
      {false, true, {kMoveIn}, true, kFaceHot},
      {false, false, {kPressIn}, true, kFacePressed},
      {false, true, {kPressIn, kMoveOut}, true, kFaceNormal},
      {false, false, {}, false, kFaceDisabled},
      {true, false, {kMoveIn}, true, kFaceHot},
      {true, true, {kPressIn}, true, kFacePressed},
      {true, false, {}, false, kFaceDisabled},
  };
  for (const Case& c : cases) {
    auto* button = new Button(c.copy, c.small);
    ASSERT_TRUE(button->Create(&window_, QRect(10, 10, 120, 24), 1, QString()));
    button->setEnabled(c.enabled);
    bool held = false;
    for (Step step : c.steps) {
      Play(button, step, held);
      // Once pressed, the left button stays held for the rest of the steps, so the move out in the
      // fourth case counts as a drag.
      held = held || step == kPressIn;
    }
    const QImage image = window_.grab().toImage();
    // The button stands at (10, 10), so this is its pixel (3, 3), clear of the magenta column.
    // Setting the alpha byte keeps the comparison to the colour alone.
    EXPECT_EQ(image.pixel(10 + 3, 10 + 3) | 0xFF000000u, StripColour(c.small, c.state))
        << c.small << c.copy << c.state;
    // The magenta column lets the parent through only when the face is
    // composed over it.
    EXPECT_EQ(image.pixel(10, 10 + 3) | 0xFF000000u, c.copy ? kParentColour : kSkinBackground)
        << c.small << c.copy << c.state;
    // The next case puts its button in the same place, so this one has to go first.
    delete button;
  }
}

// ---- ButtonList

constexpr QRect kListRect(10, 10, 200, 150);

// Holds a list 200 x 150 in a larger window and collects the commands it passes on. The buttons
// added to it are Toggles, which stay checked after a click.
class ButtonListTest : public testing::Test {
 protected:
  void SetUp() override {
    window_.resize(400, 400);
    list_ = new ButtonList(&window_);
    list_->setGeometry(kListRect);
    list_->SetCommandSink([this](int id) { commands_.push_back(id); });
    window_.show();
    QApplication::setActiveWindow(&window_);
    Flush();
  }

  // AddButton takes its pictures over, so each call needs new ones.
  static std::unique_ptr<Bitmap> Picture() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    return std::make_unique<Bitmap>(image);
  }
  // Adds `count` buttons with pictures (36 high), ids from 10000.
  void AddPictureButtons(int count) {
    for (int i = 0; i < count; ++i)
      list_->AddButton(QString("Key%1").arg(i), 10000 + i, Picture(), Picture());
  }
  // The flush is part of the click, as the command is posted and would otherwise still be in the
  // queue when the test looks.
  void Click(Toggle* button) {
    Play(button, kPressIn, false);
    Play(button, kReleaseIn, true);
    Flush();
  }

  QWidget window_;
  ButtonList* list_ = nullptr;
  std::vector<int> commands_;
};

// Buttons keep 4 pixels free on each side, 200 - 2 * 4 = 192, and 4 below each other. The first is
// 36 high because it has a picture, so the second starts at 36 + 4 = 40; one without a picture has
// the skin's button height.
TEST_F(ButtonListTest, NewButtonsStackBelowTheOthersUntilShown) {
  const int buttonHeight = GetSkinPainter()->GetButtonHeight();
  Toggle* first = list_->AddButton("Annuals", 10001, Picture(), Picture());
  Toggle* second = list_->AddButton("Bulbs", 10002);
  Toggle* third = list_->AddButton("Cacti", 10003, nullptr, nullptr, "Cacti and Succulents");
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(first->geometry(), QRect(4, 0, 192, 36));
  EXPECT_EQ(second->geometry(), QRect(4, 40, 192, buttonHeight));
  EXPECT_EQ(third->geometry().top(), 40 + buttonHeight + 4);
  EXPECT_NE(first->GetPicture(), nullptr);
  EXPECT_EQ(second->GetPicture(), nullptr);
  EXPECT_EQ(second->GetText(), "Bulbs");
  // The last argument replaces the text on the button, while the list still knows it by its key.
  EXPECT_EQ(third->GetText(), "Cacti and Succulents");
  EXPECT_EQ(list_->Keys(), QStringList({"Annuals", "Bulbs", "Cacti"}));
  // Adding a button leaves it hidden until ShowAll, even though the list itself is already
  // visible.
  EXPECT_FALSE(first->isVisible());

  list_->ShowAll();
  for (Toggle* button : {first, second, third}) EXPECT_TRUE(button->isVisible());
  EXPECT_FALSE(list_->GetScrollBar()->isVisible());
}

// The same key may be added twice in different case; both buttons stay reachable by index, but a
// search finds the one added first. "Rose" finds nothing, so a key has to match in full.
TEST_F(ButtonListTest, ButtonsAreFoundByIndexAndByKeyIgnoringCase) {
  Toggle* a = list_->AddButton("Perennials", 10001);
  Toggle* b = list_->AddButton("Roses", 10002);
  Toggle* c = list_->AddButton("ROSES", 10003);
  struct IndexCase {
    int index;
    Toggle* button;
  };
  for (const IndexCase& k : std::vector<IndexCase>{{0, a}, {2, c}, {3, nullptr}, {-1, nullptr}})
    EXPECT_EQ(list_->GetButton(k.index), k.button) << k.index;
  struct KeyCase {
    QString key;
    Toggle* button;
  };
  for (const KeyCase& k : std::vector<KeyCase>{{"perennials", a}, {"roses", b}, {"Rose", nullptr}})
    EXPECT_EQ(list_->FindButton(k.key), k.button) << k.key.toStdString();
}

// The list passes on ids from 10000 to 29999, both ends included, and none while notifying is off.
// The button is switched on in every case, forwarded or not.
TEST_F(ButtonListTest, CommandsInTheRangeAreForwardedWhileNotifying) {
  struct Case {
    int id;
    bool notify;
    bool forwarded;
  };
  const std::vector<Case> cases = {
      {10000, true, true},  {29999, true, true},  {9999, true, false},
      {30000, true, false}, {15000, false, false},
  };
  for (const Case& c : cases) {
    commands_.clear();
    Toggle* button = list_->AddButton(QString::number(c.id), c.id);
    // The list keeps the buttons of earlier cases, and the one just added is hidden until this
    // call.
    list_->ShowAll();
    list_->SetNotifyParent(c.notify);
    Click(button);
    EXPECT_TRUE(button->IsChecked()) << c.id;
    EXPECT_EQ(commands_, c.forwarded ? std::vector<int>{c.id} : std::vector<int>{}) << c.id;
  }
}

TEST_F(ButtonListTest, ReleaseAllSwitchesEveryButtonOffQuietly) {
  AddPictureButtons(3);
  list_->ShowAll();
  Click(list_->GetButton(0));
  Click(list_->GetButton(2));
  ASSERT_EQ(commands_, (std::vector<int>{10000, 10002}));
  list_->ReleaseAll();
  // Gives a command that was wrongly posted the chance to arrive before the count is checked.
  Flush();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(list_->GetButton(i)->IsChecked()) << i;
  EXPECT_EQ(commands_.size(), 2u);
}

// The bar covers what does not fit: ten buttons take 10 * (36 + 4) = 400, so the highest position
// in a list 150 high is 250.
TEST_F(ButtonListTest, AColumnTallerThanTheListScrolls) {
  // Ten buttons of 36 with their gaps: 400 pixels in a list 150 high.
  AddPictureButtons(10);
  list_->ShowAll();
  QScrollBar* bar = list_->GetScrollBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->maximum(), 400 - 150);
  // The buttons share what the bar leaves of the width.
  EXPECT_EQ(list_->GetButton(0)->width(), 200 - bar->width() - 8);

  struct Case {
    QAbstractSlider::SliderAction action;
    int position;
  };
  // The actions follow one another. A single step moves 20 and a page 80, and the ends cut the
  // move short: a page from 180 would reach 260 but stops at 250, and a page back from 70 stops at
  // 0.
  const std::vector<Case> cases = {
      {QAbstractSlider::SliderSingleStepAdd, 20},  {QAbstractSlider::SliderPageStepAdd, 100},
      {QAbstractSlider::SliderPageStepAdd, 180},   {QAbstractSlider::SliderPageStepAdd, 250},
      {QAbstractSlider::SliderPageStepAdd, 250},   {QAbstractSlider::SliderSingleStepSub, 230},
      {QAbstractSlider::SliderPageStepSub, 150},   {QAbstractSlider::SliderPageStepSub, 70},
      {QAbstractSlider::SliderPageStepSub, 0},     {QAbstractSlider::SliderSingleStepSub, 0},
  };
  for (const Case& c : cases) {
    bar->triggerAction(c.action);
    EXPECT_EQ(list_->GetScrollPos(), c.position) << c.action;
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(list_->GetButton(i)->geometry().top(), i * 40 - c.position) << c.action << " " << i;
  }

  // A new size starts again from the top.
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // The list stood at 80 before this. With a height of 300 the range shrinks to 400 - 300 = 100,
  // and button 3 is back at 3 * 40 = 120.
  list_->resize(200, 300);
  EXPECT_EQ(list_->GetScrollPos(), 0);
  EXPECT_EQ(bar->maximum(), 100);
  EXPECT_EQ(list_->GetButton(3)->geometry().top(), 120);
}

TEST_F(ButtonListTest, TheBarGoesWhenTheButtonsFit) {
  AddPictureButtons(10);
  list_->ShowAll();
  ASSERT_TRUE(list_->GetScrollBar()->isVisible());
  // 400 is exactly the height of the column, so an exact fit already needs no bar, and the buttons
  // get the full 192 of width back.
  list_->resize(200, 400);
  EXPECT_FALSE(list_->GetScrollBar()->isVisible());
  EXPECT_EQ(list_->GetButton(0)->geometry(), QRect(4, 0, 192, 36));
}

}  // namespace
