/*
 * Fills shapes in a mask one row at a time by setting pixels to a single value. Each shape works
 * out, for a row, which pixel centres lie inside it and passes a half-open range of columns to
 * Span(), which does the clipping and the writing. Rows are also limited to the mask beforehand,
 * so a shape far larger than the mask costs no extra loops.
 */
#include "piceditor/tools/maskpainter.h"

#include <algorithm>
#include <cmath>

#include "piceditor/image/image.h"

namespace dantrel {

namespace {

// A place where the outline crosses the current row's sample line: winding is 1 for an edge going
// down and -1 for one going up.
struct MaskPainterCrossing {
  double x;
  int winding;
};

}  // namespace

void MaskPainter::Span(int y, int from, int to) {
  if (!mask_ || mask_->IsNull() || y < 0 || y >= mask_->Height()) return;
  from = std::max(from, 0);
  to = std::min(to, mask_->Width());
  // Also covers ranges that are empty from the start or lie wholly to one side of the mask;
  // std::fill must not get a reversed range.
  if (from >= to) return;
  uint32_t* row = mask_->Row(y);
  std::fill(row + from, row + to, value_);
}

void MaskPainter::Rect(const PixelRect& rect) {
  const int left = std::min(rect.left, rect.right);
  const int right = std::max(rect.left, rect.right);
  const int top = std::min(rect.top, rect.bottom);
  const int bottom = std::max(rect.top, rect.bottom);
  if (!mask_) return;
  const int firstRow = std::max(top, 0);
  const int endRow = std::min(bottom, mask_->Height());
  for (int y = firstRow; y < endRow; ++y) Span(y, left, right);
}

void MaskPainter::Pixel(const QPoint& at) { Span(at.y(), at.x(), at.x() + 1); }

void MaskPainter::Ellipse(const PixelRect& rect) {
  const int left = std::min(rect.left, rect.right);
  const int right = std::max(rect.left, rect.right);
  const int top = std::min(rect.top, rect.bottom);
  const int bottom = std::max(rect.top, rect.bottom);
  // Equal sides would make rx or ry zero, and ry is a divisor below.
  if (!mask_ || left == right || top == bottom) return;
  const double cx = (double(left) + double(right)) / 2.0;
  const double cy = (double(top) + double(bottom)) / 2.0;
  const double rx = (double(right) - double(left)) / 2.0;
  const double ry = (double(bottom) - double(top)) / 2.0;
  const int firstRow = std::max(top, 0);
  const int endRow = std::min(bottom, mask_->Height());
  for (int y = firstRow; y < endRow; ++y) {
    const double ny = (y + 0.5 - cy) / ry;
    const double rest = 1.0 - ny * ny;
    // Keeps a negative value out of the square root.
    if (rest < 0.0) continue;
    // Pixel centres x + 0.5 within cx +- half.
    const double half = rx * std::sqrt(rest);
    // For the rectangle (0, 0, 4, 4), row 0 has ny -0.75 and half about 1.32, giving from 1 and to
    // 3, so x 1..2 is painted. Row 1 has half about 1.94 and paints x 0..3.
    const int from = int(std::ceil(cx - half - 0.5));
    const int to = int(std::floor(cx + half - 0.5)) + 1;
    Span(y, from, to);
  }
}

void MaskPainter::Polygon(const std::vector<QPoint>& points) {
  if (!mask_ || mask_->IsNull() || points.size() < 3) return;
  int top = points.front().y();
  int bottom = top;
  for (const QPoint& p : points) {
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
  }
  top = std::max(top, 0);
  bottom = std::min(bottom, mask_->Height());
  std::vector<MaskPainterCrossing> crossings;
  const size_t n = points.size();
  for (int y = top; y < bottom; ++y) {
    // Vertices lie on whole pixels, so no vertex sits on the sample line.
    const double sample = y + 0.5;
    crossings.clear();
    for (size_t i = 0; i < n; ++i) {
      const QPoint& a = points[i];
      const QPoint& b = points[(i + 1) % n];
      // A horizontal edge never crosses the sample line, and skipping it keeps the division for t
      // away from zero.
      if (a.y() == b.y()) continue;
      const bool down = b.y() > a.y();
      const double y0 = down ? a.y() : b.y();
      const double y1 = down ? b.y() : a.y();
      if (sample < y0 || sample >= y1) continue;
      const double t = (sample - a.y()) / double(b.y() - a.y());
      crossings.push_back({a.x() + t * (b.x() - a.x()), down ? 1 : -1});
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const MaskPainterCrossing& l, const MaskPainterCrossing& r) { return l.x < r.x; });
    int winding = 0;
    // Stops before the last crossing, because the closed outline's windings sum to zero there and
    // nothing lies beyond it.
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += crossings[i].winding;
      if (winding == 0) continue;
      // Pixels whose centre lies in [x_i, x_i+1).
      const int from = int(std::ceil(crossings[i].x - 0.5));
      const int to = int(std::ceil(crossings[i + 1].x - 0.5));
      Span(y, from, to);
    }
  }
}

}  // namespace dantrel
