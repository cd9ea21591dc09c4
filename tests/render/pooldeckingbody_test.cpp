// The pool decking's body as the rendering layer builds it: the model's
// coping, deck surface, tile and face parts, the cut by a pool's solid and
// the measured area and perimeter, and the untrimmed deck surface kept for
// the accents.


#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectmaterial.h"
#include "geometry/curve.h"
#include "objects/water/pool.h"
#include "objects/water/pooldecking.h"
#include "objects/water/pooldeckingbody.h"
#include "objects/water/poollist.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/pool_maker.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

// Installs itself as the model source for as long as it lives and puts the former source back when
// it goes. It finds no named model, since GetModel returns null, but it does hand out a real
// resource manager.
class ModelManager : public ModelSource {
 public:
  ModelManager() : previous_(SetModelSource(this)) {}
  ~ModelManager() override { SetModelSource(previous_); }
  Model* GetModel(const QString&, const QString&, bool) override { return nullptr; }
  ResMgr* GetModelMgr() override { return &models; }
  ResMgr models;

 private:
  ModelSource* previous_;
};

// Gives the four corners at height 0 in the order (x0, z0), (x1, z0), (x1, z1), (x0, z1).
// Rect(120, 120, 360, 240) is therefore 240 by 120.
std::vector<Point3> Rect(float x0, float z0, float x1, float z1) {
  return {Point3(x0, 0, z0), Point3(x1, 0, z0), Point3(x1, 0, z1), Point3(x0, 0, z1)};
}

class PoolDeckingBodyTest : public testing::Test {
 protected:
  void SetUp() override {
    // The maker in place is taken out and kept before the test registers its own, so that TearDown
    // can put the same one back.
    previous_ = SetMaker<PoolDeckingBodyMaker>(nullptr);
    RegisterBodyMaker<PoolDeckingBodyMaker>();
    registry_.Register(GetCreatorPoolDecking());
    previousTable_ = ControlTable::SetCurrent(&table_);
    ClearScenePools();
  }
  void TearDown() override {
    ClearScenePools();
    // The controls go while their table is still current and the maker still registered. Both are
    // undone only afterwards.
    table_.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    UnregisterBodyMaker<PoolDeckingBodyMaker>();
    SetMaker<PoolDeckingBodyMaker>(previous_);
  }

  // The table owns the decking, so the reference holds only until DestroyAll. The cast relies on
  // the creator registered in SetUp.
  PoolDecking& MakeDecking(uint32_t copingType, bool addTile,
                           const std::vector<Point3>& points = Rect(0, 0, 480, 360)) {
    auto& decking = *static_cast<PoolDecking*>(table_.CreateControl(kClassPoolDecking));
    decking.InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine));
    decking.SetProp(PoolDecking::kPropCopingType, QString::number(copingType));
    decking.SetProp(PoolDecking::kPropAddTile, addTile ? QStringLiteral("1") : QStringLiteral("0"));
    return decking;
  }

  // Lists the root's direct children in their stored order, so a comparison checks the order of
  // the parts as well as their names. Without a model or a root part the list is empty.
  static std::vector<QString> ChildNames(PoolDecking& decking) {
    std::vector<QString> names;
    Part* root = decking.GetModel() ? decking.GetModel()->RootPart() : nullptr;
    if (!root) return names;
    for (const Part* child : root->Children()) names.push_back(child->Name());
    return names;
  }
  // The decking must have a model with a root part, which is not checked here. A name that is not
  // found gives null, which IdsOf accepts.
  static const Part* Child(PoolDecking& decking, const char* name) {
    for (const Part* child : decking.GetModel()->RootPart()->Children())
      if (child->Name() == QLatin1String(name)) return child;
    return nullptr;
  }
  // Gives the distinct render classes of the part's own meshes in ascending order. A null part
  // gives an empty list, which is how a decking without coping matches its case.
  static std::vector<int> IdsOf(const Part* part) {
    std::vector<int> ids;
    if (!part) return ids;
    for (const Mesh* mesh : part->Meshes()) ids.push_back(mesh->Material().RenderClass());
    // std::unique drops only neighbouring repeats, so the sort has to come first: 42, 1, 1 becomes
    // 1, 1, 42 and then 1, 42.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
  }
  // The deck surface facing up, as the materials list measures it.
  static float TopArea(PoolDecking& decking) {
    std::vector<PoolDeckingSurfaceArea> areas;
    GetMaker<PoolDeckingBodyMaker>()->CollectSurfaceAreas(
        *decking.GetModel(), {PoolDecking::kSurfacePart}, {PoolDecking::kSurfacePart}, areas);
    float total = 0.0f;
    for (const PoolDeckingSurfaceArea& a : areas) total += a.area;
    return total;
  }

  FakeApp app_;
  ModelManager models_;
  // The table is built from the registry, so the registry is declared first and outlives it.
  CreatorRegistry registry_;
  ControlTable table_{registry_};
  ControlTable* previousTable_ = nullptr;
  PoolDeckingBodyMaker* previous_ = nullptr;
};

TEST_F(PoolDeckingBodyTest, TheModelHoldsCopingTopTileAndFacesAsTheDeckingAsks) {
  struct Case {
    const char* name;
    uint32_t coping;
    bool tile;
    std::vector<QString> parts;
    std::vector<int> copingIds;
  };
  const QString faces;
  // The ids stand in ascending order because IdsOf sorts what it finds.
  const Case cases[] = {
      {"bullnose with tile", PoolDecking::kCopingBullnose, true, {"coping", "top", "tile", faces},
       {1}},
      {"rough cut", PoolDecking::kCopingRoughCut, false, {"coping", "top", faces}, {1, 42}},
      {"no coping", PoolDecking::kCopingNone, false, {"top", faces}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoolDecking& decking = MakeDecking(c.coping, c.tile);
    // A slab high enough for faces below the coping and the tile.
    decking.SetProp(PoolDecking::kPropHeight, QStringLiteral("12"));
    ASSERT_NE(decking.GetModel(), nullptr);
    EXPECT_EQ(ChildNames(decking), c.parts);
    EXPECT_EQ(IdsOf(Child(decking, "coping")), c.copingIds);
    EXPECT_EQ(IdsOf(Child(decking, "top")), std::vector<int>{PoolDecking::kSurfacePart});
    if (c.tile) EXPECT_EQ(IdsOf(Child(decking, "tile")), std::vector<int>{PoolDecking::kTilePart});
    // Fails only when a decking with coping has no coping lines. The case without coping passes
    // either way.
    EXPECT_FALSE(decking.GetCopingLines().empty() && c.coping != PoolDecking::kCopingNone);
    ASSERT_NE(decking.GetDraper(), nullptr);
  }
}

TEST_F(PoolDeckingBodyTest, APoolCutsTheDeckSurfaceAndTheMeasureLeavesItsHoleOut) {
  // Only this test needs pools, so their maker and creator are registered here and not in SetUp.
  RegisterBodyMaker<PoolBodyMaker>();
  registry_.Register(GetCreatorPool());
  PoolDecking& decking = MakeDecking(PoolDecking::kCopingNone, false);
  const float whole = TopArea(decking);
  EXPECT_NEAR(whole, 480.0f * 360.0f, 480.0f * 360.0f * 0.02f);

  Pool& pool = *static_cast<Pool*>(table_.CreateControl(kClassPool));
  // The pool lies 120 inside the deck on every side, so its hole touches no edge. It covers 240 x
  // 120 = 28800 of the deck's 172800.
  const std::vector<Point3> outline = Rect(120, 120, 360, 240);
  pool.InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine));
  pool.SetProp(Pool::kPropHeight, QStringLiteral("18"));
  ASSERT_NE(pool.GetCutSolid(), nullptr);
  GetScenePools().push_back(&pool);

  std::vector<const PlanOutline*> solids;
  std::vector<Pool*> pools;
  CollectPoolCutSolids(solids, pools, decking.GetBounds());
  ASSERT_EQ(solids.size(), 1u);
  decking.Rebuild(&solids, &pools, true);
  const float cut = TopArea(decking);
  // At least nine tenths of the pool's outline must be gone: 28800 x 0.9 = 25920, which leaves
  // less than about 146880 of the deck.
  EXPECT_LT(cut, whole - 240.0f * 120.0f * 0.9f);
  EXPECT_GT(decking.GetArea(), 0.0f);
  EXPECT_NEAR(decking.GetArea(), cut, cut * 0.05f);
  // The visible perimeter runs round the deck and round the pool's hole.
  EXPECT_GT(decking.GetPerimeter(), 2.0f * (480.0f + 360.0f));
  EXPECT_FALSE(decking.GetPerimeterLines().empty());

  decking.Untrim();
  EXPECT_NEAR(TopArea(decking), whole, 1.0f);
  // The pool has to go while its maker is still registered, so the table is emptied here and not
  // left to TearDown.
  table_.DestroyAll();
  UnregisterBodyMaker<PoolBodyMaker>();
}

TEST_F(PoolDeckingBodyTest, TheUntrimmedDeckSurfaceComesBackForTheAccents) {
  PoolDecking& decking = MakeDecking(PoolDecking::kCopingFlat, true);
  PoolDeckingBodyMaker& maker = *GetMaker<PoolDeckingBodyMaker>();
  Model& model = *decking.GetModel();
  ASSERT_TRUE(maker.HasTopPart(model));
  // Measured before the meshes are deleted, as the figure the restored surface must reach again.
  const float whole = TopArea(decking);
  Part* top = model.FindPart(QStringLiteral("top"));
  ASSERT_NE(top, nullptr);
  const size_t count = top->Meshes().size();
  top->DeleteMeshes();
  // With no meshes left the sum keeps its starting 0.0f, so an exact comparison works.
  EXPECT_EQ(TopArea(decking), 0.0f);
  maker.RestoreTop(model);
  // The part is looked up again and not reached through the earlier pointer, so the check also
  // holds if the restored surface sits in a new part.
  EXPECT_EQ(model.FindPart(QStringLiteral("top"))->Meshes().size(), count);
  EXPECT_NEAR(TopArea(decking), whole, 0.01f);
}

}  // namespace
