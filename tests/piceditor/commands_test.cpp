// The Edit menu's whole-picture and selection commands: each one undone
// and redone to identical pixels and masks, the ones that change nothing
// leaving no undo step, copy and crop of a shaped selection, the size
// changes, and pasting through the clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "piceditor/app/history.h"
#include "piceditor/appfixture.h"
#include "piceditor/image/image.h"
#include "piceditor/pictures.h"

namespace {

using dantrel::Image;
using dantrel::KeyColor;
using dantreltest::AppFixture;
using dantreltest::PictureOf;
using dantreltest::SamePixels;
using dantreltest::UniformPicture;

// A mask is an image of the picture's size. This word marks a selected pixel and 0 an unselected
// one.
constexpr uint32_t kSel = 0x00FFFFFF;

// A picture whose every word differs (alpha too), so a misplaced pixel shows.
std::unique_ptr<Image> Numbered(int w, int h) {
  // The word is (x + 1) in the alpha byte plus y * 100 + x below it, so (2, 1) holds 0x03000000 +
  // 102 = 0x03000066. Past 255 columns the unsigned product wraps and alpha values repeat 256
  // columns apart, but the words still differ because 256 is no multiple of 100. The word at a
  // position doesn't depend on w or h, so tests can take expected pixels from a fresh copy.
  auto picture = UniformPicture(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      picture->SetPixel(x, y, 0x01000000u * uint32_t(x + 1) + uint32_t(y * 100 + x));
  return picture;
}

// A mask of that size selecting the rectangle.
std::unique_ptr<Image> MaskOf(int w, int h, int left, int top, int right, int bottom) {
  // Right and bottom are exclusive: (1, 1, 3, 3) selects the four pixels (1,1), (2,1), (1,2) and
  // (2,2). Equal edges, as in (0, 0, 0, 0), give a mask with nothing selected.
  auto mask = UniformPicture(w, h, 0);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) mask->SetPixel(x, y, kSel);
  return mask;
}

// Puts the scene into a known state before a command runs. The picture and mask go in first, and
// the modified flag and the history are reset last, so a step or a set flag seen afterwards comes
// from the command under test. Callers must pass a mask of the picture's size; nothing here checks
// it.
class EditCommands : public AppFixture {
 protected:
  void Load(std::unique_ptr<Image> picture, std::unique_ptr<Image> mask) {
    scene_->SetPicture(std::move(picture));
    scene_->SetMask(std::move(mask));
    scene_->SetModified(false);
    app_->ClearHistory();
  }
};

// One row of the undo and redo test. changesDocument is the modified flag expected after the
// command, and withSelection says whether the scene starts with a selection, which undo then has
// to bring back.
struct CommandCase {
  const char* name;
  std::function<void(dantrel::Scene*)> run;
  const char* undoName;
  bool changesDocument;
  bool withSelection;
};

TEST_F(EditCommands, EachCommandUndoesAndRedoesToIdenticalPixels) {
  using S = dantrel::Scene;
  // The commands that touch only the mask expect a history step but no modified flag. Invert runs
  // from both an existing and an empty selection.
  const CommandCase cases[] = {
      {"delete", [](S* s) { s->DeleteSelection(1001); }, "Delete", true, true},
      {"cut", [](S* s) { s->CutSelection(); }, "Cut", true, true},
      {"select all", [](S* s) { s->SelectAll(true); }, "Select All", false, true},
      {"select none", [](S* s) { s->SelectAll(false); }, "Select None", false, true},
      {"invert", [](S* s) { s->InvertSelection(); }, "Invert Selection", false, true},
      {"invert empty", [](S* s) { s->InvertSelection(); }, "Invert Selection", false, false},
      {"rotate left", [](S* s) { s->Rotate(true); }, "Rotate Picture Counter-Clockwise", true,
       true},
      {"rotate right", [](S* s) { s->Rotate(false); }, "Rotate Picture Clockwise", true, false},
      {"flip h", [](S* s) { s->Flip(true); }, "Flip Picture Horizontal", true, true},
      {"flip v", [](S* s) { s->Flip(false); }, "Flip Picture Vertical", true, false},
      {"crop", [](S* s) { s->CropToSelection(); }, "Crop to Selection", true, true},
      {"resize", [](S* s) { s->ResizePictureTo(7, 2); }, "Resize Picture", true, true},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading again for each case drops the previous case's history, so the count below starts
    // from zero. The 5 x 3 picture is not square, so a rotation that failed to swap the sides
    // would show.
    Load(Numbered(5, 3), c.withSelection ? MaskOf(5, 3, 1, 1, 3, 3) : MaskOf(5, 3, 0, 0, 0, 0));
    // Deep copies are needed because the command works on the scene's own picture and mask.
    auto pictureBefore = scene_->Picture()->Clone();
    auto maskBefore = scene_->Mask()->Clone();
    c.run(scene_);
    // Exactly one step is required before going on: with none, Undo would have nothing to revert,
    // and with two, a single Undo would not get back to the start.
    ASSERT_EQ(app_->History().Count(), 1);
    EXPECT_EQ(app_->GetUndoName(), QString::fromLatin1(c.undoName));
    EXPECT_EQ(scene_->IsModified(), c.changesDocument);
    // The mask has to follow a size change: rotating gives 3 x 5 and resizing 7 x 2.
    ASSERT_TRUE(scene_->Mask()->SameSize(*scene_->Picture()));
    auto pictureAfter = scene_->Picture()->Clone();
    auto maskAfter = scene_->Mask()->Clone();

    app_->Undo();
    EXPECT_TRUE(SamePixels(*scene_->Picture(), *pictureBefore));
    EXPECT_TRUE(SamePixels(*scene_->Mask(), *maskBefore));
    EXPECT_EQ(scene_->HasSelection(), c.withSelection);
    // Redo is compared with the copies taken after the first run, so it must reproduce both images
    // and not merely change them again.
    app_->Redo();
    EXPECT_TRUE(SamePixels(*scene_->Picture(), *pictureAfter));
    EXPECT_TRUE(SamePixels(*scene_->Mask(), *maskAfter));
  }
}

TEST_F(EditCommands, CommandsThatChangeNothingLeaveNoStep) {
  using S = dantrel::Scene;
  // The images come from functions because the cases are const: a unique_ptr stored in them could
  // not be moved into Load.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<Image>()> picture;
    std::function<std::unique_ptr<Image>()> mask;
    std::function<void(S*)> run;
  };
  // Some rows reach "no change" through the pixels and not through a missing selection: the rows 1
  // 2 1 and 3 4 3 read the same mirrored, and a single pixel rotates onto itself.
  const Case cases[] = {
      {"select all twice", [] { return Numbered(3, 3); }, [] { return MaskOf(3, 3, 0, 0, 3, 3); },
       [](S* s) { s->SelectAll(true); }},
      {"select none without selection", [] { return Numbered(3, 3); },
       [] { return MaskOf(3, 3, 0, 0, 0, 0); }, [](S* s) { s->SelectAll(false); }},
      {"delete without selection", [] { return Numbered(3, 3); },
       [] { return MaskOf(3, 3, 0, 0, 0, 0); }, [](S* s) { s->DeleteSelection(1001); }},
      {"crop without selection", [] { return Numbered(3, 3); },
       [] { return MaskOf(3, 3, 0, 0, 0, 0); }, [](S* s) { s->CropToSelection(); }},
      {"resize to the same size", [] { return Numbered(3, 2); },
       [] { return MaskOf(3, 2, 0, 0, 1, 1); }, [](S* s) { s->ResizePictureTo(3, 2); }},
      {"flip a symmetric picture", [] { return PictureOf({{1, 2, 1}, {3, 4, 3}}); },
       [] { return MaskOf(3, 2, 0, 0, 0, 0); }, [](S* s) { s->Flip(true); }},
      {"rotate one pixel", [] { return PictureOf({{7}}); }, [] { return MaskOf(1, 1, 0, 0, 1, 1); },
       [](S* s) { s->Rotate(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.picture(), c.mask());
    auto before = scene_->Picture()->Clone();
    c.run(scene_);
    EXPECT_EQ(app_->History().Count(), 0);
    EXPECT_FALSE(scene_->IsModified());
    EXPECT_TRUE(SamePixels(*scene_->Picture(), *before));
  }
}

TEST_F(EditCommands, SelectAllTwiceKeepsTheFirstStepNamed) {
  Load(Numbered(3, 3), MaskOf(3, 3, 0, 0, 0, 0));
  // The rotation puts an older step underneath. Dropping the second, empty Select All must neither
  // remove the first one nor uncover the rotation's name, so two steps remain.
  scene_->Rotate(true);
  scene_->SelectAll(true);
  scene_->SelectAll(true);
  EXPECT_EQ(app_->History().Count(), 2);
  EXPECT_EQ(app_->GetUndoName(), QStringLiteral("Select All"));
}

TEST_F(EditCommands, DeletingOnlyTransparentPixelsStillRecordsTheClearedSelection) {
  // Every pixel already has the key colour, so deleting leaves the picture as it was. The cleared
  // mask alone has to justify the step.
  Load(UniformPicture(3, 3, KeyColor), MaskOf(3, 3, 1, 1, 2, 2));
  scene_->DeleteSelection(1001);
  EXPECT_EQ(app_->History().Count(), 1);
  EXPECT_FALSE(scene_->HasSelection());
  app_->Undo();
  EXPECT_TRUE(scene_->HasSelection());
}

TEST_F(EditCommands, DeleteMakesTheSelectionTransparent) {
  // Selects only (1,0) and (2,0). The pixels checked outside it must keep their whole word, alpha
  // included.
  Load(Numbered(4, 2), MaskOf(4, 2, 1, 0, 3, 1));
  scene_->DeleteSelection(1001);
  EXPECT_EQ(scene_->Picture()->Pixel(1, 0), KeyColor);
  EXPECT_EQ(scene_->Picture()->Pixel(2, 0), KeyColor);
  EXPECT_EQ(scene_->Picture()->Pixel(0, 0), Numbered(4, 2)->Pixel(0, 0));
  EXPECT_EQ(scene_->Picture()->Pixel(1, 1), Numbered(4, 2)->Pixel(1, 1));
}

// An elliptical selection: a plus sign in a 3 x 3 box at (1, 1).
std::unique_ptr<Image> PlusMask() {
  // Five columns by four rows, to match Numbered(5, 4). Only five of the nine pixels in the
  // bounding box are selected, which tells a copy of the shape from a copy of the box.
  return PictureOf({{0, 0, 0, 0, 0},
                    {0, 0, kSel, 0, 0},
                    {0, kSel, kSel, kSel, 0},
                    {0, 0, kSel, 0, 0}});
}

TEST_F(EditCommands, CopyOfAShapedSelectionKeysTheCorners) {
  Load(Numbered(5, 4), PlusMask());
  scene_->CopySelection();
  EXPECT_EQ(app_->History().Count(), 0);
  Image pasted;
  ASSERT_TRUE(pasted.PasteFromClipboard());
  ASSERT_EQ(pasted.Width(), 3);
  ASSERT_EQ(pasted.Height(), 3);
  const auto source = Numbered(5, 4);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      // A corner is where neither coordinate is the middle one: (0,0), (2,0), (0,2) and (2,2). The
      // other positions map back to the picture by adding the box's origin, so (1,0) comes from
      // (2,1).
      const bool corner = (x != 1 && y != 1);
      const uint32_t expected = corner ? KeyColor : source->Pixel(x + 1, y + 1);
      // The clipboard keeps the colour; its alpha is the platform's.
      EXPECT_EQ(pasted.Pixel(x, y) & 0x00FFFFFFu, expected & 0x00FFFFFFu) << x << "," << y;
    }
  }
}

TEST_F(EditCommands, CopyWithoutASelectionCopiesTheWholePicture) {
  Load(Numbered(4, 2), MaskOf(4, 2, 0, 0, 0, 0));
  scene_->CopySelection();
  Image pasted;
  ASSERT_TRUE(pasted.PasteFromClipboard());
  EXPECT_EQ(pasted.Width(), 4);
  EXPECT_EQ(pasted.Height(), 2);
}

TEST_F(EditCommands, CropKeepsTheBoundingRectangleAndClearsTheSelection) {
  Load(Numbered(5, 4), PlusMask());
  // A zoom other than 1 makes the reset that comes with the crop visible.
  view_->SetZoom(3.0f);
  scene_->CropToSelection();
  ASSERT_EQ(scene_->Picture()->Width(), 3);
  ASSERT_EQ(scene_->Picture()->Height(), 3);
  const auto source = Numbered(5, 4);
  // Unlike copy, crop takes the unselected corners of the box as they are instead of keying them.
  EXPECT_EQ(scene_->Picture()->Pixel(0, 0), source->Pixel(1, 1));  // a corner keeps its pixel
  EXPECT_EQ(scene_->Picture()->Pixel(2, 2), source->Pixel(3, 3));
  EXPECT_FALSE(scene_->HasSelection());
  EXPECT_FLOAT_EQ(view_->Zoom(), 1.0f);
  app_->Undo();
  EXPECT_EQ(scene_->Picture()->Width(), 5);
  EXPECT_TRUE(SamePixels(*scene_->Mask(), *PlusMask()));
}

TEST_F(EditCommands, RotationSwapsTheSizeAndKeepsNoSelection) {
  // The mask starts out empty but still has to change size with the picture, both ways.
  Load(Numbered(300, 200), MaskOf(300, 200, 0, 0, 0, 0));
  scene_->Rotate(false);
  EXPECT_EQ(scene_->Picture()->Width(), 200);
  EXPECT_EQ(scene_->Picture()->Height(), 300);
  // The top-left pixel goes to the top-right corner.
  EXPECT_EQ(scene_->Picture()->Pixel(199, 0), Numbered(1, 1)->Pixel(0, 0));
  app_->Undo();
  EXPECT_EQ(scene_->Picture()->Width(), 300);
  EXPECT_EQ(scene_->Picture()->Height(), 200);
  EXPECT_FALSE(scene_->HasSelection());
  EXPECT_TRUE(scene_->Mask()->SameSize(*scene_->Picture()));
}

TEST_F(EditCommands, UndoAndRedoOfASizeChangeKeepThePanAndBarsInStep) {
  Load(Numbered(300, 200), MaskOf(300, 200, 0, 0, 0, 0));
  // Rotating and undoing leaves the 300 x 200 picture current with the 200 x 300 one waiting as a
  // redo step, so the loop can switch between the two widths.
  scene_->Rotate(false);
  app_->Undo();
  // Zoomed in on the wide picture and scrolled to its left edge.
  view_->SetZoom(4.0f);
  view_->OnScroll(true, dantrel::View::ScrollCode::Track, 0);
  const float widePan = view_->Pan().x();
  // Makes sure the pan is large to begin with. A pan near zero would lie within the limits of
  // either picture and the loop would prove nothing.
  ASSERT_GT(widePan, 300.0f);
  // The first letter picks the action. The pan carries over from step to step, and only its
  // staying within the current limits is required, not a return to widePan.
  for (const char* step : {"redo", "undo", "redo", "undo", "new"}) {
    SCOPED_TRACE(step);
    if (step[0] == 'r') app_->Redo();
    else if (step[0] == 'u') app_->Undo();
    else ASSERT_TRUE(scene_->NewDocument());  // keeps the zoom
    // The tall (or the new square) picture allows far less pan: the
    // picture stays in view.
    EXPECT_LE(std::abs(view_->Pan().x()), view_->PanLimitX());
    EXPECT_LE(std::abs(view_->Pan().y()), view_->PanLimitY());
    // The mapping is fetched anew after the step, so limits or scroll bars left over from the
    // previous picture size would differ from it.
    const dantrel::ViewMapping m = view_->Mapping();
    EXPECT_FLOAT_EQ(view_->PanLimitX(), m.PanLimitX());
    EXPECT_EQ(view_->HorizontalBar(), dantrel::ScrollBarFor(view_->Pan().x(), m.PanLimitX(), 4));
    EXPECT_EQ(view_->VerticalBar(), dantrel::ScrollBarFor(view_->Pan().y(), m.PanLimitY(), 4));
  }
}

TEST_F(EditCommands, ResizeGoesThroughTheDialog) {
  Load(Numbered(4, 4), MaskOf(4, 4, 0, 0, 2, 2));
  view_->SetZoom(2.0f);
  // Three answers from the dialog in turn: cancelled, confirmed with the current size, and
  // confirmed with a new one. Only the last may record a step and reset the zoom.
  ui_.resizeOk = false;
  scene_->ResizePicture();
  EXPECT_EQ(app_->History().Count(), 0);
  ui_.resizeOk = true;
  ui_.resizeWidth = 4;
  ui_.resizeHeight = 4;
  scene_->ResizePicture();
  EXPECT_EQ(app_->History().Count(), 0);
  EXPECT_FLOAT_EQ(view_->Zoom(), 2.0f);  // nothing recorded: the zoom stays
  ui_.resizeWidth = 8;
  ui_.resizeHeight = 2;
  scene_->ResizePicture();
  EXPECT_EQ(scene_->Picture()->Width(), 8);
  EXPECT_EQ(scene_->Picture()->Height(), 2);
  EXPECT_FALSE(scene_->HasSelection());
  EXPECT_FLOAT_EQ(view_->Zoom(), 1.0f);
}

TEST_F(EditCommands, ARefusedSizeIsReportedNotAllocated) {
  Load(Numbered(4, 4), MaskOf(4, 4, 0, 0, 0, 0));
  // One past the largest side. The refusal shows as one message, an unchanged picture and no step.
  scene_->ResizePictureTo(dantrel::kMaxPictureSide + 1, 2);
  EXPECT_EQ(app_->History().Count(), 0);
  EXPECT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(scene_->Picture()->Width(), 4);
}

// ---- Paste -------------------------------------------------------------------------------

class PasteCommand : public EditCommands {
 protected:
  // The rectangle selection tool is the starting point the tests compare with: a paste that is
  // refused or finds no picture has to leave it current.
  void SetUp() override {
    EditCommands::SetUp();
    Load(Numbered(4, 4), MaskOf(4, 4, 0, 0, 0, 0));
    scene_->SetTool(dantrel::classids::SelectRectTool);
  }
  static void OfferPicture(int w, int h) {
    // The clipboard is shared by the whole process, so each paste test sets its own content and
    // does not rely on what an earlier one left.
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
  }
};

TEST_F(PasteCommand, WithoutAPictureOnTheClipboardNothingHappens) {
  QGuiApplication::clipboard()->setText(QStringLiteral("text"));
  EXPECT_FALSE(dantrel::Scene::ClipboardHasBitmap());
  scene_->Paste();
  EXPECT_EQ(CurrentTool()->GetClassId(), dantrel::classids::SelectRectTool);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(PasteCommand, SwitchesToThePasteToolOrBackWhenItHoldsNothing) {
  OfferPicture(2, 2);
  ASSERT_TRUE(dantrel::Scene::ClipboardHasBitmap());
  // This flag is static and outlives the test, so a test whose paste gets as far as the tool has
  // to set it first.
  dantreltest::RecordingTool::holdsPicture = true;
  scene_->Paste();
  EXPECT_EQ(CurrentTool()->GetClassId(), dantrel::classids::PasteTool);

  // A tool other than the fixture's default shows that a paste holding nothing returns to the
  // previous tool and not to a fixed one.
  scene_->SetTool(dantrel::classids::ZoomTool);
  dantreltest::RecordingTool::holdsPicture = false;
  scene_->Paste();
  EXPECT_EQ(CurrentTool()->GetClassId(), dantrel::classids::ZoomTool);
}

TEST_F(PasteCommand, APictureBeyondTheMemoryBudgetIsRefused) {
  // A 10 x 10 picture needs 400 bytes at four per pixel, and the budget is 399, one too few. The 9
  // x 10 picture checked at the end needs 360 and fits.
  app_->History().SetByteBudget(10 * 10 * 4 - 1);
  OfferPicture(10, 10);
  // With the tool set to hold a picture, falling back to the old tool can only come from the size
  // check.
  dantreltest::RecordingTool::holdsPicture = true;
  scene_->Paste();
  EXPECT_EQ(CurrentTool()->GetClassId(), dantrel::classids::SelectRectTool);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text,
            QStringLiteral("The picture on the Clipboard is too large to paste."));
  EXPECT_TRUE(dantrel::IsPasteSizeAllowed(9, 10));
  EXPECT_FALSE(dantrel::IsPasteSizeAllowed(dantrel::kMaxPictureSide + 1, 1));
}

}  // namespace
