#pragma once
// The outlines of the terrain shapers that have no body of their own: the
// area grader, the path grader, the path grader of older designs, the
// height grid and the height map. Over a photograph (the photo edition)
// each of them shows its outline in every view as a line in its own line
// style; the full edition shows them only through the terrain.
//
// The outline is not drawn at once: the object queues a deferred entry on
// the render context, which draws it when the context flushes its list, in
// the order of the entry's depth key (largest first). The rectangles'
// outlines are queued with the largest key, so that everything deferred in
// the frame is drawn over them; the graders' with a key of 1, so that they
// lie over nearly everything deferred.
//
// Entries and the device belong to the rendering layer, which registers
// its queue at start-up (SetTerrainOutlineQueue); tests register a fake.
// Without a registration nothing is queued.

#include <vector>

#include "core/viewmaterial.h"
#include "geometry/point.h"

class Object;
class Polyline;
class RenderContext;

// Which object type queued an outline (each has an entry class of its own).
enum class TerrainOutlineKind {
  kAreaGrader,
  kPathGrader,
  kLegacyPathGrader,
  kHeightGrid,
  kHeightMap,
};

// The depth keys of the entries.
inline constexpr float kGraderOutlineDepthKey = 1.0f;
inline constexpr float kTerrainRectOutlineDepthKey = 9999999.0f;

// The key of the kind: the graders' or the rectangles'.
float TerrainOutlineDepthKey(TerrainOutlineKind kind);

// What the queued entry draws: the owner's flattened outline in the
// owner's line style. Both belong to the owner, which outlives the flush of
// the context it was queued on (objects are deleted between frames), so
// the entry draws the outline and style as they are at the flush.
struct TerrainOutlineRequest {
  TerrainOutlineKind kind = TerrainOutlineKind::kAreaGrader;
  Object* owner = nullptr;
  const Polyline* outline = nullptr;
  const ViewMaterial::LineStyle* style = nullptr;
};

class TerrainOutlineQueue {
 public:
  virtual ~TerrainOutlineQueue();
  // Queues the request's entry on the context with the kind's depth key and
  // the device's current dimming flag (drawn at once while the context is
  // flushing).
  virtual void QueueOutline(RenderContext& context, const TerrainOutlineRequest& request) = 0;
};

// The registered queue, or null. SetTerrainOutlineQueue returns the
// previous registration.
TerrainOutlineQueue* GetTerrainOutlineQueue();
TerrainOutlineQueue* SetTerrainOutlineQueue(TerrainOutlineQueue* queue);

// The draw of the five types in the photo edition: nothing in the full
// edition, while the walkthrough runs, without a context or queue, or when
// the owner's bounds lie outside the view; otherwise the request is queued.
void DrawTerrainOutline(RenderContext* context, const TerrainOutlineRequest& request);
