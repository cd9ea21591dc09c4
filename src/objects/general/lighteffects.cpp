/*
 * Holds the one registered light effects service in a plain pointer, null until set; replacing it
 * deletes nothing.
 */
#include "objects/general/lighteffects.h"


namespace {

LightEffectsService* gEffects = nullptr;

}  // namespace

LightEffectsService::~LightEffectsService() = default;

LightEffectsService* GetLightEffectsService() { return gEffects; }

LightEffectsService* SetLightEffectsService(LightEffectsService* effects) {
  LightEffectsService* previous = gEffects;
  gEffects = effects;
  return previous;
}

