/*
 * Copies blocks of picture words between a picture and a patch, chooses the mask that limits an
 * edit, and settles an edit already painted into the live picture. Both copy functions clip alike,
 * so a patch filled from a rectangle and drawn back with that rectangle lands on the same pixels.
 * A caller needs a copy of the picture from before it paints, because CommitPictureEdit restores
 * from that copy.
 */
#include "piceditor/tools/tooledits.h"

#include <QString>
#include <cstring>

#include "piceditor/app/app.h"
#include "piceditor/app/cmd.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/strings.h"
#include "piceditor/app/view.h"
#include "piceditor/image/image.h"

namespace dantrel {

// A mask of another size than the picture counts as none, so a mask returned here can be indexed
// with picture coordinates.
const Image* EditLimitMask(const Scene& scene) {
  const Image* mask = scene.Mask();
  const Image* picture = scene.Picture();
  if (!scene.HasSelection() || !mask || !picture || !mask->SameSize(*picture)) return nullptr;
  return mask;
}

void CopyPictureRect(const Image& picture, const QRect& rect, Image* patch) {
  if (!patch || picture.IsNull() || patch->IsNull()) return;
  // For a 10 x 4 rectangle at (-3, 0) and a patch of that size, a large enough picture leaves x 0
  // to 6, which go to patch columns 3 to 9.
  const QRect inside =
      rect.intersected(QRect(0, 0, picture.Width(), picture.Height()))
          .intersected(QRect(rect.left(), rect.top(), patch->Width(), patch->Height()));
  if (inside.isEmpty()) return;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    std::memcpy(patch->Row(y - rect.top()) + (inside.left() - rect.left()),
                picture.Row(y) + inside.left(), size_t(inside.width()) * 4);
  }
}

QRect DrawPatchInto(Image* picture, const Image& patch, const QRect& rect) {
  if (!picture || picture->IsNull() || patch.IsNull()) return {};
  const QRect inside =
      rect.intersected(QRect(0, 0, picture->Width(), picture->Height()))
          .intersected(QRect(rect.left(), rect.top(), patch.Width(), patch.Height()));
  if (inside.isEmpty()) return {};
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    std::memcpy(picture->Row(y) + inside.left(),
                patch.Row(y - rect.top()) + (inside.left() - rect.left()),
                size_t(inside.width()) * 4);
  }
  return inside;
}

void ReportEditOutOfMemory() {
  if (App* app = App::Instance()) app->ErrorMessage(strings::kOutOfMemory, QString());
}

bool CommitPictureEdit(std::unique_ptr<Cmd> command, Image* picture, const Image& before) {
  App* app = App::Instance();
  if (!command || !command->IsComplete()) {
    // The old pixels go back before the repaint is requested, so that the canvas does not show the
    // abandoned edit.
    if (picture) before.CopyTo(picture);
    if (View* view = app ? app->CanvasView() : nullptr) view->Host().Repaint(false);
    ReportEditOutOfMemory();
    return false;
  }
  if (command->IsEmpty()) return true;
  if (app) app->ExecuteCmd(std::move(command));
  return true;
}

}  // namespace dantrel
