// Koi in the walkthrough, run whole in Hortane Pro: a pond drawn through
// its add command gets fish when the walk starts, the fish swim from frame
// to frame, and they are gone once Escape ends the walk.

#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/classes.h"
#include "core/scene.h"
#include "render/environment/fish.h"

namespace {

constexpr int kCmdPond = 1526;
constexpr int kCmdWalkthrough = 5103;
// The most fish a pond takes.
constexpr int kWildlifeAmount = 3;

// Goes through the scene's update order, skips null entries and checks the class id before the
// static cast. The scene keeps the objects, so the pointers hold only while the fish exist and the
// list is gathered anew after frames have run.
std::vector<Fish*> SceneFish() {
  std::vector<Fish*> fish;
  for (Object* object : GetScene()->GetObjectList().UpdateOrder()) {
    if (object && object->GetClassId() == kClassFish) fish.push_back(static_cast<Fish*>(object));
  }
  return fish;
}

// sendEvent delivers at once, so the key has been handled when this returns. The focus widget is
// looked up again for each key.
void SendKey(QEvent::Type type, int key) {
  QWidget* focus = GetView()->GetViewport()->FocusWidget();
  QKeyEvent event(type, key, Qt::NoModifier);
  QCoreApplication::sendEvent(focus, &event);
}

// A failed ASSERT returns from here before the last line, which leaves done false for the test to
// notice.
void Drive(App& app, const QString&, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  Settings* settings = GetSettings();
  ASSERT_NE(settings, nullptr);
  settings->SetFullScreenLivewalk(false);
  settings->SetImprovedWater(false);
  settings->wildlifeAmt = kWildlifeAmount;
  // No light baking: the fish are what is tested here.
  settings->shadowQuality = 0;

  ASSERT_TRUE(Trigger(frame, kCmdPond));
  ClickSquareOutline(PercentOfView(25, 75, 25, 75));
  ASSERT_TRUE(Frames(3));
  GetScene()->SetTool(kClassMoveTool);
  ASSERT_TRUE(Frames(2));
  frame.showNormal();
  frame.resize(480, 360);
  ASSERT_TRUE(Frames(2));

  // Set before the command is triggered, because a modal dialog would hold up the code below.
  // After 300 ms an open dialog is accepted; without one the timer does nothing.
  QTimer::singleShot(300, [] {
    if (auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) {
      dialog->accept();
    }
  });
  ASSERT_TRUE(Trigger(frame, kCmdWalkthrough, kSlowFrameMs)) << "no live walkthrough command";
  Scene* scene = GetScene();
  ASSERT_TRUE(scene->IsWalkthroughRunning());
  ASSERT_TRUE(Frames(2, kSlowFrameMs));

  std::vector<Fish*> fish = SceneFish();
  ASSERT_FALSE(fish.empty()) << "the pond has no fish";
  EXPECT_LE(static_cast<int>(fish.size()), 6);
  // Positions are copied and later compared by index, which relies on the update order staying the
  // same between the two lists.
  std::vector<Point3> before;
  for (Fish* f : fish) before.push_back(f->GetPosition());
  ASSERT_TRUE(Frames(4, kWalkFramesMs));
  fish = SceneFish();
  ASSERT_EQ(fish.size(), before.size()) << "fish left the pond";
  // Keeps the largest distance, so one swimming fish is enough to pass.
  float moved = 0.0f;
  for (size_t i = 0; i < fish.size(); ++i) {
    moved = std::max(moved, Point3::Distance(fish[i]->GetPosition(), before[i]));
  }
  EXPECT_GT(moved, 0.0f) << "the fish stand still";

  SendKey(QEvent::KeyPress, Qt::Key_Escape);
  SendKey(QEvent::KeyRelease, Qt::Key_Escape);
  ASSERT_TRUE(Frames(3, kSlowFrameMs));
  EXPECT_FALSE(scene->IsWalkthroughRunning());
  EXPECT_TRUE(SceneFish().empty()) << "fish outlive the walk";
  done = true;
}

}  // namespace

TEST(WildlifeInTheWalk, PondFishSwimAndGoWithTheWalk) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  // The exit code alone would not show that Drive reached its end, so done is checked as well.
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/pond.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
