#pragma once
// The navigation tools: pan and zoom by dragging with the left button, and
// zoom into a dragged rectangle. They change only the canvas's pan and
// zoom, never the picture or the selection, and make no undo steps.

#include <QPoint>

#include "piceditor/tools/tool.h"

namespace dantrel {

// Drags the picture. No keyboard navigation and no automatic scroll.
class PanTool : public Tool {
 public:
  PanTool(int id, int serial);

  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  // Not while dragging.
  bool OnMouseWheel(int lines) override;
  bool OnMouseMove(const QPoint& point) override;
  bool OnDeactivate() override;
  void UpdateCursor() override;
  int GetCommandId() const override { return 1032; }
  int GetHelpId() const override { return 1205; }
  bool AutoScroll(bool sendMove, bool update) override;

 protected:
  const ControlCreator& Creator() const override;
};

// Zooms by dragging up and down. No keyboard navigation and no automatic
// scroll.
class ZoomTool : public Tool {
 public:
  ZoomTool(int id, int serial);

  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  bool OnMouseWheel(int lines) override;
  bool OnMouseMove(const QPoint& point) override;
  bool OnDeactivate() override;
  void UpdateCursor() override;
  int GetCommandId() const override { return 1033; }
  int GetHelpId() const override { return 1206; }
  bool AutoScroll(bool sendMove, bool update) override;

 protected:
  const ControlCreator& Creator() const override;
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
