/*
 * Gives the maker's drawing calls empty default bodies, so a registered maker that only builds can
 * omit them.
 */
#include "objects/water/pooldeckingbody.h"

void PoolDeckingBodyMaker::DrawModel(RenderContext&, Model&, bool) {}

void PoolDeckingBodyMaker::DrawAreaHighlight(RenderContext&, Model&) {}

void PoolDeckingBodyMaker::ClearAreaHighlight(Model&) {}

void PoolDeckingBodyMaker::DrawLines(RenderContext&, const std::vector<std::vector<Point3>>&,
                                     uint32_t, float) {}
