// The scene's deferred rebuild in Hortane Pro, run whole: a plant legend
// follows the plants placed after it once the rebuild runs, 2 seconds after
// the change; a plan shape that closes asks for the rebuild; the accessory
// tool's preview puts it off while the cursor moves, and it runs once after
// the cursor stops. The frame loop's clock is moved on instead of waiting.

#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>
#include <QWindow>
#include <vector>

#include "plantlegendprogram.h"
#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/frameloop.h"
#include "app/view.h"
#include "core/controltable.h"
#include "core/scene.h"
#include "objects/plan/cadobject.h"
#include "objects/plan/cadshape.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plan/cadtext.h"
#include "objects/plants/cadplantlegend.h"
#include "objects/plants/plant.h"
#include "ui/toolbar.h"
#include "util/framevalues.h"
#include "util/timer.h"

namespace {

constexpr int kCmdPlantLegend = 1593;
constexpr int kCmdAccessory = 1500;

// How far the frame loop's clock has been moved on.
uint32_t gClockShift = 0;

// The frame loop reads a clock of the test's own from now on (until the
// program ends): it stands still while the frames run, however slowly a
// busy machine runs them, and moving the shift on lets the 2 seconds pass
// at once.
void ShiftTheClock(App& app) {
  gClockShift = 0;
  const uint32_t start = GetTimeMs();
  app.GetFrameLoop()->SetClock([start] { return start + gClockShift; });
}

// More than the rebuild's delay passes, and a few frames run; again while
// the rebuild asked for more (a legend's new table cells close their
// outlines), a few times at most.
bool LetTheDelayPass() {
  for (int round = 0; round < 4; ++round) {
    gClockShift += SceneDeferredRebuild::kDelayMs + 500;
    if (!Frames(2)) return false;
    if (!GetScene()->DeferredRebuild().IsPending()) break;
  }
  return true;
}

void MoveInView(const QPoint& at) {
  QWindow* window = ViewWindow();
  QCursor::setPos(window->mapToGlobal(at));
  QTest::mouseMove(window, at);
}

// A legend added after a rose lists the fern placed later once the
// deferred rebuild has run, and not before.
void LegendFollowsThePlants(AppWin& frame, Scene& scene) {
  ASSERT_NE(PlacePlant(scene, QStringLiteral("data\\plant_picture\\Rose_2.tga"),
                       Point3(100.0f, 0.0f, 100.0f)),
            nullptr);
  ASSERT_TRUE(Frames(2));
  ASSERT_TRUE(PressToolbarButton(frame, kCmdPlantLegend)) << "no live \"Plant Legend\" button";
  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() / 2, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  const std::vector<CadPlantLegend*> legends = SceneObjectsOf<CadPlantLegend>();
  ASSERT_EQ(legends.size(), 1u) << "the click made no legend";
  CadPlantLegend& legend = *legends[0];
  ASSERT_TRUE(LetTheDelayPass());
  ASSERT_FALSE(scene.DeferredRebuild().IsPending());
  ASSERT_TRUE(LegendTableTexts(legend).contains("Rose"));
  ASSERT_FALSE(LegendTableTexts(legend).contains("Fern"));

  const int runs = scene.DeferredRebuild().GetCount();
  ASSERT_NE(PlacePlant(scene, QStringLiteral("data\\plant_picture\\Fern.tga"),
                       Point3(220.0f, 0.0f, 100.0f)),
            nullptr);
  // Asked for, 2 seconds ahead, and the legend waits for it.
  EXPECT_TRUE(scene.DeferredRebuild().IsPending());
  EXPECT_EQ(scene.DeferredRebuild().GetDeadline(),
            GetFrameTimeMs() + SceneDeferredRebuild::kDelayMs);
  EXPECT_TRUE(legend.IsRefreshPending());
  EXPECT_EQ(legend.GetRefreshDeadline(), scene.DeferredRebuild().GetDeadline());
  EXPECT_FALSE(LegendTableTexts(legend).contains("Fern"));

  ASSERT_TRUE(LetTheDelayPass());
  EXPECT_FALSE(scene.DeferredRebuild().IsPending());
  EXPECT_GT(scene.DeferredRebuild().GetCount(), runs);
  EXPECT_FALSE(legend.IsRefreshPending());
  EXPECT_TRUE(LegendTableTexts(legend).contains("Fern")) << "the legend did not follow the plants";
}

// A plan shape whose outline closes asks the scene for the rebuild.
void ClosingAShapeAsksForTheRebuild(Scene& scene) {
  auto* shape = dynamic_cast<CadShape*>(ControlTable::Current()->CreateControl(kClassCadShape));
  ASSERT_NE(shape, nullptr);
  const std::vector<Point3> points = {Point3(0, 0, 0), Point3(240, 0, 0), Point3(240, 0, 240)};
  shape->InitFromPoints(points, std::vector<int32_t>(points.size(), 0), false, nullptr);
  scene.AddObject(*shape, true);
  ASSERT_TRUE(LetTheDelayPass());
  ASSERT_FALSE(scene.DeferredRebuild().IsPending());
  const int runs = scene.DeferredRebuild().GetCount();

  shape->SetProp(CadShape::kPropClosed, QStringLiteral("1"));
  ASSERT_TRUE(shape->IsClosed());
  EXPECT_TRUE(scene.DeferredRebuild().IsPending()) << "closing the outline asked for nothing";
  ASSERT_TRUE(LetTheDelayPass());
  EXPECT_FALSE(scene.DeferredRebuild().IsPending());
  EXPECT_EQ(scene.DeferredRebuild().GetCount(), runs + 1);
}

// The accessory tool's preview puts the rebuild off while it follows the
// cursor; it runs once after the cursor stops.
void APreviewThatMovesPutsTheRebuildOff(AppWin& frame, Scene& scene) {
  ASSERT_TRUE(Trigger(frame, kCmdAccessory)) << "no live \"Accessory\" menu item";
  const QSize size = GetView()->ClientSize();
  MoveInView(QPoint(size.width() / 3, size.height() / 2));
  ASSERT_TRUE(Frames(2));
  ASSERT_TRUE(LetTheDelayPass());
  ASSERT_FALSE(scene.DeferredRebuild().IsPending());
  const int runs = scene.DeferredRebuild().GetCount();

  uint32_t deadline = 0;
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    // Most of the delay passes between two moves.
    gClockShift += SceneDeferredRebuild::kDelayMs * 3 / 4;
    MoveInView(QPoint(size.width() / 3 + 20 * step, size.height() / 2));
    ASSERT_TRUE(Frames(2));
    EXPECT_TRUE(scene.DeferredRebuild().IsPending());
    EXPECT_GT(scene.DeferredRebuild().GetDeadline(), deadline);
    deadline = scene.DeferredRebuild().GetDeadline();
    EXPECT_EQ(scene.DeferredRebuild().GetCount(), runs) << "the rebuild ran while the cursor moved";
  }
  ASSERT_TRUE(LetTheDelayPass());
  EXPECT_FALSE(scene.DeferredRebuild().IsPending());
  EXPECT_EQ(scene.DeferredRebuild().GetCount(), runs + 1);
}

void Drive(App& app, const QString&, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  Scene* scene = GetScene();
  ASSERT_NE(scene, nullptr);
  ShiftTheClock(app);
  {
    SCOPED_TRACE("plant legend");
    LegendFollowsThePlants(frame, *scene);
  }
  if (testing::Test::HasFatalFailure()) return;
  {
    SCOPED_TRACE("plan shape");
    ClosingAShapeAsksForTheRebuild(*scene);
  }
  if (testing::Test::HasFatalFailure()) return;
  {
    SCOPED_TRACE("accessory preview");
    APreviewThatMovesPutsTheRebuildOff(frame, *scene);
  }
  if (testing::Test::HasFatalFailure()) return;
  scene->ClearModified();
  done = true;
}

}  // namespace

TEST(DeferredRebuildInTheProgram, LegendsShapesAndPreviewsGoThroughTheScenesRebuild) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/deferred.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
