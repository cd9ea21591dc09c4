// Ripple emitters: their rate, their life, and the water they stir.
#include <gtest/gtest.h>

#include "effectfixture.h"
#include "render/water.h"

namespace {

using namespace effecttest;

// The effect a water-bearing object answers for its surface.
class WaterSurfaceEffect : public Scripted {
 public:
  // The pointer is kept without ownership; the fixture declares its water before this surface, so
  // the water is destroyed after it.
  explicit WaterSurfaceEffect(Water* water) : Scripted(0, 0), water_(water) {}
  Water* GetWater() const override { return water_; }

 private:
  Water* water_;
};

class WaterRippleTest : public EffectFixture {
 protected:
  void SetUp() override {
    EffectFixture::SetUp();
    // Cells are numbered row by row, six to a row: 14 is 2 * 6 + 2, away from the border, and 15
    // lies beside it.
    water_.Setup(6, 6, 0.0f, false, nullptr, nullptr);
    owner_ = New<EffectOwner>();
    // The null entry gives the tests an index that exists but has no water; index 1 holds the real
    // one.
    owner_->waters = {nullptr, &surface_};
  }
  void TearDown() override {
    // The list points at a member of this fixture, so it is emptied before the base class tears
    // down.
    owner_->waters.clear();
    EffectFixture::TearDown();
  }

  float SpeedAt(int cell) const { return water_.Waves()[static_cast<size_t>(cell)].speed; }

  // An emitter on the cell of the owner's second water.
  WaterRippleEmitter* NewRipple(int cell, float amount, float rate, float duration) {
    auto* emitter = New<WaterRippleEmitter>();
    emitter->Setup(cell, *owner_, 1, amount, rate, duration);
    return emitter;
  }

  Water water_;
  WaterSurfaceEffect surface_{&water_};
  EffectOwner* owner_ = nullptr;
};

TEST_F(WaterRippleTest, TheRateHasAFloorOfOneRippleIn20Seconds) {
  struct Case {
    float rate;
    float interval;
  };
  // The interval is 1 / rate, held to 20 seconds at most: 3 gives a third of a second, 0.05 lands
  // exactly on the limit, and 0 and -1 take the limit too.
  const Case cases[] = {{3.0f, 1.0f / 3.0f}, {0.0f, 20.0f}, {-1.0f, 20.0f}, {0.05f, 20.0f},
                        {10.0f, 0.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    WaterRippleEmitter* emitter = NewRipple(14, 0.05f, c.rate, 10.0f);
    EXPECT_NEAR(emitter->GetInterval(), c.interval, c.interval * 1e-5f);
    EXPECT_NEAR(emitter->GetEndTime(), GetElapsedTime() + 10.0f, 1e-4f);
    EXPECT_EQ(emitter->GetWaterOwner(), owner_->GetRef());
  }
}

TEST_F(WaterRippleTest, RipplesStirTheWaterAtTheirRate) {
  WaterRippleEmitter* emitter = NewRipple(14, 0.5f, 2.0f, 100.0f);
  int ripples = 0;
  float last = SpeedAt(14);
  for (int frame = 0; frame < 40; ++frame) {
    FrameValuesWriter::AdvanceFrame(0.1f);
    ASSERT_TRUE(emitter->Step());
    const float now = SpeedAt(14);
    // A ripple lowers the cell's speed, and the loop steps only the emitter, so a drop since the
    // last frame counts as one ripple. At five frames to an interval, two ripples do not share a
    // frame.
    if (now < last) ++ripples;
    last = now;
  }
  // Four seconds at two a second (the first within a second).
  EXPECT_GE(ripples, 7);
  // A first ripple at 0.5 seconds gives 0.5, 1.0 and so on to 4.0, which is eight; a first one at
  // 1.0 gives seven.
  EXPECT_LE(ripples, 8);
  // Its neighbours took half of each.
  EXPECT_NEAR(SpeedAt(15), SpeedAt(14) / 2, 1e-5f);
}

TEST_F(WaterRippleTest, AnInactiveEmitterStirsNothingButLivesOn) {
  WaterRippleEmitter* emitter = NewRipple(14, 0.5f, 10.0f, 100.0f);
  // The 20 frames below make 2 seconds, time for about 20 ripples at this rate if the emitter were
  // active.
  emitter->SetActive(false);
  for (int frame = 0; frame < 20; ++frame) {
    FrameValuesWriter::AdvanceFrame(0.1f);
    EXPECT_TRUE(emitter->Step());
  }
  EXPECT_EQ(SpeedAt(14), 0.0f);
}

TEST_F(WaterRippleTest, EmittersEndWithTheirTimeOrTheirWater) {
  WaterRippleEmitter* brief = NewRipple(14, 0.5f, 10.0f, 1.0f);
  WaterRippleEmitter* orphan = NewRipple(14, 0.5f, 10.0f, 100.0f);
  EffectOwner* other = New<EffectOwner>();
  // A second Setup moves this emitter to another owner; with 100 seconds to live, it can end here
  // only through that owner's deletion.
  orphan->Setup(14, *other, 0, 0.5f, 10.0f, 100.0f);
  GetSceneEffectList().Add(brief);
  GetSceneEffectList().Add(orphan);

  FrameValuesWriter::AdvanceFrame(0.1f);
  GetSceneEffectList().Update();
  EXPECT_EQ(GetSceneEffectList().Count(), 2);

  table_->QueueControlDeletion(other);
  // This brings the total to 1.1 seconds, past the one second the brief emitter was given.
  Advance(1.0f);
  GetSceneEffectList().Update();
  EXPECT_EQ(GetSceneEffectList().Count(), 0);
}

TEST_F(WaterRippleTest, WaterOfObjectsWithoutOneIsNone) {
  EXPECT_EQ(GetObjectWater(*owner_, 1), &water_);
  EXPECT_EQ(GetObjectWater(*owner_, 0), nullptr);
  // An index past the end of the list answers null, just as the null entry does.
  EXPECT_EQ(GetObjectWater(*owner_, 5), nullptr);
  // Only ponds, streams, pools and water-bearing accessories take ripples.
  EXPECT_EQ(CreateWaterRipple(Point3(), 0.05f, 3.0f, owner_, owner_), nullptr);
  EXPECT_EQ(CreateWaterRipple(Point3(), 0.05f, 3.0f, nullptr, owner_), nullptr);
  EXPECT_EQ(GetSceneEffectList().Count(), 0);
}

TEST_F(WaterRippleTest, StartedRipplesJoinTheScenesEffects) {
  WaterRippleEmitter* emitter = StartWaterRipple(14, *owner_, 1, 0.05f, 3.0f, WaterRippleEmitter::kForever, owner_);
  ASSERT_NE(emitter, nullptr);
  ASSERT_EQ(GetSceneEffectList().Count(), 1);
  EXPECT_EQ(GetSceneEffectList().At(0), emitter);
  // The owner plays two parts here: it bears the water, and as the last argument it owns the
  // effect, which is what RemoveEffectsOf goes by.
  EXPECT_EQ(emitter->GetOwner(), owner_->GetRef());
  EXPECT_EQ(emitter->GetWaterIndex(), 1);
  EXPECT_EQ(emitter->GetEndTime(), GetElapsedTime() + WaterRippleEmitter::kForever);
  // Removing the owner's effects takes it along.
  GetSceneEffectList().RemoveEffectsOf(owner_);
  EXPECT_EQ(GetSceneEffectList().Count(), 0);
}

}  // namespace
