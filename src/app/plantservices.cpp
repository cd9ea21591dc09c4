/*
 * Lets the plant code read growth, list naming and sun direction from the live Settings through
 * one static adapter. The adapter asks GetSettings on each call, so it answers with neutral values
 * while no Settings exist. Installing remembers the registrations it replaces, and uninstalling
 * restores them.
 */
#include "app/plantservices.h"

#include "app/settings.h"
#include "objects/plants/plantdefaults.h"

namespace {

class AppPlantSettings final : public PlantSettingsSource {
 public:
  float GetPlantGrowth() const override {
    const Settings* settings = GetSettings();
    return settings ? static_cast<float>(settings->plantGrowth) : 0.0f;
  }
  bool GetPlantBotanicalNamesInList() const override {
    const Settings* settings = GetSettings();
    return settings && settings->mlPlantBotNames;
  }
  Point3 GetSunDirection() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->GetSunDirection() : Point3();
  }
};

AppPlantSettings gSettings;
bool gInstalled = false;
ResourceInfo* gPreviousInfo = nullptr;
PlantSettingsSource* gPreviousSettings = nullptr;

}  // namespace

void InstallPlantServices(ResourceInfo* info) {
  if (gInstalled) {
    // A repeated install replaces only the resource information; storing the returned pointer here
    // would overwrite the registration that uninstalling has to restore.
    SetPlantResourceInfo(info);
    return;
  }
  gPreviousInfo = SetPlantResourceInfo(info);
  gPreviousSettings = SetPlantSettingsSource(&gSettings);
  gInstalled = true;
}

void UninstallPlantServices() {
  if (!gInstalled) return;
  SetPlantResourceInfo(gPreviousInfo);
  SetPlantSettingsSource(gPreviousSettings);
  gPreviousInfo = nullptr;
  gPreviousSettings = nullptr;
  gInstalled = false;
}
