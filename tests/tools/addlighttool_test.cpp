// The landscape light add tool: registered with its command and the
// landscape light's options, and a click that adds a landscape light set up
// from those options (model, elevation and the light's values) at the
// model's own size with no turn.

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "core/proprecord.h"
#include "objects/general/light.h"
#include "platform/stringtable.h"
#include "tools/addlighttool.h"
#include "tools/toolclasses.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace {

// Starts the landscape light tool and checks that a click turns the light's class-wide options
// into one light and one undo step. The fixture registers the light and tool creators and installs
// the tool hooks; a test then starts the tool, sends mouse events to the scene and reads the light
// back from the scene's object list. The option list outlives a single test, so the constructor
// saves it and the destructor puts it back, which leaves a test free to edit it before starting
// the tool.
class AddLightToolTest : public transformtest::TransformToolTest {
 public:
  AddLightToolTest() {
    registry.Register(GetCreatorLight());
    std::vector<ControlCreator*> creators;
    AppendLightToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
    defaults_ = Light::ClassPropList();
  }
  ~AddLightToolTest() override {
    // The tool is destroyed while its hooks are still installed and before the base fixture's
    // destructor runs.
    scene->Tools().DestroyTool();
    UninstallToolHooks();
    Light::ClassPropList() = defaults_;
  }

  // Flushes first so that a light still pending after the click is in the list. With no light the
  // result is null, with several it is the last in update order, so the tests check for a single
  // undo step before calling it.
  Light* AddedLight() {
    scene->FlushPendingObjects();
    Light* added = nullptr;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      if (object->GetClassId() == kClassLight) added = static_cast<Light*>(object);
    }
    return added;
  }

  void Click(const QPoint& at) {
    scene->OnMouseMove(at);
    scene->OnLButtonDown(at);
    scene->OnLButtonUp(at);
  }

 private:
  PropRecordList defaults_;
};

TEST_F(AddLightToolTest, TheToolIsRegisteredWithItsCommandAndOptions) {
  bool registered = false;
  for (const ControlCreator* creator : ToolCreators()) {
    if (creator->GetClassId() == kClassAddLightTool) registered = true;
  }
  EXPECT_TRUE(registered);
  auto* tool = Use<AddLightTool>(kClassAddLightTool);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetClassName(), QStringLiteral("AddLightTool"));
  EXPECT_TRUE(tool->IsKindOf(kClassAddAccessoryTool));
  EXPECT_EQ(tool->GetObjectClassId(), kClassLight);
  // Compares addresses: the tool has to hold the shared list itself, not a copy with equal values.
  EXPECT_EQ(tool->GetDefaultProps(), &Light::ClassPropList());
  EXPECT_EQ(tool->GetPickFlags(), AddAccessoryTool::kPickFlags);
  const QStringList fields = platform::LoadString(tool->GetCommandId()).split(QLatin1Char('\n'));
  ASSERT_EQ(fields.size(), 3);
  EXPECT_EQ(fields[0], QStringLiteral("Landscape Light"));
  EXPECT_EQ(fields[1], QStringLiteral("Add a Landscape Light"));
}

TEST_F(AddLightToolTest, AClickWithTheUntouchedOptionsAddsAWhitePathLight) {
  auto* tool = Use<AddLightTool>(kClassAddLightTool);
  ASSERT_NE(tool, nullptr);
  Click(QPoint(300, 240));
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.GetUndoName(), QStringLiteral("Landscape Light"));
  Light* added = AddedLight();
  ASSERT_NE(added, nullptr);
  EXPECT_FALSE(added->IsUpdating());
  EXPECT_EQ(added->GetModelName(), QString::fromLatin1(Light::kDefaultModel));
  EXPECT_FLOAT_EQ(added->GetRange(), Light::kDefaultRange);
  EXPECT_FLOAT_EQ(added->GetBeamAngle(), Light::kDefaultBeamAngle);
  EXPECT_EQ(added->GetColour(), Light::kDefaultColour);
  EXPECT_FALSE(added->CastsShadows());
  EXPECT_TRUE(added->AddsCorona());
  // The options have no area-of-influence row: a new light shows it.
  EXPECT_TRUE(added->ShowsCone());
}

TEST_F(AddLightToolTest, AClickAddsALightFromTheChangedOptions) {
  const QString bollard = QStringLiteral("data\\light\\Light52.qvm");
  PropRecordList& options = Light::ClassPropList();
  options.SetValue(Accessory::kPropModel, bollard);
  options.SetValue(Accessory::kPropElevation, QStringLiteral("4.000000"));
  options.SetValue(Light::kPropRange, QStringLiteral("96.000000"));
  options.SetValue(Light::kPropBeamAngle, QStringLiteral("45.000000"));
  // This is 0xFFFFC000, above 2147483647, so a signed 32-bit read of the text would not give the
  // value expected below.
  options.SetValue(Light::kPropColour, QStringLiteral("4294950912"));
  // Corona and shadows are both the reverse of what the untouched options give, so a tool that
  // ignored the list would fail.
  options.SetValue(Light::kPropCorona, QStringLiteral("0"));
  options.SetValue(Light::kPropShadows, QStringLiteral("1"));
  auto* tool = Use<AddLightTool>(kClassAddLightTool);
  ASSERT_NE(tool, nullptr);
  Click(QPoint(300, 240));
  ASSERT_EQ(history.Count(), 1);
  Light* added = AddedLight();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetModelName(), bollard);
  EXPECT_FLOAT_EQ(added->GetElevation(), 4.0f);
  EXPECT_FLOAT_EQ(added->GetRange(), 96.0f);
  EXPECT_FLOAT_EQ(added->GetBeamAngle(), 45.0f);
  EXPECT_EQ(added->GetColour(), 4294950912u);
  EXPECT_FALSE(added->AddsCorona());
  EXPECT_TRUE(added->CastsShadows());
  EXPECT_FALSE(added->GetAlignToTerrain());
  EXPECT_FLOAT_EQ(added->GetAngles().y, 0.0f);
}

}  // namespace
