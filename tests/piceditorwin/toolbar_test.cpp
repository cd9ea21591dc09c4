// The editor's tool bars: size and layout of the buttons, the looks a button
// shows, the looks rendered from tiny strips, pressing, dragging and
// releasing, disabled buttons and modal dialogs, the tooltips' texts, the
// help link, and one icon laid over a picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QWidget>
#include <memory>
#include <vector>

#include "piceditor/app/app.h"
#include "piceditor/image/image.h"
#include "piceditor/window/commandtarget.h"
#include "piceditor/window/richtooltip.h"
#include "piceditor/window/toolbar.h"
#include "platform/profile.h"
#include "platform/stringtable.h"

namespace {

using dantrel::Image;
using dantrel::ToolBar;
using dantrel::ToolBarButton;
using dantrel::ToolBarItem;
using dantrel::ToolBarStrips;

// Tests the tool bar from the inside out: first the pure layout, then the drawing of a single
// button from strips of a few pixels, then a live bar in a window that records the commands it
// receives. The bar tests send mouse events straight to the bar and read back its hot index,
// pressed index and looks; commands are posted, so the event queue must run before they can be
// seen. Strips hold one frame cell per look and two cells per icon, normal then disabled. The
// separator below takes up room along the bar but yields no button, so button indexes skip it.
constexpr ToolBarItem kSeparator{-1, -1, 0};

// A picture whose pixels come from a function of (x, y).
template <class Fn>
std::unique_ptr<Image> ToolBarTestPicture(int width, int height, Fn pixel) {
  auto picture = std::make_unique<Image>();
  // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void.
  EXPECT_TRUE(picture->CreateBlank(width, height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture->SetPixel(x, y, pixel(x, y));
  }
  return picture;
}

// ---- Layout

TEST(ToolBarLayout, SizesAndButtonPlaces) {
  struct Case {
    const char* name;
    std::vector<ToolBarItem> items;
    bool vertical;
    int spacing;
    QSize size;
    std::vector<QPoint> corners;
  };
  const ToolBarItem a{57601, 5, 1200};
  const ToolBarItem b{57603, 6, 1201};
  const ToolBarItem c{57635, 2, 1217};
  // With spacing -1 the step along a horizontal bar is 32 + 3 = 35, so buttons start at 4 and 39.
  // The separator moves the next one from 74 to 91, a shift of 17. Spacing 4 gives a step of 36
  // and a width of 1 + 36 + 36 = 73. An empty bar keeps the leading 1.
  const std::vector<Case> cases = {
      {"horizontal with a separator", {a, b, kSeparator, c}, false, -1, QSize(125, 33),
       {QPoint(4, 1), QPoint(39, 1), QPoint(91, 1)}},
      // Along a vertical bar the extent is the button height: 1 + 33 + 33 + 18 + 33.
      {"vertical with a separator", {a, b, kSeparator, c}, true, -1, QSize(38, 118),
       {QPoint(4, 6), QPoint(4, 39), QPoint(4, 88)}},
      {"spacing given", {a, b}, false, 4, QSize(73, 34), {QPoint(6, 2), QPoint(42, 2)}},
      {"no items", {}, false, -1, QSize(1, 33), {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<QRect> rects;
    EXPECT_EQ(ToolBar::Layout(test.items, 32, 30, test.vertical, test.spacing, &rects), test.size);
    // ASSERT, since the loop indexes both lists. A separator adds no rectangle: four items give
    // three corners.
    ASSERT_EQ(rects.size(), test.corners.size());
    for (size_t i = 0; i < rects.size(); ++i) {
      EXPECT_EQ(rects[i].topLeft(), test.corners[i]);
      EXPECT_EQ(rects[i].size(), QSize(32, 30));
    }
  }
}

// ---- Rendering the looks

TEST(ToolBarButtonLooks, FrameAndIconBlendThroughTheirMasks) {
  // Button 2 x 2 over a black back. Frame cell i is red 40 (i + 1) at half
  // coverage; icon n's cells are green 100 + x, covered only at each cell's
  // top-left pixel.
  const int w = 2;
  // x / 2 is the cell number, so the four cells hold red 40, 80, 120 and 160, one for each look.
  auto frame =
      ToolBarTestPicture(4 * w, 2, [](int x, int) { return uint32_t(40 * (x / 2 + 1)) << 16; });
  // The low byte of a mask pixel is its coverage; 0x80 is half.
  auto frameMask = ToolBarTestPicture(4 * w, 2, [](int, int) { return 0x00000080u; });
  // An icon takes two cells of 2 pixels, so icon 1 begins at x = 4 with green 104, and its second
  // cell at x = 6 with green 106.
  auto icons = ToolBarTestPicture(4 * w, 2, [](int x, int) { return uint32_t(100 + x) << 8; });
  auto iconMask = ToolBarTestPicture(4 * w, 2, [](int x, int y) {
    return x % 2 == 0 && y == 0 ? 0x000000FFu : 0u;
  });
  const ToolBarStrips strips{frame.get(), frameMask.get(), icons.get(), iconMask.get()};

  struct Case {
    int look;
    uint32_t p00, p10, p01, p11;  // colour of (x, y)
  };
  // Half of red 40 (i + 1); full cover gives the icon's green less one and
  // takes the red away; the pressed look moves the icon to (1, 1); the
  // disabled look uses the icon's second cell (green 106).
  const std::vector<Case> cases = {
      {0, 0x006700u, 0x140000u, 0x140000u, 0x140000u},
      {1, 0x006700u, 0x280000u, 0x280000u, 0x280000u},
      {2, 0x3C0000u, 0x3C0000u, 0x3C0000u, 0x006700u},
      {3, 0x006900u, 0x500000u, 0x500000u, 0x500000u},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.look);
    ToolBarButton button;
    button.iconIndex = 1;
    button.rect = QRect(0, 0, w, 2);
    button.RenderState(test.look, strips, w, nullptr, QPoint());
    const QImage& picture = button.pictures[size_t(test.look)];
    ASSERT_EQ(picture.size(), QSize(w, 2));
    // The alpha byte is masked off; only the colour is compared.
    EXPECT_EQ(picture.pixel(0, 0) & 0xFFFFFFu, test.p00);
    EXPECT_EQ(picture.pixel(1, 0) & 0xFFFFFFu, test.p10);
    EXPECT_EQ(picture.pixel(0, 1) & 0xFFFFFFu, test.p01);
    EXPECT_EQ(picture.pixel(1, 1) & 0xFFFFFFu, test.p11);
  }
}

TEST(ToolBarButtonLooks, CellsPastTheStripsAreLeftOut) {
  // Icon 5 lies far beyond a strip of one icon: only the frame shows.
  auto frame = ToolBarTestPicture(8, 2, [](int, int) { return 0x00FF0000u; });
  auto mask = ToolBarTestPicture(8, 2, [](int, int) { return 0x000000FFu; });
  auto icons = ToolBarTestPicture(4, 2, [](int, int) { return 0x0000FF00u; });
  const ToolBarStrips strips{frame.get(), mask.get(), icons.get(), mask.get()};
  ToolBarButton button;
  // Icon 5 would start at x = 5 * 2 * 2 = 20, while the strip is 4 wide. Nothing may be read
  // there, and the button is still drawn.
  button.iconIndex = 5;
  button.rect = QRect(0, 0, 2, 2);
  button.RenderState(0, strips, 2, nullptr, QPoint());
  // Full coverage again loses one step, so 0xFF becomes 0xFE; any green would mean that the icon
  // was drawn.
  EXPECT_EQ(button.pictures[0].pixel(1, 1) & 0xFFFFFFu, 0xFE0000u);
}

// ---- The bar at work

class RecordingWindow : public QWidget, public dantrel::CommandTarget {
 public:
  void OnControlCommand(int id) override { commands.push_back(id); }
  std::vector<int> commands;
};

class ToolBarTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each line is an id, a tab and the text, whose fields are split by a written backslash and n,
    // not by a real line break. 61902 is left out on purpose, for the missing-text case.
    platform::AddStrings(QStringLiteral(
        "61901\tFirst\\nShort\\nUsage\\nLong help of the first.\n"
        "61903\tThird\\nShort\\nUsage\\nLong help\\nof the third.\n"));
    lines_.clear();
    // Set before the bar is built, so that the line about 61902 is caught.
    dantrel::App::SetLogSink([this](const QString& line) { lines_.push_back(line); });
    profile_ = std::make_unique<platform::Profile>(QStringLiteral("DantrelToolBarTest"));
    app_ = std::make_unique<dantrel::App>(profile_.get());

    // 128 is four looks of 32 pixels, and the icon strip has 64 for each of three icons. The icon
    // mask is all 0, which is enough here because these tests check looks by number and not by
    // pixel.
    frame_ = ToolBarTestPicture(128, 30, [](int, int) { return 0x00808080u; });
    frameMask_ = ToolBarTestPicture(128, 30, [](int, int) { return 0x000000FFu; });
    icons_ = ToolBarTestPicture(64 * 3, 30, [](int, int) { return 0x00336699u; });
    iconMask_ = ToolBarTestPicture(64 * 3, 30, [](int, int) { return 0u; });
    window_.resize(400, 200);
    // 61903 is the fourth item but button 2, as the separator does not count.
    const std::vector<ToolBarItem> items = {
        {61901, 0, 1200}, {61902, 1, 1201}, kSeparator, {61903, 2, 1217}};
    bar_ = new ToolBar(&window_, items,
                       ToolBarStrips{frame_.get(), frameMask_.get(), icons_.get(), iconMask_.get()},
                       32, false, QPoint(0, 3), -1, nullptr);
    bar_->show();
    window_.show();
    window_.activateWindow();
    QApplication::setActiveWindow(&window_);
    // Lets showing and activation finish, so their events do not mix with those the tests send.
    QCoreApplication::processEvents();
  }

  void TearDown() override {
    // The bar was given plain pointers to the strips, so it goes while they still exist, and
    // before the app. The log sink captures the fixture and must not outlive it.
    delete bar_;
    app_.reset();
    dantrel::App::SetLogSink({});
  }

  QPoint Centre(int index) const { return bar_->Buttons()[size_t(index)].rect.center(); }

  void Mouse(QEvent::Type type, const QPoint& at) {
    const bool release = type == QEvent::MouseButtonRelease;
    // A move carries no button at all, even in the middle of a drag, so the bar has to remember
    // the press by itself.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, bar_->mapToGlobal(at), button,
                      release || type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(bar_, &event);
  }

  std::vector<int> Commands() {
    // Delivers what the bar has posted; without this the list would still be empty right after a
    // click.
    QCoreApplication::processEvents();
    return window_.commands;
  }

  std::vector<QString> lines_;
  std::unique_ptr<platform::Profile> profile_;
  std::unique_ptr<dantrel::App> app_;
  std::unique_ptr<Image> frame_, frameMask_, icons_, iconMask_;
  RecordingWindow window_;
  ToolBar* bar_ = nullptr;
};

TEST_F(ToolBarTest, TakesTheSizeOfItsItemsAtItsPlace) {
  EXPECT_EQ(bar_->geometry(), QRect(0, 3, 125, 33));
  ASSERT_EQ(bar_->Buttons().size(), 3u);
  EXPECT_EQ(bar_->Buttons()[2].commandId, 61903);
  EXPECT_EQ(bar_->Buttons()[2].helpId, 1217);
}

TEST_F(ToolBarTest, AClickPostsTheCommand) {
  Mouse(QEvent::MouseButtonPress, Centre(0));
  EXPECT_EQ(bar_->LookOf(0), ToolBarButton::kPressed);
  // The press alone posts nothing, even once the queue has run.
  EXPECT_TRUE(Commands().empty());
  Mouse(QEvent::MouseButtonRelease, Centre(0));
  EXPECT_EQ(Commands(), std::vector<int>{61901});
  EXPECT_EQ(bar_->PressedIndex(), -1);
}

TEST_F(ToolBarTest, DraggingOffAndBackDecidesTheCommand) {
  struct Case {
    const char* name;
    std::vector<QPoint> moves;
    std::vector<int> expected;
  };
  // The bar is 125 wide, so x = 200 is well outside it. What counts is whether the release falls
  // on the button that was pressed: ending on another button triggers neither of the two.
  const std::vector<Case> cases = {
      {"dragged off", {QPoint(200, 10)}, {}},
      {"onto another button", {QPoint(Centre(1))}, {}},
      {"off and back", {QPoint(200, 10), QPoint(Centre(0))}, {61901}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The window keeps adding to its list, so every round starts with an empty one.
    window_.commands.clear();
    Mouse(QEvent::MouseButtonPress, Centre(0));
    for (const QPoint& at : test.moves) Mouse(QEvent::MouseMove, at);
    // The pressed button goes back to normal while the mouse is off it and looks pressed again on
    // return.
    EXPECT_EQ(bar_->LookOf(0), test.expected.empty() ? ToolBarButton::kNormal
                                                     : ToolBarButton::kPressed);
    // During a press no button is hot, not even the other one under the mouse.
    EXPECT_EQ(bar_->HotIndex(), -1);
    Mouse(QEvent::MouseButtonRelease, test.moves.back());
    EXPECT_EQ(Commands(), test.expected);
  }
}

TEST_F(ToolBarTest, LosingTheMouseMidPressPostsNothing) {
  Mouse(QEvent::MouseButtonPress, Centre(0));
  QEvent deactivate(QEvent::WindowDeactivate);
  // Stands for the window losing activation with the button held. The press is forgotten, so the
  // later release over the same button must not count as a click.
  QCoreApplication::sendEvent(bar_, &deactivate);
  EXPECT_EQ(bar_->PressedIndex(), -1);
  EXPECT_FALSE(bar_->Inside());
  Mouse(QEvent::MouseButtonRelease, Centre(0));
  EXPECT_TRUE(Commands().empty());
}

TEST_F(ToolBarTest, ADisabledButtonNeitherHighlightsNorClicks) {
  bar_->SetButtonState(61902, -1);
  // State -1 takes the button out of hit testing, and so out of hovering and pressing alike.
  EXPECT_EQ(bar_->HitTest(Centre(1)), -1);
  Mouse(QEvent::MouseMove, Centre(1));
  EXPECT_EQ(bar_->HotIndex(), -1);
  Mouse(QEvent::MouseButtonPress, Centre(1));
  EXPECT_EQ(bar_->PressedIndex(), -1);
  Mouse(QEvent::MouseButtonRelease, Centre(1));
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(bar_->LookOf(1), ToolBarButton::kDisabled);
}

TEST_F(ToolBarTest, HoverHighlightsButNotUnderAModalDialog) {
  Mouse(QEvent::MouseMove, Centre(2));
  ASSERT_EQ(bar_->HotIndex(), 2);
  EXPECT_EQ(bar_->LookOf(2), ToolBarButton::kHot);
  // Button 0 ends at x = 35 and button 1 begins at 39, so 36 hits neither and the highlight goes
  // away.
  Mouse(QEvent::MouseMove, QPoint(36, 10));  // between two buttons
  EXPECT_EQ(bar_->HotIndex(), -1);

  QDialog dialog(&window_);
  dialog.setModal(true);
  dialog.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(QApplication::activeModalWidget());
  // The same move that made button 2 hot above now has no effect, as a modal dialog is active.
  Mouse(QEvent::MouseMove, Centre(2));
  EXPECT_EQ(bar_->HotIndex(), -1);
  dialog.hide();
}

TEST_F(ToolBarTest, TheLookFollowsStateHotAndPress) {
  struct Case {
    const char* name;
    int state;
    bool hot;
    bool press;
    int look;
  };
  // Disabled wins over hot, and so does down: state 1 looks pressed with or without the mouse. The
  // press row starts off the bar, so its look comes from the press and not from an earlier hover.
  const std::vector<Case> cases = {
      {"normal", 0, false, false, ToolBarButton::kNormal},
      {"hot", 0, true, false, ToolBarButton::kHot},
      {"down", 1, false, false, ToolBarButton::kPressed},
      {"down and hot", 1, true, false, ToolBarButton::kPressed},
      {"pressed", 0, false, true, ToolBarButton::kPressed},
      {"disabled", -1, true, false, ToolBarButton::kDisabled},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    bar_->ResetButtonStates();
    bar_->SetButtonState(61901, test.state);
    Mouse(QEvent::MouseMove, test.hot ? Centre(0) : QPoint(200, 10));
    if (test.press) Mouse(QEvent::MouseButtonPress, Centre(0));
    EXPECT_EQ(bar_->LookOf(0), test.look);
    // Released off the bar, so the press ends without a command and does not carry over into the
    // next round.
    if (test.press) Mouse(QEvent::MouseButtonRelease, QPoint(200, 10));
  }
  bar_->ResetButtonStates();
  for (size_t i = 0; i < bar_->Buttons().size(); ++i) EXPECT_EQ(bar_->Buttons()[i].state, 0);
}

TEST_F(ToolBarTest, TooltipsCarryTitleAndLongHelp) {
  dantrel::RichToolTip* tip = bar_->ToolTip();
  ASSERT_NE(tip, nullptr);
  const dantrel::RichToolTip::Tool* first = tip->FindTool(61901);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->header, QStringLiteral("First"));
  // The tip's body is the text from the fourth field on. Title and body are used; the two fields
  // between them do not appear.
  EXPECT_EQ(first->body, QStringLiteral("Long help of the first."));
  EXPECT_EQ(first->rect, bar_->Buttons()[0].rect);
  EXPECT_EQ(first->footer, QStringLiteral("<a msg=\"HELP\">Click for more help.</a>"));
  const dantrel::RichToolTip::Tool* third = tip->FindTool(61903);
  ASSERT_NE(third, nullptr);
  // Further separators belong to the long help and become real line breaks.
  EXPECT_EQ(third->body, QStringLiteral("Long help\nof the third."));
  // A command without text gets no tooltip and a log line.
  EXPECT_EQ(tip->FindTool(61902), nullptr);
  // Comparing the whole list also shows that the two commands with text logged nothing.
  EXPECT_EQ(lines_, std::vector<QString>{QStringLiteral("ToolTip text is missing for 61902")});
}

TEST_F(ToolBarTest, TheHelpLinkAsksForTheButtonsTopic) {
  std::vector<int> topics;
  bar_->SetHelpCallback([&topics](int helpId) { topics.push_back(helpId); });
  dantrel::RichToolTip* tip = bar_->ToolTip();
  // Replaces the bar's own condition, so that the popup comes up without a real mouse over the
  // button.
  tip->SetShowCondition([] { return true; });
  tip->ShowTool(61903);
  tip->ClickLink();
  bar_->OnHelpLink(12);  // no such button
  // The callback gets the button's help id 1217, not its command id 61903, and the unknown 12
  // leaves no entry.
  EXPECT_EQ(topics, std::vector<int>{1217});
}

// ---- One icon over a picture

TEST(DrawToolIcon, LaysTheIconOverThePictureByItsMask) {
  // Icon 1's normal cell (x = 64) is blue; its mask's red byte covers the
  // left half fully and the rest not at all. The target's key pixels stay.
  auto strip = ToolBarTestPicture(
      128, 30, [](int x, int) { return x >= 64 && x < 96 ? 0x0000FFu : 0x00FF00u; });
  // Coverage ends at x = 80, which is column 16 of icon 1's cell, as that cell begins at 64.
  auto mask = ToolBarTestPicture(128, 30, [](int x, int) { return x < 80 ? 0xFF0000u : 0u; });
  struct Case {
    int index;
    QPoint at;
    QPoint probe;
    uint32_t before;
    uint32_t after;
  };
  // Probes 5 and 20 pixels into the icon fall on either side of column 16. A magenta target pixel
  // stays although the mask covers it. Icon 30 would start at 30 * 64 = 1920, past the strip, so
  // nothing is drawn. At x = -10 the probe at 2 is column 12, which is covered.
  const std::vector<Case> cases = {
      {1, QPoint(2, 1), QPoint(2 + 5, 4), 0xFF808080u, 0xFF0000FFu},
      {1, QPoint(2, 1), QPoint(2 + 20, 4), 0xFF808080u, 0xFF808080u},
      {1, QPoint(2, 1), QPoint(2 + 5, 4), 0xFFFF00FFu, 0xFFFF00FFu},
      {30, QPoint(2, 1), QPoint(2 + 5, 4), 0xFF808080u, 0xFF808080u},
      // Partly outside the target: the part inside is drawn.
      {1, QPoint(-10, 0), QPoint(2, 4), 0xFF808080u, 0xFF0000FFu},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.index);
    // This format reports alpha as 0xFF, hence the FF at the front of every expected value.
    QImage target(40, 34, QImage::Format_RGB32);
    target.fill(test.before);
    dantrel::DrawToolIcon(&target, test.index, test.at, *strip, *mask);
    EXPECT_EQ(target.pixel(test.probe), test.after);
    // The icon is 30 rows high and starts at row 0 or 1, so row 33 is never reached.
    EXPECT_EQ(target.pixel(0, 33), test.before);  // outside the icon's area
  }
}

}  // namespace
