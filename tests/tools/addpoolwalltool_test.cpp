// The pool wall add tool drawn with synthetic clicks: an open path ends
// with a right click, clicking the first point again closes it, the new
// wall takes the wall's options and is one undo step; one point makes no
// wall. Also: the road's class id is one value for the road, its creator
// and its add tool.

#include <gtest/gtest.h>

#include <QPoint>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/paving/road.h"
#include "objects/water/poolwall.h"
#include "tools/addpoolwalltool.h"
#include "tools/addroadtool.h"
#include "tools/addshapetools.h"
#include "tools/toolhooks.h"
#include "support/scopedoption.h"
#include "transformtest.h"

namespace {

// Drives the pool wall tool with mouse events sent to the scene, then reads the outcome from the
// scene's objects, the undo history and the tool's own list of points. The fixture registers the
// creators and installs the hooks before a test picks a tool, and destroys the tool before the
// hooks are removed. The last test draws nothing and only compares class ids.
class AddPoolWallToolTest : public transformtest::TransformToolTest {
 public:
  AddPoolWallToolTest()
      : TransformToolTest(std::vector<ControlCreator*>{GetCreatorPoolWall(), GetCreatorRoad()}) {
    std::vector<ControlCreator*> creators;
    AppendAddShapeToolCreators(creators);
    AppendAddPoolWallToolCreators(creators);
    AppendAddRoadToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
  }
  ~AddPoolWallToolTest() override {
    scene->Tools().DestroyTool();
    UninstallToolHooks();
  }

  AddPoolWallTool* Start() {
    scene->SetTool(kClassAddPoolWallTool);
    // Gives null when the scene's current tool is of another type, so the tests check the result
    // before going on.
    return dynamic_cast<AddPoolWallTool*>(scene->Tools().GetTool());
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
  std::vector<PoolWall*> Walls() {
    // Flushing first brings in objects still waiting to be added, which the walk below could
    // otherwise miss.
    scene->FlushPendingObjects();
    std::vector<PoolWall*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder())
      if (auto* wall = dynamic_cast<PoolWall*>(object)) out.push_back(wall);
    return out;
  }

  const QPoint a{200, 150};
  const QPoint b{400, 150};
  const QPoint c{400, 350};
};

TEST_F(AddPoolWallToolTest, AnOpenPathMakesAWallWithTheOptions) {
  ScopedOption width(PoolWall::ClassPropList(), PoolWall::kPropWidth, QStringLiteral("12"));
  ScopedOption height(PoolWall::ClassPropList(), PoolWall::kPropHeight, QStringLiteral("30"));
  ScopedOption kind(PoolWall::ClassPropList(), PoolWall::kPropCurveType,
                    QString::number(kPointLine));
  AddPoolWallTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetCommandId(), 1544);
  EXPECT_EQ(tool->GetObjectClassId(), kClassPoolWall);
  // One point makes no wall.
  LeftClick(a);
  // One pixel from a counts as the same point, so the path still has a single point. Nothing of it
  // is left over either: the next three clicks give a path of exactly three points.
  RightClick(a + QPoint(1, 0));
  EXPECT_TRUE(Walls().empty());

  LeftClick(a);
  LeftClick(b);
  // The right click adds c as well as ending the path, so two left clicks and this one make three
  // points.
  RightClick(c);
  const std::vector<PoolWall*> made = Walls();
  ASSERT_EQ(made.size(), 1u);
  PoolWall& wall = *made[0];
  const Curve& path = *wall.GetShape()->curves[0];
  EXPECT_FALSE(path.closed);
  ASSERT_EQ(path.points.size(), 3u);
  for (const CurvePoint& p : path.points) {
    EXPECT_EQ(p.kind, kPointLine);
    EXPECT_EQ(p.params[PoolWall::kParamHeight], 30.0f);
    // Coping and corner are not among the options set above; the new wall has both at 1 on each
    // point.
    EXPECT_EQ(p.params[PoolWall::kParamCoping], 1.0f);
    EXPECT_EQ(p.params[PoolWall::kParamCorner], 1.0f);
  }
  EXPECT_EQ(wall.GetWidth(), 12.0f);
  EXPECT_TRUE(tool->GetPoints().empty());

  // One undo step.
  EXPECT_EQ(history.Count(), 1);
  table.DeliverPostedEvents();
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(Walls().empty());
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(Walls().size(), 1u);
}

TEST_F(AddPoolWallToolTest, ClickingTheFirstPointAgainClosesThePath) {
  ASSERT_NE(Start(), nullptr);
  LeftClick(a);
  LeftClick(b);
  LeftClick(c);
  // This lands at (202, 152), near enough to a to close the path, and it adds no fourth point.
  LeftClick(a + QPoint(2, 2));
  const std::vector<PoolWall*> made = Walls();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(made[0]->IsClosed());
  EXPECT_EQ(made[0]->GetShape()->curves[0]->points.size(), 3u);
}

TEST_F(AddPoolWallToolTest, TheRoadsClassIdIsOneValueForRoadCreatorAndTool) {
  scene->SetTool(kClassAddRoadTool);
  auto* tool = dynamic_cast<AddRoadTool*>(scene->Tools().GetTool());
  ASSERT_NE(tool, nullptr);
  Road road(900, 1);
  EXPECT_EQ(road.GetClassId(), GetCreatorRoad()->GetClassId());
  EXPECT_EQ(tool->GetObjectClassId(), road.GetClassId());
  // IsKindOf has to accept the class's own id too, not just those of its bases.
  EXPECT_TRUE(road.IsKindOf(tool->GetObjectClassId()));
}

}  // namespace
