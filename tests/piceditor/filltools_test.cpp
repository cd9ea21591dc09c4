// The fill and magic wand tools driven through the canvas: tolerance,
// contiguous or not, limited by the selection, selection modes, undo.
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "piceditor/app/history.h"
#include "piceditor/image/colorfill.h"
#include "piceditor/paintbench.h"
#include "piceditor/tools/filltools.h"

namespace {

using dantrel::Image;
using dantreltest::PaintBench;
using dantreltest::SamePixels;

constexpr uint32_t kWhite = 0x00FFFFFFu;
constexpr uint32_t kBlue = 0x00336699u;      // the clicked colour
// The difference of 5 lies between the tolerances 4 and 10 used below, so one case leaves the
// strip out and the other takes it in.
constexpr uint32_t kNearBlue = 0x00386699u;  // red 5 higher
constexpr uint32_t kKey = 0x00FF00FFu;
// The interface form has red in the low byte and the pixel form has it in bits 16 to 23, so the
// two constants are the same colour with the outer bytes swapped.
constexpr uint32_t kRedRef = 0x000000FFu;    // the fill colour as the interface gives it
constexpr uint32_t kRed = 0x00FF0000u;       // ... and as a pixel

// Right and bottom are exclusive: 0, 0, 20, 20 paints columns and rows 0 to 19. InRect uses the
// same convention, so an expected region can be written with the numbers that painted it.
void FillRect(Image& picture, int left, int top, int right, int bottom, uint32_t pixel) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) picture.SetPixel(x, y, pixel);
}

bool InRect(int x, int y, int left, int top, int right, int bottom) {
  return x >= left && x < right && y >= top && y < bottom;
}

// A blue block at the top left with a near-blue strip on its right, a blue
// island apart from it, and a transparent square.
std::unique_ptr<Image> FillFixture() {
  auto picture = dantreltest::UniformPicture(64, 64, kWhite);
  FillRect(*picture, 0, 0, 20, 20, kBlue);
  FillRect(*picture, 20, 0, 25, 20, kNearBlue);
  FillRect(*picture, 40, 40, 50, 50, kBlue);
  FillRect(*picture, 0, 30, 10, 40, kKey);
  return picture;
}

class FillToolTest : public PaintBench {
 protected:
  // The base class sets up first, because the picture, the options and the tool all go to the
  // canvas it provides.
  void SetUp() override {
    PaintBench::SetUp();
    SetPicture(FillFixture());
    Options().fillColor = kRedRef;
    Use(dantrel::classids::FillTool);
  }
};

TEST_F(FillToolTest, FillsTheClickedRegion) {
  using Rule = std::function<bool(int, int)>;
  const Rule blockA = [](int x, int y) { return InRect(x, y, 0, 0, 20, 20); };
  const Rule strip = [](int x, int y) { return InRect(x, y, 20, 0, 25, 20); };
  const Rule island = [](int x, int y) { return InRect(x, y, 40, 40, 50, 50); };
  struct Case {
    const char* what;
    int tolerance;
    bool contiguous;
    bool select;  // a selection of columns 0..9 and 40..44
    QPoint click;
    Rule filled;
  };
  // Each rule names the pixels that must turn red. With columns 0 to 9 and 40 to 44 selected, a
  // connected fill from (5, 5) takes 10 x 20 = 200 pixels of the block; without the connection it
  // also takes 5 x 10 = 50 of the island. A click on an unselected pixel or outside the picture
  // fills nothing, even at tolerance 255.
  const Case cases[] = {
      {"exact, connected", 0, true, false, {5, 5}, blockA},
      {"tolerance takes the near colour", 10, true, false, {5, 5},
       [&](int x, int y) { return blockA(x, y) || strip(x, y); }},
      {"tolerance below the difference", 4, true, false, {5, 5}, blockA},
      {"not contiguous takes the island", 0, false, false, {5, 5},
       [&](int x, int y) { return blockA(x, y) || island(x, y); }},
      {"only selected pixels", 0, true, true, {5, 5},
       [&](int x, int y) { return blockA(x, y) && x < 10; }},
      {"not contiguous, still only selected", 0, false, true, {5, 5},
       [&](int x, int y) { return (blockA(x, y) && x < 10) || (island(x, y) && x < 45); }},
      {"clicked on an unselected pixel", 0, true, true, {15, 5},
       [](int, int) { return false; }},
      {"over a transparent area", 0, true, false, {5, 35},
       [](int x, int y) { return InRect(x, y, 0, 30, 10, 40); }},
      {"outside the picture", 255, true, false, {-3, -3}, [](int, int) { return false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case ends with its fill redone, so the fixture is built afresh.
    SetPicture(FillFixture());
    // An empty mask means no selection, and the fill is then free to reach the whole picture.
    scene_->SetMask(c.select ? MaskWith(0, 0, 10, 64) : MaskWith(0, 0, 0, 0));
    if (c.select) {
      // MaskWith gives a single rectangle, so the second band of columns, 40 to 44, is painted
      // into a copy that then replaces the mask.
      auto mask = MaskCopy();
      FillRect(*mask, 40, 0, 45, 64, kWhite);
      scene_->SetMask(std::move(mask));
    }
    // Cleared once picture and mask are in place, so that the count after the click is the click's
    // own 0 or 1.
    app_->ClearHistory();
    Options().fillTolerance = c.tolerance;
    Options().fillContiguous = c.contiguous;
    const auto before = Copy();
    auto expected = Copy();
    bool any = false;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        if (c.filled(x, y)) {
          expected->SetPixel(x, y, kRed);
          any = true;
        }

    Click(At(c.click.x(), c.click.y()));
    EXPECT_TRUE(SamePixels(Picture(), *expected));
    ASSERT_EQ(HistoryCount(), any ? 1 : 0);
    // Without a filled pixel there is no step, and so nothing to undo or redo.
    if (!any) continue;
    EXPECT_EQ(app_->GetUndoName(), QStringLiteral("Fill"));
    app_->Undo();
    EXPECT_TRUE(SamePixels(Picture(), *before));
    app_->Redo();
    EXPECT_TRUE(SamePixels(Picture(), *expected));
  }
}

TEST_F(FillToolTest, ColourAlreadyThereMakesNoUndoStep) {
  // Swapping the outer bytes of 0x996633 gives the pixel 0x336699, the colour of the clicked
  // block, so the fill would write what is already there.
  Options().fillColor = 0x00996633;  // kBlue as an interface colour
  Options().fillTolerance = 0;
  const auto before = Copy();
  Click(At(5, 5));
  EXPECT_TRUE(SamePixels(Picture(), *before));
  EXPECT_EQ(HistoryCount(), 0);
}

// A connected fill that paints a pixel and then gives up.
bool FillToolTestFailingFlood(dantrel::ColorFill&, const Image*, Image* destination,
                              uint32_t colorRef, uint32_t, QPoint seed, const Image*) {
  // Leaves one changed pixel behind before reporting failure, so a tool that merely skipped the
  // undo step would still be caught by the pixel comparison.
  destination->SetPixel(seed.x(), seed.y(), dantrel::ColorRefToPixel(colorRef));
  return false;
}

// Puts the failing flood in place for one scope. SetToolFloodFill returns the function it
// replaces, and the destructor puts that back even when a fatal assertion leaves the test early;
// otherwise later tests would run with the failing one. The fill and the wand both go through this
// hook.
class FloodFillStub {
 public:
  FloodFillStub() : previous_(dantrel::SetToolFloodFill(&FillToolTestFailingFlood)) {}
  ~FloodFillStub() { dantrel::SetToolFloodFill(previous_); }

 private:
  dantrel::ToolFloodFill previous_;
};

TEST_F(FillToolTest, FillThatStopsShortIsUndoneAndReported) {
  FloodFillStub failing;
  const auto before = Copy();
  Click(At(5, 5));
  EXPECT_TRUE(SamePixels(Picture(), *before));
  EXPECT_EQ(HistoryCount(), 0);
  const auto messages = TakeMessages();
  // Fatal, because the next line reads messages[0].
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.contains(QStringLiteral("not enough memory"))) << messages[0].text.toStdString();
}

TEST_F(FillToolTest, ShowsItsCursorAndIdentity) {
  // The pointer has to move over the canvas before the view's cursor is read.
  Move(At(10, 10));
  EXPECT_EQ(view_->ViewCursor(), 27);
  dantrel::Tool* tool = CurrentTool();
  EXPECT_EQ(tool->GetClassName(), QStringLiteral("FillTool"));
  EXPECT_TRUE(tool->IsKindOf(dantrel::classids::Tool));
  EXPECT_FALSE(tool->IsKindOf(dantrel::classids::SelectTool));
  EXPECT_EQ(tool->GetCommandId(), 1025);
  EXPECT_EQ(tool->GetOptionsTipId(), 1026);
  EXPECT_EQ(tool->GetOptionsPanelId(), 4007);
  EXPECT_EQ(tool->GetHelpId(), 1226);
}

// ---- Magic wand ---------------------------------------------------------------

constexpr uint32_t kBlack = 0;

// Two black blocks, a black pixel touching the first only at a corner, and
// a transparent square, on white.
std::unique_ptr<Image> WandFixture() {
  auto picture = dantreltest::UniformPicture(64, 64, kWhite);
  FillRect(*picture, 0, 0, 4, 4, kBlack);
  FillRect(*picture, 10, 0, 14, 4, kBlack);
  // Pixel (4, 4) meets the block only at its corner (3, 3): a connected selection must leave it
  // out, while one over all matching pixels takes it.
  picture->SetPixel(4, 4, kBlack);
  FillRect(*picture, 5, 0, 8, 3, kKey);
  return picture;
}

class MagicWandTest : public PaintBench {
 protected:
  void SetUp() override {
    PaintBench::SetUp();
    SetPicture(WandFixture());
    Use(dantrel::classids::MagicWandTool);
  }
};

// Every row ends in a newline, the last one included, which is the form MaskCorner returns. A #
// stands for a selected pixel and a dot for an unselected one.
std::string Rows(std::initializer_list<const char*> rows) {
  std::string text;
  for (const char* row : rows) text += std::string(row) + "\n";
  return text;
}

TEST_F(MagicWandTest, SelectsTheClickedRegionByMode) {
  const std::string none = Rows({"................", "................", "................",
                                 "................", "................", "................"});
  const std::string firstBlock =
      Rows({"####............", "####............", "####............", "####............",
            "................", "................"});
  struct Case {
    const char* what;
    bool shift, ctrl, contiguous;
    QRect selected;  // the selection before (empty: none)
    QPoint click;
    std::string expected;
  };
  // In the SHIFT case the block's columns 0 to 3 join the selected columns 8 to 15. In the CTRL
  // case rows 0 and 1 are selected across 16 columns and lose the block, which leaves columns 4 to
  // 15. With nothing selected there is nothing to subtract from, so CTRL acts like a plain click.
  const Case cases[] = {
      {"connected only, no diagonals", false, false, true, {}, {0, 0}, firstBlock},
      {"every matching pixel", false, false, false, {}, {0, 0},
       Rows({"####......####..", "####......####..", "####......####..", "####......####..",
             "....#...........", "................"})},
      {"SHIFT adds", true, false, true, QRect(8, 0, 8, 6), {0, 0},
       Rows({"####....########", "####....########", "####....########", "####....########",
             "........########", "........########"})},
      {"CTRL subtracts", false, true, true, QRect(0, 0, 16, 2), {0, 0},
       Rows({"....############", "....############", "................", "................",
             "................", "................"})},
      {"CTRL without a selection replaces", false, true, true, {}, {0, 0}, firstBlock},
      {"a plain click replaces", false, false, true, QRect(8, 0, 8, 6), {1, 1}, firstBlock},
      {"transparent pixels like any colour", false, false, true, {}, {6, 1},
       Rows({".....###........", ".....###........", ".....###........", "................",
             "................", "................"})},
      {"outside the picture empties the selection", false, false, true, QRect(8, 0, 8, 6),
       {-3, -3}, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // QRect::right() and bottom() name the last column and row inside, while MaskWith takes
    // exclusive edges, hence the + 1: QRect(8, 0, 8, 6) has right() 15 and becomes MaskWith(8, 0,
    // 16, 6).
    scene_->SetMask(c.selected.isEmpty() ? MaskWith(0, 0, 0, 0)
                                         : MaskWith(c.selected.left(), c.selected.top(),
                                                    c.selected.right() + 1,
                                                    c.selected.bottom() + 1));
    app_->ClearHistory();
    Options().wandTolerance = 0;
    Options().wandContiguous = c.contiguous;
    const auto before = MaskCopy();
    Shift(c.shift);
    Ctrl(c.ctrl);
    Click(At(c.click.x(), c.click.y()));
    // The keys are released again so that neither the following checks nor the next case run with
    // them held.
    Shift(false);
    Ctrl(false);
    EXPECT_EQ(MaskCorner(16, 6), c.expected);
    // Each case changes the selection, the click outside the picture included, so one step is due
    // every time.
    ASSERT_EQ(HistoryCount(), 1);
    EXPECT_EQ(app_->GetUndoName(), QStringLiteral("Magic Wand"));
    const auto after = MaskCopy();
    app_->Undo();
    EXPECT_TRUE(SamePixels(*scene_->Mask(), *before));
    app_->Redo();
    EXPECT_TRUE(SamePixels(*scene_->Mask(), *after));
    // A selection change goes into the history but does not mark the picture as modified.
    EXPECT_FALSE(scene_->IsModified());
  }
}

TEST_F(MagicWandTest, ToleranceReachesNearColours) {
  auto picture = WandFixture();
  // The grey replaces the white column 4 and, in column 5, the transparent pixels of rows 0 to 2,
  // so row 0 reads black 0 to 3, grey 4 and 5, then key.
  FillRect(*picture, 4, 0, 6, 4, 0x00080808u);  // grey 8 next to the first block
  SetPicture(std::move(picture));
  struct Case {
    int tolerance;
    const char* firstRow;
  };
  // A difference equal to the tolerance still matches: grey 8 is left out at 7 and taken at 8,
  // which extends the first row from 4 to 6 pixels.
  const Case cases[] = {{0, "####............"}, {7, "####............"}, {8, "######.........."}};
  for (const Case& c : cases) {
    scene_->SetMask(MaskWith(0, 0, 0, 0));
    Options().wandTolerance = c.tolerance;
    Click(At(0, 0));
    EXPECT_EQ(MaskCorner(16, 1), std::string(c.firstRow) + "\n") << c.tolerance;
  }
}

TEST_F(MagicWandTest, ClickThatChangesNothingMakesNoUndoStep) {
  // The selection is already exactly the first black block, so adding that block with SHIFT gives
  // the same mask.
  scene_->SetMask(MaskWith(0, 0, 4, 4));
  Shift(true);
  Click(At(1, 1));
  Shift(false);
  EXPECT_EQ(HistoryCount(), 0);
  EXPECT_EQ(MaskCorner(5, 5), Rows({"####.", "####.", "####.", "####.", "....."}));
}

TEST_F(MagicWandTest, RegionThatStopsShortLeavesTheSelection) {
  FloodFillStub failing;
  // A plain click that succeeded would replace this selection with the block at the top left, so
  // an unchanged mask shows that the failed result was dropped.
  scene_->SetMask(MaskWith(8, 0, 16, 6));
  const auto before = MaskCopy();
  Click(At(0, 0));
  EXPECT_TRUE(SamePixels(*scene_->Mask(), *before));
  EXPECT_EQ(HistoryCount(), 0);
  EXPECT_EQ(TakeMessages().size(), 1u);
}

TEST_F(MagicWandTest, CursorShowsTheModeTheModifiersGive) {
  struct Case {
    bool selection, shift, ctrl;
    int cursor;
  };
  // SHIFT and CTRL change the cursor only while something is selected; without a selection it
  // stays at 24, in line with a click that then simply replaces.
  const Case cases[] = {
      {true, false, false, 24}, {true, true, false, 25}, {true, false, true, 26},
      {false, false, true, 24}, {false, true, false, 24},
  };
  for (const Case& c : cases) {
    scene_->SetMask(c.selection ? MaskWith(0, 0, 8, 8) : MaskWith(0, 0, 0, 0));
    Shift(c.shift);
    Ctrl(c.ctrl);
    Move(At(20, 20));
    EXPECT_EQ(view_->ViewCursor(), c.cursor) << c.selection << c.shift << c.ctrl;
  }
  Shift(false);
  Ctrl(false);
}

TEST_F(MagicWandTest, NeverCapturesOrMovesTheSelection) {
  scene_->SetMask(MaskWith(0, 0, 4, 4));
  // A press on the selection would drag it with the other selection tools.
  Press(At(1, 1));
  // Without capture, the move and release that follow belong to no drag. The mask is the clicked
  // black block itself, so the press selects the same pixels again and the corner must read the
  // same afterwards.
  EXPECT_FALSE(CurrentTool()->IsCaptured());
  Move(At(30, 30));
  Release(At(30, 30));
  EXPECT_EQ(MaskCorner(5, 5), Rows({"####.", "####.", "####.", "####.", "....."}));
}

}  // namespace
