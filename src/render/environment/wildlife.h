#pragma once
// The walkthrough's wildlife as a whole: the perch list of the running
// walkthrough, the spawning of birds and butterflies by "WildlifeAmt", the
// fish food thrown by the viewer, the creators of the creatures and the
// ponds' fish maker.
//
// The walkthrough start makes a new empty perch list (ResetWildlife)
// before the objects prepare (accessories' and sprinkler heads' "fx_bird"
// parts add perches), then spawns the butterflies and the birds; each pond
// makes its fish through the registered PondFishMaker. The stop deletes
// every creature with the scene's actors and the perch list with
// DeleteWildlife.

#include <vector>

#include "geometry/point.h"

class ControlCreator;
class Object;
class PlacementList;

// The running walkthrough's perch list; null outside a walkthrough.
PlacementList* GetWalkthroughPerches();
// A new, empty perch list (the old one goes).
void ResetWildlife();
// The perch list goes.
void DeleteWildlife();

// 2, 8 or 16 birds and 2, 4 or 6 butterflies for the amounts 1, 2 and 3;
// none otherwise.
int BirdCount(int wildlifeAmount);
int ButterflyCount(int wildlifeAmount);

// The birds of the amount, set up (waiting) and queued into the scene.
void SpawnBirds(int wildlifeAmount);
// `count` butterflies made and set up, for the caller to add to the scene.
void SpawnButterflies(int count, std::vector<Object*>& out);

// One piece of fish food thrown from the point with the velocity (inches
// a second), queued into the scene.
void ThrowFishFood(const Point3& position, const Point3& velocity);

// Bird, Butterfly, Fish, FishFood.
std::vector<ControlCreator*> WildlifeCreators();
// Registers the ponds' fish maker (once); Remove takes it back while it is
// still ours.
void InstallWildlife();
void RemoveWildlife();
