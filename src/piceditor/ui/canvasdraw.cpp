/*
 * Turns a selection mask into edge segments and strokes them, fills key-coloured pixels with a
 * backdrop, places and hit-tests resize handles, straightens drags and draws bitmaps with a
 * transparent colour. The functions keep no state between calls; results go to the caller's
 * objects or painter. Segments from BuildOutlineSegments are in picture pixels and have to be
 * mapped to window pixels before DrawOutlineSegments gets them. HitTestHandles relies on
 * GetHandlePoints and HandleEdgeCode numbering the handles in the same order.
 */
#include "piceditor/ui/canvasdraw.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <cstdlib>

#include "piceditor/image/image.h"

namespace dantrel {

namespace {

// Drops the top byte, so alpha has no part in the mask and key comparisons.
constexpr uint32_t kCanvasColourBits = 0x00FFFFFFu;

// A mask pixel selected for itself.
inline bool CanvasSelfSelected(uint32_t pixel) {
  return (pixel & kCanvasColourBits) == kCanvasColourBits;
}
// A mask pixel that counts as a selected neighbour.
inline bool CanvasNeighbourSelected(uint32_t pixel) { return (pixel & kCanvasColourBits) != 0; }

// Floor division by a positive divisor.
inline int CanvasFloorDiv(int value, int divisor) {
  // C++ division rounds toward zero, so -1 / 8 gives 0; the correction makes it -1. Without it the
  // values -7 to 7 would all share square 0, a square 15 pixels wide at the origin. An exact -8 /
  // 8 stays -1.
  const int q = value / divisor;
  return (value % divisor != 0 && value < 0) ? q - 1 : q;
}

}  // namespace

// A lone white pixel at (1, 1) in a larger black mask gives (1,1)-(2,1) for the top, (1,2)-(2,2)
// for the bottom, (1,1)-(1,2) for the left and (2,1)-(2,2) for the right.
void BuildOutlineSegments(const Image& mask, OutlineSegments* segments) {
  if (!segments) return;
  segments->clear();
  const int w = mask.Width();
  const int h = mask.Height();
  if (mask.IsNull() || w <= 0 || h <= 0) return;

  // Horizontal edges: a pixel has a top (bottom) edge when it is selected
  // and the pixel above (below) is not.
  for (int pass = 0; pass < 2; ++pass) {
    const bool bottom = pass == 1;
    for (int y = 0; y < h; ++y) {
      const uint32_t* row = mask.Row(y);
      const int ny = bottom ? y + 1 : y - 1;
      // Null beyond the first or last row, which counts as unselected, so a selection touching the
      // mask's border is still closed there.
      const uint32_t* side = (ny >= 0 && ny < h) ? mask.Row(ny) : nullptr;
      const int32_t edgeY = bottom ? y + 1 : y;
      int x = 0;
      while (x < w) {
        auto edge = [&](int at) {
          // A grey pixel such as 0x808080 gets no edge of its own, and it also suppresses the edge
          // of a white pixel next to it.
          return CanvasSelfSelected(row[at]) && !(side && CanvasNeighbourSelected(side[at]));
        };
        if (!edge(x)) {
          ++x;
          continue;
        }
        const int start = x;
        while (x < w && edge(x)) ++x;
        // x now stands one past the run, which is the edge coordinate of its right end: pixels 2
        // to 4 give a segment from 2 to 5.
        segments->push_back({start, edgeY, x, edgeY});
      }
    }
  }
  // Vertical edges, column by column.
  for (int pass = 0; pass < 2; ++pass) {
    const bool right = pass == 1;
    for (int x = 0; x < w; ++x) {
      const int nx = right ? x + 1 : x - 1;
      const bool hasSide = nx >= 0 && nx < w;
      const int32_t edgeX = right ? x + 1 : x;
      int y = 0;
      while (y < h) {
        auto edge = [&](int at) {
          const uint32_t* row = mask.Row(at);
          return CanvasSelfSelected(row[x]) && !(hasSide && CanvasNeighbourSelected(row[nx]));
        };
        if (!edge(y)) {
          ++y;
          continue;
        }
        const int start = y;
        while (y < h && edge(y)) ++y;
        segments->push_back({edgeX, start, edgeX, y});
      }
    }
  }
}

void DrawOutlineSegments(QPainter* painter, const OutlineSegments& segments,
                         const QPoint& offset, const QPen& pen) {
  if (!painter || segments.empty()) return;
  painter->save();
  QPen line(pen);
  // A flat cap leaves each line's last pixel out, as the platform's line
  // drawing of the original canvas did.
  line.setCapStyle(Qt::FlatCap);
  // A cosmetic pen keeps its width whatever scale the painter carries.
  line.setCosmetic(true);
  painter->setPen(line);
  painter->setRenderHint(QPainter::Antialiasing, false);

  QPolygon run;
  // Draws the points gathered so far as one polyline, so that a dash pattern runs on through the
  // joins instead of restarting at each segment.
  auto flush = [&]() {
    if (run.size() >= 2) painter->drawPolyline(run);
    run.clear();
  };
  // A start value far from expected coordinates. A first segment starting exactly here would be
  // taken as a continuation and lose its first point.
  QPoint previousEnd(-10000, -10000);
  for (const OutlineSegment& s : segments) {
    const QPoint from = QPoint(s.x1, s.y1) + offset;
    const QPoint to = QPoint(s.x2, s.y2) + offset;
    if (from != previousEnd) {
      flush();
      run.append(from);
    }
    run.append(to);
    previousEnd = to;
  }
  // The last run has no later segment to trigger its drawing.
  flush();
  painter->restore();
}

void FillKeyWithBackground(Image* picture, const QPoint& origin, uint32_t backdrop) {
  if (!picture || picture->IsNull()) return;
  const bool checker = backdrop == kBackdropChecker;
  // kBackdropBlack is a marker and not a colour to convert: the word written is 0, not 0x010101.
  const uint32_t solid = backdrop == kBackdropBlack ? 0u : ColorRefToPixel(backdrop);
  for (int y = 0; y < picture->Height(); ++y) {
    uint32_t* row = picture->Row(y);
    const int squareY = CanvasFloorDiv(y - origin.y(), 8);
    for (int x = 0; x < picture->Width(); ++x) {
      if (!IsKeyColor(row[x])) continue;
      if (!checker) {
        row[x] = solid;
        continue;
      }
      // With the origin at (10, 10), pixel (10, 10) has sum 0 and is white, while (9, 10) has sum
      // -1, which is odd, and is grey.
      const int square = CanvasFloorDiv(x - origin.x(), 8) + squareY;
      row[x] = (square & 1) == 0 ? kCheckerWhite : kCheckerGrey;
    }
  }
}

void GetHandlePoints(const PixelRect& r, QPoint points[kHandleCount]) {
  // Integer division drops the half: edges at 10 and 15 put the midpoint at 12.
  const int midX = (r.left + r.right) / 2;
  const int midY = (r.top + r.bottom) / 2;
  points[0] = QPoint(r.left, r.top);
  points[1] = QPoint(midX, r.top);
  points[2] = QPoint(r.right, r.top);
  points[3] = QPoint(r.right, midY);
  points[4] = QPoint(r.right, r.bottom);
  points[5] = QPoint(midX, r.bottom);
  points[6] = QPoint(r.left, r.bottom);
  points[7] = QPoint(r.left, midY);
}

uint32_t HandleEdgeCode(int index) {
  // The order has to match the points of GetHandlePoints, since HitTestHandles uses one index for
  // both.
  static constexpr uint32_t kCanvasHandleCodes[kHandleCount] = {
      kHandleLeft | kHandleTop,    kHandleTop,    kHandleTop | kHandleRight,   kHandleRight,
      kHandleRight | kHandleBottom, kHandleBottom, kHandleBottom | kHandleLeft, kHandleLeft,
  };
  return (index >= 0 && index < kHandleCount) ? kCanvasHandleCodes[index] : 0u;
}

bool HitTestHandles(const PixelRect& rect, const QPoint& point, uint32_t* code, float radius) {
  QPoint handles[kHandleCount];
  GetHandlePoints(rect, handles);
  // Squared distances are compared, which saves the square root. The limit itself is outside: with
  // radius 5, an offset of (3, 4) gives 25 and misses.
  const float limit = radius * radius;
  int best = -1;
  float bestDistance = 0.0f;
  for (int i = 0; i < kHandleCount; ++i) {
    const float dx = float(point.x()) - float(handles[i].x());
    const float dy = float(point.y()) - float(handles[i].y());
    const float d2 = dx * dx + dy * dy;
    if (d2 >= limit) continue;
    if (best < 0 || d2 < bestDistance) {
      best = i;
      bestDistance = d2;
    }
  }
  if (best < 0) return false;
  if (code) *code = HandleEdgeCode(best);
  return true;
}

void ConstrainDirection(const QPoint& anchor, QPoint* point) {
  if (!point) return;
  const int offsetX = point->x() - anchor.x();
  const int offsetY = point->y() - anchor.y();
  int dx = std::abs(offsetX);
  int dy = std::abs(offsetY);
  // Also keeps the division below from meeting a zero dy.
  if (dx == 0 || dy == 0) return;
  const float ratio = float(dx) / float(dy);
  // An offset of (30, -20) has ratio 1.5 and becomes (30, -30); (50, 20) has ratio 2.5 and becomes
  // (50, 0). At exactly 2 or 1/2 the smaller side is dropped.
  if (ratio > 0.5f && ratio < 2.0f) {
    dx = dy = std::max(dx, dy);
  } else if (dy < dx) {
    dy = 0;
  } else {
    dx = 0;
  }
  // The lengths above are absolute, so the signs of the original offset are put back to keep the
  // drag's direction.
  const int signX = offsetX < 0 ? -1 : 1;
  const int signY = offsetY < 0 ? -1 : 1;
  *point = QPoint(anchor.x() + signX * dx, anchor.y() + signY * dy);
}

void TransparentBlit(QPainter* painter, const QImage& bitmap, int x, int y, const QRect& source,
                     uint32_t keyColorRef) {
  if (!painter || bitmap.isNull()) return;
  // Clipped to the bitmap first; the part cut from the left or top is added to the destination
  // below. A source starting at -4 is thus drawn from x + 4, and the remaining pixels keep their
  // places.
  const QRect area = source.intersected(bitmap.rect());
  if (area.isEmpty()) return;
  // The source area with every key-coloured pixel made fully transparent
  // and every other one fully opaque, whatever alpha the bitmap holds.
  QImage words = bitmap.copy(area).convertToFormat(QImage::Format_RGB32);
  if (words.isNull()) return;
  const uint32_t key = ColorRefToPixel(keyColorRef);
  QImage cut(words.size(), QImage::Format_ARGB32);
  if (cut.isNull()) return;
  for (int row = 0; row < words.height(); ++row) {
    const auto* from = reinterpret_cast<const uint32_t*>(words.constScanLine(row));
    auto* to = reinterpret_cast<uint32_t*>(cut.scanLine(row));
    for (int col = 0; col < words.width(); ++col) {
      const uint32_t colour = from[col] & kCanvasColourBits;
      to[col] = colour == key ? 0u : (0xFF000000u | colour);
    }
  }
  painter->save();
  // Set explicitly because the caller's painter may carry another mode, under which the zero
  // pixels could erase the destination.
  painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter->drawImage(QPoint(x + (area.left() - source.left()), y + (area.top() - source.top())),
                     cut);
  painter->restore();
}

int FontHeightPixels(const QFont& font) { return QFontMetrics(font).height(); }

}  // namespace dantrel
