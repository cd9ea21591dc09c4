#include "geometry/angles.h"

#include <algorithm>
#include <bit>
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

// Rounds half away from zero (add or subtract 0.5, then truncate), kept
// within the range of int.
int RoundHalfAway(float value) {
  float r = value >= 0.0f ? value + 0.5f : value - 0.5f;
  if (!(r > -2147483520.0f)) return r < 0.0f ? -2147483520 : 0;  // very small, or a NaN
  if (r > 2147483520.0f) return 2147483520;
  return static_cast<int>(r);
}

int ClampInt(int value, int minimum, int maximum) {
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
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

float AngleDifference(float a, float b) {
  float c = WrapAngle2Pi(b) - WrapAngle2Pi(a);
  if (c > kPi) return c - kTwoPi;
  if (c < -kPi) return c + kTwoPi;
  return c;
}

float InterpolateAngle(float a, float b, float t) {
  float d = WrapAngle2Pi(a);
  float e = WrapAngle2Pi(b) - d;
  if (e > kPi) {
    e -= kTwoPi;
  } else if (e < -kPi) {
    e += kTwoPi;
  }
  return d + t * e;
}

float StepTowards(float value, float target, float step) {
  float s = value + step;
  if (step >= 0.0f) return target < s ? target : s;
  return target > s ? target : s;
}

float LinearFalloff(float x, float start, float end) {
  if (start >= x) return 1.0f;
  if (x >= end) return 0.0f;
  return 1.0f - (x - start) / std::max(end - start, 0.00001f);
}

void ClampScale(Point3& out, const Point3& v, float minimum, float maximum) {
  out = v;
  float low = minimum > 0.00001f ? minimum : 0.00001f;
  float largest = std::max({v.x, v.y, v.z});
  if (largest > maximum) {
    float factor = maximum / largest;
    out.x *= factor;
    out.y *= factor;
    out.z *= factor;
  }
  for (float* c : {&out.x, &out.y, &out.z}) {
    float value = *c > low ? *c : low;
    *c = maximum < value ? maximum : value;
  }
}

bool IsNear(float a, float b, float tolerance) { return std::fabs(a - b) < tolerance; }

float AngleInGroundPlane(const Point3& v) {
  Point3 plan(v.x, 0.0f, v.z);
  if (plan.Normalize() < 0.00001f) return 0.0f;
  float a = std::acos(std::clamp(plan.x, -1.0f, 1.0f));
  return v.z > 0.0f ? -a : a;
}

float AngleInGroundPlanePlus90(const Point3& v) { return AngleInGroundPlane(v) + kHalfPi; }

float ElevationAngle(const Point3& v) {
  Point3 n = v;
  n.Normalize();
  if (std::fabs(n.y) < 0.00001f) return 0.0f;
  return -std::asin(std::clamp(n.y, -1.0f, 1.0f));
}

void DirectionAngles(Point2& out, const Point3& v) {
  float e = ElevationAngle(v) + kHalfPi;
  float h = AngleInGroundPlane(v) + kHalfPi;
  if (std::fabs(v.y) < 0.00001f) {
    out = {e + kPi, h + kPi};
  } else if (std::fabs(v.y) > 0.99999f) {
    out = {e, 0.0f};
  } else {
    out = {-e, h + kPi};
  }
}

float HeadingOfXAxis(const Point3& v) {
  // A vector without length in x-y is left as it is by Normalize and reads
  // as a heading of pi/2 rather than a NaN.
  Point3 n(v.x, v.y, 0.0f);
  n.Normalize();
  float a = std::acos(std::clamp(n.x, -1.0f, 1.0f));
  return n.y < 0.0f ? -a : a;
}

int PickTextureSize(int required, int start, int maximum) {
  // Doubled in 64 bits; a start below 1 would never grow, so it counts as 1.
  int64_t size = start < 1 ? 1 : start;
  while (size < maximum) {
    if (size >= required) return static_cast<int>(size);
    size *= 2;
  }
  return maximum;
}

void ClampResolution(int* width, int* height, float ratio, int minimum, int maximum) {
  if (width == nullptr || height == nullptr) return;
  int w = ClampInt(*width, minimum, maximum);
  int h = *height;
  if (std::fabs(ratio) >= 0.00001f) {
    h = RoundHalfAway(static_cast<float>(w) / ratio);
    if (h > maximum) {
      // The height is held at the maximum and the width follows it.
      h = maximum;
      w = RoundHalfAway(static_cast<float>(h) * ratio);
    }
  }
  *width = w;
  *height = ClampInt(h, minimum, maximum);
}

void ClampResolutionByScale(int* derived, int* given, float ratio, int minimum, int maximum) {
  if (derived == nullptr || given == nullptr) return;
  int g = ClampInt(*given, minimum, maximum);
  int d = *derived;
  if (std::fabs(ratio) >= 0.00001f) {
    d = RoundHalfAway(static_cast<float>(g) * ratio);
    if (d > maximum) {
      d = maximum;
      g = RoundHalfAway(static_cast<float>(d) / ratio);
    }
  }
  *given = g;
  *derived = ClampInt(d, minimum, maximum);
}

int LowestSetBitIndex(uint32_t value) { return value == 0 ? 0 : std::countr_zero(value); }

int FindIntPairIndex(const std::vector<std::pair<int, int>>& pairs,
                     const std::pair<int, int>& pair) {
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i] == pair) return static_cast<int>(i);
  }
  return -1;
}
