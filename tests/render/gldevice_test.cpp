// The hardware device on a headless OpenGL context: creation and grading,
// clears, textured draws read back pixel by pixel (the orientation
// conventions of targets and textures), culling, every vertex format, the
// state cache, user clip planes, cube maps, off-screen rendering, the
// render-target probe and the shared effect parameters.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

#include "geometry/plane.h"
#include "render/cubetexture.h"
#include "render/ddscube.h"
#include "render/effectpool.h"
#include "render/gldevice.h"
#include "render/rendercontext.h"
#include "render/renderkinds.h"
#include "render/texture.h"
#include "support/glfixture.h"
#include "unlitquadfixture.h"

namespace {

// A test effect for the environment kind: the cube map looked up in the
// direction of the vertex normal, nothing else.
const char kCubeEffect[] = R"(vertex EnvVS
#include "shared.fxh"
in vec3 inPosition;
in vec3 inNormal;
out vec3 direction;
void main() {
  direction = inNormal;
  gl_Position = ClipEpilogue(TransformPosition(inPosition));
}
endvertex

fragment EnvFS
#include "shared.fxh"
uniform samplerCube emap;
in vec3 direction;
out vec4 outColor;
void main() { outColor = texture(emap, direction); }
endfragment

technique Main
  pass P0
    VertexShader = EnvVS
    FragmentShader = EnvFS
    ZEnable = False
    CullMode = None
  endpass
endtechnique
)";

constexpr int kEnvKind = 7;  // modelenv.fx, mesh vertices

// The six face colours of the test cube (+X, -X, +Y, -Y, +Z, -Z).
constexpr uint32_t kFaceColours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                      0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};

void WriteSuiteFiles() {
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/shader/modelenv.fx"),
                                            QByteArray(kCubeEffect));
  DeviceTexturePtr cube = DeviceTexture::Create(4, 4, 1, kFormatA8R8G8B8, kPoolManaged, 0, 6);
  for (int face = 0; face < 6; ++face) {
    uint32_t* texels = reinterpret_cast<uint32_t*>(cube->MutableBits(0, face));
    for (int i = 0; i < 16; ++i) texels[i] = kFaceColours[face];
  }
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/cube.dds"),
                                            WriteDdsCube(*cube));
}

uint32_t Rgb(QRgb pixel) { return pixel & 0x00FFFFFFu; }

}  // namespace

class GlDeviceTest : public UnlitQuadGlFixture {
 protected:
  static void SetUpTestSuite() { MakeDevice(&WriteSuiteFiles, 64, 64); }
  static void TearDownTestSuite() { DropDevice(); }

  void DrawQuad(int kind = 0) {
    HwDevice& device = Device();
    device.SetRenderKind(kind);
    device.SetStream32(vertices_.get());
    device.SetIndices(indices_.get());
    device.DrawIndexedList(0, 0, 4, 2);
  }
};

TEST_F(GlDeviceTest, CreatesAndGradesTheDevice) {
  const QStringList& log = app_->logLines;
  for (const char* line :
       {"Hardware renderer: Creating device.", "Using hardware vertex processing",
        "Hardware acceleration is supported.", "Hardware device created successfully"}) {
    EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line;
  }
  EXPECT_FALSE(Device().VideoCardName().isEmpty());
  // A GL 3.3 core card with 8 texture units, large textures and no memory
  // report is graded as a card with 512 MB: high quality.
  EXPECT_EQ(Device().QualityLevel(), 2);
  EXPECT_EQ(Device().VideoMemoryClass(), 2);
  EXPECT_EQ(Device().GetMaxTextureSize(), 2048);
  EXPECT_FALSE(Device().PowerOfTwoOnly());
  // Headless: no screen modes, so the smallest one is offered.
  ASSERT_EQ(Device().Resolutions().size(), 1u);
  EXPECT_EQ(Device().Resolutions()[0], std::make_pair(640, 480));
  EXPECT_NE(Device().MainShader(), nullptr);
  EXPECT_NE(Device().KindShader(0), nullptr);
  EXPECT_EQ(Device().KindShader(51), nullptr);  // no effect file
}

// The GL context survives what makes other devices lost: only a real loss
// (or a full-screen switch) goes through the reset.
TEST_F(GlDeviceTest, AResizeOrSwitchingAwayLosesNothing) {
  struct Observer : DeviceLossObserver {
    int lost = 0, reset = 0;
    void OnDeviceLost() override { ++lost; }
    void OnDeviceReset() override { ++reset; }
  } observer;
  HwDevice& device = Device();
  device.SetLossObserver(&observer);
  // The lines logged from here on (the log is the suite's: the creation's
  // lines stay for the other tests).
  const qsizetype logged = app_->logLines.size();
  auto newLines = [logged] { return app_->logLines.mid(logged); };
  device.OnWindowResized();
  device.OnDeactivated();
  device.TestCooperativeLevel();
  EXPECT_FALSE(device.IsLost());
  EXPECT_EQ(observer.lost, 0);
  EXPECT_TRUE(newLines().isEmpty()) << newLines().join('\n').toStdString();

  // A device marked lost still goes through the protocol once.
  device.MarkLost();
  device.TestCooperativeLevel();
  EXPECT_FALSE(device.IsLost());
  EXPECT_EQ(observer.lost, 1);
  EXPECT_EQ(observer.reset, 1);
  EXPECT_EQ(newLines().count("Device lost"), 1);
  EXPECT_EQ(newLines().count("Resetting device"), 1);
  device.SetLossObserver(nullptr);
}

TEST_F(GlDeviceTest, ClearsTheBackBuffer) {
  HwDevice& device = Device();
  for (uint32_t colour : {0xFF336699u, 0xFFFFFFFFu}) {
    ASSERT_TRUE(device.BeginFrame(colour));
    device.EndFrame(nullptr);
    const QImage picture = device.ReadBackBuffer();
    ASSERT_EQ(picture.size(), QSize(64, 64));
    EXPECT_EQ(Rgb(picture.pixel(0, 0)), colour & 0xFFFFFFu);
    EXPECT_EQ(Rgb(picture.pixel(63, 63)), colour & 0xFFFFFFu);
  }
  // The debug wireframe mode clears to black whatever colour is asked.
  device.Settings().debugWireframe = true;
  device.BeginFrame(0xFFFFFFFFu);
  device.EndFrame(nullptr);
  EXPECT_EQ(Rgb(device.ReadBackBuffer().pixel(10, 10)), 0u);
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(GlDeviceTest, TexturedQuadKeepsTheTopRowOfTextureAndTargetAtTheTop) {
  HwDevice& device = Device();
  auto texture = MakeTexture(QStringLiteral("quad-test"), 2, 2,
                             {0xFFFF0000u, 0xFF00FF00u,    // top row: red, green
                              0xFF0000FFu, 0xFFFFFFFFu});  // bottom row: blue, white
  device.BeginFrame(0xFF000000u);
  device.SetTexture0(texture.get());
  device.SetTextureFiltering(0, true);
  SetQuad(-1, 1, 1, -1, 0.5f);
  DrawQuad();
  device.EndFrame(nullptr);
  const QImage picture = device.ReadBackBuffer();
  struct Case {
    int x, y;
    uint32_t rgb;
  } cases[] = {{16, 16, 0xFF0000}, {48, 16, 0x00FF00}, {16, 48, 0x0000FF}, {48, 48, 0xFFFFFF}};
  for (const Case& c : cases) {
    EXPECT_EQ(Rgb(picture.pixel(c.x, c.y)), c.rgb) << c.x << "," << c.y;
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(GlDeviceTest, CullModesFollowTheScreenWinding) {
  struct Case {
    uint32_t cull;
    bool clockwise;  // on the screen, y down
    bool visible;
  } cases[] = {
      {kCullCounterClockwise, true, true}, {kCullCounterClockwise, false, false},
      {kCullClockwise, true, false},       {kCullClockwise, false, true},
      {kCullNone, true, true},             {kCullNone, false, true},
  };
  HwDevice& device = Device();
  for (const Case& c : cases) {
    device.BeginFrame(0xFF000000u);
    device.SetCullMode(c.cull);
    device.SetTexture0(white_.get());
    SetQuad(-1, 1, 1, -1, 0.5f);
    if (!c.clockwise) {
      const uint16_t counter[6] = {0, 2, 1, 2, 3, 1};
      indices_ = std::make_unique<IndexBuffer>(counter, 6);
    }
    DrawQuad();
    device.EndFrame(nullptr);
    const uint32_t centre = Rgb(device.ReadBackBuffer().pixel(32, 32));
    EXPECT_EQ(centre, c.visible ? 0xFFFFFFu : 0u) << c.cull << " " << c.clockwise;
  }
}

// A pass with user clip planes (the water passes) and the draws after it:
// once the planes are off, the same program draws its whole quad again,
// also on a rasteriser that clips against every distance a program writes.
TEST_F(GlDeviceTest, ClipPlanesCutOnlyWhileEnabled) {
  struct Step {
    uint32_t mask;
    bool leftShows;
  } steps[] = {{0, true}, {1, false}, {0, true}, {1, false}, {0, true}};
  HwDevice& device = Device();
  // Keeps x >= 0 in clip space: the right half of the target.
  device.SetClipPlane(0, Plane(1.0f, 0.0f, 0.0f, 0.0f));
  SetQuad(-1, 1, 1, -1, 0.5f);
  for (const Step& step : steps) {
    device.BeginFrame(0xFF000000u);
    device.SetTexture0(white_.get());
    device.SetRenderState(kRsClipPlaneEnable, step.mask);
    DrawQuad();
    device.SetRenderState(kRsClipPlaneEnable, 0);
    device.EndFrame(nullptr);
    const QImage picture = device.ReadBackBuffer();
    EXPECT_EQ(Rgb(picture.pixel(16, 32)), step.leftShows ? 0xFFFFFFu : 0u) << step.mask;
    EXPECT_EQ(Rgb(picture.pixel(48, 32)), 0xFFFFFFu) << step.mask;
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(GlDeviceTest, DrawsEveryVertexFormatWithoutErrors) {
  HwDevice& device = Device();
  device.BeginFrame(0xFF000000u);
  device.SetTexture0(white_.get());
  for (int format = 0; format < kVertexFormatCount; ++format) {
    // The first kind drawn in this format, else the main kind.
    int kind = 0;
    for (int k = 0; k < kRenderKindCount; ++k) {
      if (RenderKindVertexFormat(k) == format && device.KindShader(k) != nullptr) {
        kind = k;
        break;
      }
    }
    std::vector<std::unique_ptr<RawBuffer>> streams;
    for (int stream = 0; stream < kMaxVertexStreams; ++stream) {
      const int stride = VertexFormatStride(format, stream);
      streams.push_back(stride > 0 ? std::make_unique<RawBuffer>(stride * 4) : nullptr);
    }
    // Positions of a small triangle; other elements zero.
    std::vector<uint8_t>& bytes = streams[0]->Edit();
    const float corners[3][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}};
    const int stride0 = VertexFormatStride(format, 0);
    for (int i = 0; i < 3; ++i) {
      const float position[4] = {corners[i][0], corners[i][1], 0.5f, 1.0f};
      std::memcpy(bytes.data() + i * stride0, position, sizeof(float) * 3);
    }
    const uint16_t triangle[3] = {0, 1, 2};
    IndexBuffer indices(triangle, 3);

    device.SetRenderKind(kind);
    device.SetVertexDeclaration(format);
    device.SetStream16(streams[0].get(), 0);
    device.SetColorStream(streams[1].get(), 1);
    device.SetColorStream(streams[2].get(), 2);
    device.SetIndices(&indices);
    device.DrawIndexedList(0, 0, 3, 1);
    device.DrawIndexedStrip(0, 3, 1);
    device.DrawStrip(0, 1);
    device.DrawFan16(bytes.data(), 3);  // memory vertices of any format
    EXPECT_EQ(NewGlErrors(), 0u) << "format " << format << " kind " << kind;
  }
  const LineVertex line[2] = {{-1, 0, 0.5f, 0xFFFFFFFFu}, {1, 0, 0.5f, 0xFFFFFFFFu}};
  device.SetRenderKind(65);
  device.DrawLineList(line, 2);
  device.DrawLineStrip(line, 2);
  device.EndFrame(nullptr);
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(GlDeviceTest, RepeatedPassStatesReachGlOnce) {
  HwDevice& device = Device();
  device.BeginFrame(0xFF000000u);
  device.SetTexture0(white_.get());
  SetQuad(-1, 1, 1, -1, 0.5f);
  DrawQuad();
  const HwState& state = device.State();
  const uint32_t calls = state.CallCount(), skipped = state.SkippedCount();
  ASSERT_GT(calls, 0u);
  // The same pass again: every state and the program are already in force.
  DrawQuad();
  const uint32_t calls2 = state.CallCount(), skipped2 = state.SkippedCount();
  EXPECT_GT(calls2, calls);
  EXPECT_EQ(calls2 - calls, skipped2 - skipped);
  // A state set directly by the device is no longer trusted: the pass's
  // equal value goes through once.
  device.SetRenderState(kRsZFunc, kCmpLessEqual);
  DrawQuad();
  EXPECT_EQ((state.CallCount() - calls2) - (state.SkippedCount() - skipped2), 1u);
  device.EndFrame(nullptr);
}

TEST_F(GlDeviceTest, CubeMapFacesAreSampledByDirection) {
  HwDevice& device = Device();
  CubeTexture cube(QStringLiteral("data\\test\\cube.dds"));
  struct Case {
    Point3 normal;
    int face;
  } cases[] = {{{1, 0, 0}, 0}, {{-1, 0, 0}, 1}, {{0, 1, 0}, 2},
               {{0, -1, 0}, 3}, {{0, 0, 1}, 4}, {{0, 0, -1}, 5}};
  for (const Case& c : cases) {
    device.BeginFrame(0xFF000000u);
    device.SetEnvironmentCube(&cube);
    SetQuad(-1, 1, 1, -1, 0.5f, c.normal);
    DrawQuad(kEnvKind);
    device.EndFrame(nullptr);
    EXPECT_EQ(Rgb(device.ReadBackBuffer().pixel(32, 32)), kFaceColours[c.face] & 0xFFFFFFu)
        << "face " << c.face;
  }
  EXPECT_TRUE(cube.IsLoadedFromOwnFile());
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(GlDeviceTest, RendersOffscreenAndPutsTheDeviceBack) {
  HwDevice& device = Device();
  device.BeginFrame(0xFF102030u);
  const ScreenRect viewport = device.GetViewportRect();
  OffscreenRequest request;
  request.width = 100;
  request.height = 50;
  request.clearColour = 0xFF0000FFu;
  bool drawnOffscreen = false;
  request.draw = [&](RenderContext&) {
    drawnOffscreen = device.IsOffscreen();
    // The top half of the target in the diffuse colour.
    device.SetTexture0(white_.get());
    device.SetDiffuseColor(1, 0, 0, 1);
    SetQuad(-1, 1, 1, 0, 0.5f);
    DrawQuad();
  };
  const QImage picture = device.RenderOffscreen(request, nullptr);
  EXPECT_TRUE(drawnOffscreen);
  EXPECT_FALSE(device.IsOffscreen());
  ASSERT_EQ(picture.size(), QSize(100, 50));
  EXPECT_EQ(picture.depth(), 24);
  EXPECT_EQ(Rgb(picture.pixel(50, 10)), 0xFF0000u);  // drawn, at the top
  EXPECT_EQ(Rgb(picture.pixel(50, 40)), 0x0000FFu);  // the clear colour below
  EXPECT_EQ(device.GetViewportRect(), viewport);

  // Into a memory surface instead.
  DeviceTexturePtr surface;
  EXPECT_TRUE(device.RenderOffscreen(request, &surface).isNull());
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->Format(), static_cast<uint32_t>(kFormatX8R8G8B8));
  EXPECT_EQ(surface->LevelCount(), 1);
  EXPECT_EQ(surface->Width(), 100);
  EXPECT_EQ(Rgb(surface->LevelImage(0).pixel(50, 10)), 0xFF0000u);

  // A target the card cannot make: nothing drawn, nothing changed.
  device.LimitTargetSide(64);
  drawnOffscreen = false;
  EXPECT_TRUE(device.RenderOffscreen(request, &surface).isNull());
  EXPECT_FALSE(surface);
  EXPECT_FALSE(drawnOffscreen);
  device.LimitTargetSide(0);

  device.EndFrame(nullptr);
  // The back buffer kept its own picture.
  EXPECT_EQ(Rgb(device.ReadBackBuffer().pixel(32, 32)), 0x102030u);
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(GlDeviceTest, ClearRectClearsDepthInsideTheViewportOnly) {
  HwDevice& device = Device();
  device.BeginFrame(0xFF000000u);
  device.SetTexture0(white_.get());
  // A near red quad fills the depth buffer ...
  device.SetDiffuseColor(1, 0, 0, 1);
  SetQuad(-1, 1, 1, -1, 0.2f);
  DrawQuad();
  // ... cleared on the left half (the rectangle reaches beyond the
  // viewport and is clipped to it) ...
  device.SetViewport(ScreenRect(0, 0, 48, 64));
  device.ClearRect(ScreenRect(-100, -100, 32, 164), false);
  device.SetViewport(ScreenRect(0, 0, 64, 64));
  // ... so a farther green quad shows there only.
  device.SetDiffuseColor(0, 1, 0, 1);
  SetQuad(-1, 1, 1, -1, 0.6f);
  DrawQuad();
  device.EndFrame(nullptr);
  const QImage picture = device.ReadBackBuffer();
  EXPECT_EQ(Rgb(picture.pixel(10, 32)), 0x00FF00u);
  EXPECT_EQ(Rgb(picture.pixel(50, 32)), 0xFF0000u);
  // An empty intersection clears nothing.
  device.ClearRect(ScreenRect(70, 0, 90, 10), true);
  device.ClearStencil();
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(GlDeviceTest, RenderTargetProbeHalvesFromTheSideAsked) {
  struct Case {
    int limit;  // largest side the card makes (0: any)
    int side;
    int expected;
  } cases[] = {
      {0, 0, 2048},     // 0 asks for the maximum texture size
      {1024, 0, 1024},  // 2048 fails, 1024 works
      {600, 0, 512},    // 2048 and 1024 fail: 512 without trying
      {0, 300, 300},    // small sides are answered unchanged
      {100, 512, 512},
      {1000, 1500, 750},
  };
  for (const Case& c : cases) {
    Device().LimitTargetSide(c.limit);
    EXPECT_EQ(Device().GetMaxRenderTargetSize(c.side), c.expected) << c.limit << " " << c.side;
  }
  Device().LimitTargetSide(0);
}

TEST_F(GlDeviceTest, ParametersFollowTheirRules) {
  HwDevice& device = Device();
  EffectPool& pool = device.Pool();
  float v[4] = {};

  device.SetObjectId(32767);
  pool.GetFloats(kParamObjectID, v, 4);
  EXPECT_FLOAT_EQ(v[0], 248.0f / 255.0f);
  EXPECT_FLOAT_EQ(v[1], 248.0f / 255.0f);
  EXPECT_FLOAT_EQ(v[2], 120.0f / 255.0f);
  EXPECT_FLOAT_EQ(v[3], 1.0f);

  struct Specular {
    bool advanced;
    int cameraMode;
    bool daytime;
    float expected;
  } speculars[] = {{true, 0, true, 0.0f}, {true, 2, true, 0.8f}, {true, 2, false, 0.4f},
                   {false, 2, true, 0.0f}};
  for (const Specular& s : speculars) {
    device.Settings().advancedLighting = s.advanced;
    device.Settings().cameraMode = s.cameraMode;
    device.Settings().daytimePreset = s.daytime;
    device.SetPhongSpecular(0.8f);
    pool.GetFloats(kParamPhongSpecular, v, 1);
    EXPECT_FLOAT_EQ(v[0], s.expected) << s.advanced << s.cameraMode << s.daytime;
  }

  device.SetLightDir(Point3(0.5f, -2.0f, 3.0f));
  pool.GetFloats(kParamLightDirNeg, v, 3);
  EXPECT_FLOAT_EQ(v[0], -0.5f);
  EXPECT_FLOAT_EQ(v[1], 2.0f);
  EXPECT_FLOAT_EQ(v[2], -3.0f);

  Matrix4 texture;
  texture(3, 0) = 7.0f;
  texture(3, 1) = 9.0f;
  device.SetModelUV(texture, Matrix4());
  float m[16] = {};
  pool.GetFloats(kParamModelUV, m, 16);
  EXPECT_FLOAT_EQ(m[8], 7.0f);  // third row = the fourth
  EXPECT_FLOAT_EQ(m[9], 9.0f);
  EXPECT_FLOAT_EQ(m[10], 0.0f);
  EXPECT_FLOAT_EQ(m[12], 7.0f);
}

TEST_F(GlDeviceTest, ViewSubstitutionsChooseTheEffect) {
  HwDevice& device = Device();
  struct Case {
    int cameraMode;
    bool advanced;
    bool offscreen;
    int kind;
    int expected;
  } cases[] = {
      {0, false, false, 9, 0},  // no environment reflection in the plan
      {2, true, false, 0, 3},   // per-pixel lighting in the perspective view
      {2, true, true, 0, 0},    // never off-screen
      {2, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    device.Settings().cameraMode = c.cameraMode;
    device.Settings().advancedLighting = c.advanced;
    device.SetOffscreen(c.offscreen);
    device.SetRenderKind(c.kind);
    EXPECT_EQ(device.GetRenderKind(), c.expected);
    EXPECT_EQ(device.GetVertexDeclaration(), RenderKindVertexFormat(c.expected));
  }
  device.SetOffscreen(false);
}

TEST_F(GlDeviceTest, StatisticsOverlayIsDrawnDuringTheWalkthrough) {
  HwDevice& device = Device();
  device.Settings().frameStats = true;
  device.Settings().walkthroughRunning = true;
  device.SetFrameStatistics(10, 50.0, 150.0);
  RenderContext context;
  device.BeginFrame(0xFFFFFFFFu);
  device.EndFrame(&context);
  EXPECT_EQ(device.StatisticsText(),
            QStringLiteral("Update: 5.0 ms, Render: 15.0 ms, Total: 20.0 ms (50.0 fps)"));
  // The half-transparent black box darkens the white frame.
  const QImage picture = device.ReadBackBuffer();
  const uint32_t inside = Rgb(picture.pixel(40, 64 - 22));
  EXPECT_LT(inside & 0xFF, 0xC0u);
  EXPECT_EQ(Rgb(picture.pixel(10, 10)), 0xFFFFFFu);
  EXPECT_EQ(NewGlErrors(), 0u);
}

// Devices made one after the other: the effects of the first device's
// context must not be used by the second. The second draws multisampled,
// read back through the resolved copy.
class GlDeviceLifetimeTest : public GlDeviceTest {
 protected:
  static void SetUpTestSuite() {}
  static void TearDownTestSuite() { DropDevice(); }
  void SetUp() override {}
};

TEST_F(GlDeviceLifetimeTest, ASecondDeviceMakesTheEffectsAgain) {
  MakeDevice(&WriteSuiteFiles, 64, 64);
  if (device_ == nullptr) GTEST_SKIP() << "no OpenGL device: " << skipReason_.toStdString();
  DropDevice();
  MakeDevice(&WriteSuiteFiles, 64, 64, /*antiAliasing=*/true);
  ASSERT_NE(device_, nullptr);
  EXPECT_GE(device_->MultisampleCount(), 2);
  GlDeviceTest::SetUp();
  HwDevice& device = Device();
  device.BeginFrame(0xFF000000u);
  device.SetTexture0(white_.get());
  device.SetDiffuseColor(0, 1, 0, 1);
  SetQuad(-1, 1, 1, -1, 0.5f);
  DrawQuad();
  device.EndFrame(nullptr);
  EXPECT_EQ(Rgb(device.ReadBackBuffer().pixel(32, 32)), 0x00FF00u);
  EXPECT_EQ(NewGlErrors(), 0u);
}
