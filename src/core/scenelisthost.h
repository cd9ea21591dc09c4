#pragma once
// What the scene's object list asks of its scene (SceneObjectListHost):
// whether a terrain, a sky box or an object of a kind is held, the version
// of the design being read, redraws, and the renderer's dimming and pass
// kind. The scene owns one and registers it while it exists.

#include <cstdint>

#include "core/sceneobjectlist.h"

class Scene;

class SceneListHost final : public SceneObjectListHost {
 public:
  explicit SceneListHost(Scene& scene) : scene_(scene) {}
  SceneListHost(const SceneListHost&) = delete;
  SceneListHost& operator=(const SceneListHost&) = delete;

  bool HasTerrain() const override { return HoldsObjectOfKind(kClassTerrain); }
  bool HasSkybox() const override { return HoldsObjectOfKind(kClassSkybox); }
  uint32_t GetFileVersion() const override;
  bool HoldsObjectOfKind(int classId) const override;
  void RequestRedraw() override;
  // Objects of disabled layers draw dimmed: the scene renderer sets the
  // device's disabled-layer colouring.
  bool SetDrawDimmed(RenderContext& context, bool dimmed) override;
  int GetPassKind(RenderContext& context) const override;

 private:
  Scene& scene_;
};
