#include <algorithm>

#include "app/settings.h"
#include "render/device.h"

void Settings::CopyToDevice(Device& device) const {
  DeviceSettings& out = device.Settings();
  out.hasSettings = true;
  out.useAntiAliasing = UseAntiAliasing();
  out.useAnisotropicFiltering = UseAnisotropicFiltering();
  out.advancedLighting = advancedLighting;
  out.bumpMapping = bumpMapping;
  out.envMapInPlan = envMapInPlanOption_;
  out.printBW = printBW;
  out.gammaOption = gamma;
  out.windAmount = std::clamp(windAmt, 0, 3);
  out.maxTextureSizeOption = maxTextureSizeOption_;
  // The preset's ramp feeds the gamma table the device rebuilds at every
  // reset; the daytime presets light the perspective with the sun.
  const TimeOfDayPreset& preset = CurrentTimeOfDayPreset();
  out.daytimePreset = preset.daylight;
  out.gammaBlack = preset.rampStart;
  out.gammaWhite = preset.rampEnd;
  out.gammaLift = preset.rampFloor;
}
