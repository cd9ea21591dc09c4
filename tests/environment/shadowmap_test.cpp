// The shadow maps without a graphics device: the sun grid's matrices cover
// the lit bounds, the filtered depth comparison and its bias, local maps
// sized to their lights' cones, eviction, and drawing through a device
// that fails or is lost and comes back (a fake renderer).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "render/environment/shadowmap.h"

namespace {

// What the fake renderer did, kept outside the cache that owns it.
struct RendererLog {
  int renders = 0;
  int creates = 0;
  int recovers = 0;
  int waits = 0;
  bool lost = false;
  bool failShared = false;
  bool failOwn = false;
  // The device is lost by this render (1 = the first).
  int loseOnRender = 0;
  float depth = 0.5f;
};

class FakeRenderer : public ShadowMapRenderer {
 public:
  explicit FakeRenderer(RendererLog& log) : log_(log) {}
  bool IsLost() override { return log_.lost; }
  void TryRecover() override {
    ++log_.recovers;
    log_.lost = false;
  }
  bool CreateSharedTarget() override {
    ++log_.creates;
    shared_ = !log_.failShared;
    return shared_;
  }
  void ReleaseSharedTarget() override { shared_ = false; }
  bool HasSharedTarget() const override { return shared_; }
  bool Render(SMap& map, bool shared) override {
    if (!shared && log_.failOwn) return false;
    if (shared && !shared_) return false;
    ++log_.renders;
    map.SetDepth(std::vector<float>(static_cast<size_t>(map.size) * map.size, log_.depth));
    if (log_.renders == log_.loseOnRender) log_.lost = true;
    return true;
  }
  void WaitMs(int) override { ++log_.waits; }

 private:
  RendererLog& log_;
  bool shared_ = false;
};

std::unique_ptr<ShadowMapRenderer> Fake(RendererLog& log) {
  return std::make_unique<FakeRenderer>(log);
}

Point3 Unit(Point3 v) {
  v.Normalize();
  return v;
}

// The ground at y = 0, hit from above.
TerrainRay Ground() {
  return [](const Point3& from, const Point3& to, float* distance) {
    if (from.y <= 0.0f || to.y >= 0.0f) return false;
    const float t = from.y / (from.y - to.y);
    *distance = (to - from).Length() * t;
    return true;
  };
}

}  // namespace

// ---- The sun grid.

struct GridCase {
  const char* name;
  Point3 sun;
  BoundingBox bounds;
};

class SunGridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(SunGridTest, EveryCornerOfTheBoundsLiesInsideItsTilesClipSpace) {
  const GridCase& c = GetParam();
  RendererLog log;
  ShadowMapCache cache(Unit(c.sun), c.bounds, Fake(log), Ground());
  Point3 corners[8];
  c.bounds.GetCorners(corners);
  for (const Point3& corner : corners) {
    const Point3 q = Point3::Transform(corner, cache.SunGridView());
    ASSERT_GE(q.x, -0.01f);
    ASSERT_LE(q.x, 4080.01f);
    ASSERT_GE(q.y, -0.01f);
    ASSERT_LE(q.y, 4080.01f);
    const int column = std::min(static_cast<int>(q.x / ShadowMapCache::kTileStep), 3);
    const int row = std::min(static_cast<int>(q.y / ShadowMapCache::kTileStep), 3);
    const Point4 clip = TransformHomogeneous(corner, cache.Tile(column, row).viewProjection);
    EXPECT_LE(std::fabs(clip.x / clip.w), 1.0f) << corner.x << "," << corner.y << "," << corner.z;
    EXPECT_LE(std::fabs(clip.y / clip.w), 1.0f);
    EXPECT_GT(clip.z / clip.w, 0.0f);
    EXPECT_LT(clip.z / clip.w, 1.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Suns, SunGridTest,
    ::testing::Values(
        GridCase{"Overhead", Point3(0, -1, 0), BoundingBox(Point3(0, 0, 0), Point3(960, 300, 720))},
        GridCase{"Afternoon", Point3(0.45f, -0.8f, 0.4f),
                 BoundingBox(Point3(0, -40, 0), Point3(2400, 500, 1800))},
        GridCase{"LowSun", Point3(-0.9f, -0.15f, 0.2f),
                 BoundingBox(Point3(100, 0, 50), Point3(400, 120, 260))},
        GridCase{"Flat", Point3(0.3f, -0.7f, -0.6f),
                 BoundingBox(Point3(0, 0, 0), Point3(100, 0, 100))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SunGridTest, TilesAreDrawnWhereAskedAndOnlyInsideTheGrid) {
  RendererLog log;
  const BoundingBox bounds(Point3(0, 0, 0), Point3(1000, 100, 1000));
  ShadowMapCache cache(Point3(0, -1, 0), bounds, Fake(log), Ground());
  Matrix4 toWorld;
  ASSERT_TRUE(InvertMatrix(cache.SunGridView(), &toWorld));
  // The grid's own corner is tile (0, 0).
  SMap* first = cache.SunTileAt(Point3::Transform(Point3(0, 0, 20), toWorld));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, &cache.Tile(0, 0));
  EXPECT_EQ(log.renders, 1);
  EXPECT_EQ(cache.SunTileAt(Point3::Transform(Point3(5, 7, 20), toWorld)), first);
  EXPECT_EQ(log.renders, 1);
  EXPECT_EQ(cache.SunTileAt(Point3::Transform(Point3(3000, 1500, 20), toWorld)),
            &cache.Tile(2, 1));
  // Beyond 4080 grid units: no tile, no shadow, nothing drawn.
  EXPECT_EQ(cache.SunTileAt(Point3::Transform(Point3(4080.5f, 10, 20), toWorld)), nullptr);
  EXPECT_EQ(cache.Shadow(Point3::Transform(Point3(10, 5000, 20), toWorld), 1.0f), 0.0f);
  EXPECT_EQ(log.renders, 2);
  EXPECT_EQ(log.creates, 1);  // one target for every tile
}

// ---- The depth comparison.

namespace {

// A 4 x 4 map in clip space (identity matrices) with its depths.
SMap FlatMap(float bias, float slopeBias, std::vector<float> depth) {
  SMap map;
  map.size = 4;
  map.bias = bias;
  map.slopeBias = slopeBias;
  map.SetDepth(std::move(depth));
  return map;
}

// The clip-space point over the centre of texel (i, j).
Point3 OverTexel(int i, int j, float z) {
  return Point3((i + 0.5f) / 2.0f - 1.0f, (j + 0.5f) / 2.0f - 1.0f, z);
}

}  // namespace

TEST(SMapLookupTest, TheBiasGrowsFromFacingToGrazingLight) {
  struct Case {
    float cosine;
    float behind;  // how far behind the stored depth the point lies
    float expected;
  };
  const Case cases[] = {
      {1.0f, 0.00009f, 0.0f}, {1.0f, 0.00012f, 1.0f},  // bias 0.0001
      {0.0f, 0.0019f, 0.0f},  {0.0f, 0.0021f, 1.0f},   // bias 0.002
      {-0.5f, 0.0019f, 0.0f}, {2.0f, 0.00012f, 1.0f},  // cosine clamped
  };
  const SMap map = FlatMap(0.0001f, 0.0019f, std::vector<float>(16, 0.5f));
  for (const Case& c : cases) {
    // Texel centres: the filter's fractions are 0.5, all four samples
    // compare alike.
    EXPECT_FLOAT_EQ(map.Lookup(OverTexel(1, 1, 0.5f + c.behind), c.cosine), c.expected)
        << c.cosine << " " << c.behind;
  }
}

TEST(SMapLookupTest, TheFilterWeighsTheNearestTexelAndItsUpperRightNeighbours) {
  // Only texel (2, 1) (row 1 from the bottom) holds a near caster.
  std::vector<float> depth(16, 1.0f);
  depth[2 + 1 * 4] = 0.2f;
  const SMap map = FlatMap(0.0f, 0.0f, depth);
  // sx = 2.25, sy = 1.25: nearest (2, 1) weighs 0.75 x 0.75.
  const Point3 p(2.25f / 2.0f - 1.0f, 1.25f / 2.0f - 1.0f, 0.5f);
  EXPECT_NEAR(map.Lookup(p, 1.0f), 0.5625f, 1e-5f);
  // sx = 1.75: nearest is (2, 1) too, now weighed 0.25 x 0.75.
  const Point3 q(1.75f / 2.0f - 1.0f, 1.25f / 2.0f - 1.0f, 0.5f);
  EXPECT_NEAR(map.Lookup(q, 1.0f), 0.1875f, 1e-5f);
  // No depth values: never shadowed.
  SMap empty;
  empty.size = 4;
  EXPECT_EQ(empty.Lookup(p, 1.0f), 0.0f);
}

TEST(SMapLookupTest, SamplesAtThePicturesEdgeUseTheEdgeTexel) {
  std::vector<float> depth(16, 1.0f);
  depth[3 + 3 * 4] = 0.2f;  // the top-right texel
  const SMap map = FlatMap(0.0f, 0.0f, depth);
  // sx = sy = 3.75: i = j = 3 (clamped from 4), neighbours clamped to 3.
  const Point3 corner(3.75f / 2.0f - 1.0f, 3.75f / 2.0f - 1.0f, 0.5f);
  EXPECT_NEAR(map.Lookup(corner, 1.0f), 1.0f, 1e-5f);
  // Beyond the picture the edge texel answers alone.
  EXPECT_NEAR(map.Lookup(Point3(1.5f, 1.5f, 0.5f), 1.0f), 1.0f, 1e-5f);
}

// ---- Local maps.

TEST(LocalSMapTest, TheMapIsSizedToTheConeWhereItMeetsTheGround) {
  ShadowLight light;
  light.owner = &light;
  light.position = Point3(0, 40, 0);
  light.direction = Point3(0, -1, 0);
  light.coneAngle = 1.0f;
  light.farDistance = 600.0f;
  light.castsShadows = true;
  // 40 inches above the ground: the cone is about 60 inches wide there.
  const LocalSMap near(light, Ground());
  EXPECT_EQ(near.size, 64);
  // Rays that miss the ground reach the far distance: 2 tan(0.5) 600.
  const LocalSMap open(light, TerrainRay());
  EXPECT_EQ(open.size, 1024);
  // The light's own position lies at the map's centre and its near plane
  // is in front of the ground.
  const Point4 below = TransformHomogeneous(Point3(0, 0, 0), near.viewProjection);
  EXPECT_NEAR(below.x / below.w, 0.0f, 1e-4f);
  EXPECT_NEAR(below.y / below.w, 0.0f, 1e-4f);
  EXPECT_GT(below.z / below.w, 0.0f);
  EXPECT_LT(below.z / below.w, 1.0f);
  // A cone as wide as a half space still has a finite projection.
  light.coneAngle = 3.2f;
  const LocalSMap wide(light, Ground());
  const Point4 p = TransformHomogeneous(Point3(10, 0, 10), wide.viewProjection);
  EXPECT_TRUE(std::isfinite(p.x / p.w) && std::isfinite(p.z / p.w));
}

TEST(LocalSMapTest, OnlyShadowCastingSpotLightsGetMaps) {
  RendererLog log;
  ShadowMapCache cache(Point3(0, -1, 0), BoundingBox(Point3(0, 0, 0), Point3(100, 10, 100)),
                       Fake(log), Ground());
  ShadowLight spot;
  spot.owner = &spot;
  spot.position = Point3(50, 60, 50);
  spot.direction = Point3(0, -1, 0);
  spot.castsShadows = true;
  ShadowLight plain = spot;
  plain.owner = &plain;
  plain.castsShadows = false;
  ShadowLight point = spot;
  point.owner = &point;
  point.type = 1;
  EXPECT_EQ(cache.LocalMapFor(plain), nullptr);
  EXPECT_EQ(cache.LocalMapFor(point), nullptr);
  LocalSMap* map = cache.LocalMapFor(spot);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(cache.LocalMapFor(spot), map);
  EXPECT_EQ(cache.LocalMapCount(), 1u);
  EXPECT_EQ(log.renders, 1);
  EXPECT_EQ(cache.LocalBytes(), map->DepthBytes());
}

TEST(LocalSMapTest, MapsBeyondTheMemoryLimitEvictTheLeastRecentlyUsed) {
  RendererLog log;
  ShadowMapCache cache(Point3(0, -1, 0), BoundingBox(Point3(0, 0, 0), Point3(100, 10, 100)),
                       Fake(log), TerrainRay());
  // Wide cones that reach far: 1024 x 1024 maps of 4 MiB each.
  std::vector<ShadowLight> lights(17);
  for (size_t i = 0; i < lights.size(); ++i) {
    lights[i].owner = &lights[i];
    lights[i].position = Point3(static_cast<float>(i), 100, 0);
    lights[i].direction = Point3(0, -1, 0);
    lights[i].coneAngle = 2.0f;
    lights[i].farDistance = 1000.0f;
    lights[i].castsShadows = true;
  }
  for (size_t i = 0; i < 16; ++i) ASSERT_NE(cache.LocalMapFor(lights[i]), nullptr);
  EXPECT_EQ(cache.LocalMap(0).size, 1024);
  // Light 0 was used again last: light 1 is the oldest.
  cache.LocalMapFor(lights[0]);
  ASSERT_NE(cache.LocalMapFor(lights[16]), nullptr);
  EXPECT_TRUE(cache.LocalMap(0).HasDepth());
  EXPECT_FALSE(cache.LocalMap(1).HasDepth());
  EXPECT_EQ(cache.LocalBytes(), 16 * cache.LocalMap(0).DepthBytes());
  // An evicted map is drawn again when asked for.
  const int renders = log.renders;
  cache.LocalMapFor(lights[1]);
  EXPECT_EQ(log.renders, renders + 1);
  EXPECT_TRUE(cache.LocalMap(1).HasDepth());
}

// ---- Failures and a lost device.

TEST(ShadowMapCacheTest, TargetsThatCannotBeMadeLeaveEverythingUnshadowed) {
  RendererLog log;
  log.failShared = true;
  log.depth = 0.0f;
  ShadowMapCache cache(Point3(0, -1, 0), BoundingBox(Point3(0, 0, 0), Point3(100, 10, 100)),
                       Fake(log), Ground());
  EXPECT_EQ(cache.Shadow(Point3(50, 0, 50), 1.0f), 0.0f);
  EXPECT_TRUE(cache.Failed());
  ShadowLight spot;
  spot.owner = &spot;
  spot.position = Point3(50, 60, 50);
  spot.direction = Point3(0, -1, 0);
  spot.castsShadows = true;
  EXPECT_EQ(cache.Shadow(Point3(50, 0, 50), 1.0f, &spot), 0.0f);
  EXPECT_EQ(log.renders, 0);
  EXPECT_EQ(log.creates, 1);

  // A local map whose own target cannot be made answers "lit" and is not
  // tried again for every point.
  RendererLog own;
  own.failOwn = true;
  ShadowMapCache local(Point3(0, -1, 0), BoundingBox(Point3(0, 0, 0), Point3(100, 10, 100)),
                       Fake(own), Ground());
  EXPECT_EQ(local.Shadow(Point3(50, 0, 50), 1.0f, &spot), 0.0f);
  EXPECT_EQ(local.Shadow(Point3(51, 0, 50), 1.0f, &spot), 0.0f);
  EXPECT_EQ(local.LocalBytes(), 0);
  EXPECT_FALSE(local.Failed());
}

TEST(ShadowMapCacheTest, ADeviceLostBetweenTwoTilesDrawsTheSecondAgainAndKeepsTheFirst) {
  RendererLog log;
  log.loseOnRender = 2;
  const BoundingBox bounds(Point3(0, 0, 0), Point3(1000, 100, 1000));
  ShadowMapCache cache(Point3(0, -1, 0), bounds, Fake(log), Ground());
  Matrix4 toWorld;
  ASSERT_TRUE(InvertMatrix(cache.SunGridView(), &toWorld));
  SMap* first = cache.SunTileAt(Point3::Transform(Point3(10, 10, 20), toWorld));
  ASSERT_NE(first, nullptr);
  const DepthValues firstDepth = first->depth;
  SMap* second = cache.SunTileAt(Point3::Transform(Point3(3000, 10, 20), toWorld));
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->HasDepth());
  EXPECT_EQ(log.renders, 3);   // the second tile once more after the loss
  EXPECT_EQ(log.creates, 2);   // the shared target made again
  EXPECT_EQ(log.recovers, 1);
  EXPECT_GE(log.waits, 1);
  EXPECT_EQ(first->depth, firstDepth);
  EXPECT_FALSE(cache.Failed());
}
