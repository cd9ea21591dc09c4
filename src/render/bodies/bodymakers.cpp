// The table of the rendering layer's body makers.

#include "render/bodies/bodymakers.h"

#include "render/bodies/fence_maker.h"
#include "render/deckrailing.h"

namespace {

template <class... M>
struct BodyMakerList {
  static void Register() { (RegisterBodyMaker<M>(), ...); }
  static void Unregister() { (UnregisterBodyMaker<M>(), ...); }
};

// Every kind, in the order its maker goes in at start-up and comes out at
// shutdown.
using AllBodyMakers =
    BodyMakerList<GeomModelMaker, RegionBorderMaker, RenderBatchMaker, RetWallBodyMaker,
                  PoolWallBodyMaker, PoolSeatBodyMaker, PoolBodyMaker, NaturalWaterMaker,
                  PoolDeckingBodyMaker, PatioBodyMaker, AccentBodyMaker, PathBandMaker,
                  EdgingBodyMaker, HedgeBodyMaker, RoadStripeBodyMaker, GuardrailBodyMaker,
                  SidewalkBodyMaker, FenceBodyMaker, PanelFenceBodyMaker, PanelGateLeafMaker,
                  PatioStairsBodyMaker, BuildingBodyMaker, DeckBodyMaker, DeckStairsBodyMaker,
                  AccessoryModelMaker, RockTextureMaker, RockLayingMaker, PlantSymbolMaker,
                  PlantLabelPictureMaker, TreeBodyMaker, CustomModelMaker, AccessoryEffectsMaker,
                  FountainBodyMaker, SprinklerBodyMaker, PictureBodyMaker, Text3DBodyMaker,
                  WaterfallBodyMaker, JumpingJetBodyMaker>;

}  // namespace

template <>
void UnregisterBodyMaker<DeckBodyMaker>() {
  if (GetMaker<DeckBodyMaker>() != &RenderBodyMaker<DeckBodyMaker>()) return;
  SetMaker<DeckBodyMaker>(nullptr);
  // The railing's lists hold models: they go before the model manager.
  ReleaseDeckLibraries();
}

template <>
void UnregisterBodyMaker<FenceBodyMaker>() {
  if (GetMaker<FenceBodyMaker>() == &RenderBodyMaker<FenceBodyMaker>()) {
    SetMaker<FenceBodyMaker>(nullptr);
  }
  ReleaseFenceParts();
}

void RegisterBodyMakers() { AllBodyMakers::Register(); }

void UnregisterBodyMakers() { AllBodyMakers::Unregister(); }
