// Objects drawn over a photograph through the headless device, seen from
// above as the photo plan shows them, each kept as a golden picture: a
// picture standing on the photograph with its shadow, a mask putting the
// photograph back over part of a 3-D box, a picture pinned by four
// distorted corners, and a ground region tiled in perspective. The
// photograph is a small generated picture: sky, a lawn, a tree trunk and a
// path.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "objects/photo/photobackdrop.h"
#include "objects/photo/photopicture.h"
#include "objects/photo/photoregion.h"
#include "objects/photo/photoshape.h"
#include "photo/photofakes.h"
#include "render/gldevice.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/photorender.h"
#include "render/picturefile.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "photoplanfixture.h"
#include "support/glfixture.h"
#include "support/goldenimage.h"
#include "support/plainpictures.h"
#include "support/stubobjectscene.h"

namespace {

constexpr int kPhotoWidth = 160;
constexpr int kPhotoHeight = 80;

const QString kPhotograph = QStringLiteral("data\\photo\\garden.png");
const QString kFigurePicture = QStringLiteral("data\\picture\\man.tga");
const QString kGridPicture = QStringLiteral("data\\picture\\grid.png");
const QString kTilesPicture = QStringLiteral("data\\region\\tiles.png");

// The photograph, 128 x 64: a sky darkening upwards, a lawn, a trunk
// standing on the lawn and a light path running into the distance.
QImage Photograph() {
  QImage image(128, 64, QImage::Format_RGB32);
  QPainter painter(&image);
  for (int y = 0; y < 28; ++y) painter.fillRect(0, y, 128, 1, QColor(90 + y * 4, 150 + y * 3, 235));
  painter.fillRect(0, 28, 128, 36, QColor(70, 140, 60));
  painter.setBrush(QColor(225, 205, 160));
  painter.setPen(Qt::NoPen);
  painter.drawPolygon(QPolygon({QPoint(56, 28), QPoint(64, 28), QPoint(100, 64), QPoint(40, 64)}));
  painter.fillRect(20, 8, 8, 40, QColor(100, 60, 30));
  return image;
}

// A figure cut out of a transparent ground, 24 x 48 (padded to 32 x 64).
QImage FigurePicture() {
  QImage image(24, 48, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(200, 40, 40));
  painter.drawRect(6, 14, 12, 22);
  painter.setBrush(QColor(240, 200, 170));
  painter.drawEllipse(7, 2, 10, 10);
  painter.setBrush(QColor(40, 40, 120));
  painter.drawRect(7, 36, 4, 12);
  painter.drawRect(13, 36, 4, 12);
  return image;
}

// Four coloured quarters with a white frame, 32 x 32.
QImage QuartersPicture() {
  QImage image(32, 32, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, 16, 16, QColor(220, 50, 50));
  painter.fillRect(16, 0, 16, 16, QColor(240, 220, 40));
  painter.fillRect(0, 16, 16, 16, QColor(50, 90, 220));
  painter.fillRect(16, 16, 16, 16, QColor(40, 40, 40));
  painter.setPen(Qt::white);
  painter.drawRect(0, 0, 31, 31);
  return image;
}

// Paving tiles: light squares with dark joints, 32 x 32.
QImage TilesPicture() {
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(QColor(90, 80, 70));
  QPainter painter(&image);
  painter.fillRect(2, 2, 28, 28, QColor(205, 190, 160));
  return image;
}

void WritePhotoSuiteFiles() {
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/photo/garden.png"), PngBytes(Photograph()));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/picture/man.tga"),
                                    WriteTga(FigurePicture(), true));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/picture/grid.png"), PngBytes(QuartersPicture()));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/region/tiles.png"), PngBytes(TilesPicture()));
  QImage white(8, 8, QImage::Format_RGB32);
  white.fill(Qt::white);
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/default/default_white.jpg"),
                                    PngBytes(white));
}

std::vector<int32_t> PhotoLines(size_t count) { return std::vector<int32_t>(count, kPointLine); }

// A photo object that draws a model handed to it, as the 3-D photo objects do.
class ModelHolder final : public PhotoObject {
 public:
  ModelHolder() : PhotoObject(1, 1) {}
  BoundingBox GetBounds() const override { return BoundingBox(); }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
};

class PhotoRenderGlTest : public PhotoPlanGlFixture {
 protected:
  static void SetUpTestSuite() { MakeDevice(&WritePhotoSuiteFiles, kPhotoWidth, kPhotoHeight); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    SetUpPlanLight(0.3f, Point3(0.3f, -1.0f, 0.4f));
    previousRenderer_ = SetPhotoRenderer(&renderer_);

    PhotoTextureInfo info;
    ASSERT_TRUE(renderer_.DescribeTexture(kPhotograph, 0, info));
    environment_.backdrop = PhotoBackdrop(kPhotograph, 0, info);
    environment_.hasBackdrop = true;
    environment_.lot = Point2(400.0f, 200.0f);
    environment_.lighting.shadowIntensity = 0.5f;
  }
  void TearDown() override {
    if (IsSkipped()) return;
    SetPhotoRenderer(previousRenderer_);
    PhotoPlanGlFixture::TearDown();
  }

  // The photograph fills the picture: 400 x 200 units seen from above.
  QImage Picture(const std::function<void(RenderContext&)>& draw) {
    return RenderPlan(kPhotoWidth, kPhotoHeight, [&](RenderContext& context) {
      DrawPhotograph(context);
      draw(context);
    });
  }

  // What the photo edition shows behind its objects: the whole photograph.
  void DrawPhotograph(RenderContext& context) {
    const PhotoBackdrop& backdrop = environment_.backdrop;
    const Point3 size = backdrop.GetSize();
    PhotoMaterial material;
    material.texture = backdrop.GetTexture();
    material.shaderKind = kPhotoShapeShader;
    renderer_.DrawPolygon(context, material,
                          {Point3(0, 0, 0), Point3(0, 0, size.z), Point3(size.x, 0, size.z),
                           Point3(size.x, 0, 0)},
                          backdrop.GetTextureMatrix(), PhotoDepthTest::kAlways);
  }

  // A picture of the texture 40 high standing at the point.
  void InitPicture(PhotoPicture& picture, const QString& texture, const Point3& at) {
    PropRecordList defaults;
    defaults.Add(
        PropRecord(PhotoShape::kPropTexture, texture, kUITexture, QString(), QString()));
    picture.InitAt(at, &defaults);
  }

  StubObjectScene scene_;
  FakePhotoEnvironment environment_;
  RenderPhotoRenderer renderer_;

 private:
  PhotoRenderer* previousRenderer_ = nullptr;
};

TEST_F(PhotoRenderGlTest, GoldenPictureOfAPictureWithItsShadow) {
  // A low light straight from the front: a long shadow standing up behind
  // the figure, over the figure's own body.
  environment_.lighting.shadowAngles[0] = 0.0f;
  environment_.lighting.shadowAngles[1] = -0.4f;
  PhotoPicture picture(1, 1);
  InitPicture(picture, kFigurePicture, Point3(230, 0, 70));
  // The figure keeps its proportions: 20 wide for 40 high.
  EXPECT_NEAR(picture.GetBounds().Size().x, 20.0f, 1e-3f);
  const QImage image = Picture([&](RenderContext& context) { picture.Draw(&context); });
  EXPECT_EQ(NewGlErrors(), 0u);
  // The shadow of a leg lies on the body at (227.5, 69); the figure, drawn
  // after its shadow, is seen over it.
  EXPECT_EQ(Hue(image.pixel(91, 52)), 'r');
  EXPECT_TRUE(MatchesGoldenImage(image, QStringLiteral("photo_picture_shadow")));
}

TEST_F(PhotoRenderGlTest, GoldenPictureOfAMaskOverABox) {
  // A blue box standing on the lawn, drawn as a photo object draws a model.
  Model box(QStringLiteral("box.qvm"));
  MakeSlabModel(box, QStringLiteral("box"), 150, 40, 250, 120, Color4(0.2f, 0.35f, 0.9f, 1.0f));
  ModelHolder holder;

  // The mask gives the photograph back over the box's right half.
  PhotoMask mask(2, 1);
  mask.InitFromPoints({Point3(200, 0, 20), Point3(200, 0, 150), Point3(300, 0, 150),
                       Point3(300, 0, 20)},
                      PhotoLines(4));
  const QImage image = Picture([&](RenderContext& context) {
    holder.DrawModelWithShadow(context, box, true);
    mask.Draw(&context);
  });
  EXPECT_EQ(NewGlErrors(), 0u);
  // The box's left half is seen, its right half shows the photograph again.
  EXPECT_EQ(Hue(image.pixel(70, 48)), 'b');
  EXPECT_NE(Hue(image.pixel(90, 48)), 'b');
  EXPECT_TRUE(MatchesGoldenImage(image, QStringLiteral("photo_mask_box")));
}

TEST_F(PhotoRenderGlTest, GoldenPictureOfAPicturePinnedByFourCorners) {
  environment_.lighting.shadows = false;
  PhotoPicture picture(1, 1);
  InitPicture(picture, kGridPicture, Point3(200, 0, 100));
  // The corners pulled apart: a distorted quad, drawn as a bent grid.
  picture.GetShape()->SetFromPoints(
      Matrix4(),
      {Point3(140, 0, 170), Point3(250, 0, 150), Point3(290, 0, 30), Point3(170, 0, 60)},
      PhotoLines(4), true);
  picture.Rebuild();
  ASSERT_FALSE(picture.IsSimple());
  const QImage image = Picture([&](RenderContext& context) { picture.Draw(&context); });
  EXPECT_EQ(NewGlErrors(), 0u);
  EXPECT_TRUE(MatchesGoldenImage(image, QStringLiteral("photo_picture_corners")));
}

TEST_F(PhotoRenderGlTest, GoldenPictureOfARegionTiledInPerspective) {
  PhotoRegion region(1, 1);
  region.InitFromPoints({Point3(30, 0, 10), Point3(120, 0, 110), Point3(280, 0, 110),
                         Point3(370, 0, 10)},
                        PhotoLines(4), kTilesPicture, false, false, 100.0f, 85.0f, 0.0f);
  const QImage image = Picture([&](RenderContext& context) { region.Draw(&context); });
  EXPECT_EQ(NewGlErrors(), 0u);
  EXPECT_TRUE(MatchesGoldenImage(image, QStringLiteral("photo_region_receding")));
}

}  // namespace
