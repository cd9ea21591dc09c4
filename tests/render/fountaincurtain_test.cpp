// Fountain water: the grid of one bell, trumpet or curtain stream, its
// profiles, where it turns transparent, and the spray it puts where it
// meets something.
#include "render/fountaincurtain.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "objects/general/accessory.h"
#include "render/bodies/accessoryeffects_maker.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

// Records the spray the builder asks for.
class SprayRecorder : public AccessoryPartEffects {
 public:
  void AddWater(Accessory&, Part&, const Matrix4&, std::unique_ptr<AccessoryWater>&) override {}
  void AddBirdPlaces(Accessory&, Part&, const Matrix4&) override {}
  Definition FindEffect(const QString&) override { return Definition::kOther; }
  void AddEffect(const QString& name, const Point3& position, const Point3&, Accessory&) override {
    names.push_back(name);
    points.push_back(position);
  }
  std::vector<QString> names;
  std::vector<Point3> points;
};

// Ground of the given height under every plan point (a height function),
// hit by vertical picks that reach it; other picks hit what `segmentHit`
// says.
struct FakeGround {
  std::function<float(float x, float z)> height = [](float, float) { return 0.0f; };
  bool segmentHit = false;
  // Segment picks hit only once their end lies this far out in plan.
  float segmentHitBeyond = 0.0f;
  int segmentPicks = 0;

  FountainCurtainBuilder::Picker Picker() {
    return [this](const Point3& from, const Point3& to, uint32_t, bool,
                  FountainCurtainBuilder::Hit& hit) {
      if (from.x == to.x && from.z == to.z) {
        const float h = height(from.x, from.z);
        if (h > from.y || h < to.y) return false;
        hit.point = Point3(from.x, h, from.z);
        return true;
      }
      ++segmentPicks;
      if (!segmentHit || std::hypot(to.x, to.z) < segmentHitBeyond) return false;
      hit.point = to;
      return true;
    };
  }
};

uint8_t AlphaAt(const Mesh& mesh, int index) {
  return static_cast<uint8_t>(mesh.ColourStream()->Items()[static_cast<size_t>(index)] >> 24);
}

class FountainCurtainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    previousEffects_ = SetAccessoryPartEffects(&spray_);
  }
  void TearDown() override {
    SetAccessoryPartEffects(previousEffects_);
    SetDevice(previousDevice_);
  }

  // A stream of the kind from a box of the size standing on the ground,
  // its centre at the top of the box.
  Mesh* Build(int kind, const Point3& size, bool effectsOn, float density = 0.5f,
              FakeGround* ground = nullptr) {
    const BoundingBox box(Point3(-size.x / 2, 0, -size.z / 2),
                          Point3(size.x / 2, size.y, size.z / 2));
    FountainCurtainBuilder builder;
    builder.SetPicker(ground ? ground->Picker() : ground_.Picker());
    Mesh* mesh = builder.Build(kind, &owner_, part_, RenderMaterial(), Point3(0, size.y, 0), box,
                               1.0f, density, 0.2f, effectsOn);
    spraySpacing_ = builder.SpraySpacing();
    return mesh;
  }

  FakeApp app_;
  NullDevice device_;
  SprayRecorder spray_;
  FakeGround ground_;
  Accessory owner_{1, 1};
  Part part_{QStringLiteral("$$$FountainWaterMesh"), nullptr};
  float spraySpacing_ = 0.0f;

 private:
  Device* previousDevice_ = nullptr;
  AccessoryPartEffects* previousEffects_ = nullptr;
};

TEST(FountainCurtainGrid, SidesAreRoundedAndKeptWithin32To64) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::pair<float, int>> cases = {{2.0f, 32},   {32.4f, 32}, {32.5f, 33},
                                                    {40.49f, 40}, {63.5f, 64}, {500.0f, 64},
                                                    {-7.0f, 32},  {nan, 32}};
  for (const auto& [steps, side] : cases)
    EXPECT_EQ(FountainCurtainBuilder::GridSide(steps), side) << steps;
}

TEST_F(FountainCurtainTest, GridSizeFollowsTheBox) {
  struct Case {
    int kind;
    Point3 size;
    int columns, rows;
  };
  const std::vector<Case> cases = {
      // A 4 high box still gets 32 rows; radius 5 + 6: 11 x 6.28 / 2 = 34.5.
      {FountainCurtainBuilder::kBell, {10, 4, 8}, 35, 32},
      // The curtain's rim lies 12 out: (5 + 12) x 3.14 = 53.4.
      {FountainCurtainBuilder::kCurtain, {10, 90, 10}, 53, 45},
      // A very wide, very tall stream is capped at 64 both ways.
      {FountainCurtainBuilder::kTrumpet, {400, 300, 20}, 64, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Mesh* mesh = Build(c.kind, c.size, false);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->VertexCount(), c.columns * c.rows);
    EXPECT_EQ(mesh->TriangleCount(), (c.columns - 1) * (c.rows - 1) * 2);
  }
}

TEST_F(FountainCurtainTest, BellThatHitsNothingStaysOpaqueAndClosesItsRing) {
  ground_.height = [](float, float) { return -1000.0f; };
  Mesh* mesh = Build(FountainCurtainBuilder::kBell, {20, 40, 20}, true);
  ASSERT_EQ(part_.Meshes().size(), 1u);
  EXPECT_EQ(part_.Meshes()[0], mesh);
  EXPECT_FALSE(part_.HasFlag(Part::kLightmapped));
  EXPECT_FALSE(part_.HasFlag(Part::kCastsShadows));
  EXPECT_EQ(mesh->TransparencyMode(), Mesh::kAlwaysTransparent);

  const int columns = static_cast<int>(std::lround((10 + 6) * 6.28f / 2));
  const int rows = 32;
  ASSERT_EQ(mesh->VertexCount(), columns * rows);
  for (int i = 0; i < mesh->VertexCount(); ++i) ASSERT_EQ(AlphaAt(*mesh, i), 255) << i;

  const std::vector<Vertex>& v = mesh->Vertices()->Items();
  for (int row = 0; row < rows; ++row) {
    const Vertex& first = v[row * columns];
    const Vertex& last = v[row * columns + columns - 1];
    EXPECT_NEAR(first.x, last.x, 1e-3f);
    EXPECT_NEAR(first.z, last.z, 1e-3f);
    EXPECT_FLOAT_EQ(first.u, 0.0f);
    EXPECT_FLOAT_EQ(last.u, 1.0f);
    EXPECT_FLOAT_EQ(first.v, static_cast<float>(row) / (rows - 1));
  }
  // Every column starts at the centre and ends on the rim at the bottom of
  // the box: column 0 points along +z.
  EXPECT_NEAR(v[0].y, 40.0f, 1e-3f);
  EXPECT_NEAR(v[0].z, 0.0f, 1e-3f);
  const Vertex& end = v[(rows - 1) * columns];
  EXPECT_NEAR(end.y, 0.0f, 1e-3f);
  EXPECT_NEAR(end.z, 16.0f, 1e-3f);
  EXPECT_NEAR(end.x, 0.0f, 1e-3f);
  // Nothing was hit, so no spray.
  EXPECT_TRUE(spray_.points.empty());
  // Every build logs how long it took.
  ASSERT_FALSE(app_.logLines.isEmpty());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Fountain build time: \\d+ ms$"))
                  .match(app_.logLines.last())
                  .hasMatch())
      << app_.logLines.last().toStdString();
}

TEST_F(FountainCurtainTest, TrumpetRisesBeforeItFalls) {
  Mesh* bell = Build(FountainCurtainBuilder::kBell, {20, 40, 20}, false);
  Mesh* trumpet = Build(FountainCurtainBuilder::kTrumpet, {20, 40, 20}, false);
  auto highest = [](const Mesh& mesh) {
    float top = -1e9f;
    for (const Vertex& v : mesh.Vertices()->Items()) top = std::max(top, v.y);
    return top;
  };
  // The bell's middle point lies below its centre, the trumpet's 20 (half
  // the height) higher.
  EXPECT_LT(highest(*bell), 42.0f);
  EXPECT_GT(highest(*trumpet), 50.0f);
}

TEST_F(FountainCurtainTest, StreamStoppedAtItsFirstPickShowsOnlyItsFirstRow) {
  ground_.segmentHit = true;
  Mesh* mesh = Build(FountainCurtainBuilder::kBell, {20, 40, 20}, true);
  const int columns = mesh->VertexCount() / 32;
  for (int i = 0; i < mesh->VertexCount(); ++i)
    ASSERT_EQ(AlphaAt(*mesh, i), i < columns ? 255 : 0) << i;
  // Outside the walkthrough nothing is picked along the water.
  ground_.segmentPicks = 0;
  Mesh* editor = Build(FountainCurtainBuilder::kBell, {20, 40, 20}, false);
  EXPECT_EQ(ground_.segmentPicks, 0);
  EXPECT_EQ(AlphaAt(*editor, editor->VertexCount() - 1), 255);
}

TEST_F(FountainCurtainTest, CurtainTurnsTransparentWhereItWouldRunUphill) {
  // A basin floor at 0 out to 15 from the centre, a rim 10 high beyond.
  ground_.height = [](float x, float z) { return std::hypot(x, z) < 15.0f ? 0.0f : 10.0f; };
  Mesh* mesh = Build(FountainCurtainBuilder::kCurtain, {10, 5, 10}, false);
  const std::vector<Vertex>& v = mesh->Vertices()->Items();
  int raised = 0;
  for (int i = 0; i < mesh->VertexCount(); ++i) {
    // The film lies 0.5 over the floor; anything more than 2 above it has
    // been stopped.
    if (v[i].y > 0.5f + 2.0f + 1e-3f) {
      ++raised;
      ASSERT_EQ(AlphaAt(*mesh, i), 0) << i;
    }
  }
  EXPECT_GT(raised, 0);
  // The film on the floor near the centre still shows.
  const int columns = mesh->VertexCount() / 32;
  EXPECT_NEAR(v[columns * 3].y, 0.5f, 1e-3f);
  EXPECT_GT(AlphaAt(*mesh, columns * 3 + 5), 0);
}

TEST_F(FountainCurtainTest, SprayKeepsItsSpacingByDensity) {
  ground_.segmentHit = true;
  ground_.segmentHitBeyond = 20.0f;
  for (const auto& [density, spacing] : {std::pair{1.0f, 3.0f}, std::pair{0.0f, 6.0f}}) {
    SCOPED_TRACE(density);
    spray_.points.clear();
    spray_.names.clear();
    // Every column stops on a ring 20 round the centre.
    Build(FountainCurtainBuilder::kBell, {60, 30, 60}, true, density);
    EXPECT_FLOAT_EQ(spraySpacing_, spacing);
    ASSERT_GE(spray_.points.size(), 2u);
    for (size_t a = 0; a < spray_.points.size(); ++a) {
      EXPECT_EQ(spray_.names[a], "fountain_spray_sm");
      for (size_t b = a + 1; b < spray_.points.size(); ++b)
        EXPECT_GE(spray_.points[a].Distance(spray_.points[b]), spacing);
    }
  }
}

TEST_F(FountainCurtainTest, NoSprayOutsideTheWalkthroughOrWithoutAnEnvironment) {
  FountainCurtainBuilder builder;
  EXPECT_FALSE(builder.EmitSpray(Point3(), 1));  // no owner, effects not set up
  ground_.segmentHit = true;
  SetAccessoryPartEffects(nullptr);
  Build(FountainCurtainBuilder::kBell, {20, 40, 20}, true);
  SetAccessoryPartEffects(&spray_);
  EXPECT_TRUE(spray_.points.empty());
}

}  // namespace
