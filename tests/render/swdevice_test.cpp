// The software device, headless: creation, what each operation hands to
// the rasterizer, fans turned into triangle lists, textured draws read back
// pixel by pixel, the still frame, off-screen pictures and the frame-rate
// text.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/vertex.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "render/swdevice.h"
#include "render/swrasterizer.h"
#include "render/texture.h"
#include "support/fakeapp.h"
#include "support/texeltexture.h"

namespace {

constexpr int kSide = 64;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr int kModelKind = 0;

uint32_t Rgb(QRgb pixel) { return pixel & 0xFFFFFFu; }

// A texel of 255 modulated by a vertex colour of 255 comes out as 254.
constexpr uint32_t kModulatedWhite = 0xFEFEFEu;

class SwDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = std::make_unique<SwDevice>();
    device_->SetBackBufferSize(kSide, kSide);
    ASSERT_TRUE(device_->Init(nullptr, nullptr));
    // Single-threaded and many-threaded runs give the same pixels; the
    // tests use the default.
    white_ = MakeTexture(QStringLiteral("sw-white"), 1, 1, {0xFFFFFFFFu});
  }

  void TearDown() override {
    if (device_ && device_->InScene()) device_->EndFrame(nullptr);
  }

  // A texture resource holding texels made here (rows top-down).
  static std::unique_ptr<Texture> MakeTexture(const QString& name, int width, int height,
                                              const std::vector<uint32_t>& texels) {
    return TexelTexture(name, width, height, texels);
  }

  // Begins a frame cleared to the colour and sets what an unlit model
  // draw needs: identity transforms (vertices in clip space) and full
  // light on a normal facing the light.
  void BeginFrame(uint32_t clear = kBlack) {
    SwDevice& device = *device_;
    device.SetClearColourFlag(true);
    device.SetViewport(ScreenRect(0, 0, kSide, kSide));
    ASSERT_TRUE(device.BeginFrame(clear));
    SetModelStates();
  }

  void SetModelStates() {
    SwDevice& device = *device_;
    device.SetDefaultStates();
    const Matrix4 identity;
    device.SetTransforms(identity, identity, identity, identity, identity);
    device.SetModelUV(identity, identity);
    device.SetLightDir(Point3(0, 0, 1));
    device.SetLightDiffuse(1, 1, 1);
    device.SetLightAmbient(0, 0, 0);
    device.SetDiffuseColor(1, 1, 1, 1);
    device.SetRenderKind(kModelKind);
  }

  // A mesh vertex in clip space (y up) facing the light.
  static Vertex At(float x, float y, float u = 0.0f, float v = 0.0f) {
    Vertex vertex{};
    vertex.x = x;
    vertex.y = y;
    vertex.z = 0.5f;
    vertex.nx = 0.0f;
    vertex.ny = 0.0f;
    vertex.nz = -1.0f;
    vertex.u = u;
    vertex.v = v;
    return vertex;
  }

  // A quad from (left, top) to (right, bottom) in clip space with texture
  // coordinates from the top left; clockwise on the screen (y down), the
  // front faces of the default culling.
  void SetQuad(float left, float top, float right, float bottom) {
    vertices_ = std::make_unique<VertexBuffer>(4);
    Vertex* v = vertices_->EditData();
    v[0] = At(left, top, 0, 0);
    v[1] = At(right, top, 1, 0);
    v[2] = At(left, bottom, 0, 1);
    v[3] = At(right, bottom, 1, 1);
    const uint16_t clockwise[6] = {0, 1, 2, 2, 1, 3};
    indices_ = std::make_unique<IndexBuffer>(clockwise, 6);
  }

  void DrawQuad(Texture* texture) {
    SwDevice& device = *device_;
    device.SetTexture0(texture);
    device.SetStream32(vertices_.get());
    device.SetIndices(indices_.get());
    device.DrawIndexedList(0, 0, 4, 2);
  }

  QImage EndFrame() {
    device_->EndFrame(nullptr);
    return device_->ReadBackBuffer();
  }

  // The pixels of the picture that are not the colour.
  static int CountOther(const QImage& picture, uint32_t rgb) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        if (Rgb(picture.pixel(x, y)) != rgb) ++count;
      }
    }
    return count;
  }

  FakeApp app_;
  std::unique_ptr<SwDevice> device_;
  std::unique_ptr<Texture> white_;
  std::unique_ptr<VertexBuffer> vertices_;
  std::unique_ptr<IndexBuffer> indices_;
};

TEST_F(SwDeviceTest, CreatesALowEndDeviceWithBuffersOfTheRequestedSize) {
  SwDevice& device = *device_;
  const QStringList& log = app_.logLines;
  EXPECT_TRUE(log.contains(QStringLiteral("Software renderer: Creating device.")));
  EXPECT_EQ(log.filter(QStringLiteral("Using display format ")).size(), 1);
  EXPECT_TRUE(log.contains(QStringLiteral("Device creation succeeded Using HAL device.")));
  EXPECT_TRUE(app_.fatalErrors.isEmpty());
  EXPECT_EQ(GetDevice(), &device);
  EXPECT_TRUE(device.IsLowEnd());
  EXPECT_EQ(device.QualityLevel(), 0);
  EXPECT_EQ(device.VideoMemoryClass(), 0);
  const std::vector<std::pair<int, int>> modes = {{640, 480}, {800, 600}};
  EXPECT_EQ(device.Resolutions(), modes);

  const QImage picture = device.ReadBackBuffer();
  EXPECT_EQ(picture.size(), QSize(kSide, kSide));
  EXPECT_EQ(picture.format(), QImage::Format_RGB32);
  const SwRasterState& state = device.Rasterizer().State();
  EXPECT_EQ(state.width, kSide);
  EXPECT_EQ(state.height, kSide);
  EXPECT_EQ(state.halfWidth, kSide / 2.0f);
  // The span routines read 16 bytes at a time from the drawing areas.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(state.depthBits) % 16, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(state.stencilBits) % 16, 0u);
}

TEST_F(SwDeviceTest, MaxRenderTargetSizeIs2048WhateverIsAsked) {
  for (int side : {0, 1, 256, 2048, 4096, 100000}) {
    EXPECT_EQ(device_->GetMaxRenderTargetSize(side), 2048) << side;
  }
}

TEST_F(SwDeviceTest, TheRasterizerNeverDrawsOutsideTheBuffers) {
  // A viewport larger than the buffers keeps the rasterizer's screen to
  // them.
  device_->SetViewport(ScreenRect(0, 0, 4 * kSide, 3 * kSide));
  const SwRasterState& state = device_->Rasterizer().State();
  EXPECT_EQ(state.width, kSide);
  EXPECT_EQ(state.height, kSide);
  device_->SetViewport(ScreenRect(0, 0, 32, 16));
  EXPECT_EQ(state.width, 32);
  EXPECT_EQ(state.height, 16);
}

TEST_F(SwDeviceTest, StencilEnableMinusOneKeepsTheEarlierEnable) {
  struct Case {
    int earlierEnable;
    int expectedReference;
  } cases[] = {{1, 5}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.earlierEnable);
    device_->SetStencil(c.earlierEnable, -1, -1, 9);
    device_->SetStencil(-1, -1, -1, 5);
    EXPECT_EQ(device_->StencilReference(), c.expectedReference);
    EXPECT_EQ(device_->StencilEnabled(), c.earlierEnable != 0);
    // Reference -1 leaves it alone; only the low byte counts.
    device_->SetStencil(-1, -1, -1, -1);
    EXPECT_EQ(device_->StencilReference(), c.expectedReference);
  }
  device_->SetStencil(1, -1, -1, 0x1FE);
  EXPECT_EQ(device_->StencilReference(), 0xFE);
}

TEST_F(SwDeviceTest, OperationsHandTheRasterizerItsConventions) {
  SwDevice& device = *device_;
  const SwRasterState& state = device.Rasterizer().State();
  device.SetLightDir(Point3(1, -2, 3));
  device.SetTerrainLightDir(Point3(0, 1, 0));
  EXPECT_EQ(state.lightDir, Point3(-1, 2, -3));
  EXPECT_EQ(state.terrainLightDir, Point3(0, -1, 0));
  device.SetLightAmbient(1.0f, 0.5f, 0.0f);
  EXPECT_EQ(state.ambient[0], 255.0f);
  EXPECT_EQ(state.ambient[1], 127.5f);
  EXPECT_EQ(state.ambient[2], 0.0f);
  device.SetDiffuseColor(1.0f, 0.5f, 0.0f, 1.0f);
  EXPECT_EQ(state.diffusePacked, 0xFFFF7F00u);
  EXPECT_EQ(device.GetDiffuseColor(), Color4(1.0f, 0.5f, 0.0f, 1.0f));
  device.SetCullMode(kCullClockwise);
  EXPECT_TRUE(state.cull);
  device.SetCullMode(kCullNone);
  EXPECT_FALSE(state.cull);
  device.SetRenderKind(42);
  EXPECT_EQ(state.renderKind, 42);
}

TEST_F(SwDeviceTest, TexturedQuadGivesTheExactTexelsModulated) {
  auto texture = MakeTexture(QStringLiteral("sw-quad"), 2, 2,
                             {0xFFFF0000u, 0xFF00FF00u,    // top row: red, green
                              0xFF0000FFu, 0xFFFFFFFFu});  // bottom row: blue, white
  BeginFrame();
  SetQuad(-1, 1, 1, -1);
  DrawQuad(texture.get());
  const QImage picture = EndFrame();
  ASSERT_EQ(picture.size(), QSize(kSide, kSide));
  struct Case {
    int x, y;
    uint32_t rgb;
  } cases[] = {{16, 16, 0xFE0000}, {48, 16, 0x00FE00}, {16, 48, 0x0000FE}, {48, 48, 0xFEFEFE},
               {0, 0, 0xFE0000},   {63, 63, 0xFEFEFE}};
  for (const Case& c : cases) {
    EXPECT_EQ(Rgb(picture.pixel(c.x, c.y)), c.rgb) << c.x << "," << c.y;
  }
}

TEST_F(SwDeviceTest, ADrawOutsideItsBuffersDrawsNothing) {
  struct Case {
    const char* what;
    int baseVertex, startIndex, vertexCount, triangles;
  } cases[] = {
      {"indices beyond the index buffer", 0, 3, 4, 2},
      {"vertices beyond the vertex buffer", 2, 0, 4, 2},
      {"negative base vertex", -1, 0, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BeginFrame();
    SetQuad(-1, 1, 1, -1);
    device_->SetTexture0(white_.get());
    device_->SetStream32(vertices_.get());
    device_->SetIndices(indices_.get());
    device_->DrawIndexedList(c.baseVertex, c.startIndex, c.vertexCount, c.triangles);
    EXPECT_EQ(CountOther(EndFrame(), 0), 0);
  }
}

// Fans become triangle lists (0, i, i + 1): a fan of 3 is one triangle, a
// long fan needs more indices than the stack holds.
TEST_F(SwDeviceTest, FansDrawEveryTriangle) {
  // One triangle: the top-left half of the screen.
  {
    BeginFrame();
    device_->SetTexture0(white_.get());
    const Vertex fan[3] = {At(-1, 1), At(1, 1), At(-1, -1)};
    device_->DrawFan32(fan, 3);
    const QImage picture = EndFrame();
    EXPECT_EQ(Rgb(picture.pixel(8, 8)), kModulatedWhite);
    EXPECT_EQ(Rgb(picture.pixel(56, 56)), 0u);
  }
  // Two vertices are no triangle.
  {
    BeginFrame();
    device_->SetTexture0(white_.get());
    const Vertex fan[2] = {At(-1, 1), At(1, 1)};
    device_->DrawFan32(fan, 2);
    EXPECT_EQ(CountOther(EndFrame(), 0), 0);
  }
  // 90 vertices, 88 triangles, 264 indices: the centre and 89 points along
  // the border of the screen, clockwise from the top-left corner round to
  // it again. Every pixel is covered only when every triangle is drawn.
  {
    std::vector<Vertex> fan;
    fan.push_back(At(0, 0));
    const int points = 89;
    const int perSide = (points - 1) / 4;  // 22 steps a side
    for (int i = 0; i < points; ++i) {
      const int side = std::min(i / perSide, 3);
      const float f = static_cast<float>(i - side * perSide) / perSide;
      const float along = i == points - 1 ? 1.0f : f;
      switch (side) {
        case 0: fan.push_back(At(-1 + 2 * along, 1)); break;   // top, rightwards
        case 1: fan.push_back(At(1, 1 - 2 * along)); break;    // right, down
        case 2: fan.push_back(At(1 - 2 * along, -1)); break;   // bottom, leftwards
        default: fan.push_back(At(-1, -1 + 2 * along)); break;  // left, up
      }
    }
    ASSERT_EQ(fan.size(), 90u);
    BeginFrame();
    device_->SetTexture0(white_.get());
    device_->DrawFan32(fan.data(), static_cast<int>(fan.size()));
    EXPECT_EQ(CountOther(EndFrame(), kModulatedWhite), 0);
  }
}

TEST_F(SwDeviceTest, CapturingOnALostDeviceRendersNothing) {
  int renders = 0;
  device_->SetStillFrameRenderer([&renders] { ++renders; });
  device_->MarkLost();
  device_->CaptureStillFrame();
  EXPECT_EQ(device_->GetStillFramePass(), 0);
  EXPECT_EQ(renders, 0);
}

TEST_F(SwDeviceTest, TheStillFrameIsShownUntilDropped) {
  auto red = MakeTexture(QStringLiteral("sw-red"), 1, 1, {0xFFFF0000u});
  int passDuringCapture = -1;
  device_->SetStillFrameRenderer([&] {
    passDuringCapture = device_->GetStillFramePass();
    BeginFrame();
    SetQuad(-1, 1, 0, -1);  // the left half
    DrawQuad(red.get());
    device_->EndFrame(nullptr);
    device_->Present();
  });
  device_->CaptureStillFrame();
  EXPECT_EQ(passDuringCapture, 1);
  EXPECT_EQ(device_->GetStillFramePass(), 2);

  // A frame that draws nothing shows the kept picture, not the clear
  // colour; one that draws adds to it.
  BeginFrame(0xFF0000FFu);
  QImage picture = EndFrame();
  EXPECT_EQ(Rgb(picture.pixel(16, 32)), 0xFE0000u);
  EXPECT_EQ(Rgb(picture.pixel(48, 32)), 0u);
  BeginFrame(0xFF0000FFu);
  SetQuad(0, 1, 1, -1);  // the right half
  DrawQuad(white_.get());
  picture = EndFrame();
  EXPECT_EQ(Rgb(picture.pixel(16, 32)), 0xFE0000u);
  EXPECT_EQ(Rgb(picture.pixel(48, 32)), kModulatedWhite);
  // The kept depth holds the red half: a draw behind it does not show.
  BeginFrame(0xFF0000FFu);
  SetQuad(-1, 1, 1, -1);
  vertices_->Edit();
  for (int i = 0; i < 4; ++i) vertices_->EditData()[i].z = 0.9f;
  DrawQuad(white_.get());
  picture = EndFrame();
  EXPECT_EQ(Rgb(picture.pixel(16, 32)), 0xFE0000u);
  EXPECT_EQ(Rgb(picture.pixel(48, 32)), kModulatedWhite);

  device_->DropStillFrame();
  EXPECT_EQ(device_->GetStillFramePass(), 0);
  BeginFrame(0xFF0000FFu);
  EXPECT_EQ(CountOther(EndFrame(), 0x0000FF), 0);
}

TEST_F(SwDeviceTest, OffscreenPictureHasTheRequestedSizeAndLeavesTheViewAlone) {
  auto red = MakeTexture(QStringLiteral("sw-red"), 1, 1, {0xFFFF0000u});
  // The view's last frame, all blue.
  BeginFrame(0xFF0000FFu);
  const QImage before = EndFrame();

  OffscreenRequest request;
  request.width = 40;
  request.height = 24;
  request.clearColour = 0xFF00FF00u;
  request.draw = [&](RenderContext&) {
    SetModelStates();
    SetQuad(-1, 1, 0, -1);  // the left half
    DrawQuad(red.get());
  };
  const QImage picture = device_->RenderOffscreen(request, nullptr);
  ASSERT_EQ(picture.size(), QSize(40, 24));
  EXPECT_EQ(Rgb(picture.pixel(10, 12)), 0xFE0000u);
  EXPECT_EQ(Rgb(picture.pixel(30, 12)), 0x00FF00u);

  DeviceTexturePtr surface;
  EXPECT_TRUE(device_->RenderOffscreen(request, &surface).isNull());
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->Width(), 40);
  EXPECT_EQ(surface->Height(), 24);
  EXPECT_EQ(surface->Format(), static_cast<uint32_t>(kFormatX8R8G8B8));
  EXPECT_EQ(surface->LevelImage(0).pixel(30, 12), 0xFF00FF00u);

  EXPECT_EQ(device_->ReadBackBuffer(), before);
  EXPECT_EQ(device_->GetViewportRect(), ScreenRect(0, 0, kSide, kSide));
  EXPECT_FALSE(device_->IsOffscreen());
  const SwRasterState& state = device_->Rasterizer().State();
  EXPECT_EQ(state.width, kSide);

  // A size no target can have: no picture.
  request.width = 0;
  EXPECT_TRUE(device_->RenderOffscreen(request, nullptr).isNull());
  EXPECT_EQ(device_->ReadBackBuffer(), before);
}

TEST_F(SwDeviceTest, FrameRateTextFollowsTheMeasuringInterval) {
  struct Case {
    int frames;
    double updateMs, renderMs;
    bool walkthrough;
    const char* text;
  } cases[] = {
      {10, 100.0, 400.0, true, "20.0 fps"},  // 10 + 40 ms a frame
      {4, 1.0, 2.0, true, "1000.0 fps"},     // under a millisecond counts as one
      {0, 100.0, 400.0, true, ""},           // no frames measured
      {10, 100.0, 400.0, false, ""},         // only during the walkthrough
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    device_.reset();
    device_ = std::make_unique<SwDevice>();
    device_->SetBackBufferSize(kSide, kSide);
    ASSERT_TRUE(device_->Init(nullptr, nullptr));
    device_->Settings().frameStats = true;
    device_->Settings().walkthroughRunning = c.walkthrough;
    device_->SetFrameStatistics(c.frames, c.updateMs, c.renderMs);
    BeginFrame();
    {
      RenderContext context(Camera(), Matrix4(), ScreenRect(0, 0, kSide, kSide), 1.0f,
                            RenderContext::kPassView, nullptr);
      device_->EndFrame(&context);
    }
    EXPECT_EQ(device_->StatisticsText(), QString::fromLatin1(c.text));
  }
}

}  // namespace
