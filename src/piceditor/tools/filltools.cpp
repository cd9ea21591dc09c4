#include "piceditor/tools/filltools.h"

#include <memory>

#include "piceditor/app/app.h"
#include "piceditor/app/classids.h"
#include "piceditor/app/cmd.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/app/editorui.h"
#include "piceditor/app/scene.h"
#include "piceditor/image/colorfill.h"
#include "piceditor/image/image.h"
#include "piceditor/tools/tooledits.h"
#include "piceditor/tools/toolcreators.h"

namespace dantrel {

namespace {

constexpr uint32_t kFillToolSelected = 0x00FFFFFFu;

bool FillToolDefaultFlood(ColorFill& fill, const Image* source, Image* destination,
                          uint32_t colorRef, uint32_t tolerance, QPoint seed, const Image* mask) {
  return fill.FloodFill(source, destination, colorRef, tolerance, seed.x(), seed.y(), mask,
                        false);
}

ToolFloodFill fillToolFlood = &FillToolDefaultFlood;

// Paints the region around the seed into the destination: the connected
// one, or every matching pixel. Key pixels are matched and painted like any
// colour. False when a connected fill could not finish.
bool FillToolRegion(const Image* source, Image* destination, uint32_t colorRef,
                    uint32_t tolerance, QPoint seed, const Image* mask, bool contiguous) {
  ColorFill fill;
  if (contiguous) return fillToolFlood(fill, source, destination, colorRef, tolerance, seed, mask);
  fill.FillMatchingAt(source, destination, colorRef, tolerance, seed.x(), seed.y(), mask, false);
  return true;
}

uint32_t FillToolTolerance(int value) { return value < 0 ? 0u : uint32_t(value); }

}  // namespace

ToolFloodFill SetToolFloodFill(ToolFloodFill routine) {
  ToolFloodFill previous = fillToolFlood;
  fillToolFlood = routine ? routine : &FillToolDefaultFlood;
  return previous;
}

ControlCreator& CreatorFillTool() {
  static SimpleCreator<FillTool> creator("FillTool", &classids::FillTool, &CreatorTool());
  return creator;
}

ControlCreator& CreatorMagicWandTool() {
  static SimpleCreator<MagicWandTool> creator("MagicWandTool", &classids::MagicWandTool,
                                              &CreatorSelectTool());
  return creator;
}

// ---- FillTool ------------------------------------------------------------------------

FillTool::FillTool(int id, int serial) : Tool(id, serial) {}

const ControlCreator& FillTool::Creator() const { return CreatorFillTool(); }

void FillTool::UpdateCursor() {
  if (IsNavigating()) {
    Tool::UpdateCursor();
  } else {
    ShowCursor(kCursorFill);
  }
}

bool FillTool::OnLButtonDown(const QPoint& point) {
  if (Tool::OnLButtonDown(point)) return true;
  App* app = TheApp();
  Scene* scene = Document();
  Image* picture = scene ? scene->Picture() : nullptr;
  if (!app || !picture || picture->IsNull()) return true;
  WaitCursor wait(&app->Ui());
  const QPoint seed = PictureOf(point);
  std::unique_ptr<Image> before = picture->Clone();
  if (!before) {
    ReportEditOutOfMemory();
    return true;
  }
  const EditorSettings& options = app->Settings();
  // The picture is both the colours compared and the pixels painted.
  if (!FillToolRegion(picture, picture, options.fillColor, FillToolTolerance(options.fillTolerance),
                      seed, EditLimitMask(*scene), options.fillContiguous)) {
    // A fill that stopped short is not left half done.
    before->CopyTo(picture);
    Redraw();
    ReportEditOutOfMemory();
    return true;
  }
  CommitPictureEdit(std::make_unique<BitmapCmd>(before.get(), picture, kCommandId), picture,
                    *before);
  return true;
}

// ---- MagicWandTool ------------------------------------------------------------------------

MagicWandTool::MagicWandTool(int id, int serial) : SelectTool(id, serial) {}

const ControlCreator& MagicWandTool::Creator() const { return CreatorMagicWandTool(); }

void MagicWandTool::UpdateCursor() {
  UpdateMode();
  if (IsNavigating()) {
    Tool::UpdateCursor();
    return;
  }
  switch (GetMode()) {
    case kAdd:
      ShowCursor(kCursorWandAdd);
      break;
    case kSubtract:
      ShowCursor(kCursorWandSubtract);
      break;
    default:
      ShowCursor(kCursorWand);
      break;
  }
}

bool MagicWandTool::OnLButtonDown(const QPoint& point) {
  // Not the selection tools' press: the wand never captures, never moves
  // the selection and never clears it first.
  if (Tool::OnLButtonDown(point)) return true;
  App* app = TheApp();
  Scene* scene = Document();
  const Image* picture = scene ? scene->Picture() : nullptr;
  const Image* mask = scene ? scene->Mask() : nullptr;
  if (!app || !picture || !mask || picture->IsNull() || mask->IsNull()) return true;
  WaitCursor wait(&app->Ui());
  const QPoint seed = PictureOf(point);
  UpdateMode();

  std::unique_ptr<Image> selection;
  uint32_t paint = kFillToolSelected;
  if (GetMode() == kReplace) {
    selection = std::make_unique<Image>();
    if (!selection->CreateBlank(mask->Width(), mask->Height())) selection.reset();
  } else {
    selection = mask->Clone();
    if (GetMode() == kSubtract) paint = 0;
  }
  if (!selection) {
    ReportEditOutOfMemory();
    return true;
  }
  const EditorSettings& options = app->Settings();
  if (!FillToolRegion(picture, selection.get(), paint, FillToolTolerance(options.wandTolerance),
                      seed, nullptr, options.wandContiguous)) {
    // The selection stays as it was rather than taking half a region.
    ReportEditOutOfMemory();
    return true;
  }
  auto command = std::make_unique<SelMaskCmd>(mask, selection.get(), kCommandId);
  // A click that leaves the selection as it was makes no undo step; one
  // that could not be recorded is reported by the history and dropped.
  if (!command->IsEmpty() || !command->IsComplete()) app->ExecuteCmd(std::move(command));
  UpdateCursor();
  return true;
}

}  // namespace dantrel
