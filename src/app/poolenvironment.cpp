// What a pool reads of the program: the water options of the options file,
// the improved-water and flow-rate settings, and whether the device is a
// low-end one.

#include "app/poolenvironment.h"

#include <algorithm>
#include <cmath>

#include "app/settings.h"
#include "objects/water/poolbody.h"
#include "render/device.h"

namespace {

class AppPoolEnvironment final : public PoolEnvironment {
 public:
  float ReadOptionFloat(const QString& key, float defaultValue) override {
    return ::ReadOptionFloat(key, defaultValue);
  }
  bool UseImprovedWater() override {
    const Settings* settings = GetSettings();
    return settings ? settings->UseImprovedWater() : true;
  }
  float FlowRateScale() override {
    const Settings* settings = GetSettings();
    const float scale = settings ? settings->waterFlowRateScale : 1.0f;
    return std::isfinite(scale) ? std::clamp(scale, 0.5f, 2.0f) : 1.0f;
  }
  bool IsLowEndDevice() override {
    const Device* device = GetDevice();
    return device && device->IsLowEnd();
  }
};

AppPoolEnvironment& TheEnvironment() {
  static AppPoolEnvironment environment;
  return environment;
}

}  // namespace

void InstallPoolEnvironment() { SetPoolEnvironment(&TheEnvironment()); }

void RemovePoolEnvironment() {
  if (&GetPoolEnvironment() == &TheEnvironment()) SetPoolEnvironment(nullptr);
}
