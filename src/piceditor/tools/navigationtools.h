#pragma once
// The navigation tools: pan and zoom by dragging with the left button, and
// zoom into a dragged rectangle. They change only the canvas's pan and
// zoom, never the picture or the selection, and make no undo steps.

#include <QPoint>

#include "piceditor/tools/tool.h"

namespace dantrel {

// A left drag that navigates: the press takes the capture and the starting
// view, each move steps the view, the release ends it. No keyboard
// navigation and no automatic scroll.
class DragNavigationTool : public Tool {
 public:
  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  // Not while dragging.
  bool OnMouseWheel(int lines) override;
  bool OnMouseMove(const QPoint& point) override;
  bool OnDeactivate() override;
  bool AutoScroll(bool sendMove, bool update) override;

 protected:
  DragNavigationTool(int id, int serial) : Tool(id, serial) {}
  // Keeps what the drag starts from.
  virtual void StartDrag(View& view) = 0;
  // One step of the drag.
  virtual void DragStep() = 0;
};

// Drags the picture.
class PanTool : public DragNavigationTool {
 public:
  PanTool(int id, int serial);

  void UpdateCursor() override;
  int GetCommandId() const override { return 1032; }
  int GetHelpId() const override { return 1205; }

 protected:
  const ControlCreator& Creator() const override;
  void StartDrag(View& view) override;
  void DragStep() override { DragPan(); }
};

// Zooms by dragging up and down.
class ZoomTool : public DragNavigationTool {
 public:
  ZoomTool(int id, int serial);

  void UpdateCursor() override;
  int GetCommandId() const override { return 1033; }
  int GetHelpId() const override { return 1206; }

 protected:
  const ControlCreator& Creator() const override;
  void StartDrag(View& view) override;
  void DragStep() override { DragZoom(); }
};

// Zooms so that a dragged rectangle fills the canvas.
class ZoomRectTool : public Tool {
 public:
  ZoomRectTool(int id, int serial);

  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  bool OnMButtonDown(const QPoint& point) override;
  bool OnRButtonDown(const QPoint& point) override;
  bool OnMouseMove(const QPoint& point) override;
  // Escape cancels the rectangle.
  bool OnKeyDown(int key) override;
  // Ends a navigation, else cancels the rectangle.
  bool OnDeactivate() override;
  // Also ends the drag.
  void EndCapture() override;
  void UpdateCursor() override;
  int GetCommandId() const override { return 1035; }
  int GetHelpId() const override { return 1208; }
  void DrawOverlay(QPainter* painter) override;
  // The base's tick and a redraw while dragging.
  bool Tick() override;

  // Drops the rectangle without zooming.
  virtual void Cancel();
  // Zooms to the rectangle from the anchor to the corner.
  void ZoomToRectangle();

  bool IsDragging() const { return dragging_; }
  QPoint Anchor() const { return anchor_; }
  QPoint Corner() const { return corner_; }

 protected:
  const ControlCreator& Creator() const override;

 private:
  QPoint anchor_;
  QPoint corner_;
  bool dragging_ = false;
};

}  // namespace dantrel
