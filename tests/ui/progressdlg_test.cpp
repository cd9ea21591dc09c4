// The progress dialog beyond its basic run (view_output_test): a cancel
// flag left over from an earlier run, operations that cannot be
// cancelled, an owner that was disabled already, the bar's fill and its
// repaint rate.

#include "app/progressdlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

TEST(ProgressDlgRunTest, AFlagLeftSetByAnEarlierRunDoesNotStopTheNextOne) {
  // Begins as true to play the leftover. Show must clear the caller's flag, or the first
  // PumpMessages would already report a cancel.
  bool canceled = true;
  ProgressDlg dialog;
  dialog.Show(QStringLiteral("Creating previews..."), &canceled);
  EXPECT_FALSE(canceled);
  EXPECT_FALSE(dialog.IsCanceled());
  EXPECT_TRUE(dialog.PumpMessages());
  EXPECT_TRUE(dialog.GetCancelButton()->isVisible());
}

// A null flag means the caller has no way to hear of a cancel, so the button stays hidden and
// Escape, Enter and a direct Cancel() must all leave the run going and the dialog on screen.
TEST(ProgressDlgRunTest, WithoutAFlagNothingCancelsIt) {
  ProgressDlg dialog;
  dialog.Show(QStringLiteral("Importing..."), nullptr);
  EXPECT_FALSE(dialog.GetCancelButton()->isVisible());
  for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent delivers before it returns, so no event loop is needed before the checks.
    QCoreApplication::sendEvent(&dialog, &press);
  }
  dialog.Cancel();
  EXPECT_FALSE(dialog.IsCanceled());
  EXPECT_TRUE(dialog.PumpMessages());
  EXPECT_TRUE(dialog.isVisible());
}

TEST(ProgressDlgRunTest, EnterNeitherCancelsNorEndsACancellableRun) {
  bool canceled = false;
  ProgressDlg dialog;
  dialog.Show(QStringLiteral("Rendering..."), &canceled);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(&dialog, &press);
  EXPECT_FALSE(canceled);
  EXPECT_TRUE(dialog.PumpMessages());
}

TEST(ProgressDlgRunTest, OnlyAnOwnerThatWasEnabledIsEnabledAgain) {
  for (bool enabledBefore : {true, false}) {
    SCOPED_TRACE(enabledBefore);
    QWidget owner;
    owner.setEnabled(enabledBefore);
    {
      bool canceled = false;
      ProgressDlg dialog(&owner);
      dialog.Show(QStringLiteral("Printing..."), &canceled);
      EXPECT_FALSE(owner.isEnabled());
    }
    // The inner block has ended, so the dialog's destructor has run. It gives back the state that
    // Show found instead of always enabling, or an owner disabled for another reason would wake
    // up.
    EXPECT_EQ(owner.isEnabled(), enabledBefore);
  }
}

// The fill is the done share of the inner width plus the fill picture's own width, limited to the
// frame. Half done gives 100 * 5 / 10 + 1 = 51; 9 of 10 with a picture 30 wide would give 120 and
// is cut to 100. An empty range counts as nothing done.
TEST(ProgressBarTest, TheFillCoversThePartDoneWithinTheFrame) {
  const QRect client(0, 0, 106, 20);  // inner: 3, 3, 100 x 14
  const struct {
    const char* name;
    int fillWidth, low, high, pos;
    QRect fill;
  } cases[] = {
      {"nothing done", 1, 0, 10, 0, {3, 3, 1, 14}},
      {"half", 1, 0, 10, 5, {3, 3, 51, 14}},
      {"all: kept inside the frame", 1, 0, 10, 10, {3, 3, 100, 14}},
      {"beyond the end", 1, 0, 10, 25, {3, 3, 100, 14}},
      {"below the start", 1, 0, 10, -5, {3, 3, 1, 14}},
      {"an empty range", 1, 4, 4, 4, {3, 3, 1, 14}},
      {"a range not from zero", 0, 10, 20, 15, {3, 3, 50, 14}},
      {"a wide fill picture", 30, 0, 10, 9, {3, 3, 100, 14}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Progress::FillRect(client, c.fillWidth, c.low, c.high, c.pos), c.fill);
  }
  // The frame takes 3 pixels on each side, so a 6 x 6 bar has no inside left and the result must
  // be empty, not negative.
  EXPECT_TRUE(Progress::FillRect(QRect(0, 0, 6, 6), 1, 0, 10, 5).isEmpty());
}

// The elapsed time is an unsigned difference, which stays right across the wrap: from 0xFFFFFFF0
// to 100 is 116 milliseconds and due, to 40 it is 56 and not due. Comparing the two counts
// directly would go wrong there.
TEST(ProgressBarTest, AMovingBarRepaintsAtMostEveryTenthOfASecond) {
  const struct {
    uint32_t now, last;
    bool due;
  } cases[] = {
      {1000, 1000, false}, {1099, 1000, false}, {1100, 1000, true},
      {5000, 1000, true},
      // the millisecond count wrapped in between
      {100, 0xFFFFFFF0u, true}, {40, 0xFFFFFFF0u, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.now << " after " << c.last);
    EXPECT_EQ(Progress::RepaintDue(c.now, c.last), c.due);
  }
}
