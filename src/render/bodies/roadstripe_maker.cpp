// The rendering layer's side of the road stripe
// (objects/paving/roadstripebody.h): the model taken by name from the model
// manager and the stripe's triangles made into its mesh, in a decal
// material of the paint colour.
//
// Registered once at start-up with the other scene renderers
// (RegisterSceneRenderers) and taken back at shut-down.

#include "render/bodies/bodymakers.h"

#include <vector>

#include "geometry/color.h"
#include "geometry/meshstorage.h"
#include "objects/paving/roadstripe.h"
#include "objects/paving/roadstripebody.h"
#include "objects/paving/roadstripegeometry.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelbody.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace {

// The shader kind that draws decals over what lies under them.
constexpr int kDecalShaderKind = 20;
constexpr const char* kWhiteTexture = "data\\default\\default_white.jpg";

class RenderRoadStripeBody final : public RenderModelBody<RoadStripeBodyMaker> {
 public:
  void Build(const StripeTriangles& triangles, uint32_t colour, Model& model) override {
    auto* root = new Part(QString(), &model);
    if (triangles.TriangleCount() > 0) {
      RenderMaterial material(ArgbToColor(colour), QString::fromLatin1(kWhiteTexture), 0, 0,
                              false);
      material.SetShaderKind(kDecalShaderKind, false);
      material.SetPhongQuality(1, false);
      MeshBuilder builder(true);
      for (size_t i = 0; i + 2 < triangles.vertices.size(); i += 3)
        builder.AddIndices(builder.AddVertex(triangles.vertices[i]),
                           builder.AddVertex(triangles.vertices[i + 1]),
                           builder.AddVertex(triangles.vertices[i + 2]));
      root->AddBuiltMesh(builder, material, true);
    }
    model.SetRootPart(root);
    // Paint takes no lightmap of its own.
    model.SetLightmapped(false);
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    for (Mesh* mesh : meshes) mesh->SetLightingMode(Mesh::kNoLighting);
  }

  void CollectResources(Model& model, std::vector<Resource*>& list) override {
    for (Resource* known : list)
      if (known == &model) return;
    list.push_back(&model);
  }
};

RenderRoadStripeBody& TheRoadStripeBodyMaker() {
  static RenderRoadStripeBody maker;
  return maker;
}

}  // namespace

template <>
RoadStripeBodyMaker& RenderBodyMaker<RoadStripeBodyMaker>() {
  return TheRoadStripeBodyMaker();
}
