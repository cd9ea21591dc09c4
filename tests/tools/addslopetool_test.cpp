// The slope's add tool: its answers, the slope it makes from the two
// points with the options' rise, the single undo step, the ways the second
// point is given (and refused when too close), and the arrow and help text
// shown while it moves.

#include <gtest/gtest.h>

#include <QPoint>
#include <cmath>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "objects/terrain/slope.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "tools/addslopetool.h"
#include "tools/toolhooks.h"
#include "scriptedentry.h"
#include "transformtest.h"
#include "ui/panelregistry.h"
#include "ui/propdlg.h"
#include "util/units.h"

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
    scene->Tools().DestroyTool();
    SetSceneFrame(previousFrame_);
    UninstallToolHooks();
  }

  AddSlopeTool* Start() {
    scene->SetTool(kClassAddSlopeTool);
    return dynamic_cast<AddSlopeTool*>(scene->Tools().GetTool());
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

  // A press and a release at the same pixel.
  void Click(const QPoint& at) {
    scene->OnMouseMove(at);
    scene->OnLButtonDown(at);
    scene->OnLButtonUp(at);
  }
  void Key(int key) {
    scene->OnKeyDown(key);
    scene->OnKeyUp(key);
  }
  // The slope's foot (the middle toe point) and the top of its middle arrow
  // in the plan.
  static Point3 Foot(const Slope& slope) { return slope.Labels()[1].toe; }
  static Point3 Top(const Slope& slope) {
    const Point3 top = slope.Labels()[1].top;
    return Point3(top.x, 0.0f, top.z);
  }

  PanelFrame panels;

 private:
  SceneFrame* previousFrame_ = nullptr;
};

using ScriptedEntry = tooltest::ScriptedAngleDistance;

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

TEST_F(AddSlopeToolTest, TheSecondPointComesFromAClickADragOrTheKeyboardWhenFarEnough) {
  const QPoint foot(300, 240);
  enum How { kClick, kShiftClick, kTyped };
  struct Case {
    const char* what;
    How how;
    QPoint second;  // where the second point is clicked
    bool added;
  };
  const Case cases[] = {
      {"a second click", kClick, {400, 240}, true},
      {"a click 32 pixels away is too close", kClick, {332, 240}, false},
      {"a click on the foot itself", kClick, {300, 240}, false},
      {"Shift holds it to 45-degree steps", kShiftClick, {400, 225}, true},
      {"Enter types 100 inches along +z", kTyped, {}, true},
  };
  ScriptedEntry entry;
  entry.distance = 100.0f;
  entry.angle = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddSlopeTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    Click(foot);
    ASSERT_TRUE(tool->HasDrag()) << "the first click sets the foot";
    if (c.how == kTyped) {
      Key(kKeyReturn);
    } else {
      if (c.how == kShiftClick) scene->OnKeyDown(kKeyShift);
      Click(c.second);
      if (c.how == kShiftClick) scene->OnKeyUp(kKeyShift);
    }
    const std::vector<Slope*> slopes = Slopes();
    ASSERT_EQ(slopes.size(), c.added ? 1u : 0u);
    if (!c.added) {
      // The foot still waits for a proper second point.
      EXPECT_TRUE(tool->HasDrag());
      Key(kKeyBack);
      EXPECT_FALSE(tool->HasDrag()) << "Backspace forgets the foot";
      continue;
    }
    const Point3 start = Ground(foot);
    Point3 top = Ground(c.second);
    if (c.how == kShiftClick) top.z = start.z;
    if (c.how == kTyped) top = start + Point3(0.0f, 0.0f, 100.0f);
    ExpectNear(Foot(*slopes[0]), start, 1e-2f);
    ExpectNear(Top(*slopes[0]), top, 1e-2f);
    history.Undo();
    table.DeliverPostedEvents();
    history.Clear();
  }
}

TEST_F(AddSlopeToolTest, EnterWithoutAFootOrACancelledEntryAddsNothing) {
  ScriptedEntry entry;
  entry.distance = 100.0f;
  AddSlopeTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  Key(kKeyReturn);
  EXPECT_EQ(entry.asked, 0);
  Click(QPoint(300, 240));
  entry.ok = false;
  Key(kKeyReturn);
  EXPECT_EQ(entry.asked, 1);
  EXPECT_TRUE(Slopes().empty());
  EXPECT_TRUE(tool->HasDrag());
}

TEST_F(AddSlopeToolTest, WhileTheSecondPointMovesAnArrowShowsTheSlopeAndTheHelpBarItsRun) {
  auto* device = static_cast<NullDevice*>(view->GetDevice());
  Device* previous = SetDevice(device);
  // The add tools' line colour, in the plan and in the 3-D views.
  settings.planAddShapeColor = settings.addShapeColor = 0xFF123456u;
  AddSlopeTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  auto draw = [&] {
    device->ClearCalls();
    RenderContext context(view->GetCamera(), view->GetProjection(), view->GetViewState().viewport,
                          0.0f, RenderContext::kPassView, nullptr);
    tool->Draw(&context);
    context.FlushDeferred();
  };
  // Without a foot: no arrow, the tool's own help.
  scene->OnMouseMove(QPoint(300, 240));
  draw();
  EXPECT_TRUE(device->CallsNamed("DrawLineStrip").empty());
  EXPECT_FALSE(help.text.contains(QStringLiteral(" = ")));

  Click(QPoint(300, 240));
  scene->OnMouseMove(QPoint(380, 240));
  draw();
  const Point3 foot = Ground(QPoint(300, 240));
  const Point3 cursor = Ground(QPoint(380, 240));
  ExpectNear(tool->GetCurrentPoint(), cursor, 1e-2f);
  // The arrow's outline, in the add-shape colour, ends at the cursor.
  const std::vector<DeviceCall> strips = device->CallsNamed("DrawLineStrip");
  ASSERT_EQ(strips.size(), 1u);
  ASSERT_FALSE(strips[0].lines.empty());
  bool reachesCursor = false;
  for (const LineVertex& v : strips[0].lines) {
    EXPECT_EQ(v.colour, 0xFF123456u);
    reachesCursor |= std::hypot(v.x - cursor.x, v.z - cursor.z) < 1e-2f;
  }
  EXPECT_TRUE(reachesCursor);
  // "Distance = " and the run in the plan.
  const float run = std::hypot(cursor.x - foot.x, cursor.z - foot.z);
  EXPECT_EQ(help.text, QStringLiteral("Distance = ") + FormatValue(ValueKind::Length, run, 2));
  SetDevice(previous);
}

}  // namespace
