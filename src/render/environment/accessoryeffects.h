#pragma once
// What the walkthrough makes of accessories' effect parts: the accessory
// effect service (AccessoryPartEffects) on the scene's effect library and
// running effect list.
//
// Water surfaces of "fx_pool" parts go into the accessory's water list
// (WaterList), and ripples placed on that water become ripple emitters in
// the scene's effects. "fx_bird" parts' meshes become the walkthrough's
// perches for birds (while a walkthrough keeps its perch list).

#include <memory>

#include "render/bodies/accessoryeffects_maker.h"

class AccessoryEffects final : public AccessoryPartEffects {
 public:
  void AddWater(Accessory& owner, Part& part, const Matrix4& parentWorld,
                std::unique_ptr<AccessoryWater>& water) override;
  void AddBirdPlaces(Accessory& owner, Part& part, const Matrix4& parentWorld) override;
  Definition FindEffect(const QString& name) override;
  void AddEffect(const QString& name, const Point3& position, const Point3& direction,
                 Accessory& owner) override;
};

// Registers the service with the accessories and the ripple placer with
// the water lists (once); Unregister takes them back while they are still
// the registered ones.
void RegisterAccessoryPartEffects();
void UnregisterAccessoryPartEffects();
