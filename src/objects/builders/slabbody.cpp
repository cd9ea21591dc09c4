/*
 * Makers without a top part can keep both defaults here.
 */
#include "objects/builders/slabbody.h"

SlabBodyMaker::~SlabBodyMaker() = default;

bool SlabBodyMaker::HasTopPart(Model&) { return false; }

void SlabBodyMaker::RestoreTop(Model&) {}
