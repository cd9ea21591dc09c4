/*
 * Checks how a LightmapManager turns points into light and how MeshLightmap cuts triangles into
 * charts. In the lighting tests a shadow source blocks the sun over half the world, so the
 * expected result follows from the sign of x. Results arrive as a Color4 whose alpha is the share
 * of sunlight and whose red, green and blue are local light, or as a Point3 with the sun and
 * ambient colours already folded in. Settings, shadow source, thread count and mode go into the
 * manager before a point is lit, and batch results are compared exactly with single calls. The
 * chart tests need no manager: BuildCharts groups a pool of triangles, then ChartCoordinates gives
 * each chart's vertices their positions.
 */
#include "render/environment/lightbake.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "geometry/random.h"
#include "render/environment/lighteffect.h"
#include "render/environment/lightmapdata.h"

namespace {

// The sun is blocked over x < 0 (a box standing there); lights are never
// blocked.
class HalfShadow final : public LightShadowSource {
 public:
  // Returns the blocked share: 1 is full shadow, 0 is clear. A null light stands for the sun. The
  // edge itself is lit, since x = 0 fails the test x < 0.
  float Shadow(const Point3& point, float, const LightEffect* light) override {
    if (light) return 0.0f;
    return point.x < 0.0f ? 1.0f : 0.0f;
  }
};

// Records what the build shows and cancels when told.
class FakeProgress final : public BakeProgress {
 public:
  // The answer is fixed at construction, so a build given true finds itself cancelled the first
  // time it asks.
  explicit FakeProgress(bool cancel) : cancel_(cancel) {}
  void SetCaption(const QString&) override {}
  void SetRange(int, int) override {}
  void SetPos(int) override {}
  void PumpMessages() override {}
  bool IsCancelled() const override { return cancel_; }

 private:
  bool cancel_;
};

class LightmapManagerTest : public ::testing::Test {
 protected:
  // The sun shines straight down, so a normal of (0, 1, 0) meets it head on and (0, -1, 0) faces
  // fully away. Tests that call SetLighting again replace this setup, but the shadow source stays.
  LightmapManagerTest() : manager(-1, 0) {
    LightingSetup setup;
    setup.sunDirection = Point3(0.0f, -1.0f, 0.0f);
    manager.SetLighting(setup);
    manager.SetShadowSource(&shadow);
  }

  // Declared before the manager because members are destroyed in reverse order: the manager holds
  // a pointer to this source and must go first.
  HalfShadow shadow;
  LightmapManager manager;
};

TEST_F(LightmapManagerTest, ModeStackKeepsItsBottomEntry) {
  EXPECT_EQ(manager.ModeDepth(), 1);
  EXPECT_EQ(manager.CurrentMode(), LightingMode::Standard);
  manager.PushMode(LightingMode::Foliage);
  manager.PushMode(LightingMode::Picture);
  EXPECT_EQ(manager.CurrentMode(), LightingMode::Picture);
  manager.PopMode();
  EXPECT_EQ(manager.CurrentMode(), LightingMode::Foliage);
  manager.PopMode();
  // Both pushes are undone by now, so these two pops meet only the bottom entry and must leave it
  // in place.
  manager.PopMode();
  manager.PopMode();
  EXPECT_EQ(manager.ModeDepth(), 1);
  EXPECT_EQ(manager.CurrentMode(), LightingMode::Standard);
}

TEST(LightmapManagerSettings, QualityGivesTexelSizeAndSamples) {
  struct Case {
    int quality;
    float texelSize;
    int samples;
  };
  // 5 is no known quality: the texel size stays at the previous one.
  const Case cases[] = {{0, 8.0f, 1}, {1, 8.0f, 1}, {2, 4.0f, 4},
                        {3, 1.0f, 17}, {4, 0.25f, 17}, {5, 4.0f, 17}};
  for (const Case& c : cases) {
    // Each case gets a new manager, so the 4.0 expected for quality 5 is the size a manager starts
    // with, not the 0.25 of the case before it.
    LightmapManager manager(-1, 0);
    LightingSetup setup;
    setup.shadowQuality = c.quality;
    manager.SetLighting(setup);
    EXPECT_EQ(manager.TexelSize(), c.texelSize) << c.quality;
    EXPECT_EQ(manager.SampleCount(), c.samples) << c.quality;
  }
}

// A flat quad facing up, half of it in the shadow of a box, lit point by
// point the way texels (facing off) and vertex colours (facing on) are.
TEST_F(LightmapManagerTest, SunFactorInSunAndInShadow) {
  struct Case {
    const char* name;
    Point3 point;
    Point3 normal;
    int mode;
    bool shadows;
    bool facing;
    float sun;
  };
  const Point3 up(0.0f, 1.0f, 0.0f);
  const Point3 down(0.0f, -1.0f, 0.0f);
  // Each shadow or facing case changes little from its neighbour. The normal (0, -1, 0) still
  // gives 1.0 with facing off, because texels ignore the normal, and drops to 0.0 with facing on.
  // Overhead mode keeps a quarter of the sun in full shadow, where Standard and Picture keep none.
  const Case cases[] = {
      {"texel in the sun", {10, 0, 0}, up, LightingMode::Standard, true, false, 1.0f},
      {"texel in shadow", {-10, 0, 0}, up, LightingMode::Standard, true, false, 0.0f},
      {"vertex in the sun", {10, 0, 0}, up, LightingMode::Standard, true, true, 1.0f},
      {"texel facing away", {10, 0, 0}, down, LightingMode::Standard, true, false, 1.0f},
      {"vertex facing away", {10, 0, 0}, down, LightingMode::Standard, true, true, 0.0f},
      {"no shadows asked", {-10, 0, 0}, up, LightingMode::Standard, false, true, 1.0f},
      {"overhead in shadow", {-10, 0, 0}, up, LightingMode::Overhead, true, false, 0.25f},
      {"picture in shadow", {-10, 0, 0}, up, LightingMode::Picture, true, false, 0.0f},
      {"picture in the sun", {10, 0, 0}, up, LightingMode::Picture, true, false, 1.0f},
  };
  for (const Case& c : cases) {
    // Pushed and popped around each case, so that no mode leaks into the next one.
    manager.PushMode(c.mode);
    const Color4 light = manager.LightPoint(c.point, c.normal, c.shadows,
                                            c.facing ? LightmapManager::kFacing : 0);
    manager.PopMode();
    EXPECT_NEAR(light.a, c.sun, 1e-5f) << c.name;
    // No local light was added to the manager, so the colour part must stay black whatever the sun
    // does.
    EXPECT_EQ(light.r, 0.0f) << c.name;
  }
}

TEST_F(LightmapManagerTest, ObjectThatReceivesNoShadowsGetsFullSun) {
  manager.SetReceivesShadows(false);
  EXPECT_EQ(manager.LightPoint({-10, 0, 0}, {0, 1, 0}, true, LightmapManager::kFacing).a, 1.0f);
  // This point is outside the shadow but faces away, which would give 0 with facing on. Full sun
  // here shows that the setting turns off the facing test as well as the shadow lookup.
  EXPECT_EQ(manager.LightPoint({10, 0, 0}, {0, -1, 0}, true, LightmapManager::kFacing).a, 1.0f);
}

TEST_F(LightmapManagerTest, VertexLightAddsSunAndAmbientColours) {
  LightingSetup setup;
  setup.sunColour = Point3(0.5f, 0.4f, 0.3f);
  setup.ambientColour = Point3(0.1f, 0.1f, 0.1f);
  manager.SetLighting(setup);
  const Point3 sunny = manager.LightAt({10, 0, 0}, {0, 1, 0});
  // Full sun plus ambient: 0.5 + 0.1 = 0.6 in x and 0.3 + 0.1 = 0.4 in z. The shaded point below
  // keeps only the ambient 0.1.
  EXPECT_NEAR(sunny.x, 0.6f, 1e-5f);
  EXPECT_NEAR(sunny.z, 0.4f, 1e-5f);
  const Point3 shaded = manager.LightAt({-10, 0, 0}, {0, 1, 0});
  EXPECT_NEAR(shaded.x, 0.1f, 1e-5f);
  EXPECT_EQ(manager.LitPoints(), 2);
}

TEST_F(LightmapManagerTest, CancelledPointsAreUnlit) {
  manager.Cancel();
  EXPECT_TRUE(manager.StopRequested());
  const Color4 light = manager.LightPoint({10, 0, 0}, {0, 1, 0}, true, 0);
  EXPECT_EQ(light.r, 0.0f);
  // An unlit point means no local light and full sun, not black. In the batch below, the point at
  // x = -10 lies in shadow and would have alpha 0 if it were still being lit.
  EXPECT_EQ(light.a, 1.0f);
  LitPoint points[3] = {{{10, 0, 0}, {0, 1, 0}}, {{-10, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}};
  Color4 out[3];
  manager.LightPoints(points, 3, out);
  for (const Color4& c : out) EXPECT_EQ(c.a, 1.0f);
}

TEST(LightmapManagerBuild, CancelBeforeLightingReturnsFalseAndLightsNothing) {
  LightmapManager manager(-1, 0);
  HalfShadow shadow;
  manager.SetShadowSource(&shadow);
  manager.SetLighting(LightingSetup{});
  manager.SetProgress(std::make_unique<FakeProgress>(true));
  // Nobody calls Cancel on the manager here; the progress object alone stops the build, and the
  // manager must then report itself cancelled and stay short of its finishing pass.
  EXPECT_FALSE(manager.Build(QStringLiteral("Calculating shadows and lighting...")));
  EXPECT_TRUE(manager.IsCancelled());
  EXPECT_EQ(manager.LitPoints(), 0);
  EXPECT_EQ(manager.LitTriangles(), 0);
  EXPECT_NE(manager.GetPass(), LightmapManager::kFinish);
}

TEST(LightmapManagerBuild, HugeExpectedCountsKeepAProgressRangeThatFits) {
  LightmapManager manager(-1, 0);
  HalfShadow shadow;
  manager.SetShadowSource(&shadow);
  manager.SetLighting(LightingSetup{});
  // More triangles than 500 times fit in an int: the range is scaled down.
  manager.AddExpectedCounts(5000000, 1000);
  // The dialog goes with the build, so the range is checked on the way.
  struct Watch final : public BakeProgress {
    explicit Watch(int* high) : high_(high) {}
    void SetCaption(const QString&) override {}
    void SetRange(int, int high) override { *high_ = high; }
    void SetPos(int) override {}
    void PumpMessages() override {}
    bool IsCancelled() const override { return false; }
    // Points at the test's own variable, because the manager owns the Watch object and the value
    // has to outlive it.
    int* high_;
  };
  // Starts below zero, so the check for a positive range also proves that SetRange was called.
  // Unscaled, 500 times 5,000,000 would be 2,500,000,000, above the int limit of 2,147,483,647.
  int high = -1;
  manager.SetProgress(std::make_unique<Watch>(&high));
  EXPECT_TRUE(manager.Build(QStringLiteral("Building Lightmaps...")));
  EXPECT_GT(high, 0);
  EXPECT_LE(high, INT_MAX);
}

// Batches over the worker threads give what one thread gives, jitter and
// all (the jitter comes from the shared generator in the points' order).
TEST_F(LightmapManagerTest, ThreadCountDoesNotChangeTheResult) {
  std::vector<LitPoint> points;
  for (int i = 0; i < 2000; ++i) {
    // x runs from -48 to 48 in rows of 97, so every full row crosses the shadow edge at 0. Every
    // fifth point asks for no shadows, which mixes both paths within a batch.
    const float x = static_cast<float>(i % 97) - 48.0f;
    const float z = static_cast<float>(i / 97) * 3.0f;
    Point3 normal(std::sin(i * 0.1f), 1.0f, std::cos(i * 0.07f));
    normal.Normalize();
    points.push_back(LitPoint{{x, 0.0f, z}, normal, (i % 5) != 0, false});
  }
  for (int mode : {LightingMode::Standard, LightingMode::Foliage, LightingMode::Billboard}) {
    manager.PushMode(mode);
    std::vector<std::vector<Color4>> results;
    for (int threads : {1, 2, 5}) {
      manager.SetThreadCount(threads);
      // Seeded again before each run, and once more before the serial pass, so that all of them
      // draw the same jitter. Without this the exact comparison below would fail in any mode that
      // uses jitter.
      SetRandomSeed(1234);
      std::vector<Color4> out(points.size());
      manager.SampleLights(points.data(), points.size(), out.data());
      results.push_back(out);
    }
    SetRandomSeed(1234);
    std::vector<Color4> serial;
    for (const LitPoint& p : points)
      serial.push_back(manager.SampleLight(p.point, p.normal, p.shadows, p.facing));
    manager.PopMode();
    for (const std::vector<Color4>& out : results) {
      for (size_t i = 0; i < points.size(); ++i) {
        // Compared without a tolerance: splitting the work may change who computes a point, but
        // not the arithmetic or the order of the random draws.
        ASSERT_EQ(out[i], serial[i]) << "mode " << mode << " point " << i;
      }
    }
  }
}

// The batches meshes and the ground light through give what point by point
// gives (the vertex batch with the sun and ambient colours folded in), and
// count every point.
TEST_F(LightmapManagerTest, BatchesOfVerticesAndPointsMatchPointByPoint) {
  LightingSetup setup;
  setup.sunDirection = Point3(0.6f, -0.8f, 0.0f);
  setup.sunColour = Point3(0.5f, 0.4f, 0.3f);
  setup.ambientColour = Point3(0.1f, 0.2f, 0.3f);
  manager.SetLighting(setup);
  manager.SetThreadCount(3);
  std::vector<Point3> points;
  std::vector<Point3> normals;
  for (int i = 0; i < 300; ++i) {
    // x runs from -20 to 19, on both sides of the shadow edge, and the normals swing above and
    // below the horizon, so lit, shaded and averted points all occur.
    points.emplace_back(static_cast<float>(i % 40) - 20.0f, 0.0f, static_cast<float>(i / 40));
    Point3 n(std::sin(i * 0.3f), std::cos(i * 0.2f), 0.2f);
    n.Normalize();
    normals.push_back(n);
  }
  std::vector<Point3> vertexLight(points.size());
  manager.LightAtBatch(points.data(), normals.data(), points.size(), vertexLight.data());
  std::vector<Color4> texelLight(points.size());
  manager.LightPointBatch(points.data(), normals.data(), points.size(), true, 0,
                          texelLight.data());
  // 300 points from each batch. This has to be checked before the loop, whose single calls add to
  // the same counter.
  EXPECT_EQ(manager.LitPoints(), 600);
  for (size_t i = 0; i < points.size(); ++i) {
    const Point3 one = manager.LightAt(points[i], normals[i]);
    ASSERT_EQ(vertexLight[i].x, one.x) << i;
    ASSERT_EQ(vertexLight[i].y, one.y) << i;
    ASSERT_EQ(vertexLight[i].z, one.z) << i;
    ASSERT_EQ(texelLight[i], manager.LightPoint(points[i], normals[i], true, 0)) << i;
  }
}

TEST_F(LightmapManagerTest, SuperSamplingAveragesAcrossAShadowEdge) {
  LightingSetup setup;
  setup.shadowQuality = 3;
  manager.SetLighting(setup);
  // Right on the edge: some of the 17 samples fall in the shadow.
  const float a = manager.SampleLight({0.0f, 0.0f, 0.0f}, {0, 1, 0}, true, false).a;
  // Strictly between 0 and 1 means that the samples disagreed. Five units inside the lit half, all
  // of them must be clear to give exactly 1.
  EXPECT_GT(a, 0.0f);
  EXPECT_LT(a, 1.0f);
  EXPECT_EQ(manager.SampleLight({5.0f, 0.0f, 0.0f}, {0, 1, 0}, true, false).a, 1.0f);
}

// ---- Charts of the per-mesh data.

// A unit cube of 24 vertices (four per face, each face its own normal).
std::vector<Vertex> Cube(float size) {
  std::vector<Vertex> v;
  const Point3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Point3& n : normals) {
    // The helper axis must not be parallel to the normal, or the cross product below would be zero
    // and the face would shrink to a line. Faces along y therefore use x, and the others use y.
    Point3 a = std::fabs(n.y) > 0.5f ? Point3(1, 0, 0) : Point3(0, 1, 0);
    Point3 b = n.Cross(a);
    for (int k = 0; k < 4; ++k) {
      // The signs walk round the face: (-1,-1), (1,-1), (1,1), (-1,1). QuadIndices relies on this
      // order to make two triangles that share a diagonal. With size 20 the first vertex is (10,
      // -10, -10).
      const float s = (k == 1 || k == 2) ? 1.0f : -1.0f;
      const float t = (k >= 2) ? 1.0f : -1.0f;
      const Point3 p = (n + a * s + b * t) * (size * 0.5f);
      v.push_back(Vertex{p.x, p.y, p.z, n.x, n.y, n.z, 0.0f, 0.0f});
    }
  }
  return v;
}

// Splits each group of four vertices into two triangles; quad 1 gives 4, 5, 6 and 4, 6, 7. Indices
// are 16 bits wide, so 16384 quads is the most that can be addressed.
std::vector<uint16_t> QuadIndices(int quads) {
  std::vector<uint16_t> indices;
  for (int q = 0; q < quads; ++q) {
    const uint16_t b = static_cast<uint16_t>(q * 4);
    indices.insert(indices.end(), {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2),
                                   uint16_t(b + 3)});
  }
  return indices;
}

TEST(LightmapCharts, BoxInTheSunIsChartedPerFaceAlongTheSun) {
  const std::vector<Vertex> cube = Cube(20.0f);
  const std::vector<uint16_t> indices = QuadIndices(6);
  LightEffect sun(-1, 0);
  sun.Init(LightEffect::kDirectional, Point3(), Point3(0.3f, -0.9f, 0.3f), Point3(1, 1, 1),
           6.2831855f, 6.2831855f, 0, 0, false, true);
  // Triangle numbers, not indices: two for each face. Faces share no vertices, so each one is a
  // separate piece.
  std::vector<int> pool = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  std::vector<LightmapChart> charts;
  MeshLightmap::BuildCharts(cube, indices.data(), pool, &sun, true, charts);
  ASSERT_EQ(charts.size(), 6u);
  std::vector<int> covered(24, 0);
  for (LightmapChart& chart : charts) {
    EXPECT_EQ(chart.triangles.size(), 2u);
    EXPECT_EQ(chart.vertices.size(), 4u);
    EXPECT_EQ(chart.light, &sun);
    // The chart direction points back towards the sun, with its length kept: the y of -0.9 becomes
    // 0.9, while scaling to unit length would give about 0.9045.
    EXPECT_NEAR(chart.direction.y, 0.9f, 1e-5f);
    for (uint16_t v : chart.vertices) ++covered[v];
    MeshLightmap::ChartCoordinates(cube, chart.light, chart);
    EXPECT_EQ(chart.coordinates.size(), 4u);
  }
  for (int c : covered) EXPECT_EQ(c, 1);  // every vertex gets coordinates, once
}

TEST(LightmapCharts, WithoutALightPiecesAreChartedByNormalOrReturned) {
  // A flat quad, and a two-sided sheet whose back is welded to its front.
  std::vector<Vertex> vertices = {
      {0, 0, 0, 0, 1, 0, 0, 0},  {10, 0, 0, 0, 1, 0, 0, 0},  {10, 0, 10, 0, 1, 0, 0, 0},
      {0, 0, 10, 0, 1, 0, 0, 0}, {0, 5, 0, 0, 0, 1, 0, 0},   {10, 5, 0, 0, 0, 1, 0, 0},
      {10, 15, 0, 0, 0, 1, 0, 0}, {0, 15, 0, 0, 0, -1, 0, 0}};
  // The sheet's triangles share corners 4 and 6 but their normals differ
  // at 7: one piece whose normals point opposite ways.
  const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  vertices[7].nz = -1.0f;
  std::vector<int> pool = {0, 1, 2, 3};
  std::vector<LightmapChart> charts;
  // The pool is both input and output: triangles that get a chart are taken out, and those that
  // cannot be charted by normal stay in.
  MeshLightmap::BuildCharts(vertices, indices.data(), pool, nullptr, false, charts);
  ASSERT_EQ(charts.size(), 1u);
  EXPECT_NEAR(charts[0].direction.y, 1.0f, 1e-5f);
  // The sheet went back to the pool for the lights one by one.
  EXPECT_EQ(pool, (std::vector<int>{2, 3}));
}

TEST(LightmapCharts, ChartPartlyBehindALocalLightIsMappedAroundIt) {
  LightEffect spot(-1, 0);
  spot.Init(LightEffect::kSpot, Point3(0, 10, 0), Point3(0, 0, 1), Point3(1, 1, 1), 1.0f, 3.0f,
            0.0f, 100.0f, false, false);
  // The spot light looks along +z from z = 0, so the first corner, at z = -5, is behind it and the
  // other two are in front. The light even lies on the wall, halfway along the edge from the first
  // corner to the third.
  const std::vector<Vertex> wall = {{-20, 0, -5, 0, 0, 1, 0, 0},
                                    {20, 0, 5, 0, 0, 1, 0, 0},
                                    {20, 20, 5, 0, 0, 1, 0, 0}};
  LightmapChart chart;
  chart.vertices = {0, 1, 2};
  chart.light = &spot;
  // Has to come before ChartCoordinates, since this call decides whether the chart is mapped
  // around the light.
  MeshLightmap::ChartLightDirection(wall, spot, chart);
  EXPECT_TRUE(chart.cylindrical);
  MeshLightmap::ChartCoordinates(wall, &spot, chart);
  ASSERT_EQ(chart.coordinates.size(), 3u);
  // Only finiteness is checked, not the values: a corner behind the light must not lead to
  // infinity or NaN.
  for (const Point2& c : chart.coordinates) EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));
}

}  // namespace
