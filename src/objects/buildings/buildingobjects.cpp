/*
 * Gathers the creators of eight building classes into one list of pointers, built anew on each
 * call; the deck entry points to a static object, so the caller must not delete it.
 */
#include "objects/buildings/buildingobjects.h"

#include "objects/buildings/building.h"
#include "objects/buildings/buildinglight.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckstairs.h"
#include "objects/buildings/fence.h"
#include "objects/buildings/fencegate.h"
#include "objects/buildings/panelfence.h"
#include "objects/buildings/panelfencegate.h"

std::vector<ControlCreator*> BuildingObjectCreators() {
  return {
      GetCreatorFence(), GetCreatorFenceGate(), GetCreatorPanelFence(), GetCreatorPanelFenceGate(),
      GetCreatorDeck(), GetCreatorDeckStairs(), GetCreatorBuilding(), GetCreatorBuildingLight(),
  };
}
