// The panel gate's add tool with real panel fences and gates: registered
// over the panel gate's options; without a visible panel fence it does not
// start and says why; pointed at the lawn beside a panel fence its preview
// sits in that fence with the options' values, and a click adds the gate
// there.

#include "tools/addpanelfencegatetool.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "core/proprecord.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "objects/buildings/panelfence.h"
#include "objects/buildings/panelfencegate.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "tools/toolclasses.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace {

// Runs the panel gate's add tool against real panel fences and checks both a refused start and a
// gate placed by a click. The fixture installs its own scene frame, so a refusal is recorded as a
// string id and argument instead of being shown. Each test lays out the scene before starting the
// tool, because the presence of a fence decides whether the tool starts at all. Mouse events then
// drive the preview, and the gates are read back from the scene's object list.
struct Message {
  int id;
  QString argument;
};

class MessageFrame : public SceneFrame {
 public:
  int MessageBox(int stringId, const QString& argument, int) override {
    messages.push_back({stringId, argument});
    // Answers at once, so a test never waits for a user.
    return platform::kIdOk;
  }
  std::vector<Message> messages;
};

class AddPanelFenceGateToolTest : public transformtest::TransformToolTest {
 public:
  AddPanelFenceGateToolTest()
      : TransformToolTest(
            std::vector<ControlCreator*>{GetCreatorPanelFence(), GetCreatorPanelFenceGate()}) {
    previousFrame_ = SetSceneFrame(&messages);
    std::vector<ControlCreator*> creators;
    AppendAddPanelFenceGateToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
  }
  ~AddPanelFenceGateToolTest() override {
    scene->Tools().DestroyTool();
    UninstallToolHooks();
    // The frame being replaced is a member of this fixture, so the earlier one has to be back
    // before that member is destroyed, or the scene would keep a pointer to a dead object.
    SetSceneFrame(previousFrame_);
  }

  PanelFence* AddFence(const std::vector<Point3>& points) {
    auto* fence = static_cast<PanelFence*>(table.CreateControl(kClassPanelFence));
    fence->InitFromPoints(points, PanelFence::ClassPropList());
    scene->AddObject(*fence, true);
    return fence;
  }

  // A preview that has not been clicked into place is not in this list, so an empty result means
  // no gate has been added yet.
  std::vector<PanelFenceGate*> GatesInScene() const {
    std::vector<PanelFenceGate*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder())
      if (auto* gate = dynamic_cast<PanelFenceGate*>(object)) out.push_back(gate);
    return out;
  }

  MessageFrame messages;

 private:
  SceneFrame* previousFrame_ = nullptr;
};

TEST_F(AddPanelFenceGateToolTest, IsRegisteredOverThePanelGateOptions) {
  // Counts instead of setting a flag, so a second registration also fails.
  int found = 0;
  for (const ControlCreator* creator : ToolCreators())
    if (creator->GetClassId() == kClassAddPanelFenceGateTool) ++found;
  EXPECT_EQ(found, 1);
  AddFence({{450, 0, 600}, {750, 0, 600}});
  auto* tool = Use<AddPanelFenceGateTool>(kClassAddPanelFenceGateTool);
  ASSERT_NE(tool, nullptr);
  EXPECT_FALSE(tool->IsRefused());
  EXPECT_EQ(tool->GetCommandId(), 1599);
  EXPECT_EQ(tool->GetObjectClassId(), kClassPanelFenceGate);
  EXPECT_EQ(tool->GetDefaultProps(), &PanelFenceGate::ClassPropList());
  EXPECT_EQ(tool->GetHostClassId(), kClassPanelFence);
}

TEST_F(AddPanelFenceGateToolTest, WithoutAPanelFenceItRefusesToStartAndSaysWhy) {
  // Ground for the cursor to land on: the missing preview below then comes from the refusal and
  // not from pointing at empty space.
  Add(Point3(400, -1, 400), Point3(800, 0, 800))->SetFlags(PickContext::kObjectGroundSurface, true);
  auto* tool = Use<AddPanelFenceGateTool>(kClassAddPanelFenceGateTool);
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->IsRefused());
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].id, CreateTool::kMsgNoVisibleHost);
  EXPECT_EQ(messages.messages[0].argument, QStringLiteral("Panel Fence"));
  scene->OnMouseMove(Screen(Point3(600, 0, 600)));
  EXPECT_EQ(tool->GetPreview(), nullptr);
  EXPECT_TRUE(GatesInScene().empty());
}

TEST_F(AddPanelFenceGateToolTest, ThePreviewSitsInTheNearestFenceAndAClickAddsIt) {
  PanelFence* fence = AddFence({{450, 0, 600}, {750, 0, 600}});
  transformtest::Block* lawn = Add(Point3(400, -1, 400), Point3(800, 0, 800));
  lawn->SetFlags(PickContext::kObjectGroundSurface, true);
  PropRecordList& options = PanelFenceGate::ClassPropList();
  const PropRecordList saved = options;
  options.SetValue(PanelFenceGate::kPropOpenAngle, QStringLiteral("30"));
  options.SetValue(PanelFenceGate::kPropSwitchHingeSide, QStringLiteral("1"));
  auto* tool = Use<AddPanelFenceGateTool>(kClassAddPanelFenceGateTool);
  ASSERT_NE(tool, nullptr);
  ASSERT_FALSE(tool->IsRefused());

  // On the lawn in front of the fence.
  const QPoint beside = Screen(Point3(560, 0, 640));
  scene->OnMouseMove(beside);
  auto* preview = dynamic_cast<PanelFenceGate*>(tool->GetPreview());
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetHost(), fence);
  EXPECT_FLOAT_EQ(preview->GetOpenAngle(), 30.0f);
  EXPECT_TRUE(preview->IsHingeSwitched());
  // The fence runs from x = 450 to x = 750 and the cursor is at x = 560, so the nearest point is
  // 110 of 300 units along, about 0.367. The 40 units the cursor stands off in z do not count. The
  // tolerance of 0.01 is 3 units of fence, room for rounding to a whole pixel.
  EXPECT_NEAR(preview->GetAttachment().position, 110.0f / 300.0f, 0.01f);
  EXPECT_TRUE(GatesInScene().empty());

  scene->OnLButtonDown(beside);
  scene->OnLButtonUp(beside);
  const std::vector<PanelFenceGate*> added = GatesInScene();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0]->GetHost(), fence);
  EXPECT_FALSE(added[0]->IsUpdating());
  ASSERT_EQ(fence->GetGates().size(), 1u);
  // The link is checked from both ends: the gate names its host and the fence lists the gate.
  EXPECT_EQ(fence->GetGates()[0], ControlRef(added[0]));
  options = saved;
}

}  // namespace
