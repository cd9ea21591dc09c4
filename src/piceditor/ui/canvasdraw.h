#pragma once
// Helpers that the canvas, the tools and the owner-drawn controls share to
// draw on the canvas and to interact with it: the selection outline built
// from the mask and drawn as marching ants, the backdrop shown through
// transparent pixels, the eight resize handles of a placed picture, the
// constraint of a drag to a horizontal, vertical or diagonal line, a blit
// with a transparent colour, moving a child window only when it has to move,
// and a font's height in pixels.
//
// Everything here draws through QPainter or writes picture words directly,
// so it runs headless.

#include <QPoint>
#include <QRect>
#include <cstdint>
#include <vector>

#include "util/pixelpass.h"

class QFont;
class QImage;
class QPainter;
class QPen;

namespace dantrel {

class Image;

// One edge of the selection outline, in picture pixel coordinates along
// pixel edges (the edge between rows y - 1 and y has the y coordinate y).
struct OutlineSegment {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  friend bool operator==(const OutlineSegment&, const OutlineSegment&) = default;
};
using OutlineSegments = std::vector<OutlineSegment>;

// The outline of a selection mask. A mask pixel is selected for itself when
// its colour is 0xFFFFFF and counts as a selected neighbour when its colour
// is not 0. The list is cleared first, then filled in four passes: the top
// edges row by row from the top (left to right), the bottom edges likewise,
// then the left edges column by column from the left (top to bottom), and
// the right edges likewise. Each segment covers one maximal run. An empty
// list means that nothing is selected.
void BuildOutlineSegments(const Image& mask, OutlineSegments* segments);

// Draws the segments (already in window pixels) moved by the offset, with
// the pen, as connected lines: a segment that starts where the one before
// it ended continues the line. As with the platform's line drawing, the
// last pixel of each line is left out. Nothing for an empty list. The
// painter's pen is restored.
void DrawOutlineSegments(QPainter* painter, const OutlineSegments& segments,
                         const QPoint& offset, const QPen& pen);

// The canvas backdrop colour setting: 0 asks for the checkerboard, this
// value for black, anything else is an interface colour (0x00BBGGRR).
inline constexpr uint32_t kBackdropChecker = 0;
inline constexpr uint32_t kBackdropBlack = 0x010101;
// The checkerboard's colours (pixel order).
inline constexpr uint32_t kCheckerWhite = 0x00FFFFFFu;
inline constexpr uint32_t kCheckerGrey = 0x00C8C8C8u;

// Paints the transparent (key-coloured) pixels of the picture with the
// backdrop; every other pixel stays as it is, alpha included. The
// checkerboard has 8 x 8 squares, the one whose top-left corner lies at the
// origin being white.
void FillKeyWithBackground(Image* picture, const QPoint& origin, uint32_t backdrop);

// The edge flags of a handle's code: one byte per edge that it moves.
inline constexpr uint32_t kHandleLeft = 0x00000001u;
inline constexpr uint32_t kHandleTop = 0x00000100u;
inline constexpr uint32_t kHandleRight = 0x00010000u;
inline constexpr uint32_t kHandleBottom = 0x01000000u;
inline constexpr int kHandleCount = 8;

// The eight handle points of a rectangle, clockwise from the top-left
// corner: corners and edge midpoints (midpoints by integer division).
void GetHandlePoints(const PixelRect& rect, QPoint points[kHandleCount]);
// The edges that handle index moves (0 for an index outside 0..7).
uint32_t HandleEdgeCode(int index);

// Finds the handle nearest to the point among those closer than the
// radius (ties keep the earlier handle) and writes its edge code. False,
// leaving the code alone, when none is close enough.
bool HitTestHandles(const PixelRect& rect, const QPoint& point, uint32_t* code, float radius);

// Constrains the point's offset from the anchor to a horizontal, vertical
// or 45-degree line: an offset whose ratio lies strictly between 1/2 and 2
// becomes diagonal (both sides the larger one), any other loses its smaller
// side. A purely horizontal or vertical offset is left as it is.
void ConstrainDirection(const QPoint& anchor, QPoint* point);

// Draws the source rectangle of the bitmap at (x, y) unscaled, leaving out
// the pixels whose colour is the key (an interface colour 0x00BBGGRR; the
// alpha byte never counts): the destination shows through there.
void TransparentBlit(QPainter* painter, const QImage& bitmap, int x, int y, const QRect& source,
                     uint32_t keyColorRef);

// A font's line height in pixels.
int FontHeightPixels(const QFont& font);

// Moves a child window to the rectangle (in the parent's client
// coordinates) unless it is already there; repaints it when asked and it
// moved. True when it moved. Any widget type with mapTo, size, setGeometry
// and update will do, so this header does not pull in the widgets.
template <class Widget>
bool MoveChildIfChanged(Widget* parent, Widget* child, const QRect& rect, bool repaint) {
  if (!parent || !child) return false;
  const QRect current(child->mapTo(parent, QPoint(0, 0)), child->size());
  if (current == rect) return false;
  child->setGeometry(rect);
  if (repaint) child->update();
  return true;
}

}  // namespace dantrel
