// Contour lines in Hortane Pro, run whole: the "Contour Line" command starts
// its add tool with the line's options; two clicks in the view and a right
// click draw an open line of three points; the line's panel changes its
// elevation and the ground follows through the scene's contour map; Undo
// and Redo in the Edit menu take the change back and forth, and the design
// saved and opened again holds the same line.

#include <gtest/gtest.h>

#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/terrain/contour.h"
#include "objects/terrain/contourmap.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "ui/smallpanels.h"

namespace {

constexpr int kCmdContour = 1566;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// The ground's height under the middle point of the line.
float GroundAtLine(const Contour& contour) {
  std::vector<Point3> points;
  contour.GetShape()->GetFirstCurvePoints(points);
  const Terrain* terrain = FindSceneTerrain();
  if (!terrain || points.size() < 2) return -9999.0f;
  return terrain->GetHeight(points[1]);
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdContour)) << "the Contour Line button is not live";
  ASSERT_NE(FindContourMap(), nullptr) << "the terrain made no contour map";

  // The command has a toolbar button and no menu item: it runs as the
  // button runs it.
  ASSERT_TRUE(frame.OnCommand(kCmdContour)) << "\"Contour Line\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<ContourPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no contour line options";
  EXPECT_TRUE(options->IsListForm());

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 4 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Contour*> contours = SceneObjectsOf<Contour>();
  ASSERT_EQ(contours.size(), 1u) << "the clicks made no contour line";
  Contour* contour = contours[0];
  EXPECT_FALSE(contour->IsClosed());
  std::vector<Point3> points;
  contour->GetShape()->GetFirstCurvePoints(points);
  EXPECT_EQ(points.size(), 3u);
  EXPECT_FLOAT_EQ(contour->GetElevation(), 0.0f);
  EXPECT_TRUE(contour->IsSelected());

  // The panel of the selected line takes a new elevation as one undo step,
  // and the ground rises to it.
  auto* panel = dynamic_cast<ContourPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected line shows no contour panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(Contour::kPropElevation), nullptr);
  panel->OnControl(Contour::kPropElevation, QStringLiteral("30"), true);
  ASSERT_TRUE(Frames(3));
  EXPECT_FLOAT_EQ(contour->GetElevation(), 30.0f);
  EXPECT_NEAR(GroundAtLine(*contour), 30.0f, 1.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(3));
  EXPECT_FLOAT_EQ(contour->GetElevation(), 0.0f);
  EXPECT_NEAR(GroundAtLine(*contour), 0.0f, 1.0f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Frames(3));
  EXPECT_FLOAT_EQ(contour->GetElevation(), 30.0f);

  // Saved and opened again: the same keys, and the ground built again.
  const QStringList before = SavedLines(*contour);
  ASSERT_TRUE(SaveAndReopen(app, path));
  ASSERT_TRUE(Frames(3));
  contours = SceneObjectsOf<Contour>();
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_EQ(SavedLines(*contours[0]), before);
  EXPECT_FLOAT_EQ(contours[0]->GetElevation(), 30.0f);
  EXPECT_NE(FindContourMap(), nullptr);
  EXPECT_NEAR(GroundAtLine(*contours[0]), 30.0f, 1.0f);
  done = true;
}

}  // namespace

TEST(ContourInTheProgram, DrawEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/contour.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
