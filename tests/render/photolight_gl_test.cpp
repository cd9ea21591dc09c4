// The glow of a landscape light over the photograph, through the headless
// device, as the software device draws it: the glow picture, clamped at
// its edges, times the light's colour is added to what lies under it (the
// photograph, a model standing nearer the eye), so that the glow brightens
// and never darkens, and where its picture is black nothing changes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <vector>

#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/vertex.h"
#include "objects/photo/photoaccessory.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/photorender.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "photoplanfixture.h"
#include "support/glfixture.h"
#include "support/plainpictures.h"

namespace {

constexpr int kGlowPictureWidth = 160;
constexpr int kGlowPictureHeight = 80;

const QString kGlowPhotograph = QStringLiteral("data\\photo\\yard.png");
const QString kGlowTexture = QStringLiteral("data\\effect\\glow.png");

// A photograph of three bands, light to dark, 64 x 32.
QImage GlowPhotograph() {
  QImage image(64, 32, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, 64, 11, QColor(200, 210, 230));
  painter.fillRect(0, 11, 64, 11, QColor(90, 150, 70));
  painter.fillRect(0, 22, 64, 10, QColor(30, 30, 40));
  return image;
}

// The glow picture: black with a white square in its middle, 32 x 32.
QImage GlowTexture() {
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.fillRect(8, 8, 16, 16, Qt::white);
  return image;
}

void WriteGlowSuiteFiles() {
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/photo/yard.png"),
                                    PngBytes(GlowPhotograph()));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/effect/glow.png"), PngBytes(GlowTexture()));
}

class PhotoLightGlTest : public PhotoPlanGlFixture {
 protected:
  static void SetUpTestSuite() {
    MakeDevice(&WriteGlowSuiteFiles, kGlowPictureWidth, kGlowPictureHeight);
  }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    SetUpPlanLight(0.4f, Point3(0.0f, -1.0f, 0.0f));
  }

  // The photograph (400 x 200 units) seen from above, filling the picture,
  // with whatever the draw adds over it.
  QImage Picture(const std::function<void(RenderContext&)>& draw) {
    return RenderPlan(kGlowPictureWidth, kGlowPictureHeight, [&](RenderContext& context) {
      PhotoMaterial photo;
      photo.texture = kGlowPhotograph;
      photo.shaderKind = kPhotoShapeShader;
      Matrix4 toPicture = Matrix4::Scaling(1.0f / 400.0f, 1.0f, -1.0f / 200.0f);
      toPicture = toPicture * Matrix4::Translation(0.0f, 0.0f, 1.0f);
      toPicture = toPicture * Matrix4::RotationX(-1.5707964f);
      renderer_.DrawPolygon(context, photo,
                            {Point3(0, 0, 0), Point3(0, 0, 200), Point3(400, 0, 200),
                             Point3(400, 0, 0)},
                            toPicture, PhotoDepthTest::kAlways);
      draw(context);
    }).convertToFormat(QImage::Format_RGB32);
  }

  // The glow quad as a light lays it: a square on the photo plane around
  // the lamp, the picture's top tenth unused.
  void DrawGlow(RenderContext& context, const Point3& lamp, float side, const Color4& colour) {
    const float s = side * 0.5f;
    const Point3 corners[4] = {Point3(lamp.x - s, lamp.y, lamp.z - s),
                               Point3(lamp.x + s, lamp.y, lamp.z - s),
                               Point3(lamp.x - s, lamp.y, lamp.z + s),
                               Point3(lamp.x + s, lamp.y, lamp.z + s)};
    const float uv[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.1f}, {1.0f, 0.1f}};
    std::vector<PhotoVertex> vertices;
    for (int i = 0; i < 4; ++i) {
      PhotoVertex vertex;
      vertex.position = corners[i];
      vertex.u = uv[i][0];
      vertex.v = uv[i][1];
      vertices.push_back(vertex);
    }
    PhotoMaterial material;
    material.colour = colour;
    material.texture = kGlowTexture;
    material.shaderKind = kPhotoGlowShader;
    renderer_.DrawStrip(context, material, Matrix4(), vertices, {0, 1, 2, 3},
                        PhotoDepthTest::kLessEqual);
  }

  RenderPhotoRenderer renderer_;
};

// The picture's pixel of a photo-plane point.
QPoint GlowPixel(float x, float z) {
  return QPoint(static_cast<int>(x * kGlowPictureWidth / 400.0f),
                static_cast<int>((200.0f - z) * kGlowPictureHeight / 200.0f));
}

// Each channel of `over` is that of `under` plus the added value, limited
// to 255.
void ExpectAdded(const QImage& under, const QImage& over, const QPoint& at, int r, int g, int b) {
  const QRgb u = under.pixel(at);
  const QRgb o = over.pixel(at);
  EXPECT_NEAR(qRed(o), std::min(255, qRed(u) + r), 3) << at.x() << "," << at.y();
  EXPECT_NEAR(qGreen(o), std::min(255, qGreen(u) + g), 3) << at.x() << "," << at.y();
  EXPECT_NEAR(qBlue(o), std::min(255, qBlue(u) + b), 3) << at.x() << "," << at.y();
}

TEST_F(PhotoLightGlTest, TheGlowIsAddedOverThePhotographWhereItsPictureShines) {
  // Glows of 100 units over each band of the photograph, in the colour of
  // a light at half its wattage.
  const Color4 colour(0.5f, 0.25f, 0.0f, 1.0f);
  const float lamps[3][2] = {{80.0f, 130.0f}, {200.0f, 100.0f}, {320.0f, 55.0f}};
  const QImage photo = Picture([](RenderContext&) {});
  const QImage glowing = Picture([&](RenderContext& context) {
    for (const auto& lamp : lamps) DrawGlow(context, Point3(lamp[0], 0, lamp[1]), 100.0f, colour);
  });
  EXPECT_EQ(NewGlErrors(), 0u);
  for (const auto& lamp : lamps) {
    SCOPED_TRACE(lamp[0]);
    // The white middle of the glow picture adds the colour; its black edge
    // and the photograph beyond the quad are left as they were.
    ExpectAdded(photo, glowing, GlowPixel(lamp[0], lamp[1] + 5.0f), 128, 64, 0);
    ExpectAdded(photo, glowing, GlowPixel(lamp[0] - 45.0f, lamp[1] + 40.0f), 0, 0, 0);
    ExpectAdded(photo, glowing, GlowPixel(lamp[0] + 45.0f, lamp[1] - 45.0f), 0, 0, 0);
    ExpectAdded(photo, glowing, GlowPixel(lamp[0], lamp[1] + 60.0f), 0, 0, 0);
  }
}

TEST_F(PhotoLightGlTest, TheGlowLiesOverAModelNearerTheEye) {
  // A grey slab 10 units above the photograph, drawn with depth; the glow
  // lies on the photograph under it and still shines over it.
  Model slab(QStringLiteral("slab.qvm"));
  MakeSlabModel(slab, QStringLiteral("slab"), 140, 40, 260, 160, Color4(0.4f, 0.4f, 0.4f, 1.0f));

  const Color4 colour(0.25f, 0.5f, 0.75f, 1.0f);
  const QImage under = Picture([&](RenderContext& context) { slab.Draw(context); });
  const QImage over = Picture([&](RenderContext& context) {
    slab.Draw(context);
    DrawGlow(context, Point3(200, 0, 100), 100.0f, colour);
  });
  EXPECT_EQ(NewGlErrors(), 0u);
  ExpectAdded(under, over, GlowPixel(200.0f, 105.0f), 64, 128, 191);
  ExpectAdded(under, over, GlowPixel(155.0f, 140.0f), 0, 0, 0);
}

}  // namespace
