/*
 * Undoable edits of outline points, all working on one scheme: a constructor records what undo
 * needs, Do and Undo write recorded data into the object, and an update bracket then makes it
 * rebuild. Objects are held both as plain pointers, used for ordering and comparison, and as
 * references that tell whether the object still exists, so a command can be replayed after its
 * target is gone. Several lists run in parallel by index (points, their references, their undo
 * bytes) and must be built and shortened together. Undo puts geometry back first, then the
 * selection or whole objects, and the matrices of attached objects last.
 */
#include "core/subobjectcmds.h"

#include <algorithm>

#include "core/object.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/shape.h"

namespace {

// Update flags of the rebuild after a sub-object edit.
constexpr int kRebuildFlags = 5;

// The bracket is empty because callers have already written their data. It has to come after the
// last write, or the rebuild would miss that write.
void RebuildObject(Object& object) {
  object.BeginUpdate(kRebuildFlags);
  object.EndUpdate();
}

bool ValidValueIndex(int index) { return index >= 0 && index < kCurvePointParams; }

// The entries whose object is still the one the reference names.
std::vector<SubObjectRef> Live(const std::vector<SubObjectRef>& items,
                               const std::vector<ControlRef>& refs) {
  // The two lists are parallel: refs[i] must have been made from items[i], and refs may not be
  // shorter. The stored pointer is only compared, not dereferenced, so it may belong to an object
  // that no longer exists.
  std::vector<SubObjectRef> out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].first && refs[i].Get() == items[i].first) out.push_back(items[i]);
  }
  return out;
}

// Keeps one reference per item, null objects included, so that the indexes match for Live.
std::vector<ControlRef> RefsOf(const std::vector<SubObjectRef>& items) {
  std::vector<ControlRef> refs;
  refs.reserve(items.size());
  for (const SubObjectRef& item : items) refs.emplace_back(item.first);
  return refs;
}

// By object address (unsigned), then by id.
bool SubObjectLess(const SubObjectRef& a, const SubObjectRef& b) {
  // Comparing as integers gives a total order, which the language does not promise for < on
  // unrelated pointers. Sorting this way puts all entries of one object next to each other with
  // ids ascending, and the deletion command relies on both.
  const auto first = reinterpret_cast<uintptr_t>(a.first);
  const auto second = reinterpret_cast<uintptr_t>(b.first);
  if (first != second) return first < second;
  return a.second < b.second;
}

std::unique_ptr<SubObjectInfo> WithEdgeValue(std::unique_ptr<SubObjectInfo> record, int index,
                                             float value) {
  // The cast gives null for a null record as well as for a record of another kind. Such a record,
  // or one with an index out of range, comes back unchanged.
  auto* point = dynamic_cast<ShapeSubObjectInfo*>(record.get());
  if (point && ValidValueIndex(index)) point->point.params[index] = value;
  return record;
}

}  // namespace

std::vector<AttachedTransform> CollectAttachedTransforms(Object& object, int index) {
  // The list is filled with plain pointers, and null ones are dropped here. Each survivor is kept
  // as a reference, because undo may run after the attached object is gone.
  std::vector<Object*> attached;
  object.TransferAttached(attached, index);
  std::vector<AttachedTransform> out;
  for (Object* item : attached) {
    if (item) out.push_back({ControlRef(item), item->GetMatrix()});
  }
  return out;
}

void RestoreAttachedTransforms(const std::vector<AttachedTransform>& list) {
  for (const AttachedTransform& entry : list) {
    if (Object* object = entry.object.GetObject()) object->SetMatrix(entry.matrix);
  }
}

// ---- InsertSubObjectCmd.

InsertSubObjectCmd::InsertSubObjectCmd(Object* object, int32_t pointId, const Point3& position)
    : Cmd(kInsertPointNameId), object_(object), position_(position), pointId_(pointId) {
  // Taken at construction, before Do deselects anything. Without a scene the list stays empty, and
  // the references made from it next are empty too.
  if (Scene* scene = GetScene()) scene->Selection().CollectSubSelection(selectionBefore_);
  selectionRefs_ = RefsOf(selectionBefore_);
  if (object) attached_ = CollectAttachedTransforms(*object, -1);
}

void InsertSubObjectCmd::Do() {
  Scene* scene = GetScene();
  // On a redo the stored pointers may be stale, so they are filtered before the selection sees
  // them. The deselection happens even when the edited object itself is gone.
  const std::vector<SubObjectRef> before = Live(selectionBefore_, selectionRefs_);
  if (scene) scene->Selection().DeselectSubObjects(&before);
  Object* object = object_.GetObject();
  if (!object) return;
  // A redo starts with an empty undo record, so nothing of the earlier run is left in it.
  undo_.clear();
  object->InsertSubObject(position_, pointId_, &undo_);
  RebuildObject(*object);
}

void InsertSubObjectCmd::Undo() {
  if (Object* object = object_.GetObject()) {
    // The point goes out before the selection returns, since the stored ids name points of the
    // outline as it was before the insertion.
    object->RestoreSubObject(undo_);
    RebuildObject(*object);
  }
  if (Scene* scene = GetScene()) {
    scene->Selection().SelectSubObjects(Live(selectionBefore_, selectionRefs_));
  }
  // Last, so that the stored matrices hold whatever the rebuild did to the attached objects.
  RestoreAttachedTransforms(attached_);
}

// ---- DeleteSubObjectsCmd.

DeleteSubObjectsCmd::DeleteSubObjectsCmd(const std::vector<SubObjectRef>& selection, int nameId)
    : DeleteObjectsCmd({}, nameId) {
  // The base class starts with an empty list; whole objects are added further down, once it is
  // known which objects cannot just lose points.
  for (const SubObjectRef& item : selection) {
    if (item.first) points_.push_back(item);
  }
  // Sorting has to come first, because unique only drops neighbouring duplicates: ids 3, 1, 3 of
  // one object become 1, 3, 3 and then 1, 3.
  std::sort(points_.begin(), points_.end(), SubObjectLess);
  points_.erase(std::unique(points_.begin(), points_.end()), points_.end());

  std::vector<Object*> distinct;
  for (const SubObjectRef& item : points_) {
    // Looking at the last entry is enough, since the sort has grouped the points by object.
    if (distinct.empty() || distinct.back() != item.first) distinct.push_back(item.first);
  }
  for (Object* object : distinct) {
    // Done for every object while its points are still listed, so objects about to be deleted
    // whole have their attached matrices recorded too.
    std::vector<AttachedTransform> attached = CollectAttachedTransforms(*object, -1);
    attached_.insert(attached_.end(), attached.begin(), attached.end());
  }

  // Each object appears once in the whole-object list.
  auto addWhole = [this](Object* object) {
    const auto& removed = objects_.Removed();
    if (object && std::find(removed.begin(), removed.end(), object) == removed.end()) {
      objects_.AddRemoved(object);
    }
  };
  for (Object* object : distinct) {
    std::vector<std::pair<Object*, int32_t>> entries;
    for (const SubObjectRef& item : points_) {
      if (item.first == object) entries.push_back(item);
    }
    // All points of the object are asked about together, because each one might be removable alone
    // while the set is not.
    if (object->CanDeleteSubObjects(entries)) continue;
    addWhole(object);
    std::vector<Object*> attached;
    object->TransferAttached(attached, -1);
    for (Object* item : attached) addWhole(item);
    // An object deleted whole must not lose its points one by one as well, so its entries leave
    // the list.
    points_.erase(std::remove_if(points_.begin(), points_.end(),
                                 [object](const SubObjectRef& item) { return item.first == object; }),
                  points_.end());
  }
  for (const SubObjectRef& item : points_) {
    std::vector<Object*> attached;
    item.first->TransferAttached(attached, item.second);
    for (Object* object : attached) addWhole(object);
  }
  // Made only after the last entry has been erased, so that slot i of the references and of the
  // undo bytes belongs to point i.
  pointRefs_ = RefsOf(points_);
  undo_.assign(points_.size(), std::vector<uint8_t>());
}

DeleteSubObjectsCmd::~DeleteSubObjectsCmd() = default;

// Walks the sorted points in runs [start, end), one run per object, and edits each living object
// with a single call. Rebuilding and selection wait until all runs are written.
void DeleteSubObjectsCmd::ApplyPointDeletion(bool forward) {
  std::vector<Object*> touched;
  size_t start = 0;
  while (start < points_.size()) {
    Object* object = points_[start].first;
    size_t end = start;
    while (end < points_.size() && points_[end].first == object) ++end;
    // An object that is gone is skipped; the references of one object's
    // entries all name it.
    if (pointRefs_[start].Get() == object) {
      touched.push_back(object);
      if (forward) {
        std::vector<int32_t> ids;
        // Reads the run backwards: ids 2, 5, 7 are passed as 7, 5, 2.
        for (size_t i = end; i > start; --i) ids.push_back(points_[i - 1].second);
        std::vector<std::vector<uint8_t>> records;
        object->DeleteSubObjects(ids, &records);
        // Makes sure there is one record per id, with empty ones where fewer came back, so the
        // next loop stays in range.
        records.resize(ids.size());
        // Turns the order round again. With start 0 and end 3, record 0 (id 7) goes to slot 2, so
        // the undo bytes line up with the ascending points.
        for (size_t k = 0; k < ids.size(); ++k) undo_[end - 1 - k] = std::move(records[k]);
      } else {
        // The records are copied out in ascending id order, opposite to the deletion, and the
        // stored ones stay in place.
        std::vector<std::vector<uint8_t>> records(undo_.begin() + static_cast<long>(start),
                                                  undo_.begin() + static_cast<long>(end));
        object->RestoreCurves(records);
      }
    }
    start = end;
  }
  for (Object* object : touched) RebuildObject(*object);
  Scene* scene = GetScene();
  if (!scene) return;
  const std::vector<SubObjectRef> live = Live(points_, pointRefs_);
  if (forward) {
    scene->Selection().DeselectSubObjects(&live);
  } else {
    scene->Selection().SelectSubObjects(live);
  }
  scene->MarkChanged();
}

void DeleteSubObjectsCmd::Do() {
  ApplyPointDeletion(true);
  DeleteObjectsCmd::Do();
}

void DeleteSubObjectsCmd::Undo() {
  // The points return before the whole objects do. The matrices are set last, when attached
  // objects that were deleted have come back.
  ApplyPointDeletion(false);
  DeleteObjectsCmd::Undo();
  RestoreAttachedTransforms(attached_);
}

// ---- ToggleSubObjectDataCmd.

ToggleSubObjectDataCmd::ToggleSubObjectDataCmd(const SubObjectRef& subObject, int valueIndex,
                                               int nameId)
    : Cmd(nameId), object_(subObject.first), id_(subObject.second) {
  Object* object = subObject.first;
  if (!object) return;
  // The order matters: the old record must be read before the value is cycled and the new one
  // after. With an index out of range both records are alike and the command changes nothing.
  old_ = object->GetSubObjectInfo(id_);
  if (ValidValueIndex(valueIndex)) object->CycleEdgeValue(valueIndex, id_);
  new_ = object->GetSubObjectInfo(id_);
}

ToggleSubObjectDataCmd::~ToggleSubObjectDataCmd() = default;

void ToggleSubObjectDataCmd::Write(const SubObjectInfo* record) {
  Object* object = object_.GetObject();
  if (!object || !record) return;
  object->SetSubObjectInfo(*record);
  RebuildObject(*object);
}

void ToggleSubObjectDataCmd::Do() { Write(new_.get()); }

void ToggleSubObjectDataCmd::Undo() { Write(old_.get()); }

// ---- SetShapeDataCmd.

SetShapeDataCmd::SetShapeDataCmd(Object* object, int valueIndex, float value, int nameId)
    : Cmd(nameId), object_(object) {
  if (!object) return;
  std::vector<int32_t> ids;
  object->ListSubObjects(ids);
  for (int32_t id : ids) {
    std::unique_ptr<SubObjectInfo> before = object->GetSubObjectInfo(id);
    if (!before) continue;
    // Both lists grow together, so they cover the same points. The new record comes from a second
    // read, which keeps the old one untouched by the edit.
    old_.push_back(std::move(before));
    new_.push_back(WithEdgeValue(object->GetSubObjectInfo(id), valueIndex, value));
  }
}

SetShapeDataCmd::~SetShapeDataCmd() = default;

void SetShapeDataCmd::Write(const std::vector<std::unique_ptr<SubObjectInfo>>& records) {
  Object* object = object_.GetObject();
  if (!object) return;
  for (const auto& record : records) object->SetSubObjectInfo(*record);
  RebuildObject(*object);
}

void SetShapeDataCmd::Do() { Write(new_); }

void SetShapeDataCmd::Undo() { Write(old_); }

// ---- SubTransformEntry and TransformSubObjCmd.

SubTransformEntry::SubTransformEntry(Object* owner, int32_t subObjectId, bool handles)
    : ref(owner), id(subObjectId), handlesOnly(handles) {
  if (!owner) return;
  // Two separate reads give two independent records, so a tool can change the result while the
  // initial one stays as undo needs it. A null owner leaves both null and the entry invalid.
  initial = owner->GetSubObjectInfo(subObjectId);
  result = owner->GetSubObjectInfo(subObjectId);
}

SubTransformEntry::~SubTransformEntry() = default;

Object* SubTransformEntry::LiveObject() const { return ref.GetObject<Object>(); }

TransformSubObjCmd::TransformSubObjCmd(Entries entries, int nameId)
    : Cmd(nameId), entries_(std::move(entries)) {}

TransformSubObjCmd::~TransformSubObjCmd() = default;

void TransformSubObjCmd::Write(bool after) {
  std::vector<Object*> changed;
  for (const auto& entry : entries_) {
    Object* object = entry ? entry->LiveObject() : nullptr;
    const SubObjectInfo* record = entry ? (after ? entry->result : entry->initial).get() : nullptr;
    if (!object || !record) continue;
    // The write comes first in the condition because it must run for every entry; the search only
    // keeps the object from being listed twice. Entries on A, A and B that all take their records
    // give one rebuild of A and one of B.
    if (object->SetSubObjectInfo(*record) &&
        std::find(changed.begin(), changed.end(), object) == changed.end()) {
      changed.push_back(object);
    }
  }
  for (Object* object : changed) RebuildObject(*object);
  if (CmdScene* scene = GetCmdScene()) scene->SetRedraw();
}

void TransformSubObjCmd::Do() { Write(true); }

void TransformSubObjCmd::Undo() { Write(false); }
