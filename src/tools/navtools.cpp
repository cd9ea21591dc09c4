/*
 * Turns left-button drags into camera moves or a zoom rectangle. The orbit, pan and zoom tools
 * share one press, move and release cycle in their base class and supply just the view call for a
 * single step; the rectangle tool runs its own cycle around a rubber band. The button and move
 * handlers offer the event to Tool first and stop when it reports the event handled, so built-in
 * navigation has priority. captured_ tells all of them whether a left drag is running.
 */
#include "tools/navtools.h"

#include <algorithm>

#include "app/settings.h"
#include "app/view.h"
#include "core/creator.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "tools/selecttool.h"

namespace {

ScreenPoint ToScreen(const QPoint& point) { return ScreenPoint(point.x(), point.y()); }

}  // namespace

// ---- CameraDragTool.

bool CameraDragTool::OnLButtonDown(const QPoint& point) {
  if (Tool::OnLButtonDown(point)) return true;
  if (!captured_ && CanDrag()) {
    BeginCapture();
    // Drag hands these snapshots to the view at each step, so they have to exist before the first
    // move arrives.
    TakeSnapshots();
  }
  // The press counts as handled even when CanDrag refuses it; captured_ then stays false and later
  // moves and the release do nothing here.
  return true;
}

bool CameraDragTool::OnMouseMove(const QPoint& point) {
  if (Tool::OnMouseMove(point)) return true;
  if (!captured_) return false;
  if (View* view = GetView()) {
    ScreenPoint press = ToScreen(press_);
    Drag(*view, ToScreen(point), press);
    // The view may change press when it wraps the cursor. Without copying it back, the next step
    // would measure from a point on the wrong side of the jump.
    press_ = QPoint(press.x, press.y);
  }
  return true;
}

bool CameraDragTool::OnLButtonUp(const QPoint& point) {
  if (Tool::OnLButtonUp(point)) return true;
  if (!captured_) return false;
  EndCapture();
  return true;
}

bool CameraDragTool::OnMouseWheel(int lines) {
  // The wheel is refused during a left drag and also while a built-in navigation mode is active.
  if (captured_ || navMode_ != NavigationMode::kNone) return false;
  return Tool::OnMouseWheel(lines);
}

bool CameraDragTool::NavigateStep() {
  if (captured_) return false;
  return Tool::NavigateStep();
}

// ---- OrbitTool, PanTool, ZoomTool.

void OrbitTool::SetCursor() { SetAppCursor(kCursorOrbit); }

bool OrbitTool::CanDrag() const {
  const View* view = GetView();
  if (!view || view->GetActiveSlot() != View::kSlotPerspective) return false;
  const Settings* settings = GetSettings();
  // Without settings there is no run flag to respect, so orbiting is allowed.
  return !settings || !settings->GetRunFlag();
}

void OrbitTool::Drag(View& view, const ScreenPoint& point, ScreenPoint& press) {
  view.OrbitDrag(point, press, eyeSnapshot_);
}

void PanTool::SetCursor() { SetAppCursor(kCursorPan); }

void PanTool::Drag(View& view, const ScreenPoint& point, ScreenPoint& press) {
  view.PanDrag(point, press, eyeSnapshot_, targetSnapshot_);
}

void ZoomTool::SetCursor() { SetAppCursor(kCursorDolly); }

void ZoomTool::Drag(View& view, const ScreenPoint& point, ScreenPoint& press) {
  view.DollyDrag(point, press, eyeSnapshot_);
}

// ---- ZoomRectTool.

ZoomRectTool::ZoomRectTool(int id, uint32_t serial)
    : ToolOfKindWithHelp(id, serial), band_(std::make_unique<RubberBand>()) {}

ZoomRectTool::~ZoomRectTool() = default;

void ZoomRectTool::SetCursor() { SetAppCursor(kCursorDolly); }

void ZoomRectTool::Update() {
  // A keyboard step is followed by a move at the last known cursor, so a running band is set again
  // although the mouse stood still.
  if (NavigateStep()) OnMouseMove(cursor_);
  // Draw raises this flag and it is cleared here, so the band is refreshed at most once for each
  // time it was drawn.
  if (bandDrawn_) {
    bandDrawn_ = false;
    if (!band_->IsEmpty()) band_->Set(press_, cursor_);
  }
}

void ZoomRectTool::Draw(RenderContext* context) {
  Tool::Draw(context);
  if (context && !band_->IsEmpty()) {
    band_->Draw(*context);
    bandDrawn_ = true;
  }
}

bool ZoomRectTool::OnLButtonDown(const QPoint& point) {
  if (Tool::OnLButtonDown(point)) return true;
  if (!captured_) {
    BeginCapture();
    band_->Reset();
  }
  return true;
}

bool ZoomRectTool::OnMouseMove(const QPoint& point) {
  if (Tool::OnMouseMove(point)) return true;
  if (captured_) band_->Set(press_, point);
  return captured_;
}

bool ZoomRectTool::OnLButtonUp(const QPoint& point) {
  if (Tool::OnLButtonUp(point)) return true;
  if (!captured_) return false;
  EndCapture();
  // The same rectangle whichever corner the drag started from.
  const ScreenRect rect(std::min(press_.x(), point.x()), std::min(press_.y(), point.y()),
                        std::max(press_.x(), point.x()), std::max(press_.y(), point.y()));
  // A drag from (200, 50) to (80, 120) arrives here as 80, 50, 200, 120.
  if (View* view = GetView()) view->ZoomToRect(rect);
  band_->Reset();
  return true;
}

bool ZoomRectTool::OnKeyDown(int key) {
  // The result is kept because the switch below must not change what the caller learns about the
  // key.
  const bool handled = Tool::OnKeyDown(key);
  if (key == kKeyEscape) {
    // Tool::OnKeyDown has cancelled the drag; the band goes with it.
    band_->Reset();
    PostToolSwitch(kClassMoveTool);
  }
  return handled;
}

// ---- Creators.

void AppendNavigationToolCreators(std::vector<ControlCreator*>& out) {
  // The list receives plain pointers, so the creators are static and outlive the call; a second
  // call would append the same four again.
  static ClassCreator<OrbitTool> orbit;
  static ClassCreator<PanTool> pan;
  static ClassCreator<ZoomTool> zoom;
  static ClassCreator<ZoomRectTool> zoomRect;
  out.push_back(&orbit);
  out.push_back(&pan);
  out.push_back(&zoom);
  out.push_back(&zoomRect);
}
