#include "objects/builders/laidsurface.h"

#include <cmath>

#include "geometry/curve.h"
#include "geometry/shape.h"
#include "platform/cformat.h"

namespace {

float LaidNumber(const QString& text, float current) {
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}
int32_t LaidInteger(const QString& text) {
  return static_cast<int32_t>(platform::ParseCInteger(text));
}
bool LaidFlag(const QString& text) { return platform::ParseCInteger(text) > 0; }

}  // namespace

const PropParsers LaidSurface::kParsers{
    .number = LaidNumber, .integer = LaidInteger, .flag = LaidFlag};

uint8_t LaidSurface::CornerKindOf(float value) {
  if (!std::isfinite(value) || value < 2.0f) return kCornerMiter;
  if (value >= 3.0f) return kCornerSquareRight;
  return kCornerSquareLeft;
}

void LaidSurface::NormalizeCorners(Shape& shape, int cornerParam) {
  for (auto& curve : shape.curves)
    for (CurvePoint& p : curve->points) p.params[cornerParam] = CornerKindOf(p.params[cornerParam]);
}
