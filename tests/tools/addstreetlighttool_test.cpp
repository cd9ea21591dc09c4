// The street light add tool: registered with its command and the street
// light's options, and a click that adds a street light set up from those
// options (model, elevation and the light's values) at the model's own
// size with no turn.

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "core/proprecord.h"
#include "objects/general/streetlight.h"
#include "platform/stringtable.h"
#include "tools/addstreetlighttool.h"
#include "tools/toolclasses.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace {

// Both tests work on the option list that StreetLight::ClassPropList() returns by reference, so
// the fixture copies it before a test writes to it and puts it back afterwards.
class AddStreetLightToolTest : public transformtest::TransformToolTest {
 public:
  AddStreetLightToolTest() {
    registry.Register(GetCreatorStreetLight());
    std::vector<ControlCreator*> creators;
    AppendStreetLightToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
    defaults_ = StreetLight::ClassPropList();
  }
  // Runs even when an ASSERT ends a test early, so changed options don't leak into later tests.
  // The tool goes first, while the hooks are still installed.
  ~AddStreetLightToolTest() override {
    scene->Tools().DestroyTool();
    UninstallToolHooks();
    StreetLight::ClassPropList() = defaults_;
  }

 private:
  PropRecordList defaults_;
};

TEST_F(AddStreetLightToolTest, TheToolIsRegisteredWithItsCommandAndOptions) {
  int found = 0;
  // Counts matches instead of stopping at the first, so a class registered twice fails as well as
  // one left out.
  for (const ControlCreator* creator : ToolCreators()) {
    if (creator->GetClassId() == kClassAddStreetLightTool) ++found;
  }
  EXPECT_EQ(found, 1);
  auto* tool = Use<AddStreetLightTool>(kClassAddStreetLightTool);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetClassName(), QStringLiteral("AddStreetLightTool"));
  EXPECT_TRUE(tool->IsKindOf(kClassAddAccessoryTool));
  EXPECT_EQ(tool->GetObjectClassId(), kClassStreetLight);
  // Compares addresses: the tool must point at the shared list itself, so that values set there
  // reach it.
  EXPECT_EQ(tool->GetDefaultProps(), &StreetLight::ClassPropList());
  EXPECT_EQ(tool->GetPickFlags(), AddAccessoryTool::kPickFlags);
  // The command's string holds three fields separated by newlines. The size is asserted first
  // because the indexing below relies on it.
  const QStringList fields = platform::LoadString(tool->GetCommandId()).split(QLatin1Char('\n'));
  ASSERT_EQ(fields.size(), 3);
  EXPECT_EQ(fields[0], QStringLiteral("Street Light"));
  EXPECT_EQ(fields[1], QStringLiteral("Add a Street Light"));
}

TEST_F(AddStreetLightToolTest, AClickAddsAStreetLightFromTheOptions) {
  const QString lantern = QStringLiteral("data\\road\\light\\Street Light3.qvm");
  PropRecordList& options = StreetLight::ClassPropList();
  options.SetValue(Accessory::kPropModel, lantern);
  options.SetValue(Accessory::kPropElevation, QStringLiteral("6.000000"));
  options.SetValue(Light::kPropRange, QStringLiteral("180.000000"));
  // The colour is stored as unsigned decimal text: 4294950912 is 0xFFFFC000, too large for a
  // signed 32-bit integer.
  options.SetValue(Light::kPropColour, QStringLiteral("4294950912"));
  options.SetValue(Light::kPropShadows, QStringLiteral("1"));
  auto* tool = Use<AddStreetLightTool>(kClassAddStreetLightTool);
  ASSERT_NE(tool, nullptr);
  const QPoint at(300, 240);
  // Press and release at one pixel make this a click without a drag, which is why the angle
  // expected at the end is 0.
  scene->OnMouseMove(at);
  scene->OnLButtonDown(at);
  scene->OnLButtonUp(at);
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.GetUndoName(), QStringLiteral("Street Light"));
  // A new object may still be pending, so it is flushed into the list before the search.
  scene->FlushPendingObjects();
  StreetLight* added = nullptr;
  for (Object* object : scene->GetObjectList().UpdateOrder()) {
    if (object->GetClassId() == kClassStreetLight) added = static_cast<StreetLight*>(object);
  }
  ASSERT_NE(added, nullptr);
  EXPECT_FALSE(added->IsUpdating());
  EXPECT_EQ(added->GetModelName(), lantern);
  EXPECT_FLOAT_EQ(added->GetElevation(), 6.0f);
  EXPECT_FLOAT_EQ(added->GetRange(), 180.0f);
  EXPECT_EQ(added->GetColour(), 4294950912u);
  EXPECT_TRUE(added->CastsShadows());
  // The test sets no option for the cone, the terrain alignment or the angle, so these three check
  // what a light gets without one.
  EXPECT_TRUE(added->ShowsCone());
  EXPECT_FALSE(added->GetAlignToTerrain());
  EXPECT_FLOAT_EQ(added->GetAngles().y, 0.0f);
}

}  // namespace
