// The pool wall in Hortane Pro, run whole: the menu's "Pool Wall" starts
// its add tool with the wall's options; two clicks in the view and a right
// click draw an open wall of three points; the wall's panel changes the
// coping type and switches the tile off, and "Edit Coping" puts the wall
// into coping editing with the coping tool; Undo and Redo in the Edit menu
// take the change back and forth, and the design saved and opened again
// holds the same wall.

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
#include "objects/water/poolwall.h"
#include "ui/poolwallpropdlg.h"

namespace {

constexpr int kCmdPoolWall = 1544;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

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

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdPoolWall)) << "the Pool Wall button is not live";

  ASSERT_TRUE(Trigger(frame, kCmdPoolWall)) << "no live \"Pool Wall\" menu item";
  auto* options = dynamic_cast<PoolWallPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no pool wall options";
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetHelpId(), PoolWallPropDlg::kListHelpId);

  const QSize size = GetView()->ClientSize();
  ClickIn(QPoint(size.width() * 4 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickIn(QPoint(size.width() * 6 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickIn(QPoint(size.width() * 6 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<PoolWall*> walls = SceneObjectsOf<PoolWall>();
  ASSERT_EQ(walls.size(), 1u) << "the clicks made no wall";
  PoolWall* wall = walls[0];
  EXPECT_FALSE(wall->IsClosed());
  std::vector<Point3> points;
  wall->GetShape()->GetFirstCurvePoints(points);
  EXPECT_EQ(points.size(), 3u);
  EXPECT_EQ(wall->GetCopingType(), PoolWall::kCopingBullnose);
  EXPECT_TRUE(wall->GetAddTile());
  EXPECT_TRUE(wall->IsSelected());
  ASSERT_NE(wall->GetModel(), nullptr) << "the wall has no model";

  // The panel of the selected wall: a flat coping and no tile.
  auto* panel = dynamic_cast<PoolWallPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected wall shows no pool wall panel";
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), PoolWallPropDlg::kSelectionHelpId);
  ASSERT_NE(panel->FindControl(PoolWall::kPropCopingType), nullptr);
  panel->OnControl(PoolWall::kPropCopingType, QStringLiteral("1"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(wall->GetCopingType(), PoolWall::kCopingFlat);
  panel = dynamic_cast<PoolWallPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnControl(PoolWall::kPropAddTile, QStringLiteral("0"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FALSE(wall->GetAddTile());
  // The tile rows follow "Add tile".
  panel = dynamic_cast<PoolWallPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->FindControl(PoolWall::kPropTileSize), nullptr);
  EXPECT_FALSE(panel->FindControl(PoolWall::kPropTileSize)->IsEnabled());

  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_TRUE(wall->GetAddTile());
  EXPECT_EQ(wall->GetCopingType(), PoolWall::kCopingFlat);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(wall->GetCopingType(), PoolWall::kCopingBullnose);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(wall->GetCopingType(), PoolWall::kCopingFlat);
  EXPECT_FALSE(wall->GetAddTile());

  // "Edit Coping" makes the coping tool current with the wall in mode 2,
  // and a second press goes back.
  panel = dynamic_cast<PoolWallPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  Scene* scene = GetScene();
  ASSERT_NE(scene, nullptr);
  const int before = scene->Tools().GetCurrentToolClass();
  panel->OnButton(PoolWall::kPropEditCoping);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassCopingTool);
  EXPECT_EQ(wall->GetEditMode(), PoolWall::kEditCoping);
  panel = dynamic_cast<PoolWallPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnButton(PoolWall::kPropEditCoping);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(wall->GetEditMode(), PoolWall::kEditNone);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), before);

  // Saved and opened again: the same keys.
  const QStringList saved = SavedLines(*wall);
  ASSERT_TRUE(SaveAndReopen(app, path));
  walls = SceneObjectsOf<PoolWall>();
  ASSERT_EQ(walls.size(), 1u);
  EXPECT_EQ(SavedLines(*walls[0]), saved);
  EXPECT_EQ(walls[0]->GetCopingType(), PoolWall::kCopingFlat);
  done = true;
}

}  // namespace

TEST(PoolWallInTheProgram, ClickEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/poolwall.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
