// The rendering layer's side of the guardrail's model
// (objects/paving/guardrailbody.h): the model taken by name from the model
// manager, and meshes made of the geometry the guardrail built.
//
// Registered once at start-up with the other scene renderers
// (RegisterSceneRenderers) and taken back at shut-down.

#include "render/bodies/bodymakers.h"

#include <vector>

#include "core/resource.h"
#include "objects/paving/guardrail.h"
#include "objects/paving/guardrailbody.h"
#include "render/model.h"
#include "render/modelbody.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/texture.h"

namespace {

// Lighting quality of the rail and the bolts (a metal sheen).
constexpr int kMetalQuality = 4;

Texture* AsTexture(Resource* resource) { return dynamic_cast<Texture*>(resource); }

class RenderGuardrailBody final : public RenderModelBody<GuardrailBodyMaker> {
 public:
  void Build(Guardrail& guardrail, GuardrailGeometry& geometry, Model& model) override {
    const Color4 white(1.0f, 1.0f, 1.0f, 1.0f);
    const ControlRef owner(&guardrail);
    auto* root = new Part(QStringLiteral("Guardrail"), &model);
    // The guardrail binds its two materials to these meshes when they are
    // drawn (Guardrail::BindPartMaterial), so a material edit needs no
    // rebuild; the textures given here are what the meshes carry alone.
    if (geometry.postMesh.TriangleCount() > 0) {
      RenderMaterial posts(white, AsTexture(guardrail.GetPostMaterial().GetTexture()), 0, kPostPart,
                           0, false);
      posts.SetOwner(owner);
      root->AddBuiltMesh(geometry.postMesh, posts, true);
    }
    if (geometry.boltMesh.TriangleCount() > 0) {
      RenderMaterial bolts;
      bolts.SetColour(Color4(200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f));
      bolts.SetPhongQuality(kMetalQuality, false);
      root->AddBuiltMesh(geometry.boltMesh, bolts, true);
    }
    if (geometry.railMesh.TriangleCount() > 0) {
      RenderMaterial rail(white, AsTexture(guardrail.GetRailMaterial().GetTexture()), 0, kRailPart,
                          kMetalQuality, false);
      rail.SetOwner(owner);
      root->AddBuiltMesh(geometry.railMesh, rail, true);
    }
    model.SetRootPart(root);
  }

  void CollectResources(Guardrail& guardrail, Model& model, std::vector<Resource*>& list) override {
    Model* copy = CollectWalkthroughCopy(model, list);
    if (!copy) return;
    guardrail.GetPostMaterial().ApplyToMesh(*copy, kPostPart);
    guardrail.GetRailMaterial().ApplyToMesh(*copy, kRailPart);
  }
};

RenderGuardrailBody& TheGuardrailBodyMaker() {
  static RenderGuardrailBody maker;
  return maker;
}

}  // namespace

template <>
GuardrailBodyMaker& RenderBodyMaker<GuardrailBodyMaker>() {
  return TheGuardrailBodyMaker();
}
