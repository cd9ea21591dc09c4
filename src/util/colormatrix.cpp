#include "util/colormatrix.h"

#include <cmath>

namespace {

constexpr double kLuminance[3] = {0.3, 0.59, 0.11};

// A 3 x 3 matrix in row-vector order, in double precision while a
// composite change is being built.
struct Mat3 {
  double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

// a = a x b.
void Compose(Mat3& a, const Mat3& b) {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.v[i][j] = a.v[i][0] * b.v[0][j] + a.v[i][1] * b.v[1][j] + a.v[i][2] * b.v[2][j];
  a = r;
}

Mat3 Rows(double a0, double a1, double a2, double b0, double b1, double b2, double c0, double c1,
          double c2) {
  Mat3 r;
  const double values[9] = {a0, a1, a2, b0, b1, b2, c0, c1, c2};
  for (int i = 0; i < 9; ++i) r.v[i / 3][i % 3] = values[i];
  return r;
}

ColorMatrix ToColorMatrix(const Mat3& a) {
  ColorMatrix c;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c.m[i][j] = static_cast<float>(a.v[i][j]);
  return c;
}

}  // namespace

void ColorMatrix::Multiply(const ColorMatrix& other) {
  float result[3][3];
  float newOffset[3];
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i)
      result[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] + m[i][2] * other.m[2][j];
    newOffset[j] = offset[0] * other.m[0][j] + offset[1] * other.m[1][j] +
                   offset[2] * other.m[2][j] + other.offset[j];
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] = result[i][j];
    offset[i] = newOffset[i];
  }
}

void ColorMatrix::Scale(float r, float g, float b) {
  const float scale[3] = {r, g, b};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) m[i][j] *= scale[j];
    offset[j] *= scale[j];
  }
}

void ColorMatrix::AddOffset(float r, float g, float b) {
  offset[0] += r;
  offset[1] += g;
  offset[2] += b;
}

void ColorMatrix::SetSaturation(float s) {
  ColorMatrix change;
  const float t = 1.0f - s;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      change.m[i][j] = static_cast<float>(kLuminance[i]) * t + (i == j ? s : 0.0f);
  Multiply(change);
}

// The luminance-keeping hue rotation: turn the grey axis onto the blue axis
// (about red by 45 degrees, then about green), shear so that the plane of
// equal luminance lies flat, rotate about blue by the angle, and undo the
// shear and the two turns. Built in double precision so that an angle of 0
// composes to the exact identity once rounded to floats.
void ColorMatrix::RotateHue(float angle) {
  const double c = 1.0 / std::sqrt(2.0);
  const double k = std::sqrt(2.0) / std::sqrt(3.0);
  const double r3 = 1.0 / std::sqrt(3.0);
  Mat3 work;
  Compose(work, Rows(1, 0, 0, 0, c, c, 0, -c, c));
  Compose(work, Rows(k, 0, r3, 0, 1, 0, -r3, 0, k));
  double l[3];
  for (int j = 0; j < 3; ++j)
    l[j] = kLuminance[0] * work.v[0][j] + kLuminance[1] * work.v[1][j] +
           kLuminance[2] * work.v[2][j];
  const double sx = l[0] / l[2], sy = l[1] / l[2];
  Compose(work, Rows(1, 0, sx, 0, 1, sy, 0, 0, 1));
  const double cosA = std::cos(static_cast<double>(angle)),
               sinA = std::sin(static_cast<double>(angle));
  Compose(work, Rows(cosA, sinA, 0, -sinA, cosA, 0, 0, 0, 1));
  Compose(work, Rows(1, 0, -sx, 0, 1, -sy, 0, 0, 1));
  Compose(work, Rows(k, 0, -r3, 0, 1, 0, r3, 0, k));
  Compose(work, Rows(1, 0, 0, 0, c, -c, 0, c, c));
  Multiply(ToColorMatrix(work));
}

void ColorMatrix::Apply(const float in[3], float out[3]) const {
  float result[3];
  for (int j = 0; j < 3; ++j)
    result[j] = in[0] * m[0][j] + in[1] * m[1][j] + in[2] * m[2][j] + offset[j];
  for (int j = 0; j < 3; ++j) out[j] = result[j];
}

bool ColorMatrix::IsIdentity() const {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      if (m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
    if (offset[i] != 0.0f) return false;
  }
  return true;
}
