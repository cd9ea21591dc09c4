// The light bake spreads its lit points over worker threads. A chart of a
// lightmapped mesh, a block of the terrain's lightmap and the vertex
// colours of a mesh must come out byte for byte the same whatever the
// number of threads: shadows, super-sampling, the write order of
// overlapping texels and the shared generator's jitter included.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/random.h"
#include "objects/terrain/terrainlightmap.h"
#include "objects/terrain/terraintiles.h"
#include "render/environment/lighteffect.h"
#include "render/environment/lightmapdata.h"
#include "render/environment/lightmapsheet.h"
#include "render/environment/lightbake.h"
#include "render/mesh.h"
#include "render/rendermaterial.h"
#include "render/texture.h"
#include "terrain/terrainfield.h"
#include "util/appservices.h"

namespace {

// Stripes of shadow across the lot, so that texels, samples and vertices
// fall on both sides of many edges.
class StripedShadow final : public LightShadowSource {
 public:
  float Shadow(const Point3& point, float, const LightEffect* light) override {
    if (light) return 0.0f;
    const float s = std::sin(point.x * 0.11f) + std::cos(point.z * 0.07f);
    return s > 0.6f ? 1.0f : s > 0.2f ? 0.5f : 0.0f;
  }
};

// A manager at medium quality with a low sun, lighting on `threads`.
std::unique_ptr<LightmapManager> MakeManager(int threads, StripedShadow& shadow) {
  auto manager = std::make_unique<LightmapManager>(-1, 0);
  LightingSetup setup;
  setup.shadowQuality = 2;
  setup.sunDirection = Point3(0.7f, -0.5f, 0.3f);
  setup.sunDirection.Normalize();
  setup.sunColour = Point3(0.7f, 0.5f, 0.4f);
  setup.ambientColour = Point3(0.2f, 0.2f, 0.25f);
  manager->SetLighting(setup);
  manager->SetShadowSource(&shadow);
  manager->SetThreadCount(threads);
  return manager;
}

// A box of `size` inches on a side: 24 vertices, four per face.
std::vector<Vertex> Box(float size) {
  std::vector<Vertex> v;
  const Point3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Point3& n : normals) {
    const Point3 a = std::fabs(n.y) > 0.5f ? Point3(1, 0, 0) : Point3(0, 1, 0);
    const Point3 b = n.Cross(a);
    for (int k = 0; k < 4; ++k) {
      const float s = (k == 1 || k == 2) ? 1.0f : -1.0f;
      const float t = (k >= 2) ? 1.0f : -1.0f;
      const Point3 p = (n + a * s + b * t) * (size * 0.5f);
      v.push_back(Vertex{p.x, p.y, p.z, n.x, n.y, n.z, 0.0f, 0.0f});
    }
  }
  return v;
}

std::vector<uint16_t> QuadIndices(int quads) {
  std::vector<uint16_t> indices;
  for (int q = 0; q < quads; ++q) {
    const auto b = static_cast<uint16_t>(q * 4);
    indices.insert(indices.end(), {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2),
                                   uint16_t(b + 3)});
  }
  return indices;
}

// What one chart bake leaves: the sheet's texels and depths and the
// charts' lightmap coordinates.
struct ChartBake {
  std::vector<uint32_t> texels;
  std::vector<float> depths;
  std::vector<Point2> coordinates;
  int litTriangles = 0;
};

// A box lit into the sheet. Besides the box's own faces, a second box
// inside the first overlaps it in the sheet (one chart holds both), so the
// depth test and the brighter-colour rule see texels written twice.
ChartBake BakeBoxCharts(int threads, int mode) {
  StripedShadow shadow;
  auto manager = MakeManager(threads, shadow);
  manager->PushMode(mode);
  std::vector<Vertex> vertices = Box(120.0f);
  const std::vector<Vertex> inner = Box(100.0f);
  vertices.insert(vertices.end(), inner.begin(), inner.end());
  const std::vector<uint16_t> indices = QuadIndices(12);
  const Matrix4 world = Matrix4::Translation(300.0f, 60.0f, -40.0f);
  std::vector<Vertex> placed = vertices;
  for (Vertex& v : placed) {
    const Point3 p = Point3::Transform(Point3(v.x, v.y, v.z), world);
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
  }
  std::vector<int> pool(indices.size() / 3);
  for (size_t t = 0; t < pool.size(); ++t) pool[t] = static_cast<int>(t);
  std::vector<LightmapChart> charts;
  MeshLightmap::BuildCharts(placed, indices.data(), pool, manager->SunLight(), true, charts);
  for (LightmapChart& chart : charts) MeshLightmap::ChartCoordinates(placed, chart.light, chart);

  SetRandomSeed(4321);
  manager->LightMesh(world, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                     static_cast<int>(indices.size()), charts);
  ChartBake bake;
  const LightmapSheet& sheet = manager->Sheet();
  for (int y = 0; y < kLightmapSheetSide; ++y) {
    for (int x = 0; x < kLightmapSheetSide; ++x) {
      bake.texels.push_back(sheet.Texel(x, y));
      bake.depths.push_back(sheet.Depth(x, y));
    }
  }
  for (const LightmapChart& chart : charts) {
    bake.coordinates.insert(bake.coordinates.end(), chart.coordinates.begin(),
                            chart.coordinates.end());
  }
  bake.litTriangles = manager->LitTriangles();
  return bake;
}

TEST(BakeThreads, AChartIsLitAlikeOnOneAndFourThreads) {
  for (int mode : {LightingMode::Standard, LightingMode::Foliage}) {
    const ChartBake one = BakeBoxCharts(1, mode);
    const ChartBake four = BakeBoxCharts(4, mode);
    // Something was lit, in the sun and in the shadow, over several chunks.
    int written = 0;
    for (uint32_t texel : one.texels) written += texel > 1 ? 1 : 0;
    EXPECT_GT(written, 1000) << "mode " << mode;
    EXPECT_EQ(one.litTriangles, 24) << "mode " << mode;
    EXPECT_EQ(one.litTriangles, four.litTriangles) << "mode " << mode;
    ASSERT_EQ(one.texels.size(), four.texels.size());
    for (size_t i = 0; i < one.texels.size(); ++i) {
      ASSERT_EQ(one.texels[i], four.texels[i]) << "mode " << mode << " texel " << i;
      ASSERT_EQ(one.depths[i], four.depths[i]) << "mode " << mode << " texel " << i;
    }
    ASSERT_EQ(one.coordinates.size(), four.coordinates.size());
    for (size_t i = 0; i < one.coordinates.size(); ++i) {
      EXPECT_EQ(one.coordinates[i].x, four.coordinates[i].x);
      EXPECT_EQ(one.coordinates[i].y, four.coordinates[i].y);
    }
  }
}

// The terrain's build as the application hands the manager to it.
class ManagerTerrainBuild final : public TerrainLightBuild {
 public:
  explicit ManagerTerrainBuild(LMapMgr& manager) : manager_(manager) {}
  int Pass() const override { return 1; }
  bool StopRequested() const override { return manager_.StopRequested(); }
  void PushMode(int mode) override { manager_.PushMode(mode); }
  void PopMode() override { manager_.PopMode(); }
  void AddExpectedCounts(int triangles, int points) override {
    manager_.AddExpectedCounts(triangles, points);
  }
  void AddBounds(const BoundingBox& box) override { manager_.AddBounds(box); }
  Color4 LightPoint(const Point3& point, const Point3& normal, bool shadowTest) override {
    return manager_.LightPoint(point, normal, shadowTest, 0);
  }
  void LightPoints(const Point3* points, const Point3* normals, size_t count, bool shadowTest,
                   Color4* out) override {
    manager_.LightPointBatch(points, normals, count, shadowTest, 0, out);
  }

 private:
  LMapMgr& manager_;
};

TEST(BakeThreads, TheTerrainsLightmapIsLitAlikeOnOneAndFourThreads) {
  auto terrain = MakeTestTerrain(600.0f, 480.0f);
  SetTestHeights(*terrain, [](float x, float z) { return 20.0f * std::sin(x * 0.02f) + 0.05f * z; });
  UpdateTerrainNormals(*terrain);
  for (bool overhead : {false, true}) {
    std::vector<TerrainLightmap> maps;
    std::vector<int> litPoints;
    for (int threads : {1, 4}) {
      StripedShadow shadow;
      auto manager = MakeManager(threads, shadow);
      ManagerTerrainBuild build(*manager);
      TerrainLightmap map;
      ASSERT_EQ(BuildTerrainLightmap(*terrain, build, 256, overhead, map),
                TerrainLightmapResult::kBuilt);
      maps.push_back(std::move(map));
      litPoints.push_back(manager->LitPoints());
    }
    EXPECT_EQ(litPoints[0], 256 * 256 + 1);
    EXPECT_EQ(litPoints[1], litPoints[0]);
    EXPECT_EQ(maps[0].texels, maps[1].texels) << "overhead " << overhead;
    EXPECT_EQ(maps[0].borderTexel, maps[1].borderTexel);
    // The ground is neither all lit nor all in shadow.
    uint32_t lowest = 0xFFFFFFFFu;
    uint32_t highest = 0;
    for (uint32_t texel : maps[0].texels) {
      lowest = std::min(lowest, texel >> 24);
      highest = std::max(highest, texel >> 24);
    }
    EXPECT_LT(lowest, highest);
  }
}

// A program folder holding only the default picture, which a mesh's
// material loads; registered while it lives.
class PictureFolder final : public AppServices {
 public:
  PictureFolder() {
    const QString picture =
        folder_.path() + u'/' + QString::fromLatin1(kDefaultTexture).replace(u'\\', u'/');
    QDir().mkpath(QFileInfo(picture).absolutePath());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    image.save(picture, "JPG");
    previous_ = SetAppServices(this);
  }
  ~PictureFolder() override { SetAppServices(previous_); }
  QString ProgramFolder() const override { return folder_.path() + u'/'; }
  void Log(const QString&) override {}

 private:
  QTemporaryDir folder_;
  AppServices* previous_ = nullptr;
};

TEST(BakeThreads, VertexColoursAreLitAlikeOnOneAndFourThreads) {
  PictureFolder folder;
  // A sphere-like cloud of 3000 vertices: normals all round, so some face
  // away from the sun; indices only to make the mesh lit at all.
  std::vector<Vertex> vertices;
  for (int i = 0; i < 3000; ++i) {
    Point3 n(std::sin(i * 0.7f), std::cos(i * 0.31f), std::sin(i * 1.3f + 0.2f));
    n.Normalize();
    vertices.push_back(Vertex{n.x * 40.0f, 40.0f + n.y * 40.0f, n.z * 40.0f, n.x, n.y, n.z, 0, 0});
  }
  std::vector<uint16_t> indices;
  for (uint16_t i = 0; i + 2 < 3000; i += 3) indices.insert(indices.end(), {i, uint16_t(i + 1), uint16_t(i + 2)});
  const Matrix4 world = Matrix4::Translation(120.0f, 0.0f, 80.0f);
  for (int mode : {LightingMode::Standard, LightingMode::Foliage, LightingMode::Billboard}) {
    std::vector<std::vector<uint32_t>> colours;
    for (int threads : {1, 4}) {
      StripedShadow shadow;
      auto manager = MakeManager(threads, shadow);
      manager->PushMode(mode);
      Mesh mesh(vertices.data(), indices.data(), 0, static_cast<int>(vertices.size()),
                static_cast<int>(indices.size()), RenderMaterial(), nullptr);
      mesh.SetLightingMode(Mesh::kVertexLighting);
      SetRandomSeed(99);
      mesh.ComputeVertexLighting(world, *manager);
      ASSERT_NE(mesh.ColourStream(), nullptr);
      EXPECT_EQ(manager->LitPoints(), 3000);
      const StreamBuffer& stream = *mesh.ColourStream();
      colours.emplace_back(stream.Data(), stream.Data() + stream.Count());
    }
    EXPECT_EQ(colours[0], colours[1]) << "mode " << mode;
    EXPECT_NE(std::count(colours[0].begin(), colours[0].end(), colours[0][0]),
              static_cast<long>(colours[0].size()));
  }
}

}  // namespace
