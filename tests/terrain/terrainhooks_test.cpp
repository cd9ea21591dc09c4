// How the terrain meets the program: where its sizing comes from, who hears
// of a new lot, the tile vertices the drawer is handed after each sizing and
// each rebuild that went through, and the creator that makes a sized ground.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/classes.h"
#include "core/creator.h"
#include "core/objectiterator.h"
#include "core/scenehooks.h"
#include "geometry/drape.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terraindrawer.h"
#include "objects/terrain/terrainmodifier.h"
#include "objects/terrain/terrainrebuild.h"
#include "objects/terrain/terraintiles.h"
#include "support/fakeapp.h"

namespace {

// What a settings-backed source hands out; `give` false stands for a
// program without settings yet.
struct SourceState {
  bool give = true;
  TerrainSizing sizing;
};
SourceState gSource;

bool TestSource(TerrainSizing& sizing) {
  if (!gSource.give) return false;
  sizing = gSource.sizing;
  return true;
}

std::vector<Point3> gLots;
void RecordLot(Terrain& terrain) { gLots.push_back(terrain.LotSize()); }

// Raises every vertex under its box to a fixed height.
class RaisingModifier final : public Object, public TerrainModifier {
 public:
  explicit RaisingModifier(const BoundingBox& box) : Object(2, 1), box_(box) {}
  BoundingBox GetBounds() const override { return box_; }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
  int GetClassId() const override { return kClassSlope; }
  int IsTerrainModifier() const override { return 1; }
  void ApplyHeights(TerrainHeights& field, const std::vector<Object*>&) override {
    ScreenRect cells;
    if (!BoxToGridRect(field.layout, box_, &cells, 1)) return;
    for (int row = cells.top; row < cells.bottom; ++row) {
      for (int column = cells.left; column < cells.right; ++column) field.HeightAt(column, row) = 160;
    }
  }

 private:
  BoundingBox box_;
};

class RecordingDrawer final : public TerrainDrawer {
 public:
  void Draw(Terrain&, RenderContext&) override { ++draws; }
  void TilesChanged(Terrain& terrain, const TerrainTileVertexLists& lists) override {
    changed.push_back(&terrain);
    lastLists = &lists;
  }
  void Release(Terrain& terrain) override { released.push_back(&terrain); }

  int draws = 0;
  std::vector<Terrain*> changed;
  std::vector<Terrain*> released;
  const TerrainTileVertexLists* lastLists = nullptr;
};

class TerrainHooksTest : public testing::Test {
 protected:
  TerrainHooksTest() {
    saved_ = Terrain::GetDefaultSizing();
    previousDrawer_ = SetTerrainDrawer(&drawer);
    gSource = SourceState();
    gLots.clear();
  }
  ~TerrainHooksTest() override {
    Terrain::SetSizingSource(nullptr);
    Terrain::SetLotSizedHook(nullptr);
    Terrain::SetRebuildHook(nullptr);
    Terrain::SetDefaultSizing(saved_);
    SetTerrainDrawer(previousDrawer_);
  }

  static TerrainSizing Sizing(float x, float z, float cell, int mask, bool soften) {
    TerrainSizing sizing;
    sizing.lotX = x;
    sizing.lotZ = z;
    sizing.cellSize = cell;
    sizing.maxRegionMaskSize = mask;
    sizing.softenRegionEdges = soften;
    return sizing;
  }

  FakeApp app;
  RecordingDrawer drawer;

 private:
  TerrainSizing saved_;
  TerrainDrawer* previousDrawer_ = nullptr;
};

// ---- Where the sizing comes from.

TEST_F(TerrainHooksTest, InitAndResizingAskTheSourceAfresh) {
  Terrain::SetDefaultSizing(Sizing(2688, 2688, 6, 256, false));
  Terrain::SetSizingSource(&TestSource);
  Terrain terrain(1, 1);

  struct Case {
    const char* name;
    bool give;
    TerrainSizing source;
    bool init;            // Init, else SetLotSize(lotX, lotZ) below
    float lotX, lotZ;     // for SetLotSize
    int verticesPerRow;
    int verticesPerColumn;
    int maskSize;
  };
  const Case cases[] = {
      {"Init takes the source's lot and settings", true, Sizing(1536, 768, 12, 256, false), true,
       0, 0, 129, 65, 256},
      {"the source's settings change: Init sees it", true, Sizing(1536, 768, 6, 300, false),
       true, 0, 0, 257, 129, 512},
      {"a resize keeps its lot but takes the source's settings", true,
       Sizing(9999, 9999, 4, 256, true), false, 768, 768, 193, 193, 128},
      {"without an answer the stored default holds", false, Sizing(1, 1, 12, 64, false), true, 0,
       0, 449, 449, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSource.give = c.give;
    gSource.sizing = c.source;
    if (c.init) {
      terrain.Init();
    } else {
      terrain.SetLotSize(c.lotX, c.lotZ);
    }
    EXPECT_EQ(terrain.VerticesPerRow(), c.verticesPerRow);
    EXPECT_EQ(terrain.VerticesPerColumn(), c.verticesPerColumn);
    EXPECT_EQ(terrain.RegionMaskSize(), c.maskSize);
  }
}

TEST_F(TerrainHooksTest, EverySizingIsReportedWithItsLot) {
  Terrain::SetLotSizedHook(&RecordLot);
  Terrain terrain(1, 1);
  terrain.SetLotSize(Sizing(2688, 2688, 6, 256, false));
  terrain.SetLotSize(Sizing(3000, 1536, 6, 256, false));
  ASSERT_EQ(gLots.size(), 2u);
  EXPECT_EQ(gLots[0].z, 2688.0f);
  // The lot as the grid holds it: 512 cells of 5.859375 and 256 of 6.
  EXPECT_FLOAT_EQ(gLots[1].x, 3000.0f);
  EXPECT_FLOAT_EQ(gLots[1].z, 1536.0f);
}

// ---- Tile vertices and the drawer.

TEST_F(TerrainHooksTest, TileVerticesFollowSizingAndSuccessfulRebuildsOnly) {
  Terrain terrain(1, 1);
  EXPECT_EQ(terrain.TileVertexLists(), nullptr);  // nothing before a sizing
  terrain.SetLotSize(Sizing(1536, 1536, 6, 256, false));
  ASSERT_NE(terrain.TileVertexLists(), nullptr);
  ASSERT_FALSE(terrain.TileVertexLists()->lists.empty());
  EXPECT_FALSE(terrain.TileVertexLists()->lists[0].empty());
  ASSERT_EQ(drawer.changed.size(), 1u);
  EXPECT_EQ(drawer.lastLists, terrain.TileVertexLists());
  const uint32_t sized = terrain.TileVertexVersion();

  // A rebuild that fails leaves the heights dirty: the old tiles stay.
  Terrain::SetRebuildHook([](Terrain&, const ScreenRect&) {});
  terrain.Update();
  EXPECT_EQ(terrain.TileVertexVersion(), sized);
  EXPECT_EQ(drawer.changed.size(), 1u);

  // One that goes through raises a vertex and leaves the heights clean: the
  // lists are remade from the new shape and handed on.
  Terrain::SetRebuildHook([](Terrain& t, const ScreenRect&) {
    t.Heights()[t.VertexIndex(40, 40)] = 160;
    MeasureTerrainTiles(t);
    t.ClearDirtyHeights();
  });
  terrain.Update();
  EXPECT_EQ(terrain.TileVertexVersion(), sized + 1);
  ASSERT_EQ(drawer.changed.size(), 2u);
  bool raised = false;
  for (const auto& list : terrain.TileVertexLists()->lists) {
    for (const TerrainVertex& v : list) raised = raised || v.y == 10.0f;
  }
  EXPECT_TRUE(raised);

  // Clean: the next frame rebuilds nothing and remakes nothing.
  terrain.Update();
  EXPECT_EQ(terrain.TileVertexVersion(), sized + 1);
}

TEST_F(TerrainHooksTest, TheDrawerLetsGoOfADeletedOrLostTerrain) {
  auto terrain = std::make_unique<Terrain>(1, 1);
  terrain->OnDeviceLost();
  Terrain* raw = terrain.get();
  terrain.reset();
  ASSERT_EQ(drawer.released.size(), 2u);
  EXPECT_EQ(drawer.released[0], raw);
  EXPECT_EQ(drawer.released[1], raw);
}

TEST_F(TerrainHooksTest, TheFrameRebuildHandsTheNewShapeToTheDrawer) {
  Terrain terrain(1, 1);
  terrain.SetLotSize(Sizing(576, 576, 6, 256, false));
  RaisingModifier raise(BoundingBox(Point3(100, 0, 100), Point3(200, 0, 200)));
  std::vector<Object*> objects = {&terrain, &raise};
  const std::vector<Object*>* previous = SetSceneObjectArray(&objects);
  InstallTerrainRebuild();
  drawer.changed.clear();

  terrain.Update();
  SetSceneObjectArray(previous);

  EXPECT_TRUE(IsEmptyGridRect(terrain.DirtyHeights()));
  EXPECT_FLOAT_EQ(terrain.GetBounds().max.y, 10.0f);
  ASSERT_EQ(drawer.changed.size(), 1u);
  ASSERT_NE(drawer.lastLists, nullptr);
  float highest = 0.0f;
  for (const auto& list : drawer.lastLists->lists) {
    for (const TerrainVertex& v : list) highest = std::max(highest, v.y);
  }
  EXPECT_FLOAT_EQ(highest, 10.0f);
}

// ---- The creator of the scene's terrain.

TEST_F(TerrainHooksTest, TheProgramsCreatorTakesThePlaceOfTheStandIn) {
  CreatorRegistry registry;
  ControlCreator* const creators[] = {GetCreatorSizedTerrain()};
  RegisterAllCreators(registry, creators);
  EXPECT_EQ(registry.FindById(kClassTerrain), GetCreatorSizedTerrain());
  // The other system objects keep their stand-ins.
  EXPECT_EQ(registry.FindById(kClassSkybox), GetSystemStandInCreator(kClassSkybox));

  // Without a terrain of its own the registry keeps the stand-in.
  CreatorRegistry plain;
  RegisterAllCreators(plain, {});
  EXPECT_EQ(plain.FindById(kClassTerrain), GetSystemStandInCreator(kClassTerrain));
}


TEST_F(TerrainHooksTest, TheSizedCreatorMakesAGroundReadyForDraping) {
  Terrain::SetDefaultSizing(Sizing(1536, 768, 6, 256, false));
  ControlCreator* creator = GetCreatorSizedTerrain();
  ASSERT_NE(creator, nullptr);
  EXPECT_EQ(creator->GetClassId(), kClassTerrain);
  EXPECT_EQ(creator->GetClassName(), QStringLiteral("Terrain"));
  std::unique_ptr<Control> made(creator->Create(3, 7));
  ASSERT_NE(made, nullptr);
  auto* terrain = static_cast<Terrain*>(made.get());
  EXPECT_EQ(terrain->VerticesPerRow(), 257);
  EXPECT_EQ(terrain->VerticesPerColumn(), 129);
  EXPECT_EQ(terrain->GetBounds().max.x, 1536.0f);
  EXPECT_NE(GetTerrainGrid(), nullptr);
  made.reset();
  EXPECT_EQ(GetTerrainGrid(), nullptr);
}

}  // namespace
