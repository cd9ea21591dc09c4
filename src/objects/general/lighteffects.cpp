#include "objects/general/lighteffects.h"

namespace {
BuildingLightEffects* gEffects = nullptr;
}  // namespace

BuildingLightEffects::~BuildingLightEffects() = default;

BuildingLightEffects* GetBuildingLightEffects() { return gEffects; }

BuildingLightEffects* SetBuildingLightEffects(BuildingLightEffects* effects) {
  BuildingLightEffects* previous = gEffects;
  gEffects = effects;
  return previous;
}
