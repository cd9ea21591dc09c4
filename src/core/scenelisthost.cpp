// What the scene's object list asks of its scene.

#include "core/scenelisthost.h"

#include "core/scene.h"

uint32_t SceneListHost::GetFileVersion() const { return scene_.Document().GetFileVersion(); }

bool SceneListHost::HoldsObjectOfKind(int classId) const {
  return scene_.GetObjectList().FirstOfKind(classId) != nullptr;
}

void SceneListHost::RequestRedraw() { scene_.SetRedraw(); }

// The returned value is what SceneObjectList::DrawAll takes as the previous dimming and passes
// back here after each object, so it has to be the state before the call.
bool SceneListHost::SetDrawDimmed(RenderContext& /*context*/, bool dimmed) {
  return GetSceneRenderer().SetDisabledLayerColouring(dimmed);
}

int SceneListHost::GetPassKind(RenderContext& context) const {
  return GetSceneRenderer().GetPassKind(context);
}
