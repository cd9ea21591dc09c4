#pragma once
// The photograph a photo-edition design is drawn over, as the scene sees
// it. The scene owns exactly one in the photo edition (none in the full
// edition), made through the factory the application installs; the
// rendering layer implements it (the back picture: a textured rectangle in
// the ground plane, sized from the picture, which also sizes the design).

#include <QString>
#include <functional>
#include <memory>

class RenderContext;
struct Point3;

class SceneBackPicture {
 public:
  virtual ~SceneBackPicture() = default;
  // Draws the picture (the scene's render step, first, in the plan view).
  virtual void Draw(RenderContext& context) = 0;
  // Shows the picture named by the settings' back-picture record and sizes
  // the design to it.
  virtual void ApplySettings() = 0;
  // The picture's world size (200 x aspect, 0, 200).
  virtual Point3 GetSize() const = 0;
};

using SceneBackPictureFactory = std::function<std::unique_ptr<SceneBackPicture>()>;
// The factory the scene makes its back picture with (empty: none, as in the
// full edition); returns the previous one.
SceneBackPictureFactory SetSceneBackPictureFactory(SceneBackPictureFactory factory);
const SceneBackPictureFactory& GetSceneBackPictureFactory();

// What the photo edition's scene asks of the design settings, which live
// above the model: the back-picture record's switch, the record reset for a
// new design, the current photo lighting preset and the improved-water
// option. The application registers its settings at start-up; without a
// registration the picture is shown, nothing is stored and improved water
// is off.
class ScenePhotoSettings {
 public:
  virtual ~ScenePhotoSettings();
  // The back-picture record's switch ("BackPicEnabled").
  virtual bool IsBackPictureEnabled() const { return true; }
  // Settings::SetBackPicture with the record {switch, path}.
  virtual void SetBackPicture(bool enabled, const QString& path) {}
  // Settings::SetPhotoTimeOfDay (0 day, 1 night), which also recomputes
  // the photo light direction.
  virtual void SetPhotoTimeOfDay(int preset) {}
  // "PhotoTimeOfDay": 0 day, 1 night.
  virtual int GetPhotoTimeOfDay() const { return 0; }
  // Settings::UseImprovedWater.
  virtual bool UseImprovedWater() const { return false; }
};

ScenePhotoSettings& GetScenePhotoSettings();
// Returns the previous registration; null: the defaults.
ScenePhotoSettings* SetScenePhotoSettings(ScenePhotoSettings* settings);
