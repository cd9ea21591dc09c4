#include "core/groupcmds.h"

#include <algorithm>

#include "core/controltable.h"
#include "core/groupobj.h"
#include "core/layers.h"
#include "core/object.h"
#include "core/objectiterator.h"
#include "core/ordercmds.h"
#include "core/sceneobjectlist.h"
#include "core/transformobj.h"

namespace {

CadSymbolHooks* gSymbolHooks = nullptr;

// Scene::SetTool: the move tool.
constexpr int kMoveTool = 0;

// The next free render priority of the plan group: one more than the
// highest among the scene's plan objects, the group value plus 1 when there
// is none. It stays inside the group: the group's last key is the highest
// it gives.
uint32_t NextPlanRenderPriority() {
  uint32_t highest = kPriorityGroupPlan;
  SceneObjectIterator iterator;
  while (Object* object = iterator.Next()) {
    if (object->GetRenderPriorityGroup() != kPriorityGroupPlan) continue;
    highest = std::max(highest, object->GetRenderPriority());
  }
  constexpr uint32_t kLast = kPriorityGroupPlan + 0x00FFFFFF;
  return highest < kLast ? highest + 1 : kLast;
}

std::vector<Object*> Resolve(const std::vector<ControlRef>& refs) {
  std::vector<Object*> out;
  for (const ControlRef& ref : refs) {
    if (Object* object = ref.GetObject()) out.push_back(object);
  }
  return out;
}

}  // namespace

// ---- GroupCmd.

GroupCmd::GroupCmd(const std::vector<Object*>& objects) : Cmd(kGroupCmdName) {
  if (ControlTable* table = ControlTable::Current()) {
    Control* control = table->CreateControl(kClassGroup);
    if (control && control->IsKindOf(kClassGroup) && control->IsObject()) {
      group_ = static_cast<Group*>(control);
    } else if (control) {
      table->DestroyControl(control);
    }
  }
  if (!group_) return;
  groupRef_.Set(group_);
  objects_.AddAdded(group_);
  group_->SetMembers(objects);
  group_->Select(true);

  // The layers of the objects that take part in layers: one common layer
  // goes to the group; differing layers are recorded, and Do gathers the
  // members on the current layer.
  bool any = false;
  int32_t common = -1;
  for (Object* object : objects) {
    if (!object || !object->TakesPartInLayers()) continue;
    if (!any) {
      any = true;
      common = object->GetLayer();
      continue;
    }
    if (object->GetLayer() == common) continue;
    for (Object* member : objects) {
      if (member && member->TakesPartInLayers()) {
        memberLayers_.push_back({member->GetRef(), member->GetLayer()});
      }
    }
    break;
  }
  if (memberLayers_.empty()) group_->SetLayer(any ? common : -1);
}

GroupCmd::~GroupCmd() = default;

Group* GroupCmd::LiveGroup() const {
  // Resolved through the table: a group freed by other means is not
  // touched again.
  return group_ && groupRef_.Get() == group_ ? group_ : nullptr;
}

void GroupCmd::Do() {
  CmdScene* scene = GetCmdScene();
  if (scene && !memberLayers_.empty()) {
    const int current = scene->GetLayers().GetCurrentLayer();
    for (const MemberLayer& record : memberLayers_) {
      if (Object* member = record.member.GetObject()) member->SetLayer(current);
    }
  }
  if (Group* group = LiveGroup()) {
    group->LinkMembers();
    if (scene) scene->AddObject(*group, true);
  }
  objects_.SetApplied(true);
}

void GroupCmd::Undo() {
  CmdScene* scene = GetCmdScene();
  if (Group* group = LiveGroup()) {
    group->UnlinkMembers();
    if (scene) scene->DetachObject(*group, true);
  }
  objects_.SetApplied(false);
  for (const MemberLayer& record : memberLayers_) {
    if (Object* member = record.member.GetObject()) member->SetLayer(record.layer);
  }
}

// ---- UngroupCmd.

UngroupCmd::UngroupCmd(const std::vector<Object*>& groups) : Cmd(kUngroupCmdName) {
  for (Object* object : groups) {
    if (!object || !object->IsKindOf(kClassGroup)) continue;
    if (std::find(objects_.Removed().begin(), objects_.Removed().end(), object) !=
        objects_.Removed().end()) {
      continue;
    }
    objects_.AddRemoved(object);
  }
}

UngroupCmd::~UngroupCmd() = default;

void UngroupCmd::Do() {
  CmdScene* scene = GetCmdScene();
  for (Object* object : objects_.Removed()) {
    static_cast<Group*>(object)->UnlinkMembers();
    if (scene) scene->DetachObject(*object, true);
  }
  objects_.SetApplied(true);
}

void UngroupCmd::Undo() {
  CmdScene* scene = GetCmdScene();
  for (Object* object : objects_.Removed()) {
    if (scene) scene->AddObject(*object, true);
    static_cast<Group*>(object)->LinkMembers();
  }
  objects_.SetApplied(false);
}

// ---- BreakCadSymbolCmd.

CadSymbolHooks::~CadSymbolHooks() = default;

CadSymbolHooks* GetCadSymbolHooks() { return gSymbolHooks; }

CadSymbolHooks* SetCadSymbolHooks(CadSymbolHooks* hooks) {
  CadSymbolHooks* previous = gSymbolHooks;
  gSymbolHooks = hooks;
  return previous;
}

BreakCadSymbolCmd::BreakCadSymbolCmd(const std::vector<Object*>& selection)
    : Cmd(kBreakSymbolCmdName) {
  for (Object* object : selection) {
    if (object) selection_.push_back(object->GetRef());
  }
  CadSymbolHooks* hooks = GetCadSymbolHooks();
  if (!hooks) return;
  for (Object* symbol : selection) {
    if (!symbol || !symbol->IsKindOf(kClassCadSymbol)) continue;
    if (std::find(objects_.Removed().begin(), objects_.Removed().end(), symbol) !=
        objects_.Removed().end()) {
      continue;
    }
    std::vector<Object*> sources;
    if (hooks->HoldsOwnContent(*symbol)) {
      sources.push_back(symbol);
    } else {
      hooks->ListMembers(*symbol, sources);
    }
    std::vector<Object*> parts;
    for (Object* source : sources) {
      if (!source) continue;
      if (Object* part = CloneObject(*source)) {
        part->SetLayer(symbol->GetLayer());
        parts.push_back(part);
      }
    }
    // Breaking a symbol into nothing would only make it disappear.
    if (parts.empty()) continue;
    objects_.AddRemoved(symbol);
    for (Object* part : parts) objects_.AddAdded(part);
  }
}

BreakCadSymbolCmd::~BreakCadSymbolCmd() = default;

void BreakCadSymbolCmd::Do() {
  CmdScene* scene = GetCmdScene();
  if (scene) {
    for (Object* symbol : objects_.Removed()) scene->DetachObject(*symbol, true);
    for (Object* part : objects_.Added()) {
      // Each part is in the list before the next one counts the keys.
      part->SetRenderPriority(NextPlanRenderPriority());
      scene->AddObject(*part, true);
    }
    scene->SetTool(kMoveTool);
    scene->SelectObjects(objects_.Added());
  }
  // The parts go in front of the other plan objects; this reorder is part
  // of breaking, not a step of its own in the history.
  ChangeRenderPriorityCmd toFront(kPriorityGroupPlan, kCmdBringToFront);
  toFront.Do();
  objects_.SetApplied(true);
}

void BreakCadSymbolCmd::Undo() {
  if (CmdScene* scene = GetCmdScene()) {
    for (Object* symbol : objects_.Removed()) scene->AddObject(*symbol, false);
    for (Object* part : objects_.Added()) scene->DetachObject(*part, false);
    scene->FlushPendingObjects();
    scene->SetTool(kMoveTool);
    scene->SelectObjects(Resolve(selection_));
  }
  objects_.SetApplied(false);
}

// ---- TransformObjCmd.

TransformObjCmd::TransformObjCmd(std::vector<std::unique_ptr<TransformObj>> records, int nameId)
    : Cmd(nameId), records_(std::move(records)) {}

TransformObjCmd::~TransformObjCmd() = default;

void TransformObjCmd::Do() {
  for (const auto& record : records_) {
    if (record) record->Apply();
  }
}

void TransformObjCmd::Undo() {
  // Last first: an object placed on another that moved before it in the
  // same step comes back while the other still stands where it went.
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if (*it) (*it)->Revert();
  }
}
