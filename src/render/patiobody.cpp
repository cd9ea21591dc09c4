/*
 * Turns a patio's prepared outline into a renderable model. Build hands the paths, sizes and
 * textures to BuildCoping, then groups the returned meshes into child parts under a new root. The
 * same object also builds fill meshes, applies the patio's materials to a walkthrough copy and
 * reports surface areas. Patio code reaches it through the maker pointer, which is set by
 * registration and cleared by unregistration.
 */
#include "render/patiobody.h"

#include <vector>

#include "core/resource.h"
#include "objects/paving/patio.h"
#include "objects/paving/patiobody.h"
#include "render/coping.h"
#include "render/fillmesh.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelbody.h"
#include "render/part.h"
#include "render/texture.h"

namespace {

// Gives null both for a null resource and for one that is not a texture.
Texture* AsTexture(Resource* resource) { return dynamic_cast<Texture*>(resource); }

class RenderPatioBody final : public RenderModelBody<PatioBodyMaker> {
 public:
  void Build(Patio& patio, const PatioBuild& build, Model& model,
             std::vector<std::vector<Point3>>& borderLines) override {
    CopingRequest request;
    request.paths = build.paths;
    request.keepFlags = build.borderFlags;
    request.cornerFlags = build.cornerKinds;
    // The meshes carry the textures on their own; the patio binds its two
    // materials to them when drawn (Patio::BindPartMaterial).
    request.surfaceTexture = AsTexture(patio.GetPavingMaterial().GetMainMaterial().GetTexture());
    request.copingTexture = AsTexture(patio.GetBorderMaterial().GetMainMaterial().GetTexture());
    request.surfacePartId = Patio::kPavingPart;
    request.top = build.top;
    request.depth = build.height;
    request.copingType = build.copingType;
    request.copingLength = build.copingLength;
    request.copingHeight = build.copingHeight;
    request.copingOverhang = build.copingOverhang;

    // The output holds only pointers to these vectors, so they must outlive the BuildCoping call.
    // Edge lines go straight into the caller's vector.
    std::vector<Mesh*> top;
    std::vector<Mesh*> sides;
    std::vector<Mesh*> border;
    CopingOutput output;
    output.surfaces = &top;
    output.faces = &sides;
    output.coping = &border;
    output.edgeLines = &borderLines;
    BuildCoping(&patio, request, output);

    auto* root = new Part(QString(), &model);
    // An empty group gets no part. Otherwise the meshes pass to the part and the part to the root,
    // so nothing here deletes them.
    if (!border.empty()) {
      auto* part = new Part(QStringLiteral("coping"), &model);
      part->AddMeshes(border);
      root->AddChild(part);
    }
    if (!top.empty()) {
      auto* part = new Part(QStringLiteral("top"), &model);
      part->AddMeshes(top);
      root->AddChild(part);
    }
    if (!sides.empty()) {
      auto* part = new Part(QString(), &model);
      part->AddMeshes(sides);
      root->AddChild(part);
    }
    model.SetRootPart(root);
  }

  void BuildFill(FillMesh& fill, const std::vector<Point3>& loop, bool closed) override {
    fill.BuildFromLoop(loop, closed, true, false);
  }

  void CollectResources(Patio& patio, Model& model, std::vector<Resource*>& list) override {
    Model* copy = CollectWalkthroughCopy(model, list);
    // Without a copy there is nothing to apply materials to; the model passed in is not given them
    // here.
    if (!copy) return;
    patio.GetPavingMaterial().GetMainMaterial().ApplyToMesh(*copy, Patio::kPavingPart);
    ObjectMaterial& border = patio.GetBorderMaterial().GetMainMaterial();
    border.ApplyToMesh(*copy, Patio::kBorderPart);
    border.ApplyToMesh(*copy, Patio::kRoughBorderPart);
  }

  void CollectSurfaceAreas(Model& model, const std::vector<int>& ids,
                           std::vector<PatioSurfaceArea>& out) override {
    std::vector<MaterialsListEntry> entries;
    // Each id starts with no areas. An id that gains two areas adds two rows to `out`, one that
    // gains none adds no row, and existing rows stay.
    for (int id : ids) entries.push_back(MaterialsListEntry{id, 0, {}});
    model.AddToMaterialsList(entries);
    for (const MaterialsListEntry& entry : entries)
      for (const MaterialsListArea& area : entry.areas)
        out.push_back(PatioSurfaceArea{entry.materialId, area.area, area.owner, area.textureName});
  }
};

RenderPatioBody& TheBodyMaker() {
  static RenderPatioBody maker;
  return maker;
}

}  // namespace

void RegisterPatioBody() { SetPatioBodyMaker(&TheBodyMaker()); }

void UnregisterPatioBody() {
  // Clears the pointer only while it still refers to this maker, so a different one installed
  // later stays in place.
  if (GetPatioBodyMaker() == &TheBodyMaker()) SetPatioBodyMaker(nullptr);
}
