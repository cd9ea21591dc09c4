// The main frame's File menu and its status line: the accelerator texts of
// New, Open and Save stay whatever the recent-file list holds, and the help
// texts of the tools show their tokens in words. Then the frame's bars: the
// category tabs and toolbars, the navigation bar, the view and layer tabs,
// and the labels option that rebuilds the toolbars.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <memory>
#include <vector>

#include "framefixture.h"
#include "app/appwin.h"
#include "app/commandline.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/boxobj.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectcmds.h"
#include "core/scene.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "ui/fillbar.h"
#include "ui/helpbar.h"
#include "ui/tabbar.h"
#include "ui/toolbar.h"
#include "tools/tool.h"

namespace {

class FrameMenusTest : public FrameFixture {
 protected:
  FrameMenusTest() { Open(); }
};

QMenu* FileMenu(AppWin& frame) { return frame.menuBar()->actions().first()->menu(); }

TEST_F(FrameMenusTest, TheFileMenuKeepsItsAcceleratorsInViewWhateverTheRecentFiles) {
  const QString folders = QStringLiteral("Some rather long folder name/").repeated(6);
  struct Case {
    const char* name;
    QString path;
    QString shown;  // the item's text after its number
  };
  const std::vector<Case> cases = {
      {"a short path, whole", QStringLiteral("/d/My garden.hzp"), QStringLiteral("/d/My garden.hzp")},
      {"deep folders", QStringLiteral("/home/") + folders + QStringLiteral("My garden.hzp"),
       QStringLiteral("/home/.../My garden.hzp")},
      {"the last folders that fit", QStringLiteral("/home/") + folders + QStringLiteral("Pond/a&b.hzp"),
       QStringLiteral("/home/.../Pond/a&&b.hzp")},
      {"a long file name", QStringLiteral("/d/") + QString(80, u'n') + QStringLiteral(".hzp"),
       QString(23, u'n') + QStringLiteral("...") + QString(18, u'n') + QStringLiteral(".hzp")},
  };
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame->AddToRecentFiles(c.path);
    frame->UpdateTitleAndMenus();
    QAction* recent = frame->FindAction(AppWin::kRecentFileFirstId);
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->text(), QStringLiteral("&1 ") + c.shown);
    // The whole path shows in the status line while the item is highlighted.
    EXPECT_EQ(recent->statusTip(), c.path);
    for (const char* text : {"&New\tCtrl+N", "&Open...\tCtrl+O", "&Save\tCtrl+S"}) {
      bool found = false;
      for (QAction* action : FileMenu(*frame)->actions()) found = found || action->text() == text;
      EXPECT_TRUE(found) << text;
    }
    // The menu fits on the screen, so the accelerator column is in view.
    EXPECT_LE(FileMenu(*frame)->sizeHint().width(), screen->availableGeometry().width());
  }
}

TEST_F(FrameMenusTest, TheHelpBarKeepsTheHelpTextAsGiven) {
  const QString text = QStringLiteral("Add Deck $BAR $LCLICK to draw deck $BAR $RCLICK when done $BAR $F1");
  ASSERT_NE(frame->GetHelpBar(), nullptr);
  frame->SetHelpText(text);
  EXPECT_EQ(frame->GetHelpBar()->GetSourceText(), text);
  EXPECT_EQ(frame->GetHelpText(), text);
  // A menu item's prompt replaces it for a while.
  frame->statusBar()->showMessage(QStringLiteral("Save the design"));
  EXPECT_EQ(frame->GetHelpText(), QStringLiteral("Save the design"));
  frame->SetHelpText(QString());
  EXPECT_TRUE(frame->GetHelpBar()->GetSourceText().isEmpty());
  EXPECT_TRUE(frame->GetHelpText().isEmpty());
}

// ---- The bars.

// A left click at the point of the widget, then the posted command.
void ClickAndRun(QWidget* widget, QPoint at) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const bool press = type == QEvent::MouseButtonPress;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      press ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(),
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
  }
  QCoreApplication::processEvents();
}

QPoint ButtonCentre(const ToolBar* bar, int commandId) {
  const int index = bar->FindButton(commandId);
  return index < 0 ? QPoint(-100, -100) : bar->GetButtons()[index].rect.center();
}

// What a toolbar shows, to compare two builds of it.
struct BarLook {
  std::vector<int> commands;
  std::vector<QRect> rects;
  std::vector<QImage> images;
  bool operator==(const BarLook&) const = default;
};
BarLook LookOf(const ToolBar* bar) {
  BarLook look;
  if (!bar) return look;
  for (const ToolBar::Button& button : bar->GetButtons()) {
    look.commands.push_back(button.commandId);
    look.rects.push_back(button.rect);
    for (const QImage& image : button.images) look.images.push_back(image);
  }
  return look;
}
std::vector<BarLook> LooksOf(const AppWin& frame) {
  std::vector<BarLook> looks;
  for (int slot = 0; slot < AppWin::kCategoryCount; ++slot) {
    looks.push_back(LookOf(frame.GetCategoryToolbar(slot)));
  }
  looks.push_back(LookOf(frame.GetNavBar()));
  return looks;
}

class FrameBarsTest : public FrameMenusTest {
 protected:
  FrameBarsTest() {
    frame->show();
    frame->resize(1000, 760);
    frame->LayoutBars();
    frame->UpdateTitleAndMenus();
  }
};

TEST_F(FrameBarsTest, EveryCategoryTabHasItsToolbarAndATabClickShowsItAlone) {
  MainTabs* tabs = frame->GetMainTabs();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetCurTabId(), 5002);
  for (const MainTab& tab : tabs->GetTabs()) {
    const int slot = AppWin::CategoryTabIndex(tab.id);
    ASSERT_GE(slot, 0) << tab.id;
    ASSERT_NE(frame->GetCategoryToolbar(slot), nullptr) << tab.id;
    // Every category toolbar starts with Undo and Redo.
    EXPECT_EQ(frame->GetCategoryToolbar(slot)->GetButtons()[0].commandId, 57643);
  }
  EXPECT_TRUE(frame->GetCategoryToolbar(0)->isVisible());

  const std::vector<MainTab>& all = tabs->GetTabs();
  for (const MainTab& tab : {all[1], all[4], all[0]}) {
    ClickAndRun(tabs, tab.rect.center());
    EXPECT_EQ(tabs->GetCurTabId(), tab.id);
    const int shown = AppWin::CategoryTabIndex(tab.id);
    for (int slot = 0; slot < AppWin::kCategoryCount; ++slot) {
      if (ToolBar* bar = frame->GetCategoryToolbar(slot)) {
        EXPECT_EQ(bar->isVisible(), slot == shown) << tab.id << " " << slot;
      }
    }
  }
}

TEST_F(FrameBarsTest, ThePlanDetailToolsLiveOnTheirToolbarNotInTheAddMenu) {
  for (QAction* action : frame->menuBar()->actions()) {
    if (!action->menu()) continue;
    for (QAction* item : action->menu()->actions()) {
      EXPECT_NE(item->text(), QStringLiteral("Plan Detail")) << action->text().toStdString();
    }
  }
  const ToolBar* plan = frame->GetCategoryToolbar(AppWin::CategoryTabIndex(5004));
  ASSERT_NE(plan, nullptr);
  for (int id : {1579, 1580, 1581, 1597, 1582, 1583, 1584, 1585, 1586, 1587, 1588, 1589, 1590,
                 1591, 1595, 1596, 1593, 1592}) {
    EXPECT_GE(plan->FindButton(id), 0) << id;
    EXPECT_EQ(frame->FindAction(id), nullptr) << id;
  }
}

TEST_F(FrameBarsTest, AButtonOfACommandThatIsNotAvailableShowsDisabled) {
  int checked = 0;
  for (int slot = 0; slot <= AppWin::kCategoryCount; ++slot) {
    const ToolBar* bar = slot < AppWin::kCategoryCount ? frame->GetCategoryToolbar(slot)
                                                       : frame->GetNavBar();
    if (!bar) continue;
    for (const ToolBar::Button& button : bar->GetButtons()) {
      if (!button.hasImages || frame->IsCommandAvailable(button.commandId)) continue;
      ++checked;
      EXPECT_EQ(bar->GetButtonState(button.commandId), ToolBar::kStateDisabled)
          << button.commandId;
    }
  }
  // Without the program's settings the grid and snap switches are not
  // available: there is at least that to check.
  EXPECT_GT(checked, 0);
}

TEST_F(FrameBarsTest, ToolbarAndViewTabClicksSendTheirCommands) {
  // Undo on the Main toolbar takes back the box just added.
  auto* box = static_cast<BoxObj*>(table.CreateControl(kClassBoxObj));
  history.Execute(std::make_unique<AddObjectCmd>(std::vector<Object*>{}, box, 0));
  ASSERT_TRUE(history.CanUndo());
  ASSERT_TRUE(scene->GetObjectList().Contains(box));
  frame->UpdateTitleAndMenus();
  ToolBar* mainBar = frame->GetCategoryToolbar(0);
  ASSERT_NE(mainBar, nullptr);
  ASSERT_EQ(mainBar->GetButtonState(57643), ToolBar::kStateNormal);
  ClickAndRun(mainBar, ButtonCentre(mainBar, 57643));
  EXPECT_TRUE(history.CanRedo());
  EXPECT_FALSE(scene->GetObjectList().Contains(box));
  frame->UpdateTitleAndMenus();
  EXPECT_EQ(mainBar->GetButtonState(57644), ToolBar::kStateNormal);

  ToolBar* nav = frame->GetNavBar();
  ASSERT_NE(nav, nullptr);
  TabBar* viewTabs = frame->GetViewTabs();
  ASSERT_NE(viewTabs, nullptr);
  ASSERT_EQ(viewTabs->GetTabs().size(), 3u);
  const int start = view->GetMode();
  const int other = start == 2 ? 0 : 1;  // the other of Top-Down and Perspective
  int x = viewTabs->GetFirstTabX();
  for (int i = 0; i < other; ++i) x += viewTabs->GetTabs()[i].width;
  ClickAndRun(viewTabs, QPoint(x + 10, viewTabs->TabHeight() / 2));
  EXPECT_EQ(view->GetMode(), other + 1);

  // Zoom to Rectangle and Orbit share a place: the view decides which one
  // shows, and the hidden one is disabled.
  frame->UpdateTitleAndMenus();
  const bool perspective = view->GetMode() == 2;
  EXPECT_EQ(nav->GetButtons()[nav->FindButton(1702)].visible, perspective);
  EXPECT_EQ(nav->GetButtons()[nav->FindButton(1713)].visible, !perspective);
  EXPECT_EQ(nav->GetButtonState(perspective ? 1713 : 1702), ToolBar::kStateDisabled);
  EXPECT_EQ(viewTabs->GetCurTabId(), 5100 + view->GetMode());
}

TEST_F(FrameBarsTest, TheLayerTabsShowTheLayersAndAClickMakesALayerCurrent) {
  LayerList& layers = scene->GetLayers();
  layers.AddLayer(QStringLiteral("Paths"));
  layers.UpdateTabs(0);
  TabBar* layerTabs = frame->GetLayerTabs();
  ASSERT_NE(layerTabs, nullptr);
  ASSERT_EQ(layerTabs->GetTabs().size(), 2u);
  EXPECT_EQ(layerTabs->GetTabs()[1].id, LayerList::kTabCommandBase + 1);
  const int x = layerTabs->GetFirstTabX() + layerTabs->GetTabs()[0].width + 10;
  ClickAndRun(layerTabs, QPoint(x, layerTabs->TabHeight() / 2));
  EXPECT_EQ(layers.GetCurrentLayer(), 1);
}

TEST_F(FrameBarsTest, LabelsOnAndOffTwiceGiveTheSameBarsAndMakeTheStripsOnce) {
  const std::vector<QWidget*> once = {frame->GetViewTabs(), frame->GetLayerTabs(),
                                      frame->GetMainTabs(), frame->GetHelpBar(),
                                      frame->GetFillBar(),
                                      frame->centralWidget()->findChild<QWidget*>("Splitter")};
  for (QWidget* widget : once) ASSERT_NE(widget, nullptr);
  const bool labels = frame->HasToolLabels();
  const std::vector<BarLook> before = LooksOf(*frame);
  ClickAndRun(frame->GetMainTabs(), frame->GetMainTabs()->GetTabs()[2].rect.center());

  frame->SendCommand(8351);
  EXPECT_NE(frame->HasToolLabels(), labels);
  EXPECT_NE(LooksOf(*frame), before);
  frame->SendCommand(8351);
  EXPECT_EQ(frame->HasToolLabels(), labels);
  EXPECT_EQ(LooksOf(*frame), before);

  const std::vector<QWidget*> after = {frame->GetViewTabs(), frame->GetLayerTabs(),
                                       frame->GetMainTabs(), frame->GetHelpBar(),
                                       frame->GetFillBar(),
                                       frame->centralWidget()->findChild<QWidget*>("Splitter")};
  EXPECT_EQ(after, once);
  // One of each, and the current category keeps its toolbar shown.
  int mainTabs = 0, helpBars = 0, toolbars = 0;
  for (QWidget* child : frame->centralWidget()->findChildren<QWidget*>()) {
    mainTabs += dynamic_cast<MainTabs*>(child) ? 1 : 0;
    helpBars += dynamic_cast<HelpBar*>(child) ? 1 : 0;
    toolbars += dynamic_cast<ToolBar*>(child) ? 1 : 0;
  }
  EXPECT_EQ(mainTabs, 1);
  EXPECT_EQ(helpBars, 1);
  // The navigation bar and one bar per category.
  EXPECT_EQ(toolbars, AppWin::kCategoryCount + 1);
  const int slot = AppWin::CategoryTabIndex(frame->GetMainTabs()->GetCurTabId());
  EXPECT_TRUE(frame->GetCategoryToolbar(slot)->isVisible());
  // The menu item shows the option.
  ASSERT_NE(frame->FindAction(8351), nullptr);
  EXPECT_TRUE(frame->FindAction(8351)->isEnabled());
  frame->SendCommand(8351);
  EXPECT_EQ(frame->FindAction(8351)->isChecked(), frame->HasToolLabels());
  frame->SendCommand(8351);
  EXPECT_EQ(frame->FindAction(8351)->isChecked(), frame->HasToolLabels());
}

TEST_F(FrameBarsTest, TheHelpBarShowsTheFramesHelpText) {
  HelpBar* bar = frame->GetHelpBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  const QString text = QStringLiteral("Add Deck $BAR $LCLICK to draw deck $BAR $F1");
  frame->SetHelpText(text);
  EXPECT_EQ(bar->GetSourceText(), text);
  EXPECT_EQ(frame->GetHelpText(), text);
  EXPECT_LE(bar->geometry().bottom(), frame->centralWidget()->rect().bottom());
  EXPECT_GE(bar->geometry().top(), frame->GetViewTabs()->geometry().bottom());
}

// ---- The help bar: the current tool's help after commands and menus, and
// command 907 that shows and hides it.

// A tool whose help text names its class.
class HelpTextTool : public Tool {
 public:
  HelpTextTool(int id, uint32_t serial, int classId) : Tool(id, serial), classId_(classId) {}
  int GetClassId() const override { return classId_; }
  int GetCommandId() override { return 0; }
  void ShowHelpText(QString& text) override {
    text = QStringLiteral("$LCLICK tool %1").arg(classId_);
  }

 private:
  int classId_;
};

std::vector<ControlCreator*> HelpTextTools() {
  static ClassIdCreator<HelpTextTool> select(kClassSelectTool);
  static ClassIdCreator<HelpTextTool> move(kClassMoveTool);
  return {&select, &move};
}

class FrameHelpBarTest : public FrameFixture {
 protected:
  FrameHelpBarTest() : FrameFixture(HelpTextTools()) {
    settings.SetShowHelpBar(true);
    Open();
    frame->show();
    frame->resize(1000, 760);
    frame->LayoutBars();
  }
  ~FrameHelpBarTest() override { frame.reset(); }

  Settings settings;
};

TEST_F(FrameHelpBarTest, CommandsAndClosedMenusBringBackTheToolsHelp) {
  HelpBar* bar = frame->GetHelpBar();
  ASSERT_NE(bar, nullptr);
  struct Case {
    int tool;  // 0: none
    QString help;
  };
  const std::vector<Case> cases = {
      {0, platform::LoadString(57345)},
      {kClassSelectTool, QStringLiteral("$LCLICK tool %1").arg(int{kClassSelectTool})},
      {kClassMoveTool, QStringLiteral("$LCLICK tool %1").arg(int{kClassMoveTool})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    ASSERT_FALSE(c.help.isEmpty());
    if (c.tool == 0) {
      scene->Tools().DestroyTool();
    } else {
      ASSERT_NE(scene->SetTool(c.tool), nullptr);
    }

    // After a command the menus are refreshed and the tool's help shows.
    frame->SetHelpText(QStringLiteral("Loading a.hzp"));
    frame->UpdateTitleAndMenus();
    EXPECT_EQ(bar->GetSourceText(), c.help);

    // A highlighted item's prompt shows while the menu is open; once the
    // menu has closed, and the prompt has been emptied, the help is back.
    QMenu* file = FileMenu(*frame);
    file->popup(frame->mapToGlobal(QPoint(10, 10)));
    QStatusTipEvent prompt(QStringLiteral("Saves the design"));
    QCoreApplication::sendEvent(frame.get(), &prompt);
    EXPECT_EQ(bar->GetSourceText(), QStringLiteral("Saves the design"));
    file->hide();
    QStatusTipEvent emptied{QString()};
    QCoreApplication::sendEvent(frame.get(), &emptied);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->GetSourceText(), c.help);
  }
}

TEST_F(FrameHelpBarTest, TheHelpBarCommandFlipsTheOptionAndGivesTheViewItsRoom) {
  HelpBar* bar = frame->GetHelpBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(settings.showHelpBar);
  ASSERT_NE(frame->FindAction(907), nullptr);
  frame->UpdateTitleAndMenus();
  EXPECT_TRUE(frame->FindAction(907)->isEnabled());
  EXPECT_TRUE(frame->FindAction(907)->isChecked());
  const int viewBottom = view->geometry().bottom();
  const int height = HelpBar::GetHelpBarHeight();

  struct Step {
    const char* name;
    bool barsShown;  // the frame's bars before the command
    bool option;     // the option after the command
    bool visible;    // the help bar after the command
    int bottom;      // the view's bottom after the command
  };
  const std::vector<Step> steps = {
      {"off", true, false, false, viewBottom + height},
      {"on again", true, true, true, viewBottom},
      {"off while the bars are hidden", false, false, false, -1},
      {"on while the bars are hidden stays hidden", false, true, false, -1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (frame->AreBarsVisible() != step.barsShown) frame->ShowControlBars(step.barsShown, false);
    frame->SendCommand(907);
    EXPECT_EQ(settings.showHelpBar, step.option);
    EXPECT_EQ(bar->isVisible(), step.visible);
    EXPECT_EQ(frame->FindAction(907)->isChecked(), step.option);
    // The option is kept for the next start.
    EXPECT_EQ(platform::GetProfile().GetProfileInt(QStringLiteral("Settings"),
                                                   QStringLiteral("ShowHelpBar"), -1),
              step.option ? 1 : 0);
    if (step.bottom >= 0) EXPECT_EQ(view->geometry().bottom(), step.bottom);
  }
  // Showing the bars again shows the help bar with its option on.
  frame->ShowControlBars(true, false);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(view->geometry().bottom(), viewBottom);
}

}  // namespace
