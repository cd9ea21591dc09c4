// The pool wall's body as the rendering layer builds it: the model's
// coping, tile and wall parts, the footprint, the materials the parts bind,
// the surfaces the materials list counts and the walkthrough copy.


#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectmaterial.h"
#include "geometry/curve.h"
#include "objects/water/pool.h"
#include "objects/water/poollist.h"
#include "objects/water/poolwall.h"
#include "objects/water/poolwallbody.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/pool_maker.h"
#include "render/fillmesh.h"
#include "render/materialservices.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

// Takes the place of the current material services for as long as it lives and notes which
// materials the wall binds or maps. Lookups return null or fixed values, so a wall built under it
// gets no textures. It restores the previous services on destruction, so two of these must be
// destroyed in reverse order of creation.
class BindingRecorder : public MaterialServices {
 public:
  // previous_ is declared after the two vectors, so both are already constructed when this object
  // becomes reachable through SetMaterialServices.
  BindingRecorder() : previous_(SetMaterialServices(this)) {}
  ~BindingRecorder() override { SetMaterialServices(previous_); }
  Resource* GetTexture(const QString&) override { return nullptr; }
  Resource* GetMaterialTexture(Resource*, int) override { return nullptr; }
  Resource* GetStockBumpTexture() override { return nullptr; }
  float TextureWorldWidth(Resource*) override { return 36.0f; }
  float TextureWorldHeight(Resource*) override { return 36.0f; }
  bool IsBumpMappingOn() override { return false; }
  bool IsAdvancedLightingOn() override { return false; }
  float SpecularForQuality(int) override { return 0.0f; }
  // Keeps the address alone; the tests compare it with the address the wall's own getters return,
  // so an equal copy of a material would not pass.
  void BindMaterial(ObjectMaterial& material, ShaderState&, const RenderMaterial&) override {
    bound.push_back(&material);
  }
  void MapMeshPart(ObjectMaterial&, Mesh&, int) override {}
  void MapModel(ObjectMaterial& material, Model&, int type) override {
    mapped.push_back({&material, type});
  }

  std::vector<const ObjectMaterial*> bound;
  std::vector<std::pair<const ObjectMaterial*, int>> mapped;

 private:
  MaterialServices* previous_;
};

// Supplies a real ResMgr for models to be registered in, but no models by path. Like the recorder
// it installs itself on construction and puts the previous source back on destruction.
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

// An L of two legs, 200 and 150 inches, so 350 inches of path with one corner, all on level 0.
const std::vector<Point3> kEll = {Point3(0, 0, 0), Point3(200, 0, 0), Point3(200, 0, 150)};

class PoolWallBodyTest : public testing::Test {
 protected:
  void SetUp() override {
    // The maker already in place is taken out and kept, so that registering a fresh one neither
    // replaces it for good nor leaks into other tests. TearDown unregisters the fresh one before
    // putting this one back.
    previous_ = SetMaker<PoolWallBodyMaker>(nullptr);
    RegisterBodyMaker<PoolWallBodyMaker>();
    registry_.Register(GetCreatorPoolWall());
    previousTable_ = ControlTable::SetCurrent(&table_);
  }
  void TearDown() override {
    // The walls go first, while their body maker is still registered and table_ is still the
    // current table.
    table_.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    UnregisterBodyMaker<PoolWallBodyMaker>();
    SetMaker<PoolWallBodyMaker>(previous_);
  }

  // Builds the wall from its points and then sets coping and tile as properties, so the model seen
  // by the tests is the one after both changes. Each point gets a kPointLine entry, as the two
  // lists run in parallel. The wall stays in table_ until DestroyAll, so callers must not delete
  // it.
  PoolWall& MakeWall(const std::vector<Point3>& points, uint32_t copingType, bool addTile) {
    PoolWall& wall = *static_cast<PoolWall*>(table_.CreateControl(kClassPoolWall));
    wall.InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine), false,
                        PoolWall::ClassPropList());
    wall.SetProp(PoolWall::kPropCopingType, QString::number(copingType));
    wall.SetProp(PoolWall::kPropAddTile, addTile ? QStringLiteral("1") : QStringLiteral("0"));
    return wall;
  }

  // Gives an empty list when there is no model or root, so a comparison fails cleanly instead of
  // crashing.
  static std::vector<QString> ChildNames(PoolWall& wall) {
    std::vector<QString> names;
    Part* root = wall.GetModel() ? wall.GetModel()->RootPart() : nullptr;
    if (!root) return names;
    for (const Part* child : root->Children()) names.push_back(child->Name());
    return names;
  }
  // Reads the model and root without a check, so the wall must have both. A name that is not found
  // gives null, which IdsOf and TopOf accept.
  static const Part* Child(PoolWall& wall, const char* name) {
    for (const Part* child : wall.GetModel()->RootPart()->Children())
      if (child->Name() == QLatin1String(name)) return child;
    return nullptr;
  }
  // Gives the distinct render classes in ascending order, however many meshes share one. Two
  // meshes of class 1 and one of 42 give {1, 42}.
  static std::vector<int> IdsOf(const Part* part) {
    std::vector<int> ids;
    if (!part) return ids;
    for (const Mesh* mesh : part->Meshes()) ids.push_back(mesh->Material().RenderClass());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
  }
  static float TopOf(const Part* part) {
    // A missing part or one without vertices leaves this far below any real height, so a
    // comparison with an expected top fails.
    float top = -kFarValue;
    if (!part) return top;
    for (const Mesh* mesh : part->Meshes())
      if (mesh->Vertices())
        for (const Vertex& v : mesh->Vertices()->Items()) top = std::max(top, v.y);
    return top;
  }

  FakeApp app_;
  // Must stay above table_, which is constructed with a reference to it and is destroyed before
  // it.
  CreatorRegistry registry_;
  ControlTable table_{registry_};
  ControlTable* previousTable_ = nullptr;
  PoolWallBodyMaker* previous_ = nullptr;
};

TEST_F(PoolWallBodyTest, TheModelHoldsCopingTileAndWallPartsAsTheWallAsks) {
  struct Case {
    const char* name;
    uint32_t coping;
    bool tile;
    std::vector<QString> parts;
    std::vector<int> copingIds;
  };
  // Part order matters here, since the names are compared as a list in child order. Rough cut is
  // the case with two render classes in one coping part, and seamless coping takes class 10, the
  // same as the wall part.
  const Case cases[] = {
      {"bullnose with tile", PoolWall::kCopingBullnose, true, {"coping", "tile", "wall"}, {1}},
      {"rough cut", PoolWall::kCopingRoughCut, false, {"coping", "wall"}, {1, 42}},
      {"seamless: the wall's material", PoolWall::kCopingSeamless, false, {"coping", "wall"},
       {10}},
      {"no coping, no tile", PoolWall::kCopingNone, false, {"wall"}, {}},
      {"no coping, tile", PoolWall::kCopingNone, true, {"tile", "wall"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoolWall& wall = MakeWall(kEll, c.coping, c.tile);
    ASSERT_NE(wall.GetModel(), nullptr);
    EXPECT_EQ(wall.GetModel()->RootPart()->Name(), QString());
    EXPECT_EQ(ChildNames(wall), c.parts);
    // Without coping, Child returns null and IdsOf turns that into an empty list, which matches
    // the empty copingIds of the last two cases.
    EXPECT_EQ(IdsOf(Child(wall, "coping")), c.copingIds);
    EXPECT_EQ(IdsOf(Child(wall, "wall")), std::vector<int>{10});
    if (c.tile) EXPECT_EQ(IdsOf(Child(wall, "tile")), std::vector<int>{3});
    // The wall stands on level 0 and rises to the points' 36 inches.
    EXPECT_NEAR(wall.GetBounds().min.y, 0.0f, 0.01f);
    EXPECT_NEAR(wall.GetBounds().max.y, 36.0f, 0.5f);
    // The drape offset is compared with the measured top, not with 36, because the top itself is
    // allowed to differ by half an inch.
    EXPECT_FLOAT_EQ(wall.GetDrapeOffset(), wall.GetBounds().max.y);
    ASSERT_NE(wall.GetDraper(), nullptr);
    EXPECT_GT(wall.GetDraper()->TriangleCount(), 0);
  }
}

TEST_F(PoolWallBodyTest, AWallOnAPoolStandsOnThePoolsTopLevel) {
  RegisterBodyMaker<PoolBodyMaker>();
  registry_.Register(GetCreatorPool());
  Pool& pool = *static_cast<Pool*>(table_.CreateControl(kClassPool));
  const std::vector<Point3> outline = {Point3(0, 0, 0), Point3(240, 0, 0), Point3(240, 0, 240),
                                       Point3(0, 0, 240)};
  pool.InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine));
  pool.SetProp(Pool::kPropHeight, QStringLiteral("18"));
  // A pool top near 0 would make the expected feet of all three cases alike, and the test could no
  // longer tell them apart.
  ASSERT_GT(pool.TopLevel(), 1.0f);
  ASSERT_NE(pool.GetShellSolid(), nullptr);
  // The list of scene pools is shared state, so it is emptied before this pool goes in.
  ClearScenePools();
  GetScenePools().push_back(&pool);
  struct Case {
    const char* name;
    std::vector<Point3> points;
    float foot;
  };
  // The pool covers x 0 to 240. The second wall runs from x 400 to 500 and misses it; the third
  // runs from 400 in to 120, and lying partly over the pool is enough to raise the whole wall.
  const Case cases[] = {
      {"inside the shell", {Point3(60, 0, 60), Point3(180, 0, 60)}, pool.TopLevel()},
      {"beside the pool", {Point3(400, 0, 60), Point3(500, 0, 60)}, 0.0f},
      {"partly over the pool", {Point3(400, 0, 60), Point3(120, 0, 60)}, pool.TopLevel()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoolWall& wall = MakeWall(c.points, PoolWall::kCopingBullnose, true);
    EXPECT_FLOAT_EQ(wall.GetBaseLevel(), c.foot);
    EXPECT_NEAR(wall.GetBounds().min.y, c.foot, 0.01f);
    EXPECT_NEAR(wall.GetBounds().max.y, c.foot + 36.0f, 0.5f);
  }
  // The list holds a plain pointer to the pool, so it is cleared before DestroyAll deletes the
  // pool. The pool's maker is unregistered last, once no pool needs it.
  ClearScenePools();
  table_.DestroyAll();
  UnregisterBodyMaker<PoolBodyMaker>();
}

TEST_F(PoolWallBodyTest, TileBandAndCopingFitWithinThePointsHeight) {
  PoolWall& wall = MakeWall(kEll, PoolWall::kCopingFlat, true);
  EXPECT_NEAR(TopOf(Child(wall, "coping")), 36.0f, 0.5f);
  // The coping takes the top 2 inches of the 36, so the tile band starts at 36 - 2 = 34, and the
  // wall part may not rise above that.
  EXPECT_NEAR(TopOf(Child(wall, "tile")), 34.0f, 0.5f);
  EXPECT_LE(TopOf(Child(wall, "wall")), 34.0f + 0.01f);
}

// One point gives no segment to build along. Coping and tile are asked for but their parts are
// left out, while the wall part and the draper exist and are empty, so callers need not test them
// for null.
TEST_F(PoolWallBodyTest, AWallOfOnePointHasAnEmptyWallPartAndFootprint) {
  PoolWall& wall = MakeWall({Point3(10, 0, 10)}, PoolWall::kCopingBullnose, true);
  ASSERT_NE(wall.GetModel(), nullptr);
  EXPECT_EQ(ChildNames(wall), std::vector<QString>{QStringLiteral("wall")});
  EXPECT_TRUE(Child(wall, "wall")->Meshes().empty());
  ASSERT_NE(wall.GetDraper(), nullptr);
  EXPECT_TRUE(wall.GetDraper()->Loops().empty());
}

TEST_F(PoolWallBodyTest, EachPartBindsItsOwnMaterial) {
  BindingRecorder recorder;
  PoolWall& wall = MakeWall(kEll, PoolWall::kCopingRoughCut, true);
  struct Case {
    int id;
    const ObjectMaterial* expected;
  };
  // Both coping classes, 1 and 42, lead to the same main material. Class 7 belongs to no part of
  // the wall and must bind nothing.
  const Case cases[] = {{1, &wall.GetCopingMaterial().GetMainMaterial()},
                        {42, &wall.GetCopingMaterial().GetMainMaterial()},
                        {3, &wall.GetTileMaterial()},
                        {10, &wall.GetWallMaterial()},
                        {7, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Drops what earlier cases bound, so the size check below counts this one call.
    recorder.bound.clear();
    RenderMaterial material;
    material.SetRenderClass(c.id);
    ShaderState state;
    wall.BindPartMaterial(&state, &material);
    if (c.expected) {
      ASSERT_EQ(recorder.bound.size(), 1u);
      EXPECT_EQ(recorder.bound[0], c.expected);
    } else {
      EXPECT_TRUE(recorder.bound.empty());
    }
  }
}

TEST_F(PoolWallBodyTest, TheMaterialsListCountsTileAndUpwardCopingOnly) {
  struct Case {
    const char* name;
    uint32_t coping;
    bool tile;
    bool copingArea;
  };
  const Case cases[] = {
      {"bullnose", PoolWall::kCopingBullnose, true, true},
      {"flat", PoolWall::kCopingFlat, false, true},
      // Seamless coping is wall; rough cut's second face set is not counted
      // but its top is.
      {"seamless", PoolWall::kCopingSeamless, true, false},
      {"rough cut", PoolWall::kCopingRoughCut, true, true},
      {"none", PoolWall::kCopingNone, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoolWall& wall = MakeWall(kEll, c.coping, c.tile);
    std::vector<PoolWallArea> areas;
    GetMaker<PoolWallBodyMaker>()->CollectAreas(*wall.GetModel(), areas);
    float tile = 0.0f, coping = 0.0f;
    for (const PoolWallArea& area : areas) {
      // Classes 10 and 42 must not appear at all: wall faces and the second rough cut face set are
      // left out of the list, not returned with zero area.
      ASSERT_TRUE(area.partId == 1 || area.partId == 3) << area.partId;
      (area.partId == 3 ? tile : coping) += area.area;
    }
    EXPECT_EQ(tile > 0.0f, c.tile);
    EXPECT_EQ(coping > 0.0f, c.copingArea);
    if (c.copingArea) {
      // Only the top of the coping: about its plan area along the 350 inches
      // of path, far less than all its faces.
      EXPECT_LT(coping, 350.0f * (wall.GetWidth() + 4.0f));
    }
  }
}

TEST_F(PoolWallBodyTest, TheWalkthroughCopyTakesTheMaterialsByPart) {
  // Declared before the walls are made, so that their models are registered in its ResMgr, as the
  // Find check in the loop shows.
  ModelManager manager;
  BindingRecorder recorder;
  struct Case {
    uint32_t coping;
    int copingMappings;  // how many part ids take a coping material
    bool copingFromWall;
  };
  for (const Case& c : {Case{PoolWall::kCopingBullnose, 2, false},
                        Case{PoolWall::kCopingSeamless, 1, true}}) {
    SCOPED_TRACE(c.coping);
    PoolWall& wall = MakeWall(kEll, c.coping, true);
    EXPECT_EQ(manager.models.Find(ResMgr::MakeKey(wall.GetModelName())), wall.GetModel());
    // Discards mappings made while the wall was being built; those of CollectResources are what
    // count.
    recorder.mapped.clear();
    const uint32_t frameTime = ResMgr::CurrentFrameTime();
    // The frame time is moved on for the one call and then put back. Adding the coping value gives
    // the two cases different times, so the second does not repeat the first one's frame.
    ResMgr::SetCurrentFrameTime(frameTime + 11 + c.coping);
    std::vector<Resource*> list;
    wall.CollectResources(list);
    ResMgr::SetCurrentFrameTime(frameTime);
    ASSERT_EQ(list.size(), 1u);
    int copingMappings = 0;
    for (const auto& [material, type] : recorder.mapped) {
      if (type == 10) EXPECT_EQ(material, &wall.GetWallMaterial());
      if (type == 3) EXPECT_EQ(material, &wall.GetTileMaterial());
      // Bullnose coping is mapped for both 1 and 42, although its model holds class 1 alone.
      // Seamless coping is mapped once, with the wall's material.
      if (type == 1 || type == 42) {
        ++copingMappings;
        EXPECT_EQ(material, c.copingFromWall ? &wall.GetWallMaterial()
                                             : &wall.GetCopingMaterial().GetMainMaterial());
      }
    }
    EXPECT_EQ(copingMappings, c.copingMappings);
  }
  // Done here and not left to TearDown, because manager and its ResMgr are locals and would be
  // gone by then while the walls still had models registered there.
  table_.DestroyAll();
}

}  // namespace
