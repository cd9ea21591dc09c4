// The terrain drawer: the border ring's shape, and pictures of a small
// terrain drawn through the headless device in the plan and in perspective
// (the open lot, a checkered ground laid at its material size and angle,
// the stencil mark of drawn ground, fresh vertex lists after
// the heights changed, buffers given up and made again); the edge effect's
// quads, its surfaces' life and the order of its pass.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "geometry/drawsink.h"
#include "objects/terrain/terraindrawer.h"
#include "render/gldevice.h"
#include "render/rendercontext.h"
#include "render/renderstates.h"
#include "render/terrainedge.h"
#include "render/terrainrender.h"
#include "render/texture.h"
#include "support/fakeapp.h"
#include "support/glfixture.h"
#include "terrain/terrainfield.h"

namespace {

uint32_t Rgb(QRgb pixel) { return pixel & 0x00FFFFFFu; }

// The ground texture: one plain green.
constexpr uint32_t kGroundColour = 0x40C040u;

QByteArray PlainJpeg(uint32_t rgb) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(rgb));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 100);
  return bytes;
}

// A ground texture of this suite's own (textures are shared by the whole
// process under their names).
constexpr const char* kGroundTexture = "data\\test\\terrainrender_ground.jpg";

// A checkered ground: green and ochre quarters, one repeat per material
// size.
constexpr const char* kCheckerTexture = "data\\test\\terrainrender_checker.png";
constexpr uint32_t kOchre = 0xC0A040u;

QByteArray CheckerPng() {
  QImage image(16, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      image.setPixel(x, y, 0xFF000000u | (((x < 8) == (y < 8)) ? kGroundColour : kOchre));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void WriteSuiteFiles() {
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/terrainrender_ground.jpg"),
                                    PlainJpeg(kGroundColour));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/terrainrender_checker.png"),
                                    CheckerPng());
  // Flat far detail and default pictures: they leave the ground's colours
  // as they are.
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/terrain/detail/far_detail.jpg"),
                                    PlainJpeg(0x808080u));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/default/default.jpg"),
                                    PlainJpeg(0x808080u));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/default/default_white.jpg"),
                                    PlainJpeg(0xFFFFFFu));
}

// Twice the signed plan area of the triangle (x, z), positive counter-
// clockwise seen from above.
float PlanCross(const TerrainVertex& a, const TerrainVertex& b, const TerrainVertex& c) {
  return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}

bool InsideTriangle(const TerrainVertex& a, const TerrainVertex& b, const TerrainVertex& c,
                    float x, float z) {
  const TerrainVertex p{x, 0, z, 0};
  const float d1 = PlanCross(a, b, p), d2 = PlanCross(b, c, p), d3 = PlanCross(c, a, p);
  const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
  const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

int TrianglesCovering(const TerrainBorderRing& ring, float x, float z) {
  int count = 0;
  for (size_t i = 0; i + 2 < ring.indices.size(); i += 3) {
    if (InsideTriangle(ring.vertices[ring.indices[i]], ring.vertices[ring.indices[i + 1]],
                       ring.vertices[ring.indices[i + 2]], x, z))
      ++count;
  }
  return count;
}

// A coarse sketch of the picture, one letter per 8 x 8 block from the
// block's centre pixel: '.' the clear colour, '#' the grey plan sheet, 'g'
// the lit green ground, 'R' the marked pixels painted red, '?' anything
// else. Rows top-down.
std::string Sketch(const QImage& picture) {
  std::string out;
  for (int y = 4; y < picture.height(); y += 8) {
    for (int x = 4; x < picture.width(); x += 8) {
      const uint32_t c = Rgb(picture.pixel(x, y));
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      char letter = '?';
      if (c == 0x0000FFu) letter = '.';
      else if (c == 0xFF0000u) letter = 'R';
      else if (std::abs(r - g) < 8 && b >= r && r > 64) letter = '#';
      else if (g > r + 32 && g > b + 32) letter = 'g';
      out += letter;
    }
    out += '\n';
  }
  return out;
}

}  // namespace

TEST(TerrainBorderRingTest, CoversTheSkirtOnceAndLeavesTheLotOpen) {
  const struct {
    float lotX, lotZ;
  } lots[] = {{192, 192}, {600, 240}, {30, 4000}};
  const Point3 up = UnpackTerrainNormal(PackTerrainNormal(Point3(0, 1, 0)));
  for (const auto& lot : lots) {
    SCOPED_TRACE(testing::Message() << lot.lotX << " x " << lot.lotZ);
    const TerrainBorderRing ring = BuildTerrainBorderRing(lot.lotX, lot.lotZ);
    ASSERT_EQ(ring.vertices.size(), 8u);
    ASSERT_EQ(ring.indices.size(), 24u);
    for (const TerrainVertex& v : ring.vertices) {
      EXPECT_EQ(v.y, 0.0f);
      EXPECT_NEAR(UnpackTerrainNormal(v.normal).y, up.y, 1e-3f);
    }
    // Every triangle has an area and they all turn the same way.
    double area = 0;
    float firstSign = 0;
    for (size_t i = 0; i < ring.indices.size(); i += 3) {
      ASSERT_LT(ring.indices[i + 2], ring.vertices.size());
      const float cross = PlanCross(ring.vertices[ring.indices[i]], ring.vertices[ring.indices[i + 1]],
                                    ring.vertices[ring.indices[i + 2]]);
      EXPECT_NE(cross, 0.0f) << "triangle " << i / 3;
      if (firstSign == 0) firstSign = cross;
      EXPECT_GT(cross * firstSign, 0.0f) << "triangle " << i / 3 << " turns the other way";
      area += std::fabs(cross) / 2;
    }
    const double reach = kTerrainBorderReach;
    const double outer = (lot.lotX + 2 * reach) * (lot.lotZ + 2 * reach);
    EXPECT_NEAR(area, outer - double(lot.lotX) * lot.lotZ, outer * 1e-6);
    // The lot is open; the ground just outside each side and far out is
    // covered exactly once.
    EXPECT_EQ(TrianglesCovering(ring, lot.lotX / 2, lot.lotZ / 2), 0);
    EXPECT_EQ(TrianglesCovering(ring, lot.lotX * 0.3f, lot.lotZ * 0.7f), 0);
    const float m = 0.5f;
    const float outside[][2] = {{-m, lot.lotZ / 3},           {lot.lotX + m, lot.lotZ / 3},
                                {lot.lotX / 3, -m},           {lot.lotX / 3, lot.lotZ + m},
                                {-100000, -90000},           {lot.lotX + 100000, lot.lotZ / 2}};
    for (const auto& p : outside)
      EXPECT_EQ(TrianglesCovering(ring, p[0], p[1]), 1) << p[0] << ", " << p[1];
  }
}

TEST(TerrainHorizonTest, TheGreyFollowsAmbientAndSun) {
  const Point3 grey4(0.4f, 0.4f, 0.4f), grey6(0.6f, 0.6f, 0.6f);
  const struct {
    const char* name;
    Point3 ambient, sun, direction;
    bool overhead;
    float grey;
  } cases[] = {
      {"sun overhead", grey4, grey6, Point3(0, -1, 0), false, 1.0f},
      {"low sun", grey4, grey6, Point3(0.8f, -0.5f, 0), false, 0.7f},
      {"sun below the ground", grey4, grey6, Point3(0, 0.5f, 0), false, 0.1f},
      {"overhead lighting ignores the sun's height", grey4, grey6, Point3(0, 0.5f, 0), true, 1.0f},
      {"never below black", Point3(), grey6, Point3(0, 1, 0), false, 0.0f},
      {"luminance weights", Point3(1, 0, 0), Point3(0, 0, 1), Point3(0, -1, 0), false, 0.41f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(TerrainHorizonGrey(c.ambient, c.sun, c.direction, c.overhead), c.grey, 1e-5f)
        << c.name;
}

TEST(TerrainHorizonTest, TheBandLiesAtTheFarHorizonAcrossTheScreen) {
  const int width = 200, height = 100;
  const float far = 10000;
  Matrix4 projection;
  PerspectiveFovMatrixLH(projection, 1.0f, 2.0f, 1, far);
  const struct {
    const char* name;
    Point3 eye, target;
  } cases[] = {{"level", Point3(0, 50, 0), Point3(0, 50, 100)},
               {"looking down", Point3(30, 80, -20), Point3(60, 0, 200)},
               {"looking up", Point3(0, 10, 0), Point3(-100, 60, 100)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix4 view;
    MakeLookAtMatrix(view, c.eye, c.target, Point3(0, 1, 0));
    LineVertex band[4];
    ASSERT_TRUE(BuildTerrainHorizonBand(view, projection, width, height, 0xFF808080u, band));
    // Where the ground plane meets the far plane, on screen.
    const Matrix4 vp = view * projection;
    const auto screen = [&](const Point3& p) {
      const Point4 clip = TransformHomogeneous(p, vp);
      return Point2((clip.x / clip.w + 1) / 2 * width, (1 - clip.y / clip.w) / 2 * height);
    };
    const Point3 ahead = c.target - c.eye;
    const float level = std::hypot(ahead.x, ahead.z);
    Point3 forward = ahead * (1.0f / ahead.Length());
    const float t = (far + c.eye.y * forward.y) / std::hypot(forward.x, forward.z);
    const float h = screen(Point3(c.eye.x + t * ahead.x / level, 0, c.eye.z + t * ahead.z / level)).y;
    const float lower = h + 6, upper = h + 2 - 0.025f * height;
    const float expected[4][2] = {{0, lower}, {0, upper}, {200, upper}, {200, lower}};
    for (int i = 0; i < 4; ++i) {
      const Point2 s = screen(Point3(band[i].x, band[i].y, band[i].z));
      EXPECT_NEAR(s.x, expected[i][0], 0.05f) << "corner " << i;
      EXPECT_NEAR(s.y, expected[i][1], 0.05f) << "corner " << i;
      // At the far plane, pulled in by 1% of the far distance.
      const Point3 toEye = Point3(band[i].x, band[i].y, band[i].z) - c.eye;
      EXPECT_NEAR(toEye.x * forward.x + toEye.y * forward.y + toEye.z * forward.z, 0.99f * far,
                  0.01f * far) << "corner " << i;
      // Opaque below, clear above.
      EXPECT_EQ(band[i].colour, (i == 1 || i == 2) ? 0x00808080u : 0xFF808080u);
    }
  }
  // Straight down: the far plane never meets the ground.
  Matrix4 down;
  MakeLookAtMatrix(down, Point3(0, 100, 0), Point3(0, 0, 0), Point3(0, 0, 1));
  LineVertex band[4];
  EXPECT_FALSE(BuildTerrainHorizonBand(down, projection, width, height, 0xFF808080u, band));
  // A parallel projection has no horizon.
  Matrix4 level, ortho;
  MakeLookAtMatrix(level, Point3(0, 50, 0), Point3(0, 50, 100), Point3(0, 1, 0));
  OrthoMatrixLH(ortho, 200, 100, 1, far);
  EXPECT_FALSE(BuildTerrainHorizonBand(level, ortho, width, height, 0xFF808080u, band));
}

class TerrainRenderTest : public GlDeviceFixture {
 protected:
  static constexpr int kSide = 96;
  static constexpr uint32_t kClear = 0xFF0000FFu;
  static constexpr uint32_t kMarked = 0xFFFF0000u;

  static void SetUpTestSuite() { MakeDevice(&WriteSuiteFiles, kSide, kSide); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    Device().Settings() = DeviceSettings();
    previous_ = SetTerrainDrawer(&render_);
    terrain_ = MakeTestTerrain(192, 192);
    terrain_->SetGroundTexture(QString::fromLatin1(kGroundTexture));
    if (!white_) {
      DeviceTexturePtr data = DeviceTexture::Create(1, 1, 1, kFormatA8R8G8B8, kPoolManaged);
      *reinterpret_cast<uint32_t*>(data->MutableBits(0)) = 0xFFFFFFFFu;
      white_ = std::make_unique<Texture>(QStringLiteral("*0*terrainrender-white"));
      white_->AttachD3DTexture(data);
    }
  }
  void TearDown() override {
    if (device_ != nullptr) {
      terrain_.reset();
      SetTerrainDrawer(previous_);
    }
  }

  // Draws the terrain off-screen in the view mode; with `showMark`, every
  // pixel holding the terrain's stencil mark is painted red afterwards.
  // `probe` runs inside the draw with the context (to project points).
  QImage Picture(int viewMode, bool showMark,
                 const std::function<void(RenderContext&)>& probe = nullptr) {
    HwDevice& device = Device();
    device.Settings().cameraMode = viewMode;
    OffscreenRequest request;
    request.width = kSide;
    request.height = kSide;
    request.clearColour = kClear;
    if (viewMode == kViewModePlan) {
      MakeLookAtMatrix(request.view, Point3(96, 1000, 96), Point3(96, 0, 96), Point3(0, 0, 1));
      OrthoMatrixLH(request.projection, 384, 384, 1, 2000);
    } else {
      MakeLookAtMatrix(request.view, Point3(96, 50, -120), Point3(96, 0, 96), Point3(0, 1, 0));
      PerspectiveFovMatrixLH(request.projection, 1.0f, 1.0f, 1, 400000);
    }
    request.draw = [&](RenderContext& context) {
      // A grey ground lit from straight above.
      device.SetLightAmbient(0.25f, 0.25f, 0.25f);
      device.SetLightDiffuse(0.5f, 0.5f, 0.5f);
      device.SetTerrainLightDir(Point3(0, -1, 0));
      render_.Draw(*terrain_, context);
      if (showMark) {
        device.SetStencil(1, kCmpEqual, kStencilKeep, kTerrainStencilMark);
        context.DrawImage(white_.get(), ScreenRect(0, 0, 1, 1), ScreenRect(0, 0, kSide, kSide),
                          kScreenQuadKind, kMarked, true);
        device.SetStencil(0, -1, -1, -1);
      }
      if (probe) probe(context);
    };
    QImage picture = device.RenderOffscreen(request, nullptr);
    return picture;
  }

  static uint32_t At(const QImage& picture, const Point2& p) {
    return Rgb(picture.pixel(std::clamp(int(p.x), 0, kSide - 1), std::clamp(int(p.y), 0, kSide - 1)));
  }

  static constexpr int kScreenQuadKind = 62;
  std::unique_ptr<Texture> white_;
  TerrainRender render_;
  TerrainDrawer* previous_ = nullptr;
  std::unique_ptr<Terrain> terrain_;
};

TEST_F(TerrainRenderTest, DrawsTheHeightsRebuiltWhileItWasNotListening) {
  // The terrain rebuilds its lists with no drawer registered: the drawer
  // must still notice and draw the new heights, not its stale copy.
  SetTerrainDrawer(nullptr);
  (void)Picture(kViewModePerspective, false);
  SetTestHeights(*terrain_, [](float x, float z) {
    const float d = std::hypot(x - 96, z - 96);
    return d < 60 ? 60 - d : 0.0f;
  });
  terrain_->RefreshTileVertices();
  SetTerrainDrawer(&render_);
  Point2 aboveFlat;
  const QImage picture = Picture(kViewModePerspective, true, [&](RenderContext& context) {
    // Where only the hill's top, not the flat ground, can be seen.
    aboveFlat = context.Project(Point3(96, 50, 96));
  });
  EXPECT_EQ(At(picture, aboveFlat), Rgb(kMarked));
}

TEST_F(TerrainRenderTest, ReleaseGivesUpTheBuffersAndTheNextDrawMakesThemAgain) {
  (void)Picture(kViewModePerspective, false);
  EXPECT_TRUE(render_.Holds(*terrain_));
  const int drawn = render_.DrawnTiles();
  render_.Release(*terrain_);
  EXPECT_FALSE(render_.Holds(*terrain_));
  Point2 lotCentre;
  const QImage picture = Picture(kViewModePerspective, true, [&](RenderContext& context) {
    lotCentre = context.Project(Point3(96, 0, 96));
  });
  EXPECT_EQ(render_.DrawnTiles(), drawn);
  EXPECT_EQ(At(picture, lotCentre), Rgb(kMarked));
  // The terrain's destructor gives them up too.
  terrain_.reset();
  EXPECT_EQ(render_.HeldTerrains(), 0u);
}

// The terrain in the plan and in perspective (flat, and with a hill in the
// lot's middle), sketched block by block against the pictures they must
// give: the plan's grey sheet around the open lot; in perspective the sky,
// the lit skirt and the lot's tiles carrying the stencil mark.
TEST_F(TerrainRenderTest, PicturesOfASmallTerrain) {
  const struct {
    const char* name;
    int viewMode;
    bool hill;
    const char* sketch;
  } cases[] = {
      {"plan", kViewModePlan, false,
         "############\n"
         "############\n"
         "############\n"
         "###......###\n"
         "###......###\n"
         "###......###\n"
         "###......###\n"
         "###......###\n"
         "###......###\n"
         "############\n"
         "############\n"
         "############\n"},
      {"perspective", kViewModePerspective, false,
         "............\n"
         "............\n"
         "............\n"
         "gggggggggggg\n"
         "gggggggggggg\n"
         "ggRRRRRRRRgg\n"
         "RRRRRRRRRRRR\n"
         "RRRRRRRRRRRR\n"
         "gggggggggggg\n"
         "gggggggggggg\n"
         "gggggggggggg\n"
         "gggggggggggg\n"},
      {"perspective with a hill", kViewModePerspective, true,
         "............\n"
         "............\n"
         "............\n"
         "gggggRRggggg\n"
         "gggRRRRRgggg\n"
         "ggRRRRRRRRgg\n"
         "RRRRRRRRRRRR\n"
         "RRRRRRRRRRRR\n"
         "gggggggggggg\n"
         "gggggggggggg\n"
         "gggggggggggg\n"
         "gggggggggggg\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    terrain_ = MakeTestTerrain(192, 192);
    terrain_->SetGroundTexture(QString::fromLatin1(kGroundTexture));
    if (c.hill) {
      SetTestHeights(*terrain_, [](float x, float z) {
        const float d = std::hypot(x - 96, z - 96);
        return d < 60 ? 60 - d : 0.0f;
      });
      terrain_->RefreshTileVertices();
    }
    const QImage picture = Picture(c.viewMode, c.viewMode != kViewModePlan);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(Sketch(picture), c.sketch);
    // The plan draws the sheet only.
    if (c.viewMode == kViewModePlan) EXPECT_EQ(render_.DrawnTiles(), 0);
    else EXPECT_GT(render_.DrawnTiles(), 0);
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

// A checkered ground one repeat per 96 units (two squares of 48 each way),
// turned by 0 and by 90 degrees, in perspective: 'g' green, 'o' ochre
// squares, '.' the sky; and in the plan of a print, whose sheet takes the
// plan's background colour ('w') around the open lot. A block whose centre
// lies on a square's edge (its 3 x 3 pixels differ) reads '?', and a '?'
// of the expected sketch stands for any letter.
TEST_F(TerrainRenderTest, PicturesOfASmallTexturedTerrain) {
  const auto letter = [](uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    if (c == 0x0000FFu) return '.';
    if (r > 200 && g > 200 && b > 200) return 'w';
    if (g > r + 32 && g > b + 32) return 'g';
    if (r > g && g > b + 32) return 'o';
    return '?';
  };
  const struct {
    const char* name;
    int viewMode;
    float angle;
    const char* sketch;
  } cases[] = {
      {"plan", kViewModePlan, 0,
         "wwwwwwwwwwww\n"
         "wwwwwwwwwwww\n"
         "wwwwwwwwwwww\n"
         "www......www\n"
         "www......www\n"
         "www......www\n"
         "www......www\n"
         "www......www\n"
         "www......www\n"
         "wwwwwwwwwwww\n"
         "wwwwwwwwwwww\n"
         "wwwwwwwwwwww\n"},
      {"perspective", kViewModePerspective, 0,
         "............\n"
         "............\n"
         "............\n"
         "????????????\n"
         "?g?????????g\n"
         "????????????\n"
         "????????????\n"
         "ooggggooo?gg\n"
         "g?oooogggg?o\n"
         "?oooooggggg?\n"
         "gggggg??????\n"
         "ggggggoooooo\n"},
      {"perspective, turned", kViewModePerspective, 90,
         "............\n"
         "............\n"
         "............\n"
         "????????????\n"
         "g?????????g?\n"
         "????????????\n"
         "????????????\n"
         "ggooooggggoo\n"
         "ogggggoooo?g\n"
         "ggggggooooo?\n"
         "??????gggggg\n"
         "oooooogggggg\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetTerrainDrawSettingsSource([&c](TerrainDrawSettings& settings) {
      settings.materialSize = 96;
      settings.materialAngle = c.angle;
      settings.planBackColor = 0xFFFFFFFFu;
    });
    terrain_ = MakeTestTerrain(192, 192);
    terrain_->SetGroundTexture(QString::fromLatin1(kCheckerTexture));
    const QImage picture = Picture(c.viewMode, false);
    ASSERT_FALSE(picture.isNull());
    std::string sketch;
    for (int y = 4; y < picture.height(); y += 8) {
      for (int x = 4; x < picture.width(); x += 8) {
        char l = letter(Rgb(picture.pixel(x, y)));
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (letter(Rgb(picture.pixel(x + dx, y + dy))) != l) l = '?';
        sketch += l;
      }
      sketch += '\n';
    }
    const std::string expected = c.sketch;
    ASSERT_EQ(sketch.size(), expected.size()) << sketch;
    bool same = true;
    for (size_t i = 0; i < expected.size(); ++i)
      same = same && (expected[i] == '?' || expected[i] == sketch[i]);
    EXPECT_TRUE(same) << sketch;
  }
  SetTerrainDrawSettingsSource(nullptr);
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(TerrainRenderTest, ThePlanSheetCastsAShadowOnScreenButNotInPictures) {
  HwDevice& device = Device();
  device.Settings().cameraMode = kViewModePlan;
  Matrix4 view, projection;
  MakeLookAtMatrix(view, Point3(96, 1000, 96), Point3(96, 0, 96), Point3(0, 0, 1));
  OrthoMatrixLH(projection, 384, 384, 1, 2000);
  device.BeginFrame(kClear);
  device.SetViewport(ScreenRect(0, 0, kSide, kSide));
  Point2 right, below, left, above;
  {
    RenderContext context(view, projection);
    render_.Draw(*terrain_, context);
    // Just outside the lot's edges, two pixels off.
    const Point2 r = context.Project(Point3(192, 0, 96));
    const Point2 b = context.Project(Point3(96, 0, 0));
    const Point2 l = context.Project(Point3(0, 0, 96));
    const Point2 a = context.Project(Point3(96, 0, 192));
    right = Point2(r.x + 2, r.y), below = Point2(b.x, b.y + 2);
    left = Point2(l.x - 3, l.y), above = Point2(a.x, a.y - 3);
  }
  device.EndFrame(nullptr);
  const QImage screen = device.ReadBackBuffer();
  const QImage picture = Picture(kViewModePlan, false);
  const uint32_t sheet = At(screen, left);
  // The picture's sheet is in the plan's background colour.
  const uint32_t printedSheet = At(picture, left);
  // The shadow falls to the right and below, darker than the sheet; the
  // other sides and the picture show the sheet only.
  for (const Point2& p : {right, below}) {
    const uint32_t c = At(screen, p);
    EXPECT_LT(c & 0xFF, sheet & 0xFF) << p.x << ", " << p.y;
    EXPECT_EQ((c >> 8) & 0xFF, c & 0xFF) << p.x << ", " << p.y;
    EXPECT_EQ(At(picture, p), printedSheet) << p.x << ", " << p.y;
  }
  EXPECT_EQ(At(screen, above), sheet);
  EXPECT_EQ(At(picture, above), printedSheet);
  EXPECT_EQ(NewGlErrors(), 0u);
}

// ---- The edge effect's pass.

namespace {

// Records what the pass asks of the device, one word per call.
class RecordingEdgeTargets : public EdgeEffectTargets {
 public:
  bool Create() override {
    ++creates;
    log += "create ";
    return canCreate;
  }
  void Release() override { log += "release "; }
  void SaveFrameTargets() override { log += "save "; }
  void RestoreFrameTargets() override { log += "restore "; }
  void Bind(int target, bool clear, uint32_t colour, bool clearDepth) override {
    log += "bind" + std::to_string(target);
    if (clear) log += colour == kEdgeCompositeClear ? "grey" : "white";
    if (clearDepth) log += "+depth";
    log += ' ';
  }
  void DrawLayer(int layer, bool tiles) override {
    log += (tiles ? "tiles+layer" : "layer") + std::to_string(layer) + ' ';
  }
  void DrawQuad(const EdgeQuad&, int source, int effect) override {
    log += "quad" + std::to_string(source) + "fx" + std::to_string(effect) + ' ';
  }
  void DrawBlur(const EdgeQuad&, int source, float offset) override {
    EXPECT_FLOAT_EQ(offset, 0.000732421875f);
    log += "blur" + std::to_string(source) + ' ';
  }

  bool canCreate = true;
  int creates = 0;
  std::string log;
};

}  // namespace

TEST(EdgeQuadTest, CoversTheTargetShiftedByHalfATexelOrPixel) {
  const struct {
    const char* name;
    EdgeQuad quad;
    float dx, dy;
  } cases[] = {
      {"targets", EdgeQuadForTargets(), -1.0f / 1024, 1.0f / 1024},
      {"viewport 640 x 480", EdgeQuadForViewport(640, 480), -1.0f / 640, 1.0f / 480},
      {"empty viewport", EdgeQuadForViewport(0, 0), -1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    float minX = 9, maxX = -9, minY = 9, maxY = -9;
    for (const EdgeQuadVertex& v : c.quad) {
      minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
      EXPECT_EQ(v.colour, 0xFFFFFFFFu);
      // Texture (0, 0) at the top left (clip y = 1), (1, 1) at the bottom right.
      EXPECT_NEAR(v.u, (v.x - c.dx + 1) / 2, 1e-6f);
      EXPECT_NEAR(v.v, (1 - (v.y - c.dy)) / 2, 1e-6f);
    }
    EXPECT_FLOAT_EQ(minX, -1 + c.dx);
    EXPECT_FLOAT_EQ(maxX, 1 + c.dx);
    EXPECT_FLOAT_EQ(minY, -1 + c.dy);
    EXPECT_FLOAT_EQ(maxY, 1 + c.dy);
    // A fan around the quad's rim: consecutive corners share a side.
    for (int i = 0; i < 4; ++i) {
      const EdgeQuadVertex& a = c.quad[i];
      const EdgeQuadVertex& b = c.quad[(i + 1) % 4];
      EXPECT_TRUE((a.x == b.x) != (a.y == b.y)) << "corners " << i << " and " << (i + 1) % 4;
    }
  }
}

class EdgeEffectTest : public ::testing::Test {
 protected:
  FakeApp app_;
  RecordingEdgeTargets targets_;
  EdgeEffectFrame frame_;
};

TEST_F(EdgeEffectTest, FramesThatMayNotRunThePassMakeNoSurfaces) {
  const struct {
    const char* name;
    void (*change)(EdgeEffectFrame&);
    bool layer1, layer2;
  } cases[] = {
      {"plan view", [](EdgeEffectFrame& f) { f.planView = true; }, true, true},
      {"low-end device", [](EdgeEffectFrame& f) { f.lowEndDevice = true; }, true, false},
      {"setting off", [](EdgeEffectFrame& f) { f.settingOn = false; }, true, true},
      {"capability level 1", [](EdgeEffectFrame& f) { f.capabilityLevel = 1; }, false, true},
      {"no region asks", [](EdgeEffectFrame&) {}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEdgeTargets targets;
    EdgeEffectSurfaces surfaces(&targets);
    EdgeEffectFrame frame;
    c.change(frame);
    EXPECT_FALSE(surfaces.Render(frame, c.layer1, c.layer2));
    EXPECT_EQ(targets.creates, 0);
    EXPECT_FALSE(surfaces.HasSurfaces());
    EXPECT_FALSE(surfaces.IsDisabled());
  }
}

TEST_F(EdgeEffectTest, SurfacesAreReleasedWhenAFrameMayNotRunThePass) {
  EdgeEffectSurfaces surfaces(&targets_);
  ASSERT_TRUE(surfaces.Render(frame_, true, false));
  frame_.planView = true;
  targets_.log.clear();
  EXPECT_FALSE(surfaces.Render(frame_, true, false));
  EXPECT_EQ(targets_.log, "release ");
  EXPECT_FALSE(surfaces.HasSurfaces());
}

TEST_F(EdgeEffectTest, ACreationFailureLogsOnceAndTurnsTheEffectOffForGood) {
  targets_.canCreate = false;
  EdgeEffectSurfaces surfaces(&targets_);
  EXPECT_FALSE(surfaces.Render(frame_, true, true));
  EXPECT_TRUE(surfaces.IsDisabled());
  EXPECT_EQ(app_.logLines.filter(QLatin1String(kEdgeCreateFailedMessage)).size(), 1);
  // Even once the device could make them, the effect stays off.
  targets_.canCreate = true;
  EXPECT_FALSE(surfaces.Render(frame_, true, true));
  EXPECT_FALSE(surfaces.Render(frame_, false, true));
  EXPECT_EQ(targets_.creates, 1);
  EXPECT_EQ(app_.logLines.filter(QLatin1String(kEdgeCreateFailedMessage)).size(), 1);
  EXPECT_EQ(targets_.log.find("bind"), std::string::npos);
}

TEST_F(EdgeEffectTest, ALostDeviceReleasesAndTheNextFrameMakesThemAgain) {
  EdgeEffectSurfaces surfaces(&targets_);
  ASSERT_TRUE(surfaces.Render(frame_, true, false));
  surfaces.Release();
  EXPECT_FALSE(surfaces.HasSurfaces());
  EXPECT_FALSE(surfaces.IsDisabled());
  EXPECT_TRUE(surfaces.Render(frame_, false, true));
  EXPECT_EQ(targets_.creates, 2);
  EXPECT_TRUE(surfaces.HasSurfaces());
}

TEST_F(EdgeEffectTest, ThePassDrawsTheLayersCombinesBlursAndLaysTheResultOver) {
  const struct {
    bool layer1, layer2;
    const char* script;
  } cases[] = {
      {true, true,
       "save bind1white+depth tiles+layer1 bind2white layer2 bind0grey quad1fx2 quad2fx3 "
       "bind2 blur0 bind0 blur2 restore quad0fx4 "},
      {false, true,
       "save bind1white+depth bind2white tiles+layer2 bind0grey quad2fx3 "
       "bind2 blur0 bind0 blur2 restore quad0fx4 "},
      {true, false,
       "save bind1white+depth tiles+layer1 bind2white bind0grey quad1fx2 "
       "bind2 blur0 bind0 blur2 restore quad0fx4 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    RecordingEdgeTargets targets;
    EdgeEffectSurfaces surfaces(&targets);
    EXPECT_TRUE(surfaces.Render(frame_, c.layer1, c.layer2));
    EXPECT_EQ(targets.log, std::string("create ") + c.script);
  }
}
