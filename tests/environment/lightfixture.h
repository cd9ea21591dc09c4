#pragma once
// What the light and fire tests share: the effect tests' world with a
// registry that makes light and fire effects, and the glow settings put
// back after each test.

#include "core/creator.h"
#include "core/object.h"
#include "render/environment/corona.h"
#include "render/environment/fireeffect.h"
#include "render/environment/lighteffect.h"
#include "effectworld.h"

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

class LightFixture : public EffectWorld {
 protected:
  // Daylight for the conditions source (a plain function pointer).
  static inline bool daylight = false;
  static inline bool fireEnabled = true;
  static EffectConditions Conditions() { return EffectConditions{daylight, fireEnabled}; }

  LightFixture() : EffectWorld(11, &Conditions) {}

  void RegisterCreators(CreatorRegistry& registry) override {
    registry.Register(GetCreatorLightEffect());
    registry.Register(GetCreatorFireEffect());
    registry.Register(&ownerCreator_);
  }

  void SetUp() override {
    daylight = false;
    fireEnabled = true;
    GetGlowSettings() = GlowSettings();
    EffectWorld::SetUp();
  }

  void TearDown() override {
    EffectWorld::TearDown();
    GetGlowSettings() = GlowSettings();
  }

  // A light effect and an owner object of the table (owned by it).
  LightEffect* NewLight() {
    return static_cast<LightEffect*>(table_->CreateControl(kClassLightEffect));
  }
  LampOwner* NewOwner() {
    return static_cast<LampOwner*>(table_->CreateControl(kClassAccessory));
  }

  ClassCreator<LampOwner> ownerCreator_;
};
