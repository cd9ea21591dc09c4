#pragma once
// The creators of the plant classes: hedges, plants, plant rows and fills,
// plant labels and the legend, the tree and shrub designers, and the plants'
// plan symbols; handed to the class registration by the application.

#include <vector>

class ControlCreator;

std::vector<ControlCreator*> PlantObjectCreators();
