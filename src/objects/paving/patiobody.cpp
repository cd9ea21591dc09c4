#include "objects/paving/patiobody.h"

namespace {
PatioBodyMaker* gBodyMaker = nullptr;
}  // namespace

PatioBodyMaker::~PatioBodyMaker() = default;

bool PatioBodyMaker::HasTopPart(Model&) { return false; }

void PatioBodyMaker::RestoreTop(Model&) {}

PatioBodyMaker* GetPatioBodyMaker() { return gBodyMaker; }

PatioBodyMaker* SetPatioBodyMaker(PatioBodyMaker* maker) {
  PatioBodyMaker* previous = gBodyMaker;
  gBodyMaker = maker;
  return previous;
}
