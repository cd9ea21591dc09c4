#include "objects/water/poolseatbody.h"

namespace {
PoolSeatBodyMaker* gBodyMaker = nullptr;
}  // namespace

PoolSeatBodyMaker::~PoolSeatBodyMaker() = default;

PoolSeatBodyMaker* GetPoolSeatBodyMaker() { return gBodyMaker; }

PoolSeatBodyMaker* SetPoolSeatBodyMaker(PoolSeatBodyMaker* maker) {
  PoolSeatBodyMaker* previous = gBodyMaker;
  gBodyMaker = maker;
  return previous;
}
