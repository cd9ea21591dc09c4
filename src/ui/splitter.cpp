/*
 * Implements a bar that the user drags to choose a position, shown by a separate track line while
 * the bar itself stays put. A press starts the drag, moves shift the line within the range, and a
 * release or a loss of the mouse ends it and reports the position to the sink. Positions, range
 * and line are all in the parent's coordinates. Create must have set a parent before a drag can
 * start.
 */
#include "ui/splitter.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "ui/skinpainter.h"

namespace {

// The tracking line is three pixels thick, centred on the position.
constexpr int kLineThickness = 3;

// The limit rule: the minimum first, then the maximum, so that the maximum
// wins when the two cross.
int Limit(int value, int minimum, int maximum) { return std::min(std::max(value, minimum), maximum); }

}  // namespace

Splitter::Splitter() {
  // Qt does not clear the background under this attribute, so paintEvent has to fill the whole
  // rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  hide();
}

// The line is a child of the parent widget, not of the splitter, so it would not go away with the
// splitter by itself.
Splitter::~Splitter() { delete trackLine_; }

bool Splitter::Create(QWidget* parent, const QRect& rect, int id) {
  if (!parent) return false;
  id_ = id;
  setParent(parent);
  setGeometry(rect);
  setCursor(Qt::SizeVerCursor);
  hide();
  return true;
}

void Splitter::SetRange(const QPoint& minimum, const QPoint& maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
}

void Splitter::paintEvent(QPaintEvent*) {
  SkinPainter* skin = GetSkinPainter();
  QPainter painter(this);
  painter.fillRect(rect(), skin->Colour(SkinColour::kSplitBarFace));
  painter.fillRect(QRect(0, 0, width(), 1), skin->Colour(SkinColour::kLightEdge));
}

void Splitter::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !parentWidget()) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  dragging_ = true;
  press_ = event->position().toPoint();
  // The line starts at the bar's centre line.
  const QRect bar = geometry();
  // This start position is not limited to the range: a press and release without a move reports
  // the bar's centre. A bar with top 200 and height 5 gives 202, and the line covers 201 to 203.
  if (IsVertical()) {
    line_ = QPoint(bar.left() + bar.width() / 2, 0);
  } else {
    line_.setY(bar.top() + bar.height() / 2);
  }
  if (!trackLine_) {
    trackLine_ = new QWidget(parentWidget());
    trackLine_->setObjectName(QStringLiteral("SplitterTrack"));
    trackLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    trackLine_->setAutoFillBackground(true);
    QPalette palette = trackLine_->palette();
    palette.setColor(QPalette::Window, GetSkinPainter()->Colour(SkinColour::kSplitterTrack));
    trackLine_->setPalette(palette);
  }
  PlaceTrackLine();
  trackLine_->raise();
  trackLine_->show();
}

void Splitter::PlaceTrackLine() {
  if (!trackLine_) return;
  const QRect bar = geometry();
  if (IsVertical()) {
    trackLine_->setGeometry(line_.x() - kLineThickness / 2, bar.top(), kLineThickness,
                            bar.height());
  } else {
    trackLine_->setGeometry(bar.left(), line_.y() - kLineThickness / 2, bar.width(),
                            kLineThickness);
  }
}

void Splitter::MoveLine(const QPoint& parentPoint) {
  // With a range of 100 to 400, a pointer at 450 gives 400. With a crossed range of 100 to 80,
  // every value gives 80.
  line_ = QPoint(Limit(parentPoint.x(), minimum_.x(), maximum_.x()),
                 Limit(parentPoint.y(), minimum_.y(), maximum_.y()));
  PlaceTrackLine();
}

void Splitter::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!dragging_) return;
  MoveLine(mapToParent(event->position().toPoint()));
}

void Splitter::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !dragging_) return;
  FinishDrag();
}

void Splitter::FinishDrag() {
  if (!dragging_) return;
  // Cleared before the line is hidden and the mouse released, so an event caused by those steps
  // finds no drag to finish a second time.
  dragging_ = false;
  if (trackLine_) trackLine_->hide();
  if (QWidget::mouseGrabber() == this) releaseMouse();
  // The owner may delete the splitter in its handler.
  const int position = IsVertical() ? line_.x() : line_.y();
  if (sink_) sink_(id_, position);
}

bool Splitter::event(QEvent* event) {
  // The base call may dispatch a release whose sink deletes this splitter, so members may be
  // touched only after the check of this pointer.
  const QPointer<Splitter> alive(this);
  const bool handled = QWidget::event(event);
  if (!alive) return handled;
  switch (event->type()) {
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
      // The mouse was taken away mid-drag: the drag ends where the pointer
      // is, committed rather than cancelled.
      if (dragging_) {
        if (parentWidget()) MoveLine(parentWidget()->mapFromGlobal(QCursor::pos()));
        FinishDrag();
      }
      break;
    default:
      break;
  }
  return handled;
}
