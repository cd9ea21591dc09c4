// Meshes of the sweep family: the sweeper's builders with their materials,
// and tubes cut into meshes that 16-bit indices reach.
#include "render/sweepmesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/mesh.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"

namespace {

// Checks how swept profiles and tubes become meshes, with a NullDevice installed as the current
// device for each test. The builder calls put raw Mesh pointers into the shared vector, which the
// fixture owns. TearDown deletes them before it puts the previous device back, so they go while
// the device they were made under is still current.
class SweepMeshTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetDevice(&device); }
  void TearDown() override {
    for (Mesh* mesh : meshes) delete mesh;
    SetDevice(previous_);
  }

  FakeApp app;
  NullDevice device;
  RenderMaterial material;
  std::vector<Mesh*> meshes;

 private:
  Device* previous_ = nullptr;
};

ProfileSweepOptions Coping(uint32_t kind) {
  ProfileSweepOptions o;
  o.kind = kind;
  o.width = 12.0f;
  o.height = 2.0f;
  o.depth = 1.0f;
  o.closed = true;
  return o;
}

// The first corner is not repeated at the end; Coping sets closed instead.
const std::vector<Point3> kSquare = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}};

TEST_F(SweepMeshTest, KindFourDrawsTheNoseInClass42) {
  RenderMaterial second;
  second.SetRenderClass(7);
  material.SetRenderClass(3);
  ProfileSweeper sweeper;
  sweeper.Sweep(kSquare, {1, 1, 1, 1}, {}, Coping(4));
  const size_t mainTriangles = sweeper.MainBuilder().TriangleCount();
  const size_t noseTriangles = sweeper.NoseBuilder().TriangleCount();
  // Without a nose the triangle comparison below could pass as 0 == 0.
  ASSERT_GT(noseTriangles, 0u);
  MakeSweepMeshes(sweeper, meshes, material, &second, nullptr);
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_EQ(meshes[0]->Material().RenderClass(), 3);
  EXPECT_EQ(static_cast<size_t>(meshes[0]->TriangleCount()), mainTriangles);
  // The nose takes the constant's class, not the 7 of the second material passed in.
  EXPECT_EQ(meshes[1]->Material().RenderClass(), kSweepNoseRenderClass);
  EXPECT_EQ(static_cast<size_t>(meshes[1]->TriangleCount()), noseTriangles);
  // The caller's materials are untouched.
  EXPECT_EQ(second.RenderClass(), 7);
}

TEST_F(SweepMeshTest, OtherKindsMakeMainMeshesOnly) {
  ProfileSweeper sweeper;
  sweeper.Sweep(kSquare, {1, 1, 1, 1}, {}, Coping(2));
  MakeSweepMeshes(sweeper, meshes, material, nullptr, nullptr);
  ASSERT_EQ(meshes.size(), 1u);
  ProfileSweeper lines;
  lines.Sweep(kSquare, {1, 1, 1, 1}, {}, Coping(0));
  MakeSweepMeshes(lines, meshes, material, nullptr, nullptr);
  // Still the one mesh from the kind 2 sweep: kind 0 adds none.
  EXPECT_EQ(meshes.size(), 1u);
}

TEST_F(SweepMeshTest, TubesBeyondSixteenBitsComeInSeveralMeshes) {
  std::vector<Point3> path;
  std::vector<float> radii;
  for (int i = 0; i < 300; ++i) {
    path.emplace_back(0.0f, 0.0f, static_cast<float>(i));
    radii.push_back(2.0f);
  }
  // 300 rings of 499 points need at least 149,700 vertices, more than one mesh can address with 16
  // bits.
  ASSERT_TRUE(MakeTubeMeshes(meshes, path, 499, radii, material));
  ASSERT_GT(meshes.size(), 1u);
  int triangles = 0;
  for (const Mesh* mesh : meshes) {
    // With 65536 vertices the highest index is 65535, the largest a uint16_t holds.
    ASSERT_LE(mesh->VertexCount(), 65536);
    const uint16_t* indices = mesh->Indices()->Data();
    for (int k = 0; k < mesh->IndexCount(); ++k) ASSERT_LT(indices[k], mesh->VertexCount());
    triangles += mesh->TriangleCount();
  }
  // 300 points make 299 segments, each with 499 sides of two triangles: 298,402, so the cuts
  // neither lose nor repeat any.
  EXPECT_EQ(triangles, 499 * 299 * 2);
  // A single point spans no segment.
  EXPECT_FALSE(MakeTubeMeshes(meshes, {path[0]}, 4, {1.0f}, material));
}

TEST_F(SweepMeshTest, TextureFitWithoutATextureKeepsTheDefaults) {
  const SweepTextureFit fit = ReadSweepTextureFit(material, 2.0f);
  EXPECT_EQ(fit.scale, 2.0f);
  EXPECT_EQ(fit.realWidth, 36.0f);
  EXPECT_EQ(fit.realHeight, 36.0f);
}

}  // namespace
