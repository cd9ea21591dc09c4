// The user clip planes of the water passes on both devices: a wall standing
// in the water, drawn with the refraction pass's water plane handed to the
// device in clip space, shows only below the water level, on the hardware
// device as on the software one; the same draw without the planes enabled
// shows the whole wall.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/plane.h"
#include "render/environment/waterreflection.h"
#include "render/rendercontext.h"
#include "render/swdevice.h"
#include "render/texture.h"
#include "support/glfixture.h"
#include "support/texeltexture.h"

namespace {

constexpr int kSide = 64;
constexpr uint32_t kClear = 0xFF000000u;
constexpr int kModelKind = 0;

uint32_t Rgb(QRgb pixel) { return pixel & 0x00FFFFFFu; }

class WaterClipGlTest : public SizedGlDeviceFixture<kSide> {
 protected:
  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    MakeLookAtMatrix(view_, Point3(0, 20, -200), Point3(0, 0, 0), Point3(0, 1, 0));
    PerspectiveFovMatrixLH(projection_, 0.8f, 1.0f, 1.0f, 1000.0f);
    // A wall 120 wide and high round the origin facing the eye; clockwise
    // on the screen, the front faces of the default culling.
    vertices_ = std::make_unique<VertexBuffer>(4);
    Vertex* v = vertices_->EditData();
    const float xs[4] = {-60, 60, -60, 60};
    const float ys[4] = {60, 60, -60, -60};
    for (int i = 0; i < 4; ++i) v[i] = {xs[i], ys[i], 0, 0, 0, -1, 0, 0};
    const uint16_t clockwise[6] = {0, 1, 2, 2, 1, 3};
    indices_ = std::make_unique<IndexBuffer>(clockwise, 6);
    white_ = TexelTexture(QStringLiteral("*0*clip-white"), 1, 1, {0xFFFFFFFFu});
  }

  // The wall drawn on the device with the clip-space planes, enabled by the
  // mask; the device's picture.
  QImage DrawWall(::Device& device, const std::vector<Plane>& planes, uint32_t mask,
                  const std::function<QImage()>& readBack) {
    device.SetViewport(ScreenRect(0, 0, kSide, kSide));
    device.SetClearColourFlag(true);
    EXPECT_TRUE(device.BeginFrame(kClear));
    device.SetDefaultStates();
    const Matrix4 identity;
    device.SetTransforms(identity, view_, projection_, view_, view_ * projection_);
    device.SetModelUV(identity, identity);
    device.SetLightAmbient(1, 1, 1);
    device.SetLightDiffuse(0, 0, 0);
    device.SetLightDir(Point3(0, 0, 1));
    device.SetDiffuseColor(1, 1, 1, 1);
    for (size_t i = 0; i < planes.size(); ++i) device.SetClipPlane(static_cast<int>(i), planes[i]);
    device.SetRenderState(kRsClipPlaneEnable, mask);
    device.SetRenderKind(kModelKind);
    device.SetTexture0(white_.get());
    device.SetStream32(vertices_.get());
    device.SetIndices(indices_.get());
    device.DrawIndexedList(0, 0, 4, 2);
    device.SetRenderState(kRsClipPlaneEnable, 0);
    device.SetTexture0(nullptr);
    device.EndFrame(nullptr);
    return readBack();
  }

  // The pixel of a world point.
  QPoint PixelOf(const Point3& p) const {
    const Point3 ndc = TransformCoord(p, view_ * projection_);
    return QPoint(static_cast<int>((ndc.x + 1.0f) * 0.5f * kSide),
                  static_cast<int>((1.0f - ndc.y) * 0.5f * kSide));
  }

  Matrix4 view_;
  Matrix4 projection_;
  std::unique_ptr<VertexBuffer> vertices_;
  std::unique_ptr<IndexBuffer> indices_;
  std::unique_ptr<Texture> white_;
};

}  // namespace

TEST_F(WaterClipGlTest, TheRefractionPassShowsOnlyWhatLiesBelowTheWaterOnBothDevices) {
  struct Case {
    const char* name;
    bool clipped;
    float level;
  };
  const std::vector<Case> cases = {
      {"no planes", false, 0.0f},
      {"water at 0", true, 0.0f},
      {"water at 10", true, 10.0f},
      {"water at -40", true, -40.0f},
  };
  RenderContext context(view_, projection_);
  for (const Case& c : cases) {
    // The refraction pass's planes: the water plane alone (an outline
    // outside the view gives no side planes), in clip space.
    std::vector<Plane> planes;
    BuildWaterClipPlanes(context, c.level, {}, kDefaultWaterFovDegrees, planes);
    std::vector<Plane> clipSpace;
    WaterClipSpacePlanes(context, planes, false, c.level, ::Device::kMaxClipPlanes, clipSpace);
    ASSERT_EQ(clipSpace.size(), 1u);
    const uint32_t mask = c.clipped ? 1u : 0u;

    const QImage hardware = DrawWall(Device(), clipSpace, mask, [&] {
      return Device().ReadBackBuffer();
    });
    EXPECT_EQ(NewGlErrors(), 0u);
    QImage software;
    {
      SwDevice sw;
      sw.SetBackBufferSize(kSide, kSide);
      ASSERT_TRUE(sw.Init(nullptr, nullptr));
      software = DrawWall(sw, clipSpace, mask, [&] { return sw.ReadBackBuffer(); });
    }
    SetDevice(&Device());
    ASSERT_FALSE(hardware.isNull());
    ASSERT_FALSE(software.isNull());

    for (float y : {40.0f, 15.0f, 5.0f, -20.0f, -50.0f}) {
      const bool wall = !c.clipped || y <= c.level;
      const QPoint at = PixelOf(Point3(0, y, 0));
      SCOPED_TRACE(std::string(c.name) + ", height " + std::to_string(y));
      EXPECT_EQ(Rgb(hardware.pixel(at)) != Rgb(kClear), wall) << "hardware";
      EXPECT_EQ(Rgb(software.pixel(at)) != Rgb(kClear), wall) << "software";
    }
  }
}
