// Plant label pictures of plant models: the model seen from above at a
// slant (turned 60 degrees about x), rendered large, cropped to the plant
// and scaled down.

#include "render/bodies/plantlabel_maker.h"

#include <algorithm>
#include <cmath>

#include "core/resource.h"
#include "geometry/matrix4.h"
#include "objects/plants/cadplantlabel.h"
#include "platform/fileio.h"
#include "render/bodies/bodymakers.h"
#include "render/device.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/picturefile.h"
#include "render/pixelops.h"
#include "render/rendercontext.h"
#include "render/surfaceops.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

constexpr int kRenderSide = 1024;
// The slant of the view: the model turned about x.
constexpr float kSlant = 1.0471976f;
constexpr float kCameraClearance = 20.0f;
// The orthographic depth range of the plan camera.
constexpr float kPlanNear = -28800.0f;
constexpr float kPlanFar = 28800.0f;
constexpr float kLargeModelWidth = 42.0f;
constexpr int kLargeSide = 512;
constexpr int kSmallSide = 256;
constexpr int kOpaqueMargin = 8;
constexpr int kSharpenStrength = 12;
constexpr int kBrightness = 10;
constexpr int kContrast = 10;
constexpr int kSaturation = -20;
// The light of the render: from above.
constexpr float kAmbient = 0.45f;
constexpr float kDiffuse = 0.65f;

class RenderPlantLabelPictureMaker final : public PlantLabelPictureMaker {
 public:
  bool RenderPicture(const QString& modelPath, const QString& file, const QString& name) override {
    Device* device = GetDevice();
    ModelSource* models = GetModelSource();
    if (device == nullptr || models == nullptr) return false;
    ResRef<Model> model;
    model = models->GetModel(modelPath, QString(), false);
    if (!model) return false;
    Part* root = model->RootPart();
    const Matrix4 kept = root ? root->GetMatrix() : Matrix4();
    model->SetRootMatrix(Matrix4::RotationX(kSlant));
    const BoundingBox box = model->GetBounds(false);
    const Point3 c = box.Center();
    const float r = std::max({c.x - box.min.x, box.max.x - c.x, c.z - box.min.z,
                              box.max.z - c.z, 0.0f});
    const int side = PlantLabelPictureSide(box.max.x - box.min.x, box.max.z - box.min.z);

    OffscreenRequest request;
    MakeOrthoMatrix(request.projection, r + kCameraClearance, 1.0f, kPlanNear, kPlanFar);
    MakeLookAtMatrix(request.view, Point3(c.x, r + kCameraClearance, c.z), Point3(c.x, 0.0f, c.z),
                     Point3(0.0f, 0.0f, 1.0f));
    Model* drawn = model.Get();
    request.draw = [drawn, device](RenderContext& context) {
      device->SetLightDir(Point3(0.0f, -1.0f, 0.0f));
      device->SetLightAmbient(kAmbient, kAmbient, kAmbient);
      device->SetLightDiffuse(kDiffuse, kDiffuse, kDiffuse);
      drawn->Draw(context);
    };
    request.width = kRenderSide;
    request.height = kRenderSide;
    request.clearColour = 0xFF000000u;
    request.aspect = 1.0f;
    const QImage rendered = device->RenderOffscreen(request, nullptr);
    model->SetRootMatrix(kept);
    if (rendered.isNull()) {
      AppLog("Error rendering the plant label picture %s", file.toUtf8().constData());
      return false;
    }
    const QImage picture = FinishPlantLabelPicture(rendered, side);
    const QByteArray bytes = picture.isNull() ? QByteArray() : WriteTga(picture, true);
    CreateFolderPath(file);
    if (bytes.isEmpty() || !platform::WriteFileAtomically(file, bytes)) {
      AppLog("Error writing %s", file.toUtf8().constData());
      return false;
    }
    return true;
  }
};

RenderPlantLabelPictureMaker& ThePlantLabelPictureMaker() {
  static RenderPlantLabelPictureMaker maker;
  return maker;
}

}  // namespace

int PlantLabelPictureSide(float widthX, float widthZ) {
  return std::max(widthX, widthZ) > kLargeModelWidth ? kLargeSide : kSmallSide;
}

QImage FinishPlantLabelPicture(const QImage& rendered, int side) {
  if (rendered.isNull() || side < 1) return QImage();
  QImage picture = rendered.convertToFormat(QImage::Format_ARGB32);
  const int width = picture.width();
  const int height = picture.height();
  // Black is the background.
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if (row[x] & 0x00FFFFFFu) {
        row[x] |= 0xFF000000u;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      } else {
        row[x] = 0u;
      }
    }
  }
  auto* bits = reinterpret_cast<uint32_t*>(picture.bits());
  const int pitch = static_cast<int>(picture.bytesPerLine() / 4);
  AdjustImageColors(bits, bits, width, height, pitch, pitch, kBrightness, kContrast, kSaturation,
                    0);

  // The opaque part with its margin, kept within the picture.
  QRect crop(0, 0, width, height);
  if (right >= left) {
    crop = QRect(QPoint(std::max(left - kOpaqueMargin, 0), std::max(top - kOpaqueMargin, 0)),
                 QPoint(std::min(right + kOpaqueMargin, width - 1),
                        std::min(bottom + kOpaqueMargin, height - 1)));
  }
  const int cw = crop.width();
  const int ch = crop.height();
  const int outWidth = cw < ch ? std::max(side * cw / ch, 1) : side;
  const int outHeight = cw < ch ? side : std::max(side * ch / cw, 1);
  QImage result = ScaleImage(picture.copy(crop), outWidth, outHeight, kImageFilterTriangle);
  if (result.isNull()) return QImage();
  result = result.convertToFormat(QImage::Format_ARGB32);
  SharpenPixels(reinterpret_cast<uint32_t*>(result.bits()), result.width(), result.height(),
                static_cast<int>(result.bytesPerLine() / 4), kSharpenStrength);
  return result;
}

template <>
PlantLabelPictureMaker& RenderBodyMaker<PlantLabelPictureMaker>() {
  return ThePlantLabelPictureMaker();
}
