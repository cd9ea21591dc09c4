#pragma once
// What the painting, fill and paste tools share when they change the
// document: the selection that limits them, and handing the undo step of
// an edit already made to the history.

#include <QRect>
#include <memory>

namespace dantrel {

class Cmd;
class Image;
class Scene;

// The mask that limits an edit: the scene's mask while something is
// selected, else none (the whole picture).
const Image* EditLimitMask(const Scene& scene);

// Copies the rectangle of the picture into the top-left of the patch; the
// parts of the rectangle outside the picture (or beyond the patch) leave
// the patch as it is.
void CopyPictureRect(const Image& picture, const QRect& rect, Image* patch);
// Writes the patch into the picture with its top-left at the rectangle's,
// clipped to the picture (and to the patch); answers the part written.
QRect DrawPatchInto(Image* picture, const Image& patch, const QRect& rect);

// Tells the user that memory ran out.
void ReportEditOutOfMemory();

// The undo step of an edit already made to the live picture: dropped when
// it records nothing; when it could not be recorded in full (memory ran
// out) the picture is put back as `before` holds it and the user is told,
// so that no change stands without its undo step; otherwise the history
// runs and keeps it. True when the edit stands.
bool CommitPictureEdit(std::unique_ptr<Cmd> command, Image* picture, const Image& before);

}  // namespace dantrel
