// The add-panel-fence tool with synthetic clicks: a right click ends an
// open line, a click on the first point closes it by repeating that point,
// every point is straight, the new fence takes the options' elevation and
// is one undo step; one point is not yet a fence.

#include <gtest/gtest.h>

#include <QPoint>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/buildings/panelfence.h"
#include "tools/addpanelfencetool.h"
#include "support/scopedoption.h"
#include "outlinetooltest.h"

namespace {

class AddPanelFenceToolTest : public outlinetooltest::OutlineToolTest {
 public:
  AddPanelFenceToolTest() : OutlineToolTest({GetCreatorPanelFence()}, ToolCreators()) {}

 private:
  static std::vector<ControlCreator*> ToolCreators() {
    std::vector<ControlCreator*> creators;
    AppendAddPanelFenceToolCreators(creators);
    return creators;
  }
};

TEST_F(AddPanelFenceToolTest, TheLineIsDrawnOpenOrLoopedWithTheOptions) {
  ScopedOption elevation(PanelFence::ClassPropList(), PanelFence::kPropElevation,
                         QStringLiteral("12"));
  struct Case {
    const char* name;
    std::vector<QPoint> clicks;  // left clicks
    QPoint end;                  // the finishing click
    bool rightClick;             // else a left click near the first point
    std::vector<QPoint> expected;
  };
  const std::vector<Case> cases = {
      {"right click", {a, b}, c, true, {a, b, c}},
      {"closing click repeats the first point", {a, b, c}, a + QPoint(5, 5), false, {a, b, c, a}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto* tool = Start<AddPanelFenceTool>(kClassAddPanelFenceTool);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetCommandId(), 1598);
    for (const QPoint& p : k.clicks) LeftClick(p);
    if (k.rightClick) {
      RightClick(k.end);
    } else {
      LeftClick(k.end);
    }
    const std::vector<PanelFence*> made = Objects<PanelFence>();
    ASSERT_EQ(made.size(), 1u);
    PanelFence* fence = made[0];
    EXPECT_FALSE(IsClosed(fence));
    const std::vector<Point3> points = PointsOf(fence);
    ASSERT_EQ(points.size(), k.expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
      const Point3 ground = Ground(k.expected[i]);
      EXPECT_NEAR(points[i].x, ground.x, 1e-2f);
      EXPECT_NEAR(points[i].z, ground.z, 1e-2f);
    }
    EXPECT_EQ(KindsOf(fence), std::vector<int>(points.size(), kPointLine));
    EXPECT_FLOAT_EQ(fence->GetElevation(), 12.0f);
    EXPECT_EQ(fence->GetModelPath(), QString::fromLatin1(PanelFence::kDefaultModel));
    EXPECT_TRUE(tool->GetPoints().empty());

    EXPECT_EQ(history.Count(), 1);
    NextFrame();
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(Objects<PanelFence>().empty());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Objects<PanelFence>().size(), 1u);
    history.Clear();
    for (Object* object : Objects<Object>()) scene->DeleteObject(object, true);
  }
}

TEST_F(AddPanelFenceToolTest, OnePointIsNotYetAFence) {
  auto* tool = Start<AddPanelFenceTool>(kClassAddPanelFenceTool);
  ASSERT_NE(tool, nullptr);
  RightClick(a);
  EXPECT_EQ(tool->GetPoints().size(), 1u);
  EXPECT_TRUE(Objects<PanelFence>().empty());
  RightClick(c);
  EXPECT_EQ(Objects<PanelFence>().size(), 1u);
}

}  // namespace
