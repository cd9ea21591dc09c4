// The painted picture styles through the headless device: the mask render
// hides the sky and runs in picture output at the screen's line resolution,
// then the picture is graded (and glows) only where the mask drew.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cstring>
#include <memory>
#include <cstdint>
#include <vector>

#include "geometry/matrix4.h"
#include "render/devicetexture.h"
#include "render/hirestarget.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/renderstates.h"
#include "render/renderstyle.h"
#include "render/texture.h"
#include "support/glfixture.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

DeviceTexturePtr FlatPicture(uint32_t fill) {
  DeviceTexturePtr surface =
      DeviceTexture::Create(kWidth, kHeight, 1, kFormatX8R8G8B8, kPoolSystemMem);
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(surface->MutableBits(0) +
                                            static_cast<size_t>(y) * surface->Pitch(0));
    std::fill_n(row, kWidth, fill);
  }
  return surface;
}

int RedAt(const DeviceTexture& surface, int x, int y) {
  const auto* row = reinterpret_cast<const uint32_t*>(surface.Bits(0) +
                                                      static_cast<size_t>(y) * surface.Pitch(0));
  return static_cast<int>((row[x] >> 16) & 0xFF);
}

class RenderStyleGlTest : public GlDeviceFixture {
 protected:
  static void SetUpTestSuite() { MakeDevice(nullptr, kWidth, kHeight); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    Device().Settings() = DeviceSettings();
    Device().SetViewport(ScreenRect(0, 0, kWidth, kHeight));
    Device().SetDefaultStates();
  }

  // A scene of one flat card between the corners (clip space, y up: the
  // whole picture is -1..1 both ways), in the colour, seen straight on with
  // full ambient light; nothing else, so the rest is sky. It notes the
  // device's state while it draws and the sky's switches.
  RenderStyleScene SceneWith(float x0, float y0, float x1, float y1, uint32_t colour) {
    DeviceTexturePtr data = DeviceTexture::Create(1, 1, 1, kFormatA8R8G8B8, kPoolManaged);
    std::memcpy(data->MutableBits(0), &colour, sizeof colour);
    texture_ = std::make_unique<Texture>(QStringLiteral("style-card"));
    texture_->AttachD3DTexture(data);
    const Vertex vertices[4] = {{x0, y1, 0.5f, 0, 0, -1, 0, 0},
                                {x1, y1, 0.5f, 0, 0, -1, 1, 0},
                                {x1, y0, 0.5f, 0, 0, -1, 1, 1},
                                {x0, y0, 0.5f, 0, 0, -1, 0, 1}};
    // Both windings, whatever the cull mode.
    const uint16_t indices[12] = {0, 1, 3, 1, 2, 3, 3, 1, 0, 3, 2, 1};
    const RenderMaterial material(Color4(1, 1, 1, 1), texture_.get(), 23, 0, 0, false);
    card_ = std::make_unique<Model>(QStringLiteral("style-card"));
    card_->MakeEmpty();
    auto* root = new Part(QStringLiteral("root"), card_.get());
    auto* part = new Part(QStringLiteral("card"), card_.get());
    part->AddMesh(new Mesh(vertices, indices, 0, 4, 12, material, nullptr));
    root->AddChild(part);
    card_->SetRootPart(root);

    RenderStyleScene scene;
    scene.view = kIdentityMatrix;
    scene.projection = kIdentityMatrix;
    scene.draw = [this](RenderContext& context) {
      outputWhileDrawing_ = Device().GetPictureOutput();
      dpiWhileDrawing_ = Device().GetTextResolution();
      skyWhileDrawing_ = skyShown_;
      Device().SetLightAmbient(1, 1, 1);
      Device().SetLightDiffuse(0, 0, 0);
      card_->Draw(context);
    };
    scene.showSky = [this](bool show) {
      skySwitches_.push_back(show);
      skyShown_ = show;
    };
    return scene;
  }

  std::unique_ptr<Texture> texture_;
  std::unique_ptr<Model> card_;
  bool outputWhileDrawing_ = false;
  int dpiWhileDrawing_ = 0;
  bool skyWhileDrawing_ = true;
  bool skyShown_ = true;
  std::vector<bool> skySwitches_;
};

TEST_F(RenderStyleGlTest, HighContrastGradesTheSceneAndKeepsTheSky) {
  Device().SetTextResolution(150);
  DeviceTexturePtr picture = FlatPicture(0xFFC8C8C8u);  // grey 200
  HiResRenderTarget record(kWidth, kHeight, 2);
  // The left half drawn.
  ApplyRenderStyle(record, SceneWith(-1, -1, 0, 1, 0xFF808080u), *picture);
  EXPECT_EQ(NewGlErrors(), 0u);

  EXPECT_TRUE(outputWhileDrawing_);
  EXPECT_EQ(dpiWhileDrawing_, 96);
  EXPECT_FALSE(skyWhileDrawing_);
  EXPECT_EQ(skySwitches_, (std::vector<bool>{false, true}));
  EXPECT_FALSE(Device().GetPictureOutput());
  EXPECT_EQ(Device().GetTextResolution(), 150);

  // 200 graded by 1.15 about 127.5 is 210; the sky stays 200.
  for (int y : {2, kHeight / 2, kHeight - 3}) {
    EXPECT_EQ(RedAt(*picture, 3, y), 210) << y;
    EXPECT_EQ(RedAt(*picture, kWidth / 2 - 3, y), 210) << y;
    EXPECT_EQ(RedAt(*picture, kWidth / 2 + 3, y), 200) << y;
    EXPECT_EQ(RedAt(*picture, kWidth - 3, y), 200) << y;
  }
}

TEST_F(RenderStyleGlTest, StrongHighlightsGlowAroundABrightObject) {
  DeviceTexturePtr picture = FlatPicture(0xFF646464u);  // grey 100
  HiResRenderTarget record(kWidth, kHeight, 4);
  // A white square in the middle (pixels 24..40 by 16..32), the rest sky.
  ApplyRenderStyle(record, SceneWith(-0.25f, -1.0f / 3, 0.25f, 1.0f / 3, 0xFFFFFFFFu), *picture);
  EXPECT_EQ(NewGlErrors(), 0u);
  record.ReleaseSurface();
  // Graded to 95 and then lit by the glow at the square; the sky far from
  // it keeps its 100.
  EXPECT_GT(RedAt(*picture, 32, 24), 95 + 40);
  EXPECT_EQ(RedAt(*picture, 1, 1), 100);
  EXPECT_EQ(RedAt(*picture, kWidth - 2, kHeight - 2), 100);
}

}  // namespace
