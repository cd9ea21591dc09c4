// The lightmap sheets: the rectangle packer, placing a mesh's charts (inside
// the sheet, never overlapping, shrinking as sheets fill), rasterizing lit
// texels, collapsing one-colour charts and finishing a sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/vertex.h"
#include "render/environment/chartraster.h"
#include "render/environment/lightmapsheet.h"
#include "render/texture.h"

namespace {

constexpr int kSide = kLightmapSheetSide;

// Lights every texel by a rule of its world position; counts what it lit.
class FakeLight : public ChartLightSource {
 public:
  bool CountTriangle() override {
    ++triangles;
    return !stopped;
  }
  Color4 SampleTexel(const Point3& point, const Point3&) override {
    ++lit[{static_cast<int>(std::floor(point.x)), static_cast<int>(std::floor(point.y))}];
    return rule ? rule(point) : Color4(0.5f, 0.5f, 0.5f, 1.0f);
  }
  void SetChartLight(LightEffect*) override {}
  const Matrix4& SunView() const override { return sunView; }
  float TexelSize() const override { return texelSize; }
  bool IsCancelled() const override { return stopped; }

  Color4 (*rule)(const Point3&) = nullptr;
  std::map<std::pair<int, int>, int> lit;
  int triangles = 0;
  bool stopped = false;
  float texelSize = 1.0f;
  Matrix4 sunView;
};

SheetRect Bordered(const ChartPlacement& p) {
  return SheetRect(p.x - 2, p.y - 2, p.x + p.w + 2, p.y + p.h + 2);
}

bool Overlap(const SheetRect& a, const SheetRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Placements of charts of the given sizes (charts kept alive by `charts`).
std::vector<ChartPlacement> Placements(const std::vector<std::pair<int, int>>& sizes,
                                       std::vector<LightmapChart>& charts) {
  charts.assign(sizes.size(), LightmapChart());
  std::vector<ChartPlacement> out(sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    out[i].chart = &charts[i];
    out[i].w = sizes[i].first;
    out[i].h = sizes[i].second;
  }
  return out;
}

RasterVertex At(float x, float y, float depth = 0.0f) {
  // World position = texel position, so samples name their texels.
  return {Point3(x, y, depth), Point3(0.0f, 0.0f, -1.0f), Point2(x, y)};
}

}  // namespace

// ---- The packer.

TEST(PackNodeTest, ExactFitUsesTheNodeWithoutSplitting) {
  PackNode root(SheetRect(0, 0, kSide, kSide));
  SheetRect placed;
  ASSERT_TRUE(root.Insert(kSide, kSide, &placed));
  EXPECT_EQ(placed, SheetRect(0, 0, kSide, kSide));
  EXPECT_TRUE(root.IsUsed());
  EXPECT_FALSE(root.HasChildren());
  EXPECT_FALSE(root.Insert(1, 1, &placed));
}

TEST(PackNodeTest, SplitsAlongTheSideWithMoreRoomAndTriesTheFirstChildFirst) {
  // Wider room than tall: the first cut is vertical.
  PackNode wide(SheetRect(0, 0, 100, 40));
  SheetRect placed;
  ASSERT_TRUE(wide.Insert(10, 10, &placed));
  EXPECT_EQ(placed, SheetRect(0, 0, 10, 10));
  EXPECT_EQ(wide.First()->Rect(), SheetRect(0, 0, 10, 40));
  EXPECT_EQ(wide.Second()->Rect(), SheetRect(10, 0, 100, 40));
  // The rest of the first column comes before the second child.
  ASSERT_TRUE(wide.Insert(10, 30, &placed));
  EXPECT_EQ(placed, SheetRect(0, 10, 10, 40));
  // Equal room: the cut is horizontal.
  PackNode square(SheetRect(0, 0, 20, 20));
  ASSERT_TRUE(square.Insert(10, 10, &placed));
  EXPECT_EQ(square.First()->Rect(), SheetRect(0, 0, 20, 10));
  EXPECT_EQ(square.Second()->Rect(), SheetRect(0, 10, 20, 20));
}

TEST(PackNodeTest, ReleaseFreesTheRectangleAndMergesFreeLeaves) {
  PackNode root(SheetRect(0, 0, 64, 64));
  SheetRect a, b;
  ASSERT_TRUE(root.Insert(16, 16, &a));
  ASSERT_TRUE(root.Insert(16, 16, &b));
  root.Release(b);
  EXPECT_TRUE(root.HasChildren());  // a is still there
  SheetRect again;
  ASSERT_TRUE(root.Insert(16, 16, &again));
  EXPECT_EQ(again, b);
  root.Release(again);
  root.Release(a);
  EXPECT_FALSE(root.HasChildren());
  EXPECT_FALSE(root.IsUsed());
  // A rectangle that is not a used node frees nothing.
  ASSERT_TRUE(root.Insert(16, 16, &a));
  root.Release(SheetRect(1, 1, 17, 17));
  EXPECT_TRUE(root.HasChildren());
}

TEST(PackNodeTest, AFullTreeTakesARectangleOnlyWhereOneWasFreed) {
  PackNode root(SheetRect(0, 0, 64, 64));
  std::vector<SheetRect> placed(16);
  for (SheetRect& rect : placed) ASSERT_TRUE(root.Insert(16, 16, &rect));
  SheetRect none;
  EXPECT_FALSE(root.Insert(1, 1, &none));
  // Freed: one cell in the middle. It takes its own size again, but
  // neither a wider nor a taller rectangle.
  root.Release(placed[9]);
  EXPECT_FALSE(root.Insert(8, 32, &none));
  EXPECT_FALSE(root.Insert(32, 8, &none));
  SheetRect again;
  ASSERT_TRUE(root.Insert(16, 16, &again));
  EXPECT_EQ(again, placed[9]);
  EXPECT_FALSE(root.Insert(1, 1, &none));
  // Two freed cells far apart hold two cells, not one rectangle of both.
  root.Release(placed[0]);
  root.Release(placed[15]);
  EXPECT_FALSE(root.Insert(32, 16, &none));
  EXPECT_FALSE(root.Insert(16, 32, &none));
  ASSERT_TRUE(root.Insert(16, 16, &again));
  EXPECT_EQ(again, placed[0]);
  ASSERT_TRUE(root.Insert(16, 16, &again));
  EXPECT_EQ(again, placed[15]);
}

// ---- The sheet.

TEST(LightmapSheetTest, BeginNamesTheSheetAndReservesTheBlankCell) {
  LightmapSheet sheet;
  sheet.Begin();
  ASSERT_EQ(sheet.SheetCount(), 1);
  ASSERT_NE(sheet.CurrentTexture(), nullptr);
  EXPECT_EQ(sheet.CurrentTexture()->GetName().toLower(), QStringLiteral("lmap_sheet0"));
  EXPECT_EQ(sheet.UniformCell(kLightmapBlankColour), SheetRect(2, 2, 3, 3));
  EXPECT_EQ(sheet.Texel(2, 2), kLightmapBlankColour);
  EXPECT_FALSE(sheet.IsEmpty());
  sheet.Finish();
  sheet.Begin();
  EXPECT_EQ(sheet.CurrentTexture()->GetName().toLower(), QStringLiteral("lmap_sheet1"));
}

TEST(LightmapSheetTest, UniformColourTellsOneColourFromMixedAndEmpty) {
  LightmapSheet sheet;
  sheet.Begin();
  const SheetRect area(100, 100, 110, 110);
  EXPECT_EQ(sheet.UniformColour(area), kLightmapBlankColour);
  sheet.WriteTexel(101, 101, 0xFF336699u, 0.0f);
  sheet.WriteTexel(105, 108, 0xFF336699u, 0.0f);
  EXPECT_EQ(sheet.UniformColour(area), 0xFF336699u);
  sheet.WriteTexel(109, 109, 0xFF336698u, 0.0f);
  EXPECT_EQ(sheet.UniformColour(area), 0u);
}

TEST(LightmapSheetTest, OverlappingTexelsKeepTheNearerDepthAndTheLargerColour) {
  LightmapSheet sheet;
  sheet.Begin();
  sheet.WriteTexel(50, 50, 0x80102030u, 5.0f);
  // Farther along the sunlight: ignored.
  sheet.WriteTexel(50, 50, 0xFFFFFFFFu, 6.0f);
  EXPECT_EQ(sheet.Texel(50, 50), 0x80102030u);
  // Nearer: its depth and alpha, the larger 24-bit colour.
  sheet.WriteTexel(50, 50, 0x40100000u, 4.0f);
  EXPECT_EQ(sheet.Texel(50, 50), 0x40102030u);
  EXPECT_FLOAT_EQ(sheet.Depth(50, 50), 4.0f);
  // A written texel is never 0.
  sheet.WriteTexel(60, 60, 0u, 0.0f);
  EXPECT_EQ(sheet.Texel(60, 60), 1u);
}

TEST(LightmapSheetTest, FinishFillsHolesFromChartEdgesAndLeavesNoZeroTexel) {
  LightmapSheet sheet;
  sheet.Begin();
  // A 4 x 4 chart of one colour at (200, 200).
  for (int y = 200; y < 204; ++y)
    for (int x = 200; x < 204; ++x) sheet.WriteTexel(x, y, 0xFF408020u, 0.0f);
  sheet.Finish();
  for (int y = 0; y < kSide; y += 7)
    for (int x = 0; x < kSide; x += 7) ASSERT_NE(sheet.Texel(x, y), 0u) << x << "," << y;
  // Far from anything: the unreached colour (no local light, full sun).
  EXPECT_EQ(sheet.Texel(600, 600), 0xFF000000u);
  // Inside the chart and its filled border the colour survives smoothing.
  EXPECT_EQ(sheet.Texel(201, 201), 0xFF408020u);
  EXPECT_EQ(sheet.Texel(198, 201), 0xFF408020u);
  // The texture holds the plane.
  Texture* texture = sheet.CurrentTexture();
  int pitch = 0;
  const uint8_t* bits = texture->LockLevel(1, &pitch, 0);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(bits + 201 * pitch)[201], 0xFF408020u);
  texture->UnlockLevel(0);
}

// ---- Placing charts.

struct PlacementCase {
  const char* name;
  int sheetsBefore;  // sheets already made in the build
  std::vector<std::pair<int, int>> sizes;
  std::pair<int, int> firstPlacedSize;
  int sheetsAfter;
};

class PlaceChartsTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlaceChartsTest, ChartsLieInsideOneSheetWithoutOverlap) {
  const PlacementCase& c = GetParam();
  LightmapSheet sheet;
  sheet.Begin();
  for (int i = 1; i < c.sheetsBefore; ++i) {
    sheet.Finish();
    sheet.Begin();
  }
  std::vector<LightmapChart> charts;
  std::vector<ChartPlacement> placements = Placements(c.sizes, charts);
  PlaceCharts(sheet, placements);

  EXPECT_EQ(sheet.SheetCount(), c.sheetsAfter);
  EXPECT_EQ(std::make_pair(placements[0].w, placements[0].h), c.firstPlacedSize);
  const SheetRect blankBlock(0, 0, 5, 5);
  for (size_t i = 0; i < placements.size(); ++i) {
    const SheetRect r = Bordered(placements[i]);
    ASSERT_GE(r.left, 0);
    ASSERT_GE(r.top, 0);
    ASSERT_LE(r.right, kSide);
    ASSERT_LE(r.bottom, kSide);
    ASSERT_FALSE(Overlap(r, blankBlock)) << i;
    for (size_t j = i + 1; j < placements.size(); ++j) {
      ASSERT_FALSE(Overlap(r, Bordered(placements[j]))) << i << " and " << j;
    }
  }
}

std::vector<std::pair<int, int>> Repeated(int count, int w, int h) {
  return std::vector<std::pair<int, int>>(static_cast<size_t>(count), {w, h});
}

INSTANTIATE_TEST_SUITE_P(
    Sets, PlaceChartsTest,
    ::testing::Values(
        PlacementCase{"FewSmall", 1, {{10, 20}, {2, 2}, {64, 8}, {30, 30}}, {10, 20}, 1},
        // Placed at most 256 on a side.
        PlacementCase{"LargerThanTheCap", 1, {{300, 40}, {256, 256}}, {256, 40}, 1},
        // 40 charts of 256 do not fit one sheet: a new sheet at half size.
        PlacementCase{"FullSheetShrinks", 1, Repeated(40, 256, 256), {128, 128}, 2},
        // With 4 sheets made the charts start halved; 6 stays (below 8).
        PlacementCase{"LaterSheetsStartSmaller", 4, {{64, 6}, {20, 20}}, {32, 6}, 4},
        PlacementCase{"ManyMixed", 1, Repeated(300, 40, 24), {40, 24}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaceChartsFallbackTest, ChartsShareOneTexelOnceTheBuildHasItsMostSheets) {
  LightmapSheet sheet;
  sheet.Begin();
  for (int i = 1; i < kLightmapMaxSheets; ++i) {
    sheet.Finish();
    sheet.Begin();
  }
  std::vector<LightmapChart> charts;
  std::vector<ChartPlacement> placements = Placements({{40, 40}, {8, 8}}, charts);
  PlaceCharts(sheet, placements);
  EXPECT_EQ(sheet.SheetCount(), kLightmapMaxSheets);
  for (const ChartPlacement& p : placements) {
    EXPECT_EQ(p.w, 1);
    EXPECT_EQ(p.h, 1);
    EXPECT_EQ(p.x, placements[0].x);
    EXPECT_EQ(p.y, placements[0].y);
  }
  EXPECT_FALSE(Overlap(Bordered(placements[0]), SheetRect(0, 0, 5, 5)));
}

TEST(SizeChartTest, SizesFromTheCoordinateBoundsRoundHalfUpAndClamp) {
  LightmapChart chart;
  chart.coordinates = {Point2(0, 0), Point2(1200, 10), Point2(2, 0.2f)};
  ChartPlacement p;
  p.chart = &chart;
  SizeChart(p, 4.0f);
  EXPECT_EQ(p.w, 256);  // 300 texels, capped
  EXPECT_EQ(p.h, 3);    // 2.5 rounds up
  chart.coordinates = {Point2(5, 5)};
  ChartPlacement point;
  point.chart = &chart;
  SizeChart(point, 4.0f);
  EXPECT_EQ(point.w, 2);
  EXPECT_EQ(point.h, 2);
}

// ---- Rasterizing.

TEST(RasterTriangleTest, TrianglesSharingAnEdgeLeaveNoHoleAndLightInsideTexelsOnce) {
  LightmapSheet sheet;
  sheet.Begin();
  FakeLight light;
  const RasterClip clip{100, 100, 139, 129};
  // A quad split along a diagonal through no texel centre.
  const RasterVertex a = At(100.2f, 100.0f), b = At(140.0f, 100.3f), c = At(139.6f, 130.0f),
                     d = At(100.0f, 129.8f);
  const RasterVertex first[3] = {a, b, c};
  const RasterVertex second[3] = {a, c, d};
  RasterTriangle(sheet, light, clip, first);
  RasterTriangle(sheet, light, clip, second);
  EXPECT_EQ(light.triangles, 2);
  // Every texel whose centre lies inside the quad is lit exactly once.
  for (int y = 101; y < 129; ++y) {
    for (int x = 101; x < 139; ++x) {
      const auto found = light.lit.find({x, y});
      ASSERT_NE(found, light.lit.end()) << x << "," << y;
      EXPECT_EQ(found->second, 1) << x << "," << y;
      EXPECT_NE(sheet.Texel(x, y), 0u);
    }
  }
  // Nothing outside the clip rectangle.
  for (const auto& [texel, count] : light.lit) {
    EXPECT_GE(texel.first, clip.left);
    EXPECT_LE(texel.first, clip.right);
    EXPECT_GE(texel.second, clip.top);
    EXPECT_LE(texel.second, clip.bottom);
  }
}

TEST(RasterTriangleTest, CentresOnASharedEdgeAreLitByBothWithTheSameResult) {
  LightmapSheet sheet;
  sheet.Begin();
  FakeLight light;
  light.rule = [](const Point3& p) { return Color4(p.x / 64.0f, p.y / 64.0f, 0.0f, 1.0f); };
  const RasterClip clip{0, 0, 15, 15};
  // The diagonal from (0, 0) to (16, 16) passes through the centres
  // (i + 0.5, i + 0.5); those edge centres belong to both triangles.
  const RasterVertex first[3] = {At(0, 0), At(16, 0), At(16, 16)};
  const RasterVertex second[3] = {At(0, 0), At(16, 16), At(0, 16)};
  RasterTriangle(sheet, light, clip, first);
  const uint32_t diagonal = sheet.Texel(5, 5);
  RasterTriangle(sheet, light, clip, second);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(light.lit[std::make_pair(x, y)], x == y ? 2 : 1) << x << "," << y;
    }
  }
  EXPECT_EQ(sheet.Texel(5, 5), diagonal);
}

TEST(RasterTriangleTest, ATriangleSmallerThanATexelLightsItsFirstCorner) {
  LightmapSheet sheet;
  sheet.Begin();
  FakeLight light;
  const RasterClip clip{300, 300, 309, 309};
  const RasterVertex tiny[3] = {At(305.6f, 302.7f), At(305.7f, 302.7f), At(305.6f, 302.8f)};
  RasterTriangle(sheet, light, clip, tiny);
  ASSERT_EQ(light.lit.size(), 1u);
  EXPECT_EQ(light.lit.begin()->first, std::make_pair(305, 302));
  EXPECT_NE(sheet.Texel(305, 302), 0u);
  // Outside the clip rectangle it is pulled to its edge.
  FakeLight other;
  const RasterVertex outside[3] = {At(320.2f, 290.5f), At(320.3f, 290.5f), At(320.2f, 290.6f)};
  RasterTriangle(sheet, other, clip, outside);
  EXPECT_NE(sheet.Texel(309, 300), 0u);
}

TEST(RasterTriangleTest, ATriangleNearerTheSunKeepsTheTexelsDepth) {
  LightmapSheet sheet;
  sheet.Begin();
  FakeLight light;
  light.rule = [](const Point3& p) {
    return p.z < 5.0f ? Color4(0.0f, 0.0f, 0.2f, 1.0f) : Color4(0.0f, 0.9f, 0.0f, 0.0f);
  };
  const RasterClip clip{0, 0, 9, 9};
  const RasterVertex far[3] = {At(0, 0, 8), At(10, 0, 8), At(0, 10, 8)};
  const RasterVertex near[3] = {At(0, 0, 2), At(10, 0, 2), At(0, 10, 2)};
  RasterTriangle(sheet, light, clip, far);
  RasterTriangle(sheet, light, clip, near);
  EXPECT_FLOAT_EQ(sheet.Depth(2, 2), 2.0f);
  // The nearer one's alpha; the larger 24-bit colour (the far one's green).
  EXPECT_EQ(sheet.Texel(2, 2), ColorToArgb(Color4(0.0f, 0.9f, 0.0f, 1.0f)));
}

TEST(RasterTriangleTest, AStoppedBuildSkipsTheTriangle) {
  LightmapSheet sheet;
  sheet.Begin();
  FakeLight light;
  light.stopped = true;
  const RasterVertex corners[3] = {At(10, 10), At(20, 10), At(10, 20)};
  RasterTriangle(sheet, light, RasterClip{0, 0, 30, 30}, corners);
  EXPECT_EQ(light.triangles, 1);
  EXPECT_TRUE(light.lit.empty());
}

// ---- Uniform charts and a whole mesh.

TEST(CollapseUniformChartTest, OneColourChartsShareOneTexel) {
  LightmapSheet sheet;
  sheet.Begin();
  std::vector<LightmapChart> charts;
  std::vector<ChartPlacement> placements = Placements({{20, 20}, {30, 10}}, charts);
  for (LightmapChart& chart : charts) chart.coordinates = {Point2(0, 0), Point2(1, 1)};
  PlaceCharts(sheet, placements);
  for (const ChartPlacement& p : placements) {
    for (int y = p.y; y < p.y + p.h; ++y)
      for (int x = p.x; x < p.x + p.w; ++x) sheet.WriteTexel(x, y, 0xFF224466u, 0.0f);
  }
  CollapseUniformChart(sheet, placements[0]);
  CollapseUniformChart(sheet, placements[1]);
  EXPECT_EQ(placements[0].w, 1);
  EXPECT_EQ(placements[0].h, 1);
  EXPECT_EQ(placements[1].x, placements[0].x);
  EXPECT_EQ(placements[1].y, placements[0].y);
  EXPECT_EQ(sheet.Texel(placements[0].x, placements[0].y), 0xFF224466u);
  const Point2 centre((placements[0].x + 0.5f) / kSide, (placements[0].y + 0.5f) / kSide);
  for (const LightmapChart& chart : charts) {
    for (const Point2& c : chart.coordinates) EXPECT_EQ(c, centre);
  }
  // The charts' areas are free again: a chart of their size fits there.
  EXPECT_EQ(sheet.UniformColour(SheetRect(0, 5, 60, 40)), kLightmapBlankColour);
}

namespace {

// A flat 16 x 8 inch quad in the x-y plane facing -z, as one chart.
struct QuadMesh {
  std::vector<Vertex> vertices{{0, 0, 0, 0, 0, -1, 0, 0},
                               {16, 0, 0, 0, 0, -1, 1, 0},
                               {16, 8, 0, 0, 0, -1, 1, 1},
                               {0, 8, 0, 0, 0, -1, 0, 1}};
  std::vector<uint16_t> indices{0, 1, 2, 0, 2, 3};
  std::vector<LightmapChart> charts;

  QuadMesh() {
    LightmapChart chart;
    chart.triangles = {0, 1};
    chart.vertices = {0, 1, 2, 3};
    chart.coordinates = {Point2(0, 0), Point2(16, 0), Point2(16, 8), Point2(0, 8)};
    charts.push_back(chart);
  }
  bool Light(LightmapSheet& sheet, FakeLight& light) {
    return LightMeshCharts(sheet, light, Matrix4(), vertices.data(),
                           static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()), charts);
  }
};

}  // namespace

TEST(LightMeshChartsTest, AShadedChartKeepsItsRectangleAndGetsSheetCoordinates) {
  LightmapSheet sheet;
  sheet.Begin();
  FakeLight light;
  light.rule = [](const Point3& p) { return Color4(p.x / 16.0f, 0.0f, 0.0f, 1.0f); };
  QuadMesh quad;
  ASSERT_TRUE(quad.Light(sheet, light));
  const std::vector<Point2>& c = quad.charts[0].coordinates;
  // 16 x 8 texels at one inch a texel: the coordinates span its texel edges.
  EXPECT_NEAR((c[1].x - c[0].x) * kSide, 16.0f, 1e-3f);
  EXPECT_NEAR((c[3].y - c[0].y) * kSide, 8.0f, 1e-3f);
  const int x = static_cast<int>(std::lround(c[0].x * kSide));
  const int y = static_cast<int>(std::lround(c[0].y * kSide));
  EXPECT_EQ(light.lit.size(), 16u * 8u);
  EXPECT_NE(sheet.Texel(x, y), sheet.Texel(x + 15, y));
  EXPECT_EQ(sheet.UniformColour(SheetRect(x, y, x + 16, y + 8)), 0u);
}

TEST(LightMeshChartsTest, AUniformChartCollapsesAndBadIndicesAreSkipped) {
  LightmapSheet sheet;
  sheet.Begin();
  FakeLight light;
  QuadMesh quad;
  // A triangle beyond the index list and one naming a missing vertex.
  quad.charts[0].triangles.push_back(7);
  quad.indices.insert(quad.indices.end(), {0, 3, 99});
  quad.charts[0].triangles.push_back(2);
  ASSERT_TRUE(quad.Light(sheet, light));
  EXPECT_EQ(light.triangles, 2);
  const Point2 c = quad.charts[0].coordinates[0];
  for (const Point2& other : quad.charts[0].coordinates) EXPECT_EQ(other, c);
  const int x = static_cast<int>(c.x * kSide);
  const int y = static_cast<int>(c.y * kSide);
  EXPECT_EQ(sheet.Texel(x, y), ColorToArgb(Color4(0.5f, 0.5f, 0.5f, 1.0f)));
}

TEST(LightMeshChartsTest, ACancelledBuildPlacesNothing) {
  LightmapSheet sheet;
  sheet.Begin();
  FakeLight light;
  light.stopped = true;
  QuadMesh quad;
  EXPECT_FALSE(quad.Light(sheet, light));
  EXPECT_EQ(quad.charts[0].coordinates[1], Point2(16, 0));
  EXPECT_EQ(light.triangles, 0);
}
