#include "objects/paving/roadstripebody.h"

namespace {
RoadStripeBodyMaker* gBodyMaker = nullptr;
}  // namespace

RoadStripeBodyMaker::~RoadStripeBodyMaker() = default;

RoadStripeBodyMaker* GetRoadStripeBodyMaker() { return gBodyMaker; }

RoadStripeBodyMaker* SetRoadStripeBodyMaker(RoadStripeBodyMaker* maker) {
  RoadStripeBodyMaker* previous = gBodyMaker;
  gBodyMaker = maker;
  return previous;
}
