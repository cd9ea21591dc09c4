#pragma once
// The rendering layer's side of the deck's model (objects/buildings/
// deckbody.h): the deck's model taken by name from the model manager, its
// plan fill, the model build (DeckBuilder) fed from the deck's outline,
// values and attached stairs, the baluster models, and the railing's
// lists.
//
// The application registers it once at start-up with the other scene
// renderers (RegisterSceneRenderers) and takes it back at shut-down. Until
// then decks have no model and no fill.

class Deck;
struct DeckBuildInput;

// What a build of the deck works from: its effective values, its outline
// (draped as the deck last evaluated it), its curves, railing lines,
// stairs openings and the walls of the scene's buildings.
void FillDeckBuildInput(Deck& deck, DeckBuildInput& input);
