/*
 * Two selection tools that collect points in picture pixels and fill them as a polygon through
 * MaskPainter. The polygon tool adds a vertex at each click and keeps its last point as a rubber
 * band under the pointer; the freehand tool records the path between press and release. Both lean
 * on SelectTool for the state, and they add points only while it is kDrawing. The overlay maps the
 * points to the canvas each time it is drawn, so an unfinished outline follows a pan or zoom.
 */
#include "piceditor/tools/selectpathtools.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <cstdint>

#include "piceditor/app/classids.h"
#include "piceditor/tools/maskpainter.h"
#include "piceditor/tools/toolcreators.h"
#include "piceditor/ui/canvasdraw.h"

namespace dantrel {

namespace {

// The open polyline through the points, mapped to canvas pixels, in the
// marching ants' colour.
void SelectPathDrawPolyline(QPainter* painter, const std::vector<QPoint>& points,
                            QPoint (*toClient)(const QPoint&), const QColor& colour) {
  if (!painter || points.size() < 2) return;
  QPolygon line;
  line.reserve(int(points.size()));
  for (const QPoint& p : points) line.append(toClient(p));
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(colour, 0));
  painter->setBrush(Qt::NoBrush);
  // The line from the last point back to the first is not drawn, although the filled polygon
  // includes that side.
  painter->drawPolyline(line);
  painter->restore();
}

}  // namespace

ControlCreator& CreatorSelectPolyTool() {
  static SimpleCreator<SelectPolyTool> creator("SelectPolyTool", &classids::SelectPolyTool,
                                               &CreatorSelectTool());
  return creator;
}

ControlCreator& CreatorSelectFreehandTool() {
  static SimpleCreator<SelectFreehandTool> creator(
      "SelectFreehandTool", &classids::SelectFreehandTool, &CreatorSelectTool());
  return creator;
}

// ---- SelectPolyTool ----------------------------------------------------------------

SelectPolyTool::SelectPolyTool(int id, int serial) : SelectTool(id, serial) {}

const ControlCreator& SelectPolyTool::Creator() const { return CreatorSelectPolyTool(); }

bool SelectPolyTool::OnLButtonDown(const QPoint& point) {
  // Cleared only when idle: later clicks of the same polygon arrive in kDrawing and must find the
  // earlier vertices.
  if (GetState() == kIdle) points_.clear();
  if (SelectTool::OnLButtonDown(point)) return true;
  if (GetState() != kDrawing) return true;  // moving the selection instead
  const QPoint p = PictureOf(CurrentPoint());
  // The press turns the rubber band into a vertex, and a new band is added after it. Clicking A
  // leaves [A], moving gives [A, band], and clicking B gives [A, B, band]. The constraint is
  // applied before IsClosable, so the snapped point is the one compared with the first vertex.
  if (!points_.empty()) points_.back() = p;
  ConstrainShape();
  if (IsClosable()) {
    Close();
  } else {
    points_.push_back(p);  // the new rubber band
  }
  return true;
}

bool SelectPolyTool::OnMouseMove(const QPoint& point) {
  if (SelectTool::OnMouseMove(point)) return true;
  if (GetState() != kDrawing) return true;
  const QPoint p = PictureOf(CurrentPoint());
  // Makes sure there is a fixed vertex as well as a band; without the two steps the assignment
  // below would drag the first vertex along.
  if (points_.empty()) points_.push_back(p);
  if (points_.size() == 1) points_.push_back(p);
  points_.back() = p;
  ConstrainShape();
  UpdateCursor();  // the closing cursor follows the rubber band
  return true;
}

bool SelectPolyTool::OnLButtonUp(const QPoint& point) {
  // Passes over SelectTool's release handling, because a polygon goes on between clicks.
  if (GetState() == kDrawing) return Tool::OnLButtonUp(point);
  return SelectTool::OnLButtonUp(point);
}

bool SelectPolyTool::OnLButtonDblClk(const QPoint& point) {
  Tool::OnLButtonDblClk(point);
  // The first press of the double click has already added its vertex, so four points mean three
  // vertices and the band; with fewer the polygon goes on. The capture test matters when that
  // first press closed the polygon, as points_ may still hold it.
  if (points_.size() >= 4 && IsCaptured()) Close();
  UpdateCursor();
  return true;
}

bool SelectPolyTool::OnRButtonDown(const QPoint& point) {
  if (GetState() == kDrawing && !IsNavigating()) {
    Tool::OnRButtonDown(point);
    Close();
    return true;
  }
  return SelectTool::OnRButtonDown(point);
}

bool SelectPolyTool::OnMButtonDown(const QPoint& point) {
  // A pan in the middle of the polygon keeps it: no cancel.
  return Tool::OnMButtonDown(point);
}

bool SelectPolyTool::OnKeyDown(int key) {
  if (SelectTool::OnKeyDown(key)) return true;
  if (GetState() != kDrawing) return true;
  if (key != kKeyBack) return false;
  // Only the first vertex and the band are left, so there is nothing to step back to.
  if (points_.size() <= 2) {
    Cancel();
    return true;
  }
  // The last vertex goes; the rubber band continues from the one before.
  points_.pop_back();
  // [A, B, band] has become [A, B]; B now turns into the band, which leaves A as the last fixed
  // vertex.
  points_.back() = PictureOf(CurrentPoint());
  Redraw();
  return true;
}

// Commits points_ as they stand, the rubber band included as the last vertex.
void SelectPolyTool::Close() {
  CommitShape();
  EndCapture();
  Redraw();
}

void SelectPolyTool::EndCapture() {
  // A pan or zoom in the middle of the polygon keeps the capture and the
  // polygon.
  if (IsNavigating() && GetState() != kIdle) return;
  SelectTool::EndCapture();
}

void SelectPolyTool::Cancel() {
  points_.clear();
  SelectTool::Cancel();
}

void SelectPolyTool::ConstrainShape() {
  // The last point is snapped relative to the one before it, so two points are needed.
  if (!ShiftConstrains() || GetState() != kDrawing || points_.size() < 2) return;
  QPoint& last = points_.back();
  ConstrainDirection(points_[points_.size() - 2], &last);
}

bool SelectPolyTool::IsClosable() const {
  // At least two vertices and the band. The distance is measured in canvas pixels, so closing
  // takes the same aim at every zoom.
  if (GetState() != kDrawing || points_.size() < 3) return false;
  const QPoint first = ClientOf(points_.front());
  const QPoint last = ClientOf(points_.back());
  // Far apart at a high zoom the squares would not fit in 32 bits.
  const int64_t dx = int64_t(last.x()) - first.x();
  // A difference of 50000 squares to 2500000000, already above the 32-bit limit of 2147483647.
  const int64_t dy = int64_t(last.y()) - first.y();
  return dx * dx + dy * dy < kCloseDistanceSquared;
}

bool SelectPolyTool::IsShapeEmpty() const { return points_.size() < 3; }

void SelectPolyTool::DrawShape(MaskPainter& painter) {
  if (points_.size() < 2) return;
  painter.Polygon(points_);
}

void SelectPolyTool::UpdateCursor() {
  if (IsNavigating()) {
    Tool::UpdateCursor();
  } else if (IsOverSelection()) {
    ShowCursor(kCursorMoveSelection);
  } else if (GetMode() == kAdd) {
    ShowCursor(kCursorSelectPolyAdd);
  } else if (GetMode() == kSubtract) {
    ShowCursor(kCursorSelectPolySubtract);
  } else {
    // The closing cursor appears only in this branch; when adding or subtracting, the cursor keeps
    // showing the mode even over the first vertex.
    ShowCursor(IsClosable() ? kCursorSelectPolyClose : kCursorSelectPoly);
  }
}

void SelectPolyTool::DrawOverlay(QPainter* painter) {
  if (GetState() != kDrawing) return;
  SelectPathDrawPolyline(painter, points_, &Tool::ClientOf, AntsColor());
}

// ---- SelectFreehandTool ----------------------------------------------------------------

SelectFreehandTool::SelectFreehandTool(int id, int serial) : SelectTool(id, serial) {}

const ControlCreator& SelectFreehandTool::Creator() const { return CreatorSelectFreehandTool(); }

void SelectFreehandTool::Append(const QPoint& picturePoint) {
  // Moves within one picture pixel, common at a high zoom, add nothing. Only the previous point is
  // compared, so the path may cross or revisit itself.
  if (points_.empty() || points_.back() != picturePoint) points_.push_back(picturePoint);
}

bool SelectFreehandTool::OnLButtonDown(const QPoint& point) {
  if (SelectTool::OnLButtonDown(point)) return true;
  points_.clear();
  points_.push_back(PictureOf(CurrentPoint()));
  return true;
}

bool SelectFreehandTool::OnMouseMove(const QPoint& point) {
  if (SelectTool::OnMouseMove(point)) return true;
  if (GetState() == kDrawing) Append(PictureOf(CurrentPoint()));
  return true;
}

bool SelectFreehandTool::OnLButtonUp(const QPoint& point) {
  // Done before the base handles the release, while the state is still kDrawing, and from the
  // event's own point. The release that ends a pan or zoom adds no point.
  if (GetState() == kDrawing && !IsNavigating()) Append(PictureOf(point));
  return SelectTool::OnLButtonUp(point);
}

// A click without movement leaves one point, since Append drops the repeat, and so counts as
// empty.
bool SelectFreehandTool::IsShapeEmpty() const { return points_.size() < 3; }

void SelectFreehandTool::DrawShape(MaskPainter& painter) {
  if (points_.size() < 2) return;
  painter.Polygon(points_);
}

void SelectFreehandTool::UpdateCursor() {
  if (IsNavigating()) {
    Tool::UpdateCursor();
  } else if (IsOverSelection()) {
    ShowCursor(kCursorMoveSelection);
  } else if (GetMode() == kAdd) {
    ShowCursor(kCursorFreehandAdd);
  } else if (GetMode() == kSubtract) {
    ShowCursor(kCursorFreehandSubtract);
  } else {
    ShowCursor(kCursorFreehand);
  }
}

void SelectFreehandTool::DrawOverlay(QPainter* painter) {
  if (GetState() != kDrawing) return;
  SelectPathDrawPolyline(painter, points_, &Tool::ClientOf, AntsColor());
}

}  // namespace dantrel
