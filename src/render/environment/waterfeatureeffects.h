#pragma once
// What the walkthrough's effects do for pools and jumping jets: a pool's
// water stands among the effects (so that ripple emitters, falling sheets
// and fish food reach it as they reach a pond's), and a jumping jet's
// landing splashes with particles, ripples and sound that run only while
// its water reaches the landing.

#include "render/environment/effect.h"

class Water;

// The effect a pool or an accessory answers for one of its water surfaces:
// it stands for the water (GetWater) and is no running effect of its own
// (not in the scene's list, made and released by the pool's body or the
// accessory's water list).
class PoolWaterEffect final : public Effect {
 public:
  explicit PoolWaterEffect(Water& water) : Effect(-1, 0), water_(&water) {}
  ~PoolWaterEffect() override;

  Water* GetWater() const override { return water_; }
  bool Step() override { return true; }
  void Draw(RenderContext*) override {}

 private:
  Water* water_;
};

// The jet's splash: the particle effect "jumpingjet_splash" facing a
// random way up, on water a ripple source, and the splash sound.
inline constexpr float kJetRippleAmount = 0.15f;
inline constexpr float kJetRippleRate = 5.0f;
inline constexpr float kJetEveningAlpha = 0.35f;
inline constexpr int kJetEveningPreset = 5;

// Registers the pools' water effects and the jets' splashes (once);
// Unregister takes back what is still this service's.
void RegisterWaterFeatureEffects();
void UnregisterWaterFeatureEffects();
