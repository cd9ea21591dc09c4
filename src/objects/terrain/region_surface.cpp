// The region's ground as a model of its own: the terrain's surface inside
// the outline, textured as the region paints its ground, for objects that
// show the ground somewhere else than on the terrain itself.
#include <QString>
#include <vector>

#include "objects/terrain/region.h"
#include "objects/terrain/regionborder.h"
#include "platform/cformat.h"
#include "util/appservices.h"

// The meshes come from the registered maker; a model is fetched (under the
// next generated name) only when there are some. The caller holds one
// reference to the model, given back through
// RegionBorderMaker::ReleaseSurfaceModel. Null without a maker, or when the
// outline lies off the terrain.
Model* Region::BuildSurfaceModel() {
  RegionBorderMaker* maker = GetMaker<RegionBorderMaker>();
  if (!maker) return nullptr;
  const PlanOutline& clip = GetPlanOutline();
  const Matrix4 textureMatrix =
      planTextureMatrix_ * material_.GetMainMaterial().GetTextureMatrix();
  std::vector<Mesh*> meshes;
  maker->BuildSurfaceMeshes(*this, clip, textureMatrix, meshes);
  if (meshes.empty()) return nullptr;
  const QString name =
      platform::CFormat("$$$regionmodel%d", GetAppServices()->NextRunningNumber());
  return maker->TakeSurfaceModel(name, meshes);
}
