// The deferred outlines of the terrain shapers (see terrainoutline.h).

#include "objects/terrain/terrainoutline.h"

#include <utility>

#include "core/object.h"
#include "core/walkthroughstate.h"
#include "geometry/shape.h"
#include "util/edition.h"

namespace {

// Not owned: nothing here deletes it, so a registered queue must stay alive until another one or
// null replaces it. It is read and written without a lock.
TerrainOutlineQueue* gTerrainOutlineQueue = nullptr;

}  // namespace

TerrainOutlineQueue::~TerrainOutlineQueue() = default;

TerrainOutlineQueue* GetTerrainOutlineQueue() { return gTerrainOutlineQueue; }

TerrainOutlineQueue* SetTerrainOutlineQueue(TerrainOutlineQueue* queue) {
  TerrainOutlineQueue* previous = gTerrainOutlineQueue;
  gTerrainOutlineQueue = queue;
  return previous;
}

float TerrainOutlineDepthKey(TerrainOutlineKind kind) {
  switch (kind) {
    case TerrainOutlineKind::kHeightGrid:
    case TerrainOutlineKind::kHeightMap:
      return kTerrainRectOutlineDepthKey;
    case TerrainOutlineKind::kAreaGrader:
    case TerrainOutlineKind::kPathGrader:
    case TerrainOutlineKind::kLegacyPathGrader:
      // Leaves the switch for the shared return below, which also serves a value outside the
      // enumerators.
      break;
  }
  return kGraderOutlineDepthKey;
}

void DrawTerrainOutline(RenderContext* context, const TerrainOutlineRequest& request) {
  if (!IsPhotoEdition() || !context || !request.owner) return;
  TerrainOutlineQueue* queue = gTerrainOutlineQueue;
  if (!queue || WalkthroughRunningInScene()) return;
  ObjectRenderer* renderer = GetObjectRenderer();
  // Culling needs a renderer; without one the request is queued whatever its bounds. The owner was
  // checked for null above, before its bounds are read here.
  if (renderer && !renderer->IsBoxVisible(*context, request.owner->GetBounds())) return;
  queue->QueueOutline(*context, request);
}
