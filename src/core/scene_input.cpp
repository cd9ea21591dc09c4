// The scene's input from the view windows, context help and the priority
// commands of the main window.

#include <QByteArray>
#include <QPoint>
#include <QStringList>

#include "core/clipboard.h"
#include "core/commandhistory.h"
#include "core/ordercmds.h"
#include "core/scene.h"
#include "util/edition.h"

// ---- Input.

template <class Call>
bool Scene::ForwardInput(Call call) {
  FlushPendingObjects();
  if (tool_ && toolRef_.Get() != tool_) tool_ = nullptr;  // ended elsewhere
  if (!tool_) return false;
  ++toolInputDepth_;
  const bool handled = call(*tool_);
  --toolInputDepth_;
  return handled;
}

bool Scene::OnLButtonDown(const QPoint& point) {
  return ForwardInput([&](Control& tool) { return tool.OnLButtonDown(point); });
}

bool Scene::OnLButtonUp(const QPoint& point) {
  return ForwardInput([&](Control& tool) { return tool.OnLButtonUp(point); });
}

bool Scene::OnMButtonDown(const QPoint& point) {
  return ForwardInput([&](Control& tool) { return tool.OnMButtonDown(point); });
}

bool Scene::OnMButtonUp(const QPoint& point) {
  return ForwardInput([&](Control& tool) { return tool.OnMButtonUp(point); });
}

bool Scene::OnRButtonDown(const QPoint& point) {
  return ForwardInput([&](Control& tool) { return tool.OnRButtonDown(point); });
}

bool Scene::OnRButtonUp(const QPoint& point) {
  return ForwardInput([&](Control& tool) { return tool.OnRButtonUp(point); });
}

bool Scene::OnMouseWheel(int delta) {
  return ForwardInput([&](Control& tool) { return tool.OnMouseWheel(delta); });
}

bool Scene::OnMouseMove(const QPoint& point) {
  // The snap tip of the last move disappears.
  if (SceneSnapper* snapper = GetSceneSnapper()) snapper->ClearLast();
  return ForwardInput([&](Control& tool) { return tool.OnMouseMove(point); });
}

bool Scene::OnKeyDown(int key) {
  SceneFrame& frame = GetSceneFrame();
  // Letter keys arrive as their capital character.
  if (frame.IsTestBump() && (key == 'C' || key == 'c')) {
    frame.ToggleBumpMapping();
    SetRedraw();
  }
  return ForwardInput([&](Control& tool) { return tool.OnKeyDown(key); });
}

bool Scene::OnKeyUp(int key) {
  return ForwardInput([&](Control& tool) { return tool.OnKeyUp(key); });
}

void Scene::OnDeviceLost() { GetSceneEnvironment().OnDeviceLost(); }

// ---- Context help.

void Scene::ShowContextHelp() {
  if (walkthrough_) return;
  // The general topic of each edition's help file.
  const int kDefaultTopic = IsPhotoEdition() ? 412 : 1040;
  int topic = 0;
  if (tool_ && toolRef_.Get() == tool_) {
    if (SceneToolHooks* hooks = GetSceneToolHooks()) topic = hooks->GetHelpId(*tool_);
  }
  SceneFrame& frame = GetSceneFrame();
  if (topic == 0 && frame.HasPanel()) topic = frame.GetPanelHelpId();
  if (topic == 0) topic = kDefaultTopic;
  frame.ShowHelpTopic(topic);
}

// ---- Priority commands.

bool Scene::OnPriorityCommand(int commandId) {
  if (walkthrough_) return false;
  switch (commandId) {
    case kCmdBringToFront:
    case kCmdSendToBack:
    case kCmdBringForward:
    case kCmdSendBackward:
      // The first render-priority group in which the command has something
      // to do; none: nothing runs.
      if (std::unique_ptr<ChangeRenderPriorityCmd> cmd = MakeRenderOrderCmd(commandId)) {
        ExecuteCmd(std::move(cmd));
        return true;
      }
      return false;
    case kCmdTopologyToFront:
    case kCmdTopologyToBack: {
      auto cmd = std::make_unique<ChangeTopologyPriorityCmd>(commandId);
      if (cmd->IsEmpty()) return false;
      ExecuteCmd(std::move(cmd));
      return true;
    }
    default:
      return false;
  }
}
