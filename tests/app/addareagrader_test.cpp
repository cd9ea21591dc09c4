// The area grader in Hortane Pro, run whole: the menu's "Area Grader"
// starts its add tool with the grader's options; three clicks in the view
// and a right click draw a closed outline, and the ground inside rises
// toward the grader's height; the grader's panel changes its height, Undo
// and Redo in the Edit menu take the change back and forth, and the design
// saved and opened again holds the same grader.

#include <gtest/gtest.h>

#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/terrain/areagrader.h"
#include "objects/terrain/terrain.h"
#include "ui/smallpanels.h"

namespace {

constexpr int kCmdAreaGrader = 1501;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// The ground's height at the middle of the grader's outline.
float GroundInside(const AreaGrader& grader) {
  std::vector<Point3> points;
  grader.GetShape()->GetFirstCurvePoints(points);
  Point3 centre;
  for (const Point3& p : points) centre = centre + p;
  centre = centre * (1.0f / static_cast<float>(points.size()));
  const std::vector<Terrain*> terrains = SceneObjectsOf<Terrain>();
  return terrains.empty() ? 0.0f : terrains[0]->GetInterpolatedHeight(centre);
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdAreaGrader)) << "the Area Grader button is not live";

  ASSERT_TRUE(Trigger(frame, kCmdAreaGrader)) << "no live \"Area Grader\" menu item";
  auto* options = dynamic_cast<AreaGraderPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no area grader options";
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetHelpId(), AreaGraderPropDlg::kListHelpId);
  const float drawnHeight = AreaGrader::ClassPropList().GetFloat(AreaGrader::kPropHeight, 0.0f);

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 4 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() * 6 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 4 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(3));
  std::vector<AreaGrader*> graders = SceneObjectsOf<AreaGrader>();
  ASSERT_EQ(graders.size(), 1u) << "the clicks made no grader";
  AreaGrader* grader = graders[0];
  std::vector<Point3> points;
  grader->GetShape()->GetFirstCurvePoints(points);
  EXPECT_GE(points.size(), 3u);
  ASSERT_FALSE(grader->GetShape()->curves.empty());
  EXPECT_TRUE(grader->GetShape()->curves[0]->closed);
  EXPECT_FLOAT_EQ(grader->GetHeight(), drawnHeight);
  EXPECT_TRUE(grader->IsLevel());
  EXPECT_TRUE(grader->IsSelected());
  EXPECT_GT(GroundInside(*grader), 0.0f) << "the ground under the grader did not rise";

  // The panel of the selected grader takes a new height as one undo step.
  auto* panel = dynamic_cast<AreaGraderPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected grader shows no area grader panel";
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), AreaGraderPropDlg::kSelectionHelpId);
  ASSERT_NE(panel->FindControl(AreaGrader::kPropHeight), nullptr);
  panel->OnControl(AreaGrader::kPropHeight, QStringLiteral("-30"), true);
  ASSERT_TRUE(Frames(3));
  EXPECT_FLOAT_EQ(grader->GetHeight(), -30.0f);
  EXPECT_LT(GroundInside(*grader), 0.0f) << "the ground did not follow the new height";
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(grader->GetHeight(), drawnHeight);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(grader->GetHeight(), -30.0f);
  ASSERT_TRUE(Frames(3));

  // Saved and opened again: the same keys.
  const QStringList before = SavedLines(*grader);
  ASSERT_TRUE(SaveAndReopen(app, path));
  ASSERT_TRUE(Frames(3));
  graders = SceneObjectsOf<AreaGrader>();
  ASSERT_EQ(graders.size(), 1u);
  EXPECT_EQ(SavedLines(*graders[0]), before);
  EXPECT_FLOAT_EQ(graders[0]->GetHeight(), -30.0f);
  done = true;
}

}  // namespace

TEST(AreaGraderInTheProgram, DrawEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/areagrader.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
