/*
 * Answers what drawing asks about dimensions, north and line width from the current Settings. Each
 * getter fetches the Settings anew, so changed values show at the next call, and falls back to the
 * DrawSettings base answer while there are none. One static object is registered, and the
 * registration it replaced is kept for uninstalling.
 */
#include "app/drawservices.h"

#include "app/settings.h"
#include "geometry/drawsink.h"

namespace {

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

AppDrawSettings gDrawSettings;
const DrawSettings* gPreviousDrawSettings = nullptr;
// Tells whether the object is registered; the pointer above cannot, as it may be null even then.
bool gDrawSettingsInstalled = false;

}  // namespace

void InstallDrawSettings() {
  // A second registration would get gDrawSettings back as the previous one, and uninstalling would
  // then leave it in place.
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
