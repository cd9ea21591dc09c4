// Object-id shadows and the screen blends on both devices: a square caster
// floating over a square ground, drawn into an id map from a light, then
// seen from a camera with the shadow pass over the ground; a picture
// multiplied into the frame and a colour blended through a picture's blue;
// the two kinds that draw nothing. The software device's pictures follow
// its span routines exactly; the OpenGL effects must give the same pictures
// to within the rounding of their blends (the software device divides by
// 256 where GL divides by 255).
//
// Each device keeps its own id encoding: the software device writes the id
// itself as the pixel, the OpenGL device the id's "ObjectID" colour. Each
// shadow pass reads the id map its own device drew, as the program would.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "geometry/matrix4.h"
#include "render/device.h"
#include "render/devicetexture.h"
#include "render/gldevice.h"
#include "render/swdevice.h"
#include "render/texture.h"
#include "support/glfixture.h"

namespace {

constexpr int kSide = 64;  // every frame and the id map
constexpr uint32_t kSky = 0xFF9DB8D6u;
constexpr uint32_t kReceiverId = 2;
constexpr uint32_t kCasterId = 32767;

constexpr float kGroundHalf = 90.0f;  // the ground: x, z in [-90, 90] at height 0
constexpr float kCasterHalf = 20.0f;  // the caster: x, z in [-20, 20] at height 40
constexpr float kCasterHeight = 40.0f;

// The colours of the view pass and the shadow colour (r, g, b).
constexpr float kGroundColour[3] = {0.4f, 0.7f, 0.4f};
constexpr float kCasterColour[3] = {0.8f, 0.5f, 0.3f};
constexpr float kShadowColour[3] = {0.2f, 0.2f, 0.35f};

// A vertex of the coloured-shape kinds: position, ARGB colour, texture
// coordinates (24 bytes).
struct ColouredVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(ColouredVertex) == 24);

// A screen-space vertex: pixels from the top left, depth, 1 / w, ARGB
// colour, texture coordinates (28 bytes).
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

uint32_t Rgb(QRgb pixel) { return pixel & 0x00FFFFFFu; }

uint32_t PackRgb(const float (&c)[3]) {
  return ColorToArgb(Color4{c[0], c[1], c[2], 1.0f}) & 0x00FFFFFFu;
}

int ChannelDistance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

// Pixels whose channels lie more than `tolerance` apart.
int DifferingPixels(const QImage& a, const QImage& b, int tolerance) {
  if (a.size() != b.size()) return a.width() * a.height() + 1;
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      differing += ChannelDistance(a.pixel(x, y), b.pixel(x, y)) > tolerance;
  return differing;
}

// Pixels within a step or two of the colour.
int PixelsOf(const QImage& picture, uint32_t rgb) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      count += ChannelDistance(picture.pixel(x, y), 0xFF000000u | rgb) <= 2;
  return count;
}

// A one-level texture of the texels given (rows top-down).
std::unique_ptr<Texture> MakeTexture(const char* name, int side,
                                     const std::vector<uint32_t>& texels, bool alpha) {
  DeviceTexturePtr data = DeviceTexture::Create(side, side, 1, kFormatA8R8G8B8, kPoolManaged);
  std::memcpy(data->MutableBits(0), texels.data(), texels.size() * sizeof(uint32_t));
  auto texture = std::make_unique<Texture>(QString::fromLatin1(name));
  texture->AttachD3DTexture(data);
  texture->SetHasAlpha(alpha);
  return texture;
}

// A picture read back from a device as a texture. The software device's
// read-back reads the target's unused fourth byte as opaque, while its id
// pass wrote the whole pixel; the ids here fit in the other three bytes.
std::unique_ptr<Texture> IdMapTexture(const QImage& picture, bool software) {
  std::vector<uint32_t> texels(static_cast<size_t>(kSide) * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      texels[static_cast<size_t>(y) * kSide + x] =
          software ? Rgb(picture.pixel(x, y)) : picture.pixel(x, y);
  return MakeTexture(software ? "idshadow-map-sw" : "idshadow-map-gl", kSide, texels, false);
}

// A horizontal square at height h, front faces up (clockwise on the screen
// of a view from above with x to the right and z up the screen).
struct Square {
  VertexBuffer mesh{4};
  DeviceArray<ColouredVertex> coloured{4};
  IndexBuffer indices;

  Square(float half, float h) : indices(kIndices, 6) {
    const float xs[4] = {-half, half, -half, half};
    const float zs[4] = {half, half, -half, -half};
    Vertex* v = mesh.EditData();
    ColouredVertex* c = coloured.EditData();
    for (int i = 0; i < 4; ++i) {
      const float u = static_cast<float>(i & 1);
      const float w = static_cast<float>(i >> 1);
      v[i] = Vertex{xs[i], h, zs[i], 0.0f, 1.0f, 0.0f, u, w};
      c[i] = ColouredVertex{xs[i], h, zs[i], 0xFFFFFFFFu, u, w};
    }
  }

  // Draws the square in the kind; the coloured vertices for the kinds of
  // the coloured-shape format.
  void Draw(::Device& device, int kind, bool colouredFormat) {
    device.SetRenderKind(kind);
    if (colouredFormat) {
      device.SetStream24(&coloured);
    } else {
      device.SetStream32(&mesh);
    }
    device.SetIndices(&indices);
    device.DrawIndexedList(0, 0, 4, 2);
  }

  static constexpr uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
};

// Where the light and the camera stand, with their transforms.
struct Eye {
  Matrix4 view;
  Matrix4 projection;

  void Apply(::Device& device) const {
    const Matrix4 world;
    device.SetTransforms(world, view, projection, view, view * projection);
  }

  // The pixel that a world point lands on.
  std::pair<int, int> Pixel(const Point3& p) const {
    const Matrix4 m = view * projection;
    const auto column = [&](int c) {
      return p.x * m(0, c) + p.y * m(1, c) + p.z * m(2, c) + m(3, c);
    };
    const float x = column(0);
    const float y = column(1);
    const float w = column(3);
    return {static_cast<int>((x / w + 1.0f) * 0.5f * kSide),
            static_cast<int>((1.0f - y / w) * 0.5f * kSide)};
  }
};

// The light: straight lines from above, leaning 40 units in x per 100 down,
// so the shadow falls 16 units to the -x side of the caster.
Eye Light() {
  Eye light;
  MakeLookAtMatrix(light.view, Point3(40.0f, 100.0f, 0.0f), Point3(0.0f, 0.0f, 0.0f),
                   Point3(0.0f, 0.0f, 1.0f));
  OrthoMatrixLH(light.projection, 200.0f, 200.0f, 1.0f, 400.0f);
  return light;
}

Eye ViewCamera() {
  Eye camera;
  MakeLookAtMatrix(camera.view, Point3(0.0f, 170.0f, -160.0f), Point3(0.0f, 0.0f, 0.0f),
                   Point3(0.0f, 1.0f, 0.0f));
  MakePerspectiveMatrix(camera.projection, 0.8f, 1.0f, 10.0f, 2000.0f);
  return camera;
}

// World position to the id map's coordinates: the light's clip x and y
// from -1 to 1 become u and v from 0 to 1, v from the top.
Matrix4 WorldToIdMap(const Eye& light) {
  return light.view * light.projection * Matrix4::Scaling(0.5f, -0.5f, 1.0f) *
         Matrix4::Translation(0.5f, 0.5f, 0.0f);
}

class IdShadowEffectsTest : public GlDeviceFixture {
 protected:
  static void SetUpTestSuite() {
    MakeDevice(nullptr, kSide, kSide);
    sw_ = new SwDevice;
    if (!sw_->Init(nullptr, nullptr)) {
      delete sw_;
      sw_ = nullptr;
      return;
    }
    sw_->SetBackBufferSize(kSide, kSide);
  }
  static void TearDownTestSuite() {
    delete sw_;
    sw_ = nullptr;
    DropDevice();
  }

  // The software device always; the OpenGL device where one can be made.
  void SetUp() override {
    if (sw_ == nullptr) GTEST_SKIP() << "the software device could not be started";
    white_ = MakeTexture("idshadow-white", 1, {0xFFFFFFFFu}, false);
  }
  void TearDown() override {
    for (::Device* device : {static_cast<::Device*>(sw_), static_cast<::Device*>(device_)}) {
      if (device != nullptr && device->InScene()) device->EndFrame(nullptr);
    }
    SetDevice(sw_);
  }

  std::vector<::Device*> Devices() const {
    std::vector<::Device*> devices = {sw_};
    if (device_ != nullptr) devices.push_back(device_);
    return devices;
  }

  static bool IsSoftware(const ::Device& device) { return &device == sw_; }

  // Starts a frame cleared to the colour, unlit: a colour is its diffuse
  // colour (times the texel).
  static void Begin(::Device& device, uint32_t clear) {
    SetDevice(&device);
    device.SetClearColourFlag(true);
    device.SetViewport(ScreenRect(0, 0, kSide, kSide));
    device.SetDefaultStates();
    ASSERT_TRUE(device.BeginFrame(clear));
    const Matrix4 identity;
    device.SetModelUV(identity, identity);
    device.SetLightDir(Point3(0.0f, -1.0f, 0.0f));
    device.SetLightAmbient(1.0f, 1.0f, 1.0f);
    device.SetLightDiffuse(0.0f, 0.0f, 0.0f);
    device.SetDiffuseColor(1.0f, 1.0f, 1.0f, 1.0f);
  }

  static QImage Finish(::Device& device) {
    device.EndFrame(nullptr);
    if (auto* software = dynamic_cast<SwDevice*>(&device)) return software->ReadBackBuffer();
    if (auto* hardware = dynamic_cast<HwDevice*>(&device)) return hardware->ReadBackBuffer();
    return {};
  }

  static inline SwDevice* sw_ = nullptr;
  std::unique_ptr<Texture> white_;
};

// One scene of the shadow cases.
struct ShadowCase {
  const char* name;
  int idKind;          // the id pass
  int shadowKind;      // the shadow pass
  bool colouredFormat;  // the kinds draw position, colour, texture coordinates
  bool casterInMap;    // the caster is drawn into the id map
  bool cutOut;         // the ground's shadow pass has a see-through checker
};

const ShadowCase kShadowCases[] = {
    {"models", 94, 95, false, true, false},
    {"models without the caster in the map", 94, 95, false, false, false},
    {"models with a cut-out receiver", 94, 95, false, true, true},
    {"coloured shapes", 96, 97, true, true, false},
    {"coloured shapes without the caster in the map", 96, 97, true, false, false},
    {"coloured shapes with a cut-out receiver", 96, 97, true, true, true},
};

// The id pass makes a map in which the caster's pixels and the ground's
// hold their ids, as each device encodes them: the software device the id
// itself, the OpenGL device the "ObjectID" colour (red bits 0-4, green bits
// 5-9, blue bits 10-13 of the id, each in the high bits of its byte).
TEST_F(IdShadowEffectsTest, TheIdPassWritesEachObjectsIdWhereItIsNearestTheLight) {
  const Eye light = Light();
  Square ground(kGroundHalf, 0.0f);
  Square caster(kCasterHalf, kCasterHeight);
  const auto [cx, cy] = light.Pixel(Point3(0.0f, kCasterHeight, 0.0f));
  const auto [gx, gy] = light.Pixel(Point3(-60.0f, 0.0f, 60.0f));
  for (bool coloured : {false, true}) {
    for (::Device* device : Devices()) {
      SCOPED_TRACE(IsSoftware(*device) ? "software" : "OpenGL");
      SCOPED_TRACE(coloured ? "coloured shapes" : "models");
      Begin(*device, 0xFF000000u);
      light.Apply(*device);
      device->SetTexture0(white_.get());
      // The caster first: the ground drawn after it must not cover it.
      device->SetObjectId(kCasterId);
      caster.Draw(*device, coloured ? 96 : 94, coloured);
      device->SetObjectId(kReceiverId);
      ground.Draw(*device, coloured ? 96 : 94, coloured);
      const QImage map = Finish(*device);
      ASSERT_EQ(map.size(), QSize(kSide, kSide));
      const uint32_t casterPixel = IsSoftware(*device) ? kCasterId : 0xF8F878u;
      const uint32_t groundPixel = IsSoftware(*device) ? kReceiverId : 0x100000u;
      EXPECT_EQ(Rgb(map.pixel(cx, cy)), casterPixel) << std::hex << Rgb(map.pixel(cx, cy));
      EXPECT_EQ(Rgb(map.pixel(gx, gy)), groundPixel) << std::hex << Rgb(map.pixel(gx, gy));
    }
  }
}

// The shadow pass darkens the ground where the map shows another object:
// the shadow colour lies under the caster, displaced towards -x, and
// nowhere when the map holds the ground alone; the caster, drawn through the
// same pass with its own id, stays as it was where the map shows it. Ids are
// all the pass compares: a caster left out of the map would be darkened by
// the ground's id beneath it, so it is then not drawn through the pass. The two devices' pictures
// agree pixel for pixel but for a few along the shadow's edges, where the
// map's texels are met at slightly different coordinates.
TEST_F(IdShadowEffectsTest, TheShadowPassDarkensWhatTheMapShowsBehindAnotherObject) {
  const Eye light = Light();
  const Eye camera = ViewCamera();
  Square ground(kGroundHalf, 0.0f);
  Square caster(kCasterHalf, kCasterHeight);
  // An 8 x 8 checker of opaque and fully transparent texels.
  std::vector<uint32_t> checker(64);
  for (int i = 0; i < 64; ++i) {
    checker[static_cast<size_t>(i)] = ((i / 8 + i % 8) & 1) ? 0xFFFFFFFFu : 0x00FFFFFFu;
  }
  const auto cutOut = MakeTexture("idshadow-checker", 8, checker, true);
  const uint32_t shadow = PackRgb(kShadowColour);
  const uint32_t groundRgb = PackRgb(kGroundColour);
  const uint32_t casterRgb = PackRgb(kCasterColour);
  const auto [sx, sy] = camera.Pixel(Point3(-16.0f, 0.0f, 0.0f));
  const auto [cx, cy] = camera.Pixel(Point3(0.0f, kCasterHeight, 0.0f));

  for (const ShadowCase& c : kShadowCases) {
    SCOPED_TRACE(c.name);
    std::vector<QImage> pictures;
    for (::Device* device : Devices()) {
      SCOPED_TRACE(IsSoftware(*device) ? "software" : "OpenGL");
      // The id map.
      Begin(*device, 0xFF000000u);
      light.Apply(*device);
      device->SetTexture0(white_.get());
      if (c.casterInMap) {
        device->SetObjectId(kCasterId);
        caster.Draw(*device, c.idKind, c.colouredFormat);
      }
      device->SetObjectId(kReceiverId);
      ground.Draw(*device, c.idKind, c.colouredFormat);
      const auto map = IdMapTexture(Finish(*device), IsSoftware(*device));

      // The view: both squares in their colours, then the shadow pass.
      Begin(*device, kSky);
      camera.Apply(*device);
      device->SetTexture0(white_.get());
      device->SetDiffuseColor(kGroundColour[0], kGroundColour[1], kGroundColour[2], 1.0f);
      ground.Draw(*device, 0, false);
      device->SetDiffuseColor(kCasterColour[0], kCasterColour[1], kCasterColour[2], 1.0f);
      caster.Draw(*device, 0, false);

      device->SetTexture1(map.get());
      device->SetWorldToUV(WorldToIdMap(light));
      device->SetDiffuseColor(kShadowColour[0], kShadowColour[1], kShadowColour[2], 1.0f);
      device->SetTexture0(c.cutOut ? cutOut.get() : white_.get());
      device->SetObjectId(kReceiverId);
      ground.Draw(*device, c.shadowKind, c.colouredFormat);
      if (c.casterInMap) {
        device->SetTexture0(white_.get());
        device->SetObjectId(kCasterId);
        caster.Draw(*device, c.shadowKind, c.colouredFormat);
      }
      device->SetTexture1(nullptr);
      const QImage picture = Finish(*device);
      ASSERT_EQ(picture.size(), QSize(kSide, kSide));

      const int shadowPixels = PixelsOf(picture, shadow);
      if (!c.casterInMap) {
        EXPECT_EQ(shadowPixels, 0);
        EXPECT_LE(ChannelDistance(picture.pixel(sx, sy), 0xFF000000u | groundRgb), 2)
            << std::hex << Rgb(picture.pixel(sx, sy));
      } else if (!c.cutOut) {
        EXPECT_GT(shadowPixels, 100);
        EXPECT_LE(ChannelDistance(picture.pixel(sx, sy), 0xFF000000u | shadow), 2)
            << std::hex << Rgb(picture.pixel(sx, sy));
      } else {
        // The transparent half of the checker keeps the ground: about half
        // the full shadow is left.
        EXPECT_GT(shadowPixels, 40);
        EXPECT_LT(shadowPixels, 110);
      }
      EXPECT_LE(ChannelDistance(picture.pixel(cx, cy), 0xFF000000u | casterRgb), 2)
          << "the caster shadows itself: " << std::hex << Rgb(picture.pixel(cx, cy));
      pictures.push_back(picture);
    }
    if (pictures.size() == 2) {
      EXPECT_LE(DifferingPixels(pictures[0], pictures[1], 3), kSide * kSide / 100)
          << "software and OpenGL pictures differ";
      EXPECT_LE(std::abs(PixelsOf(pictures[0], shadow) - PixelsOf(pictures[1], shadow)), 12);
    }
  }
}

// A screen quad over the whole frame, with the colour in every corner.
std::vector<ScreenVertex> FrameQuad(uint32_t colour) {
  const float s = static_cast<float>(kSide);
  return {{0.0f, 0.0f, 0.5f, 1.0f, colour, 0.0f, 0.0f},
          {s, 0.0f, 0.5f, 1.0f, colour, 1.0f, 0.0f},
          {s, s, 0.5f, 1.0f, colour, 1.0f, 1.0f},
          {0.0f, s, 0.5f, 1.0f, colour, 0.0f, 1.0f}};
}

// The screen blends over a grey frame through a 4 x 4 picture (each texel
// a 16 x 16 block of the frame): the multiply gives frame x texel per
// channel; the colour blend lays red over the frame by each texel's blue,
// leaving the frame alone where the blue is below 9.
TEST_F(IdShadowEffectsTest, TheScreenBlendsMultiplyAndBlendByBlueAlikeOnBothDevices) {
  constexpr uint32_t kGrey = 0xFF808080u;
  const std::vector<uint32_t> texels = {
      0xFFFFFFFFu, 0xFF000000u, 0xFF804020u, 0xFF20FF80u,  //
      0xFF000008u, 0xFF000009u, 0xFF000040u, 0xFF000080u,  //
      0xFF0000C8u, 0xFF0000FFu, 0xFFFF00FFu, 0xFF00FF00u,  //
      0x00000000u, 0x800000FFu, 0xFF404040u, 0xFFC0C0C0u};
  const auto picture = MakeTexture("idshadow-blends", 4, texels, false);
  const auto block = [](int i) { return std::make_pair((i % 4) * 16 + 8, (i / 4) * 16 + 8); };
  struct Case {
    const char* name;
    int kind;
    uint32_t colour;  // of the quad's corners
  } cases[] = {{"multiply", 98, 0xFF123456u}, {"colour by blue", 102, 0xFFFF0000u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<QImage> frames;
    for (::Device* device : Devices()) {
      SCOPED_TRACE(IsSoftware(*device) ? "software" : "OpenGL");
      Begin(*device, kGrey);
      device->SetTextureFiltering(0, true);
      device->SetTexture0(picture.get());
      device->SetRenderKind(c.kind);
      const std::vector<ScreenVertex> quad = FrameQuad(c.colour);
      device->DrawFan28(quad.data(), 4);
      frames.push_back(Finish(*device));
      const QImage& frame = frames.back();
      ASSERT_EQ(frame.size(), QSize(kSide, kSide));
      for (int i = 0; i < 16; ++i) {
        const auto [x, y] = block(i);
        const uint32_t t = texels[static_cast<size_t>(i)];
        const int blue = static_cast<int>(t & 0xFFu);
        int r, g, b;
        if (c.kind == 98) {
          r = 128 * static_cast<int>(t >> 16 & 0xFFu) / 256;
          g = 128 * static_cast<int>(t >> 8 & 0xFFu) / 256;
          b = 128 * blue / 256;
        } else {
          r = blue < 9 ? 128 : 128 + 127 * blue / 256;
          g = blue < 9 ? 128 : 128 - 128 * blue / 256;
          b = g;
        }
        EXPECT_LE(ChannelDistance(frame.pixel(x, y), qRgb(r, g, b)), 1)
            << "texel " << std::hex << t << ": " << Rgb(frame.pixel(x, y));
      }
    }
    if (frames.size() == 2) EXPECT_EQ(DifferingPixels(frames[0], frames[1], 1), 0);
  }
}

// The two grow kinds draw nothing on either device.
TEST_F(IdShadowEffectsTest, TheGrowKindsLeaveTheFrameAsItWas) {
  for (int kind : {100, 101}) {
    for (::Device* device : Devices()) {
      SCOPED_TRACE(IsSoftware(*device) ? "software" : "OpenGL");
      Begin(*device, kSky);
      device->SetTexture0(white_.get());
      device->SetRenderKind(kind);
      // A quad over the whole target in clip units, white.
      const ScreenVertex quad[4] = {{-1.0f, 1.0f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                    {1.0f, 1.0f, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
                                    {1.0f, -1.0f, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
                                    {-1.0f, -1.0f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f}};
      device->DrawFan28(quad, 4);
      const QImage frame = Finish(*device);
      EXPECT_EQ(PixelsOf(frame, kSky & 0xFFFFFFu), kSide * kSide) << "kind " << kind;
    }
  }
}

}  // namespace
