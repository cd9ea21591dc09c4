/*
 * Checks how regions are painted into per-tile coverage masks, using a plain polygon painter in
 * place of a real one. Most tests set up a small two by two tile grid, hand a list of regions in
 * drawing order to Rebuild with a dirty rectangle in cells, then read back the records of single
 * tiles and the list of shown regions. Rebuilds build on one another: tiles outside the dirty
 * rectangle keep their earlier records. The last test takes the whole path from a terrain's dirty
 * area through the scene's object array to the masks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/object.h"
#include "core/objectiterator.h"
#include "objects/terrain/terrain.h"
#include "geometry/queries.h"
#include "fakeregion.h"
#include "objects/terrain/regionmask.h"

namespace {

// Tiles of 58 x 58 world units, 2 x 2 of them, masks of at most 64 pixels:
// a tile spans 58 one-unit pixels with a 2-pixel margin on each side.
RegionMaskLayout SmallLayout() {
  RegionMaskLayout layout;
  // 32 cells make up one 58-unit tile, so the two by two grid has 64 cells a side.
  layout.cellX = layout.cellZ = 58.0f / 32.0f;
  layout.tilesPerRow = layout.tilesPerColumn = 2;
  layout.maskSize = 64;
  layout.texel = Point2(1.0f, 1.0f);
  layout.texelReciprocal = Point2(1.0f, 1.0f);
  layout.margin = Point2(2.0f, 2.0f);
  return layout;
}

// Full coverage at every pixel whose centre lies inside the polygon.
void PaintByCentres(const std::vector<Point2>& points, int width, int height,
                    std::vector<uint8_t>& pixels) {
  // Writes covered pixels only and leaves the rest as the caller filled them. Pixels are stored
  // row by row, so the index is y * width + x.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (IsPointInPolygon2(points, Point2(x + 0.5f, y + 0.5f))) pixels[y * width + x] = 255;
    }
  }
}

using FakeRegion = SquareRegion;

class RegionMaskTest : public testing::Test {
 protected:
  RegionMaskTest() { masks.Reset(SmallLayout()); }

  void RebuildAll(const std::vector<Object*>& objects) {
    // Reaches past the 64 cells of the grid in both directions, so no tile keeps records from an
    // earlier rebuild.
    masks.Rebuild(ScreenRect(0, 0, 65, 65), objects, PaintByCentres);
  }
  std::vector<int> RegionsOn(int column, int row) const {
    std::vector<int> ids;
    for (const RegionMaskRecord& record : masks.TileAt(column, row).records) {
      ids.push_back(record.region.GetIndex());
    }
    return ids;
  }

  RegionMaskSet masks;
};

}  // namespace

TEST(RegionMaskGridTest, BoxesSnapOutwardToWholePixelsAndTheMargin) {
  RegionMaskLayout layout = SmallLayout();
  layout.texel = Point2(2.0f, 4.0f);
  layout.texelReciprocal = Point2(0.5f, 0.25f);
  layout.margin = Point2(4.0f, 8.0f);
  BoundingBox box(Point3(5.0f, -3.0f, 9.0f), Point3(10.5f, 7.0f, 12.0f));
  // On x, 10.5 goes up to 12 and the margin of 4 makes 16. On z, 12 already lies on a 4-unit pixel
  // line but still moves on to 16, and the margin of 8 makes 24. Heights are left alone.
  SnapBoxToMaskGrid(layout, box);
  EXPECT_EQ(box.min, Point3(0.0f, -3.0f, 0.0f));
  EXPECT_EQ(box.max, Point3(16.0f, 7.0f, 24.0f));
}

TEST_F(RegionMaskTest, AnOpaqueRegionOverATileSharesTheFullMaskAndHidesEarlierOnes) {
  FakeRegion under(1, 10, 10, 100, 100);
  FakeRegion cover(2, -10, -10, 130, 130);
  RebuildAll({&under, &cover});
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      const RegionMaskTile& tile = masks.TileAt(column, row);
      ASSERT_EQ(tile.records.size(), 1u) << column << "," << row;
      EXPECT_TRUE(tile.full);
      EXPECT_TRUE(tile.records[0].fullTile);
      EXPECT_TRUE(tile.records[0].coverage.empty());
    }
  }
  // The covered region has no record on any tile, yet it still counts as shown.
  EXPECT_EQ(masks.ShownRegions(), (std::vector<ControlRef>{cover.GetRef(), under.GetRef()}));
}

TEST_F(RegionMaskTest, ATransparentOrPartialRegionGetsItsOwnMask) {
  struct Case {
    const char* what;
    FakeRegion region;
  };
  Case cases[] = {
      {"transparent over everything", FakeRegion(1, -10, -10, 130, 130, true)},
      {"opaque over part of the tile", FakeRegion(1, 10, 10, 40, 30)},
  };
  for (Case& c : cases) {
    RebuildAll({&c.region});
    const RegionMaskTile& tile = masks.TileAt(0, 0);
    ASSERT_EQ(tile.records.size(), 1u) << c.what;
    const RegionMaskRecord& record = tile.records[0];
    EXPECT_FALSE(tile.full) << c.what;
    EXPECT_FALSE(record.fullTile) << c.what;
    ASSERT_EQ(record.coverage.size(), static_cast<size_t>(record.width * record.height)) << c.what;
    // The pixel at world (20, 20) is covered; mask coordinates start at the origin.
    const int x = static_cast<int>((20.0f - record.originX) * record.reciprocalExtentX * record.width);
    const int z = static_cast<int>((20.0f - record.originZ) * record.reciprocalExtentZ * record.height);
    // The region reaches 10 units or more around this point in both cases, so rounding to a
    // neighbouring pixel would not change the result.
    EXPECT_EQ(record.coverage[z * record.width + x], 255) << c.what;
  }
}

TEST_F(RegionMaskTest, LatestRegionsComeFirstOnEachTile) {
  FakeRegion a(1, 10, 10, 30, 30);
  FakeRegion b(2, 20, 20, 80, 40);
  FakeRegion c(3, 15, 5, 25, 50);
  RebuildAll({&a, &b, &c});
  EXPECT_EQ(RegionsOn(0, 0), (std::vector<int>{3, 2, 1}));
  // The second column starts at x = 58 with its margin from 56. Only b, which runs to 80, gets
  // there, and no region passes z = 50, so the lower row stays empty.
  EXPECT_EQ(RegionsOn(1, 0), (std::vector<int>{2}));
  EXPECT_TRUE(RegionsOn(1, 1).empty());
}

TEST_F(RegionMaskTest, RegionsThatShowNothingAddNothing) {
  FakeRegion hidden(1, 10, 10, 40, 40);
  hidden.SetFlags(kObjectHidden, true);
  FakeRegion line(2, 10, 10, 40, 40);
  line.Outline().resize(2);
  // Reaches into the next tile's margin (from x = 56) but covers no pixel
  // of it fully.
  FakeRegion marginOnly(3, 30, 10, 56.4f, 20);
  // The first pixel of that margin has its centre at 56.5, just past the region's edge at 56.4, so
  // the painter leaves the mask blank and the record is dropped.
  RebuildAll({&hidden, &line, &marginOnly});
  EXPECT_EQ(masks.ShownRegions(), (std::vector<ControlRef>{marginOnly.GetRef(), line.GetRef()}));
  EXPECT_EQ(RegionsOn(0, 0), (std::vector<int>{3}));
  EXPECT_TRUE(RegionsOn(1, 0).empty());
}

TEST_F(RegionMaskTest, OnlyTheTilesUnderTheDirtyCellsAreRebuilt) {
  FakeRegion everywhere(1, -10, -10, 130, 130, true);
  RebuildAll({&everywhere});
  // Cells 1 to 5 lie within the first tile's 32. With no objects given, that tile is emptied while
  // the others keep their record. The list of shown regions is replaced as a whole, so it ends up
  // empty.
  masks.Rebuild(ScreenRect(1, 1, 5, 5), {}, PaintByCentres);
  EXPECT_TRUE(RegionsOn(0, 0).empty());
  EXPECT_EQ(RegionsOn(1, 1), (std::vector<int>{1}));
  EXPECT_TRUE(masks.ShownRegions().empty());
}

TEST(TerrainRegionRepaintTest, TheTerrainsDirtyRegionsAreRepaintedAndCleared) {
  Terrain terrain(1, 1);
  TerrainSizing sizing;
  sizing.lotX = sizing.lotZ = 576.0f;
  terrain.SetLotSize(sizing);
  FakeRegion lawn(7, 30, 30, 90, 60);
  std::vector<Object*> objects{&terrain, &lawn};
  // The repaint finds its regions through the scene's object array, so the local list stands in
  // for it and must be swapped out again before it goes out of scope.
  const std::vector<Object*>* previous = SetSceneObjectArray(&objects);
  RegionMaskSet masks;  // not sized yet: takes the terrain's grid
  terrain.InvalidateRegions(terrain.GridBounds());
  RepaintTerrainRegions(terrain, masks, PaintByCentres);
  SetSceneObjectArray(previous);
  EXPECT_EQ(masks.Layout().tilesPerRow, terrain.TilesPerRow());
  EXPECT_EQ(masks.TileAt(0, 0).records.size(), 1u);
  EXPECT_TRUE(terrain.DirtyRegions().Width() <= 0);
}
