#include "objects/paving/patiobody.h"

namespace {
PatioBodyMaker* gBodyMaker = nullptr;
}  // namespace

PatioBodyMaker::~PatioBodyMaker() = default;

PatioBodyMaker* GetPatioBodyMaker() { return gBodyMaker; }

PatioBodyMaker* SetPatioBodyMaker(PatioBodyMaker* maker) {
  PatioBodyMaker* previous = gBodyMaker;
  gBodyMaker = maker;
  return previous;
}
