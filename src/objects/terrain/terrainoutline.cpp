// The deferred outlines of the terrain shapers (see terrainoutline.h).

#include "objects/terrain/terrainoutline.h"

#include <utility>

#include "core/object.h"
#include "core/walkthroughstate.h"
#include "geometry/shape.h"
#include "util/edition.h"

namespace {

TerrainOutlineQueue* gTerrainOutlineQueue = nullptr;

}  // namespace

TerrainOutlineQueue::~TerrainOutlineQueue() = default;

TerrainOutlineQueue* GetTerrainOutlineQueue() { return gTerrainOutlineQueue; }

TerrainOutlineQueue* SetTerrainOutlineQueue(TerrainOutlineQueue* queue) {
  TerrainOutlineQueue* previous = gTerrainOutlineQueue;
  gTerrainOutlineQueue = queue;
  return previous;
}

std::vector<TerrainOutlineRun> TerrainOutlineRuns(const Polyline& outline) {
  std::vector<TerrainOutlineRun> runs;
  const size_t count = outline.points.size();
  const bool hasRecords = count > 0 && outline.attributes.size() == count;
  if (!hasRecords) {
    if (count >= 2) runs.push_back({outline.points, outline.closed});
    return runs;
  }
  if (outline.closed) {
    // Each point goes to the loop of its curve; the gap points (the
    // bridges between curves) belong to none.
    std::vector<std::vector<Point3>> loops;
    for (size_t i = 0; i < count; ++i) {
      const int32_t tag = outline.attributes[i].tag;
      if (tag == -1) continue;
      const size_t curve = static_cast<size_t>((tag >> 16) & 0x7FF);
      if (loops.size() <= curve) loops.resize(curve + 1);
      loops[curve].push_back(outline.points[i]);
    }
    for (std::vector<Point3>& loop : loops) {
      if (loop.size() >= 2) runs.push_back({std::move(loop), true});
    }
    return runs;
  }
  std::vector<Point3> run;
  for (size_t i = 0; i < count; ++i) {
    run.push_back(outline.points[i]);
    if (outline.attributes[i].tag == -1) {
      if (run.size() >= 2) runs.push_back({run, false});
      run.clear();
    }
  }
  if (run.size() >= 2) runs.push_back({std::move(run), false});
  return runs;
}

float TerrainOutlineDepthKey(TerrainOutlineKind kind) {
  switch (kind) {
    case TerrainOutlineKind::kHeightGrid:
    case TerrainOutlineKind::kHeightMap:
      return kTerrainRectOutlineDepthKey;
    case TerrainOutlineKind::kAreaGrader:
    case TerrainOutlineKind::kPathGrader:
    case TerrainOutlineKind::kLegacyPathGrader:
      break;
  }
  return kGraderOutlineDepthKey;
}

void DrawTerrainOutline(RenderContext* context, const TerrainOutlineRequest& request) {
  if (!IsPhotoEdition() || !context || !request.owner) return;
  TerrainOutlineQueue* queue = gTerrainOutlineQueue;
  if (!queue || WalkthroughRunningInScene()) return;
  ObjectRenderer* renderer = GetObjectRenderer();
  if (renderer && !renderer->IsBoxVisible(*context, request.owner->GetBounds())) return;
  queue->QueueOutline(*context, request);
}
