#include "objects/buildings/panelfencebody.h"

namespace {
PanelFenceBodyMaker* gBodyMaker = nullptr;
}  // namespace

PanelFenceBodyMaker::~PanelFenceBodyMaker() = default;

PanelFenceBodyMaker* GetPanelFenceBodyMaker() { return gBodyMaker; }

PanelFenceBodyMaker* SetPanelFenceBodyMaker(PanelFenceBodyMaker* maker) {
  PanelFenceBodyMaker* previous = gBodyMaker;
  gBodyMaker = maker;
  return previous;
}
