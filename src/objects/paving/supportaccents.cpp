/*
 * Fits accents onto the top surface of the object they rest on. The accents that may touch its box
 * clip the top's polygon sets in turn, those that own a set afterwards are tied to the support,
 * and the top is rebuilt from the sets. If no accent is newly listed, the top's meshes stay as
 * they were.
 */
#include "objects/paving/supportaccents.h"

#include <algorithm>

#include "core/object.h"
#include "core/scene.h"
#include "geometry/meshstorage.h"
#include "objects/paving/accent.h"

namespace {

// The shown accents of the scene that may rest on the box, in update order.
std::vector<AccentObject*> AccentsOver(const Object& support, const BoundingBox& box) {
  std::vector<AccentObject*> found;
  Scene* scene = GetScene();
  if (!scene) return found;
  for (Object* object : scene->GetObjectList().ObjectsOfKind(kClassAccentObject)) {
    if (object == &support || object->IsHidden()) continue;
    auto* accent = static_cast<AccentObject*>(object);
    if (accent->CanRestOn(box)) found.push_back(accent);
  }
  return found;
}

}  // namespace

bool GatherAttachedObjectMeshes(Object& support, HostSurfaceMeshes& top,
                                const std::vector<const PlanOutline*>& solids,
                                const BoundingBox& box, float height,
                                const SupportSurfaceMeshes* surface,
                                std::vector<ControlRef>& accents) {
  const std::vector<AccentObject*> candidates = AccentsOver(support, box);
  if (candidates.empty()) return false;

  const AccentSupportSurface* heights = nullptr;
  float cell = 0.0f;
  if (surface && surface->bounds.IsValid()) {
    // A surface with more height span than this is followed through its height data; a flatter one
    // counts as level at its highest point, which replaces the height passed in.
    if (surface->bounds.max.y - surface->bounds.min.y > kFlatSurfaceSpan) {
      heights = surface->heights;
      cell = kSupportSurfaceCell;
    } else {
      height = surface->bounds.max.y;
    }
  }

  SurfacePolygonSetList sets;
  top.ReadSets(sets);
  // All accents work on the same sets, so each one meets what those before it left.
  for (AccentObject* accent : candidates)
    accent->ClipToSupport(sets, solids, height, heights, cell, cell);

  bool listed = false;
  for (AccentObject* accent : candidates) {
    const bool gaveCuts = std::any_of(sets.begin(), sets.end(), [&](const SurfacePolygonSet& set) {
      return set.accent == accent;
    });
    if (!gaveCuts) continue;
    accent->AddSupport(&support);
    const ControlRef ref = accent->GetRef();
    // An accent already in the list is still given the support above, but does not by itself cause
    // a rebuild.
    if (std::find(accents.begin(), accents.end(), ref) != accents.end()) continue;
    accents.push_back(ref);
    listed = true;
  }
  if (!listed) return false;

  // The old meshes can go now because their polygons were read into sets before the clipping.
  top.ClearMeshes();
  for (const SurfacePolygonSet& set : sets) {
    MeshBuilder builder(true);
    for (const VertexPolygon& polygon : set.polygons) builder.AddTriangleFan(polygon);
    if (builder.TriangleCount() > 0) top.AppendMeshes(builder, set);
  }
  return true;
}
