#pragma once
// The selection shapes made of points: the polygon, placed click by click
// with a rubber-band edge to the pointer, and the freehand path recorded
// while the left button is held. Both fill their outline by the winding
// rule and commit through SelectTool like the rectangle.

#include <QPoint>
#include <vector>

#include "piceditor/tools/selecttool.h"

namespace dantrel {

class SelectPolyTool : public SelectTool {
 public:
  // Closing click distance: less than 8 canvas pixels from the first point.
  static constexpr int kCloseDistanceSquared = 64;

  SelectPolyTool(int id, int serial);

  // Places a vertex; closes the polygon when the press is near the first one.
  bool OnLButtonDown(const QPoint& point) override;
  // Only records the pointer while a polygon is open (it goes on).
  bool OnLButtonUp(const QPoint& point) override;
  // Closes the polygon when it has at least three vertices and a rubber band.
  bool OnLButtonDblClk(const QPoint& point) override;
  // Pans without giving up the polygon.
  bool OnMButtonDown(const QPoint& point) override;
  // Closes the polygon at the pointer (or cancels while navigating).
  bool OnRButtonDown(const QPoint& point) override;
  // The rubber band follows the pointer.
  bool OnMouseMove(const QPoint& point) override;
  // Escape cancels; Backspace takes the last vertex back.
  bool OnKeyDown(int key) override;
  // Keeps the capture and the polygon while a navigation runs.
  void EndCapture() override;
  void UpdateCursor() override;
  int GetCommandId() const override { return 1008; }
  int GetHelpId() const override { return 1213; }
  void DrawOverlay(QPainter* painter) override;
  void DrawShape(MaskPainter& painter) override;
  // Fewer than 3 points.
  bool IsShapeEmpty() const override;
  // SHIFT: the last edge horizontal, vertical or diagonal.
  void ConstrainShape() override;
  void Cancel() override;

  // True while drawing with at least 3 points of which the first and the
  // last lie less than 8 canvas pixels apart.
  bool IsClosable() const;
  // The placed vertices, then the rubber-band point (picture pixels).
  const std::vector<QPoint>& Points() const { return points_; }

 protected:
  const ControlCreator& Creator() const override;

 private:
  // Commits the polygon as it stands and ends the operation.
  void Close();

  std::vector<QPoint> points_;
};

class SelectFreehandTool : public SelectTool {
 public:
  SelectFreehandTool(int id, int serial);

  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  // Records the path while drawing.
  bool OnMouseMove(const QPoint& point) override;
  void UpdateCursor() override;
  int GetCommandId() const override { return 1006; }
  int GetHelpId() const override { return 1214; }
  void DrawOverlay(QPainter* painter) override;
  void DrawShape(MaskPainter& painter) override;
  // Fewer than 3 points.
  bool IsShapeEmpty() const override;

  const std::vector<QPoint>& Points() const { return points_; }

 protected:
  const ControlCreator& Creator() const override;

 private:
  // Appends the point unless it repeats the last one.
  void Append(const QPoint& picturePoint);

  std::vector<QPoint> points_;
};

}  // namespace dantrel
