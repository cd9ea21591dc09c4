// Lofted meshes: one mesh set per material band, cut by solids when given,
// textures running on from strip to strip.
#include "render/loftmeshes.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/planoutline.h"
#include "render/mesh.h"
#include "render/nulldevice.h"
#include "render/poolshell.h"
#include "support/fakeapp.h"

namespace {

// A wall 10 high and 4 wide: outer face up, top, inner face down; three
// bands.
std::vector<Vertex> Wall() {
  return {{-4, -10, 0, -1, 0, 0, 0, 0}, {-4, 0, 0, -1, 0, 0, 0, 0}, {-4, 0, 0, 0, 1, 0, 0, 0},
          {0, 0, 0, 0, 1, 0, 0, 0},     {0, 0, 0, 1, 0, 0, 0, 0},   {0, -10, 0, 1, 0, 0, 0, 0}};
}

LoftSpan Span(const RenderMaterial* material, int32_t first, int32_t last) {
  LoftSpan span;
  span.material = material;
  span.first = first;
  span.last = last;
  span.scale = 0.5f;
  span.mapping = static_cast<int32_t>(LoftTextureMode::kInnerLength);
  return span;
}

class LoftMeshesTest : public ::testing::Test {
 protected:
  LoftMeshesTest() {
    previous_ = SetDevice(&device);
    outerMaterial.SetRenderClass(10);
    topMaterial.SetRenderClass(1);
    innerMaterial.SetRenderClass(4);
  }
  ~LoftMeshesTest() override {
    Clear();
    SetDevice(previous_);
  }
  void Clear() {
    for (Mesh* mesh : meshes) delete mesh;
    meshes.clear();
  }
  std::vector<LoftSpan> Spans() {
    return {Span(&outerMaterial, 0, 1), Span(&topMaterial, 2, 3), Span(&innerMaterial, 4, 5)};
  }

  FakeApp app;
  NullDevice device;
  RenderMaterial outerMaterial;
  RenderMaterial topMaterial;
  RenderMaterial innerMaterial;
  std::vector<Mesh*> meshes;
  // Along +x, 100 long, the outer rail 4 towards -z.
  std::vector<Point3> inner = {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}};
  std::vector<Point3> outer = {{0, 0, -4}, {50, 0, -4}, {100, 0, -4}};

 private:
  Device* previous_ = nullptr;
};

TEST_F(LoftMeshesTest, EachBandBecomesMeshesOfItsMaterial) {
  std::vector<LoftSpan> spans = Spans();
  spans[1].material = nullptr;  // a band without material makes nothing
  LoftProfileMeshes(meshes, spans, Wall(), inner, outer, {}, false, nullptr, 4.0f, nullptr);
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_EQ(meshes[0]->Material().RenderClass(), 10);
  EXPECT_EQ(meshes[1]->Material().RenderClass(), 4);
  // Two path steps, one quad each.
  EXPECT_EQ(meshes[0]->TriangleCount(), 4);
  EXPECT_FLOAT_EQ(meshes[0]->Bounds().min.z, -4.0f);
  EXPECT_FLOAT_EQ(meshes[0]->Bounds().max.z, -4.0f);
  EXPECT_FLOAT_EQ(meshes[0]->Bounds().min.y, -10.0f);
}

TEST_F(LoftMeshesTest, TooShortInputAddsNothing) {
  struct Case {
    std::vector<Point3> inner;
    std::vector<Point3> outer;
    std::vector<Vertex> profile;
  };
  const Case cases[] = {
      {{{0, 0, 0}}, {{0, 0, -4}}, Wall()},                      // one path point
      {inner, outer, {Wall().front()}},                           // one profile vertex
      {inner, {{0, 0, -4}, {100, 0, -4}}, Wall()},                // rails out of step
  };
  for (const Case& c : cases) {
    LoftProfileMeshes(meshes, Spans(), c.profile, c.inner, c.outer, {}, false, nullptr, 0.0f,
                      nullptr);
    EXPECT_TRUE(meshes.empty());
  }
}

TEST_F(LoftMeshesTest, SolidsCutTheBandsAndLengthsRunOn) {
  // A prism over x 0..30 that keeps what lies outside it.
  PlanOutline prism;
  prism.Build({{0, 0, -20}, {0, 0, 20}, {30, 0, 20}, {30, 0, -20}}, -100.0f, 100.0f,
              PlanOutline::kKeepOutside);
  ASSERT_FALSE(prism.IsEmpty());
  const PlanPrismSolid solid(prism);
  const std::vector<const PolygonSolid*> solids = {&solid};
  LoftRunningLengths lengths;
  lengths.inner = 10.0f;
  LoftProfileMeshes(meshes, Spans(), Wall(), inner, outer, {}, false, &solids, 4.0f, &lengths);
  ASSERT_EQ(meshes.size(), 3u);
  for (const Mesh* mesh : meshes) EXPECT_NEAR(mesh->Bounds().min.x, 30.0f, 0.01f);
  EXPECT_FLOAT_EQ(lengths.inner, 110.0f);
  // u = scale x running length: from (10 + 30) / 2 at the cut to 110 / 2.
  const Mesh& outerFace = *meshes[0];
  float minU = 1e9f, maxU = -1e9f;
  for (const Vertex& v : outerFace.Vertices()->Items()) {
    minU = std::min(minU, v.u);
    maxU = std::max(maxU, v.u);
  }
  EXPECT_NEAR(minU, 20.0f, 0.01f);
  EXPECT_NEAR(maxU, 55.0f, 0.01f);
}

}  // namespace
