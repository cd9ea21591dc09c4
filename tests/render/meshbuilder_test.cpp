// The mesh builder: welding, planar faces, copies of meshes, and making
// meshes within the 16-bit limits, whole, split or cut by solids.
#include "render/meshbuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "geometry/matrix4.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"

namespace {

// The normal is fixed at (0, 1, 0), so two vertices made here can differ in position and texture
// coordinates only. A test that needs another normal writes the Vertex out in full.
Vertex V(float x, float y, float z, float u = 0, float v = 0) {
  return Vertex{x, y, z, 0, 1, 0, u, v};
}

using Triangle = std::array<Point3, 3>;

Point3 At(const Vertex& v) { return {v.x, v.y, v.z}; }

// The triangles of the meshes as corner positions, in order.
std::vector<Triangle> TrianglesOf(const std::vector<Mesh*>& meshes) {
  // Indices are resolved to positions because each mesh numbers its own vertices from 0. Lists
  // taken before and after a split can then be compared directly, although the same corner may
  // have different indices in them.
  std::vector<Triangle> out;
  for (const Mesh* mesh : meshes) {
    const Vertex* vertices = mesh->Vertices()->Data();
    const uint16_t* indices = mesh->Indices()->Data();
    for (int t = 0; t + 2 < mesh->IndexCount(); t += 3) {
      out.push_back(
          {At(vertices[indices[t]]), At(vertices[indices[t + 1]]), At(vertices[indices[t + 2]])});
    }
  }
  return out;
}

// Expands the builder's 32-bit indices in the same way, so == against the mesh version checks the
// order of the triangles and their winding as well as their shape. Writing t + 2 < size() keeps an
// empty index list from wrapping around as size() - 2 would.
std::vector<Triangle> TrianglesOf(const MeshBuilder& builder) {
  std::vector<Triangle> out;
  const auto& vertices = builder.Vertices();
  const auto& indices = builder.Indices();
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    out.push_back(
        {At(vertices[indices[t]]), At(vertices[indices[t + 1]]), At(vertices[indices[t + 2]])});
  }
  return out;
}

// Owns the meshes a builder appends.
struct MeshList {
  std::vector<Mesh*> meshes;
  // Frees the meshes even when an ASSERT leaves the test body early. A list local to the body is
  // destroyed before TearDown, so the test's device is still installed at that moment. The list is
  // the sole owner of its meshes, so pass it by reference.
  ~MeshList() {
    for (Mesh* mesh : meshes) delete mesh;
  }
  size_t size() const { return meshes.size(); }
  Mesh& operator[](size_t i) const { return *meshes[i]; }
};

class MeshBuilderTest : public ::testing::Test {
 protected:
  // SetDevice returns the device it replaces, which TearDown needs in order to put the global back
  // for the next test.
  void SetUp() override { previous_ = SetDevice(&device); }
  void TearDown() override { SetDevice(previous_); }

  FakeApp app;
  NullDevice device;
  RenderMaterial material;

 private:
  Device* previous_ = nullptr;
};

TEST_F(MeshBuilderTest, WeldingToleranceOnEveryComponent) {
  struct Case {
    const char* name;
    Vertex second;
    size_t expected;
  };
  const Vertex first = V(1, 2, 3, 0.5f, 0.5f);
  // 1.000005f is a distinct float, roughly 42 steps above 1, so the first case needs a real
  // tolerance and not mere equality. The other two cases each move one component other than the
  // position and must give a second vertex.
  const std::vector<Case> cases = {
      {"position 0.000005 apart", V(1.000005f, 2, 3, 0.5f, 0.5f), 1},
      {"u 0.00002 apart", V(1, 2, 3, 0.50002f, 0.5f), 2},
      {"normal differs", Vertex{1, 2, 3, 0, -1, 0, 0.5f, 0.5f}, 2},
  };
  for (const Case& c : cases) {
    MeshBuilder builder(true);
    const uint32_t a = builder.AddVertex(first);
    const uint32_t b = builder.AddVertex(c.second);
    EXPECT_EQ(builder.VertexCount(), c.expected) << c.name;
    // On a weld AddVertex hands back the index of the vertex already stored, so the indices must
    // agree exactly when the count stays at one.
    EXPECT_EQ(a == b, c.expected == 1) << c.name;
  }
}

TEST_F(MeshBuilderTest, AppendedColoursGoWithTheMeshOnlyWhenOnePerVertex) {
  MeshBuilder builder(false);
  const uint32_t a = builder.AppendVertex(V(0, 0, 0), 0xFF0000FF);
  const uint32_t b = builder.AppendVertex(V(1, 0, 0), 0xFF00FF00);
  const uint32_t c = builder.AppendVertex(V(0, 0, 1), 0xFFFF0000);
  builder.AddIndices(a, b, c);
  // Passing false keeps the contents, so the second MakeMesh below sees these three coloured
  // vertices plus the one added after them.
  auto mesh = builder.MakeMesh(material, false);
  ASSERT_NE(mesh->ColourStream(), nullptr);
  EXPECT_EQ(mesh->ColourStream()->Items(),
            (std::vector<uint32_t>{0xFF0000FF, 0xFF00FF00, 0xFFFF0000}));
  builder.AddVertex(V(5, 5, 5));
  // There are now four vertices but three colours. The colours no longer pair up with the
  // vertices, so the mesh is made without a colour stream.
  EXPECT_EQ(builder.MakeMesh(material, false)->ColourStream(), nullptr);
}

TEST_F(MeshBuilderTest, QuadsFansAndTriangles) {
  {
    MeshBuilder builder(true);
    // Three collinear first corners: no face, whatever the fourth.
    builder.AddQuad({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 0, 7}, 1.0f, 0.0f, nullptr);
    EXPECT_EQ(builder.VertexCount(), 0u);
    EXPECT_EQ(builder.TriangleCount(), 0u);
    // With these corners the normal is (1, 0, 1) x (0, 0, -1) = (0, 1, 0). Reversing the corner
    // order would turn it downwards.
    builder.AddQuad({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, 1.0f, 0.5f, nullptr);
    ASSERT_EQ(builder.VertexCount(), 4u);
    EXPECT_EQ(builder.Indices(), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    const Vertex& corner = builder.Vertices()[0];
    EXPECT_NEAR(corner.ny, 1.0f, 1e-6f);  // (p2 - p0) x (p0 - p1) faces up
    EXPECT_NEAR(corner.u, 0.5f, 1e-6f);   // the origin maps to 0, plus the offset
    EXPECT_NEAR(corner.v, 0.5f, 1e-6f);
  }
  for (bool weld : {true, false}) {
    MeshBuilder builder(weld);
    // Two corners span no triangle, and they must not leave vertices behind either: the unwelded
    // count of 9 below has no room for them.
    builder.AddTriangleFan({V(0, 0, 0), V(1, 0, 0)});
    EXPECT_EQ(builder.TriangleCount(), 0u);
    builder.AddTriangleFan({V(0, 0, 0), V(1, 0, 0), V(1, 0, 1), V(0, 0, 2), V(-1, 0, 1)});
    EXPECT_EQ(builder.TriangleCount(), 3u);
    // Five corners give 5 - 2 = 3 triangles around the first corner. Welded, they share the five
    // corners; unwelded, each triangle stores three vertices of its own, 3 x 3 = 9.
    EXPECT_EQ(builder.VertexCount(), weld ? 5u : 9u);
    EXPECT_EQ(TrianglesOf(builder)[2],
              (Triangle{Point3(0, 0, 0), Point3(0, 0, 2), Point3(-1, 0, 1)}));
  }
  MeshBuilder projected(false);
  const Vertex quad[4] = {V(0, 0, 0), V(0, 0, 2), V(2, 0, 2), V(2, 0, 0)};
  // The matrix turns a position into texture coordinates. Corner 2 is (2, 0, 2), so u = 2 x 0.5 =
  // 1 and v = 0 x 0.25 = 0.
  projected.AddQuadProjected(quad, Matrix4::Scaling(0.5f, 0.25f, 1));
  EXPECT_EQ(projected.Vertices()[2].u, 1.0f);
  EXPECT_EQ(projected.Vertices()[2].v, 0.0f);  // y is 0 on the ground
}

TEST_F(MeshBuilderTest, PolygonWithAHoleIsTriangulatedWithTheGivenNormal) {
  // The hole runs round the opposite way to the outer square. The outer contour's own winding
  // points down the y axis, so the upward normals checked below come from the argument and not
  // from the corners.
  std::vector<Point3> contours[2] = {
      {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}},
      {{1, 0, 1}, {1, 0, 3}, {3, 0, 3}, {3, 0, 1}},
  };
  MeshBuilder builder(true);
  // A contour count of zero adds nothing, even though the pointer is valid.
  builder.AddPolygon(contours, 0, {0, 1, 0}, Matrix4());
  EXPECT_EQ(builder.TriangleCount(), 0u);
  builder.AddPolygon(contours, 2, {0, 1, 0}, Matrix4::Scaling(0.25f, 1, 1));
  // Joining a hole to the outline costs two extra triangles: 8 corners + 2 x 1 hole - 2 = 8.
  EXPECT_EQ(builder.TriangleCount(), 8u);  // a square ring: 8 vertices, 8 triangles
  EXPECT_EQ(builder.VertexCount(), 8u);
  float area = 0;
  for (const Triangle& t : TrianglesOf(builder)) {
    area += 0.5f * (t[1] - t[0]).Cross(t[2] - t[0]).Length();
  }
  // 4 x 4 minus the 2 x 2 hole is 12. Cross product lengths have no sign, so overlapping triangles
  // or ones covering the hole would raise the sum instead of cancelling out.
  EXPECT_NEAR(area, 12.0f, 1e-4f);
  for (const Vertex& v : builder.Vertices()) {
    EXPECT_EQ(v.ny, 1.0f);
    EXPECT_EQ(v.u, v.x * 0.25f);
  }
}

TEST_F(MeshBuilderTest, AddMeshCopiesTransformedTriangles) {
  const std::vector<Vertex> vertices{V(0, 0, 0), V(1, 0, 0), V(0, 0, 1), V(1, 0, 1)};
  const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
  Mesh mesh(vertices.data(), indices, 0, 4, 6, material, nullptr);
  const Matrix4 move = Matrix4::Translation(10, 0, 0);

  MeshBuilder welded(true);
  // Welding merges vertices but not triangles: the second copy lands on the same four vertices,
  // yet its two triangles are added again, 2 + 2 = 4.
  welded.AddMeshes({&mesh, &mesh}, &move, 0.25f);
  EXPECT_EQ(welded.VertexCount(), 4u);  // both copies weld together
  EXPECT_EQ(welded.TriangleCount(), 4u);
  EXPECT_EQ(welded.Vertices()[0].x, 10.0f);
  EXPECT_EQ(welded.Vertices()[0].u, 0.25f);
  EXPECT_EQ(welded.Vertices()[0].ny, 1.0f);  // normals do not move

  MeshBuilder plain(false);
  plain.AddMesh(mesh, nullptr, 0.0f);
  plain.AddMesh(mesh, nullptr, 0.0f);
  EXPECT_EQ(plain.VertexCount(), 8u);
  // The second copy's indices are raised by the four vertices already present, so 0, 2, 1 becomes
  // 4, 6, 5.
  EXPECT_EQ(plain.Indices(), (std::vector<uint32_t>{0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7}));
}

TEST_F(MeshBuilderTest, EmptyBuilderMakesAPlaceholderTriangle) {
  MeshBuilder builder(true);
  builder.AddVertex(V(1, 1, 1));  // vertices but no triangles
  // It is the lack of triangles, not of vertices, that leads to the placeholder. Clearing is
  // requested here, yet the lone vertex is still in the builder afterwards.
  auto mesh = builder.MakeMesh(material, true);
  ASSERT_EQ(mesh->VertexCount(), 3);
  EXPECT_EQ(mesh->IndexCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const Vertex& v = mesh->Vertices()->Data()[i];
    EXPECT_EQ(At(v), Point3(0, 0, 0));
    EXPECT_EQ(v.ny, 1.0f);
  }
  EXPECT_EQ(builder.VertexCount(), 1u);  // left unchanged
  MeshList list;
  builder.MakeMeshes(list.meshes, material, true);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].IndexCount(), 3);
}

TEST_F(MeshBuilderTest, MakeMeshClearsOnlyWhenAsked) {
  MeshBuilder builder(true);
  builder.AddTriangle(V(0, 0, 0), V(0, 0, 1), V(1, 0, 0));
  auto kept = builder.MakeMesh(material, false);
  EXPECT_EQ(builder.TriangleCount(), 1u);
  // This mesh still gets its three indices, which shows that the first MakeMesh left the triangle
  // in place. Clearing then drops vertices and triangles together.
  auto cleared = builder.MakeMesh(material, true);
  EXPECT_EQ(builder.TriangleCount(), 0u);
  EXPECT_EQ(builder.VertexCount(), 0u);
  EXPECT_EQ(cleared->IndexCount(), 3);
}

// A builder without welding holding `vertices` distinct vertices and
// `triangles` triangles over them.
void Fill(MeshBuilder& builder, size_t vertices, size_t triangles) {
  for (size_t i = 0; i < vertices; ++i) {
    // Whole numbers of this size are exact in a float, so x alone tells the vertices apart and a
    // position stands for one index.
    builder.AddVertex(V(static_cast<float>(i), 0, static_cast<float>(i % 7)));
  }
  for (size_t t = 0; t < triangles; ++t) {
    // Triangle t uses vertices t, t + 1 and t + 2, wrapped at the end: with 64000 vertices,
    // triangle 63999 uses 63999, 0 and 1. `vertices` must not be zero when triangles are asked
    // for.
    const uint32_t a = static_cast<uint32_t>(t % vertices);
    builder.AddIndices(a, static_cast<uint32_t>((a + 1) % vertices),
                       static_cast<uint32_t>((a + 2) % vertices));
  }
}

void ExpectWithinLimits(const MeshList& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_LE(list[i].VertexCount(), 64000) << i;
    EXPECT_LE(list[i].TriangleCount(), 64000) << i;
    for (int k = 0; k < list[i].IndexCount(); ++k) {
      // ASSERT leaves this helper at the first bad index instead of reporting thousands of them;
      // the calling test carries on.
      ASSERT_LT(list[i].Indices()->Data()[k], list[i].VertexCount()) << i;
    }
  }
}

TEST_F(MeshBuilderTest, SplitsAtTheSixteenBitLimits) {
  struct Case {
    const char* name;
    size_t vertices;
    size_t triangles;
    size_t meshes;
  };
  // Three full pieces hold 63969 triangles, so 64000 leaves 31 and 64001 leaves 32 for a fourth
  // mesh. In the last case the vertex count is over the limit, but ten triangles need only 30
  // vertices of their own and fit in one mesh.
  const std::vector<Case> cases = {
      {"exactly at the limits", 64000, 64000, 1},
      // One more vertex: every triangle gets three vertices of its own in
      // pieces of 21323 triangles (63969 vertices).
      {"one vertex more", 64001, 64000, 4},
      {"one triangle more", 64000, 64001, 4},
      {"beyond the 16-bit indices", 70000, 10, 1},
  };
  for (const Case& c : cases) {
    MeshBuilder builder(false);
    Fill(builder, c.vertices, c.triangles);
    // Must be taken before MakeMeshes, which is told to clear the builder.
    const std::vector<Triangle> before = TrianglesOf(builder);
    MeshList list;
    builder.MakeMeshes(list.meshes, material, true);
    EXPECT_EQ(list.size(), c.meshes) << c.name;
    ExpectWithinLimits(list);
    EXPECT_TRUE(TrianglesOf(list.meshes) == before) << c.name;
    EXPECT_EQ(builder.VertexCount(), 0u) << c.name;
  }
}

TEST_F(MeshBuilderTest, SplittingAWeldedBuilderDuplicatesVerticesAtTheCut) {
  // A strip of quads two vertices high, 33000 long: 66000 shared vertices.
  MeshBuilder builder(true);
  // 33000 columns make 32999 quads, or 65998 triangles, so both the vertex and the triangle count
  // exceed 64000.
  const int columns = 33000;
  for (int c = 0; c + 1 < columns; ++c) {
    const float x = static_cast<float>(c);
    builder.AddQuadVertices(V(x, 0, 0), V(x, 1, 0), V(x + 1, 1, 0), V(x + 1, 0, 0));
  }
  ASSERT_EQ(builder.VertexCount(), 66000u);
  const std::vector<Triangle> before = TrianglesOf(builder);
  MeshList list;
  builder.MakeMeshes(list.meshes, material, false);
  // Two meshes suffice because the pieces share vertices. With three separate vertices per
  // triangle, 65998 triangles in pieces of 21323 would take four.
  ASSERT_EQ(list.size(), 2u);
  ExpectWithinLimits(list);
  EXPECT_TRUE(TrianglesOf(list.meshes) == before);
  // Each piece welds on its own: the column at the cut is in both.
  EXPECT_EQ(list[0].VertexCount() + list[1].VertexCount(), 66002);
  EXPECT_EQ(builder.VertexCount(), 66000u);  // not cleared
}

// Keeps the polygons whose every corner has x below the limit.
class KeepWestOf : public PolygonSolid {
 public:
  explicit KeepWestOf(float limit) : limit_(limit) {}
  // Sorts a polygon whole and does not cut one that crosses the limit, so surviving triangles keep
  // their exact corners. `dropped` may be null, in which case a rejected polygon is simply left
  // out.
  void Classify(const std::vector<Vertex>& polygon, std::vector<std::vector<Vertex>>& kept,
                std::vector<std::vector<Vertex>>* dropped, int keepMode) const override {
    lastKeepMode = keepMode;
    bool west = true;
    for (const Vertex& v : polygon) west = west && v.x < limit_;
    if (west) {
      kept.push_back(polygon);
    } else if (dropped) {
      dropped->push_back(polygon);
    }
  }
  // Mutable because Classify is const; it holds the mode of the latest call only.
  mutable int lastKeepMode = 0;

 private:
  float limit_;
};

TEST_F(MeshBuilderTest, ClippedMeshesKeepWhatEverySolidKeeps) {
  MeshBuilder builder(false);
  builder.AddTriangle(V(0, 0, 0), V(0, 0, 1), V(1, 0, 0));
  builder.AddTriangle(V(5, 0, 0), V(5, 0, 1), V(6, 0, 0));
  builder.AddTriangle(V(9, 0, 0), V(9, 0, 1), V(10, 0, 0));
  const std::vector<Triangle> all = TrianglesOf(builder);

  {
    KeepWestOf west(7), wider(20);
    MeshList list;
    // The solid with limit 20 keeps all three triangles and the one with limit 7 rejects the
    // triangle at x 9 to 10, so the first two remain, in order. Passing false leaves the builder
    // filled for the next block.
    builder.MakeMeshesClipped(list.meshes, material, {&wider, &west}, false, -1);
    EXPECT_EQ(west.lastKeepMode, -1);
    EXPECT_TRUE(TrianglesOf(list.meshes) == std::vector<Triangle>(all.begin(), all.begin() + 2));
  }
  {
    // Nothing survives: one degenerate triangle of the first vertex.
    KeepWestOf none(-100);
    MeshList list;
    builder.MakeMeshesClipped(list.meshes, material, {&none}, true, 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].IndexCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(At(list[0].Vertices()->Data()[i]), Point3(0, 0, 0));
    EXPECT_EQ(builder.VertexCount(), 0u);
  }
  {
    // Without solids it is MakeMeshes.
    builder.AddTriangle(V(0, 0, 0), V(0, 0, 1), V(1, 0, 0));
    MeshList list;
    // The previous block cleared the builder, so the triangle just added is all there is to make.
    builder.MakeMeshesClipped(list.meshes, material, {}, true, -1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].IndexCount(), 3);
  }
}

TEST_F(MeshBuilderTest, BandMeshesAreMadeThroughTheRegisteredMaker) {
  // The maker is a global that BuildBandMeshes goes through, so the previous one is saved here.
  MeshMaker* previous = SetMeshMaker(&GetRenderMeshMaker());
  MeshList list;
  BuildBandMeshes(list.meshes, {{0, 0, 0}, {10, 0, 0}}, {{0, 5, 0}, {10, 5, 0}}, 1.0f, material,
                  false, false, nullptr, false, nullptr, 0.0f, false);
  // Restored before the assertions, because a failing ASSERT would return and leave the maker set
  // for later tests.
  SetMeshMaker(previous);
  ASSERT_EQ(list.size(), 1u);
  // Two lines of two points enclose one quad, which is two triangles.
  EXPECT_EQ(list[0].TriangleCount(), 2);
}

}  // namespace
