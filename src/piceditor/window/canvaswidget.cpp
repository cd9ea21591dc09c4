/*
 * Shows a View in a Qt scroll area and carries input to it and to the App. Mouse and key handlers
 * first store the buttons and modifiers in the App's input state, then dispatch the event. In the
 * other direction the View, which has this widget as its host, asks for repaints, scroll bars,
 * cursors and mouse capture. Viewport sizes reach the View through SyncClientSize, which
 * applyingBars_ holds back while the bars are being changed. The View is looked up by reference at
 * each use, so the handlers must cope with getting none.
 */
#include "piceditor/window/canvaswidget.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "piceditor/app/app.h"
#include "piceditor/app/cursors.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/toolbase.h"
#include "piceditor/image/image.h"
#include "piceditor/ui/canvasdraw.h"
#include "platform/virtualkeys.h"

namespace dantrel {
namespace {

// The canvas around the picture (red 222, green 222, blue 230).
const QColor kCanvasWidgetBackground(222, 222, 230);
// The picture's drop shadow and border.
const QColor kCanvasWidgetShadow(100, 100, 100);

App* CanvasWidgetApp() { return App::Instance(); }

// The local files of a drag's data, in order.
QStringList CanvasWidgetDroppedFiles(const QMimeData* data) {
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  // Links that are not local files are left out. A drag with nothing but web links gives an empty
  // list, and the drag handlers then do not accept it.
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths.push_back(url.toLocalFile());
  return paths;
}

// Stretches the picture onto the work picture without smoothing, by the
// view's mapping: every client pixel shows the picture pixel under its
// centre, as the tools map a pointer to the picture. `corner` and `extent`
// are the picture's mapped top-left corner and size in client pixels; the
// work picture covers the client rectangle `visible`.
void CanvasWidgetStretch(const Image& picture, const QPointF& corner, const QSizeF& extent,
                         const QRect& visible, Image* work) {
  const int w = picture.Width();
  const int h = picture.Height();
  // Picture pixels per client pixel; the lower bound avoids a division by zero. For a picture 4
  // wide shown 8 wide from corner 0, the scale is 0.5: client pixel 3 has its centre at 3.5 and
  // shows column floor(1.75) = 1.
  const double scaleX = w / std::max(extent.width(), 1e-9);
  const double scaleY = h / std::max(extent.height(), 1e-9);
  // The columns are the same for every row, so they are worked out once.
  std::vector<int> columns(static_cast<size_t>(visible.width()));
  for (int x = 0; x < visible.width(); ++x) {
    const double sx = std::floor((visible.left() + x + 0.5 - corner.x()) * scaleX);
    // Rounding at the picture's edges could give -1 or w; the clamp keeps the read inside the row.
    columns[static_cast<size_t>(x)] = static_cast<int>(std::clamp(sx, 0.0, w - 1.0));
  }
  for (int y = 0; y < visible.height(); ++y) {
    const double sy = std::floor((visible.top() + y + 0.5 - corner.y()) * scaleY);
    const uint32_t* from = picture.Row(static_cast<int>(std::clamp(sy, 0.0, h - 1.0)));
    uint32_t* to = work->Row(y);
    for (int x = 0; x < visible.width(); ++x) to[x] = from[columns[static_cast<size_t>(x)]];
  }
}

// The first client pixel whose centre lies at or beyond the coordinate.
int CanvasWidgetFirstPixel(double coordinate) {
  // Pixel n has its centre at n + 0.5, so 2.5 gives 2 and 2.6 gives 3. Using it for the near and
  // the far edge alike makes the far one exclusive.
  return static_cast<int>(std::ceil(coordinate - 0.5));
}

}  // namespace

CanvasWidget::CanvasWidget(View* view, QWidget* parent)
    : QAbstractScrollArea(parent), viewRef_(ControlRef::Set(view)) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  // Both bars stay off until ApplyScrollBars is told that one is visible.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Without tracking, Qt reports moves only while a button is held.
  viewport()->setMouseTracking(true);
  viewport()->setAcceptDrops(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setAcceptDrops(true);

  // The signal comes before the bar takes its new value, which lets OnScrollAction have the view
  // decide and then correct the slider.
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int action) { OnScrollAction(true, action); });
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int action) { OnScrollAction(false, action); });

  timer_.setInterval(View::kTimerIntervalMs);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) { FollowActivation(state == Qt::ApplicationActive); });
  // The signal reports changes only, so the present state has to be read once to start the timer
  // in an application that is already active.
  FollowActivation(QGuiApplication::applicationState() == Qt::ApplicationActive);

  if (view) {
    // The host is set before the size is passed on, because the new size can make the view set the
    // scroll bars through it.
    view->SetHost(this);
    SyncClientSize();
  }
}

CanvasWidget::~CanvasWidget() {
  timer_.stop();
  // The view must not call a widget that is gone. If the view went first, the lookup gives null
  // and there is nothing to detach.
  if (View* view = CanvasView()) view->SetHost(nullptr);
}

// Null when there is no App or the reference leads to nothing, so each caller tests the result.
// The cast relies on the constructor having made the reference from a View.
View* CanvasWidget::CanvasView() const {
  App* app = CanvasWidgetApp();
  return app ? static_cast<View*>(app->ResolveControlRef(viewRef_)) : nullptr;
}

// ---- Timer --------------------------------------------------------------------------------------

void CanvasWidget::FollowActivation(bool active) {
  if (active)
    timer_.start();
  else
    timer_.stop();
}

bool CanvasWidget::Tick() {
  View* view = CanvasView();
  return view && view->OnTimer();
}

// ---- ViewHost -----------------------------------------------------------------------------------

void CanvasWidget::Repaint(bool /*erase*/) { viewport()->update(); }

void CanvasWidget::ApplyScrollBars(const ScrollBarState& horizontal,
                                   const ScrollBarState& vertical) {
  // Showing or hiding a bar resizes the viewport, which tells the view the
  // new client size, which sets the bars again: that inner call only sets
  // the bars' values, and the size is handed over once this one is done.
  const bool outer = !applyingBars_;
  applyingBars_ = true;
  const auto apply = [this](QScrollBar* bar, const ScrollBarState& state, bool isHorizontal) {
    // The scroll area listens to its bars; with their signals blocked, setting the range and value
    // is not taken for scrolling.
    const QSignalBlocker blocker(bar);
    // The bars use a scale of 1000 that includes the page: a page of 250 gives the range 0 to 750,
    // and the slider fills a quarter of the bar. The range is set before the value because the bar
    // clamps the value to it. A hidden bar has the range 0 to 0.
    bar->setRange(0, state.visible ? std::max(1000 - state.page, 0) : 0);
    bar->setPageStep(std::max(state.page, 1));
    bar->setSingleStep(10);
    bar->setValue(state.position);
    const Qt::ScrollBarPolicy policy =
        state.visible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    // The policy is changed only when it differs, since a change lays out the scroll area again
    // and can resize the viewport.
    if (isHorizontal && horizontalScrollBarPolicy() != policy)
      setHorizontalScrollBarPolicy(policy);
    if (!isHorizontal && verticalScrollBarPolicy() != policy) setVerticalScrollBarPolicy(policy);
  };
  apply(horizontalScrollBar(), horizontal, true);
  apply(verticalScrollBar(), vertical, false);
  // An inner call leaves the flag set; only the outer one clears it and then reports the final
  // size.
  if (!outer) return;
  applyingBars_ = false;
  SyncClientSize();
}

void CanvasWidget::ShowCursor(int cursorIndex) {
  App* app = CanvasWidgetApp();
  if (app) viewport()->setCursor(app->Cursors().Get(cursorIndex));
}

void CanvasWidget::MovePointer(const QPoint& clientPoint) {
  QCursor::setPos(viewport()->mapToGlobal(clientPoint));
}

void CanvasWidget::CaptureMouse(bool capture) {
  // captured_ pairs each release with a grab. A repeated request does nothing, and one made while
  // the viewport is hidden is not recorded, so a later release has nothing to undo.
  if (capture && !captured_ && viewport()->isVisible()) {
    viewport()->grabMouse();
    captured_ = true;
  } else if (!capture && captured_) {
    viewport()->releaseMouse();
    captured_ = false;
  }
}

void CanvasWidget::DockOptionsPanel() {
  if (dock_) dock_();
}

bool CanvasWidget::IsModalDialogActive() const {
  return QApplication::activeModalWidget() != nullptr;
}

// ---- Geometry and scroll bars -------------------------------------------------------------------

void CanvasWidget::SyncClientSize() {
  View* view = CanvasView();
  if (!view || applyingBars_) return;
  // A client size the bars change settles after a step or two; stop at
  // that in any case.
  for (int step = 0; step < 3; ++step) {
    // Read anew at each step, because the call below can show or hide a bar and so change the
    // viewport. The loop ends as soon as the view already has this size.
    const QSize size = viewport()->size();
    if (size.width() == view->ClientWidth() && size.height() == view->ClientHeight()) return;
    view->SetClientSize(size.width(), size.height());
  }
}

void CanvasWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  SyncClientSize();
}

void CanvasWidget::OnScrollAction(bool horizontal, int action) {
  View* view = CanvasView();
  if (!view) return;
  QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      view->OnScroll(horizontal, View::ScrollCode::LineUp);
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      view->OnScroll(horizontal, View::ScrollCode::LineDown);
      break;
    case QAbstractSlider::SliderPageStepSub:
      view->OnScroll(horizontal, View::ScrollCode::PageUp);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      view->OnScroll(horizontal, View::ScrollCode::PageDown);
      break;
    case QAbstractSlider::SliderMove:
      // The slider position is the place the user dragged to; the bar's value may not have
      // followed yet.
      view->OnScroll(horizontal, View::ScrollCode::Track, bar->sliderPosition());
      break;
    default:
      return;
  }
  // The bar finishes its action with the slider position: keep the view's.
  const ScrollBarState& state = horizontal ? view->HorizontalBar() : view->VerticalBar();
  bar->setSliderPosition(state.position);
}

// ---- Painting -----------------------------------------------------------------------------------

QImage CanvasWidget::RenderCanvas() {
  QImage buffer(viewport()->size(), QImage::Format_RGB32);
  PaintCanvas(&buffer);
  return buffer;
}

// Paints from back to front: background, shadow and border, picture, selection outline, and last
// the tool's overlay. Without a view or a scene only the background is painted.
void CanvasWidget::PaintCanvas(QImage* buffer) {
  QPainter painter(buffer);
  painter.fillRect(buffer->rect(), kCanvasWidgetBackground);
  App* app = CanvasWidgetApp();
  View* view = CanvasView();
  Scene* scene = app ? app->CurrentScene() : nullptr;
  if (!view || !scene) return;

  const Image* picture = scene->Picture();
  if (picture && !picture->IsNull()) {
    const QPointF topLeft = view->ImageToViewF(QPointF(0, 0));
    const QPointF bottomRight =
        view->ImageToViewF(QPointF(picture->Width(), picture->Height()));
    // The client pixels whose centres lie on the picture (right and bottom
    // exclusive). Stretched over one more pixel, the picture would show
    // its pixels off the places the tools map the pointer to.
    const int left = CanvasWidgetFirstPixel(topLeft.x());
    const int top = CanvasWidgetFirstPixel(topLeft.y());
    // Never less than the near edge, so a picture that covers no pixel centre gets a width of 0
    // and not a negative one.
    const int right = std::max(CanvasWidgetFirstPixel(bottomRight.x()), left);
    const int bottom = std::max(CanvasWidgetFirstPixel(bottomRight.y()), top);

    painter.setPen(QPen(kCanvasWidgetShadow, 2));
    painter.drawLine(right + 2, top + 4, right + 2, bottom + 2);
    painter.drawLine(left + 4, bottom + 2, right + 2, bottom + 2);
    // With left 10 and right 20 the picture fills pixels 10 to 19. The rectangle below runs from 9
    // to 19, and the pen reaches one pixel further, so the border lies on 9 and 20.
    painter.setPen(QPen(kCanvasWidgetShadow, 1));
    painter.setBrush(Qt::NoBrush);
    // An outline one pixel outside the picture on every side.
    painter.drawRect(QRect(QPoint(left - 1, top - 1), QPoint(right - 1, bottom - 1)));

    const QRect target(left, top, right - left, bottom - top);
    // Only the part inside the window is stretched, so the work is bounded by the window's size
    // however far the picture is zoomed in.
    const QRect visible = target.intersected(buffer->rect());
    Image work;
    // The pixels may start unset because CanvasWidgetStretch writes every one of them.
    if (!visible.isEmpty() && work.CreateUnset(visible.width(), visible.height())) {
      // The unrounded corner and size go in here. The rounded target only says which pixels to
      // fill; using it for the mapping would shift the picture against the pointer.
      CanvasWidgetStretch(*picture, topLeft,
                          QSizeF(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()),
                          visible, &work);
      // The offset is the picture's corner as seen from the work picture: with the target at -30
      // and the visible part at 0 it is -30.
      FillKeyWithBackground(&work, target.topLeft() - visible.topLeft(),
                            app->Settings().backColor);
      painter.drawImage(visible.topLeft(), work.Picture());
    }
  }

  const OutlineSegments& outline = view->OutlineInView();
  if (!outline.empty()) {
    // Subtracting two mapped points cancels the scroll position and leaves the move in client
    // pixels: 5 picture pixels at double size are 10 here.
    const QPoint offset =
        view->ImageToView(view->MoveOffsetTo()) - view->ImageToView(view->MoveOffsetFrom());
    const QPen pen(QColor::fromRgb(View::AntsPenColor(view->GetAntsPen())), 1);
    DrawOutlineSegments(&painter, outline, offset, pen);
  }

  if (ToolBase* tool = scene->CurrentTool()) tool->DrawOverlay(&painter);
}

void CanvasWidget::paintEvent(QPaintEvent* /*event*/) {
  // The whole client is rendered, whatever part needs painting, and copied in one go, so no
  // half-drawn state is seen.
  const QImage buffer = RenderCanvas();
  {
    QPainter painter(viewport());
    painter.drawImage(0, 0, buffer);
  }
  // The view hears of it only after the painter on the viewport has ended and the picture is in
  // place.
  if (View* view = CanvasView()) view->OnPainted();
}

// ---- Input --------------------------------------------------------------------------------------

void CanvasWidget::KeepInputState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  App* app = CanvasWidgetApp();
  if (!app) return;
  App::InputState& input = app->Input();
  input.leftButton = buttons.testFlag(Qt::LeftButton);
  input.middleButton = buttons.testFlag(Qt::MiddleButton);
  input.rightButton = buttons.testFlag(Qt::RightButton);
  input.shift = modifiers.testFlag(Qt::ShiftModifier);
  input.control = modifiers.testFlag(Qt::ControlModifier);
}

// The common start of the mouse handlers. The scroll area passes on its viewport's events, so the
// position is already in client pixels. The input state and pointer are stored before the caller
// dispatches, so tools that read them see this event's values. Null tells the caller to stop.
App* CanvasWidget::TakeMouseEvent(QMouseEvent* event, QPoint* point) {
  App* app = CanvasWidgetApp();
  View* view = CanvasView();
  if (!app || !view) return nullptr;
  *point = event->position().toPoint();
  KeepInputState(event->buttons(), event->modifiers());
  view->SetPointerPos(*point);
  return app;
}

void CanvasWidget::mousePressEvent(QMouseEvent* event) {
  QPoint point;
  App* app = TakeMouseEvent(event, &point);
  if (!app) return;
  // Other buttons still update the input state and the pointer, but nothing is dispatched for
  // them.
  switch (event->button()) {
    case Qt::LeftButton: app->DispatchLButtonDown(point); break;
    case Qt::MiddleButton: app->DispatchMButtonDown(point); break;
    case Qt::RightButton: app->DispatchRButtonDown(point); break;
    default: break;
  }
  event->accept();
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
  QPoint point;
  App* app = TakeMouseEvent(event, &point);
  if (!app) return;
  switch (event->button()) {
    case Qt::LeftButton: app->DispatchLButtonUp(point); break;
    case Qt::MiddleButton: app->DispatchMButtonUp(point); break;
    case Qt::RightButton: app->DispatchRButtonUp(point); break;
    default: break;
  }
  event->accept();
}

void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click: the left button reports the
  // double click, the others an ordinary press (their release follows).
  if (event->button() != Qt::LeftButton) {
    mousePressEvent(event);
    return;
  }
  QPoint point;
  App* app = TakeMouseEvent(event, &point);
  if (!app) return;
  // The double click stands in for the second press, so for the left button the App gets down, up,
  // double click, up.
  app->DispatchLButtonDblClk(point);
  event->accept();
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
  QPoint point;
  App* app = TakeMouseEvent(event, &point);
  if (!app) return;
  // Hovering is enough to bring the keyboard to the canvas. The tests keep it from taking the
  // focus out of a modal dialog or while the App is not active.
  if (!hasFocus() && app->IsActive() && !IsModalDialogActive()) setFocus(Qt::MouseFocusReason);
  app->DispatchMouseMove(point);
  event->accept();
}

void CanvasWidget::wheelEvent(QWheelEvent* event) {
  View* view = CanvasView();
  if (view) {
    KeepInputState(event->buttons(), event->modifiers());
    // Qt gives the turn in eighths of a degree, 120 for a usual notch. The scroll area's own wheel
    // handling is not called, as it would move the bars without the view.
    view->OnWheel(event->angleDelta().y(), QApplication::wheelScrollLines());
  }
  // Accepted even without a view, so the wheel does not go on to a parent widget.
  event->accept();
}

void CanvasWidget::keyPressEvent(QKeyEvent* event) {
  App* app = CanvasWidgetApp();
  if (!app) return;
  // A key event does not carry the mouse buttons, so they are asked from the application.
  KeepInputState(QApplication::mouseButtons(), event->modifiers());
  // Qt uses the same key value for a digit on the keypad and in the top row; only the modifier
  // tells them apart. A result of 0 is not dispatched.
  const int code = platform::VirtualKeyFromQt(
      event->key(), event->modifiers().testFlag(Qt::KeypadModifier));
  // A held key repeats its press (without releases in between).
  if (code != 0) app->DispatchKeyDown(code);
  event->accept();
}

void CanvasWidget::keyReleaseEvent(QKeyEvent* event) {
  App* app = CanvasWidgetApp();
  if (!app) return;
  KeepInputState(QApplication::mouseButtons(), event->modifiers());
  // Where Qt sends releases between repeats, they are dropped here, so a held key gives several
  // downs and one up.
  if (event->isAutoRepeat()) return;
  const int code = platform::VirtualKeyFromQt(
      event->key(), event->modifiers().testFlag(Qt::KeypadModifier));
  if (code != 0) app->DispatchKeyUp(code);
  event->accept();
}

// ---- Dropped files ------------------------------------------------------------------------------

void CanvasWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (!CanvasWidgetDroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CanvasWidget::dragMoveEvent(QDragMoveEvent* event) {
  // Qt asks again while the drag moves; the same test as on entry keeps the answer the same.
  if (!CanvasWidgetDroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CanvasWidget::dropEvent(QDropEvent* event) {
  // The whole path goes on: a path cut short would name another file.
  const QStringList paths = CanvasWidgetDroppedFiles(event->mimeData());
  event->acceptProposedAction();
  // Only the paths are passed on, in the order of the drag's data; the place of the drop is not.
  if (View* view = CanvasView()) view->OnDropFiles(paths);
}

}  // namespace dantrel
