// The rendering layer's side of the patio's body
// (objects/paving/patiobody.h): the patio's model taken by name from the
// model manager, its plan fill, and the coping builder's meshes put into
// the model's parts ("coping", "top" and the sides).
//
// The application registers it once at start-up with the other scene
// renderers (RegisterSceneRenderers) and takes it back at shut-down.

#include "render/bodies/bodymakers.h"

#include <map>
#include <memory>
#include <vector>

#include "core/control.h"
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

Texture* AsTexture(Resource* resource) { return dynamic_cast<Texture*>(resource); }

class RenderPatioBody final : public RenderModelBody<PatioBodyMaker> {
 public:
  void Build(Patio& patio, const PatioBuild& build, Model& model,
             std::vector<std::vector<Point3>>& borderLines) override {
    const CopingRequest request = MakeRequest(patio, build);

    std::vector<Mesh*> top;
    std::vector<Mesh*> sides;
    std::vector<Mesh*> border;
    CopingOutput output;
    output.surfaces = &top;
    output.faces = &sides;
    output.coping = &border;
    output.edgeLines = &borderLines;
    BuildCoping(&patio, request, output);

    // Accents are cut into the paving in place. Only the request is kept
    // here: the plain paving is made again from it the first time an
    // accent has to be taken out, so patios without accents copy no mesh.
    PlainTop& plain = plainTops_[&model];
    plain.owner = ControlRef(&patio);
    plain.request = request;
    plain.made = false;
    plain.meshes.clear();

    // One child part for each kind of mesh made.
    auto* root = new Part(QString(), &model);
    const std::pair<QString, const std::vector<Mesh*>*> parts[] = {
        {QStringLiteral("coping"), &border}, {QStringLiteral("top"), &top}, {QString(), &sides}};
    for (const auto& [name, meshes] : parts) {
      if (meshes->empty()) continue;
      auto* part = new Part(name, &model);
      part->AddMeshes(*meshes);
      root->AddChild(part);
    }
    model.SetRootPart(root);
  }

  void ReleaseModel(Model* model) override {
    plainTops_.erase(model);
    RenderModelBody<PatioBodyMaker>::ReleaseModel(model);
  }

  bool HasTopPart(Model& model) override {
    return model.FindPart(QStringLiteral("top")) != nullptr;
  }

  void RestoreTop(Model& model) override {
    Part* part = model.FindPart(QStringLiteral("top"));
    if (!part) return;
    part->DeleteMeshes();
    const auto found = plainTops_.find(&model);
    if (found == plainTops_.end()) return;
    PlainTop& plain = found->second;
    if (!plain.made) {
      // The same surfaces as the last build made, without its border and
      // sides; kept until the next build.
      std::vector<Mesh*> top;
      CopingOutput output;
      output.surfaces = &top;
      BuildCoping(plain.owner.Get(), plain.request, output);
      for (Mesh* mesh : top) plain.meshes.emplace_back(mesh);
      plain.made = true;
    }
    std::vector<Mesh*> copies;
    for (const std::unique_ptr<Mesh>& mesh : plain.meshes)
      copies.push_back(mesh->Clone().release());
    part->AddMeshes(copies);
  }

  void BuildFill(FillMesh& fill, const std::vector<Point3>& loop, bool closed) override {
    fill.BuildFromLoop(loop, closed, true, false);
  }

  void CollectResources(Patio& patio, Model& model, std::vector<Resource*>& list) override {
    Model* copy = CollectWalkthroughCopy(model, list);
    if (!copy) return;
    patio.GetPavingMaterial().GetMainMaterial().ApplyToMesh(*copy, Patio::kPavingPart);
    ObjectMaterial& border = patio.GetBorderMaterial().GetMainMaterial();
    border.ApplyToMesh(*copy, Patio::kBorderPart);
    border.ApplyToMesh(*copy, Patio::kRoughBorderPart);
  }

  void CollectSurfaceAreas(Model& model, const std::vector<int>& ids,
                           std::vector<PatioSurfaceArea>& out) override {
    std::vector<MaterialsListEntry> entries;
    for (int id : ids) entries.push_back(MaterialsListEntry{id, 0, {}});
    model.AddToMaterialsList(entries);
    for (const MaterialsListEntry& entry : entries)
      for (const MaterialsListArea& area : entry.areas)
        out.push_back(PatioSurfaceArea{entry.materialId, area.area, area.owner, area.textureName});
  }

 private:
  // What one model's plain paving is made from: the last build's request
  // and, once an accent had to be taken out, the paving made from it.
  struct PlainTop {
    ControlRef owner;
    CopingRequest request;
    bool made = false;
    std::vector<std::unique_ptr<Mesh>> meshes;
  };

  static CopingRequest MakeRequest(Patio& patio, const PatioBuild& build) {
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
    return request;
  }

  std::map<const Model*, PlainTop> plainTops_;
};

}  // namespace

template <>
PatioBodyMaker& RenderBodyMaker<PatioBodyMaker>() {
  static RenderPatioBody maker;
  return maker;
}
