// The model effects on the GL device, for what only the graphics card draws:
// glass blended over the background, reflections of the environment cube,
// the baked light of the colour stream and of the light map, plants swaying
// in the wind and bump-mapped normals. A quad fills the target in clip
// space (identity transforms) and single pixels are read back.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstring>

#include "render/cubetexture.h"
#include "render/ddscube.h"
#include "render/gldevice.h"
#include "render/texture.h"
#include "support/glfixture.h"
#include "unlitquadfixture.h"

namespace {

// The six face colours of the test cube (+X, -X, +Y, -Y, +Z, -Z).
constexpr uint32_t kFaceColours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                      0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};

void WriteSuiteFiles() {
  DeviceTexturePtr cube = DeviceTexture::Create(4, 4, 1, kFormatA8R8G8B8, kPoolManaged, 0, 6);
  for (int face = 0; face < 6; ++face) {
    uint32_t* texels = reinterpret_cast<uint32_t*>(cube->MutableBits(0, face));
    for (int i = 0; i < 16; ++i) texels[i] = kFaceColours[face];
  }
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/faces.dds"), WriteDdsCube(*cube));
}

int Red(QRgb p) { return qRed(p); }
int Green(QRgb p) { return qGreen(p); }
int Blue(QRgb p) { return qBlue(p); }

// a + (b - a) * t per channel, as 0..255.
int Mix(int a, int b, double t) { return static_cast<int>(std::lround(a + (b - a) * t)); }

void ExpectColour(QRgb actual, int r, int g, int b, int tolerance = 3) {
  EXPECT_NEAR(Red(actual), r, tolerance) << "red";
  EXPECT_NEAR(Green(actual), g, tolerance) << "green";
  EXPECT_NEAR(Blue(actual), b, tolerance) << "blue";
}

// A tangent-stream value: tangent +x (the direction of u on the quad),
// handedness +1.
constexpr uint32_t kTangentAlongX = 0xFFFF8080u;

}  // namespace

class ModelEffectsGlTest : public UnlitQuadGlFixture {
 protected:
  static void SetUpTestSuite() { MakeDevice(&WriteSuiteFiles, 64, 64); }
  static void TearDownTestSuite() { DropDevice(); }

  // Unlit by default, with the white texture on the whole picture's quad.
  void SetUp() override {
    UnlitQuadGlFixture::SetUp();
    if (IsSkipped()) return;
    HwDevice& device = Device();
    // The eye in front of the quad, which faces it (view along +z).
    device.SetEyePos(Point3(0, 0, -10));
    device.SetTexture0(white_.get());
    SetQuad(-1, 1, 1, -1, 0.5f);
  }

  // Draws the quad in a kind; `colours` is the colour (or tangent) stream,
  // `lightmap` the light-map coordinates (all (0.5, 0.5)).
  void Draw(int kind, const uint32_t* colour = nullptr, bool lightmap = false) {
    HwDevice& device = Device();
    device.SetRenderKind(kind);
    device.SetStream32(vertices_.get());
    TexCoordBuffer coordinates(4);
    for (TexCoord2& c : coordinates.Edit()) c = TexCoord2{0.5f, 0.5f};
    StreamBuffer colours(4);
    for (uint32_t& c : colours.Edit()) c = colour ? *colour : 0xFFFFFFFFu;
    if (lightmap) device.SetTexCoordStream(&coordinates);
    if (colour) device.SetColorStream(&colours, lightmap ? 2 : 1);
    device.SetIndices(indices_.get());
    device.DrawIndexedList(0, 0, 4, 2);
  }

  // One frame cleared to the colour with the draws of `body`; the pixel at
  // the centre.
  template <typename Body>
  QRgb Centre(uint32_t clear, Body body) {
    HwDevice& device = Device();
    device.BeginFrame(clear);
    body();
    device.EndFrame(nullptr);
    return device.ReadBackBuffer().pixel(32, 32);
  }
};

// Glass covers three quarters of the background with its colour, and the
// blend by that cover takes three quarters of it again: 9/16 in all. Only
// the glass that reflects shows the environment, added to its own colour,
// and neither writes depth.
TEST_F(ModelEffectsGlTest, GlassBlendsOverTheBackgroundAndOnlyGlassReflects) {
  CubeTexture cube(QStringLiteral("data\\test\\faces.dds"));
  auto blue = MakeTexture(QStringLiteral("*0*blue"), 1, 1, {0xFF0000FFu});
  const double cover = 0.75 * 0.75;
  const int grey = 128;  // the glass colour: a mid-grey material, fully lit
  struct Case {
    int kind;
    int r, g, b;  // the glass colour before the blend
  } cases[] = {
      // Grey glass with a quarter of the magenta -z face added.
      {13, grey + Mix(0, 255, 0.25), grey, grey + Mix(0, 255, 0.25)},
      {14, grey, grey, grey},  // no reflection
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const QRgb pixel = Centre(0xFFFF0000u, [&] {
      Device().SetEnvironmentCube(&cube);
      Device().SetDiffuseColor(0.5f, 0.5f, 0.5f, 1);
      Draw(c.kind);
    });
    ExpectColour(pixel, Mix(255, c.r, cover), Mix(0, c.g, cover), Mix(0, c.b, cover));
    // Drawn first, the glass leaves the depth alone: a blue quad behind it
    // still covers the background.
    const QRgb behind = Centre(0xFFFF0000u, [&] {
      Device().SetEnvironmentCube(&cube);
      Device().SetDiffuseColor(0.5f, 0.5f, 0.5f, 1);
      Draw(c.kind);
      Device().SetDiffuseColor(1, 1, 1, 1);
      Device().SetTexture0(blue.get());
      SetQuad(-1, 1, 1, -1, 0.8f);
      Draw(0);
      Device().SetTexture0(white_.get());
      SetQuad(-1, 1, 1, -1, 0.5f);
    });
    ExpectColour(behind, 0, 0, 255);
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

// A reflective surface shows the face of the environment cube that its
// normal mirrors the line of sight into, added to its own lit colour: a
// finish a share of it, chrome much, tinted by its own colour. The
// light-mapped forms alike, over the light of their light maps. The
// surface is a mid-grey material under full light, so that neither the
// lit colour nor the sum reaches full.
TEST_F(ModelEffectsGlTest, ReflectiveKindsAddTheCubeFaceTheirNormalMirrors) {
  CubeTexture cube(QStringLiteral("data\\test\\faces.dds"));
  Device().SetDiffuseColor(0.5f, 0.5f, 0.5f, 1);
  // A light map without local light or sun: the light-mapped kinds get the
  // ambient light alone, as the others do.
  auto lightmap = MakeTexture(QStringLiteral("lightmap"), 1, 1, {0x00000000u});
  struct Mirror {
    Point3 normal;
    int face;
  } mirrors[] = {
      {Point3(0, 0, -1), 5},                       // straight back: -z
      {Point3(0, -0.7071068f, -0.7071068f), 3},   // turned down: -y
      {Point3(0.7071068f, 0, -0.7071068f), 0},    // turned right: +x
  };
  struct Case {
    int kind;
    bool lightmapped;
    double share;  // of the face's colour, with chrome's tint
  } cases[] = {{7, false, 0.3}, {8, true, 0.3},        {9, false, 0.3},
               {10, true, 0.3}, {11, false, 0.8 * 0.5}, {12, true, 0.8 * 0.5}};
  for (const Case& c : cases) {
    for (const Mirror& m : mirrors) {
      SCOPED_TRACE(testing::Message() << "kind " << c.kind << " face " << m.face);
      SetQuad(-1, 1, 1, -1, 0.5f, m.normal);
      const QRgb pixel = Centre(0xFF000000u, [&] {
        Device().SetEnvironmentCube(&cube);
        Device().SetTexture1(lightmap.get());
        Draw(c.kind, nullptr, c.lightmapped);
      });
      const QRgb face = kFaceColours[m.face];
      const int lit = 128;
      ExpectColour(pixel, lit + Mix(0, qRed(face), c.share), lit + Mix(0, qGreen(face), c.share),
                   lit + Mix(0, qBlue(face), c.share));
    }
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

// The vertex-lit kinds take their light from the colour stream, where the
// light bake leaves half of it; modelalpha_vlit takes the stream's colours
// as they are (they are no baked light). The blended ones take their
// opacity from the stream's alpha, and modelvalpha its colour from the sun
// instead.
TEST_F(ModelEffectsGlTest, VertexLitKindsTakeTheLightOfTheColourStream) {
  HwDevice& device = Device();
  device.SetLightAmbient(0.25f, 0.25f, 0.25f);  // what the stream's kinds must not show
  const uint32_t stream = 0x80402060u;          // alpha 128, light 64, 32, 96
  const double alpha = 128.0 / 255.0;
  struct Case {
    int kind;
    bool blended;
    int r, g, b;  // the colour before any blend
  } cases[] = {
      {1, false, 128, 64, 192},   // model_vlit
      {24, false, 128, 64, 192},  // modelpicture_vlit
      {37, false, 128, 64, 192},  // plant_vlit (no wind outside the walkthrough)
      {17, true, 64, 32, 96},     // modelalpha_vlit: not doubled
      {18, true, 64, 64, 64},     // modelvalpha: the ambient light, the stream's alpha
  };
  // The blended kinds blend by the stream's alpha alone: a faint texel
  // (alpha 64, which the others' alpha test drops) blends the same.
  auto faint = MakeTexture(QStringLiteral("*0*faint"), 1, 1, {0x40FFFFFFu});
  for (Texture* texture : {white_.get(), faint.get()}) {
    const bool isFaint = texture == faint.get();
    device.SetTexture0(texture);
    for (const Case& c : cases) {
      if (isFaint && !c.blended) continue;
      SCOPED_TRACE(testing::Message() << "kind " << c.kind << (isFaint ? " faint" : ""));
      const QRgb pixel = Centre(0xFF00FF00u, [&] { Draw(c.kind, &stream); });
      if (c.blended) {
        ExpectColour(pixel, Mix(0, c.r, alpha), Mix(255, c.g, alpha), Mix(0, c.b, alpha));
      } else {
        ExpectColour(pixel, c.r, c.g, c.b);
      }
    }
  }
  device.SetTexture0(white_.get());
  // The diffuse colour tints the baked light, which never passes full.
  device.SetDiffuseColor(1, 0.5f, 1, 1);
  const uint32_t bright = 0xFFC0C0C0u;
  ExpectColour(Centre(0xFF000000u, [&] { Draw(1, &bright); }), 255, 192, 255);
  EXPECT_EQ(NewGlErrors(), 0u);
}

// Pictures are lit as if they faced the light, whichever way they face.
TEST_F(ModelEffectsGlTest, PicturesAreFullyLitFacingAwayFromTheSun) {
  HwDevice& device = Device();
  device.SetLightAmbient(0.25f, 0.25f, 0.25f);
  device.SetLightDiffuse(0.5f, 0.5f, 0.5f);
  device.SetLightDir(Point3(0, 0, -1));  // from behind the eye: the quad faces away
  ExpectColour(Centre(0xFF000000u, [&] { Draw(23); }), 191, 191, 191);
  ExpectColour(Centre(0xFF000000u, [&] { Draw(0); }), 64, 64, 64);
  EXPECT_EQ(NewGlErrors(), 0u);
}

// The light map's colour is the local light, its alpha the sun's share;
// the per-pixel kinds add the highlight only where the sun comes in.
TEST_F(ModelEffectsGlTest, LightmappedKindsTakeTheLightOfTheLightMap) {
  HwDevice& device = Device();
  device.SetLightAmbient(0, 0, 0);
  device.SetLightDiffuse(0.5f, 0.5f, 0.5f);
  device.SetLightDir(Point3(0, 0, 1));  // straight onto the quad
  struct Case {
    int kind;
    uint32_t texel;
    int r, g, b;
  } cases[] = {
      {4, 0x00402080u, 64, 32, 128},   // local light only
      {4, 0xFF000000u, 128, 128, 128},  // all the sun, facing it
      {4, 0x80000000u, 64, 64, 64},     // half the sun
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << std::hex << c.texel);
    auto lightmap = MakeTexture(QStringLiteral("lightmap"), 1, 1, {c.texel});
    const QRgb pixel = Centre(0xFF000000u, [&] {
      device.SetTexture1(lightmap.get());
      Draw(c.kind, nullptr, true);
    });
    ExpectColour(pixel, c.r, c.g, c.b);
  }
  // modelvalpha_lmap: the same light, blended by the stream's alpha.
  auto lightmap = MakeTexture(QStringLiteral("lightmap"), 1, 1, {0x00FFFFFFu});
  const uint32_t stream = 0x40FFFFFFu;
  const QRgb pixel = Centre(0xFF0000FFu, [&] {
    device.SetTexture1(lightmap.get());
    Draw(19, &stream, true);
  });
  ExpectColour(pixel, Mix(0, 255, 64.0 / 255.0), Mix(0, 255, 64.0 / 255.0), 255);
  EXPECT_EQ(NewGlErrors(), 0u);
}

// The bump map bends the normal along the tangent stream: a bump that
// leans towards the light brightens the surface, one that leans away
// darkens it, a flat one leaves the plain per-pixel light.
TEST_F(ModelEffectsGlTest, BumpMapsBendTheNormalAlongTheTangent) {
  HwDevice& device = Device();
  device.SetLightAmbient(0, 0, 0);
  device.SetLightDiffuse(1, 1, 1);
  // The light comes from the viewer's side and from the left: it falls
  // towards +x, so a normal leaning to -x meets it more squarely.
  device.SetLightDir(Point3(0.6f, 0, 0.8f));
  auto sunOnly = MakeTexture(QStringLiteral("lightmap"), 1, 1, {0xFF000000u});
  for (int kind : {5, 6}) {
    SCOPED_TRACE(kind);
    int grey[3] = {};
    const uint32_t bumps[3] = {0xFF3A80C8u, 0xFF8080FFu, 0xFFC680C8u};  // left, flat, right
    for (int i = 0; i < 3; ++i) {
      auto bump = MakeTexture(QStringLiteral("bump%1").arg(i), 1, 1, {bumps[i]});
      grey[i] = Red(Centre(0xFF000000u, [&] {
        device.SetTexture2(bump.get());
        device.SetTexture1(sunOnly.get());
        Draw(kind, &kTangentAlongX, kind == 6);
      }));
    }
    // Flat: the cosine of the light to the quad's own normal.
    EXPECT_NEAR(grey[1], 204, 3);
    EXPECT_GT(grey[0], grey[1] + 20);
    EXPECT_LT(grey[2], grey[1] - 20);
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

// While the walkthrough runs with wind, the plant kinds move their vertices
// by their height, differently as time passes; without wind they stand.
TEST_F(ModelEffectsGlTest, PlantsSwayInTheWindOnlyDuringTheWalkthrough) {
  HwDevice& device = Device();
  // A stem 30000 units tall seen only near its top: x from -500 to 500 and
  // y from 29000 to 30000 fill the target; depth from -1000 to 1000 lies
  // inside the depth range.
  const Matrix4 view = Matrix4::Translation(0, -29500, 0) *
                       Matrix4::Scaling(1.0f / 500, 1.0f / 500, 1.0f / 2000) *
                       Matrix4::Translation(0, 0, 0.5f);
  const Matrix4 identity;
  const uint32_t light = 0xFF808080u;
  for (int kind : {36, 37}) {
    SCOPED_TRACE(kind);
    // The stem's middle column in the target's top row, for one wind
    // setting and time.
    const auto stemCentre = [&](bool walkthrough, float time) {
      device.Settings().walkthroughRunning = walkthrough;
      device.Settings().windAmount = 3;
      device.Settings().simTime = time;
      device.BeginFrame(0xFF000000u);
      device.SetDefaultStates();
      device.SetTexture0(white_.get());
      device.SetTransforms(identity, view, identity, view, view);
      SetQuad(-200, 30000, 200, 0, 0.0f);
      Draw(kind, &light);
      device.EndFrame(nullptr);
      const QImage picture = device.ReadBackBuffer();
      int sum = 0, count = 0;
      for (int x = 0; x < 64; ++x) {
        if (qRed(picture.pixel(x, 2)) > 0) {
          sum += x;
          ++count;
        }
      }
      return count > 0 ? static_cast<double>(sum) / count : -1.0;
    };
    const double still = stemCentre(false, 1.2f);
    EXPECT_NEAR(still, 31.5, 1.0);
    EXPECT_NEAR(stemCentre(false, 3.4f), still, 0.01);  // time alone moves nothing
    const double early = stemCentre(true, 1.2f);
    const double late = stemCentre(true, 3.4f);
    ASSERT_GE(early, 0.0);
    ASSERT_GE(late, 0.0);
    EXPECT_GT(std::fabs(early - still), 2.0);
    EXPECT_GT(std::fabs(late - early), 2.0);
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}
