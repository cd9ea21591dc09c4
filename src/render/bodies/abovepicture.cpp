/*
 * Draws a model in plan on a black square and supplies the pixel steps that make a small finished
 * picture of it. The functions keep no state between them: the caller carries the image from one
 * to the next, and LiftColours changes it in place while ScaleAndSharpen returns a new one.
 */
#include "render/bodies/abovepicture.h"

#include <algorithm>

#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "render/device.h"
#include "render/model.h"
#include "render/pixelops.h"
#include "render/rendercontext.h"
#include "render/surfaceops.h"

namespace abovepicture {
namespace {

constexpr int kRenderSide = 1024;
constexpr float kCameraClearance = 20.0f;
// The orthographic depth range of the plan camera.
constexpr float kPlanNear = -28800.0f;
constexpr float kPlanFar = 28800.0f;
constexpr float kLargeModelWidth = 42.0f;
constexpr int kLargeSide = 512;
constexpr int kSmallSide = 256;
constexpr int kSharpenStrength = 12;
constexpr int kBrightness = 10;
constexpr int kContrast = 10;
constexpr int kSaturation = -20;
// The light of the render: from straight above, so that every part of a
// crown shows.
constexpr float kAmbient = 0.45f;
constexpr float kDiffuse = 0.65f;

}  // namespace

int PictureSide(float widthX, float widthZ) {
  // A width of exactly 42 still gets the small side.
  return std::max(widthX, widthZ) > kLargeModelWidth ? kLargeSide : kSmallSide;
}

QImage RenderFromAbove(Device& device, Model& model, const Point3& centre, float radius) {
  OffscreenRequest request;
  MakeOrthoMatrix(request.projection, radius + kCameraClearance, 1.0f, kPlanNear, kPlanFar);
  // The view runs along y, so z has to serve as the up vector. The camera may stand below the top
  // of a tall model; the negative near plane keeps the parts behind it in the picture.
  MakeLookAtMatrix(request.view, Point3(centre.x, radius + kCameraClearance, centre.z),
                   Point3(centre.x, 0.0f, centre.z), Point3(0.0f, 0.0f, 1.0f));
  Device* drawing = &device;
  request.draw = [&model, drawing](RenderContext& context) {
    drawing->SetLightDir(Point3(0.0f, -1.0f, 0.0f));
    drawing->SetLightAmbient(kAmbient, kAmbient, kAmbient);
    drawing->SetLightDiffuse(kDiffuse, kDiffuse, kDiffuse);
    model.Draw(context);
  };
  request.width = kRenderSide;
  request.height = kRenderSide;
  request.clearColour = 0xFF000000u;
  request.aspect = 1.0f;
  return device.RenderOffscreen(request, nullptr);
}

void LiftColours(QImage& picture) {
  auto* bits = reinterpret_cast<uint32_t*>(picture.bits());
  // The pitch is counted in pixels, so the picture must have four bytes a pixel.
  const int pitch = static_cast<int>(picture.bytesPerLine() / 4);
  AdjustImageColors(bits, bits, picture.width(), picture.height(), pitch, pitch, kBrightness,
                    kContrast, kSaturation, 0);
}

QImage ScaleAndSharpen(const QImage& cut, int width, int height) {
  QImage result = ScaleImage(cut, width, height, kImageFilterTriangle);
  if (result.isNull()) return QImage();
  // The sharpening reads and writes whole 32-bit pixels, so the format is settled before the bits
  // are reinterpreted.
  result = result.convertToFormat(QImage::Format_ARGB32);
  SharpenPixels(reinterpret_cast<uint32_t*>(result.bits()), result.width(), result.height(),
                static_cast<int>(result.bytesPerLine() / 4), kSharpenStrength);
  return result;
}

}  // namespace abovepicture
