// The grey forms of the render kinds, drawn for objects of inactive layers,
// and the gradient fills, on the OpenGL device beside the software device.
// Each base kind drawn with the grey flag set comes out on OpenGL as the
// software device draws its grey kind (within the tolerance of filtering
// and rounding), in the grey kind's own vertex layout; a gradient is laid
// once over its object's bounds, from its start colour at one side to its
// end colour at the other, and blended by the fill's opacity.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/objectmaterial.h"
#include "geometry/box.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "objects/plan/planrender.h"
#include "render/devicetexture.h"
#include "render/gldevice.h"
#include "render/materialservices.h"
#include "render/planrenderer.h"
#include "render/rendercontext.h"
#include "render/renderkinds.h"
#include "render/renderservices.h"
#include "render/swdevice.h"
#include "render/texture.h"
#include "support/glfixture.h"

namespace {

constexpr int kSide = 64;
// A blue background, so that blending and greying both show.
constexpr uint32_t kBackground = 0xFF285AC8u;
// The test quad covers the whole view: 200 units wide at 1000 units' depth.
constexpr float kHalf = 100.0f;

// A 24-byte vertex of the plan kinds and a 28-byte pre-transformed one.
using Coloured = RenderContext::ColouredVertex;
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);
using ColouredBuffer = DeviceArray<Coloured>;
using ScreenBuffer = DeviceArray<ScreenVertex>;

// A texture of one colour in every texel of every level.
std::unique_ptr<Texture> SolidTexture(const char* name, uint32_t argb, bool alpha) {
  DeviceTexturePtr data = DeviceTexture::Create(8, 8, 0, kFormatA8R8G8B8, kPoolManaged);
  for (int level = 0; level < data->LevelCount(); ++level) {
    auto* bits = reinterpret_cast<uint32_t*>(data->MutableBits(level));
    std::fill(bits, bits + data->Width(level) * data->Height(level), argb);
  }
  auto texture = std::make_unique<Texture>(QString::fromLatin1(name));
  texture->AttachD3DTexture(data);
  texture->SetHasAlpha(alpha);
  return texture;
}

// The mean colour of the middle quarter of a picture, per channel.
std::array<double, 3> MiddleMean(const QImage& picture) {
  std::array<double, 3> sum{};
  int n = 0;
  for (int y = kSide / 4; y < kSide * 3 / 4; ++y) {
    for (int x = kSide / 4; x < kSide * 3 / 4; ++x) {
      const QRgb p = picture.pixel(x, y);
      sum[0] += qRed(p);
      sum[1] += qGreen(p);
      sum[2] += qBlue(p);
      ++n;
    }
  }
  for (double& c : sum) c /= n;
  return sum;
}

std::string Describe(const std::array<double, 3>& c) {
  return std::to_string(static_cast<int>(c[0])) + "," + std::to_string(static_cast<int>(c[1])) +
         "," + std::to_string(static_cast<int>(c[2]));
}

// How the test quad's vertices are laid out.
enum class Layout {
  kMesh,          // 32-byte mesh vertices
  kMeshColoured,  // mesh vertices with a colour stream
  kColoured,      // position, colour, texture coordinates (24 bytes)
  kScreen,        // pre-transformed, colour, texture coordinates (28 bytes)
};

struct DrawInputs {
  int kind = 0;
  bool grey = false;
  Layout layout = Layout::kMesh;
  Texture* texture = nullptr;
  float diffuseAlpha = 1.0f;
  uint8_t vertexAlpha = 255;
  Matrix4 worldToUV;
};

// The quad on the device: facing the eye and the light, clockwise on the
// screen, its texture coordinates 0 to 1 over it.
QImage DrawQuad(Device& device, const DrawInputs& in) {
  SetDevice(&device);
  device.Settings().cameraMode = kViewModePerspective;
  device.SetClearColourFlag(true);
  device.SetViewport(ScreenRect(0, 0, kSide, kSide));
  device.SetDefaultStates();
  if (!device.BeginFrame(kBackground)) return {};
  const Matrix4 world;
  const Matrix4 view = Matrix4::Translation(0.0f, 0.0f, 1000.0f);
  Matrix4 projection;
  MakeOrthoMatrix(projection, kHalf, 1.0f, 1.0f, 5000.0f);
  device.SetTransforms(world, view, projection, view, view * projection);
  device.SetModelUV(Matrix4(), Matrix4());
  device.SetWorldToUV(in.worldToUV);
  device.SetEyePos(Point3(0.0f, 0.0f, -1000.0f));
  device.SetLightDir(Point3(0.0f, 0.0f, 1.0f));
  device.SetTerrainLightDir(Point3(0.0f, 0.0f, 1.0f));
  device.SetLightDiffuse(0.7f, 0.7f, 0.7f);
  device.SetLightAmbient(0.2f, 0.2f, 0.2f);
  device.SetTexture0(in.texture);
  device.SetDiffuseColor(1.0f, 1.0f, 1.0f, in.diffuseAlpha);
  device.SetGreyFlag(in.grey);
  device.SetRenderKind(in.kind);

  const float corners[4][2] = {{-kHalf, -kHalf}, {-kHalf, kHalf}, {kHalf, kHalf}, {kHalf, -kHalf}};
  const float uvs[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  const uint32_t colour = (static_cast<uint32_t>(in.vertexAlpha) << 24) | 0xFFFFFFu;
  IndexBuffer indices(6);
  indices.Edit() = {0, 1, 2, 0, 2, 3};
  VertexBuffer mesh(4);
  StreamBuffer colours(4);
  ColouredBuffer coloured(4);
  ScreenBuffer screen(4);
  for (int i = 0; i < 4; ++i) {
    const float x = corners[i][0], y = corners[i][1], u = uvs[i][0], v = uvs[i][1];
    mesh.Edit()[i] = Vertex{x, y, 0.0f, 0.0f, 0.0f, -1.0f, u, v};
    colours.Edit()[i] = colour;
    coloured.Edit()[i] = Coloured{x, y, 0.0f, colour, u, v};
    const float sx = (x / kHalf + 1.0f) * 0.5f * kSide, sy = (1.0f - y / kHalf) * 0.5f * kSide;
    screen.Edit()[i] = ScreenVertex{sx, sy, 0.5f, 1.0f, colour, u, v};
  }
  switch (in.layout) {
    case Layout::kMesh: device.SetStream32(&mesh); break;
    case Layout::kMeshColoured:
      device.SetStream32(&mesh);
      device.SetColorStream(&colours, 1);
      break;
    case Layout::kColoured: device.SetStream24(&coloured); break;
    case Layout::kScreen: device.SetStream28(&screen); break;
  }
  device.SetIndices(&indices);
  device.DrawIndexedList(0, 0, 4, 2);
  device.SetGreyFlag(false);
  device.EndFrame(nullptr);
  if (auto* software = dynamic_cast<SwDevice*>(&device)) return software->ReadBackBuffer();
  if (auto* hardware = dynamic_cast<HwDevice*>(&device)) return hardware->ReadBackBuffer();
  return {};
}

// The world-to-texture mapping of the test quad: its width and height run
// over 0 to 1 in u and v.
Matrix4 QuadToUV() {
  Matrix4 m;
  m(0, 0) = 0.5f / kHalf;
  m(1, 1) = 0.5f / kHalf;
  m(2, 2) = 0.0f;
  m(3, 0) = 0.5f;
  m(3, 1) = 0.5f;
  return m;
}

// A gradient texture key from opaque red to opaque blue.
const QString kRedToBlue = QStringLiteral("RedToBlue*1*4294901760*4278190335");

class GreyEffectsTest : public GlDeviceFixture {
 protected:
  static void SetUpTestSuite() {
    services_ = new DefaultRenderServices;
    previousServices_ = SetRenderServices(services_);
    MakeDevice(nullptr, kSide, kSide);
    sw_ = new SwDevice;
    if (!sw_->Init(nullptr, nullptr)) {
      delete sw_;
      sw_ = nullptr;
    } else {
      sw_->SetBackBufferSize(kSide, kSide);
    }
    opaque_ = SolidTexture("GreyEffectsOpaque", 0xFFDC3C1Eu, false).release();
    cutOut_ = SolidTexture("GreyEffectsCutOut", 0xA0DC3C1Eu, true).release();
  }
  static void TearDownTestSuite() {
    delete opaque_;
    opaque_ = nullptr;
    delete cutOut_;
    cutOut_ = nullptr;
    delete sw_;
    sw_ = nullptr;
    DropDevice();
    SetRenderServices(previousServices_);
    delete services_;
    services_ = nullptr;
  }
  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    if (sw_ == nullptr) GTEST_SKIP() << "the software device could not be started";
    previousRenderer_ = SetPlanRenderer(nullptr);
    InstallPlanRenderer();
    InstallMaterialServices();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    UninstallMaterialServices();
    UninstallPlanRenderer();
    SetPlanRenderer(previousRenderer_);
    SetDevice(device_);
  }

  static inline DefaultRenderServices* services_ = nullptr;
  static inline RenderServices* previousServices_ = nullptr;
  static inline SwDevice* sw_ = nullptr;
  static inline Texture* opaque_ = nullptr;
  static inline Texture* cutOut_ = nullptr;
  PlanRenderer* previousRenderer_ = nullptr;
};

// Every grey kind that has an effect, reached from a base kind through the
// grey flag: the OpenGL picture matches the software one.
TEST_F(GreyEffectsTest, EachGreyKindDrawsOnOpenGlAsOnTheSoftwareDevice) {
  struct Case {
    const char* name;
    int kind;
    int grey;
    Layout layout;
    bool cutOut;  // the texture has alpha 160 and says so
    float diffuseAlpha;
    uint8_t vertexAlpha;
  };
  const Case cases[] = {
      {"model", 0, 103, Layout::kMesh, false, 1.0f, 255},
      {"model, cut out", 0, 103, Layout::kMesh, true, 1.0f, 255},
      {"see-through model", 16, 104, Layout::kMesh, false, 0.6f, 255},
      {"see-through picture", 16, 104, Layout::kMesh, true, 0.6f, 255},
      {"glass", 13, 105, Layout::kMesh, false, 1.0f, 255},
      {"decal", 20, 106, Layout::kMesh, true, 0.7f, 255},
      {"gradient appearance", 81, 107, Layout::kMesh, false, 0.6f, 255},
      {"picture on a model", 23, 108, Layout::kMesh, false, 1.0f, 255},
      {"model faded per vertex", 18, 109, Layout::kMeshColoured, false, 0.7f, 128},
      {"draped accent", 27, 110, Layout::kMesh, false, 1.0f, 255},
      {"gradient of a plan shape", 35, 111, Layout::kMesh, false, 1.0f, 255},
      {"plan shape of a model", 26, 112, Layout::kMesh, false, 1.0f, 255},
      {"plan picture", 85, 113, Layout::kColoured, false, 1.0f, 176},
      {"lifted plan picture", 86, 114, Layout::kColoured, true, 1.0f, 255},
      {"opaque plan picture", 87, 115, Layout::kColoured, false, 1.0f, 255},
      {"plan fill", 88, 116, Layout::kColoured, false, 1.0f, 176},
      {"lifted plan fill", 89, 117, Layout::kColoured, true, 1.0f, 255},
      {"opaque plan fill", 90, 118, Layout::kColoured, false, 1.0f, 255},
      {"gradient fill", 82, 119, Layout::kColoured, false, 1.0f, 176},
      {"lifted gradient fill", 83, 120, Layout::kColoured, true, 1.0f, 255},
      {"opaque gradient fill", 84, 121, Layout::kColoured, false, 1.0f, 255},
      {"photo object", 77, 126, Layout::kColoured, true, 1.0f, 255},
      {"photo region", 76, 127, Layout::kScreen, false, 1.0f, 176},
  };
  constexpr double kTolerance = 6.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawInputs in;
    in.kind = c.kind;
    in.grey = true;
    in.layout = c.layout;
    in.texture = c.cutOut ? cutOut_ : opaque_;
    in.diffuseAlpha = c.diffuseAlpha;
    in.vertexAlpha = c.vertexAlpha;
    in.worldToUV = QuadToUV();
    const QImage software = DrawQuad(*sw_, in);
    const QImage hardware = DrawQuad(*device_, in);
    // The device drew the grey kind, with the grey kind's vertex layout.
    EXPECT_EQ(device_->GetRenderKind(), c.grey);
    EXPECT_EQ(device_->GetVertexDeclaration(), RenderKindVertexFormat(c.grey));
    ASSERT_FALSE(software.isNull());
    ASSERT_FALSE(hardware.isNull());
    const std::array<double, 3> sw = MiddleMean(software);
    const std::array<double, 3> gl = MiddleMean(hardware);
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_NEAR(gl[channel], sw[channel], kTolerance)
          << "software " << Describe(sw) << ", OpenGL " << Describe(gl);
    }
    // Something was drawn: the picture is not the background.
    const double away = std::max({std::fabs(sw[0] - 40.0), std::fabs(sw[1] - 90.0),
                                  std::fabs(sw[2] - 200.0)});
    EXPECT_GT(away, 20.0) << Describe(sw);
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

// Water on an inactive layer: each device draws it neutral grey, in the
// light grey range of the dimmed colours.
TEST_F(GreyEffectsTest, WaterOfAnInactiveLayerIsGreyOnBothDevices) {
  DrawInputs in;
  in.kind = 54;
  in.grey = true;
  in.layout = Layout::kMeshColoured;
  in.texture = opaque_;
  for (::Device* device : {static_cast<::Device*>(sw_), static_cast<::Device*>(device_)}) {
    const std::array<double, 3> c = MiddleMean(DrawQuad(*device, in));
    SCOPED_TRACE(device == sw_ ? "software" : "OpenGL");
    EXPECT_EQ(device->GetRenderKind(), 128);
    EXPECT_NEAR(c[0], c[1], 2.0) << Describe(c);
    EXPECT_NEAR(c[1], c[2], 2.0) << Describe(c);
    EXPECT_GE(c[0], 122.0) << Describe(c);
    EXPECT_LE(c[0], 189.0) << Describe(c);
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

// One channel (0 red, 1 green, 2 blue) of the pixel row through the middle
// of the picture, left to right.
std::vector<int> MiddleRow(const QImage& picture, int channel) {
  std::vector<int> row;
  for (int x = 0; x < picture.width(); ++x) {
    const QRgb p = picture.pixel(x, picture.height() / 2);
    row.push_back(channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p));
  }
  return row;
}

// A gradient on a model's plan appearance (kind 81) and on an accent's plan
// piece (kind 35), mapped over the object's bounds: red at the left edge,
// blue at the right, one ramp between, and blended by the diffuse alpha.
TEST_F(GreyEffectsTest, GradientOfAModelIsLaidOnceOverItsBoundsAndBlended) {
  Texture* gradient = services_->GetTexture(kRedToBlue, false, true, false);
  ASSERT_NE(gradient, nullptr);
  Matrix4 mapping;
  MakeBoxTextureMatrix(mapping, BoundingBox(Point3(-kHalf, -kHalf, 0), Point3(kHalf, kHalf, 0)),
                       0.0f);
  struct Case {
    int kind;
    float alpha;
  };
  for (const Case& c : {Case{81, 1.0f}, Case{35, 1.0f}, Case{81, 0.5f}, Case{35, 0.5f}}) {
    for (::Device* device : {static_cast<::Device*>(sw_), static_cast<::Device*>(device_)}) {
      SCOPED_TRACE(std::string(device == sw_ ? "software, kind " : "OpenGL, kind ") +
                   std::to_string(c.kind) + ", alpha " + std::to_string(c.alpha));
      DrawInputs in;
      in.kind = c.kind;
      in.texture = gradient;
      in.diffuseAlpha = c.alpha;
      in.worldToUV = mapping;
      const QImage picture = DrawQuad(*device, in);
      ASSERT_FALSE(picture.isNull());
      const std::vector<int> red = MiddleRow(picture, 0);
      const std::vector<int> blue = MiddleRow(picture, 2);
      // Over the blue background (40, 90, 200) at the alpha.
      const double a = c.alpha;
      EXPECT_NEAR(red.front(), 255 * a + 40 * (1 - a), 12);
      EXPECT_NEAR(blue.front(), 200 * (1 - a), 12);
      EXPECT_NEAR(red.back(), 40 * (1 - a), 12);
      EXPECT_NEAR(blue.back(), 255 * a + 200 * (1 - a), 12);
      // One ramp: red never rises from left to right.
      for (size_t x = 1; x < red.size(); ++x) EXPECT_LE(red[x], red[x - 1] + 2) << x;
    }
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

// A plan fill in a gradient material through the plan renderer, where it
// lies and lifted: the gradient spans the fill's bounds once, at the
// fill's opacity, on both devices; on an inactive layer it is grey.
TEST_F(GreyEffectsTest, GradientPlanFillIsLaidOnceOverItsBoundsAtItsOpacity) {
  PlanRenderer* renderer = GetPlanRenderer();
  ASSERT_NE(renderer, nullptr);
  // A square of 48 units, facing up, in the middle of the view.
  const std::vector<Point3> square = {{-24, 0, 24}, {24, 0, 24}, {24, 0, -24}, {-24, 0, -24}};
  std::unique_ptr<PlanFill> fill = renderer->CreateFill();
  fill->BuildFromLoop(square, true, true);
  ObjectMaterial material;
  material.Init(4, kRedToBlue, QString(), QString(), QString(), 0, 1, 0);
  const BoundingBox bounds(Point3(-24, 0, -24), Point3(24, 0, 24));
  struct Case {
    const char* name;
    float opacity;
    float elevation;
    bool grey;
  };
  const Case cases[] = {
      {"opaque", 1.0f, kPlanNoElevation, false},
      {"half", 0.5f, kPlanNoElevation, false},
      {"lifted", 1.0f, 6.0f, false},
      {"inactive layer", 1.0f, kPlanNoElevation, true},
  };
  for (const Case& c : cases) {
    for (::Device* device : {static_cast<::Device*>(sw_), static_cast<::Device*>(device_)}) {
      SCOPED_TRACE(std::string(c.name) + (device == sw_ ? ", software" : ", OpenGL"));
      SetDevice(device);
      device->Settings().cameraMode = kViewModePlan;
      device->SetClearColourFlag(true);
      device->SetViewport(ScreenRect(0, 0, kSide, kSide));
      device->SetDefaultStates();
      ASSERT_TRUE(device->BeginFrame(0xFF000000u));
      {
        // Looking down at the origin, one unit a pixel.
        Matrix4 view, projection;
        MakeLookAtMatrix(view, Point3(0, 100, 0), Point3(0, 0, 0), Point3(0, 0, 1));
        MakeOrthoMatrix(projection, kSide / 2.0f, 1.0f, 1.0f, 1000.0f);
        RenderContext context(view, projection);
        device->SetGreyFlag(c.grey);
        renderer->DrawFillTextured(context, *fill, material, bounds, c.opacity, c.elevation);
        device->SetGreyFlag(false);
      }
      device->EndFrame(nullptr);
      QImage picture;
      if (auto* software = dynamic_cast<SwDevice*>(device)) picture = software->ReadBackBuffer();
      if (auto* hardware = dynamic_cast<HwDevice*>(device)) picture = hardware->ReadBackBuffer();
      ASSERT_FALSE(picture.isNull());
      const std::vector<int> red = MiddleRow(picture, 0);
      const std::vector<int> green = MiddleRow(picture, 1);
      const std::vector<int> blue = MiddleRow(picture, 2);
      // The fill covers columns 8 to 55; outside it the background stays.
      EXPECT_LT(red[4] + blue[4], 8);
      EXPECT_LT(red[59] + blue[59], 8);
      const int first = 8, last = 55;
      if (c.grey) {
        // Grey of red on the left, grey of blue on the right: light greys
        // that follow the luminance.
        for (int x = first; x <= last; ++x) {
          EXPECT_NEAR(red[x], green[x], 2) << x;
          EXPECT_NEAR(green[x], blue[x], 2) << x;
          EXPECT_GE(red[x], 124) << x;
          EXPECT_LE(red[x], 150) << x;
        }
        EXPECT_GT(red[first], red[last]);
        continue;
      }
      const double top = 255.0 * c.opacity;
      EXPECT_NEAR(red[first], top, 12);
      EXPECT_NEAR(blue[first], 0.0, 12);
      EXPECT_NEAR(red[last], 0.0, 12);
      EXPECT_NEAR(blue[last], top, 12);
      EXPECT_NEAR(red[(first + last) / 2], top / 2, 16);
      EXPECT_LT(green[(first + last) / 2], 8);
      // One ramp over the whole fill.
      for (int x = first + 1; x <= last; ++x) {
        EXPECT_LE(red[x], red[x - 1] + 2) << x;
        EXPECT_GE(blue[x], blue[x - 1] - 2) << x;
      }
    }
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

}  // namespace
