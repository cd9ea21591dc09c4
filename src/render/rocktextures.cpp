/*
 * Puts named textures on rock models: a texture is looked up through the render services, held by
 * one counted reference, and set on the meshes of the model's whole part tree. A RockTexture
 * pointer is the Texture pointer under another type, so only pointers from TakeTexture may go to
 * ApplyTexture or ReleaseTexture, and each one taken needs one release.
 */
#include "render/rocktextures.h"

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
    // The material's own detail flag is passed back in, so that only the texture changes.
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

void RegisterRockTextures() {
  if (GetRockTextureMaker() != &TheRockTextureMaker()) SetRockTextureMaker(&TheRockTextureMaker());
}

void UnregisterRockTextures() {
  // A maker that someone else has set since stays registered.
  if (GetRockTextureMaker() == &TheRockTextureMaker()) SetRockTextureMaker(nullptr);
}
