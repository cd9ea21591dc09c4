/*
 * Carries out and reverses edits on the current scene, which is looked up at each run, so a
 * command holds no pointer to the document. Same-size edits keep two diffs, one for each
 * direction, and write them into the live picture or mask; whole-document edits hand the scene
 * fresh clones. A diff covers only what differs between its two pictures, so undo and redo give
 * the right result only in history order. Whether a command is complete is settled in its
 * constructor.
 */
#include "piceditor/app/cmd.h"

#include "piceditor/app/app.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/strings.h"
#include "piceditor/image/image.h"
#include "piceditor/image/streams.h"

namespace dantrel {
namespace {

Scene* CmdScene() {
  App* app = App::Instance();
  return app ? app->CurrentScene() : nullptr;
}

// A missing picture counts as 0, so callers can add up optional masks. Both factors are widened
// before the multiplication: 40000 rows of 160000 bytes make 6.4 billion, more than a 32-bit int
// holds.
size_t CmdPictureBytes(const Image* picture) {
  if (!picture || picture->IsNull()) return 0;
  return static_cast<size_t>(picture->Height()) * static_cast<size_t>(picture->RowStep());
}

// Null can mean that there was nothing to copy or that the clone failed; the copying constructor
// of FullSceneCmd tells them apart by looking at its source again.
std::unique_ptr<Image> CmdCopyOf(const Image* picture) {
  return picture && !picture->IsNull() ? picture->Clone() : nullptr;
}

void CmdReportOutOfMemory() {
  if (App* app = App::Instance()) app->ErrorMessage(strings::kOutOfMemory, QString());
}

}  // namespace

// ---- Cmd ------------------------------------------------------------------

Cmd::Cmd(int stringId) : name_(DisplayName(stringId)), stringId_(stringId) {}

Cmd::~Cmd() = default;

QString Cmd::DisplayName(int stringId) {
  QString name = LoadStringPart(stringId, 0);
  // A string part such as "Fill (F)" becomes "Fill"; without " (" the result is -1 and the text
  // stays whole.
  const qsizetype cut = name.indexOf(QLatin1String(" ("));
  if (cut >= 0) name.truncate(cut);
  return name;
}

// ---- SelMaskCmd ---------------------------------------------------------------

SelMaskCmd::SelMaskCmd(const Image* maskBefore, const Image* maskAfter, int stringId)
    : Cmd(stringId) {
  // Both builds run before their results are joined; one && expression would skip the undo diff
  // once the redo diff had failed.
  const bool redoBuilt = redo_.Build(maskBefore, maskAfter);
  const bool undoBuilt = undo_.Build(maskAfter, maskBefore);
  complete_ = redoBuilt && undoBuilt;
}

void SelMaskCmd::Do() {
  Scene* scene = CmdScene();
  if (!scene) return;
  redo_.Apply(scene->Mask());
  scene->UpdateSelectionOutline();
}

void SelMaskCmd::Undo() {
  Scene* scene = CmdScene();
  if (!scene) return;
  undo_.Apply(scene->Mask());
  // The mask was changed in place, so the outline is updated only after the old pixels are back.
  scene->UpdateSelectionOutline();
}

// ---- BitmapCmd -------------------------------------------------------------------

BitmapCmd::BitmapCmd(const Image* pictureBefore, const Image* pictureAfter, int stringId)
    : Cmd(stringId) {
  const bool redoBuilt = redo_.Build(pictureBefore, pictureAfter);
  const bool undoBuilt = undo_.Build(pictureAfter, pictureBefore);
  complete_ = redoBuilt && undoBuilt;
}

void BitmapCmd::Do() {
  if (Scene* scene = CmdScene()) redo_.Apply(scene->Picture());
}

void BitmapCmd::Undo() {
  if (Scene* scene = CmdScene()) undo_.Apply(scene->Picture());
}

// ---- BitmapSelMaskCmd ----------------------------------------------------------------

BitmapSelMaskCmd::BitmapSelMaskCmd(const Image* pictureBefore, const Image* pictureAfter,
                                   const Image* maskBefore, const Image* maskAfter, int stringId)
    : Cmd(stringId),
      picture_(pictureBefore, pictureAfter, stringId),
      mask_(maskBefore, maskAfter, stringId) {}

void BitmapSelMaskCmd::Do() {
  picture_.Do();
  mask_.Do();
}

// The order of Do need not be reversed, since one part writes the picture and the other the mask.
void BitmapSelMaskCmd::Undo() {
  picture_.Undo();
  mask_.Undo();
}

// ---- FullSceneCmd ---------------------------------------------------------------------

FullSceneCmd::FullSceneCmd(const Image* pictureBefore, const Image* pictureAfter,
                           const Image* maskBefore, const Image* maskAfter, int stringId)
    : FullSceneCmd(CmdCopyOf(pictureBefore), CmdCopyOf(pictureAfter), CmdCopyOf(maskBefore),
                   CmdCopyOf(maskAfter), stringId) {
  // A picture given but not copied (memory ran out) leaves the command
  // unable to restore it.
  if ((pictureBefore && !pictureBefore->IsNull() && !pictureBefore_) ||
      (pictureAfter && !pictureAfter->IsNull() && !pictureAfter_) ||
      (maskBefore && !maskBefore->IsNull() && !maskBefore_) ||
      (maskAfter && !maskAfter->IsNull() && !maskAfter_))
    complete_ = false;
}

FullSceneCmd::FullSceneCmd(std::unique_ptr<Image> pictureBefore,
                           std::unique_ptr<Image> pictureAfter, std::unique_ptr<Image> maskBefore,
                           std::unique_ptr<Image> maskAfter, int stringId)
    : Cmd(stringId),
      pictureBefore_(std::move(pictureBefore)),
      maskBefore_(std::move(maskBefore)),
      pictureAfter_(std::move(pictureAfter)),
      maskAfter_(std::move(maskAfter)) {
  // Only the two pictures are required, as a null mask stands for no selection. The copying
  // constructor delegates here first, and its body can then only turn this to false.
  complete_ = pictureBefore_ && pictureAfter_;
}

FullSceneCmd::~FullSceneCmd() = default;

bool FullSceneCmd::IsComplete() const { return complete_; }

size_t FullSceneCmd::ByteSize() const {
  return CmdPictureBytes(pictureBefore_.get()) + CmdPictureBytes(maskBefore_.get()) +
         CmdPictureBytes(pictureAfter_.get()) + CmdPictureBytes(maskAfter_.get());
}

void FullSceneCmd::Do() { Apply(pictureAfter_.get(), maskAfter_.get()); }

void FullSceneCmd::Undo() { Apply(pictureBefore_.get(), maskBefore_.get()); }

// The document gets copies (the command keeps its own for the next undo or
// redo). Without a mask the selection is empty: a blank mask of the
// picture's size, so that picture and mask always agree in size.
void FullSceneCmd::Apply(const Image* picture, const Image* mask) {
  Scene* scene = CmdScene();
  if (!scene || !picture) return;
  std::unique_ptr<Image> newPicture = picture->Clone();
  std::unique_ptr<Image> newMask;
  // A mask of another size is treated like a missing one: a 100 x 100 mask with a 200 x 100
  // picture is replaced by a blank 200 x 100 mask.
  if (mask && mask->SameSize(*picture)) {
    newMask = mask->Clone();
  } else {
    newMask = std::make_unique<Image>();
    if (!newMask->CreateBlank(picture->Width(), picture->Height())) newMask.reset();
  }
  // Both images are made before the scene is touched, so a failure leaves the old pair in place
  // instead of a new picture beside an old mask.
  if (!newPicture || !newMask) {
    CmdReportOutOfMemory();
    return;
  }
  scene->SetPicture(std::move(newPicture));
  scene->SetMask(std::move(newMask));
}

}  // namespace dantrel
