// The scene's edits of the selection as a whole: group and ungroup, break
// symbols, align and distribute, the shape booleans, and mirroring the
// whole design.

#include <algorithm>
#include <memory>
#include <utility>

#include "core/commandhistory.h"
#include "core/groupcmds.h"
#include "core/groupobj.h"
#include "core/ordercmds.h"
#include "core/scene.h"
#include "core/sceneedits.h"
#include "core/transformobj.h"
#include "util/appservices.h"

namespace {

SceneEdits::BooleanCmdMaker gBooleanCmdMaker = nullptr;

// Align and distribute kinds.
enum AlignKind {
  kAlignLeft = 0,
  kAlignCentreX = 1,
  kAlignRight = 2,
  kAlignTop = 3,
  kAlignCentreZ = 4,
  kAlignBottom = 5,
  kDistributeX = 6,
  kDistributeZ = 7,
};

// The start of both boxes of the alignment.
constexpr float kAlignFar = 9999999.0f;
// The most links followed up from a grouped object.
constexpr int kMaxGroupNesting = 10000;
// Update flags of a whole-design mirror.
constexpr int kMirrorUpdateFlags = 5;

bool Contains(const std::vector<Object*>& list, const Object* object) {
  return std::find(list.begin(), list.end(), object) != list.end();
}

bool HasClosedOutline(const Object& object) {
  const Shape* shape = object.GetShape();
  return shape && !shape->curves.empty() && shape->curves[0] && shape->curves[0]->closed;
}

// The object that moves the object as a whole: its outermost group, or the
// object itself when it is in no group. A chain of groups longer than any
// real nesting is damage: it is logged and the object stands for itself.
const Object& OutermostGroup(const Object& object) {
  const Object* top = &object;
  for (int steps = 0;; ++steps) {
    Object* owner = top->GetLinkedObject();
    if (!owner || !owner->IsKindOf(kClassGroup)) return *top;
    if (steps >= kMaxGroupNesting) {
      AppLog("Error: Recursive group nesting detected.");
      return object;
    }
    top = owner;
  }
}

}  // namespace

SceneEdits::BooleanCmdMaker SceneEdits::SetBooleanCmdMaker(BooleanCmdMaker maker) {
  BooleanCmdMaker previous = gBooleanCmdMaker;
  gBooleanCmdMaker = maker;
  return previous;
}

void SceneEdits::GroupSelection() {
  scene_.FlushPendingObjects();
  std::vector<Object*> selected;
  scene_.CollectSelected(selected, true);
  std::vector<Object*> objects;
  for (Object* object : selected) {
    if (object->IsTopLevel()) objects.push_back(object);
  }
  if (objects.size() < 2) return;
  ExecuteCmd(std::make_unique<GroupCmd>(objects));
}

void SceneEdits::UngroupSelection() {
  scene_.FlushPendingObjects();
  std::vector<Object*> selected;
  scene_.CollectSelected(selected, true);
  std::vector<Object*> groups;
  for (Object* object : selected) {
    if (object->IsKindOf(kClassGroup) && !object->GetLinkedObject()) groups.push_back(object);
  }
  if (groups.empty()) return;
  ExecuteCmd(std::make_unique<UngroupCmd>(groups));
}

void SceneEdits::BreakSymbols() {
  scene_.FlushPendingObjects();
  std::vector<Object*> selected;
  scene_.CollectSelected(selected, false);
  if (selected.empty()) return;
  ExecuteCmd(std::make_unique<BreakCadSymbolCmd>(selected));
}

void SceneEdits::AlignSelection(int kind, int commandId) {
  if (scene_.IsSubObjectMode() || kind < kAlignLeft || kind > kDistributeZ) return;
  scene_.FlushPendingObjects();
  std::vector<Object*> list;
  scene_.CollectSelected(list, false);

  BoundingBox overall(Point3(kAlignFar, kAlignFar, kAlignFar),
                      Point3(-kAlignFar, -kAlignFar, -kAlignFar));
  BoundingBox centres = overall;
  std::erase_if(list, [](const Object* object) { return !object->IsSelected(); });
  int counted = 0;
  for (const Object* object : list) {
    // An attached object follows its host when the host is aligned too: it
    // stays in the list but does not count.
    if (object->IsAttached() && Contains(list, object->GetHost())) continue;
    ++counted;
    const BoundingBox bounds = object->GetBounds();
    overall.Extend(bounds.min);
    overall.Extend(bounds.max);
    Point3 centre;
    object->GetCenter(centre);
    centres.Extend(centre);
  }
  if (counted < 2) return;

  if (kind == kDistributeX) std::stable_sort(list.begin(), list.end(), CompareObjectCentreX);
  if (kind == kDistributeZ) std::stable_sort(list.begin(), list.end(), CompareObjectCentreZ);

  const Point3 overallCentre = overall.Center();
  const float steps = static_cast<float>(list.size() - 1);
  std::vector<std::unique_ptr<TransformObj>> records;
  for (size_t i = 0; i < list.size(); ++i) {
    Object* object = list[i];
    // Grouped objects move by what their whole group needs.
    const Object& mover = OutermostGroup(*object);
    const BoundingBox bounds = mover.GetBounds();
    Point3 centre;
    mover.GetCenter(centre);
    const float position = static_cast<float>(i);
    Point3 offset;
    switch (kind) {
      case kAlignLeft: offset.x = overall.min.x - bounds.min.x; break;
      case kAlignCentreX: offset.x = overallCentre.x - bounds.Center().x; break;
      case kAlignRight: offset.x = overall.max.x - bounds.max.x; break;
      case kAlignTop: offset.z = overall.max.z - bounds.max.z; break;
      case kAlignCentreZ: offset.z = overallCentre.z - bounds.Center().z; break;
      case kAlignBottom: offset.z = overall.min.z - bounds.min.z; break;
      case kDistributeX:
        offset.x = centres.min.x + position * (centres.max.x - centres.min.x) / steps - centre.x;
        break;
      case kDistributeZ:
        offset.z = centres.min.z + position * (centres.max.z - centres.min.z) / steps - centre.z;
        break;
    }
    std::unique_ptr<TranslateObj> record(object->CreateTranslator());
    if (!record) continue;
    record->SetOffset(offset);
    records.push_back(std::move(record));
  }
  ExecuteCmd(std::make_unique<TransformObjCmd>(std::move(records), commandId));
}

void SceneEdits::CombineShapes(int operation, int commandId) {
  if (scene_.IsSubObjectMode()) return;
  scene_.FlushPendingObjects();
  std::vector<Object*> selected;
  scene_.CollectSelected(selected, false);
  if (selected.size() != 2) return;
  if (!HasClosedOutline(*selected[0]) || !HasClosedOutline(*selected[1])) return;
  // The later picked object (the higher order number) is the second
  // operand; on equal numbers the selection's order stays.
  if (selected[0]->GetSelectionOrder() > selected[1]->GetSelectionOrder()) {
    std::swap(selected[0], selected[1]);
  }
  if (!gBooleanCmdMaker) return;
  if (std::unique_ptr<Cmd> cmd =
          gBooleanCmdMaker(*selected[0], *selected[1], operation, commandId)) {
    ExecuteCmd(std::move(cmd));
  }
}

void SceneEdits::MirrorDesign(float drawingExtentX) {
  scene_.FlushPendingObjects();
  scene_.DeselectAll();
  scene_.Flags().SetSubObjectMode(false);
  scene_.MarkChanged();
  scene_.SetTool(0);
  if (CommandHistory* history = GetCommandHistory()) history->Clear();
  scene_.FlushPendingObjects();

  const float c = drawingExtentX * 0.5f;
  const Matrix4 mirror = Matrix4::Translation(-c, 0.0f, 0.0f) *
                         Matrix4::Scaling(-1.0f, 1.0f, 1.0f) * Matrix4::Translation(c, 0.0f, 0.0f);
  // A copy: objects re-file themselves while they change.
  const std::vector<Object*> objects = scene_.GetObjectList().UpdateOrder();
  for (Object* object : objects) {
    // Attached objects follow their hosts.
    if (!object || object->IsAttached()) continue;
    object->BeginUpdate(kMirrorUpdateFlags);
    object->BakeTransform(mirror);
    object->EndUpdate();
  }
  scene_.SetModified();
}

// ---- Priority commands.

bool SceneEdits::OnPriorityCommand(int commandId) {
  if (scene_.IsWalkthroughRunning()) return false;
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
