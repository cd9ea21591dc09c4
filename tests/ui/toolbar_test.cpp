// The main window's button bars: the four state pictures each button is
// drawn from, the press that reports at once, disabled and hidden buttons,
// separators, buttons that share one place, the labels under the icons and
// the hover highlight.

#include "ui/toolbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ui/bitmap.h"
#include "ui/tooltip.h"

namespace {

// Lets queued work such as showing and activating a window take effect before the next check.
void Flush() { QCoreApplication::processEvents(); }

// Delivers the event straight to the widget and returns after it is handled, so results can be
// checked on the next line. Only a press reports the left button as held. A move reports no button
// at all, even between a press and its release, so the drag tests depend on the bar remembering
// the press itself.
void Send(QWidget* widget, QEvent::Type type, QPoint at) {
  const bool press = type == QEvent::MouseButtonPress;
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    press ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(), Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// Colours of the test pictures: the frame's four state rows, and the
// normal and disabled icons.
const QRgb kRowColour[4] = {qRgb(250, 0, 0), qRgb(200, 0, 0), qRgb(150, 0, 0), qRgb(100, 0, 0)};
const QRgb kIconColour = qRgb(0, 250, 0);
const QRgb kDisabledIconColour = qRgb(0, 0, 250);

// Allows a difference of 2 in each channel. The frame rows are 50 apart in red and the icons
// differ by 250 in green and blue, so the tolerance can't mistake one test colour for another.
bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
         std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// A frame picture of four 36-pixel rows, an icon strip of three slots, and
// coverage pictures that cover everything.
struct Pictures {
  Pictures() {
    QImage frameImage(9, 4 * 36, QImage::Format_RGB32);
    for (int s = 0; s < 4; ++s) {
      for (int y = 0; y < 36; ++y) {
        // Each state has its own solid band: state 2, for example, fills picture rows 72 to 107
        // with red 150. The colour of a drawn button therefore tells which band it was cut from.
        for (int x = 0; x < 9; ++x) frameImage.setPixel(x, s * 36 + y, kRowColour[s]);
      }
    }
    QImage iconImage(3 * ToolBar::kIconSlotWidth, ToolBar::kIconHeight, QImage::Format_RGB32);
    for (int x = 0; x < iconImage.width(); ++x) {
      // A slot holds the normal icon in its first kIconWidth columns and the disabled icon in the
      // rest. The remainder gives the column inside the slot, so the pattern repeats for all three
      // slots.
      const bool disabled = x % ToolBar::kIconSlotWidth >= ToolBar::kIconWidth;
      for (int y = 0; y < iconImage.height(); ++y) {
        iconImage.setPixel(x, y, disabled ? kDisabledIconColour : kIconColour);
      }
    }
    // Each coverage picture has the size of the picture it belongs to.
    QImage white(iconImage.size(), QImage::Format_RGB32);
    white.fill(qRgb(255, 255, 255));
    QImage whiteFrame(frameImage.size(), QImage::Format_RGB32);
    whiteFrame.fill(qRgb(255, 255, 255));
    frame = std::make_unique<Bitmap>(frameImage);
    frameMask = std::make_unique<Bitmap>(whiteFrame);
    icons = std::make_unique<Bitmap>(iconImage);
    iconMask = std::make_unique<Bitmap>(white);
  }
  // Hands out plain pointers; this object keeps ownership, so it has to stay alive as long as
  // anything uses them.
  ToolBar::Images Images() const { return {frame.get(), frameMask.get(), icons.get(), iconMask.get(), 0}; }

  std::unique_ptr<Bitmap> frame, frameMask, icons, iconMask;
};

// Carries no command id of its own. The bar puts kHorizontalSeparator or kVerticalSeparator in its
// place, depending on the direction it is laid out in.
constexpr ToolBarEntry kSep{-1, -1, false};
constexpr int kMove = 1701;
constexpr int kRotate = 1704;
constexpr int kZoomRect = 1713;
constexpr int kOrbit = 1702;

class ToolBarTest : public testing::Test {
 protected:
  // The window is shown and made active before any bar exists, because highlighting a button
  // depends on which window is active. The flush lets the activation arrive first.
  ToolBarTest() {
    window_.resize(700, 200);
    window_.show();
    QApplication::setActiveWindow(&window_);
    Flush();
  }
  ~ToolBarTest() override {
    // Runs before the members are destroyed, so the bar goes while its window and pictures still
    // exist. A test that never called Make leaves a null pointer here, which delete accepts.
    delete bar;
    QApplication::setActiveWindow(nullptr);
  }

  // Replaces any earlier bar, so references taken from the old bar's GetButtons() are invalid
  // after a second call. The collected reports are kept. The sink captures the fixture, which
  // outlives the bar.
  void Make(const std::vector<ToolBarEntry>& entries, bool vertical = false, bool labels = false) {
    delete bar;
    ToolBar::Options options;
    options.vertical = vertical;
    options.labels = labels;
    bar = new ToolBar(&window_, entries, pictures_.Images(), options);
    bar->SetCommandSink([this](int id) { reports.push_back(id); });
    bar->setGeometry(0, 0, vertical ? 41 : 600, vertical ? 400 : 43);
    bar->show();
  }

  // The index counts separators too: in a bar of Move, separator, Rotate, the Rotate button is 2.
  // The point is in the bar's own coordinates; a rect of (4, 2, 36, 36) gives (21, 19).
  QPoint Centre(int index) const { return bar->GetButtons()[index].rect.center(); }

  Pictures pictures_;
  QWidget window_;
  ToolBar* bar = nullptr;
  // Command ids in the order the bar sent them, so a repeated report shows up as an extra element.
  std::vector<int> reports;
};

TEST(ToolBarLabel, TitlesBreakIntoAtMostThreeLines) {
  struct Case {
    const char* title;
    const char* label;
  };
  for (const Case& c : {Case{"Undo", "Undo"}, Case{"Add shapes", "Add\nshapes"},
                        Case{"Print Top-Down View", "Print Top-Down\nView"},
                        Case{"Convert to Custom Model", "Convert to\nCustom\nModel"},
                        Case{"one two three four five six", "one two\nthree\nfour"},
                        Case{"", ""}}) {
    // Text that doesn't fit into three lines is dropped: the six-word title keeps "four" as its
    // last line and loses "five six". An empty title gives an empty label.
    EXPECT_EQ(ToolBar::MakeLabel(QString::fromUtf8(c.title)), QString::fromUtf8(c.label))
        << c.title;
  }
  // Long bars get narrower labelled buttons.
  EXPECT_EQ(ToolBar::MinimumLabelledWidth(20), 44);
  // The limit lies between 20 and 21 entries.
  EXPECT_EQ(ToolBar::MinimumLabelledWidth(21), 20);
}

TEST_F(ToolBarTest, ButtonsFollowEachOtherWithSeparatorsAndSharedPlaces) {
  // The flag on kZoomRect makes the entry after it share its place. The x positions follow from
  // 2-pixel gaps: the first button covers 4 to 39, the separator starts at 42 and is 2 wide, the
  // next button starts at 46, and the shared place at 46 + 36 + 2 = 84.
  Make({{kMove, 0}, kSep, {kRotate, 1}, {kZoomRect, 2, true}, {kOrbit, 2}});
  const std::vector<ToolBar::Button>& buttons = bar->GetButtons();
  ASSERT_EQ(buttons.size(), 5u);
  EXPECT_EQ(buttons[0].rect, QRect(4, 2, 36, 36));
  EXPECT_EQ(buttons[1].commandId, ToolBar::kHorizontalSeparator);
  EXPECT_FALSE(buttons[1].hasImages);
  EXPECT_EQ(buttons[1].rect, QRect(42, 4, 2, 32));
  EXPECT_EQ(buttons[2].rect, QRect(46, 2, 36, 36));
  // The two entries of one place lie on each other.
  EXPECT_EQ(buttons[3].rect, QRect(84, 2, 36, 36));
  EXPECT_EQ(buttons[4].rect, buttons[3].rect);

  // This deletes the first bar, so the reference above must not be used any more and the checks
  // below fetch the buttons again. In a vertical bar the x and y positions simply change places.
  Make({{kMove, 0}, kSep, {kRotate, 1}}, true);
  EXPECT_EQ(bar->GetButtons()[0].rect, QRect(2, 4, 36, 36));
  EXPECT_EQ(bar->GetButtons()[1].commandId, ToolBar::kVerticalSeparator);
  EXPECT_EQ(bar->GetButtons()[1].rect, QRect(4, 42, 32, 2));
  EXPECT_EQ(bar->GetButtons()[2].rect, QRect(2, 46, 36, 36));
}

TEST_F(ToolBarTest, EachStatePictureHasItsFrameRowAndTheDisabledOneTheGreyIcon) {
  Make({{kMove, 1}});
  const ToolBar::Button& button = bar->GetButtons()[0];
  for (int s = 0; s < 4; ++s) {
    const QImage& image = button.images[s];
    ASSERT_EQ(image.size(), QSize(36, 36));
    // Both ends and the stretched middle above the icon show the state's
    // frame row.
    for (const QPoint& p : {QPoint(0, 18), QPoint(35, 18), QPoint(18, 1)}) {
      // The state number serves both as the index of the button's picture and as the row of the
      // frame, so the two orders have to match.
      EXPECT_TRUE(Near(image.pixel(p), kRowColour[s])) << s << " at " << p.x() << "," << p.y();
    }
    // The centre belongs to the icon. Normal, hover and pressed share the normal icon, and only
    // the disabled state takes the other half of the slot.
    EXPECT_TRUE(Near(image.pixel(18, 18), s == ToolBar::kImageDisabled ? kDisabledIconColour
                                                                        : kIconColour))
        << s;
  }
}

TEST_F(ToolBarTest, APressReportsAtOnceAndDraggingOffDoesNotTakeItBack) {
  Make({{kMove, 0}, kSep, {kRotate, 1}});
  Send(bar, QEvent::MouseButtonPress, Centre(0));
  // No release has been sent yet, so the command comes from the press alone.
  EXPECT_EQ(reports, std::vector<int>{kMove});
  EXPECT_EQ(bar->GetPressedIndex(), 0);
  EXPECT_EQ(bar->ImageOf(0), ToolBar::kImagePressed);

  Send(bar, QEvent::MouseMove, Centre(2));
  EXPECT_FALSE(bar->IsPressedInside());
  // While the pointer is off the pressed button, the press is still remembered but the button is
  // drawn as normal. Coming back makes it count as inside again.
  EXPECT_EQ(bar->ImageOf(0), ToolBar::kImageNormal);
  Send(bar, QEvent::MouseMove, Centre(0));
  EXPECT_TRUE(bar->IsPressedInside());
  Send(bar, QEvent::MouseMove, Centre(2));
  // The release lands on a different button. It adds no second command, ends the press, and leaves
  // nothing highlighted although the pointer is over Rotate.
  Send(bar, QEvent::MouseButtonRelease, Centre(2));
  EXPECT_EQ(reports, std::vector<int>{kMove});
  EXPECT_EQ(bar->GetPressedIndex(), -1);
  EXPECT_EQ(bar->GetHoverIndex(), -1);
}

TEST_F(ToolBarTest, DisabledButtonsAndSeparatorsSendNothing) {
  Make({{kMove, 0}, kSep, {kRotate, 1}});
  bar->SetButtonState(kRotate, ToolBar::kStateDisabled);
  // The two cases are turned away at different points: a disabled button is not found by the hit
  // test at all, while a separator is found and must be refused by the press handling.
  EXPECT_EQ(bar->HitTest(Centre(2)), -1);
  EXPECT_EQ(bar->ImageOf(2), ToolBar::kImageDisabled);
  // A separator is hit, but it is no command.
  EXPECT_EQ(bar->HitTest(Centre(1)), 1);
  for (int index : {1, 2}) {
    Send(bar, QEvent::MouseButtonPress, Centre(index));
    Send(bar, QEvent::MouseButtonRelease, Centre(index));
  }
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(bar->GetPressedIndex(), -1);
}

TEST_F(ToolBarTest, StatesPickThePictureAndUnknownCommandsAreIgnored) {
  Make({{kMove, 0}, {kRotate, 1}});
  struct Case {
    int state;
    bool hover;
    int image;
  };
  for (const Case& c : {Case{ToolBar::kStateNormal, false, ToolBar::kImageNormal},
                        Case{ToolBar::kStateNormal, true, ToolBar::kImageHover},
                        Case{ToolBar::kStateChecked, false, ToolBar::kImagePressed},
                        Case{ToolBar::kStateChecked, true, ToolBar::kImagePressed},
                        Case{ToolBar::kStateDisabled, false, ToolBar::kImageDisabled}}) {
    bar->SetButtonState(kMove, c.state);
    // The point at (-10, -10) is outside the bar and so removes the highlight left by the case
    // before. A checked button keeps the pressed picture whether or not the pointer is on it.
    bar->UpdateHover(c.hover ? Centre(0) : QPoint(-10, -10));
    EXPECT_EQ(bar->ImageOf(0), c.image) << c.state << " " << c.hover;
  }
  // No button has the id 4242, so both calls must leave the existing buttons as they are.
  bar->SetButtonState(4242, ToolBar::kStateChecked);
  bar->ShowButton(4242, false);
  EXPECT_EQ(bar->GetButtonState(kRotate), ToolBar::kStateNormal);
  bar->SetButtonState(kRotate, ToolBar::kStateChecked);
  // Both buttons are out of their normal state here: kMove was left disabled by the last case and
  // kRotate was just checked.
  bar->ResetButtonStates();
  EXPECT_EQ(bar->GetButtonState(kMove), ToolBar::kStateNormal);
  EXPECT_EQ(bar->GetButtonState(kRotate), ToolBar::kStateNormal);
}

TEST_F(ToolBarTest, AHiddenButtonIsNeitherDrawnNorHitAndItsSlotMateTakesOver) {
  Make({{kMove, 0}, {kZoomRect, 1, true}, {kOrbit, 2}}, true);
  // Taken while both buttons are visible, so the same point can be tried after each change.
  const QPoint slot = Centre(1);
  EXPECT_EQ(bar->HitTest(slot), 1);
  EXPECT_TRUE(Near(bar->grab().toImage().pixel(slot), kIconColour));

  bar->ShowButton(kZoomRect, false);
  // Entries 1 and 2 lie on the same spot and the first visible one wins. Hiding kZoomRect uncovers
  // kOrbit, and hiding both leaves nothing to hit.
  EXPECT_EQ(bar->HitTest(slot), 2);
  bar->ShowButton(kOrbit, false);
  EXPECT_EQ(bar->HitTest(slot), -1);
  EXPECT_FALSE(Near(bar->grab().toImage().pixel(slot), kIconColour));
  Send(bar, QEvent::MouseButtonPress, slot);
  Send(bar, QEvent::MouseButtonRelease, slot);
  EXPECT_TRUE(reports.empty());

  bar->ShowButton(kOrbit, true);
  Send(bar, QEvent::MouseButtonPress, slot);
  Send(bar, QEvent::MouseButtonRelease, slot);
  EXPECT_EQ(reports, std::vector<int>{kOrbit});
}

TEST_F(ToolBarTest, AHiddenButtonsTooltipGoesWithIt) {
  Make({{kMove, 0}, {kRotate, 1}});
  QWidget* anchor = bar->GetButtons()[0].anchor;
  ASSERT_NE(anchor, nullptr) << "the Move command has no tooltip text";
  EXPECT_EQ(anchor->geometry(), bar->GetButtons()[0].rect);
  bar->ShowButton(kMove, false);
  // The tooltip looks tools up by the geometry of their anchors, so the anchor has to move off the
  // bar for the tool to be lost, and back onto the button's rect when it is shown again.
  EXPECT_FALSE(anchor->geometry().intersects(bar->rect()));
  EXPECT_FALSE(bar->GetToolTip()->ToolAt(Centre(0)) >= 0);
  bar->ShowButton(kMove, true);
  EXPECT_EQ(anchor->geometry(), bar->GetButtons()[0].rect);
}

TEST_F(ToolBarTest, LabelledButtonsAreAtLeastTheLabelledWidthWhenTheirLabelIsWide) {
  // "Print Top-Down View" and "Convert to Custom Model" have wide labels.
  std::vector<ToolBarEntry> entries = {{1045, 0}, {1056, 1}, {kMove, 2}};
  for (const int count : {3, 21}) {
    while (static_cast<int>(entries.size()) < count) entries.push_back(kSep);
    // The first pass has just the three buttons and a least width of 44. The second is filled up
    // with separators to 21 entries, which lowers it to 20.
    Make(entries, false, true);
    const int least = ToolBar::MinimumLabelledWidth(count);
    for (int i = 0; i < 3; ++i) {
      const ToolBar::Button& button = bar->GetButtons()[i];
      const int width = button.rect.width();
      // A button either keeps its plain width or, when its label needs more room, gets at least
      // the labelled minimum.
      EXPECT_TRUE(width == ToolBar::kButtonWidth || width >= least) << count << " " << i;
      EXPECT_EQ(button.rect.height(), 36);
    }
    EXPECT_GT(bar->GetButtons()[0].rect.width(), ToolBar::kButtonWidth);
    EXPECT_EQ(bar->GetButtons()[0].label, QStringLiteral("Print Top-Down\nView"));
  }
  // Without labels every button has the plain width.
  Make(entries, false, false);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bar->GetButtons()[i].rect.width(), ToolBar::kButtonWidth);
}

TEST_F(ToolBarTest, TheHoverGoesWhenThePointerLeavesOrAModalDialogIsUp) {
  Make({{kMove, 0}, {kRotate, 1}});
  Send(bar, QEvent::MouseMove, Centre(1));
  EXPECT_EQ(bar->GetHoverIndex(), 1);
  EXPECT_EQ(bar->ImageOf(1), ToolBar::kImageHover);

  // The pointer left without a move reaching the bar: the next tick of the
  // hover timer clears the highlight.
  QCursor::setPos(bar->mapToGlobal(QPoint(650, 150)));
  QTimer* timer = bar->findChild<QTimer*>(QStringLiteral("hover"));
  ASSERT_NE(timer, nullptr);
  // Sending the timer its own event makes it fire at once, without waiting for the interval. The
  // id must match the running timer's, or QTimer ignores the event.
  QTimerEvent tick(timer->timerId());
  QCoreApplication::sendEvent(timer, &tick);
  EXPECT_EQ(bar->GetHoverIndex(), -1);

  Send(bar, QEvent::MouseMove, Centre(0));
  EXPECT_EQ(bar->GetHoverIndex(), 0);
  QDialog dialog;
  dialog.setModal(true);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  Flush();
  // The point is on button 0, which was highlighted just before, so only the open modal dialog can
  // explain the missing highlight.
  bar->UpdateHover(Centre(0));
  EXPECT_EQ(bar->GetHoverIndex(), -1);
  dialog.hide();
  QApplication::setActiveWindow(&window_);
  Flush();
}

TEST_F(ToolBarTest, LosingTheMouseWhilePressedEndsThePressWithoutACommand) {
  Make({{kMove, 0}});
  Send(bar, QEvent::MouseButtonPress, Centre(0));
  ASSERT_EQ(bar->GetPressedIndex(), 0);
  QEvent ungrab(QEvent::UngrabMouse);
  // Stands for the system taking the mouse away, in which case no release ever reaches the bar.
  // The one report left is that of the press.
  QCoreApplication::sendEvent(bar, &ungrab);
  EXPECT_EQ(bar->GetPressedIndex(), -1);
  EXPECT_FALSE(bar->IsPressedInside());
  EXPECT_EQ(reports, std::vector<int>{kMove});
}

}  // namespace
