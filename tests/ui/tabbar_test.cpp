// The tab strips: the general strip (view tabs, layer selector, panel tabs)
// and the category tabs across the top of the main window. Clicks report
// the chosen tab; writing the selection reports nothing; a strip too narrow
// for its tabs scrolls within its limits; the layer selector's current tab
// carries a menu zone and a double-click action.

#include "ui/tabbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>
#include <vector>

#include "ui/slider.h"
#include "ui/uimetrics.h"

namespace {

void Flush() { QCoreApplication::processEvents(); }

// A synthetic mouse event of the button at the point (widget coordinates);
// a move carries the button as the one held (none for a plain move).
void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button) {
  const bool move = type == QEvent::MouseMove;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons()
                                                                   : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                    move ? Qt::NoButton : button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

void Click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  Send(widget, QEvent::MouseButtonPress, at, button);
  Send(widget, QEvent::MouseButtonRelease, at, button);
}

void DoubleClick(QWidget* widget, QPoint at) {
  Click(widget, at);
  Send(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
  Send(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

void TickHover(QObject* strip) {
  QTimer* timer = strip->findChild<QTimer*>(QStringLiteral("hover"));
  ASSERT_NE(timer, nullptr);
  QTimerEvent event(timer->timerId());
  QCoreApplication::sendEvent(timer, &event);
}

std::vector<TabBarTab> Tabs(std::initializer_list<const char*> texts, int firstId = 10000) {
  std::vector<TabBarTab> tabs;
  int id = firstId;
  for (const char* text : texts) tabs.push_back({id++, QString::fromUtf8(text), 0, true});
  return tabs;
}

// Strips on a shown, active window; every report lands in `reports`.
class TabBarTest : public testing::Test {
 protected:
  TabBarTest() {
    window_.resize(800, 120);
    window_.show();
    QApplication::setActiveWindow(&window_);
    Flush();
  }
  ~TabBarTest() override {
    delete strip;
    QApplication::setActiveWindow(nullptr);
  }

  void Make(std::vector<TabBarTab> tabs, int width, const TabBar::Options& options) {
    delete strip;
    strip = new TabBar(&window_, std::move(tabs), QRect(0, 0, width, 30), options);
    strip->SetCommandSink([this](int id) { reports.push_back(id); });
    strip->show();
  }

  // The middle of the tab (by index) as the strip lays it out now.
  QPoint Middle(int index) const {
    int x = strip->GetFirstTabX();
    for (int i = 0; i < index; ++i) {
      if (strip->GetTabs()[i].visible) x += strip->GetTabs()[i].width;
    }
    return QPoint(x + strip->GetTabs()[index].width / 2, strip->TabHeight() / 2);
  }

  static TabBar::Options LayerOptions() {
    TabBar::Options options;
    options.rightAligned = true;
    options.tabMenu = true;
    return options;
  }

  QWidget window_;
  TabBar* strip = nullptr;
  std::vector<int> reports;
};

TEST(TabBarWidth, ShortTextsGetTheLeastWidthAndLongerOnesAMargin) {
  struct Case {
    int text;
    int tab;
  };
  for (const Case& c : {Case{0, 50}, Case{25, 50}, Case{29, 50}, Case{30, 50}, Case{40, 60},
                        Case{120, 140}}) {
    EXPECT_EQ(TabBar::TabWidthFor(c.text), c.tab) << c.text;
  }
}

TEST_F(TabBarTest, AClickOnAnotherTabReportsItOnceAndTheCurrentTabReportsNothing) {
  Make(Tabs({"Top-Down", "Perspective", "Walkthrough"}, 5101), 600, TabBar::Options());
  EXPECT_EQ(strip->GetCurSel(), 0);

  Click(strip, Middle(0));
  EXPECT_TRUE(reports.empty());

  Click(strip, Middle(2));
  EXPECT_EQ(reports, std::vector<int>{5103});
  EXPECT_EQ(strip->GetCurTabId(), 5103);

  // A right click selects like a left one.
  Click(strip, Middle(1), Qt::RightButton);
  EXPECT_EQ(reports, (std::vector<int>{5103, 5102}));

  // Past the last tab nothing is hit.
  Click(strip, QPoint(strip->GetTotalWidth() + 20, 5));
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_EQ(strip->GetCurSel(), 1);
}

TEST_F(TabBarTest, WritingTheSelectionReportsNothingAndIgnoresUnknownIds) {
  Make(Tabs({"One", "Two", "Three"}), 600, TabBar::Options());
  strip->SelectTab(10002);
  EXPECT_EQ(strip->GetCurSel(), 2);
  strip->SelectTab(4242);
  EXPECT_EQ(strip->GetCurSel(), 2);
  strip->SetCurSel(1);
  EXPECT_EQ(strip->GetCurTabId(), 10001);
  EXPECT_TRUE(reports.empty());

  // New tabs start at the first again.
  strip->SetTabs(Tabs({"A", "B"}, 7));
  EXPECT_EQ(strip->GetCurTabId(), 7);
  strip->SetTabs({});
  EXPECT_EQ(strip->GetCurTabId(), -1);
  EXPECT_EQ(strip->HitTest(QPoint(5, 5)), -1);
}

TEST_F(TabBarTest, HiddenTabsTakeNoSpaceAndCannotBeHit) {
  Make(Tabs({"Layer 1", "Layer 2", "Layer 3"}), 600, TabBar::Options());
  const int total = strip->GetTotalWidth();
  const int secondWidth = strip->GetTabs()[1].width;
  const QPoint second = Middle(1);

  strip->SetTabVisible(1, false);
  EXPECT_EQ(strip->GetTotalWidth(), total - secondWidth);
  // Where the second tab was, the third now lies (or nothing at all).
  const int hit = strip->HitTest(second);
  EXPECT_NE(hit, 1);
  EXPECT_TRUE(hit == -1 || hit == 2);
  Click(strip, Middle(2));
  EXPECT_EQ(reports, std::vector<int>{10002});

  strip->SetTabVisible(1, true);
  EXPECT_EQ(strip->GetTotalWidth(), total);
  EXPECT_EQ(strip->HitTest(Middle(1)), 1);
}

TEST_F(TabBarTest, TheCurrentTabIsDrawnWiderButNeverBeyondTheTabs) {
  Make(Tabs({"Alpha", "Beta", "Gamma"}), 600, TabBar::Options());
  const int first = strip->GetFirstTabX();
  const int last = first + strip->GetTotalWidth();
  const int w0 = strip->GetTabs()[0].width;
  const int w1 = strip->GetTabs()[1].width;
  struct Case {
    int current;
    int left;
    int right;
  };
  for (const Case& c : {Case{0, first, first + w0 + TabBar::kCurrentWiden},
                        Case{1, first + w0 - TabBar::kCurrentWiden,
                             first + w0 + w1 + TabBar::kCurrentWiden},
                        Case{2, first + w0 + w1 - TabBar::kCurrentWiden, last}}) {
    strip->SetCurSel(c.current);
    const TabBar::Extent extent = strip->GetCurTabExtent();
    EXPECT_EQ(extent.left, c.left) << c.current;
    EXPECT_EQ(extent.right, c.right) << c.current;
  }
}

TEST_F(TabBarTest, ScrollButtonsShowExactlyWhileTheTabsDoNotFitAndScrollingStaysInRange) {
  Make(Tabs({"One", "Two", "Three"}), 600, TabBar::Options());
  EXPECT_FALSE(strip->ScrollButtonsVisible());
  EXPECT_FALSE(strip->ScrollRightButton()->isVisibleTo(strip));
  EXPECT_EQ(strip->GetScrollOffset(), 0);
  // Nothing to scroll while everything fits.
  strip->Scroll(TabBar::kScrollRightId);
  EXPECT_EQ(strip->GetScrollOffset(), 0);

  strip->SetTabs(Tabs({"Layer 1", "Layer 2", "Layer 3", "Layer 4", "Layer 5", "Layer 6",
                       "Layer 7", "Layer 8", "Layer 9", "Layer 10", "Layer 11", "Layer 12",
                       "Layer 13", "Layer 14"}));
  ASSERT_GT(strip->GetTotalWidth(), strip->width());
  EXPECT_TRUE(strip->ScrollButtonsVisible());
  EXPECT_TRUE(strip->ScrollRightButton()->isVisibleTo(strip));
  EXPECT_EQ(strip->GetScrollOffset(), 0);
  const int maximum = strip->GetMaxScroll();
  ASSERT_GT(maximum, TabBar::kScrollStep);

  // On a left-aligned strip the right button moves the tabs left (a larger
  // offset), the left one back; neither goes past the ends.
  Click(strip->ScrollRightButton(), QPoint(2, 2));
  EXPECT_EQ(strip->GetScrollOffset(), TabBar::kScrollStep);
  EXPECT_EQ(strip->GetFirstTabX(), -TabBar::kScrollStep);
  for (int i = 0; i < 100; ++i) strip->Scroll(TabBar::kScrollRightId);
  EXPECT_EQ(strip->GetScrollOffset(), maximum);
  for (int i = 0; i < 100; ++i) strip->Scroll(TabBar::kScrollLeftId);
  EXPECT_EQ(strip->GetScrollOffset(), 0);

  // A strip made narrower keeps the offset within the new range; once the
  // tabs fit again the buttons go and the offset returns to 0.
  for (int i = 0; i < 100; ++i) strip->Scroll(TabBar::kScrollRightId);
  strip->resize(strip->width() - 40, strip->height());
  EXPECT_LE(strip->GetScrollOffset(), strip->GetMaxScroll());
  EXPECT_GE(strip->GetScrollOffset(), 0);
  strip->resize(strip->GetTotalWidth() + 10, strip->height());
  EXPECT_FALSE(strip->ScrollButtonsVisible());
  EXPECT_EQ(strip->GetScrollOffset(), 0);
}

TEST_F(TabBarTest, ARightAlignedStripScrollsTheOtherWayAndKeepsItsTabsAtTheButtons) {
  std::vector<TabBarTab> many;
  for (int i = 0; i < 14; ++i) many.push_back({10000 + i, QStringLiteral("Layer %1").arg(i), 0, true});
  Make(many, 500, LayerOptions());
  ASSERT_TRUE(strip->ScrollButtonsVisible());
  const int buttons = 2 * strip->ScrollButtonWidth();
  EXPECT_EQ(strip->GetFirstTabX() + strip->GetTotalWidth(), strip->width() - buttons);
  strip->Scroll(TabBar::kScrollLeftId);
  EXPECT_EQ(strip->GetScrollOffset(), TabBar::kScrollStep);
  EXPECT_EQ(strip->GetFirstTabX() + strip->GetTotalWidth(),
            strip->width() - buttons + TabBar::kScrollStep);
  strip->Scroll(TabBar::kScrollRightId);
  strip->Scroll(TabBar::kScrollRightId);
  EXPECT_EQ(strip->GetScrollOffset(), 0);
}

TEST_F(TabBarTest, TheLayerSelectorsCurrentTabHasAMenuZoneAndADoubleClick) {
  Make(Tabs({"Layer 1", "Layer 2", "Layer 3"}), 600, LayerOptions());
  QRect current;
  ASSERT_EQ(strip->HitTest(Middle(0), &current), 0);
  const int right = current.left() + current.width();
  const int y = strip->TabHeight() / 2;

  // Just outside the zone: nothing, the tab is current already.
  Click(strip, QPoint(right - TabBar::kMenuZone - 1, y));
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(strip->IsMenuRequested());

  // Inside the zone: the menu is asked for and the tab reported again,
  // with the anchor at the tab's left edge below it.
  Click(strip, QPoint(right - TabBar::kMenuZone, y));
  EXPECT_EQ(reports, std::vector<int>{10000});
  EXPECT_TRUE(strip->IsMenuRequested());
  EXPECT_EQ(strip->GetMenuAnchor(), QPoint(current.left(), strip->TabHeight()));
  EXPECT_FALSE(strip->IsDoubleClicked());

  // A double click on the current tab: reported with its flag.
  reports.clear();
  DoubleClick(strip, Middle(0));
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), 10000);
  EXPECT_TRUE(strip->IsDoubleClicked());
  EXPECT_FALSE(strip->IsMenuRequested());

  // A right click on the current tab opens its menu; on another tab it
  // selects that tab without a menu, and the flags of before are gone.
  reports.clear();
  Click(strip, Middle(0), Qt::RightButton);
  EXPECT_EQ(reports, std::vector<int>{10000});
  EXPECT_TRUE(strip->IsMenuRequested());
  Click(strip, Middle(2), Qt::RightButton);
  EXPECT_EQ(reports, (std::vector<int>{10000, 10002}));
  EXPECT_FALSE(strip->IsMenuRequested());
  EXPECT_FALSE(strip->IsDoubleClicked());
  EXPECT_EQ(strip->GetCurSel(), 2);
}

TEST_F(TabBarTest, WithoutTheTabMenuTheCurrentTabHasNoMenuZone) {
  Make(Tabs({"Top-Down", "Perspective"}, 5101), 600, TabBar::Options());
  QRect current;
  ASSERT_EQ(strip->HitTest(Middle(0), &current), 0);
  Click(strip, QPoint(current.left() + current.width() - 2, 5));
  DoubleClick(strip, Middle(0));
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(strip->IsMenuRequested());
  EXPECT_FALSE(strip->IsDoubleClicked());
}

TEST_F(TabBarTest, DraggingTheLayerSelectorScrollsItWithinItsRange) {
  std::vector<TabBarTab> many;
  for (int i = 0; i < 14; ++i) many.push_back({10000 + i, QStringLiteral("Layer %1").arg(i), 0, true});
  Make(many, 500, LayerOptions());
  ASSERT_TRUE(strip->ScrollButtonsVisible());
  const QPoint start = Middle(13);
  Send(strip, QEvent::MouseButtonPress, start, Qt::LeftButton);
  EXPECT_TRUE(strip->IsDragging());
  EXPECT_EQ(reports, std::vector<int>{10013});
  Send(strip, QEvent::MouseMove, start + QPoint(30, 0), Qt::LeftButton);
  EXPECT_EQ(strip->GetScrollOffset(), 30);
  Send(strip, QEvent::MouseMove, start + QPoint(-60, 0), Qt::LeftButton);
  EXPECT_EQ(strip->GetScrollOffset(), 0);
  Send(strip, QEvent::MouseMove, start + QPoint(5000, 0), Qt::LeftButton);
  EXPECT_EQ(strip->GetScrollOffset(), strip->GetMaxScroll());
  Send(strip, QEvent::MouseButtonRelease, start, Qt::LeftButton);
  EXPECT_FALSE(strip->IsDragging());

  // A press in the menu zone opens the menu and starts no drag.
  QRect current;
  strip->HitTest(Middle(13), &current);
  Send(strip, QEvent::MouseButtonPress, QPoint(current.left() + current.width() - 3, 5),
       Qt::LeftButton);
  EXPECT_TRUE(strip->IsMenuRequested());
  EXPECT_FALSE(strip->IsDragging());
  Send(strip, QEvent::MouseButtonRelease, QPoint(current.left() + current.width() - 3, 5),
       Qt::LeftButton);
}

TEST_F(TabBarTest, TheHoverHighlightGoesWhenAModalDialogIsUp) {
  Make(Tabs({"One", "Two", "Three"}), 600, TabBar::Options());
  Send(strip, QEvent::MouseMove, Middle(1), Qt::NoButton);
  EXPECT_EQ(strip->GetHoverIndex(), 1);

  QDialog dialog;
  dialog.setModal(true);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  Flush();
  TickHover(strip);
  EXPECT_EQ(strip->GetHoverIndex(), -1);
  Send(strip, QEvent::MouseMove, Middle(2), Qt::NoButton);
  EXPECT_EQ(strip->GetHoverIndex(), -1);
  dialog.hide();
  QApplication::setActiveWindow(&window_);
  Flush();
}

// ---- The category tabs.

class MainTabsTest : public TabBarTest {
 protected:
  MainTabsTest() {
    std::vector<MainTab> tabs;
    int id = 5002;
    for (const char* text : {"Main", "Building", "Terrain", "Landscape"}) {
      tabs.push_back({id++, QString::fromUtf8(text), QRect()});
    }
    mainTabs = new MainTabs(&window_, tabs, QRect(0, 0, 700, MainTabs::GetMainTabsHeight()));
    mainTabs->SetCommandSink([this](int commandId) { reports.push_back(commandId); });
    mainTabs->show();
  }
  ~MainTabsTest() override { delete mainTabs; }

  QPoint MiddleOf(int index) const { return mainTabs->GetTabs()[index].rect.center(); }

  MainTabs* mainTabs = nullptr;
};

TEST_F(MainTabsTest, TabsLieSideBySideWithAGapAndTheGapHitsNothing) {
  const std::vector<MainTab>& tabs = mainTabs->GetTabs();
  for (size_t i = 0; i + 1 < tabs.size(); ++i) {
    EXPECT_GT(tabs[i + 1].rect.left(), tabs[i].rect.right() + 1) << i;
    EXPECT_EQ(mainTabs->HitTest(QPoint(tabs[i].rect.right() + 1, 10)), -1) << i;
    EXPECT_EQ(mainTabs->HitTest(tabs[i].rect.center()), static_cast<int>(i));
  }
  EXPECT_EQ(MainTabs::GetMainTabsHeight(), 2 * GetUiMetrics().fontHeight);
}

TEST_F(MainTabsTest, OnlyAClickOnAnotherTabReportsIt) {
  EXPECT_EQ(mainTabs->GetCurTabId(), 5002);
  Click(mainTabs, MiddleOf(0));
  EXPECT_TRUE(reports.empty());
  Click(mainTabs, MiddleOf(2));
  EXPECT_EQ(reports, std::vector<int>{5004});
  Click(mainTabs, MiddleOf(2));
  Click(mainTabs, MiddleOf(1), Qt::RightButton);
  EXPECT_EQ(reports, (std::vector<int>{5004, 5003}));

  // Selecting from outside reports nothing; an unknown id changes nothing.
  mainTabs->SelectTab(5005);
  EXPECT_EQ(mainTabs->GetCurTabId(), 5005);
  mainTabs->SelectTab(9999);
  EXPECT_EQ(mainTabs->GetCurTabId(), 5005);
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(MainTabsTest, TheHoverFollowsThePointerOnlyWhileHoverIsAllowed) {
  Send(mainTabs, QEvent::MouseMove, MiddleOf(3), Qt::NoButton);
  EXPECT_EQ(mainTabs->GetHoverIndex(), 3);
  QDialog dialog;
  dialog.setModal(true);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  Flush();
  TickHover(mainTabs);
  EXPECT_EQ(mainTabs->GetHoverIndex(), -1);
  dialog.hide();
  QApplication::setActiveWindow(&window_);
  Flush();
}

}  // namespace
