// The rock border add tool drawn with synthetic clicks: an open line ends
// with a right click and a closed one by clicking the first point again;
// the new border takes the options (rock size, smoother rocks, curve type)
// and is one undo step; one point makes no border.

#include <gtest/gtest.h>

#include <QPoint>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/water/rockborder.h"
#include "tools/addrockbordertool.h"
#include "tools/addshapetools.h"
#include "tools/toolhooks.h"
#include "support/scopedoption.h"
#include "transformtest.h"

namespace {

// Draws rock borders by sending mouse events at fixed pixels and compares the resulting objects
// with the clicks and the options. The tests share three points that form a right angle, a to b to
// c, used once as an open line and once as a closed triangle. Setup goes from creators to hooks to
// tool, and teardown takes the tool away first.
class AddRockBorderToolTest : public transformtest::TransformToolTest {
 public:
  AddRockBorderToolTest()
      : TransformToolTest(std::vector<ControlCreator*>{GetCreatorRockBorder()}) {
    std::vector<ControlCreator*> creators;
    AppendAddShapeToolCreators(creators);
    AppendAddRockBorderToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
  }
  ~AddRockBorderToolTest() override {
    scene->Tools().DestroyTool();
    UninstallToolHooks();
  }

  AddRockBorderTool* Start() {
    scene->SetTool(kClassAddRockBorderTool);
    return dynamic_cast<AddRockBorderTool*>(scene->Tools().GetTool());
  }
  void LeftClick(const QPoint& p) {
    // A click is a move, a press and a release at one pixel, so nothing is dragged between press
    // and release.
    scene->OnMouseMove(p);
    scene->OnLButtonDown(p);
    scene->OnLButtonUp(p);
  }
  void RightClick(const QPoint& p) {
    scene->OnMouseMove(p);
    scene->OnRButtonDown(p);
    scene->OnRButtonUp(p);
  }
  std::vector<RockBorder*> Borders() {
    // New objects may still be pending after a click; without the flush the list could lack the
    // border just made.
    scene->FlushPendingObjects();
    std::vector<RockBorder*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder())
      if (auto* border = dynamic_cast<RockBorder*>(object)) out.push_back(border);
    return out;
  }

  const QPoint a{200, 150};
  const QPoint b{400, 150};
  const QPoint c{400, 350};
};

TEST_F(AddRockBorderToolTest, AnOpenLineMakesABorderWithTheOptions) {
  ScopedOption size(RockBorder::ClassPropList(), RockBorder::kPropSize, QStringLiteral("30"));
  // The text "0" turns smoothing off, which GetSmooth reports as false further down.
  ScopedOption smooth(RockBorder::ClassPropList(), RockBorder::kPropSmooth, QStringLiteral("0"));
  ScopedOption kind(RockBorder::ClassPropList(), RockBorder::kPropCurveType,
                    QString::number(kPointLine));
  AddRockBorderTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetCommandId(), 1531);
  EXPECT_EQ(tool->GetObjectClassId(), kClassRockBorder);
  // One point makes no border.
  LeftClick(a);
  // Being one pixel away from a, this click does not give the line a second point.
  RightClick(a + QPoint(1, 0));
  EXPECT_TRUE(Borders().empty());

  LeftClick(a);
  LeftClick(b);
  RightClick(c);
  const std::vector<RockBorder*> made = Borders();
  ASSERT_EQ(made.size(), 1u);
  RockBorder& border = *made[0];
  const Curve& path = *border.GetShape()->curves[0];
  EXPECT_FALSE(path.closed);
  ASSERT_EQ(path.points.size(), 3u);
  for (const CurvePoint& p : path.points) EXPECT_EQ(p.kind, kPointLine);
  EXPECT_FLOAT_EQ(border.GetSize(), 30.0f);
  EXPECT_FALSE(border.GetSmooth());
  EXPECT_TRUE(tool->GetPoints().empty());

  // One undo step.
  EXPECT_EQ(history.Count(), 1);
  // Posted events are delivered first, so undo does not run with work from the click still
  // waiting.
  table.DeliverPostedEvents();
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(Borders().empty());
  // The borders are looked up afresh after undo and redo; made is not used again, as undo takes
  // its object out of the scene.
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(Borders().size(), 1u);
}

TEST_F(AddRockBorderToolTest, ClickingTheFirstPointAgainClosesTheBorder) {
  ASSERT_NE(Start(), nullptr);
  LeftClick(a);
  LeftClick(b);
  LeftClick(c);
  LeftClick(a + QPoint(2, 2));
  const std::vector<RockBorder*> made = Borders();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(made[0]->IsClosed());
  EXPECT_EQ(made[0]->GetShape()->curves[0]->points.size(), 3u);
  // The rocks are laid back to the first point.
  const std::vector<Point3>& laid = made[0]->GetLaidPath();
  // The laid path repeats its start at the end, so three clicked points need at least four laid
  // ones.
  ASSERT_GT(laid.size(), 3u);
  EXPECT_EQ(laid.back(), laid.front());
}

}  // namespace
