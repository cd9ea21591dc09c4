#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "objects/water/naturalwater.h"
#include "objects/water/poolbody.h"
#include "objects/water/stream.h"
#include "rocklayingfake.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/viewrenderer.h"
#include "terrain/terrainfield.h"
#include "terrain/terrainscene.h"

namespace {

// A stand-in for the rendering layer's water: it keeps the grid each
// surface was made from, counts the surfaces made, and lays the cells over
// the bounds as the real surface does. Registers itself for its lifetime.
class FakeNaturalWaterMaker : public NaturalWaterMaker {
 public:
  FakeNaturalWaterMaker() : previous_(SetMaker<NaturalWaterMaker>(this)) {}
  ~FakeNaturalWaterMaker() override { SetMaker<NaturalWaterMaker>(previous_); }

  struct Surface {
    NaturalWaterGrid grid;
  };

  Water* CreateWater(const NaturalWaterGrid& grid) override {
    ++created;
    auto* surface = new Surface{grid};
    return reinterpret_cast<Water*>(surface);
  }
  void DeleteWater(Water* water) override {
    ++deleted;
    delete reinterpret_cast<Surface*>(water);
  }
  BoundingBox Bounds(const Water&) override { return BoundingBox(); }
  int Columns(const Water& water) override { return Of(water).grid.columns; }
  int Rows(const Water& water) override { return Of(water).grid.rows; }
  void Update(Water&) override { ++updates; }
  void Draw(Water&, RenderContext&, float opacity) override { drawnOpacity = opacity; }
  void ResetWaves(Water&, bool clear) override { resets += clear ? 1 : 0; }
  int CellAt(const Water& water, const BoundingBox& bounds, const Point3& p) override {
    const NaturalWaterGrid& grid = Of(water).grid;
    const int column = static_cast<int>((p.x - bounds.min.x) /
                                        ((bounds.max.x - bounds.min.x) / grid.columns));
    const int row =
        static_cast<int>((p.z - bounds.min.z) / ((bounds.max.z - bounds.min.z) / grid.rows));
    if (column < 1 || column > grid.columns - 2 || row < 1 || row > grid.rows - 2) return -1;
    return row * grid.columns + column;
  }
  float WaveHeight(const Water&, int) override { return 0.0f; }
  float CellHeightAt(const Water& water, int cell) override {
    return Of(water).grid.positions[static_cast<size_t>(cell)].y;
  }
  void Disturb(Water&, int cell, float amount) override {
    disturbedCell = cell;
    disturbedAmount = amount;
  }
  void AddRippleSource(Water&, Water*, int, float) override {}

  int created = 0;
  int deleted = 0;
  int updates = 0;
  int resets = 0;
  int disturbedCell = -1;
  float disturbedAmount = 0.0f;
  float drawnOpacity = -1.0f;

 private:
  static const Surface& Of(const Water& water) { return *reinterpret_cast<const Surface*>(&water); }
  NaturalWaterMaker* previous_;
};

class LowEndEnvironment : public PoolEnvironment {
 public:
  bool IsLowEndDevice() override { return true; }
};

// A lot of 576 x 576 in 6-unit cells.
constexpr float kLot = 576.0f;

// A stream bed 400 long and 60 wide, its outline drawn with straight edges.
std::vector<Point3> Bed() {
  return {Point3(88, 0, 100), Point3(488, 0, 100), Point3(488, 0, 160), Point3(88, 0, 160)};
}

class StreamTest : public testing::Test {
 protected:
  // Outlines drape on the test terrain as they do on the scene's.
  StreamTest()
      : scene(kLot, kLot), ground_(scene.terrain), previousSurface_(GetSurfaceHeightSource()) {
    SetSurfaceHeightSource(&ground_);
  }
  ~StreamTest() override { SetSurfaceHeightSource(previousSurface_); }

  Stream& MakeStream(const std::vector<Point3>& outline = Bed()) {
    streams.push_back(std::make_unique<Stream>(2, 2));
    Stream& stream = *streams.back();
    scene.objects.push_back(&stream);
    stream.InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine),
                          Stream::ClassPropList());
    return stream;
  }

  Stream& Reload(const QStringList& lines) {
    streams.push_back(std::make_unique<Stream>(3, 3));
    Stream& stream = *streams.back();
    LoadLines(stream, lines);
    return stream;
  }

  // The stream's own block: the lines before the object's keys.
  static qsizetype RegionBlockStart(const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i)
      if (lines[i].startsWith(QLatin1String("RockBorder="))) return i + 1;
    return -1;
  }

  FakeApp app;
  FakeRockLayingMaker rocks;
  FakeNaturalWaterMaker water;
  TerrainScene scene;
  std::vector<std::unique_ptr<Stream>> streams;

 private:
  class TerrainGround : public SurfaceHeightSource {
   public:
    explicit TerrainGround(const Terrain& terrain) : terrain_(terrain) {}
    float SurfaceHeight(const Point3& p, int) const override {
      return terrain_.GetInterpolatedHeight(p);
    }

   private:
    const Terrain& terrain_;
  };
  TerrainGround ground_;
  const SurfaceHeightSource* previousSurface_;
};

std::vector<float> RockParams(const Stream& stream) {
  std::vector<float> params;
  for (const CurvePoint& p : stream.GetShape()->curves[0]->points)
    params.push_back(p.params[Stream::kParamRocks]);
  return params;
}

}  // namespace

// ---- Set-up and values.

TEST_F(StreamTest, ANewStreamTakesTheClassDefaultsAndRocksAlongEveryEdge) {
  Stream& stream = MakeStream();
  EXPECT_FLOAT_EQ(stream.GetDepth(), 24.0f);
  EXPECT_FLOAT_EQ(stream.GetWaterLevel(), 100.0f);
  EXPECT_FLOAT_EQ(stream.GetRockSize(), 12.0f);
  EXPECT_TRUE(stream.GetRockSmooth());
  EXPECT_TRUE(stream.GetRockBorder());
  EXPECT_EQ(stream.GetMaterial().GetMainMaterial().GetTextureName(), "data\\retwall\\stone188.jpg");
  EXPECT_EQ(stream.GetRockMaterial().GetTextureName(), "data\\rock\\rock30.jpg");
  EXPECT_EQ(RockParams(stream), std::vector<float>(4, 1.0f));
  // One run all the way round, back to the first point.
  ASSERT_FALSE(rocks.layings.empty());
  const auto& run = rocks.layings.back().path;
  ASSERT_EQ(run.size(), 5u);
  EXPECT_EQ(run.front(), run.back());
  EXPECT_EQ(rocks.layings.back().owner, &stream);
  EXPECT_FLOAT_EQ(stream.GetRockBorderLength(), 920.0f);
  EXPECT_EQ(water.created, 1);
}

TEST_F(StreamTest, AnEdgeTurnedOffSplitsTheRocksIntoRunsAroundIt) {
  Stream& stream = MakeStream();
  // The rock-border tool's edit: the edge from point 1 loses its rocks.
  stream.BeginUpdate(0);
  stream.GetShape()->curves[0]->points[1].params[Stream::kParamRocks] = 0.0f;
  const size_t before = rocks.layings.size();
  stream.EndUpdate();
  ASSERT_EQ(rocks.layings.size() - before, 2u);
  // 88,100 -> 488,100, then 488,160 -> 88,160 -> 88,100.
  EXPECT_EQ(rocks.layings[before].path.size(), 2u);
  EXPECT_EQ(rocks.layings[before + 1].path.size(), 3u);
  EXPECT_FLOAT_EQ(stream.GetRockBorderLength(), 400.0f + 400.0f + 60.0f);
}

TEST_F(StreamTest, TheUpdatePriorityStaysWhateverIsAsked) {
  Stream& stream = MakeStream();
  stream.SetUpdatePriority(0x04000001u);
  EXPECT_EQ(stream.GetUpdatePriority(), Stream::kUpdatePriority);
  QStringList lines = SavedLines(stream);
  EXPECT_TRUE(lines.contains(QStringLiteral("UpdatePriority=%1").arg(Stream::kUpdatePriority)));
  // A file that says otherwise reads the stream's own priority.
  for (QString& line : lines)
    if (line.startsWith(QLatin1String("UpdatePriority="))) line = "UpdatePriority=67108865";
  EXPECT_EQ(Reload(lines).GetUpdatePriority(), Stream::kUpdatePriority);
}

TEST_F(StreamTest, ValueChangesRebuildWhatTheyTouch) {
  Stream& stream = MakeStream();
  struct Case {
    const char* name;
    int id;
    const char* text;
    int waterBuilds;  // surfaces made by the change
    int layings;      // rock runs laid by the change
  };
  const std::vector<Case> cases = {
      {"same water level", Stream::kPropWaterLevel, "100", 0, 0},
      {"water level within the tolerance", Stream::kPropWaterLevel, "100.000001", 0, 0},
      {"same depth", Stream::kPropDepth, "24", 0, 0},
      {"new water level", Stream::kPropWaterLevel, "60", 1, 1},
      {"new depth", Stream::kPropDepth, "30", 1, 1},
      {"rock size: rocks only", Stream::kPropRockSize, "20", 0, 1},
      {"smoother rocks: rocks only", Stream::kPropRockSmooth, "0", 0, 1},
      {"rock texture: rocks only", Stream::kPropRockMaterial, "data\\rock\\rock6.jpg", 0, 1},
      {"rock border off: rocks cleared", Stream::kPropRockBorder, "0", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int builds = water.created;
    const size_t layings = rocks.layings.size();
    stream.SetProp(c.id, c.text);
    EXPECT_EQ(water.created - builds, c.waterBuilds);
    EXPECT_EQ(rocks.layings.size() - layings, static_cast<size_t>(c.layings));
  }
  EXPECT_FLOAT_EQ(stream.GetWaterLevel(), 60.0f);
  EXPECT_FLOAT_EQ(stream.GetDepth(), 30.0f);
  EXPECT_FLOAT_EQ(stream.GetRockSize(), 20.0f);
  EXPECT_EQ(stream.GetRockMaterial().GetTextureName(), "data\\rock\\rock6.jpg");
  EXPECT_FLOAT_EQ(stream.GetRockBorderLength(), 0.0f);
  EXPECT_EQ(rocks.rocks, 0);
}

TEST_F(StreamTest, ARockSizeThatLaysNoRocksIsRefused) {
  Stream& stream = MakeStream();
  for (const char* text : {"0", "-5", "nan", "inf", "abc"}) {
    SCOPED_TRACE(text);
    stream.SetProp(Stream::kPropRockSize, text);
    EXPECT_FLOAT_EQ(stream.GetRockSize(), 12.0f);
    EXPECT_GT(stream.GetRockVolume(), 0.0f);
  }
  // A file with such a size keeps the stream's size too.
  QStringList lines = SavedLines(stream);
  for (QString& line : lines)
    if (line.startsWith(QLatin1String("RockSize="))) line = "RockSize=0.000000";
  Stream& loaded = Reload(lines);
  EXPECT_FLOAT_EQ(loaded.GetRockSize(), 12.0f);
  EXPECT_GT(loaded.GetRockVolume(), 0.0f);
}

// ---- Keys.

TEST_F(StreamTest, KeysRoundTrip) {
  Stream& stream = MakeStream();
  stream.SetProp(Stream::kPropDepth, "40");
  stream.SetProp(Stream::kPropWaterLevel, "70");
  stream.SetProp(Stream::kPropRockSize, "18.5");
  stream.SetProp(Stream::kPropRockSmooth, "0");
  stream.SetProp(Stream::kPropRockMaterial, "data\\rock\\rock6.jpg");
  stream.SetProp(Region::kPropTaper, "35");
  const QStringList lines = SavedLines(stream);
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], "Version=301");
  EXPECT_EQ(lines[1], "Version=201");  // the rock material's block follows
  EXPECT_TRUE(lines.contains("TopologyHeight=-40.000000"));
  Stream& loaded = Reload(lines);
  const QStringList again = WithoutControlRefs(SavedLines(loaded));
  const QStringList first = WithoutControlRefs(lines);
  ASSERT_EQ(again.size(), first.size());
  for (qsizetype i = 0; i < first.size(); ++i) EXPECT_EQ(again[i], first[i]) << i;
  EXPECT_FLOAT_EQ(loaded.GetDepth(), 40.0f);
  EXPECT_FLOAT_EQ(loaded.GetWaterLevel(), 70.0f);
  EXPECT_FLOAT_EQ(loaded.GetRockSize(), 18.5f);
  EXPECT_FALSE(loaded.GetRockSmooth());
  EXPECT_EQ(loaded.GetRockMaterial().GetTextureName(), "data\\rock\\rock6.jpg");
  EXPECT_EQ(RockParams(loaded), RockParams(stream));
}

TEST_F(StreamTest, OlderStreamBlocksRead) {
  Stream& stream = MakeStream();
  const QStringList lines = SavedLines(stream);
  const qsizetype regionStart = RegionBlockStart(lines);
  ASSERT_GT(regionStart, 0);
  const QStringList region = lines.mid(regionStart);

  // Version 300: the rock texture by name, the outline as stored.
  QStringList v300 = {"Version=300", "RockTex=data\\rock\\rock6.jpg", "RockSize=15.000000",
                      "RockSmooth=1", "WaterLevel=80.000000", "RockBorder=1"};
  Stream& from300 = Reload(v300 + region);
  EXPECT_EQ(from300.GetRockMaterial().GetTextureName(), "data\\rock\\rock6.jpg");
  EXPECT_FLOAT_EQ(from300.GetRockSize(), 15.0f);
  EXPECT_FLOAT_EQ(from300.GetWaterLevel(), 80.0f);
  EXPECT_EQ(from300.GetShape()->curves[0]->points.size(), 4u);
  EXPECT_EQ(RockParams(from300), std::vector<float>(4, 1.0f));

  // Version 200: the outline is a centre line whose points carry the width.
  Stream centre(4, 4);
  centre.SetProp(Stream::kPropDepth, "60");
  centre.GetShape()->SetFromPoints(kIdentityMatrix,
                                   {Point3(100, 0, 300), Point3(300, 0, 300), Point3(450, 0, 300)},
                                   {kPointLine, kPointLine, kPointLine}, false);
  for (CurvePoint& p : centre.GetShape()->curves[0]->points) p.params[0] = 40.0f;
  const QStringList centreLines = SavedLines(centre);
  const QStringList centreRegion = centreLines.mid(RegionBlockStart(centreLines));
  QStringList v200 = {"Version=200", "RockTex=data\\rock\\rock30.jpg", "RockSize=12.000000",
                      "RockSmooth=0", "WaterLevel=100.000000"};
  Stream& from200 = Reload(v200 + centreRegion);
  EXPECT_FLOAT_EQ(from200.GetDepth(), 24.0f);
  const Curve& outline = *from200.GetShape()->curves[0];
  EXPECT_TRUE(outline.closed);
  ASSERT_EQ(outline.points.size(), 6u);
  for (const CurvePoint& p : outline.points) {
    EXPECT_NEAR(std::fabs(p.position.z - 300.0f), 20.0f, 0.01f);
    EXPECT_EQ(p.params[Stream::kParamRocks], 0.0f);
  }
  // No "RockBorder" key: rocks on, but no edge asks for them.
  EXPECT_TRUE(from200.GetRockBorder());
  EXPECT_FLOAT_EQ(from200.GetRockBorderLength(), 0.0f);
}

// A stored level is held within 0 to 100; one that is no finite number
// leaves the level a new stream has.
TEST_F(StreamTest, AStoredWaterLevelIsHeldWithinItsRange) {
  const QStringList lines = SavedLines(MakeStream());
  const struct {
    const char* stored;
    float level;
  } cases[] = {{"37.5", 37.5f}, {"150", 100.0f},  {"-20", 0.0f},
               {"nan", 100.0f}, {"-inf", 100.0f}, {"-1e39", 100.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    QStringList changed = lines;
    const qsizetype at = changed.indexOf(QStringLiteral("WaterLevel=100.000000"));
    ASSERT_GE(at, 0);
    changed[at] = QStringLiteral("WaterLevel=") + c.stored;
    EXPECT_FLOAT_EQ(Reload(changed).GetWaterLevel(), c.level);
  }
}

TEST_F(StreamTest, ABlockWithoutRockBorderReadsWithRocksOn) {
  Stream& stream = MakeStream();
  stream.SetProp(Stream::kPropRockBorder, "0");
  QStringList lines = SavedLines(stream);
  ASSERT_TRUE(lines.removeOne("RockBorder=0"));
  Stream& loaded = Reload(lines);
  EXPECT_TRUE(loaded.GetRockBorder());
  EXPECT_GT(loaded.GetRockBorderLength(), 0.0f);
}

// ---- Properties.

TEST_F(StreamTest, ThePanelListShowsTheStreamsOwnRecordsInPlaceOfTheRegions) {
  Stream& stream = MakeStream();
  PropRecordList list;
  stream.GetProps(list);
  ASSERT_FALSE(list.IsEmpty());
  EXPECT_EQ(list.At(0).id, Stream::kPropTitle);
  EXPECT_EQ(list.At(0).value, "Edit Stream");
  for (int absent : {Region::kPropHeight, Region::kPropEdgeEffect, Region::kPropCornerType,
                     Region::kPropAddBorder, Region::kPropBorderWidth, Region::kPropEditBorder}) {
    EXPECT_EQ(list.Find(absent), -1) << absent;
  }
  std::vector<int> order;
  for (const PropRecord& r : list.Records())
    if (r.id >= Region::kPropOptionsGroup && r.id != Stream::kPropTitle) order.push_back(r.id);
  const std::vector<int> expected = {11, 50, 13, 51, 15, 16, 17, 36, 37, 38, 39, 40, 41,
                                     42, 43, 44, 45, 47, 46, 48, 32, 33, 34};
  // The rock material may leave out its optional records.
  std::vector<int> withoutOptional;
  for (int id : order)
    if (id < 41 || id > 44) withoutOptional.push_back(id);
  std::vector<int> expectedWithoutOptional;
  for (int id : expected)
    if (id < 41 || id > 44) expectedWithoutOptional.push_back(id);
  EXPECT_EQ(withoutOptional, expectedWithoutOptional);
  EXPECT_EQ(list.Get(Stream::kPropEditBorder)->value, "#9320");

  const PropRecordList& defaults = Stream::ClassPropList();
  EXPECT_EQ(defaults.At(0).value, "Add Stream");
  EXPECT_FLOAT_EQ(defaults.GetFloat(Stream::kPropWidth, 0.0f), 48.0f);
  EXPECT_EQ(defaults.GetString(Region::kPropMaterial, QString()), "data\\retwall\\stone188.jpg");
  EXPECT_EQ(defaults.GetInt(Region::kPropCurveType, -1), kPointSpline);
  EXPECT_EQ(defaults.Find(Region::kPropHeight), -1);
}

// ---- Water.

TEST_F(StreamTest, SlopingWaterFallsWithTheOutlineTwoBelowAndIsOpaqueOverDeepGround) {
  // A bed 400 long and 120 wide whose ground falls 30 along it; well inside
  // the banks it is dug 20 deep. The walkthrough's grid: 100 x 30.
  SetTestHeights(scene.terrain, [](float x, float z) {
    const float slope = -30.0f * (x - 88.0f) / 400.0f;
    return (z > 110.0f && z < 210.0f && x > 100.0f && x < 476.0f) ? slope - 20.0f : slope;
  });
  app.walkthrough = true;
  Stream& stream = MakeStream(
      {Point3(88, 0, 100), Point3(488, 0, 100), Point3(488, 0, 220), Point3(88, 0, 220)});
  ASSERT_NE(stream.GetWater(), nullptr);
  const NaturalWaterGrid& grid = stream.GetWaterGrid();
  ASSERT_EQ(grid.columns, 100);
  ASSERT_EQ(grid.rows, 30);
  const int middle = 15;
  // Each vertex takes the bed's height half a cell on (the cell's centre)
  // in 1/16 units: within half a unit on this slope.
  for (int column = 12; column < 88; ++column) {
    const size_t k = static_cast<size_t>(middle * grid.columns + column);
    const Point3& p = grid.positions[k];
    const float outline = -30.0f * (p.x - 88.0f) / 400.0f;
    EXPECT_NEAR(p.y, outline - 2.0f, 0.5f) << column;
    EXPECT_EQ(grid.alpha[k], 255) << column;
  }
  // Over the undug bank the water lies below the ground: clear.
  EXPECT_EQ(grid.alpha[static_cast<size_t>(1 * grid.columns + 50)], 0);
}

TEST_F(StreamTest, CellsOutsideTheTrianglesGetNoValueAndStayClear) {
  // A diamond: the corners of its bounds lie outside it.
  Stream& stream = MakeStream({Point3(88, 0, 130), Point3(288, 0, 100), Point3(488, 0, 130),
                               Point3(288, 0, 160)});
  const NaturalWaterGrid& grid = stream.GetWaterGrid();
  ASSERT_EQ(grid.alpha.size(), static_cast<size_t>(grid.columns * grid.rows));
  for (const size_t corner : {size_t{0}, static_cast<size_t>(grid.columns - 1),
                              grid.alpha.size() - 1}) {
    EXPECT_EQ(grid.alpha[corner], 0);
    // Without a value the vertex lies at the ground plus the offset.
    EXPECT_NEAR(grid.positions[corner].y, -2.0f, 0.001f);
  }
}

TEST_F(StreamTest, TheGridIsHalvedOutsideTheWalkthroughAndOnLowEndDevices) {
  struct Case {
    const char* name;
    bool walkthrough;
    bool lowEnd;
    int columns;
    int rows;
  };
  const std::vector<Case> cases = {
      {"editing", false, false, 50, 16},
      {"walkthrough", true, false, 100, 16},
      {"walkthrough on a low-end device", true, true, 50, 16},
  };
  LowEndEnvironment lowEnd;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.walkthrough = c.walkthrough;
    PoolEnvironment* previous = c.lowEnd ? SetPoolEnvironment(&lowEnd) : nullptr;
    Stream& stream = MakeStream();
    stream.CreateEffects();
    EXPECT_EQ(stream.GetWaterGrid().columns, c.columns);
    EXPECT_EQ(stream.GetWaterGrid().rows, c.rows);
    if (c.lowEnd) SetPoolEnvironment(previous);
  }
}

TEST_F(StreamTest, WaterPicksAndCellsNeedWaterAboveOnePercent) {
  Stream& stream = MakeStream();
  const auto pick = [&stream]() {
    PickContext context;
    context.Init(Point3(288, 500, 130), Point3(288, -500, 130),
                 PickContext::kWater | PickContext::kFiltered, nullptr, nullptr, nullptr, 1);
    stream.HitTest(context);
    return context;
  };
  const PickContext wet = pick();
  ASSERT_TRUE(wet.hasHit);
  EXPECT_EQ(wet.hitKind, PickContext::kWaterKind);
  EXPECT_EQ(wet.hitSubObject, -1);
  const int cell = stream.WaterCellAt(Point3(288, 0, 130));
  ASSERT_GE(cell, 0);
  EXPECT_FLOAT_EQ(wet.hitPoint.y, stream.GetWaterGrid().positions[static_cast<size_t>(cell)].y);
  stream.DisturbWaterAt(Point3(288, 0, 130), 0.5f);
  EXPECT_EQ(water.disturbedCell, cell);
  EXPECT_EQ(stream.WaterCellAt(Point3(0, 0, 0)), -1);

  stream.SetProp(Stream::kPropWaterLevel, "0.5");
  EXPECT_EQ(stream.GetWater(), nullptr);
  EXPECT_EQ(stream.WaterCellAt(Point3(288, 0, 130)), -1);
  // The region's pick: the ground inside the outline.
  const PickContext dry = pick();
  ASSERT_TRUE(dry.hasHit);
  EXPECT_EQ(dry.hitKind, 0);
}

TEST_F(StreamTest, WaterLevelSetsTheOffsetBelowTheOutline) {
  Stream& stream = MakeStream();
  const auto middleHeight = [&stream]() {
    const NaturalWaterGrid& grid = stream.GetWaterGrid();
    return grid.positions[static_cast<size_t>(8 * grid.columns + 25)].y;
  };
  // The outline lies at 0: 100 percent stands 2 below it, 50 percent half
  // the depth and 2 more.
  EXPECT_NEAR(middleHeight(), -2.0f, 0.01f);
  stream.SetProp(Stream::kPropWaterLevel, "50");
  EXPECT_NEAR(middleHeight(), -14.0f, 0.01f);
}

// ---- Drawing.

TEST_F(StreamTest, AfterTheTerrainRocksAlwaysAndWaterInThePerspectiveAndPlanViews) {
  Stream& stream = MakeStream();
  // The drawing never reaches into the context: any address serves.
  RenderContext& context = *reinterpret_cast<RenderContext*>(&stream);
  struct Case {
    const char* name;
    int view;
    float waterLevel;
    float opacity;  // -1: no water drawn
  };
  const std::vector<Case> cases = {
      // The plan shows the water over the bed: the stream reads as water.
      {"plan view", kObjectViewPlan, 100.0f, 0.6f},
      {"top-down view", kObjectViewTopDown, 100.0f, 0.6f},
      {"perspective view: the class transparency of 40", kObjectViewPerspective, 100.0f, 0.6f},
      {"no water below one percent", kObjectViewPerspective, 0.5f, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stream.SetProp(Stream::kPropWaterLevel, QString::number(c.waterLevel));
    ViewRenderer renderer(c.view);
    water.drawnOpacity = -1.0f;
    const int rockDraws = rocks.draws;
    stream.DrawAfterTerrain(context);
    EXPECT_EQ(rocks.draws, rockDraws + 1);
    EXPECT_FLOAT_EQ(water.drawnOpacity, c.opacity);
  }
}

TEST(StreamWaterGrid, ABedHigherThanTheWorkingGridHoldsKeepsItsWater) {
  // The working grid stores heights in 1/16 unit below its "no value" mark;
  // a bed rising 4000 must not turn its upper end into cells without water.
  StreamWaterRequest request;
  request.vertices = {Point3(0, 0, 0), Point3(400, 4000, 0), Point3(400, 4000, 60),
                      Point3(0, 0, 60)};
  request.indices = {0, 1, 2, 0, 2, 3};
  request.bounds.min = Point3(0, 0, 0);
  request.bounds.max = Point3(400, 4000, 60);
  request.offset = -2.0f;
  NaturalWaterGrid grid;
  ASSERT_TRUE(BuildStreamWaterGrid(request, grid, [](float, float) { return 0.0f; }));
  ASSERT_EQ(grid.columns, 50);
  ASSERT_EQ(grid.rows, 16);
  // All along (away from the ends, which the smoothing rounds off), the
  // water follows the bed 2 below it (each vertex takes the bed's height at
  // its cell's centre, half a cell on), and shows (the clear rim of the
  // grid blurs it a little).
  for (int column = 8; column < grid.columns - 8; ++column) {
    const size_t k = static_cast<size_t>(8 * grid.columns + column);
    const float cell = 400.0f / (grid.columns - 1);
    const float bed = 10.0f * (grid.positions[k].x + cell / 2);
    EXPECT_NEAR(grid.positions[k].y, bed - 2.0f, 8.0f) << column;
    EXPECT_GT(grid.alpha[k], 240) << column;
  }
}

TEST(StreamWaterGrid, NoTrianglesNoWater) {
  StreamWaterRequest request;
  request.bounds.min = Point3(0, 0, 0);
  request.bounds.max = Point3(100, 0, 100);
  NaturalWaterGrid grid;
  EXPECT_FALSE(BuildStreamWaterGrid(request, grid, nullptr));
}

// The water runs down its bed: its flow points along the bed's steepest
// descent, faster on a steeper bed (within its limits), and a level bed
// holds still water.
TEST(StreamWaterGrid, TheWaterFlowsDownTheBed) {
  struct Case {
    const char* name;
    float riseX, riseZ;  // the bed's rise over its 400 x 300 extent
    float flowX, flowZ;  // the direction expected (signs), 0: none
  };
  const std::vector<Case> cases = {
      {"falling towards +x", -40.0f, 0.0f, 1.0f, 0.0f},
      {"falling towards -x", 40.0f, 0.0f, -1.0f, 0.0f},
      {"falling towards -z", 0.0f, 30.0f, 0.0f, -1.0f},
      {"level", 0.0f, 0.0f, 0.0f, 0.0f},
  };
  float gentle = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float base = 50.0f;
    const auto height = [&](float x, float z) { return base + c.riseX * x / 400 + c.riseZ * z / 300; };
    StreamWaterRequest request;
    request.vertices = {Point3(0, height(0, 0), 0), Point3(400, height(400, 0), 0),
                        Point3(400, height(400, 300), 300), Point3(0, height(0, 300), 300)};
    request.indices = {0, 1, 2, 0, 2, 3};
    request.bounds.min = Point3(0, base - 40, 0);
    request.bounds.max = Point3(400, base + 40, 300);
    request.offset = -2.0f;
    NaturalWaterGrid grid;
    ASSERT_TRUE(BuildStreamWaterGrid(request, grid, [](float, float) { return 0.0f; }));
    const float speed = std::hypot(grid.flowX, grid.flowZ);
    if (c.flowX == 0.0f && c.flowZ == 0.0f) {
      EXPECT_FLOAT_EQ(speed, 0.0f);
      continue;
    }
    ASSERT_GT(speed, 0.0f);
    EXPECT_NEAR(grid.flowX / speed, c.flowX, 0.02f);
    EXPECT_NEAR(grid.flowZ / speed, c.flowZ, 0.02f);
    EXPECT_LE(speed, 30.0f);
    if (c.riseZ != 0.0f) gentle = speed;
  }
  // 30 over 300 falls as fast as 40 over 400, no faster.
  EXPECT_GT(gentle, 4.0f);
}
