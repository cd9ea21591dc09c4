#pragma once
// Every class the design programs make: the editing tools, the plan and
// scene objects, the real ground, the walkthrough environment, wildlife and
// the objects drawn over a photograph, as handed to RegisterAllCreators at
// start-up.

#include <vector>

class ControlCreator;

std::vector<ControlCreator*> ProgramCreators();
