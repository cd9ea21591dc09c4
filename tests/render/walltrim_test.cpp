// The trim of wall objects as the rendering layer paints it: the "trim"
// parts take the building's colour, and textures with coded alpha are
// copied and re-coloured once per colour.
#include "render/walltrimcolour.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "objects/general/walltrim.h"
#include "render/devicetexture.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "support/fakeapp.h"

namespace {

Mesh* Square(const RenderMaterial& material) {
  const Vertex vertices[4] = {{0, 0, 0, 0, 1, 0, 0, 0},
                              {0, 0, 1, 0, 1, 0, 0, 1},
                              {1, 0, 1, 0, 1, 0, 1, 1},
                              {1, 0, 0, 0, 1, 0, 1, 0}};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  return new Mesh(vertices, indices, 0, 4, 6, material, nullptr);
}

Mesh* AddPart(Model& model, const char* name, const RenderMaterial& material) {
  Part* part = new Part(QString::fromLatin1(name), &model);
  Mesh* mesh = Square(material);
  part->AddMesh(mesh);
  model.RootPart()->AddChild(part);
  return mesh;
}

uint32_t TopLeft(Texture& texture) {
  const DeviceTexture* pixels = texture.GetD3DTexture();
  return pixels ? *reinterpret_cast<const uint32_t*>(pixels->Bits(0)) : 0;
}

class WallTrimTest : public testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    previousPainter_ = SetWallTrimPainter(nullptr);
    RegisterWallTrim();
    // A 2 x 2 picture with coded alpha: trim (0x90) of grey 0x646464.
    source_ = GetRenderServices()->GetBlankTexture(QStringLiteral("data\\test\\walltrim\\sash.tga"),
                                                   2, 2, 1, kFormatA8R8G8B8);
    DeviceTexture* pixels = source_->GetD3DTexture();
    ASSERT_NE(pixels, nullptr);
    for (int y = 0; y < 2; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(pixels->MutableBits(0) + y * pixels->Pitch(0));
      row[0] = row[1] = 0x90646464;
    }
  }
  void TearDown() override {
    UnregisterWallTrim();
    SetWallTrimPainter(previousPainter_);
    SetDevice(previousDevice_);
  }

  // A window model: a trim part, a sash with the coded texture, a glass
  // pane; the meshes are kept in trim, sash and glass.
  std::unique_ptr<Model> Window() {
    auto model = std::make_unique<Model>(QStringLiteral("data\\test\\walltrim\\window.qvm"));
    model->MakeEmpty();
    trim =
        AddPart(*model, "Trim_outer", RenderMaterial(Color4(1, 1, 1, 1), QString(), 0, 0, false));
    sash = AddPart(*model, "sash", RenderMaterial(Color4(1, 1, 1, 1), source_, 0, 0, 0, false));
    glass = AddPart(*model, "glass",
                    RenderMaterial(Color4(0.5f, 0.5f, 0.5f, 1), QString(), 0, 0, false));
    return model;
  }

  Mesh* trim = nullptr;
  Mesh* sash = nullptr;
  Mesh* glass = nullptr;

  FakeApp app_;
  NullDevice device_;
  Texture* source_ = nullptr;

 private:
  Device* previousDevice_ = nullptr;
  WallTrimPainter* previousPainter_ = nullptr;
};

TEST_F(WallTrimTest, TrimPartsTakeTheColourAndNothingElseDoes) {
  std::unique_ptr<Model> model = Window();
  Texture* const glassTexture = glass->Material().GetTexture();
  GetWallTrimPainter()->ColourTrim(*model, 0x80FF0000);
  // A material's colour is drawn through its one-colour texture.
  ASSERT_NE(trim->Material().GetTexture(), nullptr);
  EXPECT_EQ(trim->Material().GetTexture()->GetName().toLower(),
            FormatColorTextureKey(0x80FF0000).toLower());
  EXPECT_EQ(sash->Material().GetTexture(), source_);
  EXPECT_EQ(glass->Material().GetTexture(), glassTexture);
}

TEST_F(WallTrimTest, EachTrimColourGetsItsOwnTintedTexture) {
  std::unique_ptr<Model> red = Window();
  Mesh* const redSash = sash;
  Texture* const glassTexture = glass->Material().GetTexture();
  GetWallTrimPainter()->TintTextures(*red, 0xFFFF0000);
  Texture* redTexture = redSash->Material().GetTexture();
  ASSERT_NE(redTexture, nullptr);
  ASSERT_NE(redTexture, source_);
  EXPECT_TRUE(redTexture->GetName().endsWith(QStringLiteral("|4294901760")))
      << redTexture->GetName().toStdString();
  // Grey 0x64 shades the red: (150 + 76 + 28) x 100 x 255 / 65536.
  EXPECT_EQ(TopLeft(*redTexture), 0xFF000000u | ((254u * 100u * 255u >> 16) << 16));
  // Meshes without a coded texture keep theirs.
  EXPECT_EQ(glass->Material().GetTexture(), glassTexture);

  std::unique_ptr<Model> blue = Window();
  GetWallTrimPainter()->TintTextures(*blue, 0xFF0000FF);
  Texture* blueTexture = sash->Material().GetTexture();
  ASSERT_NE(blueTexture, nullptr);
  EXPECT_NE(blueTexture, redTexture);
  EXPECT_TRUE(blueTexture->GetName().endsWith(QStringLiteral("|4278190335")));
  EXPECT_EQ(TopLeft(*blueTexture), 0xFF000000u | (254u * 100u * 255u >> 16));
  // The red copy is not painted over by the blue one.
  EXPECT_EQ(TopLeft(*redTexture), 0xFF000000u | ((254u * 100u * 255u >> 16) << 16));

  // A second red window shares the first one's copy.
  std::unique_ptr<Model> second = Window();
  GetWallTrimPainter()->TintTextures(*second, 0xFFFF0000);
  EXPECT_EQ(sash->Material().GetTexture(), redTexture);
}

}  // namespace
