// Waterfall sheets: grid sizes, the fall/land/run simulation of a column,
// the alpha rules and the spray the sheet makes where the water lands.
#include "render/waterfallsheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/polyline.h"
#include "geometry/random.h"
#include "objects/general/accessory.h"
#include "render/bodies/accessoryeffects_maker.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

// Records the effects asked for.
class RecordingEffects : public AccessoryPartEffects {
 public:
  // Puts the recorder in place of the current effects and keeps those for the destructor, so it
  // receives the requests until its scope ends.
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
  // Far beyond the x values used here, so by default no pool is reached.
  float poolFromX = 1e9f;
  float poolHeight = 0.0f;
  // A step of the ground from this x on.
  float stepFromX = 1e9f;
  float stepHeight = 0.0f;
};

// The probe holds its own copy of ground, so changing the Ground afterwards has no effect until a
// new probe is made. It always reports a hit, looks only at from.x, and lets the pool win over the
// step where both apply.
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

// One simulated column, with row 0 at the top. Alpha is the top byte of the colour, so 0x7F336699
// gives 127.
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
  // The probe stays set through the build: FallColumn calls made after Prepare still use it.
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

// Points are compared at equal shares of the two edges, not with the nearest point. The reversed
// edge shows it: nearest points would give 0, but start against start is 10 apart. The fanned edge
// ends at 40 against 10 and 4 lower, so the result is the root of 30² + 4², about 30.27.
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

// The grid takes one column or row per 4 units, held between 32 and 128 columns and between 64 and
// 128 rows. A side of 20 would give 5 and a side of 1000 would give 250, so both are held.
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

// The column starts at 1000 over ground at 0, and its last row has fallen 0.96 × 19 × 20 / 2 =
// 182.4, so it never lands and only gravity sets the heights.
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
  // Row 12 is the first of the last eight and 7 steps from the end: 255 × 7 / 8 = 223.1, cut to
  // 223.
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
  // Row 0 counts too: the column starts at y = 0 but is set down on the ground at once instead of
  // falling the 3 units, so there is no landing to make a spray.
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
  // The probe made in Prepare copied the old height, so the new height takes effect only through
  // another probe.
  builder.SetGroundProbe(ProbeOf(ground, &pool));
  const Column c = Fall(builder, 0.0f, 100.0f, 64);
  // Holds the first row with alpha 1, the value of rows under the water. From there on the rows
  // must stay at 1 and at the pool's height, even the last eight, which would otherwise fade to 0.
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
  // The first two rows and the last eight fade by themselves, so full alpha is asked only between
  // them. Alpha 0 past the step is asked of the last rows as well.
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
  // A fixed seed makes any random choice in the build repeatable. The old seed goes back right
  // after the build, so later tests do not depend on this one.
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
  // An empty list would let the pair loop below pass without comparing anything.
  ASSERT_FALSE(builder.SprayPoints().empty());
  for (size_t a = 0; a < builder.SprayPoints().size(); ++a)
    for (size_t b = a + 1; b < builder.SprayPoints().size(); ++b)
      EXPECT_GE(builder.SprayPoints()[a].Distance(builder.SprayPoints()[b]), 3.0f);
}

// Variants 0 and 2 make a spray, while -1 and 3, just outside that range, make none. Effects
// switched off or a scale of 0 stop a good variant too.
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
    // The build above adds no spray of its own, or the cases expecting none would fail, so names
    // shows just this call. The point at x = 500 lies far from the small sheet at the origin.
    builder.EmitSpray(Point3(500, 0, 0), c.variant);
    EXPECT_EQ(!effects.names.empty(), c.made) << c.variant;
  }
}

// Index 12 is row 2, column 2, and its neighbours are 12 ± 5 and 12 ± 1. The diagonals 6, 8, 16
// and 18 stay opaque, and the cells cleared in this call do not clear their own neighbours in
// turn. The colour bits stay as they were.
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

// ---- The curtain of water over a pool's falling edge.

namespace {

// Records what a sheet asks of the walkthrough's effects.
class RecordingSheetEffects : public WaterSheetEffects {
 public:
  // Each recorder restores what it replaced, so nested ones have to be destroyed in the reverse
  // order of their creation.
  RecordingSheetEffects() : previous_(SetWaterSheetEffects(this)) {}
  ~RecordingSheetEffects() override { SetWaterSheetEffects(previous_); }

  struct Spray {
    Point3 point, direction;
    float size, velocity, alpha;
  };
  void AddSpray(const Point3& point, const Point3& direction, float size, float velocity,
                float alpha, Object&) override {
    sprays.push_back({point, direction, size, velocity, alpha});
  }
  void AddEffect(const QString& name, const Point3& point, const Point3&, Object&) override {
    effects.push_back(name);
    effectPoints.push_back(point);
  }
  bool AddRipple(const Point3& point, float amount, float rate, Object& water, Object&) override {
    ripples.push_back(point);
    rippleWaters.push_back(&water);
    // These checks run for each ripple that reaches this recorder, whichever test started it. The
    // amount is the same at flow 1 and at flow 0.5.
    EXPECT_FLOAT_EQ(amount, 0.04f);
    EXPECT_FLOAT_EQ(rate, 2.0f);
    return true;
  }
  int GetTimeOfDay() const override { return timeOfDay; }

  std::vector<Spray> sprays;
  std::vector<QString> effects;
  std::vector<Point3> effectPoints;
  std::vector<Point3> ripples;
  std::vector<Object*> rippleWaters;
  int timeOfDay = 2;

 private:
  WaterSheetEffects* previous_;
};

// A floor at a height: the pick hits where the segment crosses it, as
// water (kind 5) when the floor is a water surface.
WaterSheet::Picker FloorAt(float height, Object* water) {
  return [height, water](const Point3& from, const Point3& to, WaterSheet::Hit& hit) {
    // Only a segment that starts above the floor and ends on or below it hits. from.y is then
    // greater than to.y, so the division below cannot be by zero. From y = 0 to -12 with the floor
    // at -5, t is 5/12.
    if (!(from.y > height && to.y <= height)) return false;
    const float t = (from.y - height) / (from.y - to.y);
    hit.point = from + (to - from) * t;
    hit.object = water;
    hit.kind = water ? 5 : 0;
    return true;
  };
}

WaterSheet::Picker NoFloor() {
  return [](const Point3&, const Point3&, WaterSheet::Hit&) { return false; };
}

// The outward side of an edge as the sheet computes it at the ends.
std::vector<Point3> EndSides(const std::vector<Point3>& edge) {
  // The edge must give at least one normal, as front and back are read. Only the two end sides are
  // returned, the form in which WaterSheet::Build takes them.
  std::vector<Point3> normals;
  ComputePolylineNormals(edge, nullptr, normals, nullptr, nullptr, false);
  return {normals.front(), normals.back()};
}

uint32_t AlphaAt(const Mesh& mesh, int columns, int column, int row) {
  return mesh.ColourStream()->Data()[static_cast<size_t>(row) * columns + column] >> 24;
}

Point3 PositionAt(const Mesh& mesh, int columns, int column, int row) {
  const Vertex& v = mesh.Vertices()->Data()[static_cast<size_t>(row) * columns + column];
  return Point3(v.x, v.y, v.z);
}

const std::vector<Point3> kStraightEdge{Point3(0, 0, 0), Point3(48, 0, 0), Point3(96, 0, 0)};
// Out and down in the edge's frame: two bends, nothing in one line.
const std::vector<Point3> kProfile{Point3(0, 0, 0), Point3(6, -12, 0), Point3(10, -40, 0)};

class WaterSheetTest : public testing::Test {
 protected:
  FakeApp app;
  Accessory owner{1, 1};
  Accessory water{2, 1};
};

}  // namespace

// The scale is held between 0.5 and 2 before the level's share of 0.5, 0.75 or 1 is taken: level 2
// at scale 5 gives 0.75 × 2 = 1.5. A scale that is not a number counts as 1, and levels 0 and 4
// give no flow.
TEST_F(WaterSheetTest, FlowIsTheLevelsShareOfTheHeldScale) {
  struct Case {
    int level;
    float scale;
    float flow;
  };
  const Case cases[] = {{1, 1, 0.5f},  {2, 1, 0.75f},   {3, 1, 1},     {0, 1, 0},
                        {4, 1, 0},     {3, 0.1f, 0.5f}, {2, 5, 1.5f},  {1, NAN, 0.5f},
                        {3, 2, 2}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(WaterSheetFlow(c.level, c.scale), c.flow) << c.level << " " << c.scale;
}

TEST_F(WaterSheetTest, AStraightEdgeKeepsItsTwoEndColumns) {
  WaterSheet sheet(&owner);
  sheet.SetPicker(NoFloor());
  sheet.Build(kProfile, kStraightEdge, EndSides(kStraightEdge), 0x80336699u, 0.75f);
  ASSERT_NE(sheet.GetMesh(), nullptr);
  EXPECT_EQ(sheet.Columns(), 2);
  EXPECT_EQ(sheet.Rows(), 3);
  EXPECT_EQ(sheet.GetMesh()->VertexCount(), 6);
  EXPECT_FLOAT_EQ(sheet.GetFlowRate(), 0.75f);
  EXPECT_EQ(sheet.GetMaterial().RenderKind(), WaterSheet::kRenderKind);
  // The water's colour and opacity go with the sheet's own picture.
  EXPECT_EQ(sheet.GetMaterial().TextureName(),
            QStringLiteral("data\\pool\\water\\watersheet_hw.jpg"));
  // The top byte of the packed colour is the opacity, 0x80 or 128, and the lowest is the blue. The
  // opacity goes into the material, so the vertex alphas checked further down are still 255.
  EXPECT_NEAR(sheet.GetMaterial().Colour().a, 128.0f / 255.0f, 1e-4f);
  EXPECT_NEAR(sheet.GetMaterial().Colour().b, 0x99 / 255.0f, 1e-4f);

  const Mesh& mesh = *sheet.GetMesh();
  // The top row lies on the edge, lifted by 0.1; the sheet hangs outward.
  EXPECT_NEAR(PositionAt(mesh, 2, 0, 0).Distance(Point3(0, 0.1f, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(PositionAt(mesh, 2, 1, 0).Distance(Point3(96, 0.1f, 0)), 0.0f, 1e-4f);
  const Point3 side = EndSides(kStraightEdge).front();
  const Point3 bottom = PositionAt(mesh, 2, 0, 2);
  EXPECT_NEAR(bottom.y, -39.9f, 1e-4f);
  EXPECT_NEAR(bottom.Distance(side * 10.0f + Point3(0, -39.9f, 0)), 0.0f, 1e-3f);
  // u along the edge, v down the profile, one repeat every 36 units.
  const Vertex* v = mesh.Vertices()->Data();
  // Vertex 1 is the second column of the top row, and vertex 4 below is the first column of the
  // bottom row. v runs down the sheet as a negative number: 13.42 + 28.28 = 41.70 units give about
  // -1.16.
  EXPECT_NEAR(v[1].u, 96.0f / 36.0f, 1e-4f);
  const float length = std::sqrt(36.0f + 144.0f) + std::sqrt(16.0f + 784.0f);
  EXPECT_NEAR(v[4].v, -length / 36.0f, 1e-4f);
  // Nothing hit: the water shows all the way down.
  for (int row = 0; row < 3; ++row) EXPECT_EQ(AlphaAt(mesh, 2, 0, row), 255u) << row;
  EXPECT_TRUE(sheet.GetBounds().IsValid());
}

// The floor at -5 cuts the first profile segment, from 0 to -12, at 5/12 of its length. Row 1
// moves up to that point and row 2 lies on top of it, so the triangles between them have no area
// while the grid keeps its rows.
TEST_F(WaterSheetTest, ALandingOnTheSecondRowCollapsesTheRowsBelowIt) {
  RecordingSheetEffects effects;
  WaterSheet sheet(&owner);
  sheet.SetPicker(FloorAt(-5.0f, &water));
  sheet.Build(kProfile, kStraightEdge, EndSides(kStraightEdge), 0xFF336699u, 1.0f);
  ASSERT_NE(sheet.GetMesh(), nullptr);
  const Mesh& mesh = *sheet.GetMesh();
  for (int column = 0; column < 2; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(AlphaAt(mesh, 2, column, 0), 128u);
    EXPECT_EQ(AlphaAt(mesh, 2, column, 1), 0u);
    EXPECT_EQ(AlphaAt(mesh, 2, column, 2), 0u);
    EXPECT_NEAR(PositionAt(mesh, 2, column, 1).y, -4.9f, 1e-4f);
    EXPECT_EQ(PositionAt(mesh, 2, column, 2), PositionAt(mesh, 2, column, 1));
    EXPECT_NEAR(sheet.LandingPoints()[column].y, -5.0f, 1e-4f);
    EXPECT_EQ(sheet.LandingWaters()[column], &water);
  }
  // The landing's v is shortened to where the water stopped.
  const float landed = std::sqrt(36.0f + 144.0f) * 5.0f / 12.0f;
  EXPECT_NEAR(mesh.Vertices()->Data()[2].v, -landed / 36.0f, 1e-4f);
}

TEST_F(WaterSheetTest, WhereItLandsItSeedsSpraySoundAndRipples) {
  struct Case {
    const char* name;
    int timeOfDay;
    float flow;
    Object* floorWater;
    float alpha;
  };
  const Case cases[] = {
      {"noon on water", 2, 1.0f, &water, 1.0f},
      {"evening spray is dimmer", 5, 0.5f, &water, 0.35f},
      {"no ripples on a dry floor", 2, 1.0f, nullptr, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSheetEffects effects;
    effects.timeOfDay = c.timeOfDay;
    SetRandomSeed(7);
    WaterSheet sheet(&owner);
    sheet.SetPicker(FloorAt(-5.0f, c.floorWater));
    sheet.Build(kProfile, kStraightEdge, EndSides(kStraightEdge), 0xFF336699u, c.flow);
    // 96 units of landing line in pieces of 6: sixteen sprays, one sound.
    ASSERT_EQ(effects.sprays.size(), 16u);
    // Flow 1 gives f = 0.5 and a size of 1.25; flow 0.5 gives 0.375 and 0.9375.
    const float f = 0.25f + 0.25f * c.flow;
    for (const auto& spray : effects.sprays) {
      EXPECT_FLOAT_EQ(spray.size, 2.5f * f);
      EXPECT_FLOAT_EQ(spray.velocity, f);
      EXPECT_FLOAT_EQ(spray.alpha, c.alpha);
      // (0, 0, 3..6) tilted up an eighth of a turn about x, times f.
      const float reach = spray.direction.Length() / f;
      EXPECT_GE(reach, 3.0f - 1e-4f);
      EXPECT_LE(reach, 6.0f + 1e-4f);
      // An eighth of a turn shares the length equally between y and z; the absolute values leave
      // open to which side the spray points.
      EXPECT_NEAR(std::abs(spray.direction.y), std::abs(spray.direction.z), 1e-4f);
      EXPECT_NEAR(spray.direction.x, 0.0f, 1e-6f);
    }
    EXPECT_EQ(effects.effects, std::vector<QString>{QStringLiteral("sound_waterfall_slow")});
    EXPECT_EQ(effects.ripples.size(), c.floorWater ? 16u : 0u);
  }
}

TEST_F(WaterSheetTest, NeighbouringEdgesShareOneWaterfallSound) {
  RecordingSheetEffects effects;
  const std::vector<Point3> second{Point3(0, 0, 100), Point3(96, 0, 100)};
  // Both builds get the same placements, so the second adds no sound beside the first's. The
  // sprays are not thinned out this way: each sheet makes 16 along its 96 units.
  WaterSheetPlacements shared;
  WaterSheet a(&owner), b(&owner);
  a.SetPicker(FloorAt(-5.0f, nullptr));
  b.SetPicker(FloorAt(-5.0f, nullptr));
  a.Build(kProfile, kStraightEdge, EndSides(kStraightEdge), 0xFFFFFFFFu, 1.0f, &shared);
  b.Build(kProfile, second, EndSides(second), 0xFFFFFFFFu, 1.0f, &shared);
  EXPECT_EQ(effects.effects.size(), 1u);
  EXPECT_EQ(effects.sprays.size(), 32u);
}

TEST_F(WaterSheetTest, ASheetThinsOutAtARightAngledCorner) {
  const std::vector<Point3> corner{Point3(0, 0, 0), Point3(96, 0, 0), Point3(96, 0, 96)};
  WaterSheet sheet(&owner);
  sheet.SetPicker(NoFloor());
  sheet.Build(kProfile, corner, EndSides(corner), 0xFFFFFFFFu, 1.0f);
  ASSERT_NE(sheet.GetMesh(), nullptr);
  const Mesh& mesh = *sheet.GetMesh();
  const int columns = sheet.Columns();
  // How many columns the sheet puts along the edge is its own choice, so the corner's column is
  // found by its position in the top row and not by index.
  int cornerColumn = -1;
  for (int i = 0; i < columns; ++i) {
    if (PositionAt(mesh, columns, i, 0).Distance(Point3(96, 0.1f, 0)) < 1e-3f) cornerColumn = i;
  }
  ASSERT_GE(cornerColumn, 0);
  // A mitre of sqrt 2 leaves 1 - 2 (sqrt 2 - 1) = 0.17 of the water.
  const auto faded = static_cast<uint32_t>(255.0f * (1.0f - 2.0f * (std::sqrt(2.0f) - 1.0f)));
  EXPECT_NEAR(static_cast<int>(AlphaAt(mesh, columns, cornerColumn, 1)), static_cast<int>(faded), 1);
  EXPECT_EQ(AlphaAt(mesh, columns, 0, 1), 255u);
}

// One sheet is used for all the builds. A single profile point, a single edge point or only one
// end side leaves it without a mesh.
TEST_F(WaterSheetTest, BuildsNothingFromTooLittleOrTooMuch) {
  WaterSheet sheet(&owner);
  sheet.SetPicker(NoFloor());
  sheet.Build({Point3()}, kStraightEdge, EndSides(kStraightEdge), 0xFFFFFFFFu, 1.0f);
  EXPECT_EQ(sheet.GetMesh(), nullptr);
  sheet.Build(kProfile, {Point3()}, {Point3(0, 0, 1), Point3(0, 0, 1)}, 0xFFFFFFFFu, 1.0f);
  EXPECT_EQ(sheet.GetMesh(), nullptr);
  sheet.Build(kProfile, kStraightEdge, {Point3(0, 0, 1)}, 0xFFFFFFFFu, 1.0f);
  EXPECT_EQ(sheet.GetMesh(), nullptr);

  // A zigzag profile of 400 rows over a 500-column edge is more than one
  // mesh holds.
  std::vector<Point3> zigzag;
  // Alternate points step 3 out and back, so no row lies in line with its neighbours and none can
  // be dropped as straight. The edge below does the same with 6 in z.
  for (int j = 0; j < 400; ++j) zigzag.emplace_back(static_cast<float>(j % 2) * 3.0f, -j * 2.0f, 0);
  const std::vector<Point3> wavy = [] {
    std::vector<Point3> points;
    for (int i = 0; i <= 600; ++i) points.emplace_back(i * 24.0f, 0, (i % 2) * 6.0f);
    return points;
  }();
  sheet.Build(zigzag, wavy, EndSides(wavy), 0xFFFFFFFFu, 1.0f);
  EXPECT_EQ(sheet.GetMesh(), nullptr);
  // The log line shows that the size limit stopped the build, and not one of the input checks
  // tried above.
  ASSERT_FALSE(app.logLines.isEmpty());
  EXPECT_TRUE(app.logLines.last().contains(QStringLiteral("more than a mesh holds")));
}

TEST_F(WaterSheetTest, DrawsOnlyInTheViewPass) {
  NullDevice device;
  // The device is a local, so the previous one has to go back before the test ends, or a pointer
  // to a dead object would stay behind. The checks in between are EXPECT, which do not leave the
  // test early.
  Device* previous = SetDevice(&device);
  WaterSheet sheet(&owner);
  sheet.SetPicker(NoFloor());
  {
    RenderContext context{Matrix4(), Matrix4()};
    sheet.Draw(context);
    EXPECT_EQ(context.DeferredCount(), 0u);  // nothing built yet
  }
  sheet.Build(kProfile, kStraightEdge, EndSides(kStraightEdge), 0xFFFFFFFFu, 1.0f);
  for (int pass : {RenderContext::kPassReflection, RenderContext::kPassRefraction}) {
    // The pass is the third argument; the contexts made without it stand for the view pass.
    RenderContext context{Matrix4(), Matrix4(), pass};
    sheet.Draw(context);
    EXPECT_EQ(context.DeferredCount(), 0u) << pass;
  }
  {
    RenderContext context{Matrix4(), Matrix4()};
    sheet.Draw(context);
    EXPECT_EQ(context.DeferredCount(), 1u);
    context.FlushDeferred();
  }
  // With the grey flag set, even a built sheet in the view pass is not queued.
  device.SetGreyFlag(true);
  {
    RenderContext context{Matrix4(), Matrix4()};
    sheet.Draw(context);
    EXPECT_EQ(context.DeferredCount(), 0u);
  }
  device.SetGreyFlag(false);
  SetDevice(previous);
}
