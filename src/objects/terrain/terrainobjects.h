#pragma once
// The creators of the terrain classes: the ground and what shapes it: slopes,
// height grids and maps, retaining walls, graders, ground areas, overlays,
// contour lines and the lot boundary; handed to the class registration by the
// application.

#include <vector>

class ControlCreator;

std::vector<ControlCreator*> TerrainObjectCreators();
