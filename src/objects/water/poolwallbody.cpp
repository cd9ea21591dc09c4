#include "objects/water/poolwallbody.h"

namespace {
PoolWallBodyMaker* gBodyMaker = nullptr;
}  // namespace

PoolWallBodyMaker::~PoolWallBodyMaker() = default;

PoolWallBodyMaker* GetPoolWallBodyMaker() { return gBodyMaker; }

PoolWallBodyMaker* SetPoolWallBodyMaker(PoolWallBodyMaker* maker) {
  PoolWallBodyMaker* previous = gBodyMaker;
  gBodyMaker = maker;
  return previous;
}
