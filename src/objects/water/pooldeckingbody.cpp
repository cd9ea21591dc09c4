#include "objects/water/pooldeckingbody.h"

PoolDeckingBodyMaker::~PoolDeckingBodyMaker() = default;

void PoolDeckingBodyMaker::DrawModel(RenderContext&, Model&, bool) {}

void PoolDeckingBodyMaker::DrawAreaHighlight(RenderContext&, Model&) {}

void PoolDeckingBodyMaker::ClearAreaHighlight(Model&) {}

void PoolDeckingBodyMaker::DrawLines(RenderContext&, const std::vector<std::vector<Point3>>&,
                                     uint32_t, float) {}

bool PoolDeckingBodyMaker::HasTopPart(Model&) { return false; }

void PoolDeckingBodyMaker::RestoreTop(Model&) {}
