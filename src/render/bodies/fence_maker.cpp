/*
 * Assembles a fence's model from shared part models (boards, posts, rails, caps) set at the
 * matrices of a FenceLayout, and a simpler second model for picking. Part models are loaded
 * through PartModel, baked and held in a map by the one static maker, so fences and
 * GetFenceBoardModel draw on the same copies. Build borrows mesh pointers from those held models,
 * so ReleaseFenceParts must not run during a build.
 */
#include "render/bodies/fence_maker.h"

#include <map>
#include <vector>

#include "core/resource.h"
#include "objects/buildings/fence.h"
#include "objects/buildings/fencebody.h"
#include "objects/buildings/fencegeometry.h"
#include "render/bodies/bodymakers.h"
#include "render/deckrailing.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/modelbody.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"

namespace {

// Caps whose meshes carry this material take the fence's.
const QString kWoodMaterial = QStringLiteral("wood");

class RenderFenceBody final : public RenderModelBody<FenceBodyMaker> {
 public:
  void Build(Fence& fence, const FenceLayout& layout, Model& model, Model& pickModel) override {
    const std::vector<Mesh*> boards = PartMeshes(Fence::BoardModelPath(fence.GetBoardStyle()));
    const std::vector<Mesh*> posts = PartMeshes(QString::fromLatin1(Fence::kPostModel));
    const std::vector<Mesh*> rails = PartMeshes(QString::fromLatin1(Fence::kRailModel));
    std::vector<Mesh*> caps;
    if (fence.GetCapStyle() > 0) {
      // Cap style 0 means no cap, and the styles sit one lower than the cap list's indices: style
      // 1 fetches index 2.
      if (Model* cap = GetPostCapMgr().GetModel(fence.GetCapStyle() + 1)) cap->CollectMeshes(caps);
    }

    RenderServices* services = GetRenderServices();
    Texture* texture = nullptr;
    if (services)
      texture = fence.GetTexture().isEmpty() ? services->GetDefaultTexture()
                                             : services->GetTexture(fence.GetTexture());
    const Color4 white(1.0f, 1.0f, 1.0f, 1.0f);
    const RenderMaterial material(white, texture, 0, 0, 1, false);

    auto* root = new Part(QString(), &model);
    auto* child = new Part(QString(), &model);
    // The elevation is applied once, on this child; boards, rails, posts and caps all hang below
    // it, so the layout's matrices stay relative to the fence's base.
    child->SetMatrix(Matrix4::Translation(0.0f, fence.GetElevation(), 0.0f));
    root->AddChild(child);
    // The maker's own builder: its lists keep their room from one fence to
    // the next instead of growing again for each.
    MeshBuilder& builder = spans_;
    builder.ClearVertices();
    for (const FenceSpanParts& parts : layout.parts) {
      for (const Matrix4& m : parts.posts) builder.AddMeshes(posts, &m, 0.0f);
      for (const Matrix4& m : parts.rails) builder.AddMeshes(rails, &m, 0.0f);
      for (const Matrix4& m : parts.boards) builder.AddMeshes(boards, &m, 0.0f);
      // Added once per span, so a span's posts, rails and boards share one mesh and one material.
      if (builder.TriangleCount() > 0) child->AddBuiltMesh(builder, material, true);
    }
    for (const Matrix4& m : layout.caps) {
      if (caps.empty()) break;
      auto* cap = new Part(QString(), &model);
      cap->SetMatrix(m);
      for (const Mesh* source : caps) {
        // The vertex buffers are shared with the cap model, but the mesh object is new, so its
        // material can be replaced without changing the cap for other users.
        auto* mesh = new Mesh(*source, ShareBuffers::kShare);
        if (source->Material().Name().compare(kWoodMaterial, Qt::CaseInsensitive) == 0)
          mesh->SetMaterial(material);
        cap->AddMesh(mesh);
      }
      child->AddChild(cap);
    }
    model.SetRootPart(root);

    auto* pickRoot = new Part(QString(), &pickModel);
    // Here the root itself carries the elevation, so the pick mesh is built at height 0. Passing
    // the elevation there as well would count it twice: 50 would become 100.
    pickRoot->SetMatrix(Matrix4::Translation(0.0f, fence.GetElevation(), 0.0f));
    MeshBuilder pick(true);
    BuildFencePickMesh(layout, 0.0f, pick);
    if (pick.TriangleCount() > 0) {
      RenderMaterial plain;
      plain.SetColour(white);
      pickRoot->AddBuiltMesh(pick, plain, true);
    }
    pickModel.SetRootPart(pickRoot);
  }

  void CollectResources(Model& model, std::vector<Resource*>& list) override {
    // A model already listed is not added again.
    for (Resource* resource : list)
      if (resource == &model) return;
    list.push_back(&model);
  }

  QString CapName(int index) override { return GetPostCapMgr().GetName(index); }
  int FindCap(const QString& name) override { return GetPostCapMgr().FindByName(name); }
  QString CapNamesText() override { return GetPostCapMgr().GetNamesText(); }

  // Lets go of the part models (they are loaded again when next needed).
  void ForgetParts() { parts_.clear(); }

  // A part model with its part transforms baked, loaded once; null when
  // its file gives no model.
  Model* PartModel(const QString& path) {
    // The lower-case key lets paths that differ only in case share one entry; the loader still
    // receives the path as written.
    auto found = parts_.find(path.toLower());
    if (found == parts_.end()) {
      // Stays empty when no model is found, and is stored all the same, so later calls return null
      // without loading until ForgetParts clears the map.
      ResRef<Model> held;
      if (ModelSource* source = GetModelSource()) {
        if (Model* model = source->GetModel(path, QString(), false)) {
          held = model;
          // Unsharing first keeps the baking from altering buffers that others use.
          model->Unshare();
          model->BakeTransforms(false);
        }
      }
      found = parts_.emplace(path.toLower(), held).first;
    }
    return found->second.Get();
  }

 private:
  // The meshes still belong to the held model and are valid only while it is. No model gives an
  // empty list, so that kind of piece is simply absent from the fence.
  std::vector<Mesh*> PartMeshes(const QString& path) {
    std::vector<Mesh*> meshes;
    if (Model* model = PartModel(path)) model->CollectMeshes(meshes);
    return meshes;
  }

  std::map<QString, ResRef<Model>> parts_;
  MeshBuilder spans_{false};
};

RenderFenceBody& TheFenceBodyMaker() {
  static RenderFenceBody maker;
  return maker;
}

}  // namespace

Model* GetFenceBoardModel(int boardStyle) {
  return TheFenceBodyMaker().PartModel(Fence::BoardModelPath(boardStyle));
}

template <>
FenceBodyMaker& RenderBodyMaker<FenceBodyMaker>() {
  return TheFenceBodyMaker();
}

void ReleaseFenceParts() { TheFenceBodyMaker().ForgetParts(); }
