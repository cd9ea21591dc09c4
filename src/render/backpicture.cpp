#include "render/backpicture.h"

#include <cmath>
#include <utility>

#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/vertex.h"
#include "platform/cformat.h"
#include "render/device.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace backpicture_detail {

// The device restores a captured frame (which already shows the picture)
// instead of clearing.
constexpr int kBackgroundRestored = 2;
// Meshes of the rectangle are drawn at once, never queued on the context's
// deferred list.
constexpr int kDrawAtOnce = 0;
constexpr float kHalfPi = 1.5707964f;

Vertex Corner(float x, float z, float u, float v) {
  return Vertex{x, 0.0f, z, 0.0f, 1.0f, 0.0f, u, v};
}

}  // namespace backpicture_detail

BackPictureHost::~BackPictureHost() = default;

Texture* BackPictureHost::GetPicture(const QString& path) {
  RenderServices* services = GetRenderServices();
  return services ? services->GetTexture(path, false, true, true) : nullptr;
}

BackPicture::BackPicture(std::shared_ptr<BackPictureHost> host) : host_(std::move(host)) {
  if (host_) picture_ = host_->GetPicture(QString::fromLatin1(kDefaultPicture));
  model_ = models_.Take(platform::CFormat("BackPicture%d", static_cast<int>(GetAppServices()->NextRunningNumber())));
  BuildMesh();
}

BackPicture::~BackPicture() {
  // Only the counts go down: the managers evict what nobody uses.
  models_.Release(model_);
  model_ = nullptr;
  picture_.Release();
}

float BackPicture::Aspect() const {
  Texture* picture = picture_.Get();
  if (!picture) return 1.0f;
  picture->Use();
  const float aspect = picture->Aspect();
  // A picture without a size (or a broken header) stays square rather than
  // collapsing the design to nothing.
  return std::isfinite(aspect) && aspect > 0.0f ? aspect : 1.0f;
}

void BackPicture::ImageRange(float& uMin, float& vMin, float& uMax, float& vMax) const {
  uMin = vMin = 0.0f;
  uMax = vMax = 1.0f;
  Texture* picture = picture_.Get();
  if (!picture || (picture->Flags() & Texture::kPadded) == 0) return;
  if (picture->TextureWidth() <= 0 || picture->TextureHeight() <= 0) return;
  const float su = static_cast<float>(picture->ImageWidth()) / picture->TextureWidth();
  const float sv = static_cast<float>(picture->ImageHeight()) / picture->TextureHeight();
  uMin = (1.0f - su) * 0.5f;
  uMax = 1.0f - uMin;
  vMin = (1.0f - sv) * 0.5f;
  vMax = 1.0f - vMin;
}

void BackPicture::BuildMesh() {
  using backpicture_detail::Corner;
  if (!model_) return;
  model_->Use();
  Part* root = model_->RootPart();
  if (!root) return;
  root->DeleteMeshes();
  // Loads the picture, so that a padded texture knows its image part.
  if (Texture* picture = picture_.Get()) picture->Use();
  const RenderMaterial material(Color4(1.0f, 1.0f, 1.0f, 1.0f), picture_.Get(), kRenderKind, 0, 0,
                                false);
  float uMin, vMin, uMax, vMax;
  ImageRange(uMin, vMin, uMax, vMax);

  MeshBuilder builder(true);
  // The top side: the image's top edge at z = +0.5, its left edge at
  // x = -0.5.
  builder.AddTriangle(Corner(-0.5f, -0.5f, uMin, vMax), Corner(-0.5f, 0.5f, uMin, vMin),
                      Corner(0.5f, 0.5f, uMax, vMin));
  builder.AddTriangle(Corner(0.5f, 0.5f, uMax, vMin), Corner(0.5f, -0.5f, uMax, vMax),
                      Corner(-0.5f, -0.5f, uMin, vMax));
  // The underside, wound the other way and mirrored left to right, so that
  // the picture reads correctly from below.
  builder.AddTriangle(Corner(0.5f, 0.5f, uMin, vMin), Corner(-0.5f, 0.5f, uMax, vMin),
                      Corner(-0.5f, -0.5f, uMax, vMax));
  builder.AddTriangle(Corner(-0.5f, -0.5f, uMax, vMax), Corner(0.5f, -0.5f, uMin, vMax),
                      Corner(0.5f, 0.5f, uMin, vMin));
  root->AddBuiltMesh(builder, material, true);
  model_->SetTransparencyMode(backpicture_detail::kDrawAtOnce);
}

void BackPicture::Draw(RenderContext& context) {
  if (context.PassKind() != RenderContext::kPassView) return;
  const Device* device = GetDevice();
  if (device && device->GetStillFramePass() == backpicture_detail::kBackgroundRestored) return;
  if (!host_ || !host_->IsEnabled() || !model_) return;
  const float aspect = Aspect();
  Matrix4 world = Matrix4::Scaling(kDepth * aspect, 1.0f, kDepth);
  world.SetTranslationXYZ(kDepth * 0.5f * aspect, 0.0f, kDepth * 0.5f);
  model_->SetRootMatrix(world);
  model_->Draw(context);
  // The photograph lies under the whole design and hides none of it: the
  // 3-D photo objects are drawn through cameras of their own, whose depths
  // have nothing to do with the plan's, so the depth the picture leaves
  // behind goes back to the far end of the frame's clear.
  if (Device* target = GetDevice()) target->ClearRect(context.ViewportRect(), false);
}

void BackPicture::ApplySettings() {
  QString path = host_ ? MakePathRelative(host_->PicturePath()) : QString();
  if (path.isEmpty()) path = QString::fromLatin1(kDefaultPicture);
  SetPicture(path);
}

void BackPicture::SetPicture(const QString& path) {
  if (!host_) return;
  // Take the new picture before letting the old one go, so that setting the
  // same picture again never drops its last hold in between.
  Texture* picture = host_->GetPicture(path);
  if (picture) picture_ = picture;
  BuildMesh();
  host_->SetPrintScales(1.0f, 1.0f);
  const float aspect = Aspect();
  host_->SetDrawingSize(Point2(kDepth * aspect, kDepth));
  host_->SetTerrainLot(host_->GetDrawingExtent());
  host_->ZoomViewsToTerrain();
  host_->SetModified();
}

Point3 BackPicture::GetSize() const { return Point3(kDepth * Aspect(), 0.0f, kDepth); }

void BackPicture::GetTextureMatrix(Matrix4& out) const {
  const float aspect = Aspect();
  const float width = kDepth * aspect;
  // The rectangle's far corner (width, depth) to (1, 0), its origin corner
  // to (0, 1): u runs with x, v against z.
  Matrix4 m = Matrix4::Translation(-width * 0.5f, 0.0f, -kDepth * 0.5f);
  m = m * Matrix4::Scaling(1.0f / width, 1.0f, -1.0f / kDepth);
  m = m * Matrix4::Translation(0.5f, 0.0f, 0.5f);
  float uMin, vMin, uMax, vMax;
  ImageRange(uMin, vMin, uMax, vMax);
  if (uMin != 0.0f || vMin != 0.0f) {
    m = m * Matrix4::Scaling(uMax - uMin, 1.0f, vMax - vMin);
    m = m * Matrix4::Translation(uMin, 0.0f, vMin);
  }
  // (u, 0, v) to (u, v, 0).
  out = m * Matrix4::RotationX(-backpicture_detail::kHalfPi);
}

void InstallBackPictureFactory(std::shared_ptr<BackPictureHost> host) {
  if (!host) {
    SetSceneBackPictureFactory(nullptr);
    return;
  }
  SetSceneBackPictureFactory([host]() -> std::unique_ptr<SceneBackPicture> {
    return std::make_unique<BackPicture>(host);
  });
}
