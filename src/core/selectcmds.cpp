#include "core/selectcmds.h"

#include "core/object.h"

namespace {

// "Select": the names of the object and the sub-object selection steps.
constexpr int kSelectNameId = 6052;
constexpr int kSubSelectNameId = 6054;
// Scene::SetTool: the move tool.
constexpr int kMoveTool = 0;

std::vector<ControlRef> RefsOf(const std::vector<SubSelectCmd::SubObject>& items) {
  std::vector<ControlRef> refs;
  refs.reserve(items.size());
  for (const auto& item : items) refs.emplace_back(item.first);
  return refs;
}

}  // namespace

SelectCmd::SelectCmd(const std::vector<Object*>& before, const std::vector<Object*>& after)
    : Cmd(kSelectNameId), before_(before), after_(after) {}

void SelectCmd::Do() {
  if (CmdScene* scene = GetCmdScene()) scene->SelectObjects(after_);
}

// The move tool becomes current, so that a tool that worked on the undone
// selection does not stay active.
void SelectCmd::Undo() {
  CmdScene* scene = GetCmdScene();
  if (!scene) return;
  scene->SelectObjects(before_);
  scene->SetTool(kMoveTool);
}

SubSelectCmd::SubSelectCmd(const std::vector<SubObject>& before,
                           const std::vector<SubObject>& after)
    : Cmd(kSubSelectNameId),
      before_(before),
      after_(after),
      beforeRefs_(RefsOf(before)),
      afterRefs_(RefsOf(after)) {}

// Pending object changes are applied first and the scene is marked changed.
void SubSelectCmd::SetSelected(const std::vector<SubObject>& items,
                               const std::vector<ControlRef>& refs, bool on) {
  CmdScene* scene = GetCmdScene();
  if (scene) scene->FlushPendingObjects();
  for (size_t i = 0; i < items.size(); ++i) {
    // Resolved through the table without touching the object.
    if (items[i].first && refs[i].Get() == items[i].first) {
      items[i].first->SelectSubObject(items[i].second, on);
    }
  }
  if (scene) scene->MarkChanged();
}

void SubSelectCmd::Do() {
  SetSelected(before_, beforeRefs_, false);
  SetSelected(after_, afterRefs_, true);
}

void SubSelectCmd::Undo() {
  SetSelected(after_, afterRefs_, false);
  SetSelected(before_, beforeRefs_, true);
}
