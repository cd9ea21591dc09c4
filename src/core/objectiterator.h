#pragma once
// A forward walk over the scene's objects: construct, then call Next until
// it returns null.
//
// The iterator keeps a reference to the scene's object array and an index;
// the array is not copied and its size is read at every step, so objects
// appended during the walk are visited too, and a walk over an array that
// shrank ends instead of reading past its end. Null entries (places of
// objects taken out while the array is walked) are stepped over, so that
// they never end a walk early.

#include <vector>

class Object;

class SceneObjectIterator {
 public:
  // Binds to the current scene's object array (SetSceneObjectArray); with
  // no scene the walk is empty.
  SceneObjectIterator();
  // Binds to the given array.
  explicit SceneObjectIterator(const std::vector<Object*>& objects);

  // The next object, advancing past it, or null at the end of the array.
  Object* Next();

 private:
  const std::vector<Object*>* objects_;
  size_t index_ = 0;
};

// The scene registers its ordered object array (null: no scene); returns
// the previous registration.
const std::vector<Object*>* SetSceneObjectArray(const std::vector<Object*>* objects);
const std::vector<Object*>* GetSceneObjectArray();
