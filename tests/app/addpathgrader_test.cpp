// The path grader in Hortane Pro, run whole: the menu's "Path Grader" starts
// its band tool with the grader's options; a new width in the options, two
// clicks and a right click in the view draw a path whose band has that
// width; the grader's panel raises the path, and the ground follows; Undo
// and Redo in the Edit menu take the change back and forth, and the design
// saved and opened again holds the same grader over the same ground.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/terrain/pathgrader.h"
#include "objects/terrain/terrain.h"
#include "ui/regionpanels.h"

namespace {

constexpr int kCmdPathGrader = 1521;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// The ground's height on the centre line, a quarter of the way along (the
// line is a spline through the clicks, so a point on its flattened form).
float GroundOnPath(const PathGrader& grader) {
  const std::vector<Point3>& line = grader.CentrePath().outline.points;
  if (line.empty()) return 0.0f;
  const std::vector<Terrain*> terrains = SceneObjectsOf<Terrain>();
  return terrains.empty() ? 0.0f : terrains[0]->GetInterpolatedHeight(line[line.size() / 4]);
}

// The ground's height under every point of the flattened centre line;
// empty unless the design holds one terrain.
std::vector<float> GroundAlongPath(const PathGrader& grader) {
  std::vector<float> heights;
  const std::vector<Terrain*> terrains = SceneObjectsOf<Terrain>();
  if (terrains.size() != 1) return heights;
  for (const Point3& p : grader.CentrePath().outline.points)
    heights.push_back(terrains[0]->GetInterpolatedHeight(p));
  return heights;
}

// The points where two readings of the ground differ by more than one
// height step (1/16 inch), as "index: first -> second".
QString GroundDifferences(const std::vector<float>& first, const std::vector<float>& second) {
  if (first.size() != second.size()) {
    return QStringLiteral("%1 points against %2").arg(first.size()).arg(second.size());
  }
  QStringList out;
  for (size_t i = 0; i < first.size(); ++i) {
    if (std::fabs(first[i] - second[i]) > 1.0f / 16.0f)
      out << QStringLiteral("%1: %2 -> %3").arg(i).arg(first[i]).arg(second[i]);
  }
  return out.join(QStringLiteral(", "));
}

float CentreHeight(const PathGrader& grader, size_t index) {
  return grader.CentrePath().curves[0]->points[index].params[0];
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdPathGrader)) << "the Path Grader button is not live";

  ASSERT_TRUE(Trigger(frame, kCmdPathGrader)) << "no live \"Path Grader\" menu item";
  auto* options = dynamic_cast<PathGraderPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no path grader options";
  EXPECT_TRUE(options->IsListForm());
  options->OnControl(PathGrader::kPropWidth, QStringLiteral("60"), true);
  EXPECT_FLOAT_EQ(PathGrader::ClassPropList().GetFloat(PathGrader::kPropWidth, 0.0f), 60.0f);
  const float drawnHeight = PathGrader::ClassPropList().GetFloat(PathGrader::kPropHeight, 0.0f);

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 3 / 10, size.height() / 2), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() / 2), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() * 7 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(3));
  std::vector<PathGrader*> graders = SceneObjectsOf<PathGrader>();
  ASSERT_EQ(graders.size(), 1u) << "the clicks made no path grader";
  PathGrader* grader = graders[0];
  ASSERT_EQ(grader->CentrePath().CountPoints(), 3);
  ASSERT_FALSE(grader->Outline().curves.empty());
  EXPECT_TRUE(grader->Outline().curves[0]->closed);
  EXPECT_FLOAT_EQ(CentreHeight(*grader, 0), drawnHeight);
  // The band's start lies half the width to either side of the first point.
  const Point3 first = grader->CentrePath().curves[0]->points[0].position;
  int sides = 0;
  for (const CurvePoint& p : grader->Outline().curves[0]->points) {
    const float d = std::hypot(p.position.x - first.x, p.position.z - first.z);
    if (std::fabs(d - 30.0f) < 0.05f) ++sides;
  }
  EXPECT_EQ(sides, 2) << "the band does not have the width of the options";
  EXPECT_TRUE(grader->IsSelected());

  // The panel of the selected grader raises the whole centre line as one
  // undo step, and the ground follows.
  auto* panel = dynamic_cast<PathGraderPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected grader shows no path grader panel";
  EXPECT_FALSE(panel->IsListForm());
  panel->OnControl(PathGrader::kPropHeight, QStringLiteral("30"), true);
  ASSERT_TRUE(Frames(3));
  EXPECT_FLOAT_EQ(CentreHeight(*grader, 0), 30.0f);
  EXPECT_FLOAT_EQ(CentreHeight(*grader, 2), 30.0f);
  EXPECT_NEAR(GroundOnPath(*grader), 30.0f, 1.0f) << "the ground did not follow the path";
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(CentreHeight(*grader, 0), drawnHeight);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(CentreHeight(*grader, 0), 30.0f);
  ASSERT_TRUE(Frames(3));

  // Saved and opened again: the same keys, and the ground graded the same
  // all along the path.
  const QStringList before = SavedLines(*grader);
  const std::vector<float> groundBefore = GroundAlongPath(*grader);
  ASSERT_FALSE(groundBefore.empty()) << "the design holds no single terrain";
  ASSERT_TRUE(SaveAndReopen(app, path));
  ASSERT_TRUE(Frames(3));
  graders = SceneObjectsOf<PathGrader>();
  ASSERT_EQ(graders.size(), 1u);
  EXPECT_EQ(SavedLines(*graders[0]), before);
  EXPECT_EQ(SceneObjectsOf<Terrain>().size(), 1u) << "the design opened again holds more terrains";
  EXPECT_EQ(GroundDifferences(groundBefore, GroundAlongPath(*graders[0])), QString())
      << "the ground under the path differs after opening the design again";
  EXPECT_NEAR(GroundOnPath(*graders[0]), 30.0f, 1.0f);
  done = true;
}

}  // namespace

TEST(PathGraderInTheProgram, DrawEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/pathgrader.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
