/*
 * Marks the ground under a grader's box for rebuilding and brackets the edit with a terrain
 * update.
 */
#include "objects/terrain/graderedit.h"

#include "geometry/box.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"

namespace {

// The kind of terrain update a grader's edit opens.
constexpr int kGraderEditKind = 5;

}  // namespace

void InvalidateGroundUnder(const BoundingBox& bounds) {
  if (Terrain* terrain = FindSceneTerrain(); terrain && bounds.IsValid()) {
    InvalidateTerrainBox(*terrain, bounds);
  }
}

void BeginGroundEdit(const BoundingBox& bounds) {
  Terrain* terrain = FindSceneTerrain();
  if (!terrain) return;
  // An invalid box marks nothing, yet the update still opens, so EndGroundEdit has one to close.
  InvalidateGroundUnder(bounds);
  terrain->BeginUpdate(kGraderEditKind);
}

void EndGroundEdit() {
  if (Terrain* terrain = FindSceneTerrain()) terrain->EndUpdate();
}
