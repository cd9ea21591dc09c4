/*
 * Turns clicks, bands and hovering into changes of the sub-object selection, the cursor and the
 * insert marker. Picks start from the view ray under a client point: PickSubObjects gathers points
 * or segment ends, PickInsertPoint finds a place on an outline. At the release, SelectOnRelease
 * takes a snapshot of the selection, lets ClickSelect or BandSelect change it in place, and hands
 * the snapshot over so that the whole gesture counts as one step. Hovering leaves the selection
 * alone and sets only the cursor and the marker state that Draw reads.
 */
#include "tools/subobjecttool.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/app.h"
#include "app/view.h"
#include "core/commandhistory.h"
#include "core/object.h"
#include "core/scene.h"
#include "core/subobjectcmds.h"
#include "geometry/drawsink.h"
#include "geometry/pickcontext.h"
#include "render/rendercontext.h"

namespace {

// Sub-object picks use the perspective pick kind in every view.
constexpr int kPickKindSubObject = 1;

void RedrawView() {
  if (View* view = GetView()) view->SetRedraw();
}

// The world ray under a client point of the main view; false without one.
bool SubObjectRayAt(const QPoint& point, Point3& start, Point3& end) {
  View* view = GetView();
  if (!view) return false;
  view->ClientToRay(ScreenPoint(point.x(), point.y()), start, end);
  return true;
}

// Runs one sub-object pick and collects every reported hit, not only the
// nearest: after each hit the best one is forgotten so that the pick goes
// on to the other sub-objects in range.
template <class PickFn>
void CollectHits(const Point3& start, const Point3& end, std::vector<SubObjectHit>& hits,
                 PickFn pick) {
  PickContext context;
  context.Init(start, end, SubSelectTool::kPickMask, nullptr,
               [&hits](PickContext& c) {
                 // Hits are stored in the order the pick reports them, not sorted by distance, so
                 // a caller that wants the nearest has to compare the distances itself.
                 hits.push_back({c.hitObject, c.hitSubObject, c.bestDistance, c.hitPoint});
                 c.bestDistance = kFarValue;
                 c.hasHit = false;
                 c.hitObject = nullptr;
               },
               nullptr, kPickKindSubObject);
  // The callback writes through a reference to the caller's vector, so the pick has to finish
  // inside this call; neither it nor the context may be kept.
  pick(context);
}

}  // namespace

SubSelectTool::SubSelectTool(int id, uint32_t serial) : BandSelectTool(id, serial) {}

SubSelectTool::~SubSelectTool() = default;

void SubSelectTool::SetCursorOverSelected() { SetAppCursor(kCursorSubObject); }
void SubSelectTool::SetCursorOverUnselected() { SetAppCursor(kCursorSubObject); }
void SubSelectTool::SetCursorElsewhere() { SetAppCursor(kCursorSubObject); }

// ---- Picking.

int SubSelectTool::PickSubObjects(const QPoint& point, std::vector<SubObjectHit>& hits,
                                  int* selected, int* unselected, bool* segment,
                                  bool trySegments) {
  // All outputs are reset before the first early return, so a missing scene or view reads as no
  // hits rather than as values left from an earlier call.
  hits.clear();
  if (selected) *selected = 0;
  if (unselected) *unselected = 0;
  if (segment) *segment = false;
  Scene* scene = GetScene();
  Point3 start;
  Point3 end;
  if (!scene || !SubObjectRayAt(point, start, end)) return 0;

  CollectHits(start, end, hits, [scene](PickContext& c) { scene->Picking().PickPoints(c); });
  if (trySegments && hits.empty()) {
    CollectHits(start, end, hits,
                [scene](PickContext& c) { scene->GetObjectList().PickSegmentsSelected(c); });
    if (segment && !hits.empty()) *segment = true;
  }
  // The counts reflect the selection at the time of the call. A hit without an object counts as
  // unselected.
  if (selected || unselected) {
    int on = 0;
    int off = 0;
    for (const SubObjectHit& hit : hits) {
      if (hit.object && hit.object->IsSubObjectSelected(hit.id)) {
        ++on;
      } else {
        ++off;
      }
    }
    if (selected) *selected = on;
    if (unselected) *unselected = off;
  }
  return static_cast<int>(hits.size());
}

void SubSelectTool::HideInsertMarker() {
  if (!insertShown_) return;
  insertShown_ = false;
  RedrawView();
}

// Any marker already shown is hidden first, so a failed pick leaves none behind. Unlike the
// sub-object picks, this one has no callback: the result is read from the context afterwards.
bool SubSelectTool::PickInsertPoint(const QPoint& point, bool insert) {
  HideInsertMarker();
  Scene* scene = GetScene();
  Point3 start;
  Point3 end;
  if (!scene || !SubObjectRayAt(point, start, end)) return false;
  PickContext context;
  context.Init(start, end, kPickMask | PickContext::kFirstHit, nullptr, nullptr, nullptr, 0);
  scene->GetObjectList().PickShapesSelected(context);
  if (!context.hasHit || !context.hitObject || context.hitSubObject == -1) return false;
  if (insert) {
    ExecuteCmd(std::make_unique<InsertSubObjectCmd>(context.hitObject, context.hitSubObject,
                                                    context.hitPoint));
    return true;
  }
  insertPosition_ = context.hitPoint;
  insertShown_ = true;
  RedrawView();
  return true;
}

// ---- Selecting.

void SubSelectTool::ClickSelect(const QPoint& point, bool shift, bool ctrl, bool& inserted) {
  inserted = false;
  Scene* scene = GetScene();
  if (!scene) return;
  std::vector<SubObjectHit> hits;
  bool segment = false;
  // With ctrl no segment is tried: a click between points inserts instead.
  PickSubObjects(point, hits, nullptr, nullptr, &segment, !ctrl);
  // With nothing hit, a plain click clears the selection and Shift keeps it. Ctrl tries an
  // insertion and, when no outline lies there either, also leaves the selection as it was.
  if (hits.empty()) {
    if (ctrl) {
      inserted = PickInsertPoint(point, true);
    } else if (!shift) {
      scene->Selection().DeselectSubObjects(nullptr);
    }
    return;
  }
  if (!shift) scene->Selection().DeselectSubObjects(nullptr);
  // Ctrl keeps just the first reported hit. The list is known not to be empty here, so the resize
  // can only shorten it.
  if (ctrl) hits.resize(1);
  // With Shift each point flips on its own: if two points overlap and one is selected, the click
  // swaps their states.
  for (const SubObjectHit& hit : hits) {
    if (!hit.object) continue;
    // The end points of a segment are always selected, never toggled.
    const bool on = shift && !segment ? !hit.object->IsSubObjectSelected(hit.id) : true;
    hit.object->SelectSubObject(hit.id, on);
  }
  scene->MarkChanged();
}

void SubSelectTool::BandSelect(const ScreenRect& rect, bool shift, bool /*ctrl*/) {
  Scene* scene = GetScene();
  View* view = GetView();
  if (!scene || !view) return;
  std::vector<SubObjectRef> inside;
  // Collected before the old selection is cleared, so the rectangle is tested against the
  // selection as the user saw it.
  scene->Selection().CollectSubObjectsInRect(rect, inside, &view->Projection());
  if (!shift) scene->Selection().DeselectSubObjects(nullptr);
  scene->Selection().SelectSubObjects(inside);
}

// ---- Input.

void SubSelectTool::FollowPress() {
  // A drag can go on after a derived tool has cleared pressed_ to take the gesture over; the band
  // is then emptied rather than stretched.
  if (dragging_) {
    if (pressed_) {
      band_.Set(press_, cursor_);
    } else {
      band_.Reset();
    }
  }
}

void SubSelectTool::HoverAt(const QPoint& point) {
  HideInsertMarker();
  Scene* scene = GetScene();
  const bool ctrl = IsKeyDown(kKeyControl) || (scene && scene->Flags().IsInsertPointsMode());
  // Shift skips the point pick, so hovering then shows either the insert cursor or the one for
  // elsewhere.
  if (!IsKeyDown(kKeyShift)) {
    std::vector<SubObjectHit> hits;
    int selected = 0;
    int unselected = 0;
    PickSubObjects(point, hits, &selected, &unselected, nullptr, !ctrl);
    // Objects whose sub-objects can be neither moved nor raised give no
    // feedback.
    const bool inert = std::any_of(hits.begin(), hits.end(), [](const SubObjectHit& hit) {
      return hit.object && !hit.object->CanTransformSubObjects() &&
             !hit.object->HasSubObjectHeights();
    });
    if (!inert) {
      // A selected hit outranks unselected ones: one selected and two unselected points under the
      // cursor give the selected cursor.
      if (selected > 0) {
        SetCursorOverSelected();
        return;
      }
      if (unselected > 0) {
        SetCursorOverUnselected();
        return;
      }
    }
  }
  // This call also places the insert marker when it succeeds, so the cursor and the marker appear
  // together.
  if (ctrl && PickInsertPoint(point, false)) {
    SetAppCursor(kCursorInsertPoint);
  } else {
    SetCursorElsewhere();
  }
}

void SubSelectTool::SelectOnRelease() {
  Scene* scene = GetScene();
  if (!scene || !scene->IsSubObjectMode()) return;
  // The keys as held at the release.
  const bool shift = IsKeyDown(kKeyShift);
  const bool ctrl = scene->Flags().IsInsertPointsMode() || IsKeyDown(kKeyControl);
  std::vector<SubObjectRef> before;
  // Must come before the click or band, which alter the selection directly; afterwards the earlier
  // state could no longer be read.
  scene->Selection().CollectSubSelection(before);
  if (dragging_) {
    BandSelect(SelectTool::DragRect(press_, cursor_), shift, ctrl);
  } else {
    bool inserted = false;
    ClickSelect(cursor_, shift, ctrl, inserted);
    // The insertion is the one step recorded; its command keeps the
    // selection it found.
    if (inserted) scene->Selection().CollectSubSelection(before);
  }
  scene->Selection().SubSelectObjects(before);
}

void SubSelectTool::Draw(RenderContext* context) {
  BandSelectTool::Draw(context);
  if (!context) return;
  if (insertShown_) {
    App* app = App::Get();
    if (Texture* picture =
            app ? app->Resources().GetInterfaceTexture(AppResources::kTexCtrlPoint) : nullptr) {
      context->DrawBillboard(insertPosition_, picture, kMarkerSize * 0.5f, kMarkerSize * 0.5f,
                             kRenderKindScreenQuad,
                             0xFFFFFFFFu, 0.0f, true);
    }
  }
}

void SubSelectTool::Cancel() {
  // Nothing in progress: back to the move tool on the next frame.
  const bool idle = !pressed_ && !dragging_;
  // The idle state is read before this call because the base class may clear the flags; tested
  // afterwards, abandoning a gesture could also switch tools.
  BandSelectTool::Cancel();
  if (idle) PostToolSwitch(0);
}

// ---- Creators.

ControlCreator* GetCreatorSubSelectTool() {
  // One static instance serves every call, so the pointer stays valid and callers must not delete
  // it.
  static CreatorSubSelectTool creator;
  return &creator;
}

void AppendSubObjectToolCreators(std::vector<ControlCreator*>& out) {
  out.push_back(GetCreatorSubSelectTool());
}
