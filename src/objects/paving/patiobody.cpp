/*
 * Supplies the base answers: no top part, nothing to restore.
 */
#include "objects/paving/patiobody.h"

PatioBodyMaker::~PatioBodyMaker() = default;

bool PatioBodyMaker::HasTopPart(Model&) { return false; }

void PatioBodyMaker::RestoreTop(Model&) {}
