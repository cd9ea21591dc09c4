#include "piceditor/tools/brushstroke.h"

#include <cmath>

namespace dantrel {

float BrushStampStep(int diameter) { return float(diameter) * 0.25f; }

std::vector<QPoint> BrushStampsAlong(QPoint lastStamp, QPoint pointer, int diameter) {
  std::vector<QPoint> stamps;
  Point2 p(float(lastStamp.x()), float(lastStamp.y()));
  Point2 v = Point2(float(pointer.x()), float(pointer.y())).Subtract(p);
  float length = v.Normalize();
  const float step = BrushStampStep(diameter);
  if (!(step > 0.0f) || step > length) return stamps;
  do {
    p = p + v.Scaled(step);
    stamps.emplace_back(int(std::lround(p.x)), int(std::lround(p.y)));
    length -= step;
  } while (length >= step);
  return stamps;
}

QRect BrushStampRect(QPoint centre, QSize stampSize) {
  const int w = stampSize.width();
  const int h = stampSize.height();
  return QRect(centre.x() - w / 2, centre.y() - h / 2, w, h);
}

void CloneSource::Pick(QPoint source) {
  source_ = source;
  fixed_ = false;
}

bool CloneSource::StartStroke(QPoint brush) {
  if (fixed_) return false;
  offset_ = source_ - brush;
  fixed_ = true;
  return true;
}

}  // namespace dantrel
