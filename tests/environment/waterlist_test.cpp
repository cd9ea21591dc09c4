// An accessory's water surfaces: part waters laid over "fx_pool" parts
// (grid size, where the water shows), drawn with the accessory's
// transparency, picked, stirred, and given ripple emitters.
#include "render/environment/waterlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "geometry/pickcontext.h"
#include "objects/general/accessory.h"
#include "render/environment/effect.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"
#include "support/stubobjectscene.h"

namespace {

// One upward-facing triangle over the half of the rectangle (x0, z0) -
// (x1, z1) at the height on the x0 side of its diagonal, and one point at
// the far corner so that the part's box spans the whole rectangle.
Mesh* HalfBasin(float x0, float z0, float x1, float z1, float y) {
  std::vector<Vertex> v = {{x0, y, z0, 0, 1, 0, 0, 0},
                           {x0, y, z1, 0, 1, 0, 0, 1},
                           {x1, y, z0, 0, 1, 0, 1, 0},
                           {x1, y, z1, 0, 1, 0, 1, 1}};
  // Wound so that the normal points up.
  std::vector<uint16_t> i = {0, 1, 2};
  return new Mesh(v.data(), i.data(), 0, 4, 3, RenderMaterial(), nullptr);
}

struct PlacedRipple {
  int cell;
  int waterIndex;
  float amount, rate, lifetime;
  bool toTool;
};
std::vector<PlacedRipple> gPlaced;
void RecordRipple(int cell, Accessory&, int waterIndex, float amount, float rate, float lifetime,
                  Object* tool) {
  gPlaced.push_back({cell, waterIndex, amount, rate, lifetime, tool != nullptr});
}

class WaterListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    previousPlacer_ = SetWaterRipplePlacer(&RecordRipple);
    model_.MakeEmpty();
    gPlaced.clear();
  }
  void TearDown() override {
    SetWaterRipplePlacer(previousPlacer_);
    SetDevice(previousDevice_);
  }

  // An "fx_pool" part of the root with the mesh, placed by the matrix.
  Part* PoolPart(Mesh* mesh, const Matrix4& place = {}) {
    Part* part = new Part(QStringLiteral("fx_pool"), &model_);
    part->SetMatrix(place);
    if (mesh) part->AddMesh(mesh);
    model_.RootPart()->AddChild(part);
    return part;
  }

  // A pick straight down at (x, z).
  static PickContext Down(float x, float z, uint32_t flags = PickContext::kWater) {
    PickContext pick;
    pick.Init(Point3(x, 500, z), Point3(x, -500, z), flags, nullptr, nullptr, nullptr, 1);
    return pick;
  }

  FakeApp app_;
  StubObjectScene scene_;
  NullDevice device_;
  Model model_{QStringLiteral("data\\accessory\\basin.qvm")};
  Accessory accessory_{1, 1};

 private:
  Device* previousDevice_ = nullptr;
  WaterRipplePlacer previousPlacer_ = nullptr;
};

TEST(PartWaterCells, OnePerTwoUnitsFrom32To128) {
  struct Case {
    float extent;
    int cells;
  };
  for (const Case& c : {Case{40, 32}, Case{300, 128}, Case{100, 50}, Case{101, 51},
                        Case{103, 52}, Case{0, 32}, Case{-20, 32}, Case{1e30f, 128},
                        Case{std::numeric_limits<float>::quiet_NaN(), 32}}) {
    EXPECT_EQ(PartWaterCells(c.extent), c.cells) << c.extent;
  }
}

// A box of 40 x 300 gets 32 x 128 cells at the box's lowest height; the
// water shows over the part's triangle and not beside it, whether or not
// the part's matrix mirrors it.
TEST_F(WaterListTest, APartWaterLiesOverThePartAndShowsWhereItsTrianglesAre) {
  struct Case {
    const char* what;
    Matrix4 place;
    // A point over the triangle and one beside it, in the world.
    Point3 over, beside;
  };
  const Case cases[] = {
      {"placed", Matrix4::Translation(100, 0, 0), Point3(104, -5, 60), Point3(136, -5, 240)},
      {"mirrored", Matrix4::Scaling(-1, 1, 1), Point3(-4, -5, 60), Point3(-36, -5, 240)},
  };
  for (const Case& c : cases) {
    WaterList list;
    PartWater* water = AddWaterForPart(list, PoolPart(HalfBasin(0, 0, 40, 300, -5), c.place),
                                       Matrix4());
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.WaterAt(0), water);
    EXPECT_EQ(water->Columns(), 32) << c.what;
    EXPECT_EQ(water->Rows(), 128) << c.what;
    EXPECT_FLOAT_EQ(water->Level(), -5.0f) << c.what;
    EXPECT_TRUE(water->OverPart(c.over)) << c.what;
    EXPECT_FALSE(water->OverPart(c.beside)) << c.what;
    const BoundingBox& box = water->PartBounds();
    EXPECT_GE(water->CellAlpha(water->CellAt(box, c.over)), 2) << c.what;
    EXPECT_LT(water->CellAlpha(water->CellAt(box, c.beside)), 2) << c.what;
  }
  // A part without a mesh shows no water anywhere.
  WaterList list;
  PartWater* dry =
      AddWaterForPart(list, PoolPart(nullptr, Matrix4::Translation(5, 0, 5)), Matrix4());
  for (int cell = 0; cell < dry->VertexCount(); ++cell) ASSERT_EQ(dry->CellAlpha(cell), 0);
}

// The list draws its waters with the accessory's transparency.
TEST_F(WaterListTest, TheListDrawsWithTheAccessorysTransparency) {
  WaterList list;
  AddWaterForPart(list, PoolPart(HalfBasin(0, 0, 100, 100, 0)), Matrix4());
  AddWaterForPart(list, PoolPart(HalfBasin(200, 0, 300, 100, 0)), Matrix4());
  Matrix4 view;
  MakeLookAtMatrix(view, Point3(150, 400, -300), Point3(150, 0, 50), Point3(0, 1, 0));
  Matrix4 projection;
  PerspectiveFovMatrixLH(projection, 0.8f, 1.0f, 1, 5000);
  RenderContext context(view, projection);
  list.Draw(context, 30);
  EXPECT_EQ(context.DeferredCount(), 2u);
  for (int i = 0; i < list.Count(); ++i) EXPECT_FLOAT_EQ(list.WaterAt(i)->Colour().a, 0.7f);
}

// The accessory's i-th water is reached as the effect that stands for it,
// as a pool's is; nothing beyond the list, nothing once it is cleared.
TEST_F(WaterListTest, EachSurfaceIsReachedThroughTheEffectStandingForIt) {
  WaterList list;
  AddWaterForPart(list, PoolPart(HalfBasin(0, 0, 100, 100, 0)), Matrix4());
  AddWaterForPart(list, PoolPart(HalfBasin(200, 0, 300, 100, 0)), Matrix4());
  for (int i = 0; i < list.Count(); ++i) {
    Effect* effect = list.Get(i);
    ASSERT_NE(effect, nullptr) << i;
    EXPECT_EQ(effect->GetWater(), list.WaterAt(i)) << i;
  }
  EXPECT_NE(list.Get(0), list.Get(1));
  EXPECT_EQ(list.Get(-1), nullptr);
  EXPECT_EQ(list.Get(2), nullptr);
  list.Clear();
  EXPECT_EQ(list.Get(0), nullptr);
}

// Picks under the water flag meet the water over the part (kind 5, at the
// water's level, normal up); a pick through the part's box but beside its
// triangles, or without the water flag, meets nothing.
TEST_F(WaterListTest, PicksMeetTheWaterOnlyOverThePart) {
  WaterList list;
  AddWaterForPart(list, PoolPart(HalfBasin(0, 0, 100, 100, -8)), Matrix4());
  struct Case {
    float x, z;
    uint32_t flags;
    bool hit;
  };
  constexpr uint32_t kWater = PickContext::kWater;
  for (const Case& c : {Case{20, 30, kWater, true}, Case{90, 80, kWater, false},
                        Case{20, 30, 0, false}, Case{500, 30, kWater, false}}) {
    PickContext pick = Down(c.x, c.z, c.flags);
    list.Pick(pick, accessory_);
    EXPECT_EQ(pick.hasHit, c.hit) << c.x << ", " << c.z;
    if (!c.hit || !pick.hasHit) continue;
    EXPECT_EQ(pick.hitKind, PickContext::kWaterKind);
    EXPECT_EQ(pick.hitObject, &accessory_);
    EXPECT_FLOAT_EQ(pick.hitPoint.y, -8.0f);
    EXPECT_FLOAT_EQ(pick.bestDistance, 508.0f);
    EXPECT_EQ(pick.hitNormal, Point3(0, 1, 0));
  }
}

// Stirring and ripple emitters go to the first water with a cell under the
// point; a point over none of them changes nothing.
TEST_F(WaterListTest, StirringAndRipplesGoToTheWaterUnderThePoint) {
  WaterList list;
  AddWaterForPart(list, PoolPart(HalfBasin(0, 0, 100, 100, 0)), Matrix4());
  PartWater* second = AddWaterForPart(list, PoolPart(HalfBasin(200, 0, 300, 100, 0)), Matrix4());
  list.DisturbAt(Point3(1000, 0, 50), 1.0f);
  EXPECT_TRUE(list.WaterAt(0)->AtRest());
  EXPECT_TRUE(second->AtRest());
  list.DisturbAt(Point3(250, 0, 50), 1.0f);
  EXPECT_TRUE(list.WaterAt(0)->AtRest());
  EXPECT_FALSE(second->AtRest());

  list.PlaceAt(Point3(1000, 0, 50), 0.05f, 3.0f, &accessory_, accessory_);
  EXPECT_TRUE(gPlaced.empty());
  list.PlaceAt(Point3(250, 0, 50), 0.05f, 3.0f, &accessory_, accessory_);
  ASSERT_EQ(gPlaced.size(), 1u);
  EXPECT_EQ(gPlaced[0].waterIndex, 1);
  EXPECT_EQ(gPlaced[0].cell, second->CellAt(second->PartBounds(), Point3(250, 0, 50)));
  EXPECT_FLOAT_EQ(gPlaced[0].amount, 0.05f);
  EXPECT_FLOAT_EQ(gPlaced[0].rate, 3.0f);
  EXPECT_FLOAT_EQ(gPlaced[0].lifetime, 9999999.0f);
  EXPECT_TRUE(gPlaced[0].toTool);

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.WaterAt(0), nullptr);
}

}  // namespace
