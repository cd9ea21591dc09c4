// The rocks' model and the water surface of a pond or a stream belong to
// the maker that handed them out: they go back to it while it is still the
// registered one, and never to another.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/classes.h"
#include "objects/water/naturalwaterhandle.h"
#include "objects/water/rockedging.h"
#include "rocklayingfake.h"
#include "support/fakeapp.h"

namespace {

std::vector<Point3> Square() {
  return {Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 0, 100), Point3(0, 0, 100)};
}

// Hands out tokens for surfaces and counts what is done with them.
// Registers itself for its lifetime.
class CountingWaterMaker : public NaturalWaterMaker {
 public:
  CountingWaterMaker() : previous_(SetMaker<NaturalWaterMaker>(this)) {}
  ~CountingWaterMaker() override { SetMaker<NaturalWaterMaker>(previous_); }
  CountingWaterMaker(const CountingWaterMaker&) = delete;
  CountingWaterMaker& operator=(const CountingWaterMaker&) = delete;

  Water* CreateWater(const NaturalWaterGrid&) override {
    ++created;
    return reinterpret_cast<Water*>(&token_);
  }
  void DeleteWater(Water*) override { ++deleted; }
  BoundingBox Bounds(const Water&) override { return BoundingBox(); }
  int Columns(const Water&) override { return 16; }
  int Rows(const Water&) override { return 16; }
  void Update(Water&) override { ++updates; }
  void Draw(Water&, RenderContext&, float) override {}
  void ResetWaves(Water&, bool) override { ++resets; }
  int CellAt(const Water&, const BoundingBox&, const Point3&) override { return 7; }
  float WaveHeight(const Water&, int) override { return 0.0f; }
  float CellHeightAt(const Water&, int) override { return 0.0f; }
  void Disturb(Water&, int, float) override {}
  void AddRippleSource(Water&, Water*, int, float) override {}

  int created = 0;
  int deleted = 0;
  int updates = 0;
  int resets = 0;

 private:
  NaturalWaterMaker* previous_;
  int token_ = 0;
};

TEST(RockEdging, TheModelGoesBackOnlyToTheMakerStillRegistered) {
  FakeApp app;
  FakeRockLayingMaker first;
  auto edging = std::make_unique<RockEdging>(12.0f);
  edging->Init(kClassStream);
  ASSERT_EQ(first.taken, 1);
  {
    // Another maker took over: the first one's model is dropped, not handed
    // to the new maker, and the rocks go into a model of the new one.
    FakeRockLayingMaker second;
    edging->Build(nullptr, Square(), {true, true, true, true});
    EXPECT_EQ(first.released, 0);
    EXPECT_EQ(second.released, 0);
    EXPECT_EQ(second.taken, 1);
    EXPECT_EQ(second.layings.size(), 1u);
    EXPECT_FLOAT_EQ(edging->GetLength(), 400.0f);
    EXPECT_EQ(first.layings.size(), 0u);
    // Its model is given back when the edging goes.
    edging.reset();
    EXPECT_EQ(second.released, 1);
  }
  EXPECT_EQ(first.released, 0);
}

TEST(RockEdging, WithoutAMakerNothingIsLaidAndTheValuesStay) {
  FakeApp app;
  RockLayingMaker* previous = SetMaker<RockLayingMaker>(nullptr);
  {
    RockEdging edging(18.0f);
    edging.Init(kClassPond);
    edging.Build(nullptr, Square(), {true, true, true, true});
    EXPECT_EQ(edging.GetModel(), nullptr);
    EXPECT_EQ(edging.LiveMaker(), nullptr);
    EXPECT_FLOAT_EQ(edging.GetLength(), 0.0f);
    EXPECT_FLOAT_EQ(edging.GetVolume(), 0.0f);
    EXPECT_FLOAT_EQ(edging.GetSize(), 18.0f);
    EXPECT_TRUE(edging.GetBorder());
  }
  SetMaker<RockLayingMaker>(previous);
}

TEST(NaturalWaterHandle, TheSurfaceGoesBackOnlyToTheMakerThatMadeItWhileRegistered) {
  CountingWaterMaker first;
  const BoundingBox bounds(Point3(0, 0, 0), Point3(100, 10, 100));
  const Point3 middle(50, 0, 50);
  {
    NaturalWaterHandle handle;
    ASSERT_TRUE(handle.Create(NaturalWaterGrid()));
    EXPECT_EQ(handle.LiveMaker(), &first);
    EXPECT_EQ(handle.CellAt(bounds, middle), 7);
    handle.Update();
    handle.ResetWaves();
    EXPECT_EQ(first.updates, 1);
    EXPECT_EQ(first.resets, 1);
    {
      // While another maker is registered the surface is left alone.
      CountingWaterMaker second;
      EXPECT_EQ(handle.LiveMaker(), nullptr);
      EXPECT_EQ(handle.CellAt(bounds, middle), -1);
      handle.Update();
      handle.ResetWaves();
      EXPECT_EQ(first.updates + second.updates, 1);
      EXPECT_EQ(first.resets + second.resets, 1);
      handle.Delete();
      EXPECT_EQ(handle.Get(), nullptr);
      EXPECT_EQ(first.deleted + second.deleted, 0);
    }
    // Nor later, when its own maker is registered again.
    handle.Delete();
    EXPECT_EQ(first.deleted, 0);
    ASSERT_TRUE(handle.Create(NaturalWaterGrid()));
  }
  // The handle gives its surface back when it goes.
  EXPECT_EQ(first.created, 2);
  EXPECT_EQ(first.deleted, 1);
}

TEST(NaturalWaterHandle, NoSurfaceWithoutAMaker) {
  NaturalWaterMaker* previous = SetMaker<NaturalWaterMaker>(nullptr);
  NaturalWaterHandle handle;
  EXPECT_FALSE(handle.Create(NaturalWaterGrid()));
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_EQ(handle.CellAt(BoundingBox(Point3(0, 0, 0), Point3(1, 1, 1)), Point3(0, 0, 0)), -1);
  SetMaker<NaturalWaterMaker>(previous);
}

}  // namespace
