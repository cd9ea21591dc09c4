// The Edit menu's commands on the whole picture or on the selection: copy,
// cut, delete, paste, select all or none, invert, rotate, flip, crop and
// resize. Each changes the document through one undo command, or records
// nothing when nothing changed.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstring>

#include "piceditor/app/app.h"
#include "piceditor/app/classids.h"
#include "piceditor/app/cmd.h"
#include "piceditor/app/editorui.h"
#include "piceditor/app/history.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/strings.h"
#include "piceditor/app/toolbase.h"
#include "piceditor/image/filters.h"
#include "piceditor/image/image.h"
#include "piceditor/image/maskalpha.h"

namespace dantrel {
namespace {

// A new picture holding the pixels of the rectangle (which lies inside the
// source); null when memory runs out.
std::unique_ptr<Image> SceneCmdCut(const Image& source, const PixelRect& rect) {
  auto cut = std::make_unique<Image>();
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  if (!cut->CreateBlank(w, h)) return nullptr;
  for (int y = 0; y < h; ++y)
    std::memcpy(cut->Row(y), source.Row(rect.top + y) + rect.left, size_t(w) * 4);
  return cut;
}

// A blank picture of that size; null when memory runs out.
std::unique_ptr<Image> SceneCmdBlank(int width, int height) {
  auto blank = std::make_unique<Image>();
  if (!blank->CreateBlank(width, height)) return nullptr;
  return blank;
}

// True when both pictures (either may be null) hold the same words.
bool SceneCmdSame(const Image* a, const Image* b) {
  if (!a || !b) return a == b;
  if (!a->SameSize(*b)) return false;
  for (int y = 0; y < a->Height(); ++y)
    if (std::memcmp(a->Row(y), b->Row(y), size_t(a->Width()) * 4) != 0) return false;
  return true;
}

}  // namespace

bool IsPasteSizeAllowed(int64_t width, int64_t height) {
  if (!IsPictureSizeAllowed(width, height)) return false;
  App* app = App::Instance();
  if (!app) return true;
  // The pasted picture, its placed copy and its undo step must fit the
  // memory the history may keep.
  const int64_t bytes = width * height * 4;
  return static_cast<uint64_t>(bytes) <= app->History().ByteBudget();
}

// Runs the command, or drops it when it records nothing. A command that
// could not be recorded in full (memory ran out) is dropped and reported:
// false, and the caller puts the document back as it was.
bool Scene::ExecuteOrDrop(std::unique_ptr<Cmd> command) {
  App* app = App::Instance();
  if (!app || !command) return false;
  if (!command->IsComplete()) {
    ReportOutOfMemory();
    return false;
  }
  if (!command->IsEmpty()) app->ExecuteCmd(std::move(command));
  return true;
}

void Scene::CopySelection() {
  if (!picture_ || picture_->IsNull()) return;
  const PixelRect bounds = GetSelectionBounds();
  if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return;
  std::unique_ptr<Image> copy = SceneCmdCut(*picture_, bounds);
  if (!copy) {
    ReportOutOfMemory();
    return;
  }
  if (HasSelection() && mask_ && mask_->SameSize(*picture_)) {
    std::unique_ptr<Image> maskPart = SceneCmdCut(*mask_, bounds);
    if (!maskPart) {
      ReportOutOfMemory();
      return;
    }
    FillUnmasked(copy.get(), maskPart.get(), KeyColor);
  }
  copy->CopyToClipboard();
  RefreshTitleAndMenus();
}

void Scene::DeleteSelection(int nameId) {
  if (HasSelection() && picture_ && mask_ && mask_->SameSize(*picture_)) {
    std::unique_ptr<Image> maskBefore = mask_->Clone();
    std::unique_ptr<Image> pictureBefore = picture_->Clone();
    if (!maskBefore || !pictureBefore) {
      ReportOutOfMemory();
    } else {
      FillMasked(picture_.get(), mask_.get(), KeyColor);
      mask_->Fill(0);
      UpdateSelectionOutline();
      auto command = std::make_unique<BitmapSelMaskCmd>(pictureBefore.get(), picture_.get(),
                                                        maskBefore.get(), mask_.get(), nameId);
      if (!ExecuteOrDrop(std::move(command))) {
        picture_ = std::move(pictureBefore);
        mask_ = std::move(maskBefore);
        UpdateSelectionOutline();
      }
    }
  }
  RefreshTitleAndMenus();
}

void Scene::CutSelection() {
  CopySelection();
  DeleteSelection(strings::kCmdCut);
}

void Scene::Paste() {
  App* app = App::Instance();
  if (!app) return;
  WaitCursor wait(&app->Ui());
  if (!ClipboardHasBitmap()) return;
  // The clipboard's size is checked before the paste tool copies it.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  const QImage offered = data ? qvariant_cast<QImage>(data->imageData()) : QImage();
  if (offered.isNull()) return;
  if (!IsPasteSizeAllowed(offered.width(), offered.height())) {
    app->ErrorMessage(strings::kPasteTooLarge, QString());
    return;
  }
  const ToolBase* before = CurrentTool();
  const int previous = before ? before->GetClassId() : 0;
  ToolBase* tool = SetTool(classids::PasteTool);
  const bool pasting = tool && classids::PasteTool != 0 &&
                       tool->IsKindOf(classids::PasteTool) && tool->HoldsPastedPicture();
  if (!pasting && previous != 0) SetTool(previous);
}

void Scene::SelectAll(bool all) {
  if (!mask_ || mask_->IsNull()) return;
  std::unique_ptr<Image> selection = SceneCmdBlank(mask_->Width(), mask_->Height());
  if (!selection) {
    ReportOutOfMemory();
    return;
  }
  if (all) selection->Fill(0x00FFFFFF);
  ExecuteOrDrop(std::make_unique<SelMaskCmd>(
      mask_.get(), selection.get(), all ? strings::kCmdSelectAll : strings::kCmdSelectNone));
}

void Scene::InvertSelection() {
  if (!mask_ || mask_->IsNull()) return;
  std::unique_ptr<Image> inverted = mask_->Clone();
  if (!inverted) {
    ReportOutOfMemory();
    return;
  }
  InvertMask(inverted.get());
  ExecuteOrDrop(
      std::make_unique<SelMaskCmd>(mask_.get(), inverted.get(), strings::kCmdInvertSelection));
}

void Scene::Rotate(bool counterClockwise) {
  // A picture that a quarter turn leaves as it was (one pixel, or one
  // colour on a square) records nothing.
  TransformWhole([counterClockwise](Image* image) { return image->Rotate90(counterClockwise); },
                 counterClockwise ? strings::kCmdRotateLeft : strings::kCmdRotateRight);
}

void Scene::Flip(bool horizontal) {
  // A mirror-symmetric picture and selection record nothing.
  TransformWhole(
      [horizontal](Image* image) {
        image->Flip(horizontal);
        return true;
      },
      horizontal ? strings::kCmdFlipHorizontal : strings::kCmdFlipVertical);
}

void Scene::TransformWhole(const std::function<bool(Image*)>& transform, int nameId) {
  App* app = App::Instance();
  if (!app || !picture_ || picture_->IsNull() || !mask_) return;
  WaitCursor wait(&app->Ui());
  std::unique_ptr<Image> pictureBefore = picture_->Clone();
  std::unique_ptr<Image> maskBefore = HasSelection() ? mask_->Clone() : nullptr;
  std::unique_ptr<Image> pictureAfter = picture_->Clone();
  std::unique_ptr<Image> maskAfter = mask_->Clone();
  if (!pictureBefore || (HasSelection() && !maskBefore) || !pictureAfter || !maskAfter ||
      !transform(pictureAfter.get()) || !transform(maskAfter.get())) {
    ReportOutOfMemory();
    return;
  }
  if (!SceneCmdSame(pictureBefore.get(), pictureAfter.get()) ||
      !SceneCmdSame(mask_.get(), maskAfter.get())) {
    ExecuteOrDrop(std::make_unique<FullSceneCmd>(std::move(pictureBefore),
                                                 std::move(pictureAfter), std::move(maskBefore),
                                                 std::move(maskAfter), nameId));
  }
  ZoomToFit();
}

void Scene::CropToSelection() {
  App* app = App::Instance();
  if (!app || !picture_ || picture_->IsNull() || !mask_ || !HasSelection()) return;
  WaitCursor wait(&app->Ui());
  const PixelRect bounds = GetSelectionBounds();
  if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return;
  std::unique_ptr<Image> pictureBefore = picture_->Clone();
  std::unique_ptr<Image> maskBefore = mask_->Clone();
  std::unique_ptr<Image> pictureAfter = SceneCmdCut(*picture_, bounds);
  std::unique_ptr<Image> maskAfter =
      SceneCmdBlank(bounds.right - bounds.left, bounds.bottom - bounds.top);
  if (!pictureBefore || !maskBefore || !pictureAfter || !maskAfter) {
    ReportOutOfMemory();
    return;
  }
  ExecuteOrDrop(std::make_unique<FullSceneCmd>(std::move(pictureBefore), std::move(pictureAfter),
                                               std::move(maskBefore), std::move(maskAfter),
                                               strings::kCmdCrop));
  ZoomToFit();
}

void Scene::ResizePicture() {
  App* app = App::Instance();
  if (!app || !picture_ || picture_->IsNull()) return;
  int width = picture_->Width();
  int height = picture_->Height();
  if (!app->Ui().PromptResizePicture(&width, &height)) return;
  ResizePictureTo(width, height);
}

void Scene::ResizePictureTo(int width, int height) {
  App* app = App::Instance();
  if (!app || !picture_ || picture_->IsNull() || !mask_) return;
  if (width == picture_->Width() && height == picture_->Height()) return;
  if (!IsPictureSizeAllowed(width, height)) {
    ReportOutOfMemory();
    return;
  }
  WaitCursor wait(&app->Ui());
  std::unique_ptr<Image> pictureBefore = picture_->Clone();
  std::unique_ptr<Image> maskBefore = mask_->Clone();
  std::unique_ptr<Image> pictureAfter = dantrel::ResizePicture(picture_.get(), width, height);
  std::unique_ptr<Image> maskAfter = SceneCmdBlank(width, height);
  if (!pictureBefore || !maskBefore || !pictureAfter || !maskAfter) {
    ReportOutOfMemory();
    return;
  }
  ExecuteOrDrop(std::make_unique<FullSceneCmd>(std::move(pictureBefore), std::move(pictureAfter),
                                               std::move(maskBefore), std::move(maskAfter),
                                               strings::kCmdResize));
  ZoomToFit();
}

}  // namespace dantrel
