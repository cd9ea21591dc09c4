/*
 * Flattens a model's parts or meshes into a vector in the constructor, so that Next only steps an
 * index and keeps returning null after the end.
 */
#include "render/modeliterator.h"

#include "render/model.h"
#include "render/part.h"

ModelPartIterator::ModelPartIterator(Model& model) : model_(&model) {
  Part* root = model.RootPart();  // loads and stamps
  if (!root) return;
  std::vector<Part*> pending{root};
  while (!pending.empty()) {
    Part* part = pending.back();
    pending.pop_back();
    parts_.push_back(part);
    const std::vector<Part*>& children = part->Children();
    // The last part pushed is popped first, so children A, B go on as B, A and A's whole subtree
    // comes out before B.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if (*it) pending.push_back(*it);
    }
  }
}

Part* ModelPartIterator::Next() { return index_ < parts_.size() ? parts_[index_++] : nullptr; }

ModelMeshIterator::ModelMeshIterator(Model& model) : model_(&model) {
  model.CollectMeshes(meshes_);
}

Mesh* ModelMeshIterator::Next() { return index_ < meshes_.size() ? meshes_[index_++] : nullptr; }
