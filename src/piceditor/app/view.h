#pragma once
// Dantrel's canvas view, without its window: the control first in the
// update list, the picture-to-client mapping with its zoom and pan, the
// scroll bars' state, the tools' cursor, the marching-ants phase, the
// 20 ms timer's tick and the frame timing. The canvas widget owns a
// ViewHost that shows what this decides (repaints, scroll bars, cursor,
// capture) and feeds the widget's input to the App's dispatch.
//
// Times are milliseconds of one monotonic clock (platform::MonotonicMs,
// replaceable for tests).

#include <QPoint>
#include <QPointF>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "piceditor/app/control.h"
#include "piceditor/app/viewmapping.h"
#include "piceditor/ui/canvasdraw.h"

namespace dantrel {

// The canvas widget's side.
class ViewHost {
 public:
  virtual ~ViewHost();
  // Repaints the canvas (erasing the background first when asked).
  virtual void Repaint(bool /*erase*/) {}
  // Shows the scroll bars' new state.
  virtual void ApplyScrollBars(const ScrollBarState& /*horizontal*/,
                               const ScrollBarState& /*vertical*/) {}
  // Shows the cursor of the cursor table's entry (when the pointer is over
  // the canvas).
  virtual void ShowCursor(int /*cursorIndex*/) {}
  // Puts the pointer at a client point (the drags wrap it at the edges).
  virtual void MovePointer(const QPoint& /*clientPoint*/) {}
  // Takes or releases the mouse capture.
  virtual void CaptureMouse(bool /*capture*/) {}
  // Docks an open option panel again after the canvas moved.
  virtual void DockOptionsPanel() {}
  // True while a modal dialog is in front of the main window.
  virtual bool IsModalDialogActive() const { return false; }
};

class View : public Control {
 public:
  View(int id, int serial);
  ~View() override;

  bool IsKindOf(int classId) const override;
  int GetClassId() const;
  QString GetClassName() const { return QStringLiteral("View"); }

  // The widget's side; a default that shows nothing until one is given
  // (not owned; null restores the default).
  void SetHost(ViewHost* host);
  ViewHost& Host() const { return *host_; }

  // ---- Geometry ------------------------------------------------------------
  // The client area's size; the scroll bars follow.
  void SetClientSize(int width, int height);
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  bool ContainsClientPoint(const QPoint& point) const;

  // The mapping as it stands now (fit computed for the document's picture).
  ViewMapping Mapping() const;
  QPointF ImageToViewF(const QPointF& picturePoint) const;
  QPointF ViewToImageF(const QPointF& clientPoint) const;
  QPoint ImageToView(const QPoint& picturePoint) const;
  QPoint ViewToImage(const QPoint& clientPoint) const;
  PixelRect ImageRectToView(const PixelRect& pictureRect) const;
  float Fit() const;

  // ---- Zoom and pan (each ends with UpdateScrollBars) -----------------------
  float Zoom() const { return zoom_; }
  QPointF Pan() const { return {panX_, panY_}; }
  // The zoom as given, unbounded; the picture centred.
  void SetZoom(float zoom);
  // Zooms so that the picture rectangle fills the canvas.
  void ZoomToRect(const PixelRect& pictureRect);
  // Zoom by a vertical drag from the press point: 0.01 per pixel, downward
  // zooms in (reversed by the ReverseZoom option). The pointer wraps at the
  // canvas's edges; the press point moves by the same jump.
  void ZoomDrag(QPoint* point, QPoint* pressPoint, float zoomAtPress);
  // One step: zoom +- zoom x 0.1.
  void ZoomStep(bool in);
  // Pan by a drag from the press point, wrapping like ZoomDrag.
  void PanDrag(QPoint* point, QPoint* pressPoint, const QPointF& panAtPress);
  // Scrolls toward a point outside the canvas (200 units a second per axis
  // times the factor, over the zoom); false when the point is inside.
  bool ScrollIfOutside(const QPoint& point, float factor);
  float PanLimitX() const { return panLimitX_; }
  float PanLimitY() const { return panLimitY_; }

  // ---- Scroll bars -------------------------------------------------------------
  enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, Track, Other };
  // Bounds the pan, sets both bars, drops the outline cache, repaints and
  // docks an open option panel.
  void UpdateScrollBars();
  // A scroll bar message for one axis; track position for ScrollCode::Track.
  void OnScroll(bool horizontal, ScrollCode code, int trackPosition = 0);
  const ScrollBarState& HorizontalBar() const { return horizontalBar_; }
  const ScrollBarState& VerticalBar() const { return verticalBar_; }

  // ---- Cursor and capture ------------------------------------------------------
  // Keeps the cursor-table entry the tools chose and shows it at once.
  void SetViewCursor(int cursorIndex);
  int ViewCursor() const { return cursorIndex_; }
  void SetCapture(bool capture);
  bool HasCapture() const { return captured_; }
  // The pointer's last client position (kept by the widget on every move).
  void SetPointerPos(const QPoint& point) { pointerPos_ = point; }
  QPoint PointerPos() const { return pointerPos_; }

  // ---- Timing and animation ------------------------------------------------------
  using Clock = std::function<uint32_t()>;
  // Replaces the clock (empty: the monotonic clock).
  void SetClock(Clock clock);
  uint32_t Now() const;
  // The timer's tick: while the scene exists, the program is active and no
  // modal dialog is in front, the tool ticks, the canvas repaints and the
  // frame timing moves on. True when it ran.
  bool OnTimer();
  static constexpr int kTimerIntervalMs = 20;
  // After a paint (while the program is active).
  void OnPainted();
  // step = now - last frame, bounded to 50 ... 100 ms; frame time = now.
  void UpdateFrameTiming();
  uint32_t FrameTimeMs() const { return frameTimeMs_; }
  uint32_t FrameStepMs() const { return frameStepMs_; }
  float FrameStepSeconds() const { return frameStepMs_ * 0.001f; }
  // The selection outline's pen (0 ... 15), changing every 50 ms.
  int GetAntsPen() const;
  static constexpr int kAntsPenCount = 16;
  // The colour of an outline pen (pixel order): red rising 0 ... 224 over
  // pens 0 ... 7, then falling 255 ... 32 over pens 8 ... 15.
  static uint32_t AntsPenColor(int pen);

  // ---- Selection outline ------------------------------------------------------------
  // The offset of a selection being moved (picture pixels, from -> to).
  void SetMoveOffset(const QPoint& from, const QPoint& to);
  QPoint MoveOffsetFrom() const { return moveFrom_; }
  QPoint MoveOffsetTo() const { return moveTo_; }
  // The scene's outline in client pixels, remapped when the outline or the
  // mapping changed since the last call.
  const OutlineSegments& OutlineInView();
  void DropOutlineCache();

  // ---- Input from the widget ------------------------------------------------------------
  // Wheel lines: lines-per-notch x delta / 120, or 10 per notch when the
  // system scrolls a page at a time (linesPerNotch < 0).
  static int WheelLines(int delta, int linesPerNotch);
  // Dispatches a wheel turn; nothing for 0 lines.
  bool OnWheel(int delta, int linesPerNotch);
  // Opens the first dropped file (after the save question).
  void OnDropFiles(const QStringList& paths);

 private:
  void RecomputePanLimits();
  void BoundPan();

  ViewHost defaultHost_;
  ViewHost* host_ = &defaultHost_;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  float zoom_ = 1.0f;
  float panX_ = 0.0f;
  float panY_ = 0.0f;
  float panLimitX_ = 0.0f;
  float panLimitY_ = 0.0f;
  ScrollBarState horizontalBar_;
  ScrollBarState verticalBar_;
  int cursorIndex_ = 0;
  bool captured_ = false;
  QPoint pointerPos_;
  Clock clock_;
  uint32_t frameTimeMs_ = 0;
  uint32_t frameStepMs_ = 100;
  QPoint moveFrom_;
  QPoint moveTo_;
  OutlineSegments outlineCache_;
  OutlineSegments outlineInView_;
  bool outlineCacheValid_ = false;
};

class CreatorView : public SimpleCreator<View> {
 public:
  static CreatorView* Get();

 private:
  CreatorView();
};

}  // namespace dantrel
