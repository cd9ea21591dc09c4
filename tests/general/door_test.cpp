// Doors: the plan symbol follows the kind of model (garage or ordinary),
// the size limits reach 480, the three flips are properties that rebuild
// the door in place, the panel records and the add tool's defaults, the
// keys (the wall object's, none of its own) and the materials-list line.
#include "objects/general/door.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/objectiterator.h"
#include "core/proprecord.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/scenecmdfixture.h"
#include "support/stubobjectscene.h"
#include "support/wallhostfakes.h"
#include "util/materialslist.h"

namespace {

// A file name without the word garage, so this model counts as an ordinary door. Its lower-case
// form is the key of a box in the fixture's fake models, and the text must match the default model
// of the add tool exactly, case included.
const QString kDoorPath = QStringLiteral("data\\building\\door\\door26.qvm");
// The capital G is deliberate, since the word has to be found whatever its case.
const QString kGaragePath = QStringLiteral("data\\building\\door\\Garage Door1.qvm");
// A model whose origin is at its left edge.
const QString kOffCentrePath = QStringLiteral("data\\building\\door\\offcentre.qvm");

// ChoosePlanSymbol is static and works on two strings alone, so no scene or table is needed. A
// current symbol survives only when it agrees with the model on being a garage one or not;
// otherwise the default of the model's kind replaces it. Without a model there is nothing to
// disagree with, so a current symbol stays and an empty one becomes the ordinary door.
TEST(DoorPlanSymbol, FollowsTheKindOfModelAndKeepsAMatchingChoice) {
  const QString door = Door::DoorSymbol();
  const QString garage = Door::GarageDoorSymbol();
  const QString own = QStringLiteral("data\\symbol\\other\\My Door.sym");
  // Upper case here checks that the symbol's name, like the model's, is searched without regard to
  // case.
  const QString ownGarage = QStringLiteral("data\\symbol\\other\\my GARAGE.sym");
  struct Case {
    const char* name;
    QString model;
    QString current;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"ordinary, none yet", kDoorPath, QString(), door},
      {"ordinary keeps its own", kDoorPath, own, own},
      {"ordinary leaves a garage symbol", kDoorPath, garage, door},
      {"ordinary leaves an own garage symbol", kDoorPath, ownGarage, door},
      {"garage, none yet", kGaragePath, QString(), garage},
      {"garage in any case", QStringLiteral("data\\building\\door\\big garage.qvm"), door, garage},
      {"garage leaves an ordinary symbol", kGaragePath, own, garage},
      {"garage keeps its own garage symbol", kGaragePath, ownGarage, ownGarage},
      {"the folder does not count", QStringLiteral("data\\garage\\door26.qvm"), QString(), door},
      {"no model, none yet", QString(), QString(), door},
      {"no model keeps any", QString(), garage, garage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Door::ChoosePlanSymbol(c.model, c.current), c.expected);
  }
}

// Gives each test one straight wall and a table that can create doors and buildings. The table and
// the scene's object array are process-wide settings, so the fixture swaps its own in and puts the
// former ones back.
class DoorTest : public ::testing::Test {
 protected:
  // The creators are registered before CreateControl is first called, because the table makes an
  // object from the creator registered for its class.
  DoorTest() {
    registry_.Register(GetCreatorDoor());
    registry_.Register(&buildingCreator_);
    table_ = std::make_unique<ControlTable>(registry_);
    previousTable_ = ControlTable::SetCurrent(table_.get());
    previousArray_ = SetSceneObjectArray(&sceneObjects_);
    // This box is 36 wide, 80 high and 4 deep, with x running evenly about the origin. The width
    // of 36 is what the scaling cases start from.
    models_.boxes[kDoorPath.toLower()] = BoundingBox(Point3(-18, 0, -2), Point3(18, 80, 2));
    // The same size, but x runs from 0 to 36. A flip about the origin would move it to -36 to 0,
    // which the bounds checks of the flip test would catch; a centred model would hide that.
    models_.boxes[kOffCentrePath.toLower()] = BoundingBox(Point3(0, 0, -2), Point3(36, 80, 2));
    auto* building = static_cast<TestBuilding*>(table_->CreateControl(kClassBuilding));
    // Two points make a wall 600 long on the x axis, so a door placed at (x, 0, 0) stands on it.
    building->outline = {{1, Point3(0, 0, 0)}, {2, Point3(600, 0, 0)}};
    sceneObjects_.push_back(building);
  }
  // The controls go first, while the array and the table are still current. The globals are then
  // restored before the members they point to are destroyed.
  ~DoorTest() override {
    table_->DestroyAll();
    SetSceneObjectArray(previousArray_);
    ControlTable::SetCurrent(previousTable_);
  }

  // Creates a door, gives it its model and place, then attaches it at the same spot. The door
  // stays in the table and is not put into sceneObjects_, so callers must not delete the pointer.
  Door* Attached(const QString& path, float x = 120.0f) {
    auto* door = static_cast<Door*>(table_->CreateControl(kClassDoor));
    door->Setup(path, Point3(x, 0, 0), 0.0f);
    door->AttachTo(Point3(x, 0, 0), 0, WallHost::kNoWallPoint, nullptr);
    return door;
  }

  // Members are destroyed in reverse order, so the app, scene and models outlive the table and the
  // registry it was built from.
  FakeApp app_;
  StubObjectScene scene_;
  FakeModels models_;
  CreatorRegistry registry_;
  ClassCreator<TestBuilding> buildingCreator_;
  std::unique_ptr<ControlTable> table_;
  ControlTable* previousTable_ = nullptr;
  std::vector<Object*> sceneObjects_;
  const std::vector<Object*>* previousArray_ = nullptr;
};

TEST_F(DoorTest, IsAWallObjectSizedFrom12To480) {
  Door* door = Attached(kDoorPath);
  EXPECT_TRUE(door->IsKindOf(kClassWallObject));
  EXPECT_EQ(door->GetClassName(), QStringLiteral("Door"));
  EXPECT_FLOAT_EQ(door->GetMinSize(), 12.0f);
  EXPECT_FLOAT_EQ(door->GetMaxSize(), 480.0f);
  // The factor is added to a scale of 1, starting from 36: 5 gives 36 * 6 = 216 and 12 gives 36 *
  // 13 = 468. A factor of 20 would give 756 and is held at 480, while -0.9 would give 3.6 and is
  // raised to 12.
  struct Case {
    float factor;
    float width;
  } cases[] = {{5.0f, 216.0f}, {12.0f, 468.0f}, {20.0f, 480.0f}, {-0.9f, 12.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    // A fresh door for each factor, or the widths would build on one another.
    Door* resized = Attached(kDoorPath);
    Point3 centre;
    resized->GetCenter(centre);
    resized->Scale(resized->GetMatrix(), centre, centre, Point3(1, 1, 1),
                   Point3(c.factor, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(resized->GetSize().x, c.width);
  }
  // The panel's size rows carry the door's limits.
  PropRecordList list;
  door->GetProps(list);
  for (int id : {WallObject::kPropWidth, WallObject::kPropHeight}) {
    const PropRecord* size = list.Get(id);
    ASSERT_NE(size, nullptr) << id;
    const PropFloatOptions range = size->ParseFloatOptions();
    EXPECT_FLOAT_EQ(range.minimum, 12.0f);
    EXPECT_FLOAT_EQ(range.maximum, 480.0f);
  }
}

TEST_F(DoorTest, FlipsAreSetAndReadAsPropertiesAndRebuildInPlace) {
  struct Case {
    int id;
    // A pointer to the getter lets one loop check that each property drives its own flag.
    bool (WallObject::*read)() const;
  } cases[] = {
      {Door::kPropFlipModel, &WallObject::IsMirrored},
      {Door::kPropFlipHoriz, &WallObject::IsFlippedHorizontally},
      {Door::kPropFlipVert, &WallObject::IsFlippedVertically},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Door* door = Attached(kOffCentrePath);
    const BoundingBox before = door->GetBounds();
    // The same door goes on, off and on again. The 3 shows that a value other than 0 counts as on
    // and is read back as 1.
    for (const char* value : {"1", "0", "3"}) {
      door->SetProp(c.id, QString::fromUtf8(value));
      const bool on = QString::fromUtf8(value) != QStringLiteral("0");
      EXPECT_EQ((door->*c.read)(), on) << value;
      QString text;
      door->GetProp(c.id, text);
      EXPECT_EQ(text, on ? QStringLiteral("1") : QStringLiteral("0"));
      // Turned about its own middle: the door keeps its place in the wall.
      EXPECT_NEAR(door->GetBounds().min.x, before.min.x, 0.001f);
      EXPECT_NEAR(door->GetBounds().max.x, before.max.x, 0.001f);
    }
  }
  Door* door = Attached(kOffCentrePath);
  // The model flip must also reach the matrix, not just the flag.
  door->SetProp(Door::kPropFlipModel, QStringLiteral("1"));
  EXPECT_TRUE(door->GetMatrix().IsMirrored());
}

TEST_F(DoorTest, PanelRecordsShowOneDoorTitleAndTheDoorLibrary) {
  Door* first = Attached(kDoorPath, 60.0f);
  Door* second = Attached(kDoorPath, 240.0f);
  second->SetProp(Door::kPropFlipModel, QStringLiteral("1"));
  // A selection of two: each adds its records to the same list.
  PropRecordList list;
  // Both calls write into one list, and the second door's model flip differs from the first's. The
  // row for that flip must still be there afterwards.
  first->GetProps(list);
  second->GetProps(list);
  ASSERT_NE(list.Get(Door::kPropDoorTitle), nullptr);
  EXPECT_EQ(list.Get(Door::kPropDoorTitle)->value, QStringLiteral("Edit Door"));
  EXPECT_EQ(list.Get(WallObject::kPropTitle), nullptr);
  const PropRecord* model = list.Get(WallObject::kPropModel);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->context, kClassDoor);
  EXPECT_EQ(model->extra, Door::ModelFolder());
  // Find gives a position, so this checks that the model row comes above the width row. The model
  // was already shown to exist, so a missing row cannot satisfy it.
  EXPECT_LT(list.Find(WallObject::kPropModel), list.Find(WallObject::kPropWidth));
  EXPECT_NE(list.Get(Door::kPropFlipModel), nullptr);
  EXPECT_NE(list.Get(WallObject::kPropEnableBump), nullptr);
  // The other two flips are never shown.
  EXPECT_EQ(list.Get(Door::kPropFlipHoriz), nullptr);
  EXPECT_EQ(list.Get(Door::kPropFlipVert), nullptr);
}

TEST_F(DoorTest, ANewDoorTakesTheAddToolsDefaults) {
  const PropRecordList& defaults = Door::ClassPropList();
  ASSERT_NE(defaults.Get(Door::kPropDoorTitle), nullptr);
  EXPECT_EQ(defaults.Get(Door::kPropDoorTitle)->value, QStringLiteral("Add Door"));
  EXPECT_EQ(defaults.Get(WallObject::kPropTitle), nullptr);
  EXPECT_EQ(defaults.GetString(WallObject::kPropModel, QString()), kDoorPath);

  auto* door = static_cast<Door*>(table_->CreateControl(kClassDoor));
  door->InitAt(Point3(120, 0, 0), defaults);
  EXPECT_EQ(door->GetPath(), kDoorPath);
  EXPECT_FLOAT_EQ(door->GetElevation(), 0.0f);
  EXPECT_FALSE(door->IsMirrored());
  EXPECT_FALSE(door->IsFlippedHorizontally());
  EXPECT_FALSE(door->IsFlippedVertically());

  // The defaults come as a const reference to the class's list, so the changes are made on a copy.
  PropRecordList flipped = defaults;
  flipped.Add(PropRecord::InitInt(Door::kPropFlipHoriz, 1, QString(), kUICheckbox, QString(), 0));
  flipped.Add(PropRecord::InitInt(Door::kPropFlipVert, 1, QString(), kUICheckbox, QString(), 0));
  flipped.SetValue(Door::kPropFlipModel, QStringLiteral("1"));
  auto* other = static_cast<Door*>(table_->CreateControl(kClassDoor));
  other->InitAt(Point3(120, 0, 0), flipped);
  EXPECT_TRUE(other->IsMirrored());
  EXPECT_TRUE(other->IsFlippedHorizontally());
  EXPECT_TRUE(other->IsFlippedVertically());
}

TEST_F(DoorTest, SavesTheWallObjectKeysAndReadsThemBack) {
  Door* door = Attached(kDoorPath);
  // 300 lies between 12 and 480, so it is stored unclamped and differs from the model's own 36.
  door->SetProp(WallObject::kPropWidth, QStringLiteral("300"));
  door->SetProp(Door::kPropFlipVert, QStringLiteral("1"));
  door->SetProp(Door::kPropFlipModel, QStringLiteral("1"));
  const QStringList lines = SavedLines(*door);
  QStringList keys;
  // Only the text before the first equals sign is the key, so signs within a value do no harm.
  for (const QString& line : lines) keys.append(line.section(u'=', 0, 0));
  const int first = static_cast<int>(keys.indexOf(QStringLiteral("Version")));
  // A missing key would give -1, and the comparison below needs a real start.
  ASSERT_GE(first, 0);
  // The rest of the list is compared to its end, so an extra key after these fails as well.
  EXPECT_EQ(keys.mid(first),
            QStringList({"Version", "Path", "Xform", "Elevation", "Width", "Height", "FlipHoriz",
                         "FlipVert", "Mirrored", "Index", "Magic", "ID", "Dist", "EnableBump"}));
  // The copy is neither set up nor attached, so what it saves has to come from the loaded lines.
  auto* copy = static_cast<Door*>(table_->CreateControl(kClassDoor));
  LoadLines(*copy, lines);
  EXPECT_EQ(SavedLines(*copy), lines);
  EXPECT_FLOAT_EQ(copy->GetSize().x, 300.0f);
  EXPECT_TRUE(copy->IsFlippedVertically());
  EXPECT_TRUE(copy->IsMirrored());
}

class DoorListTest : public SceneCommandTest {
 protected:
  // The scene and table used below come from the base fixture, started with the creators of the
  // two classes named here.
  DoorListTest() { StartScene({GetCreatorWallObject(), GetCreatorDoor()}); }
};

TEST_F(DoorListTest, EachDoorIsOneBuildingLineNamedByItsModel) {
  for (const QString& path : {kDoorPath, kDoorPath, kGaragePath}) {
    auto* door = static_cast<Door*>(table.CreateControl(kClassDoor));
    // The doors are set up but not attached, so the list must count them without a wall.
    door->Setup(path, Point3(), 0.0f);
    scene->AddObject(*door, true);
  }
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, true);
  // Quantities are summed rather than lines counted, so 2 + 1 and 1 + 1 + 1 both give 3 and the
  // test does not depend on how equal models are grouped.
  float total = 0.0f;
  for (const MaterialsCategory& category : list.Categories()) {
    for (const MaterialsItem& item : category.items) {
      EXPECT_EQ(category.name, QStringLiteral("Building"));
      EXPECT_EQ(item.kindDescription, QStringLiteral("Door"));
      total += item.quantity;
    }
  }
  EXPECT_FLOAT_EQ(total, 3.0f);
}

}  // namespace
