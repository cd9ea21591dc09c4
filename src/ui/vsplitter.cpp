#include "ui/vsplitter.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "app/app.h"
#include "ui/bitmap.h"
#include "ui/skinpainter.h"

namespace {

constexpr int kBackgroundPicture = 8356;
constexpr int kGripPicture = 8355;
// The App's cursor table entry of the horizontal-split cursor.
constexpr int kSplitCursor = 5;


}  // namespace

// The tracking line: three one-pixel lines drawn by a small child of the
// parent, raised above its siblings and blind to the mouse. Widgets cannot
// invert what lies beneath them, so the lines are painted in a grey that
// shows on light and dark panes alike; hiding the child erases them.
class VSplitter::TrackLine : public QWidget {
 public:
  explicit TrackLine(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), GetSkinPainter()->Colour(SkinColour::kSplitterTrack));
  }
};

VSplitter::VSplitter() {
  // The pictures cover the whole bar: no background is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  background_ = LoadResourceImage(kBackgroundPicture);
  grip_ = LoadResourceImage(kGripPicture);
}

VSplitter::~VSplitter() {
  // The tracking line belongs to the parent; the splitter takes it along.
  delete trackLine_.data();
}

bool VSplitter::Create(QWidget* parent, const QRect& rect, int id) {
  if (!parent) return false;
  setParent(parent);
  hide();
  setGeometry(rect);
  id_ = id;
  App* app = App::Get();
  setCursor(app && app->Resources().HasCursor(kSplitCursor)
                ? app->Resources().GetCursor(kSplitCursor)
                : QCursor(Qt::SplitHCursor));
  return true;
}

void VSplitter::SetLimits(int minX, int maxX, int snapX, int lineTop, int lineBottom) {
  minX_ = minX;
  maxX_ = maxX;
  snapX_ = snapX;
  lineTop_ = lineTop;
  lineBottom_ = lineBottom;
}

int VSplitter::DragPosition(int pointerX) const {
  // A reversed range keeps the minimum, as a clamp to [min, max] would.
  int x = std::max(minX_, std::min(pointerX, maxX_));
  if (std::abs(static_cast<long long>(x) - snapX_) < kSnapDistance) x = snapX_;
  return x;
}

void VSplitter::paintEvent(QPaintEvent*) {
  const SkinPainter* skin = GetSkinPainter();
  QPainter painter(this);
  if (!background_.isNull()) {
    painter.drawImage(rect(), background_);
  } else {
    painter.fillRect(rect(), skin->Colour(SkinColour::kSplitterBackground));
  }
  if (!grip_.isNull()) {
    painter.drawImage(QPoint((width() - grip_.width()) / 2, (height() - grip_.height()) / 2),
                      grip_);
    return;
  }
  // A grip of dots, each a dark pixel with a light one below right.
  const int left = width() / 2 - 1;
  const int top = height() / 2 - 12;
  for (int y = top + 1; y < top + 24; y += 4) {
    painter.setPen(skin->Colour(SkinColour::kSplitterGrip));
    painter.drawPoint(left, y);
    painter.setPen(skin->Colour(SkinColour::kLightEdge));
    painter.drawPoint(left + 1, y + 1);
  }
}

void VSplitter::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !parentWidget()) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  press_ = event->position().toPoint();
  dragging_ = true;
  const int x = mapToParent(press_).x();
  currentX_ = std::max(minX_, std::min(x, maxX_));
  ShowTrackLine();
}

void VSplitter::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  event->accept();
  currentX_ = DragPosition(mapToParent(event->position().toPoint()).x());
  ShowTrackLine();
}

void VSplitter::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  FinishDrag();
}

bool VSplitter::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    // The mouse stays with the splitter from the press to the release (the
    // toolkit's implicit grab). When it goes to someone else in between (a
    // message box, another window, the splitter hidden), the drag ends
    // where it stands and is still reported, once.
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
    case QEvent::WindowBlocked:
    case QEvent::Hide:
      if (dragging_) FinishDrag();
      break;
    default:
      break;
  }
  return handled;
}

void VSplitter::FinishDrag() {
  dragging_ = false;
  HideTrackLine();
  if (sink_) sink_(id_, currentX_);
}

void VSplitter::ShowTrackLine() {
  QWidget* parent = parentWidget();
  if (!parent) return;
  if (!trackLine_) trackLine_ = new TrackLine(parent);
  const int top = std::min(lineTop_, lineBottom_);
  const int bottom = std::max(lineTop_, lineBottom_);
  trackLine_->setGeometry(currentX_ - 1, top, 3, std::max(1, bottom - top));
  trackLine_->raise();
  trackLine_->show();
}

void VSplitter::HideTrackLine() {
  if (trackLine_) trackLine_->hide();
}
