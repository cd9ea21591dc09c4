// The paste tool: placing the floating picture, moving and resizing it with
// its handles, mirroring, and applying or discarding it.
#include <gtest/gtest.h>

#include "piceditor/tools/pastegeometry.h"

namespace dantrel {
// Failing comparisons show the rectangle.
void PrintTo(const PasteRect& r, std::ostream* out) {
  *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}  // namespace dantrel

namespace {

using dantrel::AdjustPasteRect;
using dantrel::InitialPasteRect;
using dantrel::PasteRect;
using dantrel::kHandleBottom;
using dantrel::kHandleLeft;
using dantrel::kHandleRight;
using dantrel::kPasteEdgesAll;
using dantrel::kHandleTop;

TEST(DantrelPasteGeometry, InitialPlacement) {
  struct Case {
    QSize paste, picture;
    QPoint centre;
    PasteRect expected;
  };
  const Case cases[] = {
      // Twice the picture's width: scaled to 90 % of it, proportions kept.
      {{2000, 1000}, {1000, 1000}, {500, 500}, {50, 275, 950, 725}},
      // Small enough: its own size, centred on the view's centre.
      {{300, 200}, {1000, 1000}, {500, 500}, {350, 400, 650, 600}},
      {{300, 200}, {1000, 1000}, {120, 80}, {-30, -20, 270, 180}},
      // Exactly 90 % keeps its size; just above is scaled.
      {{900, 10}, {1000, 1000}, {0, 0}, {-450, -5, 450, 5}},
      {{1000, 500}, {1000, 1000}, {500, 500}, {50, 275, 950, 725}},
      // A long thin strip keeps at least one pixel on its short side.
      {{10000, 1}, {100, 100}, {50, 50}, {5, 50, 95, 51}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InitialPasteRect(c.paste, c.picture, c.centre), c.expected)
        << c.paste.width() << "x" << c.paste.height();
  }
}

TEST(DantrelPasteGeometry, DragsMoveTheEdgesTheUserSees) {
  const PasteRect r{100, 100, 200, 150};
  const PasteRect mirrored{200, 150, 100, 100};  // the same place, both axes mirrored
  struct Case {
    const char* what;
    PasteRect before;
    uint32_t edges;
    QPoint delta;
    PasteRect expected;
  };
  const Case cases[] = {
      {"move", r, kPasteEdgesAll, {7, -3}, {107, 97, 207, 147}},
      {"right edge", r, kHandleRight, {30, 99}, {100, 100, 230, 150}},
      {"top-left", r, kHandleLeft | kHandleTop, {10, 20}, {110, 120, 200, 150}},
      // Past the opposite edge: mirrored.
      {"right past left", r, kHandleRight, {-150, 0}, {100, 100, 50, 150}},
      // Onto the opposite edge: one pixel wide.
      {"right onto left", r, kHandleRight, {-100, 0}, {100, 100, 101, 150}},
      {"bottom onto top", r, kHandleBottom, {0, -50}, {100, 100, 200, 101}},
      // On a mirrored rectangle the right handle sits on the left value.
      {"mirrored right", mirrored, kHandleRight, {10, 0}, {210, 150, 100, 100}},
      {"mirrored top", mirrored, kHandleTop, {0, 5}, {200, 150, 100, 105}},
      {"mirrored move", mirrored, kPasteEdgesAll, {1, 1}, {201, 151, 101, 101}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdjustPasteRect(c.before, c.edges, c.delta, false), c.expected) << c.what;
  }
}

TEST(DantrelPasteGeometry, ShiftCornerKeepsTheProportionsOfThePress) {
  const PasteRect r{100, 100, 300, 200};  // 2:1
  const PasteRect mirroredX{300, 100, 100, 200};
  struct Case {
    const char* what;
    PasteRect before;
    uint32_t edges;
    QPoint delta;
    PasteRect expected;
  };
  const Case cases[] = {
      // The height decides; the dragged corner's x follows it.
      {"bottom-right", r, kHandleRight | kHandleBottom, {5, 50}, {100, 100, 400, 250}},
      {"top-left", r, kHandleLeft | kHandleTop, {-80, 40}, {180, 140, 300, 200}},
      {"bottom-left past top", r, kHandleLeft | kHandleBottom, {0, -150},
       {200, 100, 300, 50}},
      // Mirrored before the drag: the corner under the pointer moves, the
      // opposite one stays where it was.
      {"mirrored bottom-right", mirroredX, kHandleRight | kHandleBottom, {40, 50},
       {400, 100, 100, 250}},
      {"mirrored top-left", mirroredX, kHandleLeft | kHandleTop, {0, 50},
       {300, 150, 200, 200}},
      // An edge handle is not a corner: no constraint.
      {"right edge", r, kHandleRight, {10, 0}, {100, 100, 310, 200}},
      {"move", r, kPasteEdgesAll, {10, 10}, {110, 110, 310, 210}},
  };
  for (const Case& c : cases) {
    const PasteRect got = AdjustPasteRect(c.before, c.edges, c.delta, true);
    EXPECT_EQ(got, c.expected) << c.what;
    if (dantrel::PasteEdgeCount(c.edges) == 2)
      EXPECT_EQ(got.Width(), 2 * got.Height()) << c.what;
  }
}

TEST(DantrelPasteGeometry, HandleCursors) {
  struct Case {
    uint32_t edges;
    int cursor;
  };
  const Case cases[] = {
      {kPasteEdgesAll, 18},
      {kHandleTop, 19},
      {kHandleBottom, 19},
      {kHandleLeft, 20},
      {kHandleRight, 20},
      {kHandleLeft | kHandleTop, 21},
      {kHandleRight | kHandleBottom, 21},
      {kHandleTop | kHandleRight, 22},
      {kHandleLeft | kHandleBottom, 22},
      {0, 0},
      {kHandleLeft | kHandleRight, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(dantrel::PasteCursorFor(c.edges), c.cursor) << c.edges;
}

}  // namespace
