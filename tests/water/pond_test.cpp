// The pond: its defaults, keys, properties and what each change rebuilds;
// the rocks along its flagged edges; the water's grid, level and shore; the
// rim that streams cross; drawing after the terrain and the water pick.

#include "objects/water/pond.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/proprecord.h"
#include "core/scenehooks.h"
#include "core/scenequeries.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "geometry/planoutline.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/terrain/terrain.h"
#include "objects/water/naturalwater.h"
#include "objects/water/poolbody.h"
#include "objects/water/stream.h"
#include "rocklayingfake.h"
#include "support/fakeapp.h"
#include "support/savedalone.h"
#include "support/savedlines.h"
#include "support/viewrenderer.h"
#include "terrain/terrainfield.h"
#include "terrain/terrainscene.h"

namespace {

// The rendering layer's water stood in for: it keeps the grid each surface
// was made from and lays the cells over the bounds as the real surface
// does. Registers itself for its lifetime.
class PondWaterMaker : public NaturalWaterMaker {
 public:
  // Installs itself before any pond is made and puts the former maker back at its end. The fixture
  // declares it before the ponds, so each pond's water is deleted while this maker still exists.
  PondWaterMaker() : previous_(SetMaker<NaturalWaterMaker>(this)) {}
  ~PondWaterMaker() override { SetMaker<NaturalWaterMaker>(previous_); }

  // What a Water pointer really points to here. The grid is a copy, so it keeps the values the
  // surface was made from even if the pond fills its own grid anew.
  struct Surface {
    NaturalWaterGrid grid;
  };
  // One call of AddRippleSource as it was received. The pointers are kept for comparison and must
  // not be followed, as a pond can replace its water later.
  struct Ripple {
    Water* target;
    Water* source;
    int key;
    float value;
  };

  // Counts each surface made and never counts down, so a test takes the number before a change and
  // compares the difference after it.
  Water* CreateWater(const NaturalWaterGrid& grid) override {
    ++created;
    return reinterpret_cast<Water*>(new Surface{grid});
  }
  // Must cast back before deleting, since a Water is a Surface here. Null does nothing, as with
  // any delete.
  void DeleteWater(Water* water) override { delete reinterpret_cast<Surface*>(water); }
  BoundingBox Bounds(const Water&) override { return BoundingBox(); }
  int Columns(const Water& water) override { return Of(water).grid.columns; }
  int Rows(const Water& water) override { return Of(water).grid.rows; }
  void Update(Water&) override {}
  void Draw(Water&, RenderContext&, float opacity) override { drawnOpacity = opacity; }
  // Counts only the resets that also clear, so a plain reset goes unnoticed by the tests.
  void ResetWaves(Water&, bool clear) override { resets += clear ? 1 : 0; }
  // Divides the bounds into equal cells and numbers them row by row. With 16 x 16 cells over 82 to
  // 358 a cell is 17.25 wide: (340, 100) falls in column 14 and row 1, which is cell 1 x 16 + 14 =
  // 30.
  int CellAt(const Water& water, const BoundingBox& bounds, const Point3& p) override {
    const NaturalWaterGrid& grid = Of(water).grid;
    const int column = static_cast<int>((p.x - bounds.min.x) /
                                        ((bounds.max.x - bounds.min.x) / grid.columns));
    const int row =
        static_cast<int>((p.z - bounds.min.z) / ((bounds.max.z - bounds.min.z) / grid.rows));
    // The outermost ring of cells is refused as well as points outside the bounds. In the same
    // grid x = 350 falls in column 15, beyond the last allowed 14, and gives -1.
    if (column < 1 || column > grid.columns - 2 || row < 1 || row > grid.rows - 2) return -1;
    return row * grid.columns + column;
  }
  float WaveHeight(const Water&, int) override { return 0.0f; }
  // A cell beyond the positions gets the grid's level. So does -1 from CellAt, because the cast to
  // size_t turns it into a huge number.
  float CellHeightAt(const Water& water, int cell) override {
    const NaturalWaterGrid& grid = Of(water).grid;
    return static_cast<size_t>(cell) < grid.positions.size()
               ? grid.positions[static_cast<size_t>(cell)].y
               : grid.level;
  }
  void Disturb(Water&, int, float) override {}
  void AddRippleSource(Water& water, Water* source, int key, float value) override {
    ripples.push_back({&water, source, key, value});
  }

  int created = 0;
  int resets = 0;
  // Below any real opacity. A test sets it back to -1 before drawing and reads -1 again if the
  // water was not drawn.
  float drawnOpacity = -1.0f;
  std::vector<Ripple> ripples;

 private:
  static const Surface& Of(const Water& water) { return *reinterpret_cast<const Surface*>(&water); }
  NaturalWaterMaker* previous_;
};

// Picks read the objects' flags and take ponds and streams as water.
class WaterPickServices : public PickServices {
 public:
  uint32_t ObjectFlags(const Object& object) const override { return object.GetFlags(); }
  // Needs the object's real class, so a pick through these services can tell a pond from other
  // regions without knowing the fixture.
  bool IsWaterObject(const Object& object) const override {
    return object.IsKindOf(kClassPond) || object.IsKindOf(kClassStream);
  }
};

// Lets a test choose the kind of device. The walkthrough's water grid depends on it, and nothing
// reads it before the next build of the water.
class DeviceEnvironment : public PoolEnvironment {
 public:
  bool IsLowEndDevice() override { return lowEnd; }
  bool lowEnd = false;
};

// Outlines drape on the test terrain (the scene's own source looks for a
// scene, which these tests do without).
class TerrainSurface : public SurfaceHeightSource {
 public:
  explicit TerrainSurface(const Terrain& terrain) : terrain_(terrain) {}
  float SurfaceHeight(const Point3& p, int) const override { return terrain_.GetHeight(p); }

 private:
  // A reference only: the terrain belongs to the fixture's scene, which is declared before the
  // surface and so outlives it.
  const Terrain& terrain_;
};

// Tells the pond whether it is drawn into a picture or on the screen; the context itself is not
// looked at.
class PictureRenderer : public SceneRenderer {
 public:
  bool IsOffscreen(RenderContext&) const override { return offscreen; }
  bool offscreen = false;
};

// Side of the test ground. The outlines in these tests stay inside it, the largest reaching x =
// 1064.
constexpr float kLot = 1200.0f;

// A 240 x 240 square, counter-clockwise seen from above.
std::vector<Point3> Square(float x0 = 100.0f, float z0 = 100.0f, float w = 240.0f,
                           float d = 240.0f) {
  return {Point3(x0, 0, z0), Point3(x0 + w, 0, z0), Point3(x0 + w, 0, z0 + d),
          Point3(x0, 0, z0 + d)};
}

// Flat ground with a basin 30 deep under the middle of the square pond.
float Basin(float x, float z) {
  // The limits are exclusive and lie 40 inside the square's edges at 100 and 340. The outline
  // therefore runs over ground at 0 while the bed is at -30, so the rim and the lowest ground
  // differ.
  return x > 140.0f && x < 300.0f && z > 140.0f && z < 300.0f ? -30.0f : 0.0f;
}

class PondTest : public testing::Test {
 protected:
  // Outlines drape on the test terrain as they do on the scene's.
  PondTest()
      : scene(kLot, kLot), surface(scene.terrain), previousSurface_(GetSurfaceHeightSource()) {
    // Must be in place before a pond is made, since its outline drapes on this source while it is
    // being set up.
    SetSurfaceHeightSource(&surface);
    previousPicks_ = SetPickServices(&picks);
    previousEnvironment_ = SetPoolEnvironment(&environment);
  }
  ~PondTest() override {
    SetPoolEnvironment(previousEnvironment_);
    SetPickServices(previousPicks_);
    SetSurfaceHeightSource(previousSurface_);
  }

  // Enters the pond in the scene's objects before setting it up, so a build during the set-up
  // already finds it there. The reference stays valid when more ponds are made, because the vector
  // holds pointers.
  Pond& MakePond(const std::vector<Point3>& outline = Square()) {
    ponds.push_back(std::make_unique<Pond>(2, 2));
    Pond& pond = *ponds.back();
    scene.objects.push_back(&pond);
    pond.InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine),
                        Pond::ClassPropList());
    return pond;
  }

  // Reads the lines into a new pond that the fixture owns but that is not in the scene's objects.
  // The source pond stays as it was, so the two can be compared.
  Pond& Reload(const QStringList& lines) {
    ponds.push_back(std::make_unique<Pond>(3, 3));
    Pond& pond = *ponds.back();
    LoadLines(pond, lines);
    return pond;
  }

  // The pond's own block: the lines before the object's keys.
  static qsizetype RegionBlockStart(const QStringList& lines) {
    // AddNightGlow is the last key of the pond's own block, so the region's lines begin right
    // after it. Without that key the result is -1, which a caller has to check before using it as
    // an index.
    for (qsizetype i = 0; i < lines.size(); ++i)
      if (lines[i].startsWith(QLatin1String("AddNightGlow="))) return i + 1;
    return -1;
  }

  static std::vector<float> RockParams(const Pond& pond) {
    std::vector<float> params;
    // Reads the first curve only, one flag for each point. The flag at point i stands for the edge
    // from i to the next point, the last one closing back to point 0.
    for (const CurvePoint& p : pond.GetShape()->curves[0]->points)
      params.push_back(p.params[Pond::kParamRocks]);
    return params;
  }

  RenderContext& Context() { return *reinterpret_cast<RenderContext*>(contextBytes_); }

  FakeApp app;
  FakeRockLayingMaker rocks;
  PondWaterMaker water;
  TerrainScene scene;
  TerrainSurface surface;
  WaterPickServices picks;
  DeviceEnvironment environment;
  std::vector<std::unique_ptr<Stream>> streams;
  std::vector<std::unique_ptr<Pond>> ponds;

 private:
  const SurfaceHeightSource* previousSurface_;
  PickServices* previousPicks_ = nullptr;
  PoolEnvironment* previousEnvironment_ = nullptr;
  alignas(16) char contextBytes_[64] = {};
};

}  // namespace

// ---- Set-up and values.

TEST_F(PondTest, ANewPondTakesTheAddListAndRocksAlongEveryEdge) {
  Pond& pond = MakePond();
  EXPECT_FLOAT_EQ(pond.GetDepth(), 24.0f);
  EXPECT_FLOAT_EQ(pond.GetTopologyHeight(), -24.0f);
  EXPECT_FLOAT_EQ(pond.GetWaterLevelPercent(), 100.0f);
  EXPECT_FLOAT_EQ(pond.GetRockSize(), 18.0f);
  // The add list turns smoother rocks on; a pond read from a file starts
  // without them.
  EXPECT_TRUE(pond.GetRockSmooth());
  // A pond that has been constructed but not set up from a list, the state from which reading a
  // file starts.
  EXPECT_FALSE(Pond(9, 9).GetRockSmooth());
  EXPECT_TRUE(pond.GetRockBorder());
  EXPECT_FALSE(pond.GetAddRipples());
  EXPECT_TRUE(pond.GetNightGlow());
  EXPECT_FALSE(pond.GetImprovedWater());
  EXPECT_FLOAT_EQ(pond.GetWaterTransparency(), 40.0f);
  EXPECT_FALSE(pond.GetAddBorder());
  EXPECT_TRUE(pond.HasFlags(Pond::kObjectFlags));
  EXPECT_EQ(pond.GetMaterial().GetMainMaterial().GetTextureName(), "data\\retwall\\stone188.jpg");
  EXPECT_EQ(pond.GetRockMaterial().GetTextureName(), "data\\rock\\rock30.jpg");
  EXPECT_EQ(RockParams(pond), std::vector<float>(4, 1.0f));
  // One run all the way round, back to the first point.
  ASSERT_FALSE(rocks.layings.empty());
  // Four corners and the first one again give the five points of a closed run. Its length is 4 x
  // 240 = 960.
  const auto& run = rocks.layings.back().path;
  ASSERT_EQ(run.size(), 5u);
  EXPECT_EQ(run.front(), run.back());
  EXPECT_EQ(rocks.layings.back().owner, &pond);
  EXPECT_TRUE(rocks.layings.back().smooth);
  EXPECT_FLOAT_EQ(pond.GetRockBorderLength(), 960.0f);
  // Setting up must end in a single build. A pond that rebuilt after each value of the add list
  // would make more surfaces than one.
  EXPECT_EQ(water.created, 1);
  // The bounds reach out by the rock size on all six sides.
  const BoundingBox bounds = pond.GetBounds();
  // The square runs from 100 to 340 on ground at 0, so with rocks of 18 the bounds are 82 to 358
  // in x and z and -18 to 18 in height.
  EXPECT_EQ(bounds.min, Point3(82, -18, 82));
  EXPECT_EQ(bounds.max, Point3(358, 18, 358));
}

// While a walkthrough snapshot collects, the pond hands over the solid of
// its outline, which cuts the pond out of the photographed ground; outside
// a collection it hands over nothing.
TEST_F(PondTest, TheSnapshotGetsTheOutlinesCutSolid) {
  // Keeps pointers to the solids it is given. They are read after the collection has ended, so the
  // test relies on the solid living on with the pond.
  class RecordingSink final : public PondSnapshotSink {
   public:
    void AddCutSolid(LWScene&, const PlanOutline& solid) override { solids.push_back(&solid); }
    std::vector<const PlanOutline*> solids;
  } sink;
  Pond& pond = MakePond();
  // Stands for a snapshot scene that is passed along by reference and never read; the recording
  // sink ignores it too.
  alignas(8) char storage[8] = {};
  LWScene& snapshot = *reinterpret_cast<LWScene*>(storage);

  // Collected with no sink of the test's installed. This call must leave no trace, which the count
  // of one solid after the second call confirms.
  pond.CollectAllResources(snapshot);
  PondSnapshotSink* previous = SetPondSnapshotSink(&sink);
  pond.CollectAllResources(snapshot);
  // Put back before the assertions, since a failed ASSERT leaves the test at once and the local
  // sink would stay installed after its end.
  SetPondSnapshotSink(previous);
  ASSERT_EQ(sink.solids.size(), 1u);
  const PlanOutline& solid = *sink.solids[0];
  // The centre lies inside. The two other points, at 90 and 350, are outside the square of 100 to
  // 340 but within the bounds of 82 to 358, so a solid made from the bounds would fail.
  EXPECT_TRUE(solid.Contains(220.0f, 220.0f));
  EXPECT_FALSE(solid.Contains(90.0f, 220.0f));
  EXPECT_FALSE(solid.Contains(220.0f, 350.0f));
}

TEST_F(PondTest, TheUpdatePriorityStaysWhateverIsAsked) {
  Pond& pond = MakePond();
  pond.SetUpdatePriority(0x04000001u);
  EXPECT_EQ(pond.GetUpdatePriority(), Pond::kUpdatePriority);
  QStringList lines = SavedLines(pond);
  EXPECT_TRUE(lines.contains(QStringLiteral("UpdatePriority=%1").arg(Pond::kUpdatePriority)));
  // 67108865 is 0x04000001 in decimal, the value refused by the setter above. A file that holds
  // another priority must not change the pond's either.
  for (QString& line : lines)
    if (line.startsWith(QLatin1String("UpdatePriority="))) line = "UpdatePriority=67108865";
  EXPECT_EQ(Reload(lines).GetUpdatePriority(), Pond::kUpdatePriority);
}

TEST_F(PondTest, ValueChangesRebuildWhatTheyTouch) {
  Pond& pond = MakePond();
  // The counts belong to the one change in the row. The rows work on the same pond in order, so
  // each starts from the values left by those before it.
  struct Case {
    const char* name;
    int id;
    const char* text;
    int waterBuilds;  // surfaces made by the change
    int layings;      // rock runs laid by the change
  };
  // A value equal to the current one, or within the tolerance, builds nothing. A change of the
  // water or the bed lays the rocks again as well, while a change of the rocks leaves the water
  // alone. The border is switched off near the end, because no later row could lay rocks after it.
  const std::vector<Case> cases = {
      {"same depth", Pond::kPropDepth, "24", 0, 0},
      {"depth within the tolerance", Pond::kPropDepth, "24.000001", 0, 0},
      {"same water level", Pond::kPropWaterLevel, "100", 0, 0},
      {"water level within the tolerance", Pond::kPropWaterLevel, "99.999999", 0, 0},
      {"new water level", Pond::kPropWaterLevel, "60", 1, 1},
      {"new depth", Pond::kPropDepth, "30", 1, 1},
      {"depth taper", Region::kPropTaper, "40", 1, 1},
      {"ripples: kept for the next water", Pond::kPropRipples, "1", 0, 0},
      {"night glow", Pond::kPropNightGlow, "0", 1, 1},
      {"improved water", Pond::kPropImprovedWater, "1", 1, 1},
      {"rock size: rocks only", Pond::kPropRockSize, "20", 0, 1},
      {"smoother rocks: rocks only", Pond::kPropRockSmooth, "0", 0, 1},
      {"rock texture: rocks only", Pond::kPropRockMaterial, "data\\rock\\rock6.jpg", 0, 1},
      {"rock border off: rocks cleared", Pond::kPropRockBorder, "0", 0, 0},
      {"no rocks to lay with the border off", Pond::kPropRockSize, "24", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both counters run on through the test, so they are noted before each change and only the
    // difference is compared.
    const int builds = water.created;
    const size_t layings = rocks.layings.size();
    pond.SetProp(c.id, c.text);
    EXPECT_EQ(water.created - builds, c.waterBuilds);
    EXPECT_EQ(rocks.layings.size() - layings, static_cast<size_t>(c.layings));
  }
  // The values left by the last row that touched each property. The ripples are on although their
  // row built nothing: the value is stored and waits for the next water.
  EXPECT_FLOAT_EQ(pond.GetWaterLevelPercent(), 60.0f);
  EXPECT_FLOAT_EQ(pond.GetDepth(), 30.0f);
  EXPECT_FLOAT_EQ(pond.GetTopologyTaper(), 40.0f);
  EXPECT_TRUE(pond.GetAddRipples());
  EXPECT_FALSE(pond.GetNightGlow());
  EXPECT_TRUE(pond.GetImprovedWater());
  EXPECT_FLOAT_EQ(pond.GetRockSize(), 24.0f);
  EXPECT_EQ(pond.GetRockMaterial().GetTextureName(), "data\\rock\\rock6.jpg");
  // With the border off the model is empty and nothing is listed.
  EXPECT_FLOAT_EQ(pond.GetRockBorderLength(), 0.0f);
  EXPECT_FLOAT_EQ(pond.GetRockVolume(), 0.0f);
  EXPECT_EQ(rocks.rocks, 0);
  // The bounds follow the rock size.
  EXPECT_FLOAT_EQ(pond.GetBounds().min.x, 100.0f - 24.0f);
}

TEST_F(PondTest, ARockSizeThatLaysNoRocksIsRefused) {
  Pond& pond = MakePond();
  // Zero, negative, not finite and not a number at all. Each must leave 18 in place with the rocks
  // still laid, so a refused size may not clear the border either.
  for (const char* text : {"0", "-5", "nan", "inf", "abc"}) {
    SCOPED_TRACE(text);
    pond.SetProp(Pond::kPropRockSize, text);
    EXPECT_FLOAT_EQ(pond.GetRockSize(), 18.0f);
    EXPECT_GT(pond.GetRockVolume(), 0.0f);
  }
  QStringList lines = SavedLines(pond);
  // The same rule for a size read from a file: the stored 0 is passed over and the size a new pond
  // has stays.
  for (QString& line : lines)
    if (line.startsWith(QLatin1String("RockSize="))) line = "RockSize=0.000000";
  Pond& loaded = Reload(lines);
  EXPECT_FLOAT_EQ(loaded.GetRockSize(), 18.0f);
  EXPECT_GT(loaded.GetRockVolume(), 0.0f);
  // An add list without a usable size keeps the pond's own.
  PropRecordList list = Pond::ClassPropList();
  // Works on a copy of the class's list, so the zero does not reach the ponds that later tests
  // make from it.
  list.SetValue(Pond::kPropRockSize, "0");
  Pond fromList(7, 7);
  fromList.InitFromPoints(Square(), std::vector<int32_t>(4, kPointLine), list);
  EXPECT_FLOAT_EQ(fromList.GetRockSize(), 18.0f);
}

TEST_F(PondTest, TheAddOptionsDepthTaperIsTheNewPonds) {
  // The taper is the region's property and the depth the pond's own, both set away from their
  // defaults. Finding 65 and 48 shows that neither part of the set-up overwrites the other's
  // value.
  PropRecordList list = Pond::ClassPropList();
  list.SetValue(Region::kPropTaper, "65");
  list.SetValue(Pond::kPropDepth, "48");
  Pond pond(7, 7);
  pond.InitFromPoints(Square(), std::vector<int32_t>(4, kPointLine), list);
  EXPECT_FLOAT_EQ(pond.GetTopologyTaper(), 65.0f);
  EXPECT_FLOAT_EQ(pond.GetDepth(), 48.0f);
}

TEST_F(PondTest, OutlinesTakenOverGetRocksUnlessTheyWereAPonds) {
  Shape source(0);
  source.SetFromPoints(kIdentityMatrix, Square(), std::vector<int32_t>(4, kPointLine), true);
  const std::vector<float> flags = {1, 0, 0, 1};
  // Slot 0 is where the pond keeps its rock flags, as the comparison with RockParams below shows.
  // Other classes can use the same slot for something else, so its values mean rocks only when the
  // outline came from a pond.
  for (size_t i = 0; i < flags.size(); ++i) source.curves[0]->points[i].params[0] = flags[i];
  struct Case {
    const char* name;
    int classId;
    std::vector<float> params;
  };
  // Only the pond's outline keeps 1, 0, 0, 1. With a region or a patio as the source the four
  // edges are flagged anew, whatever stood in the slot.
  for (const Case& c : {Case{"a pond's outline", kClassPond, flags},
                        Case{"a region's outline", kClassRegion, {1, 1, 1, 1}},
                        Case{"a patio's outline", kClassPatio, {1, 1, 1, 1}}}) {
    SCOPED_TRACE(c.name);
    Pond pond(4, 4);
    pond.InitFromShape(source, c.classId, &Pond::ClassPropList());
    EXPECT_EQ(RockParams(pond), c.params);
    EXPECT_TRUE(pond.GetShape()->curves[0]->closed);
    EXPECT_FLOAT_EQ(pond.GetDepth(), 24.0f);
    EXPECT_EQ(pond.GetUpdatePriority(), Pond::kUpdatePriority);
  }
}

TEST_F(PondTest, RocksRunFromTheFirstFlaggedPointToThePointAfterTheLastOne) {
  Pond& pond = MakePond();
  // Flags on edges 0, 2 and 3: two runs, the second closing back to point 0.
  const std::vector<float> flags = {1, 0, 1, 1};
  // The flags are written straight into the shape, which rebuilds nothing. The change of the
  // smoothness further down makes the pond lay its rocks again and so read them.
  auto& points = pond.GetShape()->curves[0]->points;
  for (size_t i = 0; i < flags.size(); ++i) points[i].params[Pond::kParamRocks] = flags[i];
  const size_t before = rocks.layings.size();
  pond.SetProp(Pond::kPropRockSmooth, "0");
  ASSERT_EQ(rocks.layings.size() - before, 2u);
  const auto at = [&points](size_t i) { return points[i].position; };
  // Edge 0 alone gives the run from point 0 to point 1. Edges 2 and 3 join into one run through
  // points 2, 3 and 0, so the corner between them is not laid twice. Three flagged edges of 240
  // make 720.
  EXPECT_EQ(rocks.layings[before].path, (std::vector<Point3>{at(0), at(1)}));
  EXPECT_EQ(rocks.layings[before + 1].path, (std::vector<Point3>{at(2), at(3), at(0)}));
  EXPECT_FLOAT_EQ(pond.GetRockBorderLength(), 240.0f * 3);
  EXPECT_FALSE(rocks.layings[before].clear);
}

// ---- Keys.

// A pond or stream read for an opened design lays its rocks and water once,
// in the open's update pass, on the ground as the pass finds it; an edit
// before the pass lays them (the pass then leaves them), a bed removed
// before the pass lays none, and any other read lays them as it reads.
TEST_F(PondTest, ABedReadForAnOpenLaysItsRocksAndWaterOnceInTheUpdate) {
  // Reading an object needs its class in the current table, so both creators are registered for as
  // long as this test runs.
  ScopedReadTable classes({GetCreatorPond(), GetCreatorStream()});
  Pond& pond = MakePond();
  streams.push_back(std::make_unique<Stream>(5, 5));
  Stream& stream = *streams.back();
  // Set well apart from the pond, so that neither crosses the other and the builds counted belong
  // to the bed being read.
  stream.InitFromPoints(Square(500.0f, 500.0f), std::vector<int32_t>(4, kPointLine),
                        Stream::ClassPropList());
  struct Bed {
    const char* name;
    Region* source;
  };
  const Bed beds[] = {{"pond", &pond}, {"stream", &stream}};
  // Says how a copy is read and what is done to it before the update pass. A bed that is read and
  // kept is built once in total, so the two counts of such a row add up to 1; a removed one has 0
  // and 0.
  struct Case {
    const char* name;
    bool opening;
    bool editBeforeThePass;
    bool removeBeforeThePass;
    int buildsWhenRead;  // the read and the edit
    int buildsByThePass;
  };
  const Case cases[] = {{"opened design", true, false, false, 0, 1},
                        {"opened design, edited before the pass", true, true, false, 1, 0},
                        {"opened design, removed before the pass", true, false, true, 0, 0},
                        {"any other read", false, false, false, 1, 0}};
  // Makes the whole terrain level at one height. The height of the laid rocks then tells when they
  // were laid: 0 at the reading, 30 in the pass.
  const auto ground = [this](float height) {
    SetTestHeights(scene.terrain, [height](float, float) { return height; });
  };
  for (const Bed& bed : beds) {
    // Each bed is saved once and read four times, so the rows start from the same data and differ
    // only in how it is read.
    DynMemStream memory;
    SaveAlone(bed.source, memory);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(bed.name) + ", " + c.name);
      ground(0.0f);
      // Taken before the read, so the source bed's own builds do not count.
      const int before = water.created;
      const size_t layingsBefore = rocks.layings.size();
      SceneObjectList loaded;
      Object* read = ReadAlone(memory, loaded, c.opening);
      ASSERT_NE(read, nullptr);
      // The pond and the stream share this base, which lets one loop check both. The cast relies
      // on the saved object being one of them.
      auto* copy = static_cast<WaterBed*>(read);
      // Set exactly when the bed was read for an opened design: the build is then still owed and
      // the pass has to make it.
      EXPECT_EQ(copy->BuildLeftToOpen(), c.opening);
      // Every edit ends in a rebuild.
      if (c.editBeforeThePass) copy->Rebuild(Region::kRebuildEdit);
      // Taken out of the list before it is destroyed, so that UpdateAll does not meet a deleted
      // object. The pointer is cleared for the checks at the end, which skip a removed bed.
      if (c.removeBeforeThePass) {
        loaded.Remove(copy);
        ControlTable::Current()->DestroyControl(copy);
        copy = nullptr;
      }
      EXPECT_EQ(water.created - before, c.buildsWhenRead);
      // The ground moves before the pass: what the pass builds lies on it.
      ground(30.0f);
      loaded.UpdateAll();
      // The total after the pass. For the edited copy it must not grow: the edit has paid the
      // build that was left, and a second one would lay the rocks twice.
      EXPECT_EQ(water.created - before, c.buildsWhenRead + c.buildsByThePass);
      EXPECT_EQ(rocks.layings.size() - layingsBefore,
                static_cast<size_t>(c.buildsWhenRead + c.buildsByThePass));
      if (copy) {
        EXPECT_FALSE(copy->BuildLeftToOpen());
        EXPECT_NE(copy->GetWater(), nullptr);
        ASSERT_FALSE(rocks.layings.empty());
        EXPECT_EQ(rocks.layings.back().owner, copy);
        // A bed built by the pass lies on the raised ground at 30. One built at the reading or by
        // the edit keeps the height of 0 it found then, as the pass does not build it again.
        const float laidOn = c.buildsByThePass > 0 ? 30.0f : 0.0f;
        for (const Point3& p : rocks.layings.back().path) EXPECT_FLOAT_EQ(p.y, laidOn);
      }
      // Ends the copy before the next row, so its rocks and water do not carry over into the
      // following counts.
      loaded.DeleteAll();
    }
  }
}

TEST_F(PondTest, KeysRoundTripInTheirOrder) {
  Pond& pond = MakePond();
  // Six values are moved away from their defaults, so a key that was not written or not read would
  // show up as a default in the reloaded pond.
  pond.SetProp(Pond::kPropNightGlow, "0");
  pond.SetProp(Pond::kPropRipples, "1");
  pond.SetProp(Pond::kPropWaterLevel, "70");
  pond.SetProp(Pond::kPropDepth, "40");
  pond.SetProp(Pond::kPropRockSize, "12.5");
  pond.SetProp(Pond::kPropRockMaterial, "data\\rock\\rock6.jpg");
  const QStringList lines = SavedLines(pond);
  const qsizetype region = RegionBlockStart(lines);
  ASSERT_GT(region, 0);
  EXPECT_EQ(lines[0], "PondFileVersion=100");
  EXPECT_EQ(lines[1], "Version=201");  // the rock material's block follows
  QStringList keys;
  // The seven keys that stand right before the region's block, names only. Older files are read by
  // these names, and RegionBlockStart depends on AddNightGlow being the last.
  for (qsizetype i = region - 7; i < region; ++i) keys << lines[i].section('=', 0, 0);
  EXPECT_EQ(keys, QStringList({"RockSize", "RockSmooth", "WaterLevel", "RockBorder", "AddRipples",
                               "ImprovedWater", "AddNightGlow"}));
  // The depth has no key of its own among the seven. It is saved as the region's topology height
  // with its sign turned: 40 deep is -40.
  EXPECT_TRUE(lines.contains("TopologyHeight=-40.000000"));

  Pond& loaded = Reload(lines);
  const QStringList again = WithoutControlRefs(SavedLines(loaded));
  const QStringList first = WithoutControlRefs(lines);
  // Has to hold before the loop, which uses one index for both lists. References to controls are
  // left out because they differ between the two ponds.
  ASSERT_EQ(again.size(), first.size());
  for (qsizetype i = 0; i < first.size(); ++i) EXPECT_EQ(again[i], first[i]) << i;
  EXPECT_FALSE(loaded.GetNightGlow());
  EXPECT_TRUE(loaded.GetAddRipples());
  EXPECT_FLOAT_EQ(loaded.GetWaterLevelPercent(), 70.0f);
  EXPECT_FLOAT_EQ(loaded.GetDepth(), 40.0f);
  EXPECT_FLOAT_EQ(loaded.GetRockSize(), 12.5f);
  EXPECT_EQ(loaded.GetRockMaterial().GetTextureName(), "data\\rock\\rock6.jpg");
  EXPECT_EQ(RockParams(loaded), RockParams(pond));
}

TEST_F(PondTest, MissingWaterKeysReadTheirDefaults) {
  Pond& pond = MakePond();
  // The three switches are set to the opposite of what a missing key should give. A default that
  // was taken from the saved pond would then be seen.
  pond.SetProp(Pond::kPropNightGlow, "0");
  pond.SetProp(Pond::kPropRipples, "1");
  pond.SetProp(Pond::kPropImprovedWater, "1");
  const QStringList lines = SavedLines(pond);
  struct Case {
    const char* key;
    std::function<bool(const Pond&)> value;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"AddNightGlow", [](const Pond& p) { return p.GetNightGlow(); }, true},
      {"AddRipples", [](const Pond& p) { return p.GetAddRipples(); }, false},
      {"ImprovedWater", [](const Pond& p) { return p.GetImprovedWater(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    QStringList without = lines;
    // The '=' belongs to the comparison, so that a key whose name merely begins with the same
    // letters is kept. The size check after it makes sure that exactly one line went.
    without.removeIf([&](const QString& line) { return line.startsWith(QLatin1String(c.key) + '='); });
    ASSERT_EQ(without.size(), lines.size() - 1);
    EXPECT_EQ(c.value(Reload(without)), c.expected);
  }
}

// A stored level is taken as it is read, beyond the panel's range too; one
// that is no finite number leaves the level a new pond has.
TEST_F(PondTest, AStoredWaterLevelIsTakenUnlessItIsNoFiniteNumber) {
  const QStringList lines = SavedLines(MakePond());
  // 150 and -20 are finite and so taken unclamped. -1e39 is a proper number in text but too large
  // for a float, so it counts as not finite and leaves 100, like nan and -inf.
  const struct {
    const char* stored;
    float level;
  } cases[] = {{"37.5", 37.5f}, {"150", 150.0f},  {"-20", -20.0f},
               {"nan", 100.0f}, {"-inf", 100.0f}, {"-1e39", 100.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    QStringList changed = lines;
    // Looks for the whole line as a new pond writes it. The check for -1 after it keeps the list
    // from being indexed with a line that was not found.
    const qsizetype at = changed.indexOf(QStringLiteral("WaterLevel=100.000000"));
    ASSERT_GE(at, 0);
    changed[at] = QStringLiteral("WaterLevel=") + c.stored;
    EXPECT_FLOAT_EQ(Reload(changed).GetWaterLevelPercent(), c.level);
  }
}

TEST_F(PondTest, OlderPondBlocksKeepTheRockTextureByName) {
  Pond& pond = MakePond();
  const QStringList lines = SavedLines(pond);
  // The region's lines of a present-day pond, to be put behind an older head. Only the pond's own
  // block differs between the versions.
  const QStringList region = lines.mid(RegionBlockStart(lines));
  // A head without a version line and one with version 99. Both name the rock texture in a single
  // RockTex line, where version 100 writes a whole material block.
  for (const QStringList& head :
       {QStringList{"RockTex=data\\rock\\rock6.jpg"},
        QStringList{"PondFileVersion=99", "RockTex=data\\rock\\rock6.jpg"}}) {
    SCOPED_TRACE(head.join(' ').toStdString());
    Pond& loaded = Reload(head + QStringList{"RockSize=15.000000", "WaterLevel=80.000000"} + region);
    EXPECT_EQ(loaded.GetRockMaterial().GetTextureName(), "data\\rock\\rock6.jpg");
    EXPECT_FLOAT_EQ(loaded.GetRockSize(), 15.0f);
    EXPECT_FLOAT_EQ(loaded.GetWaterLevelPercent(), 80.0f);
    // Missing keys: rocks on, night glow on.
    EXPECT_TRUE(loaded.GetRockBorder());
    EXPECT_TRUE(loaded.GetNightGlow());
    EXPECT_EQ(RockParams(loaded), std::vector<float>(4, 1.0f));
  }
}

// ---- Properties.

TEST_F(PondTest, ThePanelAndTheAddListShowThePondsRecordsInOrder) {
  Pond& pond = MakePond();
  PropRecordList list;
  pond.GetProps(list);
  ASSERT_FALSE(list.IsEmpty());
  EXPECT_EQ(list.At(0).id, Pond::kPropTitle);
  EXPECT_EQ(list.At(0).value, "Edit Pond");
  std::vector<int> order;
  // Takes the ids in list order. The panel shows its rows in this order, so a record that moves
  // fails the test just as a missing one does.
  for (const PropRecord& r : list.Records()) order.push_back(r.id);
  const std::vector<int> panel = {35, 3,  4,  5,  6,  7,  8,  9,  10, 11, 49, 13, 50, 51, 52, 53, 15,
                                  16, 17, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 47, 46, 48, 32, 33,
                                  34, 54};
  EXPECT_EQ(order, panel);
  EXPECT_EQ(list.GetFloat(Pond::kPropDepth, 0.0f), 24.0f);
  EXPECT_EQ(list.Get(Pond::kPropEditBorder)->value, "#9319");
  // Volume: depth x area x 0.75.
  EXPECT_FLOAT_EQ(pond.Volume(), 24.0f * 240.0f * 240.0f * 0.75f);

  // The list is compared in parts: the title first, a stretch from record 11 on, and the last
  // three. Records between these parts can change without failing here.
  const PropRecordList& defaults = Pond::ClassPropList();
  EXPECT_EQ(defaults.At(0).value, "Add Pond");
  order.clear();
  for (const PropRecord& r : defaults.Records()) order.push_back(r.id);
  EXPECT_EQ(order.front(), Pond::kPropTitle);
  const std::vector<int> tail = {11, 49, 13, 50, 51, 52, 53, 15, 16, 17, 36, 37};
  const auto at = std::find(order.begin(), order.end(), 11);
  // Stops before a range is built from the end iterator. The next line also assumes that at least
  // twelve records follow.
  ASSERT_NE(at, order.end());
  EXPECT_EQ(std::vector<int>(at, at + static_cast<long>(tail.size())), tail);
  EXPECT_EQ(std::vector<int>(order.end() - 3, order.end()), (std::vector<int>{45, 47, 46}));
  for (int absent : {12, 14, 19, 20, 21, 28, 29, 30})
    EXPECT_EQ(defaults.Find(absent), -1) << absent;
  EXPECT_EQ(defaults.GetString(Region::kPropMaterial, QString()), "data\\retwall\\stone188.jpg");
  EXPECT_EQ(defaults.GetString(Pond::kPropRockMaterial, QString()), "data\\rock\\rock30.jpg");

  // Values read back as the panel writes them.
  QString text;
  // Numbers read back with six decimals and switches as 0 or 1. A panel that writes such a text
  // back unchanged must not cause a rebuild.
  for (const auto& [id, expected] : std::vector<std::pair<int, QString>>{
           {Pond::kPropDepth, "24.000000"}, {Pond::kPropWaterLevel, "100.000000"},
           {Pond::kPropRockSize, "18.000000"}, {Pond::kPropNightGlow, "1"},
           {Pond::kPropRipples, "0"}, {Pond::kPropRockBorder, "1"}}) {
    pond.GetProp(id, text);
    EXPECT_EQ(text, expected) << id;
  }
}

// ---- Water.

TEST(PondRimLevel, TheLowestPointNoStreamCrossesOrTheLowestOfAll) {
  Polyline outline;
  // Four points at heights 5, 2, 8 and 3. The lowest is (10, 0) at 2 and the next lowest (0, 10)
  // at 3, so each answer tells which points were left out.
  outline.points = {Point3(0, 5, 0), Point3(10, 2, 0), Point3(10, 8, 10), Point3(0, 3, 10)};
  outline.attributes = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}};
  struct Case {
    const char* name;
    std::vector<int32_t> tags;
    std::function<bool(const Point3&)> crossed;
    float rim;
  };
  // Makes a test for one point of the outline. Comparing floats exactly is fine here, since the
  // point handed in has the very coordinates the outline was given.
  const auto at = [](float x, float z) {
    return [x, z](const Point3& p) { return p.x == x && p.z == z; };
  };
  // A point counts if its tag is not -1 and no stream crosses it. If no point is left, the lowest
  // of all is taken and not an unset value. A null function stands for no streams.
  const std::vector<Case> cases = {
      {"no stream", {0, 1, 2, 3}, nullptr, 2.0f},
      {"a stream over the lowest point", {0, 1, 2, 3}, at(10, 0), 3.0f},
      {"a bridge sample does not count", {0, -1, 2, 3}, nullptr, 3.0f},
      {"every point crossed: the lowest of all", {0, 1, 2, 3}, [](const Point3&) { return true; },
       2.0f},
      {"every point a bridge: the lowest of all", {-1, -1, -1, -1}, nullptr, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The outline is shared by the rows, so the four tags are written anew for each one.
    for (size_t i = 0; i < c.tags.size(); ++i) outline.attributes[i].tag = c.tags[i];
    EXPECT_FLOAT_EQ(PondRimLevel(outline, c.crossed), c.rim);
  }
  // With no points at all the start value of the search for the lowest comes back. A caller must
  // expect this large height for an empty outline.
  EXPECT_FLOAT_EQ(PondRimLevel(Polyline(), nullptr), 9999999.0f);
}

TEST_F(PondTest, TheWaterStandsBetweenTheLowestGroundAndTheRim) {
  // Set before the pond is made, so the first build already finds the basin.
  SetTestHeights(scene.terrain, Basin);
  Pond& pond = MakePond();
  struct Case {
    const char* percent;
    float level;
  };
  // The rim lies at 0 all round, the basin 30 down.
  for (const Case& c : {Case{"100", -1.0f}, Case{"50", -16.0f}, Case{"1", -30.7f}}) {
    SCOPED_TRACE(c.percent);
    pond.SetProp(Pond::kPropWaterLevel, c.percent);
    // The three levels follow one rule: the lowest ground plus the percentage of the way to the
    // rim, less 1. With -30 and 0 this gives 0 - 1 = -1 at 100, -15 - 1 = -16 at 50 and -29.7 - 1
    // = -30.7 at 1.
    EXPECT_FLOAT_EQ(pond.GetRimLevel(), 0.0f);
    EXPECT_FLOAT_EQ(pond.GetLowestGround(), -30.0f);
    EXPECT_NEAR(pond.GetWaterLevel(), c.level, 0.0001f);
    ASSERT_NE(pond.GetWater(), nullptr);
    const NaturalWaterGrid& grid = pond.GetWaterGrid();
    EXPECT_FLOAT_EQ(grid.level, pond.GetWaterLevel());
    // The cells and the shore must lie on the pond's level too, since the surface is drawn from
    // the grid and not from the level alone.
    for (const Point3& p : grid.positions) ASSERT_FLOAT_EQ(p.y, pond.GetWaterLevel());
    for (const Point3& p : grid.outline) ASSERT_FLOAT_EQ(p.y, pond.GetWaterLevel());
  }
  // Below 1 percent the pond has no water; its keys and panel stay.
  const int made = water.created;
  pond.SetProp(Pond::kPropWaterLevel, "0.5");
  EXPECT_EQ(pond.GetWater(), nullptr);
  EXPECT_EQ(water.created, made);
  // A vertical line through the middle of the pond that asks for water. With the water gone it
  // must find nothing, neither an old surface nor the pond's region.
  PickContext pick;
  pick.Init(Point3(220, 500, 220), Point3(220, -500, 220), PickContext::kWater, nullptr, nullptr,
            nullptr, 2);
  pond.HitTest(pick);
  EXPECT_FALSE(pick.hasHit);
}

TEST_F(PondTest, TheWaterFadesTowardsTheShoreAndStaysClearOutside) {
  SetTestHeights(scene.terrain, Basin);
  Pond& pond = MakePond();
  // At 50 percent the level is -16. The basin at -30 is under water, while the strip of ground at
  // 0 between it and the outline stays dry, so the grid has all three kinds of cells.
  pond.SetProp(Pond::kPropWaterLevel, "50");
  const NaturalWaterGrid& grid = pond.GetWaterGrid();
  // 16 x 16 cells give the 256 alpha values. The grid starts at 82, the left edge of the pond less
  // the rock size of 18.
  ASSERT_EQ(grid.columns, 16);
  ASSERT_EQ(grid.rows, 16);
  ASSERT_EQ(grid.alpha.size(), 256u);
  EXPECT_FLOAT_EQ(grid.minX, 82.0f);
  EXPECT_FLOAT_EQ(grid.deferredKey, 10000999.0f);
  const Polyline& outline = pond.GetShape()->outline;
  int faded = 0;
  for (size_t k = 0; k < grid.alpha.size(); ++k) {
    // Alpha tells three states apart: 0 outside the outline, 1 inside it over dry ground, and 2 or
    // more over water. The lowest wet value is 2, so it cannot be taken for either of the others.
    const Point3& p = grid.positions[k];
    SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.z << ")");
    if (!outline.ContainsPoint(p)) {
      EXPECT_EQ(grid.alpha[k], 0);
    } else if (Basin(p.x, p.z) > pond.GetWaterLevel()) {
      EXPECT_EQ(grid.alpha[k], 1) << "dry ground stays clear";
    } else {
      EXPECT_GE(grid.alpha[k], 2);
      // Counts the wet cells that are not fully opaque. Without any, the water would end in a hard
      // edge, which the last check rules out.
      faded += grid.alpha[k] < 255 ? 1 : 0;
    }
  }
  EXPECT_GT(faded, 0) << "the water fades out towards the shore";
}

TEST_F(PondTest, TheWaterGridIsFineOnlyInTheWalkthrough) {
  // 964 x 364 plus the rock size (18) on each side: bounds of 1000 x 400.
  Pond& pond = MakePond(Square(100, 100, 964, 364));
  struct Case {
    bool walkthrough;
    bool lowEnd;
    int columns;
    int rows;
  };
  // In the walkthrough the 1000 x 400 bounds get 180 x 100 cells, and on a low-end device half of
  // that each way, 90 x 50. Outside it the grid is 16 x 16 on either device.
  for (const Case& c : {Case{false, false, 16, 16}, Case{true, false, 180, 100},
                        Case{true, true, 90, 50}, Case{false, true, 16, 16}}) {
    SCOPED_TRACE(testing::Message() << c.walkthrough << c.lowEnd);
    app.walkthrough = c.walkthrough;
    environment.lowEnd = c.lowEnd;
    // Switching the walkthrough or the device tells the pond nothing. The grid changes only when
    // the effects are made again.
    pond.CreateEffects();
    EXPECT_EQ(pond.GetWaterGrid().columns, c.columns);
    EXPECT_EQ(pond.GetWaterGrid().rows, c.rows);
    EXPECT_EQ(pond.GetWaterGrid().positions.size(), static_cast<size_t>(c.columns * c.rows));
  }
}

TEST_F(PondTest, WalkthroughWaterTakesRipplesGlowAndImprovedQuality) {
  Pond& pond = MakePond();
  // Both are switched on at the start and stay on, so where the first row expects no improved
  // water, it is the missing walkthrough that holds it back.
  pond.SetProp(Pond::kPropRipples, "1");
  pond.SetProp(Pond::kPropImprovedWater, "1");
  struct Case {
    bool walkthrough;
    bool glow;
    bool improved;
    float nightGlow;
  };
  // The improved quality and the stronger glow of 1.6 need the walkthrough; without it, or with
  // the glow switched off, the factor is 1. The ripple strength is 0.35 in all three rows.
  for (const Case& c : {Case{false, true, false, 1.0f}, Case{true, true, true, 1.6f},
                        Case{true, false, true, 1.0f}}) {
    SCOPED_TRACE(testing::Message() << c.walkthrough << c.glow);
    app.walkthrough = c.walkthrough;
    pond.SetProp(Pond::kPropNightGlow, c.glow ? "1" : "0");
    // Called outright because setting a property to the value it has builds nothing. In the first
    // row the glow is on already, and the walkthrough flag alone starts no build.
    pond.CreateEffects();
    EXPECT_EQ(pond.GetWaterGrid().improved, c.improved);
    EXPECT_FLOAT_EQ(pond.GetWaterGrid().nightGlow, c.nightGlow);
    EXPECT_FLOAT_EQ(pond.GetWaterGrid().rippleStrength, 0.35f);
  }
  pond.SetProp(Pond::kPropRipples, "0");
  pond.CreateEffects();
  EXPECT_FLOAT_EQ(pond.GetWaterGrid().rippleStrength, 0.0f);
  // The walkthrough's end puts the waves at rest and drops the ripple
  // sources.
  pond.OnLivewalkEnd();
  EXPECT_EQ(water.resets, 1);
}

TEST_F(PondTest, AStreamRunningInOverTheRimDoesNotLowerTheWater) {
  // The ground falls to -10 at the pond's corner (340, 100) ...
  SetTestHeights(scene.terrain, [](float x, float z) {
    // A dip of 40 x 40 around the corner at (340, 100). The rest of the outline runs at 0, so the
    // corner alone decides the rim as long as no stream covers it.
    return x > 320.0f && x < 360.0f && z > 80.0f && z < 120.0f ? -10.0f : 0.0f;
  });
  Pond& pond = MakePond();
  EXPECT_FLOAT_EQ(pond.GetRimLevel(), -10.0f);
  // At 100 percent the water stands 1 below the rim: -10 - 1 = -11.
  EXPECT_FLOAT_EQ(pond.GetWaterLevel(), -11.0f);
  // ... where a stream runs in.
  streams.push_back(std::make_unique<Stream>(5, 5));
  Stream& stream = *streams.back();
  // The pond looks for streams among the scene's objects, so the stream has to be entered there.
  // It is not told of the pond in any other way.
  scene.objects.push_back(&stream);
  // The bed covers x from 300 to 560 and z from 60 to 140, and with that the whole dip. Each low
  // point of the outline is then crossed and drops out of the rim.
  const std::vector<Point3> bed = {Point3(300, 0, 60), Point3(560, 0, 60), Point3(560, 0, 140),
                                   Point3(300, 0, 140)};
  stream.InitFromPoints(bed, std::vector<int32_t>(4, kPointLine), Stream::ClassPropList());
  ASSERT_NE(stream.GetWater(), nullptr);
  app.walkthrough = true;
  // The pond does not notice the new stream by itself; this build looks for crossings again. The
  // rim rises from -10 to 0 and the water from -11 to -1.
  pond.CreateEffects();
  EXPECT_FLOAT_EQ(pond.GetRimLevel(), 0.0f);
  EXPECT_FLOAT_EQ(pond.GetWaterLevel(), -1.0f);
  // In the walkthrough the stream's flow feeds the pond where it runs in.
  // (The draped outline has a point wherever the ground bends: each one the
  // stream crosses feeds the pond.)
  ASSERT_FALSE(water.ripples.empty());
  std::vector<int> keys;
  for (const PondWaterMaker::Ripple& ripple : water.ripples) {
    // The link is recorded on the stream's water with the pond's water as its source, and the key
    // is a cell of the pond's grid.
    EXPECT_EQ(ripple.target, stream.GetWater());
    EXPECT_EQ(ripple.source, pond.GetWater());
    keys.push_back(ripple.key);
  }
  // The keys are compared with the cell at the corner itself. Draping can add more crossed points,
  // so the corner has to be among them but need not be the only one.
  EXPECT_NE(std::find(keys.begin(), keys.end(), pond.WaterCellAt(Point3(340, 0, 100))), keys.end());
  // Outside the walkthrough nothing is linked.
  water.ripples.clear();
  app.walkthrough = false;
  pond.CreateEffects();
  EXPECT_TRUE(water.ripples.empty());
  EXPECT_FLOAT_EQ(pond.GetWaterLevel(), -1.0f);
}

// ---- Drawing and picking.

TEST_F(PondTest, AfterTheTerrainTheRocksAndInThePerspectiveAndPlanViewsTheWater) {
  Pond& pond = MakePond();
  PictureRenderer pictures;
  // Put back at the end of the test, since `pictures` is a local object.
  SceneRenderer* previous = SetSceneRenderer(&pictures);
  struct Case {
    const char* name;
    int view;
    bool offscreen;
    bool walkthrough;
    bool water;
  };
  // The water is left out of pictures unless the walkthrough is on, whichever the view. The rocks
  // are drawn in each of the rows.
  const std::vector<Case> cases = {
      {"perspective", kObjectViewPerspective, false, false, true},
      // The plan shows the water over the bed, so that the pond reads as
      // water there too.
      {"plan", kObjectViewPlan, false, false, true},
      {"top-down", kObjectViewTopDown, false, false, true},
      {"plan picture", kObjectViewPlan, true, false, false},
      {"picture", kObjectViewPerspective, true, false, false},
      {"walkthrough picture", kObjectViewPerspective, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewRenderer view(c.view);
    pictures.offscreen = c.offscreen;
    // The walkthrough is switched here without making the effects again: this test looks only at
    // whether drawing asks for it, not at the grid.
    app.walkthrough = c.walkthrough;
    water.drawnOpacity = -1.0f;
    const int draws = rocks.draws;
    pond.DrawAfterTerrain(Context());
    // Counted by difference and expected to be exactly one more, so rocks drawn twice in one pass
    // would fail as well as rocks left out.
    EXPECT_EQ(rocks.draws, draws + 1);
    // A transparency of 40 percent gives an opacity of 1 - 0.4 = 0.6. Where no water is expected,
    // the -1 set before the drawing must still be there.
    EXPECT_FLOAT_EQ(water.drawnOpacity, c.water ? 0.6f : -1.0f);
  }
  SetSceneRenderer(previous);
}

TEST_F(PondTest, WaterPicksMeetTheSurfaceInsideTheOutline) {
  Pond& pond = MakePond();
  struct Case {
    const char* name;
    uint32_t flags;
    int kind;
    float x;
    float z;
    bool hit;
    int hitKind;
  };
  // The point (90, 90) lies outside the outline but within the bounds, which begin at 82, so a hit
  // there would mean the bounds were used. With kind 1 the region answers instead, and the hit's
  // kind is then 0.
  const std::vector<Case> cases = {
      {"water pick inside", PickContext::kWater, 2, 220, 220, true, PickContext::kWaterKind},
      {"water pick outside the outline", PickContext::kWater, 2, 90, 90, false, 0},
      {"object pick: the region's", PickContext::kWater, 1, 220, 220, true, 0},
      {"no water asked for", 0, 2, 220, 220, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickContext pick;
    // A straight line down through the point, from 500 to -500, so it passes the water wherever
    // the level lies and the result depends only on x, z, the flags and the kind.
    pick.Init(Point3(c.x, 500, c.z), Point3(c.x, -500, c.z), c.flags, nullptr, nullptr, nullptr,
              c.kind);
    pond.HitTest(pick);
    EXPECT_EQ(pick.hasHit, c.hit);
    // Without a hit the remaining fields have no meaning, so they are not compared.
    if (!c.hit) continue;
    EXPECT_EQ(pick.hitObject, &pond);
    EXPECT_EQ(pick.hitKind, c.hitKind);
    if (c.hitKind == PickContext::kWaterKind) {
      // The hit must lie on the water's level and not on the bed or the ground beside it. It names
      // no part of the pond, hence the -1.
      EXPECT_FLOAT_EQ(pick.hitPoint.y, pond.GetWaterLevel());
      EXPECT_EQ(pick.hitSubObject, -1);
    }
  }
}
