// Ground regions painted on the terrain in the 3-D views: a small terrain
// with regions in its scene, drawn through the headless device from above.
// The region's texture shows inside its outline and the ground outside; a
// later region paints over an earlier one; a hidden region leaves the ground
// alone; a region's border band shows on the ground it painted only; a
// material's normal map and highlight choose the effect and show; and one
// picture of a painted lawn is kept as a golden picture.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "geometry/drawsink.h"
#include "objects/plan/planrender.h"
#include "objects/terrain/region.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terraintexture.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/regionborder_maker.h"
#include "render/gldevice.h"
#include "render/materialservices.h"
#include "render/planrenderer.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/renderstates.h"
#include "render/terrainrender.h"
#include "render/texture.h"
#include "support/glfixture.h"
#include "support/goldenimage.h"
#include "support/plainpictures.h"
#include "terrainpicture.h"

namespace {

constexpr uint32_t kGroundColour = 0x40C040u;  // green
constexpr uint32_t kRedColour = 0xD03030u;
constexpr uint32_t kBlueColour = 0x3030D0u;

constexpr const char* kGroundTexture = "data\\test\\regionpass_ground.png";
constexpr const char* kRedTexture = "data\\test\\regionpass_red.png";
constexpr const char* kBlueTexture = "data\\test\\regionpass_blue.png";
constexpr const char* kLawnTexture = "data\\test\\regionpass_lawn.png";
constexpr const char* kSoilTexture = "data\\test\\regionpass_soil.png";
// A red ground with a detail picture beside it (detail\<name>~d.jpg).
constexpr const char* kDetailedTexture = "data\\test\\regionpass_detailed.png";
// A light grey ground with a normal map beside it (detail\<name>~b.jpg).
constexpr const char* kBumpyTexture = "data\\test\\regionpass_bumpy.png";
// Black and opaque: as a lightmap, no light of its own and all the sun.
constexpr const char* kBlackTexture = "data\\test\\regionpass_black.png";
// The same grey with a normal map that leans towards +u everywhere.
constexpr const char* kLeaningTexture = "data\\test\\regionpass_leaning.png";

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A lawn of two greens in stripes, so that the golden picture also shows
// how the texture lies on the ground.
QByteArray LawnPng() {
  QImage image(16, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, (x / 4) % 2 ? 0xFF3A8C2Eu : 0xFF5DB043u);
  return Png(image);
}

void WriteSuiteFiles() {
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/regionpass_ground.png"),
                                    PlainPng(kGroundColour));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/regionpass_red.png"),
                                    PlainPng(kRedColour));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/regionpass_blue.png"),
                                    PlainPng(kBlueColour));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/regionpass_lawn.png"), LawnPng());
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/regionpass_soil.png"),
                                    PlainPng(0x8A6A45u));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/regionpass_detailed.png"),
                                    PlainPng(kRedColour));
  // White and black halves: the detail lightens one half of every repeat
  // and darkens the other.
  QImage halves(16, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) halves.setPixel(x, y, x < 8 ? 0xFFFFFFFFu : 0xFF000000u);
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/detail/regionpass_detailed~d.jpg"),
                                    JpegBytes(halves));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/regionpass_bumpy.png"),
                                    PlainPng(0xB0B0B0u));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/detail/regionpass_bumpy~b.jpg"),
                                    JpegBytes(RidgeBumps()));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/regionpass_black.png"),
                                    PlainPng(0x000000u));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/regionpass_leaning.png"),
                                    PlainPng(0xB0B0B0u));
  QImage leaning(16, 16, QImage::Format_RGB32);
  leaning.fill(qRgb(204, 128, 230));  // about 37 degrees
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/detail/regionpass_leaning~b.jpg"),
                                    JpegBytes(leaning));
}

using terrainpicture::SquareOutline;

class RegionPassTest : public terrainpicture::TerrainPictureTest {
 protected:
  static constexpr int kSide = 96;
  static constexpr float kLot = 192.0f;

  RegionPassTest() : TerrainPictureTest(kLot, kSide, {GetCreatorRegion()}) {}
  static void SetUpTestSuite() { MakeDevice(&WriteSuiteFiles, kSide, kSide); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    TerrainPictureTest::SetUp();
    if (IsSkipped()) return;
    RegisterBodyMaker<RegionBorderMaker>();
    scene_.terrain.SetGroundTexture(QString::fromLatin1(kGroundTexture));
  }
  void TearDown() override {
    if (IsSkipped()) return;
    UnregisterBodyMaker<RegionBorderMaker>();
    TerrainPictureTest::TearDown();
  }

  // Turns the region's border on (blue unless another texture is given,
  // the width and inset given) along the sides whose start point is listed,
  // and builds it as the late step of a frame does.
  void AddBorder(Region& region, float width, float inset, const std::vector<int>& sides,
                 const char* texture = kBlueTexture) {
    Curve& curve = *region.GetShape()->curves[0];
    for (size_t i = 0; i < curve.points.size(); ++i) {
      const bool on = std::find(sides.begin(), sides.end(), static_cast<int>(i)) != sides.end();
      curve.points[i].params[Region::kParamBorderOn] = on ? 1.0f : 0.0f;
    }
    region.SetProp(Region::kPropBorderMaterial, QString::fromLatin1(texture));
    region.SetProp(Region::kPropBorderWidth, QString::number(width));
    region.SetProp(Region::kPropBorderInset, QString::number(inset));
    region.SetProp(Region::kPropAddBorder, QStringLiteral("1"));
    region.ClearTransientFlags();
  }

  // The terrain drawn in perspective from high above the lot's middle, so
  // that the lot fills the picture's middle square; in the plan view
  // (viewMode_) the regions drawn on their own, two world units a pixel.
  QImage Picture(const std::function<void()>& after = nullptr) {
    HwDevice& device = Device();
    const bool plan = viewMode_ == kViewModePlan;
    device.Settings().cameraMode = viewMode_;
    OffscreenRequest request;
    request.width = kSide;
    request.height = kSide;
    request.clearColour = 0xFF000000u;
    MakeLookAtMatrix(request.view, Point3(96, 400, 96), Point3(96, 0, 96), Point3(0, 0, 1));
    // Seen in a mirror (as the water's reflection sees the ground): the
    // world turned over about the plane z = 96 before the view.
    if (mirrored_) {
      request.view = Matrix4::Translation(0, 0, -96) * Matrix4::Scaling(1, 1, -1) *
                     Matrix4::Translation(0, 0, 96) * request.view;
    }
    if (plan) {
      MakeOrthoMatrix(request.projection, kLot / 2, 1.0f, 1, 1000);
    } else {
      PerspectiveFovMatrixLH(request.projection, 0.6f, 1.0f, 1, 4000);
    }
    request.draw = [&](RenderContext& context) {
      device.SetLightAmbient(0.5f, 0.5f, 0.5f);
      device.SetLightDiffuse(0.5f, 0.5f, 0.5f);
      device.SetTerrainLightDir(terrainLight_);
      device.SetLightDir(Point3(0, 0, 1));
      if (plan) {
        for (Object* object : scene_.objects)
          if (auto* region = dynamic_cast<Region*>(object)) region->Draw(&context);
      } else {
        render_.Draw(scene_.terrain, context);
      }
      if (after) after();
      for (Probe& probe : probes_) probe.screen = context.Project(probe.world);
    };
    return device.RenderOffscreen(request, nullptr);
  }

  struct Probe {
    Point3 world;
    Point2 screen;
  };
  // The hue of the picture at each world point (on the ground).
  std::string Hues(const std::vector<Point3>& points,
                   const std::function<char(QRgb)>& read = &Hue,
                   const std::function<void()>& after = nullptr) {
    probes_.clear();
    for (const Point3& p : points) probes_.push_back(Probe{p, Point2()});
    const QImage picture = Picture(after);
    std::string out;
    for (const Probe& probe : probes_)
      out += read(picture.pixel(int(probe.screen.x), int(probe.screen.y)));
    return out;
  }

  // The terrain light's direction in the view, and the view drawn.
  Point3 terrainLight_{0, -1, 0};
  int viewMode_ = kViewModePerspective;
  bool mirrored_ = false;

 private:
  std::vector<Probe> probes_;
};

// Points in and around the square 48..144: its middle, near its corners
// inside, and the ground outside it.
const std::vector<Point3> kInsideAndOut = {Point3(96, 0, 96),   Point3(56, 0, 56),
                                           Point3(136, 0, 136), Point3(20, 0, 96),
                                           Point3(170, 0, 170)};

}  // namespace

TEST_F(RegionPassTest, TheRegionsTexturePaintsTheGroundInsideItsOutlineOnly) {
  AddRegion(SquareOutline(48, 144), kRedTexture);
  EXPECT_EQ(Hues(kInsideAndOut), "rrrgg");
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(RegionPassTest, ALaterRegionPaintsOverAnEarlierOne) {
  AddRegion(SquareOutline(48, 144), kRedTexture);
  AddRegion(SquareOutline(90, 170), kBlueTexture);
  // Red alone near the lower corner, blue where they overlap and past the
  // red one's outline, ground far off.
  EXPECT_EQ(Hues({Point3(56, 0, 56), Point3(120, 0, 120), Point3(160, 0, 160), Point3(20, 0, 20)}),
            "rbbg");
}

TEST_F(RegionPassTest, AHiddenRegionLeavesTheGroundAsItIs) {
  Region& region = AddRegion(SquareOutline(48, 144), kRedTexture);
  EXPECT_EQ(Hues({Point3(96, 0, 96)}), "r");
  // Hidden after its mask was painted: the painted mask is not drawn.
  region.SetFlags(kObjectHidden, true);
  EXPECT_EQ(Hues({Point3(96, 0, 96)}), "g");
}

TEST_F(RegionPassTest, ARegionAddedAfterAFrameShowsInTheNext) {
  EXPECT_EQ(Hues({Point3(96, 0, 96)}), "g");
  AddRegion(SquareOutline(48, 144), kRedTexture);
  EXPECT_EQ(Hues({Point3(96, 0, 96)}), "r");
}

// The edge effect's layers over the frame: the ground white, a region black
// in the layer of its own edge effect and white in the other; a region
// without an effect is white in both.
TEST_F(RegionPassTest, TheEdgeLayersColourEachRegionByItsEffect) {
  const auto shade = [](QRgb pixel) {
    if ((pixel & 0xFFFFFFu) == 0xFFFFFFu) return 'w';
    if ((pixel & 0xFFFFFFu) == 0) return 'k';
    return '?';
  };
  const struct {
    int effect;
    int layer;
    const char* hues;  // inside, outside
  } cases[] = {
      {Region::kEdgeSunken, 1, "kw"}, {Region::kEdgeSunken, 2, "ww"},
      {Region::kEdgeRaised, 2, "kw"}, {Region::kEdgeRaised, 1, "ww"},
      {Region::kEdgeNone, 1, "ww"},   {Region::kEdgeNone, 2, "ww"},
  };
  Region& region = AddRegion(SquareOutline(48, 144), kRedTexture);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << ", layer " << c.layer);
    region.SetProp(Region::kPropEdgeEffect, QString::number(c.effect));
    EXPECT_EQ(Hues({Point3(96, 0, 96), Point3(20, 0, 20)}, shade,
                   [&] { render_.DrawForEdgeEffect(scene_.terrain, c.layer, true); }),
              c.hues);
    // The frame noted the regions that ask for a layer.
    EXPECT_EQ(render_.EdgeRegions(c.effect) > 0, c.effect != Region::kEdgeNone);
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

// The square 48..144 drawn with the add tool starts at its south-west
// corner and runs north first: side 0 is the west side, 2 the east side.
TEST_F(RegionPassTest, TheBorderBandLiesOnItsSidesInsideTheOutline) {
  const struct {
    float inset;
    std::vector<int> sides;
    const char* hues;  // west side: 54, 66 and 78 in; the east side 6 in
  } cases[] = {
      {0.0f, {0}, "bbrr"},
      {12.0f, {0}, "rbbr"},
      {0.0f, {2}, "rrrb"},
      {0.0f, {0, 1, 2, 3}, "bbrb"},
  };
  Region& region = AddRegion(SquareOutline(48, 144), kRedTexture);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "inset " << c.inset << ", sides " << c.sides.size());
    AddBorder(region, 24.0f, c.inset, c.sides);
    EXPECT_FALSE(region.GetTileBorderPieces().Empty());
    EXPECT_EQ(Hues({Point3(54, 0, 96), Point3(66, 0, 96), Point3(78, 0, 96), Point3(138, 0, 96)}),
              c.hues);
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

// The materials list measures the band kept to the outline, under the
// border's texture: one side of 24 x 96, or the square ring all round.
TEST_F(RegionPassTest, TheBordersAreaIsMeasuredUnderItsTexture) {
  const struct {
    std::vector<int> sides;
    float area;
  } cases[] = {{{0}, 24.0f * 96.0f}, {{0, 1, 2, 3}, 96.0f * 96.0f - 48.0f * 48.0f}};
  Region& region = AddRegion(SquareOutline(48, 144), kRedTexture);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sides.size());
    AddBorder(region, 24.0f, 0.0f, c.sides);
    std::vector<RegionBorderArea> areas;
    GetMaker<RegionBorderMaker>()->CollectBorderAreas(region.GetBorderMeshes(), areas);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].texture.compare(QString::fromLatin1(kBlueTexture), Qt::CaseInsensitive), 0)
        << areas[0].texture.toStdString();
    EXPECT_NEAR(areas[0].area, c.area, 1.0f);
  }
}

// What draws on the ground after the regions (the accents) finds the
// terrain's mark on painted ground as on bare ground: a blue sheet drawn
// just above the ground under the mark covers both.
TEST_F(RegionPassTest, GroundDrawnAfterTheRegionsKeepsTheTerrainsMark) {
  Region& region = AddRegion(SquareOutline(48, 144), kRedTexture);
  AddBorder(region, 24.0f, 0.0f, {0});
  const auto sheet = [&] {
    HwDevice& device = Device();
    const uint32_t blue = 0xFF000000u | kBlueColour;
    const LineVertex quad[4] = {{0, 1, 0, blue}, {0, 1, kLot, blue}, {kLot, 1, kLot, blue},
                                {kLot, 1, 0, blue}};
    device.SetRenderKind(kTerrainEffect);
    device.SetStencil(1, kCmpEqual, kStencilKeep, kTerrainStencilMark);
    device.BeginPass(kTerrainHorizonPass);
    device.DrawFan16(quad, 4);
    device.EndPass();
    device.SetStencil(0, -1, -1, -1);
  };
  // The band, the region's middle and the bare ground.
  EXPECT_EQ(Hues({Point3(54, 0, 96), Point3(96, 0, 96), Point3(20, 0, 96)}, &Hue, sheet), "bbb");
  EXPECT_EQ(NewGlErrors(), 0u);
}

// On a terrain of several tiles, the mark is back on the ground of the
// tiles a region painted, wherever that tile comes in the drawing order,
// and stays on the tiles no region touched: the sheet under the mark covers
// the region and the bare ground of every tile.
TEST_F(RegionPassTest, GroundOfEveryTileKeepsTheTerrainsMarkAfterTheRegions) {
  TerrainSizing sizing;
  sizing.lotX = kLot;
  sizing.lotZ = kLot;
  sizing.cellSize = 3.0f;  // the smallest cell: the lot spans 2 x 2 tiles
  scene_.terrain.SetLotSize(sizing);
  ASSERT_GT(scene_.terrain.TilesPerRow(), 1);
  ASSERT_GT(scene_.terrain.TilesPerColumn(), 1);
  const float tile = kLot / static_cast<float>(scene_.terrain.TilesPerRow());
  const auto sheet = [&] {
    HwDevice& device = Device();
    const uint32_t blue = 0xFF000000u | kBlueColour;
    const LineVertex quad[4] = {{0, 1, 0, blue}, {0, 1, kLot, blue}, {kLot, 1, kLot, blue},
                                {kLot, 1, 0, blue}};
    device.SetRenderKind(kTerrainEffect);
    device.SetStencil(1, kCmpEqual, kStencilKeep, kTerrainStencilMark);
    device.BeginPass(kTerrainHorizonPass);
    device.DrawFan16(quad, 4);
    device.EndPass();
    device.SetStencil(0, -1, -1, -1);
  };
  struct Case {
    const char* name;
    float low, high;  // the region's square
  };
  const Case cases[] = {
      {"on the first tile", 20.0f, 76.0f},
      {"on the last tile", 116.0f, 172.0f},
      {"across all four tiles", 60.0f, 132.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Region& region = AddRegion(SquareOutline(c.low, c.high), kRedTexture);
    const float middle = (c.low + c.high) / 2;
    // Without the sheet the region shows; with it, the region's middle and
    // the middle of each tile's quarter away from the region are blue.
    EXPECT_EQ(Hues({Point3(middle, 0, middle)}), "r");
    std::vector<Point3> points = {Point3(middle, 0, middle)};
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < 2; ++column) {
        const float x = (column + (middle < (column + 0.5f) * tile ? 0.85f : 0.15f)) * tile;
        const float z = (row + (middle < (row + 0.5f) * tile ? 0.85f : 0.15f)) * tile;
        if (x > c.low && x < c.high && z > c.low && z < c.high) continue;
        points.push_back(Point3(x, 0, z));
      }
    EXPECT_EQ(Hues(points, &Hue, sheet), std::string(points.size(), 'b'));
    // Out of the next case's way.
    region.SetFlags(kObjectHidden, true);
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

// Where the region reaches past the lot, its band lies over the ring of
// ground around the lot, which the region does not paint: the band stays
// off it. A region painted later covers the band where it overlaps.
TEST_F(RegionPassTest, TheBorderBandShowsOnlyOnItsRegionsPaintedGround) {
  Region& region = AddRegion(SquareOutline(150, 230), kRedTexture);
  AddBorder(region, 24.0f, 0.0f, {0, 1, 2, 3});
  // The west band on the lot, the middle, the east band past the lot.
  EXPECT_EQ(Hues({Point3(160, 0, 190), Point3(186, 0, 186), Point3(212, 0, 190)}), "brg");
  AddRegion(SquareOutline(140, 170), kGroundTexture);
  EXPECT_EQ(Hues({Point3(160, 0, 160), Point3(160, 0, 186)}), "gb");
  EXPECT_EQ(NewGlErrors(), 0u);
}

// With advanced lighting a shiny ground material catches the sun (here
// shining straight down, seen from straight above); with its shininess off,
// or without advanced lighting, the ground keeps its plain colour.
TEST_F(RegionPassTest, AShinyRegionCatchesTheSun) {
  terrainLight_ = Point3(0, 0, 1);  // along the view
  const auto level = [](QRgb pixel) { return qGreen(pixel) > 0x60 ? 'h' : 'p'; };
  const struct {
    bool advanced;
    int shininess;  // 1 off, 4 high
    char seen;
  } cases[] = {{true, 4, 'h'}, {true, 1, 'p'}, {false, 4, 'p'}};
  Region& region = AddRegion(SquareOutline(48, 144), kRedTexture);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "advanced " << c.advanced << ", shininess " << c.shininess);
    Device().Settings().advancedLighting = c.advanced;
    region.SetProp(Region::kPropMaterial + ObjectMaterial::kShininess, QString::number(c.shininess));
    EXPECT_EQ(Hues({Point3(96, 0, 96)}, level), std::string(1, c.seen));
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

// A ground material with a detail picture shows it over the ground, in
// repeats of 36 inches: two points half a repeat apart, one on each half;
// a border band of that material shows it along the band.
TEST_F(RegionPassTest, AGroundWithADetailPictureShowsIt) {
  // The plain red ground under this light has green 0x18.
  const auto shade = [](QRgb pixel) {
    if (qGreen(pixel) > 0x40) return 'w';
    if (qGreen(pixel) < 0x08) return 'k';
    return '?';
  };
  Region& region = AddRegion(SquareOutline(48, 144), kDetailedTexture);
  const std::string seen = Hues({Point3(78, 0, 96), Point3(96, 0, 96)}, shade);
  EXPECT_TRUE(seen == "wk" || seen == "kw") << seen;
  // A border of that material on a plain ground shows it too, along the
  // band: over a whole repeat some points are lightened and some darkened.
  region.SetProp(Region::kPropMaterial, QString::fromLatin1(kRedTexture));
  AddBorder(region, 24.0f, 0.0f, {0}, kDetailedTexture);
  std::vector<Point3> along;
  for (float z = 60.0f; z <= 96.0f; z += 4.0f) along.push_back(Point3(60, 0, z));
  const std::string band = Hues(along, shade);
  EXPECT_NE(band.find('w'), std::string::npos) << band;
  EXPECT_NE(band.find('k'), std::string::npos) << band;
  EXPECT_EQ(NewGlErrors(), 0u);
}

// The plan shows the band kept to the outline over the region's fill.
TEST_F(RegionPassTest, ThePlanShowsTheBorderOverTheFill) {
  PlanRenderer* previous = SetPlanRenderer(nullptr);
  InstallPlanRenderer();
  Region& region = AddRegion(SquareOutline(48, 144), kRedTexture);
  AddBorder(region, 24.0f, 0.0f, {0});
  viewMode_ = kViewModePlan;
  EXPECT_EQ(Hues({Point3(54, 0, 96), Point3(96, 0, 96), Point3(138, 0, 96)}), "brr");
  UninstallPlanRenderer();
  SetPlanRenderer(previous);
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(RegionPassTest, APaintedLawn) {
  scene_.terrain.SetGroundTexture(QString::fromLatin1(kSoilTexture));
  AddRegion({Point3(40, 0, 60), Point3(70, 0, 150), Point3(150, 0, 130), Point3(130, 0, 40)},
            kLawnTexture);
  const QImage picture = Picture();
  ASSERT_FALSE(picture.isNull());
  EXPECT_TRUE(MatchesGoldenImage(picture, QStringLiteral("terrain_region_lawn")));
}

// The effects a region's ground (its pass 1) and its bands (pass 6) draw
// with follow the options, the view and the material: the highlight with
// advanced lighting where the material or its picture asks for one, the
// relief of a normal map of the material's own in the perspective view with
// "BumpMapping" (on the ground only together with the highlight), each
// with or without the terrain's lightmap.
TEST_F(RegionPassTest, TheGroundAndBandEffectsFollowTheOptionsViewAndMaterial) {
  struct Case {
    const char* name;
    const char* texture;
    bool bumpMapping, advanced, perspective;
    int shininess;  // 0 default, 1 off, 4 high
    bool lightmap;
    int ground, band;
  };
  const Case cases[] = {
      {"no options", kRedTexture, false, false, true, 0, false, 38, 38},
      // A picture without a lighting quality of its own: no highlight on
      // the ground, the default one on a band.
      {"advanced lighting", kRedTexture, false, true, true, 0, false, 38, 45},
      {"a shiny material", kRedTexture, false, true, true, 4, false, 45, 45},
      {"a shiny material, lightmap", kRedTexture, false, true, true, 4, true, 48, 48},
      {"no normal map of its own", kRedTexture, true, true, true, 4, false, 45, 45},
      {"a normal map", kBumpyTexture, true, true, true, 0, false, 46, 46},
      {"a normal map, lightmap", kBumpyTexture, true, true, true, 0, true, 49, 49},
      {"a normal map without highlight", kBumpyTexture, true, false, true, 0, false, 38, 44},
      {"a normal map, highlight off", kBumpyTexture, true, true, true, 1, true, 39, 47},
      {"a normal map, bump mapping off", kBumpyTexture, false, true, true, 0, false, 38, 45},
      {"a normal map in the top view", kBumpyTexture, true, true, false, 0, false, 38, 45},
  };
  Region& region = AddRegion(SquareOutline(48, 144), kRedTexture);
  ObjectMaterial& material = region.GetMaterial().GetMainMaterial();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device().Settings().bumpMapping = c.bumpMapping;
    Device().Settings().advancedLighting = c.advanced;
    region.SetProp(Region::kPropMaterial, QString::fromLatin1(c.texture));
    region.SetProp(Region::kPropMaterial + ObjectMaterial::kShininess,
                   QString::number(c.shininess));
    const RegionMaterialLook ground = RegionGroundLook(material, c.perspective);
    EXPECT_EQ(RegionEffectId(1, ground.shading.bump, ground.shading.phong, c.lightmap, false),
              c.ground);
    const RegionMaterialLook band = RegionBandLook(material, c.perspective);
    EXPECT_EQ(RegionEffectId(6, band.shading.bump, band.shading.phong, c.lightmap, false), c.band);
    // The normal map bound is the material's own exactly when it shows.
    ASSERT_NE(band.normalMap, nullptr);
    EXPECT_EQ(band.normalMap->GetName().endsWith(QStringLiteral("~b.jpg"), Qt::CaseInsensitive),
              band.shading.bump);
  }
}

// Under a light from the side the ridges of a ground material's normal map
// show across the region as light and dark stripes when the effect takes
// the relief; else the ground is evenly lit. A border band of that
// material shows them too, also where the ground would not.
TEST_F(RegionPassTest, AGroundWithANormalMapShowsItsRelief) {
  terrainLight_ = Point3(0.5f, 0.5f, 0.7071f);
  // The spread of the green channel over points across the region.
  std::vector<Point3> across;
  for (float t = 60.0f; t <= 132.0f; t += 6.0f) {
    across.push_back(Point3(t, 0, 96));
    across.push_back(Point3(96, 0, t));
  }
  int low = 255, high = 0;
  const auto spread = [&](QRgb pixel) {
    low = std::min(low, qGreen(pixel));
    high = std::max(high, qGreen(pixel));
    return ' ';
  };
  const auto relief = [&](const std::vector<Point3>& points) {
    low = 255;
    high = 0;
    Hues(points, spread);
    if (high - low > 0x30) return 'r';
    return high - low < 0x08 ? 'f' : '?';
  };
  // A lightmap that lets the whole sun through and adds no light of its
  // own: the ground is lit as without it, now through the lightmap.
  Texture* lightmap = GetRenderServices()->GetTexture(QString::fromLatin1(kBlackTexture));
  const struct {
    bool bumpMapping, advanced;
    int shininess;
    bool lightmap;
    char ground;
  } cases[] = {
      {true, true, 0, false, 'r'},  {false, true, 0, false, 'f'}, {true, false, 0, false, 'f'},
      {true, true, 1, false, 'f'},  {true, true, 0, true, 'r'},   {false, true, 0, true, 'f'},
  };
  Region& region = AddRegion(SquareOutline(48, 144), kBumpyTexture);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "bump mapping " << c.bumpMapping << ", advanced "
                                    << c.advanced << ", shininess " << c.shininess
                                    << (c.lightmap ? ", lightmap" : ""));
    Device().Settings().bumpMapping = c.bumpMapping;
    Device().Settings().advancedLighting = c.advanced;
    region.SetProp(Region::kPropMaterial + ObjectMaterial::kShininess,
                   QString::number(c.shininess));
    scene_.terrain.SetLightmap(c.lightmap ? lightmap : static_cast<Texture*>(nullptr));
    EXPECT_EQ(relief(across), c.ground);
  }
  // A band of that material along the west side, without advanced
  // lighting: the relief shows along it, with and without the lightmap.
  region.SetProp(Region::kPropMaterial, QString::fromLatin1(kRedTexture));
  AddBorder(region, 24.0f, 0.0f, {0}, kBumpyTexture);
  std::vector<Point3> along;
  for (float z = 60.0f; z <= 132.0f; z += 4.0f) along.push_back(Point3(60, 0, z));
  Device().Settings().advancedLighting = false;
  for (Texture* map : {static_cast<Texture*>(nullptr), lightmap}) {
    SCOPED_TRACE(map != nullptr ? "band, lightmap" : "band");
    scene_.terrain.SetLightmap(map);
    Device().Settings().bumpMapping = true;
    EXPECT_EQ(relief(along), 'r');
    Device().Settings().bumpMapping = false;
    EXPECT_EQ(relief(along), 'f');
  }
  scene_.terrain.SetLightmap(static_cast<Texture*>(nullptr));
  EXPECT_EQ(NewGlErrors(), 0u);
}

// The relief leans the right way: a ground whose normal map leans towards
// +u (an unturned material's picture runs along +x on the ground) is lit
// brighter than the plain ground by a light coming from +x, darker by one
// from -x, and alike by one from the side along z; also seen in a mirror.
TEST_F(RegionPassTest, ANormalMapLeaningTowardsTheLightIsLitBrighter) {
  AddRegion(SquareOutline(48, 144), kLeaningTexture);
  // With its highlight (the default one), without which the ground shows
  // no relief.
  Device().Settings().advancedLighting = true;
  const auto green = [this](bool relief) {
    Device().Settings().bumpMapping = relief;
    int value = 0;
    Hues({Point3(96, 0, 96)}, [&](QRgb pixel) {
      value = qGreen(pixel);
      return ' ';
    });
    return value;
  };
  const struct {
    const char* name;
    bool mirrored;
    Point3 light;  // the direction the light travels, in the view (x is +x)
    char seen;     // brighter, darker or alike than without the relief
  } cases[] = {
      {"from +x", false, Point3(-0.7071f, 0, 0.7071f), 'b'},
      {"from -x", false, Point3(0.7071f, 0, 0.7071f), 'd'},
      {"from the side", false, Point3(0, -0.7071f, 0.7071f), '='},
      {"from +x in a mirror", true, Point3(-0.7071f, 0, 0.7071f), 'b'},
      {"from -x in a mirror", true, Point3(0.7071f, 0, 0.7071f), 'd'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mirrored_ = c.mirrored;
    terrainLight_ = c.light;
    const int plain = green(false);
    const int relief = green(true);
    const char seen = relief > plain + 0x10 ? 'b' : relief < plain - 0x10 ? 'd' : '=';
    EXPECT_EQ(seen, c.seen) << "plain " << plain << ", with the relief " << relief;
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}
