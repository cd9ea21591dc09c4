// A region's "3D edge effect" on the ground as the terrain draws it through
// the headless GL device, seen from straight above: a sunken region is
// darker in a band just inside its outline, a raised one lighter in a band
// just outside it; the region's middle and the ground away from the band
// are exactly as without the effect.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "geometry/drawsink.h"
#include "objects/terrain/region.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/regionborder_maker.h"
#include "render/gldevice.h"
#include "render/materialservices.h"
#include "render/rendercontext.h"
#include "render/terrainground.h"
#include "render/terrainrender.h"
#include "support/glfixture.h"
#include "support/plainpictures.h"
#include "terrainpicture.h"

namespace {

constexpr const char* kGroundTexture = "data\\test\\regionedge_ground.png";
constexpr const char* kRegionTexture = "data\\test\\regionedge_region.png";

void WriteSuiteFiles() {
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/regionedge_ground.png"),
                                    PlainPng(0x40A040u));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/regionedge_region.png"),
                                    PlainPng(0xA08060u));
}

// -1 when every channel is at most the reference's and one is below, 1
// when every one is at least and one above, 0 when equal, 2 otherwise.
int Compared(QRgb seen, QRgb reference) {
  bool below = false, above = false;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t c = (seen >> shift) & 0xFF, r = (reference >> shift) & 0xFF;
    below = below || c < r;
    above = above || c > r;
  }
  if (below && above) return 2;
  return below ? -1 : above ? 1 : 0;
}

class RegionEdgeTest : public terrainpicture::TerrainPictureTest {
 protected:
  // Four texels of the edge effect's targets a pixel; the region's square
  // is about a hundred pixels wide.
  static constexpr int kSide = 256;
  static constexpr float kLot = 192.0f;

  RegionEdgeTest() : TerrainPictureTest(kLot, kSide, {GetCreatorRegion()}) {}
  static void SetUpTestSuite() { MakeDevice(&WriteSuiteFiles, kSide, kSide); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    TerrainPictureTest::SetUp();
    if (IsSkipped()) return;
    RegisterBodyMaker<RegionBorderMaker>();
    SetTerrainDrawSettingsSource(
        [](TerrainDrawSettings& settings) { settings.regionEdgeEffects = true; });
    scene_.terrain.SetGroundTexture(QString::fromLatin1(kGroundTexture));
  }
  void TearDown() override {
    if (IsSkipped()) return;
    SetTerrainDrawSettingsSource(nullptr);
    UnregisterBodyMaker<RegionBorderMaker>();
    TerrainPictureTest::TearDown();
  }
};

// Each effect's picture against the same region without one. The pixels
// are counted from the outline's rim on screen (0 the first pixel inside,
// -1 the first outside); the band reaches about four pixels from the
// outline and the blur spreads it by a pixel, so the pixels between the
// band and the parts that must be untouched are not looked at.
TEST_F(RegionEdgeTest, TheBandLiesAlongTheOutlineAndTheMiddleIsUnchanged) {
  const struct {
    const char* name;
    int effect;
    int bandFrom, bandTo;  // the rim distances of the band's pixels
    int seen;              // -1 darker, 1 lighter
    int quietInside;       // untouched from this far inside
    int quietOutside;      // and from this far outside (negative)
  } cases[] = {
      {"sunken", Region::kEdgeSunken, 1, 2, -1, 7, -3},
      {"raised", Region::kEdgeRaised, -3, -2, 1, 2, -8},
  };
  Region& region = AddRegion(terrainpicture::SquareOutline(48, 144), kRegionTexture);
  const std::vector<Point3> corners = {Point3(48, 0, 48), Point3(144, 0, 144)};
  std::vector<Point2> screen;
  region.SetProp(Region::kPropEdgeEffect, QString::number(Region::kEdgeNone));
  const QImage plain = TerrainPicture(corners, screen);
  ASSERT_EQ(render_.EdgeRegions(Region::kEdgeSunken) + render_.EdgeRegions(Region::kEdgeRaised),
            0);
  // The square's pixels on screen.
  const int left = static_cast<int>(std::lround(std::min(screen[0].x, screen[1].x)));
  const int right = static_cast<int>(std::lround(std::max(screen[0].x, screen[1].x)));
  const int top = static_cast<int>(std::lround(std::min(screen[0].y, screen[1].y)));
  const int bottom = static_cast<int>(std::lround(std::max(screen[0].y, screen[1].y)));
  ASSERT_GT(right - left, 80);
  const auto rim = [&](int x, int y) {
    const int in = std::min({x - left, right - 1 - x, y - top, bottom - 1 - y});
    if (in >= 0) return in;
    return -std::max({left - x, x - right + 1, top - y, y - bottom + 1});
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    region.SetProp(Region::kPropEdgeEffect, QString::number(c.effect));
    const QImage picture = TerrainPicture(corners, screen);
    ASSERT_EQ(render_.EdgeRegions(c.effect), 1);
    ASSERT_EQ(picture.size(), plain.size());
    int inBand = 0;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const int r = rim(x, y);
        const int seen = Compared(picture.pixel(x, y), plain.pixel(x, y));
        if (r >= c.bandFrom && r <= c.bandTo) {
          ASSERT_EQ(seen, c.seen) << x << ", " << y;
          ++inBand;
        } else if (r >= c.quietInside || r <= c.quietOutside) {
          ASSERT_EQ(seen, 0) << x << ", " << y;
        }
      }
    }
    EXPECT_GT(inBand, 4 * 80);
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

}  // namespace
