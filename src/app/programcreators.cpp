#include "app/programcreators.h"

#include "core/ramp.h"
#include "objects/buildings/buildingobjects.h"
#include "objects/general/generalobjects.h"
#include "objects/models/custommodel.h"
#include "objects/paving/pavingobjects.h"
#include "objects/photo/photoaccessory.h"
#include "objects/photo/photoobject.h"
#include "objects/plan/cadobject.h"
#include "objects/plants/plantobjects.h"
#include "objects/terrain/terrainobjects.h"
#include "objects/water/waterobjects.h"
#include "render/environment/environmentsetup.h"
#include "render/environment/photodesign.h"
#include "render/environment/wildlife.h"
#include "tools/tool.h"
#include "tools/toolclasses.h"

// Each theme hands over its own classes; the order does not matter, the
// class registration places every creator by its class id.
std::vector<ControlCreator*> ProgramCreators() {
  std::vector<ControlCreator*> creators = ToolCreators();
  creators.push_back(GetCreatorTool());
  auto add = [&creators](const std::vector<ControlCreator*>& more) {
    creators.insert(creators.end(), more.begin(), more.end());
  };
  add(PlanObjectCreators());
  // The real ground, in place of the scene core's stand-in, comes with the
  // terrain's classes; the plants' plan symbols with the plants'.
  add(TerrainObjectCreators());
  add(PavingObjectCreators());
  add(BuildingObjectCreators());
  add(GeneralObjectCreators());
  add(WaterObjectCreators());
  add(PlantObjectCreators());
  creators.push_back(GetCreatorRamp());
  creators.push_back(GetCreatorCustomModel());
  // The walkthrough's effects, the lightmap manager and the sky box (in
  // place of the scene core's stand-in).
  add(WalkthroughEnvironmentCreators());
  add(WildlifeCreators());
  // The objects drawn over a photograph.
  add(PhotoObjectCreators());
  add(PhotoModelObjectCreators());
  creators.push_back(GetCreatorPhotoDesign());
  return creators;
}
