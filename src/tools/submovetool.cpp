// SubMoveTool: drags the selected outline points along the horizontal plane
// through the grabbed point, or up and down in elevation mode.

#include <QStringList>
#include <cmath>
#include <vector>

#include "app/settings.h"
#include "app/view.h"
#include "core/object.h"
#include "core/scene.h"
#include "core/subobjectcmds.h"
#include "platform/stringtable.h"
#include "render/snapquery.h"
#include "tools/movetool.h"
#include "tools/subtransformtool.h"
#include "tools/transformtool.h"
#include "tools/typedentry.h"
#include "util/textutil.h"

namespace {

// Offsets whose squared length is below this change nothing.
constexpr float kMinEntrySquared = 0.00001f;

ScreenPoint ToScreen(const QPoint& point) { return ScreenPoint(point.x(), point.y()); }

// x and z on the nearest grid point; y kept.
Point3 SnapToGrid(const Point3& point) {
  const Settings* settings = GetSettings();
  return SnapPointToGrid(point, settings ? settings->gridSize : 0.0f);
}

std::vector<Object*> SelectedObjects() {
  std::vector<Object*> selected;
  if (Scene* scene = GetScene()) scene->CollectSelected(selected, true);
  return selected;
}

}  // namespace

SubMoveTool::SubMoveTool(int id, uint32_t serial) : SubTransformTool(id, serial) {
  CheckElevation();
}

SubMoveTool::~SubMoveTool() { EndRulerMarks(); }

int SubMoveTool::GetUpdateKind() { return kUpdateKindMove; }

void SubMoveTool::CheckElevation() {
  const std::vector<Object*> selected = SelectedObjects();
  elevationAvailable_ = !selected.empty();
  for (Object* object : selected) {
    if (!object || !object->HasSubObjectHeights()) elevationAvailable_ = false;
  }
}

void SubMoveTool::OnSelectionChanged() {
  SubTransformTool::OnSelectionChanged();
  CheckElevation();
}

void SubMoveTool::ReadModes() {
  elevationMode_ = false;
  axisLock_ = false;
  Scene* scene = GetScene();
  const bool insert = scene && scene->Flags().IsInsertPointsMode();
  if (IsKeyDown(kKeyControl) && !insert) {
    elevationMode_ = elevationAvailable_;
  } else {
    // Objects whose points can only be raised move them up and down
    // without Ctrl.
    const std::vector<Object*> selected = SelectedObjects();
    elevationMode_ = !selected.empty();
    for (Object* object : selected) {
      if (!object || !object->HasSubObjectHeights() || object->CanTransformSubObjects()) {
        elevationMode_ = false;
      }
    }
  }
  if (!elevationMode_) axisLock_ = IsKeyDown(kKeyShift);
}

// ---- Drag.

void SubMoveTool::OnDragBegin() {
  ReadModes();
  groundStarted_ = false;
  heightStarted_ = false;
  offset_ = Point3();
  computedStep_ = 0;
  if (elevationMode_) return;
  View* view = GetView();
  if (!view) return;
  // The drag plane through the grabbed point, and where the press ray
  // meets it.
  view->DragOnGround(ToScreen(press_), grabPoint_, basePoint_, groundPlane_, true);
  groundStarted_ = true;
  rulerStart_ = entries_.size() == 1 ? pivot_ : SnapToGrid(basePoint_);
  view->StartRulerMeasure(rulerStart_);
  rulerMarks_ = true;
}

Point3 SubMoveTool::ComputeOffset() {
  View* view = GetView();
  Scene* scene = GetScene();
  const ScreenPoint cursor = ToScreen(cursor_);
  Point3 d;
  if (elevationMode_) {
    if (view) {
      d.y = view->DragHeight(cursor, grabPoint_, heightAnchor_, heightPlane_, !heightStarted_);
      heightStarted_ = true;
    }
    return d;
  }
  if (view) {
    d = view->DragOnGround(cursor, grabPoint_, basePoint_, groundPlane_, !groundStarted_);
    groundStarted_ = true;
  }
  d.y = 0.0f;
  // The axis lock keeps the larger of the two plan directions (z when they
  // are equal).
  const bool lockX = axisLock_ && std::fabs(d.x) <= std::fabs(d.z);
  const bool lockZ = axisLock_ && !lockX;
  if (lockX) d.x = 0.0f;
  if (lockZ) d.z = 0.0f;
  if (!scene) return d;

  if (entries_.size() != 1) {
    // Several points: the grid-rounded base point moves from grid point to
    // grid point, so the points keep their places relative to the grid.
    const Point3 p = SnapToGrid(basePoint_) + d;
    Point3 snapped;
    scene->SnapPoint(snapped, p, kGridSnapKind);
    d = d + (snapped - p);
  } else {
    // A lone point snaps itself, to everything but its own outline.
    Point3 q = grabPoint_ + d;
    ClampToWorldLimits(q);
    Point3 snapped;
    scene->SnapPoint(snapped, q, axisLock_ ? kGridSnapKind : kPointSnapKinds);
    d = snapped - grabPoint_;
    d.y = 0.0f;
  }
  // The lock holds whatever the snapping found.
  if (lockX) d.x = 0.0f;
  if (lockZ) d.z = 0.0f;
  return d;
}

void SubMoveTool::ComputeTransform(Object& /*object*/, Matrix4& out) {
  // Once per step; every object of the step moves by the same offset, with
  // Ctrl and Shift as they are held at this step.
  if (computedStep_ != step_) {
    computedStep_ = step_;
    const bool wasElevation = elevationMode_;
    ReadModes();
    if (wasElevation != elevationMode_) SetCursorOverSelected();
    offset_ = ComputeOffset();
  }
  out.SetIdentity();
  out.AddTranslation(offset_);
}

void SubMoveTool::OnDragStep() {
  if (rulerMarks_ && !elevationMode_) {
    if (View* view = GetView()) view->UpdateRulerMeasure(rulerStart_ + offset_);
  }
  if (ShowsMoveReadout()) ShowReadout(MoveReadout(offset_, elevationMode_));
}

void SubMoveTool::OnDragEnd() { EndRulerMarks(); }

void SubMoveTool::EndRulerMarks() {
  if (!rulerMarks_) return;
  rulerMarks_ = false;
  if (View* view = GetView()) view->EndRulerMeasure();
}

bool SubMoveTool::KeyboardEntry(Entries& entries) {
  bool raise = false;
  for (const auto& entry : entries) {
    Object* object = entry ? entry->LiveObject() : nullptr;
    if (object && object->HasSubObjectHeights()) raise = true;
  }
  Point3 offset;
  bool vertical = false;
  if (!AskMoveOffset(raise, offset, vertical)) return false;
  if (offset.Dot(offset) < kMinEntrySquared) return false;
  Matrix4 matrix;
  matrix.SetIdentity();
  matrix.SetTranslation(offset);
  ComputeResults(entries, matrix);
  return true;
}

// ---- Frame, cursors and help.

void SubMoveTool::Update() {
  if (!transforming_) ReadModes();
  SubTransformTool::Update();
  // A drag that reaches the edge of the view scrolls it and follows.
  if (captured_ && !pressed_ && transforming_ && navMode_ == NavigationMode::kNone) {
    View* view = GetView();
    if (view && view->AutoScroll(ToScreen(cursor_), 1.0f)) OnMouseMove(cursor_);
  }
}

void SubMoveTool::SetCursorOverSelected() {
  SetAppCursor(elevationMode_ ? kCursorElevation : kCursorMove);
}

void SubMoveTool::ShowHelpText(QString& text) {
  int id = GetCommandId();
  if (Scene* scene = GetScene()) id = scene->Tools().MapToolCommandString(GetClassId(), id);
  if (id == kCommandId && !elevationAvailable_) id = kNoElevationHelpId;
  const QStringList parts = platform::LoadString(id).split(QLatin1Char('\n'));
  text = parts.size() > 2 ? parts[2] : QString();
}
