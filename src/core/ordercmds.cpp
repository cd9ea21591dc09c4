#include "core/ordercmds.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "core/object.h"
#include "core/objectiterator.h"
#include "core/scene.h"

namespace {

InvalidateRegionsHook gInvalidateRegions = nullptr;
InvalidateRegionsHook gInvalidateHeights = nullptr;

// The groups the render-order menu command tries, in order.
constexpr uint32_t kRenderOrderGroups[] = {0x03000000, 0x14000000, 0x13000000, 0x04000000};

// Extents on the X axis and on the Z axis overlap; touching edges count.
bool OverlapInPlan(const Object& a, const Object& b) {
  const BoundingBox p = a.GetBounds();
  const BoundingBox q = b.GetBounds();
  return p.min.x <= q.max.x && q.min.x <= p.max.x && p.min.z <= q.max.z && q.min.z <= p.max.z;
}

// Puts the scene's object list back in key order after keys changed.
//
// The update order comes out exactly as asked, and the render order sorted
// by key with equal keys in update order (SceneObjectList::Resort).
//
// With updateRanks the update order is sorted by key first; equal keys go
// by the rank given (objects without one after those with one, in their
// current order). Without it the update order stays as it is.
void ResortList(const std::unordered_map<const Object*, int>* updateRanks) {
  Scene* scene = GetScene();
  if (!scene) return;
  SceneObjectList& list = scene->GetObjectList();
  std::vector<Object*> order = list.UpdateOrder();
  if (updateRanks) {
    std::unordered_map<const Object*, int64_t> tie;
    for (size_t i = 0; i < order.size(); ++i) {
      auto found = updateRanks->find(order[i]);
      tie[order[i]] = found != updateRanks->end()
                          ? found->second
                          : static_cast<int64_t>(updateRanks->size() + i);
    }
    std::stable_sort(order.begin(), order.end(), [&tie](const Object* a, const Object* b) {
      const uint32_t ka = a->GetUpdatePriority();
      const uint32_t kb = b->GetUpdatePriority();
      if (ka != kb) return ka < kb;
      return tie[a] < tie[b];
    });
  }
  list.Resort(order);
  scene->SetRedraw();
}

// The procedure of Bring Forward on a list in bottom-to-top order.
void MoveSelectedUp(std::vector<Object*>& list) {
  for (ptrdiff_t j = static_cast<ptrdiff_t>(list.size()) - 1; j >= 0;) {
    Object* object = list[j];
    bool moved = false;
    if (object && object->IsSelected()) {
      for (size_t k = static_cast<size_t>(j) + 1; k < list.size(); ++k) {
        if (!list[k] || !OverlapInPlan(*object, *list[k])) continue;
        if (!list[k]->IsSelected()) {
          // Just above the overlapping object, which moves down one place.
          list.erase(list.begin() + j);
          list.insert(list.begin() + static_cast<ptrdiff_t>(k), object);
          moved = true;
        }
        break;
      }
    }
    // After a move, position j holds the object that followed: look at it.
    if (!moved) --j;
  }
}

}  // namespace

InvalidateRegionsHook SetInvalidateRegionsHook(InvalidateRegionsHook hook) {
  InvalidateRegionsHook previous = gInvalidateRegions;
  gInvalidateRegions = hook;
  return previous;
}

InvalidateRegionsHook SetInvalidateHeightsHook(InvalidateRegionsHook hook) {
  InvalidateRegionsHook previous = gInvalidateHeights;
  gInvalidateHeights = hook;
  return previous;
}

void BringForward(std::vector<Object*>& sorted) { MoveSelectedUp(sorted); }

void SendBackward(std::vector<Object*>& sorted) {
  std::reverse(sorted.begin(), sorted.end());
  MoveSelectedUp(sorted);
  std::reverse(sorted.begin(), sorted.end());
}

// ---- PriorityCmd.

uint32_t PriorityCmd::GetKey(const Object& object) const {
  return render_ ? object.GetRenderPriority() : object.GetUpdatePriority();
}

void PriorityCmd::SetKey(Object& object, uint32_t key) const {
  if (render_) {
    object.SetRenderPriority(key);
  } else {
    object.SetUpdatePriority(key);
  }
}

void PriorityCmd::Build(uint32_t group, Reorder reorder) {
  std::vector<Object*> gathered;
  size_t selected = 0;
  SceneObjectIterator iterator;
  while (Object* object = iterator.Next()) {
    const uint32_t objectGroup =
        render_ ? object->GetRenderPriorityGroup() : object->GetUpdatePriorityGroup();
    if (objectGroup != group) continue;
    gathered.push_back(object);
    if (object->IsSelected()) ++selected;
  }
  if (gathered.empty() || selected == 0 || selected == gathered.size()) return;

  std::unordered_map<const Object*, int> rank;
  for (size_t i = 0; i < gathered.size(); ++i) rank[gathered[i]] = static_cast<int>(i);

  // Equal keys keep their list order, so that the same scene always gives
  // the same command.
  std::vector<Object*> sorted = gathered;
  std::stable_sort(sorted.begin(), sorted.end(), [this](const Object* a, const Object* b) {
    return GetKey(*a) < GetKey(*b);
  });

  std::vector<Object*> order = sorted;
  auto isSelected = [](const Object* object) { return object->IsSelected(); };
  switch (reorder) {
    case Reorder::kSelectedLast:
      std::stable_partition(order.begin(), order.end(), std::not_fn(isSelected));
      break;
    case Reorder::kSelectedFirst:
      std::stable_partition(order.begin(), order.end(), isSelected);
      break;
    case Reorder::kForward:
      BringForward(order);
      break;
    case Reorder::kBackward:
      SendBackward(order);
      break;
    case Reorder::kNone:
      break;
  }

  bool unchanged = order == sorted;
  for (size_t k = 0; k < order.size(); ++k) {
    Object* object = order[k];
    const uint32_t oldKey = GetKey(*object);
    const uint32_t newKey = group + static_cast<uint32_t>(k) + 1;
    SetKey(*object, newKey);
    records_.push_back({object->GetRef(), oldKey, newKey, rank[object]});
    if (newKey != oldKey) unchanged = false;
  }
  if (unchanged) records_.clear();
}

void PriorityCmd::Apply(bool newKeys) {
  if (records_.empty()) return;
  std::unordered_map<const Object*, int> rank;
  for (const PriorityRecord& record : records_) {
    Object* object = record.object.GetObject();
    if (!object) continue;
    SetKey(*object, newKeys ? record.newPriority : record.oldPriority);
    rank[object] = record.rank;
  }
  ResortList(render_ ? nullptr : &rank);
}

// ---- ChangeRenderPriorityCmd.

ChangeRenderPriorityCmd::ChangeRenderPriorityCmd(uint32_t group, int commandId)
    : PriorityCmd(commandId, true) {
  Reorder reorder = Reorder::kNone;
  switch (commandId) {
    case kCmdBringToFront:
      reorder = Reorder::kSelectedLast;
      break;
    case kCmdSendToBack:
      reorder = Reorder::kSelectedFirst;
      break;
    case kCmdBringForward:
      reorder = Reorder::kForward;
      break;
    case kCmdSendBackward:
      reorder = Reorder::kBackward;
      break;
    default:
      return;
  }
  Build(group, reorder);
}

void ChangeRenderPriorityCmd::Do() {
  Apply(true);
  if (!IsEmpty() && gInvalidateRegions) gInvalidateRegions();
}

void ChangeRenderPriorityCmd::Undo() {
  Apply(false);
  if (!IsEmpty() && gInvalidateRegions) gInvalidateRegions();
}

// ---- ChangeUpdatePriorityCmd.

ChangeUpdatePriorityCmd::ChangeUpdatePriorityCmd(uint32_t group, int nameId, bool selectedFirst)
    : PriorityCmd(nameId, false) {
  Build(group, selectedFirst ? Reorder::kSelectedFirst : Reorder::kSelectedLast);
}

void ChangeUpdatePriorityCmd::Do() { Apply(true); }

void ChangeUpdatePriorityCmd::Undo() { Apply(false); }

ChangeTopologyPriorityCmd::ChangeTopologyPriorityCmd(int commandId)
    : ChangeUpdatePriorityCmd(kPriorityGroupTerrainSculpt, commandId,
                              commandId == kCmdTopologyToBack) {}

void ChangeTopologyPriorityCmd::Do() {
  ChangeUpdatePriorityCmd::Do();
  if (!IsEmpty() && gInvalidateHeights) gInvalidateHeights();
}

void ChangeTopologyPriorityCmd::Undo() {
  ChangeUpdatePriorityCmd::Undo();
  if (!IsEmpty() && gInvalidateHeights) gInvalidateHeights();
}

std::unique_ptr<ChangeRenderPriorityCmd> MakeRenderOrderCmd(int commandId) {
  for (uint32_t group : kRenderOrderGroups) {
    auto cmd = std::make_unique<ChangeRenderPriorityCmd>(group, commandId);
    if (!cmd->IsEmpty()) return cmd;
  }
  return nullptr;
}
