// The paste tool: placing the floating picture, moving and resizing it with
// its handles, mirroring, and applying or discarding it.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "piceditor/app/history.h"
#include "piceditor/paintbench.h"
#include "piceditor/tools/pastegeometry.h"
#include "piceditor/tools/pastetool.h"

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

// ---- The paste tool through the canvas ------------------------------------------------

namespace {

using dantrel::PasteTool;
using dantreltest::PaintBench;
using dantreltest::SamePixels;

constexpr uint32_t kPasteWhite = 0x00FFFFFFu;

// Offers a picture of that size on the clipboard: red, the right half blue.
void OfferPicture(int w, int h) {
  QImage picture(w, h, QImage::Format_RGB32);
  picture.fill(Qt::red);
  for (int y = 0; y < h; ++y)
    for (int x = w / 2; x < w; ++x) picture.setPixel(x, y, 0xFF0000FFu);
  QGuiApplication::clipboard()->setImage(picture);
}

class PasteToolTest : public PaintBench {
 protected:
  void SetUp() override {
    PaintBench::SetUp();
    Use(dantrel::classids::SelectRectTool);
  }
  // The paste command with a picture of that size on the clipboard.
  PasteTool* PasteOf(int w, int h) {
    OfferPicture(w, h);
    scene_->Paste();
    auto* tool = dynamic_cast<PasteTool*>(scene_->CurrentTool());
    EXPECT_NE(tool, nullptr);
    return tool;
  }
  bool IsPasteCurrent() const {
    return scene_->CurrentTool()->GetClassId() == dantrel::classids::PasteTool;
  }
  // The canvas point of a handle of the rectangle (22, 27)-(42, 37).
  static QPoint Handle(int index) {
    const QPoint handles[] = {{26, 31}, {36, 31}, {47, 31}, {47, 36},
                              {47, 42}, {36, 42}, {26, 42}, {26, 36}};
    return handles[index];
  }
};

TEST_F(PasteToolTest, FloatsCentredOnTheCanvasAndSuspendsTheSelection) {
  struct Case {
    int w, h;
    PasteRect expected;
  };
  const Case cases[] = {
      {20, 10, {22, 27, 42, 37}},
      // Twice as wide as the picture: 90 % of it, proportions kept.
      {128, 64, {3, 18, 61, 47}},
  };
  for (const Case& c : cases) {
    Use(dantrel::classids::SelectRectTool);
    scene_->SetMask(MaskWith(0, 0, 8, 8));
    PasteTool* tool = PasteOf(c.w, c.h);
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->HoldsPastedPicture());
    EXPECT_EQ(tool->Rect(), c.expected);
    EXPECT_FALSE(scene_->HasSelection());
  }
}

TEST_F(PasteToolTest, MovesByDraggingInside) {
  // At (12, 22)-(52, 42); within 8 canvas pixels of a handle a press
  // resizes instead.
  PasteTool* tool = PasteOf(40, 20);
  Move(At(22, 27));
  EXPECT_EQ(view_->ViewCursor(), 18);
  Move(At(5, 5));
  EXPECT_EQ(view_->ViewCursor(), 0);
  Press(At(22, 27));
  EXPECT_TRUE(tool->IsDragging());
  EXPECT_EQ(tool->DragEdges(), dantrel::kPasteEdgesAll);
  Move(At(27, 30));
  EXPECT_EQ(tool->DraggedRect(), (PasteRect{17, 25, 57, 45}));
  EXPECT_EQ(tool->Rect(), (PasteRect{12, 22, 52, 42}));
  Release(At(27, 30));
  EXPECT_FALSE(tool->IsDragging());
  EXPECT_EQ(tool->Rect(), (PasteRect{17, 25, 57, 45}));
  // A press outside the frame moves nothing.
  Press(At(2, 2));
  EXPECT_FALSE(tool->IsDragging());
  Release(At(2, 2));
}

TEST_F(PasteToolTest, ResizesWithTheHandles) {
  struct Case {
    const char* what;
    int handle;
    QPoint drag;  // canvas pixels
    bool shift;
    int cursor;
    PasteRect expected;
  };
  const Case cases[] = {
      {"right edge", 3, {5, 0}, false, 20, {22, 27, 47, 37}},
      {"right edge past the left one mirrors", 3, {-40, 0}, false, 20, {22, 27, 2, 37}},
      {"bottom edge", 5, {0, 3}, false, 19, {22, 27, 42, 40}},
      {"top-left corner", 0, {-2, -4}, false, 21, {20, 23, 42, 37}},
      {"top-right corner", 2, {3, 1}, false, 22, {22, 28, 45, 37}},
      {"SHIFT keeps the proportions", 0, {-10, -4}, true, 21, {14, 23, 42, 37}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use(dantrel::classids::SelectRectTool);
    PasteTool* tool = PasteOf(20, 10);
    ASSERT_NE(tool, nullptr);
    const QPoint from = Handle(c.handle);
    Move(from);
    EXPECT_EQ(view_->ViewCursor(), c.cursor);
    Shift(c.shift);
    Press(from);
    Move(from + c.drag);
    Release(from + c.drag);
    Shift(false);
    EXPECT_EQ(tool->Rect(), c.expected);
  }
}

TEST_F(PasteToolTest, AppliesWithAFeatheredEdge) {
  PasteTool* tool = PasteOf(40, 40);
  ASSERT_EQ(tool->Rect(), (PasteRect{12, 12, 52, 52}));
  KeyDown(dantrel::Tool::kKeyReturn);
  EXPECT_EQ(scene_->CurrentTool()->GetClassId(), dantrel::classids::SelectRectTool);
  // Far enough inside, the paste as it is; at its edge, mixed with the
  // picture beneath; outside it, the picture untouched.
  // (The feathering reaches 16 pixels into the paste.)
  EXPECT_EQ(Picture().Pixel(29, 32), 0x00FF0000u);
  EXPECT_EQ(Picture().Pixel(34, 32), 0x000000FFu);
  const uint32_t edge = Picture().Pixel(12, 32);
  EXPECT_GT(edge >> 8 & 0xFF, 0u);  // red mixed with white
  EXPECT_LT(edge >> 8 & 0xFF, 0xFFu);
  EXPECT_EQ(Picture().Pixel(11, 32), kPasteWhite);
  EXPECT_EQ(Picture().Pixel(32, 60), kPasteWhite);
}

TEST_F(PasteToolTest, AppliesMirrored) {
  PasteOf(20, 10);
  // The right edge dragged 20 pixels past the left one: same size, mirrored.
  Press(Handle(3));
  Move(Handle(3) + QPoint(-40, 0));
  Release(Handle(3) + QPoint(-40, 0));
  KeyDown(dantrel::Tool::kKeyReturn);
  // Blue now on the left, red on the right (both mixed with white at the
  // feathered edges: compare the channels).
  const uint32_t left = Picture().Pixel(6, 32);
  const uint32_t right = Picture().Pixel(17, 32);
  EXPECT_GT(left & 0xFF, left >> 16 & 0xFF);
  EXPECT_GT(right >> 16 & 0xFF, right & 0xFF);
}

TEST_F(PasteToolTest, ApplyIsOneUndoStepWithTheSuspendedSelection) {
  for (bool selection : {false, true}) {
    SCOPED_TRACE(selection ? "with a selection" : "without a selection");
    Use(dantrel::classids::SelectRectTool);
    SetPicture(dantreltest::UniformPicture(64, 64, kPasteWhite));
    scene_->SetMask(selection ? MaskWith(0, 0, 10, 10) : MaskWith(0, 0, 0, 0));
    app_->ClearHistory();
    const auto pictureBefore = Copy();
    const auto maskBefore = MaskCopy();
    PasteOf(20, 10);
    KeyDown(dantrel::Tool::kKeyReturn);
    ASSERT_EQ(HistoryCount(), 1);
    EXPECT_EQ(app_->GetUndoName(), QStringLiteral("Paste"));
    EXPECT_FALSE(scene_->HasSelection());
    const auto pictureAfter = Copy();
    app_->Undo();
    EXPECT_TRUE(SamePixels(Picture(), *pictureBefore));
    EXPECT_TRUE(SamePixels(*scene_->Mask(), *maskBefore));
    EXPECT_EQ(scene_->HasSelection(), selection);
    app_->Redo();
    EXPECT_TRUE(SamePixels(Picture(), *pictureAfter));
    EXPECT_FALSE(scene_->HasSelection());
  }
}

TEST_F(PasteToolTest, EscapeEndsADragThenDiscards) {
  scene_->SetMask(MaskWith(0, 0, 10, 10));
  const auto maskBefore = MaskCopy();
  const auto pictureBefore = Copy();
  PasteTool* tool = PasteOf(20, 10);
  Press(At(30, 30));
  Move(At(40, 40));
  KeyDown(dantrel::Tool::kKeyEscape);
  ASSERT_TRUE(IsPasteCurrent());
  EXPECT_FALSE(tool->IsDragging());
  EXPECT_EQ(tool->Rect(), (PasteRect{22, 27, 42, 37}));
  Release(At(40, 40));
  EXPECT_EQ(tool->Rect(), (PasteRect{22, 27, 42, 37}));
  KeyDown(dantrel::Tool::kKeyEscape);
  EXPECT_EQ(scene_->CurrentTool()->GetClassId(), dantrel::classids::SelectRectTool);
  EXPECT_TRUE(SamePixels(*scene_->Mask(), *maskBefore));
  EXPECT_TRUE(SamePixels(Picture(), *pictureBefore));
  EXPECT_EQ(HistoryCount(), 0);
}

TEST_F(PasteToolTest, MiddleOrRightPressEndsTheDrag) {
  for (bool right : {false, true}) {
    Use(dantrel::classids::SelectRectTool);
    PasteTool* tool = PasteOf(20, 10);
    Press(At(30, 30));
    Move(At(40, 40));
    if (right) {
      RightPress(At(40, 40));
      RightRelease(At(40, 40));
    } else {
      MiddlePress(At(40, 40));
      MiddleRelease(At(40, 40));
    }
    EXPECT_FALSE(tool->IsDragging());
    Release(At(40, 40));
    EXPECT_EQ(tool->Rect(), (PasteRect{22, 27, 42, 37})) << right;
  }
}

TEST_F(PasteToolTest, AnotherToolDiscardsAndBringsTheSelectionBack) {
  scene_->SetMask(MaskWith(5, 5, 15, 15));
  const auto maskBefore = MaskCopy();
  PasteOf(20, 10);
  EXPECT_FALSE(scene_->HasSelection());
  Use(dantrel::classids::DrawTool);
  EXPECT_TRUE(SamePixels(*scene_->Mask(), *maskBefore));
  EXPECT_TRUE(scene_->HasSelection());
  EXPECT_EQ(HistoryCount(), 0);
}

TEST_F(PasteToolTest, SelectionOfAnotherPictureIsNotBroughtBack) {
  // The document's selection is replaced while the paste floats.
  struct Case {
    const char* name;
    int width, height;
    void (*replace)(PasteToolTest&);
  };
  const Case cases[] = {
      {"another picture", 32, 16,
       [](PasteToolTest& t) {
         t.SetPicture(dantreltest::UniformPicture(32, 16, kPasteWhite));
         t.scene_->SetMask(dantreltest::UniformPicture(32, 16, 0));
       }},
      {"another picture of the same size", 64, 64,
       [](PasteToolTest& t) {
         t.SetPicture(dantreltest::UniformPicture(64, 64, kPasteWhite));
         t.scene_->SetMask(dantreltest::UniformPicture(64, 64, 0));
       }},
  };
  for (const Case& c : cases) {
    for (bool apply : {false, true}) {
      const std::string name = std::string(c.name) + (apply ? ", applied" : ", discarded");
      Use(dantrel::classids::SelectRectTool);
      SetPicture(dantreltest::UniformPicture(64, 64, kPasteWhite));
      scene_->SetMask(MaskWith(5, 5, 15, 15));
      app_->ClearHistory();
      PasteOf(20, 10);
      c.replace(*this);
      if (apply) {
        KeyDown(dantrel::Tool::kKeyReturn);
        // Undoing the paste (when it painted anything) gives back the
        // picture, not the old selection.
        app_->Undo();
      } else {
        Use(dantrel::classids::SelectRectTool);
      }
      EXPECT_EQ(scene_->Mask()->Width(), c.width) << name;
      EXPECT_EQ(scene_->Mask()->Height(), c.height) << name;
      EXPECT_FALSE(scene_->HasSelection()) << name;
    }
  }
}

TEST_F(PasteToolTest, WithoutAReadablePictureNothingChanges) {
  scene_->SetMask(MaskWith(5, 5, 15, 15));
  QGuiApplication::clipboard()->setText(QStringLiteral("no picture"));
  scene_->Paste();
  EXPECT_EQ(scene_->CurrentTool()->GetClassId(), dantrel::classids::SelectRectTool);
  // Made directly, the tool holds nothing and leaves the selection alone.
  Use(dantrel::classids::PasteTool);
  EXPECT_FALSE(CurrentTool()->HoldsPastedPicture());
  EXPECT_TRUE(scene_->HasSelection());
  KeyDown(dantrel::Tool::kKeyReturn);
  Click(At(30, 30));
  EXPECT_EQ(HistoryCount(), 0);
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(PasteToolTest, PictureBeyondTheMemoryBudgetIsRefused) {
  scene_->SetMask(MaskWith(5, 5, 15, 15));
  app_->History().SetByteBudget(10 * 10 * 4 - 1);
  OfferPicture(10, 10);
  Use(dantrel::classids::PasteTool);
  EXPECT_FALSE(CurrentTool()->HoldsPastedPicture());
  EXPECT_TRUE(scene_->HasSelection());
  const auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text,
            QStringLiteral("The picture on the Clipboard is too large to paste."));
}

TEST_F(PasteToolTest, ApplyBeyondTheMemoryBudgetKeepsThePasteFloating) {
  PasteTool* tool = PasteOf(20, 10);
  // Grown to 45 x 40 pixels: with its feathered frame more than the budget.
  Press(Handle(4));
  Move(At(67, 67));
  Release(At(67, 67));
  app_->History().SetByteBudget((20 + 32) * (10 + 32) * 4);
  const auto before = Copy();
  KeyDown(dantrel::Tool::kKeyReturn);
  ASSERT_TRUE(IsPasteCurrent());
  EXPECT_TRUE(tool->HoldsPastedPicture());
  EXPECT_TRUE(SamePixels(Picture(), *before));
  EXPECT_EQ(HistoryCount(), 0);
  EXPECT_EQ(TakeMessages().size(), 1u);
}

TEST_F(PasteToolTest, OverlayShowsThePasteInItsFrame) {
  // At (12, 22)-(52, 42): room inside for the paste between the handles.
  PasteOf(40, 20);
  QImage canvas(kClientSide, kClientSide, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  CurrentTool()->DrawOverlay(&painter);
  painter.end();
  EXPECT_EQ(canvas.pixel(At(22, 32)) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(canvas.pixel(At(42, 32)) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(canvas.pixel(At(5, 5)) & 0xFFFFFF, 0xFFFFFFu);
  // The top-left handle: a white square with a black border.
  const QPoint corner = At(12, 22);
  EXPECT_EQ(canvas.pixel(corner - QPoint(4, 4)) & 0xFFFFFF, 0u);
  EXPECT_EQ(canvas.pixel(corner) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(PasteToolTest, Identity) {
  PasteTool* tool = PasteOf(4, 4);
  EXPECT_EQ(tool->GetClassName(), QStringLiteral("PasteTool"));
  EXPECT_EQ(tool->GetCommandId(), 57637);
  EXPECT_EQ(tool->GetOptionsTipId(), 0);
  EXPECT_EQ(tool->GetOptionsPanelId(), 4009);
  EXPECT_TRUE(tool->ForcesOptionsPanel());
  EXPECT_EQ(tool->GetHelpId(), 1217);
}

}  // namespace
