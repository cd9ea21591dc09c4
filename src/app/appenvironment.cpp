#include "app/appenvironment.h"

#include "core/scenehooks.h"
#include "objects/general/accessory.h"
#include "objects/plants/cadplantlegend.h"
#include "objects/plants/plantdefaults.h"
#include "objects/plants/renderplantsymbols.h"

namespace {

class AppSceneEnvironment : public SceneEnvironment {
 public:
  // The plant defaults of the custom-data folder, read when a scene is made.
  void LoadPlantDefaults() override { GetPlantDefaults().Load(); }
  // The scene's plant registry keeps the plan-symbol renderer's list.
  void AddPlantSymbol(Object& renderer, Object& plant) override {
    EnqueuePlantSymbol(renderer, plant);
  }
  void RemovePlantSymbol(Object& renderer, Object& plant) override {
    DequeuePlantSymbol(renderer, plant);
  }
  void UpdatePlantSymbol(Object& renderer, Object& plant) override {
    RepositionPlantSymbol(renderer, plant);
  }
  // A plant change moves every plant legend's refresh 2 seconds ahead.
  void RefreshLegend(Object& legend) override {
    if (auto* table = dynamic_cast<CadPlantLegend*>(&legend)) table->ScheduleRefresh();
  }
  // Placement snaps a new accessory to the snap points of the accessories
  // already in the design: the scene reads each one's model through here.
  bool GetAccessoryModel(Object& accessory, QString& fileName, BoundingBox& bounds,
                         Matrix4& transform) override {
    return GetAccessorySnapModel(accessory, fileName, bounds, transform);
  }
};

AppSceneEnvironment& TheEnvironment() {
  static AppSceneEnvironment environment;
  return environment;
}

}  // namespace

void InstallAppSceneEnvironment() {
  if (&GetSceneEnvironment() != &TheEnvironment()) SetSceneEnvironment(&TheEnvironment());
}

void RemoveAppSceneEnvironment() {
  if (&GetSceneEnvironment() == &TheEnvironment()) SetSceneEnvironment(nullptr);
}
