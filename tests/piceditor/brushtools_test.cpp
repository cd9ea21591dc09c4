// The painting tools: where a stroke stamps and the clone tool's source;
// then the draw, erase and clone tools driven through the canvas: single
// stamps, strokes, selection limits, transparent pixels, cloning, and one
// undo step per stroke.
#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

#include "piceditor/image/pixeldiff.h"
#include "piceditor/paintbench.h"
#include "piceditor/tools/brushstroke.h"
#include "piceditor/tools/brushtools.h"

namespace {

using dantrel::BrushStampRect;
using dantrel::BrushStampsAlong;
using dantrel::CloneSource;

// The start point gets no stamp of its own: the first of the 25 lies one step on, at x = 14, and
// the last at 10 + 4 * 25 = 110. The press is what stamps the start, so a drag would paint it
// twice if this list included it.
TEST(DantrelBrushStroke, StampsEveryQuarterDiameterAlongTheMove) {
  // A 100-pixel drag with a 16-pixel brush: one stamp every 4 pixels, the
  // last one on the pointer.
  const auto stamps = BrushStampsAlong(QPoint(10, 20), QPoint(110, 20), 16);
  ASSERT_EQ(stamps.size(), 25u);
  for (size_t i = 0; i < stamps.size(); ++i)
    EXPECT_EQ(stamps[i], QPoint(10 + 4 * int(i + 1), 20)) << i;
}

// The step is a quarter of the diameter even below one pixel, so a 2-pixel brush steps by 0.5 and
// the same rounded point can appear twice in the list. A case with two equal stamps is therefore
// correct and must not be reduced to one.
TEST(DantrelBrushStroke, ShortMovesWaitAndDiagonalsRoundHalfAway) {
  struct Case {
    QPoint from, to;
    int diameter;
    std::vector<QPoint> stamps;
  };
  const Case cases[] = {
      // Less than a step: nothing yet.
      {{0, 0}, {3, 0}, 16, {}},
      {{0, 0}, {0, 0}, 1, {}},
      // Exactly one step.
      {{0, 0}, {0, -4}, 16, {{0, -4}}},
      // One and a half steps: one stamp, the rest waits.
      {{0, 0}, {-6, 0}, 16, {{-4, 0}}},
      // Diagonal with a 4-pixel brush (step 1): (0.707, 0.707) and (1.414,
      // 1.414) both round to (1, 1); the remaining 0.83 waits.
      {{0, 0}, {2, 2}, 4, {{1, 1}, {1, 1}}},
      // Negative half-way points round away from zero: step 0.5 from 0 to -1.
      {{0, 0}, {-1, 0}, 2, {{-1, 0}, {-1, 0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BrushStampsAlong(c.from, c.to, c.diameter), c.stamps)
        << c.from.x() << "," << c.from.y() << " -> " << c.to.x() << "," << c.to.y();
  }
}

// The top left is the centre minus half the size in integer division: 10 - 24 / 2 = -2, and 10 - 9
// / 2 = 6. An even stamp thus reaches one pixel further to the left and top than to the right and
// bottom. The rectangle is not clipped to the picture, so negative corners are valid.
TEST(DantrelBrushStroke, StampRectIsCentredWithHalvesTruncated) {
  EXPECT_EQ(BrushStampRect(QPoint(10, 10), QSize(24, 24)), QRect(-2, -2, 24, 24));
  EXPECT_EQ(BrushStampRect(QPoint(10, 10), QSize(9, 9)), QRect(6, 6, 9, 9));
  EXPECT_EQ(BrushStampRect(QPoint(0, 5), QSize(9, 10)), QRect(-4, 0, 9, 10));
}

TEST(DantrelCloneSource, OffsetFixedAtFirstStrokeAfterAPick) {
  CloneSource clone;
  // A new tool clones from 50 pixels up and to the left.
  EXPECT_TRUE(clone.IsOffsetFixed());
  // StartStroke returns true just when it fixes a pending offset. Here the default of (-50, -50)
  // is already fixed, so it returns false and leaves the offset alone.
  EXPECT_FALSE(clone.StartStroke(QPoint(200, 200)));
  EXPECT_EQ(clone.SourceFor(QPoint(200, 200)), QPoint(150, 150));

  clone.Pick(QPoint(100, 100));
  EXPECT_FALSE(clone.IsOffsetFixed());
  EXPECT_TRUE(clone.StartStroke(QPoint(300, 200)));
  // The offset is source minus stroke start: (100, 100) - (300, 200) = (-200, -100). It is added
  // to each painted point to find the source.
  EXPECT_EQ(clone.Offset(), QPoint(-200, -100));
  EXPECT_EQ(clone.SourceFor(QPoint(300, 200)), QPoint(100, 100));
  // Later strokes keep the offset until the next pick.
  EXPECT_FALSE(clone.StartStroke(QPoint(10, 10)));
  // The source may lie outside the picture: (10, 10) + (-200, -100) = (-190, -90). CloneSource
  // only does the arithmetic; the tool has to cope with such points.
  EXPECT_EQ(clone.SourceFor(QPoint(10, 10)), QPoint(-190, -90));
  clone.Pick(QPoint(5, 6));
  EXPECT_TRUE(clone.StartStroke(QPoint(10, 10)));
  EXPECT_EQ(clone.SourceFor(QPoint(10, 10)), QPoint(5, 6));
}

}  // namespace

// ---- The painting tools through the canvas ------------------------------------------

namespace {

using dantrel::Image;
using dantreltest::PaintBench;
using dantreltest::SamePixels;

constexpr uint32_t kPaintWhite = 0x00FFFFFFu;
constexpr uint32_t kPaintKey = 0x00FF00FFu;
// The drawing colour option keeps red in the lowest byte, while picture pixels keep it in bits 16
// to 23. These two constants are the same red in the two orders; exchanging them would make the
// tests expect blue.
constexpr uint32_t kPaintRedRef = 0x000000FFu;
constexpr uint32_t kPaintRed = 0x00FF0000u;

// A picture whose every pixel differs, so that a pixel copied from the
// wrong place shows.
std::unique_ptr<Image> GradientPicture() {
  // Column and row are packed into separate bytes, so (10, 30) becomes 0x0A1E40. With both below
  // 64 no pixel can equal the white or key constants, and a failing comparison shows directly
  // which place the pixel came from.
  auto picture = dantreltest::UniformPicture(64, 64, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) picture->SetPixel(x, y, uint32_t(x << 16 | y << 8 | 0x40));
  return picture;
}

// The picture with a stamp of that size composited at the point as a hard
// brush does it: the colour wherever the stamp covers anything.
std::unique_ptr<Image> WithHardStamp(const Image& picture, QPoint centre, int size,
                                     uint32_t pixel) {
  // The work is done on a clone, so the picture passed in can still serve as the "before" of an
  // undo check.
  auto result = picture.Clone();
  const auto stamp = dantrel::MakeBrushStamp(size, 0, 0, 100, 8);
  // The rectangle uses the stamp's own width and height instead of the requested size, so the
  // expected picture stays right even if the two differ.
  const QRect rect = dantrel::BrushStampRect(centre, QSize(stamp->Width(), stamp->Height()));
  for (int sy = 0; sy < stamp->Height(); ++sy)
    for (int sx = 0; sx < stamp->Width(); ++sx) {
      const int x = rect.left() + sx;
      const int y = rect.top() + sy;
      // Brushes at a corner or edge hang over the picture. A 10-pixel stamp at (63, 63) starts at
      // 58 and ends at 67, so its columns and rows from 64 on must be dropped.
      if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) continue;
      // The top byte of a stamp pixel is its coverage. Any value above zero counts as full paint
      // here, which holds only for a brush of softness 0.
      if (stamp->Pixel(sx, sy) >> 24) result->SetPixel(x, y, pixel);
    }
  return result;
}

class BrushToolTest : public PaintBench {
 protected:
  // The base class must set up first, since it provides the options changed here. Softness 0 gives
  // hard edges, which the exact pixel comparisons rely on; a test that wants a soft brush sets it
  // itself.
  void SetUp() override {
    PaintBench::SetUp();
    Options().drawColor = kPaintRedRef;
    Options().drawSoftness = 0;
    Options().cloneSoftness = 0;
  }
  // The cast is unchecked, so call this only while a brush tool is the current one.
  dantrel::BrushTool* Brush() { return static_cast<dantrel::BrushTool*>(CurrentTool()); }
  // The history must hold nothing but the stroke, so a test that loops over cases clears it first.
  // The painted picture is copied before the undo to have something to compare the redo with.
  // Ending on the redo leaves the paint in place, and a test can go on from there.
  void ExpectOneUndoStepBackTo(const Image& before, const char* name) {
    // A failed assertion here leaves only this helper; the calling test runs on.
    ASSERT_EQ(HistoryCount(), 1);
    EXPECT_EQ(app_->GetUndoName(), QString::fromLatin1(name));
    const auto after = Copy();
    app_->Undo();
    EXPECT_TRUE(SamePixels(Picture(), before));
    app_->Redo();
    EXPECT_TRUE(SamePixels(Picture(), *after));
  }
};

TEST_F(BrushToolTest, ClickPaintsOneStampInsideThePicture) {
  struct Case {
    const char* what;
    int* classId;
    int size;
    QPoint at;
    uint32_t pixel;
    const char* undoName;
  };
  const Case cases[] = {
      {"draw", &dantrel::classids::DrawTool, 6, {20, 20}, kPaintRed, "Draw"},
      {"draw, odd size", &dantrel::classids::DrawTool, 7, {20, 20}, kPaintRed, "Draw"},
      {"draw, one pixel", &dantrel::classids::DrawTool, 1, {20, 20}, kPaintRed, "Draw"},
      {"draw at the corner", &dantrel::classids::DrawTool, 10, {0, 0}, kPaintRed, "Draw"},
      {"draw at the far corner", &dantrel::classids::DrawTool, 10, {63, 63}, kPaintRed, "Draw"},
      {"erase", &dantrel::classids::EraseTool, 5, {30, 30}, kPaintKey, "Erase"},
      {"erase at the edge", &dantrel::classids::EraseTool, 8, {63, 10}, kPaintKey, "Erase"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetPicture(dantreltest::UniformPicture(64, 64, kPaintWhite));
    // The cases share one fixture, so without this the second case would find two steps where
    // exactly one is expected.
    app_->ClearHistory();
    // Both sizes are set because each tool reads its own option, and the table does not say which
    // one applies.
    Options().drawSize = c.size;
    Options().eraseSize = c.size;
    Use(*c.classId);
    const auto before = Copy();
    Click(At(c.at.x(), c.at.y()));
    EXPECT_TRUE(SamePixels(Picture(), *WithHardStamp(*before, c.at, c.size, c.pixel)));
    EXPECT_EQ(Picture().Width(), 64);
    ExpectOneUndoStepBackTo(*before, c.undoName);
    // A click must also finish the stroke: a tool left active or still holding the mouse would
    // paint on at later moves.
    EXPECT_FALSE(Brush()->IsStrokeActive());
    EXPECT_FALSE(Brush()->IsCaptured());
  }
}

// One move event covers 40 pixels, so the line is unbroken only if the tool fills in the stamps
// between press and pointer. A 4-pixel brush steps by 1 and reaches about 2 pixels from its
// centre, so points 5 pixels past the end or below the line must stay white.
TEST_F(BrushToolTest, QuickDragPaintsAnUnbrokenLine) {
  Options().drawSize = 4;
  Use(dantrel::classids::DrawTool);
  const auto before = Copy();
  Press(At(10, 30));
  Move(At(50, 30));
  Release(At(50, 30));
  for (int x = 10; x <= 50; ++x) EXPECT_EQ(Picture().Pixel(x, 30), kPaintRed) << x;
  EXPECT_EQ(Picture().Pixel(55, 30), kPaintWhite);
  EXPECT_EQ(Picture().Pixel(30, 35), kPaintWhite);
  ExpectOneUndoStepBackTo(*before, "Draw");
}

TEST_F(BrushToolTest, MovesShorterThanAStepWait) {
  Options().drawSize = 16;  // a stamp every 4 pixels
  Use(dantrel::classids::DrawTool);
  Press(At(10, 30));
  const auto pressed = Copy();
  Move(At(13, 30));
  EXPECT_TRUE(SamePixels(Picture(), *pressed));
  // The waiting distance is measured from the last stamp, not from the last pointer position. The
  // move to 13 leaves the stamp at 10, so the next one to 14 completes a step of 4 although the
  // pointer moved by only 1.
  EXPECT_EQ(Brush()->LastStamp(), QPoint(10, 30));
  Move(At(14, 30));
  EXPECT_EQ(Brush()->LastStamp(), QPoint(14, 30));
  EXPECT_TRUE(SamePixels(Picture(), *WithHardStamp(*pressed, {14, 30}, 16, kPaintRed)));
  Release(At(14, 30));
  EXPECT_EQ(HistoryCount(), 1);
}

TEST_F(BrushToolTest, SelectionLimitsTheStroke) {
  Options().drawSize = 8;
  Use(dantrel::classids::DrawTool);
  // The mask covers columns 0 to 31, and the stroke from 20 to 45 crosses its right edge. Column
  // 31 must be painted and column 32 must not.
  scene_->SetMask(MaskWith(0, 0, 32, 64));
  Press(At(20, 30));
  Move(At(45, 30));
  Release(At(45, 30));
  EXPECT_EQ(Picture().Pixel(25, 30), kPaintRed);
  EXPECT_EQ(Picture().Pixel(31, 30), kPaintRed);
  // The assertion inside the loop stops at the first wrong pixel; otherwise a stroke that ignored
  // the mask could report a failure for each pixel it painted there.
  for (int y = 0; y < 64; ++y)
    for (int x = 32; x < 64; ++x) ASSERT_EQ(Picture().Pixel(x, y), kPaintWhite) << x << "," << y;
  EXPECT_EQ(HistoryCount(), 1);
}

TEST_F(BrushToolTest, StrokeThatChangesNothingMakesNoUndoStep) {
  struct Case {
    const char* what;
    int* classId;
    bool selectLeft;  // only columns 0..9 selected
    uint32_t pictureColour;
  };
  const Case cases[] = {
      {"outside the selection", &dantrel::classids::DrawTool, true, kPaintWhite},
      {"erasing what is already transparent", &dantrel::classids::EraseTool, false, kPaintKey},
      {"drawing the colour already there", &dantrel::classids::DrawTool, false, kPaintRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetPicture(dantreltest::UniformPicture(64, 64, c.pictureColour));
    // With the option off, preserving transparency cannot be the reason that nothing was painted.
    Options().drawPreserveTransparency = false;
    // Each case sets a mask, so the narrow selection of the first one does not carry over into the
    // others.
    scene_->SetMask(c.selectLeft ? MaskWith(0, 0, 10, 64) : MaskWith(0, 0, 0, 0));
    app_->ClearHistory();
    Use(*c.classId);
    const auto before = Copy();
    Press(At(40, 40));
    Move(At(50, 40));
    Release(At(50, 40));
    EXPECT_TRUE(SamePixels(Picture(), *before));
    // A step is recorded for changed pixels, not for the gesture: press, move and release all took
    // place, yet the history stays empty and the scene unmodified.
    EXPECT_EQ(HistoryCount(), 0);
    EXPECT_FALSE(scene_->IsModified());
  }
}

TEST_F(BrushToolTest, TransparentPixelsKeptOrPaintedByTheOption) {
  struct Case {
    const char* what;
    int* classId;
    bool preserve;
    uint32_t centre;  // the transparent pixel under the brush afterwards
  };
  const Case cases[] = {
      {"draw keeps them", &dantrel::classids::DrawTool, true, kPaintKey},
      // Over a transparent pixel the brush's pixel is written unblended,
      // coverage byte and all.
      {"draw paints them", &dantrel::classids::DrawTool, false, 0xFFFF0000u},
      {"erase ignores the option", &dantrel::classids::EraseTool, true, kPaintKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The picture is built anew for each case because the clicks paint on it. The transparent
    // square spans 20 to 39, so the 10-pixel brush at (30, 30) lies wholly inside it and the one
    // at (10, 10) wholly outside.
    auto picture = dantreltest::UniformPicture(64, 64, kPaintWhite);
    for (int y = 20; y < 40; ++y)
      for (int x = 20; x < 40; ++x) picture->SetPixel(x, y, kPaintKey);
    SetPicture(std::move(picture));
    Options().drawSize = 10;
    Options().drawSoftness = 50;
    Options().eraseSize = 10;
    Options().drawPreserveTransparency = c.preserve;
    Use(*c.classId);
    Click(At(30, 30));
    EXPECT_EQ(Picture().Pixel(30, 30), c.centre);
    // Three pixels from the centre the soft brush may have less coverage, so its exact value is
    // not compared. The check is only that this pixel is kept or painted together with the centre.
    EXPECT_EQ(Picture().Pixel(27, 30) == kPaintKey, c.centre == kPaintKey);
    // Beside the transparent square the brush paints as usual.
    Click(At(10, 10));
    // Only a change is asked for, since drawing leaves a red here and erasing leaves the key
    // colour.
    EXPECT_NE(Picture().Pixel(10, 10), kPaintWhite);
  }
}

TEST_F(BrushToolTest, CloneCopiesFromThePickedSourceAndKeepsTheOffset) {
  auto gradient = GradientPicture();
  // The copy has to be made before the picture is handed over, as the strokes overwrite what they
  // are compared with.
  const auto original = gradient->Clone();
  SetPicture(std::move(gradient));
  // A one-pixel brush makes each painted pixel the copy of exactly one source pixel, with no
  // neighbours mixed in.
  Options().cloneSize = 1;
  Use(dantrel::classids::CloneTool);
  RightPress(At(10, 10));
  RightRelease(At(10, 10));
  Press(At(40, 30));
  EXPECT_EQ(Picture().Pixel(40, 30), original->Pixel(10, 10));
  Move(At(44, 30));
  Release(At(44, 30));
  for (int x = 40; x <= 44; ++x) EXPECT_EQ(Picture().Pixel(x, 30), original->Pixel(x - 30, 10));
  auto* clone = static_cast<dantrel::CloneTool*>(CurrentTool());
  // The press at (40, 30) fixed the offset to (10, 10) - (40, 30) = (-30, -20). The later click at
  // (35, 40) therefore reads from (5, 20).
  EXPECT_EQ(clone->Source().Offset(), QPoint(-30, -20));
  ExpectOneUndoStepBackTo(*original, "Clone");
  // The next stroke keeps the offset.
  Click(At(35, 40));
  EXPECT_EQ(Picture().Pixel(35, 40), original->Pixel(5, 20));
}

// No source is picked, so the default offset applies: (60, 55) - (50, 50) = (10, 5). The click is
// placed far enough from the top left for that source to lie inside the picture.
TEST_F(BrushToolTest, NewCloneToolClonesFromUpAndLeft) {
  auto gradient = GradientPicture();
  const auto original = gradient->Clone();
  SetPicture(std::move(gradient));
  Options().cloneSize = 1;
  Use(dantrel::classids::CloneTool);
  Click(At(60, 55));
  EXPECT_EQ(Picture().Pixel(60, 55), original->Pixel(10, 5));
}

// With an offset of one pixel, each source has just been painted by the same stroke. Pixel 12 must
// become 0x0B1E40, the old pixel 11; reading the live picture would carry 0x0A1E40 from column 10
// through the whole line.
TEST_F(BrushToolTest, CloneNeverCopiesItsOwnPaint) {
  auto gradient = GradientPicture();
  const auto original = gradient->Clone();
  SetPicture(std::move(gradient));
  Options().cloneSize = 1;
  Use(dantrel::classids::CloneTool);
  RightPress(At(10, 30));
  RightRelease(At(10, 30));
  Press(At(11, 30));
  Move(At(30, 30));
  Release(At(30, 30));
  // Each pixel holds its left neighbour as it was, not a smear of the first.
  for (int x = 11; x <= 30; ++x) EXPECT_EQ(Picture().Pixel(x, 30), original->Pixel(x - 1, 30)) << x;
}

// The offset is 2 - 40 = -38 across, and the 9-pixel brush covers columns 36 to 44. Column 38
// reads from column 0, while 37 and 36 would read from -1 and -2 and so keep their own pixels.
TEST_F(BrushToolTest, NothingIsClonedFromBeyondTheEdges) {
  auto gradient = GradientPicture();
  const auto original = gradient->Clone();
  SetPicture(std::move(gradient));
  Options().cloneSize = 9;
  Use(dantrel::classids::CloneTool);
  RightPress(At(2, 30));
  RightRelease(At(2, 30));
  Click(At(40, 30));
  EXPECT_EQ(Picture().Pixel(40, 30), original->Pixel(2, 30));
  EXPECT_EQ(Picture().Pixel(38, 30), original->Pixel(0, 30));
  // Their sources lie left of the picture.
  EXPECT_EQ(Picture().Pixel(37, 30), original->Pixel(37, 30));
  EXPECT_EQ(Picture().Pixel(36, 30), original->Pixel(36, 30));
}

TEST_F(BrushToolTest, RightPressDuringACloneStrokePicksAndEndsItAtTheNextMove) {
  SetPicture(GradientPicture());
  Options().cloneSize = 4;
  Use(dantrel::classids::CloneTool);
  auto* clone = static_cast<dantrel::CloneTool*>(CurrentTool());
  RightPress(At(10, 10));
  RightRelease(At(10, 10));
  Press(At(40, 30));
  // Picking a new source does not itself end the stroke that is under way. It only makes the
  // offset pending again, and the stroke stays active until the next move.
  RightPress(At(20, 20));
  EXPECT_FALSE(clone->Source().IsOffsetFixed());
  EXPECT_EQ(clone->Source().Source(), QPoint(20, 20));
  EXPECT_TRUE(clone->IsStrokeActive());
  Move(At(45, 30));  // both buttons held: the stroke ends, the zoom starts
  EXPECT_FALSE(clone->IsStrokeActive());
  EXPECT_EQ(HistoryCount(), 1);
  EXPECT_TRUE(clone->IsNavigating());
  RightRelease(At(45, 30));
  Release(At(45, 30));
  // Letting go of both buttons must not record the stroke a second time, as it was already closed
  // by the move.
  EXPECT_EQ(HistoryCount(), 1);
  EXPECT_FALSE(clone->IsCaptured());
}

TEST_F(BrushToolTest, StrokeEndsAsOneStepWhenInterrupted) {
  struct Case {
    const char* what;
    std::function<void(BrushToolTest&)> interrupt;
  };
  const Case cases[] = {
      {"the program loses activation", [](BrushToolTest& t) { t.app_->DispatchDeactivate(); }},
      {"another tool is chosen", [](BrushToolTest& t) { t.Use(dantrel::classids::PanTool); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetPicture(dantreltest::UniformPicture(64, 64, kPaintWhite));
    app_->ClearHistory();
    Options().drawSize = 4;
    Use(dantrel::classids::DrawTool);
    const auto before = Copy();
    Press(At(10, 10));
    Move(At(30, 10));
    // Copied before the interruption, to show that ending the stroke early keeps the paint instead
    // of taking it back.
    const auto painted = Copy();
    c.interrupt(*this);
    // No release event is sent in this test, so the button state is reset by hand; otherwise the
    // next case would start with the left button still held.
    Input().leftButton = false;
    EXPECT_TRUE(SamePixels(Picture(), *painted));
    ASSERT_EQ(HistoryCount(), 1);
    app_->Undo();
    EXPECT_TRUE(SamePixels(Picture(), *before));
  }
}

// The document's picture replaced in the middle of a stroke (a whole-picture
// command from the keyboard, or another picture): the stroke paints no more
// and records no step of its own, whose differences would belong to the
// picture that went and would garble the new one on undo or redo.
TEST_F(BrushToolTest, StrokeStopsWhenThePictureIsReplaced) {
  struct Case {
    const char* what;
    int replacementSteps;
    std::function<void(BrushToolTest&)> replace;
  };
  // A flip records one step of its own, while setting a picture directly records none. The
  // expected counts thus contain no step for the stroke, although it had already painted before
  // the replacement.
  const Case cases[] = {
      {"picture flipped", 1, [](BrushToolTest& t) { t.scene_->Flip(true); }},
      {"another picture", 0,
       [](BrushToolTest& t) {
         t.SetPicture(dantreltest::UniformPicture(64, 64, kPaintWhite));
         t.scene_->SetMask(dantreltest::UniformPicture(64, 64, 0));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetPicture(GradientPicture());
    app_->ClearHistory();
    Options().drawSize = 4;
    Use(dantrel::classids::DrawTool);
    Press(At(10, 10));
    Move(At(30, 10));
    c.replace(*this);
    // Taken after the replacement, so any paint from the move and release that follow would show
    // as a difference.
    const auto replaced = Copy();
    Move(At(30, 40));
    Release(At(30, 40));
    EXPECT_TRUE(SamePixels(Picture(), *replaced));
    EXPECT_EQ(HistoryCount(), c.replacementSteps);
  }
}

TEST_F(BrushToolTest, MiddlePanPausesTheStroke) {
  Options().drawSize = 4;
  Use(dantrel::classids::DrawTool);
  Press(At(10, 10));
  MiddlePress(At(10, 10));
  Move(At(30, 10));
  EXPECT_EQ(Picture().Pixel(25, 10), kPaintWhite);
  MiddleRelease(At(30, 10));
  Move(At(30, 20));
  // The stroke resumes from its last stamp at (10, 10), not from where the pan ended. The line to
  // (30, 20) passes through (20, 15), which would stay white if it had started at (30, 10).
  EXPECT_EQ(Picture().Pixel(20, 15), kPaintRed);
  Release(At(30, 20));
  EXPECT_EQ(HistoryCount(), 1);
}

TEST_F(BrushToolTest, OutlineInvertsTheCanvasUnderTheBrush) {
  Options().drawSize = 20;
  Use(dantrel::classids::DrawTool);
  // The overlay is drawn on a plain white image, where inverted pixels turn black and can be
  // counted. Painting has to end before the pixels are read, and the mask drops the alpha byte.
  auto overlay = [this] {
    QImage canvas(kClientSide, kClientSide, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    CurrentTool()->DrawOverlay(&painter);
    painter.end();
    int dark = 0;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x) dark += (canvas.pixel(x, y) & 0xFFFFFF) == 0;
    return std::make_pair(dark, canvas.pixel(At(30, 30)) & 0xFFFFFF);
  };
  // The move puts the pointer over the canvas first, since the outline is drawn around it. The
  // centre must stay white: only the rim is inverted, not the area of the brush.
  Move(At(30, 30));
  const auto [dark, centre] = overlay();
  EXPECT_GT(dark, 20);
  EXPECT_EQ(centre, 0xFFFFFFu);
  // Not while panning.
  MiddlePress(At(30, 30));
  EXPECT_EQ(overlay().first, 0);
  MiddleRelease(At(30, 30));
}

TEST_F(BrushToolTest, Identities) {
  struct Case {
    int* classId;
    const char* name;
    int command, tip, panel, help;
  };
  const Case cases[] = {
      {&dantrel::classids::DrawTool, "DrawTool", 1021, 1022, 4002, 1225},
      {&dantrel::classids::EraseTool, "EraseTool", 1023, 1024, 4005, 1227},
      {&dantrel::classids::CloneTool, "CloneTool", 1019, 1020, 4008, 1228},
  };
  for (const Case& c : cases) {
    dantrel::Tool* tool = static_cast<dantrel::Tool*>(Use(*c.classId));
    // Stops the test before a tool that could not be made is used through a null pointer.
    ASSERT_NE(tool, nullptr) << c.name;
    EXPECT_EQ(tool->GetClassName(), QString::fromLatin1(c.name));
    EXPECT_TRUE(tool->IsKindOf(dantrel::classids::Tool));
    EXPECT_EQ(tool->GetCommandId(), c.command);
    EXPECT_EQ(tool->GetOptionsTipId(), c.tip);
    EXPECT_EQ(tool->GetOptionsPanelId(), c.panel);
    EXPECT_EQ(tool->GetHelpId(), c.help);
    Move(At(5, 5));
    EXPECT_EQ(view_->ViewCursor(), 2) << c.name;
  }
}

}  // namespace
