#pragma once
// The creators of every editing and navigation tool that is built, handed
// to the class registry at start-up with the other classes' creators.

#include <vector>

class ControlCreator;

std::vector<ControlCreator*> ToolCreators();
