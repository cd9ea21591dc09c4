#pragma once
// The program's side of the walkthrough camera paths: the option that
// bounds their speed, the view they move during the walkthrough, their
// camera model and plan sprites from the data folder, and the walkthrough
// settings' list of the design's cameras.

#include <QString>
#include <vector>

#include "objects/general/livewalkcamera.h"

struct WalkCameraEntry;

// The program's answers to the camera paths.
class ProgramCameraHost final : public LivewalkCameraHost {
 public:
  // "MaxWalkthruSpeed" from options.ini (default 100); a value that is no
  // number reads as the default, and one below the slowest speed a point
  // can have (1) as that speed, so that the speed row keeps a range.
  float MaxWalkthroughSpeed() const override;
  bool IsWalkthroughWarmingUp() const override;
  // The main view's eye, then its target, which applies both.
  void SetViewCamera(const Point3& eye, const Point3& target) override;

  // A new instance of the model file, counted for the caller and picked by
  // its screen rectangle.
  Model* TakeModel(const QString& path) override;
  void ReleaseModel(Model* model) override;
  void SetModelRootMatrix(Model& model, const Matrix4& matrix) override;
  BoundingBox GetModelBounds(Model& model) override;
  bool GetModelScreenRect(Model& model, ScreenRect& out) override;
  void PickModel(Model& model, PickContext& context) override;

  bool IsRenderingOffscreen(RenderContext& context) const override;
  float FromPixels(RenderContext& context, const Point3& position, float pixels) const override;
  // The picture as a screen sprite of the given size centred at the
  // position.
  void DrawSprite(RenderContext& context, const QString& picture, const Point3& position,
                  float widthPixels, float heightPixels, float angle) override;
};

// The speed bound from the option's text value (see MaxWalkthroughSpeed).
float CameraSpeedLimitOf(float optionValue);

// The design's camera paths for the walkthrough settings: each name once,
// sorted by name ignoring case.
std::vector<WalkCameraEntry> ListWalkCameras();

// Registers the host and the settings' camera lister once at start-up;
// RemoveProgramCameraPaths puts back what was there before.
void InstallProgramCameraPaths();
void RemoveProgramCameraPaths();
