// The rendering layer's side of the rocks' surface texture
// (objects/water/rock.h): counted references to textures of the texture
// cache and the texture put on every mesh of a rock's model. Registered
// with the other scene renderers.

#include "render/bodies/bodymakers.h"

#include "objects/water/rock.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"

namespace {

void ApplyToPart(Part& part, Texture* texture) {
  for (Mesh* mesh : part.Meshes()) {
    RenderMaterial& material = mesh->Material();
    material.SetTexture(texture, material.DetailFlag());
  }
  for (Part* child : part.Children()) ApplyToPart(*child, texture);
}

class RenderRockTextures final : public RockTextureMaker {
 public:
  RockTexture* TakeTexture(const QString& name) override {
    RenderServices* services = GetRenderServices();
    if (!services || name.isEmpty()) return nullptr;
    Texture* texture = services->GetTexture(name);
    if (!texture) return nullptr;
    texture->AddRef();
    return reinterpret_cast<RockTexture*>(texture);
  }
  void ReleaseTexture(RockTexture* texture) override {
    if (texture) reinterpret_cast<Texture*>(texture)->ReleaseRef();
  }
  void ApplyTexture(Model& model, RockTexture* texture) override {
    if (!texture) return;
    if (Part* root = model.RootPart()) ApplyToPart(*root, reinterpret_cast<Texture*>(texture));
  }
};

RenderRockTextures& TheRockTextureMaker() {
  static RenderRockTextures maker;
  return maker;
}

}  // namespace

template <>
RockTextureMaker& RenderBodyMaker<RockTextureMaker>() {
  return TheRockTextureMaker();
}
