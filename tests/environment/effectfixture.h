#pragma once
// What the effect framework's tests share: the effect tests' world with a
// registry that makes the effects (fire and light stand-ins included).

#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "render/environment/effect.h"
#include "render/environment/particleemitter.h"
#include "render/environment/soundeffect.h"
#include "render/environment/waterrippleemitter.h"
#include "effectworld.h"

namespace effecttest {

// An effect whose steps are scripted: it answers `lives` trues, then false,
// and records its steps, set-up and draws.
template <int ClassIdValue>
class ScriptedEffect : public Effect {
 public:
  static constexpr int kClassId = ClassIdValue;
  ScriptedEffect(int id, uint32_t serial) : Effect(id, serial) {}
  int GetClassId() const override { return kClassId; }
  void Setup(const EffectDefinition& definition, const Point3& p, const Point3& d) override {
    setupName = definition.Name();
    position = p;
    direction = d;
  }
  bool Step() override {
    ++steps;
    return steps <= lives;
  }
  void Draw(RenderContext*) override { ++draws; }

  int lives = 1000;
  int steps = 0;
  int draws = 0;
  QString setupName;
  Point3 position;
  Point3 direction;
};
// Stand-ins for the fire and light classes, and a plain scripted effect.
using ScriptedFire = ScriptedEffect<kClassFireEffect>;
using ScriptedLight = ScriptedEffect<kClassLightEffect>;
using Scripted = ScriptedEffect<kClassFireEffect>;

// A scene object to own effects and water.
class EffectOwner : public Object {
 public:
  static constexpr int kClassId = kClassGroup;
  EffectOwner(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return {}; }
  Matrix4 GetMatrix() const override { return {}; }
  void SetMatrix(const Matrix4&) override {}
  Effect* GetEffect(int index) const override {
    return index >= 0 && index < static_cast<int>(waters.size()) ? waters[index] : nullptr;
  }
  std::vector<Effect*> waters;
};

class EffectFixture : public EffectWorld {
 protected:
  static inline EffectConditions conditions;
  static EffectConditions Conditions() { return conditions; }

  EffectFixture() : EffectWorld(7, &Conditions) {}

  void RegisterCreators(CreatorRegistry& registry) override {
    registry.Register(GetCreatorEffect());
    registry.Register(&fireCreator_);
    registry.Register(&lightCreator_);
    registry.Register(GetCreatorParticleEmitter());
    registry.Register(GetCreatorSoundEffect());
    registry.Register(GetCreatorWaterRippleEmitter());
    registry.Register(&ownerCreator_);
  }

  void SetUp() override {
    conditions = EffectConditions();
    EffectWorld::SetUp();
  }

  void TearDown() override {
    app_.shuttingDown = false;
    EffectWorld::TearDown();
  }

  template <class T>
  T* New() {
    return static_cast<T*>(table_->CreateControl(T::kClassId));
  }

  // Runs frames of the step until the elapsed time has grown by `seconds`.
  static void Advance(float seconds, float step = 0.1f) {
    const float end = GetElapsedTime() + seconds - step * 0.5f;
    while (GetElapsedTime() < end) FrameValuesWriter::AdvanceFrame(step);
  }

  ClassCreator<ScriptedFire> fireCreator_;
  ClassCreator<ScriptedLight> lightCreator_;
  ClassCreator<EffectOwner> ownerCreator_;
};

}  // namespace effecttest
