/*
 * Connects falling water sheets to the walkthrough's scene: spray and named effects are added as
 * scene effects, ripples become emitters on the water, and the time of day is read from the
 * skybox. The adapter holds no state of its own. Its one static instance is registered by address,
 * and that address also tells whether the current registration is still this one.
 */
#include "render/environment/watersheeteffects.h"

#include "render/environment/effect.h"
#include "render/environment/particleemitter.h"
#include "render/environment/skybox.h"
#include "render/environment/waterrippleemitter.h"
#include "render/waterfallsheet.h"

namespace {

class SceneSheetEffects final : public WaterSheetEffects {
 public:
  void AddSpray(const Point3& point, const Point3& direction, float sizeFactor,
                float velocityFactor, float alphaFactor, Object& owner) override {
    Effect* effect =
        AddSceneEffect(QStringLiteral("waterfall_spray_sm"), point, direction, &owner);
    // Any other kind of spray is left as it was made.
    if (!effect || effect->GetClassId() != ParticleEmitter::kClassId) return;
    auto* emitter = static_cast<ParticleEmitter*>(effect);
    // The factors multiply what the new effect came with, so a factor of 1 changes nothing and
    // minimum and maximum keep their proportion.
    emitter->SetSizes(emitter->GetMinSize() * sizeFactor, emitter->GetMaxSize() * sizeFactor);
    emitter->SetSizeVelocities(emitter->GetMinSizeVelocity() * velocityFactor,
                               emitter->GetMaxSizeVelocity() * velocityFactor);
    emitter->SetAlpha(emitter->GetAlpha() * alphaFactor);
  }
  void AddEffect(const QString& name, const Point3& point, const Point3& direction,
                 Object& owner) override {
    AddSceneEffect(name, point, direction, &owner);
  }
  bool AddRipple(const Point3& point, float amount, float rate, Object& water,
                 Object& owner) override {
    // False when no emitter came about, for instance because the point lies outside the water.
    return CreateWaterRipple(point, amount, rate, &water, &owner) != nullptr;
  }
  int GetTimeOfDay() const override { return GetSkyboxEnvironment().GetTimeOfDay(); }
};

SceneSheetEffects& TheEffects() {
  static SceneSheetEffects effects;
  return effects;
}

}  // namespace

void RegisterWaterSheetEffects() {
  if (GetWaterSheetEffects() != &TheEffects()) SetWaterSheetEffects(&TheEffects());
}

void UnregisterWaterSheetEffects() {
  if (GetWaterSheetEffects() == &TheEffects()) SetWaterSheetEffects(nullptr);
}
