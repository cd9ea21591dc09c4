// Solid booleans of device meshes: triangles copied in, results made into
// meshes with the operands' materials.
#include "render/meshcsgmesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/mesh.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"

namespace {

// The box between lo and hi as one mesh of 24 vertices and 12 triangles,
// wound so that (b - a) x (c - a) points out of the box.
std::unique_ptr<Mesh> BoxMesh(const Point3& lo, const Point3& hi, const RenderMaterial& material) {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  auto face = [&](Point3 a, Point3 b, Point3 c, Point3 d, Point3 n) {
    if ((b - a).Cross(c - a).Dot(n) < 0) std::swap(b, d);
    const uint16_t base = static_cast<uint16_t>(vertices.size());
    for (const Point3& p : {a, b, c, d}) vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, 0, 0});
    indices.insert(indices.end(), {base, static_cast<uint16_t>(base + 1),
                                   static_cast<uint16_t>(base + 2), base,
                                   static_cast<uint16_t>(base + 2),
                                   static_cast<uint16_t>(base + 3)});
  };
  face({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {1, 0, 0});
  face({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {-1, 0, 0});
  face({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 1, 0});
  face({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -1, 0});
  face({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1});
  face({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {0, 0, -1});
  return std::make_unique<Mesh>(vertices.data(), indices.data(), 0,
                                static_cast<int>(vertices.size()),
                                static_cast<int>(indices.size()), material, nullptr);
}

// The volume enclosed by the meshes' triangles (divergence theorem).
double Volume(const std::vector<Mesh*>& meshes) {
  double volume = 0;
  for (const Mesh* mesh : meshes) {
    const Vertex* v = mesh->Vertices()->Data();
    const uint16_t* index = mesh->Indices()->Data();
    for (int t = 0; t + 2 < mesh->IndexCount(); t += 3) {
      const Point3d a(v[index[t]].x, v[index[t]].y, v[index[t]].z);
      const Point3d b(v[index[t + 1]].x, v[index[t + 1]].y, v[index[t + 1]].z);
      const Point3d c(v[index[t + 2]].x, v[index[t + 2]].y, v[index[t + 2]].z);
      volume += a.Dot(b.Cross(c)) / 6.0;
    }
  }
  return volume;
}

class MeshCsgMeshesTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetDevice(&device); }
  void TearDown() override {
    for (Mesh* mesh : out) delete mesh;
    SetDevice(previous_);
  }

  FakeApp app;
  NullDevice device;
  std::vector<Mesh*> out;

 private:
  Device* previous_ = nullptr;
};

TEST_F(MeshCsgMeshesTest, ResultMeshesCarryTheOperandsMaterials) {
  RenderMaterial stone;
  stone.SetRenderClass(11);
  RenderMaterial water;
  water.SetRenderClass(5);
  auto a = BoxMesh({0, 0, 0}, {2, 2, 2}, stone);
  auto b = BoxMesh({1, 1, 1}, {3, 3, 3}, water);
  MeshCsgMeshes csg;
  csg.SetBFromMesh(*b);
  csg.SetA({a.get()});
  a.reset();  // the triangles were copied
  csg.Apply(out, 0);
  ASSERT_EQ(out.size(), 2u);
  int classes = 0;
  for (const Mesh* mesh : out) classes += mesh->Material().RenderClass();
  EXPECT_EQ(classes, 16);
  EXPECT_NEAR(Volume(out), 15.0, 1e-3);
}

TEST_F(MeshCsgMeshesTest, EqualMaterialsShareOneMeshAndBServesManyRounds) {
  RenderMaterial material;
  auto b = BoxMesh({1, 1, 1}, {3, 3, 3}, material);
  MeshCsgMeshes csg;
  csg.SetB({b.get(), nullptr});
  for (int round = 0; round < 2; ++round) {
    auto a = BoxMesh({0, 0, 0}, {2, 2, 2}, material);
    csg.SetA({a.get()});
    csg.Apply(out, 3);
  }
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]->IndexCount(), out[1]->IndexCount());
  // A box with a corner cut away and left open: its faces' vertices are
  // welded within one mesh.
  EXPECT_LT(out[0]->VertexCount(), out[0]->IndexCount());
}

}  // namespace
