#pragma once
// The world every effect test runs in: an application stand-in, a null
// device, a control table over the creators the fixture registers, the
// condition source of the fixture's choice, the scene's effect library
// cleared, a fixed random seed and the frame clock at zero; all of it put
// back after each test. Definitions are read from key=value text.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <memory>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/textkv.h"
#include "geometry/random.h"
#include "render/environment/effect.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"
#include "util/framevalues.h"

class EffectWorld : public ::testing::Test {
 protected:
  EffectWorld(uint32_t seed, EffectConditionSource conditions)
      : seedForTest_(seed), conditions_(conditions) {}

  // The creators the fixture's tests make, registered before the table is built.
  virtual void RegisterCreators(CreatorRegistry& registry) = 0;

  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    RegisterCreators(registry_);
    table_ = std::make_unique<ControlTable>(registry_);
    previousTable_ = ControlTable::SetCurrent(table_.get());
    previousConditions_ = SetEffectConditionSource(conditions_);
    seed_ = GetRandomSeed();
    SetRandomSeed(seedForTest_);
    FrameValuesWriter::Reset();
    GetSceneEffectLibrary().Clear();
  }

  void TearDown() override {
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
  // The same, added to the scene's library.
  static void Define(const QString& name, const QByteArray& text) {
    GetSceneEffectLibrary().Add(Definition(name, text));
  }

  FakeApp app_;
  NullDevice device_;
  CreatorRegistry registry_;
  std::unique_ptr<ControlTable> table_;

 private:
  uint32_t seedForTest_;
  EffectConditionSource conditions_;
  Device* previousDevice_ = nullptr;
  ControlTable* previousTable_ = nullptr;
  EffectConditionSource previousConditions_ = nullptr;
  uint32_t seed_ = 0;
};
