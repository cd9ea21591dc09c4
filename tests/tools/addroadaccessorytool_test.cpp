// The road accessory add tool: registered with its command and the road
// accessory's options, and a click that adds a road accessory set up from
// those options (model and elevation) at the model's own size, never aligned
// to the terrain.

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "core/proprecord.h"
#include "objects/general/roadaccessory.h"
#include "platform/stringtable.h"
#include "tools/addroadaccessorytool.h"
#include "tools/toolclasses.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace {

// Tests the one-click placing of road accessories: first how the tool is registered and described,
// then that a click turns the current options into an object. Those options sit in a list shared
// by the whole class, so the fixture copies it during setup and puts the copy back at the end.
// Creators and hooks go in before a tool is started, and the tool is destroyed before the hooks
// are removed.
class AddRoadAccessoryToolTest : public transformtest::TransformToolTest {
 public:
  AddRoadAccessoryToolTest() {
    registry.Register(GetCreatorRoadAccessory());
    std::vector<ControlCreator*> creators;
    AppendRoadAccessoryToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
    defaults_ = RoadAccessory::ClassPropList();
  }
  ~AddRoadAccessoryToolTest() override {
    scene->Tools().DestroyTool();
    UninstallToolHooks();
    // Assigning the contents back keeps the list itself in place, the same object the tool returns
    // from GetDefaultProps.
    RoadAccessory::ClassPropList() = defaults_;
  }

 private:
  PropRecordList defaults_;
};

TEST_F(AddRoadAccessoryToolTest, TheToolIsRegisteredWithItsCommandAndOptions) {
  // Counting to the end, not stopping at the first match, also catches a tool registered twice.
  int found = 0;
  for (const ControlCreator* creator : ToolCreators()) {
    if (creator->GetClassId() == kClassAddRoadAccessoryTool) ++found;
  }
  EXPECT_EQ(found, 1);
  auto* tool = Use<AddRoadAccessoryTool>(kClassAddRoadAccessoryTool);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetClassName(), QStringLiteral("AddRoadAccessoryTool"));
  EXPECT_TRUE(tool->IsKindOf(kClassAddAccessoryTool));
  EXPECT_EQ(tool->GetObjectClassId(), kClassRoadAccessory);
  EXPECT_EQ(tool->GetDefaultProps(), &RoadAccessory::ClassPropList());
  EXPECT_EQ(tool->GetPickFlags(), AddAccessoryTool::kPickFlags);
  // The command's string holds three fields split by line breaks; the first is the same text that
  // names the undo step in the next test.
  const QStringList fields = platform::LoadString(tool->GetCommandId()).split(QLatin1Char('\n'));
  ASSERT_EQ(fields.size(), 3);
  EXPECT_EQ(fields[0], QStringLiteral("Road Accessory"));
  EXPECT_EQ(fields[1], QStringLiteral("Add a Road Accessory"));
}

TEST_F(AddRoadAccessoryToolTest, AClickAddsARoadAccessoryFromTheOptions) {
  const QString hydrant = QStringLiteral("data\\road\\accessory\\Fire Hydrant1.qvm");
  PropRecordList& options = RoadAccessory::ClassPropList();
  options.SetValue(Accessory::kPropModel, hydrant);
  options.SetValue(Accessory::kPropElevation, QStringLiteral("6.000000"));
  // The road tool places upright whatever the option says.
  options.SetValue(Accessory::kPropAlign, QStringLiteral("1"));
  // Started after the options are set, so the tool finds them whenever it reads them.
  auto* tool = Use<AddRoadAccessoryTool>(kClassAddRoadAccessoryTool);
  ASSERT_NE(tool, nullptr);
  const QPoint at(300, 240);
  scene->OnMouseMove(at);
  scene->OnLButtonDown(at);
  scene->OnLButtonUp(at);
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.GetUndoName(), QStringLiteral("Road Accessory"));
  scene->FlushPendingObjects();
  RoadAccessory* added = nullptr;
  for (Object* object : scene->GetObjectList().UpdateOrder()) {
    // The exact class id match is what makes the static_cast valid; if several objects matched,
    // the last would be kept.
    if (object->GetClassId() == kClassRoadAccessory) added = static_cast<RoadAccessory*>(object);
  }
  ASSERT_NE(added, nullptr);
  EXPECT_FALSE(added->IsUpdating());
  // The model name comes back just as the option held it, with single backslashes.
  EXPECT_EQ(added->GetModelName(), hydrant);
  EXPECT_FLOAT_EQ(added->GetElevation(), 6.0f);
  EXPECT_FALSE(added->GetAlignToTerrain());
  EXPECT_FLOAT_EQ(added->GetAngles().y, 0.0f);
}

}  // namespace
