#include "objects/paving/patiostairsbody.h"

namespace {
PatioStairsBodyMaker* gBodyMaker = nullptr;
}  // namespace

PatioStairsBodyMaker::~PatioStairsBodyMaker() = default;

PatioStairsBodyMaker* GetPatioStairsBodyMaker() { return gBodyMaker; }

PatioStairsBodyMaker* SetPatioStairsBodyMaker(PatioStairsBodyMaker* maker) {
  PatioStairsBodyMaker* previous = gBodyMaker;
  gBodyMaker = maker;
  return previous;
}
