#pragma once
// Dantrel's canvas window: shows what the canvas view (piceditor/app/view.h)
// decides and feeds it the window's input. Its viewport is the view's
// client area: the picture mapped through the view, the backdrop behind
// transparent pixels, the marching-ants outline and the current tool's
// marks; its scroll bars are the view's bars; its 20 ms timer drives the
// view's tick while the program is active; mouse, key and wheel input goes
// to the App's dispatch with the buttons and modifiers kept in the App's
// input state; dropped files go to the view.
//
// The widget does not own the view: whoever made the view with
// App::CreateControl destroys it, after the widget. The view is looked up
// through its control reference, so a view destroyed first is simply gone.

#include <QAbstractScrollArea>
#include <QTimer>
#include <functional>

#include "piceditor/app/control.h"
#include "piceditor/app/view.h"

class QImage;

namespace dantrel {

class App;

class CanvasWidget : public QAbstractScrollArea, public ViewHost {
 public:
  // Becomes the view's host; the client size follows the viewport.
  explicit CanvasWidget(View* view, QWidget* parent = nullptr);
  ~CanvasWidget() override;

  // The view, or null when it is gone.
  View* CanvasView() const;

  // Starts the timer when the program became active, stops it otherwise
  // (follows the application's state on its own).
  void FollowActivation(bool active);
  bool IsTimerRunning() const { return timer_.isActive(); }
  // One tick of the timer: the view's tick. True when it ran.
  bool Tick();

  // What DockOptionsPanel calls (the main window docks its option panel).
  void SetDockOptionsPanel(std::function<void()> dock) { dock_ = std::move(dock); }

  // The canvas as it would be painted now, at the viewport's size.
  QImage RenderCanvas();

  // ---- ViewHost ---------------------------------------------------------------------
  void Repaint(bool erase) override;
  void ApplyScrollBars(const ScrollBarState& horizontal,
                       const ScrollBarState& vertical) override;
  void ShowCursor(int cursorIndex) override;
  void MovePointer(const QPoint& clientPoint) override;
  void CaptureMouse(bool capture) override;
  void DockOptionsPanel() override;
  bool IsModalDialogActive() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void scrollContentsBy(int, int) override {}
  bool focusNextPrevChild(bool) override { return false; }

 private:
  void OnScrollAction(bool horizontal, int action);
  void SyncClientSize();
  // Copies the buttons and modifiers of an input event to the App's state.
  void KeepInputState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
  // The App when the event can be dispatched, with the event's point taken
  // as the pointer's and the buttons and modifiers kept; null otherwise.
  App* TakeMouseEvent(QMouseEvent* event, QPoint* point);
  void PaintCanvas(QImage* buffer);

  ControlRef viewRef_;
  QTimer timer_;
  std::function<void()> dock_;
  bool applyingBars_ = false;
  bool captured_ = false;
};

}  // namespace dantrel
