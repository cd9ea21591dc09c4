#pragma once
// The scene's editing flags: sub-object (point) editing with its
// sub-object-selection flag, the walkthrough, inserting points, the tangent
// handles, and the design's settings that objects read (inactive layers
// disabled, the plan shadow offset, the active view's kind). The scene owns
// one (Scene::Flags) and registers it as the flags that shapes read.

#include "core/object.h"
#include "geometry/shape.h"

class Scene;

class SceneEditFlags final : public ShapeSceneFlags {
 public:
  explicit SceneEditFlags(Scene& scene) : scene_(scene) {}
  SceneEditFlags(const SceneEditFlags&) = delete;
  SceneEditFlags& operator=(const SceneEditFlags&) = delete;

  bool IsSubObjectMode() const { return subObjectMode_; }
  // Marks the scene changed when the mode changes; leaving the mode clears
  // the sub-object-selection and insert-points flags.
  void SetSubObjectMode(bool on);
  // In sub-object mode only; marks the scene changed when it changes.
  void SetSubObjectSelected(bool on);
  bool IsSubObjectSelected() const { return subObjectSelected_; }
  bool IsWalkthroughRunning() const override { return walkthrough_; }
  void SetWalkthroughRunning(bool on) { walkthrough_ = on; }
  bool IsInsertPointsMode() const override { return insertPoints_; }
  void SetInsertPointsMode(bool on) { insertPoints_ = on; }
  bool ShowTangentHandles() const override { return tangentHandles_; }
  void SetShowTangentHandles(bool on) { tangentHandles_ = on; }
  bool IsPointEditMode() const override { return subObjectMode_; }

  // The design's settings and the main view as objects read them; the
  // interface keeps them up to date.
  bool DisableInactiveLayers() const { return disableInactiveLayers_; }
  void SetDisableInactiveLayers(bool on) { disableInactiveLayers_ = on; }
  float GetPlanShadowOffset() const { return planShadowOffset_; }
  void SetPlanShadowOffset(float inches) { planShadowOffset_ = inches; }
  int GetActiveViewKind() const { return activeViewKind_; }
  void SetActiveViewKind(int kind) { activeViewKind_ = kind; }

 private:
  Scene& scene_;
  bool subObjectMode_ = false;
  bool subObjectSelected_ = false;
  bool walkthrough_ = false;
  bool insertPoints_ = false;
  bool tangentHandles_ = true;
  bool disableInactiveLayers_ = false;
  float planShadowOffset_ = 6.0f;
  int activeViewKind_ = kObjectViewPlan;
};
