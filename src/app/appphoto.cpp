/*
 * Supplies photo objects with lighting, converted from the settings' preset on every query, and
 * owns the photograph behind them. One static instance is registered, and its address tells
 * whether it is still the one in force.
 */
#include "app/appphoto.h"

#include <utility>

#include "app/settings.h"
#include "objects/photo/photobackdrop.h"

namespace {

// The environment lives as long as the process: whoever registered over
// it may hand it back after it was taken away.
AppPhotoEnvironment& TheAppPhotoEnvironment() {
  static AppPhotoEnvironment environment;
  return environment;
}

}  // namespace

PhotoLighting PhotoLightingOf(const PhotoLightPreset& preset) {
  PhotoLighting lighting;
  lighting.ambientColor = preset.ambientColor;
  lighting.lights = preset.lights;
  lighting.shadows = preset.shadows;
  lighting.shadowAngles[0] = preset.shadowAngles.x;
  lighting.shadowAngles[1] = preset.shadowAngles.y;
  lighting.shadowIntensity = preset.shadowIntensity;
  return lighting;
}

AppPhotoEnvironment::AppPhotoEnvironment() = default;

// Defined where photobackdrop.h is included, since unique_ptr needs the complete type to delete
// the photograph.
AppPhotoEnvironment::~AppPhotoEnvironment() = default;

PhotoLighting AppPhotoEnvironment::GetLighting() const {
  const Settings* settings = GetSettings();
  if (settings == nullptr) return PhotoEnvironment::GetLighting();
  return PhotoLightingOf(settings->GetPhotoLightPreset(-1));
}

void AppPhotoEnvironment::SetBackdrop(std::unique_ptr<PhotoBackdrop> backdrop) {
  // Destroys the previous photograph, so a pointer from GetBackdrop must not be kept across this
  // call.
  backdrop_ = std::move(backdrop);
}

void InstallAppPhotoEnvironment() { SetPhotoEnvironment(&TheAppPhotoEnvironment()); }

void RemoveAppPhotoEnvironment() {
  if (&GetPhotoEnvironment() == &TheAppPhotoEnvironment()) SetPhotoEnvironment(nullptr);
  // Runs even when another environment is registered: the static instance would otherwise hold the
  // photograph until the process ends.
  TheAppPhotoEnvironment().SetBackdrop(nullptr);
}

AppPhotoEnvironment* GetAppPhotoEnvironment() {
  return &GetPhotoEnvironment() == &TheAppPhotoEnvironment() ? &TheAppPhotoEnvironment() : nullptr;
}
