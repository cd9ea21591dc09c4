// Flowing water: the rest state of a mesh, its animation by a scrolling
// noise picture, and its record in the walkthrough snapshot.
#include "render/environment/waterflowmesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/datastream.h"
#include "render/devicetexture.h"
#include "render/mesh.h"
#include "render/nulldevice.h"
#include "render/rendermaterial.h"
#include "render/texture.h"
#include "support/fakeapp.h"

namespace {

// A one-column picture whose rows carry the given first bytes.
std::unique_ptr<Texture> MakeNoise(const std::vector<uint8_t>& rows) {
  const int height = static_cast<int>(rows.size());
  DeviceTexturePtr data = DeviceTexture::Create(1, height, 1, kFormatA8R8G8B8, kPoolManaged);
  std::vector<uint32_t> texels;
  for (uint8_t b : rows) texels.push_back(0xFF000000u | b);
  std::memcpy(data->MutableBits(0), texels.data(), texels.size() * sizeof(uint32_t));
  auto texture = std::make_unique<Texture>(QStringLiteral("flow-noise"));
  texture->SetMipmapped(false);
  texture->AttachD3DTexture(data);
  return texture;
}

// A strip of two quads facing up whose middle edge is a seam: vertices 1
// and 4 and vertices 3 and 6 share positions with different texture
// coordinates.
std::unique_ptr<Mesh> MakeSeamStrip() {
  const Vertex vertices[8] = {
      {0, 0, 0, 0, 1, 0, 0, 0},    {10, 0, 0, 0, 1, 0, 0.5f, 0},
      {0, 0, 10, 0, 1, 0, 0, 0.5f}, {10, 0, 10, 0, 1, 0, 0.5f, 0.5f},
      {10, 0, 0, 0, 2, 0, 0, 0.25f}, {20, 0, 0, 0, 1, 0, 0.5f, 0.25f},
      {10.000001f, 0, 10, 0, 1, 0, 0, 0.75f}, {20, 0, 10, 0, 1, 0, 0.5f, 0.75f},
  };
  const uint16_t indices[12] = {0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7};
  return std::make_unique<Mesh>(vertices, indices, 0, 8, 12, RenderMaterial(), nullptr);
}

class WaterFlowMeshTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetDevice(&device); }
  void TearDown() override { SetDevice(previous_); }

  FakeApp app;
  NullDevice device;

 private:
  Device* previous_ = nullptr;
};

TEST_F(WaterFlowMeshTest, TakesTheRestStateAndGroupsSharedPositions) {
  auto mesh = MakeSeamStrip();
  WaterFlowMesh flow;
  flow.SetMesh(mesh.get(), WaterFlowMesh::kFountainOffset);
  EXPECT_EQ(flow.GetMesh(), mesh.get());
  EXPECT_FLOAT_EQ(flow.GetBaseOffset(), -0.25f);
  ASSERT_EQ(flow.VertexCount(), 8);
  // A normal is kept at unit length.
  EXPECT_EQ(flow.RestNormals()[4], Point3(0, 1, 0));
  // Positions within the tolerance are one position.
  const std::vector<WaterFlowMesh::WeldGroup> groups = {{1, {4}}, {3, {6}}};
  EXPECT_EQ(flow.WeldGroups(), groups);

  flow.SetMesh(nullptr, 0.0f);
  EXPECT_EQ(flow.GetMesh(), nullptr);
  EXPECT_EQ(flow.VertexCount(), 0);
  EXPECT_TRUE(flow.WeldGroups().empty());
}

// Texel 0 with base offset -0.5 and weight 1 moves a vertex half a unit in,
// 255 half a unit out; the rows scroll with time.
TEST_F(WaterFlowMeshTest, MovesVerticesAlongTheirNormalsBySampledOffsetsOverTime) {
  auto noise = MakeNoise({0, 255, 51, 102});
  struct Case {
    const char* name;
    FlowWave first, second;
    float time;
    float expected;  // height of vertex 0 (u = v = 0)
  };
  const FlowWave none{1, 1, 0, 0};
  const Case cases[] = {
      {"texel 0", {1, 1, 0, 1}, none, 0.0f, -0.5f},
      // time x time scale x height = 0.25 x 1 x 4 moves one row on.
      {"one row on", {1, 1, 1, 1}, none, 0.25f, 0.5f},
      {"two rows on", {1, 1, 1, 1}, none, 0.5f, 0.2f - 0.5f},
      // Negative time scrolls the other way and wraps through the
      // unsigned modulo: -1 as an unsigned number is 4294967295, row 3.
      {"one row back", {1, 1, 1, 1}, none, -0.25f, 0.4f - 0.5f},
      {"two waves", {1, 1, 0, 1}, {1, 1, 1, 2}, 0.25f, -0.5f + 2 * 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = MakeSeamStrip();
    WaterFlowMesh flow;
    flow.SetMesh(mesh.get(), WaterFlowMesh::kJumpingJetOffset);
    EXPECT_EQ(flow.Animate(noise.get(), c.first, c.second, c.time, true), noise.get());
    EXPECT_NEAR(mesh->Vertices()->Data()[0].y, c.expected, 1e-5f);
    // The rest state does not move, so the next frame starts afresh.
    EXPECT_EQ(flow.RestPositions()[0], Point3(0, 0, 0));
  }
}

TEST_F(WaterFlowMeshTest, SeamVerticesEndAtOnePositionAndNormal) {
  // Vertices 1 and 4 read different rows (v 0 and 0.25).
  auto noise = MakeNoise({0, 255, 0, 0});
  auto mesh = MakeSeamStrip();
  WaterFlowMesh flow;
  flow.SetMesh(mesh.get(), WaterFlowMesh::kWaterfallOffset);
  flow.Animate(noise.get(), FlowWave{1, 1, 0, 3}, FlowWave{1, 1, 0, 0}, 0.0f, true);
  const Vertex* v = mesh->Vertices()->Data();
  for (auto [a, b] : {std::pair{1, 4}, std::pair{3, 6}}) {
    EXPECT_EQ(v[a].x, v[b].x);
    EXPECT_EQ(v[a].y, v[b].y);
    EXPECT_EQ(v[a].z, v[b].z);
    EXPECT_EQ(v[a].nx, v[b].nx);
    EXPECT_EQ(v[a].ny, v[b].ny);
    EXPECT_EQ(v[a].nz, v[b].nz);
  }
}

TEST_F(WaterFlowMeshTest, LeavesAMeshThatNoLongerMatchesAlone) {
  auto noise = MakeNoise({255});
  auto mesh = MakeSeamStrip();
  WaterFlowMesh flow;
  flow.SetMesh(mesh.get(), 0.0f);
  auto other = std::make_unique<Mesh>();
  other->CreateGridBuffers(2, 2, RenderMaterial());
  for (Vertex& v : other->EditVertices()->Edit()) v = Vertex{1, 2, 3, 0, 1, 0, 0, 0};
  // A rest state of eight vertices handed a mesh of four.
  WaterFlowMesh copy;
  copy.CopyFrom(other.get(), flow);
  EXPECT_EQ(copy.VertexCount(), 8);
  copy.Animate(noise.get(), FlowWave{1, 1, 0, 1}, FlowWave{}, 0.0f, true);
  EXPECT_EQ(other->Vertices()->Data()[0].y, 2.0f);
}

TEST_F(WaterFlowMeshTest, TheRecordRoundTripsWithTheWritersOffset) {
  auto mesh = MakeSeamStrip();
  WaterFlowMesh flow;
  flow.SetMesh(mesh.get(), -0.25f);
  DynMemStream stream;
  ASSERT_TRUE(flow.Save(stream, Point3(100, 0, -5)));
  // Header, 8 x 24 bytes of vertices, two groups of 3 integers.
  EXPECT_EQ(stream.GetSize(), 20u + 8u * 24u + 2u * 12u);
  uint32_t tag = 0, version = 0;
  std::memcpy(&tag, stream.Data(), 4);
  std::memcpy(&version, stream.Data() + 4, 4);
  EXPECT_EQ(tag, 0x19584769u);
  EXPECT_EQ(version, 100u);

  stream.Rewind();
  WaterFlowMesh loaded;
  ASSERT_TRUE(loaded.Load(stream, mesh.get()));
  EXPECT_EQ(loaded.GetMesh(), mesh.get());
  EXPECT_FLOAT_EQ(loaded.GetBaseOffset(), -0.25f);
  ASSERT_EQ(loaded.VertexCount(), 8);
  EXPECT_EQ(loaded.RestPositions()[5], Point3(120, 0, -5));
  EXPECT_EQ(loaded.RestNormals(), flow.RestNormals());
  EXPECT_EQ(loaded.WeldGroups(), flow.WeldGroups());
  EXPECT_EQ(stream.Tell(), stream.GetSize());
}

// A record of another tag, or a damaged one, changes nothing.
TEST_F(WaterFlowMeshTest, ForeignAndDamagedRecordsAreRefused) {
  auto mesh = MakeSeamStrip();
  WaterFlowMesh source;
  source.SetMesh(mesh.get(), 0.0f);
  DynMemStream good;
  ASSERT_TRUE(source.Save(good, Point3()));
  const std::vector<uint8_t> bytes = good.Content();

  auto withInt = [&](size_t at, int32_t value) {
    std::vector<uint8_t> changed = bytes;
    std::memcpy(changed.data() + at, &value, 4);
    return changed;
  };
  const size_t groupsAt = 20 + 8 * 24;
  struct Case {
    const char* name;
    std::vector<uint8_t> record;
  };
  const Case cases[] = {
      {"another tag", withInt(0, 0x12345678)},
      {"negative vertex count", withInt(8, -1)},
      {"vertex count beyond a mesh", withInt(8, 70000)},
      {"more vertices than the record holds", withInt(8, 9)},
      {"more groups than vertices", withInt(12, 9)},
      {"group index outside", withInt(groupsAt, 8)},
      {"group member outside", withInt(groupsAt + 8, -3)},
      {"group member count beyond the record", withInt(groupsAt + 4, 7)},
      {"cut short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 2)},
      {"header cut short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemStream stream;
    ASSERT_TRUE(stream.LoadBytes(c.record.data(), static_cast<uint32_t>(c.record.size()),
                                 kOpenRead, kTextBinary));
    auto other = MakeSeamStrip();
    WaterFlowMesh kept;
    kept.SetMesh(other.get(), -0.5f);
    EXPECT_FALSE(kept.Load(stream, mesh.get()));
    EXPECT_EQ(kept.GetMesh(), other.get());
    EXPECT_FLOAT_EQ(kept.GetBaseOffset(), -0.5f);
    EXPECT_EQ(kept.VertexCount(), 8);
    EXPECT_EQ(kept.WeldGroups().size(), 2u);
  }
}

}  // namespace
