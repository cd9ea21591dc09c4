#include "objects/terrain/retwallbody.h"

namespace {
RetWallBodyMaker* gBodyMaker = nullptr;
}  // namespace

RetWallBodyMaker::~RetWallBodyMaker() = default;

RetWallBodyMaker* GetRetWallBodyMaker() { return gBodyMaker; }

RetWallBodyMaker* SetRetWallBodyMaker(RetWallBodyMaker* maker) {
  RetWallBodyMaker* previous = gBodyMaker;
  gBodyMaker = maker;
  return previous;
}
