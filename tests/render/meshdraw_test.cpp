// Mesh drawing through the render context and the recording device: direct
// and deferred draws, mirrored transforms, shadow and pick-id passes,
// skinning, batching and the mesh's side of the lighting preparation.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/matrix4.h"
#include "render/mesh.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "support/fakeapp.h"

namespace {

// Every vertex gets an upward normal, which the skinning and normal-line checks below count on.
Vertex V(float x, float y, float z, float u = 0, float v = 0) {
  return Vertex{x, y, z, 0, 1, 0, u, v};
}

// The corners are wound so that (b - a) x (c - a) = (0, 0, 1) x (1, 0, 0) = (0, 1, 0), in
// agreement with the stored normals. u grows along x and v along z, which fixes the tangent
// direction checked in the batching test. The first vertex lies at z itself, the point that depth
// sorting goes by.
std::unique_ptr<Mesh> MakeTriangle(float z = 0, int kind = 0) {
  const Vertex vertices[3] = {V(0, 0, z, 0, 0), V(0, 0, z + 1, 0, 1), V(1, 0, z, 1, 0)};
  const uint16_t indices[3] = {0, 1, 2};
  RenderMaterial material;
  material.SetShaderKind(kind, false);
  return std::make_unique<Mesh>(vertices, indices, 0, 3, 3, material, nullptr);
}

class MeshDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetDevice(&device); }
  void TearDown() override { SetDevice(previous_); }

  // The recorder accumulates, so this returns every draw since the last ClearCalls, or since the
  // start of the test when there was none.
  std::vector<DeviceCall> Draws() const { return device.CallsNamed("DrawIndexedList"); }
  // The vertex buffers bound before each draw, in draw order.
  std::vector<const void*> DrawnBuffers() const {
    std::vector<const void*> out;
    const void* bound = nullptr;
    // Walks the calls in order and remembers the latest vertex buffer, so each draw is paired with
    // the buffer in force at that moment. A draw before any bind yields null.
    for (const DeviceCall& call : device.calls) {
      if (call.name == "SetStream32") bound = call.buffer;
      if (call.name == "DrawIndexedList") out.push_back(bound);
    }
    return out;
  }

  FakeApp app;
  NullDevice device;
  RenderContext context;

 private:
  Device* previous_ = nullptr;
};

TEST_F(MeshDrawTest, OpaqueMeshDrawsOnceWithItsMaterialAndMatrix) {
  auto mesh = MakeTriangle(0, 3);
  const Matrix4 world = Matrix4::Translation(4, 5, 6);
  // Drops whatever was recorded while setting up, so that the [0] lookups below find calls made by
  // this draw.
  device.ClearCalls();
  mesh->Draw(context, world);

  const std::vector<DeviceCall> draws = Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].ints[0], 0);  // base vertex
  EXPECT_EQ(draws[0].ints[1], 0);  // start index
  EXPECT_EQ(draws[0].ints[2], 3);  // vertices
  EXPECT_EQ(draws[0].ints[3], 1);  // triangles
  EXPECT_EQ(draws[0].matrix, world);
  EXPECT_EQ(draws[0].floats[0], 3.0f);  // render kind
  EXPECT_EQ(device.CallsNamed("SetStream32")[0].buffer, mesh->Vertices());
  EXPECT_EQ(device.CallsNamed("SetIndices")[0].buffer, mesh->Indices());
  EXPECT_EQ(device.CallsNamed("SetTexture0")[0].text, mesh->Material().TextureName());
  // The triangle has no colour stream, so nothing may be bound for one.
  EXPECT_EQ(device.CallsNamed("SetColorStream").size(), 0u);
  EXPECT_EQ(context.DeferredCount(), 0u);

  // A mesh without indices draws nothing.
  device.ClearCalls();
  Mesh empty;
  empty.Draw(context, world);
  EXPECT_TRUE(device.calls.empty());
}

TEST_F(MeshDrawTest, ColourStreamIsBoundOnStreamOne) {
  auto mesh = MakeTriangle();
  // Gives the mesh a colour stream; nothing else about the triangle is changed before it is drawn.
  mesh->CreateVertexLightBuffer(true);
  mesh->Draw(context, Matrix4());
  const auto streams = device.CallsNamed("SetColorStream");
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].buffer, mesh->ColourStream());
  EXPECT_EQ(streams[0].ints[0], 1);
}

TEST_F(MeshDrawTest, TransparentMeshWaitsForTheFlush) {
  auto mesh = MakeTriangle();
  mesh->SetTransparencyMode(Mesh::kAlwaysTransparent);
  const Matrix4 world = Matrix4::Translation(1, 2, 3);
  // The draw is only queued here. The matrix has to be kept with the entry, since the flush is not
  // given one.
  mesh->Draw(context, world);
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(context.DeferredCount(), 1u);

  context.FlushDeferred();
  const std::vector<DeviceCall> draws = Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].matrix, world);
  // The flush must leave the identity in both the context and the device, or the translation of
  // the last entry would carry over into whatever is drawn next.
  EXPECT_EQ(context.WorldMatrix(), Matrix4());
  EXPECT_EQ(device.CallsNamed("SetTransforms").back().matrix, Matrix4());
  EXPECT_EQ(context.DeferredCount(), 0u);
}

TEST_F(MeshDrawTest, FlushDrawsFarthestFirstAndRestoresTheGreyFlag) {
  // Entries that note their key, try a nested flush and carry a grey flag.
  struct Noting : DeferredRender {
    std::vector<float>* order;
    std::vector<bool>* greys;
    // Notes the grey flag as the device holds it during the entry's own draw, which shows that the
    // flush applies each entry's flag before drawing it.
    void Draw(RenderContext& context) override {
      order->push_back(depthKey);
      greys->push_back(GetDevice()->GetGreyFlag());
      // Without a guard against nesting, an entry could be drawn again from inside its own Draw
      // and recurse.
      context.FlushDeferred();  // returns at once
    }
  };
  std::vector<float> order;
  std::vector<bool> greys;
  // Queued as 5, 1, 9, an order that is neither ascending nor descending, so the result 9, 5, 1
  // can only come from sorting.
  for (float key : {5.0f, 1.0f, 9.0f}) {
    // The entries are handed to the context and not freed here. They point at `order` and `greys`,
    // which must outlive the flush.
    auto* entry = new Noting;
    entry->depthKey = key;
    entry->greyFlag = key == 1.0f;
    entry->order = &order;
    entry->greys = &greys;
    context.AddDeferred(entry);
  }
  // The entry drawn last is the one with the grey flag set, so a flag left over from the flush
  // would show up as true in the check below.
  device.SetGreyFlag(false);
  context.FlushDeferred();
  EXPECT_EQ(order, (std::vector<float>{9, 5, 1}));
  EXPECT_EQ(greys, (std::vector<bool>{false, false, true}));
  EXPECT_FALSE(device.GetGreyFlag());
  // The counter has to return to zero even after the nested calls, so that a later flush is not
  // taken for a nested one.
  EXPECT_EQ(context.FlushCounter(), 0);
}

TEST_F(MeshDrawTest, TransparentMeshDrawnDuringAFlushDrawsAtOnce) {
  // An entry that draws a transparent mesh while the flush runs.
  struct DrawsMesh : DeferredRender {
    Mesh* mesh;
    size_t* drawsSeen;
    NullDevice* device;
    void Draw(RenderContext& context) override {
      // Outside a flush this call would queue the mesh. While the queue is being worked through it
      // has to draw immediately.
      mesh->Draw(context, Matrix4());
      *drawsSeen = device->CallsNamed("DrawIndexedList").size();
    }
  };
  auto mesh = MakeTriangle();
  mesh->SetTransparencyMode(Mesh::kAlwaysTransparent);
  size_t seen = 0;
  auto* entry = new DrawsMesh;
  entry->mesh = mesh.get();
  entry->drawsSeen = &seen;
  entry->device = &device;
  context.AddDeferred(entry);
  context.FlushDeferred();
  // Counted inside the entry's Draw, so it tells an immediate draw from one that is merely queued
  // and drawn later in the same flush. The total of one after it shows that the mesh was not
  // queued as well.
  EXPECT_EQ(seen, 1u);
  EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(MeshDrawTest, TransparentMeshesAreSortedByTheDepthOfTheirFirstVertex) {
  // The near mesh reaches farther than the far one, but only first
  // vertices count; the farthest (largest view z) is drawn first.
  const Vertex nearVertices[3] = {V(0, 0, 1), V(0, 0, 50), V(1, 0, 50)};
  // The first vertices lie at z 5 here and z 1 in the near mesh. Sorting by the farthest vertex
  // would compare 6 with 50 and reverse the order.
  const Vertex farVertices[3] = {V(0, 0, 5), V(0, 0, 6), V(1, 0, 6)};
  const uint16_t indices[3] = {0, 1, 2};
  Mesh nearMesh(nearVertices, indices, 0, 3, 3, RenderMaterial(), nullptr);
  Mesh farMesh(farVertices, indices, 0, 3, 3, RenderMaterial(), nullptr);
  nearMesh.SetTransparencyMode(Mesh::kAlwaysTransparent);
  farMesh.SetTransparencyMode(Mesh::kAlwaysTransparent);
  EXPECT_EQ(nearMesh.DepthKey(context, Matrix4()), 1.0f);
  // The key is taken after the world transform: 1 + 10 = 11.
  EXPECT_EQ(nearMesh.DepthKey(context, Matrix4::Translation(0, 0, 10)), 11.0f);
  // A mesh without vertices has no first vertex to measure and gets the key 1.
  EXPECT_EQ(Mesh().DepthKey(context, Matrix4()), 1.0f);

  // The near mesh is queued first, so drawing in queue order would fail the check.
  nearMesh.Draw(context, Matrix4());
  farMesh.Draw(context, Matrix4());
  context.FlushDeferred();
  EXPECT_EQ(DrawnBuffers(), (std::vector<const void*>{farMesh.Vertices(), nearMesh.Vertices()}));
}

TEST_F(MeshDrawTest, DeferredMeshDrawsWithTheGreyFlagItWasQueuedWith) {
  auto mesh = MakeTriangle();
  mesh->SetTransparencyMode(Mesh::kAlwaysTransparent);
  device.SetGreyFlag(true);
  // The flag is on only while the mesh is queued. It is switched off before the flush, so the 1
  // found in the recorded draw must have been stored with the entry.
  mesh->Draw(context, Matrix4());
  device.SetGreyFlag(false);
  context.FlushDeferred();
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].floats[2], 1.0f);
  EXPECT_FALSE(device.GetGreyFlag());
}

TEST_F(MeshDrawTest, MirroredMatrixDrawsClockwiseAndRestoresTheCullMode) {
  // One negative factor makes the determinant negative, which reverses the winding on screen. The
  // cull mode has to be switched for the draw so that the same faces stay visible.
  const Matrix4 mirror = Matrix4::Scaling(-1, 1, 1);
  for (uint32_t before : {kCullCounterClockwise, kCullNone, kCullClockwise}) {
    auto mesh = MakeTriangle();
    // Set before ClearCalls, so the count of SetCullMode calls covers the mesh's own switching
    // only.
    device.SetCullMode(before);
    device.ClearCalls();
    context.SetWorldMatrix(Matrix4());
    mesh->Draw(context, mirror);
    // Clockwise applies whatever the mode was before, even when culling was off. Two SetCullMode
    // calls are expected otherwise: one to switch and one to restore.
    ASSERT_EQ(Draws().size(), 1u) << before;
    EXPECT_EQ(Draws()[0].floats[1], static_cast<float>(kCullClockwise)) << before;
    EXPECT_EQ(device.GetCullMode(), before);
    // Nothing to switch when the mode already is clockwise.
    EXPECT_EQ(device.CallsNamed("SetCullMode").size(), before == kCullClockwise ? 0u : 2u);
  }
  device.SetCullMode(kCullCounterClockwise);
  device.ClearCalls();
  // A translation keeps the winding, so the mode must not be touched at all.
  MakeTriangle()->Draw(context, Matrix4::Translation(1, 0, 0));
  EXPECT_EQ(Draws()[0].floats[1], static_cast<float>(kCullCounterClockwise));
  EXPECT_TRUE(device.CallsNamed("SetCullMode").empty());
}

TEST_F(MeshDrawTest, ShadowPassUsesTheDepthKind) {
  struct Case {
    int kind;
    int shadowKind;  // -1: no shadow
  };
  // Most of these kinds share depth kind 22, kind 38 has one of its own, and kinds 13 and 54 are
  // left out of the pass. The draw records the kind it used, so the mesh's own kind must not show
  // up in it.
  const std::vector<Case> cases = {{0, 22}, {12, 22}, {13, -1}, {36, 22}, {38, 43}, {54, -1}};
  for (const Case& c : cases) {
    auto mesh = MakeTriangle(0, c.kind);
    device.ClearCalls();
    mesh->DrawShadow(context, Matrix4());
    const auto draws = Draws();
    if (c.shadowKind < 0) {
      EXPECT_TRUE(draws.empty()) << c.kind;
    } else {
      ASSERT_EQ(draws.size(), 1u) << c.kind;
      EXPECT_EQ(draws[0].floats[0], static_cast<float>(c.shadowKind)) << c.kind;
    }
  }
  // A transparent mesh casts no shadow, except while a flush runs.
  auto transparent = MakeTriangle();
  transparent->SetTransparencyMode(Mesh::kAlwaysTransparent);
  device.ClearCalls();
  transparent->DrawShadow(context, Matrix4());
  EXPECT_TRUE(Draws().empty());
}

// A skinned triangle: every vertex half on bone 1 and half on bone 2.
std::unique_ptr<Mesh> MakeSkinned() {
  auto mesh = MakeTriangle();
  std::vector<SkinWeight> weights(3);
  // The two weights add up to 1, so the blended position is a plain average of the two bone
  // results.
  for (SkinWeight& w : weights) {
    w.w0 = 0.5f;
    w.w1 = 0.5f;
    w.bone[0] = 1;
    w.bone[1] = 2;
  }
  mesh->SetSkinWeights(weights);
  return mesh;
}

TEST_F(MeshDrawTest, SkinningBlendsTheBindPoseByTheBonePalette) {
  auto mesh = MakeSkinned();
  // The stream is there before skinning and gone after it, so this check gives the later null its
  // meaning.
  ASSERT_NE(mesh->TangentStream(), nullptr);
  // Slot 0 is the identity and is not used by the weights. Bone 1 moves by 10 along x and bone 2
  // makes a half turn about y.
  context.BonePalette() = {Matrix4(), Matrix4::Translation(10, 0, 0),
                           Matrix4::RotationY(3.14159265f)};
  // Drawing skins the mesh by itself: the vertex buffer read below already holds the blended
  // positions, with no call to Skin.
  mesh->Draw(context, Matrix4());
  ASSERT_EQ(Draws().size(), 1u);
  // (0, 0, 1): half moved to (10, 0, 1), half turned to (0, 0, -1).
  const Vertex& v = mesh->Vertices()->Data()[1];
  // x = 0.5 x 10 + 0.5 x 0 = 5 and z = 0.5 x 1 + 0.5 x -1 = 0. The tolerance covers the rounded
  // value of pi.
  EXPECT_NEAR(v.x, 5.0f, 1e-5f);
  EXPECT_NEAR(v.z, 0.0f, 1e-5f);
  // Neither a move nor a turn about y changes an upward normal.
  EXPECT_NEAR(v.ny, 1.0f, 1e-5f);
  EXPECT_EQ(mesh->TangentStream(), nullptr);
  // The bind pose stays, so skinning again gives the same vertices.
  mesh->Skin(context);
  EXPECT_NEAR(mesh->Vertices()->Data()[1].x, 5.0f, 1e-5f);

  // A bone index past the palette takes the identity.
  context.BonePalette().resize(2);
  mesh->Skin(context);
  EXPECT_NEAR(mesh->Vertices()->Data()[1].x, 5.0f, 1e-5f);
  // With the identity for bone 2, z = 0.5 x 1 + 0.5 x 1 = 1, where the half turn gave 0. x is 5 in
  // both cases, so z is the value that tells them apart.
  EXPECT_NEAR(mesh->Vertices()->Data()[1].z, 1.0f, 1e-5f);
}

class RecordingIdBuffer : public IdBuffer {
 public:
  uint32_t NextId() override { return ++id; }
  // Reads the cull mode during the call, because the mesh restores the mode before DrawIds returns
  // and it could not be seen afterwards.
  void DrawMesh(const VertexBuffer* vertices, const IndexBuffer*, int vertexCount,
                int triangleCount, const RenderMaterial&, const Matrix4& world,
                int argument) override {
    drawn.push_back(
        {vertices, vertexCount, triangleCount, world, argument, GetDevice()->GetCullMode()});
  }
  struct Draw {
    const void* vertices;
    int vertexCount;
    int triangleCount;
    Matrix4 world;
    int argument;
    uint32_t cullMode;
  };
  std::vector<Draw> drawn;
  uint32_t id = 0;
};

TEST_F(MeshDrawTest, SkinnedMeshesAreNeverDeferredIdDrawnOrShadowCasting) {
  auto mesh = MakeSkinned();
  // The mode asks for transparency, but the skin weights take precedence: the mesh is drawn at
  // once and is not queued.
  mesh->SetTransparencyMode(Mesh::kAlwaysTransparent);
  EXPECT_FALSE(mesh->IsTransparent());
  mesh->Draw(context, Matrix4());
  EXPECT_EQ(context.DeferredCount(), 0u);
  EXPECT_EQ(Draws().size(), 1u);
  device.ClearCalls();
  mesh->DrawShadow(context, Matrix4());
  EXPECT_TRUE(Draws().empty());
  RecordingIdBuffer ids;
  mesh->DrawIds(ids, Matrix4(), 0);
  EXPECT_TRUE(ids.drawn.empty());
  // Skinned meshes answer false here, while an unskinned mesh without light-map data answers true,
  // as the light-map test below shows.
  EXPECT_FALSE(mesh->LightmapReady());
}

TEST_F(MeshDrawTest, IdPassGetsTheMeshUnderTheMirrorGuard) {
  auto mesh = MakeTriangle();
  RecordingIdBuffer ids;
  // Mirrors along z rather than x: it is the sign of the determinant that matters, not the axis.
  const Matrix4 mirror = Matrix4::Scaling(1, 1, -1);
  mesh->DrawIds(ids, mirror, 7);
  ASSERT_EQ(ids.drawn.size(), 1u);
  EXPECT_EQ(ids.drawn[0].vertices, mesh->Vertices());
  EXPECT_EQ(ids.drawn[0].vertexCount, 3);
  EXPECT_EQ(ids.drawn[0].triangleCount, 1);
  EXPECT_EQ(ids.drawn[0].world, mirror);
  EXPECT_EQ(ids.drawn[0].argument, 7);
  // Clockwise while the id buffer was drawing, and back to the earlier mode once DrawIds has
  // returned.
  EXPECT_EQ(ids.drawn[0].cullMode, kCullClockwise);
  EXPECT_EQ(device.GetCullMode(), kCullCounterClockwise);
}

TEST_F(MeshDrawTest, DiagnosticsShowBoundsAndNormals) {
  auto mesh = MakeTriangle();
  context.diagnosticFlags = RenderContext::kShowBounds | RenderContext::kShowNormals;
  mesh->Draw(context, Matrix4::Translation(0, 10, 0));
  const auto lines = device.CallsNamed("DrawLineList");
  ASSERT_EQ(lines.size(), 1u);
  // A box has 12 edges with two ends each, which makes 24.
  EXPECT_EQ(lines[0].ints[0], 24);
  EXPECT_EQ(lines[0].floats[0], 64.0f);
  for (const LineVertex& v : lines[0].lines) EXPECT_EQ(v.colour, 0xFFFFFFFFu);
  // One line per vertex. The first starts at the vertex moved up by 10 and ends one unit along its
  // normal, from (0, 10, 0) to (0, 11, 0).
  ASSERT_EQ(context.markerLines.size(), 3u);
  EXPECT_EQ(context.markerLines[0].from, Point3(0, 10, 0));
  EXPECT_EQ(context.markerLines[0].to, Point3(0, 11, 0));
  EXPECT_EQ(context.markerLines[0].colour, 0xFFFFFF00u);
}

TEST_F(MeshDrawTest, AppendToBatchTransformsAndReordersMirroredTriangles) {
  auto first = MakeTriangle();
  auto second = MakeTriangle();
  // Only the second mesh gets colours. The first is appended without any, so its three entries are
  // filled with 0 to keep one colour per vertex in the batch.
  second->CreateVertexLightBuffer(true);
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  std::vector<uint32_t> colours;
  std::vector<TexCoord2> lightmap;
  std::vector<uint32_t> tangents;
  first->AppendToBatch(Matrix4::Translation(0, 1, 0), vertices, indices, colours, lightmap,
                       tangents);
  second->AppendToBatch(Matrix4::Scaling(-1, 1, 1), vertices, indices, colours, lightmap, tangents);
  // The second mesh's indices start at 3, after the first mesh's vertices. Its mirrored matrix
  // reverses the winding, so the last two corners are swapped and 3, 4, 5 becomes 3, 5, 4.
  EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 3, 5, 4}));
  ASSERT_EQ(vertices.size(), 6u);
  EXPECT_EQ(vertices[0].y, 1.0f);
  // The vertices themselves stay in order: number 5 is still the corner at x = 1, now mirrored to
  // -1.
  EXPECT_EQ(vertices[5].x, -1.0f);
  EXPECT_EQ(colours, (std::vector<uint32_t>{0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
  // Both meshes have tangent streams: the tangents are computed anew.
  ASSERT_EQ(tangents.size(), 6u);
  // Each component is packed into a byte, -1 as 00 and 0 as 80, so the direction (-1, 0, 0)
  // becomes 008080 under a full top byte.
  EXPECT_EQ(tangents[3], 0x0000'8080u | 0xFF000000u);  // mirrored: u runs along -x
  // Neither mesh has light-map coordinates, so none are filled in.
  EXPECT_TRUE(lightmap.empty());
}

TEST_F(MeshDrawTest, BatchingNeedsAlikeOpaqueMeshes) {
  auto a = MakeTriangle();
  // Lies at another place, which does not matter: positions are transformed when a mesh is
  // appended.
  auto b = MakeTriangle(5);
  EXPECT_TRUE(a->CanBatchWith(*b));
  // Now only one of the two has a colour stream, and that alone rules out a common batch.
  b->CreateVertexLightBuffer(false);
  EXPECT_FALSE(a->CanBatchWith(*b));
  auto c = MakeTriangle(0, 3);
  EXPECT_FALSE(a->CanBatchWith(*c));
  auto d = MakeTriangle();
  // A transparent mesh has to be queued and sorted by its own depth, which a shared batch could
  // not do.
  d->SetTransparencyMode(Mesh::kAlwaysTransparent);
  EXPECT_FALSE(a->CanBatchWith(*d));
}

class RecordingLightmaps : public LMapMgr {
 public:
  // Steers what PrepareLighting does in the tests below: in phase 0 it only announces counts, in
  // phase 1 it computes the light.
  int Phase() const override { return phase; }
  bool StopRequested() const override { return stop; }
  int CurrentMode() const override { return mode; }
  // Adds up over all the meshes prepared with this manager, while the bounds below hold only the
  // latest box.
  void AddExpectedCounts(int triangles, int vertices) override {
    expectedTriangles += triangles;
    expectedVertices += vertices;
  }
  void AddBounds(const BoundingBox& box) override { bounds = box; }
  // The three channels differ, so a swapped order would show in the packed colour. The points are
  // kept to reveal where the mesh asked for light.
  Point3 LightAt(const Point3& point, const Point3& normal) override {
    samples.push_back(point);
    return {1.0f, 0.5f, 0.25f};
  }
  int phase = 0;
  bool stop = false;
  int mode = 0;
  int expectedTriangles = 0;
  int expectedVertices = 0;
  BoundingBox bounds;
  std::vector<Point3> samples;
};

TEST_F(MeshDrawTest, VertexLightingWritesHalfTheLightAndSwitchesTheKind) {
  auto mesh = MakeTriangle();
  mesh->SetLightingMode(Mesh::kVertexLighting);
  RecordingLightmaps manager;
  // In phase 0 a vertex-lit mesh announces its vertices and no triangles, and it gets no colour
  // stream yet.
  mesh->PrepareLighting(Matrix4(), manager);
  EXPECT_EQ(manager.expectedVertices, 3);
  EXPECT_EQ(manager.expectedTriangles, 0);
  EXPECT_EQ(mesh->ColourStream(), nullptr);

  manager.phase = 1;
  mesh->PrepareLighting(Matrix4::Translation(0, 4, 0), manager);
  ASSERT_NE(mesh->ColourStream(), nullptr);
  // Half of 255 is 127.5, cut to 7F. The other channels give 63.75, cut to 3F, and 31.875, cut to
  // 1F. The top byte stays FF.
  EXPECT_EQ(mesh->ColourStream()->Items()[0], 0xFF7F3F1Fu);
  EXPECT_EQ(mesh->Material().RenderKind(), 1);
  // Bounds and sample points are both in world space, so the move by 4 shows in each.
  EXPECT_EQ(manager.bounds.min.y, 4.0f);
  EXPECT_EQ(manager.samples[0], Point3(0, 4, 0));

  // Undoes both changes: the colour stream goes and the material returns to the kind it had
  // before.
  mesh->DiscardLightmap();
  EXPECT_EQ(mesh->ColourStream(), nullptr);
  EXPECT_EQ(mesh->Material().RenderKind(), 0);
}

TEST_F(MeshDrawTest, PlantsAndPicturesSampleAtLeastAtMidHeight) {
  const Vertex vertices[3] = {V(0, 0, 0), V(0, 10, 0), V(1, 0, 0)};
  const uint16_t indices[3] = {0, 1, 2};
  Mesh mesh(vertices, indices, 0, 3, 3, RenderMaterial(), nullptr);
  RecordingLightmaps manager;
  // In this mode a sample point is raised to the middle of the mesh's height if it lies lower. The
  // heights run from 0 to 10, so a vertex at 0 is sampled at 5 and the one at 10 stays where it
  // is.
  manager.mode = 4;
  mesh.ComputeVertexLighting(Matrix4(), manager);
  ASSERT_EQ(manager.samples.size(), 3u);
  EXPECT_EQ(manager.samples[0].y, 5.0f);
  EXPECT_EQ(manager.samples[1].y, 10.0f);
}

TEST_F(MeshDrawTest, LightingPreparationSkipsGlassAndUnlitMeshes) {
  RecordingLightmaps manager;
  MakeTriangle(0, 13)->PrepareLighting(Matrix4(), manager);
  auto unlit = MakeTriangle();
  unlit->SetLightingMode(Mesh::kNoLighting);
  unlit->PrepareLighting(Matrix4(), manager);
  EXPECT_EQ(manager.expectedTriangles + manager.expectedVertices, 0);
  // A plain mesh with the same manager is counted, so the zero above is due to the two meshes and
  // not to the manager.
  MakeTriangle()->PrepareLighting(Matrix4(), manager);
  EXPECT_EQ(manager.expectedTriangles, 1);
}

// Light-map data whose build succeeds or fails as told.
class FakeLightmap : public LightmapData {
 public:
  // Static because the mesh creates its light-map data through the factory, so a test has no
  // instance to set up beforehand. The values last from one test to the next; set them before
  // relying on them.
  static inline bool buildSucceeds = true;
  static inline int draws = 0;
  void Draw(RenderContext&, ShaderState&, bool) override { ++draws; }
  bool Build(LMapMgr&, const Matrix4&) override { return buildSucceeds; }
  // Fixed to false, so a mesh holding this data reports that it is not ready, in contrast to a
  // mesh that holds none.
  bool IsReady() const override { return false; }
  bool IsCompatible(const LightmapData&) const override { return true; }
  void SetCoordinates(const std::vector<TexCoord2>& c) override { coordinates = c; }
  const std::vector<TexCoord2>& Coordinates() const override { return coordinates; }
  std::vector<TexCoord2> coordinates;
};

std::unique_ptr<LightmapData> MakeFakeLightmap(Mesh&) { return std::make_unique<FakeLightmap>(); }

TEST_F(MeshDrawTest, LightmapsAreBuiltThroughTheRegisteredData) {
  // The factory is a global, so the previous one is kept and put back at the end of the test.
  const LightmapDataFactory previous = SetLightmapDataFactory(&MakeFakeLightmap);
  RecordingLightmaps manager;
  manager.phase = 1;
  auto mesh = MakeTriangle();

  // When the build fails the mesh must not keep the data. It then has nothing to wait for and
  // counts as ready.
  FakeLightmap::buildSucceeds = false;
  mesh->PrepareLighting(Matrix4(), manager);
  EXPECT_EQ(mesh->Lightmap(), nullptr);
  EXPECT_TRUE(mesh->LightmapReady());

  FakeLightmap::buildSucceeds = true;
  mesh->PrepareLighting(Matrix4(), manager);
  ASSERT_NE(mesh->Lightmap(), nullptr);
  EXPECT_FALSE(mesh->LightmapReady());
  // A light-mapped mesh draws through its light map, not the context.
  FakeLightmap::draws = 0;
  device.ClearCalls();
  // Must reach FakeLightmap::Draw exactly once and leave no indexed draw on the device, since the
  // fake draws nothing itself.
  mesh->Draw(context, Matrix4());
  EXPECT_EQ(FakeLightmap::draws, 1);
  EXPECT_TRUE(Draws().empty());

  mesh->DiscardLightmap();
  EXPECT_EQ(mesh->Lightmap(), nullptr);

  // Not on a low-end device, and not once the build is stopped.
  device.SetLowEnd(true);
  // Calls BuildLightmap directly, with the build set to succeed, so only the low-end device can be
  // what prevents the data.
  mesh->BuildLightmap(Matrix4(), manager);
  EXPECT_EQ(mesh->Lightmap(), nullptr);
  // Back to normal, so that the stop request is the only obstacle in the next call.
  device.SetLowEnd(false);
  manager.stop = true;
  mesh->BuildLightmap(Matrix4(), manager);
  EXPECT_EQ(mesh->Lightmap(), nullptr);

  // Light-map coordinates handed with the buffers make light-map data.
  Mesh withCoordinates;
  // No Build call is made here: coordinates passed with the buffers are enough to create the data
  // through the factory, and they arrive unchanged.
  withCoordinates.SetBuffers({V(0, 0, 0), V(1, 0, 0), V(0, 0, 1)}, {0, 1, 2}, {},
                             {{0.5f, 0.25f}, {1, 1}, {0, 0}}, {});
  ASSERT_NE(withCoordinates.Lightmap(), nullptr);
  EXPECT_EQ(withCoordinates.Lightmap()->Coordinates()[0].v, 0.25f);
  SetLightmapDataFactory(previous);
}

}  // namespace
