// Hortane Pro's main window run whole: it shows its category tabs with the
// current category's toolbar, the navigation toolbar, the view and layer
// tabs and the help bar, and a click on another category tab puts that
// category's toolbar in the first one's place.

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/programmain.h"
#include "core/scene.h"
#include "ui/helpbar.h"
#include "ui/tabbar.h"
#include "ui/toolbar.h"

namespace {

constexpr int kMainTab = 5002;
constexpr int kTerrainTab = 5006;
constexpr int kSlopeCommand = 1533;

// Shown on the screen, with room to be seen.
bool OnScreen(const QWidget* widget) {
  return widget != nullptr && widget->isVisible() && widget->width() > 0 && widget->height() > 0;
}

void Drive(AppWin& frame, bool& done) {
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";

  MainTabs* tabs = frame.GetMainTabs();
  ASSERT_TRUE(OnScreen(tabs));
  EXPECT_EQ(tabs->GetCurTabId(), kMainTab);
  ToolBar* mainBar = frame.GetCategoryToolbar(AppWin::CategoryTabIndex(kMainTab));
  ToolBar* terrainBar = frame.GetCategoryToolbar(AppWin::CategoryTabIndex(kTerrainTab));
  ASSERT_NE(mainBar, nullptr);
  ASSERT_NE(terrainBar, nullptr);
  EXPECT_TRUE(OnScreen(mainBar));
  EXPECT_FALSE(terrainBar->isVisible());
  EXPECT_TRUE(OnScreen(frame.GetNavBar()));
  EXPECT_TRUE(OnScreen(frame.GetViewTabs()));
  EXPECT_TRUE(OnScreen(frame.GetLayerTabs()));
  EXPECT_TRUE(OnScreen(frame.GetHelpBar()));
  // The new design's layer shows as a tab.
  EXPECT_FALSE(frame.GetLayerTabs()->GetTabs().empty());
  // The bars lie one below the other, the help bar at the bottom.
  const QPoint tabsBottom = tabs->mapTo(&frame, QPoint(0, tabs->height()));
  EXPECT_LE(tabsBottom.y(), mainBar->mapTo(&frame, QPoint(0, 0)).y());
  EXPECT_GE(frame.GetHelpBar()->mapTo(&frame, QPoint(0, 0)).y(),
            frame.GetViewTabs()->mapTo(&frame, QPoint(0, frame.GetViewTabs()->height())).y());

  int terrain = -1;
  for (size_t i = 0; i < tabs->GetTabs().size(); ++i) {
    if (tabs->GetTabs()[i].id == kTerrainTab) terrain = static_cast<int>(i);
  }
  ASSERT_GE(terrain, 0);
  QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->GetTabs()[terrain].rect.center());
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(tabs->GetCurTabId(), kTerrainTab);
  EXPECT_TRUE(OnScreen(terrainBar));
  EXPECT_FALSE(mainBar->isVisible());
  EXPECT_EQ(terrainBar->geometry(), mainBar->geometry());
  EXPECT_GE(terrainBar->FindButton(kSlopeCommand), 0);
  done = true;
}

}  // namespace

TEST(MainBars, TheWindowShowsItsBarsAndACategoryTabSwitchesTheToolbar) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  char name[] = "hortane-pro";
  char* argv[] = {name, nullptr};
  bool done = false;
  const int code = RunProgram(Edition::Pro, 1, argv, [&](QMainWindow* window) {
    QTimer::singleShot(200, window, [&done, window] {
      Drive(*App::Get()->GetMainFrame(), done);
      if (Scene* scene = GetScene()) scene->ClearModified();
      window->close();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(done);
}
