// The scene's input from the view windows, passed on to the current tool.

#include <QPoint>

#include "core/scene.h"

// ---- Input.

namespace {

// Flushes, then passes the event to the live current tool.
template <class Call>
bool ForwardInput(Scene& scene, Call call) {
  scene.FlushPendingObjects();
  return scene.Tools().Run(call);
}

}  // namespace

bool Scene::OnLButtonDown(const QPoint& point) {
  return ForwardInput(*this, [&](Control& tool) { return tool.OnLButtonDown(point); });
}

bool Scene::OnLButtonUp(const QPoint& point) {
  return ForwardInput(*this, [&](Control& tool) { return tool.OnLButtonUp(point); });
}

bool Scene::OnMButtonDown(const QPoint& point) {
  return ForwardInput(*this, [&](Control& tool) { return tool.OnMButtonDown(point); });
}

bool Scene::OnMButtonUp(const QPoint& point) {
  return ForwardInput(*this, [&](Control& tool) { return tool.OnMButtonUp(point); });
}

bool Scene::OnRButtonDown(const QPoint& point) {
  return ForwardInput(*this, [&](Control& tool) { return tool.OnRButtonDown(point); });
}

bool Scene::OnRButtonUp(const QPoint& point) {
  return ForwardInput(*this, [&](Control& tool) { return tool.OnRButtonUp(point); });
}

bool Scene::OnMouseWheel(int delta) {
  return ForwardInput(*this, [&](Control& tool) { return tool.OnMouseWheel(delta); });
}

bool Scene::OnMouseMove(const QPoint& point) {
  // The snap tip of the last move disappears.
  if (SceneSnapper* snapper = GetSceneSnapper()) snapper->ClearLast();
  return ForwardInput(*this, [&](Control& tool) { return tool.OnMouseMove(point); });
}

bool Scene::OnKeyDown(int key) {
  SceneFrame& frame = GetSceneFrame();
  // Letter keys arrive as their capital character.
  if (frame.IsTestBump() && (key == 'C' || key == 'c')) {
    frame.ToggleBumpMapping();
    SetRedraw();
  }
  return ForwardInput(*this, [&](Control& tool) { return tool.OnKeyDown(key); });
}

bool Scene::OnKeyUp(int key) {
  return ForwardInput(*this, [&](Control& tool) { return tool.OnKeyUp(key); });
}

void Scene::OnDeviceLost() { GetSceneEnvironment().OnDeviceLost(); }
