/*
 * Spaces brush stamps along pointer moves and composites them into a picture. Begin keeps a copy
 * of the picture and makes stamp-sized patches, which Paint and Clone reuse for each stamp before
 * recording its centre. That centre is the starting point BrushStampsAlong needs for the next
 * move. CloneSource separately keeps the offset in the form Clone takes.
 */
#include "piceditor/tools/brushstroke.h"

#include <algorithm>
#include <cmath>

#include "piceditor/image/filters.h"
#include "piceditor/image/image.h"
#include "piceditor/image/maskalpha.h"
#include "piceditor/tools/tooledits.h"

namespace dantrel {

namespace {

std::unique_ptr<Image> BrushNewPatch(const Image& like) {
  auto patch = std::make_unique<Image>();
  if (!patch->CreateBlank(like.Width(), like.Height())) return nullptr;
  return patch;
}

}  // namespace

float BrushStampStep(int diameter) { return float(diameter) * 0.25f; }

// With diameter 8 the step is 2, so a move from (0, 0) to (5, 0) stamps at x = 2 and 4. The
// running point stays unrounded, which keeps rounding errors from adding up.
std::vector<QPoint> BrushStampsAlong(QPoint lastStamp, QPoint pointer, int diameter) {
  std::vector<QPoint> stamps;
  Point2 p(float(lastStamp.x()), float(lastStamp.y()));
  Point2 v = Point2(float(pointer.x()), float(pointer.y())).Subtract(p);
  float length = v.Normalize();
  const float step = BrushStampStep(diameter);
  // A zero step would never shorten the length and the loop would not end; the negated test also
  // stops a NaN.
  if (!(step > 0.0f) || step > length) return stamps;
  do {
    p = p + v.Scaled(step);
    stamps.emplace_back(int(std::lround(p.x)), int(std::lround(p.y)));
    length -= step;
  } while (length >= step);
  return stamps;
}

// A 5-pixel stamp centred on 10 starts at 8 and covers 8 to 12.
QRect BrushStampRect(QPoint centre, QSize stampSize) {
  const int w = stampSize.width();
  const int h = stampSize.height();
  return QRect(centre.x() - w / 2, centre.y() - h / 2, w, h);
}

void CloneSource::Pick(QPoint source) {
  source_ = source;
  fixed_ = false;
}

// Source (10, 20) with the brush at (100, 50) fixes (-90, -30); later strokes keep it, so the
// source moves along with the brush.
bool CloneSource::StartStroke(QPoint brush) {
  if (fixed_) return false;
  offset_ = source_ - brush;
  fixed_ = true;
  return true;
}

BrushStroke::BrushStroke() = default;
BrushStroke::~BrushStroke() = default;

bool BrushStroke::Begin(const Image& picture, std::unique_ptr<Image> stamp) {
  Clear();
  if (!stamp || stamp->IsNull()) return false;
  before_ = picture.Clone();
  destination_ = BrushNewPatch(*stamp);
  maskPatch_ = BrushNewPatch(*stamp);
  source_ = BrushNewPatch(*stamp);
  // IsActive looks at before_ alone, so a partial set must be dropped or Paint would run with null
  // patches.
  if (!before_ || !destination_ || !maskPatch_ || !source_) {
    Clear();
    return false;
  }
  stamp_ = std::move(stamp);
  return true;
}

void BrushStroke::Clear() {
  before_.reset();
  stamp_.reset();
  destination_.reset();
  maskPatch_.reset();
  source_.reset();
}

// Works on a copy of the target area and draws it back. A mask of another size than the picture is
// ignored, as if none were given.
QRect BrushStroke::Composite(Image* picture, const Image* mask, const QRect& target,
                             const Image& over, bool preserveKey) {
  CopyPictureRect(*picture, target, destination_.get());
  const Image* maskPatch = nullptr;
  if (mask && mask->SameSize(*picture)) {
    CopyPictureRect(*mask, target, maskPatch_.get());
    maskPatch = maskPatch_.get();
  }
  CompositePicture(destination_.get(), &over, maskPatch, preserveKey);
  return DrawPatchInto(picture, *destination_, target);
}

QRect BrushStroke::Paint(Image* picture, const Image* mask, QPoint centre, bool preserveKey) {
  if (!IsActive() || !picture || picture->IsNull()) return {};
  const QRect target = BrushStampRect(centre, QSize(stamp_->Width(), stamp_->Height()));
  const QRect written = Composite(picture, mask, target, *stamp_, preserveKey);
  last_ = centre;
  return written;
}

QRect BrushStroke::Clone(Image* picture, const Image* mask, QPoint centre, QPoint sourceOffset,
                         bool preserveKey) {
  if (!IsActive() || !picture || picture->IsNull()) return {};
  const QRect target = BrushStampRect(centre, QSize(stamp_->Width(), stamp_->Height()));
  const QRect from = target.translated(sourceOffset);
  // The source as the stroke found it, with the brush's coverage; nothing
  // from beyond the edges.
  CopyPictureRect(*before_, from, source_.get());
  // Coverage must be taken before the outside is cleared, or the stamp's alpha would bring those
  // pixels back.
  TakeAlpha(source_.get(), stamp_.get());
  ClearAlphaOutside(source_.get(), from, QRect(0, 0, before_->Width(), before_->Height()));
  const QRect written = Composite(picture, mask, target, *source_, preserveKey);
  last_ = centre;
  return written;
}

}  // namespace dantrel
