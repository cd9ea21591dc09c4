// The water of a pond or stream drawn through the hardware device as the
// scene draws it (queued, then the deferred list): it shows where its
// vertices' alpha lets it and nowhere else.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "objects/water/naturalwater.h"
#include "render/bodies/naturalwater_maker.h"
#include "render/gldevice.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "render/water.h"
#include "support/glfixture.h"
#include "support/plainpictures.h"
#include "waterpictures.h"

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 128;
constexpr uint32_t kClear = 0xFF202020u;

void WriteSuiteFiles() {
  QImage detail(16, 16, QImage::Format_RGB32);
  detail.fill(QColor(128, 128, 128));
  GlDeviceFixture::WriteProgramFile(QString::fromLatin1(kWaterDetailTexture).replace(u'\\', u'/'),
                                    PngBytes(detail));
  GlDeviceFixture::WriteProgramFile(QString::fromLatin1(kDefaultWaterPicture).replace(u'\\', u'/'),
                                    PngBytes(WaterSkyPicture()));
}

double FixedWaterTime() { return 3.0; }

class NaturalWaterGlTest : public GlDeviceFixture {
 protected:
  static void SetUpTestSuite() { MakeDevice(&WriteSuiteFiles, kWidth, kHeight); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    Device().Settings() = DeviceSettings();
    previousClock_ = SetWaterClock(&FixedWaterTime);
    GetRenderServices()->GetTexture(QString::fromLatin1(kWaterDetailTexture))->ForceUnload();
    GetRenderServices()->GetTexture(QString::fromLatin1(kDefaultWaterPicture))->ForceUnload();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    SetWaterClock(previousClock_);
  }

  // A 9 x 9 grid over (-100, -100) - (100, 100) at height 0: the water shows
  // over the middle 3 x 3 vertices' square only.
  static NaturalWaterGrid Grid() {
    NaturalWaterGrid grid;
    grid.columns = grid.rows = 9;
    grid.minX = grid.minZ = -100.0f;
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 9; ++c) {
        grid.positions.emplace_back(-100.0f + 25.0f * c, 0.0f, -100.0f + 25.0f * r);
        grid.alpha.push_back(r >= 3 && r <= 5 && c >= 3 && c <= 5 ? 255 : 0);
      }
    return grid;
  }

  // The view from straight above the water, into the picture.
  static OffscreenRequest FromAbove() {
    OffscreenRequest request;
    request.width = kWidth;
    request.height = kHeight;
    request.aspect = 1.0f;
    request.clearColour = kClear;
    request.offscreenFlag = false;
    MakeLookAtMatrix(request.view, Point3(0, 300, 0), Point3(0, 0, 0), Point3(0, 0, 1));
    PerspectiveFovMatrixLH(request.projection, 0.8f, 1.0f, 10, 10000);
    return request;
  }

  // The water seen from straight above.
  QImage Draw(Water& water) {
    HwDevice& device = Device();
    device.Settings().cameraMode = kViewModePerspective;
    OffscreenRequest request = FromAbove();
    request.draw = [&](RenderContext& context) {
      device.SetLightAmbient(0.5f, 0.5f, 0.5f);
      device.SetLightDiffuse(0.5f, 0.5f, 0.5f);
      Point3 sun(0.0f, -1.0f, 0.2f);
      sun.Normalize();
      device.SetLightDir(sun);
      maker_.Draw(water, context, 1.0f);
      context.FlushDeferred();
    };
    return device.RenderOffscreen(request, nullptr);
  }

  RenderNaturalWaterMaker maker_;

 private:
  WaterClock previousClock_ = nullptr;
};

int Distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
         std::abs(qBlue(a) - qBlue(b));
}

}  // namespace

TEST_F(NaturalWaterGlTest, TheWaterShowsWhereItsVerticesLetIt) {
  Water* water = maker_.CreateWater(Grid());
  const QImage picture = Draw(*water);
  maker_.DeleteWater(water);
  ASSERT_FALSE(picture.isNull());
  // The middle of the picture is the middle of the wet square; the corners
  // lie over vertices that keep the water out.
  EXPECT_GT(Distance(picture.pixel(kWidth / 2, kHeight / 2), kClear), 60)
      << "no water in the middle";
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {8, 8}, {kWidth - 9, 8}, {8, kHeight - 9}, {kWidth - 9, kHeight - 9}}) {
    EXPECT_EQ(picture.pixel(x, y) | 0xFF000000u, kClear) << x << "," << y;
  }
}

// Pond water is not plain white: it takes the colour of the sky picture it
// reflects, deepened to blue-green where the eye looks down into it, at the
// pond's opacity over what lies below.
TEST_F(NaturalWaterGlTest, ThePondsWaterIsTintedByTheSkyItReflects) {
  struct Case {
    const char* name;
    float opacity;
  };
  for (const Case& c : {Case{"opaque", 1.0f}, Case{"the class transparency of 40", 0.6f}}) {
    SCOPED_TRACE(c.name);
    Water* water = maker_.CreateWater(Grid());
    water->SetColour(Color4(1.0f, 1.0f, 1.0f, c.opacity));
    HwDevice& device = Device();
    OffscreenRequest request = FromAbove();
    request.draw = [&](RenderContext& context) {
      maker_.Draw(*water, context, c.opacity);
      context.FlushDeferred();
    };
    device.Settings().cameraMode = kViewModePerspective;
    const QImage picture = device.RenderOffscreen(request, nullptr);
    maker_.DeleteWater(water);
    ASSERT_FALSE(picture.isNull());
    const QRgb middle = picture.pixel(kWidth / 2, kHeight / 2);
    // Blue over red, by far; neither white nor grey.
    EXPECT_GT(qBlue(middle), qRed(middle) + 40) << std::hex << middle;
    EXPECT_GT(qGreen(middle), qRed(middle)) << std::hex << middle;
    EXPECT_LT(qRed(middle), 200) << std::hex << middle;
  }
}
