#pragma once
// What the light and fire tests share: an application stand-in, a
// recording device, a control table whose registry makes light and fire
// effects, the scene's effect library filled from text, and the frame
// clock, random seed, glow settings and effect conditions put back after
// each test.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <memory>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/object.h"
#include "core/textkv.h"
#include "geometry/random.h"
#include "render/environment/corona.h"
#include "render/environment/effect.h"
#include "render/environment/fireeffect.h"
#include "render/environment/lighteffect.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"
#include "util/framevalues.h"

// The object an effect belongs to: only its matrix counts.
class LampOwner : public Object {
 public:
  static constexpr int kClassId = kClassAccessory;
  LampOwner(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return {}; }
  Matrix4 GetMatrix() const override { return matrix; }
  void SetMatrix(const Matrix4& m) override { matrix = m; }
  Matrix4 matrix;
};

class LightFixture : public ::testing::Test {
 protected:
  // Daylight for the conditions source (a plain function pointer).
  static inline bool daylight = false;
  static inline bool fireEnabled = true;
  static EffectConditions Conditions() { return EffectConditions{daylight, fireEnabled}; }

  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    registry_.Register(GetCreatorLightEffect());
    registry_.Register(GetCreatorFireEffect());
    registry_.Register(&ownerCreator_);
    table_ = std::make_unique<ControlTable>(registry_);
    previousTable_ = ControlTable::SetCurrent(table_.get());
    daylight = false;
    fireEnabled = true;
    previousConditions_ = SetEffectConditionSource(&Conditions);
    seed_ = GetRandomSeed();
    SetRandomSeed(11);
    FrameValuesWriter::Reset();
    GetGlowSettings() = GlowSettings();
    GetSceneEffectLibrary().Clear();
  }

  void TearDown() override {
    GetSceneEffectList().Clear();
    GetSceneEffectLibrary().Clear();
    table_->ProcessControlDeletions();
    GetGlowSettings() = GlowSettings();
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
  // The same, added to the scene's library.
  static void Define(const QString& name, const QByteArray& text) {
    GetSceneEffectLibrary().Add(Definition(name, text));
  }

  // A light effect and an owner object of the table (owned by it).
  LightEffect* NewLight() {
    return static_cast<LightEffect*>(table_->CreateControl(kClassLightEffect));
  }
  LampOwner* NewOwner() {
    return static_cast<LampOwner*>(table_->CreateControl(kClassAccessory));
  }

  FakeApp app_;
  NullDevice device_;
  CreatorRegistry registry_;
  ClassCreator<LampOwner> ownerCreator_;
  std::unique_ptr<ControlTable> table_;

 private:
  Device* previousDevice_ = nullptr;
  ControlTable* previousTable_ = nullptr;
  EffectConditionSource previousConditions_ = nullptr;
  uint32_t seed_ = 0;
};
