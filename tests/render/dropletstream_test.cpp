// Flowing water: a nozzle mesh pushed along its rest normals by two
// scrolling samples of a bump picture.
#include "render/dropletstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "render/devicetexture.h"
#include "render/mesh.h"
#include "render/nulldevice.h"
#include "render/rendermaterial.h"
#include "render/texture.h"
#include "support/fakeapp.h"

namespace {

// A picture whose texels carry the given first bytes (row by row) in an
// otherwise opaque black A8R8G8B8 texel.
std::unique_ptr<Texture> MakePicture(int width, int height,
                                     const std::vector<uint8_t>& firstBytes) {
  DeviceTexturePtr data = DeviceTexture::Create(width, height, 1, kFormatA8R8G8B8, kPoolManaged);
  std::vector<uint32_t> texels;
  for (uint8_t b : firstBytes) texels.push_back(0xFF000000u | b);
  std::memcpy(data->MutableBits(0), texels.data(), texels.size() * sizeof(uint32_t));
  auto texture = std::make_unique<Texture>(QStringLiteral("droplet-test"));
  texture->SetMipmapped(false);
  texture->AttachD3DTexture(data);
  return texture;
}

// A 3 x 3 grid of vertices in the x-z plane (spacing 10) facing up, u and v
// running 0, 0.5, 1 along x and z.
std::unique_ptr<Mesh> MakeGrid() {
  auto mesh = std::make_unique<Mesh>();
  mesh->CreateGridBuffers(3, 3, RenderMaterial());
  std::vector<Vertex>& vertices = mesh->EditVertices()->Edit();
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      vertices[row * 3 + column] =
          Vertex{column * 10.0f, 0.0f, row * 10.0f, 0, 1, 0, column * 0.5f, row * 0.5f};
  mesh->ComputeBounds();
  return mesh;
}

class DropletStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetDevice(&device); }
  void TearDown() override { SetDevice(previous_); }

  FakeApp app;
  NullDevice device;

 private:
  Device* previous_ = nullptr;
};

const DropletStream::Params kNone = {0, 0, 0, 0};

TEST_F(DropletStreamTest, TakesTheRestStateAndClearsWithNull) {
  auto mesh = MakeGrid();
  // A tilted normal is kept as a unit normal.
  mesh->EditVertices()->Edit()[4].nx = 3;
  mesh->EditVertices()->Edit()[4].ny = 4;
  DropletStream stream;
  stream.SetNozzleMesh(mesh.get(), 0.25f);
  EXPECT_EQ(stream.GetNozzleMesh(), mesh.get());
  EXPECT_FLOAT_EQ(stream.GetOffset(), 0.25f);
  ASSERT_EQ(stream.RestPositions().size(), 9u);
  EXPECT_FLOAT_EQ(stream.RestPositions()[5].x, 20.0f);
  EXPECT_FLOAT_EQ(stream.RestPositions()[5].z, 10.0f);
  EXPECT_FLOAT_EQ(stream.RestNormals()[4].x, 0.6f);
  EXPECT_FLOAT_EQ(stream.RestNormals()[4].y, 0.8f);
  EXPECT_EQ(stream.SharedGroups(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

  stream.SetNozzleMesh(nullptr, 0.0f);
  EXPECT_EQ(stream.GetNozzleMesh(), nullptr);
  EXPECT_TRUE(stream.RestPositions().empty());
  EXPECT_TRUE(stream.SharedGroups().empty());
}

// Each vertex rises by A.w x (offset + a / 255) + B.w x (offset + b / 255),
// a and b read at column u x scale x width and row (v x scale y + x x
// speed) x height, truncated and wrapped to the 2 x 2 picture.
TEST_F(DropletStreamTest, DisplacesAlongTheRestNormalByTheSampledBytes) {
  // Top row 0 and 51, bottom row 102 and 255.
  auto picture = MakePicture(2, 2, {0, 51, 102, 255});
  const float offset = 0.5f;
  auto rise = [&](uint8_t a, uint8_t b, float aw, float bw) {
    return aw * (offset + a / 255.0f) + bw * (offset + b / 255.0f);
  };
  struct Case {
    const char* name;
    DropletStream::Params a, b;
    float x;
    // Expected heights of the grid's nine vertices, row by row.
    std::vector<float> heights;
  };
  // u or v of 0, 0.5 and 1 read texel 0, 1 and 0 (2 wraps to 0).
  const std::vector<Case> cases = {
      {"A alone",
       {1, 1, 0, 2},
       kNone,
       0,
       {rise(0, 0, 2, 0), rise(51, 0, 2, 0), rise(0, 0, 2, 0), rise(102, 0, 2, 0),
        rise(255, 0, 2, 0), rise(102, 0, 2, 0), rise(0, 0, 2, 0), rise(51, 0, 2, 0),
        rise(0, 0, 2, 0)}},
      // Scrolling by x x speed x height = 1 x 0.5 x 2 moves the rows by one.
      {"A scrolled",
       {1, 1, 0.5f, 1},
       kNone,
       1,
       {rise(102, 0, 1, 0), rise(255, 0, 1, 0), rise(102, 0, 1, 0), rise(0, 0, 1, 0),
        rise(51, 0, 1, 0), rise(0, 0, 1, 0), rise(102, 0, 1, 0), rise(255, 0, 1, 0),
        rise(102, 0, 1, 0)}},
      // A reads the columns only; B at twice the column scale always reads
      // column 0 (0, 2 and 4 wrap to 0) and the rows by v; the two add up.
      {"A and B",
       {1, 0, 0, 1},
       {2, 1, 0, 0.5f},
       0,
       {rise(0, 0, 1, 0.5f), rise(51, 0, 1, 0.5f), rise(0, 0, 1, 0.5f), rise(0, 102, 1, 0.5f),
        rise(51, 102, 1, 0.5f), rise(0, 102, 1, 0.5f), rise(0, 0, 1, 0.5f), rise(51, 0, 1, 0.5f),
        rise(0, 0, 1, 0.5f)}},
      // Negative coordinates wrap as unsigned numbers: -0.5 x 2 = -1 ->
      // 0xFFFFFFFF mod 2 = 1.
      {"negative scroll", {0, 0, -0.5f, 1}, kNone, 1, std::vector<float>(9, rise(102, 0, 1, 0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = MakeGrid();
    DropletStream stream;
    stream.SetNozzleMesh(mesh.get(), offset);
    // Twice: the second pass starts from the rest state again.
    for (int pass = 0; pass < 2; ++pass) {
      stream.Displace(picture.get(), c.a, c.b, c.x, 1);
      const std::vector<Vertex>& vertices = mesh->Vertices()->Items();
      for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(vertices[i].y, c.heights[i], 1e-5f) << "vertex " << i;
        EXPECT_FLOAT_EQ(vertices[i].x, (i % 3) * 10.0f);
        EXPECT_FLOAT_EQ(vertices[i].z, (i / 3) * 10.0f);
      }
    }
    EXPECT_NEAR(mesh->Bounds().max.y, *std::max_element(c.heights.begin(), c.heights.end()), 1e-5f);
  }
}

TEST_F(DropletStreamTest, VerticesSharingAPositionStayTogether) {
  // Two quads side by side whose middle edge is doubled (a texture seam):
  // vertices 4, 5 stand where 2, 3 stand, with another u.
  const std::vector<Vertex> vertices = {
      {0, 0, 0, 0, 1, 0, 0.0f, 0.0f},  {0, 0, 10, 0, 1, 0, 0.0f, 0.5f},
      {10, 0, 0, 0, 1, 0, 0.0f, 0.0f}, {10, 0, 10, 0, 1, 0, 0.0f, 0.5f},
      {10, 0, 0, 0, 1, 0, 0.4f, 0.0f}, {10, 0, 10, 0, 1, 0, 0.4f, 0.5f},
      {20, 0, 0, 0, 1, 0, 0.9f, 0.0f}, {20, 0, 10, 0, 1, 0, 0.9f, 0.5f}};
  const std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
  Mesh mesh(vertices.data(), indices.data(), 0, 8, 12, RenderMaterial(), nullptr);
  DropletStream stream;
  stream.SetNozzleMesh(&mesh, 0.0f);
  EXPECT_EQ(stream.SharedGroups(), (std::vector<int>{0, 1, 2, 3, 2, 3, 6, 7}));

  // Only the seam's second copies (column 1) read 255: on their own they
  // would rise by 1 and tilt the right quad; they follow their first copies
  // in position and normal instead.
  auto picture = MakePicture(3, 1, {0, 255, 0});
  stream.Displace(picture.get(), {1, 0, 0, 1}, kNone, 0, 1);
  const std::vector<Vertex>& moved = mesh.Vertices()->Items();
  for (int follower : {4, 5}) {
    const Vertex& lead = moved[follower - 2];
    const Vertex& copy = moved[follower];
    EXPECT_FLOAT_EQ(copy.y, 0.0f);
    EXPECT_FLOAT_EQ(copy.x, lead.x);
    EXPECT_FLOAT_EQ(copy.z, lead.z);
    EXPECT_FLOAT_EQ(copy.nx, lead.nx);
    EXPECT_FLOAT_EQ(copy.ny, lead.ny);
    EXPECT_FLOAT_EQ(copy.nz, lead.nz);
    EXPECT_NEAR(std::abs(copy.ny), 1.0f, 1e-6f);
  }
  // The normals were recomputed while the copies stood raised.
  EXPECT_FLOAT_EQ(moved[6].y, 0.0f);
  EXPECT_LT(std::abs(moved[6].ny), 0.999f);
}

TEST_F(DropletStreamTest, LeavesTheMeshAloneWithoutAUsablePictureOrNozzle) {
  auto mesh = MakeGrid();
  auto picture = MakePicture(2, 2, {255, 255, 255, 255});
  DropletStream stream;
  // No nozzle yet.
  stream.Displace(picture.get(), {1, 1, 0, 1}, kNone, 0, 1);

  stream.SetNozzleMesh(mesh.get(), 0.0f);
  stream.Displace(nullptr, {1, 1, 0, 1}, kNone, 0, 1);
  // A compressed picture is not read.
  Texture packed(QStringLiteral("packed"));
  packed.SetMipmapped(false);
  packed.AttachD3DTexture(DeviceTexture::Create(4, 4, 1, kFormatDxt1, kPoolManaged));
  stream.Displace(&packed, {1, 1, 0, 1}, kNone, 0, 1);
  for (const Vertex& v : mesh->Vertices()->Items()) EXPECT_FLOAT_EQ(v.y, 0.0f);

  // A mesh rebuilt with fewer vertices than it had when taken is not
  // written past its end.
  mesh->CreateGridBuffers(2, 2, RenderMaterial());
  stream.Displace(picture.get(), {1, 1, 0, 1}, kNone, 0, 1);
  EXPECT_EQ(mesh->VertexCount(), 4);
}

}  // namespace
