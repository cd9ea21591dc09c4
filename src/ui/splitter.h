#pragma once
// A thin bar between two panes that the user drags to move the boundary
// between them. A bar narrower than it is high moves sideways (a vertical
// splitter); any other moves up and down. While dragging, a tracking line
// is drawn over the parent; when the drag ends (release, or the mouse
// taken away mid-drag, which commits rather than cancels) the final
// position goes to the command sink with the splitter's id: the x of the
// line for a vertical splitter, its y for a horizontal one, in the parent's
// coordinates and within the range the parent set.

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

class Splitter : public QWidget {
 public:
  Splitter();
  ~Splitter() override;

  // Makes the splitter a hidden child of the parent in the rectangle
  // (parent coordinates) with the control id; the parent shows and places
  // it. False without a parent.
  bool Create(QWidget* parent, const QRect& rect, int id);
  // The limits of the line's position, in the parent's coordinates; where
  // a minimum exceeds its maximum, the maximum wins.
  void SetRange(const QPoint& minimum, const QPoint& maximum);

  int GetId() const { return id_; }
  // Narrower than high: the line moves sideways.
  bool IsVertical() const { return width() < height(); }
  bool IsDragging() const { return dragging_; }
  // The tracking line's position (parent coordinates): x for a vertical
  // splitter, y for a horizontal one.
  QPoint GetLinePosition() const { return line_; }
  // The tracking line while a drag runs (null otherwise).
  QWidget* TrackLine() const { return trackLine_; }

  using CommandSink = std::function<void(int id, int position)>;
  void SetCommandSink(CommandSink sink) { sink_ = std::move(sink); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Moves the line to a pointer position in the parent's coordinates.
  void MoveLine(const QPoint& parentPoint);
  void PlaceTrackLine();
  // Ends the drag and reports the line's position.
  void FinishDrag();

  bool dragging_ = false;
  QPoint press_;
  QPoint line_;
  QPoint minimum_;
  QPoint maximum_;
  int id_ = 0;
  QPointer<QWidget> trackLine_;
  CommandSink sink_;
};
