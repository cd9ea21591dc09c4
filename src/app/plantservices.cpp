#include "app/plantservices.h"

#include "app/settings.h"
#include "geometry/drawsink.h"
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

class AppDrawSettings final : public DrawSettings {
 public:
  bool AutoDim() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->autoDim : DrawSettings::AutoDim();
  }
  uint32_t AutoDimColor() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->GetAutoDimColor() : DrawSettings::AutoDimColor();
  }
  int DimensionFontFace() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->autoDimFontIndex : DrawSettings::DimensionFontFace();
  }
  float DimensionFontSize() const override {
    const Settings* settings = GetSettings();
    return settings ? static_cast<float>(settings->autoDimFontHeight)
                    : DrawSettings::DimensionFontSize();
  }
  float NorthAngle() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->compassAngle : DrawSettings::NorthAngle();
  }
  float PrintDimLineWidth() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->printDimLineWidth : DrawSettings::PrintDimLineWidth();
  }
};

AppPlantSettings gSettings;
AppDrawSettings gDrawSettings;
const DrawSettings* gPreviousDrawSettings = nullptr;
bool gDrawSettingsInstalled = false;
bool gInstalled = false;
ResourceInfo* gPreviousInfo = nullptr;
PlantSettingsSource* gPreviousSettings = nullptr;

}  // namespace

void InstallPlantServices(ResourceInfo* info) {
  if (gInstalled) {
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

void InstallDrawSettings() {
  if (gDrawSettingsInstalled) return;
  gPreviousDrawSettings = SetDrawSettings(&gDrawSettings);
  gDrawSettingsInstalled = true;
}

void UninstallDrawSettings() {
  if (!gDrawSettingsInstalled) return;
  SetDrawSettings(gPreviousDrawSettings);
  gPreviousDrawSettings = nullptr;
  gDrawSettingsInstalled = false;
}
