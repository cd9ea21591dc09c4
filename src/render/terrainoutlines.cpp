// The terrain shapers' outline entries (see terrainoutlines.h).

#include "render/terrainoutlines.h"

#include <utility>

#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "render/device.h"

namespace {

class RenderTerrainOutlineQueue final : public TerrainOutlineQueue {
 public:
  void QueueOutline(RenderContext& context, const TerrainOutlineRequest& request) override {
    DeferredRenderTerrainOutline* entry = MakeTerrainOutlineEntry(request);
    const Device* device = GetDevice();
    entry->greyFlag = device != nullptr && device->GetGreyFlag();
    context.AddDeferred(entry);
  }
};

RenderTerrainOutlineQueue& TheTerrainOutlineQueue() {
  static RenderTerrainOutlineQueue queue;
  return queue;
}

}  // namespace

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

void DeferredRenderTerrainOutline::Draw(RenderContext& context) {
  const ViewMaterial::LineStyle* style = request_.style;
  if (!request_.outline || !style || style->type == 0) return;
  LineStyle line;
  line.type = style->type;
  line.width = style->width;
  line.join = style->corner;
  line.colour = style->colour;
  // The outline's points are world positions.
  context.SetWorldMatrix(Matrix4());
  for (const TerrainOutlineRun& run : TerrainOutlineRuns(*request_.outline)) {
    context.DrawPolyline(line, run.points, run.closed, false);
  }
}

DeferredRenderTerrainOutline* MakeTerrainOutlineEntry(const TerrainOutlineRequest& request) {
  DeferredRenderTerrainOutline* entry = nullptr;
  switch (request.kind) {
    case TerrainOutlineKind::kAreaGrader:
      entry = new DeferredRenderAreaGrader(request);
      break;
    case TerrainOutlineKind::kPathGrader:
      entry = new DeferredRenderPathGrader(request);
      break;
    case TerrainOutlineKind::kLegacyPathGrader:
      entry = new DeferredRenderLegacyPathGrader(request);
      break;
    case TerrainOutlineKind::kHeightGrid:
      entry = new DeferredRenderHeightGrid(request);
      break;
    case TerrainOutlineKind::kHeightMap:
      entry = new DeferredRenderHeightMap(request);
      break;
  }
  if (!entry) entry = new DeferredRenderAreaGrader(request);
  entry->depthKey = TerrainOutlineDepthKey(request.kind);
  return entry;
}

void RegisterTerrainOutlines() {
  if (GetTerrainOutlineQueue() != &TheTerrainOutlineQueue()) {
    SetTerrainOutlineQueue(&TheTerrainOutlineQueue());
  }
}

void UnregisterTerrainOutlines() {
  if (GetTerrainOutlineQueue() == &TheTerrainOutlineQueue()) SetTerrainOutlineQueue(nullptr);
}
