#include "geometry/point.h"

#include <cmath>

#include "geometry/matrix4.h"

float Point3::Length() const { return std::sqrt(x * x + y * y + z * z); }

float Point3::Normalize() {
  float length = Length();
  if (length > 0.00001f) {
    float inverse = 1.0f / length;
    x *= inverse;
    y *= inverse;
    z *= inverse;
  }
  return length;
}

Point3 Point3::Transform(const Point3& p, const Matrix4& matrix) {
  const float* m = matrix.m;
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
          m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}
