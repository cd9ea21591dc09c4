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
#include "render/bodies/abovepicture.h"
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

// The slant of the view: the model turned about x.
constexpr float kSlant = 1.0471976f;

class RenderPlantLabelPictureMaker final : public PlantLabelPictureMaker {
 public:
  // Turns the model, renders it from above, then finishes and writes the picture. True means the
  // file has been written; a missing device, model source or model gives false without a log
  // entry, while rendering and writing failures are logged.
  bool RenderPicture(const QString& modelPath, const QString& file, const QString& name) override {
    Device* device = GetDevice();
    ModelSource* models = GetModelSource();
    if (device == nullptr || models == nullptr) return false;
    ResRef<Model> model;
    model = models->GetModel(modelPath, QString(), false);
    if (!model) return false;
    Part* root = model->RootPart();
    // The turn is made on the model the source handed out, so its root matrix is kept here and put
    // back right after rendering, before any later return.
    const Matrix4 kept = root ? root->GetMatrix() : Matrix4();
    model->SetRootMatrix(Matrix4::RotationX(kSlant));
    // Measured after the turn, so the centre and extents are those of the slanted plant.
    const BoundingBox box = model->GetBounds(false);
    const Point3 c = box.Center();
    // The largest reach from the centre along x or z: a box 20 wide and 8 deep gives 10. The final
    // 0 keeps the result from going negative.
    const float r = std::max({c.x - box.min.x, box.max.x - c.x, c.z - box.min.z,
                              box.max.z - c.z, 0.0f});
    const int side = PlantLabelPictureSide(box.max.x - box.min.x, box.max.z - box.min.z);
    const QImage rendered = abovepicture::RenderFromAbove(*device, *model.Get(), c, r);
    model->SetRootMatrix(kept);
    if (rendered.isNull()) {
      AppLog("Error rendering the plant label picture %s", file.toUtf8().constData());
      return false;
    }
    const QImage picture = FinishPlantLabelPicture(rendered, side);
    // Empty bytes stand for a failed finish as well as a failed encoding, so both end in the same
    // error below.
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
  return abovepicture::PictureSide(widthX, widthZ);
}

QImage FinishPlantLabelPicture(const QImage& rendered, int side) {
  if (rendered.isNull() || side < 1) return QImage();
  // Gives one 32-bit ARGB value per pixel, as the loop expects, and leaves the caller's image
  // unchanged.
  QImage picture = rendered.convertToFormat(QImage::Format_ARGB32);
  const int width = picture.width();
  const int height = picture.height();
  // Black is the background.
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // Only the colour bits decide; the incoming alpha is ignored. Any colour makes the pixel
      // opaque and widens the box, while pure black becomes fully transparent.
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
  abovepicture::LiftColours(picture);

  // The opaque part with its margin, kept within the picture.
  QRect crop(0, 0, width, height);
  // In an all-black picture right stays -1, so the crop remains the whole picture.
  if (right >= left) {
    const int margin = abovepicture::kOpaqueMargin;
    // A QRect made from two corners includes both, so columns 10 to 19 are 10 wide; hence the
    // limits of width - 1 and height - 1.
    crop = QRect(QPoint(std::max(left - margin, 0), std::max(top - margin, 0)),
                 QPoint(std::min(right + margin, width - 1), std::min(bottom + margin, height - 1)));
  }
  const int cw = crop.width();
  const int ch = crop.height();
  // The longer edge becomes side and the other follows in proportion, at least 1. A 200 by 400
  // crop with side 128 gives 128 * 200 / 400 = 64 by 128. Multiplying first keeps the integer
  // division from dropping to zero.
  const int outWidth = cw < ch ? std::max(side * cw / ch, 1) : side;
  const int outHeight = cw < ch ? side : std::max(side * ch / cw, 1);
  return abovepicture::ScaleAndSharpen(picture.copy(crop), outWidth, outHeight);
}

template <>
PlantLabelPictureMaker& RenderBodyMaker<PlantLabelPictureMaker>() {
  return ThePlantLabelPictureMaker();
}
