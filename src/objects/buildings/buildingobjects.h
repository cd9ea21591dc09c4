#pragma once
// The creators of the building classes: fences and panel fences with their
// gates, decks, deck stairs, houses and house lights; handed to the class
// registration by the application.

#include <vector>

class ControlCreator;

std::vector<ControlCreator*> BuildingObjectCreators();
