#pragma once
// The program's environment of the objects drawn over a photograph
// (PhotoEnvironment): the current photo lighting preset of the design's
// settings, the lot of the scene's terrain, and the photograph. Hortane Pro
// has no photograph of its own, so the backdrop stays empty until one is
// handed over (SetBackdrop). The application installs the environment at
// start-up and takes it back at shut-down.

#include <memory>

#include "objects/photo/photoobject.h"

struct PhotoLightPreset;

// The preset as photo objects read it.
PhotoLighting PhotoLightingOf(const PhotoLightPreset& preset);

class AppPhotoEnvironment final : public PhotoEnvironment {
 public:
  AppPhotoEnvironment();
  ~AppPhotoEnvironment() override;

  // The preset of "PhotoTimeOfDay"; the default preset without settings.
  PhotoLighting GetLighting() const override;
  const PhotoBackdrop* GetBackdrop() const override { return backdrop_.get(); }

  // Takes the photograph over photo objects are composed (null: none).
  // Masks and the other users read it when they draw next.
  void SetBackdrop(std::unique_ptr<PhotoBackdrop> backdrop);

 private:
  std::unique_ptr<PhotoBackdrop> backdrop_;
};

// Installs the program's environment (SetPhotoEnvironment); a second call
// changes nothing.
void InstallAppPhotoEnvironment();
// Takes it back while it is still the installed one, and drops the photograph.
void RemoveAppPhotoEnvironment();
// The program's environment while it is the installed one, else null.
AppPhotoEnvironment* GetAppPhotoEnvironment();
