/*
 * Keeps the registered drawer in one global pointer, null at first, which is swapped without
 * deleting the old one.
 */
#include "objects/terrain/terraindrawer.h"

namespace {
TerrainDrawer* g_drawer = nullptr;
}  // namespace

TerrainDrawer::~TerrainDrawer() = default;

TerrainDrawer* GetTerrainDrawer() { return g_drawer; }

TerrainDrawer* SetTerrainDrawer(TerrainDrawer* drawer) {
  TerrainDrawer* previous = g_drawer;
  g_drawer = drawer;
  return previous;
}
