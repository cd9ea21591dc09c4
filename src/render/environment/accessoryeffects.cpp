/*
 * Implements the effect service for accessories and a ripple placer, which
 * RegisterAccessoryPartEffects installs as one static object and one function. Parts become waters
 * in a list the caller holds or perches in the walkthrough's list, while named effects are looked
 * up in the scene's library and added with the accessory as their owner.
 */
#include "render/environment/accessoryeffects.h"

#include "core/textkv.h"
#include "render/environment/effect.h"
#include "render/environment/placementlist.h"
#include "render/environment/waterlist.h"
#include "render/environment/waterrippleemitter.h"
#include "render/environment/wildlife.h"

namespace {

AccessoryEffects& TheService() {
  static AccessoryEffects service;
  return service;
}

// A ripple placed on an accessory's water: an emitter in the scene's
// effects, belonging to the tool that placed it or else to the accessory.
void PlaceRipple(int cell, Accessory& owner, int waterIndex, float amount, float rate,
                 float lifetime, Object* tool) {
  StartWaterRipple(cell, owner, waterIndex, amount, rate, lifetime,
                   tool ? static_cast<Control*>(tool) : &owner);
}

}  // namespace

void AccessoryEffects::AddWater(Accessory&, Part& part, const Matrix4& parentWorld,
                                std::unique_ptr<AccessoryWater>& water) {
  // Made only when the caller's pointer is empty, so passing the same pointer for another part
  // adds to the same list.
  if (!water) water = std::make_unique<WaterList>();
  // A list of another kind (not made here) takes no part waters.
  if (auto* list = dynamic_cast<WaterList*>(water.get()))
    AddWaterForPart(*list, &part, parentWorld);
}

void AccessoryEffects::AddBirdPlaces(Accessory& owner, Part& part, const Matrix4& parentWorld) {
  // Without a perch list the meshes are dropped, not kept for later.
  if (PlacementList* perches = GetWalkthroughPerches()) {
    perches->AddFromPartMeshes(&owner, part, parentWorld);
  }
}

AccessoryPartEffects::Definition AccessoryEffects::FindEffect(const QString& name) {
  const EffectDefinition* definition = GetSceneEffectLibrary().Find(name);
  if (!definition) return Definition::kMissing;
  QString type;
  definition->Lookup("Type", type, QString());
  return type.compare(QLatin1String("Light"), Qt::CaseInsensitive) == 0 ? Definition::kLight
                                                                         : Definition::kOther;
}

void AccessoryEffects::AddEffect(const QString& name, const Point3& position,
                                 const Point3& direction, Accessory& owner) {
  AddSceneEffect(name, position, direction, &owner);
}

// Whatever was registered before is replaced and not remembered, so unregistering leaves none
// instead of restoring it.
void RegisterAccessoryPartEffects() {
  SetAccessoryPartEffects(&TheService());
  SetWaterRipplePlacer(&PlaceRipple);
}

void UnregisterAccessoryPartEffects() {
  if (GetAccessoryPartEffects() != &TheService()) return;
  SetAccessoryPartEffects(nullptr);
  // The current placer is learnt by taking it out, hence the step below that puts another's back.
  WaterRipplePlacer previous = SetWaterRipplePlacer(nullptr);
  // Someone else's placer stays.
  if (previous != &PlaceRipple) SetWaterRipplePlacer(previous);
}
