// The scene's pool list: its order, the queries over it and the pools'
// solids.

#include "objects/water/poollist.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectiterator.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/planoutline.h"
#include "objects/water/pool.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "water/poolfake.h"

namespace {

// The corners run round the rectangle from (x0, z0), along x first, with y at 0. Rect(0, 0, 100,
// 100) therefore has an outline 400 long, the length that the ordering tests below rely on.
std::vector<Point3> Rect(float x0, float z0, float x1, float z1) {
  return {Point3(x0, 0, z0), Point3(x1, 0, z0), Point3(x1, 0, z1), Point3(x0, 0, z1)};
}

// Feeds the pool list from a plain array of objects instead of a scene. pools_ owns the pools and
// objects_ holds borrowed pointers to them in the same order, so a test that removes a pool has to
// remove it from both.
class PoolListTest : public testing::Test {
 protected:
  // The pool list lives outside the fixture, so it is emptied before the array is installed.
  // Pointers left by an earlier test would otherwise still be in it.
  void SetUp() override {
    ClearScenePools();
    previous_ = SetSceneObjectArray(&objects_);
  }
  // Runs before the members are destroyed, so the earlier array is back and the list is empty by
  // the time the pools and objects_ go.
  void TearDown() override {
    SetSceneObjectArray(previous_);
    ClearScenePools();
  }

  // A pool in the scene, its top raised by `height`.
  Pool* AddPool(const std::vector<Point3>& outline, float height = 0.0f) {
    // The first constructor argument counts up from 1 in order of creation, which is what
    // separates pools that are alike in height, length and place.
    pools_.push_back(std::make_unique<Pool>(static_cast<int>(pools_.size()) + 1, 1));
    Pool* pool = pools_.back().get();
    objects_.push_back(pool);
    pool->InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine));
    if (height != 0.0f) pool->SetProp(Pool::kPropHeight, QString::number(height));
    return pool;
  }

  // Members are destroyed in reverse order, so the pools go while the body maker is still
  // registered and the app still exists. Keep pools_ below both.
  FakeApp app_;
  FakePoolBodyMaker maker_;
  std::vector<Object*> objects_;
  std::vector<std::unique_ptr<Pool>> pools_;
  const std::vector<Object*>* previous_ = nullptr;
};

TEST_F(PoolListTest, SceneWithoutPoolsGivesNothing) {
  EXPECT_TRUE(GetScenePools(true).empty());
  std::vector<Pool*> found;
  FindPoolsInBox(found, BoundingBox(Point3(-1000, -1000, -1000), Point3(1000, 1000, 1000)));
  std::vector<const PlanOutline*> solids;
  CollectPoolCutSolids(solids, found, BoundingBox(Point3(-10, -10, -10), Point3(10, 10, 10)));
  EXPECT_TRUE(found.empty());
  EXPECT_TRUE(solids.empty());
}

// The pools are created in the reverse of the expected order. The outlines are 800 long for large
// and 160 for small, so large leads; high, at 400, is longer than small but still comes last
// because its top is raised by 12.
TEST_F(PoolListTest, LowerPoolsFirstThenLongerOutlines) {
  Pool* high = AddPool(Rect(0, 0, 100, 100), 12.0f);
  Pool* small = AddPool(Rect(300, 0, 340, 40), 0.3f);  // tops 0.3 apart: same height
  Pool* large = AddPool(Rect(500, 0, 700, 200));
  const std::vector<Pool*>& list = GetScenePools(true);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], large);
  EXPECT_EQ(list[1], small);
  EXPECT_EQ(list[2], high);
  // A sorting predicate must be false for an element compared with itself, or the sort has no
  // defined result.
  EXPECT_FALSE(ComparePools(large, large));
}

// The three squares tie on height and length. Position puts right, at x 200, last; left and twin
// coincide, so their creation order decides.
TEST_F(PoolListTest, TiesFallBackToPositionAndThenToCreation) {
  Pool* right = AddPool(Rect(200, 0, 300, 100));
  Pool* left = AddPool(Rect(0, 0, 100, 100));
  Pool* twin = AddPool(Rect(0, 0, 100, 100));
  const std::vector<Pool*>& list = GetScenePools(true);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], left);
  EXPECT_EQ(list[1], twin);
  EXPECT_EQ(list[2], right);
  // Exactly one of the two calls may be true. If both were false the order of the twins would
  // depend on how the objects happened to be stored.
  EXPECT_NE(ComparePools(left, twin), ComparePools(twin, left));
}

// The spa is created first, yet its outline of 240 against the pool's 1200 sorts it second. Being
// later in the list is what makes it cut the pool, and not the other way round.
TEST_F(PoolListTest, SpaInsideAPoolSortsAfterItAndCutsOnlyThePool) {
  Pool* spa = AddPool(Rect(200, 200, 260, 260));
  Pool* pool = AddPool(Rect(100, 100, 400, 400));
  const std::vector<Pool*>& list = GetScenePools(true);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], pool);
  EXPECT_EQ(list[1], spa);

  std::vector<const PlanOutline*> solids;
  // The result is 2 although one solid is collected, so it must not be read as the number of
  // solids.
  EXPECT_EQ(CollectLaterPoolCutSolids(*pool, solids), 2);
  ASSERT_EQ(solids.size(), 1u);
  EXPECT_EQ(solids[0], spa->GetCutSolid());
  // The spa's cut solid: the spa and its walls.
  EXPECT_TRUE(solids[0]->Contains(230, 230));
  // This point lies 5 outside the spa's corner at (200, 200) and is still inside the solid,
  // because the fake grows the plan box by the wall width. The next point, 50 away, is beyond the
  // walls.
  EXPECT_TRUE(solids[0]->Contains(195, 195));
  EXPECT_FALSE(solids[0]->Contains(150, 150));
  solids.clear();
  CollectLaterPoolCutSolids(*spa, solids);
  EXPECT_TRUE(solids.empty());
  EXPECT_EQ(LaterPoolsOf(*pool), std::vector<Pool*>{spa});
  EXPECT_TRUE(LaterPoolsOf(*spa).empty());
}

TEST_F(PoolListTest, BoxQueriesCountTouchingAndTheTopAllowance) {
  Pool* pool = AddPool(Rect(100, 100, 200, 200));
  const BoundingBox bounds = pool->GetBounds();
  const float top = bounds.max.y;
  struct Case {
    const char* name;
    BoundingBox box;
    bool found;   // FindPoolsInBox
    bool solids;  // CollectPoolCutSolids
  };
  // Both queries count a shared face as contact. The solids query also leaves out a pool whose top
  // is 0.5 or more below the top of the box: 0.4 still passes and 0.5 does not, while the plain
  // box query finds the pool in both cases.
  const Case cases[] = {
      {"touches the max x face",
       BoundingBox(Point3(bounds.max.x, top - 10, 150), Point3(bounds.max.x + 50, top - 1, 160)),
       true, true},
      {"beside it", BoundingBox(Point3(bounds.max.x + 0.01f, -5, 150), Point3(400, 0, 160)), false,
       false},
      {"top 0.4 below the box's", BoundingBox(Point3(150, top - 5, 150), Point3(160, top + 0.4f, 160)),
       true, true},
      {"top 0.5 below the box's", BoundingBox(Point3(150, top - 5, 150), Point3(160, top + 0.5f, 160)),
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Pool*> found;
    FindPoolsInBox(found, c.box);
    EXPECT_EQ(found.size(), c.found ? 1u : 0u);
    std::vector<const PlanOutline*> solids;
    // Goes in empty and comes back filled by the query, with one pool for the solid collected.
    std::vector<Pool*> pools;
    CollectPoolCutSolids(solids, pools, c.box);
    EXPECT_EQ(solids.size(), c.solids ? 1u : 0u);
    EXPECT_EQ(pools.size(), solids.size());
  }
}

TEST_F(PoolListTest, SolidsSpanTheLevelsAndGoWithTheNextRebuild) {
  Pool* pool = AddPool(Rect(100, 100, 200, 200));
  const PlanOutline* cut = pool->GetCutSolid();
  const PlanOutline* shell = pool->GetShellSolid();
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(pool->GetCutSolid(), cut);  // built once
  EXPECT_FLOAT_EQ(cut->Bounds().min.y, pool->LowestLevel());
  EXPECT_FLOAT_EQ(cut->Bounds().max.y, pool->TopLevel() + 0.5f);
  EXPECT_EQ(cut->DefaultMode(), PlanOutline::kKeepOutside);
  EXPECT_EQ(shell->DefaultMode(), PlanOutline::kKeepInside);
  EXPECT_TRUE(shell->Contains(150, 150));
  // The height edit rebuilds the pool, and its solids go with the rebuild. The pointers cut and
  // shell must not be read after this line, so the solid is asked for again.
  pool->SetProp(Pool::kPropHeight, QStringLiteral("10"));
  EXPECT_FLOAT_EQ(pool->GetCutSolid()->Bounds().max.y, pool->TopLevel() + 0.5f);
}

TEST_F(PoolListTest, ADeletedPoolLeavesTheList) {
  AddPool(Rect(0, 0, 100, 100));
  Pool* second = AddPool(Rect(200, 0, 300, 100));
  ASSERT_EQ(GetScenePools(true).size(), 2u);
  // The array entry goes before the pool itself, so the array does not hold a pointer to a
  // destroyed pool. The list is then asked for without a forced refresh and must have dropped the
  // pool by itself.
  objects_.pop_back();
  pools_.pop_back();
  const std::vector<Pool*>& list = GetScenePools();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_NE(list[0], second);
}

// The list runs pool, spa, other: the first two share a height and the longer outline leads, while
// other is raised by 30. Collected from the end, the later pools are other and then the spa.
TEST_F(PoolListTest, AMeasuringRebuildGetsTheLaterPools) {
  AddPool(Rect(200, 200, 260, 260));
  Pool* pool = AddPool(Rect(100, 100, 400, 400));
  Pool* other = AddPool(Rect(500, 100, 600, 200), 30.0f);
  GetScenePools(true);
  maker_.measuredArea = 1234.0f;
  pool->AddToMaterialsList();
  // Later pools, from the last one back.
  ASSERT_EQ(maker_.lastLater.size(), 2u);
  EXPECT_EQ(maker_.lastLater[0], other);
  EXPECT_TRUE(maker_.last.measure);
  EXPECT_TRUE(pool->BuiltWithList());
  EXPECT_FLOAT_EQ(pool->WaterArea(), 1234.0f);
  // With true the measured figures outlive the list and just the list build is undone; with false,
  // below, the figures are cleared too.
  pool->AfterMaterialsList(true);
  EXPECT_FALSE(pool->BuiltWithList());
  EXPECT_FLOAT_EQ(pool->WaterArea(), 1234.0f);
  pool->AfterMaterialsList(false);
  EXPECT_FLOAT_EQ(pool->WaterArea(), 0.0f);
}

// In a scene the list is taken from what the scene's own object list keeps
// by kind: it follows the pools the scene gains and loses.
TEST(PoolListSceneTest, FollowsThePoolsTheSceneGainsAndLoses) {
  FakeApp app;
  FakePoolBodyMaker maker;
  CreatorRegistry registry;
  TestToolCreator moveTool{kClassMoveTool};
  registry.Register(GetCreatorScene());
  registry.Register(GetCreatorPool());
  registry.Register(&moveTool);
  ControlTable table(registry);
  ControlTable* previous = ControlTable::SetCurrent(&table);
  ClearScenePools();
  auto* scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  ASSERT_NE(scene, nullptr);
  scene->Document().NewDocument();
  auto add = [&](const std::vector<Point3>& outline) {
    auto* pool = static_cast<Pool*>(table.CreateControl(kClassPool));
    pool->InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine));
    scene->AddObject(*pool, true);
    return pool;
  };
  Pool* first = add(Rect(0, 0, 100, 100));
  EXPECT_EQ(GetScenePools(true), std::vector<Pool*>{first});
  // Alike but further along x: after the first.
  Pool* second = add(Rect(300, 0, 400, 100));
  EXPECT_EQ(GetScenePools(true), (std::vector<Pool*>{first, second}));
  // Detaching takes the pool out of the scene but does not destroy it, as the same object is added
  // again below. It then comes first once more, because its place follows from its position and
  // not from the order of adding.
  scene->DetachObject(*first, true);
  EXPECT_EQ(GetScenePools(true), std::vector<Pool*>{second});
  scene->AddObject(*first, true);
  EXPECT_EQ(GetScenePools(true), (std::vector<Pool*>{first, second}));
  // Destroying the controls comes first, while their table is still current; the pool list is
  // emptied last so that it keeps no pointers to them.
  table.DestroyAll();
  ControlTable::SetCurrent(previous);
  ClearScenePools();
}

}  // namespace
