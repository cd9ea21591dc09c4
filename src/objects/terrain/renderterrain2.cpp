/*
 * Draws what belongs on top of the painted ground: the plan grid, then the surfaces that shown
 * regions lay over it. One object per scene does this, with bounds kept to the terrain's lot by
 * FollowLot. AddRenderTerrain2 reuses the scene's object or has the control table make one and
 * queues it. The search covers the scene list and the pending additions, so a queued object
 * already counts as present.
 */
#include "objects/terrain/renderterrain2.h"

#include <vector>

#include "core/controltable.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "objects/terrain/region.h"
#include "objects/terrain/terrain.h"

RenderTerrain2::RenderTerrain2(int id, uint32_t serial) : Object(id, serial) {
  SetFlags(kFlagsCleared, false);
  SetFlags(kFlagsSet, true);
  SetAdvFlags(GetAdvFlags() & ~kAdvFlagsCleared);
  if (Scene* scene = GetScene()) {
    if (Object* terrain = scene->GetTerrain(); terrain && terrain->IsKindOf(kClassTerrain)) {
      FollowLot(*static_cast<Terrain*>(terrain));
    }
  }
}

void RenderTerrain2::FollowLot(const Terrain& terrain) {
  const Point3& lot = terrain.LotSize();
  const BoundingBox box(Point3(), Point3(lot.x, 0.0f, lot.z));
  // An unchanged lot leaves the scene index alone.
  if (box.min == bounds_.min && box.max == bounds_.max) return;
  bounds_ = box;
  UpdateIndex();
}

namespace {

// The scene's objects of the class in the list, then those waiting to be
// added.
template <typename Visit>
void ForEachRenderTerrain2(Visit visit) {
  Scene* scene = GetScene();
  if (!scene) return;
  for (const std::vector<Object*>* list :
       {&scene->GetObjectList().UpdateOrder(), &scene->PendingAdditions()}) {
    for (Object* object : *list) {
      if (object && object->GetClassId() == kClassRenderTerrain2) {
        if (!visit(static_cast<RenderTerrain2*>(object))) return;
      }
    }
  }
}

}  // namespace

// The walk stops at the first object other than this one. An object in neither list is therefore
// valid while the lists hold no other of its class.
bool RenderTerrain2::IsValid() const {
  bool alone = true;
  ForEachRenderTerrain2([&](RenderTerrain2* other) {
    alone = other == this;
    return alone;
  });
  return alone;
}

Matrix4 RenderTerrain2::GetMatrix() const { return kIdentityMatrix; }

void RenderTerrain2::Draw(RenderContext* context) {
  if (!context) return;
  Scene* scene = GetScene();
  Object* terrain = scene ? scene->GetTerrain() : nullptr;
  if (!terrain) return;
  // The renderer decides from the settings, the pass and the device whether
  // the grid shows in this picture.
  SceneRenderer& renderer = GetSceneRenderer();
  renderer.DrawPlanGrid(*context, *terrain);
  // Asked after the grid is drawn, so the grid can show even where the surfaces are left out.
  if (renderer.LeavesTerrainOut(*context, *terrain)) return;
  // The surfaces the shown regions lay over the ground (water, rocks), in
  // the render order, each dimmed when its layer is disabled.
  const bool dimmed = renderer.SetDisabledLayerColouring(false);
  for (Object* object : scene->GetObjectList().RenderOrder()) {
    if (object == nullptr || object->IsHidden() || !object->IsKindOf(kClassRegion)) continue;
    renderer.SetDisabledLayerColouring(object->IsOnDisabledLayer());
    static_cast<Region*>(object)->DrawAfterTerrain(*context);
  }
  renderer.SetDisabledLayerColouring(dimmed);
}

ControlCreator* GetCreatorRenderTerrain2() {
  static CreatorRenderTerrain2 creator;
  return &creator;
}

RenderTerrain2* FindRenderTerrain2() {
  RenderTerrain2* found = nullptr;
  ForEachRenderTerrain2([&](RenderTerrain2* object) {
    found = object;
    return false;
  });
  return found;
}

void AddRenderTerrain2(Terrain& terrain) {
  Scene* scene = GetScene();
  if (!scene) return;
  // Finds queued objects too, so two calls in a row do not make two.
  if (RenderTerrain2* existing = FindRenderTerrain2()) {
    existing->FollowLot(terrain);
    return;
  }
  ControlTable* table = ControlTable::Current();
  Control* control = table ? table->CreateControl(kClassRenderTerrain2) : nullptr;
  if (!control) return;
  // The cast below holds only for this class, so a control of another class is destroyed instead
  // of queued.
  if (control->GetClassId() != kClassRenderTerrain2) {
    table->DestroyControl(control);
    return;
  }
  auto* object = static_cast<RenderTerrain2*>(control);
  object->FollowLot(terrain);
  scene->QueueReorder(*object);
}
