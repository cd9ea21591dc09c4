// The region masks as textures: the outline painter, the smoothed alpha
// masks, the shared full-tile mask and the per-tile refresh.
#include "render/terrainmasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/object.h"
#include "geometry/planoutline.h"
#include "render/drapemesh.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/nulldevice.h"
#include "render/rendermaterial.h"
#include "render/texture.h"
#include "support/fakeapp.h"
#include "terrain/fakeregion.h"
#include "terrain/terrainfield.h"

namespace {

// Checks the path from regions to terrain textures. PaintRegionMaskOutline is tried alone and as
// the painter handed to RegionMaskSet::Rebuild; MakeRegionMaskTexture turns one record into alpha
// over white, and TerrainMaskTextures keeps a texture list for each tile. The calls run in order:
// Reset with a layout, Rebuild over a rectangle of cells, then Refresh, which returns how many
// tiles it remade. The fixture at the end covers another path, terrain cut to an outline and
// returned as meshes the caller deletes.
std::vector<Point2> Square(float left, float top, float right, float bottom) {
  return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// The alpha bytes of a texture's top level.
std::vector<uint8_t> Alphas(Texture& texture, int width, int height) {
  std::vector<uint8_t> out;
  int pitch = 0;
  const uint8_t* bits = texture.LockLevel(1, &pitch, 0);
  // A failed lock gives an empty list, so the caller's size or content check fails instead of a
  // null read.
  if (bits == nullptr) return out;
  for (int y = 0; y < height; ++y) {
    // Rows are found by the pitch the lock reports, which may exceed width * 4 bytes.
    const auto* row = reinterpret_cast<const uint32_t*>(bits + y * pitch);
    for (int x = 0; x < width; ++x) {
      EXPECT_EQ(row[x] & 0x00FFFFFFu, 0x00FFFFFFu) << x << "," << y;  // white
      out.push_back(static_cast<uint8_t>(row[x] >> 24));
    }
  }
  texture.UnlockLevel(0);
  return out;
}


// 3 x 3 tiles of 58 x 58 units, one-unit mask pixels, masks of at most 64.
RegionMaskLayout SmallLayout() {
  RegionMaskLayout layout;
  // A tile is 32 cells wide, so the grid spans 3 * 58 = 174 units or 96 cells, and rectangles
  // ending at 97 take in all of it.
  layout.cellX = layout.cellZ = 58.0f / 32.0f;
  layout.tilesPerRow = layout.tilesPerColumn = 3;
  layout.maskSize = 64;
  return layout;
}

}  // namespace

TEST(RegionMaskPainterTest, PaintsTheInsideAndAddsToWhatIsThere) {
  struct Case {
    const char* what;
    uint8_t before;
    std::vector<Point2> polygon;
    uint8_t inside, outside;
  };
  const Case cases[] = {
      {"on an empty mask", 0, Square(4, 4, 12, 12), 255, 0},
      {"over earlier coverage", 100, Square(4, 4, 12, 12), 255, 100},
      {"no polygon", 60, {}, 60, 60},
      {"a point that is not a number", 0, {{2, 2}, {NAN, 8}, {8, 8}}, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels(16 * 16, c.before);
    PaintRegionMaskOutline(c.polygon, 16, 16, pixels);
    // Pixels lie row by row: 8 * 16 + 8 is (8, 8), the middle of the square, and 1 * 16 + 14 is
    // (14, 1), clear of the square and its pen.
    EXPECT_EQ(pixels[8 * 16 + 8], c.inside) << c.what;
    EXPECT_EQ(pixels[1 * 16 + 14], c.outside) << c.what;
  }
  // The outline's pen reaches half a pixel beyond the polygon's edge.
  std::vector<uint8_t> pixels(16 * 16, 0);
  PaintRegionMaskOutline(Square(4, 4, 12, 12), 16, 16, pixels);
  EXPECT_GT(pixels[8 * 16 + 3], 0);
  EXPECT_LT(pixels[8 * 16 + 3], 255);
  // A buffer of the wrong size is left alone.
  std::vector<uint8_t> wrong(10, 7);
  // The dimensions call for 256 bytes and the buffer holds 10, so the size has to be checked
  // before the first write.
  PaintRegionMaskOutline(Square(0, 0, 16, 16), 16, 16, wrong);
  EXPECT_EQ(wrong, std::vector<uint8_t>(10, 7));
}

TEST(RegionMaskPainterTest, DrivesTheTileMasksOfRegions) {
  RegionMaskSet masks;
  masks.Reset(SmallLayout());
  // Tile (1, 1) spans 58 to 116 units both ways. This region reaches past the whole grid and fills
  // it; the next one, 70 to 100 by 70 to 90, lies inside it and leaves its borders bare.
  SquareRegion covering(1, -20, -20, 200, 200);
  SquareRegion partial(2, 70, 70, 100, 90);
  masks.Rebuild(ScreenRect(0, 0, 97, 97), {&covering}, PaintRegionMaskOutline);
  EXPECT_TRUE(masks.TileAt(1, 1).full);
  // The same set is rebuilt without the covering region, whose records must not survive: the
  // middle tile keeps one partial record and the corner none.
  masks.Rebuild(ScreenRect(0, 0, 97, 97), {&partial}, PaintRegionMaskOutline);
  const RegionMaskTile& tile = masks.TileAt(1, 1);
  ASSERT_EQ(tile.records.size(), 1u);
  EXPECT_FALSE(tile.records[0].fullTile);
  EXPECT_TRUE(masks.TileAt(0, 0).records.empty());
}

TEST(RegionMaskTextureTest, OwnMasksAreSmoothedAlphaOverWhite) {
  RegionMaskRecord record;
  record.width = record.height = 16;
  record.coverage.assign(16 * 16, 0);
  // Columns 4 to 11 are covered, so column 3 is the last empty one and column 4 the first full
  // one. Smoothing must raise the one and lower the other.
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) record.coverage[y * 16 + x] = 255;
  const auto texture = MakeRegionMaskTexture(record);
  ASSERT_NE(texture, nullptr);
  const std::vector<uint8_t> a = Alphas(*texture, 16, 16);
  ASSERT_EQ(a.size(), 256u);
  EXPECT_EQ(a[8 * 16 + 8], 255);  // deep inside
  EXPECT_EQ(a[1 * 16 + 1], 0);    // far outside
  // The hard edge became a ramp.
  EXPECT_GT(a[8 * 16 + 3], 0);
  EXPECT_LT(a[8 * 16 + 4], 255);

  struct Case {
    const char* what;
    RegionMaskRecord record;
  };
  RegionMaskRecord full;
  // A full tile gets no texture here, because TerrainMaskTextures gives such tiles the shared
  // opaque mask.
  full.fullTile = true;
  RegionMaskRecord shortCoverage = record;
  // 100 bytes against the 256 that 16 x 16 needs: the record is refused, not read past its end.
  shortCoverage.coverage.resize(100);
  RegionMaskRecord empty;
  for (const Case& c : {Case{"full tile", full}, Case{"coverage of the wrong size", shortCoverage},
                        Case{"no pixels", empty}}) {
    EXPECT_EQ(MakeRegionMaskTexture(c.record), nullptr) << c.what;
  }
}

TEST(TerrainMaskTexturesTest, FullTilesShareOneOpaqueMaskAndOwnMasksAreTheirs) {
  RegionMaskSet masks;
  masks.Reset(SmallLayout());
  SquareRegion covering(1, -20, -20, 200, 200);
  SquareRegion partial(2, 70, 70, 100, 90);
  masks.Rebuild(ScreenRect(0, 0, 97, 97), {&covering, &partial}, PaintRegionMaskOutline);

  TerrainMaskTextures textures;
  EXPECT_EQ(textures.Refresh(masks), 9);
  ASSERT_EQ(textures.TileTextures(0, 0).size(), 1u);
  const TerrainMaskTexture& corner = textures.TileTextures(0, 0)[0];
  EXPECT_TRUE(corner.placement.fullTile);
  // Pointers are compared, so the tiles must hold the very same texture object and not equal
  // copies.
  EXPECT_EQ(corner.texture, textures.FullTileTexture());
  EXPECT_EQ(textures.TileTextures(2, 2)[0].texture, corner.texture);
  EXPECT_EQ(corner.texture->GetName(), QStringLiteral("$$$__fulltile"));
  EXPECT_EQ(Alphas(*corner.texture, 8, 8), std::vector<uint8_t>(64, 255));

  // The middle tile: the partial region first, then the covering one.
  const std::vector<TerrainMaskTexture>& middle = textures.TileTextures(1, 1);
  ASSERT_EQ(middle.size(), 2u);
  // The scene names the covering region first, yet its record comes last, so the order of the
  // records is not that of the scene.
  EXPECT_EQ(middle[0].placement.region.GetIndex(), 2);
  EXPECT_FALSE(middle[0].placement.fullTile);
  ASSERT_NE(middle[0].texture, nullptr);
  EXPECT_NE(middle[0].texture, corner.texture);
  const RegionMaskRecord& record = masks.TileAt(1, 1).records[0];
  // The placement has to agree with the record the texture came from, or the mask would lie over
  // another patch of ground than the one painted.
  EXPECT_EQ(middle[0].placement.originX, record.originX);
  EXPECT_EQ(middle[0].placement.reciprocalExtentZ, record.reciprocalExtentZ);
  EXPECT_EQ(middle[1].texture, corner.texture);

  EXPECT_TRUE(textures.TileTextures(-1, 0).empty());
  EXPECT_TRUE(textures.TileTextures(3, 0).empty());
}

TEST(TerrainMaskTexturesTest, ARegionEditRemakesOnlyTheRepaintedTiles) {
  RegionMaskSet masks;
  masks.Reset(SmallLayout());
  SquareRegion near(1, 10, 10, 40, 40);     // tile (0, 0)
  SquareRegion far(2, 130, 130, 160, 160);  // tile (2, 2)
  const std::vector<Object*> scene{&near, &far};
  masks.Rebuild(ScreenRect(0, 0, 97, 97), scene, PaintRegionMaskOutline);
  TerrainMaskTextures textures;
  EXPECT_EQ(textures.Refresh(masks), 9);
  ASSERT_EQ(textures.TileTextures(2, 2).size(), 1u);
  const Texture* farMask = textures.TileTextures(2, 2)[0].texture;

  near.Place(10, 10, 45, 45);
  // In units the rectangle runs from 5 * 1.8125 = 9.1 to 26 * 1.8125 = 47.1, which encloses the
  // region before (10 to 40) and after (10 to 45) the edit. It ends below cell 32, so only tile
  // (0, 0) is repainted.
  masks.Rebuild(ScreenRect(5, 5, 26, 26), scene, PaintRegionMaskOutline);
  EXPECT_EQ(textures.Refresh(masks), masks.LastRepaintedTileCount());
  EXPECT_EQ(masks.LastRepaintedTileCount(), 1);
  EXPECT_EQ(textures.TileTextures(2, 2)[0].texture, farMask);  // untouched
  ASSERT_EQ(textures.TileTextures(0, 0).size(), 1u);
  EXPECT_EQ(textures.TileTextures(0, 0)[0].placement.originX, masks.TileAt(0, 0).records[0].originX);

  // A new grid remakes every tile, whatever the set repainted.
  RegionMaskLayout bigger = SmallLayout();
  bigger.tilesPerRow = 4;
  masks.Reset(bigger);
  masks.Rebuild(ScreenRect(5, 5, 26, 26), scene, PaintRegionMaskOutline);
  EXPECT_EQ(textures.Refresh(masks), 12);
  EXPECT_EQ(textures.TilesPerRow(), 4);
  // Reset dropped the old masks and the small rebuild does not reach the far region, so its tile
  // has nothing to show.
  EXPECT_TRUE(textures.TileTextures(2, 2).empty());

  textures.Clear();
  EXPECT_TRUE(textures.TileTextures(0, 0).empty());
}

// A layout that never compares equal to the one the textures keep remakes
// the whole grid on every refresh, and must not send the two refreshes
// round each other without end.
TEST(TerrainMaskTexturesTest, ALayoutThatNeverMatchesRemakesTheGridAndStops) {
  struct Case {
    const char* what;
    float cellX;
    int tilesPerRow;
    int remade;
  };
  // NaN differs even from itself, so that layout cannot match, and 3 * 3 = 9 tiles are remade each
  // time. A count of -2 is kept as 0, which differs from -2 again and leaves no tiles.
  const Case cases[] = {
      {"cell size not a number", std::nanf(""), 3, 9},
      {"negative tile count", 58.0f / 32.0f, -2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegionMaskLayout layout = SmallLayout();
    layout.cellX = c.cellX;
    layout.tilesPerRow = c.tilesPerRow;
    RegionMaskSet masks;
    masks.Reset(layout);
    TerrainMaskTextures textures;
    EXPECT_EQ(textures.Refresh(masks), c.remade);
    EXPECT_EQ(textures.Refresh(masks), c.remade);
    // Only a small rectangle is asked for, but the mismatch turns this into a refresh of the whole
    // grid.
    EXPECT_EQ(textures.RefreshTiles(masks, ScreenRect(0, 0, 1, 1)), c.remade);
    EXPECT_EQ(textures.TilesPerRow(), std::max(0, c.tilesPerRow));
  }
}

class DrapedMeshesTest : public testing::Test {
 protected:
  // device_ dies with the fixture, so the device found here is put back in TearDown.
  void SetUp() override { previous_ = SetDevice(&device_); }
  void TearDown() override { SetDevice(previous_); }

 private:
  FakeApp app_;
  NullDevice device_;
  Device* previous_ = nullptr;
};

TEST_F(DrapedMeshesTest, TheGroundUnderAnOutlineBecomesMeshesOfTheMaterial) {
  auto terrain = MakeTestTerrain(600.0f, 600.0f);
  SetTestHeights(*terrain, [](float x, float) { return x * 0.1f; });
  PlanOutline solid;
  std::vector<Point3> outline{{100, 0, 100}, {220, 0, 100}, {220, 0, 190}, {100, 0, 190}};
  solid.Build(outline, -1800.0f, 1800.0f, PlanOutline::kKeepInside);
  // If the corner order puts the rectangle on the side cut away, the order is reversed and the
  // solid built again. The test thus does not depend on the winding PlanOutline expects.
  if (!solid.Contains(150.0f, 150.0f)) {
    std::reverse(outline.begin(), outline.end());
    solid.Build(outline, -1800.0f, 1800.0f, PlanOutline::kKeepInside);
  }
  RenderMaterial material;
  std::vector<Mesh*> meshes;
  ASSERT_TRUE(BuildDrapedMeshes(*terrain, meshes, solid, material));
  ASSERT_FALSE(meshes.empty());
  VertexPolygonList triangles;
  for (const Mesh* mesh : meshes) ReadMeshTriangles(triangles, *mesh);
  double area = 0.0;
  for (const VertexPolygon& t : triangles) {
    // Half the cross product of two edges in x and z is the area in plan, so the slope does not
    // count. The sum must be 120 * 90 = 10800: gaps would make it smaller, overlaps larger.
    area += std::fabs((t[1].x - t[0].x) * (t[2].z - t[0].z) - (t[2].x - t[0].x) * (t[1].z - t[0].z)) * 0.5;
    for (const Vertex& v : t) EXPECT_NEAR(v.y, v.x * 0.1f, 0.05f);
  }
  EXPECT_NEAR(area, 120.0 * 90.0, 1.0);
  // The caller owns the meshes. The list holds dangling pointers after this loop and is cleared
  // before its next use.
  for (Mesh* mesh : meshes) delete mesh;

  // An outline beyond the lot gives nothing.
  PlanOutline away;
  away.Build({{5000, 0, 5000}, {5100, 0, 5000}, {5100, 0, 5100}}, -1800.0f, 1800.0f,
             PlanOutline::kKeepInside);
  meshes.clear();
  EXPECT_FALSE(BuildDrapedMeshes(*terrain, meshes, away, material));
  EXPECT_TRUE(meshes.empty());
}
