#include "geometry/matrix4.h"

#include <cmath>

void Matrix4::SetIdentity() { *this = kIdentityMatrix; }

void Matrix4::RotateX(float radians) { *this = *this * RotationX(radians); }

void Matrix4::RotateY(float radians) { *this = *this * RotationY(radians); }

void Matrix4::RotateZ(float radians) { *this = *this * RotationZ(radians); }

Matrix4 Matrix4::RotationX(float radians) {
  float c = std::cos(radians);
  float s = std::sin(radians);
  return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}

Matrix4 Matrix4::RotationY(float radians) {
  float c = std::cos(radians);
  float s = std::sin(radians);
  return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}

Matrix4 Matrix4::RotationZ(float radians) {
  float c = std::cos(radians);
  float s = std::sin(radians);
  return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix4 Matrix4::operator*(const Matrix4& other) const {
  Matrix4 out;
  const float* a = m;
  const float* b = other.m;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      out.m[row * 4 + column] = a[row * 4] * b[column] + a[row * 4 + 1] * b[4 + column] +
                                a[row * 4 + 2] * b[8 + column] + a[row * 4 + 3] * b[12 + column];
    }
  }
  return out;
}
