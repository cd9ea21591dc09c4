#include "objects/plants/hedgebody.h"

namespace {
HedgeBodyMaker* gBodyMaker = nullptr;
}  // namespace

HedgeBodyMaker::~HedgeBodyMaker() = default;

HedgeBodyMaker* GetHedgeBodyMaker() { return gBodyMaker; }

HedgeBodyMaker* SetHedgeBodyMaker(HedgeBodyMaker* maker) {
  HedgeBodyMaker* previous = gBodyMaker;
  gBodyMaker = maker;
  return previous;
}
