/*
 * Tests the steps that turn dirty ground into new terrain heights. World boxes become grid
 * rectangles, a rebuild grows the dirty rectangle over the modifiers it meets, clears it and lets
 * them write in list order, and outlines pull nearby vertices onto their line. Most tests work on
 * a small bare grid with modifiers that log their calls, so order and extent can be checked
 * exactly. The later fixture runs the same rebuild through a real terrain and the registered scene
 * list, where the dirty rectangle and the height range have to follow the outcome.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/object.h"
#include "core/objectiterator.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainmodifier.h"
#include "objects/terrain/terrainrebuild.h"

namespace {

// A grid of 21 x 21 vertices with 10-inch cells.
constexpr int kSide = 21;
// With 21 vertices a side the grid covers 0 to 200 inches on both axes.
constexpr float kCell = 10.0f;

// Owns the three arrays of a grid and offers them as the view that the terrain functions take. A
// fill other than zero makes vertices recognisable that were neither cleared nor written.
struct Field {
  std::vector<int16_t> heights, xs, zs;
  // Points into the vectors above, so they must not be resized. In a copied Field the view still
  // refers to the arrays of the original, so only the vectors of a copy may be compared.
  TerrainHeights view;

  explicit Field(int16_t fill = 0)
      : heights(kSide * kSide, fill), xs(kSide * kSide, fill), zs(kSide * kSide, fill) {
    view.layout = TerrainGridLayout{kSide, kSide, kCell, kCell};
    view.heights = heights.data();
    view.xOffsets = xs.data();
    view.zOffsets = zs.data();
  }
  int16_t H(int column, int row) const { return heights[row * kSide + column]; }
};

TerrainGridLayout Layout() { return TerrainGridLayout{kSide, kSide, kCell, kCell}; }

// The world box over grid vertices (left, top) .. (right, bottom).
BoundingBox CellBox(float left, float top, float right, float bottom) {
  // The arguments are grid coordinates and may lie between vertices: 4.5 becomes 45 inches.
  return BoundingBox(Point3(left * kCell, 0.0f, top * kCell), Point3(right * kCell, 10.0f, bottom * kCell));
}

// A modifier that logs its calls and raises its own grid rectangle to a
// height; it can be told to fail.
class FakeModifier : public Object, public TerrainModifier {
 public:
  FakeModifier(std::string name, int classId, const BoundingBox& bounds, std::vector<std::string>* log,
               int16_t height = 16)
      : Object(1, 1), name_(std::move(name)), classId_(classId), bounds_(bounds), log_(log),
        height_(height) {}

  BoundingBox GetBounds() const override { return bounds_; }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
  int GetClassId() const override { return classId_; }
  // Zero keeps the object out of a rebuild, while both 1 and 2 let it take part.
  int IsTerrainModifier() const override { return modifier_; }

  void PrepareGroup(const std::vector<Object*>& group) override {
    std::string entry = "prepare " + name_ + ":";
    // The casts here and in Names() hold only because these tests list no other kind of object.
    for (Object* object : group) entry += " " + static_cast<FakeModifier*>(object)->name_;
    log_->push_back(entry);
  }
  void ApplyHeights(TerrainHeights& field, const std::vector<Object*>& modifiers) override {
    log_->push_back("apply " + name_);
    ScreenRect cells;
    // The margin of 1 makes it write one vertex beyond its box on the near sides as well: a box
    // over 4 to 6 covers vertices 3 to 7.
    if (!BoxToGridRect(field.layout, bounds_, &cells, 1)) return;
    for (int row = cells.top; row < cells.bottom; ++row) {
      for (int column = cells.left; column < cells.right; ++column) {
        // Sets the height and does not add to it, so where two modifiers overlap the result shows
        // which one ran last.
        field.HeightAt(column, row) = height_;
        // Only the x offset is written. The z offset then shows whether the rebuild had cleared
        // the vertex beforehand.
        field.xOffsets[field.Index(column, row)] = 5;
      }
    }
    // Throws after the writing is done, so a failure leaves changed heights that the rebuild has
    // to take back.
    if (fails_) throw std::runtime_error("the wall has no outline");
  }

  const std::string name_;
  int classId_;
  BoundingBox bounds_;
  // Borrowed from the test and shared by its modifiers, which gives one sequence across all of
  // them.
  std::vector<std::string>* log_;
  int16_t height_;
  int modifier_ = 1;
  bool fails_ = false;
};

std::vector<std::string> Names(const std::vector<Object*>& objects) {
  std::vector<std::string> names;
  for (Object* object : objects) names.push_back(static_cast<FakeModifier*>(object)->name_);
  return names;
}

// Right and bottom are exclusive, so this covers vertices 0 to 20.
const ScreenRect kWhole(0, 0, kSide, kSide);

}  // namespace

// ---- Rectangles.

TEST(TerrainGridRectTest, BoxesBecomeGridRectangles) {
  struct Case {
    const char* what;
    BoundingBox box;
    int margin;
    bool valid;
    ScreenRect rect;
  };
  const float far = 9999999.0f;
  // The expected right edge follows from the width: 4.5 to 8.2 is 3.7 cells, which makes four
  // columns from 4 on, so the right is 8. With a margin of 1 a box without width spans two cells
  // and three vertices, 4 to 6. Boxes over the edge are held to vertices 1 to 19, off the border.
  const Case cases[] = {
      {"inside", CellBox(4.5f, 6.0f, 8.2f, 9.9f), 0, true, ScreenRect(4, 6, 8, 10)},
      {"inside with margin", CellBox(4.5f, 6.0f, 8.2f, 9.9f), 1, true, ScreenRect(3, 5, 9, 11)},
      {"zero width, no margin", CellBox(5, 5, 5, 5), 0, false, ScreenRect()},
      {"zero width, margin 1", CellBox(5, 5, 5, 5), 1, true, ScreenRect(4, 4, 7, 7)},
      {"over the edge keeps off the border", CellBox(-3, -3, 30, 30), 1, true, ScreenRect(1, 1, 20, 20)},
      {"wholly outside", CellBox(40, 40, 50, 50), 1, false, ScreenRect()},
      {"the empty box", BoundingBox(), 1, false, ScreenRect()},
      {"huge values", BoundingBox(Point3(-far, 0, -far), Point3(far, 0, far)), 1, true,
       ScreenRect(1, 1, 20, 20)},
      {"not a number", BoundingBox(Point3(NAN, 0, NAN), Point3(NAN, 0, NAN)), 1, false, ScreenRect()},
  };
  for (const Case& c : cases) {
    // Starts out filled, so the invalid cases also prove that the result is reset to an empty
    // rectangle.
    ScreenRect out(7, 7, 9, 9);
    EXPECT_EQ(BoxToGridRect(Layout(), c.box, &out, c.margin), c.valid) << c.what;
    EXPECT_EQ(out, c.rect) << c.what;
  }
}

TEST(TerrainGridRectTest, CellRectanglesCoverTheirTilesWithSlack) {
  struct Case {
    ScreenRect cells;
    ScreenRect tiles;
  };
  // A grid of 4 x 3 tiles.
  const Case cases[] = {
      {ScreenRect(1, 1, 10, 10), ScreenRect(0, 0, 1, 1)},
      {ScreenRect(33, 33, 64, 40), ScreenRect(1, 1, 3, 2)},
      {ScreenRect(31, 1, 32, 2), ScreenRect(0, 0, 2, 1)},
      {ScreenRect(100, 90, 129, 97), ScreenRect(3, 2, 4, 3)},
  };
  for (const Case& c : cases) {
    // A tile is 32 cells wide. The left is divided and rounded down, the right is divided and
    // increased by one, and both stay within the 4 x 3 tiles. A right of 32 ends at vertex 31 but
    // still takes in the second tile, and 129 would give 5 and is held at 4.
    EXPECT_EQ(CellRectToTileRect(c.cells, 4, 3), c.tiles)
        << c.cells.left << "," << c.cells.top << "," << c.cells.right << "," << c.cells.bottom;
  }
  EXPECT_EQ(BoxToTileRect(Layout(), BoundingBox(), 4, 3), ScreenRect());
}

TEST(TerrainGridRectTest, DirtyRectangleToWorldBox) {
  const BoundingBox box = GridRectToBox(Layout(), ScreenRect(2, 3, 5, 7));
  // Vertices become inches by the cell size, 2 * 10 = 20. The vertical extent is fixed and does
  // not depend on the heights.
  EXPECT_EQ(box.min, Point3(20.0f, -1800.0f, 30.0f));
  EXPECT_EQ(box.max, Point3(50.0f, 1800.0f, 70.0f));
  const BoundingBox empty = GridRectToBox(Layout(), ScreenRect());
  // An empty rectangle yields a box whose minimum exceeds its maximum, so it cannot be mistaken
  // for a box at the origin.
  EXPECT_GT(empty.min.x, empty.max.x);
}

TEST(TerrainGridRectTest, HeightRangeIsMeasuredOverTheWholeArray) {
  struct Case {
    int16_t low, high;
    float lowest, highest;
  };
  // Heights are sixteenths of an inch, so -160 is -10 inches. In the last case no vertex lies
  // below 32500, yet the lowest comes out as 2000 inches and not 2031.25, because of the starting
  // value.
  const Case cases[] = {
      {-160, 320, -10.0f, 20.0f},
      {0, 0, 0.0f, 0.0f},
      {32500, 32700, 2000.0f, 32700 / 16.0f},  // the range starts at 32000
  };
  for (const Case& c : cases) {
    Field field(c.low);
    // A single raised vertex in the middle, which a scan of only the edges or the first row would
    // miss.
    field.heights[5 * kSide + 7] = c.high;
    float lowest = 1, highest = 1;
    MeasureHeightRange(field.view, &lowest, &highest);
    EXPECT_FLOAT_EQ(lowest, c.lowest);
    EXPECT_FLOAT_EQ(highest, c.highest);
  }
}

// ---- The rebuild.

class TerrainRebuildTest : public testing::Test {
 protected:
  std::vector<std::string> log;
  Field field{7};  // what the previous rebuild left everywhere
};

TEST_F(TerrainRebuildTest, ModifiersPrepareOncePerClassAndApplyInListOrder) {
  FakeModifier a("a", 500, CellBox(2, 2, 6, 6), &log);
  FakeModifier b("b", 501, CellBox(4, 4, 8, 8), &log);
  FakeModifier c("c", 500, CellBox(12, 12, 16, 16), &log);
  FakeModifier d("d", 501, CellBox(3, 3, 5, 5), &log);
  const TerrainRebuildResult result = RebuildTerrainHeights(field.view, kWhole, {&a, &b, &c, &d});
  ASSERT_TRUE(result.ok);
  // The first modifier of a class receives the whole group of that class, just before it is
  // applied itself. Class 501 is therefore prepared after a has already written, and c and d run
  // without a further preparation.
  EXPECT_EQ(log, (std::vector<std::string>{"prepare a: a c", "apply a", "prepare b: b d", "apply b",
                                           "apply c", "apply d"}));
  EXPECT_EQ(Names(result.modifiers), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(TerrainRebuildTest, ALaterModifierOverwritesAnEarlierOne) {
  FakeModifier low("low", 500, CellBox(4, 4, 10, 10), &log, 32);
  FakeModifier high("high", 501, CellBox(8, 8, 12, 12), &log, 80);
  RebuildTerrainHeights(field.view, kWhole, {&low, &high});
  EXPECT_EQ(field.H(5, 5), 32);
  EXPECT_EQ(field.H(9, 9), 80);
  // The same two modifiers in reverse order, so the vertex covered by both changes from 80 to 32.
  RebuildTerrainHeights(field.view, kWhole, {&high, &low});
  EXPECT_EQ(field.H(9, 9), 32);
}

TEST_F(TerrainRebuildTest, OverlappingModifiersAreTakenAsAChain) {
  // The dirty rectangle meets only a; a overlaps b, b overlaps c; far
  // stands apart and keeps what it wrote before.
  FakeModifier a("a", 500, CellBox(2, 2, 5, 5), &log);
  FakeModifier b("b", 500, CellBox(5, 5, 9, 9), &log);
  FakeModifier c("c", 500, CellBox(9, 9, 12, 12), &log);
  FakeModifier far("far", 500, CellBox(16, 16, 18, 18), &log);
  const TerrainRebuildResult result =
      RebuildTerrainHeights(field.view, ScreenRect(1, 1, 3, 3), {&far, &c, &b, &a});
  ASSERT_TRUE(result.ok);
  // Found by way of a, but still applied in list order.
  EXPECT_EQ(Names(result.modifiers), (std::vector<std::string>{"c", "b", "a"}));
  // With their margin, a covers 1 to 6, b 4 to 10 and c 8 to 13, so the exclusive end is 14. The
  // area of far begins at 15 and stays out.
  EXPECT_EQ(result.rebuilt, ScreenRect(1, 1, 14, 14));
  EXPECT_EQ(field.H(11, 11), 16);  // c re-applied
  EXPECT_EQ(field.H(17, 17), 7);   // far neither cleared nor applied
  EXPECT_EQ(field.H(15, 15), 7);   // outside the grown rectangle
}

TEST_F(TerrainRebuildTest, WhatNoModifierWritesIsClearedInsideTheRectangleOnly) {
  FakeModifier a("a", 500, CellBox(4, 4, 6, 6), &log);
  // The modifier writes vertices 3 to 7, which leaves a cleared rim inside the dirty rectangle.
  RebuildTerrainHeights(field.view, ScreenRect(2, 2, 10, 10), {&a});
  struct Case {
    int column, row;
    int16_t height, xOffset, zOffset;
  };
  const Case cases[] = {
      {2, 2, 0, 0, 0},    // cleared, untouched
      {9, 9, 0, 0, 0},    // last vertex inside
      {10, 10, 7, 7, 7},  // right and bottom are exclusive
      {5, 5, 16, 5, 0},   // written by the modifier
      {1, 5, 7, 7, 7},
  };
  for (const Case& c : cases) {
    const size_t i = field.view.Index(c.column, c.row);
    EXPECT_EQ(field.heights[i], c.height) << c.column << "," << c.row;
    EXPECT_EQ(field.xs[i], c.xOffset) << c.column << "," << c.row;
    EXPECT_EQ(field.zs[i], c.zOffset) << c.column << "," << c.row;
  }
}

TEST_F(TerrainRebuildTest, OnlyObjectsThatAnswerAsModifiersOnTheLotTakePart) {
  FakeModifier hidden("hidden", 500, CellBox(2, 2, 4, 4), &log);
  hidden.SetFlags(kObjectHidden, true);
  FakeModifier notCutting("not cutting", 500, CellBox(2, 2, 4, 4), &log);
  notCutting.modifier_ = 0;
  FakeModifier cutting("cutting", 501, CellBox(2, 2, 4, 4), &log);
  cutting.modifier_ = 2;
  FakeModifier offLot("off the lot", 500, CellBox(30, 30, 40, 40), &log);
  const TerrainRebuildResult result =
      RebuildTerrainHeights(field.view, kWhole, {&hidden, &notCutting, nullptr, &cutting, &offLot});
  // Being hidden does not stop an object from shaping the ground. A null entry, an object
  // answering zero and one beyond the grid are passed over.
  EXPECT_EQ(Names(result.modifiers), (std::vector<std::string>{"hidden", "cutting"}));
  EXPECT_EQ(log, (std::vector<std::string>{"prepare hidden: hidden", "apply hidden", "prepare cutting: cutting",
                                           "apply cutting"}));
}

TEST_F(TerrainRebuildTest, NothingDirtyRebuildsNothing) {
  FakeModifier a("a", 500, CellBox(2, 2, 6, 6), &log);
  // An empty rectangle counts as success with no work done, and no modifier is even prepared.
  const TerrainRebuildResult result = RebuildTerrainHeights(field.view, ScreenRect(), {&a});
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(field.H(3, 3), 7);
}

TEST_F(TerrainRebuildTest, AFailingModifierLeavesThePreviousHeights) {
  FakeModifier a("a", 500, CellBox(2, 2, 6, 6), &log);
  FakeModifier broken("broken", 501, CellBox(5, 5, 9, 9), &log);
  broken.fails_ = true;
  // Only the vectors of this copy are compared, never its view.
  const Field before = field;
  // The first modifier succeeds before the second throws, and its heights must vanish as well: a
  // rebuild takes effect as a whole or not at all.
  const TerrainRebuildResult result = RebuildTerrainHeights(field.view, kWhole, {&a, &broken});
  EXPECT_FALSE(result.ok);
  // The exception does not reach the caller. Its text is handed over in the result.
  EXPECT_EQ(result.error, QStringLiteral("the wall has no outline"));
  EXPECT_EQ(field.heights, before.heights);
  EXPECT_EQ(field.xs, before.xs);
  EXPECT_EQ(field.zs, before.zs);
}

TEST_F(TerrainRebuildTest, AGridWithoutArraysIsRefused) {
  TerrainHeights none;
  none.layout = Layout();
  const TerrainRebuildResult result = RebuildTerrainHeights(none, kWhole, {});
  // Refused although there is no modifier that would write anything.
  EXPECT_FALSE(result.ok);
}

// ---- The terrain's rebuild through the scene list.

class TerrainObjectRebuildTest : public testing::Test {
 protected:
  TerrainObjectRebuildTest() : terrain(1, 1) {
    TerrainSizing sizing;
    sizing.lotX = 576.0f;  // 96 cells of 6 inches
    sizing.lotZ = 576.0f;
    terrain.SetLotSize(sizing);
    previousArray = SetSceneObjectArray(&objects);
  }
  ~TerrainObjectRebuildTest() override { SetSceneObjectArray(previousArray); }

  // Takes inches, unlike CellBox above, which takes grid coordinates.
  BoundingBox Box(float x0, float z0, float x1, float z1) const {
    return BoundingBox(Point3(x0, 0, z0), Point3(x1, 0, z1));
  }

  std::vector<std::string> log;
  Terrain terrain;
  std::vector<Object*> objects;
  const std::vector<Object*>* previousArray = nullptr;
};

TEST_F(TerrainObjectRebuildTest, ARebuildWritesTheHeightsAndTheRangeAndCleansTheTerrain) {
  FakeModifier raise("raise", 500, Box(100, 100, 200, 200), &log, 160);
  objects = {&terrain, &raise};
  // The rebuild works on the dirty rectangle only, so the whole grid is marked to be sure the
  // modifier is reached.
  terrain.InvalidateHeights(terrain.GridBounds());
  ASSERT_TRUE(RebuildTerrain(terrain).ok);
  // A written 160 is 10 inches. The terrain's bounds take their vertical range from the new
  // heights.
  EXPECT_FLOAT_EQ(terrain.GetBounds().max.y, 10.0f);
  EXPECT_FLOAT_EQ(terrain.GetBounds().min.y, 0.0f);
  EXPECT_TRUE(IsEmptyGridRect(terrain.DirtyHeights()));
}

TEST_F(TerrainObjectRebuildTest, AFailedRebuildKeepsTheTerrainAndItsDirtyRectangle) {
  FakeModifier raise("raise", 500, Box(100, 100, 200, 200), &log, 160);
  objects = {&terrain, &raise};
  terrain.InvalidateHeights(terrain.GridBounds());
  ASSERT_TRUE(RebuildTerrain(terrain).ok);
  const std::vector<int16_t> before(terrain.Heights(), terrain.Heights() + terrain.VertexCount());

  // A different height from the first run, so any value that slipped through the failed rebuild
  // would show.
  raise.height_ = 320;
  raise.fails_ = true;
  terrain.InvalidateHeights(terrain.GridBounds());
  const ScreenRect dirty = terrain.DirtyHeights();
  EXPECT_FALSE(RebuildTerrain(terrain).ok);
  EXPECT_EQ(std::vector<int16_t>(terrain.Heights(), terrain.Heights() + terrain.VertexCount()), before);
  EXPECT_FLOAT_EQ(terrain.GetBounds().max.y, 10.0f);
  // The dirty rectangle survives the failure, so the ground is still due when the next rebuild
  // comes.
  EXPECT_EQ(terrain.DirtyHeights(), dirty);
}

TEST_F(TerrainObjectRebuildTest, ChangedBoxesMarkTheirGrownRectangleDirty) {
  const int last = terrain.VerticesPerRow();
  struct Case {
    const char* what;
    BoundingBox box;
    ScreenRect heights;
    ScreenRect regions;
  };
  // Heights are marked with a margin of five cells and regions with one. The first box spans cells
  // 10 to 15 in x, which gives 5 to 20 for the heights and 9 to 16 for the regions. Heights may
  // reach the lot's border, while regions are held one vertex inside it.
  const Case cases[] = {
      {"inside", Box(60, 120, 90, 150), ScreenRect(5, 15, 21, 31), ScreenRect(9, 19, 17, 27)},
      {"at the lot's corner", Box(0, 0, 12, 12), ScreenRect(0, 0, 8, 8), ScreenRect(1, 1, 4, 4)},
      {"over the far edge", Box(500, 500, 900, 900),
       ScreenRect(78, 78, last, terrain.VerticesPerColumn()), ScreenRect(82, 82, last - 1, terrain.VerticesPerColumn() - 1)},
      {"off the lot", Box(5000, 5000, 5100, 5100), ScreenRect(), ScreenRect()},
      {"the empty box", BoundingBox(), ScreenRect(), ScreenRect()},
  };
  for (const Case& c : cases) {
    // Both rectangles are emptied first, so each case shows only what its own box marked.
    terrain.ClearDirtyHeights();
    terrain.ClearDirtyRegions();
    InvalidateTerrainBox(terrain, c.box);
    InvalidateTerrainRegionsInBox(terrain, c.box);
    EXPECT_EQ(terrain.DirtyHeights(), c.heights) << c.what;
    EXPECT_EQ(terrain.DirtyRegions(), c.regions) << c.what;
  }
  terrain.ClearDirtyHeights();
  InvalidateAllTerrainHeights(terrain);
  EXPECT_EQ(terrain.DirtyHeights(), terrain.GridBounds());
}

// ---- Cutting along an outline.

TEST(TerrainOutlineTest, TheMaskMarksVerticesInsideOrOutside) {
  // A square over vertices 3..5 (world 25..55).
  const std::vector<Point2> square = {{25, 25}, {55, 25}, {55, 55}, {25, 55}};
  for (bool outside : {false, true}) {
    ScreenRect rect;
    std::vector<uint8_t> mask;
    BuildOutlineMask(Layout(), ScreenRect(3, 3, 7, 7), square, outside, &rect, mask);
    // The mask covers the requested cells and one more vertex on each side, 6 x 6 here. Its
    // indices count from the corner of this grown rectangle and not from the grid's origin.
    ASSERT_EQ(rect, ScreenRect(2, 2, 8, 8));
    ASSERT_EQ(mask.size(), 36u);
    for (int row = 2; row < 8; ++row) {
      for (int column = 2; column < 8; ++column) {
        const bool inside = column >= 3 && column <= 5 && row >= 3 && row <= 5;
        // Asking for the outside flips each mark, so the same square serves for both runs.
        EXPECT_EQ(mask[(row - 2) * 6 + (column - 2)], inside != outside ? 1 : 0)
            << column << "," << row << " outside " << outside;
      }
    }
  }
  ScreenRect rect;
  std::vector<uint8_t> mask;
  // Two points enclose no area, so nothing may be marked.
  BuildOutlineMask(Layout(), ScreenRect(3, 3, 7, 7), {{25, 25}, {55, 25}}, false, &rect, mask);
  EXPECT_EQ(std::count(mask.begin(), mask.end(), 1), 0);
}

TEST(TerrainOutlineTest, OpenOutlinesPullOnlyNearbyBoundaryVertices) {
  // The mask marks the vertices of column 3, so columns 2 to 4 are
  // boundary vertices; the open line runs along x = line (in cells).
  struct Case {
    float line;
    int column;
    int16_t xOffset;
  };
  // Offsets are in 64ths of a cell: from column 3 to a line at 5 cells is 2 * 64 = 128, and from
  // column 4 to 5.5 it is 96. The pull still works at 2.0 cells and no longer at 2.5. A vertex
  // already on the line gets 1, because 0 would read as not displaced.
  const Case cases[] = {
      {5.0f, 3, 128},  // 2.0 cells away: pulled onto the line
      {5.5f, 3, 0},    // 2.5 cells away: left with zero offsets
      {5.5f, 4, 96},
      {3.0f, 3, 1},    // on the line: marked displaced all the same
      {1.0f, 2, -64},
  };
  const ScreenRect cells(1, 1, 10, 10);
  std::vector<uint8_t> mask(11 * 11, 0);
  // Built by hand in the layout that BuildOutlineMask gives: 11 x 11 vertices starting one before
  // the left and top of the cells.
  for (int row = 0; row < 11; ++row) mask[row * 11 + (3 - cells.left + 1)] = 1;
  for (const Case& c : cases) {
    Field field(9);
    SnapVerticesToOutline(field.view, cells, mask, {{c.line * kCell, 0}, {c.line * kCell, 200}}, false);
    const size_t i = field.view.Index(c.column, 5);
    EXPECT_EQ(field.xs[i], c.xOffset) << c.line << " " << c.column;
    EXPECT_EQ(field.zs[i], 0) << c.line << " " << c.column;
    EXPECT_EQ(field.xs[field.view.Index(7, 5)], 9) << "far from the mask: untouched";
  }
}

TEST(TerrainOutlineTest, ClosedOutlinesSnapTheBoundaryAndZeroTheInside) {
  const std::vector<Point2> square = {{25, 25}, {75, 25}, {75, 75}, {25, 75}};
  const ScreenRect cells(1, 1, 10, 10);
  ScreenRect rect;
  std::vector<uint8_t> mask;
  // The mask and the snapping must be given the same cells, since the mask is indexed relative to
  // them.
  BuildOutlineMask(Layout(), cells, square, false, &rect, mask);
  Field field(9);
  SnapVerticesToOutline(field.view, cells, mask, square, true);
  struct Case {
    int column, row;
    int16_t xOffset, zOffset;
  };
  // The edges lie halfway between vertices, so the move is half a cell, 32. Column 3 at x = 30
  // moves back to 25, and column 2 at x = 20 moves forward to 25. Vertices deeper inside are set
  // to zero, and those far outside keep the fill.
  const Case cases[] = {
      {5, 5, 0, 0},     // well inside
      {3, 5, -32, 0},   // inside, next to the left edge
      {2, 5, 32, 0},    // outside, next to the left edge
      {5, 7, 1, 32},    // straight below the far edge: x offset 1 keeps it displaced
      {9, 9, 9, 9},     // well outside: untouched
  };
  for (const Case& c : cases) {
    const size_t i = field.view.Index(c.column, c.row);
    EXPECT_EQ(field.xs[i], c.xOffset) << c.column << "," << c.row;
    EXPECT_EQ(field.zs[i], c.zOffset) << c.column << "," << c.row;
  }
}
