// The dimension add tools: the linear dimension from three clicks (the
// dimension line on the label point's side, one undo step), a second click
// too close to the first, the next point by angle and distance, the radial
// dimension from a rim point, a centre and a label point with Backspace
// stepping back, and the 3-D dimension line from its clicked points.

#include "tools/adddimtools.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <cmath>
#include <vector>

#include "geometry/queries.h"
#include "objects/plan/caddim.h"
#include "objects/plan/cadradialdim.h"
#include "objects/plan/dimension.h"
#include "scriptedentry.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace {

using transformtest::ExpectNear;

class AddDimToolsTest : public transformtest::TransformToolTest {
 public:
  AddDimToolsTest()
      : TransformToolTest(std::vector<ControlCreator*>{GetCreatorCadDim(), GetCreatorCadRadialDim(),
                                                       GetCreatorDimension()}) {
    std::vector<ControlCreator*> creators;
    AppendDimensionToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
  }
  ~AddDimToolsTest() override {
    scene->Tools().DestroyTool();
    UninstallToolHooks();
  }

  template <class T>
  T* Start(int toolClassId) {
    scene->SetTool(toolClassId);
    return dynamic_cast<T*>(scene->Tools().GetTool());
  }
  void Click(const QPoint& at) {
    scene->OnMouseMove(at);
    scene->OnLButtonDown(at);
    scene->OnLButtonUp(at);
  }
  void RightClick(const QPoint& at) {
    scene->OnMouseMove(at);
    scene->OnRButtonDown(at);
    scene->OnRButtonUp(at);
  }
  void Key(int key) {
    scene->OnKeyDown(key);
    scene->OnKeyUp(key);
  }
  Point3 Ground(const QPoint& p) const {
    Point3 ground = TransformToolTest::Ground(p);
    ground.y = 0.0f;
    return ground;
  }
  template <class T>
  std::vector<T*> Made() {
    scene->FlushPendingObjects();
    std::vector<T*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      if (auto* typed = dynamic_cast<T*>(object)) out.push_back(typed);
    }
    return out;
  }
};

}  // namespace

TEST(AddCadDimToolPoints, TheDimensionLineLiesOnTheLabelPointsSide) {
  struct Case {
    Point3 label;
    float z;
  } cases[] = {{{60, 0, 30}, 30}, {{60, 0, -30}, -30}, {{500, 0, 30}, 30}};
  for (const Case& c : cases) {
    const std::vector<Point3> p =
        AddCadDimTool::DimensionPoints(Point3(0, 0, 0), Point3(120, 0, 0), c.label);
    ASSERT_EQ(p.size(), 4u);
    ExpectNear(p[0], Point3(0, 0, 0), 1e-3f);
    // Beyond the segment's end the distance is the one to that end.
    const float z = c.label.x > 120 ? std::hypot(380.0f, 30.0f) : c.z;
    ExpectNear(p[1], Point3(0, 0, z), 1e-2f);
    ExpectNear(p[2], Point3(120, 0, z), 1e-2f);
    ExpectNear(p[3], Point3(120, 0, 0), 1e-3f);
  }
}

TEST_F(AddDimToolsTest, ThreeClicksAddOneLinearDimension) {
  auto* tool = Start<AddCadDimTool>(kClassAddCadDimTool);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetCommandId(), 1588);
  EXPECT_EQ(tool->GetDefaultProps(), &CadDim::ClassPropList());
  const QPoint a(200, 240), b(320, 240), label(260, 200);
  Click(a);
  EXPECT_NE(tool->GetPreview(), nullptr) << "the first point shows the dimension";
  Click(b);
  Click(label);
  const std::vector<CadDim*> dims = Made<CadDim>();
  ASSERT_EQ(dims.size(), 1u);
  const std::vector<Point3> p = dims[0]->GetPoints();
  ASSERT_EQ(p.size(), 4u);
  const Point3 p0 = Ground(a), p1 = Ground(b), l = Ground(label);
  ExpectNear(p[0], p0, 1e-2f);
  ExpectNear(p[3], p1, 1e-2f);
  // The line stands off the segment as far as the label point does, on
  // its side.
  Point3 foot;
  ClosestPointOnSegment(foot, l, p0, p1);
  ExpectNear(p[1], p0 + (l - foot), 0.05f);
  ExpectNear(p[2], p1 + (l - foot), 0.05f);
  EXPECT_NEAR(dims[0]->GetLength(), Point3::Distance(p0, p1), 0.05f);
  EXPECT_EQ(history.Count(), 1);
  history.Undo();
  EXPECT_TRUE(Made<CadDim>().empty());
}

TEST_F(AddDimToolsTest, SecondPointFarEnoughOrTypedByAngleAndDistance) {
  tooltest::ScriptedAngleDistance entry;
  entry.distance = 120.0f;
  entry.angle = 90.0f;
  auto* tool = Start<AddCadDimTool>(kClassAddCadDimTool);
  ASSERT_NE(tool, nullptr);
  Click(QPoint(200, 240));
  // Closer than 8 pixels: ignored.
  Click(QPoint(205, 243));
  EXPECT_EQ(tool->GetPoints().size(), 1u);
  // Enter: angle 90 and distance 120 from the first point is +x.
  Key(kKeyReturn);
  ASSERT_EQ(tool->GetPoints().size(), 2u);
  ExpectNear(tool->GetPoints()[1], Ground(QPoint(200, 240)) + Point3(120, 0, 0), 1e-2f);
}

TEST_F(AddDimToolsTest, RadialDimensionFromRimCentreAndLabel) {
  auto* tool = Start<AddCadRadialDimTool>(kClassAddCadRadialDimTool);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetCommandId(), 1589);
  const QPoint rim(300, 240), centre(200, 240), label(360, 200);
  Click(rim);
  EXPECT_EQ(tool->GetPreview(), nullptr) << "one point without an arc snap shows nothing yet";
  Click(centre);
  ASSERT_NE(tool->GetPreview(), nullptr);
  // Backspace steps back: the next frame drops the preview; a new second
  // click makes it again.
  Key(kKeyBack);
  tool->Update();
  EXPECT_EQ(tool->GetPreview(), nullptr);
  Click(centre);
  EXPECT_NE(tool->GetPreview(), nullptr);
  Click(label);
  const std::vector<CadRadialDim*> dims = Made<CadRadialDim>();
  ASSERT_EQ(dims.size(), 1u);
  Point3 c, r, t;
  ASSERT_TRUE(dims[0]->GetPoints(&c, &r, &t));
  ExpectNear(c, Ground(centre), 1e-2f);
  ExpectNear(r, Ground(rim), 1e-2f);
  ExpectNear(t, Ground(label), 1e-2f);
  EXPECT_NEAR(dims[0]->GetRadius(), Point3::Distance(Ground(centre), Ground(rim)), 0.05f);
  EXPECT_EQ(history.Count(), 1);
}

TEST_F(AddDimToolsTest, DimensionLineFromItsClickedPoints) {
  auto* tool = Start<AddDimensionTool>(kClassAddDimensionTool);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetCommandId(), 1507);
  Click(QPoint(200, 240));
  Click(QPoint(320, 240));
  RightClick(QPoint(320, 300));
  const std::vector<Dimension*> lines = Made<Dimension>();
  ASSERT_EQ(lines.size(), 1u);
  const std::vector<Point3>& ground = lines[0]->GetGroundPoints();
  ASSERT_GE(ground.size(), 2u);
  ExpectNear(ground[0], Ground(QPoint(200, 240)), 1e-2f);
  ExpectNear(ground[1], Ground(QPoint(320, 240)), 1e-2f);
  EXPECT_FLOAT_EQ(lines[0]->GetElevation(), 48.0f);
}
