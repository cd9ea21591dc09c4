// Photo texts: plan texts with their own identity and a height in photo
// units (1 to 100, starting at 6).

#include <gtest/gtest.h>

#include "core/proprecord.h"
#include "objects/photo/phototext.h"
#include "photo/photofakes.h"
#include "support/fakeapp.h"
#include "support/stubobjectscene.h"

namespace {

TEST(PhotoTextTest, IsAPlanTextListedAsPhotoText) {
  FakeApp app;
  StubObjectScene scene;
  PhotoText text(1, 1);
  EXPECT_EQ(text.GetClassName(), QStringLiteral("PhotoText"));
  // Every class id on the way up has to answer, as code that looks for a plan text or a plain
  // object must find photo texts too.
  for (int id : {kClassPhotoText, kClassCadText, kClassCadObject, kClassObject, kClassControl})
    EXPECT_TRUE(text.IsKindOf(id)) << id;
  // Despite its name the class descends from the plan text, so a search for photo objects passes
  // it by.
  EXPECT_FALSE(text.IsKindOf(kClassPhotoObject));
}

TEST(PhotoTextTest, ItsHeightIsAPlainNumberFromOneToAHundred) {
  FakeApp app;
  StubObjectScene scene;
  PhotoText photo(1, 1);
  PropRecordList photoList;
  photo.GetProps(photoList);
  // The plan text is the yardstick: only the height's options may differ, not the set of records.
  CadText plan(2, 1);
  PropRecordList planList;
  plan.GetProps(planList);
  const PropRecordList& defaults = PhotoText::ClassPropList();

  const PropFloatOptions photoHeight = photoList.Get(CadText::kPropHeight)->ParseFloatOptions();
  // Kind 0 goes with the plain number here, while the plan text's height below has kind 1 and
  // reaches 2400.
  EXPECT_EQ(photoHeight.kind, 0);
  EXPECT_EQ(photoHeight.minimum, 1.0f);
  EXPECT_EQ(photoHeight.maximum, 100.0f);
  EXPECT_EQ(photoHeight.sliderMaximum, 100.0f);
  const PropFloatOptions planHeight = planList.Get(CadText::kPropHeight)->ParseFloatOptions();
  EXPECT_EQ(planHeight.kind, 1);
  EXPECT_EQ(planHeight.maximum, 2400.0f);

  // The fallback of 0 differs from the expected 6, so a missing record cannot pass.
  EXPECT_EQ(defaults.GetFloat(CadText::kPropHeight, 0.0f), 6.0f);
  EXPECT_EQ(defaults.GetString(CadText::kPropFont, QString()), QStringLiteral("Arial"));
  // The same first record has another caption in the class defaults than in a placed text's list.
  EXPECT_EQ(defaults.At(0).value, QStringLiteral("Add Text"));
  EXPECT_EQ(photoList.At(0).value, QStringLiteral("Edit Text"));
  // The same records as the plan text's, in the same order.
  ASSERT_EQ(photoList.Count(), planList.Count());
  for (int i = 0; i < planList.Count(); ++i) EXPECT_EQ(photoList.At(i).id, planList.At(i).id);
}

}  // namespace
