#include "geometry/accenttrims.h"

#include "geometry/angles.h"
#include "geometry/meshstorage.h"

namespace {
const AccentScene* g_accentScene = nullptr;
}  // namespace

SurfaceAccent::~SurfaceAccent() = default;
AccentScene::~AccentScene() = default;
HostSurfaceMeshes::~HostSurfaceMeshes() = default;

void SetAccentScene(const AccentScene* scene) { g_accentScene = scene; }

const AccentScene* GetAccentScene() { return g_accentScene; }

bool ApplyAccentsToHostSurface(Object* host, HostSurfaceMeshes& surface,
                               const std::vector<Mesh*>& drapeMeshes,
                               const BoundingBox& outlineBox, float height,
                               const std::vector<Object*>* objects,
                               std::vector<ControlRefPair>& attached) {
  const AccentScene* scene = GetAccentScene();
  if (!scene) return false;
  std::vector<SurfaceAccent*> candidates;
  for (SurfaceAccent* accent : scene->Accents()) {
    if (!accent || accent->IsHidden()) continue;
    if (accent->OverlapsBox(outlineBox)) candidates.push_back(accent);
  }
  if (candidates.empty()) return false;

  SurfacePolygonSetList sets;
  surface.ReadSets(sets);

  // Objects standing on the host: the accents keep clear of tall ones and
  // lie on top of flat ones. An empty list has no box and changes nothing.
  float offset = 0.0f;
  if (objects && !objects->empty()) {
    BoundingBox box;
    for (const Object* object : *objects) {
      if (!object) continue;
      const BoundingBox bounds = scene->ObjectBounds(*object);
      box.Extend(bounds.min);
      box.Extend(bounds.max);
    }
    if (box.min.y <= box.max.y) {
      if (box.max.y - box.min.y > 0.01f)
        offset = kAccentObjectOffset;
      else
        height = box.max.y;
    }
  }

  for (SurfaceAccent* accent : candidates)
    accent->ReshapeHostPolygons(sets, drapeMeshes, height, objects, offset, offset);

  bool attachedAny = false;
  for (const SurfacePolygonSet& set : sets) {
    if (!set.accent) continue;
    const ControlRefPair reference = set.accent->ControlReference();
    if (FindIntPairIndex(attached, reference) >= 0) continue;
    attached.push_back(reference);
    set.accent->AddHost(host);
    attachedAny = true;
  }
  if (!attachedAny) return false;

  surface.ClearMeshes();
  for (const SurfacePolygonSet& set : sets) {
    if (set.polygons.empty()) continue;
    MeshBuilder builder(true);
    for (const VertexPolygon& polygon : set.polygons) builder.AddTriangleFan(polygon);
    if (builder.TriangleCount() > 0) surface.AppendMeshes(builder, set);
  }
  return true;
}
