/*
 * Holds one global pointer to the model source, which is not owned, and builds two services on
 * that source's manager: numbered copies for resource lists, and emptied models for reuse under a
 * name. Both ask for the source on each call.
 */
#include "render/modelsource.h"

#include <algorithm>

#include "core/resource.h"
#include "render/model.h"

namespace {

ModelSource* gModelSource = nullptr;

}  // namespace

ModelSource::~ModelSource() = default;

ModelSource* GetModelSource() { return gModelSource; }

ModelSource* SetModelSource(ModelSource* source) {
  ModelSource* previous = gModelSource;
  gModelSource = source;
  return previous;
}

Model* CollectModelCopy(std::vector<Model*>& list, Model& base, uint32_t n) {
  ModelSource* source = GetModelSource();
  ResMgr* models = source ? source->GetModelMgr() : nullptr;
  if (!models) return nullptr;
  const QString name = base.GetName() + u'_' + QString::number(n);
  if (auto* known = dynamic_cast<Model*>(models->Find(name))) {
    if (std::find(list.begin(), list.end(), known) == list.end()) list.push_back(known);
    return nullptr;
  }
  auto* copy = new Model(name);
  copy->CloneFrom(base);
  copy->Unshare();
  models->Add(copy);
  list.push_back(copy);
  return copy;
}

// ---- NamedModels.

Model* NamedModels::Take(const QString& name) {
  Model* model = nullptr;
  ModelSource* source = GetModelSource();
  if (ResMgr* manager = source ? source->GetModelMgr() : nullptr) {
    // Search and creation use the same key, so a later Take of the name finds this model.
    const QString key = ResMgr::MakeKey(name);
    model = static_cast<Model*>(manager->Find(key));
    if (model == nullptr) {
      model = new Model(key);
      manager->Add(model);
    }
  } else {
    model = new Model(name);
    // Nothing is looked up here: two Takes of one name give two separate models.
    own_.insert(model);
  }
  model->MakeEmpty();
  model->AddRef();
  return model;
}

void NamedModels::Release(Model* model) {
  if (model == nullptr) return;
  model->ReleaseRef();
  auto own = own_.find(model);
  // Manager models are not in own_ and so are not deleted here, whatever their count.
  if (own != own_.end() && model->GetUseCount() <= 0) {
    own_.erase(own);
    delete model;
  }
}
