// The walk over the scene's objects.

#include "core/objectiterator.h"

namespace {

const std::vector<Object*>* gSceneObjects = nullptr;

}  // namespace

const std::vector<Object*>* SetSceneObjectArray(const std::vector<Object*>* objects) {
  const std::vector<Object*>* previous = gSceneObjects;
  gSceneObjects = objects;
  return previous;
}

const std::vector<Object*>* GetSceneObjectArray() { return gSceneObjects; }

SceneObjectIterator::SceneObjectIterator() : objects_(GetSceneObjectArray()) {}

SceneObjectIterator::SceneObjectIterator(const std::vector<Object*>& objects)
    : objects_(&objects) {}

Object* SceneObjectIterator::Next() {
  if (!objects_) return nullptr;
  // The size is read again at every step: the array may grow or shrink
  // while it is walked.
  while (index_ < objects_->size()) {
    Object* object = (*objects_)[index_++];
    if (object) return object;
  }
  return nullptr;
}
