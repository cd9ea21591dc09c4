// The ground area's surface as a model of its own: the terrain's triangles
// cut to the region's outline, at the terrain's heights, textured as the
// region paints its ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/curve.h"
#include "geometry/drape.h"
#include "geometry/planoutline.h"
#include "objects/terrain/region.h"
#include "objects/terrain/terrain.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/regionborder_maker.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/fakeapp.h"
#include "terrain/terrainfield.h"
#include "terrain/terrainscene.h"

namespace {

constexpr float kLot = 240.0f;

using HeightFn = std::function<float(float x, float z)>;

class RegionSurfaceTest : public testing::Test {
 protected:
  RegionSurfaceTest() : scene(kLot, kLot) {}

  void SetUp() override {
    previousDevice_ = SetDevice(&device);
    previousMaker_ = SetMaker<RegionBorderMaker>(nullptr);
    RegisterBodyMaker<RegionBorderMaker>();
    scene.terrain.RegisterDrapeGrid();
  }
  void TearDown() override {
    for (Model* model : models) GetMaker<RegionBorderMaker>()->ReleaseSurfaceModel(model);
    scene.terrain.UnregisterDrapeGrid();
    UnregisterBodyMaker<RegionBorderMaker>();
    SetMaker<RegionBorderMaker>(previousMaker_);
    SetDevice(previousDevice_);
  }

  Region& MakeRegion(const std::vector<Point3>& outline) {
    regions.push_back(std::make_unique<Region>(2, 2));
    Region& region = *regions.back();
    scene.objects.push_back(&region);
    region.InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine));
    return region;
  }

  // The region's model, released when the test ends.
  Model* Build(Region& region) {
    Model* model = region.BuildSurfaceModel();
    if (model) models.push_back(model);
    return model;
  }

  FakeApp app;
  NullDevice device;
  TerrainScene scene;
  std::vector<std::unique_ptr<Region>> regions;
  std::vector<Model*> models;

 private:
  Device* previousDevice_ = nullptr;
  RegionBorderMaker* previousMaker_ = nullptr;
};

std::vector<Point3> Square(float low, float high) {
  return {Point3(low, 0, low), Point3(high, 0, low), Point3(high, 0, high), Point3(low, 0, high)};
}

// Calls f on every triangle of the model's root meshes.
void ForEachTriangle(Model& model,
                     const std::function<void(const Vertex&, const Vertex&, const Vertex&)>& f) {
  for (const Mesh* mesh : model.RootPart()->Meshes()) {
    const Vertex* v = mesh->Vertices()->Data();
    const uint16_t* idx = mesh->Indices()->Data();
    for (int t = 0; t + 2 < mesh->IndexCount(); t += 3) f(v[idx[t]], v[idx[t + 1]], v[idx[t + 2]]);
  }
}

}  // namespace

// Over sloped, flat and curved ground, for a convex and a concave outline
// not aligned with the grid and one reaching the grid's far edge: every
// piece lies inside the outline at the terrain's height, every triangle faces up, the triangles cover exactly the
// outline's area, and the texture follows the region's own ground mapping.
TEST_F(RegionSurfaceTest, TheSurfaceIsTheTerrainInsideTheOutline) {
  const float edge = scene.terrain.CellsPerRow() * scene.terrain.CellSizeX();
  ASSERT_EQ(scene.terrain.CellsPerColumn() * scene.terrain.CellSizeZ(), edge);
  struct Case {
    const char* name;
    HeightFn height;
    std::vector<Point3> outline;
    double area;
  };
  const std::vector<Case> cases = {
      {"square on a slope", [](float x, float z) { return x / 4 + z / 8; }, Square(40, 100),
       3600.0},
      {"square on flat ground", [](float, float) { return 0.0f; }, Square(40, 100), 3600.0},
      {"L on a slope",
       [](float x, float z) { return 20 - x / 8 + z / 4; },
       {Point3(31, 0, 29), Point3(151, 0, 29), Point3(151, 0, 89), Point3(91, 0, 89),
        Point3(91, 0, 149), Point3(31, 0, 149)},
       120.0 * 60.0 + 60.0 * 60.0},
      {"square on a hill", [](float x, float z) { return (x - 60) * (z - 80) / 200; },
       Square(40, 100), 3600.0},
      // Up to the grid's last row and column: those cells are ground too.
      // (The terrain reads its outermost cells as flat ground at 0.)
      {"square in the grid's far corner", [](float, float) { return 0.0f; },
       Square(edge - 50, edge), 2500.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTestHeights(scene.terrain, c.height);
    Region& region = MakeRegion(c.outline);
    Model* model = Build(region);
    ASSERT_NE(model, nullptr);
    ASSERT_FALSE(model->RootPart()->Meshes().empty());
    // Built from the outline reversed, the test solid takes the inside.
    PlanOutline inside;
    ASSERT_TRUE(inside.Build(std::vector<Point3>(c.outline.rbegin(), c.outline.rend()), -1, 1,
                             PlanOutline::kKeepInside));
    ASSERT_TRUE(inside.Contains(c.outline[0].x + 1, c.outline[0].z + 1));
    const Matrix4 mapping = region.GetGroundPaint(false).worldToUV;
    double area = 0.0;
    int outside = 0, offGround = 0, facingDown = 0, misMapped = 0;
    ForEachTriangle(*model, [&](const Vertex& a, const Vertex& b, const Vertex& d) {
      const double cross = (b.z - a.z) * (d.x - a.x) - (b.x - a.x) * (d.z - a.z);
      if (cross < 0) ++facingDown;
      area += std::abs(cross) / 2.0;
      // A piece's middle lies strictly inside the outline (for the L, not
      // in its notch).
      if (!inside.Contains((a.x + b.x + d.x) / 3, (a.z + b.z + d.z) / 3)) ++outside;
      // The terrain's height at the corners and in the middle: a piece
      // lies within one of the terrain's own triangles.
      const Point3 middle((a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3, (a.z + b.z + d.z) / 3);
      if (std::abs(middle.y - scene.terrain.GetInterpolatedHeight(middle, true, nullptr)) > 0.01f)
        ++offGround;
      for (const Vertex* v : {&a, &b, &d}) {
        const Point3 p(v->x, v->y, v->z);
        if (std::abs(v->y - scene.terrain.GetInterpolatedHeight(p, true, nullptr)) > 0.01f)
          ++offGround;
        const Point3 uv = TransformCoord(p, mapping);
        if (std::abs(uv.x - v->u) > 0.001f || std::abs(uv.y - v->v) > 0.001f) ++misMapped;
      }
    });
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(offGround, 0);
    EXPECT_EQ(facingDown, 0);
    EXPECT_EQ(misMapped, 0);
    EXPECT_NEAR(area, c.area, 0.5);
  }
}

// Two regions give two models under distinct generated names; building the
// second leaves the first one's meshes alone.
TEST_F(RegionSurfaceTest, EachModelHasItsOwnNameAndKeepsItsMeshes) {
  SetTestHeights(scene.terrain, [](float x, float) { return x / 4; });
  Region& first = MakeRegion(Square(40, 100));
  Region& second = MakeRegion(Square(130, 190));
  Model* a = Build(first);
  Model* b = Build(second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->GetName().startsWith(QStringLiteral("$$$regionmodel")));
  EXPECT_TRUE(b->GetName().startsWith(QStringLiteral("$$$regionmodel")));
  EXPECT_NE(a->GetName(), b->GetName());
  // Building the second left the first one's geometry in place.
  float firstMaxX = 0.0f;
  ForEachTriangle(*a, [&](const Vertex& p, const Vertex& q, const Vertex& r) {
    firstMaxX = std::max({firstMaxX, p.x, q.x, r.x});
  });
  EXPECT_NEAR(firstMaxX, 100.0f, 0.01f);
}

// No model where there is no ground to show: an outline off the terrain, or
// no terrain registered. No generated name is used up then.
TEST_F(RegionSurfaceTest, NoGroundGivesNoModel) {
  // The ground's textures load once, and a load takes a number too.
  Region& warm = MakeRegion(Square(40, 100));
  ASSERT_NE(Build(warm), nullptr);
  const uint32_t before = app.runningNumber;
  Region& far = MakeRegion(Square(5000, 5100));
  EXPECT_EQ(Build(far), nullptr);

  Region& near = MakeRegion(Square(40, 100));
  scene.terrain.UnregisterDrapeGrid();
  EXPECT_EQ(Build(near), nullptr);
  EXPECT_EQ(app.runningNumber, before);

  scene.terrain.RegisterDrapeGrid();
  EXPECT_NE(Build(near), nullptr);
  EXPECT_EQ(app.runningNumber, before + 1);
}
