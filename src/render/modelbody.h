#pragma once
// What the rendering halves of the model-layer bodies share (the
// retaining wall's, the house's): the model taken by name from the model
// manager and released to it, the plan fill, and the model's bounds, screen
// rectangle, picking, part ids and lightmaps.
//
// Maker is the model layer's interface of one kind of body; it declares
// these operations with the same signatures. The kind's own maker derives
// from RenderModelBody<Maker> and adds what is its own (the build, the
// walkthrough copy's materials).

#include <QString>
#include <vector>

#include "core/resource.h"
#include "geometry/box.h"
#include "render/fillmesh.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/rendermaterial.h"

template <class Maker>
class RenderModelBody : public Maker {
 public:
  Model* TakeModel(const QString& name) override { return models_.Take(name); }
  void ReleaseModel(Model* model) override { models_.Release(model); }
  FillMesh* CreateFill() override { return new FillMesh; }
  void DeleteFill(FillMesh* fill) override { delete fill; }

  bool GetModelBounds(Model& model, BoundingBox& out) override {
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    if (meshes.empty()) return false;
    out = model.GetBounds(false);
    return true;
  }
  bool GetScreenRect(Model& model, ScreenRect& out) override {
    return model.GetScreenRect(&out, nullptr);
  }
  void PickModel(Model& model, PickContext& context, Object& owner) override {
    model.Pick(context, nullptr, &owner);
  }
  int PartIdOf(const RenderMaterial& material) const override { return material.RenderClass(); }
  void AddToLightmap(Model& model, LMapMgr& builder) override { model.AddToLightmap(builder); }
  void ClearLightmaps(Model& model) override { model.ClearLightmaps(); }

 protected:
  // The walkthrough's own copy of the model for this listing pass, listed
  // once; null when the list holds it already (its materials were taken
  // then) or there is no model manager.
  static Model* CollectWalkthroughCopy(Model& model, std::vector<Resource*>& list) {
    std::vector<Model*> listed;
    for (Resource* resource : list)
      if (auto* known = dynamic_cast<Model*>(resource)) listed.push_back(known);
    const size_t before = listed.size();
    // The copies of one listing pass share their number: the frame's time.
    Model* copy = CollectModelCopy(listed, model, ResMgr::CurrentFrameTime());
    for (size_t i = before; i < listed.size(); ++i) list.push_back(listed[i]);
    return copy;
  }

 private:
  NamedModels models_;
};
