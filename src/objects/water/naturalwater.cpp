#include "objects/water/naturalwater.h"

namespace {
NaturalWaterMaker* gNaturalWaterMaker = nullptr;
}  // namespace

NaturalWaterMaker::~NaturalWaterMaker() = default;

NaturalWaterMaker* GetNaturalWaterMaker() { return gNaturalWaterMaker; }

NaturalWaterMaker* SetNaturalWaterMaker(NaturalWaterMaker* maker) {
  NaturalWaterMaker* previous = gNaturalWaterMaker;
  gNaturalWaterMaker = maker;
  return previous;
}
