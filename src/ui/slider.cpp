#include "ui/slider.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/app.h"
#include "ui/bitmap.h"
#include "ui/hover.h"
#include "ui/skinpainter.h"
#include "util/timer.h"

namespace {

// The value kept within [minimum, maximum]; the maximum wins when the
// minimum exceeds it.
float ClampToRange(float value, float minimum, float maximum) {
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
  return value;
}

// The mouse has gone to someone else (another window, a dialog, a menu) or
// the widget has gone away under it: a press or drag in progress ends.
bool IsMouseLoss(const QEvent* event) {
  switch (event->type()) {
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
    case QEvent::WindowBlocked:
    case QEvent::Hide:
      return true;
    default:
      return false;
  }
}

// Some window holds the mouse: an explicit grab, or a button held down
// (the toolkit's implicit grab of the pressed widget).
bool MouseHeldSomewhere() {
  return QWidget::mouseGrabber() != nullptr || QGuiApplication::mouseButtons() != Qt::NoButton;
}

QCursor DragCursor() {
  App* app = App::Get();
  if (app && app->Resources().HasCursor(Slider::kDragCursor))
    return app->Resources().GetCursor(Slider::kDragCursor);
  return QCursor(Qt::SizeHorCursor);
}

}  // namespace

// ---- SliderSpinButton.

SliderSpinButton::SliderSpinButton(int iconId) : iconId_(iconId) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  repeatTimer_ = new QTimer(this);
  repeatTimer_->setObjectName(QStringLiteral("repeat"));
  QObject::connect(repeatTimer_, &QTimer::timeout, this, [this] { OnRepeatTimer(); });
  hide();
}

SliderSpinButton::~SliderSpinButton() {
  // Going away ends a press without a report.
  pressed_ = false;
  slider_ = nullptr;
}

bool SliderSpinButton::Create(Slider* slider, const QRect& rect, int id) {
  if (!slider) return false;
  slider_ = slider;
  id_ = id;
  setParent(slider);
  setGeometry(rect);
  setCursor(Qt::ArrowCursor);
  hide();
  return true;
}

void SliderSpinButton::paintEvent(QPaintEvent*) {
  SkinPainter* skin = GetSkinPainter();
  QImage surface(size(), QImage::Format_RGB32);
  {
    QPainter painter(&surface);
    skin->FillBackground(painter, rect());
    const int icon = iconId_ + (pressed_ ? 1 : 0);
    skin->DrawInlineIcon(painter, QRect(0, 0, GetInlineIconInfo(iconId_).width, height()), icon);
  }
  QPainter(this).drawImage(0, 0, surface);
}

void SliderSpinButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !slider_) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  Press();
}

void SliderSpinButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second click of a double click is a press like the first.
  mousePressEvent(event);
}

void SliderSpinButton::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_ || event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  EndPress(true);
}

bool SliderSpinButton::event(QEvent* event) {
  // The handlers report to the owner, which may delete the control.
  const QPointer<SliderSpinButton> alive(this);
  const bool handled = QWidget::event(event);
  if (!alive) return handled;
  if (pressed_) {
    if (IsMouseLoss(event)) {
      EndPress(true);
    } else if (event->type() == QEvent::EnabledChange && !isEnabled()) {
      // Disabled while held: no further step, but an edit that has already
      // reported steps is still closed.
      EndPress(false);
    }
  }
  return handled;
}

void SliderSpinButton::Press() {
  setFocus(Qt::MouseFocusReason);
  pressed_ = true;
  repeated_ = false;
  lastTime_ = slider_->Now();
  repeatTimer_->start(kRepeatPeriodMs);
  update();
}

void SliderSpinButton::OnRepeatTimer() {
  if (!pressed_ || !slider_) return;
  const uint32_t now = slider_->Now();
  if (now - lastTime_ <= kFirstDelayMs) return;
  // The next step follows one timer period later: the tick one period on
  // finds a little more than the first delay gone.
  lastTime_ = now - (kFirstDelayMs - kRepeatPeriodMs) - 1;
  repeated_ = true;
  slider_->Step(id_, true);
}

void SliderSpinButton::EndPress(bool step) {
  pressed_ = false;
  repeatTimer_->stop();
  update();
  if (!slider_) return;
  if (step) {
    slider_->Step(id_, false);
  } else if (repeated_) {
    slider_->OnValueChanged(slider_->GetValue(), false);
  }
}

// ---- Slider.

Slider::Slider() {
  setAttribute(Qt::WA_OpaquePaintEvent);
  rightSpin_ = new SliderSpinButton(kRightArrowIcon);
  rightSpin_->Create(this, QRect(), kRightSpinId);
  leftSpin_ = new SliderSpinButton(kLeftArrowIcon);
  leftSpin_->Create(this, QRect(), kLeftSpinId);
  hoverTimer_ = new QTimer(this);
  hoverTimer_->setObjectName(QStringLiteral("hover"));
  QObject::connect(hoverTimer_, &QTimer::timeout, this, [this] { OnHoverTimer(); });
}

Slider::~Slider() {
  // Nothing is reported while the slider goes away.
  sink_ = nullptr;
  hoverTimer_->stop();
  delete rightSpin_;
  delete leftSpin_;
}

bool Slider::Create(QWidget* parent, const QRect& rect, int id, bool clamp) {
  if (!parent) return false;
  id_ = id;
  clamp_ = clamp;
  setParent(parent);
  setGeometry(rect);
  PlaceSpinButtons();
  ShowSpinButtons(false);
  show();
  hoverTimer_->start(kHoverPeriodMs);
  return true;
}

bool Slider::CreateFromPlaceholder(QWidget* placeholder, int id, float minimum, float maximum) {
  const bool created =
      placeholder && Create(placeholder->parentWidget(), placeholder->geometry(), id, true);
  SetRange(minimum, maximum);
  if (placeholder) {
    placeholder->hide();
    placeholder->setEnabled(false);
  }
  return created;
}

void Slider::SetRange(float minimum, float maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  update();
}

void Slider::SetValue(float value) {
  if (std::isnan(value)) return;
  if (clamp_) value = ClampToRange(value, minimum_, maximum_);
  if (value == value_) return;
  value_ = value;
  repaint();
}

void Slider::DDX(bool save, int& value) {
  if (!save) {
    SetValue(static_cast<float>(value));
    return;
  }
  const double rounded = std::round(static_cast<double>(value_));  // half away from zero
  value = static_cast<int>(std::clamp(rounded, static_cast<double>(INT_MIN),
                                      static_cast<double>(INT_MAX)));
}

void Slider::Step(int spinId, bool tracking) {
  SetValue(spinId == kRightSpinId ? value_ + step_ : value_ - step_);
  OnValueChanged(value_, tracking);
}

void Slider::OnValueChanged(float value, bool tracking) {
  if (sink_) sink_(id_, value, !tracking);
}

void Slider::SetClock(ControlClock clock) { clock_ = std::move(clock); }

uint32_t Slider::Now() const { return clock_ ? clock_() : GetTimeMs(); }

float Slider::ValueAtX(int x) const {
  // A slider too narrow for its track maps everything past the track's
  // start to the maximum; an empty range maps everything to it.
  const int span = std::max(width() - kTrackInsetLeft - kTrackInsetRight, 1);
  const double value = static_cast<double>(minimum_) +
                       static_cast<double>(x - kTrackInsetLeft) *
                           (static_cast<double>(maximum_) - minimum_) / span;
  return ClampToRange(static_cast<float>(value), minimum_, maximum_);
}

QRect Slider::ThumbRect() const {
  double fraction = 0.0;
  if (maximum_ != minimum_) {
    const float shown = ClampToRange(value_, minimum_, maximum_);
    fraction = (static_cast<double>(shown) - minimum_) / (static_cast<double>(maximum_) - minimum_);
  }
  if (!std::isfinite(fraction)) fraction = 0.0;
  const int span = std::max(width() - kTrackInsetLeft - kTrackInsetRight, 0);
  // The thumb icon is 12 pixels wide; its centre line x + 7 stands over the
  // value's place on the track.
  const int x = static_cast<int>(span * fraction) - 6 + kTrackInsetLeft;
  const int c = height() / 2;
  return QRect(x + 1, c - 9, 12, 20);
}

void Slider::paintEvent(QPaintEvent*) {
  SkinPainter* skin = GetSkinPainter();
  const int w = width();
  const int c = height() / 2;
  QImage surface(size(), QImage::Format_RGB32);
  {
    QPainter painter(&surface);
    skin->FillBackground(painter, rect());
    // The groove: dark on the left and top, light on the right and bottom.
    const QColor dark = skin->Colour(SkinColour::kSliderGroove);
    const QColor light = skin->Colour(SkinColour::kLightEdge);
    painter.fillRect(0, c, 1, 2, dark);
    painter.fillRect(0, c - 1, w, 1, dark);
    painter.fillRect(w - 1, c, 1, 2, light);
    painter.fillRect(1, c + 2, w - 1, 1, light);
    skin->DrawInlineIcon(painter, ThumbRect(), isEnabled() ? kThumbIcon : kDisabledThumbIcon);
  }
  QPainter(this).drawImage(0, 0, surface);
}

void Slider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  setFocus(Qt::MouseFocusReason);
  dragging_ = true;
  setCursor(DragCursor());
  MoveValueTo(event->position().toPoint().x());
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  event->accept();
  MoveValueTo(event->position().toPoint().x());
}

void Slider::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  FinishDrag();
}

void Slider::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceSpinButtons();
}

bool Slider::event(QEvent* event) {
  // The handlers report to the owner, which may delete the control.
  const QPointer<Slider> alive(this);
  const bool handled = QWidget::event(event);
  if (!alive) return handled;
  if (event->type() == QEvent::EnabledChange && !isEnabled()) {
    // The arrows never show on a disabled slider. A drag cut short by the
    // disabling is still closed with its final report.
    ShowSpinButtons(false);
    if (dragging_) FinishDrag();
  } else if (dragging_ && IsMouseLoss(event)) {
    FinishDrag();
  }
  return handled;
}

void Slider::MoveValueTo(int x) {
  const float value = ValueAtX(x);
  if (value == value_) return;
  SetValue(value);
  OnValueChanged(value_, true);
}

void Slider::FinishDrag() {
  dragging_ = false;
  unsetCursor();
  OnValueChanged(value_, false);
}

void Slider::OnHoverTimer() {
  if (dragging_ || MouseHeldSomewhere()) return;
  const bool inside = isEnabled() && isVisible() && IsHoverAllowed(this) &&
                      rect().contains(mapFromGlobal(QCursor::pos()));
  ShowSpinButtons(inside);
}

void Slider::ShowSpinButtons(bool show) {
  if (show == spinShown_) return;
  spinShown_ = show;
  leftSpin_->setVisible(show);
  rightSpin_->setVisible(show);
}

void Slider::PlaceSpinButtons() {
  const int arrow = GetInlineIconInfo(kRightArrowIcon).width;
  leftSpin_->setGeometry(0, 0, arrow, height());
  rightSpin_->setGeometry(width() - arrow, 0, arrow, height());
}

// ---- SpinButton.

SpinButton::SpinButton(int bitmapId)
    : bitmap_(std::make_unique<Bitmap>(bitmapId, QString(), Bitmap::kDefaultTextFormat)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  repeatTimer_ = new QTimer(this);
  repeatTimer_->setObjectName(QStringLiteral("repeat"));
  QObject::connect(repeatTimer_, &QTimer::timeout, this, [this] { RepeatIfDue(); });
}

SpinButton::~SpinButton() {
  pressed_ = false;
  sink_ = nullptr;
}

bool SpinButton::Create(QWidget* parent, const QRect& rect, int id) {
  if (!parent) return false;
  id_ = id;
  setParent(parent);
  setGeometry(rect);
  show();
  return true;
}

uint32_t SpinButton::Now() const { return clock_ ? clock_() : GetTimeMs(); }

void SpinButton::paintEvent(QPaintEvent*) {
  SkinPainter* skin = GetSkinPainter();
  QImage surface(size(), QImage::Format_RGB32);
  {
    QPainter painter(&surface);
    skin->FillBackground(painter, rect());
    if (!bitmap_->IsEmpty()) {
      // Rows: 0 normal, 1 pressed, 3 disabled (row 2 is not used).
      const int rowHeight = bitmap_->Height() / 4;
      const int row = !isEnabled() ? 3 : pressed_ ? 1 : 0;
      bitmap_->DrawWithCaption(painter, QPoint(0, height() / 2 - bitmap_->Height() / 8),
                               QRect(0, row * rowHeight, bitmap_->Width(), rowHeight));
    }
  }
  QPainter(this).drawImage(0, 0, surface);
}

void SpinButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  Press();
}

void SpinButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void SpinButton::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  event->accept();
  RepeatIfDue();
}

void SpinButton::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_ || event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  EndPress();
}

bool SpinButton::event(QEvent* event) {
  // The handlers report to the owner, which may delete the control.
  const QPointer<SpinButton> alive(this);
  const bool handled = QWidget::event(event);
  if (!alive) return handled;
  if (pressed_ &&
      (IsMouseLoss(event) || (event->type() == QEvent::EnabledChange && !isEnabled()))) {
    EndPress();
  }
  return handled;
}

void SpinButton::Press() {
  nextRepeat_ = Now() + kFirstDelayMs;
  if (!repeatTimer_->isActive()) repeatTimer_->start(kTimerPeriodMs);
  pressed_ = true;
  repaint();
  if (sink_) sink_(id_);
}

void SpinButton::RepeatIfDue() {
  if (!pressed_) return;
  const uint32_t now = Now();
  // Compared modulo 2^32, so the repeat survives the clock's wrap.
  if (static_cast<int32_t>(now - nextRepeat_) < 0) return;
  nextRepeat_ = now + kRepeatDelayMs;
  if (sink_) sink_(id_);
}

void SpinButton::EndPress() {
  pressed_ = false;
  repeatTimer_->stop();
  update();
}
