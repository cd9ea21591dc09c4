// Ground regions painted on the terrain in the 3-D views: a small terrain
// with regions in its scene, drawn through the headless device from above.
// The region's texture shows inside its outline and the ground outside; a
// later region paints over an earlier one; a hidden region leaves the ground
// alone; and one picture of a painted lawn is kept as a golden picture.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "geometry/drawsink.h"
#include "objects/terrain/region.h"
#include "objects/terrain/terrain.h"
#include "render/gldevice.h"
#include "render/materialservices.h"
#include "render/rendercontext.h"
#include "render/terrainrender.h"
#include "render/texture.h"
#include "support/glfixture.h"
#include "support/goldenimage.h"
#include "terrain/terrainscene.h"

namespace {

constexpr uint32_t kGroundColour = 0x40C040u;  // green
constexpr uint32_t kRedColour = 0xD03030u;
constexpr uint32_t kBlueColour = 0x3030D0u;

constexpr const char* kGroundTexture = "data\\test\\regionpass_ground.png";
constexpr const char* kRedTexture = "data\\test\\regionpass_red.png";
constexpr const char* kBlueTexture = "data\\test\\regionpass_blue.png";
constexpr const char* kLawnTexture = "data\\test\\regionpass_lawn.png";
constexpr const char* kSoilTexture = "data\\test\\regionpass_soil.png";

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QByteArray PlainPng(uint32_t rgb) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(rgb));
  return Png(image);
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
}

std::vector<Point3> Square(float low, float high) {
  return {Point3(low, 0, low), Point3(low, 0, high), Point3(high, 0, high), Point3(high, 0, low)};
}

// The dominant colour of a pixel: 'r', 'g', 'b' or '?'.
char Hue(QRgb pixel) {
  const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
  if (r > g + 40 && r > b + 40) return 'r';
  if (g > r + 40 && g > b + 40) return 'g';
  if (b > r + 40 && b > g + 40) return 'b';
  return '?';
}

class RegionPassTest : public GlDeviceFixture {
 protected:
  static constexpr int kSide = 96;
  static constexpr float kLot = 192.0f;

  RegionPassTest() : scene_(kLot, kLot) { registry_.Register(GetCreatorRegion()); }
  static void SetUpTestSuite() { MakeDevice(&WriteSuiteFiles, kSide, kSide); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    Device().Settings() = DeviceSettings();
    previousTable_ = ControlTable::SetCurrent(&table_);
    InstallMaterialServices();
    previousDrawer_ = SetTerrainDrawer(&render_);
    scene_.terrain.SetGroundTexture(QString::fromLatin1(kGroundTexture));
  }
  void TearDown() override {
    if (IsSkipped()) return;
    render_.Release(scene_.terrain);
    SetTerrainDrawer(previousDrawer_);
    table_.DestroyAll();
    UninstallMaterialServices();
    ControlTable::SetCurrent(previousTable_);
  }

  Region& AddRegion(const std::vector<Point3>& outline, const char* texture) {
    auto* region = static_cast<Region*>(table_.CreateControl(kClassRegion));
    scene_.objects.push_back(region);
    region->InitFromPoints(outline, std::vector<int32_t>(outline.size(), 0));
    region->SetProp(Region::kPropMaterial, QString::fromLatin1(texture));
    region->AddToIndex();
    return *region;
  }

  // The terrain drawn in perspective from high above the lot's middle, so
  // that the lot fills the picture's middle square.
  QImage Picture(const std::function<void()>& after = nullptr) {
    HwDevice& device = Device();
    device.Settings().cameraMode = kViewModePerspective;
    OffscreenRequest request;
    request.width = kSide;
    request.height = kSide;
    request.clearColour = 0xFF000000u;
    MakeLookAtMatrix(request.view, Point3(96, 400, 96), Point3(96, 0, 96), Point3(0, 0, 1));
    PerspectiveFovMatrixLH(request.projection, 0.6f, 1.0f, 1, 4000);
    request.draw = [&](RenderContext& context) {
      device.SetLightAmbient(0.5f, 0.5f, 0.5f);
      device.SetLightDiffuse(0.5f, 0.5f, 0.5f);
      device.SetTerrainLightDir(Point3(0, -1, 0));
      render_.Draw(scene_.terrain, context);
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

  CreatorRegistry registry_;
  ControlTable table_{registry_};
  TerrainScene scene_;
  TerrainRender render_;

 private:
  ControlTable* previousTable_ = nullptr;
  TerrainDrawer* previousDrawer_ = nullptr;
  std::vector<Probe> probes_;
};

// Points in and around the square 48..144: its middle, near its corners
// inside, and the ground outside it.
const std::vector<Point3> kInsideAndOut = {Point3(96, 0, 96),   Point3(56, 0, 56),
                                           Point3(136, 0, 136), Point3(20, 0, 96),
                                           Point3(170, 0, 170)};

}  // namespace

TEST_F(RegionPassTest, TheRegionsTexturePaintsTheGroundInsideItsOutlineOnly) {
  AddRegion(Square(48, 144), kRedTexture);
  EXPECT_EQ(Hues(kInsideAndOut), "rrrgg");
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(RegionPassTest, ALaterRegionPaintsOverAnEarlierOne) {
  AddRegion(Square(48, 144), kRedTexture);
  AddRegion(Square(90, 170), kBlueTexture);
  // Red alone near the lower corner, blue where they overlap and past the
  // red one's outline, ground far off.
  EXPECT_EQ(Hues({Point3(56, 0, 56), Point3(120, 0, 120), Point3(160, 0, 160), Point3(20, 0, 20)}),
            "rbbg");
}

TEST_F(RegionPassTest, AHiddenRegionLeavesTheGroundAsItIs) {
  Region& region = AddRegion(Square(48, 144), kRedTexture);
  EXPECT_EQ(Hues({Point3(96, 0, 96)}), "r");
  // Hidden after its mask was painted: the painted mask is not drawn.
  region.SetFlags(kObjectHidden, true);
  EXPECT_EQ(Hues({Point3(96, 0, 96)}), "g");
}

TEST_F(RegionPassTest, ARegionAddedAfterAFrameShowsInTheNext) {
  EXPECT_EQ(Hues({Point3(96, 0, 96)}), "g");
  AddRegion(Square(48, 144), kRedTexture);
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
  Region& region = AddRegion(Square(48, 144), kRedTexture);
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

TEST_F(RegionPassTest, APaintedLawn) {
  scene_.terrain.SetGroundTexture(QString::fromLatin1(kSoilTexture));
  AddRegion({Point3(40, 0, 60), Point3(70, 0, 150), Point3(150, 0, 130), Point3(130, 0, 40)},
            kLawnTexture);
  const QImage picture = Picture();
  ASSERT_FALSE(picture.isNull());
  EXPECT_TRUE(MatchesGoldenImage(picture, QStringLiteral("terrain_region_lawn")));
}
