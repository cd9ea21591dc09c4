// The slope's add tool: its answers, the slope it makes from the two
// points with the options' rise, and the single undo step.

#include <gtest/gtest.h>

#include <QPoint>
#include <cmath>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "objects/terrain/slope.h"
#include "tools/addslopetool.h"
#include "tools/toolhooks.h"
#include "transformtest.h"
#include "ui/panelregistry.h"
#include "ui/propdlg.h"

namespace {

using transformtest::ExpectNear;

// Takes the options panel the tool hands to the main window.
class PanelFrame : public SceneFrame {
 public:
  void ShowPanel(const PanelRequest& request) override {
    kind = request.kind;
    shown.reset(MakePropDlg(request));
  }
  std::unique_ptr<PropDlg> shown;
  int kind = 0;
};

class AddSlopeToolTest : public transformtest::TransformToolTest {
 public:
  AddSlopeToolTest() : TransformToolTest(std::vector<ControlCreator*>{GetCreatorSlope()}) {
    std::vector<ControlCreator*> creators;
    AppendSlopeToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
    previousFrame_ = SetSceneFrame(&panels);
  }
  ~AddSlopeToolTest() override {
    scene->DestroyTool();
    SetSceneFrame(previousFrame_);
    UninstallToolHooks();
  }

  AddSlopeTool* Start() {
    scene->SetTool(kClassAddSlopeTool);
    return dynamic_cast<AddSlopeTool*>(scene->GetTool());
  }
  void Drag(const QPoint& from, const QPoint& to) {
    scene->OnMouseMove(from);
    scene->OnLButtonDown(from);
    scene->OnMouseMove((from + to) / 2);
    scene->OnMouseMove(to);
    scene->OnLButtonUp(to);
  }
  Point3 Ground(const QPoint& p) const {
    Point3 ground = TransformToolTest::Ground(p);
    ground.y = 0.0f;
    return ground;
  }
  std::vector<Slope*> Slopes() {
    scene->FlushPendingObjects();
    std::vector<Slope*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      if (auto* slope = dynamic_cast<Slope*>(object)) out.push_back(slope);
    }
    return out;
  }

  PanelFrame panels;

 private:
  SceneFrame* previousFrame_ = nullptr;
};

TEST_F(AddSlopeToolTest, TheToolAddsSlopesWithTheSlopeOptions) {
  AddSlopeTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetCommandId(), 1533);
  EXPECT_EQ(tool->GetObjectClassId(), kClassSlope);
  EXPECT_EQ(tool->GetDefaultProps(), &Slope::ClassPropList());
  // The options shown while the tool is current are the slope's panel.
  EXPECT_EQ(panels.kind, kClassSlope);
  EXPECT_NE(panels.shown, nullptr);
}

TEST_F(AddSlopeToolTest, TheFirstPointIsTheFootAndTheSecondGivesDirectionAndRun) {
  PropRecordList& options = Slope::ClassPropList();
  const QString savedRise = options.GetString(Slope::kPropRise, QString());
  const struct Case {
    const char* what;
    QPoint from, to;
    QString rise;
  } cases[] = {
      {"rising to +x", {200, 200}, {320, 200}, QStringLiteral("120")},
      {"rising sideways with another rise", {300, 250}, {300, 150}, QStringLiteral("48")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    options.SetValue(Slope::kPropRise, c.rise);
    ASSERT_NE(Start(), nullptr);
    Drag(c.from, c.to);
    const std::vector<Slope*> slopes = Slopes();
    ASSERT_EQ(slopes.size(), 1u);
    const Slope& slope = *slopes[0];
    const Point3 foot = Ground(c.from), top = Ground(c.to);
    const float run = std::hypot(top.x - foot.x, top.z - foot.z);
    // The middle toe point is the foot; its arrow reaches the second point
    // raised by the rise.
    ASSERT_EQ(slope.Labels().size(), 3u);
    ExpectNear(slope.Labels()[1].toe, Point3(foot.x, 0.0f, foot.z), 1e-2f);
    ExpectNear(slope.Labels()[1].top, Point3(top.x, c.rise.toFloat(), top.z), 1e-2f);
    EXPECT_EQ(slope.Labels()[1].text, SlopeLabelText(c.rise.toFloat(), run));
    // One undo step takes the slope away again.
    EXPECT_EQ(history.Count(), 1);
    history.Undo();
    EXPECT_TRUE(Slopes().empty());
    table.DeliverPostedEvents();
    history.Clear();
  }
  options.SetValue(Slope::kPropRise, savedRise);
}

}  // namespace
