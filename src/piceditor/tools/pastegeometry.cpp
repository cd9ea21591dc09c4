#include "piceditor/tools/pastegeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dantrel {

PasteRect PasteRect::Sorted() const {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right),
          std::max(top, bottom)};
}

bool PasteRect::Contains(QPoint p) const {
  const PasteRect s = Sorted();
  return p.x() >= s.left && p.x() < s.right && p.y() >= s.top && p.y() < s.bottom;
}

int PasteEdgeCount(uint32_t edges) {
  int count = 0;
  for (uint32_t flag : {kHandleLeft, kHandleTop, kHandleRight, kHandleBottom})
    if (edges & flag) ++count;
  return count;
}

PasteRect InitialPasteRect(QSize pasteSize, QSize pictureSize, QPoint viewCentre) {
  PasteRect rect{0, 0, pasteSize.width(), pasteSize.height()};
  if (pictureSize.width() > 0 && pictureSize.height() > 0) {
    const float r = std::max(float(pasteSize.width()) / float(pictureSize.width()),
                             float(pasteSize.height()) / float(pictureSize.height()));
    if (r > 0.9f) {
      // A long thin paste must not shrink to nothing on its short side.
      rect.right = std::max(1, int(std::lround(float(pasteSize.width()) * 0.9f / r)));
      rect.bottom = std::max(1, int(std::lround(float(pasteSize.height()) * 0.9f / r)));
    }
  }
  const int dx = viewCentre.x() - (rect.right - rect.left) / 2;
  const int dy = viewCentre.y() - (rect.bottom - rect.top) / 2;
  return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

namespace {

// One axis of a drag: low and high are the rectangle's left and right (or
// top and bottom) values; lowFlag and highFlag say whether the user drags
// the edge shown on the low and on the high side. Answers which value the
// drag moved: -1 none or both, 0 the low value, 1 the high value.
int PasteMoveAxis(int& low, int& high, bool lowFlag, bool highFlag, int delta) {
  const bool inverted = !(low < high);
  const bool movesLow = inverted ? highFlag : lowFlag;
  const bool movesHigh = inverted ? lowFlag : highFlag;
  if (movesLow) low += delta;
  if (movesHigh) high += delta;
  if (high == low) high += 1;
  if (movesLow != movesHigh) return movesLow ? 0 : 1;
  return -1;
}

// Places the moved value at the given distance from the one that stays, on
// the side where it lies now.
void PastePlaceFrom(int anchor, int& moved, int distance) {
  if (moved < anchor) {
    moved = anchor - distance;
  } else if (moved > anchor) {
    moved = anchor + distance;
  } else {
    moved = anchor;
  }
}

}  // namespace

PasteRect AdjustPasteRect(const PasteRect& before, uint32_t edges, QPoint delta,
                          bool keepProportions) {
  PasteRect r = before;
  const int movedX = PasteMoveAxis(r.left, r.right, edges & kHandleLeft,
                                   edges & kHandleRight, delta.x());
  PasteMoveAxis(r.top, r.bottom, edges & kHandleTop, edges & kHandleBottom, delta.y());
  if (keepProportions && PasteEdgeCount(edges) == 2 && movedX >= 0 && before.Height() > 0) {
    const double ratio = double(before.Width()) / double(before.Height());
    const int w = std::max(1, int(std::lround(double(r.Height()) * ratio)));
    if (movedX == 1) {
      PastePlaceFrom(r.left, r.right, w);
    } else {
      PastePlaceFrom(r.right, r.left, w);
    }
  }
  return r;
}

int PasteCursorFor(uint32_t edges) {
  switch (edges) {
    case kPasteEdgesAll:
      return 18;
    case kHandleTop:
    case kHandleBottom:
      return 19;
    case kHandleLeft:
    case kHandleRight:
      return 20;
    case kHandleLeft | kHandleTop:
    case kHandleRight | kHandleBottom:
      return 21;
    case kHandleTop | kHandleRight:
    case kHandleLeft | kHandleBottom:
      return 22;
    default:
      return 0;
  }
}

}  // namespace dantrel
