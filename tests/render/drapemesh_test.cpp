// The mesh side of tiling, draping and accent trims: meshes read back,
// remade within the 16-bit index limit, and swapped in a host's list.
#include "render/drapemesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "render/meshbuilder.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"

namespace {

// These tests cut, drape and rebuild small flat meshes and check that nothing is lost on the way:
// triangle counts and plan area must add up, and each result must carry its source's material. The
// code under test hands back raw Mesh pointers in lists, so results end up in the fixture's owned
// list, which is deleted at teardown. The fixture installs a null device before a test builds its
// meshes, and a stub terrain supplies the heights for draping.
Vertex V(float x, float y, float z) { return Vertex{x, y, z, 0, 1, 0, 0, 0}; }

// A flat square from (0, 0) to (size, size) as one two-triangle mesh.
std::unique_ptr<Mesh> Square(float size, const RenderMaterial& material, float y = 0.0f) {
  const Vertex vertices[] = {V(0, y, 0), V(size, y, 0), V(size, y, size), V(0, y, size)};
  const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
  auto mesh = std::make_unique<Mesh>(vertices, indices, 0, 4, 6, material, nullptr);
  mesh->ComputeBounds();
  return mesh;
}

// The two height queries disagree, 10 + x against 0, so the resulting vertices tell which one was
// used. Normals point straight up although the interpolated height slopes along x.
class FlatTerrain : public TerrainGrid {
 public:
  Point2 CellSize() const override { return Point2(12.0f, 12.0f); }
  bool BoxToGridRect(const BoundingBox& box, int margin, GridRect& rect) const override {
    // Inverted boxes and boxes starting beyond x = 1000 cannot be mapped. Others get a rectangle
    // from cell 0 whatever their minimum: a box ending at 48 reaches cell 4 plus the margin.
    if (box.min.x > box.max.x || box.min.x > 1000.0f) return false;
    rect = GridRect{0, 0, static_cast<int>(box.max.x / 12) + margin,
                    static_cast<int>(box.max.z / 12) + margin};
    return true;
  }
  int ChooseTileStep(const GridRect&) const override { return 2; }
  float InterpolatedHeight(const Point3& p, Point3* normal) const override {
    if (normal) *normal = Point3(0, 1, 0);
    return 10.0f + p.x;
  }
  float SurfaceHeight(const Point3&, int, Point3* normal) const override {
    if (normal) *normal = Point3(0, 1, 0);
    return 0.0f;
  }
};

class DrapeMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetDevice returns the device it replaces, which TearDown puts back.
    previous_ = SetDevice(&device);
    material.SetRenderClass(17);
  }
  void TearDown() override {
    SetDevice(previous_);
    // A test's terrain is a local that is gone by now, so the global pointer to it must be
    // dropped.
    SetTerrainGrid(nullptr);
    // Any mesh a test leaves in another list has to be moved into owned, or it leaks.
    for (Mesh* mesh : owned) delete mesh;
  }

  FakeApp app;
  NullDevice device;
  RenderMaterial material;
  std::vector<Mesh*> owned;

 private:
  Device* previous_ = nullptr;
};

// The plan area (x, z) of the mesh's triangles.
double PlanArea(const Mesh& mesh) {
  double area = 0.0;
  const Vertex* v = mesh.Vertices()->Data();
  const uint16_t* idx = mesh.Indices()->Data();
  for (int t = 0; t + 2 < mesh.IndexCount(); t += 3) {
    const Vertex& a = v[idx[t]];
    const Vertex& b = v[idx[t + 1]];
    const Vertex& c = v[idx[t + 2]];
    // This is half the cross product of two edges in x and z. The absolute value makes winding
    // irrelevant, and overlapping triangles add up instead of cancelling, so doubled pieces show
    // as too much area. Square(36) gives 648 + 648 = 1296.
    area += std::abs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) / 2.0;
  }
  return area;
}

// Every mesh keeps to 16-bit indices that name its own vertices.
void ExpectIndicesInRange(const std::vector<Mesh*>& meshes) {
  for (const Mesh* mesh : meshes) {
    // 65536 vertices is the most a mesh can have, since the highest 16-bit index is 65535. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_LE(mesh->VertexCount(), 65536);
    const uint16_t* indices = mesh->Indices()->Data();
    for (int i = 0; i < mesh->IndexCount(); ++i) ASSERT_LT(indices[i], mesh->VertexCount());
  }
}

TEST_F(DrapeMeshTest, LargeDrapedMeshIsSplitInsteadOfWrappingItsIndices) {
  // 300 x 300 one-inch cells: 90,601 corners, more than 16-bit indices reach.
  const auto square = Square(300, material);
  ASSERT_TRUE(DrapeMesh(owned, *square, Point3(), 1.0f, 1.0f, 0));
  ASSERT_GT(owned.size(), 1u);
  size_t triangles = 0;
  double area = 0.0;
  for (const Mesh* mesh : owned) {
    EXPECT_EQ(mesh->Material().RenderClass(), 17);
    triangles += static_cast<size_t>(mesh->TriangleCount());
    area += PlanArea(*mesh);
  }
  ExpectIndicesInRange(owned);
  EXPECT_EQ(triangles, 2u * 300u * 300u);
  // One lost triangle would take 0.5 off the area, far more than this tolerance.
  EXPECT_NEAR(area, 300.0 * 300.0, 1e-2);
}

TEST_F(DrapeMeshTest, RefusedGridAppendsNothing) {
  const auto square = Square(36, material);
  // A cell size of zero in one direction is enough for the refusal.
  EXPECT_FALSE(DrapeMesh(owned, *square, Point3(), 0.0f, 12.0f, 1));
  EXPECT_TRUE(owned.empty());
}

TEST_F(DrapeMeshTest, DrapeMeshesOnTerrainReplacesTheList) {
  std::vector<Mesh*> empty;
  EXPECT_FALSE(DrapeMeshesOnTerrain(empty));

  owned.push_back(Square(48, material).release());
  // The pointer is kept to show that a refused call leaves the very same mesh in place, not an
  // equal copy.
  Mesh* const original = owned[0];
  // Without a terrain the list stays as it is.
  EXPECT_FALSE(DrapeMeshesOnTerrain(owned));
  ASSERT_EQ(owned.size(), 1u);
  EXPECT_EQ(owned[0], original);

  FlatTerrain terrain;
  SetTerrainGrid(&terrain);
  ASSERT_TRUE(DrapeMeshesOnTerrain(owned));
  ASSERT_FALSE(owned.empty());
  // Step 2 cells of 12: 24-inch cells, so 2 x 2 pieces of the square.
  size_t triangles = 0;
  for (const Mesh* mesh : owned) {
    triangles += static_cast<size_t>(mesh->TriangleCount());
    EXPECT_EQ(mesh->Material().RenderClass(), 17);
    const Vertex* v = mesh->Vertices()->Data();
    // The square lay at height 0, so each new vertex, corners added by the cut included, sits
    // exactly at the interpolated terrain height.
    for (int i = 0; i < mesh->VertexCount(); ++i) EXPECT_FLOAT_EQ(v[i].y, 10.0f + v[i].x);
  }
  EXPECT_EQ(triangles, 8u);

  // A box the terrain cannot map leaves the meshes alone.
  std::vector<Mesh*> far = {Square(12, material).release()};
  for (Vertex& v : far[0]->EditVertices()->Edit()) v.x += 5000.0f;
  // The bounds must follow the moved vertices: the box now starts at x = 5000, past the limit of
  // 1000 that FlatTerrain accepts.
  far[0]->ComputeBounds();
  Mesh* const farMesh = far[0];
  EXPECT_FALSE(DrapeMeshesOnTerrain(far));
  EXPECT_EQ(far[0], farMesh);
  // The local list does not delete its pointers, so the mesh goes to the fixture for cleanup.
  owned.push_back(far[0]);
}

TEST_F(DrapeMeshTest, SplitMeshIntoTilesFillsTheTable) {
  const auto square = Square(36, material);
  // Three columns of 12 and two rows of 18 cover the 36 x 36 square exactly, so every tile is
  // full.
  TileLayout layout{
      .columns = 3, .rows = 2, .x1 = 36, .z1 = 36, .tileWidth = 12, .tileDepth = 18};
  std::vector<std::vector<Mesh*>> table;
  ASSERT_TRUE(SplitMeshIntoTiles(*square, table, layout));
  ASSERT_EQ(table.size(), 6u);
  for (const std::vector<Mesh*>& tile : table) {
    ASSERT_EQ(tile.size(), 1u);
    owned.push_back(tile[0]);
    EXPECT_EQ(tile[0]->Material().RenderClass(), 17);
    // Each tile holds its 12 x 18 share of the square.
    EXPECT_NEAR(PlanArea(*tile[0]), 12.0 * 18.0, 1e-3);
  }
  layout.tileDepth = 0.0f;
  EXPECT_FALSE(SplitMeshIntoTiles(*square, table, layout));
  // A refused layout also empties the table. Its earlier tiles are not lost, as the loop above
  // already put them in owned.
  EXPECT_TRUE(table.empty());
}

TEST_F(DrapeMeshTest, TileFromABoxMesh) {
  MeshBuilder builder(true);
  BoundingBox box(Point3(0, 0, 0), Point3(36, 6, 12));
  builder.AddBox(box, Matrix4(), 1.0f, true, true, 0.0f);
  const auto mesh = builder.MakeMesh(material, true);
  MeshTile tile;
  ASSERT_EQ(BuildMeshTileFromMesh(tile, *mesh), MeshTileError::kNone);
  EXPECT_EQ(tile.slices.size(), 2u);
  EXPECT_EQ(tile.faceRuns, (std::vector<uint8_t>{0, 1, 0}));

  const Mesh empty;
  MeshTile untouched;
  EXPECT_EQ(BuildMeshTileFromMesh(untouched, empty), MeshTileError::kEmpty);
}

// A host's meshes read as polygon sets, one triangle dropped from each, and
// remade: each set keeps its own mesh's material and heights.
TEST_F(DrapeMeshTest, HostSurfaceRemakesItsMeshesWithTheirMaterials) {
  RenderMaterial other;
  other.SetRenderClass(23);
  owned.push_back(Square(12, material).release());
  owned.push_back(Square(12, other, 5.0f).release());
  // The surface works on the owned list itself, so clearing and appending through it show up there
  // directly.
  MeshListHostSurface surface(owned);
  SurfacePolygonSetList sets;
  surface.ReadSets(sets);
  ASSERT_EQ(sets.size(), 2u);
  for (SurfacePolygonSet& set : sets) {
    EXPECT_EQ(set.polygons.size(), 2u);
    EXPECT_EQ(set.accent, nullptr);
    // With one of its two triangles gone, a remade mesh of one triangle proves that it came from
    // the edited set.
    set.polygons.erase(set.polygons.begin());
  }

  // The sets have to be read before this call, as the list they came from is empty afterwards.
  surface.ClearMeshes();
  EXPECT_TRUE(owned.empty());
  for (const SurfacePolygonSet& set : sets) {
    // Each set gets a fresh builder, so polygons of different materials never land in the same
    // mesh.
    MeshBuilder remade(true);
    for (const VertexPolygon& polygon : set.polygons) remade.AddTriangleFan(polygon);
    surface.AppendMeshes(remade, set);
  }
  ASSERT_EQ(owned.size(), 2u);
  EXPECT_EQ(owned[0]->TriangleCount(), 1);
  EXPECT_EQ(owned[0]->Material().RenderClass(), 17);
  EXPECT_EQ(owned[1]->Material().RenderClass(), 23);
  EXPECT_FLOAT_EQ(owned[1]->Vertices()->Data()[0].y, 5.0f);
}

}  // namespace
