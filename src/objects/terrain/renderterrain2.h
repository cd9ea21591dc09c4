#pragma once
// RenderTerrain2: the terrain's second drawing object. It lies in the scene
// list at a render priority after the ground, so that what it draws goes
// over the terrain rather than under it: the design's plan grid (through
// the scene renderer, which reads the settings and the device). Internal:
// made by Terrain::Init, never written to a design, never selectable.

#include <cstdint>

#include "core/creator.h"
#include "core/object.h"
#include "geometry/box.h"

class RenderContext;
class Terrain;

class RenderTerrain2 final : public Object {
 public:
  static constexpr int kClassId = kClassRenderTerrain2;
  // After the terrain (0x2000000) and before the objects that stand on it.
  static constexpr uint32_t kRenderPriority = 0x5000000;
  // Taken from the object defaults: shadows both ways, the user flag (so
  // that it is never saved) and the material-list and type capabilities.
  static constexpr uint32_t kFlagsCleared = kObjectCanReceiveShadows | kObjectCanCastShadows |
                                            kObjectUser | kObjectCanListMaterials |
                                            kObjectTypeCapability;
  static constexpr uint32_t kFlagsSet = kObjectUnique;
  static constexpr uint32_t kAdvFlagsCleared = 0x20;

  // The bounds are the lot of the scene's terrain when there is one, else
  // the empty box.
  RenderTerrain2(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }
  uint32_t GetRenderPriority() const override { return kRenderPriority; }
  BoundingBox GetBounds() const override { return bounds_; }
  // One per scene: a second one (a design that names the class) is not
  // valid and is dropped when read.
  bool IsValid() const override;
  // The plan grid over the scene's terrain; nothing without a terrain.
  void Draw(RenderContext* context) override;
  void Select(bool) override {}
  bool IsSelected() const override { return false; }
  Matrix4 GetMatrix() const override;
  void SetMatrix(const Matrix4&) override {}

  // (0, 0, 0) - (lot x, 0, lot z) of the terrain.
  void FollowLot(const Terrain& terrain);

 private:
  BoundingBox bounds_;
};

class CreatorRenderTerrain2 final : public ClassCreator<RenderTerrain2> {};
ControlCreator* GetCreatorRenderTerrain2();

// The scene's drawing object of the terrain: one in the list or waiting to
// be added, else null.
RenderTerrain2* FindRenderTerrain2();
// Makes the drawing object of the scene's terrain through the control table
// and queues it into the scene, unless the scene holds one already, whose
// bounds then follow the terrain's lot. Nothing without a scene or without
// a registered creator.
void AddRenderTerrain2(Terrain& terrain);
