#pragma once
// The geometry of a floating paste: where it lands when it is made, how a
// drag of its frame or of one of its handles changes it, and which cursor
// each handle shows. Pure values, shared by the paste tool and its tests.

#include <QPoint>
#include <QSize>
#include <cstdint>

#include "piceditor/ui/canvasdraw.h"

namespace dantrel {

// The floating paste's rectangle in picture pixels. Right and bottom are
// exclusive; after a resize past the opposite edge it is inverted (right <
// left or bottom < top), which mirrors the pasted picture on that axis.
struct PasteRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool MirroredX() const { return right < left; }
  bool MirroredY() const { return bottom < top; }
  int Width() const { return right < left ? left - right : right - left; }
  int Height() const { return bottom < top ? top - bottom : bottom - top; }
  // The same rectangle with left <= right and top <= bottom.
  PasteRect Sorted() const;
  // Left and top included, right and bottom excluded (of the sorted one).
  bool Contains(QPoint p) const;
  bool operator==(const PasteRect&) const = default;
};

// The edges a drag moves, coded as the canvas handles code them
// (kHandleLeft ...); a move of the whole paste moves all four.
inline constexpr uint32_t kPasteEdgesAll = kHandleLeft | kHandleTop | kHandleRight | kHandleBottom;

// How many edges the code moves.
int PasteEdgeCount(uint32_t edges);

// The rectangle of a picture of pasteSize pasted into a picture of
// pictureSize, centred on the picture point shown at the view's centre.
// A paste larger than 90 % of the picture in its tighter direction is
// scaled down to that (proportions kept); a smaller one keeps its size.
PasteRect InitialPasteRect(QSize pasteSize, QSize pictureSize, QPoint viewCentre);

// The rectangle after a drag of delta picture pixels that moves the given
// edges. The flags name the edges as the user sees them, so on a mirrored
// axis the other value moves. An edge dragged onto the opposite one leaves
// a rectangle 1 pixel wide. With keepProportions and a corner drag, the
// width follows the new height in the proportions the rectangle had before
// the drag, the dragged corner moving and the opposite one staying.
PasteRect AdjustPasteRect(const PasteRect& before, uint32_t edges, QPoint delta,
                          bool keepProportions);

// The cursor (entry of the editor's cursor table) of a drag of these edges:
// the move cursor for all four, the resize cursors for a handle, the arrow
// for anything else.
int PasteCursorFor(uint32_t edges);

}  // namespace dantrel
