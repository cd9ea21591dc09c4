// The rendering layer's side of pictures (objects/general/picture.h): the
// picture's model taken by name from the model manager, its texture from
// the texture manager (with alpha, padded), the size value of its resource
// information, and the black plan bar drawn after the rest of the plan.
//
// Registered with the other scene renderers at start-up; until then
// pictures have no model and draw nothing.

#include "render/bodies/bodymakers.h"

#include <vector>

#include "core/resourceinfo.h"
#include "objects/general/picture.h"
#include "platform/cformat.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "util/paths.h"

namespace {

// The picture shader and its lighting quality.
constexpr int kPictureShaderKind = 23;
constexpr int kPictureLighting = 2;

constexpr uint32_t kBarColour = 0xFF000000u;
// The bar is drawn after everything else in the plan.
constexpr float kBarDepthKey = 9999999.0f;

// The first value of the picture's resource information; 0 when none.
float InfoHeight(const QString& path) {
  ResourceInfo* info = GetTextureResourceInfo();
  if (info == nullptr) return 0.0f;
  const ResourceItem* item = info->FindFile(path, GetFileType(path));
  if (item == nullptr) return 0.0f;
  int consumed = 0;
  const double value = platform::ParseCDouble(ResourceInfo::Text(item->Value(2)), &consumed);
  return consumed > 0 ? static_cast<float>(value) : 0.0f;
}

Texture* PictureTexture(const QString& path) {
  RenderServices* services = GetRenderServices();
  return services ? services->GetTexture(path, true, true, true) : nullptr;
}

class DeferredRenderPicture final : public DeferredRender {
 public:
  explicit DeferredRenderPicture(std::vector<Point3> outline) : outline_(std::move(outline)) {}
  void Draw(RenderContext& context) override {
    const Device* device = GetDevice();
    // A high-resolution picture shows the pictures themselves, not bars.
    if (device != nullptr && device->IsOffscreen()) return;
    RenderMaterial black(Color4(0.0f, 0.0f, 0.0f, 1.0f), static_cast<Texture*>(nullptr), 0, 0, 0,
                         false);
    context.DrawFilledPolygon(black, outline_, Matrix4(), kBarColour);
  }

 private:
  std::vector<Point3> outline_;
};

class RenderPictureBody final : public PictureBodyMaker {
 public:
  Model* TakeModel(const QString& name) override { return models_.Take(name); }
  void ReleaseModel(Model* model) override { models_.Release(model); }

  bool DescribePicture(const QString& path, PictureImage& out) override {
    Texture* texture = PictureTexture(path);
    if (texture == nullptr) return false;
    texture->GetD3DTexture();  // loads it: the sizes are known from then on
    out.imageWidth = texture->ImageWidth();
    out.imageHeight = texture->ImageHeight();
    out.textureWidth = texture->TextureWidth();
    out.textureHeight = texture->TextureHeight();
    out.infoHeight = InfoHeight(path);
    return true;
  }

  void Build(Model& model, const QString& path, const std::vector<Vertex>& vertices,
             const std::vector<uint16_t>& indices, const PictureMeshOptions& options) override {
    Part* root = model.RootPart();
    if (root == nullptr) {
      root = new Part(QString(), &model);
      model.SetRootPart(root);
    }
    root->DeleteMeshes();
    if (vertices.empty() || indices.size() < 3) return;
    RenderMaterial material(Color4(1.0f, 1.0f, 1.0f, 1.0f), PictureTexture(path),
                            kPictureShaderKind, 0, 0, false);
    material.SetPhongQuality(kPictureLighting, false);
    auto* mesh = new Mesh(vertices.data(), indices.data(), 0, static_cast<int>(vertices.size()),
                          static_cast<int>(indices.size()), material, nullptr);
    if (options.vertexColourLighting) mesh->SetLightingMode(Mesh::kVertexLighting);
    root->AddMesh(mesh);
    root->SetCastsShadows(options.castsShadows, true);
    root->SetLightmapped(options.lightmapped, true);
  }

  void Place(Model& model, const Matrix4& root) override { model.SetRootMatrix(root); }

  bool GetScreenRect(Model& model, ScreenRect& out) override {
    return model.GetScreenRect(&out, nullptr);
  }

  bool GetCamera(RenderContext& context, Point3& eye, Point3& target) override {
    const Matrix4& inverse = context.GetCamera().InverseView();
    eye = inverse.GetTranslation();
    target = eye + Point3(inverse(2, 0), inverse(2, 1), inverse(2, 2));
    return true;
  }

  void QueueFootprint(RenderContext& context, const std::vector<Point3>& outline) override {
    if (outline.size() < 3) return;
    auto* entry = new DeferredRenderPicture(outline);
    entry->depthKey = kBarDepthKey;
    context.AddDeferred(entry);
  }

  void AddToLightmap(Model& model, LMapMgr& builder) override { model.AddToLightmap(builder); }
  void ClearLightmaps(Model& model) override { model.ClearLightmaps(); }

 private:
  NamedModels models_;
};

RenderPictureBody& ThePictureBodyMaker() {
  static RenderPictureBody maker;
  return maker;
}

}  // namespace

template <>
PictureBodyMaker& RenderBodyMaker<PictureBodyMaker>() {
  return ThePictureBodyMaker();
}
