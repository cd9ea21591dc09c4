// The pool add tool drawn with synthetic clicks: a right click ends the
// outline, which is always closed; two points make no pool; the new pool
// takes the options (depth, coping, curve type), has coping on every edge
// and is one undo step; the pool's class id is one value for the pool, its
// creator and its add tool.

#include "tools/addpooltool.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/water/pool.h"
#include "support/scopedoption.h"
#include "tools/addshapetools.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace {

class AddPoolToolTest : public transformtest::TransformToolTest {
 public:
  AddPoolToolTest() : TransformToolTest(std::vector<ControlCreator*>{GetCreatorPool()}) {
    std::vector<ControlCreator*> creators;
    AppendAddShapeToolCreators(creators);
    AppendAddPoolToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
  }
  ~AddPoolToolTest() override {
    scene->Tools().DestroyTool();
    UninstallToolHooks();
  }

  AddPoolTool* Start() {
    scene->SetTool(kClassAddPoolTool);
    return dynamic_cast<AddPoolTool*>(scene->Tools().GetTool());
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
  std::vector<Pool*> Pools() {
    scene->FlushPendingObjects();
    std::vector<Pool*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder())
      if (auto* pool = dynamic_cast<Pool*>(object)) out.push_back(pool);
    return out;
  }

  const QPoint a{200, 150};
  const QPoint b{400, 150};
  const QPoint c{400, 350};
  const QPoint d{200, 350};
};

TEST_F(AddPoolToolTest, ARightClickEndsAClosedPoolWithTheOptions) {
  ScopedOption depth(Pool::ClassPropList(), Pool::kPropDepth, QStringLiteral("54"));
  ScopedOption coping(Pool::ClassPropList(), Pool::kPropCopingType,
                      QString::number(Pool::kCopingFlat));
  ScopedOption kind(Pool::ClassPropList(), Pool::kPropCurveType, QString::number(kPointLine));
  AddPoolTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetCommandId(), 1542);
  EXPECT_EQ(tool->GetObjectClassId(), kClassPool);
  // Two points make no pool; they stay for more.
  LeftClick(a);
  RightClick(b);
  EXPECT_TRUE(Pools().empty());

  LeftClick(c);
  RightClick(d);
  const std::vector<Pool*> made = Pools();
  ASSERT_EQ(made.size(), 1u);
  Pool& pool = *made[0];
  ASSERT_EQ(pool.GetOutline().curves.size(), 1u);
  const Curve& outline = *pool.GetOutline().curves[0];
  EXPECT_TRUE(outline.closed);
  ASSERT_EQ(outline.points.size(), 4u);
  for (const CurvePoint& p : outline.points) {
    EXPECT_EQ(p.kind, kPointLine);
    EXPECT_EQ(p.params[Pool::kParamEdgeKind], Pool::kEdgeCoping);
  }
  EXPECT_EQ(pool.GetDepthProfile().GetCommonPointParam(Pool::kParamDepth), 54.0f);
  EXPECT_EQ(pool.CopingType(), Pool::kCopingFlat);
  // A new pool spills no water over infinity edges.
  EXPECT_EQ(pool.NegEdgeWater(), 0);
  EXPECT_TRUE(tool->GetPoints().empty());

  // One undo step.
  EXPECT_EQ(history.Count(), 1);
  table.DeliverPostedEvents();
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(Pools().empty());
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(Pools().size(), 1u);
}

TEST_F(AddPoolToolTest, ThePoolsClassIdIsOneValueForPoolCreatorAndTool) {
  AddPoolTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  Pool pool(900, 1);
  EXPECT_EQ(pool.GetClassId(), GetCreatorPool()->GetClassId());
  EXPECT_EQ(tool->GetObjectClassId(), pool.GetClassId());
  EXPECT_EQ(GetPoolClassId(), pool.GetClassId());
}

}  // namespace
