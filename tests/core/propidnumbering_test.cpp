// The photo edition's property ids: a worked type with two blocks, the
// block tables of the other types, photo-only records, and the way back
// from a photo id to what it names.
#include "core/propidnumbering.h"

#include <gtest/gtest.h>

#include "core/classes.h"
#include "util/edition.h"

namespace {

using Id = PropIdNumbering::PhotoId;

TEST(PropIdNumbering, APatiosIdsMoveByItsTwoBlocks) {
  // Full edition -> photo edition, property by property.
  const struct {
    int pro;
    int photo;
  } cases[] = {
      {2, 2},   {3, 3},   {4, 6},   {10, 12}, {11, 22}, {12, 23}, {13, 24}, {14, 25},
      {15, 26}, {16, 27}, {17, 28}, {18, 29}, {19, 32}, {25, 38}, {26, 48}, {27, 49},
      {28, 50}, {29, 51}, {30, 52}, {31, 53}, {32, 54}, {33, 55}, {34, 56},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PropIdNumbering::ToPhoto(kClassPatio, c.pro), c.photo) << c.pro;
    const Id back = PropIdNumbering::FromPhoto(kClassPatio, c.photo);
    EXPECT_EQ(back.proId, c.pro) << c.photo;
  }
  EXPECT_EQ(PropIdNumbering::PhotoBlockStart(kClassPatio, 0), 4);
  EXPECT_EQ(PropIdNumbering::PhotoBlockStart(kClassPatio, 1), 30);
  EXPECT_EQ(PropIdNumbering::PhotoBlockStart(kClassPatio, 2), -1);
}

TEST(PropIdNumbering, EveryTypesBlocksStartWhereThePhotoEditionPutsThem) {
  const struct {
    int classId;
    std::vector<int> photoStarts;
  } cases[] = {
      {kClassAccentObject, {4}}, {kClassBuilding, {4}},      {kClassEdging, {4}},
      {kClassHedge, {4}},        {kClassPatioStairs, {4}},   {kClassDeck, {13}},
      {kClassPatio, {4, 30}},    {kClassPool, {15, 42}},     {kClassPoolDecking, {4, 31}},
      {kClassPoolWall, {22}},    {kClassRegion, {4, 32}},    {kClassOverlay, {4, 32}},
      {kClassPath, {4, 32}},     {kClassPond, {4, 32}},      {kClassRoadDecal, {4, 32}},
      {kClassStream, {4, 32}},   {kClassRoad, {4, 32, 60, 80}}, {kClassRetWall, {24}},
      {kClassSidewalk, {4, 24}}, {kClassPathGrader, {}},     {kClassPlant, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.classId);
    ASSERT_EQ(PropIdNumbering::ProBlockStarts(c.classId).size(), c.photoStarts.size());
    for (size_t i = 0; i < c.photoStarts.size(); ++i) {
      EXPECT_EQ(PropIdNumbering::PhotoBlockStart(c.classId, static_cast<int>(i)),
                c.photoStarts[i]);
    }
  }
  // Patio stairs: ids 11 to 21 become 22 to 32; a type without a block
  // keeps every id.
  EXPECT_EQ(PropIdNumbering::ToPhoto(kClassPatioStairs, 11), 22);
  EXPECT_EQ(PropIdNumbering::ToPhoto(kClassPatioStairs, 21), 32);
  for (int id = 0; id < 60; ++id) {
    EXPECT_EQ(PropIdNumbering::ToPhoto(kClassPathGrader, id), id);
    EXPECT_EQ(PropIdNumbering::FromPhoto(kClassPathGrader, id).proId, id);
  }
}

TEST(PropIdNumbering, APhotoIdOfABlockNamesItsRecord) {
  // Region: blocks at 4 ... 21 and 32 ... 49 in the photo edition.
  const struct {
    int photo;
    int block;
    int offset;
    int pro;
  } cases[] = {
      {4, 0, PropIdNumbering::kCustomViewSwitch, -1},
      {5, 0, PropIdNumbering::kViewTabs, -1},
      {6, 0, PropIdNumbering::kMainMaterial, 4},
      {12, 0, PropIdNumbering::kMainMaterial + 6, 10},
      {13, 0, PropIdNumbering::kPlanMaterial, -1},
      {20, 0, PropIdNumbering::kPlanTransparency, -1},
      {21, 0, PropIdNumbering::kPlanLineStyle, -1},
      {34, 1, PropIdNumbering::kMainMaterial, 21},
      {49, 1, PropIdNumbering::kPlanLineStyle, -1},
  };
  for (const auto& c : cases) {
    const Id id = PropIdNumbering::FromPhoto(kClassRegion, c.photo);
    EXPECT_EQ(id.kind, Id::kBlock) << c.photo;
    EXPECT_EQ(id.block, c.block) << c.photo;
    EXPECT_EQ(id.offset, c.offset) << c.photo;
    EXPECT_EQ(id.proId, c.pro) << c.photo;
  }
  // The ids around the blocks are the region's own.
  EXPECT_EQ(PropIdNumbering::FromPhoto(kClassRegion, 22).kind, Id::kPlain);
  EXPECT_EQ(PropIdNumbering::FromPhoto(kClassRegion, 22).proId, 11);
  EXPECT_EQ(PropIdNumbering::FromPhoto(kClassRegion, 50).proId, 28);
}

TEST(PropIdNumbering, PhotoOnlyRecordsPushTheIdsAboveThem) {
  // A plant lists eight records of the photo edition's own from 33, so its
  // custom-plant button moves from 33 to 41; the ids below stay.
  PropIdNumbering::SetPhotoOnlyIds(kClassPlant, {40, 33, 34, 35, 36, 37, 38, 39, 33});
  EXPECT_EQ(PropIdNumbering::PhotoOnlyIds(kClassPlant).size(), 8u);
  EXPECT_EQ(PropIdNumbering::ToPhoto(kClassPlant, 32), 32);
  EXPECT_EQ(PropIdNumbering::ToPhoto(kClassPlant, 33), 41);
  EXPECT_EQ(PropIdNumbering::FromPhoto(kClassPlant, 41).proId, 33);
  EXPECT_EQ(PropIdNumbering::FromPhoto(kClassPlant, 36).kind, Id::kPhotoOnly);
  EXPECT_EQ(PropIdNumbering::FromPhoto(kClassPlant, 36).proId, -1);
  PropIdNumbering::SetPhotoOnlyIds(kClassPlant, {});
  EXPECT_EQ(PropIdNumbering::ToPhoto(kClassPlant, 33), 33);
}

TEST(PropIdNumbering, TheProgramsIdsBecomeTheEditionsAndBack) {
  using N = PropIdNumbering;
  struct Case {
    int classId;
    int id;     // as the program keeps it
    int photo;  // as the photo edition numbers it
  };
  const Case cases[] = {
      {kClassPatio, 2, 2},
      {kClassPatio, 4, 6},  // the paving texture
      {kClassPatio, N::BlockRecordId(4, N::kCustomViewSwitch), 4},
      {kClassPatio, N::BlockRecordId(4, N::kViewTabs), 5},
      {kClassPatio, N::BlockRecordId(4, N::kPlanMaterial + 6), 19},
      {kClassPatio, N::BlockRecordId(19, N::kPlanLineStyle), 47},
      {kClassPatio, 30, 52},
      {kClassRoad, N::BlockRecordId(47, N::kCustomViewSwitch), 80},
      {kClassCurb, 13, 26},  // a curb takes the sidewalk's blocks
      {kClassPathGrader, 4, 4},
      {kClassPlant, 41, 41},  // no blocks: a plant's ids are its own
  };
  SetCurrentEdition(Edition::Photo);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(N::ToEdition(c.classId, c.id), c.photo);
    EXPECT_EQ(N::FromEdition(c.classId, c.photo), c.id);
  }
  // A block the type does not have has no number.
  EXPECT_EQ(N::ToEdition(kClassPatio, N::BlockRecordId(13, N::kViewTabs)), -1);
  SetCurrentEdition(Edition::Pro);
  for (const Case& c : cases) {
    if (N::IsBlockRecordId(c.id)) {
      EXPECT_EQ(N::ToEdition(c.classId, c.id), -1);
    } else {
      EXPECT_EQ(N::ToEdition(c.classId, c.id), c.id);
      EXPECT_EQ(N::FromEdition(c.classId, c.id), c.id);
    }
  }
  int start = 0;
  int offset = 0;
  EXPECT_TRUE(N::DecodeBlockRecordId(N::BlockRecordId(38, 17), start, offset));
  EXPECT_EQ(start, 38);
  EXPECT_EQ(offset, 17);
  EXPECT_EQ(N::BlockRecordId(38, N::kMainMaterial + 3), 41);
}

}  // namespace
