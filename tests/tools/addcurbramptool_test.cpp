// The curb-ramp add tool with real sidewalks and ramps: registered over the
// ramp's options; without a visible sidewalk, road or curb it does not
// start and names all three; pointed at the lawn beside a sidewalk its
// preview sits on that sidewalk with the options' width, and a click adds
// the ramp there, listed by the sidewalk.

#include "tools/addcurbramptool.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "objects/paving/curbramp.h"
#include "objects/paving/sidewalk.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "tools/toolclasses.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace {

// One recorded message box call. The string id and its argument are kept so that a test can check
// which text was asked for and what was filled into it.
struct Message {
  int id;
  QString argument;
};

// Takes the place of the scene's frame for the length of a test, so a message raised by the tool
// lands in a list instead of waiting for a user. Answering kIdOk lets the caller carry on at once.
class MessageFrame : public SceneFrame {
 public:
  int MessageBox(int stringId, const QString& argument, int) override {
    messages.push_back({stringId, argument});
    return platform::kIdOk;
  }
  std::vector<Message> messages;
};

// Builds a scene that can create sidewalks and ramps, then adds the ramp tool to the same
// registry. The recording frame goes in before any tool can start, because a refusal raises its
// message during the start itself.
class AddCurbRampToolTest : public transformtest::TransformToolTest {
 public:
  AddCurbRampToolTest()
      : TransformToolTest(std::vector<ControlCreator*>{GetCreatorSidewalk(), GetCreatorCurbRamp()}) {
    previousFrame_ = SetSceneFrame(&messages);
    std::vector<ControlCreator*> creators;
    AppendAddCurbRampToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
  }
  ~AddCurbRampToolTest() override {
    // The tool goes first, while the hooks and the recording frame are still in place. The earlier
    // frame is put back before the messages member is destroyed, so the scene is not left pointing
    // at a dead frame.
    scene->Tools().DestroyTool();
    UninstallToolHooks();
    SetSceneFrame(previousFrame_);
  }

  // Gives every point the line type, so the path is straight between points. The type list must be
  // as long as the point list, which is why it is sized from it.
  Sidewalk* AddSidewalk(const std::vector<Point3>& points) {
    auto* sidewalk = static_cast<Sidewalk*>(table.CreateControl(kClassSidewalk));
    sidewalk->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine), false,
                             Sidewalk::ClassPropList());
    scene->AddObject(*sidewalk, true);
    return sidewalk;
  }

  // Filters the scene's own object list by type. A preview held by the tool does not show up here,
  // which lets the tests tell a preview from an added ramp.
  std::vector<CurbRamp*> RampsInScene() const {
    std::vector<CurbRamp*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder())
      if (auto* ramp = dynamic_cast<CurbRamp*>(object)) out.push_back(ramp);
    return out;
  }

  MessageFrame messages;

 private:
  SceneFrame* previousFrame_ = nullptr;
};

TEST_F(AddCurbRampToolTest, IsRegisteredOverTheRampOptions) {
  // Counting the matches, rather than stopping at the first, also catches a tool that was
  // registered twice.
  int found = 0;
  for (const ControlCreator* creator : ToolCreators())
    if (creator->GetClassId() == kClassAddCurbRampTool) ++found;
  EXPECT_EQ(found, 1);
  // The tool needs a host in view when it starts; without this sidewalk it would be refused.
  AddSidewalk({{450, 0, 600}, {750, 0, 600}});
  auto* tool = Use<AddCurbRampTool>(kClassAddCurbRampTool);
  ASSERT_NE(tool, nullptr);
  EXPECT_FALSE(tool->IsRefused());
  EXPECT_EQ(tool->GetObjectClassId(), kClassCurbRamp);
  EXPECT_EQ(tool->GetDefaultProps(), &CurbRamp::ClassPropList());
  EXPECT_EQ(tool->GetCommandId(), 1568);
  const QStringList fields = platform::LoadString(tool->GetCommandId()).split(QLatin1Char('\n'));
  ASSERT_EQ(fields.size(), 3);
  EXPECT_EQ(fields[0], QStringLiteral("Curb Ramp"));
}

TEST_F(AddCurbRampToolTest, WithoutAHostItRefusesToStartAndNamesThemAll) {
  // Bare ground to point at: nothing to cut a ramp into.
  Add(Point3(400, -1, 400), Point3(800, 0, 800))->SetFlags(PickContext::kObjectGroundSurface, true);
  auto* tool = Use<AddCurbRampTool>(kClassAddCurbRampTool);
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->IsRefused());
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].id, CreateTool::kMsgNoVisibleHost);
  EXPECT_EQ(messages.messages[0].argument, QStringLiteral("Sidewalk/Road/Curb"));
  // Even with the cursor over the ground, a refused tool must not build a preview.
  scene->OnMouseMove(Screen(Point3(600, 0, 600)));
  EXPECT_EQ(tool->GetPreview(), nullptr);
  EXPECT_TRUE(RampsInScene().empty());
}

TEST_F(AddCurbRampToolTest, ThePreviewSitsOnTheNearestSidewalkAndAClickAddsIt) {
  Sidewalk* sidewalk = AddSidewalk({{450, 0, 600}, {750, 0, 600}});
  Add(Point3(400, -1, 400), Point3(800, 0, 800))->SetFlags(PickContext::kObjectGroundSurface, true);
  PropRecordList& options = CurbRamp::ClassPropList();
  // The option list is shared by the whole class, so a copy of its values is taken before the
  // width is changed and written back at the end.
  const PropRecordList saved = options;
  options.SetValue(CurbRamp::kPropWidth, QStringLiteral("48"));
  auto* tool = Use<AddCurbRampTool>(kClassAddCurbRampTool);
  ASSERT_NE(tool, nullptr);
  ASSERT_FALSE(tool->IsRefused());

  // On the lawn beside the sidewalk.
  const QPoint beside = Screen(Point3(560, 0, 640));
  scene->OnMouseMove(beside);
  auto* preview = dynamic_cast<CurbRamp*>(tool->GetPreview());
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetHost(), sidewalk);
  EXPECT_TRUE(preview->IsUpdating());
  EXPECT_FLOAT_EQ(preview->GetWidth(), 48.0f);
  // Within a pixel or two of the cursor.
  EXPECT_NEAR(preview->GetPlace().position.x, 560.0f, 2.0f);
  // The cursor is at z 640, 40 away from the sidewalk's line at z 600, and the ramp must land on
  // that line. Depth is therefore checked tightly, while x follows the cursor and gets 2 units of
  // slack for whole-pixel screen points.
  EXPECT_NEAR(preview->GetPlace().position.z, 600.0f, 0.01f);
  EXPECT_TRUE(RampsInScene().empty());

  scene->OnLButtonDown(beside);
  scene->OnLButtonUp(beside);
  const std::vector<CurbRamp*> added = RampsInScene();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0]->GetHost(), sidewalk);
  EXPECT_FALSE(added[0]->IsUpdating());
  // The link has to hold from both ends: the ramp names its host, and the sidewalk lists the ramp
  // exactly once.
  ASSERT_EQ(sidewalk->GetRampManager().GetRampRefs().size(), 1u);
  EXPECT_EQ(sidewalk->GetRampManager().GetRampRefs()[0], ControlRef(added[0]));
  EXPECT_TRUE(sidewalk->IsDirty());
  options = saved;
}

}  // namespace
