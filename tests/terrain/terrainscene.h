#pragma once
// A test terrain made the current scene: the scene's object list starts with
// the terrain (the modifiers look it up there) and the picks read the
// objects' flags. The previous scene list and pick services come back when
// it goes.

#include <memory>
#include <vector>

#include "core/object.h"
#include "core/objectiterator.h"
#include "geometry/pickcontext.h"
#include "terrain/terrainfield.h"

class TerrainScene {
 public:
  TerrainScene(float lotX, float lotZ)
      : terrainOwner_(MakeTestTerrain(lotX, lotZ)), terrain(*terrainOwner_) {
    previousServices_ = SetPickServices(&services_);
    objects = {&terrain};
    previous_ = SetSceneObjectArray(&objects);
  }
  ~TerrainScene() {
    SetSceneObjectArray(previous_);
    SetPickServices(previousServices_);
  }
  TerrainScene(const TerrainScene&) = delete;
  TerrainScene& operator=(const TerrainScene&) = delete;

 private:
  class ObjectPickServices : public PickServices {
   public:
    uint32_t ObjectFlags(const Object& object) const override { return object.GetFlags(); }
  };
  std::unique_ptr<Terrain> terrainOwner_;

 public:
  Terrain& terrain;
  // The scene's objects in order; tests append theirs.
  std::vector<Object*> objects;

 private:
  const std::vector<Object*>* previous_ = nullptr;
  ObjectPickServices services_;
  PickServices* previousServices_ = nullptr;
};
