// The terrain shapers' outline entries (see terrainoutlines.h).

#include "render/terrainoutlines.h"

#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "render/device.h"

namespace {

// Turns outline requests into deferred entries and draws them when the render context flushes its
// list. The queue makes an entry of the request's kind, stamps it with the device's grey flag and
// hands it to the context; Draw later strokes the outline run by run. Registration installs one
// shared queue object, whose address also tells whether the registration is still ours.
class RenderTerrainOutlineQueue final : public TerrainOutlineQueue {
 public:
  void QueueOutline(RenderContext& context, const TerrainOutlineRequest& request) override {
    DeferredRenderTerrainOutline* entry = MakeTerrainOutlineEntry(request);
    const Device* device = GetDevice();
    // Taken now because Draw runs later, when the device's flag may have changed; without a device
    // the entry is not grey.
    entry->greyFlag = device != nullptr && device->GetGreyFlag();
    context.AddDeferred(entry);
  }
};

RenderTerrainOutlineQueue& TheTerrainOutlineQueue() {
  static RenderTerrainOutlineQueue queue;
  return queue;
}

}  // namespace

void DeferredRenderTerrainOutline::Draw(RenderContext& context) {
  const ViewMaterial::LineStyle* style = request_.style;
  // A line type of 0 draws nothing, like a missing outline or style.
  if (!request_.outline || !style || style->type == 0) return;
  LineStyle line;
  line.type = style->type;
  line.width = style->width;
  line.join = style->corner;
  line.colour = style->colour;
  // The outline's points are world positions.
  context.SetWorldMatrix(Matrix4());
  for (const PolylineRun& run : StrokeRuns(*request_.outline)) {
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
  // Reached only by a kind outside the cases above; the depth key still comes from that kind.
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
  // A queue registered after ours stays in place.
  if (GetTerrainOutlineQueue() == &TheTerrainOutlineQueue()) SetTerrainOutlineQueue(nullptr);
}
