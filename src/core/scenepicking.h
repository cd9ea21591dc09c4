#pragma once
// The scene's picks: objects through the grid index, and the points of the
// selected objects (their outlines and segments are picked through the
// object list's own picks). A pick never fails; an
// empty scene gives no hit. While the settings ask for them, each pick
// leaves a debug line among the overlays. The scene owns one
// (Scene::Picking).

class Scene;
struct PickContext;

class ScenePicking {
 public:
  explicit ScenePicking(Scene& scene) : scene_(scene) {}
  ScenePicking(const ScenePicking&) = delete;
  ScenePicking& operator=(const ScenePicking&) = delete;

  // Through the grid index; a vertical pick over empty ground hits the
  // terrain when it asks for the ground.
  void PickObjects(PickContext& context);
  // The points of the selected objects.
  void PickPoints(PickContext& context);

 private:
  // The debug pick line of a pick, while the settings ask for them.
  void AddPickLine(const PickContext& context);

  Scene& scene_;
};
