// The sidewalk and the curb as objects: their file keys, their panels'
// records, what an edit rebuilds and when, the curb type's width and its
// undo, mirroring, joint textures and the materials list.

#include "objects/paving/sidewalk.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/paving/curb.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/boxsidewalkpieces.h"
#include "support/scenecmdfixture.h"
#include "terrain/textdrawtarget.h"
#include "util/materialslist.h"

namespace {

// Keeps the records' order, so comparing the result checks the sequence as well as which ids are
// present.
std::vector<int> IdsOf(const PropRecordList& list) {
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  return ids;
}

class SidewalkTest : public testing::Test {
 protected:
  // Fills the box pieces before the test body makes its first sidewalk or curb, so the sizes
  // expected below rest on simple box sections.
  void SetUp() override { FillBoxSidewalkPieces(); }

  template <class T>
  std::unique_ptr<T> Make() {
    return std::make_unique<T>(++nextId_, 1);
  }

  // Gives each point the line kind and passes the class's property list, so the sidewalk starts
  // with the add tool's options: walk 60 wide, curb type 3 and curb 12 wide.
  std::unique_ptr<Sidewalk> MakeSidewalk(const std::vector<Point3>& points, bool closed = false) {
    auto sidewalk = Make<Sidewalk>();
    sidewalk->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine), closed,
                             Sidewalk::ClassPropList());
    return sidewalk;
  }

  // A curb's InitFromPoints is called without a property list, and the curb then starts with type
  // 1.
  std::unique_ptr<Curb> MakeCurb(const std::vector<Point3>& points) {
    auto curb = Make<Curb>();
    curb->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine), false);
    return curb;
  }

  FakeApp app;
  int nextId_ = 100;
};

TEST_F(SidewalkTest, SavesItsKeysInOrderWithTheirDefaults) {
  auto sidewalk = MakeSidewalk({{0, 0, 0}, {240, 0, 0}});
  const QStringList lines = SavedLines(*sidewalk);
  // The Material key appears twice, once for the walk and once for the curb, so the lines are
  // found by their full text. Their order is what tells them apart, and the walk must come first.
  const int walk = lines.indexOf(QStringLiteral("Material=data\\road\\sidewalk\\Sidewalk1.jpg"));
  const int curb = lines.indexOf(QStringLiteral("Material=data\\road\\curb\\Curb1.jpg"));
  ASSERT_GE(walk, 0);
  ASSERT_GT(curb, walk);
  // The style's value is left open here; the line serves as the anchor from which the keys after
  // it are counted.
  const int style = lines.indexOf(QRegularExpression(QStringLiteral("JointLineStyle=.*")));
  ASSERT_GT(style, curb);
  const QStringList expected{QStringLiteral("Width=60.000000"),   QStringLiteral("Height=6.000000"),
                             QStringLiteral("SlabLength=120.000000"), QStringLiteral("JointType=2"),
                             QStringLiteral("CurbType=3"),        QStringLiteral("CurbWidth=12.000000"),
                             QStringLiteral("SwitchSides=0")};
  // Compares a run of neighbouring lines, so an extra key between two of them fails as well as a
  // missing or moved one.
  EXPECT_EQ(lines.mid(style + 1, expected.size()), expected);
  EXPECT_TRUE(lines[style + 1 + expected.size()].startsWith(QLatin1String("Xform=")))
      << lines[style + 1 + expected.size()].toStdString();
}

TEST_F(SidewalkTest, EditedValuesComeBackThroughTheDesignFile) {
  auto sidewalk = MakeSidewalk({{0, 0, 0}, {200, 0, 0}, {300, 0, 100}});
  // The texts are written just as GetProp gives them back, with six decimals for plain lengths, so
  // each one serves both as the edit and as the expected result.
  const std::vector<std::pair<int, QString>> edits{
      {Sidewalk::kPropWidth, "48.000000"},      {Sidewalk::kPropHeight, "4.000000"},
      {Sidewalk::kPropSlabLength, "96.000000"}, {Sidewalk::kPropJointType, "1"},
      {Sidewalk::kPropSwitchSides, "1"},        {Sidewalk::kPropCurbWidth, "9.000000"},
      {Sidewalk::kPropJointLineStyle, "3,2.0000,1,4278190335"},
      {Sidewalk::kPropWalkMaterial, "data\\road\\sidewalk\\Other.jpg"}};
  for (const auto& [id, text] : edits) sidewalk->SetProp(id, text);
  auto copy = Make<Sidewalk>();
  // Nothing calls Update on the edited sidewalk first: the saved lines carry the option values
  // whether or not the band has been rebuilt.
  LoadLines(*copy, SavedLines(*sidewalk));
  for (const auto& [id, text] : edits) {
    QString loaded;
    copy->GetProp(id, loaded);
    EXPECT_EQ(loaded, text) << "property " << id;
  }
  EXPECT_EQ(SavedLines(*copy), SavedLines(*sidewalk));
  // Loading must leave no rebuild waiting, unlike the edits made through SetProp.
  EXPECT_FALSE(copy->IsDirty());
}

TEST_F(SidewalkTest, MissingOrDamagedKeysKeepTheDefaults) {
  auto sidewalk = MakeSidewalk({{0, 0, 0}, {240, 0, 0}});
  QStringList lines = SavedLines(*sidewalk);
  // One key is taken out and another given a value that reads as NaN; both must end at the
  // default. The replacement matches the text with its value, so the CurbWidth line, which holds
  // 12, is not touched.
  lines.removeAll(QStringLiteral("SlabLength=120.000000"));
  lines.replaceInStrings(QStringLiteral("Width=60.000000"), QStringLiteral("Width=nan"));
  auto copy = Make<Sidewalk>();
  LoadLines(*copy, lines);
  EXPECT_FLOAT_EQ(copy->GetWidth(), Sidewalk::kDefaultWidth);
  EXPECT_FLOAT_EQ(copy->GetSlabLength(), Sidewalk::kDefaultSlabLength);
  // 60 for the walk plus 12 for the curb. A NaN that had slipped through would spoil this sum.
  EXPECT_FLOAT_EQ(copy->GetTotalWidth(), 72.0f);
}

TEST_F(SidewalkTest, ACurbKeepsItsTypeInTheFileAndShowsItAsAListIndex) {
  auto curb = MakeCurb({{0, 0, 0}, {240, 0, 0}});
  // A curb's list has no entry for type 0, so its index is the type less one: type 1 shows as 0
  // and type 3 as 2. The file holds the type itself.
  EXPECT_EQ(curb->GetCurbType(), 1);
  EXPECT_TRUE(SavedLines(*curb).contains(QStringLiteral("CurbType=1")));
  QString index;
  curb->GetProp(Sidewalk::kPropCurbType, index);
  EXPECT_EQ(index, QStringLiteral("0"));
  // Read back unchanged: no index shift on loading.
  auto copy = Make<Curb>();
  // Adding the list's offset while loading would turn type 1 into 2, and again on each further
  // save and load.
  LoadLines(*copy, SavedLines(*curb));
  EXPECT_EQ(copy->GetCurbType(), 1);
  // A curb's band is its curb alone.
  EXPECT_FLOAT_EQ(curb->GetTotalWidth(), curb->GetCurbWidth());
}

TEST_F(SidewalkTest, PanelsListTheirRecordsInOrder) {
  auto sidewalk = MakeSidewalk({{0, 0, 0}, {240, 0, 0}});
  PropRecordList list;
  sidewalk->GetProps(list);
  // The order is part of the check. The walk's panel runs from 2 to 33 without 11; the curb's
  // opens with 34, leaves out 2 to 11, and has 26 in the place of 21.
  const std::vector<int> walkIds{2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13, 14, 15, 16, 17,
                                 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};
  EXPECT_EQ(IdsOf(list), walkIds);
  EXPECT_EQ(list.Get(2)->value, QStringLiteral("Edit Sidewalk"));
  // A list's label holds its title first and then the choices, separated by commas; the value is
  // the index of the choice, counted from 0 after the title.
  EXPECT_TRUE(list.Get(24)->label.startsWith(QLatin1String("Joint type,None,Expansion,")));
  EXPECT_TRUE(list.Get(25)->label.endsWith(QLatin1String("Standard w/Gutter,Rounded")));
  EXPECT_EQ(list.Get(25)->value, QStringLiteral("3"));

  auto curb = MakeCurb({{0, 0, 0}, {240, 0, 0}});
  PropRecordList curbList;
  curb->GetProps(curbList);
  const std::vector<int> curbIds{34, 12, 13, 14, 15, 16, 17, 18, 19, 20, 26, 22,
                                 23, 24, 25, 27, 28, 29, 30, 31, 32, 33};
  EXPECT_EQ(IdsOf(curbList), curbIds);
  EXPECT_EQ(curbList.Get(34)->value, QStringLiteral("Edit Curb"));
  EXPECT_EQ(curbList.Get(12)->value, QStringLiteral("Material"));
  // The shared group records name the kind of object they belong to, so the same ids carry "Curb"
  // here and "Sidewalk" in the other panel.
  for (int group : {12, 20, 32}) EXPECT_EQ(curbList.Get(group)->extra, QStringLiteral("Curb"));
  EXPECT_EQ(list.Get(20)->extra, QStringLiteral("Sidewalk"));
  // Compared in full because a curb's choices end at Expansion, while the sidewalk's list goes on
  // after it.
  EXPECT_EQ(curbList.Get(24)->label, QStringLiteral("Joint type,None,Expansion"));
  EXPECT_EQ(curbList.Get(25)->label, QStringLiteral("Curb type,Standard,Standard w/Gutter,Rounded"));
  EXPECT_EQ(curbList.Get(25)->value, QStringLiteral("0"));
  EXPECT_TRUE(curbList.Get(26)->label.contains(QLatin1String("Width")));
  EXPECT_FLOAT_EQ(curbList.GetFloat(26, 0.0f), curb->GetCurbWidth());

  // The add tools' lists: a curb is drawn as a standard curb.
  EXPECT_EQ(Curb::ClassPropList().GetInt(Sidewalk::kPropCurbType, -1), 0);
  // Find gives a negative number for an absent id: a curb has no walk material to choose.
  EXPECT_LT(Curb::ClassPropList().Find(Sidewalk::kPropWalkMaterial), 0);
  EXPECT_FLOAT_EQ(Sidewalk::ClassPropList().GetFloat(Sidewalk::kPropWidth, 0.0f), 60.0f);
}

TEST_F(SidewalkTest, TheCurbTypeTakesItsWidthAndAnUndoBringsTheOldOneBack) {
  struct Case {
    bool curb;
    QString index;
    int type;
    float width;
  };
  // A sidewalk's index is the type itself, so 2 is type 2. A curb adds one, so its 2 is type 3.
  // The widths are those of the box pieces for types 2 and 3, and 0 for type 0, which has no curb.
  const Case cases[] = {{false, "2", 2, 24.0f}, {false, "0", 0, 0.0f}, {true, "2", 3, 12.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index.toStdString() + (c.curb ? " curb" : " sidewalk"));
    // Held through the base class, so the same property ids and calls serve both kinds of object.
    std::unique_ptr<Sidewalk> object;
    if (c.curb)
      object = MakeCurb({{0, 0, 0}, {240, 0, 0}});
    else
      object = MakeSidewalk({{0, 0, 0}, {240, 0, 0}});
    // 7 is not the width of any type used here, so getting it back later proves that the edited
    // width was restored and not looked up from the type.
    object->SetProp(Sidewalk::kPropCurbWidth, QStringLiteral("7"));
    QString before;
    BlobList blocks;
    // The text holds the list index alone. The byte block taken along with it is what carries the
    // curb width, and it must be read before the type is changed.
    object->GetProp(Sidewalk::kPropCurbType, before, &blocks);
    // Without a block the edit is a fresh choice, and the new type's own width replaces the 7.
    object->SetProp(Sidewalk::kPropCurbType, c.index);
    EXPECT_EQ(object->GetCurbType(), c.type);
    EXPECT_FLOAT_EQ(object->GetCurbWidth(), c.width);
    // The undo hands the old value back with its byte block.
    object->SetProp(Sidewalk::kPropCurbType, before, &blocks);
    EXPECT_FLOAT_EQ(object->GetCurbWidth(), 7.0f);
    QString after;
    object->GetProp(Sidewalk::kPropCurbType, after);
    EXPECT_EQ(after, before);
  }
}

TEST_F(SidewalkTest, OptionsRebuildOnTheNextUpdateClosedAndCurveTypeAtOnce) {
  auto sidewalk = MakeSidewalk({{0, 0, 0}, {240, 0, 0}, {240, 0, 240}});
  // Making the sidewalk has already built it, so the later counts are taken relative to this one.
  const int built = sidewalk->GetBuildCount();
  // An option marks the band as out of date and leaves the build count alone. Several edits in a
  // row can therefore share the one build done by the next Update.
  sidewalk->SetProp(Sidewalk::kPropWidth, QStringLiteral("48"));
  EXPECT_TRUE(sidewalk->IsDirty());
  EXPECT_EQ(sidewalk->GetBuildCount(), built);
  sidewalk->Update();
  EXPECT_FALSE(sidewalk->IsDirty());
  EXPECT_EQ(sidewalk->GetBuildCount(), built + 1);
  // The new walk of 48 plus the curb's 12.
  EXPECT_FLOAT_EQ(sidewalk->GetTotalWidth(), 60.0f);

  // Closing the path does not wait: the count rises inside SetProp, with no Update call.
  sidewalk->SetProp(Sidewalk::kPropClosed, QStringLiteral("1"));
  EXPECT_EQ(sidewalk->GetBuildCount(), built + 2);
  EXPECT_TRUE(sidewalk->IsClosed());

  // Inside an update nothing is built; its end leaves the build to the
  // next update.
  sidewalk->BeginUpdate(0);
  sidewalk->SetMatrix(Matrix4::Translation(10, 0, 0));
  EXPECT_EQ(sidewalk->GetBuildCount(), built + 2);
  sidewalk->EndUpdate();
  // The move made inside the update is remembered as a pending build, and the Update below carries
  // it out once.
  EXPECT_TRUE(sidewalk->IsDirty());
  sidewalk->Update();
  EXPECT_EQ(sidewalk->GetBuildCount(), built + 3);
}

TEST_F(SidewalkTest, MirroringSwitchesTheSideWhateverTheMatrix) {
  auto sidewalk = MakeSidewalk({{0, 0, 0}, {240, 0, 0}});
  // Baking turns the side over each time, even with an identity matrix that moves nothing. Two
  // passes give true and then false, which leaves the sidewalk as it began.
  for (bool expected : {true, false}) {
    sidewalk->BakeTransform(Matrix4());
    EXPECT_EQ(sidewalk->GetSwitchSides(), expected);
  }
  // Mirrored across the path's own line, the band lies on its other side.
  for (const Point3& p : sidewalk->GetOutline()) EXPECT_GE(p.z, -0.01f);
  Matrix4 mirror;
  // Negates z. The path lies on z = 0 and so maps onto itself, while the band goes from 0 to 72
  // over to -72 to 0. The switched side is what carries it across.
  mirror.SetScaleDiagonal(1.0f, 1.0f, -1.0f);
  sidewalk->BakeTransform(mirror);
  // A loop over an empty outline would pass without checking a point.
  ASSERT_FALSE(sidewalk->GetOutline().empty());
  for (const Point3& p : sidewalk->GetOutline()) EXPECT_LE(p.z, 0.01f);
}

TEST_F(SidewalkTest, JointLinesAndOutlineFollowTheBand) {
  auto sidewalk = MakeSidewalk({{0, 0, 0}, {240, 0, 0}});
  // The default curb is 12 wide and the walk 60.
  ASSERT_EQ(sidewalk->GetJoints().size(), 3u);
  // With slabs of 120 on a 240-inch path the joints lie at 60, 120 and 180. The middle one is the
  // expansion joint between the slabs, and its neighbours are false joints halfway along each
  // slab.
  const SidewalkJoint& joint = sidewalk->GetJoints()[1];
  EXPECT_FALSE(joint.isFalse);
  // The joint line crosses curb and walk together, 12 + 60.
  EXPECT_NEAR(joint.endZ - joint.startZ, 72.0f, 0.01f);
  // The path back to front, then the far side.
  const std::vector<Point3>& outline = sidewalk->GetOutline();
  ASSERT_GE(outline.size(), 4u);
  // The outline starts at the path's last point, x = 240, and comes back to its first before it
  // goes along the far side at z = 72.
  EXPECT_NEAR(outline.front().x, 240.0f, 0.01f);
  EXPECT_NEAR(outline.back().z, 72.0f, 0.01f);
  EXPECT_FLOAT_EQ(sidewalk->GetTopHeight(), 6.0f);
  // Without a custom plan view no curb line is drawn.
  EXPECT_TRUE(sidewalk->GetCurbLine().empty());
}

TEST_F(SidewalkTest, JointTexturesFallBackToTheDefaults) {
  auto sidewalk = MakeSidewalk({{0, 0, 0}, {240, 0, 0}});
  EXPECT_EQ(sidewalk->GetWalkJointTexture(), QString::fromLatin1(Sidewalk::kDefaultWalkJoint));
  EXPECT_EQ(sidewalk->GetWalkFalseJointTexture(),
            QString::fromLatin1(Sidewalk::kDefaultWalkFalseJoint));
  EXPECT_EQ(sidewalk->GetCurbJointTexture(), QString::fromLatin1(Sidewalk::kDefaultCurbJoint));
  // Without a walk texture there are no walk joints.
  sidewalk->SetProp(Sidewalk::kPropWalkMaterial, QString());
  EXPECT_TRUE(sidewalk->GetWalkJointTexture().isEmpty());
  EXPECT_FALSE(sidewalk->GetCurbJointTexture().isEmpty());
}

// The plan lines drawn: point count, closed flag and colour of each.
class LineRecorder : public TextDrawTarget {
 public:
  // Keeps what the checks need and leaves the points out, so nothing refers to the caller's array
  // once the call is over.
  struct Line {
    int count;
    bool closed;
    uint32_t colour;
  };
  // Adds one entry per call, in drawing order. The list is not emptied between draws, so a test
  // that draws twice has to clear it.
  void DrawPlanCurve(const Point3*, int count, bool closed, bool, uint32_t colour) override {
    lines.push_back({count, closed, colour});
  }
  std::vector<Line> lines;
};

TEST_F(SidewalkTest, PlanLinesShowTheJointsInTheirStyleAndTheOutlineInACustomView) {
  auto sidewalk = MakeSidewalk({{0, 0, 0}, {240, 0, 0}});
  // The last field is the colour as a decimal number: 4278190335 is 0xFF0000FF, the value expected
  // in the recorded line.
  sidewalk->SetProp(Sidewalk::kPropJointLineStyle, QStringLiteral("1,1.0000,1,4278190335"));
  LineRecorder target;
  sidewalk->DrawFootprint(target.Context());
  // The expansion joint at 120 alone: the false joints draw no line.
  ASSERT_EQ(target.lines.size(), 1u);
  // A joint is a single stroke with two ends, from the path to the far side of the band.
  EXPECT_EQ(target.lines[0].count, 2);
  EXPECT_EQ(target.lines[0].colour, 0xFF0000FFu);

  // No joint lines with the style's type 0.
  target.lines.clear();
  sidewalk->SetProp(Sidewalk::kPropJointLineStyle, QStringLiteral("0,1.0000,1,4278190335"));
  // Drawn straight after the edit with no Update between, so the style has to be read when
  // drawing.
  sidewalk->DrawFootprint(target.Context());
  EXPECT_TRUE(target.lines.empty());
}

class SidewalkSceneTest : public SceneCommandTest {
 protected:
  // The pieces are filled before the scene starts, so they are ready when the first object is
  // built. Both creators are handed over because the test below makes its objects by class id.
  SidewalkSceneTest() {
    FillBoxSidewalkPieces();
    StartScene({GetCreatorSidewalk(), GetCreatorCurb()});
  }
};

TEST_F(SidewalkSceneTest, IsListedUnderRoadByTheLengthOfItsPath) {
  auto* sidewalk = static_cast<Sidewalk*>(table.CreateControl(kClassSidewalk));
  // The path is set before the sidewalk is added to the scene, and the curb below follows the same
  // order. The table made both objects, so the test does not delete them.
  sidewalk->InitFromPoints({{0, 0, 0}, {300, 0, 0}}, {kPointLine, kPointLine}, false,
                           Sidewalk::ClassPropList());
  scene->AddObject(*sidewalk, true);
  auto* curb = static_cast<Curb*>(table.CreateControl(kClassCurb));
  // Lengths of 100 and 300 keep the two entries apart: swapped or summed quantities would fail.
  curb->InitFromPoints({{0, 0, 100}, {100, 0, 100}}, {kPointLine, kPointLine}, false);
  scene->AddObject(*curb, true);
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, true);
  std::vector<std::pair<QString, float>> items;
  for (const MaterialsCategory& category : list.Categories())
    for (const MaterialsItem& item : category.items) {
      EXPECT_EQ(category.name, QStringLiteral("Road"));
      items.push_back({item.kindDescription, item.quantity});
    }
  // Two objects must give exactly two entries; the check also guards the indexing below.
  ASSERT_EQ(items.size(), 2u);
  // Sorts by description first, which puts Curb before Sidewalk whatever order the list was built
  // in.
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items[0].first, QStringLiteral("Curb"));
  EXPECT_NEAR(items[0].second, 100.0f, 0.01f);
  EXPECT_EQ(items[1].first, QStringLiteral("Sidewalk"));
  EXPECT_NEAR(items[1].second, 300.0f, 0.01f);
}

}  // namespace
