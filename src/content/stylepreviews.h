#pragma once
// What the plan previews of the generated style files share: the picture's
// side, the transform that fits the objects' plan box into it (north up,
// a margin around), and a closed plan path through outline points.

#include <QPainterPath>
#include <QPointF>
#include <QTransform>
#include <algorithm>
#include <vector>

#include "geometry/point.h"

inline constexpr int kStylePreviewSize = 128;

// x and z of the box [minX, maxX] x [minZ, maxZ] onto the picture, the
// longer side filling it but for `margin` pixels; `scale` (when given)
// receives pixels per inch.
inline QTransform StylePreviewTransform(float minX, float maxX, float minZ, float maxZ,
                                        int margin, double* scaleOut = nullptr) {
  const float extent = std::max({maxX - minX, maxZ - minZ, 1.0f});
  const double scale = (kStylePreviewSize - margin) / static_cast<double>(extent);
  QTransform toPicture;
  toPicture.translate(kStylePreviewSize / 2.0, kStylePreviewSize / 2.0);
  toPicture.scale(scale, -scale);
  toPicture.translate(-(minX + maxX) / 2.0, -(minZ + maxZ) / 2.0);
  if (scaleOut != nullptr) *scaleOut = scale;
  return toPicture;
}

inline QPainterPath PlanOutlinePath(const std::vector<Point3>& points) {
  QPainterPath path;
  for (size_t i = 0; i < points.size(); ++i) {
    const QPointF p(points[i].x, points[i].z);
    if (i == 0)
      path.moveTo(p);
    else
      path.lineTo(p);
  }
  path.closeSubpath();
  return path;
}
