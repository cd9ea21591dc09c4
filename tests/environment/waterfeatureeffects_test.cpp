// The walkthrough's effects of pools and jumping jets: a pool's water
// takes ripples as a pond's does, and a jet's landing splashes with
// particles, ripples and sound that follow the water reaching it.
#include "render/environment/waterfeatureeffects.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/objectiterator.h"
#include "effectfixture.h"
#include "objects/water/jumpingjet.h"
#include "objects/water/pool.h"
#include "objects/water/poollist.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/pool_maker.h"
#include "render/environment/skybox.h"
#include "render/water.h"

namespace {

using namespace effecttest;

class Evening : public SkyboxEnvironment {
 public:
  explicit Evening(int preset) : preset_(preset), previous_(SetSkyboxEnvironment(this)) {}
  ~Evening() override { SetSkyboxEnvironment(previous_); }
  int GetTimeOfDay() const override { return preset_; }

 private:
  int preset_;
  SkyboxEnvironment* previous_;
};

class WaterFeatureEffectsTest : public EffectFixture {
 protected:
  void SetUp() override {
    EffectFixture::SetUp();
    registry_.Register(GetCreatorPool());
    registry_.Register(GetCreatorJumpingJet());
    previousMaker_ = SetMaker<PoolBodyMaker>(nullptr);
    RegisterBodyMaker<PoolBodyMaker>();
    RegisterWaterFeatureEffects();
    previousObjects_ = SetSceneObjectArray(&objects_);
    ClearScenePools();
  }
  void TearDown() override {
    GetSceneEffectList().Clear();
    table_->DestroyAll();
    SetSceneObjectArray(previousObjects_);
    ClearScenePools();
    UnregisterWaterFeatureEffects();
    UnregisterBodyMaker<PoolBodyMaker>();
    SetMaker<PoolBodyMaker>(previousMaker_);
    EffectFixture::TearDown();
  }

  Pool& MakePool() {
    Pool& pool = *New<Pool>();
    objects_.push_back(&pool);
    const std::vector<Point3> outline{Point3(0, 0, 0), Point3(240, 0, 0), Point3(240, 0, 120),
                                      Point3(0, 0, 120)};
    pool.InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine));
    return pool;
  }
  static Point3 OverWater(const Pool& pool, float x, float z) {
    return Point3(x, pool.WaterLevel(), z);
  }
  // The wave speed of the pool's water at the cell under the point.
  static float SpeedUnder(const Pool& pool, const Point3& point) {
    const Water* water = pool.Body()->water.get();
    const int cell = water->CellAt(water->Bounds(), point);
    return cell < 0 ? 0.0f : water->Waves()[static_cast<size_t>(cell)].speed;
  }

  std::vector<Object*> objects_;

 private:
  PoolBodyMaker* previousMaker_ = nullptr;
  const std::vector<Object*>* previousObjects_ = nullptr;
};

// A pool answers its water as its effect (any index), so that a ripple
// emitter set on it stirs the water under the point, also after the pool
// has rebuilt its water; outside the water nothing is started.
TEST_F(WaterFeatureEffectsTest, RipplesOverAPoolStirItsWater) {
  Pool& pool = MakePool();
  ASSERT_NE(pool.Body(), nullptr);
  ASSERT_NE(pool.Body()->water, nullptr);
  for (int index : {0, 1, 5}) {
    Effect* effect = pool.GetEffect(index);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetWater(), pool.Body()->water.get());
  }
  EXPECT_EQ(GetObjectWater(pool, 0), pool.Body()->water.get());

  const Point3 point = OverWater(pool, 120, 60);
  WaterRippleEmitter* emitter = CreateWaterRipple(point, 0.5f, 2.0f, &pool, &pool);
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(GetSceneEffectList().Count(), 1);
  Advance(1.1f);
  GetSceneEffectList().Update();
  EXPECT_LT(SpeedUnder(pool, point), 0.0f);

  // A rebuild makes new water; the emitter stirs that one.
  pool.Rebuild();
  ASSERT_NE(pool.Body()->water, nullptr);
  EXPECT_EQ(pool.GetEffect(0)->GetWater(), pool.Body()->water.get());
  EXPECT_EQ(SpeedUnder(pool, point), 0.0f);
  Advance(0.6f);
  GetSceneEffectList().Update();
  EXPECT_LT(SpeedUnder(pool, point), 0.0f);

  EXPECT_EQ(CreateWaterRipple(OverWater(pool, 600, 60), 0.5f, 2.0f, &pool, &pool), nullptr);
  // Clear water has no surface and takes none.
  pool.SetProp(Pool::kPropTransparency, QStringLiteral("100"));
  EXPECT_EQ(pool.GetEffect(0), nullptr);
  EXPECT_EQ(CreateWaterRipple(point, 0.5f, 2.0f, &pool, &pool), nullptr);
}

// A jet landing in a pool: the splash particles scaled (and dimmer in the
// evening), a ripple source on the pool's water and the splash sound, all
// the jet's, with nothing missing in the log; they rest while the water
// does not reach the landing.
TEST_F(WaterFeatureEffectsTest, AJetsSplashFollowsTheWaterReachingTheLanding) {
  Define(QStringLiteral("jumpingjet_splash"),
         "Type=Particle\nMinSize=2\nMaxSize=4\nMinSizeVel=1\nMaxSizeVel=3\nAlpha=0.8\n");
  Define(QStringLiteral("sound_jumpingjet_splash"), "Type=Sound\nLoop=1\n");
  Pool& pool = MakePool();
  JumpingJet& jet = *New<JumpingJet>();
  JumpingJetEffects* effects = GetJumpingJetEffects();
  ASSERT_NE(effects, nullptr);

  struct Case {
    int preset;
    float alpha;
  };
  for (const Case& c : {Case{1, 0.8f}, Case{kJetEveningPreset, 0.8f * kJetEveningAlpha}}) {
    SCOPED_TRACE(c.preset);
    Evening evening(c.preset);
    GetSceneEffectList().Clear();
    app_.logLines.clear();
    const Point3 landing = OverWater(pool, 120, 60);
    const JetSplash splash = effects->AddSplash(jet, landing, &pool, 0.5f);
    for (const QString& line : app_.logLines)
      EXPECT_FALSE(line.startsWith(QLatin1String("Effect "))) << line.toStdString();
    EXPECT_EQ(GetSceneEffectList().Count(), 3);
    for (int i = 0; i < GetSceneEffectList().Count(); ++i)
      EXPECT_EQ(GetSceneEffectList().At(i)->GetOwner(), jet.GetRef());

    auto* particles = dynamic_cast<ParticleEmitter*>(splash.particles.Get());
    auto* ripples = dynamic_cast<WaterRippleEmitter*>(splash.ripples.Get());
    auto* sound = dynamic_cast<SoundEffect*>(splash.sound.Get());
    ASSERT_NE(particles, nullptr);
    ASSERT_NE(ripples, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_FLOAT_EQ(particles->GetMinSize(), 1.0f);
    EXPECT_FLOAT_EQ(particles->GetMaxSize(), 2.0f);
    EXPECT_FLOAT_EQ(particles->GetMinSizeVelocity(), 0.5f);
    EXPECT_FLOAT_EQ(particles->GetMaxSizeVelocity(), 1.5f);
    EXPECT_FLOAT_EQ(particles->GetAlpha(), c.alpha);
    EXPECT_EQ(ripples->GetWaterOwner(), pool.GetRef());
    EXPECT_FLOAT_EQ(ripples->GetAmount(), kJetRippleAmount);
    EXPECT_NEAR(ripples->GetInterval(), 1.0f / kJetRippleRate, 1e-6f);

    effects->SetReaching(splash, false, 80);
    EXPECT_FALSE(particles->IsActive());
    EXPECT_FALSE(ripples->IsActive());
    EXPECT_EQ(sound->GetVolume(), 0);
    effects->SetReaching(splash, true, 80);
    EXPECT_TRUE(particles->IsActive());
    EXPECT_TRUE(ripples->IsActive());
    EXPECT_EQ(sound->GetVolume(), 80);
  }

  // On dry ground there is no ripple source; a splash whose effects are
  // gone is left alone.
  GetSceneEffectList().Clear();
  const JetSplash dry = effects->AddSplash(jet, Point3(600, 0, 600), nullptr, 1.0f);
  EXPECT_TRUE(dry.ripples.IsNone());
  GetSceneEffectList().Clear();
  table_->ProcessControlDeletions();
  effects->SetReaching(dry, true, 100);
}

}  // namespace
