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
