/*
 * Checks road decals as a variation on overlays: they share the overlay's properties and saved
 * keys but bring their own picture, panel titles, size limits and materials category. The fixture
 * starts a scene that knows both classes and gives the fake renderer a picture of fixed
 * proportions, from which a new decal's length follows. Objects are created in the control table,
 * placed with InitAt and then added to the scene; tests of class or loading may skip the last two
 * steps.
 */
#include "objects/paving/roaddecal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>
#include <vector>

#include "util/materialslist.h"
#include "core/proprecord.h"
#include "plan/fakeplanrenderer.h"
#include "support/savedlines.h"
#include "support/scenecmdfixture.h"

namespace {

// Keeps the list's order, so the comparisons below fix the order of the records as well as which
// ones there are.
std::vector<int> Ids(const PropRecordList& list) {
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  return ids;
}

class RoadDecalTest : public SceneCommandTest {
 protected:
  RoadDecalTest() {
    StartScene({GetCreatorOverlay(), GetCreatorRoadDecal()});
    // A picture 3 wide for every 2 high.
    renderer.pictureWidth = 300;
    renderer.pictureHeight = 200;
  }

  template <class T>
  T* Add(const Point3& at) {
    auto* object = static_cast<T*>(table.CreateControl(T::kClassId));
    // The two InitAt functions take different arguments. `if constexpr` drops the branch that
    // doesn't fit T, where a plain `if` would need both to compile.
    if constexpr (std::is_same_v<T, RoadDecal>) {
      object->InitAt(at);
    } else {
      object->InitAt(at, nullptr);
    }
    scene->AddObject(*object, true);
    return object;
  }

  FakePlanRenderer renderer;
};

}  // namespace

TEST_F(RoadDecalTest, ADecalIsAnOverlayAndARegion) {
  // Kind and class name belong to the class, so neither object needs placing.
  auto* decal = static_cast<RoadDecal*>(table.CreateControl(kClassRoadDecal));
  auto* overlay = static_cast<Overlay*>(table.CreateControl(kClassOverlay));
  struct Case {
    Object* object;
    int classId;
    bool kind;
  };
  // The relation runs one way: a decal counts as an overlay and a region, but an overlay is not a
  // decal.
  const Case cases[] = {
      {decal, kClassRoadDecal, true}, {decal, kClassOverlay, true},  {decal, kClassRegion, true},
      {overlay, kClassOverlay, true}, {overlay, kClassRoadDecal, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.object->IsKindOf(c.classId), c.kind) << c.classId;
  EXPECT_EQ(decal->GetClassName(), QStringLiteral("RoadDecal"));
  EXPECT_EQ(overlay->GetClassName(), QStringLiteral("Overlay"));
}

TEST_F(RoadDecalTest, ANewDecalIsTheWheelchairFourFeetWide) {
  RoadDecal* decal = Add<RoadDecal>(Point3(100, 30, 200));
  EXPECT_EQ(decal->TextureName(), QString::fromLatin1(RoadDecal::kDefaultPicture));
  EXPECT_FLOAT_EQ(decal->GetWidth(), 48.0f);
  // The length follows the picture: 48 x 200 / 300 = 32.
  EXPECT_FLOAT_EQ(decal->GetLength(), 32.0f);
  EXPECT_TRUE(decal->GetScaleEvenly());
  EXPECT_TRUE(decal->GetShowInLivewalk());
  EXPECT_FALSE(decal->GetMirror());
  EXPECT_FLOAT_EQ(decal->GetTransparency(), 0.0f);
  // The decal was placed at height 30 but lies at 0; x and z alone come from the given point.
  EXPECT_FLOAT_EQ(decal->GetPos().y, 0.0f);

  const PropRecordList& defaults = RoadDecal::ClassPropList();
  EXPECT_EQ(Ids(defaults), (std::vector<int>{43, 3, 4, 36, 11, 37, 38, 39, 40, 41}));
  EXPECT_EQ(defaults.Get(43)->value, QStringLiteral("Add Road Decal"));
  EXPECT_EQ(defaults.Get(4)->extra, QStringLiteral("data\\road\\decal\\"));
  EXPECT_EQ(defaults.Get(4)->context, kClassRoadDecal);
}

TEST_F(RoadDecalTest, ThePanelTakesSmallerSizesThanTheScaleTool) {
  RoadDecal* decal = Add<RoadDecal>(Point3(100, 0, 200));
  PropRecordList list;
  decal->GetProps(list);
  // The panel's list is the default list with record 42 added at the end, and its title says Edit
  // where the default says Add.
  EXPECT_EQ(Ids(list), (std::vector<int>{43, 3, 4, 36, 11, 37, 38, 39, 40, 41, 42}));
  EXPECT_EQ(list.Get(43)->value, QStringLiteral("Edit Road Decal"));
  const PropRecord& picker = *list.Get(4);
  EXPECT_EQ(picker.flags, QStringLiteral("Road Decals"));
  EXPECT_EQ(picker.context, kClassRoadDecal);
  for (const int id : {Overlay::kPropWidth, Overlay::kPropLength}) {
    const PropFloatOptions options = list.Get(id)->ParseFloatOptions();
    EXPECT_FLOAT_EQ(options.minimum, 3.0f) << id;
    EXPECT_FLOAT_EQ(options.maximum, 18000.0f) << id;
    EXPECT_FLOAT_EQ(options.sliderMinimum, 6.0f) << id;
    EXPECT_FLOAT_EQ(options.sliderMaximum, 600.0f) << id;
  }

  // Even scaling goes off first, so that the new width leaves the length at 32.
  decal->SetProp(Overlay::kPropScaleEvenly, "0");
  decal->SetProp(Overlay::kPropWidth, "3");
  EXPECT_FLOAT_EQ(decal->GetWidth(), 3.0f);
  decal->Scale(decal->GetMatrix(), decal->GetPos(), decal->GetPos(), Point3(3, 1, 32),
               Point3(0.5f, 0, 0.0f));
  // The panel accepted a width of 3, but scaling the same decal brings it up to 12, the scale
  // tool's higher lower limit. The length, already above that, stays at 32.
  EXPECT_FLOAT_EQ(decal->GetWidth(), 12.0f);
  EXPECT_FLOAT_EQ(decal->GetLength(), 32.0f);
}

TEST_F(RoadDecalTest, DecalsAreListedUnderRoadAndOverlaysUnderUtility) {
  Add<Overlay>(Point3(100, 0, 100));
  Add<RoadDecal>(Point3(400, 0, 100));
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, true);
  std::vector<std::pair<QString, QString>> lines;
  for (const MaterialsCategory& category : list.Categories())
    for (const MaterialsItem& item : category.items) {
      lines.emplace_back(category.name, item.kindDescription);
      // Overlays and decals are counted by the piece, not by area.
      EXPECT_FLOAT_EQ(item.quantity, 1.0f);
    }
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      std::make_pair(QStringLiteral("Utility"), QStringLiteral("Overlay"))),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      std::make_pair(QStringLiteral("Road"), QStringLiteral("Road Decal"))),
            lines.end());
}

TEST_F(RoadDecalTest, ADecalKeepsTheOverlaysKeys) {
  RoadDecal* decal = Add<RoadDecal>(Point3(100, 0, 200));
  // Angle and transparency are changed from their starting values, so a load that dropped them
  // would show up in the comparison.
  decal->SetProp(Overlay::kPropAngle, "45");
  decal->SetProp(Overlay::kPropTransparency, "10");
  const QStringList lines = SavedLines(*decal);
  EXPECT_TRUE(lines.contains(QStringLiteral("Version=401")));
  // Not set up with InitAt, so what the copy holds has to come from the saved lines.
  auto* copy = static_cast<RoadDecal*>(table.CreateControl(kClassRoadDecal));
  LoadLines(*copy, lines);
  // References to other controls are taken out on both sides, since they can differ between two
  // objects that are otherwise equal.
  EXPECT_EQ(WithoutControlRefs(SavedLines(*copy)), WithoutControlRefs(lines));
  EXPECT_EQ(copy->TextureName(), QString::fromLatin1(RoadDecal::kDefaultPicture));
  EXPECT_FLOAT_EQ(copy->GetAngleDegrees(), 45.0f);
}
