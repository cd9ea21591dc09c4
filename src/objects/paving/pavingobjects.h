#pragma once
// The creators of the paving classes: patios, accents, edgings, roads with
// their stripes, guardrails, sidewalks, curbs, ramps and decals, patio stairs
// and garden paths; handed to the class registration by the application.

#include <vector>

class ControlCreator;

std::vector<ControlCreator*> PavingObjectCreators();
