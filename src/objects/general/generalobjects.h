#pragma once
// The creators of the general classes: extrusions, lathes, pictures, 3-D text,
// accessories, lights, actors, cameras, windows and doors, columns and parts;
// handed to the class registration by the application.

#include <vector>

class ControlCreator;

std::vector<ControlCreator*> GeneralObjectCreators();
