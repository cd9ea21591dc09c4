// Billboards of the render batch drawn by the hardware device through the
// billboard effects: from whatever side the camera looks, the picture
// faces it upright and unmirrored, standing on its reference point.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <memory>

#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/batchgeometry.h"
#include "render/rendercontext.h"
#include "render/texture.h"
#include "support/glfixture.h"
#include "support/texeltexture.h"

namespace {

constexpr int kSide = 64;

// The colour a pixel shows most: 'r', 'g', 'b', 'w' (white) or '.' (dark).
char Dominant(QRgb pixel) {
  const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
  if (r > 128 && g > 128 && b > 128) return 'w';
  if (r > 128 && g < 64 && b < 64) return 'r';
  if (g > 128 && r < 64 && b < 64) return 'g';
  if (b > 128 && r < 64 && g < 64) return 'b';
  if (r < 32 && g < 32 && b < 32) return '.';
  return '?';
}

class RenderBatchGlTest : public SizedGlDeviceFixture<kSide> {
 protected:
  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    Device().Settings() = DeviceSettings();
    Device().Settings().cameraMode = kViewModePerspective;
    Device().SetViewport(ScreenRect(0, 0, kSide, kSide));
    Device().SetDefaultStates();
    // Red and green on top, blue and white below.
    texture_ = TexelTexture(QStringLiteral("billboard-test"), 2, 2,
                            {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
  }
  void TearDown() override {
    if (device_ != nullptr && device_->InScene()) device_->EndFrame(nullptr);
  }

  // A 40 x 40 picture card standing on (0, 0, 0) in the x-y plane, corners
  // top-left, top-right, bottom-right, bottom-left.
  std::unique_ptr<Model> MakeCard() {
    const Vertex vertices[4] = {{-20, 40, 0, 0, 0, -1, 0, 0},
                                {20, 40, 0, 0, 0, -1, 1, 0},
                                {20, 0, 0, 0, 0, -1, 1, 1},
                                {-20, 0, 0, 0, 0, -1, 0, 1}};
    const uint16_t indices[6] = {0, 1, 3, 1, 2, 3};
    const RenderMaterial material(Color4(1, 1, 1, 1), texture_.get(), 23, 0, 0, false);
    auto model = std::make_unique<Model>(QStringLiteral("card"));
    model->MakeEmpty();
    auto* root = new Part(QStringLiteral("root"), model.get());
    auto* part = new Part(QStringLiteral("card"), model.get());
    part->AddMesh(new Mesh(vertices, indices, 0, 4, 6, material, nullptr));
    root->AddChild(part);
    model->SetRootPart(root);
    return model;
  }

  // The batch drawn from the eye towards the middle of the card.
  QImage DrawFrom(BatchGroups& groups, const Point3& eye) {
    Matrix4 view, projection;
    MakeLookAtMatrix(view, eye, Point3(0, 20, 0), Point3(0, 1, 0));
    MakePerspectiveMatrix(projection, 0.5f, 1.0f, 1.0f, 10000.0f);
    Device().BeginFrame(0xFF000000u);
    Device().SetTextureFiltering(0, true);
    {
      RenderContext context(view, projection);
      Device().SetLightAmbient(1, 1, 1);
      Device().SetLightDiffuse(0, 0, 0);
      groups.Draw(context);
    }
    Device().EndFrame(nullptr);
    return Device().ReadBackBuffer();
  }

  std::unique_ptr<Texture> texture_;
};

TEST_F(RenderBatchGlTest, ABillboardFacesTheCameraFromEverySide) {
  std::unique_ptr<Model> card = MakeCard();
  BatchGroups groups;
  ASSERT_TRUE(groups.AddBillboard(*card));
  groups.Finish();

  struct Case {
    const char* name;
    Point3 eye;
  };
  const Case cases[] = {{"front", Point3(0, 20, -200)},
                        {"side", Point3(200, 20, 0)},
                        {"behind", Point3(0, 20, 200)},
                        {"diagonal", Point3(-141, 20, 141)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage picture = DrawFrom(groups, c.eye);
    ASSERT_EQ(picture.size(), QSize(kSide, kSide));
    // The card fills about 25 pixels around the middle, upright and
    // unmirrored; above and beside it the clear colour shows.
    EXPECT_EQ(Dominant(picture.pixel(26, 26)), 'r');
    EXPECT_EQ(Dominant(picture.pixel(38, 26)), 'g');
    EXPECT_EQ(Dominant(picture.pixel(26, 38)), 'b');
    EXPECT_EQ(Dominant(picture.pixel(38, 38)), 'w');
    EXPECT_EQ(Dominant(picture.pixel(32, 6)), '.');
    EXPECT_EQ(Dominant(picture.pixel(6, 32)), '.');
    EXPECT_EQ(Dominant(picture.pixel(58, 32)), '.');
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

}  // namespace
