/*
 * Lends the meshes of a named model part to the accent gathering: they are taken out of the part,
 * wrapped as a host surface, cut, and put back. The result tells whether they were remade.
 */
#include "render/attachedmeshes.h"

#include <vector>

#include "core/control.h"
#include "geometry/attachedmeshes.h"
#include "geometry/box.h"
#include "objects/paving/supportaccents.h"
#include "render/drapemesh.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"

namespace {

class RenderAttachedMeshes final : public AttachedMeshGatherer {
 public:
  bool GatherIntoPart(Object& support, Model& model, const QString& partName,
                      const std::vector<const PlanOutline*>& solids, const BoundingBox& box,
                      float height, std::vector<ControlRef>& accents) override {
    Part* part = model.FindPart(partName);
    // An unknown part name counts as nothing remade, and accents stays untouched.
    if (!part) return false;
    // The part's meshes are worked on as a list of their own and handed
    // back, remade or not.
    std::vector<Mesh*> meshes = part->TakeMeshes();
    MeshListHostSurface surface(meshes);
    const bool remade =
        GatherAttachedObjectMeshes(support, surface, solids, box, height, nullptr, accents);
    // Has to run for either value of remade: the part gave its meshes away above, and returning
    // early would leave it without them.
    part->AddMeshes(meshes);
    return remade;
  }
};

RenderAttachedMeshes& TheGatherer() {
  static RenderAttachedMeshes gatherer;
  return gatherer;
}

}  // namespace

void RegisterAttachedMeshes() { SetAttachedMeshGatherer(&TheGatherer()); }

void UnregisterAttachedMeshes() {
  if (GetAttachedMeshGatherer() == &TheGatherer()) SetAttachedMeshGatherer(nullptr);
}
