/*
 * Holds the out-of-line arithmetic of the point types: lengths, distances, normalising, products,
 * rotation and matrix transforms. Normalising changes a vector in place and returns its former
 * length, while Rotated and Transform return new values.
 */
#include "geometry/point.h"

#include <cmath>
#include <limits>

#include "geometry/matrix4.h"

float Point3::Length() const { return std::sqrt(x * x + y * y + z * z); }

float Point3::DistanceSquared(const Point3& q) const {
  float dx = q.x - x;
  float dy = q.y - y;
  float dz = q.z - z;
  return dx * dx + dy * dy + dz * dz;
}

float Point3::Distance(const Point3& q) const { return std::sqrt(DistanceSquared(q)); }

float Point3::Distance(const Point3& a, const Point3& b) { return a.Distance(b); }

// Tests a box around the point, not a sphere, and a NaN in either point gives false.
bool Point3::IsNear(const Point3& q, float tolerance) const {
  return std::fabs(x - q.x) < tolerance && std::fabs(y - q.y) < tolerance &&
         std::fabs(z - q.z) < tolerance;
}

float Point3::Normalize() {
  float length = Length();
  // Avoids dividing by a length near zero. For (3, 4, 0) the length is 5, the vector becomes (0.6,
  // 0.8, 0) and 5 is returned.
  if (length > kSmallLength) {
    float inverse = 1.0f / length;
    x *= inverse;
    y *= inverse;
    z *= inverse;
  }
  return length;
}

// The x axis crossed with the y axis gives (0, 0, 1).
void Point3::Cross(const Point3& q, Point3& out) const {
  // Computed into locals first so that `out` may be this or q.
  float cx = y * q.z - q.y * z;
  float cy = z * q.x - x * q.z;
  float cz = q.y * x - q.x * y;
  out = {cx, cy, cz};
}

Point3 Point3::Cross(const Point3& q) const {
  Point3 out;
  Cross(q, out);
  return out;
}

void Point3::PerpendicularXZ(Point3& out) const { out = {-z, y, x}; }

// Elements 12 to 14 hold the translation and are always added, so a pure direction passed here is
// shifted too.
Point3 Point3::Transform(const Point3& p, const Matrix4& matrix) {
  const float* m = matrix.m;
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
          m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

float Point2::Length() const { return std::sqrt(x * x + y * y); }

float Point2::DistanceSquared(const Point2& q) const {
  float dx = q.x - x;
  float dy = q.y - y;
  return dx * dx + dy * dy;
}

float Point2::Distance(const Point2& q) const { return std::sqrt(DistanceSquared(q)); }

float Point2::DistanceSquared(const Point2& a, const Point2& b) { return a.DistanceSquared(b); }

float Point2::Distance(const Point2& a, const Point2& b) { return a.Distance(b); }

float Point2::Normalize() {
  float length = Length();
  if (length > kSmallLength) {
    float inverse = 1.0f / length;
    x *= inverse;
    y *= inverse;
  }
  return length;
}

// A quarter turn takes (1, 0) to about (0, 1).
Point2 Point2::Rotated(float radians) const {
  float c = std::cos(radians);
  float s = std::sin(radians);
  return {c * x - s * y, c * y + s * x};
}

void RotatePoints2(Point2* points, int count, float radians) {
  // A null array is ignored, and a count of zero or less leaves the points untouched.
  if (points == nullptr) return;
  float c = std::cos(radians);
  float s = std::sin(radians);
  for (int i = 0; i < count; ++i) {
    Point2& p = points[i];
    // The right side is built completely before the assignment, so the new y still uses the old x.
    p = {c * p.x - s * p.y, c * p.y + s * p.x};
  }
}

double Point3d::Length() const { return std::sqrt(x * x + y * y + z * z); }

double Point3d::Normalize() {
  double length = Length();
  if (length > 0.00001) {
    double inverse = 1.0 / length;
    x *= inverse;
    y *= inverse;
    z *= inverse;
  }
  return length;
}

int PointDistanceSquared(const ScreenPoint& a, const ScreenPoint& b) {
  // Worked in 64 bits; points far apart saturate instead of overflowing.
  int64_t dx = static_cast<int64_t>(a.x) - b.x;
  int64_t dy = static_cast<int64_t>(a.y) - b.y;
  uint64_t sum = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int>::max());
  // For a dx of 50000 and a dy of 0 the sum 2500000000 exceeds the int maximum, so 2147483647 is
  // returned. Distances beyond the limit therefore compare as equal.
  return static_cast<int>(sum > kMax ? kMax : sum);
}
