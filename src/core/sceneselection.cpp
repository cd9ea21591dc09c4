// The scene's selection: sub-objects, bounds, rectangle selection and the
// hover highlights.

#include "core/sceneselection.h"

#include <algorithm>

#include "core/scene.h"

namespace {

// Equal limits pass, so a flat box or a single point counts as proper. The empty box fails on x at
// once, since 9999999 is not <= -9999999.
bool IsProperSelectionBox(const BoundingBox& box) {
  return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z;
}

}  // namespace

void SceneSelection::CollectSubSelection(std::vector<SubObjectRef>& out) {
  scene_.FlushPendingObjects();
  out.clear();
  scene_.GetObjectList().CollectSubSelection(out);
}

void SceneSelection::SelectSubObjects(const std::vector<SubObjectRef>& items) {
  scene_.FlushPendingObjects();
  for (const SubObjectRef& item : items) {
    if (item.first) item.first->SelectSubObject(item.second, true);
  }
  scene_.MarkChanged();
}

void SceneSelection::DeselectSubObjects(const std::vector<SubObjectRef>* items) {
  scene_.FlushPendingObjects();
  // Null and an empty list differ here: null clears every sub-object selection, an empty list
  // deselects nothing.
  if (!items) {
    scene_.GetObjectList().ClearAllSubSelections();
  } else {
    for (const SubObjectRef& item : *items) {
      if (item.first) item.first->SelectSubObject(item.second, false);
    }
  }
  scene_.MarkChanged();
}

BoundingBox SceneSelection::GetSelectionBounds() {
  std::vector<Object*> selected;
  scene_.CollectSelected(selected, true);
  BoundingBox bounds;
  for (const Object* object : selected) {
    const BoundingBox box = object->GetBounds();
    // The corners of an inverted box must not reach Extend: 9999999 and -9999999 would stretch the
    // union over the whole range.
    if (!IsProperSelectionBox(box)) continue;
    bounds.Extend(box.min);
    bounds.Extend(box.max);
  }
  // The union is still inverted when nothing is selected or no selected object had a proper box;
  // the terrain then stands in.
  if (IsProperSelectionBox(bounds)) return bounds;
  if (const Object* terrain = scene_.GetTerrain()) return terrain->GetBounds();
  return BoundingBox();
}

void SceneSelection::CollectObjectsInRect(const ScreenRect& rect, std::vector<Object*>& out) {
  scene_.FlushPendingObjects();
  scene_.GetObjectList().CollectInRect(rect, out, 0);
}

void SceneSelection::CollectSubObjectsInRect(const ScreenRect& rect, std::vector<SubObjectRef>& out,
                                             const ProjectionContext* view) {
  scene_.FlushPendingObjects();
  scene_.GetObjectList().CollectSubObjectsInRect(rect, out, view);
}

void SceneSelection::HighlightObjects(const std::vector<Object*>& objects) {
  if (!highlighting_) return;
  std::vector<Object*> collected;
  for (Object* object : objects) {
    // Climb to the top-level owner through groups only. The depth is
    // bounded, so that a damaged chain of links cannot loop.
    Object* reached = object;
    // An index of -1 means no link, so the object reached is the top level. An owner that is gone,
    // is no group or lies beyond 256 steps turns reached into null, and the listed object is then
    // left out.
    for (int depth = 0; reached && reached->GetLink().GetIndex() != -1; ++depth) {
      Control* owner = reached->GetLink().Get();
      reached = depth < 256 && owner && owner->IsKindOf(kClassGroup) && owner->IsObject()
                    ? static_cast<Object*>(owner)
                    : nullptr;
    }
    if (!reached) continue;
    // Two members of one group climb to the same owner, which is kept once.
    if (std::find(collected.begin(), collected.end(), reached) != collected.end()) continue;
    if (!reached->HasFlags(kObjectHighlighted)) {
      reached->SetFlags(kObjectHighlighted, true);
      scene_.SetRedraw();
    }
    collected.push_back(reached);
  }
  // The previous highlights are compared with the new ones before the list is replaced. A
  // reference whose object has gone resolves to null and is passed over.
  for (const ControlRef& ref : highlighted_) {
    Control* control = ref.Get();
    if (!control || !control->IsObject()) continue;
    auto* object = static_cast<Object*>(control);
    if (std::find(collected.begin(), collected.end(), object) != collected.end()) continue;
    object->SetFlags(kObjectHighlighted, false);
    scene_.SetRedraw();
  }
  highlighted_.clear();
  // References are kept rather than pointers, because an object may be deleted before the next
  // call looks at it.
  for (Object* object : collected) highlighted_.push_back(object->GetRef());
}
