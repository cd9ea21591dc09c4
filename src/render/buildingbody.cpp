/*
 * Connects buildings to the model generator through one shared maker that is registered at start
 * and taken back at the end. BuildShell reads the building's measurements and textures and passes
 * them to BuildBuildingModel; CollectResources puts the current roof and wall materials on a
 * walkthrough copy.
 */
#include "render/buildingbody.h"

#include <vector>

#include "objects/buildings/building.h"
#include "objects/buildings/buildingbody.h"
#include "render/buildingmodel.h"
#include "render/modelbody.h"
#include "render/texture.h"

// The house binds its materials by the part ids the generator writes.
static_assert(BuildingBodyMaker::kWallPart == kBuildingWallPart);
static_assert(BuildingBodyMaker::kRoofPart == kBuildingRoofPart);

namespace {

// Gives null for a null resource and for one that is not a texture.
Texture* AsTexture(Resource* resource) { return dynamic_cast<Texture*>(resource); }

class RenderBuildingBody final : public RenderModelBody<BuildingBodyMaker> {
 public:
  void BuildShell(Building& building, Model& model) override {
    // The meshes carry the textures on their own; the house binds its live
    // materials to the wall and roof parts at draw time
    // (Building::BindPartMaterial).
    Texture* roof = AsTexture(building.GetRoofMaterial().GetMainMaterial().GetTexture());
    // The building must have a shape, since it is dereferenced in the call below.
    Texture* wall = AsTexture(building.GetWallMaterial().GetTexture());
    BuildBuildingModel(&building, model, *building.GetShape(), building.GetRoofPitch(), roof,
                       wall, building.GetTrimColour(), building.GetWallHeight(),
                       building.GetElevation(), building.GetRoofOverhang(),
                       building.GetRoofThickness(), building.GetCornerTrimWidth(),
                       building.GetBaseHeight());
  }

  void BuildFootprint(FillMesh& fill, const std::vector<Point3>& loop, bool closed) override {
    fill.BuildFromLoop(loop, closed, true, false);
  }

  void CollectResources(Building& building, Model& model, std::vector<Resource*>& list) override {
    Model* copy = CollectWalkthroughCopy(model, list);
    // The materials go on the copy, so the live model's meshes are left alone.
    if (!copy) return;
    building.GetRoofMaterial().GetMainMaterial().ApplyToMesh(*copy, kRoofPart);
    building.GetWallMaterial().ApplyToMesh(*copy, kWallPart);
  }
};

RenderBuildingBody& TheBodyMaker() {
  static RenderBuildingBody maker;
  return maker;
}

}  // namespace

void RegisterBuildingBody() { SetBuildingBodyMaker(&TheBodyMaker()); }

// Clears the slot only while it still holds this maker, so one registered later by someone else
// survives.
void UnregisterBuildingBody() {
  if (GetBuildingBodyMaker() == &TheBodyMaker()) SetBuildingBodyMaker(nullptr);
}
