// Picture overlays drawn through the headless device: in the plan view the
// overlay draws its picture over its rectangle, upright, turned with its
// angle and flipped when mirrored, and nothing outside; in the 3-D views the
// terrain paints it on the ground it covers, and over a sunken or raised
// ground area it covers that area's edge layer where its picture covers the
// ground.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "objects/terrain/overlay.h"
#include "objects/terrain/region.h"
#include "render/planrenderer.h"
#include "support/plainpictures.h"
#include "terrainpicture.h"

namespace {

constexpr const char* kQuarters = "data\\test\\overlay_quarters.png";
constexpr const char* kRed = "data\\test\\overlay_red.png";
constexpr const char* kGround = "data\\test\\overlay_ground.png";
// Red on its left half (toward -x on the ground), clear on its right.
constexpr const char* kHalfClear = "data\\test\\overlay_halfclear.png";

// A square picture, `side` pixels wide, each pixel of `colour` (x, y).
QByteArray Png(int side, const std::function<uint32_t(int, int)>& colour) {
  QImage image(side, side, QImage::Format_RGB32);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) image.setPixel(x, y, colour(x, y));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void WriteSuiteFiles() {
  // The quarters: red top left, blue top right, green bottom left, black
  // bottom right.
  GlDeviceFixture::WriteProgramFile(
      QStringLiteral("data/test/overlay_quarters.png"), Png(16, [](int x, int y) {
        const bool right = x >= 8;
        const bool bottom = y >= 8;
        return bottom ? (right ? 0xFF000000u : 0xFF20C020u) : (right ? 0xFF2020D0u : 0xFFD02020u);
      }));
  // Large enough that the transparent rim the ground pass gives a picture
  // stays a thin line at the rectangle's edge.
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/overlay_red.png"),
                                    Png(64, [](int, int) { return 0xFFD02020u; }));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/overlay_ground.png"),
                                    PlainPng(0x808080u));
  QImage halves(64, 64, QImage::Format_ARGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) halves.setPixel(x, y, x < 32 ? 0xFFD02020u : 0x00000000u);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  halves.save(&buffer, "PNG");
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/overlay_halfclear.png"), bytes);
}

class OverlayPassTest : public terrainpicture::TerrainPictureTest {
 protected:
  static constexpr int kSide = 96;
  static constexpr float kLot = 192.0f;

  OverlayPassTest()
      : TerrainPictureTest(kLot, kSide, {GetCreatorOverlay(), GetCreatorRegion()}) {}
  static void SetUpTestSuite() { MakeDevice(&WriteSuiteFiles, kSide, kSide); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    TerrainPictureTest::SetUp();
    if (IsSkipped()) return;
    InstallPlanRenderer();
    scene_.terrain.SetGroundTexture(QString::fromLatin1(kGround));
  }
  void TearDown() override {
    if (IsSkipped()) return;
    UninstallPlanRenderer();
    TerrainPictureTest::TearDown();
  }

  // A 96 x 96 overlay of the picture at the lot's middle, turned by the
  // angle.
  Overlay& AddOverlay(const char* picture, float angle) {
    auto* overlay = static_cast<Overlay*>(AddToScene(kClassOverlay));
    overlay->InitAt(Point3(96, 0, 96), nullptr);
    overlay->SetProp(Overlay::kPropScaleEvenly, QStringLiteral("0"));
    overlay->SetProp(Overlay::kPropMaterial, QString::fromLatin1(picture));
    overlay->SetProp(Overlay::kPropWidth, QStringLiteral("96"));
    overlay->SetProp(Overlay::kPropLength, QStringLiteral("96"));
    overlay->SetProp(Overlay::kPropAngle, QString::number(angle));
    overlay->AddToIndex();
    return *overlay;
  }

  // The hue at each point of the plan view (+z up the screen, a white
  // ground) of what `draw` draws.
  std::string PlanHues(const std::vector<Point3>& points,
                       const std::function<void(RenderContext&)>& draw) {
    HwDevice& device = Device();
    device.Settings().cameraMode = kViewModePlan;
    OffscreenRequest request;
    request.width = kSide;
    request.height = kSide;
    request.clearColour = 0xFFFFFFFFu;
    MakeLookAtMatrix(request.view, Point3(96, 400, 96), Point3(96, 0, 96), Point3(0, 0, 1));
    OrthoMatrixLH(request.projection, kLot, kLot, 1, 4000);
    std::vector<Point2> screen;
    request.draw = [&](RenderContext& context) {
      draw(context);
      for (const Point3& p : points) screen.push_back(context.Project(p));
    };
    const QImage picture = device.RenderOffscreen(request, nullptr);
    std::string out;
    for (const Point2& s : screen) out += Hue(picture.pixel(int(s.x), int(s.y)));
    return out;
  }
};

}  // namespace

TEST_F(OverlayPassTest, ThePlanViewShowsThePictureOverTheRectangleTurnedAndMirrored) {
  // The quarters' middles: x 72 or 120, z 72 or 120; then a point outside.
  const std::vector<Point3> probes = {Point3(72, 0, 120), Point3(120, 0, 120), Point3(72, 0, 72),
                                      Point3(120, 0, 72), Point3(20, 0, 20)};
  // The mirror of the design about z = 96.
  const Matrix4 mirror = Matrix4::Translation(0, 0, -96) * Matrix4::Scaling(1, 1, -1) *
                         Matrix4::Translation(0, 0, 96);
  const struct {
    float angle;
    bool mirrored;
    const char* shades;  // top left, top right, bottom left, bottom right, outside
  } cases[] = {
      {0, false, "rbgk?"},
      // The placement turns by -90 degrees about y: the picture's top
      // (local +z) lies towards -x.
      {90, false, "bkrg?"},
      {0, true, "gkrb?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle << (c.mirrored ? " mirrored" : ""));
    Overlay& overlay = AddOverlay(kQuarters, c.angle);
    if (c.mirrored) overlay.BakeTransform(mirror);
    const auto draw = [&](RenderContext& context) { overlay.Draw(&context); };
    EXPECT_EQ(PlanHues(probes, draw), c.shades);
    scene_.objects.pop_back();
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(OverlayPassTest, TheTerrainPaintsTheOverlayOnTheGroundItCovers) {
  // Turned by 45 degrees: its corners lie on the axes through its middle,
  // 67.9 inches out.
  AddOverlay(kRed, 45);
  const std::vector<Point3> probes = {Point3(96, 0, 96), Point3(96, 0, 150), Point3(40, 0, 96),
                                      Point3(50, 0, 50), Point3(150, 0, 150)};
  EXPECT_EQ(HuesAt(probes), "rrr??");
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(OverlayPassTest, TheTerrainStretchesThePictureOnceOverTheRectangle) {
  // A 4 x 4 grid of points inside the rectangle (48 .. 144 each way), rows
  // from the top of the picture (+z) down, then points just outside its
  // edges, where the clamped picture must not smear.
  std::vector<Point3> probes;
  for (const float z : {132.0f, 108.0f, 84.0f, 60.0f})
    for (const float x : {60.0f, 84.0f, 108.0f, 132.0f}) probes.push_back(Point3(x, 0, z));
  for (const Point3& outside : {Point3(152, 0, 96), Point3(40, 0, 96), Point3(96, 0, 152),
                                Point3(96, 0, 40), Point3(20, 0, 20)})
    probes.push_back(outside);
  AddOverlay(kQuarters, 0);
  EXPECT_EQ(HuesAt(probes), "rrbbrrbbggkkggkk?????");
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(OverlayPassTest, TheTerrainPaintsThePictureAtItsOpacityAndInTheWalkthroughOnlyWhenAsked) {
  const struct {
    const char* transparency;
    bool walkthrough;
    bool showInWalkthrough;
    char middle;
  } cases[] = {
      {"0", false, false, 'r'},
      {"100", false, false, '?'},
      {"0", true, false, '?'},
      {"0", true, true, 'r'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "transparency " << c.transparency
                                    << (c.walkthrough ? " walkthrough" : "")
                                    << (c.showInWalkthrough ? " shown there" : ""));
    Overlay& overlay = AddOverlay(kRed, 0);
    overlay.SetProp(Overlay::kPropTransparency, QString::fromLatin1(c.transparency));
    overlay.SetProp(Overlay::kPropShowInLivewalk, c.showInWalkthrough ? QStringLiteral("1")
                                                                      : QStringLiteral("0"));
    app_->walkthrough = c.walkthrough;
    const std::string hues = HuesAt({Point3(96, 0, 96), Point3(20, 0, 20)});
    app_->walkthrough = false;
    EXPECT_EQ(hues, std::string(1, c.middle) + "?");
    overlay.RemoveFromIndex();
    scene_.objects.pop_back();
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

// An overlay laid over a sunken ground area: in the area's edge layer (the
// frame drawn over by the terrain's layer 1: white, the sunken area black)
// the overlay covers the area where its picture covers the ground, at its
// opacity; where its picture is clear the area's layer shows, and an
// overlay the ground pass does not paint (in the walkthrough unless asked
// for there) hides nothing.
TEST_F(OverlayPassTest, OverAnAreasEdgeLayerThePictureCoversWhatItCovers) {
  auto* area = static_cast<Region*>(AddToScene(kClassRegion));
  const std::vector<Point3> square = {Point3(24, 0, 24), Point3(24, 0, 120), Point3(120, 0, 120),
                                      Point3(120, 0, 24)};
  area->InitFromPoints(square, std::vector<int32_t>(square.size(), 0));
  area->SetProp(Region::kPropEdgeEffect, QString::number(Region::kEdgeSunken));
  area->AddToIndex();
  // Over the overlay's rectangle 48 .. 144: its red half is x 48 .. 96.
  Overlay& overlay = AddOverlay(kHalfClear, 0);
  // The area alone, the area under the red half, the area under the clear
  // half, the red half off the area, bare ground.
  const std::vector<Point3> probes = {Point3(36, 0, 36), Point3(72, 0, 72), Point3(108, 0, 72),
                                      Point3(72, 0, 132), Point3(170, 0, 170)};
  const auto shade = [](QRgb pixel) {
    const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    if (low >= 0xF0) return 'w';
    if (high <= 0x10) return 'k';
    return high - low < 0x10 && low > 0x40 && high < 0xC0 ? '-' : '?';
  };
  const struct {
    const char* transparency;
    bool walkthrough;
    bool showInWalkthrough;
    const char* shades;
  } cases[] = {
      {"0", false, false, "kwkww"},
      {"50", false, false, "k-kww"},
      {"0", true, false, "kkkww"},
      {"0", true, true, "kwkww"},
  };
  HwDevice& device = Device();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "transparency " << c.transparency
                                    << (c.walkthrough ? " walkthrough" : "")
                                    << (c.showInWalkthrough ? " shown there" : ""));
    overlay.SetProp(Overlay::kPropTransparency, QString::fromLatin1(c.transparency));
    overlay.SetProp(Overlay::kPropShowInLivewalk, c.showInWalkthrough ? QStringLiteral("1")
                                                                      : QStringLiteral("0"));
    app_->walkthrough = c.walkthrough;
    device.Settings().cameraMode = kViewModePerspective;
    OffscreenRequest request;
    request.width = kSide;
    request.height = kSide;
    MakeLookAtMatrix(request.view, Point3(96, 400, 96), Point3(96, 0, 96), Point3(0, 0, 1));
    PerspectiveFovMatrixLH(request.projection, 0.6f, 1.0f, 1, 4000);
    std::vector<Point2> screen;
    request.draw = [&](RenderContext& context) {
      render_.Draw(scene_.terrain, context);
      render_.DrawForEdgeEffect(scene_.terrain, 1, true);
      for (const Point3& p : probes) screen.push_back(context.Project(p));
    };
    const QImage picture = device.RenderOffscreen(request, nullptr);
    app_->walkthrough = false;
    std::string shades;
    for (const Point2& p : screen) shades += shade(picture.pixel(int(p.x), int(p.y)));
    EXPECT_EQ(shades, c.shades);
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}
