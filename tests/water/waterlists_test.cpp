// Ponds and streams in the materials list: the area, the perimeter and the
// volume of one fill texture, and the length and volume of the rocks, stay
// items of their own instead of adding up into one quantity.
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "core/controltable.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "objects/water/pond.h"
#include "objects/water/stream.h"
#include "rocklayingfake.h"
#include "support/fakeapp.h"
#include "support/scenecmdfixture.h"
#include "util/materialslist.h"
#include "util/units.h"

namespace {

// Runs on the scene and table of SceneCommandTest. The app and rock fakes are members, so they
// exist before the constructor body starts the scene.
class WaterListsTest : public SceneCommandTest {
 protected:
  WaterListsTest() { StartScene({GetCreatorPond(), GetCreatorStream()}); }

  // Quantity by (category, kind, label) of the scene's list.
  std::map<QString, float> Gather() {
    MaterialsList list;
    scene->Materials().BuildMaterialsList(list, false, true);
    std::map<QString, float> items;
    for (const MaterialsCategory& category : list.Categories())
      for (const MaterialsItem& item : category.items)
        items[category.name + u'|' + item.kindDescription + u'|' + item.unitName] +=
            item.quantity;
    return items;
  }

  FakeApp app;
  FakeRockLayingMaker rocks;
};

TEST_F(WaterListsTest, EveryMeasureIsAnItemOfItsOwn) {
  // A 240 x 120 rectangle: area 28800, perimeter 720.
  const std::vector<Point3> outline = {{0, 0, 0}, {240, 0, 0}, {240, 0, 120}, {0, 0, 120}};
  // One kind per outline point, all straight lines, so that the area and perimeter follow from the
  // rectangle's sides.
  const std::vector<int32_t> kinds(outline.size(), kPointLine);
  struct Case {
    const char* item;
    std::function<Object*()> make;
    // Pond and Stream are asked through their own types for these values, which lets one loop
    // check both against what the object itself reports.
    std::function<float(Object&)> depth;
    std::function<float(Object&)> rockLength;
    std::function<float(Object&)> rockVolume;
  };
  const std::vector<Case> cases = {
      {"Pond",
       [&] {
         auto* pond = static_cast<Pond*>(table.CreateControl(kClassPond));
         pond->InitFromPoints(outline, kinds, Pond::ClassPropList());
         return pond;
       },
       [](Object& o) { return static_cast<Pond&>(o).GetDepth(); },
       [](Object& o) { return static_cast<Pond&>(o).GetRockBorderLength(); },
       [](Object& o) { return static_cast<Pond&>(o).GetRockVolume(); }},
      {"Stream",
       [&] {
         auto* stream = static_cast<Stream*>(table.CreateControl(kClassStream));
         stream->InitFromPoints(outline, kinds, Stream::ClassPropList());
         return stream;
       },
       [](Object& o) { return static_cast<Stream&>(o).GetDepth(); },
       [](Object& o) { return static_cast<Stream&>(o).GetRockBorderLength(); },
       [](Object& o) { return static_cast<Stream&>(o).GetRockVolume(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Object* object = c.make();
    scene->AddObject(*object, true);
    const std::map<QString, float> items = Gather();
    const QString water = QStringLiteral("Water Features|") + c.item + u'|';
    // Asserted first because at() throws on a missing key.
    ASSERT_TRUE(items.count(water + "Area"));
    EXPECT_NEAR(items.at(water + "Area"), 28800.0f, 1.0f);
    ASSERT_TRUE(items.count(water + "Perimeter"));
    EXPECT_NEAR(items.at(water + "Perimeter"), 720.0f, 0.5f);
    ASSERT_TRUE(items.count(water + "Volume"));
    // The expected volume is three quarters of depth times area; a depth of 10 would give 10 *
    // 28800 * 0.75 = 216000.
    EXPECT_NEAR(items.at(water + "Volume"), c.depth(*object) * 28800.0f * 0.75f, 10.0f);
    const QString rockItem = QStringLiteral("Landscaping - Other|Rock Border|");
    // Without a length above zero, the comparison below could pass as 0 against 0.
    ASSERT_GT(c.rockLength(*object), 0.0f);
    ASSERT_TRUE(items.count(rockItem + "Length"));
    EXPECT_FLOAT_EQ(items.at(rockItem + "Length"), c.rockLength(*object));
    ASSERT_TRUE(items.count(rockItem + "Volume"));
    EXPECT_FLOAT_EQ(items.at(rockItem + "Volume"), c.rockVolume(*object));
    // Pond and stream file their rocks under the same keys, so the pond must be gone before the
    // stream is measured, or Gather would return the sum of both.
    scene->DeleteObject(*object, true);
  }
}

}  // namespace
