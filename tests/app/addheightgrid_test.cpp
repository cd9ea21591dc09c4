// The height grid in Hortane Pro, run whole: the Terrain toolbar's "Height
// Grid" adds one with two clicks in the view; its panel sets the height of
// the grid's points and the number of points along its width, Undo and Redo
// in the Edit menu take each change back and forth while the ground follows,
// and the design saved and opened again holds the same grid. The "Height
// Map" button adds a height map the same way, which raises the ground by
// its picture and is edited, undone, saved and opened again likewise.

#include <gtest/gtest.h>

#include <QAction>
#include <QCursor>
#include <QStringList>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/programmain.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/classes.h"
#include "core/scene.h"
#include "objects/terrain/heightgridobj.h"
#include "objects/terrain/heightmap.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "ui/propdlg.h"

namespace {

constexpr int kCmdHeightGrid = 1514;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void ClickIn(const QPoint& at) {
  QWindow* window = ViewWindow();
  QCursor::setPos(window->mapToGlobal(at));
  QTest::mouseMove(window, at);
  Frames(1, 2000);
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
  Frames(1, 2000);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
  Frames(2, 4000);
}

// The ground at the grid's centre.
float GroundAtCentre(const HeightGrid& grid) {
  Terrain* terrain = FindSceneTerrain();
  return terrain ? terrain->GetInterpolatedHeight(grid.GetPos()) : -1.0f;
}

// The ground under a point of the grid.
float GroundAtPoint(const HeightGrid& grid, int index) {
  Point3 point;
  grid.GetSubObjectPosition(point, index);
  Terrain* terrain = FindSceneTerrain();
  return terrain ? terrain->GetInterpolatedHeight(point) : -1.0f;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdHeightGrid)) << "the Height Grid button is not live";
  const QAction* item = frame.FindAction(kCmdHeightGrid);
  ASSERT_NE(item, nullptr) << "no \"Height Grid\" menu item";
  EXPECT_TRUE(item->isEnabled());

  const QSize size = GetView()->ClientSize();
  frame.SendCommand(kCmdHeightGrid);
  ASSERT_TRUE(Frames(2));
  ClickIn(QPoint(size.width() * 4 / 10, size.height() * 4 / 10));
  ClickIn(QPoint(size.width() * 6 / 10, size.height() * 6 / 10));
  std::vector<HeightGrid*> grids = SceneObjectsOf<HeightGrid>();
  ASSERT_EQ(grids.size(), 1u) << "the clicks made no height grid";
  HeightGrid* grid = grids[0];
  EXPECT_TRUE(grid->IsSelected());
  EXPECT_TRUE(grid->IsFlat());
  EXPECT_NEAR(GroundAtCentre(*grid), 0.0f, 0.01f);

  // The panel raises every point as one undo step; the ground follows.
  PropDlg* panel = frame.GetPropDlg();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->GetClassId(), kClassHeightGrid);
  panel->OnControl(HeightGrid::kPropHeight, QStringLiteral("36"), true);
  ASSERT_TRUE(Frames(3));
  EXPECT_FLOAT_EQ(grid->Surface().GetCommonHeight(true), 36.0f);
  EXPECT_GT(GroundAtCentre(*grid), 12.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(3));
  EXPECT_TRUE(grid->IsFlat());
  EXPECT_NEAR(GroundAtCentre(*grid), 0.0f, 0.01f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Frames(3));
  EXPECT_FLOAT_EQ(grid->Surface().GetCommonHeight(true), 36.0f);
  EXPECT_GT(GroundAtCentre(*grid), 12.0f);

  // More points along the width, and back. The lattice spreads over the
  // same rectangle: the points keep their heights by row and column, so
  // the new columns on the +x side lie on the ground.
  panel = frame.GetPropDlg();
  ASSERT_NE(panel, nullptr);
  panel->OnControl(HeightGrid::kPropNumU, QStringLiteral("9"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(grid->Surface().NumU(), 9);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(grid->Surface().NumU(), 5);
  EXPECT_FLOAT_EQ(grid->Surface().GetCommonHeight(true), 36.0f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(grid->Surface().NumU(), 9);
  ASSERT_TRUE(Frames(3));
  // Row 2, columns 2 and 6.
  EXPECT_GT(GroundAtPoint(*grid, 2 * 9 + 2), 12.0f);
  EXPECT_LT(GroundAtPoint(*grid, 2 * 9 + 6), 6.0f);

  // "Edit Points": a click on a point's marker selects it, and "Height"
  // then moves that point alone, as one undo step.
  panel = frame.GetPropDlg();
  ASSERT_NE(panel, nullptr);
  panel->OnButton(HeightGrid::kPropEditPoints);
  ASSERT_TRUE(Frames(2));
  ASSERT_TRUE(GetScene()->IsSubObjectMode());
  const int picked = 2 * 9 + 6;
  Point3 point;
  grid->GetSubObjectPosition(point, picked);
  Point3 marker = point;
  marker.y = GroundAtPoint(*grid, picked);
  const ScreenPoint pixel = GetView()->ProjectToScreen(marker);
  ClickIn(QPoint(pixel.x, pixel.y));
  EXPECT_TRUE(grid->IsSubObjectSelected(picked)) << "the click picked no point";
  panel = frame.GetPropDlg();
  ASSERT_NE(panel, nullptr);
  panel->OnControl(HeightGrid::kPropHeight, QStringLiteral("60"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(grid->Surface().GetPointHeight(picked), 60.0f);
  EXPECT_FLOAT_EQ(grid->Surface().GetPointHeight(2 * 9 + 2), 36.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(grid->Surface().GetPointHeight(picked), 0.0f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(grid->Surface().GetPointHeight(picked), 60.0f);

  // Dragging the selected point up raises it, and Undo puts it back.
  {
    grid->GetSubObjectPosition(point, picked);
    marker = point;
    marker.y = GroundAtPoint(*grid, picked);
    const ScreenPoint at = GetView()->ProjectToScreen(marker);
    const QPoint from(at.x, at.y);
    QWindow* window = ViewWindow();
    QTest::mouseMove(window, from);
    Frames(1, 2000);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    Frames(1, 2000);
    for (int dy = 10; dy <= 60; dy += 10) {
      QTest::mouseMove(window, from - QPoint(0, dy));
      Frames(1, 2000);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from - QPoint(0, 60));
    ASSERT_TRUE(Frames(3));
  }
  EXPECT_GT(grid->Surface().GetPointHeight(picked), 60.0f) << "the drag raised nothing";
  EXPECT_FLOAT_EQ(grid->Surface().GetPointHeight(2 * 9 + 2), 36.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(grid->Surface().GetPointHeight(picked), 60.0f);

  panel = frame.GetPropDlg();
  ASSERT_NE(panel, nullptr);
  panel->OnButton(HeightGrid::kPropEditPoints);
  ASSERT_TRUE(Frames(3));
  EXPECT_FALSE(GetScene()->IsSubObjectMode());
  EXPECT_GT(GroundAtPoint(*grid, picked), 24.0f);

  // Saved and opened again: the same keys.
  const QStringList before = SavedLines(*grid);
  ASSERT_TRUE(SaveAndReopen(app, path));
  grids = SceneObjectsOf<HeightGrid>();
  ASSERT_EQ(grids.size(), 1u);
  EXPECT_EQ(SavedLines(*grids[0]), before);
  ASSERT_TRUE(Frames(3));
  EXPECT_GT(GroundAtPoint(*grids[0], 2 * 9 + 2), 12.0f);
  EXPECT_GT(GroundAtPoint(*grids[0], 2 * 9 + 6), 24.0f);
  done = true;
}

// The highest ground along the map's middle row (the sample's hills lie a
// little off its middle).
float HighestAlongMap(const HeightMap& map) {
  Terrain* terrain = FindSceneTerrain();
  if (!terrain) return -1.0f;
  float highest = 0.0f;
  for (int i = 0; i <= 20; ++i) {
    const Point3 p(map.GetPos().x - map.GetWidth() / 2 + map.GetWidth() * i / 20.0f, 0.0f,
                   map.GetPos().z);
    highest = std::max(highest, terrain->GetInterpolatedHeight(p));
  }
  return highest;
}

// A height map added with the Terrain toolbar's "Height Map" raises the
// ground by its sample picture, read through the program's texture cache;
// its panel digs it down instead, Undo raises it again, and the design
// saved and opened again holds the same map.
void DriveMap(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3));
  ASSERT_TRUE(frame.IsCommandAvailable(1515)) << "the Height Map button is not live";
  const QSize size = GetView()->ClientSize();
  frame.SendCommand(1515);
  ASSERT_TRUE(Frames(2));
  ClickIn(QPoint(size.width() * 3 / 10, size.height() * 3 / 10));
  ClickIn(QPoint(size.width() * 7 / 10, size.height() * 7 / 10));
  std::vector<HeightMap*> maps = SceneObjectsOf<HeightMap>();
  ASSERT_EQ(maps.size(), 1u) << "the clicks made no height map";
  ASSERT_TRUE(Frames(3));
  HeightMap* map = maps[0];
  const float raised = HighestAlongMap(*map);
  EXPECT_GT(raised, HeightMap::kDefaultHeight / 4);
  EXPECT_LE(raised, HeightMap::kDefaultHeight + 0.1f);

  PropDlg* panel = frame.GetPropDlg();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->GetClassId(), kClassHeightMap);
  panel->OnControl(HeightMap::kPropHeight, QStringLiteral("-30"), true);
  ASSERT_TRUE(Frames(3));
  EXPECT_FLOAT_EQ(map->GetTopologyHeight(), -30.0f);
  EXPECT_NEAR(HighestAlongMap(*map), 0.0f, 0.01f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(3));
  EXPECT_FLOAT_EQ(map->GetTopologyHeight(), HeightMap::kDefaultHeight);
  EXPECT_NEAR(HighestAlongMap(*map), raised, 0.01f);

  const QStringList before = SavedLines(*map);
  ASSERT_TRUE(SaveAndReopen(app, path));
  maps = SceneObjectsOf<HeightMap>();
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(SavedLines(*maps[0]), before);
  ASSERT_TRUE(Frames(3));
  EXPECT_NEAR(HighestAlongMap(*maps[0]), raised, 0.01f);
  done = true;
}

}  // namespace

TEST(HeightMapInTheProgram, AddEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/heightmap.hzp"), &DriveMap, done), 0);
  EXPECT_TRUE(done);
}

TEST(HeightGridInTheProgram, AddEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/heightgrid.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
