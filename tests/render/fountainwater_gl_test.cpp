// Fountain water (render kind 58) on both devices: the water picture read
// at the environment coordinates, tinted by the colour stream, blended over
// what lies behind by the stream's alpha; the hardware device's picture is
// the software device's.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/bodies/fountain_maker.h"
#include "render/swdevice.h"
#include "render/texture.h"
#include "support/glfixture.h"
#include "support/texeltexture.h"

namespace {

constexpr int kSide = 32;
constexpr uint32_t kBehind = 0xFFC00000u;     // red behind the water
constexpr uint32_t kWaterTexel = 0xFF80C0FFu;  // a pale blue sky

int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFFu); }

class FountainWaterGlTest : public SizedGlDeviceFixture<kSide> {
 protected:
  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    // A quad over the whole target in clip space, facing the eye, clockwise
    // on the screen.
    vertices_ = std::make_unique<VertexBuffer>(4);
    Vertex* v = vertices_->EditData();
    const float xs[4] = {-1, 1, -1, 1};
    const float ys[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i) v[i] = {xs[i], ys[i], 0.5f, 0, 0, -1, 0, 0};
    const uint16_t clockwise[6] = {0, 1, 2, 2, 1, 3};
    indices_ = std::make_unique<IndexBuffer>(clockwise, 6);
    colours_ = std::make_unique<StreamBuffer>(4);
    sky_ = TexelTexture(QStringLiteral("*0*fountain-sky"), 1, 1, {kWaterTexel});
  }

  QImage Draw(::Device& device, uint32_t colour, const std::function<QImage()>& readBack) {
    std::fill(colours_->Edit().begin(), colours_->Edit().end(), colour);
    device.SetViewport(ScreenRect(0, 0, kSide, kSide));
    device.SetClearColourFlag(true);
    EXPECT_TRUE(device.BeginFrame(kBehind));
    device.SetDefaultStates();
    const Matrix4 identity;
    device.SetTransforms(identity, identity, identity, identity, identity);
    device.SetModelUV(identity, identity);
    device.SetEyePos(Point3(0, 0, -10));
    device.SetDiffuseColor(1, 1, 1, 1);
    device.SetRenderKind(kFountainWaterKind);
    device.SetTexture0(sky_.get());
    device.SetStream32(vertices_.get());
    device.SetColorStream(colours_.get(), 1);
    device.SetIndices(indices_.get());
    device.DrawIndexedList(0, 0, 4, 2);
    device.SetTexture0(nullptr);
    device.EndFrame(nullptr);
    return readBack();
  }

  std::unique_ptr<VertexBuffer> vertices_;
  std::unique_ptr<IndexBuffer> indices_;
  std::unique_ptr<StreamBuffer> colours_;
  std::unique_ptr<Texture> sky_;
};

}  // namespace

TEST_F(FountainWaterGlTest, TheWaterBlendsOverWhatLiesBehindAsTheSoftwareDeviceDrawsIt) {
  struct Case {
    const char* name;
    uint32_t colour;  // of the colour stream, ARGB
  };
  const std::vector<Case> cases = {
      {"opaque", 0xFFFFFFFFu},
      {"half", 0x80FFFFFFu},
      {"half, tinted", 0x80FFC080u},
      {"clear", 0x00FFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage hardware = Draw(Device(), c.colour, [&] { return Device().ReadBackBuffer(); });
    EXPECT_EQ(NewGlErrors(), 0u);
    QImage software;
    {
      SwDevice sw;
      sw.SetBackBufferSize(kSide, kSide);
      ASSERT_TRUE(sw.Init(nullptr, nullptr));
      software = Draw(sw, c.colour, [&] { return sw.ReadBackBuffer(); });
    }
    SetDevice(&Device());
    ASSERT_FALSE(hardware.isNull());
    ASSERT_FALSE(software.isNull());

    // The water picture times the tint, blended by the tint's alpha.
    const float alpha = Channel(c.colour, 24) / 255.0f;
    for (int shift : {16, 8, 0}) {
      const float water = Channel(kWaterTexel, shift) * Channel(c.colour, shift) / 255.0f;
      const float expected = Channel(kBehind, shift) + (water - Channel(kBehind, shift)) * alpha;
      const QRgb hw = hardware.pixel(kSide / 2, kSide / 2);
      const QRgb sw = software.pixel(kSide / 2, kSide / 2);
      SCOPED_TRACE("channel " + std::to_string(shift));
      EXPECT_NEAR(Channel(hw, shift), expected, 3.0f);
      EXPECT_NEAR(Channel(sw, shift), expected, 3.0f);
      EXPECT_LE(std::abs(Channel(hw, shift) - Channel(sw, shift)), 3);
    }
  }
}
