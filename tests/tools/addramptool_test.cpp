// The add-ramp tool: the "Ramp" command starts it with the ramp's options
// panel, and two clicks make one ramp over the rectangle (a square with
// Shift) whose heights are those the options hold, as one undoable step.

#include "tools/addramptool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/commandtable.h"
#include "core/proprecord.h"
#include "core/ramp.h"
#include "outlinetooltest.h"
#include "support/scopedoption.h"
#include "ui/ramppanel.h"
#include "ui/smallpanels.h"

namespace {

// Checks the ramp tool from its command number to the finished object. One test follows the
// command to the tool and the options panel it brings up; the other clicks two opposite corners
// and compares the ramp with the ground points under those pixels, axis by axis within a
// tolerance.
void ExpectNear(const Point3& actual, const Point3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class AddRampToolTest : public outlinetooltest::OutlineToolTest {
 public:
  // Tools is static because it runs to build the base's argument, before this object's own part
  // exists.
  AddRampToolTest() : OutlineToolTest({GetCreatorRamp()}, Tools()) {}

 private:
  static std::vector<ControlCreator*> Tools() {
    std::vector<ControlCreator*> creators;
    AppendRampToolCreators(creators);
    return creators;
  }
};

TEST_F(AddRampToolTest, TheCommandStartsTheToolWithTheRampOptions) {
  // The makers have to be in place before the tool starts, since starting it is what shows the
  // panel checked below.
  InstallSmallPanelMakers();
  const CommandTable commands;
  ASSERT_EQ(commands.GetToolClass(1559), kClassAddRampTool);
  auto* tool = Start<AddRampTool>(kClassAddRampTool);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetClassName(), QStringLiteral("AddRampTool"));
  EXPECT_EQ(tool->GetCommandId(), 1559);
  EXPECT_EQ(tool->GetObjectClassId(), kClassRamp);
  EXPECT_EQ(tool->GetDefaultProps(), &Ramp::ClassPropList());
  EXPECT_EQ(tool->GetShapeFlags(), 0x40000u);
  EXPECT_EQ(panels.kind, kClassRamp);
  auto* options = dynamic_cast<RampPropDlg*>(panels.shown.get());
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetRecordList(), &Ramp::ClassPropList());
  EXPECT_EQ(options->GetHelpId(), RampPropDlg::kListHelpId);
  panels.shown.reset();
  RemoveSmallPanelMakers();
}

TEST_F(AddRampToolTest, TwoClicksMakeARampWithTheOptionsHeights) {
  struct Case {
    const char* name;
    bool shift;
  };
  ScopedOption front(Ramp::ClassPropList(), Ramp::kPropHeight1, QStringLiteral("6"));
  ScopedOption back(Ramp::ClassPropList(), Ramp::kPropHeight2, QStringLiteral("30"));
  for (const Case& k : {Case{"rectangle", false}, Case{"square", true}}) {
    SCOPED_TRACE(k.name);
    ASSERT_NE(Start<AddRampTool>(kClassAddRampTool), nullptr);
    LeftClick(a);
    // Shift is held for the second corner only and let go at once, so it cannot carry over into
    // the next case.
    SetKeyDown(kKeyShift, k.shift);
    LeftClick(c);
    SetKeyDown(kKeyShift, false);
    const std::vector<Ramp*> ramps = Objects<Ramp>();
    ASSERT_EQ(ramps.size(), 1u);
    const Point3 p = Ground(a), q = Ground(c);
    const float width = std::fabs(q.x - p.x);
    const float length = k.shift ? width : std::fabs(q.z - p.z);
    ExpectNear(ramps[0]->GetSize(), Point3(width, 6, length), 1e-2f);
    EXPECT_EQ(ramps[0]->GetHeight2(), 30.0f);
    // The ramp grows from the first corner towards the second, so the sign picks the side. With
    // p.z = 50, q.z = -30 and a width of 100, the centre lies at z = 10 for the rectangle and at z
    // = 0 for the square.
    const float zSign = q.z < p.z ? -1.0f : 1.0f;
    ExpectNear(ramps[0]->GetPos(), Point3((p.x + q.x) * 0.5f, 0.0f, p.z + zSign * length * 0.5f),
               1e-2f);
    EXPECT_EQ(history.Count(), 1);
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(Objects<Ramp>().empty());
    NextFrame();
    // Each case expects a count of one, so the step made here must be gone before the next.
    history.Clear();
  }
}

}  // namespace
