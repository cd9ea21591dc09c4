// The scene's tool slot: switching tools, the sub-object variants, context
// help and the tools' command strings.

#include "core/scenetools.h"

#include <vector>

#include "core/controltable.h"
#include "core/scene.h"
#include "util/appservices.h"
#include "util/edition.h"

namespace {

// A tool change is in progress (process-wide: a tool's activation may reach
// the scene again).
bool gToolChanging = false;

}  // namespace

// The order of the tests matters: recursion and input handling are settled before the selection is
// looked at, and the old tool is destroyed only once a different class is certain. Callers must
// use the returned tool, which may be the old one, one of another class or null.
Control* SceneTools::SetTool(int classId) {
  LiveTool();
  if (classId == 0) classId = kClassMoveTool;
  if (gToolChanging) {
    AppLog("Preventing recursion in SetTool()");
    return tool_;
  }
  // A switch asked for while the current tool handles input (a command its
  // gesture executes) would delete the tool inside its own handler: it is
  // posted and carried out on the next frame instead.
  if (inputDepth_ > 0 && tool_) {
    if (ControlTable* table = ControlTable::Current()) {
      table->PostEvent({scene_.GetRef(), 0, classId});
      return tool_;
    }
  }
  if (scene_.IsWalkthroughRunning() && classId != kClassLivewalkTool &&
      classId != kClassPanoramaTool) {
    return tool_;
  }
  std::vector<Object*> selected;
  scene_.CollectSelected(selected, false);
  // The substitution comes before the comparison with the current class, so that a substitute that
  // is already active is kept rather than destroyed and made again. An answer of 0 keeps the class
  // asked for.
  if (selected.size() == 1) {
    if (const int substitute = selected.front()->SubstituteTool(classId)) classId = substitute;
  }
  SceneToolHooks* hooks = GetSceneToolHooks();
  if (tool_ && toolClassId_ == classId) {
    if (hooks) hooks->SetCursor(*tool_);
    return tool_;
  }

  if (SceneSnapper* snapper = GetSceneSnapper()) snapper->ClearLast();
  // Set before the old tool is destroyed, since both the destruction and the activation may lead
  // back into SetTool. No path returns between here and the reset; a return added in between would
  // block every later tool change.
  gToolChanging = true;
  DestroyTool();
  if (ControlTable* table = ControlTable::Current()) tool_ = table->CreateControl(classId);
  // The reference is what later shows whether the raw pointer is still good. When no control could
  // be made, both are empty and the class is 0.
  toolRef_ = tool_ ? tool_->GetRef() : ControlRef();
  toolClassId_ = tool_ ? classId : 0;
  if (tool_ && hooks) {
    hooks->Activate(*tool_);
    // The activation may have ended the tool.
    if (toolRef_.Get() != tool_) {
      tool_ = nullptr;
      toolClassId_ = 0;
    }
    if (tool_ && hooks->UsesSelection(*tool_)) scene_.MarkChanged();
  }
  scene_.SetRedraw();
  GetSceneFrame().UpdateTitleAndMenus();
  gToolChanging = false;
  return tool_;
}

void SceneTools::DestroyTool() {
  LiveTool();
  // Read before the fields are cleared. Without a live tool the previous class becomes 0.
  previousToolClassId_ = tool_ ? toolClassId_ : 0;
  Control* tool = tool_;
  // The slot is emptied before the control is destroyed, so that code reached from the destruction
  // finds no current tool instead of a half-destroyed one.
  tool_ = nullptr;
  toolRef_ = ControlRef();
  toolClassId_ = 0;
  if (tool) {
    if (ControlTable* table = ControlTable::Current()) table->DestroyControl(tool);
  }
}

bool SceneTools::SyncToolWithEditMode() {
  LiveTool();
  if (!tool_) return true;
  const int before = toolClassId_;
  int next = before;
  if (scene_.IsSubObjectMode()) {
    if (before == kClassMoveTool || before == kClassOffsetTool) {
      next = kClassSubMoveTool;
    } else if (before == kClassRotateTool) {
      next = kClassSubRotateTool;
    } else if (before == kClassScaleTool) {
      // The exact classes are tested first; this branch takes the remaining kinds of move tool
      // back to the plain one.
      next = kClassSubScaleTool;
    } else if (tool_->IsKindOf(kClassMoveTool)) {
      next = kClassMoveTool;
    }
  } else {
    // Fillet and chamfer have no counterpart outside the sub-object mode, so they give way to the
    // move tool.
    if (before == kClassSubMoveTool || tool_->IsKindOf(kClassMoveTool) ||
        before == kClassFilletTool || before == kClassChamferTool) {
      next = kClassMoveTool;
    } else if (before == kClassSubRotateTool) {
      next = kClassRotateTool;
    } else if (before == kClassSubScaleTool) {
      next = kClassScaleTool;
    }
  }
  // Called even when next equals before. SetTool may substitute, refuse or post the switch, so the
  // answer comes from the class that is current afterwards, not from next.
  scene_.SetTool(next);
  const bool same = GetCurrentToolClass() == before;
  if (!same && tool_) {
    if (SceneToolHooks* hooks = GetSceneToolHooks()) hooks->OnSelectionChanged(*tool_);
  }
  return same;
}

bool SceneTools::IsDraggingSubObjects() const {
  Control* tool = GetTool();
  if (!tool || !tool->IsKindOf(kClassSubMoveTool)) return false;
  SceneToolHooks* hooks = GetSceneToolHooks();
  return hooks && hooks->IsDragging(*tool);
}

void SceneTools::ShowContextHelp() {
  if (scene_.IsWalkthroughRunning()) return;
  // The general topic of each edition's help file.
  const int kDefaultTopic = IsPhotoEdition() ? 412 : 1040;
  // 0 stands for no topic and passes the choice on: first the tool, then the panel, then the
  // edition's default.
  int topic = 0;
  if (Control* tool = GetTool()) {
    if (SceneToolHooks* hooks = GetSceneToolHooks()) topic = hooks->GetHelpId(*tool);
  }
  SceneFrame& frame = GetSceneFrame();
  if (topic == 0 && frame.HasPanel()) topic = frame.GetPanelHelpId();
  if (topic == 0) topic = kDefaultTopic;
  frame.ShowHelpTopic(topic);
}

int SceneTools::MapToolCommandString(int toolClassId, int stringId) {
  std::vector<Object*> selected;
  scene_.CollectSelected(selected, false);
  if (selected.empty()) return stringId;
  const int classId = selected.front()->GetClassId();
  // One object of another class is enough to leave the string id unchanged.
  for (const Object* object : selected) {
    if (object->GetClassId() != classId) return stringId;
  }
  return selected.back()->MapCommandString(toolClassId, stringId);
}
