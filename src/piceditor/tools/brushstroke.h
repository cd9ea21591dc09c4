#pragma once
// The geometry of the painting tools' strokes: where a brush stamps between
// two pointer positions, where a stamp lands, and how the clone tool keeps
// its source. Pure values, so that the tools and their tests share them.

#include <QPoint>
#include <QRect>
#include <memory>
#include <vector>

#include "geometry/point.h"

namespace dantrel {

class Image;

// The distance between two stamps of a stroke: a quarter of the brush
// diameter (in picture pixels).
float BrushStampStep(int diameter);

// The stamps of a pointer move: from the last stamp centre toward the
// pointer (both in picture pixels), one stamp every BrushStampStep, each at
// its point rounded half away from zero. A move shorter than one step
// stamps nothing; what is left of the distance waits for the next move,
// which starts again from the last stamp made.
std::vector<QPoint> BrushStampsAlong(QPoint lastStamp, QPoint pointer, int diameter);

// The picture rectangle that a stamp of that size covers when centred on
// the point (the halves of the size rounded toward zero).
QRect BrushStampRect(QPoint centre, QSize stampSize);

// The clone tool's source: the point the user picked with the right button
// and the offset from the brush to the source, fixed at the first press
// after the pick and kept until the next pick. A new clone tool clones from
// 50 pixels up and to the left.
class CloneSource {
 public:
  // The right button picked a new source (picture pixels).
  void Pick(QPoint source);
  // A stroke starts at the brush point: the first one after a pick fixes
  // the offset so that it clones from exactly the picked point. Answers
  // whether the offset was fixed now.
  bool StartStroke(QPoint brush);

  bool IsOffsetFixed() const { return fixed_; }
  QPoint Source() const { return source_; }
  // Brush to source; meaningful once fixed (or before the first pick).
  QPoint Offset() const { return offset_; }
  // Where a stamp at the brush point copies from.
  QPoint SourceFor(QPoint brush) const { return brush + offset_; }

 private:
  QPoint source_{0, 0};
  QPoint offset_{-50, -50};
  bool fixed_ = true;
};

// One stroke of a painting tool, from the press to the release: the picture
// as it was at the press (for the undo step, and the clone tool's source,
// so that a stroke never copies its own paint), the brush stamp, and the
// patches each stamp is composited in.
class BrushStroke {
 public:
  BrushStroke();
  ~BrushStroke();
  BrushStroke(const BrushStroke&) = delete;
  BrushStroke& operator=(const BrushStroke&) = delete;

  // Starts a stroke over the picture with the stamp (made by
  // MakeBrushStamp). False, holding nothing, when the stamp is missing or
  // memory runs out.
  bool Begin(const Image& picture, std::unique_ptr<Image> stamp);
  // Drops everything the stroke holds.
  void Clear();
  bool IsActive() const { return before_ != nullptr; }

  // Composites the stamp centred on the point into the picture, only where
  // the mask (when given) is set; with preserveKey transparent pixels stay.
  // Answers the picture rectangle written (clipped to the picture).
  QRect Paint(Image* picture, const Image* mask, QPoint centre, bool preserveKey);
  // The same with the pixels at centre + sourceOffset of the picture as it
  // was at the press in place of the stamp's colour; nothing is taken from
  // beyond the picture's edges.
  QRect Clone(Image* picture, const Image* mask, QPoint centre, QPoint sourceOffset,
              bool preserveKey);

  // The picture as it was at the press.
  const Image* Before() const { return before_.get(); }
  const Image* Stamp() const { return stamp_.get(); }
  QPoint LastStamp() const { return last_; }

 private:
  QRect Composite(Image* picture, const Image* mask, const QRect& target, const Image& over,
                  bool preserveKey);

  std::unique_ptr<Image> before_;
  std::unique_ptr<Image> stamp_;
  std::unique_ptr<Image> destination_;
  std::unique_ptr<Image> maskPatch_;
  std::unique_ptr<Image> source_;
  QPoint last_;
};

}  // namespace dantrel
