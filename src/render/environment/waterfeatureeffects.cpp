/*
 * Provides two shared service objects: one wraps a pool's water in an effect, the other builds a
 * jumping jet's splash. Registering stores their addresses in the slots the pool and jet code
 * reads, and unregistering clears a slot only while it still holds them. AddSplash returns its
 * effects in a JetSplash, which SetReaching later takes to switch them on or off.
 */
#include "render/environment/waterfeatureeffects.h"

#include "geometry/random.h"
#include "objects/water/jumpingjet.h"
#include "render/bodies/pool_maker.h"
#include "render/environment/particleemitter.h"
#include "render/environment/skybox.h"
#include "render/environment/soundeffect.h"
#include "render/environment/waterrippleemitter.h"

PoolWaterEffect::~PoolWaterEffect() = default;

namespace {

class PoolWaters final : public PoolWaterEffectMaker {
 public:
  Effect* Make(Water& water) override { return new PoolWaterEffect(water); }
  void Release(Effect* effect) override { delete effect; }
};

class JetSplashes final : public JumpingJetEffects {
 public:
  JetSplash AddSplash(JumpingJet& jet, const Point3& point, Object* water,
                      float sizeScale) override {
    JetSplash splash;
    // The direction's three draws in this order.
    const float x = Random(-2.0f, 2.0f);
    const float y = Random(1.0f, 2.0f);
    const float z = Random(-2.0f, 2.0f);
    // The draws go into locals first because C++ leaves the evaluation order of arguments open.
    // With y between 1 and 2 the direction always points upward.
    Effect* effect =
        AddSceneEffect(QStringLiteral("jumpingjet_splash"), point, Point3(x, y, z), &jet);
    // The class id is checked before the static_cast; a null or other effect leaves the particle
    // slot unset.
    if (effect && effect->GetClassId() == ParticleEmitter::kClassId) {
      auto* emitter = static_cast<ParticleEmitter*>(effect);
      emitter->SetSizes(emitter->GetMinSize() * sizeScale, emitter->GetMaxSize() * sizeScale);
      emitter->SetSizeVelocities(emitter->GetMinSizeVelocity() * sizeScale,
                                 emitter->GetMaxSizeVelocity() * sizeScale);
      // The factor multiplies the emitter's own alpha, so 0.8 becomes 0.28.
      if (GetSkyboxEnvironment().GetTimeOfDay() == kJetEveningPreset)
        emitter->SetAlpha(emitter->GetAlpha() * kJetEveningAlpha);
      splash.particles.Set(emitter);
    }
    if (water) {
      if (WaterRippleEmitter* ripple =
              CreateWaterRipple(point, kJetRippleAmount, kJetRippleRate, water, &jet))
        splash.ripples.Set(ripple);
    }
    Effect* sound =
        AddSceneEffect(QStringLiteral("sound_jumpingjet_splash"), point, Point3(), &jet);
    if (sound && sound->GetClassId() == SoundEffect::kClassId) splash.sound.Set(sound);
    return splash;
  }

  void SetReaching(const JetSplash& splash, bool reaching, int volume) override {
    // A dynamic_cast of null gives null, so slots that AddSplash left unset are skipped.
    if (auto* particles = dynamic_cast<ParticleEmitter*>(splash.particles.Get()))
      particles->SetExport(reaching);
    // The sound is muted through its volume, not stopped.
    if (auto* sound = dynamic_cast<SoundEffect*>(splash.sound.Get()))
      sound->SetVolume(reaching ? volume : 0);
    if (auto* ripples = dynamic_cast<WaterRippleEmitter*>(splash.ripples.Get()))
      ripples->SetExport(reaching);
  }
};

PoolWaters& ThePoolWaters() {
  // Built on first use and at the same address ever after, which the comparison in
  // UnregisterWaterFeatureEffects relies on.
  static PoolWaters waters;
  return waters;
}

JetSplashes& TheSplashes() {
  static JetSplashes splashes;
  return splashes;
}

}  // namespace

void RegisterWaterFeatureEffects() {
  SetMaker<PoolWaterEffectMaker>(&ThePoolWaters());
  SetJumpingJetEffects(&TheSplashes());
}

void UnregisterWaterFeatureEffects() {
  if (GetMaker<PoolWaterEffectMaker>() == &ThePoolWaters()) SetMaker<PoolWaterEffectMaker>(nullptr);
  if (GetJumpingJetEffects() == &TheSplashes()) SetJumpingJetEffects(nullptr);
}
