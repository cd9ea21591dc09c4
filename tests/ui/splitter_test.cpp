// The pane splitter: its orientation follows its shape, a drag reports the
// final line position within the range the parent set, and a drag that
// loses the mouse is committed, not cancelled, leaving no line behind.

#include "ui/splitter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>
#include <vector>

namespace {

// Delivers the event at once with sendEvent, so the widget has handled it when Send returns. A
// move names no button of its own but reports the left one as held; a release names the left
// button and reports none held.
void Send(QWidget* widget, QEvent::Type type, QPoint at) {
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::MouseButtons()
                                                       : Qt::MouseButtons(Qt::LeftButton),
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

struct Report {
  int id;
  int position;
  bool operator==(const Report&) const = default;
};

class SplitterTest : public testing::Test {
 protected:
  // Qt counts a child as visible only while its ancestors are visible too, so without a shown
  // parent the splitter would stay invisible even after show().
  SplitterTest() {
    parent_.resize(500, 400);
    parent_.show();
  }

  // A splitter in the rectangle (parent coordinates) with the range.
  void Make(const QRect& rect, QPoint minimum, QPoint maximum) {
    // A test may call Make more than once. The old splitter goes first, but reports keeps its
    // entries, so a caller clears it or looks at the last one.
    delete splitter;
    splitter = new Splitter;
    // A failed ASSERT leaves only Make, not the test that called it. The id 7 given here is the
    // one every expected report carries.
    ASSERT_TRUE(splitter->Create(&parent_, rect, 7));
    EXPECT_TRUE(splitter->isHidden());
    splitter->SetRange(minimum, maximum);
    splitter->SetCommandSink([this](int id, int position) { reports.push_back({id, position}); });
    splitter->show();
  }

  // A press in the splitter's middle, a move to the parent point, a
  // release there.
  void Drag(QPoint to) {
    const QPoint middle = splitter->rect().center();
    Send(splitter, QEvent::MouseButtonPress, middle);
    // Events carry splitter coordinates, so the parent point is converted: for a splitter at (100,
    // 0) the target (180, 20) becomes (80, 20).
    Send(splitter, QEvent::MouseMove, splitter->mapFromParent(to));
    Send(splitter, QEvent::MouseButtonRelease, splitter->mapFromParent(to));
  }

  QWidget parent_;
  Splitter* splitter = nullptr;
  std::vector<Report> reports;
};

TEST_F(SplitterTest, WithoutAParentThereIsNoSplitter) {
  Splitter orphan;
  EXPECT_FALSE(orphan.Create(nullptr, QRect(0, 0, 4, 100), 1));
}

TEST_F(SplitterTest, APressAndReleaseWithoutMovingReportsTheCentreLine) {
  // The press lands at parent x 101, yet 102 is expected: the left edge 100 plus half the width of
  // 4. Without a move the pointer's own position does not count. The second splitter gives 200 + 6
  // / 2 = 203 in the same way.
  Make(QRect(100, 20, 4, 300), QPoint(0, 0), QPoint(500, 400));
  EXPECT_TRUE(splitter->IsVertical());
  Send(splitter, QEvent::MouseButtonPress, QPoint(1, 50));
  Send(splitter, QEvent::MouseButtonRelease, QPoint(1, 50));
  EXPECT_EQ(reports, (std::vector<Report>{{7, 102}}));

  Make(QRect(20, 200, 300, 6), QPoint(0, 0), QPoint(500, 400));
  EXPECT_FALSE(splitter->IsVertical());
  Send(splitter, QEvent::MouseButtonPress, QPoint(40, 1));
  Send(splitter, QEvent::MouseButtonRelease, QPoint(40, 1));
  EXPECT_EQ(reports.back(), (Report{7, 203}));
}

TEST_F(SplitterTest, TheReportedPositionStaysInTheRange) {
  struct Case {
    const char* name;
    QRect rect;
    QPoint to;
    int reported;
  };
  // All four limits differ, so a mixed-up axis shows: a vertical splitter must keep to 50 to 300
  // from the x values, a horizontal one to 60 to 250 from the y values.
  const QPoint minimum(50, 60);
  const QPoint maximum(300, 250);
  for (const Case& c : {
           Case{"vertical inside", QRect(100, 0, 4, 300), QPoint(180, 20), 180},
           Case{"vertical below the minimum", QRect(100, 0, 4, 300), QPoint(10, 20), 50},
           Case{"vertical above the maximum", QRect(100, 0, 4, 300), QPoint(480, 20), 300},
           Case{"horizontal inside", QRect(0, 100, 300, 4), QPoint(20, 120), 120},
           Case{"horizontal below the minimum", QRect(0, 100, 300, 4), QPoint(20, 5), 60},
           Case{"horizontal above the maximum", QRect(0, 100, 300, 4), QPoint(20, 390), 250},
       }) {
    reports.clear();
    Make(c.rect, minimum, maximum);
    Drag(c.to);
    EXPECT_EQ(reports, (std::vector<Report>{{7, c.reported}})) << c.name;
    EXPECT_FALSE(splitter->IsDragging()) << c.name;
  }
}

TEST_F(SplitterTest, WhereTheMinimumExceedsTheMaximumTheMaximumWins) {
  // The pointer goes to 20 and then to 400, and both drags give 150. Raising to the minimum first
  // and capping at the maximum last has this result; the other order would give 200.
  Make(QRect(100, 0, 4, 300), QPoint(200, 0), QPoint(150, 400));
  Drag(QPoint(20, 20));
  Drag(QPoint(400, 20));
  EXPECT_EQ(reports, (std::vector<Report>{{7, 150}, {7, 150}}));
}

TEST_F(SplitterTest, TheTrackingLineFollowsTheDragAndGoesWithIt) {
  Make(QRect(100, 10, 4, 300), QPoint(0, 0), QPoint(500, 400));
  Send(splitter, QEvent::MouseButtonPress, QPoint(2, 20));
  ASSERT_TRUE(splitter->IsDragging());
  QWidget* line = splitter->TrackLine();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->isVisible());
  Send(splitter, QEvent::MouseMove, splitter->mapFromParent(QPoint(220, 40)));
  EXPECT_EQ(line->geometry().center().x(), 220);
  EXPECT_EQ(line->geometry().top(), 10);
  EXPECT_EQ(line->geometry().height(), 300);
  Send(splitter, QEvent::MouseButtonRelease, splitter->mapFromParent(QPoint(220, 40)));
  // The line is read through the pointer taken during the drag, so the splitter must hide it here
  // and not delete it.
  EXPECT_FALSE(line->isVisible());
}

TEST_F(SplitterTest, LosingTheMouseMidDragCommitsAndLeavesNoLine) {
  Make(QRect(100, 10, 4, 300), QPoint(0, 0), QPoint(500, 400));
  Send(splitter, QEvent::MouseButtonPress, QPoint(2, 20));
  Send(splitter, QEvent::MouseMove, splitter->mapFromParent(QPoint(260, 40)));
  // UngrabMouse carries no position, so the real cursor is put where the last move went; the last
  // move and the cursor then both lead to 260.
  QCursor::setPos(parent_.mapToGlobal(QPoint(260, 40)));
  QEvent ungrab(QEvent::UngrabMouse);
  QCoreApplication::sendEvent(splitter, &ungrab);
  EXPECT_FALSE(splitter->IsDragging());
  EXPECT_EQ(reports, (std::vector<Report>{{7, 260}}));
  ASSERT_NE(splitter->TrackLine(), nullptr);
  EXPECT_FALSE(splitter->TrackLine()->isVisible());
}

TEST_F(SplitterTest, ASquareSplitterReportsTheCoordinateItMovesAlong) {
  // Not narrower than high: it moves up and down, and its report is the
  // line's y, not its x.
  Make(QRect(100, 100, 8, 8), QPoint(0, 0), QPoint(500, 400));
  EXPECT_FALSE(splitter->IsVertical());
  Drag(QPoint(300, 200));
  EXPECT_EQ(reports, (std::vector<Report>{{7, 200}}));
}

}  // namespace
