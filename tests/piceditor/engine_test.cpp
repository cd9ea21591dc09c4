// The whole engine without a window, as a user session: a picture file is
// opened, edited with every tool, filter and picture command, each edit one
// undo step; everything is undone back to the opened picture and redone to
// the last edit, pixel for pixel, and the result is saved and read back.
#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <functional>

#include "piceditor/app/cmd.h"
#include "piceditor/image/filters.h"
#include "piceditor/image/maskalpha.h"
#include "piceditor/paintbench.h"
#include "piceditor/tools/pastetool.h"
#include "util/colormatrix.h"

namespace {

using dantreltest::PaintBench;
using dantreltest::SamePixels;
namespace classids = dantrel::classids;

// A 64 x 64 picture: a colour gradient with a transparent square.
std::unique_ptr<dantrel::Image> SessionPicture() {
  auto picture = std::make_unique<dantrel::Image>();
  picture->CreateBlank(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // The hole covers columns 44 to 51 and rows 8 to 15, 64 pixels. Blue stays at 0x40 in the
      // gradient, so none of its pixels can pass for the magenta key; red and green climb by 4 to
      // at most 252 and fit their bytes.
      const bool hole = x >= 44 && x < 52 && y >= 8 && y < 16;
      const uint32_t colour = uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x40u;
      picture->SetPixel(x, y, hole ? dantrel::KeyColor : colour);
    }
  return picture;
}

struct Snapshot {
  std::string name;
  std::unique_ptr<dantrel::Image> picture;
  std::unique_ptr<dantrel::Image> mask;
};

class EngineSession : public PaintBench {
 protected:
  // Runs one edit and checks that it made exactly one undo step.
  void Step(const std::string& name, const std::function<void()>& edit) {
    const int before = HistoryCount();
    edit();
    // A selection change has to count just like a change of pixels. Two steps or none would put
    // the history out of line with snapshots_, which the undo loop walks in parallel.
    ASSERT_EQ(HistoryCount(), before + 1) << name;
    snapshots_.push_back({name, scene_->Picture()->Clone(), scene_->Mask()->Clone()});
  }
  // An edit made by a filter over the whole picture, recorded as the filter
  // dialogs record it.
  using Filter = std::function<std::unique_ptr<dantrel::Image>(const dantrel::Image*)>;
  void Filtered(const Filter& filter) {
    // Copied before SetPicture replaces the picture, since the command is built from the old and
    // the new state. The copy lives until the function ends, past the ExecuteCmd call.
    const auto before = scene_->Picture()->Clone();
    auto after = filter(scene_->Picture());
    ASSERT_TRUE(after);
    scene_->SetPicture(std::move(after));
    auto command = std::make_unique<dantrel::BitmapCmd>(before.get(), scene_->Picture(), 1021);
    // An empty command would mean that the filter changed nothing, and undoing it would prove
    // nothing.
    ASSERT_FALSE(command->IsEmpty());
    app_->ExecuteCmd(std::move(command));
  }
  bool Matches(const Snapshot& s) const {
    return SamePixels(*scene_->Picture(), *s.picture) && SamePixels(*scene_->Mask(), *s.mask);
  }

  // Entry 0 is the opened picture and entry i the state after the i-th edit, so undoing edit i
  // must lead back to entry i - 1.
  std::vector<Snapshot> snapshots_;
};

TEST_F(EngineSession, EveryEditUndoesAndRedoesToIdenticalPixelsAndSaves) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString opened = folder.filePath("garden.tga");
  ASSERT_TRUE(SessionPicture()->SaveFile(opened));
  ASSERT_TRUE(scene_->Open(opened));
  EXPECT_FALSE(scene_->IsModified());
  view_->SetZoom(1.0f);
  // Opening records no undo step, so the starting state is pushed directly instead of through
  // Step.
  snapshots_.push_back({"opened", scene_->Picture()->Clone(), scene_->Mask()->Clone()});
  Options().drawSize = 5;
  Options().cloneSize = 5;
  Options().eraseSize = 3;

  Step("rectangle selection", [&] {
    Use(classids::SelectRectTool);
    Drag(At(2, 2), At(30, 30));
  });
  Step("draw inside it", [&] {
    Use(classids::DrawTool);
    Drag(At(5, 5), At(40, 40));
  });
  // The erase, clone and fill points that follow lie outside the rectangle selected first, so the
  // selection is dropped before them.
  Step("select none", [&] { scene_->SelectAll(false); });
  Step("erase", [&] {
    Use(classids::EraseTool);
    Drag(At(30, 50), At(40, 50));
  });
  Step("clone", [&] {
    Use(classids::CloneTool);
    RightPress(At(10, 40));
    RightRelease(At(10, 40));
    Drag(At(50, 40), At(55, 45));
  });
  Step("fill", [&] {
    Use(classids::FillTool);
    Click(At(60, 60));
  });
  Step("magic wand", [&] {
    Use(classids::MagicWandTool);
    Click(At(60, 60));
  });
  Step("invert selection", [&] { scene_->InvertSelection(); });
  Step("ellipse selection", [&] {
    Use(classids::SelectEllipseTool);
    Drag(At(10, 10), At(50, 40));
  });
  Step("copy and paste", [&] {
    // Copying, pasting and applying must add up to a single step. Paste leaves a PasteTool as the
    // current tool, and the edit is finished by its Apply.
    scene_->CopySelection();
    scene_->Paste();
    auto* paste = dynamic_cast<dantrel::PasteTool*>(scene_->CurrentTool());
    ASSERT_NE(paste, nullptr);
    ASSERT_TRUE(paste->Apply());
  });
  Step("polygon selection", [&] {
    Use(classids::SelectPolyTool);
    // The pointer reaches each corner before the click there; the click
    // back at the first corner closes the shape.
    for (const QPoint& corner : {At(5, 5), At(40, 8), At(20, 45), At(6, 6)}) {
      // The last corner, (6, 6), is one pixel off (5, 5) both ways, so closing the shape does not
      // take an exact hit. The four clicks together make one undo step.
      Move(corner);
      Click(corner);
    }
  });
  Step("freehand selection", [&] {
    Use(classids::SelectFreehandTool);
    // The button is released at (18, 50), away from the start at (20, 20), so the outline is not
    // closed by hand.
    Press(At(20, 20));
    Move(At(50, 22));
    Move(At(45, 55));
    Release(At(18, 50));
  });
  Step("delete selection", [&] { scene_->DeleteSelection(1021); });
  Step("blur", [&] {
    Filtered([](const dantrel::Image* p) { return dantrel::BlurPicture(p, nullptr, 2); });
  });
  Step("sharpen", [&] {
    Filtered([](const dantrel::Image* p) { return dantrel::SharpenPicture(p, nullptr, 12); });
  });
  Step("colour and brightness", [&] {
    Filtered([](const dantrel::Image* p) {
      ColorMatrix matrix;
      matrix.SetSaturation(0.5f);
      matrix.AddOffset(20, 10, 0);
      return dantrel::ApplyColorMatrix(p, nullptr, matrix);
    });
  });
  Step("replace colour", [&] {
    Filtered([](const dantrel::Image* p) {
      auto result = p->Clone();
      // The weights are measured on the untouched picture p, then smoothed, and only then used to
      // colour the clone in place. The mask needs the picture's size. Both colour values read the
      // same in either byte order.
      dantrel::Image weights;
      weights.CreateBlank(p->Width(), p->Height());
      dantrel::ColorDistanceMask(&weights, p, 0x00404040, 128);
      dantrel::SmoothGreyMask(&weights, 4);
      dantrel::ColorizeMasked(result.get(), &weights, 0x0000C000, 1.0f);
      return result;
    });
  });
  Step("rotate", [&] { scene_->Rotate(true); });
  Step("flip", [&] { scene_->Flip(true); });
  Step("selection to crop to", [&] {
    Use(classids::SelectRectTool);
    Drag(At(4, 4), At(60, 50));
  });
  Step("crop", [&] { scene_->CropToSelection(); });
  Step("resize", [&] { scene_->ResizePictureTo(80, 48); });

  // Navigation changes no pixels and records nothing.
  const int steps = HistoryCount();
  Use(classids::ZoomTool);
  Click(At(20, 20));
  Use(classids::PanTool);
  Drag(At(20, 20), At(30, 25));
  Use(classids::ZoomRectTool);
  Drag(At(5, 5), At(25, 25));
  EXPECT_EQ(HistoryCount(), steps);
  EXPECT_TRUE(Matches(snapshots_.back()));

  // With 22 edits there are 23 entries, and i runs from 22 down to 1. Stopping at 1 keeps the
  // unsigned i - 1 from wrapping and leaves entry 0 as the last state compared.
  for (size_t i = snapshots_.size() - 1; i > 0; --i) {
    app_->Undo();
    EXPECT_TRUE(Matches(snapshots_[i - 1])) << "undo of " << snapshots_[i].name;
  }
  EXPECT_TRUE(app_->GetUndoName().isEmpty());
  for (size_t i = 1; i < snapshots_.size(); ++i) {
    app_->Redo();
    EXPECT_TRUE(Matches(snapshots_[i])) << "redo of " << snapshots_[i].name;
  }
  EXPECT_TRUE(scene_->IsModified());

  // Saved as TGA and read back: the same colours, transparency kept.
  const QString saved = folder.filePath("garden edited.tga");
  ASSERT_TRUE(scene_->Save(saved));
  EXPECT_FALSE(scene_->IsModified());
  // Cloned before Open puts the reread picture in the scene.
  const auto edited = scene_->Picture()->Clone();
  ASSERT_TRUE(scene_->Open(saved));
  const dantrel::Image& reread = *scene_->Picture();
  ASSERT_EQ(reread.Width(), 80);
  ASSERT_EQ(reread.Height(), 48);
  int transparent = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 80; ++x) {
      const uint32_t was = edited->Pixel(x, y);
      const uint32_t now = reread.Pixel(x, y);
      if (dantrel::IsKeyColor(was)) {
        ++transparent;
        // IsKeyColor also accepts colours near the key, such as 0xFC03FD, but a transparent pixel
        // must come back as exactly KeyColor.
        EXPECT_EQ(now, dantrel::KeyColor) << x << "," << y;
      } else {
        // The alpha byte is not kept by the round trip: a pixel held as 0xFF406080 is expected
        // back as 0x00406080.
        EXPECT_EQ(now, was & 0x00FFFFFFu) << x << "," << y;
      }
    }
  // Guards the loop above: had the edits removed the last transparent pixel, the key comparison
  // would never have run.
  EXPECT_GT(transparent, 0);
  EXPECT_TRUE(app_->GetUndoName().isEmpty());
}

}  // namespace
