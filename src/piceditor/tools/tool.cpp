/*
 * Gives the drawing tools their common handling of pointer, capture, held keys, and panning and
 * zooming by mouse or keyboard. Mouse handlers store the pointer position first, and BeginCapture
 * copies it as the press point from which a drag is measured. A handler that returns true has
 * taken the event, so a derived tool calls the base first and stops on true. Tick drives what must
 * go on without new events: held navigation keys, and scrolling while a captured pointer lies
 * outside the view.
 */
#include "piceditor/tools/tool.h"

#include <cstdlib>

#include "piceditor/app/app.h"
#include "piceditor/app/classids.h"
#include "piceditor/app/control.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/view.h"
#include "piceditor/image/streams.h"
#include "piceditor/tools/toolcreators.h"
#include "piceditor/ui/canvasdraw.h"

namespace dantrel {

ControlCreator& CreatorTool() {
  static AbstractCreator creator("Tool", &classids::Tool, CreatorControl::Get());
  return creator;
}

Tool::Tool(int id, int serial) : ToolBase(id, serial) {}

Tool::~Tool() {
  // Only the base's release can run here: the derived parts are gone.
  if (captured_) Tool::EndCapture();
}

// ---- Identity ----------------------------------------------------------------

const ControlCreator& Tool::Creator() const { return CreatorTool(); }

// The three identity methods go through the virtual Creator, so a derived tool gets them right by
// overriding Creator alone.
int Tool::GetClassId() const { return Creator().GetClassId(); }

QString Tool::GetClassName() const { return Creator().GetClassName(); }

bool Tool::IsKindOf(int classId) const { return Creator().IsKindOf(classId); }

// ---- The application's parts ----------------------------------------------------

App* Tool::TheApp() { return App::Instance(); }

// Looked up at each call instead of being stored; the result is null without an App, and callers
// must test it.
Scene* Tool::Document() {
  App* app = App::Instance();
  return app ? app->CurrentScene() : nullptr;
}

View* Tool::Canvas() {
  App* app = App::Instance();
  return app ? app->CanvasView() : nullptr;
}

bool Tool::IsShiftDown() {
  App* app = App::Instance();
  return app && app->Input().shift;
}

bool Tool::IsControlDown() {
  App* app = App::Instance();
  return app && app->Input().control;
}

bool Tool::IsLeftButtonDown() {
  App* app = App::Instance();
  return app && app->Input().leftButton;
}

bool Tool::IsRightButtonDown() {
  App* app = App::Instance();
  return app && app->Input().rightButton;
}

QPoint Tool::PictureOf(const QPoint& clientPoint) {
  View* view = Canvas();
  // Without a view, canvas and picture coordinates count as the same.
  return view ? view->ViewToImage(clientPoint) : clientPoint;
}

QPoint Tool::ClientOf(const QPoint& picturePoint) {
  View* view = Canvas();
  return view ? view->ImageToView(picturePoint) : picturePoint;
}

void Tool::Redraw() {
  if (View* view = Canvas()) view->Host().Repaint(false);
}

void Tool::ShowCursor(int cursorIndex) {
  if (View* view = Canvas()) view->SetViewCursor(cursorIndex);
}

QColor Tool::AntsColor() {
  View* view = Canvas();
  const uint32_t rgb = View::AntsPenColor(view ? view->GetAntsPen() : 0);
  return QColor::fromRgb(rgb | 0xFF000000u);
}

// ---- Mouse ------------------------------------------------------------------------

bool Tool::OnLButtonDown(const QPoint& point) {
  currentPoint_ = point;
  // With the right button already held, a left press belongs to the zoom gesture, so the tool must
  // not begin a stroke.
  return IsNavigating() || IsRightButtonDown();
}

bool Tool::OnLButtonUp(const QPoint& point) {
  currentPoint_ = point;
  return IsNavigating();
}

bool Tool::OnMButtonDown(const QPoint& point) {
  currentPoint_ = point;
  // A repeated press during a pan keeps the original starting point; a press during a zoom
  // switches to panning.
  if (navigation_ != Navigation::kPan) StartNavigation(Navigation::kPan);
  return true;
}

bool Tool::OnMButtonUp(const QPoint& point) {
  currentPoint_ = point;
  EndNavigation();
  return true;
}

bool Tool::OnRButtonDown(const QPoint& point) {
  currentPoint_ = point;
  return false;
}

bool Tool::OnRButtonUp(const QPoint& point) {
  currentPoint_ = point;
  EndNavigation();
  return true;
}

void Tool::StartNavigation(Navigation mode) {
  BeginCapture();
  // The drag is measured from here, also when the capture was already held
  // by a stroke or drag that began elsewhere.
  pressPoint_ = currentPoint_;
  navigation_ = mode;
  ShowCursor(mode == Navigation::kPan ? kCursorPan : kCursorZoom);
  if (View* view = Canvas()) {
    // The starting scroll and zoom are kept for the whole drag and handed to the view at each
    // move, together with the press point.
    navigationStartScroll_ = view->Pan();
    navigationStartZoom_ = view->Zoom();
  }
}

void Tool::EndNavigation() {
  if (!IsNavigating()) return;
  if (captured_) {
    // The order matters. EndCapture runs while IsNavigating is still true, which lets an override
    // such as the polygon's keep its capture and shape. The mode is reset before UpdateCursor, so
    // that the tool's own cursor comes back.
    EndCapture();
    navigation_ = Navigation::kNone;
    UpdateCursor();
    return;
  }
  // The capture went before the navigation ended: nothing to release, and
  // no capture is taken again (it would outlive every drag).
  navigation_ = Navigation::kNone;
  if (View* view = Canvas()) {
    navigationStartScroll_ = view->Pan();
    navigationStartZoom_ = view->Zoom();
  }
}

bool Tool::OnMouseWheel(int lines) {
  if (IsNavigating()) return false;
  View* view = Canvas();
  if (!view) return true;
  // Read afresh, so each wheel event starts from the zoom the last one left. Three lines give the
  // press (0,36) and the pointer (0,0), a drag of 36 pixels.
  navigationStartZoom_ = view->Zoom();
  // A vertical drag of 12 pixels a line from the client origin upward.
  QPoint point(0, 0);
  QPoint press(0, 12 * lines);
  view->ZoomDrag(&point, &press, navigationStartZoom_);
  return true;
}

bool Tool::OnMouseMove(const QPoint& point) {
  currentPoint_ = point;
  // Both buttons together start a zoom. The test for a running zoom keeps later moves from
  // restarting it and moving its starting point.
  if (navigation_ != Navigation::kZoom && IsLeftButtonDown() && IsRightButtonDown()) {
    // Let the tool finish what its left press began.
    OnLButtonUp(currentPoint_);
    OnRButtonUp(currentPoint_);
    // Tested again because the two virtual handlers above may have changed the mode. The switch
    // below then applies this same move to the new zoom.
    if (navigation_ != Navigation::kZoom) StartNavigation(Navigation::kZoom);
  }
  switch (navigation_) {
    case Navigation::kNone:
      UpdateCursor();
      return false;
    case Navigation::kPan:
      DragPan();
      return true;
    case Navigation::kZoom:
      DragZoom();
      return true;
  }
  return false;
}

void Tool::DragPan() {
  if (View* view = Canvas()) view->PanDrag(&currentPoint_, &pressPoint_, navigationStartScroll_);
}

void Tool::DragZoom() {
  if (View* view = Canvas()) view->ZoomDrag(&currentPoint_, &pressPoint_, navigationStartZoom_);
}

// ---- Keys -------------------------------------------------------------------------

namespace {

// The held-key flag a navigation key sets; null for other keys.
bool* ToolKeyFlag(int key, bool* left, bool* right, bool* up, bool* down, bool* plus,
                  bool* minus) {
  // The main and numpad keys share one flag, so letting go of either stops the zoom even if the
  // other is still down.
  switch (key) {
    case Tool::kKeyLeft:
      return left;
    case Tool::kKeyRight:
      return right;
    case Tool::kKeyUp:
      return up;
    case Tool::kKeyDown:
      return down;
    case Tool::kKeyNumpadAdd:
    case Tool::kKeyPlusEquals:  // '=' unshifted, '+' shifted
      return plus;
    case Tool::kKeyNumpadSubtract:
    case Tool::kKeyMinus:  // '-' unshifted, '_' shifted
      return minus;
    default:
      return nullptr;
  }
}

}  // namespace

bool Tool::OnKeyDown(int key) {
  bool* flag = ToolKeyFlag(key, &keyLeft_, &keyRight_, &keyUp_, &keyDown_, &keyPlus_, &keyMinus_);
  // Other keys count as taken during a navigation, which keeps derived tools from acting on them
  // in the middle of a drag.
  if (!flag) return IsNavigating();
  *flag = true;
  return true;
}

bool Tool::OnKeyUp(int key) {
  bool* flag = ToolKeyFlag(key, &keyLeft_, &keyRight_, &keyUp_, &keyDown_, &keyPlus_, &keyMinus_);
  if (!flag) return IsNavigating();
  *flag = false;
  return true;
}

// ---- Activation -------------------------------------------------------------------

bool Tool::OnDeactivate() {
  // The key releases may go elsewhere after this; a flag left set would keep scrolling or zooming
  // at each tick.
  keyLeft_ = keyRight_ = keyUp_ = keyDown_ = keyPlus_ = keyMinus_ = false;
  if (!IsNavigating()) return false;
  EndNavigation();
  return true;
}

bool Tool::DeactivateEndingDrag() {
  // Named with its class to avoid the virtual call: SelectTool::OnDeactivate calls this method,
  // and an unqualified call would recurse without end.
  if (Tool::OnDeactivate()) return true;
  // Virtual, so the derived tool finishes its drag as if the button had been released at the last
  // known position.
  OnLButtonUp(currentPoint_);
  return true;
}

void Tool::Activate() { UpdateCursor(); }

void Tool::UpdateCursor() {
  if (navigation_ == Navigation::kPan) ShowCursor(kCursorPan);
  if (navigation_ == Navigation::kZoom) ShowCursor(kCursorZoom);
}

QString Tool::GetHelpText() const { return LoadStringPart(GetCommandId(), 2); }

// ---- Capture ------------------------------------------------------------------------

void Tool::BeginCapture() {
  // A second call during a held capture keeps the first press point, so the distance of the drag
  // is not reset.
  if (captured_) return;
  if (View* view = Canvas()) view->SetCapture(true);
  captured_ = true;
  pressPoint_ = currentPoint_;
}

void Tool::EndCapture() {
  View* view = Canvas();
  if (!view || !captured_) return;
  view->SetCapture(false);
  captured_ = false;
  Redraw();
}

QPoint Tool::GetConstrainedPoint() const {
  QPoint point = currentPoint_;
  // Adjusts a copy; currentPoint_ stays where the pointer really is.
  if (IsShiftDown()) ConstrainDirection(pressPoint_, &point);
  return point;
}

// ---- Keyboard navigation and automatic scroll ------------------------------------------

bool Tool::NavigateStep() {
  if (IsNavigating()) return false;
  View* view = Canvas();
  if (!view) return false;
  bool acted = false;
  if (keyLeft_ || keyRight_ || keyUp_ || keyDown_) {
    // A point just outside the side of each held arrow.
    QPoint point(view->ClientWidth() / 2, view->ClientHeight() / 2);
    // In a view of 800 by 600, Left alone gives (-1,300), and Left with Up gives (-1,-1), a
    // diagonal scroll. With Left and Right both held, the later assignment wins and the view goes
    // right.
    if (keyLeft_) point.setX(-1);
    if (keyRight_) point.setX(view->ClientWidth() + 1);
    if (keyUp_) point.setY(-1);
    if (keyDown_) point.setY(view->ClientHeight() + 1);
    acted = view->ScrollIfOutside(point, 4.0f) || acted;
  }
  if (keyMinus_) {
    view->ZoomStep(true);
    acted = true;
  }
  if (keyPlus_) {
    view->ZoomStep(false);
    acted = true;
  }
  return acted;
}

bool Tool::AutoScroll(bool sendMove, bool update) {
  const bool acted = NavigateStep();
  // Scrolling at the edges belongs to a tool's own drag, so it needs the capture and stops during
  // a pan or zoom.
  if (!captured_ || IsNavigating()) return acted;
  View* view = Canvas();
  if (!view) return acted;
  const QPoint pointer = view->PointerPos();
  if (!view->ScrollIfOutside(pointer, 1.0f)) return acted;
  // The picture has moved under a pointer that may be still, so the tool must work out its
  // position again. Callers already inside OnMouseMove pass false to avoid recursion.
  if (sendMove) OnMouseMove(pointer);
  if (update) view->Host().Repaint(false);
  return true;
}

bool Tool::Tick() { return AutoScroll(true, false); }

}  // namespace dantrel
