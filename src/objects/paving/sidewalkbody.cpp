#include "objects/paving/sidewalkbody.h"

namespace {
SidewalkBodyMaker* gBodyMaker = nullptr;
}  // namespace

SidewalkBodyMaker::~SidewalkBodyMaker() = default;

SidewalkBodyMaker* GetSidewalkBodyMaker() { return gBodyMaker; }

SidewalkBodyMaker* SetSidewalkBodyMaker(SidewalkBodyMaker* maker) {
  SidewalkBodyMaker* previous = gBodyMaker;
  gBodyMaker = maker;
  return previous;
}
