#pragma once
// The thin vertical bar that the user drags to resize the pane beside it.
// The owner gives it the range within which the pane's edge may move and a
// snap position; while dragging, a tracking line is drawn over the parent,
// and on release the new x (parent coordinates) goes to the command sink
// with the splitter's id.

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

class VSplitter : public QWidget {
 public:
  // Within this many pixels of the snap x a drag snaps to it.
  static constexpr int kSnapDistance = 8;

  VSplitter();
  ~VSplitter() override;

  // Makes the splitter a hidden child of the parent in the rectangle
  // (parent coordinates) with the control id. False without a parent.
  bool Create(QWidget* parent, const QRect& rect, int id);
  // The range and the snap position of the dragged x and the tracking
  // line's top and bottom, all in the parent's coordinates.
  void SetLimits(int minX, int maxX, int snapX, int lineTop, int lineBottom);

  int GetId() const { return id_; }
  bool IsDragging() const { return dragging_; }
  // The x the drag is at (parent coordinates).
  int GetCurrentX() const { return currentX_; }

  using CommandSink = std::function<void(int id, int x)>;
  void SetCommandSink(CommandSink sink) { sink_ = std::move(sink); }

  // The x a drag to the pointer's x (parent coordinates) stands at:
  // clamped to the range, then moved to the snap x when closer than
  // kSnapDistance.
  int DragPosition(int pointerX) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  class TrackLine;
  void ShowTrackLine();
  void HideTrackLine();
  // Ends the drag and reports the current x.
  void FinishDrag();

  CommandSink sink_;
  QPointer<QWidget> trackLine_;  // the tracking line, a child of the parent
  QImage background_;
  QImage grip_;
  int id_ = 0;
  bool dragging_ = false;
  QPoint press_;
  int lineTop_ = 0;
  int lineBottom_ = 0;
  int currentX_ = 0;
  int minX_ = 0;
  int maxX_ = 0;
  int snapX_ = 0;
};
