// The selection tools: shapes painted into the mask (pixels checked by
// hand) and the tools driven by synthetic input through the canvas logic.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "piceditor/app/editorsettings.h"
#include "piceditor/image/image.h"
#include "piceditor/pictures.h"
#include "piceditor/toolbench.h"
#include "piceditor/tools/maskpainter.h"
#include "piceditor/tools/selectpathtools.h"
#include "piceditor/tools/selecttool.h"

namespace {

// Checks selection in two stages: shapes are painted straight into small masks and compared as
// text, then mouse and key input goes through the canvas logic and the results are read back. A
// press starts a shape, moves extend it, and a release or closing click commits it to the scene's
// mask, normally as one undo step. Each tools test therefore looks at the mask, the history and
// often the mouse capture together. Cases in a loop share one scene, view and app, so they reset
// the mask, and where steps are counted the history, before they draw.
constexpr uint32_t kSel = 0x00FFFFFFu;

// The mask as rows of '#' (selected) and '.' (not), one row a line.
std::string MaskRows(const dantrel::Image& mask) {
  std::string text;
  for (int y = 0; y < mask.Height(); ++y) {
    for (int x = 0; x < mask.Width(); ++x) {
      const uint32_t p = mask.Pixel(x, y);
      // A value other than kSel and 0 shows as '?', so a pixel with a wrong colour or a set high
      // byte fails the comparison instead of passing for selected or not.
      text += p == kSel ? '#' : p == 0 ? '.' : '?';
    }
    text += '\n';
  }
  return text;
}

// The expected rows fit a rule that a pixel belongs to a shape when its centre lies inside. In the
// right triangle, pixel (2, 0) has its centre at 2.5 + 0.5 = 3, below 4, and is painted; pixel (3,
// 0) gives 4, on the slanted edge, and is not. In the 5 x 5 circle the corner pixel is 2 and 2
// away from the centre, 8 squared against 6.25, so it stays out.
TEST(DantrelMaskPainter, ShapesByHand) {
  struct Case {
    const char* name;
    int w, h;
    // A plain function pointer, so the lambdas in the table cannot capture anything and must spell
    // out their own coordinates.
    void (*paint)(dantrel::MaskPainter&);
    const char* expected;
  };
  const Case cases[] = {
      {"rectangle, right and bottom exclusive", 6, 4,
       [](dantrel::MaskPainter& p) { p.Rect({1, 1, 4, 3}); },
       "......\n.###..\n.###..\n......\n"},
      {"rectangle given corner to corner backwards", 6, 4,
       [](dantrel::MaskPainter& p) { p.Rect({4, 3, 1, 1}); },
       "......\n.###..\n.###..\n......\n"},
      {"rectangle cut at the edges", 4, 3,
       [](dantrel::MaskPainter& p) { p.Rect({-5, 2, 2, 9}); },
       "....\n....\n##..\n"},
      {"one pixel", 3, 3, [](dantrel::MaskPainter& p) { p.Pixel({1, 2}); }, "...\n...\n.#.\n"},
      {"circle in 5 x 5", 5, 5, [](dantrel::MaskPainter& p) { p.Ellipse({0, 0, 5, 5}); },
       ".###.\n#####\n#####\n#####\n.###.\n"},
      {"ellipse 1 pixel high", 5, 3, [](dantrel::MaskPainter& p) { p.Ellipse({1, 1, 4, 2}); },
       ".....\n.###.\n.....\n"},
      {"flat ellipse paints nothing", 3, 3,
       [](dantrel::MaskPainter& p) { p.Ellipse({0, 1, 3, 1}); }, "...\n...\n...\n"},
      {"right triangle", 4, 4,
       [](dantrel::MaskPainter& p) { p.Polygon({{0, 0}, {4, 0}, {0, 4}}); },
       "###.\n##..\n#...\n....\n"},
      {"polygon square equals the rectangle", 5, 4,
       [](dantrel::MaskPainter& p) { p.Polygon({{1, 1}, {4, 1}, {4, 3}, {1, 3}}); },
       ".....\n.###.\n.###.\n.....\n"},
      // A figure eight: the two lobes wind in opposite directions.
      {"figure eight", 8, 2,
       [](dantrel::MaskPainter& p) { p.Polygon({{0, 0}, {8, 2}, {8, 0}, {0, 2}}); },
       "##....##\n##....##\n"},
      // A square traced twice winds twice: still inside by the winding rule.
      {"square traced twice", 4, 4,
       [](dantrel::MaskPainter& p) {
         // Each pixel inside has winding number 2. An even-odd rule would count that as outside
         // and leave the square empty, so this case tells the two fill rules apart.
         p.Polygon({{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}, {3, 1}, {3, 3}, {1, 3}});
       },
       "....\n.##.\n.##.\n....\n"},
      {"two points paint nothing", 3, 3,
       [](dantrel::MaskPainter& p) { p.Polygon({{0, 0}, {3, 3}}); }, "...\n...\n...\n"},
  };
  for (const Case& c : cases) {
    // A fresh zeroed mask for each case. It is declared before the painter, which writes through
    // the raw pointer, and so outlives it.
    auto mask = dantreltest::UniformPicture(c.w, c.h, 0);
    dantrel::MaskPainter painter(mask.get(), kSel);
    c.paint(painter);
    EXPECT_EQ(MaskRows(*mask), c.expected) << c.name;
  }
}

// The painter writes the value it was given, so painting 0 into a full mask deselects. The
// rectangle from 1 to 3 clears columns 1 and 2 and leaves 0 and 3 selected.
TEST(DantrelMaskPainter, ZeroDeselects) {
  auto mask = dantreltest::UniformPicture(4, 2, kSel);
  dantrel::MaskPainter painter(mask.get(), 0);
  painter.Rect({1, 0, 3, 2});
  EXPECT_EQ(MaskRows(*mask), "#..#\n#..#\n");
}

}  // namespace

// ---- The tools through the canvas logic ----------------------------------------------------

namespace {

using dantrel::SelectTool;
using dantrel::Tool;
namespace classids = dantrel::classids;

// Adds mask comparison and polygon helpers to the tool bench. The members are public because the
// lambdas in the test tables reach them through a reference to this class, which protected access
// would not permit from inside the derived test classes.
class DantrelSelectTools : public dantreltest::ToolBench {
 public:
  // The selection as it stands, copied.
  std::unique_ptr<dantrel::Image> MaskNow() const { return scene_->Mask()->Clone(); }
  // Compares the whole mask, not just the area a test draws in, so stray pixels elsewhere fail
  // too. The scene must have a mask, since the pointer is dereferenced unchecked.
  bool MaskIs(const dantrel::Image& expected) const {
    return dantreltest::SamePixels(*scene_->Mask(), expected);
  }
  // The cast is unchecked: call this only while the polygon tool is the current one. After a
  // switch to another tool the pointer would have the wrong type.
  dantrel::SelectPolyTool* Poly() const {
    return static_cast<dantrel::SelectPolyTool*>(CurrentTool());
  }
  // A click at the picture point after a move there, as the pointer gets there.
  void MoveAndClick(int x, int y) {
    Move(At(x, y));
    Click(At(x, y));
  }
};

// Without a modifier a drag replaces the selection, SHIFT adds to it and CTRL subtracts from it;
// with nothing selected CTRL replaces as well. In the subtract case the drag takes columns 2 and 3
// from row 2 down out of the square covering 1 to 4, which leaves row 1 whole and columns 1 and 4
// on rows 2 to 4.
TEST_F(DantrelSelectTools, RectangleModes) {
  struct Case {
    const char* name;
    bool existing;  // x 1..4, y 1..4 selected before
    bool shift, ctrl;
    QPoint from, to;  // picture points
    const char* expected;
  };
  const Case cases[] = {
      {"replace", true, false, false, {6, 2}, {9, 6},
       "..........\n..........\n......###.\n......###.\n......###.\n......###.\n"},
      {"add with SHIFT", true, true, false, {6, 2}, {9, 6},
       "..........\n.####.....\n.####.###.\n.####.###.\n.####.###.\n......###.\n"},
      {"subtract with CTRL", true, false, true, {2, 2}, {4, 8},
       "..........\n.####.....\n.#..#.....\n.#..#.....\n.#..#.....\n..........\n"},
      {"CTRL without a selection replaces", false, false, true, {2, 2}, {4, 4},
       "..........\n..........\n..##......\n..##......\n..........\n..........\n"},
      {"dragged backwards", false, false, false, {5, 4}, {2, 1},
       "..........\n..###.....\n..###.....\n..###.....\n..........\n..........\n"},
  };
  for (const Case& c : cases) {
    scene_->SetMask(c.existing ? MaskWith(1, 1, 5, 5) : MaskWith(0, 0, 0, 0));
    // Going through the pan tool makes the next call a real change of tool, so a case does not
    // start on the tool the previous one left in use.
    Use(classids::PanTool);
    Use(classids::SelectRectTool);
    // The modifiers must be down before the press, because that is when the mode is chosen, and
    // they are let go only after the drag has ended.
    Shift(c.shift);
    Ctrl(c.ctrl);
    Move(At(c.from.x(), c.from.y()));
    Drag(At(c.from.x(), c.from.y()), At(c.to.x(), c.to.y()));
    Shift(false);
    Ctrl(false);
    EXPECT_EQ(MaskCorner(10, 6), c.expected) << c.name;
    EXPECT_EQ(app_->GetUndoName(), QStringLiteral("Select Rectangle")) << c.name;
  }
}

// The end point of a drag lies just outside the selection: from (10, 10) to (20, 15) the last
// selected pixel is (19, 14). The selection bounds use the same exclusive right and bottom.
TEST_F(DantrelSelectTools, RectangleCoversRightAndBottomExclusive) {
  Use(classids::SelectRectTool);
  Drag(At(10, 10), At(20, 15));
  const PixelRect bounds = scene_->GetSelectionBounds();
  EXPECT_EQ(bounds.left, 10);
  EXPECT_EQ(bounds.top, 10);
  EXPECT_EQ(bounds.right, 20);
  EXPECT_EQ(bounds.bottom, 15);
  EXPECT_TRUE(MaskIs(*MaskWith(10, 10, 20, 15)));
}

TEST_F(DantrelSelectTools, ReplacePressHidesTheOldSelectionAndEscapeBringsItBack) {
  scene_->SetMask(MaskWith(1, 1, 5, 5));
  Use(classids::SelectRectTool);
  Press(At(30, 30));
  // In replace mode the press alone already empties the mask, before any shape exists. The tool
  // therefore has to keep the old selection for a cancel, for undo and for telling whether
  // anything changed.
  EXPECT_FALSE(scene_->HasSelection());
  Move(At(40, 40));
  EXPECT_FALSE(KeyDown(Tool::kKeyEscape));
  EXPECT_TRUE(MaskIs(*MaskWith(1, 1, 5, 5)));
  EXPECT_TRUE(scene_->HasSelection());
  EXPECT_FALSE(view_->HasCapture());
  // The button is still down after Escape, so its release arrives later. It must find no shape to
  // commit and leave both the restored mask and the empty history alone.
  Release(At(40, 40));
  EXPECT_TRUE(MaskIs(*MaskWith(1, 1, 5, 5)));
  EXPECT_EQ(HistoryCount(), 0);
}

// During a rectangle drag either of the other buttons acts like Escape. The polygon tool differs:
// there a middle drag pans with the shape kept open, and a right press finishes it.
TEST_F(DantrelSelectTools, MiddleOrRightPressCancelsTheShape) {
  for (bool middle : {true, false}) {
    scene_->SetMask(MaskWith(1, 1, 5, 5));
    Use(classids::PanTool);
    Use(classids::SelectRectTool);
    Press(At(30, 30));
    Move(At(40, 40));
    if (middle) {
      MiddlePress(At(40, 40));
      MiddleRelease(At(40, 40));
    } else {
      RightPress(At(40, 40));
      RightRelease(At(40, 40));
    }
    // The left button's own release comes after the cancel and must not commit the abandoned
    // rectangle.
    Release(At(40, 40));
    EXPECT_TRUE(MaskIs(*MaskWith(1, 1, 5, 5))) << (middle ? "middle" : "right");
    EXPECT_EQ(HistoryCount(), 0);
  }
}

// A press and release less than 2 canvas pixels apart count as a click, not as a tiny shape. A
// click deselects only in replace mode with something selected, and then records one step whose
// undo returns the mask from before the press. In the other cases neither mask nor history may
// change.
TEST_F(DantrelSelectTools, ClicksChangeTheSelectionOnlyWhenTheyDeselect) {
  struct Case {
    const char* name;
    bool existing;
    bool shift;
    QPoint at;
    bool deselects;
  };
  const Case cases[] = {
      {"replace, outside the selection", true, false, {30, 30}, true},
      {"replace, inside the selection", true, false, {2, 2}, true},
      {"no selection", false, false, {30, 30}, false},
      {"add mode", true, true, {30, 30}, false},
  };
  for (const Case& c : cases) {
    // The step counts below are absolute, so steps left by the previous case have to go first.
    app_->ClearHistory();
    scene_->SetMask(c.existing ? MaskWith(1, 1, 5, 5) : MaskWith(0, 0, 0, 0));
    auto before = MaskNow();
    Use(classids::PanTool);
    Use(classids::SelectRectTool);
    Shift(c.shift);
    Press(At(c.at.x(), c.at.y()));
    Move(At(c.at.x() + 1, c.at.y() + 1));  // less than 2 canvas pixels
    Release(At(c.at.x() + 1, c.at.y() + 1));
    Shift(false);
    if (c.deselects) {
      EXPECT_FALSE(scene_->HasSelection()) << c.name;
      EXPECT_EQ(HistoryCount(), 1) << c.name;
      EXPECT_EQ(app_->GetUndoName(), QStringLiteral("Select None")) << c.name;
      app_->Undo();
      EXPECT_TRUE(MaskIs(*before)) << c.name;
    } else {
      EXPECT_TRUE(MaskIs(*before)) << c.name;
      EXPECT_EQ(HistoryCount(), 0) << c.name;
    }
  }
}

// The finished mask is compared with the one from before the press, not with the emptied mask seen
// during the drag. Drawing the same rectangle again thus records nothing although the selection
// was hidden in between. That drag starts at (5, 5), just outside the selection's exclusive
// corner, because a press inside would pick the selection up and move it.
TEST_F(DantrelSelectTools, AShapeThatChangesNothingRecordsNothing) {
  struct Case {
    const char* name;
    bool shift;
    QPoint from, to;
  };
  const Case cases[] = {
      {"the same rectangle again", false, {5, 5}, {1, 1}},
      {"adding what is selected", true, {2, 2}, {4, 4}},
  };
  for (const Case& c : cases) {
    app_->ClearHistory();
    scene_->SetMask(MaskWith(1, 1, 5, 5));
    Use(classids::PanTool);
    Use(classids::SelectRectTool);
    Shift(c.shift);
    Drag(At(c.from.x(), c.from.y()), At(c.to.x(), c.to.y()));
    Shift(false);
    EXPECT_TRUE(MaskIs(*MaskWith(1, 1, 5, 5))) << c.name;
    EXPECT_EQ(HistoryCount(), 0) << c.name;
    EXPECT_TRUE(app_->GetUndoName().isEmpty()) << c.name;
  }
}

// SHIFT has two jobs. If holding it at the press is what switched the mode to add, it does not
// also square the shape. If the mode would have been the same without it, because add is the
// default or because nothing is selected, it squares the rectangle. Pressed later in the drag it
// can no longer change the mode and always squares in these cases.
TEST_F(DantrelSelectTools, ShiftSquaresUnlessItChoseTheAddMode) {
  struct Case {
    const char* name;
    int defaultMode;
    bool existing;      // x 0..1, y 0..1
    bool shiftAtPress;  // else pressed during the drag
    bool squared;
  };
  const Case cases[] = {
      {"SHIFT during a replace drag", SelectTool::kReplace, true, false, true},
      {"SHIFT at the press adds", SelectTool::kReplace, true, true, false},
      {"SHIFT with add as the default", SelectTool::kAdd, true, true, true},
      {"SHIFT without a selection replaces", SelectTool::kReplace, false, true, true},
  };
  for (const Case& c : cases) {
    // The setting outlasts the case, so each case writes its own default.
    app_->Settings().selectMode = c.defaultMode;
    scene_->SetMask(c.existing ? MaskWith(0, 0, 2, 2) : MaskWith(0, 0, 0, 0));
    Use(classids::PanTool);
    Use(classids::SelectRectTool);
    Shift(c.shiftAtPress);
    Press(At(10, 10));
    // SHIFT is down for the move and release in every case; the cases differ only in whether it
    // was already down at the press.
    Shift(true);
    Move(At(20, 14));
    Release(At(20, 14));
    Shift(false);
    // Squared: 4 x 4 from (10, 10); else 10 x 4.
    EXPECT_EQ(scene_->Mask()->Pixel(13, 13), 0x00FFFFFFu) << c.name;
    EXPECT_EQ(scene_->Mask()->Pixel(19, 10), c.squared ? 0u : 0x00FFFFFFu) << c.name;
    // Column 14 is the first one past the squared shape, so this probe catches a square that is
    // one pixel too wide.
    EXPECT_EQ(scene_->Mask()->Pixel(14, 10), c.squared ? 0u : 0x00FFFFFFu) << c.name;
  }
}

TEST_F(DantrelSelectTools, ZoomedInADragInsideOnePixelSelectsIt) {
  // The drag spans 4 by 5 canvas pixels, enough not to count as a click, yet both ends fall within
  // picture pixel 32. The selection must then be that whole pixel, not an empty rectangle.
  view_->SetZoom(16.0f);
  Use(classids::SelectRectTool);
  // At zoom 16 picture pixel 32 covers canvas pixels 36 to 51.
  Drag(QPoint(38, 38), QPoint(42, 43));
  EXPECT_TRUE(MaskIs(*MaskWith(32, 32, 33, 33)));
}

TEST_F(DantrelSelectTools, MovingTheSelection) {
  scene_->SetMask(MaskWith(1, 1, 5, 5));
  const auto original = MaskNow();
  Use(classids::SelectRectTool);
  // Hovering over a selected pixel already shows the move cursor, announcing that a press here
  // will drag the selection instead of starting a rectangle.
  Move(At(2, 2));
  EXPECT_EQ(view_->ViewCursor(), Tool::kCursorMoveSelection);
  Press(At(2, 2));
  Move(At(7, 3));
  // The view holds the drag as a pair of points whose difference is the shift, here (7, 3) less
  // (2, 2). After the release the difference must be zero again, or the outline would be drawn
  // shifted from the mask that has really moved.
  EXPECT_EQ(view_->MoveOffsetTo() - view_->MoveOffsetFrom(), QPoint(5, 1));
  EXPECT_TRUE(MaskIs(*original));  // only the outline moves while dragging
  Release(At(7, 3));
  EXPECT_EQ(view_->MoveOffsetTo() - view_->MoveOffsetFrom(), QPoint(0, 0));
  EXPECT_TRUE(MaskIs(*MaskWith(6, 2, 10, 6)));
  EXPECT_EQ(app_->GetUndoName(), QStringLiteral("Move Selection"));
  app_->Undo();
  EXPECT_TRUE(MaskIs(*original));
}

TEST_F(DantrelSelectTools, MovingPastTheEdgeLosesPixelsUntilUndo) {
  // Six columns wide and touching the right edge of the picture. Moving by 5 would put it at 63 to
  // 69, so only column 63 stays; moving back by 5 carries that single column to 58.
  scene_->SetMask(MaskWith(58, 10, 64, 12));
  const auto original = MaskNow();
  Use(classids::SelectRectTool);
  Move(At(60, 10));
  Drag(At(60, 10), At(65, 10));
  EXPECT_TRUE(MaskIs(*MaskWith(63, 10, 64, 12)));
  // Moving back does not bring the lost pixels back...
  Move(At(63, 10));
  Drag(At(63, 10), At(58, 10));
  EXPECT_TRUE(MaskIs(*MaskWith(58, 10, 59, 12)));
  // ...undo does.
  app_->Undo();
  // Each of the two moves is a step of its own, so it takes a second undo to reach the full mask.
  app_->Undo();
  EXPECT_TRUE(MaskIs(*original));
}

TEST_F(DantrelSelectTools, EllipseAndCircle) {
  Use(classids::SelectEllipseTool);
  // The drag gives the same rows as the painter's 5 x 5 circle, since the end point is exclusive
  // here as well.
  Drag(At(0, 0), At(5, 5));
  EXPECT_EQ(MaskCorner(6, 6), ".###..\n#####.\n#####.\n#####.\n.###..\n......\n");
  EXPECT_EQ(app_->GetUndoName(), QStringLiteral("Select Ellipse"));
  // SHIFT makes a circle of the shorter side.
  scene_->SetMask(MaskWith(0, 0, 0, 0));
  // Nothing is selected and SHIFT comes after the press, so it can only constrain the shape: 9 x 5
  // becomes 5 x 5 from the starting corner.
  Press(At(0, 0));
  Shift(true);
  Move(At(9, 5));
  Release(At(9, 5));
  Shift(false);
  EXPECT_EQ(MaskCorner(9, 6),
            ".###.....\n#####....\n#####....\n#####....\n.###.....\n.........\n");
}

// The overlay marks on a white canvas: which of the listed canvas pixels
// were drawn on.
std::string OverlayPixels(dantrel::ToolBase* tool, std::initializer_list<QPoint> probes) {
  QImage canvas(72, 72, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    // The painter has its own scope because it must finish with the image before the pixels are
    // read.
    QPainter painter(&canvas);
    tool->DrawOverlay(&painter);
  }
  std::string marks;
  // Whatever is not opaque white counts as drawn, which leaves the overlay's colours open; a white
  // part of the outline would read as undrawn.
  for (const QPoint& p : probes) marks += canvas.pixel(p) == 0xFFFFFFFFu ? '.' : '#';
  return marks;
}

TEST_F(DantrelSelectTools, OverlaysOutlineTheShapeBeingDrawn) {
  // Picture (10, 10) to (20, 15) is canvas (14, 14) to (24, 19): the outline
  // covers columns 14 to 24 and rows 14 to 19, hollow inside.
  const std::initializer_list<QPoint> probes = {{14, 14}, {24, 19}, {24, 14}, {14, 19},
                                                {25, 19}, {24, 20}, {13, 14}, {18, 16}};
  // The first four probes are the corners of the outline. The others lie just right of it, just
  // below it, just left of it and in its middle, so the expected marks pin down its exact extent.
  // The zoom rectangle has to draw the same outline as the selection rectangle.
  for (int classId : {classids::SelectRectTool, classids::ZoomRectTool}) {
    Use(classids::PanTool);
    dantrel::ToolBase* tool = Use(classId);
    EXPECT_EQ(OverlayPixels(tool, probes), "........") << "idle";
    Press(At(10, 10));
    Move(At(20, 15));
    EXPECT_EQ(OverlayPixels(tool, probes), "####....") << classId;
    KeyDown(Tool::kKeyEscape);
    EXPECT_EQ(OverlayPixels(tool, probes), "........") << "cancelled";
    Release(At(20, 15));
  }
  // The polygon's open polyline through its points and the rubber band.
  Use(classids::SelectPolyTool);
  MoveAndClick(10, 10);
  // With one vertex placed the whole line is rubber band, from canvas (14, 14) to (24, 14). The
  // last probe, one row lower, shows that nothing is filled or thickened downwards.
  Move(At(20, 10));
  EXPECT_EQ(OverlayPixels(CurrentTool(), {{14, 14}, {19, 14}, {24, 14}, {19, 15}}), "###.");
}

// ---- Polygon -------------------------------------------------------------------------------

TEST_F(DantrelSelectTools, PolygonClosesNearTheFirstPoint) {
  Use(classids::SelectPolyTool);
  MoveAndClick(10, 10);
  MoveAndClick(20, 10);
  MoveAndClick(20, 20);
  // The tool compares squared canvas distances with 64: 2 and 3 pixels away give 4 + 9 = 13, so
  // hovering here already reports the polygon as closable and changes the cursor.
  Move(At(12, 13));
  EXPECT_TRUE(Poly()->IsClosable());
  EXPECT_EQ(view_->ViewCursor(), Tool::kCursorSelectPolyClose);
  Click(At(12, 13));  // 2 and 3 canvas pixels away: closes
  EXPECT_EQ(Poly()->GetState(), SelectTool::kIdle);
  EXPECT_FALSE(view_->HasCapture());
  // The closing click is the last vertex.
  auto expected = dantreltest::UniformPicture(kPictureSide, kPictureSide, 0);
  // The expected mask comes from the same painter the shapes by hand were checked with, so this
  // tests the vertices passed on and not the filling.
  dantrel::MaskPainter(expected.get(), 0x00FFFFFFu)
      .Polygon({{10, 10}, {20, 10}, {20, 20}, {12, 13}});
  EXPECT_TRUE(MaskIs(*expected));
  EXPECT_EQ(app_->GetUndoName(), QStringLiteral("Select Polygon"));
}

TEST_F(DantrelSelectTools, PolygonFarFromTheFirstPointGoesOn) {
  Use(classids::SelectPolyTool);
  MoveAndClick(10, 10);
  MoveAndClick(20, 10);
  MoveAndClick(20, 20);
  MoveAndClick(16, 18);  // 6 and 8 canvas pixels away: 100 is not below 64
  EXPECT_EQ(Poly()->GetState(), SelectTool::kDrawing);
  // Four vertices have been clicked; the fifth point is the moving end of the rubber band, which
  // stays last in the list while drawing.
  EXPECT_EQ(Poly()->Points().size(), 5u);
  EXPECT_EQ(HistoryCount(), 0);
}

TEST_F(DantrelSelectTools, PolygonEscapeAndUndoBringTheOldSelectionBack) {
  for (bool commit : {false, true}) {
    app_->ClearHistory();
    scene_->SetMask(MaskWith(1, 1, 5, 5));
    Use(classids::PanTool);
    Use(classids::SelectPolyTool);
    MoveAndClick(10, 10);
    // The first click already hides the old selection, as the press of a rectangle does. Both
    // endings must therefore return the copy taken at that click: Escape at once, and a finished
    // polygon through its undo step.
    EXPECT_FALSE(scene_->HasSelection());
    MoveAndClick(30, 10);
    MoveAndClick(30, 30);
    if (commit) {
      RightPress(At(10, 30));
      RightRelease(At(10, 30));
      EXPECT_EQ(Poly()->GetState(), SelectTool::kIdle);
      EXPECT_EQ(scene_->Mask()->Pixel(20, 20), 0x00FFFFFFu);
      EXPECT_EQ(scene_->Mask()->Pixel(2, 2), 0u);
      app_->Undo();
    } else {
      KeyDown(Tool::kKeyEscape);
      EXPECT_EQ(HistoryCount(), 0);
    }
    EXPECT_TRUE(MaskIs(*MaskWith(1, 1, 5, 5))) << (commit ? "undo" : "escape");
  }
}

TEST_F(DantrelSelectTools, SwitchingToolsInTheMiddleOfAShapeKeepsTheSelection) {
  struct Case {
    const char* name;
    // The ids are plain variables, so the table holds their addresses and the value is read when
    // the case runs.
    int* classId;
    void (*begin)(DantrelSelectTools&);
  };
  const Case cases[] = {
      {"open polygon", &classids::SelectPolyTool,
       [](DantrelSelectTools& t) {
         t.MoveAndClick(10, 10);
         t.MoveAndClick(30, 10);
       }},
      {"rectangle drag", &classids::SelectRectTool,
       [](DantrelSelectTools& t) {
         t.Press(t.At(10, 10));
         t.Move(t.At(30, 30));
       }},
      {"selection move", &classids::SelectRectTool,
       [](DantrelSelectTools& t) {
         t.Move(t.At(2, 2));
         t.Press(t.At(2, 2));
         t.Move(t.At(9, 9));
       }},
  };
  for (const Case& c : cases) {
    scene_->SetMask(MaskWith(1, 1, 5, 5));
    Use(classids::PanTool);
    Use(*c.classId);
    c.begin(*this);
    // The switch arrives with the shape half done. The tool being left has to put back the hidden
    // selection, clear the outline's offset, give up the capture and record nothing.
    Use(classids::ZoomTool);
    // Two of the cases never release their button, so the synthetic input is reset before the next
    // case presses again.
    Input() = {};
    EXPECT_TRUE(MaskIs(*MaskWith(1, 1, 5, 5))) << c.name;
    EXPECT_TRUE(scene_->HasSelection()) << c.name;
    EXPECT_EQ(view_->MoveOffsetTo() - view_->MoveOffsetFrom(), QPoint(0, 0)) << c.name;
    EXPECT_FALSE(view_->HasCapture()) << c.name;
    EXPECT_EQ(HistoryCount(), 0) << c.name;
  }
}

// A polygon left open while the document's selection is replaced (another
// picture opened, or a whole-picture command) must not bring the copy taken
// at its first point back over the new selection, whichever way it ends.
TEST_F(DantrelSelectTools, OpenPolygonNeverRestoresOverAReplacedSelection) {
  struct Replacement {
    const char* name;
    // The size the mask must have afterwards. For the 40 x 20 picture, restoring the old copy
    // would show up as a mask of the wrong size.
    int width, height;
    void (*replace)(DantrelSelectTools&);
  };
  const Replacement replacements[] = {
      {"another picture", 40, 20,
       [](DantrelSelectTools& t) {
         t.scene_->SetPicture(dantreltest::UniformPicture(40, 20, 0x00FFFFFFu));
         t.scene_->SetMask(dantreltest::UniformPicture(40, 20, 0));
       }},
      {"picture flipped", kPictureSide, kPictureSide,
       [](DantrelSelectTools& t) {
         t.scene_->Picture()->SetPixel(0, 0, 0);  // so that the flip changes something
         t.scene_->Flip(true);
       }},
  };
  struct Ending {
    const char* name;
    void (*end)(DantrelSelectTools&);
  };
  const Ending endings[] = {
      {"escape", [](DantrelSelectTools& t) { t.KeyDown(Tool::kKeyEscape); }},
      {"closed", [](DantrelSelectTools& t) { t.MoveAndClick(10, 10); }},
      {"right press", [](DantrelSelectTools& t) { t.RightPress(t.At(10, 30)); }},
      {"tool switched", [](DantrelSelectTools& t) { t.Use(classids::PanTool); }},
  };
  for (const Replacement& r : replacements) {
    for (const Ending& e : endings) {
      const std::string name = std::string(r.name) + ", " + e.name;
      Input() = {};
      // Rebuilt for each pair, since the replacement changed the picture itself or its size.
      scene_->SetPicture(dantreltest::UniformPicture(kPictureSide, kPictureSide, 0x00FFFFFFu));
      scene_->SetMask(MaskWith(1, 1, 5, 5));
      app_->ClearHistory();
      Use(classids::PanTool);
      Use(classids::SelectPolyTool);
      MoveAndClick(10, 10);
      MoveAndClick(30, 10);
      MoveAndClick(30, 30);
      ASSERT_EQ(Poly()->GetState(), SelectTool::kDrawing) << name;
      r.replace(*this);
      // Counted after the replacement, which may have recorded a step of its own; only the ending
      // is required to add none.
      const int steps = HistoryCount();
      e.end(*this);
      const dantrel::Image* mask = scene_->Mask();
      ASSERT_NE(mask, nullptr) << name;
      EXPECT_EQ(mask->Width(), r.width) << name;
      EXPECT_EQ(mask->Height(), r.height) << name;
      // The first click emptied the mask, so the replaced document has no selection either. A
      // selection here would mean that the old copy came back or that the stale polygon was
      // committed, even for the two endings that normally finish one.
      EXPECT_FALSE(scene_->HasSelection()) << name;
      EXPECT_EQ(HistoryCount(), steps) << name;
    }
  }
}

// A double click ends the polygon only once three vertices exist. With two it is still handled but
// leaves the shape open, and the next click goes on from there.
TEST_F(DantrelSelectTools, PolygonDoubleClickNeedsThreeVertices) {
  Use(classids::SelectPolyTool);
  MoveAndClick(10, 10);
  MoveAndClick(30, 10);
  EXPECT_TRUE(app_->DispatchLButtonDblClk(At(30, 10)));
  Release(At(30, 10));
  EXPECT_EQ(Poly()->GetState(), SelectTool::kDrawing);  // A and B only
  MoveAndClick(30, 30);
  app_->DispatchLButtonDblClk(At(30, 30));
  Release(At(30, 30));
  EXPECT_EQ(Poly()->GetState(), SelectTool::kIdle);
  // The triangle lies on the side of the diagonal from (10, 10) to (30, 30) where x is greater
  // than y, so (28, 12) is in it and the mirrored (12, 28) is not.
  EXPECT_EQ(scene_->Mask()->Pixel(28, 12), 0x00FFFFFFu);  // inside the triangle
  EXPECT_EQ(scene_->Mask()->Pixel(12, 28), 0u);
}

TEST_F(DantrelSelectTools, PolygonBackspace) {
  Use(classids::SelectPolyTool);
  MoveAndClick(10, 10);
  MoveAndClick(30, 10);
  MoveAndClick(30, 30);
  // This gives four points: three vertices and the rubber band's end at (20, 40). Backspace must
  // take the last vertex and keep that end, although the end is the last entry in the list.
  Move(At(20, 40));
  EXPECT_TRUE(KeyDown(Tool::kKeyBack));
  // The third vertex goes; the rubber band now runs from the second.
  ASSERT_EQ(Poly()->Points().size(), 3u);
  EXPECT_EQ(Poly()->Points()[1], QPoint(30, 10));
  EXPECT_EQ(Poly()->Points()[2], QPoint(20, 40));
  KeyDown(Tool::kKeyBack);
  EXPECT_EQ(Poly()->GetState(), SelectTool::kDrawing);
  // Only the first vertex left: Backspace cancels.
  KeyDown(Tool::kKeyBack);
  EXPECT_EQ(Poly()->GetState(), SelectTool::kIdle);
  EXPECT_TRUE(Poly()->Points().empty());
  EXPECT_FALSE(view_->HasCapture());
  EXPECT_EQ(HistoryCount(), 0);
}

TEST_F(DantrelSelectTools, PolygonSurvivesAMiddleButtonPan) {
  view_->SetZoom(2.0f);
  Use(classids::SelectPolyTool);
  Move(QPoint(20, 20));
  Click(QPoint(20, 20));
  Move(QPoint(50, 20));
  Click(QPoint(50, 20));
  // Includes the end of the rubber band, so the pan may not drag that along either.
  const std::vector<QPoint> placed = Poly()->Points();
  MiddlePress(QPoint(40, 40));
  Move(QPoint(44, 40));
  MiddleRelease(QPoint(44, 40));
  EXPECT_EQ(Poly()->GetState(), SelectTool::kDrawing);
  EXPECT_TRUE(view_->HasCapture());
  EXPECT_EQ(Poly()->Points(), placed);
  // The pan is in picture units: 4 canvas pixels at zoom 2 are 2.
  EXPECT_FLOAT_EQ(view_->Pan().x(), 2.0f);
  // Further clicks continue it, and the first point closes it.
  Move(QPoint(50, 50));
  Click(QPoint(50, 50));
  // The pan has shifted the picture under the canvas, so the canvas place of the first vertex is
  // worked out anew; the old (20, 20) is no longer over it.
  const QPoint first = view_->ImageToView(Poly()->Points().front());
  Move(first);
  Click(first);
  EXPECT_EQ(Poly()->GetState(), SelectTool::kIdle);
  EXPECT_TRUE(scene_->HasSelection());
}

// Holding SHIFT turns the edge from the last vertex to the nearest horizontal, vertical or
// diagonal. A diagonal takes the longer of the two distances: from (10, 10) to (16, 18) they are 6
// and 8, so the end goes to (18, 18).
TEST_F(DantrelSelectTools, PolygonShiftSnapsTheEdge) {
  struct Case {
    QPoint to;
    QPoint snapped;
  };
  const Case cases[] = {
      {{20, 13}, {20, 10}},  // ratio 10 / 3: horizontal
      {{16, 18}, {18, 18}},  // ratio 6 / 8: diagonal
      {{12, 25}, {10, 25}},  // vertical
  };
  for (const Case& c : cases) {
    Use(classids::PanTool);
    Use(classids::SelectPolyTool);
    MoveAndClick(10, 10);
    Shift(true);
    Move(At(c.to.x(), c.to.y()));
    Shift(false);
    EXPECT_EQ(Poly()->Points().back(), c.snapped) << c.to.x() << "," << c.to.y();
    KeyDown(Tool::kKeyEscape);
  }
}

// ---- Freehand ------------------------------------------------------------------------------

TEST_F(DantrelSelectTools, FreehandFigureEightSelectsBothLobes) {
  Use(classids::SelectFreehandTool);
  Press(At(0, 0));
  Move(At(8, 2));
  Move(At(8, 2));  // repeated points are kept once
  Move(At(8, 0));
  Release(At(0, 2));
  // The release adds (0, 2) as the last point and the second (8, 2) was dropped, which leaves
  // four. They are the corners of the painter's figure eight and must fill the same way.
  EXPECT_EQ(static_cast<dantrel::SelectFreehandTool*>(CurrentTool())->Points().size(), 4u);
  EXPECT_EQ(MaskCorner(10, 3), "##....##..\n##....##..\n..........\n");
  EXPECT_EQ(app_->GetUndoName(), QStringLiteral("Select Freehand"));
}

TEST_F(DantrelSelectTools, FreehandClickDeselects) {
  scene_->SetMask(MaskWith(1, 1, 5, 5));
  Use(classids::SelectFreehandTool);
  Click(At(30, 30));
  EXPECT_FALSE(scene_->HasSelection());
  EXPECT_EQ(app_->GetUndoName(), QStringLiteral("Select None"));
}

TEST_F(DantrelSelectTools, LosingActivationEndsTheDragAsARelease) {
  Use(classids::SelectRectTool);
  Press(At(10, 10));
  Move(At(20, 15));
  // No release event comes when the application loses activation, so the drag is committed up to
  // the last move. An open polygon holds no button down between clicks and can simply wait.
  app_->Deactivate();
  EXPECT_FALSE(view_->HasCapture());
  EXPECT_TRUE(MaskIs(*MaskWith(10, 10, 20, 15)));
  // The polygon stays open.
  Use(classids::SelectPolyTool);
  MoveAndClick(10, 10);
  MoveAndClick(30, 10);
  app_->Deactivate();
  EXPECT_EQ(Poly()->GetState(), SelectTool::kDrawing);
}

// ---- Undo and redo give the masks back exactly ----------------------------------------------

TEST_F(DantrelSelectTools, UndoRedoOfEachShape) {
  struct Case {
    const char* name;
    int* classId;
    void (*draw)(DantrelSelectTools&);
  };
  const Case cases[] = {
      {"rectangle", &classids::SelectRectTool,
       [](DantrelSelectTools& t) { t.Drag(t.At(3, 3), t.At(40, 20)); }},
      {"ellipse", &classids::SelectEllipseTool,
       [](DantrelSelectTools& t) { t.Drag(t.At(3, 3), t.At(40, 20)); }},
      {"polygon", &classids::SelectPolyTool,
       [](DantrelSelectTools& t) {
         t.MoveAndClick(3, 3);
         t.MoveAndClick(40, 8);
         t.MoveAndClick(20, 40);
         t.RightPress(t.At(5, 30));
         t.RightRelease(t.At(5, 30));
       }},
      {"freehand", &classids::SelectFreehandTool,
       [](DantrelSelectTools& t) {
         t.Press(t.At(3, 3));
         t.Move(t.At(40, 8));
         t.Move(t.At(20, 40));
         t.Release(t.At(5, 30));
       }},
  };
  for (const Case& c : cases) {
    // Mode 0 holds SHIFT and adds, 1 holds CTRL and subtracts, 2 replaces. The shapes start
    // outside the selected square and reach into it, so each mode has something to change.
    for (int mode = 0; mode < 3; ++mode) {
      app_->ClearHistory();
      scene_->SetMask(MaskWith(10, 10, 30, 30));
      const auto before = MaskNow();
      Use(classids::PanTool);
      Use(*c.classId);
      Shift(mode == 0);
      Ctrl(mode == 1);
      c.draw(*this);
      Shift(false);
      Ctrl(false);
      const auto after = MaskNow();
      // Without a real change the undo and redo checks below would pass for a tool that does
      // nothing.
      EXPECT_FALSE(dantreltest::SamePixels(*before, *after)) << c.name << " mode " << mode;
      app_->Undo();
      EXPECT_TRUE(MaskIs(*before)) << c.name << " mode " << mode;
      app_->Redo();
      EXPECT_TRUE(MaskIs(*after)) << c.name << " mode " << mode;
      EXPECT_FALSE(scene_->IsModified()) << c.name;  // selection steps never modify
    }
  }
}

}  // namespace
