// The accessories' effect service: what it finds in the effect library,
// the effects it starts for an accessory, the water of "fx_pool" parts and
// the ripples placed on that water.
#include <gtest/gtest.h>

#include "effectfixture.h"
#include "objects/general/accessory.h"
#include "render/environment/accessoryeffects.h"
#include "render/environment/waterlist.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace {

using namespace effecttest;

// Gives each test a registered effect service and one accessory to own effects, and puts back
// whatever service was registered before.
class AccessoryEffectsTest : public EffectFixture {
 protected:
  void SetUp() override {
    EffectFixture::SetUp();
    registry_.Register(GetCreatorAccessory());
    // Clearing the slot also returns its former occupant, which TearDown needs in order to restore
    // it.
    previousEffects_ = SetAccessoryPartEffects(nullptr);
    RegisterAccessoryPartEffects();
    // The cast is unchecked, so the accessory creator has to be registered before this call.
    accessory_ = static_cast<Accessory*>(table_->CreateControl(kClassAccessory));
  }
  void TearDown() override {
    // Runs while the slot still holds the service registered in SetUp, because unregistering
    // leaves a foreign pointer in place; the former service goes back afterwards.
    UnregisterAccessoryPartEffects();
    SetAccessoryPartEffects(previousEffects_);
    EffectFixture::TearDown();
  }

  // Dereferences without a null check, so it may be called only while a service is registered.
  AccessoryPartEffects& Service() { return *GetAccessoryPartEffects(); }

  Accessory* accessory_ = nullptr;

 private:
  AccessoryPartEffects* previousEffects_ = nullptr;
};

// A basin's water part: a flat square of the side facing up at the height.
Part* WaterPart(Model& model, float side, float height) {
  // The square is centred on the origin: a side of 40 gives corners at -20 and 20 in x and z.
  const float h = side / 2;
  std::vector<Vertex> v = {{-h, height, -h, 0, 1, 0, 0, 0},
                           {-h, height, h, 0, 1, 0, 0, 1},
                           {h, height, h, 0, 1, 0, 1, 1},
                           {h, height, -h, 0, 1, 0, 1, 0}};
  // Two triangles share the diagonal from corner 0 to corner 2. In this order the cross product of
  // their edges points to +y, matching the stored normals.
  std::vector<uint16_t> i = {0, 1, 2, 0, 2, 3};
  Part* part = new Part(QStringLiteral("fx_pool"), &model);
  part->AddMesh(new Mesh(v.data(), i.data(), 0, 4, 6, RenderMaterial(), nullptr));
  model.RootPart()->AddChild(part);
  return part;
}

TEST_F(AccessoryEffectsTest, RegisteringServesTheAccessoriesOnce) {
  AccessoryPartEffects* registered = GetAccessoryPartEffects();
  ASSERT_NE(registered, nullptr);
  // A second registration must keep the existing service, so the pointer is compared and not just
  // tested for null.
  RegisterAccessoryPartEffects();
  EXPECT_EQ(GetAccessoryPartEffects(), registered);
  UnregisterAccessoryPartEffects();
  EXPECT_EQ(GetAccessoryPartEffects(), nullptr);
  // Someone else's registration is left alone.
  AccessoryEffects other;
  SetAccessoryPartEffects(&other);
  UnregisterAccessoryPartEffects();
  EXPECT_EQ(GetAccessoryPartEffects(), &other);
  // The slot must let go of the local object before it leaves scope; registering again then
  // restores the state TearDown expects.
  SetAccessoryPartEffects(nullptr);
  RegisterAccessoryPartEffects();
}

TEST_F(AccessoryEffectsTest, DefinitionsAreFoundByKind) {
  Define(QStringLiteral("pointlight"), "Type=Light\r\n");
  Define(QStringLiteral("fountain_spray_sm"), "Type=Particle\r\n");
  using Definition = AccessoryPartEffects::Definition;
  // Defined in lower case and asked for in mixed case, so the lookup has to ignore case.
  EXPECT_EQ(Service().FindEffect(QStringLiteral("PointLight")), Definition::kLight);
  EXPECT_EQ(Service().FindEffect(QStringLiteral("fountain_spray_sm")), Definition::kOther);
  // Emptied so that the comparison below proves the failed lookup logs exactly one line.
  app_.logLines.clear();
  EXPECT_EQ(Service().FindEffect(QStringLiteral("jet")), Definition::kMissing);
  EXPECT_EQ(app_.logLines, QStringList{QStringLiteral("Effect jet not found")});
}

TEST_F(AccessoryEffectsTest, EffectsStartForTheAccessory) {
  Define(QStringLiteral("fountain_spray_sm"),
         "Type=Particle\r\nVel=0,10,0\r\nMaxParticles=4\r\nParticlesSec=5\r\n");
  Service().AddEffect(QStringLiteral("fountain_spray_sm"), Point3(1, 2, 3), Point3(0, 1, 0),
                      *accessory_);
  // An undefined name must add nothing, which is why the count below is 1 after two calls.
  Service().AddEffect(QStringLiteral("missing"), Point3(), Point3(0, 1, 0), *accessory_);
  ASSERT_EQ(GetSceneEffectList().Count(), 1);
  Effect* effect = GetSceneEffectList().At(0);
  // Asserted, not just expected, because the static casts below depend on the type.
  ASSERT_TRUE(effect->IsKindOf(kClassParticleEmitter));
  EXPECT_EQ(effect->GetOwner(), accessory_->GetRef());
  EXPECT_EQ(static_cast<ParticleEmitter*>(effect)->GetPosition(), Point3(1, 2, 3));
  EXPECT_EQ(static_cast<ParticleEmitter*>(effect)->GetVelocity(), Point3(0, 10, 0));
  // The accessory's effects go with it.
  GetSceneEffectList().RemoveEffectsOf(accessory_);
  EXPECT_EQ(GetSceneEffectList().Count(), 0);
}

TEST_F(AccessoryEffectsTest, PoolPartsBecomeWaterAndRipplesOnItEmitters) {
  Model model(QStringLiteral("basin.qvm"));
  model.MakeEmpty();
  Part* wide = WaterPart(model, 40, 10);
  Part* narrow = WaterPart(model, 10, 30);
  // Starts null: the first AddWater has to create the object and the second to add to it, giving
  // the wide pool index 0 and the narrow one index 1.
  std::unique_ptr<AccessoryWater> water;
  Service().AddWater(*accessory_, *wide, Matrix4(), water);
  Service().AddWater(*accessory_, *narrow, Matrix4(), water);
  ASSERT_NE(water, nullptr);
  ASSERT_EQ(water->Count(), 2);

  // A point over the upper basin only.
  water->PlaceAt(Point3(2, 30, 2), 0.05f, 3.0f, nullptr, *accessory_);
  ASSERT_EQ(GetSceneEffectList().Count(), 1);
  ASSERT_TRUE(GetSceneEffectList().At(0)->IsKindOf(kClassWaterRippleEmitter));
  auto* ripple = static_cast<WaterRippleEmitter*>(GetSceneEffectList().At(0));
  EXPECT_EQ(ripple->GetOwner(), accessory_->GetRef());
  EXPECT_EQ(ripple->GetWaterOwner(), accessory_->GetRef());
  // An x and z of 2 fall inside both squares, but the height of 30 is that of the narrow pool,
  // which was added second.
  EXPECT_EQ(ripple->GetWaterIndex(), 1);
  // The 3.0 passed to PlaceAt acts as a rate, so the time between ripples is its reciprocal, a
  // third.
  EXPECT_NEAR(ripple->GetInterval(), 1.0f / 3.0f, 1e-6f);
  EXPECT_EQ(ripple->GetEndTime(), GetElapsedTime() + WaterList::kRippleLifetime);

  // A tool that places a ripple owns it; outside every water nothing is
  // placed.
  EffectOwner* tool = New<EffectOwner>();
  // At 15 the point is beyond the narrow pool's edge at 5 but within the wide one's at 20, so
  // index 0 is expected.
  water->PlaceAt(Point3(15, 10, 15), 0.05f, 3.0f, tool, *accessory_);
  // Far outside both squares, so the count rises only from 1 to 2 over these two calls.
  water->PlaceAt(Point3(500, 10, 500), 0.05f, 3.0f, tool, *accessory_);
  ASSERT_EQ(GetSceneEffectList().Count(), 2);
  EXPECT_EQ(GetSceneEffectList().At(1)->GetOwner(), tool->GetRef());
  EXPECT_EQ(static_cast<WaterRippleEmitter*>(GetSceneEffectList().At(1))->GetWaterIndex(), 0);
}

}  // namespace
