// The swimming pool: its defaults, levels, edge kinds, stencil ids,
// properties and file keys.

#include "objects/water/pool.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/polyline.h"
#include "core/objectiterator.h"
#include "objects/water/pooldecking.h"
#include "objects/terrain/terrain.h"
#include "support/fakeapp.h"
#include "support/savedalone.h"
#include "terrain/terrainfield.h"
#include "water/poolfake.h"

namespace {

// Turns a saved stream back into text lines, so tests can compare files, look keys up or feed
// edited lines to Load. The bytes are read as UTF-16 text, two bytes to a QChar, which is why the
// content size is halved.
QStringList LinesOf(const DynMemStream& stream) {
  QString text(reinterpret_cast<const QChar*>(stream.Data()),
               static_cast<qsizetype>(stream.Content().size() / 2));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  // A text that ends in a line break leaves an empty last piece after the split. Dropping it keeps
  // Load from writing a blank line that the pool never saved.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// A line without "=" comes back whole, because indexOf gives -1 and left() returns the entire
// string for a negative count.
QString KeyOf(const QString& line) { return line.left(line.indexOf(QLatin1Char('='))); }

// A 240 x 120 rectangle, counter-clockwise seen from above, and the same
// drawn the other way round.
const std::vector<Point3> kRect = {Point3(100, 0, 100), Point3(340, 0, 100), Point3(340, 0, 220),
                                   Point3(100, 0, 220)};
const std::vector<Point3> kRectReversed = {Point3(100, 0, 220), Point3(340, 0, 220),
                                           Point3(340, 0, 100), Point3(100, 0, 100)};

// Fixture for pools built against fakes. Tests read what a pool built from maker_: builds counts
// the builds, last holds the latest shell request, and water, waterLevel and hasWater describe the
// surface. Since maker_ keeps the latest build, a test has to look at it before another pool or
// edit builds again.
class PoolTest : public testing::Test {
 protected:
  // Makes a pool the way a user's drawing would: the terrain first, so the levels can follow the
  // ground, then the outline with one point kind for each point. terrain_ is null unless the test
  // made one, so a test that needs ground must create it before this call.
  std::unique_ptr<Pool> MakePool(const std::vector<Point3>& points = kRect) {
    auto pool = std::make_unique<Pool>(++nextId_, 1);
    pool->SetPoolTerrain(terrain_.get());
    pool->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine));
    return pool;
  }

  // Sets every outline point's edge kind, then rebuilds.
  static void SetEdgeKinds(Pool& pool, const std::vector<float>& kinds) {
    // Writes the parameters directly rather than through SetProp, so nothing is built until the
    // Rebuild below. With fewer kinds than points the remaining points keep theirs, and surplus
    // kinds are ignored.
    auto& points = pool.GetOutline().curves[0]->points;
    for (size_t i = 0; i < points.size() && i < kinds.size(); ++i)
      points[i].params[Pool::kParamEdgeKind] = kinds[i];
    pool.Rebuild();
  }

  // Returns the file as lines. The stream's second argument is false here for writing and true in
  // Load for reading.
  QStringList Save(Pool& pool) {
    DynMemStream memory;
    PersistStream writer(&memory, false, false);
    pool.Save(writer);
    return LinesOf(memory);
  }

  // Reads into a pool that was only constructed, never run through InitFromPoints. A key missing
  // from the lines therefore leaves the constructor's value, not that of the type's list;
  // OlderFilesLoadByTheirVersion relies on this for NegEdgeUseWall.
  std::unique_ptr<Pool> Load(const QStringList& lines) {
    DynMemStream memory;
    for (const QString& line : lines) memory.WriteLine(line);
    // The lines were just written, so the stream has to go back to its start before the reader
    // takes over.
    memory.Rewind();
    PersistStream reader(&memory, true, false);
    auto pool = std::make_unique<Pool>(++nextId_, 1);
    pool->SetPoolTerrain(terrain_.get());
    pool->Load(reader);
    return pool;
  }

  FakeApp app_;
  FakePoolBodyMaker maker_;
  // Pools get this as a raw pointer, so a pool must be gone before the terrain is replaced.
  // LevelsFollowGroundHeightCopingAndDepth keeps to that by making its pool inside the loop body
  // and resetting the terrain at the start of the next turn.
  std::unique_ptr<Terrain> terrain_;
  int nextId_ = 0;
};

// ---- Defaults.

TEST_F(PoolTest, NewPoolFromTheTypeDefaults) {
  auto pool = MakePool();
  EXPECT_EQ(pool->CopingType(), Pool::kCopingBullnose);
  EXPECT_FLOAT_EQ(pool->WallWidth(), 9.0f);
  EXPECT_FLOAT_EQ(pool->CopingHeight(), 2.0f);
  EXPECT_FLOAT_EQ(pool->CopingOverhang(), 0.0f);
  EXPECT_FLOAT_EQ(pool->TileSize(), 6.0f);
  EXPECT_FLOAT_EQ(pool->WaterTransp(), 40.0f);
  EXPECT_EQ(pool->WaterColor(), 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(pool->GetDepthProfile().GetCommonPointParam(Pool::kParamDepth), 36.0f);
  // The type's list has no infinity-edge records.
  EXPECT_EQ(pool->NegEdgeWater(), 0);
  EXPECT_FALSE(pool->NegEdgeUseWall());
  EXPECT_FALSE(pool->NegEdgeEntireSurf());
  EXPECT_TRUE(pool->AddTile());
  EXPECT_TRUE(pool->SingleTile());
  EXPECT_TRUE(pool->AddRipples());
  EXPECT_TRUE(pool->AddNightGlow());
  EXPECT_TRUE(pool->ImprovedWater());
  EXPECT_FLOAT_EQ(pool->Height(), 0.0f);
  // Coping on every edge.
  EXPECT_FLOAT_EQ(pool->GetOutline().GetCommonPointParam(Pool::kParamEdgeKind), 1.0f);
  // The depth profile runs across the pool at its middle in z.
  const auto& depth = pool->GetDepthProfile().curves[0]->points;
  // Fatal on purpose: the checks below index two points, and a wrong count must stop the test
  // before they read past the end.
  ASSERT_EQ(depth.size(), 2u);
  EXPECT_FLOAT_EQ(depth[0].position.x, 100.0f);
  EXPECT_FLOAT_EQ(depth[1].position.x, 340.0f);
  // Halfway between the outline's z of 100 and 220, while x runs over its full width from 100 to
  // 340.
  EXPECT_FLOAT_EQ(depth[0].position.z, 160.0f);
  EXPECT_EQ(pool->GetModelName(), QStringLiteral("Pool%1").arg(app_.runningNumber));
}

// Without InitFromPoints no type list is applied, so the constructor's infinity-edge values show:
// 2, true and true. The same getters give 0, false and false after MakePool, because the type's
// list lacks those records. A change to either set of defaults has to keep the two apart.
TEST_F(PoolTest, ConstructedPoolKeepsItsOwnDefaults) {
  Pool pool(1, 1);
  EXPECT_EQ(pool.NegEdgeWater(), 2);
  EXPECT_TRUE(pool.NegEdgeUseWall());
  EXPECT_TRUE(pool.NegEdgeEntireSurf());
  EXPECT_EQ(pool.EditMode(), Pool::kEditNone);
  EXPECT_TRUE(pool.HasFlags(0x1006));
  EXPECT_EQ(pool.GetUpdatePriority(), 0x6000000u);
  EXPECT_EQ(pool.GetRenderPriority(), 0x9000000u);
}

TEST_F(PoolTest, SetUpFromAnotherObjectsOutline) {
  Shape shape;
  shape.SetFromPoints(Matrix4(), kRect, std::vector<int32_t>(4, kPointLine), true);
  // Kind 3 differs from the coping kind 1, so the result tells whether the edges were kept or
  // replaced.
  for (CurvePoint& p : shape.curves[0]->points) p.params[Pool::kParamEdgeKind] = 3.0f;
  struct Case {
    const char* name;
    int classId;
    float kind;
  };
  // Another pool's outline keeps its edges; any other outline gets coping.
  const Case cases[] = {{"a pool", kClassPool, 3.0f}, {"a patio", kClassPatio, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pool pool(++nextId_, 1);
    // The list holds a wall width and nothing else. The width of 15 must come from it, while the
    // depth of 36 checked below has to come from elsewhere.
    PropRecordList defaults;
    defaults.Add(PropRecord::InitFloat(Pool::kPropWallWidth, 1, 15.0f, 0, 1.0f, 24.0f,
                                       QStringLiteral("Wall width"), 1.0f, 24.0f, 1, 0));
    pool.InitFromShape(shape, c.classId, &defaults);
    EXPECT_FLOAT_EQ(pool.GetOutline().GetCommonPointParam(Pool::kParamEdgeKind), c.kind);
    EXPECT_FLOAT_EQ(pool.GetDepthProfile().GetCommonPointParam(Pool::kParamDepth), 36.0f);
    EXPECT_FLOAT_EQ(pool.WallWidth(), 15.0f);
    EXPECT_TRUE(pool.GetOutline().curves[0]->closed);
    // The bounds reach one wall width beyond the outline: 100 - 15 = 85. This shows that the given
    // width had already been applied when the pool was built.
    EXPECT_FLOAT_EQ(pool.GetBounds().min.x, 100.0f - 15.0f);
  }
}

TEST_F(PoolTest, ReFiledPoolRebuildsOutsideTheWalkthroughOnly) {
  auto pool = MakePool();
  // The flag stands for a pool that was filed again. Update answers it with one build, unless a
  // walkthrough is running.
  pool->SetFlags(kObjectRaisedChanged, true);
  int before = maker_.builds;
  pool->Update();
  EXPECT_EQ(maker_.builds, before + 1);
  app_.walkthrough = true;
  before = maker_.builds;
  pool->Update();
  EXPECT_EQ(maker_.builds, before);
  // With the walkthrough off again, the cleared flags are what must hold the build back.
  app_.walkthrough = false;
  pool->ClearTransientFlags();
  before = maker_.builds;
  pool->Update();
  EXPECT_EQ(maker_.builds, before);
}

// A pool read for an opened design is built once, by the open's update
// pass: neither its read nor its filing builds it. An edit before the pass
// builds it, and the pass then leaves it. Read any other way it is built as
// it is read and again when it is filed. Every way ends in the same pool.
TEST_F(PoolTest, APoolReadForAnOpenIsBuiltOnceByTheUpdate) {
  // Reading an object back needs its creator registered and a current control table. The table is
  // a local, so the previous one is put back at the end of the test.
  CreatorRegistry registry;
  registry.Register(GetCreatorPool());
  ControlTable table(registry);
  ControlTable* previous = ControlTable::SetCurrent(&table);
  std::unique_ptr<Pool> source = MakePool();
  // A height other than the default makes the level and bounds comparisons below mean something.
  source->SetProp(Pool::kPropHeight, QStringLiteral("6"));
  DynMemStream memory;
  SaveAlone(source.get(), memory);
  struct Case {
    const char* name;
    bool opening;
    bool editBeforeTheUpdate;
    int buildsBeforeTheUpdate;
    int buildsByTheUpdate;
  };
  const Case cases[] = {{"opened design", true, false, 0, 1},
                        {"opened design, edited before the update", true, true, 1, 0},
                        {"any other read", false, false, 2, 0}};
  for (const Case& c : cases) {
    SceneObjectList loaded;
    // Taken inside the loop, so builds of the source and of earlier cases don't count.
    const int before = maker_.builds;
    auto* pool = static_cast<Pool*>(ReadAlone(memory, loaded, c.opening));
    ASSERT_NE(pool, nullptr) << c.name;
    // This is the filing. In the "any other read" case the read builds once and this call builds a
    // second time, which gives the 2 in the table; for an opened design it must not build.
    pool->AddToIndex();
    // Every edit ends in a rebuild.
    if (c.editBeforeTheUpdate) pool->Rebuild();
    EXPECT_EQ(maker_.builds - before, c.buildsBeforeTheUpdate) << c.name;
    // A build is pending exactly when nothing has been built yet, so an early edit has to clear
    // the mark as well as build. Otherwise the update pass would build a second time.
    EXPECT_EQ(pool->BuildPending(), c.buildsBeforeTheUpdate == 0) << c.name;
    // Stands for the update pass of an open. It adds one build for the untouched opened pool and
    // none for the other two cases.
    loaded.UpdateAll();
    EXPECT_EQ(maker_.builds - before, c.buildsBeforeTheUpdate + c.buildsByTheUpdate) << c.name;
    EXPECT_FALSE(pool->BuildPending()) << c.name;
    EXPECT_FLOAT_EQ(pool->TopLevel(), source->TopLevel()) << c.name;
    EXPECT_EQ(pool->InnerOutline(), source->InnerOutline()) << c.name;
    EXPECT_EQ(pool->GetBounds().min, source->GetBounds().min) << c.name;
    EXPECT_EQ(pool->GetBounds().max, source->GetBounds().max) << c.name;
    loaded.DeleteAll();
  }
  ControlTable::SetCurrent(previous);
}

// ---- Stencil ids.

TEST_F(PoolTest, StencilIdsRunFrom1To254AndWrap) {
  // The next id is shared by all pools in the process, so it is set here to make the result
  // independent of the pools other tests created.
  Pool::SetNextStencilId(1);
  std::vector<std::unique_ptr<Pool>> pools;
  for (int i = 1; i <= 254; ++i) {
    pools.push_back(std::make_unique<Pool>(i, 1));
    if (i <= 20) EXPECT_EQ(pools.back()->StencilId(), i);
  }
  EXPECT_EQ(pools.back()->StencilId(), 254);
  // The first pool is still alive in the vector and holds id 1 as well. Ids wrap without looking
  // for a free one, so more than 254 living pools share them.
  Pool the255th(255, 1);
  EXPECT_EQ(the255th.StencilId(), 1);
}

// ---- Levels.

TEST_F(PoolTest, LevelsFollowGroundHeightCopingAndDepth) {
  struct Case {
    const char* name;
    float ground;  // flat terrain height (no terrain when negative)
    float height;
    float copingHeight;
    float depth;
    float top, water, shellBottom, lowest;
  };
  // The expected values follow from the top, which is ground plus height. Raised 12 on 30 gives
  // 42. The water stands the coping height plus 2 lower: 42 - 4 = 38. The shell bottom lies 12
  // plus the depth plus 0.25 below the top: 42 - 12 - 36.25 = -6.25. In the shallow case the water
  // would be at -10, under the floor at -4, so it is held at -4 + 0.25 = -3.75.
  const Case cases[] = {
      {"no terrain", -1.0f, 0.0f, 2.0f, 36.0f, 0.0f, -4.0f, -48.25f, -48.25f},
      {"flat ground at 0", 0.0f, 0.0f, 2.0f, 36.0f, 0.0f, -4.0f, -48.25f, -48.25f},
      {"raised 12 on ground at 30", 30.0f, 12.0f, 2.0f, 36.0f, 42.0f, 38.0f, -6.25f, -6.25f},
      // Shallow: the water stays 0.25 above the floor instead of 10 below
      // the top.
      {"4 deep, coping 8", 0.0f, 0.0f, 8.0f, 4.0f, 0.0f, -3.75f, -16.25f, -16.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    terrain_.reset();
    // A negative ground leaves terrain_ null, which is the no-terrain case; it must give the same
    // levels as flat ground at 0.
    if (c.ground >= 0.0f) {
      terrain_ = MakeTestTerrain(600.0f, 600.0f);
      SetTestHeights(*terrain_, [&](float, float) { return c.ground; });
    }
    auto pool = MakePool();
    pool->SetProp(Pool::kPropCopingHeight, QString::number(c.copingHeight));
    pool->SetProp(Pool::kPropDepth, QString::number(c.depth));
    pool->SetProp(Pool::kPropHeight, QString::number(c.height));
    EXPECT_FLOAT_EQ(pool->TopLevel(), c.top);
    EXPECT_FLOAT_EQ(pool->WaterLevel(), c.water);
    EXPECT_FLOAT_EQ(pool->ShellBottom(), c.shellBottom);
    EXPECT_FLOAT_EQ(pool->LowestLevel(), c.lowest);
    // Bounds: the outline grown by the wall, from below the lowest level
    // to above the top.
    const BoundingBox bounds = pool->GetBounds();
    EXPECT_FLOAT_EQ(bounds.min.x, 100.0f - 9.0f);
    EXPECT_FLOAT_EQ(bounds.max.z, 220.0f + 9.0f);
    // Half an inch of room on each side. The raised case spans -6.75 to 42.5.
    EXPECT_FLOAT_EQ(bounds.min.y, c.lowest - 0.5f);
    EXPECT_FLOAT_EQ(bounds.max.y, c.top + 0.5f);
  }
}

TEST_F(PoolTest, SlopedGroundTakesTheHighestTopAndTheLowestGround) {
  // The terrain has to exist before MakePool, which hands the pointer to the pool.
  terrain_ = MakeTestTerrain(600.0f, 600.0f);
  // From 10 at x = 100 to 130 at x = 340.
  SetTestHeights(*terrain_, [](float x, float) { return 10.0f + (x - 100.0f) * 0.5f; });
  auto pool = MakePool();
  // A shallow pool puts the shell bottom near 130 - 24.25 = 105.75, far above the low ground at
  // 10, so the lowest level has to come from the ground and not from the shell.
  pool->SetProp(Pool::kPropDepth, QStringLiteral("12"));
  // Heights are those of the nearest vertices (6-inch cells).
  EXPECT_NEAR(pool->TopLevel(), 130.0f, 1.5f);
  // The shell bottom (top - 12.25 - 12) lies above the low end of the
  // ground, which the pool must still reach.
  EXPECT_NEAR(pool->ShellBottom(), pool->TopLevel() - 24.25f, 0.001f);
  // The nearest vertex is at most 3 inches away along x in a 6-inch cell, and the slope is 0.5, so
  // the height may be off by 1.5.
  EXPECT_NEAR(pool->LowestLevel(), 10.0f, 1.5f);
}

TEST_F(PoolTest, DepthPointsVaryTheFloor) {
  auto pool = MakePool();
  auto& depth = pool->GetDepthProfile().curves[0]->points;
  depth[0].params[Pool::kParamDepth] = 36.0f;
  depth[1].params[Pool::kParamDepth] = 96.0f;
  // The depths were written straight into the points, so the levels are stale until this call.
  pool->Rebuild();
  // The floor adds 0.25 to the deepest point, 96. The shell bottom below is then 0 - 12 - 96.25 =
  // -108.25.
  EXPECT_FLOAT_EQ(pool->GetMaxDepth(), 96.25f);
  EXPECT_FLOAT_EQ(pool->ShellBottom(), -108.25f);
  // Depths that differ show as an empty value.
  QString text;
  pool->GetProp(Pool::kPropDepth, text);
  EXPECT_TRUE(text.isEmpty()) << text.toStdString();
}

TEST_F(PoolTest, APoolWhollyInsideDeckingTakesTheDeckingsTop) {
  PoolDecking decking(900, 1);
  const std::vector<Point3> deck = {Point3(0, 0, 0), Point3(500, 0, 0), Point3(500, 0, 300),
                                    Point3(0, 0, 300)};
  decking.InitFromPoints(deck, std::vector<int32_t>(deck.size(), kPointLine));
  decking.SetProp(PoolDecking::kPropHeight, QStringLiteral("10"));
  // If the decking's top were 0, both cases would expect the same level and the test would prove
  // nothing.
  ASSERT_GT(decking.TopHeight(), 0.0f);
  std::vector<Object*> objects = {&decking};
  // A pool finds decking among the scene's objects, so the array is set before any pool is made.
  // It is a local and is swapped back at the end.
  const std::vector<Object*>* previous = SetSceneObjectArray(&objects);
  struct Case {
    const char* name;
    std::vector<Point3> outline;
    bool inside;
  };
  const Case cases[] = {
      {"inside", kRect, true},
      {"across the edge",
       {Point3(400, 0, 100), Point3(600, 0, 100), Point3(600, 0, 200), Point3(400, 0, 200)},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pool = MakePool(c.outline);
    pool->SetProp(Pool::kPropHeight, QStringLiteral("0"));
    // The second outline runs from x = 400 to 600, past the decking's edge at 500. An overlap is
    // not enough, so it falls back to the ground level, 0 without terrain.
    EXPECT_FLOAT_EQ(pool->TopLevel(), c.inside ? decking.TopHeight() : 0.0f);
  }
  SetSceneObjectArray(previous);
}

// ---- Edge kinds.

TEST_F(PoolTest, CopingNoneTurnsCopingEdgesPlainAndKeepsInfinityEdges) {
  auto pool = MakePool();
  SetEdgeKinds(*pool, {1, 2, 3, 4});
  using Kinds = std::vector<uint8_t>;
  // Compared as sets, because here it matters which kinds occur and not where they stand.
  const std::set<uint8_t> withCoping(maker_.last.kinds.begin(), maker_.last.kinds.end());
  EXPECT_EQ(withCoping, (std::set<uint8_t>{1, 2, 3, 4}));
  // Type 0 is None. It turns kind 1 into the plain kind 0 and leaves 2, 3 and 4 as they are.
  pool->SetProp(Pool::kPropCopingType, QStringLiteral("0"));
  const std::set<uint8_t> none(maker_.last.kinds.begin(), maker_.last.kinds.end());
  EXPECT_EQ(none, (std::set<uint8_t>{0, 2, 3, 4}));
  // Kinds outside 0-4 (a damaged file) build as coping edges.
  pool->SetProp(Pool::kPropCopingType, QStringLiteral("2"));
  SetEdgeKinds(*pool, {7, -3, 2.6f, 1});
  // 7 and -3 lie outside the range and become coping, 1. 2.6 is rounded to 3, not cut to 2.
  EXPECT_EQ(maker_.last.kinds, (Kinds{1, 1, 3, 1}));
}

// The kind of each plan edge of the last build, by the edge's midpoint.
std::set<std::tuple<int, int, int>> EdgesOf(const PoolShellRequest& request) {
  // Each edge is keyed by the sum of its two ends, twice the midpoint, which stays whole for whole
  // coordinates and is the same whichever way the edge runs. The set also drops the order and the
  // starting point, so outlines drawn in opposite directions can be compared.
  std::set<std::tuple<int, int, int>> edges;
  const size_t n = request.points.size();
  for (size_t i = 0; i < n; ++i) {
    const Point3& a = request.points[i];
    // The modulo closes the outline: the last edge runs back to the first point.
    const Point3& b = request.points[(i + 1) % n];
    edges.insert({static_cast<int>(a.x + b.x), static_cast<int>(a.z + b.z), request.kinds[i]});
  }
  return edges;
}

TEST_F(PoolTest, ReversingAnOutlineFacingDownKeepsEachKindWithItsEdge) {
  // Facing down (y up, left-handed): edge i runs from point i to point
  // i + 1.
  std::vector<Point3> points = {Point3(0, 0, 0), Point3(200, 0, 0), Point3(200, 0, 100),
                                Point3(0, 0, 100)};
  std::vector<uint8_t> kinds = {1, 2, 3, 4};  // bottom, right, top, left
  // Marks points 0 and 2, the corners at (0, 0) and (200, 100), which the loop below looks up by
  // position.
  std::vector<uint8_t> corners = {1, 0, 1, 0};
  ASSERT_FALSE(IsPolygonFacingUp(points));
  PoolShellRequest before;
  before.points = points;
  before.kinds = kinds;
  // Turns all three lists in place and returns whether it had to. Kinds belong to edges and
  // corners to points, so they can't be reversed alike. A plain reversal of the points makes old
  // edge 2 the first, so the kinds must read 3, 2, 1, 4. Reversing them to 4, 3, 2, 1 would give
  // the top edge the left edge's kind.
  ASSERT_TRUE(Pool::OrientUp(points, kinds, corners));
  EXPECT_TRUE(IsPolygonFacingUp(points));
  PoolShellRequest after;
  after.points = points;
  after.kinds = kinds;
  EXPECT_EQ(EdgesOf(after), EdgesOf(before));
  // The corner marks stay with their points.
  for (size_t i = 0; i < points.size(); ++i)
    EXPECT_EQ(corners[i], points[i].x == 0.0f && points[i].z == 0.0f ? 1 :
                          points[i].x == 200.0f && points[i].z == 100.0f ? 1 : 0);
  // An outline already facing up stays as it is.
  EXPECT_FALSE(Pool::OrientUp(points, kinds, corners));
}

TEST_F(PoolTest, BothDrawingDirectionsBuildTheSameEdges) {
  // The kind of each edge by where it lies: bottom (z 100) 2, right
  // (x 340) 3, top (z 220) 4, left (x 100) 1.
  auto kindOf = [](const Point3& a, const Point3& b) -> float {
    if (a.z == 100 && b.z == 100) return 2;
    if (a.x == 340 && b.x == 340) return 3;
    if (a.z == 220 && b.z == 220) return 4;
    return 1;
  };
  std::set<std::tuple<int, int, int>> built[2];
  const std::vector<Point3>* drawings[2] = {&kRect, &kRectReversed};
  for (int d = 0; d < 2; ++d) {
    auto pool = MakePool(*drawings[d]);
    auto& points = pool->GetOutline().curves[0]->points;
    // Kinds are chosen by position and not by index, since the same side has another index in each
    // drawing: the bottom edge is edge 0 of kRect and edge 2 of kRectReversed.
    std::vector<float> kinds;
    for (size_t i = 0; i < points.size(); ++i)
      kinds.push_back(kindOf(points[i].position, points[(i + 1) % points.size()].position));
    SetEdgeKinds(*pool, kinds);
    built[d] = EdgesOf(maker_.last);
    EXPECT_TRUE(IsPolygonFacingUp(maker_.last.points));
  }
  EXPECT_EQ(built[0], built[1]);
  // Pins one edge to a known place, so two results that are equal but wrong don't pass. The ends
  // (100, 100) and (340, 100) add up to 440 and 200.
  EXPECT_EQ(built[0].count({440, 200, 2}), 1u);  // the bottom edge
}

TEST_F(PoolTest, CornerMarksAtLineAndBezierCornerPoints) {
  auto pool = MakePool();
  auto& points = pool->GetOutline().curves[0]->points;
  // One point of each kind, so corner and smooth points are tested side by side.
  points[0].kind = kPointLine;
  points[1].kind = kPointBezierCorner;
  points[2].kind = kPointSpline;
  points[3].kind = kPointBezier;
  std::vector<uint8_t> kinds, corners;
  // The sampled outline has to be renewed after the point kinds change, because ComputeEdgeData
  // and the loop below both read it.
  pool->Rebuild();
  Pool::ComputeEdgeData(pool->GetOutline(), pool->CopingType(), kinds, corners);
  const auto& line = pool->GetOutline().outline;
  ASSERT_EQ(corners.size(), line.points.size());
  for (size_t i = 0; i < corners.size(); ++i) {
    // Each sample records the point its segment starts at, as tag, and how far along it lies, as
    // t. At t = 0 the sample is the point itself; samples further along a curve are not corners,
    // whatever kind of point they come from.
    const CurveSampleInfo& origin = line.attributes[i];
    const CurvePoint* from = pool->GetOutline().PointOfId(origin.tag);
    ASSERT_NE(from, nullptr);
    const bool corner = origin.t == 0.0f && (from->kind == kPointLine || from->kind == kPointBezierCorner);
    EXPECT_EQ(corners[i], corner ? 1 : 0) << "sample " << i;
  }
}

// ---- Water.

TEST_F(PoolTest, WaterSurfaceFollowsTransparencyAndStandsBelowTheWaterLevel) {
  auto pool = MakePool();
  EXPECT_TRUE(maker_.hasWater);
  // Outside a walkthrough the grid has a fixed size; WalkthroughWaterGridFollowsTheSize covers the
  // other case.
  EXPECT_EQ(maker_.water.columns, 16);
  EXPECT_EQ(maker_.water.rows, 16);
  EXPECT_EQ(maker_.water.stencilId, pool->StencilId());
  // The key falls as the top rises, so pools at different levels get different keys.
  EXPECT_FLOAT_EQ(maker_.water.deferredKey, 10000999.0f - pool->TopLevel());
  // With NegEdgeWater at 0 the surface stands 0.15 under the water level, here at -4.15. With
  // water over infinity edges that offset is gone, as the next test checks.
  EXPECT_FLOAT_EQ(maker_.waterLevel, pool->WaterLevel() - 0.15f);
  EXPECT_FLOAT_EQ(maker_.water.rippleStrength, 0.35f);
  EXPECT_FLOAT_EQ(maker_.water.nightGlow, 1.6f);
  // Fully transparent water gets no surface at all, while 99 still does.
  pool->SetProp(Pool::kPropTransparency, QStringLiteral("100"));
  EXPECT_FALSE(maker_.hasWater);
  pool->SetProp(Pool::kPropTransparency, QStringLiteral("99"));
  EXPECT_TRUE(maker_.hasWater);
}

TEST_F(PoolTest, WalkthroughWaterGridFollowsTheSize) {
  auto pool = MakePool();
  app_.walkthrough = true;
  // The pool was built before the walkthrough began, so this edit is also what triggers the build
  // with the finer grid.
  pool->SetProp(Pool::kPropNegEdgeWater, QStringLiteral("1"));
  // 258 x 138 wide: a cell every 4 inches.
  EXPECT_EQ(maker_.water.columns, 65);
  EXPECT_EQ(maker_.water.rows, 35);
  // Water spilling over infinity edges stands at their rim.
  EXPECT_FLOAT_EQ(maker_.waterLevel, pool->WaterLevel());
  EXPECT_EQ(maker_.last.negEdgeWater, 1);
  app_.walkthrough = false;
}

// ---- Properties.

TEST_F(PoolTest, RipplesSetOnlyTheFlagOtherPropertiesRebuild) {
  auto pool = MakePool();
  // Taken after MakePool, so just the builds caused by the edits count.
  const int before = maker_.builds;
  pool->SetProp(Pool::kPropRipples, QStringLiteral("0"));
  EXPECT_FALSE(pool->AddRipples());
  EXPECT_EQ(maker_.builds, before);
  pool->SetProp(Pool::kPropNightGlow, QStringLiteral("0"));
  EXPECT_FALSE(pool->AddNightGlow());
  // One edit makes one build, not several.
  EXPECT_EQ(maker_.builds, before + 1);
  // Unknown ids do nothing.
  pool->SetProp(999, QStringLiteral("1"));
  EXPECT_EQ(maker_.builds, before + 1);
}

TEST_F(PoolTest, PropertyTextsRoundTrip) {
  struct Case {
    int id;
    const char* text;
    const char* expected;
  };
  // One pool takes these in turn, so each row also runs on top of the values before it. Floats
  // come back with six decimals, a flag given as 2 reads back as 1, and a tint of -1 wraps to the
  // largest unsigned 32-bit number.
  const Case cases[] = {
      {Pool::kPropHeight, "12.5", "12.500000"},
      {Pool::kPropWallWidth, "abc", "0.000000"},  // no number reads as 0
      {Pool::kPropWaterTint, "-1", "4294967295"},
      {Pool::kPropWaterTint, "4278190335", "4278190335"},
      {Pool::kPropCopingType, "4", "4"},
      {Pool::kPropCopingType, "9", "0"},  // unknown kinds build as None
      {Pool::kPropAddTile, "0", "0"},
      {Pool::kPropAddTile, "2", "1"},
      {Pool::kPropNegEdgeUseWall, "1", "1"},
      {Pool::kPropNegEdgeWater, "3", "3"},
      {Pool::kPropTileSize, "8", "8.000000"},
  };
  auto pool = MakePool();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    pool->SetProp(c.id, QString::fromLatin1(c.text));
    QString out;
    pool->GetProp(c.id, out);
    EXPECT_EQ(out, QString::fromLatin1(c.expected));
  }
}

TEST_F(PoolTest, PropertyListHoldsTheInformationRowsAndTheMaterialGroups) {
  auto pool = MakePool();
  PropRecordList list;
  pool->GetProps(list);
  for (int id : {2, 14, 15, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 22, 23, 30, 31, 38, 39, 40, 41, 42,
                 55, 56, 57, 64, 65, 66, 67, 69, 68, 70, 71, 72, 73, 74, 75, 76, 77})
    EXPECT_GE(list.Find(id), 0) << id;
  // The infinity-edge records are answered but not listed.
  for (int id : {44, 45, 46, 53}) EXPECT_LT(list.Find(id), 0) << id;
  // Find gives a record's position in the list, so comparing two results checks the order in which
  // the rows appear.
  EXPECT_LT(list.Find(3), list.Find(4));
  EXPECT_LT(list.Find(68), list.Find(70));
  EXPECT_EQ(list.Get(Pool::kPropEditCoping)->value, QStringLiteral("#9313"));
  EXPECT_EQ(list.Get(Pool::kPropCalculate)->value, QStringLiteral("#8445"));
  // Nothing measured: empty rows without background.
  EXPECT_TRUE(list.Get(Pool::kPropWaterArea)->value.isEmpty());
  EXPECT_TRUE(list.Get(Pool::kPropWaterArea)->extra.isEmpty());
  // The type's default list: depth 36, coping "Type" in the first
  // record's place.
  const PropRecordList& defaults = Pool::ClassPropList();
  EXPECT_FLOAT_EQ(defaults.GetFloat(Pool::kPropDepth, 0.0f), 36.0f);
  EXPECT_LT(defaults.Find(Pool::kPropCopingType), defaults.Find(Pool::kPropTransparency));
  EXPECT_TRUE(defaults.Get(Pool::kPropCopingType)->label.startsWith(QStringLiteral("Type,")));
  // This gap in the list is why a pool from MakePool has NegEdgeWater 0 while a constructed one
  // has 2.
  EXPECT_LT(defaults.Find(Pool::kPropNegEdgeWater), 0);
}

// ---- File keys.

TEST_F(PoolTest, SaveAndLoadGiveTheSameKeysInTheSameOrder) {
  auto pool = MakePool();
  // The values differ from the defaults, so a key that is lost on the way shows up as a default.
  pool->SetProp(Pool::kPropHeight, QStringLiteral("6"));
  pool->SetProp(Pool::kPropWallWidth, QStringLiteral("14"));
  pool->SetProp(Pool::kPropCopingType, QStringLiteral("4"));
  pool->SetProp(Pool::kPropNegEdgeWater, QStringLiteral("3"));
  pool->SetProp(Pool::kPropWaterTint, QStringLiteral("4278190335"));
  pool->SetProp(Pool::kPropSingleTile, QStringLiteral("0"));
  SetEdgeKinds(*pool, {1, 2, 0, 4});
  const QStringList saved = Save(*pool);
  auto loaded = Load(saved);
  EXPECT_EQ(Save(*loaded), saved);
  EXPECT_FLOAT_EQ(loaded->Height(), 6.0f);
  EXPECT_FLOAT_EQ(loaded->WallWidth(), 14.0f);
  EXPECT_EQ(loaded->CopingType(), 4);
  EXPECT_EQ(loaded->NegEdgeWater(), 3);
  EXPECT_EQ(loaded->WaterColor(), 4278190335u);
  EXPECT_FALSE(loaded->SingleTile());
  // The level is worked out and not read back directly, so this checks that a loaded pool has been
  // built with its height.
  EXPECT_FLOAT_EQ(loaded->TopLevel(), pool->TopLevel());

  // The pool's own keys in their order.
  QStringList keys;
  for (const QString& line : saved) keys << KeyOf(line);
  const QStringList own = {"PFVersion",  "CopingType",   "AddTile",          "TileSize",
                           "WaterColor", "WaterTransp",  "Height",           "NegEdgeWater",
                           "WallWidth",  "AddRipples",   "ImprovedWater",    "AddNightGlow",
                           "NegEdgeUseWall", "NegEdgeEntireSurf", "CopingHeight", "CopingOverhang",
                           "SingleTile"};
  qsizetype at = -1;
  for (const QString& key : own) {
    // Searching from just after the last hit allows other keys in between but fails on a key that
    // is missing or out of order.
    const qsizetype next = keys.indexOf(key, at + 1);
    EXPECT_GT(next, at) << key.toStdString();
    at = next;
  }
  EXPECT_EQ(keys.last(), QStringLiteral("SingleTile"));
  EXPECT_EQ(saved.indexOf(QStringLiteral("PFVersion=302")) >= 0, true);
}

TEST_F(PoolTest, CurrentFileWithoutCopingLengthTakesTheWallWidthKey) {
  auto pool = MakePool();
  pool->SetProp(Pool::kPropWallWidth, QStringLiteral("15"));
  QStringList lines = Save(*pool);
  EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("CopingLength")));
  EXPECT_FLOAT_EQ(Load(lines)->WallWidth(), 15.0f);
}

// Writes a pool in the block of the files before "PFVersion": the three
// materials, the old coping keys, "CopingLength", the tile and water keys,
// the two shapes, "Version" and, from the given version on, the rest.
QStringList OldFile(Pool& pool, int version, bool wallKeys, bool edgeKeys) {
  DynMemStream memory;
  PersistStream out(&memory, false, false);
  // The qualified call writes the base part alone. A plain Save would go on to write the current
  // block.
  pool.Object::Save(out);
  pool.FinishMaterial().Save(out);
  pool.CopingMaterial().Save(out);
  pool.TileMaterial().Save(out);
  out.WriteUInt("CopingType", 0);
  out.WriteFloat("CopingWidth", 12.0f);
  // Differs from the WallWidth of 13 below, so the loaded width shows which key was taken.
  out.WriteFloat("CopingLength", 11.0f);
  out.WriteBool("AddTile", false);
  out.WriteFloat("TileSize", 4.0f);
  out.WriteUInt("WaterColor", 0xFF102030u);
  out.WriteFloat("WaterTransp", 30.0f);
  pool.GetDepthProfile().Save(out);
  pool.GetOutline().Save(out);
  // The version comes after the tint and the shapes. A reader meets those before it knows the
  // version, so a rule such as the white tint before 200 has to be settled afterwards.
  out.WriteInt("Version", version);
  if (wallKeys) {
    pool.WallMaterial().Save(out);
    out.WriteFloat("Height", 5.0f);
    out.WriteInt("NegEdgeWater", 3);
    out.WriteFloat("WallWidth", 13.0f);
    out.WriteBool("AddRipples", true);
    out.WriteBool("ImprovedWater", true);
    out.WriteBool("AddNightGlow", false);
  }
  if (edgeKeys) {
    out.WriteBool("NegEdgeUseWall", false);
    out.WriteBool("NegEdgeEntireSurf", false);
    pool.NegEdgeMaterial().Save(out);
  }
  return LinesOf(memory);
}

TEST_F(PoolTest, OlderFilesLoadByTheirVersion) {
  struct Case {
    const char* name;
    int version;
    float edgeKind;  // of every outline point
    bool wallKeys, edgeKeys;
    uint32_t color;
    float wallWidth, height;
    int negEdgeWater;
    bool useWall;
  };
  // Up to version 250 the wall keys depend on the outline having coping edges, but from 300 on
  // they are there regardless; the 300 row has edge kind 0 to prove it. useWall stays at the
  // constructor's true except in 301, the one version here whose file carries the key.
  const Case cases[] = {
      // Before 200 the tint was not kept: white.
      {"version 150 with coping", 150, 1.0f, true, false, 0xFFFFFFFFu, 13.0f, 5.0f, 3, true},
      // Without coping on its edges an old pool has the thinnest wall and
      // no wall keys.
      {"version 250 without coping", 250, 0.0f, false, false, 0xFF102030u, 1.0f, 0.0f, 0, true},
      {"version 250 with coping", 250, 1.0f, true, false, 0xFF102030u, 13.0f, 5.0f, 3, true},
      // Versions 300 and 301 kept the wall keys; 301 the edge keys too.
      {"version 300", 300, 0.0f, true, false, 0xFF102030u, 13.0f, 5.0f, 3, true},
      {"version 301", 301, 1.0f, true, true, 0xFF102030u, 13.0f, 5.0f, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = MakePool();
    // The source supplies its materials and shapes; the other values in the old file are constants
    // written by OldFile.
    SetEdgeKinds(*source, std::vector<float>(4, c.edgeKind));
    auto pool = Load(OldFile(*source, c.version, c.wallKeys, c.edgeKeys));
    EXPECT_EQ(pool->WaterColor(), c.color);
    EXPECT_FLOAT_EQ(pool->WallWidth(), c.wallWidth);
    EXPECT_FLOAT_EQ(pool->Height(), c.height);
    // The stored coping type of old files is not used.
    EXPECT_EQ(pool->CopingType(), Pool::kCopingBullnose);
    EXPECT_FLOAT_EQ(pool->TileSize(), 4.0f);
    EXPECT_FALSE(pool->AddTile());
    EXPECT_FLOAT_EQ(pool->WaterTransp(), 30.0f);
    // Compared just where the file holds the key. The 0 in the row without wall keys is a filler
    // and is not checked.
    if (c.wallKeys) EXPECT_EQ(pool->NegEdgeWater(), c.negEdgeWater);
    EXPECT_EQ(pool->NegEdgeUseWall(), c.useWall);
    EXPECT_EQ(pool->GetOutline().CountPoints(), 4);
  }
}

TEST_F(PoolTest, DamagedNumbersKeepTheDefaults) {
  auto pool = MakePool();
  QStringList lines = Save(*pool);
  for (QString& line : lines) {
    if (line.startsWith(QStringLiteral("WallWidth="))) line = QStringLiteral("WallWidth=nan");
    if (line.startsWith(QStringLiteral("CopingType="))) line = QStringLiteral("CopingType=77");
  }
  auto loaded = Load(lines);
  // The two damaged values end differently. A width that is no number leaves the 9 in place, while
  // an unknown coping type becomes None instead of the default Bullnose, as it also does through
  // SetProp.
  EXPECT_FLOAT_EQ(loaded->WallWidth(), 9.0f);
  EXPECT_EQ(loaded->CopingType(), Pool::kCopingNone);
}

}  // namespace
