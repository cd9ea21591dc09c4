/*
 * Drives a vertical splitter with made-up mouse events and checks the x position it reports to its
 * command sink. A drag starts with a left press, follows the moves with a tracking line over the
 * parent, and ends with one report, either on release or when the mouse is lost. Positions are
 * first clamped to the drag range and then pulled to the snap position if they lie less than 8
 * pixels from it. The fixture works in the parent's coordinates and collects the reports as pairs
 * of id and x.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include "ui/vsplitter.h"

namespace {

constexpr int kId = 77;
constexpr int kSplitterLeft = 500;
constexpr int kMinX = 200;
constexpr int kMaxX = 600;
constexpr int kSnapX = 450;

// A parent with a splitter at x 500, the drag range 200..600 and the snap
// position 450; every report lands in `sent`.
class VSplitterTest : public testing::Test {
 protected:
  void SetUp() override {
    parent_.resize(800, 600);
    ASSERT_TRUE(splitter_->Create(&parent_, QRect(kSplitterLeft, 0, 6, 600), kId));
    splitter_->SetLimits(kMinX, kMaxX, kSnapX, 10, 590);
    splitter_->SetCommandSink([this](int id, int x) { sent_.emplace_back(id, x); });
    // `Create` leaves the splitter hidden, so it has to be shown explicitly; showing the parent
    // would not do it.
    splitter_->show();
    parent_.show();
  }

  // Sends a mouse event at the parent's x (the splitter's own coordinates
  // are derived from it).
  void Mouse(QEvent::Type type, int parentX, Qt::MouseButton button) {
    // Parent x 600 becomes local x 100. This counts on the splitter staying at x 500, even after a
    // drag has been reported.
    const QPointF local(parentX - kSplitterLeft, 300);
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, local, splitter_->mapToGlobal(local), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(splitter_, &event);
  }
  void Press(int parentX) { Mouse(QEvent::MouseButtonPress, parentX, Qt::LeftButton); }
  void Move(int parentX) { Mouse(QEvent::MouseMove, parentX, Qt::NoButton); }
  void Release(int parentX) { Mouse(QEvent::MouseButtonRelease, parentX, Qt::LeftButton); }

  // The visible tracking line over the parent, if any.
  QWidget* TrackLine() {
    // Any visible direct child other than the splitter is taken for the line, so tests must not
    // give the parent further children.
    for (QWidget* child : parent_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child != splitter_ && child->isVisible()) return child;
    return nullptr;
  }

  QWidget parent_;
  VSplitter* splitter_ = new VSplitter;  // the parent takes it over
  std::vector<std::pair<int, int>> sent_;
};

TEST_F(VSplitterTest, ReleaseReportsTheSnappedAndClampedPosition) {
  struct Case {
    int pointerX;
    int reported;
  };
  const std::vector<Case> cases = {
      {kSnapX + 7, kSnapX},     {kSnapX - 7, kSnapX}, {kSnapX + 8, kSnapX + 8},
      {kSnapX - 8, kSnapX - 8}, {kMaxX + 50, kMaxX},  {kMinX - 50, kMinX},
      {kMaxX, kMaxX},
  };
  for (const Case& c : cases) {
    sent_.clear();
    // The press lands 3 pixels inside the splitter, but that offset is not carried into the
    // result: a pointer at 458 reports 458. A pointer at 457 is 7 from the snap position and
    // reports 450.
    Press(kSplitterLeft + 3);
    Move(c.pointerX);
    Release(c.pointerX);
    EXPECT_FALSE(splitter_->IsDragging()) << c.pointerX;
    ASSERT_EQ(sent_.size(), 1u) << c.pointerX;
    EXPECT_EQ(sent_[0], std::make_pair(kId, c.reported)) << c.pointerX;
  }
}

TEST_F(VSplitterTest, TheSnapAppliesAfterClamping) {
  // A snap position just outside the range still catches a drag that the
  // range stops within 8 pixels of it.
  splitter_->SetLimits(kMinX, kMaxX, kMinX - 5, 10, 590);
  // 100 is clamped to 200, which is 5 from the snap position 195, so the result lies outside the
  // range. 203 is a full 8 away and stays.
  EXPECT_EQ(splitter_->DragPosition(kMinX - 100), kMinX - 5);
  EXPECT_EQ(splitter_->DragPosition(kMinX + 3), kMinX + 3);
}

TEST_F(VSplitterTest, ThePressClampsWithoutSnappingAndShowsTheLine) {
  splitter_->SetLimits(kMinX, 480, 478, 10, 590);
  Press(kSplitterLeft + 3);
  EXPECT_TRUE(splitter_->IsDragging());
  // The press at 503 is clamped to 480. Snapping would have given 478, only 2 pixels away.
  EXPECT_EQ(splitter_->GetCurrentX(), 480);
  QWidget* line = TrackLine();
  ASSERT_NE(line, nullptr);
  // The line is 3 pixels wide and centred on the position, so it starts at 479; it runs from y 10
  // to y 590.
  EXPECT_EQ(line->geometry(), QRect(479, 10, 3, 580));

  Move(300);
  EXPECT_EQ(line->geometry().x(), 299);
  Release(300);
  EXPECT_EQ(TrackLine(), nullptr);
}

TEST_F(VSplitterTest, LosingTheMouseStillReportsOnce) {
  const QEvent::Type losses[] = {QEvent::UngrabMouse, QEvent::WindowDeactivate};
  for (QEvent::Type loss : losses) {
    sent_.clear();
    Press(kSplitterLeft + 3);
    Move(320);
    QEvent event(loss);
    // The drag ends here without a release, and the report carries the position of the last move,
    // 320.
    QCoreApplication::sendEvent(splitter_, &event);
    EXPECT_FALSE(splitter_->IsDragging()) << loss;
    EXPECT_EQ(TrackLine(), nullptr) << loss;
    // The release that may still come afterwards sends nothing more.
    Release(330);
    ASSERT_EQ(sent_.size(), 1u) << loss;
    EXPECT_EQ(sent_[0], std::make_pair(kId, 320)) << loss;
  }
}

TEST_F(VSplitterTest, WithoutAPressNothingIsReported) {
  Move(300);
  Release(300);
  // The event still lists the left button as held, so the refusal has to rest on which button was
  // pressed.
  Mouse(QEvent::MouseButtonPress, 300, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, 300, Qt::RightButton);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(TrackLine(), nullptr);
}

TEST(VSplitterCreate, NeedsAParentAndStartsHidden) {
  VSplitter orphan;
  EXPECT_FALSE(orphan.Create(nullptr, QRect(0, 0, 6, 100), 1));
  QWidget parent;
  auto* splitter = new VSplitter;
  ASSERT_TRUE(splitter->Create(&parent, QRect(10, 20, 6, 100), 5));
  parent.show();
  // Qt shows children along with their parent unless they were hidden explicitly, so this holds
  // only if the splitter hides itself.
  EXPECT_FALSE(splitter->isVisible());
  EXPECT_EQ(splitter->geometry(), QRect(10, 20, 6, 100));
  EXPECT_EQ(splitter->GetId(), 5);
}

}  // namespace
