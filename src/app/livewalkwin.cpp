#include "app/livewalkwin.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <cmath>

#include "app/frameloop.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/inputdispatch.h"
#include "render/device.h"
#include "util/appservices.h"

LivewalkWin::LivewalkWin() = default;

LivewalkWin::~LivewalkWin() { Detach(); }

void LivewalkWin::Attach(QWidget* frame, Viewport* viewport, InputDispatcher* dispatcher) {
  if (IsAttached() || frame == nullptr || viewport == nullptr) return;
  frame_ = frame;
  viewport_ = viewport;
  focus_ = viewport->FocusWidget();
  window_ = viewport->DeviceWindow();
  dispatcher_ = dispatcher;
  wheelRest_ = 0;
  // Installed last, the filters see the view's events before the view and
  // the main window's accelerators do.
  if (focus_) focus_->installEventFilter(this);
  if (window_) window_->installEventFilter(this);
  // Where the window system gives the keyboard to the main window itself
  // (a window manager activating the frame, not the view's window inside
  // it), the keys reach the frame with no focus widget: they are the walk's
  // as well.
  frame_->installEventFilter(this);
  TakeKeyboard();
  // The start goes on after the attach: it hides the bars (where the focus
  // may have been) and its settings dialog gives the focus back on closing.
  QTimer::singleShot(0, this, [this] { TakeKeyboard(); });
}

void LivewalkWin::TakeKeyboard() {
  if (!IsAttached()) return;
  if (frame_) {
    frame_->activateWindow();
    frame_->raise();
  }
  if (focus_) focus_->setFocus(Qt::OtherFocusReason);
}

void LivewalkWin::Detach() {
  if (!IsAttached()) return;
  Hide();
  if (focus_) focus_->removeEventFilter(this);
  if (window_) window_->removeEventFilter(this);
  if (frame_) frame_->removeEventFilter(this);
  frame_ = nullptr;
  viewport_ = nullptr;
  focus_ = nullptr;
  window_ = nullptr;
  dispatcher_ = nullptr;
}

void LivewalkWin::ShowAtLivewalkSize() {
  if (!IsAttached() || fullScreen_ || !frame_) return;
  wasMaximized_ = frame_->isMaximized();
  fullScreen_ = true;
  frame_->showFullScreen();
  TakeKeyboard();
  QSize size = frame_->screen() ? frame_->screen()->size() : frame_->size();
  // The walkthrough size of the settings where the screen has it (the
  // desktop's mode is never changed).
  if (const Settings* settings = GetSettings()) {
    const QSize wanted = settings->GetFullScreenRes();
    if (!wanted.isEmpty() && wanted == size) size = wanted;
  }
  AppLog("LivewalkWin: Setting size to %dx%d", size.width(), size.height());
  if (window_) window_->setCursor(Qt::BlankCursor);
  if (Device* device = viewport_->GetDevice()) device->SetFullscreen(true);
  viewport_->SetRedraw();
}

void LivewalkWin::Hide() {
  if (!fullScreen_) return;
  fullScreen_ = false;
  if (viewport_) {
    if (Device* device = viewport_->GetDevice()) device->SetFullscreen(false);
  }
  if (frame_) {
    if (wasMaximized_) {
      frame_->showMaximized();
    } else {
      frame_->showNormal();
    }
  }
  if (viewport_) viewport_->SetRedraw();
}

bool LivewalkWin::IsSystemKey(int qtKey, Qt::KeyboardModifiers modifiers) {
  return qtKey == Qt::Key_F10 || qtKey == Qt::Key_Alt || modifiers.testFlag(Qt::AltModifier);
}

void LivewalkWin::LeaveForSystemKey(int virtualKey) {
  AppLog("LivewalkWin: Sys key %u pressed. Minimizing app", static_cast<unsigned>(virtualKey));
  Hide();
  if (frame_) frame_->setWindowState(frame_->windowState() | Qt::WindowMinimized);
}

bool LivewalkWin::eventFilter(QObject* watched, QEvent* event) {
  if (!IsAttached()) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      // Keys of the device's window are passed on to the focus widget by
      // the view: they are handled there, once.
      if (watched == focus_) return HandleKey(event);
      // A key the frame's own window got for want of a focus widget (never
      // one passed on from the view's widget, which had it first: then the
      // view's window or widget has the keyboard).
      if (watched == frame_ && frame_ != nullptr &&
          QGuiApplication::focusWindow() == frame_->windowHandle()) {
        QWidget* focusWidget = QApplication::focusWidget();
        if (focusWidget == nullptr || focusWidget == frame_) return HandleKey(event);
      }
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      if (watched == window_) return HandleMouse(event);
      return false;
    case QEvent::Enter:
      // No cursor over the walkthrough.
      if (watched == window_ && window_) window_->setCursor(Qt::BlankCursor);
      return false;
    default:
      return QObject::eventFilter(watched, event);
  }
}

bool LivewalkWin::HandleKey(QEvent* event) {
  auto* key = static_cast<QKeyEvent*>(event);
  const int code = VirtualKeyFromQt(key->key(), key->modifiers().testFlag(Qt::KeypadModifier));
  if (event->type() == QEvent::KeyRelease) {
    // The window system repeats a held key as press and release pairs: only
    // the real release ends the key.
    if (key->isAutoRepeat()) return true;
    if (code != 0 && dispatcher_ != nullptr) dispatcher_->DispatchKeyUp(code);
    return true;
  }
  if (fullScreen_ && IsSystemKey(key->key(), key->modifiers())) {
    LeaveForSystemKey(code);
    return false;
  }
  if (code == 0 || dispatcher_ == nullptr) return false;
  const bool command = key->modifiers().testFlag(Qt::ControlModifier);
  // A key with Ctrl that no control takes is left to the accelerators.
  if (dispatcher_->DispatchKeyDown(code)) return true;
  return !command;
}

bool LivewalkWin::HandleMouse(QEvent* event) {
  // Windowed, the view feeds the mouse itself.
  Device* device = viewport_ ? viewport_->GetDevice() : nullptr;
  if (!fullScreen_ || device == nullptr || !device->IsFullscreen()) return false;
  if (device->IsLost() || dispatcher_ == nullptr) return true;
  const qreal ratio = window_ ? window_->devicePixelRatio() : 1.0;
  auto pixel = [ratio](const QMouseEvent* mouse) {
    const QPointF p = mouse->position() * ratio;
    return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
  };
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (focus_) focus_->setFocus(Qt::MouseFocusReason);
      if (mouse->button() == Qt::LeftButton) dispatcher_->DispatchLButtonDown(pixel(mouse));
      if (mouse->button() == Qt::MiddleButton) dispatcher_->DispatchMButtonDown(pixel(mouse));
      if (mouse->button() == Qt::RightButton) dispatcher_->DispatchRButtonDown(pixel(mouse));
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) dispatcher_->DispatchLButtonUp(pixel(mouse));
      if (mouse->button() == Qt::MiddleButton) dispatcher_->DispatchMButtonUp(pixel(mouse));
      if (mouse->button() == Qt::RightButton) dispatcher_->DispatchRButtonUp(pixel(mouse));
      return true;
    }
    case QEvent::MouseMove:
      // Another program's mouse reaches no control.
      if (IsApplicationActive()) {
        dispatcher_->DispatchMouseMove(pixel(static_cast<QMouseEvent*>(event)));
      }
      return true;
    case QEvent::Wheel: {
      // The view's wheel rule (viewport.h).
      const int steps = WheelSteps(static_cast<QWheelEvent*>(event)->angleDelta().y(),
                                   QApplication::wheelScrollLines(), wheelRest_);
      if (steps != 0) dispatcher_->DispatchMouseWheel(steps);
      return true;
    }
    default:
      return false;
  }
}
