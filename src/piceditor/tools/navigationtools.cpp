/*
 * Changes the view by dragging, without editing the picture. The pan and zoom tools share
 * DragNavigationTool, which saves a starting value at the press, calls DragStep() on moves and
 * uses the mouse capture itself as its sign that a drag is running. ZoomRectTool keeps its own
 * dragging_ flag and two corners in picture coordinates, draws them as an overlay and zooms to
 * them on release.
 */
#include "piceditor/tools/navigationtools.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

#include "piceditor/app/classids.h"
#include "piceditor/app/view.h"
#include "piceditor/tools/toolcreators.h"

namespace dantrel {

ControlCreator& CreatorPanTool() {
  static SimpleCreator<PanTool> creator("PanTool", &classids::PanTool, &CreatorTool());
  return creator;
}

ControlCreator& CreatorZoomTool() {
  static SimpleCreator<ZoomTool> creator("ZoomTool", &classids::ZoomTool, &CreatorTool());
  return creator;
}

ControlCreator& CreatorZoomRectTool() {
  static SimpleCreator<ZoomRectTool> creator("ZoomRectTool", &classids::ZoomRectTool,
                                             &CreatorTool());
  return creator;
}

// ---- DragNavigationTool ----------------------------------------------------------

bool DragNavigationTool::OnLButtonDown(const QPoint& point) {
  if (Tool::OnLButtonDown(point)) return true;
  // The start value is saved before the capture begins, so it is in place when the first captured
  // move reaches DragStep().
  if (View* view = Canvas()) StartDrag(*view);
  BeginCapture();
  return true;
}

bool DragNavigationTool::OnMouseMove(const QPoint& point) {
  if (Tool::OnMouseMove(point)) return true;
  if (!IsCaptured()) return false;
  DragStep();
  return true;
}

bool DragNavigationTool::OnLButtonUp(const QPoint& point) {
  if (Tool::OnLButtonUp(point)) return true;
  if (!IsCaptured()) return false;
  EndCapture();
  return true;
}

bool DragNavigationTool::OnMouseWheel(int lines) {
  // Keeps the base's wheel handling out of a running drag, which works from the value saved at the
  // press.
  if (IsCaptured() || IsNavigating()) return false;
  return Tool::OnMouseWheel(lines);
}

bool DragNavigationTool::OnDeactivate() { return DeactivateEndingDrag(); }

// Does nothing for the drag tools, whichever flags are passed.
bool DragNavigationTool::AutoScroll(bool /*sendMove*/, bool /*update*/) { return false; }

// ---- PanTool --------------------------------------------------------------------

PanTool::PanTool(int id, int serial) : DragNavigationTool(id, serial) {}

const ControlCreator& PanTool::Creator() const { return CreatorPanTool(); }

// Remembers the scroll position at the press as the drag's starting point.
void PanTool::StartDrag(View& view) { navigationStartScroll_ = view.Pan(); }

void PanTool::UpdateCursor() { ShowCursor(kCursorPan); }

// ---- ZoomTool -------------------------------------------------------------------

ZoomTool::ZoomTool(int id, int serial) : DragNavigationTool(id, serial) {}

const ControlCreator& ZoomTool::Creator() const { return CreatorZoomTool(); }

void ZoomTool::StartDrag(View& view) { navigationStartZoom_ = view.Zoom(); }

void ZoomTool::UpdateCursor() { ShowCursor(kCursorZoom); }

// ---- ZoomRectTool ------------------------------------------------------------------

ZoomRectTool::ZoomRectTool(int id, int serial) : Tool(id, serial) {}

const ControlCreator& ZoomRectTool::Creator() const { return CreatorZoomRectTool(); }

bool ZoomRectTool::OnLButtonDown(const QPoint& point) {
  if (Tool::OnLButtonDown(point)) return true;
  dragging_ = true;
  BeginCapture();
  // Both corners start at the press, so a click without a move describes an empty rectangle.
  // Picture coordinates keep the anchor on the same picture spot if the view scrolls during the
  // drag.
  anchor_ = corner_ = PictureOf(PressPoint());
  UpdateCursor();
  return true;
}

bool ZoomRectTool::OnMouseMove(const QPoint& point) {
  if (Tool::OnMouseMove(point)) return true;
  if (!dragging_) return true;
  corner_ = PictureOf(CurrentPoint());
  AutoScroll(false, false);
  Redraw();
  return true;
}

bool ZoomRectTool::OnLButtonUp(const QPoint& point) {
  if (Tool::OnLButtonUp(point)) return true;
  if (dragging_) {
    // Taken before EndCapture(), which clears dragging_ but leaves both corners for
    // ZoomToRectangle() to use.
    corner_ = PictureOf(CurrentPoint());
    EndCapture();
    ZoomToRectangle();
  }
  UpdateCursor();
  return true;
}

bool ZoomRectTool::OnMButtonDown(const QPoint& point) {
  // Comes before the base call, so the base handles the button with the rectangle gone and its
  // capture released.
  Cancel();
  return Tool::OnMButtonDown(point);
}

bool ZoomRectTool::OnRButtonDown(const QPoint& point) {
  Cancel();
  return Tool::OnRButtonDown(point);
}

bool ZoomRectTool::OnKeyDown(int key) {
  const bool taken = Tool::OnKeyDown(key);
  // The base sees the key first, but Escape is reported as taken whatever it answered, even with
  // no drag to cancel.
  if (key == kKeyEscape) {
    Cancel();
    return true;
  }
  return taken;
}

// Unlike the pan and zoom tools this does not go through DeactivateEndingDrag(): the rectangle is
// dropped without zooming to it.
bool ZoomRectTool::OnDeactivate() {
  if (Tool::OnDeactivate()) return true;
  Cancel();
  return true;
}

void ZoomRectTool::EndCapture() {
  // Cleared in this override so that ending the capture also ends the drag, on release and on
  // cancel alike.
  dragging_ = false;
  Tool::EndCapture();
}

void ZoomRectTool::Cancel() {
  // Lets the handlers call this without checking for a drag first.
  if (!dragging_) return;
  EndCapture();
  Redraw();
}

void ZoomRectTool::ZoomToRectangle() {
  View* view = Canvas();
  if (!view) return;
  // Sorts the corners into left, top, right, bottom, since a drag may go in any direction: from
  // (30, 20) to (10, 50) gives (10, 20, 30, 50).
  view->ZoomToRect({std::min(anchor_.x(), corner_.x()), std::min(anchor_.y(), corner_.y()),
                    std::max(anchor_.x(), corner_.x()), std::max(anchor_.y(), corner_.y())});
}

void ZoomRectTool::UpdateCursor() { ShowCursor(kCursorZoom); }

bool ZoomRectTool::Tick() {
  const bool acted = Tool::Tick();
  // Redrawing on ticks lets the outline take up the current AntsColor() even while the pointer
  // rests.
  if (dragging_) Redraw();
  return acted;
}

void ZoomRectTool::DrawOverlay(QPainter* painter) {
  if (!painter || !dragging_) return;
  // Converted at each drawing, so the outline follows the picture when the view has moved since
  // the press.
  const QPoint a = ClientOf(anchor_);
  const QPoint c = ClientOf(corner_);
  const int left = std::min(a.x(), c.x());
  const int top = std::min(a.y(), c.y());
  const int right = std::max(a.x(), c.x());
  const int bottom = std::max(a.y(), c.y());
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(AntsColor(), 0));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(QRect(left, top, right - left, bottom - top));
  painter->restore();
}

}  // namespace dantrel
