#pragma once
// The rendering layer's makers of the bodies that the model layer draws
// through (core/makerregistry.h), one file a kind under render/bodies/
// (<kind>_maker.cpp), and the table that installs them: RegisterSceneRenderers
// installs them all at start-up (RegisterBodyMakers) and
// UnregisterSceneRenderers takes out those still installed. A test that
// wants exactly one real maker installs that one alone
// (RegisterBodyMaker<SprinklerBodyMaker>()).

#include "core/makerregistry.h"

class AccentBodyMaker;
class AccessoryEffectsMaker;
class AccessoryModelMaker;
class BuildingBodyMaker;
class CustomModelMaker;
class DeckBodyMaker;
class DeckStairsBodyMaker;
class EdgingBodyMaker;
class FenceBodyMaker;
class FountainBodyMaker;
class GeomModelMaker;
class GuardrailBodyMaker;
class HedgeBodyMaker;
class JumpingJetBodyMaker;
class NaturalWaterMaker;
class PanelFenceBodyMaker;
class PanelGateLeafMaker;
class PathBandMaker;
class PatioBodyMaker;
class PatioStairsBodyMaker;
class PictureBodyMaker;
class PlantLabelPictureMaker;
class PlantSymbolMaker;
class PoolBodyMaker;
class PoolDeckingBodyMaker;
class PoolSeatBodyMaker;
class PoolWallBodyMaker;
class RegionBorderMaker;
class RenderBatchMaker;
class RetWallBodyMaker;
class RoadStripeBodyMaker;
class RockLayingMaker;
class RockTextureMaker;
class SidewalkBodyMaker;
class SprinklerBodyMaker;
class Text3DBodyMaker;
class TreeBodyMaker;
class WaterfallBodyMaker;

// The rendering layer's maker of interface M, made on first use; each kind
// defines its own.
template <class M>
M& RenderBodyMaker();
template <>
AccentBodyMaker& RenderBodyMaker<AccentBodyMaker>();
template <>
AccessoryEffectsMaker& RenderBodyMaker<AccessoryEffectsMaker>();
template <>
AccessoryModelMaker& RenderBodyMaker<AccessoryModelMaker>();
template <>
BuildingBodyMaker& RenderBodyMaker<BuildingBodyMaker>();
template <>
CustomModelMaker& RenderBodyMaker<CustomModelMaker>();
template <>
DeckBodyMaker& RenderBodyMaker<DeckBodyMaker>();
template <>
DeckStairsBodyMaker& RenderBodyMaker<DeckStairsBodyMaker>();
template <>
EdgingBodyMaker& RenderBodyMaker<EdgingBodyMaker>();
template <>
FenceBodyMaker& RenderBodyMaker<FenceBodyMaker>();
template <>
FountainBodyMaker& RenderBodyMaker<FountainBodyMaker>();
template <>
GeomModelMaker& RenderBodyMaker<GeomModelMaker>();
template <>
GuardrailBodyMaker& RenderBodyMaker<GuardrailBodyMaker>();
template <>
HedgeBodyMaker& RenderBodyMaker<HedgeBodyMaker>();
template <>
JumpingJetBodyMaker& RenderBodyMaker<JumpingJetBodyMaker>();
template <>
NaturalWaterMaker& RenderBodyMaker<NaturalWaterMaker>();
template <>
PanelFenceBodyMaker& RenderBodyMaker<PanelFenceBodyMaker>();
template <>
PanelGateLeafMaker& RenderBodyMaker<PanelGateLeafMaker>();
template <>
PathBandMaker& RenderBodyMaker<PathBandMaker>();
template <>
PatioBodyMaker& RenderBodyMaker<PatioBodyMaker>();
template <>
PatioStairsBodyMaker& RenderBodyMaker<PatioStairsBodyMaker>();
template <>
PictureBodyMaker& RenderBodyMaker<PictureBodyMaker>();
template <>
PlantLabelPictureMaker& RenderBodyMaker<PlantLabelPictureMaker>();
template <>
PlantSymbolMaker& RenderBodyMaker<PlantSymbolMaker>();
template <>
PoolBodyMaker& RenderBodyMaker<PoolBodyMaker>();
template <>
PoolDeckingBodyMaker& RenderBodyMaker<PoolDeckingBodyMaker>();
template <>
PoolSeatBodyMaker& RenderBodyMaker<PoolSeatBodyMaker>();
template <>
PoolWallBodyMaker& RenderBodyMaker<PoolWallBodyMaker>();
template <>
RegionBorderMaker& RenderBodyMaker<RegionBorderMaker>();
template <>
RenderBatchMaker& RenderBodyMaker<RenderBatchMaker>();
template <>
RetWallBodyMaker& RenderBodyMaker<RetWallBodyMaker>();
template <>
RoadStripeBodyMaker& RenderBodyMaker<RoadStripeBodyMaker>();
template <>
RockLayingMaker& RenderBodyMaker<RockLayingMaker>();
template <>
RockTextureMaker& RenderBodyMaker<RockTextureMaker>();
template <>
SidewalkBodyMaker& RenderBodyMaker<SidewalkBodyMaker>();
template <>
SprinklerBodyMaker& RenderBodyMaker<SprinklerBodyMaker>();
template <>
Text3DBodyMaker& RenderBodyMaker<Text3DBodyMaker>();
template <>
TreeBodyMaker& RenderBodyMaker<TreeBodyMaker>();
template <>
WaterfallBodyMaker& RenderBodyMaker<WaterfallBodyMaker>();

// Installs every kind's maker, in the table's order.
void RegisterBodyMakers();
// Takes out every kind's maker that is still the installed one.
void UnregisterBodyMakers();

// Installs the rendering layer's maker of interface M unless it is the
// installed one already.
template <class M>
void RegisterBodyMaker() {
  M* maker = &RenderBodyMaker<M>();
  if (GetMaker<M>() != maker) SetMaker<M>(maker);
}

// Takes the rendering layer's maker of interface M out while it is the
// installed one (a fake registered over it stays).
template <class M>
void UnregisterBodyMaker() {
  if (GetMaker<M>() == &RenderBodyMaker<M>()) SetMaker<M>(nullptr);
}
// The deck's maker lets go of the railing libraries as it goes, and the
// fence's of its board and cap parts.
template <>
void UnregisterBodyMaker<DeckBodyMaker>();
template <>
void UnregisterBodyMaker<FenceBodyMaker>();
