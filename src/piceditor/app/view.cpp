/*
 * Keeps the zoom, pan and client size through which the picture is seen, and changes them on
 * drags, wheel steps and scroll bar moves. Coordinates go through a ViewMapping built anew from
 * those values at each call. Changes of zoom, pan or size end in UpdateScrollBars, apart from
 * OnScroll, which sets the pan from the bar and does its own shorter update. The timer drives the
 * current tool, the repaint and the frame timing, and whatever needs the window system goes
 * through host_.
 */
#include "piceditor/app/view.h"

#include <algorithm>
#include <cmath>

#include "piceditor/app/app.h"
#include "piceditor/app/classids.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/toolbase.h"
#include "piceditor/image/image.h"
#include "platform/clock.h"

namespace dantrel {
namespace {

// The frame step's bounds.
constexpr uint32_t kViewMinStepMs = 50;
constexpr uint32_t kViewMaxStepMs = 100;
// The marching ants move on every 50 ms.
constexpr uint32_t kViewAntsPhaseMs = 50;
// Scrolling toward a point outside: units per second per axis.
constexpr float kViewScrollSpeed = 200.0f;

// A missing application, scene or picture and an empty picture all give null, so callers have one
// case to test.
const Image* ViewPicture() {
  App* app = App::Instance();
  Scene* scene = app ? app->CurrentScene() : nullptr;
  const Image* picture = scene ? scene->Picture() : nullptr;
  return picture && !picture->IsNull() ? picture : nullptr;
}

}  // namespace

ViewHost::~ViewHost() = default;

View::View(int id, int serial) : Control(id, serial) {}

View::~View() = default;

int View::GetClassId() const { return classids::View; }

bool View::IsKindOf(int classId) const {
  return CreatorRegistry::Instance().IsKindOf(classids::View, classId);
}

// Null selects the built-in default host, which lets the other methods call host_ without a test.
void View::SetHost(ViewHost* host) { host_ = host ? host : &defaultHost_; }

// ---- Geometry -----------------------------------------------------------------------------------

void View::SetClientSize(int width, int height) {
  clientWidth_ = std::max(width, 0);
  clientHeight_ = std::max(height, 0);
  UpdateScrollBars();
}

bool View::ContainsClientPoint(const QPoint& p) const {
  // The right and bottom edges lie outside: a width of 100 accepts x from 0 to 99.
  return p.x() >= 0 && p.y() >= 0 && p.x() < clientWidth_ && p.y() < clientHeight_;
}

ViewMapping View::Mapping() const {
  const Image* picture = ViewPicture();
  return ViewMapping::Of(clientWidth_, clientHeight_, picture ? picture->Width() : 0,
                         picture ? picture->Height() : 0, zoom_, panX_, panY_);
}

QPointF View::ImageToViewF(const QPointF& p) const { return Mapping().ImageToViewF(p); }
QPointF View::ViewToImageF(const QPointF& q) const { return Mapping().ViewToImageF(q); }
QPoint View::ImageToView(const QPoint& p) const { return Mapping().ImageToView(p); }
QPoint View::ViewToImage(const QPoint& q) const { return Mapping().ViewToImage(q); }
PixelRect View::ImageRectToView(const PixelRect& r) const { return Mapping().ImageRectToView(r); }
float View::Fit() const { return Mapping().fit; }

// ---- Zoom and pan -------------------------------------------------------------------------------

void View::RecomputePanLimits() {
  // The limits follow from zoom, client size and picture size, so this must run after any of them
  // changes and before BoundPan.
  const ViewMapping m = Mapping();
  panLimitX_ = m.PanLimitX();
  panLimitY_ = m.PanLimitY();
}

void View::BoundPan() {
  panX_ = std::clamp(panX_, -panLimitX_, panLimitX_);
  panY_ = std::clamp(panY_, -panLimitY_, panLimitY_);
}

void View::SetZoom(float zoom) {
  // The zoom is stored as given, without BoundZoom, and the pan returns to 0, which centres the
  // picture.
  zoom_ = zoom;
  panX_ = 0.0f;
  panY_ = 0.0f;
  UpdateScrollBars();
}

void View::ZoomToRect(const PixelRect& r) {
  const Image* picture = ViewPicture();
  if (!picture) return;
  const int w = picture->Width();
  const int h = picture->Height();
  const float fit = Fit();
  // The pan is the distance from the rectangle's centre to the picture's centre, scaled by fit. On
  // a picture 800 wide, a rectangle from 100 to 300 gives (400 - 200) * fit, which moves the
  // picture right.
  panX_ = static_cast<float>(w / 2 - (r.left + r.right) / 2) * fit;
  panY_ = static_cast<float>(h / 2 - (r.top + r.bottom) / 2) * fit;
  // The smaller ratio wins, so neither axis is enlarged too far, and the max keeps an empty
  // rectangle from dividing by zero. For a 200 x 200 rectangle in an 800 x 600 picture this is
  // min(3, 4) - 0.01 = 2.99.
  const float zoom = std::min(static_cast<float>(h) / std::max(r.bottom - r.top, 1),
                              static_cast<float>(w) / std::max(r.right - r.left, 1)) -
                     8.0f / static_cast<float>(w);
  zoom_ = BoundZoom(zoom);
  UpdateScrollBars();
}

void View::ZoomDrag(QPoint* point, QPoint* pressPoint, float zoomAtPress) {
  // When the pointer is wrapped to the other side of the client area, the press point is shifted
  // by the same jump, so the wrap itself does not count as dragging.
  const QPoint jump = WrapPointInClient(point, clientWidth_, clientHeight_, true, true);
  if (!jump.isNull()) {
    host_->MovePointer(*point);
    *pressPoint += jump;
  }
  // A hundred pixels change the zoom by 1, counted from the zoom at the press so that successive
  // moves do not add up. Dragging 50 pixels down from zoom 1 gives 1.5, or 0.5 with reverseZoom,
  // before bounding.
  float change = static_cast<float>(point->y() - pressPoint->y()) * 0.01f;
  App* app = App::Instance();
  if (app && app->Settings().reverseZoom) change = -change;
  zoom_ = BoundZoom(zoomAtPress + change);
  UpdateScrollBars();
}

void View::ZoomStep(bool in) {
  // The step is a tenth of the current zoom, so in and out do not cancel exactly: 2.0 goes to 2.2
  // and back to 1.98.
  zoom_ = BoundZoom(zoom_ + (in ? 1.0f : -1.0f) * zoom_ * 0.1f);
  UpdateScrollBars();
}

void View::PanDrag(QPoint* point, QPoint* pressPoint, const QPointF& panAtPress) {
  const QPoint jump = WrapPointInClient(point, clientWidth_, clientHeight_, true, true);
  if (!jump.isNull()) {
    host_->MovePointer(*point);
    *pressPoint += jump;
  }
  const QPoint moved = *point - *pressPoint;
  // Pan is counted before zooming, hence the division: 50 pixels at zoom 2 are a pan of 25. The
  // result is always built on the pan at the press.
  panX_ = static_cast<float>(panAtPress.x()) + static_cast<float>(moved.x()) / zoom_;
  panY_ = static_cast<float>(panAtPress.y()) + static_cast<float>(moved.y()) / zoom_;
  UpdateScrollBars();
}

bool View::ScrollIfOutside(const QPoint& point, float factor) {
  // A point past the right or bottom edge lowers the pan, which brings the hidden part on that
  // side into view; the opposite edges raise it.
  const float dx = point.x() >= clientWidth_ ? -kViewScrollSpeed
                   : point.x() < 0          ? kViewScrollSpeed
                                            : 0.0f;
  const float dy = point.y() >= clientHeight_ ? -kViewScrollSpeed
                   : point.y() < 0           ? kViewScrollSpeed
                                             : 0.0f;
  if (dx == 0.0f && dy == 0.0f) return false;
  // The speed depends on elapsed time, not on the number of calls. With factor 1, a step of 0.05 s
  // and zoom 2, the pan changes by 200 * 0.05 / 2 = 5.
  const float scale = factor * FrameStepSeconds() / zoom_;
  panX_ += dx * scale;
  panY_ += dy * scale;
  UpdateScrollBars();
  return true;
}

// ---- Scroll bars --------------------------------------------------------------------------------

void View::UpdateScrollBars() {
  // The order matters: the limits come first, then the pan is held within them, and the bars are
  // computed from the bounded pan. The cached outline is in view coordinates, so it must be
  // dropped before the repaint.
  RecomputePanLimits();
  BoundPan();
  horizontalBar_ = ScrollBarFor(panX_, panLimitX_, zoom_);
  verticalBar_ = ScrollBarFor(panY_, panLimitY_, zoom_);
  host_->ApplyScrollBars(horizontalBar_, verticalBar_);
  DropOutlineCache();
  host_->Repaint(true);
  host_->DockOptionsPanel();
}

void View::OnScroll(bool horizontal, ScrollCode code, int trackPosition) {
  RecomputePanLimits();
  ScrollBarState& bar = horizontal ? horizontalBar_ : verticalBar_;
  int position = bar.position;
  switch (code) {
    // The bar runs from 0 to 1000, so a line step is a hundredth of it and a page step a tenth,
    // whatever the zoom.
    case ScrollCode::LineUp: position -= 10; break;
    case ScrollCode::LineDown: position += 10; break;
    case ScrollCode::PageUp: position -= 100; break;
    case ScrollCode::PageDown: position += 100; break;
    case ScrollCode::Track: position = trackPosition; break;
    // Leaves before the pan, the bars or the canvas are touched.
    case ScrollCode::Other: return;
  }
  const float limit = horizontal ? panLimitX_ : panLimitY_;
  const float pan = PanForScrollPosition(position, bar.page, limit);
  (horizontal ? panX_ : panY_) = pan;
  // The thumb takes up page units, so the last position is 1000 - page: with a page of 400 it is
  // 600.
  bar.position = std::clamp(position, 0, 1000 - bar.page);
  host_->ApplyScrollBars(horizontalBar_, verticalBar_);
  DropOutlineCache();
  host_->Repaint(false);
}

// ---- Cursor and capture -------------------------------------------------------------------------

void View::SetViewCursor(int cursorIndex) {
  cursorIndex_ = cursorIndex;
  host_->ShowCursor(cursorIndex);
}

void View::SetCapture(bool capture) {
  // The host hears of changes only, so repeated requests for the same state do no harm.
  if (captured_ == capture) return;
  captured_ = capture;
  host_->CaptureMouse(capture);
}

// ---- Timing -------------------------------------------------------------------------------------

void View::SetClock(Clock clock) { clock_ = std::move(clock); }

// A clock given through SetClock replaces the system's, which lets a caller control the frame
// timing.
uint32_t View::Now() const { return clock_ ? clock_() : platform::MonotonicMs(); }

void View::UpdateFrameTiming() {
  const uint32_t now = Now();
  // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFFB to 5 is
  // 10, raised to 50. After a long pause the step is held at 100, so scrolling does not leap.
  frameStepMs_ = std::clamp<uint32_t>(now - frameTimeMs_, kViewMinStepMs, kViewMaxStepMs);
  frameTimeMs_ = now;
}

bool View::OnTimer() {
  App* app = App::Instance();
  Scene* scene = app ? app->CurrentScene() : nullptr;
  // Nothing moves while the program is inactive or a modal dialog is open; false tells the caller
  // that the tick was not used.
  if (!scene || !app->IsActive() || host_->IsModalDialogActive()) return false;
  // The tool ticks before the timing is updated, so it works with the step measured last time.
  if (ToolBase* tool = scene->CurrentTool()) tool->Tick();
  host_->Repaint(true);
  UpdateFrameTiming();
  return true;
}

void View::OnPainted() {
  App* app = App::Instance();
  // Paints restart the measurement as well, so a step runs from the latest paint or timer tick.
  if (app && app->IsActive()) UpdateFrameTiming();
}

int View::GetAntsPen() const {
  // The stored frame time is used, not the clock, so every call between two timing updates gets
  // the same pen.
  return static_cast<int>((frameTimeMs_ / kViewAntsPhaseMs) % kAntsPenCount);
}

uint32_t View::AntsPenColor(int pen) {
  // The remainder of a negative number is negative in C++, so the count is added and the remainder
  // taken again.
  pen = ((pen % kAntsPenCount) + kAntsPenCount) % kAntsPenCount;
  // Red climbs by 32 per pen from 0 to 224, peaks at 255 and falls again: pen 9 gives 224 and pen
  // 15 gives 32. Pen 8 is set apart because 8 * 32 = 256 does not fit in one colour byte.
  const uint32_t red = pen < 8 ? uint32_t(pen) * 32 : pen == 8 ? 255u : uint32_t(16 - pen) * 32;
  return red << 16;
}

// ---- Selection outline --------------------------------------------------------------------------

void View::SetMoveOffset(const QPoint& from, const QPoint& to) {
  moveFrom_ = from;
  moveTo_ = to;
}

void View::DropOutlineCache() { outlineCacheValid_ = false; }

const OutlineSegments& View::OutlineInView() {
  App* app = App::Instance();
  Scene* scene = app ? app->CurrentScene() : nullptr;
  // Static because the method returns a reference, which must outlive the call.
  static const OutlineSegments kViewNoOutline;
  if (!scene) return kViewNoOutline;
  const OutlineSegments& outline = scene->SelectionOutline();
  // Comparing with the stored copy catches a changed selection without any notice from the scene.
  // A changed mapping is not visible here, so whatever alters zoom, pan or size has to call
  // DropOutlineCache.
  if (outlineCacheValid_ && outline == outlineCache_) return outlineInView_;
  outlineCache_ = outline;
  const ViewMapping m = Mapping();
  outlineInView_.clear();
  outlineInView_.reserve(outline.size());
  for (const OutlineSegment& s : outline) {
    const QPoint a = m.ImageToView(QPoint(s.x1, s.y1));
    const QPoint b = m.ImageToView(QPoint(s.x2, s.y2));
    outlineInView_.push_back({a.x(), a.y(), b.x(), b.y()});
  }
  outlineCacheValid_ = true;
  return outlineInView_;
}

// ---- Input --------------------------------------------------------------------------------------

int View::WheelLines(int delta, int linesPerNotch) {
  const int lines = linesPerNotch < 0 ? 10 : linesPerNotch;
  // A delta of 120 is one notch: 3 lines per notch give 3. Fractions are cut off, so a delta of 60
  // at 1 line gives 0, and OnWheel then reports the event as unused. The wider type keeps the
  // product from overflowing.
  return static_cast<int>(static_cast<long long>(lines) * delta / 120);
}

bool View::OnWheel(int delta, int linesPerNotch) {
  const int lines = WheelLines(delta, linesPerNotch);
  App* app = App::Instance();
  if (lines == 0 || !app) return false;
  return app->DispatchMouseWheel(lines);
}

void View::OnDropFiles(const QStringList& paths) {
  App* app = App::Instance();
  if (!app || !app->CurrentScene() || paths.isEmpty()) return;
  // Only the first of several dropped files is opened.
  app->OpenDocumentFile(paths.first());
}

// ---- Creator ------------------------------------------------------------------------------------

CreatorView::CreatorView() : SimpleCreator<View>("View", &classids::View, CreatorControl::Get()) {}

CreatorView* CreatorView::Get() {
  // Built on first use and shared from then on; its constructor asks for the parent creator, which
  // therefore exists first. Callers must not delete it.
  static CreatorView creator;
  return &creator;
}

}  // namespace dantrel
