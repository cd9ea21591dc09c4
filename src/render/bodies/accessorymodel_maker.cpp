/*
 * Gives accessories their library models and carries out the work on them: placing, bounds,
 * drawing, picking and light maps. A model comes either by path from the model source or by name
 * from this maker's own store, and must go back through ReleaseModel, which tells the two apart by
 * a shared set of named models. Most other calls pass straight on to the model. Material overrides
 * sit behind a small adapter around a MaterialOverrides list, and a replaceable query decides
 * whether distance detail applies.
 */
#include "render/bodies/accessorymodel_maker.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "core/scene.h"
#include "objects/general/accessory.h"
#include "render/bodies/bodymakers.h"
#include "render/materialoverrides.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"

namespace {

// Null selects the built-in rule in UsesAccessoryDistanceDetail.
AccessoryDetailQuery gDetailQuery = nullptr;

// Adapter that lets accessories hold material overrides through the AccessoryMaterials interface.
// Each object has its own list, and the methods hand their work to it.
class RenderAccessoryMaterials final : public AccessoryMaterials {
 public:
  bool IsEmpty() const override { return list_.IsEmpty(); }
  void ClearEntries() override { list_.EditEntries().clear(); }
  void CaptureFrom(Model& model) override { list_.CaptureFromModel(model); }
  bool Matches(Model& model) const override { return list_.MatchesModel(model); }
  bool ApplyTo(Model& model) const override { return list_.ApplyToModel(model); }
  void Load(PersistStream& stream) override { list_.Load(stream); }
  void Save(PersistStream& stream) const override { list_.Save(stream); }
  void ToBlob(BlobList& blocks, const Point3& size) const override {
    list_.ToPropertyBlob(blocks, size);
  }
  bool FromBlob(const BlobList& blocks, Point3& size) override {
    return list_.FromPropertyBlob(blocks, size);
  }
  void CopyTo(MaterialOverrides& out) const override { out = list_; }
  // The direction turns round here: the given list is the source, and this object's own list
  // receives the changes.
  bool TakeChangesFrom(const MaterialOverrides& list) override {
    return list.ApplyChangesTo(list_);
  }

 private:
  MaterialOverrides list_;
};

class RenderAccessoryModels final : public AccessoryModelMaker {
 public:
  Model* TakeModel(const QString& path, bool collapse) override {
    ModelSource* source = GetModelSource();
    if (!source) return nullptr;
    Model* model = source->GetModel(path, QString(), collapse);
    // This reference is the one ReleaseModel gives back, so each model taken by path needs one
    // release.
    if (model) model->AddRef();
    return model;
  }

  Model* TakeNamedModel(const QString& name) override {
    Model* model = named_.Take(name);
    // Remembered so that ReleaseModel can return the model to the named store instead of dropping
    // a reference on it.
    if (model) namedTaken_.insert(model);
    return model;
  }

  void ReleaseModel(Model* model) override {
    if (!model) return;
    auto found = namedTaken_.find(model);
    if (found != namedTaken_.end()) {
      // Forgotten before the release, so that a later model at the same address is not taken for a
      // named one.
      namedTaken_.erase(found);
      named_.Release(model);
      return;
    }
    model->ReleaseRef();
  }

  QString GetFileName(Model& model) override { return model.GetFileName(); }

  // Sets a model up for use: default root matrix, picking by rectangle, and texture mode off on
  // its meshes. One transparent mesh among ten is enough to put the whole model into the second
  // pass; with none the setting is cleared.
  void PrepareModel(Model& model) override {
    model.SetRootMatrix(Matrix4());
    model.SetPickByRect(true);
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    bool transparent = false;
    for (Mesh* mesh : meshes) {
      mesh->Material().SetTextureMode(false);
      if (mesh->IsTransparent()) transparent = true;
    }
    model.SetSecondPass(transparent);
  }

  // The meshes carry no surface-detail switch of their own yet: the
  // accessory keeps it, and the shading reads no such switch.
  void PlaceModel(Model& model, const Matrix4& root, bool) override { model.SetRootMatrix(root); }

  Matrix4 GetRootMatrix(Model& model) override {
    Part* root = model.RootPart();
    return root ? root->GetMatrix() : Matrix4();
  }

  // Kept by the model until its tree or root matrix changes; a model
  // without meshes is the point of its root.
  BoundingBox GetBounds(Model& model, bool exact) override { return model.GetBounds(exact); }

  bool GetScreenRect(Model& model, ScreenRect& out) override {
    return model.GetScreenRect(&out, nullptr);
  }

  void Draw(Model& model, RenderContext& context) override { model.Draw(context); }
  void DrawScaledXZ(Model& model, RenderContext& context, float factor) override {
    model.DrawScaledXZ(context, factor);
  }

  // The context plays no part: the answer is the same for whichever one is passed.
  bool UsesDistanceDetail(RenderContext&) override { return UsesAccessoryDistanceDetail(); }

  void SetMeshLighting(Model& model, int mode) override {
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    for (Mesh* mesh : meshes) {
      if (mesh) mesh->SetLightingMode(mode);
    }
  }

  Point3 GetCameraPosition(RenderContext& context) override { return context.EyePosition(); }

  void Pick(Model& model, PickContext& context, Object& owner, bool byTriangles) override {
    // The picking mode belongs to the model and outlasts this call, so it is saved here and put
    // back after the pick. Otherwise one pick by triangles would change later ones.
    const bool byRect = model.IsPickByRect();
    if (byTriangles) model.SetPickByRect(false);
    model.Pick(context, nullptr, &owner);
    model.SetPickByRect(byRect);
  }

  void AddToLightmap(Model& model, LMapMgr& builder) override { model.AddToLightmap(builder); }
  void ClearLightmaps(Model& model) override { model.ClearLightmaps(); }

  void CollectResource(Model& model, std::vector<Resource*>& list) override {
    // The list may already hold this model from another accessory, so it is searched first and the
    // model is entered once.
    if (std::find(list.begin(), list.end(), &model) == list.end()) list.push_back(&model);
  }

  bool IsSourceOf(Model& source, Model& instance) override {
    return instance.SourceModel() == &source;
  }

  std::unique_ptr<AccessoryMaterials> CreateMaterials() override {
    return std::make_unique<RenderAccessoryMaterials>();
  }

 private:
  NamedModels named_;
  // Holds no ownership: the pointers serve only to recognise models that came from named_.
  std::set<Model*> namedTaken_;
};

RenderAccessoryModels& TheAccessoryModelMaker() {
  static RenderAccessoryModels maker;
  return maker;
}

}  // namespace

template <>
AccessoryModelMaker& RenderBodyMaker<AccessoryModelMaker>() {
  return TheAccessoryModelMaker();
}

bool UsesAccessoryDistanceDetail() {
  // A registered query decides alone. Otherwise the answer is false only while a scene exists and
  // is recording a movie, so with no scene distance detail applies.
  if (gDetailQuery) return gDetailQuery();
  const Scene* scene = GetScene();
  return !(scene && scene->Walkthrough().IsRecordingMovie());
}

// Passing null brings back the built-in movie rule. The previous query is returned so that a
// caller can restore it.
AccessoryDetailQuery SetAccessoryDetailQuery(AccessoryDetailQuery query) {
  AccessoryDetailQuery previous = gDetailQuery;
  gDetailQuery = query;
  return previous;
}
