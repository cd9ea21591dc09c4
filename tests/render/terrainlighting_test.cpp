// The terrain's lightmap build through a lightmap manager: the counting
// pass, the two textures and the border colour the lighting pass leaves on
// the terrain, the lighting modes, a build called off, and letting go of
// the textures.
#include "render/terrainlightbake.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <functional>
#include <memory>
#include <vector>

#include "objects/terrain/terrain.h"
#include "render/devicetexture.h"
#include "render/mesh.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "support/fakeapp.h"
#include "terrain/terrainfield.h"

namespace {

// A manager of one light: the map's points get `ground`, the ring's point
// (asked in mode 2, or without a shadow test) gets `ring`. Records the
// modes, the points and when to call the build off.
class FakeManager : public LMapMgr {
 public:
  int Phase() const override { return phase; }
  bool StopRequested() const override { return stopAfter >= 0 && lit >= stopAfter; }
  int CurrentMode() const override { return modes.empty() ? 0 : modes.back(); }
  void AddExpectedCounts(int triangles, int vertices) override {
    expectedTriangles += triangles;
    expectedPoints += vertices;
  }
  void AddBounds(const BoundingBox&) override { ++boxes; }
  Point3 LightAt(const Point3&, const Point3&) override { return {0.0f, 0.0f, 0.0f}; }
  void PushMode(int mode) override {
    modes.push_back(mode);
    pushed.push_back(mode);
  }
  void PopMode() override {
    if (!modes.empty()) modes.pop_back();
  }
  Color4 LightPoint(const Point3&, const Point3&, bool shadowTest, int) override {
    ++lit;
    if (shadowTest) ++shadowTested;
    return shadowTest ? ground : ring;
  }

  int phase = 1;
  int stopAfter = -1;
  int lit = 0;
  int shadowTested = 0;
  int boxes = 0;
  int expectedTriangles = 0;
  int expectedPoints = 0;
  std::vector<int> modes;   // the stack now
  std::vector<int> pushed;  // every mode pushed, in order
  Color4 ground{0.5f, 0.25f, 1.0f, 0.75f};
  Color4 ring{1.5f, 0.5f, 0.25f, 1.0f};
};

uint32_t TexelOf(Texture& texture, int level, int x, int y) {
  const QImage image = texture.GetD3DTexture()->LevelImage(level);
  return image.pixel(x, y);
}

class TerrainLightingTest : public testing::Test {
 protected:
  void SetUp() override {
    previousServices_ = SetRenderServices(&services_);
    previousLighter_ = GetTerrainLighter();
    RegisterTerrainLighting();
    savedSettings_ = GetTerrainLightingSettings();
    savedOverhead_ = GetRenderContextSettings().overheadTerrainLighting;
    GetTerrainLightingSettings() = TerrainLightingSettings{1, 1};  // 256 x 256
    GetRenderContextSettings().overheadTerrainLighting = false;
    terrain_ = MakeTestTerrain(384.0f, 192.0f);
  }
  void TearDown() override {
    terrain_.reset();
    GetTerrainLightingSettings() = savedSettings_;
    GetRenderContextSettings().overheadTerrainLighting = savedOverhead_;
    SetTerrainLighter(previousLighter_);
    SetRenderServices(previousServices_);
  }

  // A complete build under a plain manager; true when it left the terrain
  // both textures.
  bool BuildLit() {
    FakeManager manager;
    terrain_->AddToLightmap(manager);
    return terrain_->GetLightmap() != nullptr && terrain_->GetBorderLightmap() != nullptr;
  }

  int BuildTimeLines() const {
    static const QRegularExpression line(QStringLiteral("^Terrain lightmap build time: \\d+ ms$"));
    int found = 0;
    for (const QString& text : app_.logLines)
      if (line.match(text).hasMatch()) ++found;
    return found;
  }

  FakeApp app_;
  DefaultRenderServices services_;
  std::unique_ptr<Terrain> terrain_;

 private:
  RenderServices* previousServices_ = nullptr;
  TerrainLighter* previousLighter_ = nullptr;
  TerrainLightingSettings savedSettings_;
  bool savedOverhead_ = false;
};

TEST_F(TerrainLightingTest, CountingPassCountsTheSettingsMapAndMakesNoTexture) {
  struct Case {
    int quality, capability, side;
  };
  for (const Case c : {Case{1, 2, 256}, Case{2, 1, 512}, Case{3, 1, 1024}, Case{3, 2, 2048},
                       Case{0, 2, 256}}) {
    SCOPED_TRACE(testing::Message() << c.quality << " " << c.capability);
    GetTerrainLightingSettings() = TerrainLightingSettings{c.quality, c.capability};
    FakeManager manager;
    manager.phase = 0;
    terrain_->AddToLightmap(manager);
    EXPECT_EQ(manager.expectedPoints, c.side * c.side + 1);
    EXPECT_EQ(manager.expectedTriangles, 0);
    EXPECT_EQ(manager.lit, 0);
    EXPECT_TRUE(manager.modes.empty());
    EXPECT_EQ(manager.pushed, std::vector<int>{0});
  }
  EXPECT_EQ(terrain_->GetLightmap(), nullptr);
  EXPECT_EQ(terrain_->GetBorderLightmap(), nullptr);
  EXPECT_EQ(services_.Textures().Count(), 0);
  EXPECT_EQ(BuildTimeLines(), 0);

  // A pass of the manager's that is neither counting nor lighting.
  FakeManager later;
  later.phase = 2;
  terrain_->AddToLightmap(later);
  EXPECT_EQ(later.lit + later.expectedPoints, 0);
  EXPECT_EQ(terrain_->GetLightmap(), nullptr);
}

TEST_F(TerrainLightingTest, LightingPassGivesTheTerrainItsTexturesAndBorderColour) {
  FakeManager manager;
  terrain_->AddToLightmap(manager);

  Texture* map = terrain_->GetLightmap();
  Texture* border = terrain_->GetBorderLightmap();
  ASSERT_NE(map, nullptr);
  ASSERT_NE(border, nullptr);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\$Terrain2_\\d+$")).match(map->GetName()).hasMatch())
      << map->GetName().toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\$TerrainBorderLMap_\\d+$"))
                  .match(border->GetName())
                  .hasMatch())
      << border->GetName().toStdString();
  // Both are in the texture cache under their names.
  EXPECT_EQ(services_.Textures().Find(map->GetName()), map);
  EXPECT_EQ(services_.Textures().Find(border->GetName()), border);

  // The map: one compressed level over the whole lot, every texel the
  // ground's light (block compression keeps a uniform colour closely).
  const DeviceTexture& mapData = *map->GetD3DTexture();
  EXPECT_EQ(mapData.Width(0), 256);
  EXPECT_EQ(mapData.Height(0), 256);
  EXPECT_EQ(mapData.LevelCount(), 1);
  EXPECT_EQ(mapData.Format(), static_cast<uint32_t>(kFormatDxt5));
  const uint32_t ground = ColorToArgb(manager.ground);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{128, 64}, std::pair{255, 255}}) {
    const uint32_t texel = TexelOf(*map, 0, x, y);
    for (int shift = 0; shift < 32; shift += 8)
      EXPECT_NEAR(static_cast<int>((texel >> shift) & 0xFF), static_cast<int>((ground >> shift) & 0xFF), 4)
          << x << ", " << y << " channel " << shift;
  }

  // The ring: 4 x 4 with its whole mip chain, every texel of every level the
  // ring's light; the border colour is that light with each channel kept
  // within 0..1.
  const DeviceTexture& borderData = *border->GetD3DTexture();
  EXPECT_EQ(borderData.Width(0), 4);
  EXPECT_EQ(borderData.Height(0), 4);
  EXPECT_EQ(borderData.LevelCount(), FullMipChainLength(4, 4));
  EXPECT_EQ(borderData.Format(), static_cast<uint32_t>(kFormatA8R8G8B8));
  const uint32_t ring = ColorToArgb(manager.ring);
  for (int level = 0; level < borderData.LevelCount(); ++level) {
    const int side = borderData.Width(level);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) EXPECT_EQ(TexelOf(*border, level, x, y), ring) << level;
  }
  Color4 clamped = manager.ring;
  clamped.Clamp();
  EXPECT_EQ(terrain_->GetBorderColour(), ColorToArgb(clamped));

  // Every map texel was lit with the shadow test, the ring without; the
  // modes came back off the stack.
  EXPECT_EQ(manager.shadowTested, 256 * 256);
  EXPECT_EQ(manager.lit, 256 * 256 + 1);
  EXPECT_EQ(manager.pushed, (std::vector<int>{0, 0}));
  EXPECT_TRUE(manager.modes.empty());
  EXPECT_EQ(BuildTimeLines(), 1);
}

TEST_F(TerrainLightingTest, OverheadLightingPushesItsModes) {
  GetRenderContextSettings().overheadTerrainLighting = true;
  FakeManager manager;
  terrain_->AddToLightmap(manager);
  EXPECT_EQ(manager.pushed, (std::vector<int>{1, 2}));
  EXPECT_TRUE(manager.modes.empty());
}

TEST_F(TerrainLightingTest, ABuildCalledOffKeepsWhatTheTerrainHad) {
  // No lightmap yet: a build called off makes none, nor a border lightmap,
  // and logs no build time.
  for (int stopAfter : {0, 300}) {
    FakeManager manager;
    manager.stopAfter = stopAfter;
    terrain_->AddToLightmap(manager);
    EXPECT_EQ(terrain_->GetLightmap(), nullptr);
    EXPECT_EQ(terrain_->GetBorderLightmap(), nullptr);
    EXPECT_EQ(terrain_->GetBorderColour(), 0xFFFFFFFFu);
    EXPECT_TRUE(manager.modes.empty());
  }
  EXPECT_EQ(BuildTimeLines(), 0);

  // With a lightmap: a build called off leaves it, the border lightmap and
  // the border colour as they were, never a half-lit map.
  ASSERT_TRUE(BuildLit());
  Texture* map = terrain_->GetLightmap();
  Texture* border = terrain_->GetBorderLightmap();
  const uint32_t colour = terrain_->GetBorderColour();
  FakeManager second;
  second.stopAfter = 1000;
  second.ground = Color4(0.0f, 0.0f, 0.0f, 1.0f);
  second.ring = Color4(0.0f, 1.0f, 0.0f, 1.0f);
  terrain_->AddToLightmap(second);
  EXPECT_EQ(terrain_->GetLightmap(), map);
  EXPECT_EQ(terrain_->GetBorderLightmap(), border);
  EXPECT_EQ(terrain_->GetBorderColour(), colour);
  EXPECT_TRUE(second.modes.empty());
  EXPECT_EQ(BuildTimeLines(), 1);
}

TEST_F(TerrainLightingTest, TheTerrainHoldsItsTexturesUntilItLetsGo) {
  ASSERT_TRUE(BuildLit());
  Texture* map = terrain_->GetLightmap();
  Texture* border = terrain_->GetBorderLightmap();
  // The cache's hold and the terrain's.
  EXPECT_EQ(map->GetUseCount(), 2);
  EXPECT_EQ(border->GetUseCount(), 2);

  // A new build replaces both: the old ones stay in the cache, held by it
  // alone, under their own names.
  ASSERT_TRUE(BuildLit());
  EXPECT_NE(terrain_->GetLightmap(), map);
  EXPECT_NE(terrain_->GetBorderLightmap(), border);
  EXPECT_NE(terrain_->GetLightmap()->GetName(), map->GetName());
  EXPECT_EQ(map->GetUseCount(), 1);
  EXPECT_EQ(border->GetUseCount(), 1);

  // Clearing (through the lighter, or by the terrain itself when none is
  // registered), a new lot (the map no longer fits it) and deleting the
  // terrain all let go of both.
  struct Case {
    const char* name;
    std::function<void(std::unique_ptr<Terrain>&)> letGo;
  };
  const Case cases[] = {
      {"cleared", [](std::unique_ptr<Terrain>& t) { t->ClearLightmaps(); }},
      {"cleared without a lighter",
       [](std::unique_ptr<Terrain>& t) {
         UnregisterTerrainLighting();
         t->ClearLightmaps();
         RegisterTerrainLighting();
       }},
      {"sized anew", [](std::unique_ptr<Terrain>& t) { t->SetLotSize(600.0f, 300.0f); }},
      {"deleted", [](std::unique_ptr<Terrain>& t) { t.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(BuildLit());
    Texture* held = terrain_->GetLightmap();
    Texture* heldBorder = terrain_->GetBorderLightmap();
    c.letGo(terrain_);
    if (terrain_) {
      EXPECT_EQ(terrain_->GetLightmap(), nullptr);
      EXPECT_EQ(terrain_->GetBorderLightmap(), nullptr);
    }
    EXPECT_EQ(held->GetUseCount(), 1);
    EXPECT_EQ(heldBorder->GetUseCount(), 1);
  }
}

}  // namespace
