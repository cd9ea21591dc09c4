// The table of registered control classes, the start-up registration and
// the start-up globals.

#include <gtest/gtest.h>

#include <QSet>
#include <vector>

#include "core/classes.h"
#include "core/control.h"
#include "core/creator.h"
#include "core/globals.h"
#include "support/fakeapp.h"

namespace {

// One expected row of the class table. The base is given by name so that a wrong base id shows up
// as a readable name when a check fails.
struct Entry {
  int id;
  const char* name;
  const char* base;  // "" for Control
  bool createsObjects;
};

TEST(ClassTable, RunsFromOneWithoutGaps) {
  auto table = ClassTable();
  // Stops the test on a wrong size, since the loop below indexes the table up to kClassCount.
  ASSERT_EQ(table.size(), static_cast<size_t>(kClassCount));
  for (int i = 0; i < kClassCount; ++i) {
    EXPECT_EQ(table[i].id, i + 1);
    // Compares addresses, not contents: the lookup has to hand out the table's own row. Row i
    // holds id i + 1, so id 1 is at index 0.
    EXPECT_EQ(FindClassInfo(i + 1), &table[i]);
  }
  // Ids just outside the range, 0 and kClassCount + 1, give null, and the name of an unknown id is
  // empty text.
  EXPECT_EQ(FindClassInfo(0), nullptr);
  EXPECT_EQ(FindClassInfo(kClassCount + 1), nullptr);
  EXPECT_EQ(ClassNameOf(0), QString());
  EXPECT_EQ(ClassNameOf(-5), QString());
}

TEST(ClassTable, SpotChecksAgainstTheRegisteredOrder) {
  const std::vector<Entry> entries = {
      {1, "AccentObject", "Object", false},
      {5, "AddAccentStripTool", "AddShapeTool", true},
      {6, "Control", "", false},
      {7, "LegacyPathGrader", "Object", true},
      {8, "PhotoDesign", "PhotoAccessory", true},
      {12, "LWWaterFlow", "Control", true},
      {13, "Scene", "Control", true},
      {14, "Accessory", "Object", true},
      {23, "CadObject", "Object", false},
      {43, "Curb", "Sidewalk", true},
      {47, "Deck", "Object", true},
      {56, "GeomObj", "Object", false},
      {66, "Object", "Control", false},
      {85, "PhotoText", "CadText", true},
      {99, "LivewalkCamera", "Object", true},
      {110, "ShrubEditor", "TreeEditor", true},
      {118, "RenderTerrain2", "Object", true},
      {121, "WallObject", "Object", false},
      {123, "Window", "WallObject", true},
      {124, "AddAccessoryTool", "CreateTool", true},
      {183, "AddPhotoRectTool", "CreateTool", false},
      {200, "AddLivewalkCameraTool", "AddShapeTool", true},
      {209, "AddShapeTool", "CreateTool", false},
      {222, "ChamferTool", "FilletTool", true},
      {228, "MovePoolLightTool", "MoveTool", true},
      {233, "PanTool", "Tool", true},
      {237, "LivewalkTool", "Tool", true},
      {251, "Tool", "Control", false},
      {252, "TransformTool", "SelectTool", false},
      {254, "ZoomTool", "Tool", true},
      {255, "Bird", "Actor", true},
      {259, "Effect", "Control", false},
      {264, "WaterRippleEmitter", "Effect", true},
      {265, "LMapMgr", "Control", true},
      {266, "Skybox", "Object", true},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    const ClassInfo* info = FindClassInfo(e.id);
    // Ends the test when the id is unknown, because the next lines read through the pointer.
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->name, e.name);
    // Control has no base, and the name of its base id is empty, which matches the "" in its
    // entry.
    EXPECT_EQ(ClassNameOf(info->baseId), QString::fromLatin1(e.base));
    EXPECT_EQ(info->createsObjects, e.createsObjects);
  }
  // The named constants are checked apart from the table, so that a constant and its row cannot
  // drift away from each other.
  EXPECT_EQ(kClassControl, 6);
  EXPECT_EQ(kClassScene, 13);
  EXPECT_EQ(kClassObject, 66);
  EXPECT_EQ(kClassTool, 251);
  EXPECT_EQ(kClassSkybox, 266);
}

TEST(ClassTable, SeventeenAbstractClasses) {
  QStringList abstract;
  for (const ClassInfo& info : ClassTable())
    if (!info.createsObjects) abstract.append(QString::fromLatin1(info.name));
  // The list is in id order, as the loop walks the table. A class that becomes abstract, or stops
  // being so, has to be entered or removed here at its place in that order.
  EXPECT_EQ(abstract, (QStringList{"AccentObject", "Control", "CadObject", "GeomObj", "Object",
                                   "PhotoObject", "PhotoShape", "WallObject", "AddPhotoRectTool",
                                   "AddShapeTool", "AddWallObjectTool", "CreateTool",
                                   "PoolEdgeTool", "SubTransformTool", "Tool", "TransformTool",
                                   "Effect"}));
}

TEST(ClassTable, NamesAreUniqueWithoutRegardToCaseAndEveryChainEndsAtControl) {
  QSet<QString> seen;
  for (const ClassInfo& info : ClassTable()) {
    // The registry finds classes without regard to case, so two names that differ only in case
    // would be impossible to tell apart.
    QString folded = QString::fromLatin1(info.name).toLower();
    EXPECT_FALSE(seen.contains(folded)) << info.name;
    seen.insert(folded);
    // Walking up from each class has to reach Control. The check below adds that Control alone may
    // have no base.
    EXPECT_TRUE(IsClassDerivedFrom(info.id, kClassControl)) << info.name;
    if (info.id != kClassControl) {
      EXPECT_NE(info.baseId, kClassNone) << info.name;
    }
  }
}

TEST(ClassTable, DerivationFollowsTheBaseChain) {
  struct Case {
    int classId;
    int baseId;
    bool derived;
  };
  const std::vector<Case> cases = {
      {kClassPhotoDesign, kClassPhotoAccessory, true},
      {kClassPhotoDesign, kClassPhotoObject, true},
      {kClassPhotoDesign, kClassObject, true},
      {kClassMovePoolLightTool, kClassSelectTool, true},
      {kClassChamferTool, kClassSubSelectTool, true},
      {kClassRoadDecal, kClassRegion, true},
      {kClassBird, kClassActor, true},
      {kClassControl, kClassControl, true},
      {kClassScene, kClassObject, false},
      {kClassObject, kClassAccessory, false},
      {kClassPlant, kClassTool, false},
      {kClassScene, kClassNone, false},
      {0, kClassControl, false},
      {999, kClassControl, false},
  };
  for (const Case& c : cases) {
    // A class counts as derived from itself, and the relation runs one way: PhotoDesign is an
    // Accessory by way of its bases, but Object is not. Scene hangs directly under Control and so
    // is no Object. Unknown ids such as 0 and 999, and kClassNone as the base, answer false.
    EXPECT_EQ(IsClassDerivedFrom(c.classId, c.baseId), c.derived)
        << c.classId << " from " << c.baseId;
  }
}

TEST(ClassTable, NameComparisonFoldsAsciiLettersOnly) {
  EXPECT_TRUE(ClassNamesEqual(u"LMAPMGR", "LMapMgr"));
  EXPECT_TRUE(ClassNamesEqual(u"rendertERRAIN2", u"RenderTerrain2"));
  // A name that is a mere beginning of the other must not match, whichever side is the shorter
  // one.
  EXPECT_FALSE(ClassNamesEqual(u"RenderTerrain", "RenderTerrain2"));
  EXPECT_FALSE(ClassNamesEqual(u"RenderTerrain2", "RenderTerrain"));
  // Unicode folding would turn the long s, U+017F, into a plain s and make these equal. The
  // comparison must leave letters outside ASCII as they are.
  EXPECT_FALSE(ClassNamesEqual(u"\u017Fkybox", "Skybox"));
  EXPECT_FALSE(ClassNamesEqual(u"Sk\u00FDbox", u"SkYbox"));
}

// Start-up registration.

class Deck : public Control {
 public:
  static constexpr int kClassId = kClassDeck;
  using Control::Control;
  // Overrides the id alone. The class name and the kind checks tested further down have to follow
  // from this id and the class table, as the C++ base is plain Control.
  int GetClassId() const override { return kClassId; }
};

// A creator that claims a name and an id.
class ClaimingCreator : public ControlCreator {
 public:
  // Name and id are free to disagree with the table, which lets a test stage one registration
  // fault at a time.
  ClaimingCreator(const char* name, int classId) : name_(name), classId_(classId) {}
  Control* Create(int, uint32_t) const override { return nullptr; }
  int GetClassId() const override { return classId_; }
  QString GetClassName() const override { return QString::fromLatin1(name_); }

 private:
  // Borrowed, not copied, so the text must outlive the creator. The tests pass string literals.
  const char* name_;
  int classId_;
};

class RegistrationTest : public testing::Test {
 protected:
  // Declared before the registry, so it is set up first and torn down last. It collects the fatal
  // errors and log lines that the tests read.
  FakeApp app;
  CreatorRegistry registry;
};

TEST_F(RegistrationTest, EveryClassGetsTheIdOfTheTable) {
  RegisterAllCreators(registry);
  EXPECT_TRUE(app.fatalErrors.isEmpty());
  // Slot 0 stays empty so that a slot number equals the class id, hence one slot more than there
  // are classes.
  ASSERT_EQ(registry.SlotCount(), kClassCount + 1);
  EXPECT_EQ(registry.CreatorAt(0), nullptr);
  for (const ClassInfo& info : ClassTable()) {
    ControlCreator* creator = registry.CreatorAt(info.id);
    ASSERT_NE(creator, nullptr) << info.name;
    EXPECT_EQ(creator->GetClassId(), info.id);
    EXPECT_EQ(creator->GetClassName(), QString::fromLatin1(info.name));
    // Looks up the upper-cased name and expects the very same creator, which proves the search by
    // name ignores case.
    EXPECT_EQ(registry.FindByName(QString::fromLatin1(info.name).toUpper()), creator);
  }
  EXPECT_EQ(registry.CreatorAt(kClassControl), GetCreatorControl());
}

TEST_F(RegistrationTest, ClassesNotYetBuiltRefuseWithALogLine) {
  RegisterAllCreators(registry);
  // Starts from the success value, so the status checked below must have been written by the
  // failed call.
  CreateStatus status = CreateStatus::kCreated;
  EXPECT_EQ(registry.CreateByName(u"deck", 1, 1, &status), nullptr);
  EXPECT_EQ(status, CreateStatus::kNoObject);
  EXPECT_EQ(registry.CreateById(kClassMoveTool, 2, 2), nullptr);
  // One line per refused request. The class was asked for as "deck", but the log uses the table's
  // spelling and adds the id.
  EXPECT_EQ(app.logLines,
            (QStringList{"Control class Deck (47) cannot be created: it is not part of this build",
                         "Control class MoveTool (229) cannot be created: it is not part of this "
                         "build"}));
  EXPECT_TRUE(app.fatalErrors.isEmpty());
}

TEST_F(RegistrationTest, AbstractClassesMakeNothingSilently) {
  RegisterAllCreators(registry);
  for (const char16_t* name : {u"Object", u"Tool", u"Effect", u"CadObject", u"Control"}) {
    CreateStatus status = CreateStatus::kCreated;
    // Abstract classes give the same null and kNoObject as classes that are not built. The
    // difference is the log, which has to stay empty here.
    EXPECT_EQ(registry.CreateByName(QString::fromUtf16(name), 1, 1, &status), nullptr);
    EXPECT_EQ(status, CreateStatus::kNoObject);
  }
  EXPECT_EQ(registry.CreateById(kClassGeomObj, 1, 1), nullptr);
  EXPECT_TRUE(app.logLines.isEmpty());
}

TEST_F(RegistrationTest, ACreatorHandedInTakesItsClassesPlace) {
  // Lives on the stack, and the registry is expected to return this same address, so the creator
  // must exist for as long as the registry is used.
  ClassCreator<Deck> creatorDeck;
  ControlCreator* creators[] = {&creatorDeck};
  RegisterAllCreators(registry, creators);
  EXPECT_TRUE(app.fatalErrors.isEmpty());
  EXPECT_EQ(registry.CreatorAt(kClassDeck), &creatorDeck);
  EXPECT_EQ(registry.SlotCount(), kClassCount + 1);

  Control* deck = registry.CreateByName(u"DECK", 4, 5);
  ASSERT_NE(deck, nullptr);
  EXPECT_EQ(deck->GetClassId(), creatorDeck.GetClassId());
  EXPECT_EQ(deck->GetClassName(), creatorDeck.GetClassName());
  // The C++ class derives from Control alone, so being an Object comes from the base chain in the
  // table and not from the language.
  EXPECT_TRUE(deck->IsKindOf(kClassObject));
  EXPECT_FALSE(deck->IsKindOf(kClassDeckStairs));
  // Made straight from the registry without a control table, so the test has to delete it.
  delete deck;
}

TEST_F(RegistrationTest, FaultyCreatorsTakeTheFatalPath) {
  struct Case {
    const char* name;
    int classId;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"Gazebo", 267, "Creator of unknown control class Gazebo"},
      {"deck", kClassDeck, "Creator of control class Deck spells its name deck"},
      {"Deck", kClassDeckStairs, "Creator of control class Deck answers class id 48, not 47"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.fatalErrors.clear();
    // A registry accepts the registration just once, so each case needs a new one to show its own
    // error.
    CreatorRegistry fresh;
    ClaimingCreator creator(c.name, c.classId);
    ControlCreator* creators[] = {&creator};
    RegisterAllCreators(fresh, creators);
    EXPECT_EQ(app.fatalErrors, QStringList{QString::fromLatin1(c.message)});
    // The faulty creator is left out; the table is registered all the same.
    EXPECT_EQ(fresh.SlotCount(), kClassCount + 1);
    // For the misspelt "deck" this shows that the slot went to another creator, not to the one
    // that was refused.
    EXPECT_NE(fresh.CreatorAt(kClassDeck), &creator);
  }

  app.fatalErrors.clear();
  ClassCreator<Deck> one, two;
  ControlCreator* both[] = {&one, &two};
  RegisterAllCreators(registry, both);
  EXPECT_EQ(app.fatalErrors, QStringList{"Control class Deck has more than one creator"});
  // Of two creators for one class the first handed in keeps the slot, and the second leads to the
  // error.
  EXPECT_EQ(registry.CreatorAt(kClassDeck), &one);

  // Registering a second time would shift every id.
  RegisterAllCreators(registry);
  EXPECT_EQ(app.fatalErrors.last(), QStringLiteral("Control classes are already registered"));
  // The refused second run must add no slots, so the count is the same as after the first.
  EXPECT_EQ(registry.SlotCount(), kClassCount + 1);
}

// Start-up globals.

TEST(StartupGlobals, EmptyBeforeStartUpFilledByItAndReleasedAtExit) {
  // The globals are shared by the whole test program, so an earlier test may have filled them.
  // Releasing first makes the empty checks independent of the test order.
  ReleaseStartupGlobals();
  StartupGlobals& globals = Globals();
  for (const QString& name : globals.plantCategoryNames) EXPECT_TRUE(name.isEmpty());
  EXPECT_TRUE(globals.appStrings.helpFile.isEmpty());
  EXPECT_TRUE(globals.appStrings.versionText.isEmpty());

  LoadPlantCategoryNames();
  EXPECT_EQ(QStringList(globals.plantCategoryNames.begin(), globals.plantCategoryNames.end()),
            (QStringList{"Annuals", "Perennials", "Trees", "Shrubs", "Water Garden", "Tropical",
                         "Cactus", "Annual", "Perennial", "Tree", "Shrub"}));
  globals.appStrings.helpFile = QStringLiteral("help");
  globals.dialogBaseUnitY = 20;
  // With a base unit of 20, 120 dialog units are 120 * 20 / 8 = 300 pixels.
  EXPECT_EQ(DialogUnitsToPixelsY(120), 300);

  ReleaseStartupGlobals();
  // Calls Globals() again instead of using the reference from before the release.
  EXPECT_TRUE(Globals().plantCategoryNames[0].isEmpty());
  EXPECT_TRUE(Globals().appStrings.helpFile.isEmpty());
  EXPECT_EQ(DialogUnitsToPixelsX(85), 85 * 8 / 4);
  // The release also puts the base units back to 8 and 16, so the 20 set above no longer counts:
  // 120 * 16 / 8 is 240, and 85 units across are 170.
  EXPECT_EQ(DialogUnitsToPixelsY(120), 120 * 16 / 8);
}

}  // namespace
