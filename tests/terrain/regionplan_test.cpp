// Regions over a photograph draw themselves in the plan view: the area in
// the view material's appearance, the border band and the outlines, as
// the view material's custom view, plan transparency and line styles ask;
// nothing of their own in the other views or the walkthrough.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/propidnumbering.h"
#include "objects/terrain/region.h"
#include "objects/terrain/regionborder.h"
#include "plan/fakeplanrenderer.h"
#include "support/scopededition.h"
#include "support/stubobjectscene.h"
#include "support/viewrenderer.h"
#include "terrain/terrainscene.h"

namespace {

constexpr float kRegionPlanLot = 576.0f;

// Hands out one token mesh for the border band and records the plan draws
// and part bindings it is asked for.
class RegionPlanBorderMaker : public RegionBorderMaker {
 public:
  RegionPlanBorderMaker() : previous_(SetMaker<RegionBorderMaker>(this)) {}
  ~RegionPlanBorderMaker() override { SetMaker<RegionBorderMaker>(previous_); }
  void BuildBand(Region&, const std::vector<RegionBorderPath>&, const PlanOutline&,
                 std::vector<Mesh*>&, std::vector<Mesh*>& borderMeshes) override {
    borderMeshes.push_back(reinterpret_cast<Mesh*>(&token_));
  }
  void DistributeToTiles(std::vector<Mesh*>& meshes, const ScreenRect&,
                         RegionTilePieces&) override {
    meshes.clear();
  }
  void DeleteMeshes(std::vector<Mesh*>& meshes) override { meshes.clear(); }
  void CollectBorderAreas(const std::vector<Mesh*>&, std::vector<RegionBorderArea>&) override {}
  void BindBorderMaterial(Region&, RenderContext&) override {}
  bool DrawTileMeshes(Region&, RenderContext&, const std::vector<Mesh*>&) override {
    return false;
  }
  void EndBorderInTile(RenderContext&) override {}
  void DrawPlanBand(Region&, RenderContext&, const std::vector<Mesh*>&) override { ++bands; }
  void DrawPlanBorder(Region&, RenderContext&, const std::vector<Mesh*>& meshes) override {
    borders += static_cast<int>(meshes.size());
  }
  void BindPlanPart(Region&, ShaderState&, const RenderMaterial&) override { ++bindings; }

  int bands = 0;
  int borders = 0;
  int bindings = 0;

 private:
  RegionBorderMaker* previous_;
  int token_ = 0;
};

// The view kind and visibility of the pass, and the plan appearance read
// from the view material as the rendering layer reads it.
class RegionPlanObjectRenderer : public ViewRenderer {
 public:
  void QueueDeferred(RenderContext&, float, Object&, bool, bool) override { ++deferred; }
  PlanAppearance DescribeAppearance(const ViewMaterial& appearance) const override {
    PlanAppearance plan;
    plan.fillOn = appearance.IsCustomView();
    plan.transparency = appearance.GetPlanTransparency();
    plan.hasOutline = appearance.GetPlanLineStyle().type != 0;
    return plan;
  }

  int deferred = 0;
};

RenderContext& RegionPlanContext() {
  static char storage[8];
  return *reinterpret_cast<RenderContext*>(storage);
}

class RegionPlanTest : public testing::Test {
 protected:
  RegionPlanTest() : scene(kRegionPlanLot, kRegionPlanLot) {}
  ~RegionPlanTest() override {
    if (region) std::erase(scene.objects, region.get());
  }

  // A square region with its border band built.
  Region& MakeRegion() {
    if (region) std::erase(scene.objects, region.get());
    region = std::make_unique<Region>(2, 2);
    scene.objects.push_back(region.get());
    region->InitFromPoints({Point3(100, 0, 100), Point3(100, 0, 300), Point3(300, 0, 300),
                            Point3(300, 0, 100)},
                           std::vector<int32_t>(4, 0));
    region->SetProp(Region::kPropAddBorder, QStringLiteral("1"));
    region->ClearTransientFlags();
    return *region;
  }

  static void SetAppearance(ViewMaterial& material, bool custom, float transparency,
                            const QString& line) {
    const int base = material.GetBaseId();
    material.SetProp(PropIdNumbering::BlockRecordId(base, PropIdNumbering::kCustomViewSwitch),
                     custom ? QStringLiteral("1") : QStringLiteral("0"));
    material.SetProp(PropIdNumbering::BlockRecordId(base, PropIdNumbering::kPlanTransparency),
                     QString::number(transparency));
    material.SetProp(PropIdNumbering::BlockRecordId(base, PropIdNumbering::kPlanLineStyle), line);
  }

  TerrainScene scene;
  StubObjectScene objectScene;
  FakePlanRenderer planRenderer;
  RegionPlanObjectRenderer objectRenderer;
  RegionPlanBorderMaker maker;
  std::unique_ptr<Region> region;
};

const QString kRegionPlanNoLine = QStringLiteral("0,1.0000,1,4278190080");
const QString kRegionPlanLine = QStringLiteral("1,2.0000,1,4278190335");

// In the plan view: the main material at full opacity without a custom
// view; the plan material at the plan transparency with one, its outline
// when a line style is set; a transparency of 100 or more hides the area
// but keeps the border and the outline. The border's own outlines show
// when its view material has a custom view and a line style.
TEST_F(RegionPlanTest, ThePlanFollowsTheViewMaterials) {
  ScopedEdition edition(Edition::Photo);
  struct Case {
    const char* name;
    bool custom;
    float transparency;
    QString line;
    bool borderLine;
    std::vector<float> fills;  // opacities
    int outlines;
  };
  const std::vector<Case> cases = {
      {"main material", false, 40.0f, kRegionPlanLine, false, {1.0f}, 0},
      {"plan material", true, 40.0f, kRegionPlanNoLine, false, {0.6f}, 0},
      {"plan material and outline", true, 40.0f, kRegionPlanLine, false, {0.6f}, 1},
      {"hidden area", true, 100.0f, kRegionPlanLine, false, {}, 1},
      {"hidden area without an outline", true, 100.0f, kRegionPlanNoLine, false, {}, 0},
      {"border outline", false, 0.0f, kRegionPlanNoLine, true, {1.0f}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Region& r = MakeRegion();
    SetAppearance(r.GetMaterial(), c.custom, c.transparency, c.line);
    SetAppearance(r.GetBorderMaterial(), c.borderLine, 0.0f,
                  c.borderLine ? kRegionPlanLine : kRegionPlanNoLine);
    planRenderer.fills.clear();
    planRenderer.polylines.clear();
    maker.borders = 0;
    r.Draw(&RegionPlanContext());
    ASSERT_EQ(planRenderer.fills.size(), c.fills.size());
    for (size_t i = 0; i < c.fills.size(); ++i)
      EXPECT_NEAR(planRenderer.fills[i].opacity, c.fills[i], 0.0001f);
    EXPECT_EQ(maker.borders, 1) << "the border band is drawn in every case";
    ASSERT_EQ(static_cast<int>(planRenderer.polylines.size()), c.outlines);
    for (const FakePlanRenderer::PolylineCall& line : planRenderer.polylines) {
      EXPECT_TRUE(line.closed);
      EXPECT_EQ(line.points.size(), 4u);
      EXPECT_EQ(line.style.type, 1);
      EXPECT_EQ(line.style.colour, 4278190335u);
      for (const Point3& p : line.points) EXPECT_EQ(p.y, 0.0f);
    }
    EXPECT_EQ(maker.bands, 0);
    EXPECT_EQ(objectRenderer.deferred, 0) << "regions never defer";
  }
}

// The perspective view and the walkthrough show the terrain's painting
// only; the full edition keeps its own plan fill and band.
TEST_F(RegionPlanTest, NothingOfItsOwnOutsideThePhotoPlan) {
  Region& r = MakeRegion();
  {
    ScopedEdition edition(Edition::Photo);
    SetAppearance(r.GetMaterial(), true, 20.0f, kRegionPlanLine);
    objectRenderer.viewKind = kObjectViewPerspective;
    r.Draw(&RegionPlanContext());
    objectRenderer.viewKind = kObjectViewPlan;
    objectScene.walkthrough = true;
    r.Draw(&RegionPlanContext());
    objectScene.walkthrough = false;
    EXPECT_TRUE(planRenderer.fills.empty());
    EXPECT_TRUE(planRenderer.polylines.empty());
    EXPECT_EQ(maker.borders, 0);
  }
  planRenderer.viewKind = kObjectViewPlan;
  r.Draw(&RegionPlanContext());
  ASSERT_EQ(planRenderer.fills.size(), 1u);
  EXPECT_EQ(planRenderer.fills[0].opacity, 1.0f);
  EXPECT_EQ(maker.bands, 1);
  EXPECT_EQ(maker.borders, 0);
  EXPECT_TRUE(planRenderer.polylines.empty());
}

// Parts are bound through the region only in the photo edition's plan.
TEST_F(RegionPlanTest, PartsAreBoundOnlyInThePhotoPlan) {
  Region& r = MakeRegion();
  ShaderState* state = reinterpret_cast<ShaderState*>(&maker);
  const RenderMaterial* material = reinterpret_cast<const RenderMaterial*>(&maker);
  r.BindPartMaterial(state, material);
  EXPECT_EQ(maker.bindings, 0);
  ScopedEdition edition(Edition::Photo);
  objectScene.viewKind = kObjectViewPerspective;
  r.BindPartMaterial(state, material);
  EXPECT_EQ(maker.bindings, 0);
  objectScene.viewKind = kObjectViewPlan;
  r.BindPartMaterial(state, material);
  EXPECT_EQ(maker.bindings, 1);
}

}  // namespace
