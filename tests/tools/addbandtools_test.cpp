// The band add tools: the band outline built around a centre line, and the
// path grader and the garden path drawn with synthetic clicks (their width,
// curve type and height options, open and closed centre lines, the undo
// step; the path keeps the line as its material direction and borders its
// long sides only).

#include <gtest/gtest.h>

#include <QPoint>
#include <cmath>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/paving/gardenpath.h"
#include "objects/terrain/pathgrader.h"
#include "tools/addbandtools.h"
#include "tools/addshapetools.h"
#include "tools/toolhooks.h"
#include "support/scopedoption.h"
#include "transformtest.h"

namespace {

// ---- The band outline.

TEST(BandOutlineTest, SidesEndsAndCorners) {
  struct Case {
    const char* what;
    std::vector<Point3> centre;
    float width;
    // Expected outline points (left side forward, right side back).
    std::vector<Point3> outline;
  } const cases[] = {
      {"straight", {Point3(0, 0, 0), Point3(100, 0, 0)}, 20.0f,
       {Point3(0, 0, 10), Point3(100, 0, 10), Point3(100, 0, -10), Point3(0, 0, -10)}},
      {"no width: both sides on the centre line", {Point3(0, 0, 0), Point3(100, 0, 0)}, 0.0f,
       {Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 0, 0), Point3(0, 0, 0)}},
      // A right-angle turn: the corner is mitred, sqrt(2) half widths out.
      {"right angle", {Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 0, 100)}, 20.0f,
       {Point3(0, 0, 10), Point3(90, 0, 10), Point3(90, 0, 100), Point3(110, 0, 100),
        Point3(110, 0, -10), Point3(0, 0, -10)}},
  };
  for (const Case& c : cases) {
    std::vector<Point3> outline;
    std::vector<int> types;
    BuildBandOutline(c.centre, std::vector<int>(c.centre.size(), kPointSpline), c.width, outline,
                     types);
    ASSERT_EQ(outline.size(), c.outline.size()) << c.what;
    for (size_t i = 0; i < outline.size(); ++i) {
      EXPECT_NEAR(std::fabs(outline[i].x - c.outline[i].x) + std::fabs(outline[i].z - c.outline[i].z),
                  0.0f, 1e-3f)
          << c.what << " point " << i;
    }
    // Sharp ends whatever the centre line's types; the middle keeps them.
    ASSERT_EQ(types.size(), outline.size()) << c.what;
    const size_t n = outline.size() / 2;
    EXPECT_EQ(types.front(), kPointLine) << c.what;
    EXPECT_EQ(types[n - 1], kPointLine) << c.what;
    EXPECT_EQ(types[n], kPointLine) << c.what;
    EXPECT_EQ(types.back(), kPointLine) << c.what;
    for (size_t i = 1; i + 1 < n; ++i) EXPECT_EQ(types[i], kPointSpline) << c.what;
  }
}

TEST(BandOutlineTest, ADoubledBackLineStaysNearItsCentre) {
  std::vector<Point3> outline;
  std::vector<int> types;
  BuildBandOutline({Point3(0, 0, 0), Point3(100, 0, 0), Point3(0, 0, 0.5f)}, {0, 0, 0}, 20.0f,
                   outline, types);
  ASSERT_FALSE(outline.empty());
  // The corner offset is capped at 32 half widths.
  for (const Point3& p : outline) {
    EXPECT_LE(std::hypot(p.x - 100.0f, p.z), 100.0f + 32.0f * 10.0f + 1.0f);
  }
}

// ---- The path grader and path tools.

class BandToolsTest : public transformtest::TransformToolTest {
 public:
  BandToolsTest()
      : TransformToolTest(std::vector<ControlCreator*>{GetCreatorPathGrader(), GetCreatorPath()}) {
    std::vector<ControlCreator*> creators;
    AppendAddShapeToolCreators(creators);
    AppendBandToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
  }
  ~BandToolsTest() override {
    scene->Tools().DestroyTool();
    UninstallToolHooks();
  }

  AddPathGraderTool* Start() {
    scene->SetTool(kClassAddPathGraderTool);
    return dynamic_cast<AddPathGraderTool*>(scene->Tools().GetTool());
  }
  AddPathTool* StartPath() {
    scene->SetTool(kClassAddPathTool);
    return dynamic_cast<AddPathTool*>(scene->Tools().GetTool());
  }
  void LeftClick(const QPoint& p) {
    scene->OnMouseMove(p);
    scene->OnLButtonDown(p);
    scene->OnLButtonUp(p);
  }
  void RightClick(const QPoint& p) {
    scene->OnMouseMove(p);
    scene->OnRButtonDown(p);
    scene->OnRButtonUp(p);
  }
  template <class T>
  std::vector<T*> Made() {
    scene->FlushPendingObjects();
    std::vector<T*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      if (auto* made = dynamic_cast<T*>(object)) out.push_back(made);
    }
    return out;
  }
  std::vector<PathGrader*> Graders() { return Made<PathGrader>(); }
  std::vector<Path*> Paths() { return Made<Path>(); }

  const QPoint a{200, 150};
  const QPoint b{400, 150};
  const QPoint c{400, 350};
};

TEST_F(BandToolsTest, AnOpenLineMakesAGraderWithTheOptions) {
  PropRecordList& options = PathGrader::ClassPropList();
  ScopedOption width(options, PathGrader::kPropWidth, QStringLiteral("48"));
  ScopedOption height(options, PathGrader::kPropHeight, QStringLiteral("24"));
  ScopedOption kind(options, PathGrader::kPropCurveType, QString::number(kPointLine));
  AddPathGraderTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetCommandId(), 1521);
  EXPECT_FLOAT_EQ(tool->GetBandWidth(), 48.0f);
  // One point makes no path.
  RightClick(a);
  EXPECT_TRUE(Graders().empty());
  LeftClick(b);
  RightClick(c);
  const std::vector<PathGrader*> made = Graders();
  ASSERT_EQ(made.size(), 1u);
  PathGrader& grader = *made[0];

  // The centre line as drawn, every point at the option's height.
  const Curve& centre = *grader.CentrePath().curves[0];
  ASSERT_EQ(centre.points.size(), 3u);
  EXPECT_FALSE(centre.closed);
  const QPoint drawn[] = {a, b, c};
  for (size_t i = 0; i < 3; ++i) {
    const Point3 ground = Ground(drawn[i]);
    EXPECT_NEAR(centre.points[i].position.x, ground.x, 1e-2f) << i;
    EXPECT_NEAR(centre.points[i].position.z, ground.z, 1e-2f) << i;
    EXPECT_FLOAT_EQ(centre.points[i].params[0], 24.0f) << i;
  }
  // The band: closed, both sides 24 from the first centre segment.
  const Curve& outline = *grader.Outline().curves[0];
  EXPECT_TRUE(outline.closed);
  ASSERT_EQ(outline.points.size(), 6u);
  const Point3 start = Ground(a);
  std::vector<float> offsets;
  for (const CurvePoint& p : outline.points) {
    if (std::fabs(p.position.x - start.x) < 1e-2f) offsets.push_back(std::fabs(p.position.z - start.z));
  }
  ASSERT_EQ(offsets.size(), 2u);
  for (const float offset : offsets) EXPECT_NEAR(offset, 24.0f, 1e-2f);
  EXPECT_TRUE(tool->GetPoints().empty());

  // One undo step.
  EXPECT_EQ(history.Count(), 1);
  table.DeliverPostedEvents();
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(Graders().empty());
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(Graders().size(), 1u);
}

TEST_F(BandToolsTest, ClosingOnTheFirstPointMakesARing) {
  ScopedOption width(PathGrader::ClassPropList(), PathGrader::kPropWidth, QStringLiteral("48"));
  ASSERT_NE(Start(), nullptr);
  LeftClick(a);
  LeftClick(b);
  LeftClick(c);
  LeftClick(a + QPoint(3, 3));
  const std::vector<PathGrader*> made = Graders();
  ASSERT_EQ(made.size(), 1u);
  // The centre line ends where it started.
  const Curve& centre = *made[0]->CentrePath().curves[0];
  ASSERT_EQ(centre.points.size(), 4u);
  EXPECT_NEAR(centre.points.back().position.x, centre.points.front().position.x, 1e-3f);
  EXPECT_NEAR(centre.points.back().position.z, centre.points.front().position.z, 1e-3f);
  // The band goes all the way round: both sides come back to the start.
  EXPECT_EQ(made[0]->Outline().curves[0]->points.size(), 8u);
}

TEST_F(BandToolsTest, AnOpenLineMakesAPathAlongIt) {
  PropRecordList& options = Path::ClassPropList();
  ScopedOption width(options, Path::kPropWidth, QStringLiteral("60"));
  ScopedOption kind(options, Region::kPropCurveType, QString::number(kPointLine));
  AddPathTool* tool = StartPath();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetCommandId(), 1520);
  EXPECT_FLOAT_EQ(tool->GetBandWidth(), 60.0f);
  LeftClick(a);
  LeftClick(b);
  RightClick(c);
  const std::vector<Path*> made = Paths();
  ASSERT_EQ(made.size(), 1u);
  Path& path = *made[0];

  // The centre line as drawn is the material direction.
  const Curve& direction = *path.GetDirection().curves[0];
  ASSERT_EQ(direction.points.size(), 3u);
  EXPECT_FALSE(direction.closed);
  const QPoint drawn[] = {a, b, c};
  for (size_t i = 0; i < 3; ++i) {
    const Point3 ground = Ground(drawn[i]);
    EXPECT_NEAR(direction.points[i].position.x, ground.x, 1e-2f) << i;
    EXPECT_NEAR(direction.points[i].position.z, ground.z, 1e-2f) << i;
    EXPECT_EQ(direction.points[i].kind, kPointLine) << i;
  }
  EXPECT_FLOAT_EQ(path.GetDirectionWidth(), 60.0f);
  // The band: six points 30 to either side of the line, the border on the
  // long sides only.
  const Curve& outline = *path.GetShape()->curves[0];
  EXPECT_TRUE(outline.closed);
  ASSERT_EQ(outline.points.size(), 6u);
  int borderOff = 0;
  for (const CurvePoint& p : outline.points) {
    if (p.params[Region::kParamBorderOn] == 0.0f) ++borderOff;
  }
  EXPECT_EQ(borderOff, 2);
  const Point3 start = Ground(a);
  for (const CurvePoint& p : outline.points) {
    if (std::fabs(p.position.x - start.x) < 1e-2f) {
      EXPECT_NEAR(std::fabs(p.position.z - start.z), 30.0f, 1e-2f);
    }
  }
  EXPECT_TRUE(tool->GetPoints().empty());

  EXPECT_EQ(history.Count(), 1);
  table.DeliverPostedEvents();
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(Paths().empty());
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(Paths().size(), 1u);
}

TEST_F(BandToolsTest, ClosingAPathOnTheFirstPointMakesARing) {
  ASSERT_NE(StartPath(), nullptr);
  LeftClick(a);
  LeftClick(b);
  LeftClick(c);
  LeftClick(a + QPoint(3, 3));
  const std::vector<Path*> made = Paths();
  ASSERT_EQ(made.size(), 1u);
  // The direction ends where it started and the band goes all the way
  // round.
  const Curve& direction = *made[0]->GetDirection().curves[0];
  ASSERT_EQ(direction.points.size(), 4u);
  EXPECT_NEAR(direction.points.back().position.x, direction.points.front().position.x, 1e-3f);
  EXPECT_NEAR(direction.points.back().position.z, direction.points.front().position.z, 1e-3f);
  EXPECT_EQ(made[0]->GetShape()->curves[0]->points.size(), 8u);
}

}  // namespace
