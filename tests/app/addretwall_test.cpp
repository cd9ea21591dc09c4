// The retaining wall in Hortane Pro, run whole: the menu's "Retaining
// Wall" starts its add tool with the wall's options; two clicks in the view
// and a right click draw an open wall of three points; the wall's panel
// changes the height of its points ("Height", every point while no point
// is being edited); Undo and Redo in the Edit menu take the change back
// and forth, and the design saved and opened again holds the same wall.

#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>
#include <QWindow>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/terrain/retwall.h"
#include "ui/retwallpropdlg.h"

namespace {

constexpr int kCmdRetWall = 1529;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// A click of the button at the view pixel, with the frames between that
// let the tool follow the cursor.
void ClickIn(const QPoint& at, Qt::MouseButton button) {
  QWindow* window = ViewWindow();
  QCursor::setPos(window->mapToGlobal(at));
  QTest::mouseMove(window, at);
  Frames(1, 2000);
  QTest::mousePress(window, button, Qt::NoModifier, at);
  Frames(1, 2000);
  QTest::mouseRelease(window, button, Qt::NoModifier, at);
  Frames(1, 2000);
}

// The height every point of the wall carries; -1 when they differ.
float PointHeight(const RetWall& wall) {
  const float common = wall.GetShape()->GetCommonPointParam(RetWall::kParamHeight);
  return common == kPropNoValue ? -1.0f : common;
}


void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdRetWall)) << "the Retaining Wall button is not live";

  // The menu item starts the tool with the wall's options.
  ASSERT_TRUE(Trigger(frame, kCmdRetWall)) << "no live \"Retaining Wall\" menu item";
  auto* options = dynamic_cast<RetWallPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no retaining wall options";
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetHelpId(), RetWallPropDlg::kListHelpId);
  const float drawnHeight = RetWall::ClassPropList().GetFloat(RetWall::kPropHeight, 0.0f);

  const QSize size = GetView()->ClientSize();
  ClickIn(QPoint(size.width() * 4 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickIn(QPoint(size.width() * 6 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickIn(QPoint(size.width() * 6 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<RetWall*> walls = SceneObjectsOf<RetWall>();
  ASSERT_EQ(walls.size(), 1u) << "the clicks made no wall";
  RetWall* wall = walls[0];
  EXPECT_FALSE(wall->IsClosed());
  std::vector<Point3> points;
  wall->GetShape()->GetFirstCurvePoints(points);
  EXPECT_EQ(points.size(), 3u);
  EXPECT_FLOAT_EQ(PointHeight(*wall), drawnHeight);
  EXPECT_TRUE(wall->IsSelected());

  // The panel of the selected wall takes a new height as one undo step.
  auto* panel = dynamic_cast<RetWallPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected wall shows no retaining wall panel";
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), RetWallPropDlg::kSelectionHelpId);
  ASSERT_NE(panel->FindControl(RetWall::kPropHeight), nullptr);
  EXPECT_TRUE(panel->FindControl(RetWall::kPropHeight)->IsEnabled());
  panel->OnControl(RetWall::kPropHeight, QStringLiteral("30"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(PointHeight(*wall), 30.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(PointHeight(*wall), drawnHeight);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(PointHeight(*wall), 30.0f);

  // Saved and opened again: the same keys.
  const QStringList before = SavedLines(*wall);
  ASSERT_TRUE(SaveAndReopen(app, path));
  walls = SceneObjectsOf<RetWall>();
  ASSERT_EQ(walls.size(), 1u);
  EXPECT_EQ(WithoutUntexturedSizes(SavedLines(*walls[0])), WithoutUntexturedSizes(before));
  EXPECT_FLOAT_EQ(PointHeight(*walls[0]), 30.0f);
  done = true;
}

}  // namespace

TEST(RetWallInTheProgram, ClickEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/retwall.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
