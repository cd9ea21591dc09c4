// The road add tool drawn with synthetic clicks: the road's width option
// makes the band around the clicked centre line, the road's ends carry no
// sidewalk while both sides do, closing the line on its first point makes
// a ring, and the new road is one undo step.

#include <gtest/gtest.h>

#include <QPoint>
#include <cmath>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/paving/road.h"
#include "objects/paving/sidewalk.h"
#include "tools/addroadtool.h"
#include "tools/addshapetools.h"
#include "tools/toolhooks.h"
#include "support/scopedoption.h"
#include "transformtest.h"

namespace {

class AddRoadToolTest : public transformtest::TransformToolTest {
 public:
  AddRoadToolTest()
      : TransformToolTest(std::vector<ControlCreator*>{GetCreatorRoad(), GetCreatorSidewalk()}) {
    std::vector<ControlCreator*> creators;
    AppendAddShapeToolCreators(creators);
    AppendAddRoadToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
  }
  ~AddRoadToolTest() override {
    scene->Tools().DestroyTool();
    UninstallToolHooks();
  }

  AddRoadTool* Start() {
    scene->SetTool(kClassAddRoadTool);
    return dynamic_cast<AddRoadTool*>(scene->Tools().GetTool());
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
  std::vector<Road*> Roads() {
    scene->FlushPendingObjects();
    std::vector<Road*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      if (auto* road = dynamic_cast<Road*>(object)) out.push_back(road);
    }
    return out;
  }

  const QPoint a{200, 150};
  const QPoint b{400, 150};
  const QPoint c{400, 350};
};

TEST_F(AddRoadToolTest, AnOpenLineMakesARoadWithSidewalksAlongItsSides) {
  ScopedOption width(Road::ClassPropList(), Road::kPropRoadWidth, QStringLiteral("240"));
  ScopedOption kind(Road::ClassPropList(), Region::kPropCurveType, QString::number(kPointLine));
  AddRoadTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetCommandId(), 1569);
  EXPECT_FLOAT_EQ(tool->GetBandWidth(), 240.0f);
  // The road tool shares the band tools' drawing but is no path tool.
  EXPECT_FALSE(tool->IsKindOf(kClassAddPathTool));
  EXPECT_TRUE(tool->IsKindOf(kClassAddShapeTool));
  // One point makes no road.
  RightClick(a);
  EXPECT_TRUE(Roads().empty());
  LeftClick(b);
  RightClick(c);
  const std::vector<Road*> made = Roads();
  ASSERT_EQ(made.size(), 1u);
  Road& road = *made[0];

  // The band: closed, six points, both sides 120 from the first centre
  // point.
  const Curve& outline = *road.GetShape()->curves[0];
  EXPECT_TRUE(outline.closed);
  ASSERT_EQ(outline.points.size(), 6u);
  const Point3 start = Ground(a);
  std::vector<float> offsets;
  for (const CurvePoint& p : outline.points) {
    if (std::fabs(p.position.x - start.x) < 1e-2f)
      offsets.push_back(std::fabs(p.position.z - start.z));
  }
  ASSERT_EQ(offsets.size(), 2u);
  for (const float offset : offsets) EXPECT_NEAR(offset, 120.0f, 1e-2f);
  // The two ends carry no sidewalk, both sides do.
  int off = 0;
  for (const CurvePoint& p : outline.points) off += p.params[Road::kParamSidewalkOn] == 0.0f;
  EXPECT_EQ(off, 2);
  EXPECT_EQ(road.GetSidewalks().size(), 2u);
  EXPECT_TRUE(tool->GetPoints().empty());

  // One undo step.
  EXPECT_EQ(history.Count(), 1);
  table.DeliverPostedEvents();
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(Roads().empty());
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(Roads().size(), 1u);
}

TEST_F(AddRoadToolTest, ClosingOnTheFirstPointMakesARing) {
  ScopedOption width(Road::ClassPropList(), Road::kPropRoadWidth, QStringLiteral("48"));
  ASSERT_NE(Start(), nullptr);
  LeftClick(a);
  LeftClick(b);
  LeftClick(c);
  LeftClick(a + QPoint(3, 3));
  const std::vector<Road*> made = Roads();
  ASSERT_EQ(made.size(), 1u);
  // The band goes all the way round: both sides come back to the start.
  EXPECT_EQ(made[0]->GetShape()->curves[0]->points.size(), 8u);
  EXPECT_EQ(made[0]->GetSidewalks().size(), 2u);
}

}  // namespace
