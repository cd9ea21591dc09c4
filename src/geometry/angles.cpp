#include "geometry/angles.h"

#include <algorithm>
#include <cmath>

#include "geometry/point.h"

namespace {

// Stepping by whole turns cannot move a float that is too large (the step
// is lost in rounding) and would take very long for a large one; such a
// value is brought near the range by a remainder first. Values within a
// thousand turns keep the exact step-by-step result. A value that is not
// finite has no direction and becomes 0.
float ReduceFarAngle(float value, float period) {
  if (!std::isfinite(value)) return 0.0f;
  if (std::fabs(value) > 1000.0f * period) {
    value = static_cast<float>(std::fmod(static_cast<double>(value), static_cast<double>(period)));
  }
  return value;
}

}  // namespace

float WrapAngle(float a) {
  a = ReduceFarAngle(a, kTwoPi);
  while (a >= kPi) a -= kTwoPi;
  while (a < -kPi) a += kTwoPi;
  return a;
}

float WrapAngle2Pi(float a) {
  a = ReduceFarAngle(a, kTwoPi);
  while (a < 0.0f) a += kTwoPi;
  while (a > kTwoPi) a -= kTwoPi;
  return a;
}

float WrapDegrees(float a) {
  a = ReduceFarAngle(a, 360.0f);
  while (a >= 180.0f) a -= 360.0f;
  while (a < -180.0f) a += 360.0f;
  return a;
}

float WrapDegrees360(float a) {
  a = ReduceFarAngle(a, 360.0f);
  while (a < 0.0f) a += 360.0f;
  while (a >= 360.0f) a -= 360.0f;
  return a;
}

float AngleInGroundPlane(const Point3& v) {
  Point3 plan(v.x, 0.0f, v.z);
  if (plan.Normalize() < 0.00001f) return 0.0f;
  float a = std::acos(std::clamp(plan.x, -1.0f, 1.0f));
  return v.z > 0.0f ? -a : a;
}

float AngleInGroundPlanePlus90(const Point3& v) { return AngleInGroundPlane(v) + kHalfPi; }
