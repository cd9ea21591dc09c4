// The gate's add tool with real fences and gates: registered over the
// gate's options; without a visible fence it does not start and says why;
// pointed at the lawn beside a fence its preview sits in that fence with
// the options' values, and a click adds the gate there.

#include "tools/addfencegatetool.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "core/proprecord.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "objects/buildings/fence.h"
#include "objects/buildings/fencegate.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "tools/toolclasses.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace {

// Runs the gate's add tool against real fences in a test scene. A recording frame stands in for
// the scene's frame, so a message box becomes an entry that a test can read. The fixture registers
// the creators and installs the hooks, and its destructor takes the set-up down again. Where the
// tool is meant to work, a test adds a fence first, because the tool decides at its start whether
// there is a host; a mouse move then brings the preview and a click adds the gate.
struct Message {
  int id;
  QString argument;
};

class MessageFrame : public SceneFrame {
 public:
  // Answers OK at once, so the calling code carries on without a user, and keeps the messages in
  // the order they came.
  int MessageBox(int stringId, const QString& argument, int) override {
    messages.push_back({stringId, argument});
    return platform::kIdOk;
  }
  std::vector<Message> messages;
};

class AddFenceGateToolTest : public transformtest::TransformToolTest {
 public:
  AddFenceGateToolTest()
      : TransformToolTest(std::vector<ControlCreator*>{GetCreatorFence(), GetCreatorFenceGate()}) {
    previousFrame_ = SetSceneFrame(&messages);
    std::vector<ControlCreator*> creators;
    AppendAddFenceGateToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
  }
  ~AddFenceGateToolTest() override {
    // The tool goes first, while the hooks and the recording frame are still in place for anything
    // it calls on its way out. The earlier frame must be back before the messages member is
    // destroyed, or the scene would keep a dangling pointer.
    scene->Tools().DestroyTool();
    UninstallToolHooks();
    SetSceneFrame(previousFrame_);
  }

  Fence* AddFence(const std::vector<Point3>& points) {
    auto* fence = static_cast<Fence*>(table.CreateControl(kClassFence));
    Shape line;
    // The integer list is sized from the points, so the two always have the same length.
    line.SetFromPoints(Matrix4(), points, std::vector<int32_t>(points.size(), 0), false);
    fence->InitFromShape(line, kClassFence, nullptr);
    scene->AddObject(*fence, true);
    return fence;
  }

  // A preview is not expected in this list, so an empty result after a mouse move means that
  // nothing has been added yet.
  std::vector<FenceGate*> GatesInScene() const {
    std::vector<FenceGate*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder())
      if (auto* gate = dynamic_cast<FenceGate*>(object)) out.push_back(gate);
    return out;
  }

  MessageFrame messages;

 private:
  SceneFrame* previousFrame_ = nullptr;
};

TEST_F(AddFenceGateToolTest, IsRegisteredOverTheGateOptions) {
  // Counts the matches and does not stop at the first, so a tool registered twice fails as well.
  int found = 0;
  for (const ControlCreator* creator : ToolCreators())
    if (creator->GetClassId() == kClassAddFenceGateTool) ++found;
  EXPECT_EQ(found, 1);
  // Needed only to let the tool start; without a fence it would be refused.
  AddFence({{450, 0, 600}, {750, 0, 600}});
  auto* tool = Use<AddFenceGateTool>(kClassAddFenceGateTool);
  ASSERT_NE(tool, nullptr);
  EXPECT_FALSE(tool->IsRefused());
  EXPECT_EQ(tool->GetObjectClassId(), kClassFenceGate);
  EXPECT_EQ(tool->GetDefaultProps(), &FenceGate::ClassPropList());
  EXPECT_EQ(tool->GetHostClassId(), kClassFence);
  const QStringList fields = platform::LoadString(tool->GetCommandId()).split(QLatin1Char('\n'));
  ASSERT_EQ(fields.size(), 3);
  EXPECT_EQ(fields[0], QStringLiteral("Fence Gate"));
}

TEST_F(AddFenceGateToolTest, WithoutAFenceItRefusesToStartAndSaysWhy) {
  // Something else to point at: nothing to attach a gate to.
  Add(Point3(400, -1, 400), Point3(800, 0, 800))->SetFlags(PickContext::kObjectGroundSurface, true);
  auto* tool = Use<AddFenceGateTool>(kClassAddFenceGateTool);
  ASSERT_NE(tool, nullptr);
  // A refused tool still exists as an object, so the refusal has to be read from this flag and not
  // from a null pointer.
  EXPECT_TRUE(tool->IsRefused());
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].id, CreateTool::kMsgNoVisibleHost);
  EXPECT_EQ(messages.messages[0].argument, QStringLiteral("Fence"));
  // This point lies on top of the block, so the cursor does have something under it and the absent
  // preview is due to the refusal.
  scene->OnMouseMove(Screen(Point3(600, 0, 600)));
  EXPECT_EQ(tool->GetPreview(), nullptr);
  EXPECT_TRUE(GatesInScene().empty());
}

TEST_F(AddFenceGateToolTest, ThePreviewSitsInTheNearestFenceAndAClickAddsIt) {
  Fence* fence = AddFence({{450, 0, 600}, {750, 0, 600}});
  transformtest::Block* lawn = Add(Point3(400, -1, 400), Point3(800, 0, 800));
  lawn->SetFlags(PickContext::kObjectGroundSurface, true);
  PropRecordList& options = FenceGate::ClassPropList();
  // A copy taken before the edits; options itself is a reference to the list that the whole class
  // shares.
  const PropRecordList saved = options;
  options.SetValue(FenceGate::kPropWidth, QStringLiteral("48"));
  options.SetValue(FenceGate::kPropOpenAngle, QStringLiteral("30"));
  auto* tool = Use<AddFenceGateTool>(kClassAddFenceGateTool);
  ASSERT_NE(tool, nullptr);
  ASSERT_FALSE(tool->IsRefused());

  // On the lawn in front of the fence.
  const QPoint beside = Screen(Point3(560, 0, 640));
  scene->OnMouseMove(beside);
  auto* preview = dynamic_cast<FenceGate*>(tool->GetPreview());
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetHost(), fence);
  EXPECT_FLOAT_EQ(preview->GetWidth(), 48.0f);
  EXPECT_FLOAT_EQ(preview->GetOpenAngle(), 30.0f);
  // Within a pixel of the cursor.
  EXPECT_NEAR(preview->GetMatrix().GetTranslation().x, 560.0f, 2.0f);
  // The cursor is 40 in front of the fence, at z = 640, and the gate moves onto the fence line at
  // z = 600. This limit is tighter than the one for x because rounding the cursor to whole pixels
  // shifts the gate along the fence but not off it.
  EXPECT_NEAR(preview->GetMatrix().GetTranslation().z, 600.0f, 0.01f);
  EXPECT_TRUE(GatesInScene().empty());

  scene->OnLButtonDown(beside);
  scene->OnLButtonUp(beside);
  const std::vector<FenceGate*> added = GatesInScene();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0]->GetHost(), fence);
  EXPECT_FALSE(added[0]->IsUpdating());
  // The link is checked from both ends: the gate names the fence as its host, and the fence lists
  // that gate once.
  ASSERT_EQ(fence->GetGates().size(), 1u);
  EXPECT_EQ(fence->GetGates()[0], ControlRef(added[0]));
  // Keeps the width of 48 and the angle of 30 from reaching later tests in the same process.
  options = saved;
}

}  // namespace
