#include "objects/terrain/terrainlightmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "objects/terrain/terraintiles.h"
#include "terrain/terrainfield.h"

namespace {

// A sun: plain Lambert light, grey (alpha alike, so that darkness is the
// texel 0), no shadows; records what it is asked.
class SunBuild : public TerrainLightBuild {
 public:
  explicit SunBuild(const Point3& towardsSun, int pass = 1) : pass_(pass) {
    const float l = std::sqrt(towardsSun.x * towardsSun.x + towardsSun.y * towardsSun.y + towardsSun.z * towardsSun.z);
    sun_ = Point3(towardsSun.x / l, towardsSun.y / l, towardsSun.z / l);
  }
  int Pass() const override { return pass_; }
  bool StopRequested() const override { return stopAfter >= 0 && static_cast<int>(points.size()) >= stopAfter; }
  void PushMode(int mode) override {
    modes.push_back(mode);
    ++depth;
  }
  void PopMode() override { --depth; }
  void AddExpectedCounts(int triangles, int count) override {
    expectedTriangles += triangles;
    expectedPoints += count;
  }
  void AddBounds(const BoundingBox& box) override { bounds.push_back(box); }
  Color4 LightPoint(const Point3& p, const Point3& n, bool shadowTest) override {
    struct Asked asked{p, n, shadowTest, bounds.empty() ? BoundingBox() : bounds.back()};
    points.push_back(asked);
    const float light = std::max(0.0f, n.x * sun_.x + n.y * sun_.y + n.z * sun_.z);
    return Color4(light, light, light, light);
  }

  struct Asked {
    Point3 point, normal;
    bool shadowTest;
    BoundingBox box;
  };
  std::vector<Asked> points;
  std::vector<BoundingBox> bounds;
  std::vector<int> modes;
  int depth = 0;
  int expectedTriangles = 0;
  int expectedPoints = 0;
  int stopAfter = -1;

 private:
  int pass_;
  Point3 sun_;
};

// A plane rising by slopeX along x, with its normals.
std::unique_ptr<Terrain> MakeTerrain(float lotX, float lotZ, float slopeX) {
  auto terrain = MakeTestTerrain(lotX, lotZ);
  SetTestHeights(*terrain, [&](float x, float) { return slopeX * x; });
  UpdateTerrainNormals(*terrain);
  return terrain;
}

uint32_t Grey(float light) { return ColorToArgb(Color4(light, light, light, light)); }

// The largest difference of one channel between two texels.
int ChannelDistance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8)
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return worst;
}

TEST(TerrainLightmap, SizeFromTheShadowQuality) {
  struct Case {
    int quality, capability, size;
  };
  for (const Case c : {Case{1, 2, 256}, Case{2, 1, 512}, Case{3, 2, 2048}, Case{3, 1, 1024}, Case{0, 2, 256},
                       Case{4, 2, 256}, Case{-1, 1, 256}}) {
    EXPECT_EQ(TerrainLightmapSize(c.quality, c.capability), c.size) << c.quality << " " << c.capability;
  }
}

TEST(TerrainLightmap, FlatAndSlopedGroundUnderAKnownSun) {
  struct Case {
    const char* name;
    float slopeX;
    Point3 sun;
  };
  const Case cases[] = {
      {"flat, sun overhead", 0.0f, {0.0f, 1.0f, 0.0f}},
      {"flat, low sun", 0.0f, {1.0f, 1.0f, 0.0f}},
      {"slope facing the sun", -1.0f, {1.0f, 1.0f, 0.0f}},
      {"slope turned away", 0.5f, {1.0f, 1.0f, 0.0f}},
      {"sun below the horizon", 0.0f, {0.0f, -1.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto terrain = MakeTerrain(384.0f, 192.0f, c.slopeX);
    SunBuild sun(c.sun);
    TerrainLightmap map;
    ASSERT_EQ(BuildTerrainLightmap(*terrain, sun, 16, false, map), TerrainLightmapResult::kBuilt);
    ASSERT_EQ(map.size, 16);
    ASSERT_EQ(map.texels.size(), 256u);

    const float length = std::sqrt(c.sun.x * c.sun.x + c.sun.y * c.sun.y + c.sun.z * c.sun.z);
    const float slopeLength = std::sqrt(1.0f + c.slopeX * c.slopeX);
    const float lit = std::max(0.0f, (-c.slopeX * c.sun.x + c.sun.y) / (slopeLength * length));
    // Texels beyond the blur's reach from the first row and column (over
    // the border ring, lit flat) show the slope.
    const uint32_t want = std::max(Grey(lit), 1u);
    for (int j = 4; j < 16; ++j)
      for (int i = 4; i < 16; ++i)
        EXPECT_LE(ChannelDistance(map.texels[static_cast<size_t>(j * 16 + i)], want), 2) << i << ", " << j;
    for (uint32_t texel : map.texels) EXPECT_NE(texel, 0u);
    // The ring around the lot is flat ground at the origin, without shadows.
    const uint32_t flat = std::max(Grey(std::max(0.0f, c.sun.y / length)), 1u);
    EXPECT_EQ(map.borderTexel, flat);
    EXPECT_LE(ChannelDistance(map.borderColour, flat), 1);
    EXPECT_FALSE(sun.points.back().shadowTest);
  }
}

TEST(TerrainLightmap, TexelsLightTheirWorldPointsBlockByBlock) {
  // 3000 x 1500 units in cells of 5.859375; a slope of 0.1 along x.
  auto terrain = MakeTerrain(3000.0f, 1500.0f, 0.1f);
  SunBuild sun({0.0f, 1.0f, 0.0f});
  TerrainLightmap map;
  ASSERT_EQ(BuildTerrainLightmap(*terrain, sun, 512, false, map), TerrainLightmapResult::kBuilt);
  ASSERT_EQ(sun.points.size(), 512u * 512u + 1u);
  ASSERT_EQ(sun.bounds.size(), 64u);
  EXPECT_EQ(sun.bounds[1].min.x, 375.0f);
  EXPECT_EQ(sun.bounds[1].min.z, 0.0f);
  EXPECT_EQ(sun.bounds[8].min.z, 187.5f);

  bool sawMiddle = false;
  for (size_t k = 0; k + 1 < sun.points.size(); ++k) {
    const SunBuild::Asked& a = sun.points[k];
    ASSERT_TRUE(a.shadowTest);
    // Each point lies in the box handed over before its block.
    ASSERT_TRUE(a.point.x >= a.box.min.x && a.point.x < a.box.max.x && a.point.z >= a.box.min.z &&
                a.point.z < a.box.max.z)
        << a.point.x << ", " << a.point.z;
    if (a.point.x == 1500.0f && a.point.z == 750.0f) {
      sawMiddle = true;
      EXPECT_FLOAT_EQ(a.point.y, 150.0f);
      EXPECT_NEAR(a.normal.x, -0.1f / std::sqrt(1.01f), 0.01f);
    }
    // Over the grid's border ring: height 0, upright.
    if (a.point.x == 0.0f) {
      EXPECT_EQ(a.point.y, 0.0f);
      EXPECT_EQ(a.normal, Point3(0.0f, 1.0f, 0.0f));
    }
  }
  EXPECT_TRUE(sawMiddle);
}

TEST(TerrainLightmap, PassesModesAndCallingOff) {
  auto terrain = MakeTerrain(384.0f, 192.0f, 0.0f);
  const TerrainLightmap before{2, {7, 7, 7, 7}, 7, 7};

  // Counting: the expected points, nothing lit, the lightmap kept.
  SunBuild counting({0.0f, 1.0f, 0.0f}, 0);
  TerrainLightmap map = before;
  EXPECT_EQ(BuildTerrainLightmap(*terrain, counting, 32, false, map), TerrainLightmapResult::kCounted);
  EXPECT_EQ(counting.expectedPoints, 32 * 32 + 1);
  EXPECT_EQ(counting.expectedTriangles, 0);
  EXPECT_TRUE(counting.points.empty());
  EXPECT_EQ(counting.depth, 0);
  EXPECT_EQ(map.texels, before.texels);

  // Lighting modes with and without overhead lighting.
  for (const auto& [overhead, modes] : {std::pair{false, std::vector<int>{0, 0}}, std::pair{true, std::vector<int>{1, 2}}}) {
    SunBuild sun({0.0f, 1.0f, 0.0f});
    TerrainLightmap lit;
    ASSERT_EQ(BuildTerrainLightmap(*terrain, sun, 16, overhead, lit), TerrainLightmapResult::kBuilt);
    EXPECT_EQ(sun.modes, modes);
    EXPECT_EQ(sun.depth, 0);
  }

  // Called off before the first block, mid-block and at the last texel: the
  // previous lightmap stays whole rather than a half-lit one.
  for (int stopAfter : {0, 5, 100, 255}) {
    SCOPED_TRACE(stopAfter);
    SunBuild sun({0.0f, 1.0f, 0.0f});
    sun.stopAfter = stopAfter;
    map = before;
    EXPECT_EQ(BuildTerrainLightmap(*terrain, sun, 16, true, map), TerrainLightmapResult::kCancelled);
    EXPECT_EQ(map.size, before.size);
    EXPECT_EQ(map.texels, before.texels);
    EXPECT_EQ(map.borderColour, before.borderColour);
    EXPECT_EQ(sun.points.size(), static_cast<size_t>(stopAfter));
    EXPECT_EQ(sun.depth, 0);
  }
}

TEST(TerrainLightmap, TransformFitsTheLotAfterEverySizing) {
  // The texel (i, j) of a c x c map lights (i x lot x / c, j x lot z / c):
  // the transform must send that point to (i / c, j / c), for the lot of
  // the latest sizing.
  auto terrain = MakeTestTerrain(384.0f, 192.0f);
  for (const Point2 lot : {Point2(384.0f, 192.0f), Point2(3000.0f, 1500.0f), Point2(1200.0f, 4800.0f)}) {
    TerrainSizing sizing;
    sizing.lotX = lot.x;
    sizing.lotZ = lot.y;
    terrain->SetLotSize(sizing);
    const Point3 size = terrain->LotSize();
    SCOPED_TRACE(testing::Message() << size.x << " x " << size.z);
    struct Case {
      float x, z;
    };
    for (const Case c : {Case{0.0f, 0.0f}, Case{1.0f, 1.0f}, Case{0.5f, 0.5f}, Case{0.25f, 0.75f}}) {
      const Point3 uv = Point3::Transform(Point3(c.x * size.x, 37.0f, c.z * size.z), terrain->LightmapTransform());
      EXPECT_NEAR(uv.x, c.x, 1e-5f);
      EXPECT_NEAR(uv.y, c.z, 1e-5f);
    }
  }
}

}  // namespace
