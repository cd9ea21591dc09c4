#pragma once
// Paints selection shapes into a mask: the rectangles, ellipses and
// polygons that the selection tools commit. A pixel belongs to a shape when
// its centre (x + 0.5, y + 0.5) lies inside it, so the results are exact
// and the same on every platform. Coordinates are picture pixels; what
// falls outside the mask is dropped.

#include <QPoint>
#include <cstdint>
#include <vector>

#include "util/pixelpass.h"

namespace dantrel {

class Image;

class MaskPainter {
 public:
  // Paints into the mask (not owned) with the value: 0x00FFFFFF selects,
  // 0 deselects.
  MaskPainter(Image* mask, uint32_t value) : mask_(mask), value_(value) {}

  // The rectangle with left/right and top/bottom in either order; right
  // and bottom are exclusive, so (10, 10, 20, 15) paints x 10..19 and
  // y 10..14.
  void Rect(const PixelRect& rect);
  // One pixel.
  void Pixel(const QPoint& at);
  // The ellipse inscribed in the rectangle (corners in either order). A
  // rectangle without width or height paints nothing.
  void Ellipse(const PixelRect& rect);
  // The polygon through the points, closed from the last back to the
  // first, filled by the nonzero winding rule (an area that the outline
  // goes round twice is inside too). Fewer than 3 points paint nothing.
  void Polygon(const std::vector<QPoint>& points);

 private:
  // Paints x from..to-1 of row y, clipped to the mask.
  void Span(int y, int from, int to);

  Image* mask_;
  uint32_t value_;
};

}  // namespace dantrel
