#pragma once
// The creators of the water classes: pools with their walls, seats, stairs,
// decking, lights and accessories, rocks, fountains, waterfalls, jumping jets,
// sprinklers, streams, ponds and rock borders; handed to the class registration
// by the application.

#include <vector>

class ControlCreator;

std::vector<ControlCreator*> WaterObjectCreators();
