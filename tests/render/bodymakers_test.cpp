// The table of the rendering layer's body makers: every kind goes in at
// start-up and comes out at shutdown, one kind can go in alone, and a fake
// that a test registered over the rendering layer's maker stays in place.

#include "render/bodies/bodymakers.h"

#include <gtest/gtest.h>

#include "core/geomobj.h"
#include "objects/buildings/deckbody.h"
#include "objects/buildings/fencebody.h"
#include "objects/plants/treeeditor.h"
#include "objects/terrain/regionborder.h"
#include "objects/water/poolbody.h"
#include "objects/water/rock.h"
#include "objects/water/sprinklerbody.h"

namespace {

// Kinds from every corner of the table: the primitives' maker, the ground
// areas' band maker (once installed with the terrain), the two kinds that
// let go of part libraries as they go, and makers that sit in larger files.
template <class... M>
struct Kinds {
  static bool AllRendering() { return ((GetMaker<M>() == &RenderBodyMaker<M>()) && ...); }
  static bool NoneInstalled() { return ((GetMaker<M>() == nullptr) && ...); }
};
using Sample = Kinds<GeomModelMaker, RegionBorderMaker, DeckBodyMaker, FenceBodyMaker,
                     PoolBodyMaker, SprinklerBodyMaker, TreeBodyMaker>;

class FakeRockTextures final : public RockTextureMaker {
 public:
  RockTexture* TakeTexture(const QString&) override { return nullptr; }
  void ReleaseTexture(RockTexture*) override {}
  void ApplyTexture(Model&, RockTexture*) override {}
};

class BodyMakersTest : public testing::Test {
 protected:
  void SetUp() override { UnregisterBodyMakers(); }
  void TearDown() override { UnregisterBodyMakers(); }
};

TEST_F(BodyMakersTest, TheTableInstallsEveryKindAndTakesThemOutAgain) {
  RegisterBodyMakers();
  EXPECT_TRUE(Sample::AllRendering());
  // A second registration changes nothing.
  RegisterBodyMakers();
  EXPECT_TRUE(Sample::AllRendering());
  UnregisterBodyMakers();
  EXPECT_TRUE(Sample::NoneInstalled());
}

TEST_F(BodyMakersTest, OneKindGoesInAndOutAlone) {
  RegisterBodyMaker<SprinklerBodyMaker>();
  EXPECT_EQ(GetMaker<SprinklerBodyMaker>(), &RenderBodyMaker<SprinklerBodyMaker>());
  EXPECT_EQ(GetMaker<PoolBodyMaker>(), nullptr);
  EXPECT_EQ(GetMaker<GeomModelMaker>(), nullptr);
  UnregisterBodyMaker<SprinklerBodyMaker>();
  EXPECT_EQ(GetMaker<SprinklerBodyMaker>(), nullptr);
}

TEST_F(BodyMakersTest, AFakeRegisteredOverTheRenderingMakerOutlivesTheShutdown) {
  RegisterBodyMakers();
  FakeRockTextures fake;
  EXPECT_EQ(SetMaker<RockTextureMaker>(&fake), &RenderBodyMaker<RockTextureMaker>());
  UnregisterBodyMakers();
  EXPECT_EQ(GetMaker<RockTextureMaker>(), &fake);
  EXPECT_TRUE(Sample::NoneInstalled());
  SetMaker<RockTextureMaker>(nullptr);
}

}  // namespace
