#pragma once
// Forward walks over the parts and the meshes of a model: construct, then
// call Next until it returns null. Each holds the model alive (counted)
// while it lives and walks a snapshot taken when it was made: later changes
// of the part tree are not followed. The model is loaded first when it is
// not, and stamped as used.

#include <cstddef>
#include <vector>

#include "core/resource.h"

class Mesh;
class Model;
class Part;

class ModelPartIterator {
 public:
  // The parts in depth-first pre-order: a part, then the subtrees of its
  // children in order, from the root.
  explicit ModelPartIterator(Model& model);
  Part* Next();

 private:
  ResRef<Model> model_;
  std::vector<Part*> parts_;
  size_t index_ = 0;
};

class ModelMeshIterator {
 public:
  // Each part's meshes in order, parts in the same pre-order.
  explicit ModelMeshIterator(Model& model);
  Mesh* Next();

 private:
  ResRef<Model> model_;
  std::vector<Mesh*> meshes_;
  size_t index_ = 0;
};
