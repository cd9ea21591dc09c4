// The walkthrough in Hortane Pro, run whole: a garden with a house, a deck,
// a pool, a pond with a fountain, plants and lights at dusk is drawn through
// the add commands; "Livewalk Walkthrough..." shows its settings and, on
// OK, starts the walk with the bars hidden; the arrow key walks
// while it is held and the walk stops when it is let go; Escape ends the
// walkthrough and gives the window, its bars and the move tool back.

#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/classes.h"
#include "core/scene.h"
#include "render/device.h"
#include "tools/livewalktool.h"
#include "ui/tabbar.h"

namespace {

constexpr int kCmdHouse = 1502;
constexpr int kCmdDeck = 1505;
constexpr int kCmdPool = 1542;
constexpr int kCmdPond = 1526;
constexpr int kCmdFountain = 1512;
constexpr int kCmdPlant = 1525;
constexpr int kCmdLight = 1517;
constexpr int kCmdWalkthrough = 5103;
// The frames walked with the key held.
constexpr int kWalkFrames = 60;
// The time-of-day preset of the evening light (sunset).
constexpr int kDusk = 4;

int CountOf(int classId) {
  int count = 0;
  for (Object* object : GetScene()->GetObjectList().UpdateOrder()) {
    if (object && object->GetClassId() == classId) ++count;
  }
  return count;
}

QPoint At(int xPercent, int yPercent) {
  const QSize size = GetView()->ClientSize();
  return QPoint(size.width() * xPercent / 100, size.height() * yPercent / 100);
}

// Draws the reference garden in the plan.
void DrawGarden(AppWin& frame) {
  struct Outline {
    int command;
    ViewSquare square;
  };
  for (const Outline& outline : {Outline{kCmdHouse, PercentOfView(15, 35, 15, 35)},
                                 Outline{kCmdDeck, PercentOfView(15, 35, 37, 47)},
                                 Outline{kCmdPool, PercentOfView(55, 75, 15, 30)},
                                 Outline{kCmdPond, PercentOfView(55, 75, 55, 75)}}) {
    ASSERT_TRUE(Trigger(frame, outline.command)) << outline.command;
    ClickSquareOutline(outline.square);
    ASSERT_TRUE(Frames(3));
  }
  struct Placed {
    int command;
    QPoint at;
  };
  for (const Placed& placed :
       {Placed{kCmdFountain, At(65, 65)}, Placed{kCmdPlant, At(45, 60)},
        Placed{kCmdPlant, At(40, 80)}, Placed{kCmdLight, At(45, 40)},
        Placed{kCmdLight, At(50, 85)}}) {
    ASSERT_TRUE(frame.OnCommand(placed.command)) << placed.command;
    ASSERT_TRUE(Frames(2));
    ClickInView(placed.at, Qt::LeftButton);
    ASSERT_TRUE(Frames(2));
  }
  GetScene()->SetTool(kClassMoveTool);
  ASSERT_TRUE(Frames(2));
}

void SendKey(QEvent::Type type, int key) {
  QWidget* focus = GetView()->GetViewport()->FocusWidget();
  QKeyEvent event(type, key, Qt::NoModifier);
  QCoreApplication::sendEvent(focus, &event);
}

void Drive(App& app, const QString&, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  Settings* settings = GetSettings();
  ASSERT_NE(settings, nullptr);
  settings->SetTimeOfDay(kDusk);
  settings->SetFullScreenLivewalk(false);
  // Software OpenGL draws water reflections slowly; the walk is what is
  // tested here.
  settings->SetImprovedWater(false);
  // No light baking either: with two cores shared by several test batches
  // it would hold the walk's first frames for minutes.
  settings->shadowQuality = 0;

  DrawGarden(frame);
  EXPECT_EQ(CountOf(kClassBuilding), 1);
  EXPECT_EQ(CountOf(kClassDeck), 1);
  EXPECT_EQ(CountOf(kClassPool), 1);
  EXPECT_EQ(CountOf(kClassPond), 1);
  EXPECT_EQ(CountOf(kClassFountain), 1);
  EXPECT_EQ(CountOf(kClassPlant), 2);
  EXPECT_EQ(CountOf(kClassLight), 2);
  Scene* scene = GetScene();
  const bool wasFullScreen = frame.isFullScreen();
  // Software OpenGL redraws the whole garden on every step of the walk: a
  // small window keeps the walk short.
  frame.showNormal();
  frame.resize(560, 420);
  ASSERT_TRUE(Frames(3));

  // The settings dialog answers OK; the walk starts.
  QTimer::singleShot(300, [] {
    if (auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) {
      dialog->accept();
    }
  });
  ASSERT_TRUE(Trigger(frame, kCmdWalkthrough, kSlowFrameMs)) << "no live walkthrough command";
  ASSERT_TRUE(scene->IsWalkthroughRunning()) << "OK started no walkthrough";
  ASSERT_EQ(scene->Tools().GetCurrentToolClass(), kClassLivewalkTool);
  ASSERT_TRUE(Frames(3));
  EXPECT_FALSE(frame.GetViewTabs() && frame.GetViewTabs()->isVisible()) << "bars still shown";
  EXPECT_TRUE(LogTexts().contains(QStringLiteral("*** Starting Livewalk ***")));
  // The device draws the walkthrough: its effects' time runs.
  ASSERT_NE(GetDevice(), nullptr);
  EXPECT_TRUE(GetDevice()->Settings().walkthroughRunning);
  const float effectTime = GetDevice()->Settings().simTime;
  EXPECT_GT(effectTime, 0.0f);

  // Frames with the arrow held walk forward; let go, the walk stops.
  auto* tool = dynamic_cast<LivewalkTool*>(scene->Tools().GetTool());
  ASSERT_NE(tool, nullptr);
  const Point3 start = tool->GetEye();
  SendKey(QEvent::KeyPress, Qt::Key_Up);
  ASSERT_TRUE(Frames(kWalkFrames, kWalkFramesMs));
  SendKey(QEvent::KeyRelease, Qt::Key_Up);
  ASSERT_TRUE(Frames(2, kSlowFrameMs));
  EXPECT_GT(GetDevice()->Settings().simTime, effectTime) << "the effects' time stands still";
  const Point3 walked = tool->GetEye();
  EXPECT_GT(start.DistanceSquared(walked), 100.0f) << "the arrow key walked nowhere";
  ASSERT_TRUE(Frames(10, kSlowFrameMs));
  EXPECT_EQ(tool->GetEye().DistanceSquared(walked), 0.0f) << "the walk goes on after the key";

  // Escape ends it: the window, its bars and the move tool come back.
  SendKey(QEvent::KeyPress, Qt::Key_Escape);
  SendKey(QEvent::KeyRelease, Qt::Key_Escape);
  ASSERT_TRUE(Frames(3, kSlowFrameMs));
  EXPECT_FALSE(scene->IsWalkthroughRunning());
  EXPECT_FALSE(GetDevice()->Settings().walkthroughRunning);
  EXPECT_EQ(GetDevice()->Settings().simTime, 0.0f);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  EXPECT_TRUE(frame.GetViewTabs() && frame.GetViewTabs()->isVisible()) << "bars not shown again";
  EXPECT_EQ(frame.isFullScreen(), wasFullScreen);
  EXPECT_TRUE(LogTexts().contains(QStringLiteral("*** Stopping Livewalk ***")));
  // The device is windowed again.
  EXPECT_FALSE(GetDevice() && GetDevice()->IsFullscreen());
  done = true;
}

}  // namespace

TEST(WalkthroughInTheProgram, StartWalkAndEndWithEscape) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/garden.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
