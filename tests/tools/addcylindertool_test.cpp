// The add-cylinder tool: the "Cylinder" command starts it with the
// cylinder's options panel; two clicks make one cylinder, as one undoable
// step, whose plan circle is read from the clicks as the options say; the
// radius is measured in plan whatever the heights of the clicks.

#include "tools/addcylindertool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/commandtable.h"
#include "core/cylinder.h"
#include "core/proprecord.h"
#include "outlinetooltest.h"
#include "support/scopedoption.h"
#include "ui/smallpanels.h"
#include "ui/smallshapepanels.h"

namespace {

// The tolerance applies to each axis on its own, not to the distance between the points, so a
// failure shows which coordinate is off.
void ExpectNear(const Point3& actual, const Point3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Leaves y out, so two points at different heights are as far apart as their plan positions: (10,
// 30, 20) and (13, 0, 24) give 5, from 3 across and 4 along.
float PlanDistance(const Point3& p, const Point3& q) {
  return std::hypot(q.x - p.x, q.z - p.z);
}

class AddCylinderToolTest : public outlinetooltest::OutlineToolTest {
 public:
  AddCylinderToolTest() : OutlineToolTest({GetCreatorCylinder()}, Tools()) {}

 private:
  // Static because its result is an argument to the base constructor, which runs before this
  // object's own part exists.
  static std::vector<ControlCreator*> Tools() {
    std::vector<ControlCreator*> creators;
    AppendCylinderToolCreators(creators);
    return creators;
  }
};

TEST_F(AddCylinderToolTest, TheCommandStartsTheToolWithTheCylinderOptions) {
  // The makers have to be in place before the tool starts, since starting it is what brings up the
  // options panel checked below.
  InstallSmallPanelMakers();
  const CommandTable commands;
  ASSERT_EQ(commands.GetToolClass(1560), kClassAddCylinderTool);
  auto* tool = Start<AddCylinderTool>(kClassAddCylinderTool);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetClassName(), QStringLiteral("AddCylinderTool"));
  EXPECT_EQ(tool->GetCommandId(), 1560);
  EXPECT_EQ(tool->GetObjectClassId(), kClassCylinder);
  EXPECT_EQ(tool->GetDefaultProps(), &Cylinder::ClassPropList());
  EXPECT_EQ(tool->GetShapeFlags(), 0x40000u);
  EXPECT_FALSE(tool->UsesAngleConstraint());
  EXPECT_EQ(tool->GetNewPointCurveType(), 1);
  EXPECT_EQ(panels.kind, kClassCylinder);
  // This pointer only borrows the panel owned by panels.shown, so it must not be used after the
  // reset below.
  auto* options = dynamic_cast<CylinderPropDlg*>(panels.shown.get());
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetRecordList(), &Cylinder::ClassPropList());
  EXPECT_EQ(options->GetHelpId(), CylinderPropDlg::kListHelpId);
  // The panel is released while its makers are still installed, and both are gone before the next
  // test.
  panels.shown.reset();
  RemoveSmallPanelMakers();
}

TEST_F(AddCylinderToolTest, TwoClicksMakeOneCylinderAsTheOptionsSay) {
  struct Case {
    const char* name;
    const char* twoCorners;
  };
  // Runs the same two clicks under both option values, so only the reading of the first click
  // differs between passes.
  for (const Case& k : {Case{"centre and corner", "0"}, Case{"two corners", "1"}}) {
    SCOPED_TRACE(k.name);
    ScopedOption mode(Cylinder::ClassPropList(), Cylinder::kPropTwoCorners,
                      QString::fromUtf8(k.twoCorners));
    ASSERT_NE(Start<AddCylinderTool>(kClassAddCylinderTool), nullptr);
    LeftClick(a);
    EXPECT_TRUE(Objects<Cylinder>().empty()) << "one click makes nothing yet";
    LeftClick(c);
    const std::vector<Cylinder*> cylinders = Objects<Cylinder>();
    ASSERT_EQ(cylinders.size(), 1u);
    const Point3 p = Ground(a), q = Ground(c);
    const bool centreMode = k.twoCorners[0] == '0';
    // With "0" the first click is the centre; with "1" the clicks are opposite ends of a diameter
    // and the centre is their midpoint. The radius then runs from the centre to the second click
    // in both modes.
    const Point3 centre = centreMode ? p : (p + q) * 0.5f;
    const float radius = PlanDistance(centre, q);
    EXPECT_NEAR(cylinders[0]->GetRadius1(), radius, 0.01f);
    EXPECT_NEAR(cylinders[0]->GetRadius2(), radius, 0.01f);
    // The height equals the diameter, so any error in the radius counts twice, and the tolerance
    // is doubled to match.
    EXPECT_NEAR(cylinders[0]->GetHeight(), 2.0f * radius, 0.02f);
    ExpectNear(cylinders[0]->GetPos(), Point3(centre.x, 0.0f, centre.z), 0.01f);
    // Two clicks must leave a single history entry, so one undo takes the whole cylinder away.
    EXPECT_EQ(history.Count(), 1);
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(Objects<Cylinder>().empty());
    NextFrame();
    // Emptying the history lets the next pass expect a count of 1 again.
    history.Clear();
  }
}

TEST_F(AddCylinderToolTest, TheCircleIsMeasuredInPlanAndCentredAtHeightZero) {
  struct Case {
    const char* name;
    const char* twoCorners;
    Point3 first;
    Point3 second;
    Point3 centre;
    float radius;
  };
  // Each case has one raised point that would spoil a measurement in space. In the second, plan
  // offsets of 0 and -12 give 12, where counting the height of 96 would give about 96.7. In the
  // third, the midpoint's height would be 20, yet the centre must be at 0.
  const Case cases[] = {
      {"centre on a deck", "0", Point3(10, 30, 20), Point3(13, 0, 24), Point3(10, 0, 20), 5},
      {"corner on a deck", "0", Point3(0, 0, 0), Point3(0, 96, -12), Point3(0, 0, 0), 12},
      {"two corners", "1", Point3(0, 40, 0), Point3(6, 0, 8), Point3(3, 0, 4), 5},
  };
  auto* tool = Start<AddCylinderTool>(kClassAddCylinderTool);
  ASSERT_NE(tool, nullptr);
  BoundingBox square;
  // ComputeCircle is called directly, without clicks, and reports by its return value whether the
  // points make a circle.
  EXPECT_FALSE(tool->ComputeCircle({Point3(1, 2, 3)}, square)) << "one point is no circle";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tool is already running when the option changes, so it has to follow the current value
    // and not one remembered from its start.
    ScopedOption mode(Cylinder::ClassPropList(), Cylinder::kPropTwoCorners,
                      QString::fromUtf8(c.twoCorners));
    ASSERT_TRUE(tool->ComputeCircle({c.first, c.second}, square));
    EXPECT_EQ(tool->IsCentreMode(), c.twoCorners[0] == '0');
    ExpectNear(tool->GetCentre(), c.centre, 1e-4f);
    EXPECT_NEAR(tool->GetRadius(), c.radius, 1e-4f);
    // The box is the flat square around the circle, not the rectangle between the clicks. For the
    // two-corner case, centre (3, 0, 4) and radius 5 give (-2, 0, -1) to (8, 0, 9), though the
    // clicks span only 0 to 6 and 0 to 8.
    ExpectNear(square.min, c.centre - Point3(c.radius, 0, c.radius), 1e-4f);
    ExpectNear(square.max, c.centre + Point3(c.radius, 0, c.radius), 1e-4f);
  }
}

}  // namespace
