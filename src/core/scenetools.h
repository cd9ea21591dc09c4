#pragma once
// The scene's tool slot: the current tool (owned: destroyed at once when
// replaced), the class id of the tool before it, the rules by which tools
// switch, and the tool's share of input, context help and command strings.
// The scene owns one (Scene::Tools); the commands reach SetTool through the
// scene (CmdScene).

#include "core/control.h"

class Scene;

class SceneTools {
 public:
  explicit SceneTools(Scene& scene) : scene_(scene) {}
  SceneTools(const SceneTools&) = delete;
  SceneTools& operator=(const SceneTools&) = delete;

  // Makes the tool of the class current (0: the move tool) and returns the
  // current tool. Refused with a log line while a change is in progress;
  // during the walkthrough only the walkthrough and panorama tools are
  // taken. A single selected object may substitute another class. Asking
  // for the current class again only re-applies its cursor. Asked for
  // while the current tool handles input, the switch is posted to the scene
  // and carried out on the next frame.
  Control* SetTool(int classId);
  // The current tool; null without one or when it was ended elsewhere.
  Control* GetTool() const { return tool_ && toolRef_.Get() == tool_ ? tool_ : nullptr; }
  // The same, forgetting a tool that was ended elsewhere.
  Control* LiveTool() {
    if (!GetTool()) tool_ = nullptr;
    return tool_;
  }
  // The current tool's class id, 0 without a tool.
  int GetCurrentToolClass() const { return tool_ ? toolClassId_ : 0; }
  int GetPreviousToolClassId() const { return previousToolClassId_; }
  // Swaps the transform tools for their sub-object variants and back as the
  // sub-object mode requires; true when the tool's class stayed the same.
  bool SyncToolWithEditMode();
  // The current tool is a sub-object move tool holding a drag.
  bool IsDraggingSubObjects() const;
  // Destroys the current tool (its class becomes the previous class).
  void DestroyTool();

  // Passes a call to the live current tool and returns its answer (false
  // without a tool). Meanwhile the tool counts as handling input: a tool
  // switch it asks for is posted.
  template <class Call>
  bool Run(Call call) {
    if (!LiveTool()) return false;
    ++inputDepth_;
    const bool handled = call(*tool_);
    --inputDepth_;
    return handled;
  }

  // Outside the walkthrough, shows the help topic of the current tool, else
  // that of the open property panel, else topic 1040.
  void ShowContextHelp();
  // With a selection (system objects excluded) of one class, the last
  // selected object's MapCommandString; otherwise the string id unchanged.
  int MapToolCommandString(int toolClassId, int stringId);

 private:
  Scene& scene_;
  Control* tool_ = nullptr;
  ControlRef toolRef_;
  int toolClassId_ = 0;
  int previousToolClassId_ = 0;
  // Above 0 while the current tool handles an input event.
  int inputDepth_ = 0;
};
