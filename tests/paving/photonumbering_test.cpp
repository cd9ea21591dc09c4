// The photo edition's numbering seen through real objects: the ids a
// patio's panel and default list carry, a property edit recorded under the
// photo id, every outline type's records translating without a gap, and the
// design file's default properties written and read back under photo ids.

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <set>
#include <vector>

#include "core/datastream.h"
#include "core/persist.h"
#include "core/propidnumbering.h"
#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "core/setpropcmd.h"
#include "core/viewmaterial.h"
#include "objects/paving/curb.h"
#include "objects/paving/edging.h"
#include "objects/paving/patio.h"
#include "objects/paving/patiostairs.h"
#include "objects/paving/road.h"
#include "objects/paving/sidewalk.h"
#include "objects/terrain/region.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "util/edition.h"

namespace {

std::vector<int> Range(int first, int last) {
  std::vector<int> ids;
  for (int id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The edition's ids of a list's records, in order.
std::vector<int> EditionIds(int classId, const PropRecordList& list) {
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) {
    ids.push_back(PropIdNumbering::ToEdition(classId, record.id));
  }
  return ids;
}

// The records a default list holds of a view-material block.
std::vector<int> DefaultBlock(int base) {
  return {base, base + 1, base + 2, base + 9, base + 16, base + 17};
}

class PhotoNumberingTest : public testing::Test {
 protected:
  PhotoNumberingTest() { SetCurrentEdition(Edition::Photo); }
  ~PhotoNumberingTest() override {
    ClearDefaultProps();
    SetCurrentEdition(Edition::Pro);
  }

  std::unique_ptr<Patio> MakePatio() {
    auto patio = std::make_unique<Patio>(1, 1);
    const std::vector<Point3> points{Point3(0, 0, 0), Point3(120, 0, 0), Point3(120, 0, 120),
                                     Point3(0, 0, 120)};
    patio->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine),
                          Patio::ClassPropList());
    return patio;
  }

  FakeApp app_;
};

TEST_F(PhotoNumberingTest, APatiosPanelAndDefaultListCarryThePhotoIds) {
  auto patio = MakePatio();
  PropRecordList panel;
  patio->GetProps(panel);
  // Title, group, paving block, options, border group, border block,
  // border records, information.
  EXPECT_EQ(EditionIds(kClassPatio, panel),
            Concat({{2, 3}, Range(4, 21), Range(22, 28), {29}, Range(30, 47), Range(48, 53),
                    Range(54, 56)}));

  const PropRecordList& defaults = Patio::ClassPropList();
  const std::vector<int> ids = EditionIds(kClassPatio, defaults);
  // Each block: switch, tabs, perspective picker, plan picker,
  // transparency, line style.
  for (int block : {4, 30}) {
    const std::vector<int> expected = {block, block + 1, block + 2, block + 9, block + 16,
                                       block + 17};
    auto at = std::find(ids.begin(), ids.end(), block);
    ASSERT_NE(at, ids.end()) << block;
    EXPECT_EQ(std::vector<int>(at, at + 6), expected);
  }
  EXPECT_NE(std::find(ids.begin(), ids.end(), 52), ids.end());  // the border overhang
  EXPECT_EQ(std::find(ids.begin(), ids.end(), -1), ids.end());
  // The plan line style of a default list is the default style.
  EXPECT_EQ(defaults.GetString(PropIdNumbering::FromEdition(kClassPatio, 21), QString()),
            QStringLiteral("1,0.1000,1,4278190080"));
}

TEST_F(PhotoNumberingTest, AnEditIsRecordedUnderItsPhotoIdAndReachesItsProperty) {
  auto patio = MakePatio();
  const struct {
    int photoId;
    const char* value;
  } cases[] = {{52, "3"}, {23, "6"}, {20, "40"}, {4, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.photoId);
    const int id = PropIdNumbering::FromEdition(kClassPatio, c.photoId);
    const SetPropCmd cmd({patio.get()}, id);
    EXPECT_EQ(cmd.GetEditionPropertyId(), c.photoId);
    patio->SetProp(id, QString::fromLatin1(c.value));
    QString after;
    patio->GetProp(id, after);
    EXPECT_EQ(ParsePropFloat(after), ParsePropFloat(QString::fromLatin1(c.value)));
  }
}

TEST_F(PhotoNumberingTest, EveryOutlineTypesRecordsTranslateOneToOne) {
  // Each type's panel and default list: every id has a photo number, no
  // two records share one, and the way back gives the id again.
  std::vector<std::pair<int, PropRecordList>> lists;
  auto add = [&](int classId, Object& object) {
    PropRecordList list;
    object.GetProps(list);
    lists.emplace_back(classId, list);
  };
  Road road(1, 1);
  Sidewalk sidewalk(2, 1);
  Curb curb(3, 1);
  PatioStairs stairs(4, 1);
  Edging edging(5, 1);
  add(kClassRoad, road);
  add(kClassSidewalk, sidewalk);
  add(kClassCurb, curb);
  add(kClassPatioStairs, stairs);
  add(kClassEdging, edging);
  lists.emplace_back(kClassRoad, Road::ClassPropList());
  lists.emplace_back(kClassSidewalk, Sidewalk::ClassPropList());
  lists.emplace_back(kClassCurb, Curb::ClassPropList());
  lists.emplace_back(kClassRegion, Region::ClassPropList());
  lists.emplace_back(kClassPatioStairs, PatioStairs::ClassPropList());
  for (const auto& [classId, list] : lists) {
    SCOPED_TRACE(classId);
    std::set<int> seen;
    for (const PropRecord& record : list.Records()) {
      const int photo = PropIdNumbering::ToEdition(classId, record.id);
      EXPECT_GE(photo, 0) << record.id;
      EXPECT_TRUE(seen.insert(photo).second) << photo;
      EXPECT_EQ(PropIdNumbering::FromEdition(classId, photo), record.id) << photo;
    }
  }
  // The road's surface, sidewalk and curb blocks, each with all 18 ids.
  PropRecordList roadPanel;
  road.GetProps(roadPanel);
  const std::vector<int> roadIds = EditionIds(kClassRoad, roadPanel);
  for (int block : {4, 60, 80}) {
    for (int id = block; id < block + 18; ++id) {
      EXPECT_NE(std::find(roadIds.begin(), roadIds.end(), id), roadIds.end()) << id;
    }
  }
}

TEST_F(PhotoNumberingTest, DefaultPropertiesGoToTheFileUnderPhotoIdsAndComeBack) {
  PropRecordList& list = Patio::ClassPropList();
  RegisterDefaultProps(kClassPatio, &list);
  const int planTexture = PropIdNumbering::FromEdition(kClassPatio, 13);
  const int overhang = PropIdNumbering::FromEdition(kClassPatio, 52);
  const QString builtInPlan = list.GetString(planTexture, QString());
  list.SetValue(planTexture, QStringLiteral("data\\region\\grass.jpg"));
  list.SetValue(overhang, QStringLiteral("1.500000"));

  DynMemStream memory;
  {
    PersistStream writer(&memory, false, false);
    SaveDefaultProps(writer);
  }
  QStringList lines = StreamLines(memory);
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[2], QStringLiteral("Count=%1").arg(list.Count()));
  // Keys in the list's order, under photo ids.
  QStringList keys;
  for (int i = 3; i < lines.size(); ++i) keys.append(lines[i].section(QLatin1Char('='), 0, 0));
  QStringList expected;
  for (int id : EditionIds(kClassPatio, list)) expected.append(QStringLiteral("ID%1").arg(id));
  EXPECT_EQ(keys, expected);
  EXPECT_TRUE(lines.contains(QStringLiteral("ID13=data\\region\\grass.jpg")));
  EXPECT_TRUE(lines.contains(QStringLiteral("ID52=1.500000")));

  // Read back into built-in values.
  ResetDefaultProps();
  EXPECT_EQ(list.GetString(planTexture, QString()), builtInPlan);
  {
    memory.Rewind();
    PersistStream reader(&memory, true, false);
    ASSERT_TRUE(LoadDefaultProps(reader));
  }
  EXPECT_EQ(list.GetString(planTexture, QString()), QStringLiteral("data\\region\\grass.jpg"));
  EXPECT_FLOAT_EQ(list.GetFloat(overhang, 0.0f), 1.5f);

  // A Count that is not the list's: not applied, and every value goes
  // back to its built-in default.
  lines[2] = QStringLiteral("Count=%1").arg(list.Count() - 1);
  DynMemStream damaged;
  for (const QString& line : lines) damaged.WriteLine(line);
  damaged.Rewind();
  PersistStream reader(&damaged, true, false);
  EXPECT_FALSE(LoadDefaultProps(reader));
  EXPECT_EQ(list.GetString(planTexture, QString()), builtInPlan);
  EXPECT_FLOAT_EQ(list.GetFloat(overhang, -1.0f), 0.0f);
}

TEST_F(PhotoNumberingTest, CurbDefaultsAreACurbsOwnOptions) {
  const PropRecordList& list = Curb::ClassPropList();
  // A default list carries a block's switch, tabs, pickers, transparency
  // and line style.
  const std::vector<int> expected =
      Concat({{2, 23}, DefaultBlock(24), {42, 48, 44, 45, 46, 47, 50, 51, 52, 53}});
  EXPECT_EQ(EditionIds(kClassCurb, list), expected);
  const PropRecord* group = list.Get(PropIdNumbering::FromEdition(kClassCurb, 23));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->value, QStringLiteral("Material"));
  EXPECT_EQ(list.GetInt(Sidewalk::kPropJointType, -1), 1);
  EXPECT_EQ(list.GetInt(Sidewalk::kPropCurbType, -1), 0);
  EXPECT_FLOAT_EQ(list.GetFloat(Sidewalk::kPropCurbWidth, 0.0f), 12.0f);
  // Building it again changes nothing.
  EXPECT_EQ(EditionIds(kClassCurb, Curb::ClassPropList()), expected);

  // A curb drawn with the untouched defaults, and its own panel after.
  Curb curb(1, 1);
  const std::vector<Point3> points{Point3(0, 0, 0), Point3(240, 0, 0)};
  curb.InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine), false);
  EXPECT_EQ(curb.GetCurbType(), 1);
  EXPECT_EQ(curb.GetJointType(), 1);
  EXPECT_FLOAT_EQ(curb.GetCurbWidth(), 12.0f);
  PropRecordList panel;
  curb.GetProps(panel);
  EXPECT_EQ(panel.GetInt(Sidewalk::kPropJointType, -1), 1);
  EXPECT_EQ(panel.GetInt(Sidewalk::kPropCurbType, -1), 0);
}

TEST_F(PhotoNumberingTest, RoadAndDecalListsInThePhotoOrder) {
  Road road(1, 1);
  PropRecordList panel;
  road.GetProps(panel);
  EXPECT_EQ(EditionIds(kClassRoad, panel),
            Concat({{57, 3}, Range(4, 22), Range(25, 29), {59}, Range(60, 79), Range(80, 106),
                    {54, 55, 56}}));
  const int outline = PropIdNumbering::FromEdition(kClassRoad, 77);
  const int joint = PropIdNumbering::FromEdition(kClassRoad, 78);
  EXPECT_EQ(panel.Get(outline)->label, QStringLiteral("1,0,2"));
  EXPECT_EQ(panel.Get(joint)->label, QStringLiteral("1,1,2"));
  // The other blocks' line styles keep their own caption.
  for (int id : {21, 97}) {
    const PropRecord* record = panel.Get(PropIdNumbering::FromEdition(kClassRoad, id));
    ASSERT_NE(record, nullptr) << id;
    EXPECT_EQ(record->label, QStringLiteral("1")) << id;
    EXPECT_TRUE(record->extra.isEmpty()) << id;
  }
  // Switched off, the sidewalk still lists its material and joint style.
  road.SetProp(PropIdNumbering::FromEdition(kClassRoad, 99), QStringLiteral("0"));
  PropRecordList off;
  road.GetProps(off);
  EXPECT_NE(off.Get(joint), nullptr);
  EXPECT_NE(off.Get(outline), nullptr);

  EXPECT_EQ(EditionIds(kClassRoad, Road::ClassPropList()),
            Concat({{57, 3}, DefaultBlock(4), {22}, Range(25, 28), {58, 59}, DefaultBlock(60),
                    {78, 79}, DefaultBlock(80), Range(98, 105)}));
}

}  // namespace
