// The column, part, pool accessory and rock add tools: each registered
// with its command and its class's options, and a click that adds an
// object of the class set up from those options (model, elevation and,
// for rocks, the texture) at the model's own size with no turn.

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "core/proprecord.h"
#include "objects/general/column.h"
#include "objects/water/poolaccessory.h"
#include "objects/water/rock.h"
#include "platform/stringtable.h"
#include "tools/addlibrarytools.h"
#include "tools/toolclasses.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace {

// Puts four add tools through the same two checks, driven by a table that ties each tool class to
// its object class, options list, strings and a model. The options lists belong to the object
// classes and outlive a test, so the fixture copies them at the start and writes them back at the
// end, which leaves the tests free to edit them. Each round starts one tool, checks it and
// destroys it before the next row.
struct ToolCase {
  int toolClass;
  const char* toolName;
  int objectClass;
  // A function and not a reference, so building the table does not touch the lists; they are first
  // fetched when a test runs.
  PropRecordList& (*options)();
  const char* caption;
  const char* tooltip;
  const char* model;
};

const ToolCase kTools[] = {
    {kClassAddColumnTool, "AddColumnTool", kClassColumn, &Column::ClassPropList, "Column",
     "Add a Column", "data\\column\\column2.qvm"},
    {kClassAddPartTool, "AddPartTool", kClassPartObj, &PartObj::ClassPropList, "Part",
     "Add a Part", "data\\part\\Cone1.qvm"},
    {kClassAddPoolAccessoryTool, "AddPoolAccessoryTool", kClassPoolAccessory,
     &PoolAccessory::ClassPropList, "Pool Accessory", "Add a Pool Accessory",
     "data\\pool\\accessory\\Rail1.qvm"},
    {kClassAddRockTool, "AddRockTool", kClassRock, &Rock::ClassPropList, "Rock", "Add a Rock",
     "data\\rock\\model\\Tall Rock1.qvm"},
};

class AddLibraryToolsTest : public transformtest::TransformToolTest {
 public:
  // The base is built without creators here, so the object classes are registered by hand along
  // with the tools.
  AddLibraryToolsTest() {
    registry.Register(GetCreatorColumn());
    registry.Register(GetCreatorPartObj());
    registry.Register(GetCreatorPoolAccessory());
    registry.Register(GetCreatorRock());
    std::vector<ControlCreator*> creators;
    AppendLibraryToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
    // Stores copies in table order, so saved_[i] belongs to kTools[i]; the destructor relies on
    // that match.
    for (const ToolCase& c : kTools) saved_.push_back(c.options());
  }
  ~AddLibraryToolsTest() override {
    scene->Tools().DestroyTool();
    UninstallToolHooks();
    // Runs after the tool is gone, so no live tool sees its options change.
    for (size_t i = 0; i < saved_.size(); ++i) kTools[i].options() = saved_[i];
  }

 private:
  std::vector<PropRecordList> saved_;
};

TEST_F(AddLibraryToolsTest, EachToolIsRegisteredWithItsCommandAndOptions) {
  for (const ToolCase& c : kTools) {
    SCOPED_TRACE(c.toolName);
    int found = 0;
    for (const ControlCreator* creator : ToolCreators()) {
      if (creator->GetClassId() == c.toolClass) ++found;
    }
    EXPECT_EQ(found, 1);
    auto* tool = Use<AddAccessoryTool>(c.toolClass);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetClassName(), QString::fromLatin1(c.toolName));
    // Use has already checked the C++ type; this asks the class id chain, which is a separate
    // record of the same parentage.
    EXPECT_TRUE(tool->IsKindOf(kClassAddAccessoryTool));
    EXPECT_EQ(tool->GetObjectClassId(), c.objectClass);
    EXPECT_EQ(tool->GetDefaultProps(), &c.options());
    const QStringList fields =
        platform::LoadString(tool->GetCommandId()).split(QLatin1Char('\n'));
    // Guards the two lookups below, which would be out of range if the string had no line break.
    ASSERT_GE(fields.size(), 2);
    EXPECT_EQ(fields[0], QString::fromLatin1(c.caption));
    EXPECT_EQ(fields[1], QString::fromLatin1(c.tooltip));
    scene->Tools().DestroyTool();
  }
}

TEST_F(AddLibraryToolsTest, AClickAddsAnObjectFromTheOptions) {
  const QString granite = QStringLiteral("data\\rock\\rock30.jpg");
  for (const ToolCase& c : kTools) {
    SCOPED_TRACE(c.toolName);
    PropRecordList& options = c.options();
    // The options are filled in before the tool starts, and as text: the elevation "6.000000" has
    // to come back from the object as the number 6.
    options.SetValue(Accessory::kPropModel, QString::fromLatin1(c.model));
    options.SetValue(Accessory::kPropElevation, QStringLiteral("6.000000"));
    options.SetValue(Rock::kPropTexture, granite);  // rocks only have it
    auto* tool = Use<AddAccessoryTool>(c.toolClass);
    ASSERT_NE(tool, nullptr);
    const QPoint at(300, 240);
    scene->OnMouseMove(at);
    scene->OnLButtonDown(at);
    scene->OnLButtonUp(at);
    scene->FlushPendingObjects();
    Accessory* added = nullptr;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      // Objects from earlier rows stay in the scene, but no two rows share an object class, so the
      // id picks out this row's own. It also settles the type before the static_cast, which relies
      // on all four classes deriving from Accessory.
      if (object->GetClassId() == c.objectClass) added = static_cast<Accessory*>(object);
    }
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(added->IsUpdating());
    EXPECT_EQ(added->GetModelName(), QString::fromLatin1(c.model));
    EXPECT_FLOAT_EQ(added->GetElevation(), 6.0f);
    EXPECT_FALSE(added->GetAlignToTerrain());
    EXPECT_FLOAT_EQ(added->GetAngles().y, 0.0f);
    // The id check has to come before this cast, because the other three classes are not rocks.
    if (c.objectClass == kClassRock) {
      EXPECT_EQ(static_cast<Rock*>(added)->GetTexture(), granite);
    }
    scene->Tools().DestroyTool();
  }
}

}  // namespace
