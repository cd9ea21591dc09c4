#pragma once
// A paving object's link to its body: the model (and plan fill) it took
// from the body maker the rendering layer registered, and the operations
// every such object forwards to that maker. A model taken from a maker that
// is no longer the registered one is not followed any more.
//
// Maker declares TakeModel, ReleaseModel, CreateFill, DeleteFill,
// GetModelBounds, GetScreenRect, PickModel, PartIdOf, AddToLightmap and
// ClearLightmaps; the registered maker is GetMaker<Maker>().

#include <QString>

#include "core/makerregistry.h"
#include "geometry/box.h"
#include "geometry/pickcontext.h"

class FillMesh;
class LMapMgr;
class Model;
class Object;
class RenderMaterial;
struct ScreenRect;

template <class Maker>
class BodyLink {
 public:
  BodyLink() = default;
  BodyLink(const BodyLink&) = delete;
  BodyLink& operator=(const BodyLink&) = delete;
  ~BodyLink() { Release(); }

  // The maker while the model came from the registered one, else null.
  Maker* Live() const { return model_ && maker_ && maker_ == GetMaker<Maker>() ? maker_ : nullptr; }
  Model* GetModel() const { return model_; }
  FillMesh* GetFill() const { return fill_; }

  // Takes a model under the name (and a fill) from the registered maker
  // when there is none from it yet; false without a maker or a model.
  bool Sync(const QString& name, bool withFill) {
    Maker* current = GetMaker<Maker>();
    if (maker_ != current) {
      model_ = nullptr;
      fill_ = nullptr;
      maker_ = current;
    }
    if (!maker_) return false;
    if (!model_) model_ = maker_->TakeModel(name);
    if (withFill && !fill_) fill_ = maker_->CreateFill();
    return model_ != nullptr && (!withFill || fill_ != nullptr);
  }

  void Release() {
    if (maker_ && maker_ == GetMaker<Maker>()) {
      if (model_) maker_->ReleaseModel(model_);
      if (fill_) maker_->DeleteFill(fill_);
    }
    model_ = nullptr;
    fill_ = nullptr;
    maker_ = nullptr;
  }

  bool GetBounds(BoundingBox& out) const {
    Maker* maker = Live();
    return maker && maker->GetModelBounds(*model_, out);
  }
  bool GetScreenRect(ScreenRect& out) const {
    Maker* maker = Live();
    return maker && maker->GetScreenRect(*model_, out);
  }
  // The model's nearest hit; a nearer one is the owner's.
  void Pick(PickContext& context, Object& owner) const {
    Maker* maker = Live();
    if (!maker) return;
    const float before = context.bestDistance;
    maker->PickModel(*model_, context, owner);
    if (context.bestDistance < before) context.ReportObject(&owner);
  }
  // The part id of a material of the model, or -1 without a live model.
  int PartIdOf(const RenderMaterial& material) const {
    Maker* maker = Live();
    return maker ? maker->PartIdOf(material) : -1;
  }
  void AddToLightmap(LMapMgr& builder) const {
    if (Maker* maker = Live()) maker->AddToLightmap(*model_, builder);
  }
  void ClearLightmaps() const {
    if (Maker* maker = Live()) maker->ClearLightmaps(*model_);
  }

 private:
  Model* model_ = nullptr;
  FillMesh* fill_ = nullptr;
  Maker* maker_ = nullptr;
};
