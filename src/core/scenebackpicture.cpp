/*
 * Keeps the back-picture factory and the photo settings that the application registers for the
 * scene. Each setter swaps in a new value and returns the old one, so a caller can restore it
 * later.
 */
#include "core/scenebackpicture.h"

#include <utility>

namespace scenebackpicture_detail {
// Built on first use, so a registration made during static initialisation finds it ready.
SceneBackPictureFactory& Factory() {
  static SceneBackPictureFactory factory;
  return factory;
}

ScenePhotoSettings* gPhotoSettings = nullptr;
}  // namespace scenebackpicture_detail

SceneBackPictureFactory SetSceneBackPictureFactory(SceneBackPictureFactory factory) {
  SceneBackPictureFactory previous = std::move(scenebackpicture_detail::Factory());
  scenebackpicture_detail::Factory() = std::move(factory);
  return previous;
}

const SceneBackPictureFactory& GetSceneBackPictureFactory() {
  return scenebackpicture_detail::Factory();
}

ScenePhotoSettings::~ScenePhotoSettings() = default;

ScenePhotoSettings& GetScenePhotoSettings() {
  static ScenePhotoSettings defaults;
  ScenePhotoSettings* registered = scenebackpicture_detail::gPhotoSettings;
  return registered ? *registered : defaults;
}

ScenePhotoSettings* SetScenePhotoSettings(ScenePhotoSettings* settings) {
  ScenePhotoSettings* previous = scenebackpicture_detail::gPhotoSettings;
  // Only the pointer is kept, so the settings must outlive their registration.
  scenebackpicture_detail::gPhotoSettings = settings;
  return previous;
}
