/*
 * Keeps the registered lighter in one global pointer, null at first; replacing it does not delete
 * the old one.
 */
#include "objects/terrain/terrainlighting.h"

namespace {
TerrainLighter* g_lighter = nullptr;
}  // namespace

TerrainLighter::~TerrainLighter() = default;

TerrainLighter* GetTerrainLighter() { return g_lighter; }

TerrainLighter* SetTerrainLighter(TerrainLighter* lighter) {
  TerrainLighter* previous = g_lighter;
  g_lighter = lighter;
  return previous;
}
