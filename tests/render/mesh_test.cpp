// Meshes: construction and sharing, bounds, normals, tangents, whole-mesh
// transforms, and the mesh and material records of the model file.
#include "render/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "core/datastream.h"
#include "geometry/clipflags.h"
#include "geometry/matrix4.h"
#include "render/nulldevice.h"
#include "render/rendermaterial.h"
#include "render/triangletree.h"
#include "support/fakeapp.h"

namespace {

// Takes the texture coordinates before the normal, although Vertex stores the normal first,
// because most tests leave the normal at its default, straight up.
Vertex V(float x, float y, float z, float u = 0, float v = 0, Point3 n = {0, 1, 0}) {
  return Vertex{x, y, z, n.x, n.y, n.z, u, v};
}

// A unit square in the x-z plane facing up: (0,0,0) (0,0,1) (1,0,1) (1,0,0).
struct Square {
  // Listed so that the first triangle's edges, (0,0,1) and (1,0,1), have a cross product along +y;
  // the winding and the default normals agree.
  std::vector<Vertex> vertices{V(0, 0, 0, 0, 0), V(0, 0, 1, 0, 1), V(1, 0, 1, 1, 1),
                               V(1, 0, 0, 1, 0)};
  // Both triangles share the diagonal from vertex 0 to vertex 2.
  std::vector<uint16_t> indices{0, 1, 2, 0, 2, 3};
};

// The arrays are locals that are gone when this returns, so it relies on the mesh constructor
// copying them. The mesh gets index base 0 and no colours.
std::unique_ptr<Mesh> MakeSquareMesh(const RenderMaterial& material = RenderMaterial()) {
  Square s;
  return std::make_unique<Mesh>(s.vertices.data(), s.indices.data(), 0, 4, 6, material, nullptr);
}

// Copies IndexCount() entries and not the whole buffer, which can be longer: a mesh made without
// indices still has a buffer of one entry. The mesh must have an index buffer.
std::vector<uint16_t> IndicesOf(const Mesh& mesh) {
  return std::vector<uint16_t>(mesh.Indices()->Data(), mesh.Indices()->Data() + mesh.IndexCount());
}

// Makes a NullDevice the current device for the length of a test and then restores the earlier
// one. Tests change its low-end setting to steer whether meshes get tangents.
class MeshTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetDevice(&device); }
  void TearDown() override { SetDevice(previous_); }

  FakeApp app;
  NullDevice device;

 private:
  Device* previous_ = nullptr;
};

// ---- Construction and sharing.

TEST_F(MeshTest, NewMeshIsEmpty) {
  Mesh mesh;
  EXPECT_EQ(mesh.VertexCount(), 0);
  EXPECT_EQ(mesh.IndexCount(), 0);
  EXPECT_EQ(mesh.Vertices(), nullptr);
  // Empty bounds are inverted, with the minimum above the maximum, so the first point added sets
  // both ends.
  EXPECT_GT(mesh.Bounds().min.x, mesh.Bounds().max.x);
  EXPECT_EQ(mesh.TransparencyMode(), Mesh::kTransparentByMaterial);
  EXPECT_EQ(mesh.LightingMode(), Mesh::kLightmapLighting);
  EXPECT_TRUE(mesh.OwnsBuffers());
  // The triangle tree object exists from the start; only its contents wait for Build.
  ASSERT_NE(mesh.Tree(), nullptr);
  EXPECT_FALSE(mesh.Tree()->IsBuilt());
}

TEST_F(MeshTest, BufferConstructorSubtractsTheIndexBaseAndCopiesColours) {
  const std::vector<Vertex> vertices{V(0, 0, 0), V(1, 0, 0), V(0, 0, 1)};
  // Indices as they stand in a larger shared buffer where this mesh's vertices begin at 10.
  // Subtracting the base turns 10, 11, 12 into 0, 1, 2.
  const uint16_t indices[3] = {10, 11, 12};
  const uint32_t colours[3] = {0xFF112233, 0xFF445566, 0xFF778899};
  Mesh mesh(vertices.data(), indices, 10, 3, 3, RenderMaterial(), colours);
  EXPECT_EQ(IndicesOf(mesh), (std::vector<uint16_t>{0, 1, 2}));
  ASSERT_NE(mesh.ColourStream(), nullptr);
  EXPECT_EQ(mesh.ColourStream()->Items(), (std::vector<uint32_t>{colours, colours + 3}));
  // Tangents are not passed in; the constructor makes one for each vertex.
  ASSERT_NE(mesh.TangentStream(), nullptr);
  EXPECT_EQ(mesh.TangentStream()->Count(), 3u);
  EXPECT_EQ(mesh.Bounds().min.x, 0.0f);
  EXPECT_EQ(mesh.Bounds().max.z, 1.0f);

  // Null indices are allowed when the count is 0. The index buffer is still created, with one
  // entry, so code that takes its address has something to point at.
  Mesh noIndices(vertices.data(), nullptr, 0, 3, 0, RenderMaterial(), nullptr);
  EXPECT_EQ(noIndices.IndexCount(), 0);
  ASSERT_NE(noIndices.Indices(), nullptr);
  EXPECT_EQ(noIndices.Indices()->Count(), 1u);
}

TEST_F(MeshTest, LowEndDeviceMakesNoTangents) {
  // Has to come before the mesh is made, because the device is consulted during construction.
  device.SetLowEnd(true);
  auto mesh = MakeSquareMesh();
  EXPECT_EQ(mesh->TangentStream(), nullptr);
}

TEST_F(MeshTest, SharingMeshUsesTheSourceBuffersAndLeavesThemOnRelease) {
  auto source = MakeSquareMesh();
  // The address is kept to show at the end that the sharing mesh neither freed nor replaced the
  // source's vertices.
  const Vertex* vertices = source->Vertices()->Data();
  source->Tree()->Build(vertices, source->Indices()->Data(), 4, 6);
  {
    // Sharing means holding the very same buffer and tree objects, which the pointer comparisons
    // below establish. The source was made without colours, so there are none here either.
    Mesh shared(*source, ShareBuffers::kShare);
    EXPECT_FALSE(shared.OwnsBuffers());
    EXPECT_EQ(shared.Vertices(), source->Vertices());
    EXPECT_EQ(shared.Indices(), source->Indices());
    EXPECT_EQ(shared.Tree(), source->Tree());
    EXPECT_EQ(shared.TangentStream(), source->TangentStream());
    EXPECT_EQ(shared.ColourStream(), nullptr);
    // The shared tree stays built when the sharing mesh recomputes bounds.
    shared.ComputeBounds();
    EXPECT_TRUE(source->Tree()->IsBuilt());
    // Releasing drops the sharing mesh's references and sets its counts to 0; only an owner may
    // give up the buffers themselves.
    shared.Release();
    EXPECT_EQ(shared.VertexCount(), 0);
  }
  EXPECT_EQ(source->Vertices()->Data(), vertices);
  EXPECT_EQ(source->VertexCount(), 4);
  EXPECT_TRUE(source->Tree()->IsBuilt());
  // The owner's own bounds computation empties its tree.
  source->ComputeBounds();
  EXPECT_FALSE(source->Tree()->IsBuilt());
}

TEST_F(MeshTest, UnshareCopiesSoThatChangesStayApart) {
  auto source = MakeSquareMesh();
  Mesh shared(*source, ShareBuffers::kShare);
  shared.TransformVertices(Matrix4::Translation(5, 0, 0));  // a sharing mesh changes nothing
  EXPECT_EQ(source->Vertices()->Data()[0].x, 0.0f);
  // From here the mesh has its own buffers and its own tree, and the same transform that had no
  // effect before now takes hold.
  shared.Unshare();
  EXPECT_TRUE(shared.OwnsBuffers());
  EXPECT_NE(shared.Vertices(), source->Vertices());
  EXPECT_NE(shared.Tree(), source->Tree());
  shared.TransformVertices(Matrix4::Translation(5, 0, 0));
  EXPECT_EQ(shared.Vertices()->Data()[0].x, 5.0f);
  EXPECT_EQ(source->Vertices()->Data()[0].x, 0.0f);
  // The transform also brings the bounds up to date: the left edge moves from 0 to 5.
  EXPECT_EQ(shared.Bounds().min.x, 5.0f);
}

TEST_F(MeshTest, CloneCopiesContentsButNotLighting) {
  auto source = MakeSquareMesh();
  source->SetTransparencyMode(Mesh::kAlwaysTransparent);
  // Both modes are moved off their defaults, so the copy shows which one is carried over:
  // transparency is, the lighting mode returns to lightmaps.
  source->SetLightingMode(Mesh::kVertexLighting);
  // Gives the source a colour stream. The clone copies those colours even though it doesn't take
  // over the vertex lighting mode.
  source->CreateVertexLightBuffer(true);
  auto copy = source->Clone();
  EXPECT_TRUE(copy->OwnsBuffers());
  EXPECT_NE(copy->Vertices(), source->Vertices());
  EXPECT_EQ(copy->Vertices()->Items().size(), 4u);
  EXPECT_EQ(IndicesOf(*copy), IndicesOf(*source));
  EXPECT_EQ(copy->TransparencyMode(), Mesh::kAlwaysTransparent);
  EXPECT_EQ(copy->LightingMode(), Mesh::kLightmapLighting);
  ASSERT_NE(copy->ColourStream(), nullptr);
  EXPECT_EQ(copy->ColourStream()->Items(), source->ColourStream()->Items());
  EXPECT_NE(copy->TangentStream(), nullptr);

  // The device is asked again for each clone: the source still has its tangents from before, but
  // the copy gets none.
  device.SetLowEnd(true);
  EXPECT_EQ(source->Clone()->TangentStream(), nullptr);
}

TEST_F(MeshTest, GridBuffersFillTheTrianglesRowByRow) {
  Mesh mesh;
  // Three vertices across and two down give 2 cells, so 2 x 2 x 3 = 12 indices. Vertices 0 to 2
  // are the first row and 3 to 5 the second.
  mesh.CreateGridBuffers(3, 2, RenderMaterial());
  EXPECT_EQ(mesh.VertexCount(), 6);
  EXPECT_EQ(mesh.IndexCount(), 12);
  // Each cell whose first corner is i gives (i, i+3, i+1) and (i+1, i+3, i+4), where 3 is the row
  // length. The second cell, i = 1, gives 1, 4, 2 and 2, 4, 5.
  EXPECT_EQ(IndicesOf(mesh), (std::vector<uint16_t>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}));
}

TEST_F(MeshTest, SetBuffersReplacesEverything) {
  auto mesh = MakeSquareMesh();
  Square s;
  const std::vector<uint32_t> colours{1, 2, 3, 4};
  const std::vector<uint32_t> tangents{5, 6, 7, 8};
  // Only three indices are given for four vertices and the counts follow the new arrays, so
  // nothing remains of the old six.
  mesh->SetBuffers(s.vertices, {0, 1, 2}, colours, {}, tangents);
  EXPECT_EQ(mesh->IndexCount(), 3);
  EXPECT_EQ(mesh->ColourStream()->Items(), colours);
  EXPECT_EQ(mesh->TangentStream()->Items(), tangents);
  // Without vertices the colours passed in are dropped as well, because a stream has to have one
  // entry per vertex.
  mesh->SetBuffers({}, {}, colours, {}, {});
  EXPECT_EQ(mesh->VertexCount(), 0);
  EXPECT_EQ(mesh->ColourStream(), nullptr);
  EXPECT_EQ(mesh->TangentStream(), nullptr);
}

// ---- Bounds.

TEST_F(MeshTest, TransformedBoundsGrowByCornersOrByVertices) {
  // A triangle whose bounds' corners reach farther than its vertices.
  const std::vector<Vertex> vertices{V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)};
  const uint16_t indices[3] = {0, 1, 2};
  Mesh mesh(vertices.data(), indices, 0, 3, 3, RenderMaterial(), nullptr);
  // The box around the triangle has a corner at (1, 1, 0) where there is no vertex; turned by 45
  // degrees, that corner becomes the highest point.
  const Matrix4 turn = Matrix4::RotationZ(0.78539816f);  // 45 degrees

  BoundingBox corners;
  // With false the box's corners are transformed, which is cheap but can come out too large. With
  // true each vertex is transformed and the result is tight.
  mesh.AddTransformedBounds(turn, corners, false);
  BoundingBox exact;
  mesh.AddTransformedBounds(turn, exact, true);
  // The corner (1, 1, 0) turns to x = 0, y = 1.414; no vertex goes so high.
  EXPECT_NEAR(corners.max.y, 1.41421f, 1e-4f);
  // The vertices (1, 0, 0) and (0, 1, 0) both turn to y = 0.7071, half the height that the corners
  // give.
  EXPECT_NEAR(exact.max.y, 0.70711f, 1e-4f);

  // Exact bounds inside the box already leave it alone.
  BoundingBox big(Point3(-5, -5, -5), Point3(5, 5, 5));
  mesh.AddTransformedBounds(turn, big, true);
  EXPECT_EQ(big.max.y, 5.0f);

  // A mesh without vertices adds nothing.
  BoundingBox untouched(Point3(0, 0, 0), Point3(1, 1, 1));
  // The bounds of an empty mesh are inverted, so transforming their corners would spoil the box;
  // the call has to return before that.
  Mesh().AddTransformedBounds(turn, untouched, false);
  EXPECT_EQ(untouched.max.x, 1.0f);
  EXPECT_EQ(untouched.min.x, 0.0f);
}

TEST_F(MeshTest, ScreenRectangleGrowsByTheProjectedMesh) {
  // Identity view and projection over a 100 x 100 viewport: x -0.5 .. 0.5
  // covers pixels 25 .. 76 (each point covers its pixel).
  const std::vector<Vertex> vertices{V(-0.5f, -0.5f, 0.5f), V(0.5f, -0.5f, 0.5f),
                                     V(-0.5f, 0.5f, 0.5f)};
  const uint16_t indices[3] = {0, 1, 2};
  Mesh mesh(vertices.data(), indices, 0, 3, 3, RenderMaterial(), nullptr);
  // The matrices keep their defaults, so only the viewport turns clip coordinates into pixels.
  ProjectionContext view;
  view.viewport = ScreenRect(0, 0, 100, 100);
  struct Case {
    const char* name;
    ScreenRect before;
    ScreenRect after;
  };
  // x = -0.5 lands on (-0.5 + 1) / 2 x 100 = 25 and x = 0.5 on 75. The right and bottom edges are
  // exclusive, hence 76.
  const ScreenRect projected(25, 25, 76, 76);
  // An empty rectangle is replaced, not joined, or its zeros would pull the result to the origin.
  // The last case is a true union: left 25 and bottom 76 come from the mesh, top 0 and right 90
  // from the rectangle.
  const std::vector<Case> cases = {
      {"empty rectangle", ScreenRect(), projected},
      {"rectangle holding the mesh", ScreenRect(0, 0, 100, 100), ScreenRect(0, 0, 100, 100)},
      {"smaller rectangle", ScreenRect(50, 50, 60, 60), projected},
      {"rectangle beside the mesh", ScreenRect(80, 0, 90, 10), ScreenRect(25, 0, 90, 76)},
  };
  for (const Case& c : cases) {
    ScreenRect rectangle = c.before;
    EXPECT_TRUE(mesh.AddScreenRect(Matrix4(), &rectangle, &view)) << c.name;
    EXPECT_EQ(rectangle, c.after) << c.name;
  }
  // The rectangle is optional; without one the call only answers whether the mesh is on screen.
  EXPECT_TRUE(mesh.AddScreenRect(Matrix4(), nullptr, &view));
  ScreenRect untouched(1, 2, 3, 4);
  // Moved by 10, the mesh spans x = 9.5 to 10.5, far outside the visible -1 to 1. The answer is
  // false and the rectangle stays as it was.
  EXPECT_FALSE(mesh.AddScreenRect(Matrix4::Translation(10, 0, 0), &untouched, &view));
  EXPECT_EQ(untouched, ScreenRect(1, 2, 3, 4));
}

// ---- Normals, tangents and transforms.

TEST_F(MeshTest, RecomputeNormalsAveragesFacesAndGivesLoneVerticesUp) {
  // Two triangles of a flat square (facing +y with this winding) and a
  // degenerate triangle whose vertices are used by nothing else.
  const std::vector<Vertex> vertices{V(0, 0, 0, 0, 0, {1, 0, 0}),
                                     V(0, 0, 1),
                                     V(1, 0, 1),
                                     V(1, 0, 0),
                                     V(5, 5, 5),
                                     V(5, 5, 5),
                                     V(6, 6, 6)};
  // Vertices 4 and 5 lie on the same point, so the last triangle has no area and no direction to
  // add to its corners.
  const uint16_t indices[9] = {0, 1, 2, 0, 2, 3, 4, 5, 6};
  Mesh mesh(vertices.data(), indices, 0, 7, 9, RenderMaterial(), nullptr);
  // Vertex 0 began with a normal along +x, which has to be replaced and not averaged in. Vertices
  // 4 to 6 collect nothing and get straight up instead of a zero vector that can't be normalised.
  mesh.RecomputeNormals(true);
  const Vertex* out = mesh.Vertices()->Data();
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(out[i].nx, 0.0f, 1e-6f) << i;
    EXPECT_NEAR(out[i].ny, 1.0f, 1e-6f) << i;
    EXPECT_NEAR(out[i].nz, 0.0f, 1e-6f) << i;
  }
}

TEST_F(MeshTest, TangentsFollowTheTextureDirection) {
  struct Case {
    const char* name;
    std::vector<Vertex> vertices;
    // Packed one byte to a component, with 0x00 for -1, 0x80 for 0 and 0xFF for +1. The top byte
    // is the handedness, followed by x, y and z: 0x00FF8080 is handedness -1 and tangent +x.
    uint32_t expected;  // the first vertex's packed tangent
  };
  const std::vector<Case> cases = {
      // u grows along +x, v along +z: tangent +x; (n x a) . b = (y x x) . z < 0
      {"u along x", {V(0, 0, 0, 0, 0), V(0, 0, 1, 0, 1), V(1, 0, 1, 1, 1)}, 0x00FF8080},
      // u grows along -x: tangent -x, handedness +1
      {"u against x", {V(0, 0, 0, 1, 0), V(0, 0, 1, 1, 1), V(1, 0, 1, 0, 1)}, 0xFF008080},
      // all texture coordinates equal: nothing added, zero tangent, +1
      {"no texture", {V(0, 0, 0, 3, 3), V(0, 0, 1, 3, 3), V(1, 0, 1, 3, 3)}, 0xFF808080},
  };
  const uint16_t indices[3] = {0, 1, 2};
  for (const Case& c : cases) {
    uint32_t out[3] = {0, 0, 0};
    // Called directly on plain arrays, so no device or mesh has a say in the result.
    ComputeTangents(out, c.vertices.data(), indices, 3, 3);
    EXPECT_EQ(out[0], c.expected) << c.name << std::hex << " got " << out[0];
  }
}

TEST_F(MeshTest, MirroringTransformReversesWindingAndASecondRestoresIt) {
  auto mesh = MakeSquareMesh();
  const std::vector<uint16_t> original = IndicesOf(*mesh);
  // One negative factor gives a negative determinant, which turns the triangles inside out unless
  // their index order is reversed too.
  const Matrix4 mirror = Matrix4::Scaling(-2, 1, 1);
  mesh->TransformVertices(mirror);
  // Each triangle is reversed in its place, first and last index swapped: 0, 1, 2 becomes 2, 1, 0
  // and 0, 2, 3 becomes 3, 2, 0.
  EXPECT_EQ(IndicesOf(*mesh), (std::vector<uint16_t>{2, 1, 0, 3, 2, 0}));
  EXPECT_EQ(mesh->Bounds().min.x, -2.0f);
  EXPECT_EQ(mesh->Bounds().max.x, 0.0f);
  // Normals go through the inverse transpose and stay unit length.
  EXPECT_NEAR(mesh->Vertices()->Data()[0].ny, 1.0f, 1e-6f);
  mesh->TransformVertices(mirror);
  EXPECT_EQ(IndicesOf(*mesh), original);
  // A translation has a positive determinant, so the winding must stay as it is.
  mesh->TransformVertices(Matrix4::Translation(1, 2, 3));
  EXPECT_EQ(IndicesOf(*mesh), original);
  EXPECT_EQ(mesh->Bounds().min.y, 2.0f);
}

TEST_F(MeshTest, NormalsOfAStretchedMeshStayPerpendicular) {
  // A slope y = x; stretched along x by 2 it becomes y = x / 2.
  const std::vector<Vertex> vertices{V(0, 0, 0, 0, 0, {-0.70710678f, 0.70710678f, 0})};
  // One vertex and a triangle without area: the normal can only come from transforming the old
  // one, not from the faces.
  const uint16_t indices[3] = {0, 0, 0};
  Mesh mesh(vertices.data(), indices, 0, 1, 3, RenderMaterial(), nullptr);
  // The inverse transpose halves x: (-0.5, 1) normalised is (-0.447, 0.894), at right angles to
  // the slope's new direction (2, 1). Scaling the normal like a position would give (-2, 1), which
  // is not.
  mesh.TransformVertices(Matrix4::Scaling(2, 1, 1));
  const Vertex& v = mesh.Vertices()->Data()[0];
  EXPECT_NEAR(v.nx, -0.4472136f, 1e-5f);
  EXPECT_NEAR(v.ny, 0.8944272f, 1e-5f);
}

// ---- The mesh record.

std::vector<uint8_t> Written(const Mesh& mesh, bool flip) {
  DynMemStream stream;
  EXPECT_TRUE(mesh.Write(stream, nullptr, flip));
  return stream.Content();
}

// Writing leaves the stream at its end, so it has to be rewound before the mesh can read.
bool ReadBytes(Mesh& mesh, const std::vector<uint8_t>& bytes, bool flip) {
  DynMemStream stream;
  stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream.Rewind();
  return mesh.Read(stream, nullptr, flip);
}

TEST_F(MeshTest, RecordRoundTripKeepsGeometryMaterialAndSkin) {
  RenderMaterial material(Color4(1, 1, 1, 1), QStringLiteral("Custom Data\\bark.jpg"), 0, 0, true);
  material.SetName(QStringLiteral("bark"));
  auto mesh = MakeSquareMesh(material);
  // Only vertex 2 gets a weight and a bone, so entries read back in the wrong order would show.
  std::vector<SkinWeight> weights(4);
  weights[2].w0 = 0.25f;
  weights[2].bone[0] = 3;
  mesh->SetSkinWeights(weights);

  const std::vector<uint8_t> bytes = Written(*mesh, false);
  // A 16-byte header, the 532-byte material record, 32 bytes per vertex, 2 per index and 16 per
  // skin weight: 752 bytes in all. Tangents and bounds have no place in the record.
  EXPECT_EQ(bytes.size(), 16u + 532u + 4 * 32u + 6 * 2u + 4 * 16u);
  Mesh read;
  ASSERT_TRUE(ReadBytes(read, bytes, false));
  EXPECT_EQ(read.VertexCount(), 4);
  EXPECT_EQ(IndicesOf(read), IndicesOf(*mesh));
  EXPECT_EQ(std::memcmp(read.Vertices()->Data(), mesh->Vertices()->Data(), 4 * sizeof(Vertex)), 0);
  EXPECT_EQ(read.Material().Name(), QStringLiteral("bark"));
  EXPECT_EQ(read.Material().TextureName(), QStringLiteral("Custom Data\\bark.jpg"));
  ASSERT_TRUE(read.IsSkinned());
  EXPECT_EQ((*read.SkinWeights())[2].w0, 0.25f);
  EXPECT_EQ((*read.SkinWeights())[2].bone[0], 3);
  // No bind pose was written; a skinned mesh takes it from the vertex positions as it reads, so
  // entry 2 has the x of vertex 2.
  ASSERT_TRUE(read.HasBindPose());
  EXPECT_EQ((*read.BindPose())[2].x, 1.0f);
  EXPECT_EQ(read.Bounds().max.z, 1.0f);
  // Worked out again on reading, as the record holds no tangents.
  EXPECT_NE(read.TangentStream(), nullptr);
}

TEST_F(MeshTest, FlippedWriteAndFlippedReadKeepTheWinding) {
  auto mesh = MakeSquareMesh();
  // Flipping reverses each triangle only in the bytes written. A flipped read reverses them again
  // and gets the original order; a plain read keeps them reversed.
  const std::vector<uint8_t> flipped = Written(*mesh, true);
  EXPECT_EQ(IndicesOf(*mesh), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));  // unchanged
  Mesh both;
  ASSERT_TRUE(ReadBytes(both, flipped, true));
  EXPECT_EQ(IndicesOf(both), IndicesOf(*mesh));
  Mesh once;
  ASSERT_TRUE(ReadBytes(once, flipped, false));
  EXPECT_EQ(IndicesOf(once), (std::vector<uint16_t>{2, 1, 0, 3, 2, 0}));
}

TEST_F(MeshTest, DamagedRecordsAreRefused) {
  auto mesh = MakeSquareMesh();
  const std::vector<uint8_t> good = Written(*mesh, false);
  // Overwrites four bytes of the record. The header's integers stand at 0 for the marker, 4 for
  // the vertex count, 8 for the triangle count and 12 for the skin count; the material's marker
  // follows at 16.
  auto setInt = [](std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // The indices follow the header, the material and the four vertices, at byte 676.
  const size_t indexAt = 16 + 532 + 4 * 32;
  // The limits are tried just beyond the edge: 15 bytes of a 16-byte header, 65537 vertices where
  // 16-bit indices reach 65536, and index 4 in a mesh of four vertices. The huge triangle count
  // has to be refused against the stream's length, before any buffer of that size is made.
  const std::vector<Case> cases = {
      {"wrong marker", [&](auto& b) { setInt(b, 0, 0x44444445); }},
      {"short header", [](auto& b) { b.resize(15); }},
      {"negative vertex count", [&](auto& b) { setInt(b, 4, -1); }},
      {"too many vertices for 16-bit indices", [&](auto& b) { setInt(b, 4, 65537); }},
      {"negative triangle count", [&](auto& b) { setInt(b, 8, -3); }},
      {"more triangles than the stream holds", [&](auto& b) { setInt(b, 8, 0x7FFFFFFF); }},
      {"skin count not the vertex count", [&](auto& b) { setInt(b, 12, 3); }},
      {"wrong material marker", [&](auto& b) { setInt(b, 16, 0); }},
      {"index past the vertices", [&](auto& b) { b[indexAt + 4] = 4; }},
      {"cut in the vertices", [](auto& b) { b.resize(16 + 532 + 40); }},
      {"cut in the indices", [&](auto& b) { b.resize(indexAt + 5); }},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy, so the faults don't add up.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    Mesh read;
    EXPECT_FALSE(ReadBytes(read, bytes, false)) << c.name;
  }
  // A refused header creates nothing: the mesh keeps what it had.
  std::vector<uint8_t> bad = good;
  // This time the target already holds a mesh. The counts have to be checked before its old
  // buffers are let go.
  setInt(bad, 4, -1);
  ASSERT_FALSE(ReadBytes(*mesh, bad, false));
  EXPECT_EQ(mesh->VertexCount(), 4);
  EXPECT_EQ(mesh->IndexCount(), 6);
}

TEST_F(MeshTest, RandomlyDamagedRecordsReadSafely) {
  // Whatever a damaged record holds, a mesh that reads it has indices
  // within its vertices and counts within its buffers.
  auto mesh = MakeSquareMesh();
  std::vector<SkinWeight> weights(4);
  mesh->SetSkinWeights(weights);
  const std::vector<uint8_t> good = Written(*mesh, false);
  // A fixed seed makes every run produce the same records, so the round printed with a bad index
  // can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes = good;
    // Between one and four bytes change in each round.
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < changes; ++k) {
      const size_t at = random() % bytes.size();
      // Mostly the header and the indices, where counts and references live.
      const size_t hot[] = {at % 16, 16 + 532 + 128 + at % 12, at};
      // Two of the three choices aim at the 16 header bytes or the 12 index bytes; the third takes
      // any place in the record.
      bytes[hot[random() % 3]] = static_cast<uint8_t>(random());
    }
    // About one record in eight is also cut short, possibly to nothing.
    if (random() % 8 == 0) bytes.resize(random() % bytes.size());
    Mesh read;
    // Being refused is a valid outcome. Only a mesh that was accepted has to keep the rules below.
    if (!ReadBytes(read, bytes, random() % 2 == 0)) continue;
    ASSERT_LE(static_cast<size_t>(read.VertexCount()), read.Vertices()->Count());
    ASSERT_LE(static_cast<size_t>(read.IndexCount()), read.Indices()->Count());
    for (int i = 0; i < read.IndexCount(); ++i) {
      // The rule that matters most to later code: indices are used to look up vertices without
      // another check.
      ASSERT_LT(read.Indices()->Data()[i], read.VertexCount()) << round;
    }
    if (read.IsSkinned()) {
      ASSERT_EQ(read.SkinWeights()->size(), size_t(read.VertexCount()));
    }
  }
}

TEST_F(MeshTest, RecordWithTheLargestVertexCountReads) {
  // 65536 vertices are the most that 16-bit indices can address, 0 to 65535. The record must
  // accept exactly that many, while 65537 is refused above.
  std::vector<Vertex> vertices(65536, V(1, 2, 3));
  std::vector<uint16_t> indices{0, 65535, 1};
  Mesh mesh;
  mesh.SetBuffers(vertices, indices, {}, {}, {});
  Mesh read;
  ASSERT_TRUE(ReadBytes(read, Written(mesh, false), false));
  EXPECT_EQ(read.VertexCount(), 65536);
  EXPECT_EQ(IndicesOf(read)[1], 65535);
}

// ---- The material record.

std::vector<uint8_t> MaterialRecord(const QByteArray& name, const std::vector<uint8_t>& texture,
                                    Color4 colour) {
  // The layout is a marker in 4 bytes, the name from 4, the texture from 260 and four colour
  // floats from 516. Each text field has 256 bytes, and the zero filling ends the texts, so
  // callers must pass shorter ones.
  std::vector<uint8_t> record(532, 0);
  const uint32_t marker = 0x33333333;
  std::memcpy(record.data(), &marker, 4);
  std::memcpy(record.data() + 4, name.constData(), static_cast<size_t>(name.size()));
  std::copy(texture.begin(), texture.end(), record.begin() + 260);
  std::memcpy(record.data() + 516, &colour, 16);
  return record;
}

// Leaves out the terminating zero; the zero-filled record supplies it.
std::vector<uint8_t> Ansi(const char* text) {
  return std::vector<uint8_t>(text, text + std::strlen(text));
}

// Returns the reader's own answer, so tests can also expect a refusal.
bool ReadMaterial(RenderMaterial& material, const std::vector<uint8_t>& bytes) {
  DynMemStream stream;
  stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream.Rewind();
  return material.Read(stream, nullptr);
}

std::vector<uint8_t> WriteMaterial(const RenderMaterial& material) {
  DynMemStream stream;
  EXPECT_TRUE(material.Write(stream, nullptr));
  return stream.Content();
}

TEST_F(MeshTest, MaterialRecordNamesOptionsAndKinds) {
  struct Case {
    const char* name;
    int kind;
    int level;
    int renderClass;
    const char* readName;
  };
  // Text after a comma is an option and is cut from the name; only rc, in either case, sets class
  // 42. A shader word stays in the name and picks the kind, also without regard to case, but must
  // match whole: shader_glass2 gives nothing. The endings _med and _high set levels 4 and 5.
  const std::vector<Case> cases = {
      {"wood,rc", 0, 0, 42, "wood"},
      {"wood,RC", 0, 0, 42, "wood"},
      {"wood,gloss", 0, 0, 0, "wood"},
      {"glass shader_glass", 13, 0, 0, "glass shader_glass"},
      {"shader_glass2", 0, 0, 0, "shader_glass2"},
      {"Shader_Chrome", 11, 0, 0, "Shader_Chrome"},
      {"metal shader_phongenv_med", 9, 4, 0, "metal shader_phongenv_med"},
      {"shader_phong_high", 0, 5, 0, "shader_phong_high"},
      {"leaf shader_plant,rc", 36, 0, 42, "leaf shader_plant"},
  };
  for (const Case& c : cases) {
    RenderMaterial material;
    ASSERT_TRUE(ReadMaterial(material, MaterialRecord(c.name, Ansi("bark.jpg"), {1, 1, 1, 1})))
        << c.name;
    EXPECT_EQ(material.RenderKind(), c.kind) << c.name;
    EXPECT_EQ(material.QualityLevel(), c.level) << c.name;
    EXPECT_EQ(material.RenderClass(), c.renderClass) << c.name;
    EXPECT_EQ(material.Name(), QString::fromLatin1(c.readName)) << c.name;
  }
  // The rough-cut option is written back.
  RenderMaterial rough;
  ASSERT_TRUE(ReadMaterial(rough, MaterialRecord("wood,rc", {}, {1, 1, 1, 1})));
  const std::vector<uint8_t> written = WriteMaterial(rough);
  // The name starts at byte 4, after the marker, and the comparison stops at its terminating zero.
  EXPECT_STREQ(reinterpret_cast<const char*>(written.data() + 4), "wood,rc");
}

TEST_F(MeshTest, MaterialRecordColoursAndTextures) {
  // A colour-only record: a one-colour texture and a white colour; alpha
  // below 0.95 draws see-through.
  RenderMaterial half;
  ASSERT_TRUE(ReadMaterial(half, MaterialRecord("glaze", {}, {1, 0, 0, 0.5f})));
  EXPECT_EQ(half.RenderKind(), 16);
  // The key packs alpha, red, green and blue: 0.5 x 255 = 127.5 is cut to 0x7F, and red 1 gives
  // 0xFF. The colour moves into the texture, so the material's own colour turns white and isn't
  // applied twice.
  EXPECT_EQ(half.TextureName(), FormatColorTextureKey(0x7FFF0000));
  EXPECT_EQ(half.Colour(), Color4(1, 1, 1, 1));
  EXPECT_EQ(half.SecondTextureName(), QLatin1String(kDefaultLightmapTexture));
  // Written back, the record names that texture with a white colour.
  RenderMaterial again;
  ASSERT_TRUE(ReadMaterial(again, WriteMaterial(half)));
  EXPECT_EQ(again.TextureName(), half.TextureName());
  // The colour written is opaque white, so the see-through kind has to follow from the alpha in
  // the texture's key.
  EXPECT_EQ(again.RenderKind(), 16);

  // A textured record keeps a white colour unless the alpha says otherwise.
  RenderMaterial textured;
  ASSERT_TRUE(
      ReadMaterial(textured, MaterialRecord("bark", Ansi("bark.jpg"), {0.2f, 0.3f, 0.4f, 1})));
  // The record's colour of 0.2, 0.3, 0.4 is ignored because a texture is named and the alpha is 1.
  EXPECT_EQ(textured.Colour(), Color4(1, 1, 1, 1));
  EXPECT_EQ(textured.RenderKind(), 0);

  // Texture names: UTF-16 up to 126 characters, the 8-bit field beyond.
  for (int length : {1, 126, 127, 255}) {
    RenderMaterial material;
    // The name has exactly the wanted length. In UTF-16, 126 characters take 2 + 252 + 2 = 256
    // bytes with the byte order mark and the final zero, which fills the field; 127 don't fit. In
    // the 8-bit form, 255 characters and a zero fill it.
    material.SetTexture(QString(length - 1, u'\u00e9') + u'x', true);
    const std::vector<uint8_t> bytes = WriteMaterial(material);
    ASSERT_EQ(bytes.size(), 532u);
    // FF FE is the little-endian UTF-16 byte order mark, by which a reader can tell the two forms
    // apart.
    const bool utf16 = bytes[260] == 0xFF && bytes[261] == 0xFE;
    EXPECT_EQ(utf16, length <= 126) << length;
    if (!utf16) {
      EXPECT_EQ(bytes[260], 0xE9) << "Windows-1252 e acute";
    }
    RenderMaterial read;
    ASSERT_TRUE(ReadMaterial(read, bytes));
    EXPECT_EQ(read.TextureName(), material.TextureName()) << length;
  }
}

TEST_F(MeshTest, MaterialNameIsWindows1252) {
  RenderMaterial material;
  material.SetName(QStringLiteral("Caf\u00e9 \u20ac"));
  const std::vector<uint8_t> bytes = WriteMaterial(material);
  // In Windows-1252 the accented e is the byte E9 and the euro sign 80. Latin-1 has no euro sign,
  // so it couldn't carry this name.
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 4), "Caf\xe9 \x80");
  RenderMaterial read;
  ASSERT_TRUE(ReadMaterial(read, bytes));
  EXPECT_EQ(read.Name(), material.Name());
  // A short or wrongly marked record is refused and changes nothing.
  std::vector<uint8_t> cut = bytes;
  // One byte less than the full 532.
  cut.resize(531);
  EXPECT_FALSE(ReadMaterial(read, cut));
  EXPECT_EQ(read.Name(), material.Name());
}

}  // namespace
