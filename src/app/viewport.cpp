#include "app/viewport.h"

#include <QApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/appwin.h"
#include "app/frameloop.h"
#include "app/view.h"
#include "app/winhelpers.h"
#include "core/classes.h"
#include "core/control.h"
#include "core/inputdispatch.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/general/accessory.h"
#include "objects/plants/plant.h"
#include "render/device.h"
#include "render/gldevice.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "render/swdevice.h"
#include "ui/artbrowser.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

// One notch of a mouse wheel.
constexpr int kWheelNotch = 120;
// The steps of one notch when the wheel scrolls by pages.
constexpr int kPageSteps = 10;

// The cursor can be moved by the program only under X11.
bool CanMoveCursor() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

bool IsMainFrameSizing() {
  App* app = App::Get();
  AppWin* frame = app ? app->GetMainFrame() : nullptr;
  return frame != nullptr && frame->IsInSizeMove();
}

}  // namespace

int WheelSteps(int delta, int lines, int& rest) {
  if (lines < 0) {
    rest = 0;
    if (delta == 0) return 0;
    return delta > 0 ? kPageSteps : -kPageSteps;
  }
  // A turn the other way starts afresh.
  if ((rest > 0 && delta < 0) || (rest < 0 && delta > 0)) rest = 0;
  const int64_t total = static_cast<int64_t>(rest) + static_cast<int64_t>(lines) * delta;
  const int64_t steps = total / kWheelNotch;  // towards zero
  rest = static_cast<int>(total - steps * kWheelNotch);
  return static_cast<int>(std::clamp<int64_t>(steps, INT32_MIN, INT32_MAX));
}

struct Viewport::Impl {
  View* view = nullptr;          // the view the viewport belongs to, when it is one
  QWindow* window = nullptr;     // the device's window, owned by the container
  QWidget* container = nullptr;  // the widget that holds it
  std::unique_ptr<Device> device;
  InputDispatcher* dispatcher = nullptr;
  QCursor cursor{Qt::ArrowCursor};
  bool cursorHidden = false;
  int wheelRest = 0;         // wheel movement below one step, kept for the next event
  QSize lastRenderedSize;    // the client size of the last frame
  int settleFrames = 0;      // frames still to draw after a size change
};

Viewport::Viewport(QWidget* parent) : QWidget(parent), impl_(std::make_unique<Impl>()) {
  impl_->view = dynamic_cast<View*>(parent);
  impl_->window = new QWindow;
  impl_->window->setObjectName(QStringLiteral("ViewWindow"));
  impl_->window->installEventFilter(this);
  impl_->container = QWidget::createWindowContainer(impl_->window, this);
  impl_->container->setFocusPolicy(Qt::StrongFocus);
  impl_->container->installEventFilter(this);
  impl_->container->setGeometry(rect());
  // The view lays the viewport out later.
  setGeometry(0, 0, 32, 32);
}

Viewport::~Viewport() {
  // The device draws on the window: it goes first.
  impl_->device.reset();
}

bool Viewport::CreateDevice() {
  Impl& impl = *impl_;
  if (impl.device) return true;
  // The device's window must be made as a child of the view: the native
  // windows of the view's widgets are made first (a window made on its own
  // would become a top-level window of its own).
  impl.container->winId();
  // The hardware device unless the software renderer is forced; when the
  // hardware device cannot be made (no OpenGL 3.3 here), the software one.
  App* app = App::Get();
  if (app == nullptr || !app->WantsSoftwareDevice()) {
    auto hardware = std::make_unique<HwDevice>();
    if (hardware->Init(impl.window, nullptr)) {
      impl.device = std::move(hardware);
      if (app != nullptr) SetViewCursor(app->Resources().GetCursor(0));
      redraw_ = true;
      return true;
    }
    AppLog("Viewport: the hardware device could not be made: %s",
           hardware->ContextError().toUtf8().constData());
    hardware.reset();
  }
  auto software = std::make_unique<SwDevice>();
  // The still frame is one frame of the application's own.
  software->SetStillFrameRenderer([] {
    if (App* current = App::Get()) current->Render();
  });
  if (!software->Init(impl.window, nullptr)) {
    AppLog("Viewport: the software device could not be made");
    return false;
  }
  impl.device = std::move(software);
  if (app != nullptr) SetViewCursor(app->Resources().GetCursor(0));
  redraw_ = true;
  return true;
}

void Viewport::AdoptDevice(std::unique_ptr<Device> device) {
  impl_->device = std::move(device);
  redraw_ = true;
}

Device* Viewport::GetDevice() const { return impl_->device.get(); }

QWindow* Viewport::DeviceWindow() const { return impl_->window; }

// ---- Rendering.

void Viewport::SetRedraw() {
  redraw_ = true;
  RequestFrames();
}

void Viewport::CheckDevice() {
  Device* device = impl_->device.get();
  if (device == nullptr) return;
  device->TestCooperativeLevel();
  if (device->IsFullscreen() && device->IsLost()) {
    AppLog("Viewport: lost device detected. Minimizing app");
    device->SetFullscreen(false);
  }
}

namespace {

// What the application's render does, for a viewport without the
// application (tests): the view draws through a context of the default
// camera, then its deferred list is flushed.
void RenderWithoutApp(View* view) {
  if (view == nullptr || view->GetViewport() == nullptr) return;
  view->FollowClientSize();
  const ScreenRect client = view->GetViewport()->GetClientRect();
  const float aspect = static_cast<float>(client.Width()) / static_cast<float>(client.Height());
  Camera camera;
  RenderContext context(camera, view->GetProjection(), client, aspect, RenderContext::kPassView,
                        nullptr);
  view->Render(&context);
  context.FlushDeferred();
}

void RenderThroughApp(View* view) {
  if (App* app = App::Get()) {
    app->Render();
  } else {
    RenderWithoutApp(view);
  }
}

}  // namespace

bool Viewport::ShouldRender(uint32_t frameCounter) {
  Impl& impl = *impl_;
  Device* device = impl.device.get();
  if (impl.window == nullptr || device == nullptr) return false;
  // While a replaced camera is hidden from the user nothing is shown.
  if (impl.view != nullptr && impl.view->GetHiddenChangeCount() >= 1) return false;
  // Nothing is drawn into a window the window system does not show yet; it
  // is drawn once it is exposed.
  if (device->DeviceWindow() != nullptr && !impl.window->isExposed()) return false;
  // The window system does not always report the size a child window ends
  // up with: a viewport whose size changed since its last frame is drawn
  // again, and once more after that, because some drivers take a window's
  // new size only when the next frame is presented.
  const ScreenRect client = GetClientRect();
  const QSize size(client.Width(), client.Height());
  if (size != impl.lastRenderedSize) {
    redraw_ = true;
    impl.settleFrames = 1;
  }
  if (!redraw_) return false;
  if (static_cast<int64_t>(frameCounter) == lastRenderedFrame_) return false;
  // A device marked lost (by a full-screen switch, or a size change on a
  // device that needs a reset for it) is reset here when it can be; it is
  // drawn again once it is usable.
  if (device->IsLost()) CheckDevice();
  if (device->IsLost()) return false;
  lastRenderedFrame_ = frameCounter;
  impl.lastRenderedSize = size;
  RenderThroughApp(impl.view);
  // A frame that lost the device is tried again.
  redraw_ = device->IsLost();
  if (impl.settleFrames > 0) {
    --impl.settleFrames;
    redraw_ = true;
  }
  return true;
}

void Viewport::RenderWithCamera(const Camera& camera, const Matrix4& projection) {
  Device* device = impl_->device.get();
  if (device == nullptr || device->IsLost()) return;
  View* view = impl_->view;
  if (view != nullptr && view->GetHiddenChangeCount() > 0) return;
  // The plan draws without the effects of the perspective (slot 0 is the
  // plan).
  device->Settings().cameraMode = view ? view->GetActiveSlot() : View::kSlotPerspective;
  device->SetClearColourFlag(true);

  const ScreenRect client = GetClientRect();
  device->SetViewport(client);
  if (!device->BeginFrame(kClearColour)) return;
  const float aspect = static_cast<float>(client.Width()) / static_cast<float>(client.Height());
  {
    RenderContext context(camera, projection, client, aspect, RenderContext::kPassView, nullptr);
    Scene* scene = GetScene();
    if (scene != nullptr && !device->IsLost()) scene->Render(context);
    context.FlushDeferred();
    device->EndFrame(&context);
    device->Present();
  }
}

ScreenRect Viewport::GetClientRect() const {
  QSize size;
  const Device* device = impl_->device.get();
  const QWindow* active = impl_->window;
  if (device != nullptr && device->IsFullscreen() && device->WalkthroughWindow() != nullptr) {
    active = device->WalkthroughWindow();
  }
  if (active != nullptr && active->isVisible()) {
    size = active->size() * active->devicePixelRatio();
  } else {
    size = this->size() * devicePixelRatioF();
  }
  return ScreenRect(0, 0, std::max(size.width(), kMinClientSide),
                    std::max(size.height(), kMinClientSide));
}

// ---- The cursor.

namespace {

QWindow* ActiveWindow(const Device* device, QWindow* own) {
  if (device != nullptr && device->IsFullscreen() && device->WalkthroughWindow() != nullptr) {
    return device->WalkthroughWindow();
  }
  return own;
}

}  // namespace

ScreenPoint Viewport::GetCursorPosClient() const {
  const QWindow* window = ActiveWindow(impl_->device.get(), impl_->window);
  if (window == nullptr) return ScreenPoint();
  const QPointF local = QPointF(window->mapFromGlobal(QCursor::pos())) * window->devicePixelRatio();
  return ScreenPoint(static_cast<int32_t>(std::floor(local.x())),
                     static_cast<int32_t>(std::floor(local.y())));
}

void Viewport::SetCursorPosClient(const ScreenPoint& point) {
  QWindow* window = ActiveWindow(impl_->device.get(), impl_->window);
  if (window == nullptr || !CanMoveCursor()) return;
  const qreal ratio = window->devicePixelRatio();
  const QPoint local(static_cast<int>(std::lround(point.x / ratio)),
                     static_cast<int>(std::lround(point.y / ratio)));
  QCursor::setPos(window->screen(), window->mapToGlobal(local));
}

void Viewport::CaptureMouse() {
  if (QWindow* window = ActiveWindow(impl_->device.get(), impl_->window)) {
    window->setMouseGrabEnabled(true);
  }
}

void Viewport::ReleaseMouse() {
  if (QWindow* window = ActiveWindow(impl_->device.get(), impl_->window)) {
    window->setMouseGrabEnabled(false);
  }
}

ScreenPoint Viewport::WrapCursor(const ScreenPoint& point) {
  // Where the cursor cannot be moved the drag stops at the edge.
  if (!CanMoveCursor()) return ScreenPoint();
  const ScreenRect client = GetClientRect();
  const QPoint from(point.x, point.y);
  const QPoint moved = WrapPointInRect(
      QRect(client.left, client.top, client.Width(), client.Height()), from, true, true);
  if (moved == from) return ScreenPoint();
  SetCursorPosClient(ScreenPoint(moved.x(), moved.y()));
  return ScreenPoint(moved.x() - point.x, moved.y() - point.y);
}

void Viewport::SetViewCursor(const QCursor& cursor) {
  Scene* scene = GetScene();
  if (scene == nullptr) return;
  Impl& impl = *impl_;
  if (scene->IsWalkthroughRunning()) {
    HideViewCursor();
    return;
  }
  impl.cursor = cursor;
  impl.cursorHidden = false;
  // An open wait cursor (the application's override cursor) stays in front
  // of this one until it closes.
  impl.window->setCursor(cursor);
}

void Viewport::HideViewCursor() {
  impl_->cursorHidden = true;
  impl_->window->setCursor(Qt::BlankCursor);
}

void Viewport::AdjustPaintCount(bool up) { paintCount_ += up ? 1 : -1; }

// ---- Focus and input.

QWidget* Viewport::FocusWidget() const { return impl_->container; }

bool Viewport::HasViewFocus() const {
  return impl_->container->hasFocus() ||
         (impl_->window != nullptr && QGuiApplication::focusWindow() == impl_->window);
}

void Viewport::SetInputDispatcher(InputDispatcher* dispatcher) { impl_->dispatcher = dispatcher; }

void Viewport::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  impl_->container->setGeometry(rect());
  SetRedraw();
  // The device's back buffer follows the new size: a device that makes it
  // through a reset marks itself lost here, and the next check resets it.
  Device* device = impl_->device.get();
  if (device != nullptr && event->size() != event->oldSize()) device->OnWindowResized();
}

namespace {

// The paint rule: a window the window system asks to draw is drawn at once
// unless a frame is being drawn, the program is in the background, a
// walkthrough owns the screen or the design is being changed.
bool MayPaintNow(const Device* device, int paintCount) {
  if (device == nullptr || device->InScene() || device->IsFullscreen()) return false;
  if (!IsApplicationActive()) return false;
  const Scene* scene = GetScene();
  if (scene == nullptr) return false;
  if (scene->IsWalkthroughRunning() && paintCount <= 0) return false;
  if (scene->GetChangeLockCount() > 0) return false;
  return !IsMainFrameSizing();
}

}  // namespace

namespace viewport_librarydrop {

// Whether the item lies in one of the plant libraries (delivered or its
// custom-data copy): "data\plant\...", "Custom Data\plant_picture\...".
bool IsPlantItem(const QString& relative) {
  QString rest;
  if (relative.startsWith(QLatin1String("Custom Data\\"), Qt::CaseInsensitive))
    rest = relative.mid(12);
  else if (relative.startsWith(QLatin1String("data\\"), Qt::CaseInsensitive))
    rest = relative.mid(5);
  const QString top = rest.section(QLatin1Char('\\'), 0, 0);
  if (top.isEmpty()) return false;
  for (const QStringList* folders :
       {&ArtBrowser::PlantModelFolders(), &ArtBrowser::PlantPictureFolders()}) {
    for (const QString& folder : *folders) {
      if (folder.mid(5).section(QLatin1Char('\\'), 0, 0).compare(top, Qt::CaseInsensitive) == 0)
        return true;
    }
  }
  return false;
}

// Places a library item at the client point as its add tool does with a
// click: a plant (model or picture card) through the add-plant tool, any
// other model through the add-accessory tool, each taking the item as its
// model. Other items are not placed.
bool PlaceItem(const QString& relative, const QPoint& point) {
  Scene* scene = GetScene();
  if (scene == nullptr || scene->IsWalkthroughRunning()) return false;
  const int kind = GetFileType(relative);
  int toolClass = 0;
  if ((kind == kFileModel || kind == kFilePicture) && IsPlantItem(relative)) {
    Plant::ClassPropList().SetValue(Plant::kPropModel, relative);
    toolClass = kClassAddPlantTool;
  } else if (kind == kFileModel) {
    Accessory::ClassPropList().SetValue(Accessory::kPropModel, relative);
    toolClass = kClassAddAccessoryTool;
  } else {
    return false;
  }
  // A tool of the kind that has placed its object already waits to be
  // replaced: a fresh one places this item.
  if (Control* current = scene->Tools().GetTool(); current && current->GetClassId() == toolClass)
    scene->SetTool(0);
  Control* tool = scene->SetTool(toolClass);
  if (tool == nullptr || tool->GetClassId() != toolClass) return false;
  tool->OnMouseMove(point);
  tool->OnLButtonDown(point);
  tool->OnLButtonUp(point);
  return true;
}

}  // namespace viewport_librarydrop

bool Viewport::eventFilter(QObject* watched, QEvent* event) {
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

  Device* device = impl.device.get();
  // Mouse input goes nowhere without a usable device.
  const bool usable = device != nullptr && !device->IsLost();
  const InputDispatcher* dispatcher = usable ? impl.dispatcher : nullptr;
  const qreal ratio = impl.window->devicePixelRatio();
  auto pixel = [ratio](const QMouseEvent* mouse) {
    const QPointF p = mouse->position() * ratio;
    return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
  };
  switch (event->type()) {
    case QEvent::Expose: {
      redraw_ = true;
      if (!impl.window->isExposed() || !MayPaintNow(device, paintCount_)) return false;
      if (device->IsLost()) device->TestCooperativeLevel();
      if (device->IsLost()) return false;
      impl.lastRenderedSize = QSize(GetClientRect().Width(), GetClientRect().Height());
      RenderThroughApp(impl.view);
      redraw_ = device->IsLost();
      return false;
    }
    case QEvent::UpdateRequest:
    case QEvent::Resize:
      SetRedraw();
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
      // A double click is a second button-down.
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
      // In full screen the walkthrough window has the mouse.
      if (!usable || device->IsFullscreen()) return true;
      // A mouse over the view takes the keyboard for it, so that keys reach
      // the view at once; not from under a modal dialog.
      if (!HasViewFocus() && IsApplicationActive() && QApplication::activeModalWidget() == nullptr) {
        impl.container->setFocus(Qt::MouseFocusReason);
      }
      if (dispatcher != nullptr) dispatcher->DispatchMouseMove(pixel(mouse));
      return true;
    }
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      if (!usable) return true;
      const int steps =
          WheelSteps(wheel->angleDelta().y(), QApplication::wheelScrollLines(), impl.wheelRest);
      if (steps != 0 && dispatcher != nullptr) dispatcher->DispatchMouseWheel(steps);
      return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
      // A library item dragged over the picture is placed where it drops.
      if (event->type() != QEvent::DragLeave) {
        auto* drag = static_cast<QDropEvent*>(event);
        const QString item = ArtBrowser::DraggedItem(drag->mimeData());
        if (!item.isEmpty()) {
          if (!usable) return true;
          drag->setDropAction(Qt::CopyAction);
          drag->accept();
          if (event->type() == QEvent::Drop) {
            const QPointF p = drag->position() * ratio;
            const QPoint at(static_cast<int>(std::floor(p.x())),
                            static_cast<int>(std::floor(p.y())));
            if (viewport_librarydrop::PlaceItem(item, at)) SetRedraw();
          }
          return true;
        }
      }
      // Files dropped on the device's window are dropped on the view.
      if (impl.view != nullptr) QCoreApplication::sendEvent(impl.view, event);
      return true;
    case QEvent::Enter:
      // The stored cursor is shown over the view (none during a walkthrough).
      if (const Scene* scene = GetScene(); scene && scene->IsWalkthroughRunning()) {
        HideViewCursor();
      } else if (!impl.cursorHidden) {
        impl.window->setCursor(impl.cursor);
      }
      return false;
    default:
      return false;
  }
}
