#pragma once
// What the effect framework's tests share: an application stand-in, a null
// device, a control table whose registry makes the effects (fire and light
// stand-ins included), the frame clock and random seed put back after each
// test, and definitions read from text.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/object.h"
#include "core/textkv.h"
#include "geometry/random.h"
#include "render/environment/effect.h"
#include "render/environment/particleemitter.h"
#include "render/environment/soundeffect.h"
#include "render/environment/waterrippleemitter.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"
#include "util/framevalues.h"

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

class EffectFixture : public ::testing::Test {
 protected:
  static inline EffectConditions conditions;
  static EffectConditions Conditions() { return conditions; }

  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    registry_.Register(GetCreatorEffect());
    registry_.Register(&fireCreator_);
    registry_.Register(&lightCreator_);
    registry_.Register(GetCreatorParticleEmitter());
    registry_.Register(GetCreatorSoundEffect());
    registry_.Register(GetCreatorWaterRippleEmitter());
    registry_.Register(&ownerCreator_);
    table_ = std::make_unique<ControlTable>(registry_);
    previousTable_ = ControlTable::SetCurrent(table_.get());
    conditions = EffectConditions();
    previousConditions_ = SetEffectConditionSource(&Conditions);
    seed_ = GetRandomSeed();
    SetRandomSeed(7);
    FrameValuesWriter::Reset();
    GetSceneEffectLibrary().Clear();
  }

  void TearDown() override {
    app_.shuttingDown = false;
    GetSceneEffectList().Clear();
    GetSceneEffectLibrary().Clear();
    table_->ProcessControlDeletions();
    FrameValuesWriter::Reset();
    SetRandomSeed(seed_);
    SetEffectConditionSource(previousConditions_);
    ControlTable::SetCurrent(previousTable_);
    table_.reset();
    SetDevice(previousDevice_);
  }

  // A definition named `name` read from key=value text.
  static EffectDefinition Definition(const QString& name, const QByteArray& text) {
    EffectDefinition definition;
    MemStream stream;
    if (stream.LoadBytes(text.constData(), static_cast<uint32_t>(text.size()), kOpenRead,
                         kTextUtf16)) {
      definition.LoadStream(stream);
    }
    definition.SetName(name);
    return definition;
  }
  static void Define(const QString& name, const QByteArray& text) {
    GetSceneEffectLibrary().Add(Definition(name, text));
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

  FakeApp app_;
  NullDevice device_;
  CreatorRegistry registry_;
  ClassCreator<ScriptedFire> fireCreator_;
  ClassCreator<ScriptedLight> lightCreator_;
  ClassCreator<EffectOwner> ownerCreator_;
  std::unique_ptr<ControlTable> table_;

 private:
  Device* previousDevice_ = nullptr;
  ControlTable* previousTable_ = nullptr;
  EffectConditionSource previousConditions_ = nullptr;
  uint32_t seed_ = 0;
};

}  // namespace effecttest
