// The creator registry: registration, creation by name and by id, and the
// default-property lists.

#include <gtest/gtest.h>

#include <vector>

#include "core/control.h"
#include "core/creator.h"
#include "support/fakeapp.h"

namespace {

// Checks that a CreatorRegistry files creators in numbered slots, finds them by class id or by
// name, and makes controls with the id and serial it is given. No table takes part, so a test that
// gets a control deletes it itself. The creators belong to the tests and are registered by
// pointer. Results are told apart in three ways: a control, a known class that makes nothing, and
// an unknown class, which is fatal by id but just logged by name.
class SceneLike : public Control {
 public:
  static constexpr int kClassId = kClassScene;
  using Control::Control;
  int GetClassId() const override { return kClassId; }
};

// Keeps the build order across creators of different classes, which their separate lists cannot
// show.
std::vector<int> gBuilt;

// A creator whose class has a default-property list that is built once.
template <int ClassIdValue>
class ListCreator : public AbstractClassCreator<ClassIdValue> {
 public:
  // The non-empty list serves as the mark that it was built, so a second call adds nothing to
  // either list.
  void BuildPropList() override {
    if (!list.empty()) return;
    list.push_back(ClassIdValue);
    gBuilt.push_back(ClassIdValue);
  }
  std::vector<int> list;
};

class CreatorRegistryTest : public testing::Test {
 protected:
  CreatorRegistryTest() {
    registry.Register(&sceneCreator);
    registry.Register(&objectCreator);
    registry.Register(GetCreatorControl());
  }
  FakeApp app;
  CreatorRegistry registry;
  ClassCreator<SceneLike> sceneCreator;
  AbstractClassCreator<kClassObject> objectCreator;
};

// Slot 0 stays null, which lets Register return 0 for a null creator without meaning a real slot.
TEST(CreatorRegistryBasics, SlotZeroIsEmptyAndTheFirstClassGetsOne) {
  CreatorRegistry registry;
  EXPECT_EQ(registry.SlotCount(), 1);
  EXPECT_EQ(registry.CreatorAt(0), nullptr);
  EXPECT_EQ(registry.Register(nullptr), 0);
  ClassCreator<SceneLike> creator;
  EXPECT_EQ(registry.Register(&creator), 1);
  EXPECT_EQ(registry.CreatorAt(1), &creator);
  EXPECT_EQ(registry.SlotCount(), 2);
}

TEST(CreatorRegistryBasics, InstanceIsMadeOnFirstUseAndFreedOnDemand) {
  CreatorRegistry& first = CreatorRegistry::Instance();
  EXPECT_EQ(&CreatorRegistry::Instance(), &first);
  ClassCreator<SceneLike> creator;
  first.Register(&creator);
  // The instance must go before the local creator does, since it holds a pointer to it. The
  // reference named first is dead from here on. The next Instance call makes a new registry with
  // just the empty slot 0, and the last line frees that one for later tests.
  CreatorRegistry::DestroyInstance();
  EXPECT_EQ(CreatorRegistry::Instance().SlotCount(), 1);
  CreatorRegistry::DestroyInstance();
}

// Id 0 must not lead to the empty slot 0 by way of its null creator; it is reported like an
// unregistered class.
TEST_F(CreatorRegistryTest, ClassIdZeroIsNeverFound) {
  EXPECT_EQ(registry.FindById(0), nullptr);
  EXPECT_EQ(registry.CreateById(0, 1, 1), nullptr);
  EXPECT_EQ(app.fatalErrors, QStringList{QStringLiteral("Control class 0 not found")});
}

TEST_F(CreatorRegistryTest, CreatesByIdWithTheIdAndSerialGiven) {
  // The serial is above 2147483647, so it comes back intact only if it stays unsigned all the way.
  Control* scene = registry.CreateById(kClassScene, 7, 4000000000u);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->GetId(), 7);
  EXPECT_EQ(scene->GetSerial(), 4000000000u);
  EXPECT_EQ(scene->GetClassId(), sceneCreator.GetClassId());
  EXPECT_EQ(scene->GetClassName(), sceneCreator.GetClassName());
  delete scene;
  // The object class is registered but makes nothing, which is not an error. The deck class is not
  // registered, and it alone adds a fatal message.
  EXPECT_EQ(registry.CreateById(kClassObject, 1, 1), nullptr);
  EXPECT_EQ(registry.CreateById(kClassDeck, 1, 1), nullptr);
  EXPECT_EQ(app.fatalErrors, QStringList{QStringLiteral("Control class 47 not found")});
}

// Names must match in full: a trailing space or a missing letter makes a class unknown. Only the
// plain Latin letters are folded, so characters that merely fold to or look like them do not
// match.
TEST_F(CreatorRegistryTest, NamesMatchIgnoringTheCaseOfLettersOnly) {
  struct Case {
    const char16_t* name;
    CreateStatus status;
  };
  const std::vector<Case> cases = {
      {u"Scene", CreateStatus::kCreated},
      {u"scene", CreateStatus::kCreated},
      {u"SCENE", CreateStatus::kCreated},
      {u"sCeNe", CreateStatus::kCreated},
      {u"Control", CreateStatus::kNoObject},
      {u"OBJECT", CreateStatus::kNoObject},
      {u"Scene ", CreateStatus::kUnknownClass},
      {u"Scen", CreateStatus::kUnknownClass},
      {u"", CreateStatus::kUnknownClass},
      {u"\u017Fcene", CreateStatus::kUnknownClass},  // long s folds to s elsewhere, not here
      {u"Sc\u0435ne", CreateStatus::kUnknownClass},  // Cyrillic e
  };
  for (const Case& c : cases) {
    QString name = QString::fromUtf16(c.name);
    SCOPED_TRACE(name.toStdString());
    CreateStatus status = CreateStatus::kCreated;
    Control* control = registry.CreateByName(name, 3, 9, &status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(control != nullptr, c.status == CreateStatus::kCreated);
    if (control) {
      EXPECT_EQ(control->GetClassId(), kClassScene);
    }
    // Deleting null is harmless, so the cases that make nothing need no check.
    delete control;
  }
  // Unknown names are logged, never fatal: they come from files.
  EXPECT_TRUE(app.fatalErrors.isEmpty());
  EXPECT_TRUE(app.logLines.contains(QStringLiteral("Control class Scen not found")));
}

TEST_F(CreatorRegistryTest, CreatorOfControlIsRegisteredAsControlAndMakesNothing) {
  ControlCreator* creator = GetCreatorControl();
  EXPECT_EQ(creator->GetClassId(), kClassControl);
  EXPECT_EQ(creator->GetClassName(), QStringLiteral("Control"));
  EXPECT_EQ(creator->Create(1, 1), nullptr);
  EXPECT_EQ(registry.FindByName(u"control"), creator);
  EXPECT_EQ(registry.FindById(kClassControl), creator);
}

TEST(CreatorRegistryPropLists, BuiltInClassIdOrderOncePerRun) {
  CreatorRegistry registry;
  ListCreator<kClassObject> object;
  ListCreator<kClassAccessory> accessory;
  ListCreator<kClassPlant> plant;
  registry.Register(&object);
  registry.Register(&accessory);
  registry.Register(&plant);
  gBuilt.clear();
  registry.BuildAllPropLists();
  EXPECT_EQ(gBuilt, (std::vector<int>{kClassObject, kClassAccessory, kClassPlant}));
  // The second run finds each list filled, so gBuilt stays at three entries and the plant list at
  // one.
  registry.BuildAllPropLists();
  EXPECT_EQ(gBuilt.size(), 3u);
  EXPECT_EQ(plant.list.size(), 1u);
}

}  // namespace
