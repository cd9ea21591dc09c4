// The slope in Hortane Pro, run whole: the Terrain toolbar's "Slope" adds
// one with a mouse drag in the view; its panel changes the rise, Undo and
// Redo in the Edit menu take the change back and forth, the compass set on
// the raised ground stands on it as it changes, and the design saved and
// opened again holds the same slope.

#include <gtest/gtest.h>

#include <QAction>
#include <QCursor>
#include <QMainWindow>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/programmain.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/classes.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/scene.h"
#include "objects/plan/compass.h"
#include "objects/terrain/renderterrain2.h"
#include "objects/terrain/slope.h"
#include "ui/propdlg.h"

namespace {

constexpr int kCmdSlope = 1533;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void DragIn(const QPoint& from, const QPoint& to) {
  QWindow* window = ViewWindow();
  QCursor::setPos(window->mapToGlobal(from));
  QTest::mouseMove(window, from);
  Frames(1, 2000);
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
  Frames(1, 2000);
  QTest::mouseMove(window, (from + to) / 2);
  Frames(1, 2000);
  QTest::mouseMove(window, to);
  Frames(1, 2000);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
  Frames(2, 4000);
}

std::vector<Slope*> Slopes() { return SceneObjectsOf<Slope>(); }

// The rise the slope shows at its middle toe point.
float MiddleRise(const Slope& slope) {
  return slope.Labels().size() == 3 ? slope.Labels()[1].top.y : -1.0f;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdSlope)) << "the Slope button is not live";
  const QAction* item = frame.FindAction(kCmdSlope);
  ASSERT_NE(item, nullptr) << "no \"Slope\" menu item";
  EXPECT_TRUE(item->isEnabled());

  const QSize size = GetView()->ClientSize();
  frame.SendCommand(kCmdSlope);
  ASSERT_TRUE(Frames(2));
  DragIn(QPoint(size.width() * 4 / 10, size.height() / 2),
         QPoint(size.width() * 6 / 10, size.height() / 2));
  std::vector<Slope*> slopes = Slopes();
  ASSERT_EQ(slopes.size(), 1u) << "the drag made no slope";
  Slope* slope = slopes[0];
  EXPECT_FLOAT_EQ(MiddleRise(*slope), Slope::kDefaultRise);
  EXPECT_TRUE(slope->IsSelected());

  // The panel of the selected slope takes a new rise as one undo step.
  PropDlg* panel = frame.GetPropDlg();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->GetClassId(), kClassSlope);
  panel->OnControl(Slope::kPropRise, QStringLiteral("48"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(MiddleRise(*slope), 48.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(MiddleRise(*slope), Slope::kDefaultRise);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(MiddleRise(*slope), 48.0f);

  // The compass moved onto the raised ground stands on it, and follows the
  // ground as the slope changes.
  auto* compass = dynamic_cast<Compass*>(GetScene()->GetObjectList().FirstOfKind(kClassCompass));
  ASSERT_NE(compass, nullptr);
  compass->SetProp(Compass::kPropSize, QStringLiteral("48"));
  const Point3 toe = slope->Labels()[1].toe;
  const Point3 top = slope->Labels()[1].top;
  Point3 along(top.x - toe.x, 0.0f, top.z - toe.z);
  along = along * (1.0f / along.Length());
  Point3 centre;
  compass->GetCenter(centre);
  const Point3 onPlateau = Point3(top.x, 0.0f, top.z) + along * 120.0f;
  compass->Move(compass->GetMatrix(), centre, onPlateau - centre, false, false);
  ASSERT_TRUE(Frames(2));
  auto compassHeight = [compass] { return compass->GetMatrix().GetTranslation().y; };
  EXPECT_NEAR(compassHeight(), 48.0f + Compass::kLift, 0.5f);
  panel->OnControl(Slope::kPropRise, QStringLiteral("96"), true);
  ASSERT_TRUE(Frames(3));
  EXPECT_NEAR(compassHeight(), 96.0f + Compass::kLift, 0.5f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(MiddleRise(*slope), 48.0f);
  EXPECT_NEAR(compassHeight(), 48.0f + Compass::kLift, 0.5f);

  // Saved and opened again: the same keys.
  const QStringList before = SavedLines(*slope);
  EXPECT_EQ(SceneObjectsOf<RenderTerrain2>().size(), 1u);
  ASSERT_TRUE(SaveAndReopen(app, path));
  slopes = Slopes();
  ASSERT_EQ(slopes.size(), 1u);
  // The terrain's drawing object is made anew, never read from the design.
  EXPECT_EQ(SceneObjectsOf<RenderTerrain2>().size(), 1u);
  EXPECT_EQ(SavedLines(*slopes[0]), before);
  EXPECT_FLOAT_EQ(MiddleRise(*slopes[0]), 48.0f);
  done = true;
}

}  // namespace

TEST(SlopeInTheProgram, DragEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/slope.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
