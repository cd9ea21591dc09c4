#include "app/view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "core/inputdispatch.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "render/device.h"
#include "render/gldevice.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "util/appservices.h"

namespace {

View* gView = nullptr;

// The colour around the lot: the interface's background.
constexpr uint32_t kBackgroundColour = 0xFFDCDEE5u;
// The smallest drawing area.
constexpr int kMinClientSide = 8;
// One notch of a mouse wheel.
constexpr int kWheelNotch = 120;
// The space left around the lot in the plan, as a share of its size.
constexpr float kLotMargin = 0.05f;

// The lot the plan camera frames: the design's bounds on the ground, or the
// stand-in terrain when the design has nothing to show.
BoundingBox LotBounds() {
  BoundingBox box;
  if (Scene* scene = GetScene()) box = scene->GetObjectBounds(true, true);
  if (box.min.x > box.max.x || box.min.z > box.max.z) {
    box = BoundingBox(Point3(0.0f, 0.0f, 0.0f),
                      Point3(kStandInTerrainExtent, 0.0f, kStandInTerrainExtent));
  }
  return box;
}

// A camera above the lot's centre looking straight down, x to the right and
// z up the screen, with an orthographic projection that shows the whole lot
// at the aspect of the drawing area.
void PlanCamera(const BoundingBox& lot, float aspect, Camera* camera, Matrix4* projection) {
  const Point3 centre = lot.Center();
  const Point3 size = lot.Size();
  const float height = std::max(size.y, 0.0f) + 100.0f;
  const Point3 eye(centre.x, lot.max.y + height, centre.z);
  camera->LookAt(eye, Point3(centre.x, lot.min.y, centre.z), Point3(0.0f, 0.0f, 1.0f));
  float halfHeight = std::max(size.z * 0.5f, size.x * 0.5f / aspect);
  halfHeight = std::max(halfHeight * (1.0f + kLotMargin), 1.0f);
  MakeOrthoMatrix(*projection, halfHeight, aspect, 1.0f, 2.0f * height + size.y);
}

}  // namespace

// ---- Keys.

int VirtualKeyFromQt(int key, bool keypad) {
  if (keypad) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x60 + (key - Qt::Key_0);
    switch (key) {
      case Qt::Key_Asterisk: return 0x6A;
      case Qt::Key_Plus: return 0x6B;
      case Qt::Key_Minus: return 0x6D;
      case Qt::Key_Period: return 0x6E;
      case Qt::Key_Slash: return 0x6F;
      default: break;
    }
  }
  // Letters arrive as their capital, digits as themselves.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Period: return 0xBE;
    case Qt::Key_Slash: return 0xBF;
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_BracketLeft: return 0xDB;
    case Qt::Key_Backslash: return 0xDC;
    case Qt::Key_BracketRight: return 0xDD;
    case Qt::Key_Apostrophe: return 0xDE;
    default: return 0;
  }
}

// ---- The view.

struct View::Impl {
  QWindow* window = nullptr;     // the device's window, owned by the container
  QWidget* container = nullptr;  // the widget that holds it
  std::unique_ptr<Device> device;
  InputDispatcher* dispatcher = nullptr;
  int wheelRest = 0;  // wheel movement below one scroll step, kept for the next event
};

View::View(QWidget* parent) : QWidget(parent), impl_(std::make_unique<Impl>()) {
  impl_->window = new QWindow;
  impl_->window->setObjectName(QStringLiteral("ViewWindow"));
  impl_->window->installEventFilter(this);
  impl_->container = QWidget::createWindowContainer(impl_->window, this);
  impl_->container->setFocusPolicy(Qt::StrongFocus);
  impl_->container->installEventFilter(this);
  impl_->container->setGeometry(rect());
  setMinimumSize(kMinClientSide, kMinClientSide);
}

View::~View() {
  // The device draws on the window: it goes first.
  impl_->device.reset();
  if (gView == this) gView = nullptr;
}

bool View::CreateDevice() {
  if (impl_->device) return true;
  if (App* app = App::Get(); app && app->WantsSoftwareDevice()) {
    AppLog("Viewport: no software renderer in this build, using the hardware device");
  }
  // The device's window must be made as a child of the view: the native
  // windows of the view's widgets are made first (a window made on its own
  // would become a top-level window of its own).
  impl_->container->winId();
  auto device = std::make_unique<HwDevice>();
  if (!device->Init(impl_->window, nullptr)) {
    AppLog("Viewport: the hardware device could not be made: %s",
           device->ContextError().toUtf8().constData());
    return false;
  }
  impl_->device = std::move(device);
  dirty_ = true;
  return true;
}

Device* View::GetDevice() const { return impl_->device.get(); }

QWidget* View::FocusWidget() const { return impl_->container; }

bool View::HasViewFocus() const {
  return impl_->container->hasFocus() ||
         (impl_->window != nullptr && QGuiApplication::focusWindow() == impl_->window);
}

void View::SetInputDispatcher(InputDispatcher* dispatcher) { impl_->dispatcher = dispatcher; }

QSize View::ClientSize() const {
  const QWindow* window = impl_->window;
  QSize size = window ? window->size() * window->devicePixelRatio() : this->size();
  return size.expandedTo(QSize(kMinClientSide, kMinClientSide));
}

bool View::ShouldRender(uint32_t frameCounter) {
  Device* device = impl_->device.get();
  if (impl_->window == nullptr || device == nullptr) return false;
  if (suspend_ >= 1) return false;
  // Nothing is drawn into a window the window system does not show yet; it
  // is drawn once it is exposed.
  if (!impl_->window->isExposed()) return false;
  // The window system does not always report the size a child window ends
  // up with: a view whose size changed since its last frame is drawn again,
  // and once more after that, because some drivers take a window's new size
  // only when the next frame is presented.
  if (ClientSize() != lastRenderedSize_) {
    dirty_ = true;
    settleFrames_ = 1;
  }
  if (!dirty_) return false;
  if (frameCounter == lastRenderedFrame_) return false;
  if (device->IsLost()) return false;
  lastRenderedFrame_ = frameCounter;
  lastRenderedSize_ = ClientSize();
  if (App* app = App::Get()) {
    app->Render();
  } else {
    DrawFrame();
  }
  // A frame that lost the device is drawn again once it is back.
  dirty_ = device->IsLost();
  if (settleFrames_ > 0) {
    --settleFrames_;
    dirty_ = true;
  }
  return true;
}

void View::DrawFrame() {
  Device* device = impl_->device.get();
  if (device == nullptr || suspend_ >= 1 || device->IsLost()) return;
  // The plan clears its whole area before every frame.
  device->SetClearColourFlag(true);
  device->Settings().cameraMode = mode_;

  const QSize size = ClientSize();
  const ScreenRect viewport(0, 0, size.width(), size.height());
  device->SetViewport(viewport);
  if (!device->BeginFrame(kBackgroundColour)) return;

  Camera camera;
  Matrix4 projection;
  const float aspect = static_cast<float>(size.width()) / static_cast<float>(size.height());
  PlanCamera(LotBounds(), aspect, &camera, &projection);
  {
    RenderContext context(camera, projection, viewport, aspect, RenderContext::kPassView,
                          nullptr);
    if (Scene* scene = GetScene()) scene->Render(context);
    context.FlushDeferred();
    device->EndFrame(&context);
  }
  device->Present();
}

void View::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  impl_->container->setGeometry(rect());
  dirty_ = true;
}

bool View::eventFilter(QObject* watched, QEvent* event) {
  Impl& impl = *impl_;
  if (watched == impl.container) {
    // Keys reach the container (directly or from the window below); what
    // the frame's accelerators did not take goes to the controls. The view
    // feeds no key-up events.
    if (event->type() == QEvent::KeyPress && impl.dispatcher != nullptr) {
      auto* key = static_cast<QKeyEvent*>(event);
      const int code =
          VirtualKeyFromQt(key->key(), key->modifiers().testFlag(Qt::KeypadModifier));
      if (code != 0 && impl.dispatcher->DispatchKeyDown(code)) return true;
    }
    return QWidget::eventFilter(watched, event);
  }
  if (watched != impl.window) return QWidget::eventFilter(watched, event);

  const InputDispatcher* dispatcher = impl.dispatcher;
  const qreal ratio = impl.window->devicePixelRatio();
  auto pixel = [ratio](const QMouseEvent* mouse) {
    const QPointF p = mouse->position() * ratio;
    return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
  };
  switch (event->type()) {
    case QEvent::Expose:
    case QEvent::UpdateRequest:
    case QEvent::Resize:
      dirty_ = true;
      return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      // The window has the keyboard: its keys take the way of the view's
      // focus widget, where the accelerators are.
      QCoreApplication::sendEvent(impl.container, event);
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      impl.container->setFocus(Qt::MouseFocusReason);
      if (dispatcher == nullptr) return true;
      const QPoint p = pixel(mouse);
      if (mouse->button() == Qt::LeftButton) dispatcher->DispatchLButtonDown(p);
      if (mouse->button() == Qt::MiddleButton) dispatcher->DispatchMButtonDown(p);
      if (mouse->button() == Qt::RightButton) dispatcher->DispatchRButtonDown(p);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (dispatcher == nullptr) return true;
      const QPoint p = pixel(mouse);
      if (mouse->button() == Qt::LeftButton) dispatcher->DispatchLButtonUp(p);
      if (mouse->button() == Qt::MiddleButton) dispatcher->DispatchMButtonUp(p);
      if (mouse->button() == Qt::RightButton) dispatcher->DispatchRButtonUp(p);
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // A mouse over the view takes the keyboard for it.
      if (!HasViewFocus() && QGuiApplication::applicationState() == Qt::ApplicationActive) {
        impl.container->setFocus(Qt::MouseFocusReason);
      }
      if (dispatcher != nullptr) dispatcher->DispatchMouseMove(pixel(mouse));
      return true;
    }
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      const int delta = wheel->angleDelta().y();
      int lines = QApplication::wheelScrollLines();
      int value = 0;
      if (lines < 0) {
        // Page scrolling: a fixed step.
        value = 10;
      } else {
        // Fine wheels and touch pads send parts of a notch: they add up
        // until they make a whole step.
        // A turn the other way starts afresh.
        if ((impl.wheelRest > 0 && delta < 0) || (impl.wheelRest < 0 && delta > 0)) {
          impl.wheelRest = 0;
        }
        const int total = impl.wheelRest + lines * delta;
        value = total / kWheelNotch;
        impl.wheelRest = total % kWheelNotch;
      }
      if (value != 0 && dispatcher != nullptr) dispatcher->DispatchMouseWheel(value);
      return true;
    }
    default:
      return false;
  }
}

View* GetView() { return gView; }

View* SetView(View* view) {
  View* previous = gView;
  gView = view;
  return previous;
}
