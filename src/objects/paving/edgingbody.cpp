#include "objects/paving/edgingbody.h"

namespace {
EdgingBodyMaker* gBodyMaker = nullptr;
}  // namespace

EdgingBodyMaker::~EdgingBodyMaker() = default;

EdgingBodyMaker* GetEdgingBodyMaker() { return gBodyMaker; }

EdgingBodyMaker* SetEdgingBodyMaker(EdgingBodyMaker* maker) {
  EdgingBodyMaker* previous = gBodyMaker;
  gBodyMaker = maker;
  return previous;
}
