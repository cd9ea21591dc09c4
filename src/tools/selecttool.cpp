#include "tools/selecttool.h"

#include <QSize>
#include <algorithm>
#include <cmath>

#include "app/view.h"
#include "core/designfile.h"
#include "core/object.h"
#include "core/scene.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "render/rendercontext.h"
#include "util/edition.h"

namespace {

// Deselects everything, giving the objects that were selected order
// number 0 (an object picked later must never lose to a stale number).
void DeselectAllInOrder(Scene& scene) {
  std::vector<Object*> selected;
  scene.CollectSelected(selected, true);
  for (Object* object : selected) object->SelectInOrder(false);
  scene.DeselectAll();
}

// The pick kind of the object pick, in every view: the objects answer it
// as picked by the selection and editing tools (the plan kinds are the
// surface-height queries, which ground areas, graders and other plan-drawn
// objects let through to the terrain).
constexpr int kObjectPickKind = 1;
// Owner chains longer than this are taken as damaged.
constexpr int kMaxGroupDepth = 256;

void RedrawView() {
  if (View* view = GetView()) view->SetRedraw();
}

// The top-most group above the object, or null when its owner is no group.
Object* TopGroupOf(Object& object) {
  Object* top = nullptr;
  Object* current = &object;
  for (int depth = 0; depth < kMaxGroupDepth; ++depth) {
    Object* owner = current->GetLinkedObject();
    if (!owner || !owner->IsKindOf(kClassGroup)) break;
    top = owner;
    current = owner;
  }
  return top;
}

bool IsGroupMember(const Object& object) {
  const Object* owner = object.GetLinkedObject();
  return owner && owner->IsKindOf(kClassGroup);
}

// `a` goes before `b`: nearer first; within kSameDistance the higher render
// priority first.
bool HitBefore(const SelectHit& a, const SelectHit& b) {
  if (std::fabs(a.distance - b.distance) < SelectTool::kSameDistance) {
    const uint32_t pa = a.object->GetRenderPriority();
    const uint32_t pb = b.object->GetRenderPriority();
    if (pa != pb) return pa > pb;
  }
  return a.distance < b.distance;
}

// The order above is not transitive (near-equal distances chain), so a
// library sort could misbehave with it; an insertion sort keeps a
// well-defined result for any comparison and hit lists are short.
void SortHits(std::vector<SelectHit>& hits) {
  for (size_t i = 1; i < hits.size(); ++i) {
    SelectHit moving = hits[i];
    size_t j = i;
    while (j > 0 && HitBefore(moving, hits[j - 1])) {
      hits[j] = hits[j - 1];
      --j;
    }
    hits[j] = moving;
  }
}

// The photo edition's pick: every hit lies where the pick segment crosses
// the ground plane (the photograph), at that crossing's distance from the
// segment's start. Hits of a segment that does not cross it keep their own
// point and distance.
void PutHitOnGround(const Point3& start, const Point3& end, SelectHit& hit) {
  Point3 crossing;
  if (!IntersectSegmentPlane(start, end, Plane(0.0f, 1.0f, 0.0f, 0.0f), &crossing)) return;
  hit.position = crossing;
  hit.distance = start.Distance(crossing);
}

bool Contains(const std::vector<SelectHit>& hits, const Object* object) {
  return std::any_of(hits.begin(), hits.end(),
                     [object](const SelectHit& hit) { return hit.object == object; });
}

}  // namespace

// ---- RubberBand.

void RubberBand::Reset() { left = top = right = bottom = INT_MAX; }

void RubberBand::Set(const QPoint& first, const QPoint& second) {
  int width = INT_MAX;
  int height = INT_MAX;
  if (View* view = GetView()) {
    const QSize size = view->ClientSize();
    width = size.width();
    height = size.height();
  }
  left = std::clamp(std::min(first.x(), second.x()), 0, width);
  right = std::clamp(std::max(first.x(), second.x()), 0, width);
  top = std::clamp(std::min(first.y(), second.y()), 0, height);
  bottom = std::clamp(std::max(first.y(), second.y()), 0, height);
  RedrawView();
}

void RubberBand::Draw(RenderContext& context) const {
  if (IsEmpty()) return;
  context.FillScreenRect(static_cast<float>(left), static_cast<float>(top),
                         static_cast<float>(right), static_cast<float>(bottom), kFillColour);
  context.DrawRectOutline(Rect(), false);
}

// ---- SelectTool.

// ---- BandSelectTool.

bool BandSelectTool::IsIdle() { return !pressed_ && !dragging_ && !captured_; }

bool BandSelectTool::OnLButtonDown(const QPoint& point) {
  if (Tool::OnLButtonDown(point)) return true;
  if (!captured_) {
    BeginCapture();
    pressed_ = true;
    dragging_ = false;
    band_.Reset();
  }
  return true;
}

bool BandSelectTool::OnMouseMove(const QPoint& point) {
  if (Tool::OnMouseMove(point)) return true;
  if (!captured_) {
    HoverAt(cursor_);
    return false;
  }
  if (!dragging_ && (std::abs(cursor_.x() - press_.x()) > ToolPixels(kDragThreshold) ||
                     std::abs(cursor_.y() - press_.y()) > ToolPixels(kDragThreshold))) {
    dragging_ = true;
  }
  FollowPress();
  return true;
}

bool BandSelectTool::OnLButtonUp(const QPoint& point) {
  if (Tool::OnLButtonUp(point)) return true;
  if (!captured_) return false;
  EndCapture();
  if (pressed_) SelectOnRelease();
  EndPress();
  return true;
}

void BandSelectTool::Update() {
  Tool::Update();
  if (bandDrawn_) {
    bandDrawn_ = false;
    if (pressed_ && dragging_) band_.Set(press_, cursor_);
  }
}

void BandSelectTool::Draw(RenderContext* context) {
  Tool::Draw(context);
  if (!band_.IsEmpty() && context) {
    band_.Draw(*context);
    bandDrawn_ = true;
  }
}

void BandSelectTool::Cancel() {
  Tool::Cancel();
  EndPress();
}

void BandSelectTool::EndPress() {
  pressed_ = false;
  dragging_ = false;
  band_.Reset();
}

// ---- SelectTool.

SelectTool::SelectTool(int id, uint32_t serial) : BandSelectTool(id, serial) {
  if (Scene* scene = GetScene()) scene->Flags().SetSubObjectMode(false);
}

SelectTool::~SelectTool() = default;

void SelectTool::SetCursorOverSelected() { SetAppCursor(kCursorArrow); }
void SelectTool::SetCursorOverUnselected() { SetAppCursor(kCursorArrow); }
void SelectTool::SetCursorOverLocked() { SetAppCursor(kCursorLocked); }
void SelectTool::SetCursorElsewhere() { SetAppCursor(kCursorArrow); }

ScreenRect SelectTool::DragRect(const QPoint& press, const QPoint& cursor) {
  return ScreenRect(std::min(press.x(), cursor.x()), std::min(press.y(), cursor.y()),
                    std::max(press.x(), cursor.x()) - 1, std::max(press.y(), cursor.y()) - 1);
}

void SelectTool::PickObjectsAt(const QPoint& point, std::vector<SelectHit>& hits,
                               SelectPickCounts* counts) {
  hits.clear();
  if (counts) *counts = SelectPickCounts();
  View* view = GetView();
  Scene* scene = GetScene();
  if (!view || !scene) return;

  Point3 start;
  Point3 end;
  view->ClientToRay(ScreenPoint(point.x(), point.y()), start, end);

  // Every hit is collected, not only the nearest: after each one the best
  // hit is forgotten so that the pick goes on. A hit not yet tagged with
  // an object (a model part) stays until its object re-tags it.
  std::vector<SelectHit> raw;
  const bool photo = IsPhotoEdition();
  PickContext context;
  context.Init(start, end, kPickMask, nullptr,
               [&raw, &start, &end, photo](PickContext& c) {
                 if (!c.hitObject) return;
                 raw.push_back({c.hitObject, c.bestDistance, c.hitPoint});
                 if (photo) PutHitOnGround(start, end, raw.back());
                 c.hasHit = false;
                 c.bestDistance = kFarValue;
                 c.hitObject = nullptr;
               },
               nullptr, kObjectPickKind);
  scene->Picking().PickObjects(context);

  for (const SelectHit& hit : raw) {
    Object* object = hit.object;
    // The ground and hidden objects are never selected here.
    if (object->HasFlags(kObjectGroundSurface) || object->IsHidden()) continue;
    if (!object->IsFrozen()) {
      if (Object* group = TopGroupOf(*object)) object = group;
    }
    auto same = std::find_if(hits.begin(), hits.end(),
                             [object](const SelectHit& h) { return h.object == object; });
    if (same == hits.end()) {
      hits.push_back({object, hit.distance, hit.position});
    } else if (hit.distance < same->distance) {
      same->distance = hit.distance;
      same->position = hit.position;
    }
  }
  if (photo) {
    // Hits over the photograph share one distance: they stay in the order
    // the scene reported them.
    std::stable_sort(hits.begin(), hits.end(), [](const SelectHit& a, const SelectHit& b) {
      return a.distance < b.distance;
    });
  } else {
    SortHits(hits);
  }

  SelectPickCounts local;
  auto kept = hits.begin();
  for (const SelectHit& hit : hits) {
    Object* object = hit.object;
    if (object->IsFrozen()) {
      if (local.locked++ == 0) {
        const LayerList& layers = scene->GetLayers();
        const int layer = object->GetLayer();
        local.lockLayer = layer;
        if (scene->DisableInactiveLayers() && object->IsOnDisabledLayer()) {
          local.lockedByCurrentLayer = true;
        } else if (!layers.IsValidIndex(layer) || !layers.At(layer).locked) {
          local.lockLayer = SelectPickCounts::kLockedByType;
        }
      }
      continue;
    }
    if (object->IsSelected()) {
      ++local.selected;
    } else {
      ++local.unselected;
    }
    *kept++ = hit;
  }
  hits.erase(kept, hits.end());
  if (counts) *counts = local;
}

void SelectTool::ClickSelect(const QPoint& point, bool shift) {
  Scene* scene = GetScene();
  if (!scene) return;
  std::vector<SelectHit> hits;
  PickObjectsAt(point, hits);
  if (hits.empty()) {
    if (!shift) DeselectAllInOrder(*scene);
    return;
  }
  if (shift) {
    auto unselected = std::find_if(hits.begin(), hits.end(),
                                   [](const SelectHit& hit) { return !hit.object->IsSelected(); });
    if (unselected != hits.end()) {
      unselected->object->SelectInOrder(true);
    } else {
      hits.front().object->SelectInOrder(false);
    }
    return;
  }
  if (hits.size() == 1) {
    DeselectAllInOrder(*scene);
    hits.front().object->SelectInOrder(true);
    return;
  }
  auto selected = std::find_if(hits.begin(), hits.end(),
                               [](const SelectHit& hit) { return hit.object->IsSelected(); });
  if (selected == hits.end()) {
    DeselectAllInOrder(*scene);
    hits.front().object->SelectInOrder(true);
    return;
  }
  // Cycle: the selected hit gives way to the next one under the cursor;
  // everything else selected elsewhere is dropped. Group members follow
  // their group and are left to it.
  std::vector<Object*> current;
  scene->CollectSelected(current, true);
  for (Object* object : current) {
    if (!Contains(hits, object) && !IsGroupMember(*object)) object->SelectInOrder(false);
  }
  const size_t index = static_cast<size_t>(selected - hits.begin());
  hits[index].object->SelectInOrder(false);
  hits[(index + 1) % hits.size()].object->SelectInOrder(true);
}

void SelectTool::SelectInRect(const ScreenRect& rect, bool shift) {
  Scene* scene = GetScene();
  if (!scene) return;
  std::vector<Object*> inside;
  scene->Selection().CollectObjectsInRect(rect, inside);
  if (shift) {
    for (Object* object : inside) object->SelectInOrder(true);
  } else {
    DeselectAllInOrder(*scene);
    scene->SelectObjects(inside);
    for (Object* object : inside) object->SelectInOrder(true);
  }
}

void SelectTool::FollowPress() {
  std::vector<Object*> highlight;
  Scene* scene = GetScene();
  if (dragging_ && pressed_) {
    if (scene) {
      std::vector<Object*> inside;
      scene->Selection().CollectObjectsInRect(DragRect(press_, cursor_), inside);
      for (Object* object : inside) {
        if (!object->IsSelected()) highlight.push_back(object);
      }
    }
    band_.Set(press_, cursor_);
  } else {
    band_.Reset();
  }
  if (scene) scene->Selection().HighlightObjects(highlight);
}

void SelectTool::HoverAt(const QPoint& point) {
  Scene* scene = GetScene();
  std::vector<SelectHit> hits;
  SelectPickCounts counts;
  PickObjectsAt(point, hits, &counts);
  // Shift is read now: it decides what a click here would do.
  const bool shift = IsKeyDown(kKeyShift);
  if (shift) {
    hits.erase(std::remove_if(hits.begin(), hits.end(),
                              [](const SelectHit& hit) { return hit.object->IsSelected(); }),
               hits.end());
  }
  std::vector<Object*> highlight;
  bool locked = false;
  if (!shift && counts.selected > 0) {
    SetCursorOverSelected();
  } else if (!hits.empty()) {
    highlight.push_back(hits.front().object);
    SetCursorOverUnselected();
  } else if (counts.locked > 0) {
    locked = true;
    QString text;
    if (counts.lockedByCurrentLayer) {
      text = platform::FormatWithArg(platform::LoadString(kLockedCurrentLayerTextId),
                                     scene ? scene->GetLayers().GetName(counts.lockLayer)
                                           : QString());
    } else if (counts.lockLayer == SelectPickCounts::kLockedByType) {
      text = platform::LoadString(kLockedTypeTextId);
    } else {
      text = platform::FormatWithArg(platform::LoadString(kLockedLayerTextId),
                                     scene ? scene->GetLayers().GetName(counts.lockLayer)
                                           : QString());
    }
    GetDesignFileHooks()->SetHelpText(text);
    SetCursorOverLocked();
  } else {
    SetCursorElsewhere();
  }
  if (!locked) RestoreHelpText();
  if (scene) scene->Selection().HighlightObjects(highlight);
}

void SelectTool::RestoreHelpText() {
  QString text;
  ShowHelpText(text);
  PutToolHelpText(text);
}

void SelectTool::SelectOnRelease() {
  Scene* scene = GetScene();
  if (!scene) return;
  std::vector<Object*> before;
  scene->CollectSelected(before, true);
  // Shift as held at the release.
  const bool shift = IsKeyDown(kKeyShift);
  if (dragging_) {
    SelectInRect(DragRect(press_, cursor_), shift);
  } else {
    ClickSelect(cursor_, shift);
  }
  scene->CommitSelection(before);
}

// ---- Creators.

ControlCreator* GetCreatorSelectTool() {
  static CreatorSelectTool creator;
  return &creator;
}

void AppendSelectToolCreators(std::vector<ControlCreator*>& out) {
  out.push_back(GetCreatorSelectTool());
}
