// The pool's materials-list lines and its information rows. The areas come
// from the model (here a fake's answers); the measured figures themselves
// are checked with real meshes in tests/render/poolbody_test.cpp.

#include <gtest/gtest.h>

#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "objects/water/pool.h"
#include "objects/water/poollist.h"
#include "support/fakeapp.h"
#include "util/materialslist.h"
#include "util/units.h"
#include "water/poolfake.h"

namespace {

class PoolInfoTest : public testing::Test {
 protected:
  PoolInfoTest() : table_(registry_) {
    registry_.Register(GetCreatorScene());
    registry_.Register(GetCreatorPool());
    previousTable_ = ControlTable::SetCurrent(&table_);
    scene_ = static_cast<Scene*>(table_.CreateControl(kClassScene));
    ClearScenePools();
  }
  ~PoolInfoTest() override {
    table_.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    ClearScenePools();
  }

  Pool* AddPool() {
    auto* pool = static_cast<Pool*>(table_.CreateControl(kClassPool));
    const std::vector<Point3> points{Point3(0, 0, 0), Point3(240, 0, 0), Point3(240, 0, 120),
                                     Point3(0, 0, 120)};
    pool->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine));
    scene_->AddObject(*pool, true);
    GetScenePools(true);
    return pool;
  }

  // The lines of the list as (item, source, quantity).
  struct Line {
    QString item, source;
    float quantity;
    bool operator==(const Line&) const = default;
  };
  static std::vector<Line> LinesOf(const MaterialsList& list) {
    std::vector<Line> lines;
    for (const MaterialsCategory& category : list.Categories())
      for (const MaterialsItem& item : category.items) {
        EXPECT_EQ(item.category, QStringLiteral("Pool"));
        EXPECT_EQ(item.kind, static_cast<int>(ValueKind::Area));
        lines.push_back({item.kindDescription, item.source, item.quantity});
      }
    return lines;
  }

  FakeApp app_;
  FakePoolBodyMaker maker_;
  CreatorRegistry registry_;
  ControlTable table_;
  Scene* scene_ = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
};

PoolSurfaceArea Area(float area, const char* texture, bool foreign = false) {
  return PoolSurfaceArea{area, QString::fromLatin1(texture), foreign};
}

TEST_F(PoolInfoTest, EachSurfaceBecomesALineAndAnAmount) {
  Pool* pool = AddPool();
  const QString finish = pool->FinishMaterial().GetMainMaterial().GetTextureName();
  maker_.areas = {
      {Pool::kPartFinish, 3, Area(500.0f, "f.jpg")},
      {Pool::kPartTile, 3, Area(40.0f, "t.jpg")},
      {Pool::kPartCoping, 1, Area(60.0f, "c.jpg")},
      // An accent of a listed object on the floor, and one whose object is
      // not listed (its area counts as the pool's finish).
      {Pool::kPartAccentA, 1, Area(25.0f, "a.jpg")},
      {Pool::kPartAccentB, 1, Area(15.0f, "b.jpg", true)},
      // Asked in the wrong mode: not listed.
      {Pool::kPartCoping, 3, Area(999.0f, "x.jpg")},
      {Pool::kPartFinish, 3, Area(0.0f, "zero.jpg")},
  };
  maker_.measuredArea = 28800.0f;
  maker_.measuredPerimeter = 720.0f;
  maker_.measuredVolume = 1036800.0f;
  MaterialsList list;
  scene_->Materials().BuildMaterialsList(list, true, false);
  std::vector<Line> lines = LinesOf(list);
  std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    return std::tie(a.item, a.source) < std::tie(b.item, b.source);
  });
  const std::vector<Line> expected = {
      {QStringLiteral("Pool Accent"), QStringLiteral("a.jpg"), 25.0f},
      {QStringLiteral("Pool Coping"), QStringLiteral("c.jpg"), 60.0f},
      {QStringLiteral("Pool Finish"), QStringLiteral("f.jpg"), 500.0f},
      {QStringLiteral("Pool Finish"), finish, 15.0f},
      {QStringLiteral("Pool Tile"), QStringLiteral("t.jpg"), 40.0f},
  };
  std::vector<Line> wanted = expected;
  std::sort(wanted.begin(), wanted.end(), [](const Line& a, const Line& b) {
    return std::tie(a.item, a.source) < std::tie(b.item, b.source);
  });
  EXPECT_EQ(lines, wanted);
  // Kept after the list (keep on): the amounts and the measured figures.
  EXPECT_FLOAT_EQ(pool->FinishArea(), 540.0f);
  EXPECT_FLOAT_EQ(pool->CopingArea(), 60.0f);
  EXPECT_FLOAT_EQ(pool->TileArea(), 40.0f);
  EXPECT_FLOAT_EQ(pool->WaterArea(), 28800.0f);
  EXPECT_FLOAT_EQ(pool->WaterPerimeter(), 720.0f);
  EXPECT_FLOAT_EQ(pool->WaterVolume(), 1036800.0f);
  EXPECT_FALSE(pool->BuiltWithList());

  // The rows show them; the water rows with their backgrounds.
  ScopedMetric imperial(app_, false);
  PropRecordList rows;
  pool->GetProps(rows);
  EXPECT_EQ(rows.Get(Pool::kPropWaterArea)->value, FormatValue(ValueKind::Area, 28800.0f, 0));
  EXPECT_EQ(rows.Get(Pool::kPropWaterArea)->extra, QString::number(0xFFDAA8));
  EXPECT_EQ(rows.Get(Pool::kPropWaterPerimeter)->extra, QString::number(0xA4FFFF));
  EXPECT_TRUE(rows.Get(Pool::kPropWaterVolume)->extra.isEmpty());
  EXPECT_TRUE(rows.Get(Pool::kPropWaterVolume)->value.endsWith(QStringLiteral(")")));
  EXPECT_EQ(rows.Get(Pool::kPropTileArea)->value, FormatValue(ValueKind::Area, 40.0f, 1));

  // Selecting the pool, a change of edit mode or an update clear them.
  pool->Select(true);
  EXPECT_FLOAT_EQ(pool->WaterArea(), 0.0f);
  EXPECT_FLOAT_EQ(pool->FinishArea(), 0.0f);
}

TEST_F(PoolInfoTest, WithoutKeepTheFiguresGoAfterTheList) {
  Pool* pool = AddPool();
  maker_.areas = {{Pool::kPartFinish, 3, Area(500.0f, "f.jpg")}};
  maker_.measuredArea = 100.0f;
  MaterialsList list;
  scene_->Materials().BuildMaterialsList(list, false, false);
  EXPECT_EQ(LinesOf(list).size(), 1u);
  EXPECT_FLOAT_EQ(pool->FinishArea(), 0.0f);
  EXPECT_FLOAT_EQ(pool->WaterArea(), 0.0f);
}

TEST_F(PoolInfoTest, CalculateMeasuresAndKeeps) {
  Pool* pool = AddPool();
  maker_.areas = {{Pool::kPartTile, 3, Area(12.0f, "t.jpg")}};
  maker_.measuredArea = 200.0f;
  pool->CalculateInformation();
  EXPECT_FLOAT_EQ(pool->TileArea(), 12.0f);
  EXPECT_FLOAT_EQ(pool->WaterArea(), 200.0f);
  // Turned back to its normal state: no later-pool build is kept.
  EXPECT_FALSE(maker_.last.measure);
  pool->SetEditMode(Pool::kEditOutlinePoints);
  EXPECT_FLOAT_EQ(pool->TileArea(), 0.0f);
}

}  // namespace
