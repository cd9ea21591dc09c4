// Waterfall sheets: grid sizes, the fall/land/run simulation of a column,
// the alpha rules and the spray the sheet makes where the water lands.
#include "render/waterfallsheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/random.h"
#include "objects/general/accessory.h"
#include "render/accessoryfx.h"
#include "render/mesh.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

// Records the effects asked for.
class RecordingEffects : public AccessoryPartEffects {
 public:
  RecordingEffects() : previous_(SetAccessoryPartEffects(this)) {}
  ~RecordingEffects() override { SetAccessoryPartEffects(previous_); }
  void AddWater(Accessory&, Part&, const Matrix4&, std::unique_ptr<AccessoryWater>&) override {}
  void AddBirdPlaces(Accessory&, Part&, const Matrix4&) override {}
  Definition FindEffect(const QString&) override { return Definition::kOther; }
  void AddEffect(const QString& name, const Point3& position, const Point3&,
                 Accessory&) override {
    names.push_back(name);
    points.push_back(position);
  }
  std::vector<QString> names;
  std::vector<Point3> points;

 private:
  AccessoryPartEffects* previous_;
};

// Ground of a fixed height, or a pool surface at a height over the x range.
struct Ground {
  float height = 0.0f;
  float poolFromX = 1e9f;
  float poolHeight = 0.0f;
  // A step of the ground from this x on.
  float stepFromX = 1e9f;
  float stepHeight = 0.0f;
};

SheetGroundProbe ProbeOf(const Ground& ground, Object* pool) {
  return [ground, pool](const Point3& from, const Point3&) {
    SheetGroundHit hit;
    hit.hit = true;
    if (from.x >= ground.poolFromX) {
      hit.height = ground.poolHeight;
      hit.water = pool;
    } else {
      hit.height = from.x >= ground.stepFromX ? ground.stepHeight : ground.height;
    }
    return hit;
  };
}

struct Column {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> colours;
  int rows;
  float Height(int j) const { return vertices[static_cast<size_t>(j)].y; }
  uint32_t Alpha(int j) const { return colours[static_cast<size_t>(j)] >> 24; }
};

// One column from (0, topY, 0) to (length, 0, 0), with rows rows.
Column Fall(WaterfallSheetBuilder& builder, float topY, float length, int rows) {
  Column c{std::vector<Vertex>(static_cast<size_t>(rows)),
           std::vector<uint32_t>(static_cast<size_t>(rows)), rows};
  builder.FallColumn(c.vertices.data(), c.colours.data(), 1, rows, 0, Point3(0, topY, 0),
                     Point3(length, 0, 0), 0.5f);
  return c;
}

// A builder ready for FallColumn with effects on (Build sets them).
void Prepare(WaterfallSheetBuilder& builder, Accessory& owner, const Ground& ground,
             Object* pool) {
  builder.SetGroundProbe(ProbeOf(ground, pool));
  // An empty build sets owner, spacing and the effects switch.
  builder.Build(&owner, RenderMaterial(), {Point3(0, 0, 0), Point3(1, 0, 0)}, 1.0f,
                {Point3(0, 0, 0), Point3(1, 0, 0)}, 1.0f, 30.0f, 0.5f, 0.0f, 0.3f, true);
}

class WaterfallSheetTest : public testing::Test {
 protected:
  FakeApp app;
};

}  // namespace

TEST_F(WaterfallSheetTest, MaxEdgeDistanceSamplesCorrespondingPoints) {
  const std::vector<Point3> a{Point3(0, 0, 0), Point3(10, 0, 0)};
  const std::vector<Point3> shifted{Point3(0, -5, 0), Point3(10, -5, 0)};
  const std::vector<Point3> reversed{Point3(10, 0, 0), Point3(0, 0, 0)};
  const std::vector<Point3> fanned{Point3(0, -4, 0), Point3(40, -4, 0)};
  struct Case {
    const std::vector<Point3>* b;
    float lengthB;
    int samples;
    float expected;
  } cases[] = {
      {&a, 10, 8, 0.0f},           // the same edge
      {&shifted, 10, 0, 5.0f},     // a parallel edge; 0 samples still take the ends
      {&reversed, 10, 5, 10.0f},   // crossing: the ends lie furthest apart
      {&fanned, 40, 3, std::sqrt(30.0f * 30.0f + 16.0f)},  // widening: the far ends
  };
  for (const Case& c : cases)
    EXPECT_NEAR(MaxEdgeDistance(a, *c.b, 10.0f, c.lengthB, c.samples), c.expected, 1e-3f);
}

TEST_F(WaterfallSheetTest, GridSizesAreRoundedAndClamped) {
  struct Case {
    float width, drop;
    int columns, rows;
  } cases[] = {
      {20, 20, 32, 64},      // a small sheet gets the least grid
      {200, 300, 50, 75},    // 200 / 4 columns, 300 / 4 rows
      {1000, 1000, 128, 128},  // a very large one the most
  };
  for (const Case& c : cases) {
    WaterfallSheetBuilder builder;
    builder.SetGroundProbe([](const Point3&, const Point3&) { return SheetGroundHit{}; });
    const std::vector<Point3> top{Point3(0, c.drop, 0), Point3(c.width, c.drop, 0)};
    const std::vector<Point3> bottom{Point3(0, 0, 0), Point3(c.width, 0, 0)};
    std::unique_ptr<Mesh> mesh = builder.Build(nullptr, RenderMaterial(), top, c.width, bottom,
                                               c.width, 30, 0.5f, 0.5f, 0.3f, false);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->VertexCount(), c.columns * c.rows) << c.width;
    EXPECT_EQ(mesh->TriangleCount(), 2 * (c.columns - 1) * (c.rows - 1));
  }
  ASSERT_FALSE(app.logLines.isEmpty());
  EXPECT_TRUE(app.logLines.back().startsWith(QStringLiteral("Waterfall build time: ")));
}

TEST_F(WaterfallSheetTest, WaterFallsFreelyUnderGravity) {
  Accessory owner(1, 1);
  WaterfallSheetBuilder builder;
  Prepare(builder, owner, Ground{}, nullptr);
  const Column c = Fall(builder, 1000.0f, 10.0f, 20);
  // 19.2 units/s gained per 0.05 s row: row j lies 0.96 × j (j + 1) / 2 lower.
  for (int j = 0; j < c.rows; ++j)
    EXPECT_NEAR(c.Height(j), 1000.0f - 0.96f * static_cast<float>(j * (j + 1)) / 2.0f, 1e-2f);
  // The first two rows fade in, the last eight out.
  EXPECT_EQ(c.Alpha(0), 0u);
  EXPECT_EQ(c.Alpha(1), 127u);
  EXPECT_EQ(c.Alpha(5), 255u);
  EXPECT_EQ(c.Alpha(12), 223u);
  EXPECT_EQ(c.Alpha(19), 0u);
}

TEST_F(WaterfallSheetTest, SheetOnFlatGroundFollowsTheGroundWithoutSplash) {
  RecordingEffects effects;
  Accessory owner(1, 1);
  WaterfallSheetBuilder builder;
  Ground ground;
  ground.height = -3.0f;  // the top edge lies 3 above the ground
  Prepare(builder, owner, ground, nullptr);
  const Column c = Fall(builder, 0.0f, 200.0f, 64);
  for (int j = 0; j < c.rows; ++j) EXPECT_FLOAT_EQ(c.Height(j), -3.0f) << j;
  EXPECT_TRUE(effects.names.empty());
}

TEST_F(WaterfallSheetTest, SheetIntoAPoolVanishesUnderTheWaterWithOneSpray) {
  RecordingEffects effects;
  Accessory owner(1, 1);
  Accessory pool(2, 2);  // any object stands for the pool
  WaterfallSheetBuilder builder;
  Ground ground;
  ground.poolFromX = 30.0f;
  ground.poolHeight = -50.0f;
  Prepare(builder, owner, ground, &pool);
  // The ground before the pool lies far below: the water falls, reaches the
  // pool's surface and stays under it.
  ground.height = -500.0f;
  builder.SetGroundProbe(ProbeOf(ground, &pool));
  const Column c = Fall(builder, 0.0f, 100.0f, 64);
  int first = -1;
  for (int j = 0; j < c.rows; ++j) {
    if (first < 0 && c.Alpha(j) == 1u) first = j;
    if (first >= 0) {
      EXPECT_EQ(c.Alpha(j), 1u) << j;
      EXPECT_FLOAT_EQ(c.Height(j), -50.0f) << j;
    }
  }
  ASSERT_GT(first, 0);
  // Rows before the pool are above x = 30.
  EXPECT_GE(c.vertices[static_cast<size_t>(first)].x, 30.0f);
  ASSERT_EQ(effects.names.size(), 1u);
  EXPECT_EQ(effects.names[0], QStringLiteral("waterfall_spray_sm"));
  EXPECT_FLOAT_EQ(effects.points[0].y, -50.0f);
}

TEST_F(WaterfallSheetTest, WaterBlockedByRisingGroundTurnsClear) {
  Accessory owner(1, 1);
  WaterfallSheetBuilder builder;
  Ground ground;
  ground.height = -2.0f;
  ground.stepFromX = 50.0f;
  ground.stepHeight = 20.0f;  // more than 4 above the lowest height reached
  Prepare(builder, owner, ground, nullptr);
  const Column c = Fall(builder, 0.0f, 100.0f, 64);
  for (int j = 2; j < c.rows; ++j) {
    if (c.vertices[static_cast<size_t>(j)].x >= 50.0f)
      EXPECT_EQ(c.Alpha(j), 0u) << j;
    else if (j < c.rows - 8)
      EXPECT_EQ(c.Alpha(j), 255u) << j;
  }
}

TEST_F(WaterfallSheetTest, SideColumnsAreClearAndSprayKeepsItsSpacing) {
  RecordingEffects effects;
  Accessory owner(1, 1);
  WaterfallSheetBuilder builder;
  Ground ground;
  ground.height = -100.0f;
  builder.SetGroundProbe(ProbeOf(ground, nullptr));
  const uint32_t seed = GetRandomSeed();
  SetRandomSeed(7);
  const std::vector<Point3> top{Point3(0, 0, 0), Point3(160, 0, 0)};
  const std::vector<Point3> bottom{Point3(0, -100, 80), Point3(160, -100, 80)};
  std::unique_ptr<Mesh> mesh =
      builder.Build(&owner, RenderMaterial(), top, 160, bottom, 160, 30, 0.5f, 1.0f, 0.3f, true);
  SetRandomSeed(seed);
  ASSERT_TRUE(mesh);
  const int columns = 40;
  const int rows = mesh->VertexCount() / columns;
  ASSERT_EQ(columns * rows, mesh->VertexCount());
  const std::vector<uint32_t>& colours = mesh->ColourStream()->Items();
  bool anyOpaque = false;
  for (int j = 0; j < rows; ++j) {
    EXPECT_EQ(colours[static_cast<size_t>(j) * columns] >> 24, 0u);
    EXPECT_EQ(colours[static_cast<size_t>(j) * columns + columns - 1] >> 24, 0u);
    anyOpaque = anyOpaque || (colours[static_cast<size_t>(j) * columns + columns / 2] >> 24) > 200;
  }
  EXPECT_TRUE(anyOpaque);
  // Density 100 %: sprays at least 3 apart.
  EXPECT_FLOAT_EQ(builder.SpraySpacing(), 3.0f);
  ASSERT_FALSE(builder.SprayPoints().empty());
  for (size_t a = 0; a < builder.SprayPoints().size(); ++a)
    for (size_t b = a + 1; b < builder.SprayPoints().size(); ++b)
      EXPECT_GE(builder.SprayPoints()[a].Distance(builder.SprayPoints()[b]), 3.0f);
}

TEST_F(WaterfallSheetTest, NoSprayWithEffectsOffOrTinySprayOrBadVariant) {
  RecordingEffects effects;
  Accessory owner(1, 1);
  struct Case {
    bool effectsOn;
    float scale;
    int variant;
    bool made;
  } cases[] = {{true, 0.5f, 2, true},    {false, 0.5f, 2, false}, {true, 0.0f, 2, false},
               {true, 0.5f, 3, false},   {true, 0.5f, -1, false}, {true, 0.5f, 0, true}};
  for (const Case& c : cases) {
    effects.names.clear();
    WaterfallSheetBuilder builder;
    builder.SetGroundProbe([](const Point3&, const Point3&) { return SheetGroundHit{}; });
    builder.Build(&owner, RenderMaterial(), {Point3(0, 0, 0), Point3(1, 0, 0)}, 1.0f,
                  {Point3(0, 0, 0), Point3(1, 0, 0)}, 1.0f, 30, c.scale, 0.5f, 0.3f, c.effectsOn);
    builder.EmitSpray(Point3(500, 0, 0), c.variant);
    EXPECT_EQ(!effects.names.empty(), c.made) << c.variant;
  }
}

TEST_F(WaterfallSheetTest, ErosionClearsTheFourNeighboursOfAClearCell) {
  std::vector<uint32_t> block(25, 0xFFFFFFFFu);
  block[12] = 0x00FFFFFFu;  // the centre of 5 x 5
  ErodeAlphaChannel(block.data(), 5, 5, 1, 0, 0);
  for (int i = 0; i < 25; ++i) {
    const bool cleared = i == 12 || i == 7 || i == 17 || i == 11 || i == 13;
    EXPECT_EQ(block[static_cast<size_t>(i)] >> 24, cleared ? 0u : 255u) << i;
    EXPECT_EQ(block[static_cast<size_t>(i)] & 0xFFFFFFu, 0xFFFFFFu);
  }
}
