// The terrain's height field: sizing the grid to a lot (and what it does
// with sizes and settings out of range), packed normals, the object's keys
// and rules, the dirty rectangles, and the height queries and the ray pick
// at cell corners, edges and outside the grid.

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/datastream.h"
#include "core/persist.h"
#include "geometry/drape.h"
#include "geometry/pickcontext.h"
#include "objects/terrain/terrain.h"
#include "support/fakeapp.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TerrainSizing Lot(float x, float z, float cellSize) {
  TerrainSizing sizing;
  sizing.lotX = x;
  sizing.lotZ = z;
  sizing.cellSize = cellSize;
  return sizing;
}

// ---- Sizing.

TEST(TerrainSizing, CellsCellSizesAndTilesOfALot) {
  struct Case {
    float x, z, setting;
    int cellsX, cellsZ;
    float cellX, cellZ;
    int tilesX, tilesZ;
  };
  const Case cases[] = {
      // Nearest multiple of 32 cells; cells stretch to fit the lot.
      {2688, 2688, 6, 448, 448, 6.0f, 6.0f, 14, 14},
      {5000, 2000, 6, 832, 320, 5000.0f / 832, 6.25f, 26, 10},
      // Rounding up may make cells smaller than the setting.
      {3000, 3000, 6, 512, 512, 5.859375f, 5.859375f, 16, 16},
      // Large lots take coarser cells: above 6000 with a fine setting, 6.
      {7000, 3000, 4, 1152, 512, 7000.0f / 1152, 3000.0f / 512, 36, 16},
      // ... and above 6000 with a medium setting, 12.
      {7000, 3000, 6, 576, 256, 7000.0f / 576, 3000.0f / 256, 18, 8},
      // Above 9000 any setting gives at least 12.
      {18000, 18000, 4, 1504, 1504, 18000.0f / 1504, 18000.0f / 1504, 47, 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " x " << c.z << " at " << c.setting);
    const TerrainLayout layout = ComputeTerrainLayout(Lot(c.x, c.z, c.setting));
    EXPECT_EQ(layout.cellsPerRow, c.cellsX);
    EXPECT_EQ(layout.cellsPerColumn, c.cellsZ);
    EXPECT_FLOAT_EQ(layout.cellSizeX, c.cellX);
    EXPECT_FLOAT_EQ(layout.cellSizeZ, c.cellZ);
    EXPECT_EQ(layout.tilesPerRow, c.tilesX);
    EXPECT_EQ(layout.tilesPerColumn, c.tilesZ);
  }
}

TEST(TerrainSizing, ASideNeverHasFewerCellsThanOneTile) {
  // Coarse cells on a short side would round to 0 cells; one tile's worth
  // of cells is the least a side gets, so a tile always has its vertices.
  struct Case {
    float side, setting;
  };
  const Case cases[] = {{120, 12}, {191, 12}, {150, 48}, {120, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << " at " << c.setting);
    const TerrainLayout layout = ComputeTerrainLayout(Lot(c.side, c.side, c.setting));
    EXPECT_EQ(layout.cellsPerRow, kTerrainTileCells);
    EXPECT_EQ(layout.cellsPerColumn, kTerrainTileCells);
    EXPECT_FLOAT_EQ(layout.cellSizeX, c.side / kTerrainTileCells);
    EXPECT_EQ(layout.tilesPerRow, 1);
  }
}

TEST(TerrainSizing, SettingsAndLotsOutOfRangeAreCheckedBeforeSizing) {
  // The settings file and a design may hold anything. A cell size of 0,
  // below 0 or not a number, and a lot that is not a number, negative or
  // huge must still give a grid of sane size and finite cells.
  struct Case {
    float x, z, setting;
    float cellSize;  // the cell size the setting comes to
  };
  const Case cases[] = {
      {2688, 2688, 0, kTerrainDefaultCellSize},
      {2688, 2688, -6, kTerrainDefaultCellSize},
      {2688, 2688, kNaN, kTerrainDefaultCellSize},
      {2688, 2688, kInf, kTerrainDefaultCellSize},
      {2688, 2688, 0.001f, kTerrainMinCellSize},
      {2688, 2688, 1e9f, kTerrainMaxCellSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "setting " << c.setting);
    EXPECT_FLOAT_EQ(ChooseTerrainCellSize(c.x, c.z, c.setting), c.cellSize);
  }
  const float lots[][2] = {{kNaN, 2000}, {-500, 2000}, {0, 0}, {1e30f, 1e30f}, {kInf, -kInf}};
  for (const auto& lot : lots) {
    SCOPED_TRACE(testing::Message() << lot[0] << " x " << lot[1]);
    const TerrainLayout layout = ComputeTerrainLayout(Lot(lot[0], lot[1], 4));
    EXPECT_GE(layout.cellsPerRow, kTerrainTileCells);
    EXPECT_GE(layout.cellsPerColumn, kTerrainTileCells);
    EXPECT_LE(static_cast<float>(layout.cellsPerRow) * layout.cellSizeX, kTerrainMaxLot + 0.5f);
    EXPECT_GE(static_cast<float>(layout.cellsPerRow) * layout.cellSizeX, kTerrainMinLot - 0.5f);
    EXPECT_TRUE(std::isfinite(layout.cellSizeX) && layout.cellSizeX > 0.0f);
    EXPECT_TRUE(std::isfinite(layout.cellSizeZ) && layout.cellSizeZ > 0.0f);
  }
}

TEST(TerrainSizing, RegionMaskSizes) {
  struct Case {
    int option;
    bool soften;
    int size;
  };
  const Case cases[] = {{256, false, 256}, {300, false, 512}, {100, false, 128},
                        {256, true, 128},  {2000, false, 512}, {10, false, 64},
                        {0, false, 256},   {-40, false, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.option << (c.soften ? " soft" : ""));
    EXPECT_EQ(ChooseRegionMaskSize(c.option, c.soften), c.size);
  }
}

// ---- Packed normals.

TEST(TerrainPackedNormals, PackedBytesAndSignCodes) {
  struct Case {
    Point3 normal;
    uint32_t packed;
  };
  const Case cases[] = {
      {{0, 1, 0}, 0x0000FF00u},
      {{0.6f, 0.8f, 0}, 0x0000CC99u},
      {{-0.6f, 0.8f, 0}, 0x0100CC99u},
      {{-0.6f, 0.8f, -0.0001f}, 0x0200CC99u},
      {{0, 0.8f, -0.6f}, 0x0399CC00u},
      {{0, 2.0f, 0}, 0x0000FF00u},  // capped at 255
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.normal.x << "," << c.normal.y << "," << c.normal.z);
    EXPECT_EQ(PackTerrainNormal(c.normal), c.packed);
  }
}

TEST(TerrainPackedNormals, UnpackingRestoresEveryQuadrant) {
  for (float sx : {1.0f, -1.0f}) {
    for (float sz : {1.0f, -1.0f}) {
      Point3 n(0.36f * sx, 0.8f, 0.48f * sz);
      const Point3 back = UnpackTerrainNormal(PackTerrainNormal(n));
      SCOPED_TRACE(testing::Message() << sx << " " << sz);
      EXPECT_NEAR(back.x, n.x, 0.01f);
      EXPECT_NEAR(back.y, n.y, 0.01f);
      EXPECT_NEAR(back.z, n.z, 0.01f);
      EXPECT_NEAR(back.Length(), 1.0f, 1e-5f);
    }
  }
}

// ---- The object.

class TerrainTest : public testing::Test {
 protected:
  void SetUp() override {
    terrain_.SetLotSize(Lot(2688, 2688, 6));  // 449 x 449 vertices, cells of 6
  }

  // Sets the vertex's height in units.
  void SetHeight(int column, int row, float units) {
    terrain_.Heights()[terrain_.VertexIndex(column, row)] = static_cast<int16_t>(units * 16.0f);
  }
  // A world point at grid position (gx, gz).
  Point3 AtGrid(float gx, float gz) const {
    return Point3(gx * terrain_.CellSizeX(), 0.0f, gz * terrain_.CellSizeZ());
  }

  FakeApp app_;
  Terrain terrain_{1, 1};
};

TEST_F(TerrainTest, SizingAllocatesAFlatGridAndMarksItAllDirty) {
  EXPECT_EQ(terrain_.VerticesPerRow(), 449);
  EXPECT_EQ(terrain_.VerticesPerColumn(), 449);
  EXPECT_EQ(terrain_.Tiles().size(), 14u * 14u);
  EXPECT_EQ(TerrainCellSizeX(), 6.0f);
  const ScreenRect whole(0, 0, 449, 449);
  EXPECT_EQ(terrain_.GridBounds(), whole);
  EXPECT_EQ(terrain_.DirtyHeights(), whole);
  EXPECT_EQ(terrain_.DirtyRegions(), whole);
  const BoundingBox bounds = terrain_.GetBounds();
  EXPECT_FLOAT_EQ(bounds.max.x, 2688.0f);
  EXPECT_FLOAT_EQ(bounds.max.z, 2688.0f);
  EXPECT_FLOAT_EQ(terrain_.LotSize().y, 3600.0f);
  EXPECT_FLOAT_EQ(terrain_.TileSize().x, 192.0f);
  EXPECT_FLOAT_EQ(terrain_.MaskTexelSize().x, 192.0f / 250.0f);

  // Re-sizing discards every height and displacement.
  SetHeight(10, 10, 5);
  terrain_.OffsetsX()[7] = 12;
  terrain_.ClearDirtyHeights();
  terrain_.SetLotSize(Lot(3000, 3000, 6));
  EXPECT_EQ(terrain_.VerticesPerRow(), 513);
  EXPECT_EQ(terrain_.Heights()[terrain_.VertexIndex(10, 10)], 0);
  EXPECT_EQ(terrain_.OffsetsX()[7], 0);
  EXPECT_EQ(terrain_.Normals()[3], PackTerrainNormal(Point3(0, 1, 0)));
  EXPECT_EQ(terrain_.DirtyHeights(), ScreenRect(0, 0, 513, 513));
}

TEST_F(TerrainTest, DirtyRectanglesGrowUniteAndStayInsideTheGrid) {
  terrain_.ClearDirtyHeights();
  terrain_.ClearDirtyRegions();
  EXPECT_TRUE(terrain_.IsClean());
  struct Case {
    ScreenRect added;
    int grow;
    ScreenRect dirty;  // after the previous cases too
  };
  const Case cases[] = {
      {{10, 20, 30, 40}, 0, {10, 20, 30, 40}},
      {{50, 50, 60, 60}, 4, {10, 20, 64, 64}},
      {{-20, -20, 2, 2}, 4, {0, 0, 64, 64}},
      {{440, 440, 900, 900}, 0, {0, 0, 449, 449}},
  };
  for (const Case& c : cases) {
    terrain_.InvalidateHeights(c.added, c.grow);
    EXPECT_EQ(terrain_.DirtyHeights(), c.dirty);
  }
  EXPECT_FALSE(terrain_.IsClean());

  // Wholly outside, or empty: nothing changes.
  terrain_.InvalidateRegions(ScreenRect(500, 500, 600, 600), 2);
  terrain_.InvalidateRegions(ScreenRect(5, 5, 5, 9));
  EXPECT_EQ(terrain_.DirtyRegions(), ScreenRect());
}

TEST_F(TerrainTest, UpdateRebuildsOnlyWhenDirtyAndNotHeldBack) {
  static int rebuilds;
  static ScreenRect seen;
  rebuilds = 0;
  Terrain::SetRebuildHook([](Terrain& t, const ScreenRect& dirty) {
    ++rebuilds;
    seen = dirty;
    t.ClearDirtyHeights();
  });
  terrain_.SuspendRebuild();
  terrain_.Update();
  EXPECT_EQ(rebuilds, 0);
  terrain_.ResumeRebuild();
  terrain_.ResumeRebuild();  // an extra resume keeps the count at 0
  EXPECT_EQ(terrain_.GetSuspendCount(), 0);
  terrain_.BeginUpdate(0);
  terrain_.Update();
  EXPECT_EQ(rebuilds, 0);
  terrain_.EndUpdate();
  app_.walkthrough = true;
  terrain_.Update();
  EXPECT_EQ(rebuilds, 0);
  app_.walkthrough = false;
  terrain_.Update();
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(seen, ScreenRect(0, 0, 449, 449));
  terrain_.Update();  // clean now
  EXPECT_EQ(rebuilds, 1);
  Terrain::SetRebuildHook(nullptr);
}

TEST_F(TerrainTest, ClassFlagsPrioritiesAndSelection) {
  CreatorTerrain creator;
  std::unique_ptr<Control> made(creator.Create(4, 1));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassId(), kClassTerrain);
  EXPECT_EQ(creator.GetClassName(), QStringLiteral("Terrain"));

  EXPECT_EQ(terrain_.GetClassId(), kClassTerrain);
  EXPECT_TRUE(terrain_.IsKindOf(kClassObject));
  EXPECT_EQ(terrain_.GetUpdatePriority(), 0x1000000u);
  EXPECT_EQ(terrain_.GetRenderPriority(), 0x2000000u);
  EXPECT_TRUE(terrain_.HasFlags(0x400));
  EXPECT_TRUE(terrain_.HasFlags(0x20));
  EXPECT_FALSE(terrain_.HasFlags(0x20000));
  EXPECT_FALSE(terrain_.HasFlags(0x40000));
  terrain_.Select(true);
  EXPECT_FALSE(terrain_.IsSelected());
  terrain_.SelectInOrder(true);
  terrain_.Select(true);
  EXPECT_FALSE(terrain_.IsSelected());
}

TEST_F(TerrainTest, KeysHoldOnlyTheGroundTexture) {
  auto save = [](Terrain& t) {
    DynMemStream memory;
    PersistStream writer(&memory, false, false);
    t.Save(writer);
    const QString text(reinterpret_cast<const QChar*>(memory.Data()),
                       static_cast<qsizetype>(memory.Content().size() / 2));
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  };
  auto load = [](Terrain& t, const QStringList& lines) {
    DynMemStream memory;
    for (const QString& line : lines) memory.WriteLine(line);
    memory.Rewind();
    PersistStream reader(&memory, true, false);
    t.Load(reader);
  };

  terrain_.SetGroundTexture(QString());
  const QStringList empty = save(terrain_);
  ASSERT_FALSE(empty.isEmpty());
  EXPECT_EQ(empty.last(), QStringLiteral("Texture="));

  terrain_.SetGroundTexture(QStringLiteral("data\\terrain\\grass2.jpg"));
  const QStringList lines = save(terrain_);
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Texture=")));
  EXPECT_TRUE(lines.last().endsWith(QStringLiteral("grass2.jpg")));
  EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("Height")));

  // Reading back keeps the texture and sizes the grid anew.
  Terrain read(2, 1);
  load(read, lines);
  EXPECT_TRUE(read.GetGroundTexture().endsWith(QStringLiteral("grass2.jpg")));
  EXPECT_GT(read.VerticesPerRow(), kTerrainTileCells);
  EXPECT_EQ(read.DirtyHeights(), read.GridBounds());

  // Without the key, the default ground.
  QStringList withoutTexture = lines;
  withoutTexture.removeLast();
  Terrain bare(3, 1);
  load(bare, withoutTexture);
  EXPECT_EQ(bare.GetGroundTexture(), QString::fromLatin1(Terrain::kDefaultGroundTexture));
}

// ---- Queries.

TEST_F(TerrainTest, NearestVertexHeightAtCornersEdgesAndOutside) {
  SetHeight(1, 1, 2.5f);
  SetHeight(447, 447, -3.0f);
  SetHeight(0, 5, 9.0f);  // the border ring: never read
  SetHeight(100, 200, 7.0f);
  struct Case {
    float gx, gz;
    float height;
    uint8_t outside;
  };
  const Case cases[] = {
      {0.5f, 1.0f, 2.5f, 0},      // halves go away from zero: column 1
      {0.49f, 1.0f, 0.0f, 1},     // column 0 is border
      {1.4f, 0.6f, 2.5f, 0},
      {447.4f, 447.0f, -3.0f, 0}, // last usable vertex
      {447.5f, 447.0f, 0.0f, 1},  // the far border
      {0.0f, 5.0f, 0.0f, 1},
      {100.3f, 199.6f, 7.0f, 0},
      {-5.0f, 10.0f, 0.0f, 1},
      {10.0f, 1e9f, 0.0f, 1},     // far away: no overflow into the arrays
      {kNaN, 10.0f, 0.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gx << ", " << c.gz);
    uint8_t outside = 9;
    Point3 normal;
    EXPECT_FLOAT_EQ(terrain_.GetHeight(AtGrid(c.gx, c.gz), &normal, &outside), c.height);
    EXPECT_EQ(outside, c.outside);
    EXPECT_NEAR(normal.y, 1.0f, 1e-5f);
  }
}

TEST_F(TerrainTest, InterpolatedHeightIsPlanarPerTriangle) {
  // Cell (20, 30): only corner (21, 31) is raised, to 3 units.
  SetHeight(21, 31, 3.0f);
  struct Case {
    float gx, gz;
    float height;
  };
  const Case cases[] = {
      {20.75f, 30.25f, 0.75f},  // triangle B: planar, not the bilinear 0.5625
      {20.25f, 30.75f, 0.75f},  // triangle A
      {20.5f, 30.5f, 1.5f},     // on the diagonal
      {21.0f, 31.0f, 3.0f},     // the corner itself
      {20.0f, 30.0f, 0.0f},
      {21.0f, 30.5f, 1.5f},     // on the shared edge with the next cell
      {21.5f, 31.5f, 1.5f},     // the next cell's triangle meets it there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gx << ", " << c.gz);
    EXPECT_NEAR(terrain_.GetInterpolatedHeight(AtGrid(c.gx, c.gz), true), c.height, 1e-4f);
    EXPECT_NEAR(terrain_.GetInterpolatedHeight(AtGrid(c.gx, c.gz), false), c.height, 1e-4f);
  }
}

TEST_F(TerrainTest, InterpolatedHeightIsZeroNearAndBeyondTheEdge) {
  for (int i = 0; i < 449; ++i) {
    for (int j = 0; j < 449; ++j) SetHeight(i, j, 4.0f);
  }
  struct Case {
    float gx, gz;
    float height;
  };
  const Case cases[] = {
      {2.0f, 2.0f, 4.0f},     {446.9f, 10.0f, 4.0f}, {1.99f, 10.0f, 0.0f},
      {10.0f, 447.0f, 0.0f},  {-3.0f, 10.0f, 0.0f},  {1e9f, 1e9f, 0.0f},
      {kNaN, 10.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gx << ", " << c.gz);
    Point3 normal(5, 5, 5);
    EXPECT_FLOAT_EQ(terrain_.GetInterpolatedHeight(AtGrid(c.gx, c.gz), true, &normal), c.height);
    EXPECT_NEAR(normal.y, 1.0f, 1e-5f);
  }
  // Two cells from the edge the nearest-vertex height is real.
  EXPECT_FLOAT_EQ(terrain_.GetHeight(AtGrid(1.6f, 10.0f)), 4.0f);
}

TEST_F(TerrainTest, InterpolatedHeightFollowsDisplacedVertices) {
  // Vertex (10, 10) is 1 unit high and pulled half a cell toward +x.
  SetHeight(10, 10, 1.0f);
  terrain_.OffsetsX()[terrain_.VertexIndex(10, 10)] = 32;
  const Point3 at = AtGrid(10.5f, 10.0f);
  EXPECT_NEAR(terrain_.GetInterpolatedHeight(at, true), 1.0f, 1e-3f);
  EXPECT_NEAR(terrain_.GetInterpolatedHeight(at, false), 0.5f, 1e-3f);
  // The cell to the left of the vertex, which the vertex moved away from,
  // is found through the wider search.
  EXPECT_NEAR(terrain_.GetInterpolatedHeight(AtGrid(9.75f, 10.0f), true), 1.0f / 1.5f * 0.75f,
              1e-3f);
  Point3 world;
  terrain_.GetWorldVertex(world, 10, 10, terrain_.VertexIndex(10, 10));
  EXPECT_FLOAT_EQ(world.x, 10.5f * 6.0f);
  EXPECT_FLOAT_EQ(world.y, 1.0f);
}

TEST_F(TerrainTest, InterpolatedNormalBlendsTheTriangleCorners) {
  const Point3 tilted(0.6f, 0.8f, 0.0f);
  for (int i = 40; i <= 41; ++i) {
    for (int j = 40; j <= 41; ++j) {
      terrain_.Normals()[terrain_.VertexIndex(i, j)] = PackTerrainNormal(tilted);
    }
  }
  Point3 normal;
  terrain_.GetInterpolatedHeight(AtGrid(40.3f, 40.6f), true, &normal);
  EXPECT_NEAR(normal.x, 0.6f, 0.01f);
  EXPECT_NEAR(normal.y, 0.8f, 0.01f);
  EXPECT_NEAR(normal.Length(), 1.0f, 1e-4f);
}

TEST_F(TerrainTest, HeightRangeOfPoints) {
  SetHeight(10, 10, 2.0f);
  SetHeight(12, 10, 5.0f);
  SetHeight(14, 10, -1.5f);
  float low = 1, high = 1;
  terrain_.GetHeightRange({}, &low, &high);
  EXPECT_EQ(low, 0.0f);
  EXPECT_EQ(high, 0.0f);

  terrain_.GetHeightRange({AtGrid(10, 10), AtGrid(12, 10)}, &low, &high);
  EXPECT_FLOAT_EQ(low, 2.0f);
  EXPECT_FLOAT_EQ(high, 5.0f);

  // A point off the lot counts as ground at 0.
  terrain_.GetHeightRange({AtGrid(10, 10), AtGrid(12, 10), AtGrid(-40, 10)}, &low, &high);
  EXPECT_FLOAT_EQ(low, 0.0f);
  EXPECT_FLOAT_EQ(high, 5.0f);
  terrain_.GetHeightRange({AtGrid(14, 10), AtGrid(-40, 10)}, &low, &high);
  EXPECT_FLOAT_EQ(low, -1.5f);
  EXPECT_FLOAT_EQ(high, 0.0f);
}

// ---- Picking.

// The picks read the object's flags through the registered services.
class ObjectPickServices : public PickServices {
 public:
  uint32_t ObjectFlags(const Object& object) const override { return object.GetFlags(); }
};

class TerrainPickTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    previous_ = SetPickServices(&services_);
  }
  void TearDown() override { SetPickServices(previous_); }

  PickContext Pick(const Point3& from, const Point3& to, uint32_t flags = PickContext::kGround) {
    PickContext context;
    context.Init(from, to, flags, nullptr, nullptr, nullptr, 0);
    terrain_.HitTest(context);
    return context;
  }

  ObjectPickServices services_;
  PickServices* previous_ = nullptr;
};

TEST_F(TerrainPickTest, RaysHitTheGroundWhereItIs) {
  for (int i = 0; i < 449; ++i) {
    for (int j = 0; j < 449; ++j) SetHeight(i, j, 10.0f);
  }
  struct Case {
    const char* name;
    Point3 from, to;
    Point3 hit;
  };
  const Case cases[] = {
      {"straight down in one cell", {603, 500, 903}, {603, -500, 903}, {603, 10, 903}},
      {"slanting across many cells", {600, 400, 600}, {1200, -380, 1200}, {900, 10, 900}},
      {"slanting the other way", {1200, 400, 1200}, {600, -380, 600}, {900, 10, 900}},
      {"along x only", {300, 210, 900}, {2300, -190, 900}, {1300, 10, 900}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PickContext context = Pick(c.from, c.to);
    ASSERT_EQ(context.hitObject, &terrain_);
    EXPECT_NEAR(context.hitPoint.x, c.hit.x, 0.05f);
    EXPECT_NEAR(context.hitPoint.y, c.hit.y, 0.01f);
    EXPECT_NEAR(context.hitPoint.z, c.hit.z, 0.05f);
    EXPECT_NEAR(context.bestDistance, (c.hit - c.from).Length(), 0.05f);
  }
}

TEST_F(TerrainPickTest, AShortRayNearADisplacedVertexSearchesTheCellsAround) {
  // Vertex (10, 10), 1 unit high, pulled half a cell toward +x: the ground
  // over grid (10.3, 10.2) now belongs to the cell on the left, although
  // the ray starts and ends in cell (10, 10).
  SetHeight(10, 10, 1.0f);
  terrain_.OffsetsX()[terrain_.VertexIndex(10, 10)] = 32;
  const Point3 at = AtGrid(10.3f, 10.2f);
  const float ground = terrain_.GetInterpolatedHeight(at, true);
  ASSERT_GT(ground, 0.1f);
  const PickContext context = Pick(at + Point3(0, 2, 0), at + Point3(0, -2, 0));
  ASSERT_EQ(context.hitObject, &terrain_);
  EXPECT_NEAR(context.hitPoint.y, ground, 1e-3f);
}

TEST_F(TerrainPickTest, NormalOnlyWhenAsked) {
  const PickContext plain = Pick({603, 500, 903}, {603, -500, 903});
  ASSERT_EQ(plain.hitObject, &terrain_);
  EXPECT_EQ(plain.hitNormal.Length(), 0.0f);
  const PickContext withNormal =
      Pick({603, 500, 903}, {603, -500, 903}, PickContext::kGround | PickContext::kWantNormal);
  ASSERT_EQ(withNormal.hitObject, &terrain_);
  EXPECT_NEAR(withNormal.hitNormal.y, 1.0f, 1e-4f);
}

TEST_F(TerrainPickTest, OffTheLotTheGroundPlaneAnswers) {
  // A ray that misses the grid's clip box meets the plane y = 0.
  const PickContext outside = Pick({-1000, 500, -1000}, {-1000, -500, -600});
  ASSERT_EQ(outside.hitObject, &terrain_);
  EXPECT_NEAR(outside.hitPoint.y, 0.0f, 1e-4f);
  EXPECT_NEAR(outside.hitPoint.z, -800.0f, 1e-2f);

  // One that crosses the grid above every triangle hits nothing.
  const PickContext above = Pick({-100, 50, 900}, {3000, 50, 900});
  EXPECT_EQ(above.hitObject, nullptr);

  // A context that does not take ground surfaces never reaches the terrain.
  const PickContext refused = Pick({603, 500, 903}, {603, -500, 903}, PickContext::kWater);
  EXPECT_EQ(refused.hitObject, nullptr);
}

// ---- Draping.

TEST(TerrainDrapeGrid, InitRegistersTheTerrainUntilItGoes) {
  FakeApp app;
  TerrainSizing sizing = Terrain::GetDefaultSizing();
  sizing.lotX = sizing.lotZ = 2688.0f;
  sizing.cellSize = 6.0f;
  Terrain::SetDefaultSizing(sizing);
  {
    Terrain terrain(1, 1);
    terrain.Init();
    const TerrainGrid* grid = GetTerrainGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->CellSize().x, 6.0f);
    EXPECT_EQ(grid->CellSize().y, 6.0f);
    EXPECT_EQ(GridToWorld(3, 5).z, 30.0f);

    terrain.Heights()[terrain.VertexIndex(21, 31)] = 48;
    Point3 normal;
    EXPECT_NEAR(grid->InterpolatedHeight(Point3(20.75f * 6, 0, 30.25f * 6), &normal), 0.75f, 1e-4f);
    EXPECT_NEAR(grid->SurfaceHeight(Point3(20.75f * 6, 0, 30.25f * 6), 1, &normal), 0.75f, 1e-4f);

    struct Case {
      const char* name;
      BoundingBox box;
      int margin;
      bool ok;
      GridRect rect;
    };
    const Case cases[] = {
        {"inside", {{13, 0, 25}, {40, 5, 31}}, 0, true, {2, 4, 6, 5}},
        {"grown", {{13, 0, 25}, {40, 5, 31}}, 2, true, {0, 2, 8, 7}},
        {"clamped to the grid", {{-100, 0, 2600}, {30, 0, 9000}}, 1, true, {0, 432, 6, 447}},
        {"beside the grid", {{-900, 0, 10}, {-300, 0, 40}}, 1, false, {}},
        {"the empty box", BoundingBox(), 0, false, {}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      GridRect rect;
      ASSERT_EQ(grid->BoxToGridRect(c.box, c.margin, rect), c.ok);
      if (!c.ok) continue;
      EXPECT_EQ(rect.left, c.rect.left);
      EXPECT_EQ(rect.top, c.rect.top);
      EXPECT_EQ(rect.right, c.rect.right);
      EXPECT_EQ(rect.bottom, c.rect.bottom);
    }
  }
  EXPECT_EQ(GetTerrainGrid(), nullptr);
}

}  // namespace
