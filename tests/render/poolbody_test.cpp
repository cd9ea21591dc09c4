// A pool built through the rendering layer's maker: the model's parts, the
// opening meshes and the outlines it keeps, and the figures it measures for
// the materials list and the information rows.
#include "render/bodies/pool_maker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectiterator.h"
#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/polyline.h"
#include "objects/water/pool.h"
#include "objects/water/poolbody.h"
#include "objects/water/poollist.h"
#include "render/bodies/bodymakers.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/waterfallsheet.h"
#include "support/fakeapp.h"
#include "util/units.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Cubic inches in a US gallon and in a litre.
constexpr double kCubicInchesPerGallon = 231.0;
constexpr double kCubicInchesPerLitre = 61.0237441;

class PoolBodyTest : public testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    previousMaker_ = SetMaker<PoolBodyMaker>(nullptr);
    RegisterBodyMaker<PoolBodyMaker>();
    registry_.Register(GetCreatorPool());
    previousTable_ = ControlTable::SetCurrent(&table_);
    previousObjects_ = SetSceneObjectArray(&objects_);
    ClearScenePools();
  }
  void TearDown() override {
    table_.DestroyAll();
    SetSceneObjectArray(previousObjects_);
    ClearScenePools();
    ControlTable::SetCurrent(previousTable_);
    UnregisterBodyMaker<PoolBodyMaker>();
    SetMaker<PoolBodyMaker>(previousMaker_);
    SetDevice(previousDevice_);
  }

  Pool& MakePool(const std::vector<Point3>& outline) {
    Pool& pool = *static_cast<Pool*>(table_.CreateControl(kClassPool));
    objects_.push_back(&pool);
    pool.InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine));
    return pool;
  }

  FakeApp app_;
  NullDevice device_;
  Device* previousDevice_ = nullptr;
  PoolBodyMaker* previousMaker_ = nullptr;
  CreatorRegistry registry_;
  ControlTable table_{registry_};
  ControlTable* previousTable_ = nullptr;
  // The scene's objects, as the pool list walks them.
  std::vector<Object*> objects_;
  const std::vector<Object*>* previousObjects_ = nullptr;
};

const std::vector<Point3> kRect = {Point3(0, 0, 0), Point3(240, 0, 0), Point3(240, 0, 120),
                                   Point3(0, 0, 120)};

std::vector<Point3> Circle(float radius, int sides) {
  std::vector<Point3> points;
  for (int i = 0; i < sides; ++i) {
    const double angle = 2.0 * kPi * i / sides;
    points.emplace_back(static_cast<float>(radius * std::cos(angle)), 0.0f,
                        static_cast<float>(radius * std::sin(angle)));
  }
  return points;
}

TEST_F(PoolBodyTest, TheModelHoldsCopingWallAndAnIdMarkedFloor) {
  Pool& pool = MakePool(kRect);
  ASSERT_NE(pool.GetModel(), nullptr);
  Model& model = *pool.GetModel();
  Part* coping = model.FindPart(QStringLiteral("coping"));
  Part* wall = model.FindPart(QStringLiteral("wall"));
  Part* floor = model.FindPart(QStringLiteral("floor"));
  ASSERT_NE(coping, nullptr);
  ASSERT_NE(wall, nullptr);
  ASSERT_NE(floor, nullptr);
  EXPECT_FALSE(coping->Meshes().empty());
  EXPECT_FALSE(wall->Meshes().empty());
  EXPECT_FALSE(floor->Meshes().empty());
  EXPECT_TRUE(floor->HasFlag(Part::kOwnId));
  // The floor part holds copies: the body keeps its own floor meshes.
  PoolBody* body = pool.Body();
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->floorMeshes.size(), floor->Meshes().size());
  EXPECT_NE(body->floorMeshes[0], floor->Meshes()[0]);
  EXPECT_FALSE(body->holeMeshes.empty());
  EXPECT_FALSE(body->holeMarkMeshes.empty());
  EXPECT_NE(body->water, nullptr);
  // The outlines: the water's edge is the outline, the cut outline lies
  // outside it by the wall.
  ASSERT_GE(pool.InnerOutline().size(), 4u);
  ASSERT_GE(pool.CutOutline().size(), 4u);
  Polyline inner, cut;
  inner.SetPoints(pool.InnerOutline(), true, nullptr);
  cut.SetPoints(pool.CutOutline(), true, nullptr);
  EXPECT_NEAR(std::fabs(inner.Area()), 240.0f * 120.0f, 1.0f);
  EXPECT_GT(std::fabs(cut.Area()), std::fabs(inner.Area()));
  // The coping is made of part-material id 1, the floor of 4.
  EXPECT_EQ(coping->Meshes()[0]->Material().RenderClass(), Pool::kPartCoping);
  EXPECT_EQ(floor->Meshes()[0]->Material().RenderClass(), Pool::kPartFinish);
  // A measuring build keeps a solid boolean record; a normal one none.
  EXPECT_EQ(body->csg, nullptr);
  pool.AddToMaterialsList();
  EXPECT_NE(body->csg, nullptr);
}

TEST_F(PoolBodyTest, MeasuresARectangleAndACircle) {
  struct Case {
    const char* name;
    std::vector<Point3> outline;
    double area, perimeter;
  };
  // A 36-sided polygon of radius 60: area 18 r^2 sin 10 degrees, perimeter
  // 72 r sin 5 degrees.
  const double r = 60.0;
  const Case cases[] = {
      {"240 x 120 rectangle", kRect, 240.0 * 120.0, 720.0},
      {"36-sided circle", Circle(60.0f, 36), 18.0 * r * r * std::sin(kPi / 18.0),
       72.0 * r * std::sin(kPi / 36.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    objects_.clear();
    Pool& pool = MakePool(c.outline);
    GetScenePools(true);
    pool.AddToMaterialsList();
    pool.AfterMaterialsList(true);
    // The default depth is 36 everywhere.
    const double volume = 36.0 * c.area;
    EXPECT_NEAR(pool.WaterArea(), c.area, c.area * 0.005);
    EXPECT_NEAR(pool.WaterPerimeter(), c.perimeter, c.perimeter * 0.005);
    EXPECT_NEAR(pool.WaterVolume(), volume, volume * 0.005);
    // The finish covers the floor and the walls below the tile band.
    EXPECT_GT(pool.FinishArea(), pool.WaterArea());
    EXPECT_GT(pool.CopingArea(), 0.0f);
    EXPECT_GT(pool.TileArea(), 0.0f);

    // The volume row: cubic measure, then gallons or litres.
    const long gallons = std::lround(pool.WaterVolume() / kCubicInchesPerGallon);
    const long litres = std::lround(pool.WaterVolume() / kCubicInchesPerLitre);
    EXPECT_NEAR(gallons, volume / kCubicInchesPerGallon, volume / kCubicInchesPerGallon * 0.005);
    {
      ScopedMetric imperial(app_, false);
      const QString text = pool.InformationText(Pool::kPropWaterVolume);
      EXPECT_TRUE(text.contains(QStringLiteral("(%1 gals.)").arg(gallons)) ||
                  text.contains(QStringLiteral("(%L1 gals.)").arg(gallons)))
          << text.toStdString();
    }
    {
      ScopedMetric metric(app_, true);
      const QString text = pool.InformationText(Pool::kPropWaterVolume);
      EXPECT_TRUE(text.contains(QStringLiteral("(%1 L)").arg(litres)) ||
                  text.contains(QStringLiteral("(%L1 L)").arg(litres)))
          << text.toStdString();
    }
    // Any change of the pool clears the figures.
    pool.SetProp(Pool::kPropNightGlow, QStringLiteral("0"));
    EXPECT_FLOAT_EQ(pool.WaterArea(), 0.0f);
    EXPECT_TRUE(pool.InformationText(Pool::kPropWaterVolume).isEmpty());
  }
}

TEST_F(PoolBodyTest, TileOffListsNoTileAndShowsAnEmptyRow) {
  Pool& pool = MakePool(kRect);
  pool.SetProp(Pool::kPropAddTile, QStringLiteral("0"));
  GetScenePools(true);
  pool.AddToMaterialsList();
  pool.AfterMaterialsList(true);
  EXPECT_FLOAT_EQ(pool.TileArea(), 0.0f);
  EXPECT_GT(pool.FinishArea(), 0.0f);
  PropRecordList list;
  pool.GetProps(list);
  EXPECT_TRUE(list.Get(Pool::kPropTileArea)->value.isEmpty());
  EXPECT_FALSE(list.Get(Pool::kPropFinishArea)->value.isEmpty());
  // The water-area row carries its background colour once it has a value.
  EXPECT_EQ(list.Get(Pool::kPropWaterArea)->extra, QString::number(0xFFDAA8));
  // Selecting clears the figures.
  pool.Select(true);
  EXPECT_FLOAT_EQ(pool.FinishArea(), 0.0f);
}

TEST_F(PoolBodyTest, ASpaInsideThePoolCutsItsWaterAndFloor) {
  Pool& pool = MakePool({Point3(0, 0, 0), Point3(400, 0, 0), Point3(400, 0, 300),
                         Point3(0, 0, 300)});
  Pool& spa = MakePool({Point3(100, 0, 100), Point3(160, 0, 100), Point3(160, 0, 160),
                        Point3(100, 0, 160)});
  const std::vector<Pool*>& list = GetScenePools(true);
  ASSERT_EQ(list.size(), 2u);
  ASSERT_EQ(list[0], &pool);
  pool.AddToMaterialsList();
  pool.AfterMaterialsList(true);
  // The spa and its walls (9 wide) are not the pool's water.
  const double spaCut = (60.0 + 18.0) * (60.0 + 18.0);
  EXPECT_NEAR(pool.WaterArea(), 400.0 * 300.0 - spaCut, 400.0 * 300.0 * 0.01);
  EXPECT_LT(pool.WaterArea(), 400.0f * 300.0f - 1000.0f);
  (void)spa;
}

// In the walkthrough every run of infinity edges carries a falling sheet,
// built with the pool's flow; the sheets go with the next rebuild and
// pools without water over their edges get none.
TEST_F(PoolBodyTest, InfinityEdgesCarryFallingSheetsInTheWalkthrough) {
  struct Case {
    const char* name;
    std::vector<int> infinityEdges;  // edges (from point i) of kind 2
    int32_t level;
    const char* transparency;
    int sheets;
  };
  const Case cases[] = {
      {"one infinity edge", {0}, 2, "40", 1},
      {"two opposite edges", {0, 2}, 3, "40", 2},
      {"two edges meeting at a corner", {0, 1}, 1, "40", 2},
      {"coping only", {}, 2, "40", 0},
      {"no water over the edge", {0}, 0, "40", 0},
      {"clear water", {0}, 2, "100", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app_.walkthrough = false;
    Pool& pool = MakePool(kRect);
    for (int edge : c.infinityEdges)
      pool.GetOutline().curves.at(0)->points.at(static_cast<size_t>(edge)).params[Pool::kParamEdgeKind] =
          Pool::kEdgeNegative;
    pool.SetNegEdgeWater(c.level);
    pool.SetProp(Pool::kPropTransparency, QString::fromLatin1(c.transparency));
    app_.walkthrough = true;
    pool.CreateEffects();
    ASSERT_NE(pool.Body(), nullptr);
    EXPECT_EQ(pool.EdgeSheetCount(), c.sheets);
    EXPECT_EQ(pool.Body()->sheets.size(), static_cast<size_t>(c.sheets));
    for (const auto& sheet : pool.Body()->sheets) {
      ASSERT_NE(sheet->GetMesh(), nullptr);
      EXPECT_EQ(sheet->GetOwner(), &pool);
      EXPECT_FLOAT_EQ(sheet->GetFlowRate(), WaterSheetFlow(c.level, 1.0f));
      // The sheet hangs from the rim down the outside of the wall.
      EXPECT_LE(sheet->GetBounds().min.y, pool.TopLevel());
    }
    app_.walkthrough = false;
    pool.OnLivewalkEnd();
    EXPECT_EQ(pool.EdgeSheetCount(), 0);
    table_.QueueControlDeletion(&pool);
    objects_.pop_back();
    table_.ProcessControlDeletions();
    ClearScenePools();
  }
}

}  // namespace
