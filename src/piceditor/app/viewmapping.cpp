/*
 * Converts points between picture pixels and client pixels, and derives the pan limits and scroll
 * bar values from the same numbers. ViewMapping::Of fills a mapping and computes its fit last; the
 * point functions then apply fit, pan and zoom in that order around the client centre, or undo
 * them in reverse. The pan limits depend on fit and zoom, so they hold only for the mapping they
 * were read from. ScrollBarFor and PanForScrollPosition turn a pan into a bar position and back,
 * given such a limit.
 */
#include "piceditor/app/viewmapping.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace dantrel {
namespace {

// Truncation toward zero into the int range; 0 for a value that is not a
// number (a degenerate zoom must not reach undefined conversions).
int MapTrunc(float value) {
  if (std::isnan(value)) return 0;
  // This is the largest float below 2^31. INT_MAX itself has no exact float, so comparing with it
  // would round up to 2^31.
  if (value >= 2147483520.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

// The smallest fit kept when the margin would leave none.
constexpr float kMapMinFit = 1e-6f;

}  // namespace

float BoundZoom(float zoom) { return std::clamp(zoom, kMinZoom, kMaxZoom); }

float ViewMapping::FitScale(int clientWidth, int clientHeight, int pictureWidth,
                            int pictureHeight) {
  const float w = static_cast<float>(std::max(pictureWidth, 1));
  const float h = static_cast<float>(std::max(pictureHeight, 1));
  const float fitted = std::min(clientWidth / w, clientHeight / h);
  // A 1000 x 500 picture in an 800 x 600 client gives min(0.8, 1.2) - 0.008 = 0.792, so it shows
  // 792 pixels wide with 4 free on each side.
  const float fit = fitted - 8.0f / w;
  if (fit > 0.0f) return fit;
  // A picture 4 wide and 1000 high in a client 600 high has a fitted scale of at most 0.6, less
  // than the margin's 8 / 4 = 2, so the margin is dropped. An empty client area fits at 0 and gets
  // the minimum instead.
  return std::max(fitted, kMapMinFit);
}

ViewMapping ViewMapping::Of(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight,
                            float zoom, float panX, float panY) {
  ViewMapping m;
  m.clientWidth = clientWidth;
  m.clientHeight = clientHeight;
  m.pictureWidth = pictureWidth;
  m.pictureHeight = pictureHeight;
  m.zoom = zoom;
  m.panX = panX;
  m.panY = panY;
  m.fit = FitScale(clientWidth, clientHeight, pictureWidth, pictureHeight);
  return m;
}

QPointF ViewMapping::ImageToViewF(const QPointF& p) const {
  if (!HasPicture()) return {0.0, 0.0};
  const float w = static_cast<float>(std::max(pictureWidth, 2));
  const float h = static_cast<float>(std::max(pictureHeight, 2));
  const float x = ((static_cast<float>(p.x()) - w / 2) * fit + panX) * zoom + CentreX();
  const float y = ((static_cast<float>(p.y()) - h / 2) * fit + panY) * zoom + CentreY();
  return {x, y};
}

QPointF ViewMapping::ViewToImageF(const QPointF& q) const {
  if (!HasPicture()) return {0.0, 0.0};
  // The lower bound of 2 must match the one in ImageToViewF, or a one-pixel picture would not map
  // back to the same point.
  const float w = static_cast<float>(std::max(pictureWidth, 2));
  const float h = static_cast<float>(std::max(pictureHeight, 2));
  const float x = ((static_cast<float>(q.x()) - CentreX()) / zoom - panX) / fit + w / 2;
  const float y = ((static_cast<float>(q.y()) - CentreY()) / zoom - panY) / fit + h / 2;
  return {x, y};
}

QPoint ViewMapping::ImageToView(const QPoint& p) const {
  const QPointF f = ImageToViewF(QPointF(p));
  // Truncation toward zero sends both -0.5 and 0.5 to 0, so a point just left of or above the
  // client area can land on its first pixel.
  return {MapTrunc(static_cast<float>(f.x())), MapTrunc(static_cast<float>(f.y()))};
}

QPoint ViewMapping::ViewToImage(const QPoint& q) const {
  const QPointF f = ViewToImageF(QPointF(q));
  return {MapTrunc(static_cast<float>(f.x())), MapTrunc(static_cast<float>(f.y()))};
}

PixelRect ViewMapping::ImageRectToView(const PixelRect& r) const {
  const QPoint a = ImageToView(QPoint(r.left, r.top));
  const QPoint b = ImageToView(QPoint(r.right, r.bottom));
  return {a.x(), a.y(), b.x() + 1, b.y() + 1};
}

namespace {

float MapPanLimit(int pictureSize, int clientSize, float fit, float zoom) {
  if (pictureSize <= 0 || !(zoom > 0.0f)) return 0.0f;
  const float half = pictureSize * fit * 0.5f * zoom;
  // For a picture 1000 wide at fit 0.792 and zoom 2 in a client 800 wide, half is 792 and the
  // limit (792 - 400) / 2 + 4 / 2 = 198. At that pan the left edge lies at (-396 + 198) * 2 + 400
  // = 4.
  const float limit = (half - static_cast<float>(clientSize / 2)) / zoom;
  if (limit < 0.0f) return 0.0f;
  return limit + 4.0f / zoom;
}

}  // namespace

float ViewMapping::PanLimitX() const { return MapPanLimit(pictureWidth, clientWidth, fit, zoom); }

float ViewMapping::PanLimitY() const { return MapPanLimit(pictureHeight, clientHeight, fit, zoom); }

ScrollBarState ScrollBarFor(float pan, float limit, float zoom) {
  ScrollBarState bar;
  if (!(limit > 1.0f)) return bar;
  bar.visible = true;
  bar.maximum = 999;
  bar.page = std::min(999, MapTrunc(750.0f / std::max(zoom, 1.0f)));
  const int span = 1000 - bar.page;
  // The position runs against the pan: pan = limit gives 0, pan = -limit gives span. With limit
  // 198 and zoom 2 the page is 375 and span 625, so pan 0 gives 625 - 312 = 313.
  bar.position = span - MapTrunc((pan + limit) / (2 * limit) * static_cast<float>(span));
  return bar;
}

float PanForScrollPosition(int position, int page, float limit) {
  const int span = 1000 - page;
  if (span <= 0 || !(limit > 0.0f)) return 0.0f;
  const int bounded = std::clamp(position, 0, span);
  // Undoes ScrollBarFor only to within its truncation: position 313 with page 375 and limit 198
  // gives about -0.3, not 0.
  const float pan =
      limit * 2 * static_cast<float>(span - bounded) / static_cast<float>(span) - limit;
  return std::clamp(pan, -limit, limit);
}

QPoint WrapPointInClient(QPoint* point, int clientWidth, int clientHeight, bool wrapHorizontally,
                         bool wrapVertically) {
  const QPoint old = *point;
  if (wrapVertically) {
    // Both comparisons are strict, so a point just placed on an edge does not wrap back on the
    // next call. With a width of 800, x = -3 becomes 800, a jump of 803, and 800 then stays.
    if (point->y() > clientHeight) point->setY(0);
    else if (point->y() < 0) point->setY(clientHeight);
  }
  if (wrapHorizontally) {
    if (point->x() > clientWidth) point->setX(0);
    else if (point->x() < 0) point->setX(clientWidth);
  }
  return *point - old;
}

}  // namespace dantrel
