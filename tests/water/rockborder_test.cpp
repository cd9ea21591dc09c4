/*
 * Tests rock laying along a line at two levels: the free functions that cut a flagged outline into
 * runs and lay rocks on each, and the RockBorder object that saves, loads, edits, picks and lists
 * such a line. The code under test reaches its rock laying through the registered RockLayingMaker,
 * here a FakeRockLayingMaker, and the tests read back what that fake recorded. The fake therefore
 * has to exist before a border lays its rocks. Expected volumes rest on the fake's own rule, so
 * changing that rule moves them too.
 */
#include <gtest/gtest.h>

#include "objects/water/rockborderbody.h"
#include "rocklayingfake.h"

namespace {

std::vector<Point3> Square() {
  return {Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 0, 100), Point3(0, 0, 100)};
}

// Folds each point into one number so that a whole run compares as a flat list; y is dropped, as
// the square is flat. The sums are small whole numbers, which a float holds exactly, so comparing
// with == is sound: (100, 0, 100) gives 100100.
std::vector<float> Xs(const std::vector<Point3>& run) {
  std::vector<float> xs;
  for (const Point3& p : run) xs.push_back(p.x + p.z * 1000.0f);
  return xs;
}

// Each point of the square named by x + 1000·z: 0, 100, 100100, 100000.
TEST(FlaggedEdgeRuns, RunsEndAtTheFirstUnflaggedPointOrCloseToPointZero) {
  // flags[i] belongs to the edge from point i to the next one, and the last flag to the edge back
  // to point 0. With {true, false, true, true} the first run is 0 to 100 and the second goes from
  // 100100 over 100000 to 0. The two stay separate although they meet at point 0.
  struct Case {
    const char* name;
    std::vector<bool> flags;
    std::vector<std::vector<float>> runs;
  };
  const std::vector<Case> cases = {
      {"all edges", {true, true, true, true}, {{0, 100, 100100, 100000, 0}}},
      {"none", {false, false, false, false}, {}},
      {"no flags at all", {}, {}},
      {"one edge", {false, true, false, false}, {{100, 100100}}},
      {"two stretches", {true, false, true, true}, {{0, 100}, {100100, 100000, 0}}},
      {"stretch in the middle", {false, true, true, false}, {{100, 100100, 100000}}},
      {"last edge only, closing", {false, false, false, true}, {{100000, 0}}},
      {"fewer flags than points", {true, true}, {{0, 100, 100100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto runs = FlaggedEdgeRuns(Square(), c.flags);
    // Has to stop the test on a mismatch, because the loop below indexes c.runs by the size of the
    // result.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(Xs(runs[i]), c.runs[i]);
  }
}

TEST(FlaggedEdgeRuns, EmptyOutlineGivesNoRuns) {
  // The flags outnumber the points here, so the result must not depend on the flags alone.
  EXPECT_TRUE(FlaggedEdgeRuns({}, {true, true}).empty());
}

TEST(LayRocksAlongFlaggedEdges, ClearsOnceAndLaysEachRunWithoutClearing) {
  FakeRockLayingMaker maker;
  Model* model = maker.TakeRockModel();
  // Flags 0, 2 and 3 are set, which gives one run of a single edge, 100 long, and one of two
  // edges, 200 long.
  const RockRunTotals totals = LayRocksAlongFlaggedEdges(
      model, nullptr, "data\\rock\\rock30.jpg", Square(), {true, false, true, true}, 2.0f, true);
  EXPECT_EQ(maker.clears, 1);
  ASSERT_EQ(maker.layings.size(), 2u);
  for (const auto& laying : maker.layings) {
    // The model is cleared by a separate call ahead of the runs. A laying that cleared as well
    // would wipe the rocks of the run before it.
    EXPECT_FALSE(laying.clear);
    EXPECT_TRUE(laying.smooth);
    EXPECT_EQ(laying.size, 2.0f);
    EXPECT_EQ(laying.texture, "data\\rock\\rock30.jpg");
  }
  EXPECT_FLOAT_EQ(totals.length, 100.0f + 200.0f);
  // The fake lays one rock per started 10 units: 10 + 20 rocks of 2³.
  EXPECT_FLOAT_EQ(totals.volume, 30.0f * 8.0f);
}

TEST(LayRocksAlongFlaggedEdges, LaysNothingWithoutMakerModelOrSize) {
  const std::vector<bool> all(4, true);
  // No maker registered.
  EXPECT_EQ(LayRocksAlongFlaggedEdges(reinterpret_cast<Model*>(1), nullptr, "", Square(), all,
                                      12.0f, false)
                .volume,
            0.0f);
  FakeRockLayingMaker maker;
  // Now the maker is there and the model is missing.
  EXPECT_EQ(LayRocksAlongFlaggedEdges(nullptr, nullptr, "", Square(), all, 12.0f, false).volume,
            0.0f);
  EXPECT_TRUE(maker.layings.empty());
  // A size that is not above 0 still clears the old rocks but lays none.
  for (float size : {0.0f, -3.0f}) {
    const RockRunTotals totals = LayRocksAlongFlaggedEdges(maker.TakeRockModel(), nullptr, "",
                                                           Square(), all, size, false);
    EXPECT_EQ(totals.volume, 0.0f);
    EXPECT_TRUE(maker.layings.empty());
  }
  // One clear for each of the two sizes; the call with a null model added none.
  EXPECT_EQ(maker.clears, 2);
}

}  // namespace

// ---- The rock border.

#include <QStringList>
#include <memory>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "objects/water/rockborder.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/scenecmdfixture.h"
#include "util/materialslist.h"
#include "util/units.h"

namespace {

// Gives each test a registered fake and borders with fresh ids, the first being 101. Borders are
// locals of the test body, so they go before the fake does and can still reach it while being
// destroyed.
class RockBorderTest : public testing::Test {
 protected:
  std::unique_ptr<RockBorder> MakeBorder() { return std::make_unique<RockBorder>(++nextId_, 1); }

  std::unique_ptr<RockBorder> MakeLine(const std::vector<Point3>& points, bool closed = false) {
    auto border = MakeBorder();
    // InitFromPoints gets one type per point, so the type list is built to the length of the
    // points.
    border->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine), closed);
    return border;
  }

  FakeApp app;
  FakeRockLayingMaker maker;
  int nextId_ = 100;
};

TEST_F(RockBorderTest, SavesItsKeysInOrderWithTheirDefaults) {
  auto border = MakeLine({{0, 0, 0}, {120, 0, 0}, {120, 0, 120}});
  const QStringList lines = SavedLines(*border);
  const int version = lines.indexOf(QStringLiteral("RockFileVersion=100"));
  // indexOf gives -1 for a missing line, and the next check reads the line before this one, so the
  // index must be above 0.
  ASSERT_GT(version, 0);
  EXPECT_EQ(lines[version - 1], QStringLiteral("AdvFlags=4294967231"));
  EXPECT_EQ(lines[version + 1], QStringLiteral("Version=201"));
  EXPECT_EQ(lines[version + 2], QStringLiteral("Material=data\\rock\\rock30.jpg"));
  // Size is searched for instead of counted from the version, because the number of lines the
  // material writes between them is not fixed here.
  const int size = lines.indexOf(QStringLiteral("Size=21.000000"));
  ASSERT_GT(size, version);
  // The add tool's defaults: smoother rocks.
  EXPECT_EQ(lines[size + 1], QStringLiteral("Smooth=1"));
  EXPECT_TRUE(lines[size + 2].startsWith(QLatin1String("Xform="))) << lines[size + 2].toStdString();
  EXPECT_FALSE(lines.contains(QStringLiteral("Path")));
}

TEST_F(RockBorderTest, EditedValuesComeBackThroughTheDesignFile) {
  auto border = MakeLine({{0, 0, 0}, {120, 0, 0}, {120, 0, 120}});
  // The texts are written just as GetProp returns them, six decimals included, since the same
  // strings are set and then compared.
  const std::vector<std::pair<int, QString>> edits{
      {RockBorder::kPropSize, "30.000000"},
      {RockBorder::kPropSmooth, "0"},
      {RockBorder::kPropClosed, "1"},
      {RockBorder::kPropMaterial, "data\\rock\\rock6.jpg"}};
  for (const auto& [id, text] : edits) border->SetProp(id, text);
  auto copy = MakeBorder();
  LoadLines(*copy, SavedLines(*border));
  for (const auto& [id, text] : edits) {
    QString loaded;
    copy->GetProp(id, loaded);
    EXPECT_EQ(loaded, text) << "property " << id;
  }
  EXPECT_EQ(SavedLines(*copy), SavedLines(*border));
  // The copy lays its rocks as the original did.
  const auto& laid = maker.layings.back();
  EXPECT_EQ(laid.owner, copy.get());
  // Three points and the first one again, because the border was closed by an edit. The path is
  // 120 + 120 + 169.7 = 409.7 long, for which the fake lays 41 rocks.
  EXPECT_EQ(laid.path.size(), 4u);
  EXPECT_FLOAT_EQ(laid.size, 30.0f);
  EXPECT_FALSE(laid.smooth);
  EXPECT_EQ(laid.texture, QStringLiteral("data\\rock\\rock6.jpg"));
  EXPECT_FLOAT_EQ(copy->GetRockVolume(), border->GetRockVolume());
}

// The older forms of the block: a "Path" ahead of the version, the texture
// in "RockTex" before version 100, and a file without "Size".
TEST_F(RockBorderTest, ReadsOlderBlocksAndKeepsARockSizeToLayWith) {
  auto border = MakeLine({{0, 0, 0}, {120, 0, 0}});
  const QStringList saved = SavedLines(*border);
  const int version = saved.indexOf(QStringLiteral("RockFileVersion=100"));
  const int size = saved.indexOf(QStringLiteral("Size=21.000000"));
  ASSERT_GT(size, version);
  ASSERT_GT(version, 0);
  struct Case {
    const char* name;
    QStringList block;  // what stands between the Object keys and "Smooth"
    const char* texture;
    float size;
  };
  // Takes the lines strictly between the version and Size, so the first case can lose its Size and
  // still have a complete material.
  const QStringList material = saved.mid(version + 1, size - version - 1);
  const Case cases[] = {
      {"version 100 without size", QStringList{"RockFileVersion=100"} + material,
       "data\\rock\\rock30.jpg", RockBorder::kDefaultSize},
      {"old path and texture", {"Path=data\\rock\\old.shp", "RockTex=data\\rock\\rock6.jpg",
                                "Size=18.000000"}, "data\\rock\\rock6.jpg", 18.0f},
      {"no texture, no size", {}, "data\\rock\\rock30.jpg", RockBorder::kDefaultSize},
      {"size 0", {"Size=0.000000"}, "data\\rock\\rock30.jpg", RockBorder::kDefaultSize},
      {"negative size", {"Size=-4.000000"}, "data\\rock\\rock30.jpg", RockBorder::kDefaultSize},
      {"size not a number", {"Size=nan"}, "data\\rock\\rock30.jpg", RockBorder::kDefaultSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Swaps everything from the version line through the Size line for the case's block. The
    // Object keys before it and Smooth, the transform and the shape after it stay as saved.
    QStringList lines = saved.mid(0, version) + c.block + saved.mid(size + 1);
    auto copy = MakeBorder();
    LoadLines(*copy, lines);
    EXPECT_EQ(copy->GetMaterial().GetTextureName(), QString::fromLatin1(c.texture));
    EXPECT_FLOAT_EQ(copy->GetSize(), c.size);
    EXPECT_TRUE(copy->GetSmooth());
    EXPECT_EQ(copy->GetLaidPath().size(), 2u);
    EXPECT_FLOAT_EQ(maker.layings.back().size, c.size);
    // The fake answers 0 for a size that is 0, negative or not a number, so a volume above 0 shows
    // that the default really reached the laying.
    EXPECT_GT(copy->GetRockVolume(), 0.0f);
  }
}

TEST_F(RockBorderTest, MaterialEditsLayNothingShapeAndRockEditsLayAgainIntoAClearedModel) {
  auto border = MakeLine({{0, 0, 0}, {120, 0, 0}, {120, 0, 120}});
  struct Case {
    int id;
    const char* value;
    bool lays;
  };
  // The cases run in order on one border and their edits add up. Size 30 is accepted, then 0 and
  // -8 are refused without a laying, which is why the size is still 30 after the loop.
  for (const Case& c : {Case{RockBorder::kPropMaterial, "data\\rock\\rock6.jpg", false},
                        Case{RockBorder::kPropMaterial + 1, "48", false},
                        Case{RockBorder::kPropSize, "30", true},
                        Case{RockBorder::kPropSize, "0", false},
                        Case{RockBorder::kPropSize, "-8", false},
                        Case{RockBorder::kPropSmooth, "0", true},
                        Case{RockBorder::kPropClosed, "1", true},
                        Case{RockBorder::kPropCurveType, "7", false},
                        Case{RockBorder::kPropCurveType, "1", true},
                        Case{RockBorder::kPropLength, "5", false},
                        Case{99, "1", false}}) {
    SCOPED_TRACE(c.id);
    SCOPED_TRACE(c.value);
    const size_t before = maker.layings.size();
    border->SetProp(c.id, QString::fromLatin1(c.value));
    EXPECT_EQ(maker.layings.size() > before, c.lays);
    // A single border lays its whole path in one go, so it asks for the clear itself, unlike the
    // runs of a flagged outline.
    if (maker.layings.size() > before) EXPECT_TRUE(maker.layings.back().clear);
  }
  EXPECT_FLOAT_EQ(border->GetSize(), 30.0f);
}

TEST_F(RockBorderTest, AClosedBorderLaysBackToItsFirstPointAnOpenOneStopsAtItsLast) {
  const std::vector<Point3> points = {{0, 0, 0}, {120, 0, 0}, {120, 0, 120}};
  auto open = MakeLine(points, false);
  auto closed = MakeLine(points, true);
  ASSERT_EQ(open->GetLaidPath().size(), 3u);
  ASSERT_EQ(closed->GetLaidPath().size(), 4u);
  EXPECT_EQ(closed->GetLaidPath().back(), closed->GetLaidPath().front());
  EXPECT_NE(open->GetLaidPath().back(), open->GetLaidPath().front());
  // The closing edge adds its rocks to the volume.
  EXPECT_GT(closed->GetRockVolume(), open->GetRockVolume());
}

TEST_F(RockBorderTest, NothingIsLaidInsideAnUpdateUntilItEnds) {
  auto border = MakeLine({{0, 0, 0}, {120, 0, 0}});
  border->BeginUpdate(0);
  const size_t before = maker.layings.size();
  // The value changes at once, but the laying is held back until the matching EndUpdate.
  border->SetProp(RockBorder::kPropSize, "40");
  EXPECT_EQ(maker.layings.size(), before);
  border->EndUpdate();
  ASSERT_GT(maker.layings.size(), before);
  EXPECT_FLOAT_EQ(maker.layings.back().size, 40.0f);
}

TEST_F(RockBorderTest, TakesTheShapesFirstCurveAndTheListsRockOptions) {
  Shape shape;
  shape.SetFromPoints(Matrix4(), {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}},
                      {kPointLine, kPointLine, kPointLine}, true);
  PropRecordList defaults;
  // Both values are given as text, the way a tool's property list carries them.
  defaults.Add(PropRecord(RockBorder::kPropSize, QStringLiteral("12"), 4, QString(), QString()));
  defaults.Add(PropRecord(RockBorder::kPropSmooth, QStringLiteral("1"), 13, QString(), QString()));
  auto border = MakeBorder();
  border->InitFromShape(shape, kClassRegion, &defaults);
  EXPECT_TRUE(border->IsClosed());
  EXPECT_FLOAT_EQ(border->GetSize(), 12.0f);
  EXPECT_TRUE(border->GetSmooth());
  EXPECT_EQ(border->GetLaidPath().size(), 4u);
  // A list without the size keeps rocks to lay.
  PropRecordList bare;
  auto other = MakeBorder();
  other->InitFromShape(shape, kClassRegion, &bare);
  EXPECT_FLOAT_EQ(other->GetSize(), RockBorder::kDefaultSize);
}

TEST_F(RockBorderTest, PicksThroughItsRocksAndTakesTheirBounds) {
  auto border = MakeLine({{0, 0, 0}, {120, 0, 0}});
  // The fake's rocks have the box it is told.
  maker.bounds = BoundingBox(Point3(-10, 0, -10), Point3(130, 8, 10));
  // This edit lays the rocks again after the fake's box has changed, so the border's bounds are
  // taken with the new box in place.
  border->SetProp(RockBorder::kPropSize, "24");
  // The line lies at height 0, so a top of 8 can only come from the fake's box.
  EXPECT_EQ(border->GetBounds().max.y, 8.0f);

  PickContext context;
  // The ray runs straight down through the middle of the line. With pickHits off it still hits
  // nothing, so the line itself is not what gets picked.
  context.Init(Point3(60, 100, 0), Point3(60, -100, 0), PickContext::kEverything, nullptr,
               nullptr, nullptr, 1);
  maker.pickHits = false;
  border->HitTest(context);
  EXPECT_EQ(context.hitObject, nullptr);
  maker.pickHits = true;
  border->HitTest(context);
  // The fake's Pick only returns true and leaves the context alone, so the border has to enter
  // itself as the hit.
  EXPECT_EQ(context.hitObject, border.get());
}

TEST_F(RockBorderTest, WithoutRockLayingItKeepsItsKeysAndLine) {
  // Unregisters the fixture's fake before the border is made, so that the border never gets a
  // model from it.
  SetMaker<RockLayingMaker>(nullptr);
  auto border = MakeLine({{0, 0, 0}, {120, 0, 0}});
  EXPECT_EQ(border->GetModel(), nullptr);
  EXPECT_EQ(border->GetRockVolume(), 0.0f);
  // With no rocks to measure, the bounds come from the line.
  EXPECT_FLOAT_EQ(border->GetBounds().max.x, 120.0f);
  auto copy = MakeBorder();
  LoadLines(*copy, SavedLines(*border));
  EXPECT_EQ(SavedLines(*copy), SavedLines(*border));
  SetMaker<RockLayingMaker>(&maker);
}

class RockBorderSceneTest : public SceneCommandTest {
 protected:
  // The members are constructed before this body runs, so the scene starts with the app and the
  // fake already in place.
  RockBorderSceneTest() { StartScene({GetCreatorRockBorder()}); }
  FakeApp app;
  FakeRockLayingMaker maker;
};

TEST_F(RockBorderSceneTest, IsListedByTheLengthOfItsLineAndTheVolumeOfItsRocks) {
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed);
    auto* border = static_cast<RockBorder*>(table.CreateControl(kClassRockBorder));
    border->InitFromPoints({{0, 0, 0}, {300, 0, 0}, {300, 0, 400}},
                           {kPointLine, kPointLine, kPointLine}, closed);
    scene->AddObject(*border, true);
    MaterialsList list;
    scene->Materials().BuildMaterialsList(list, false, true);
    // Both start at 0, so a row missing from the list fails the checks below.
    float length = 0, volume = 0;
    for (const MaterialsCategory& category : list.Categories())
      for (const MaterialsItem& item : category.items) {
        EXPECT_EQ(category.name, QStringLiteral("Landscaping - Other"));
        EXPECT_EQ(item.kindDescription, QStringLiteral("Rock Border"));
        if (item.kind == static_cast<int>(ValueKind::Volume))
          volume = item.quantity;
        else if (item.kind == static_cast<int>(ValueKind::Length))
          length = item.quantity;
      }
    // The open line is 300 + 400 = 700 long; closing it adds the diagonal of 500.
    EXPECT_NEAR(length, closed ? 1200.0f : 700.0f, 0.01f);
    EXPECT_FLOAT_EQ(volume, border->GetRockVolume());
    EXPECT_GT(volume, 0.0f);
    // Takes the border out again, or the list of the second pass would also hold the first one.
    scene->DeleteObject(*border, true);
  }
}

}  // namespace
