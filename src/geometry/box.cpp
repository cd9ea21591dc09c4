#include "geometry/box.h"

#include <algorithm>

#include "geometry/matrix4.h"

namespace {

// Per axis, min = p when min > p and max = p when max < p, tested
// independently so that one point makes an empty box a point box.
void ExtendAxis(float p, float& low, float& high) {
  if (low > p) low = p;
  if (high < p) high = p;
}

// How far p lies outside [low, high]; 0 inside or on it.
float OutsideBy(float p, float low, float high) {
  if (p < low) return low - p;
  if (p > high) return p - high;
  return 0.0f;
}

}  // namespace

void BoundingBox::Clear() { *this = BoundingBox(); }

void BoundingBox::Extend(const Point3& p) {
  ExtendAxis(p.x, min.x, max.x);
  ExtendAxis(p.y, min.y, max.y);
  ExtendAxis(p.z, min.z, max.z);
}

bool BoundingBox::ContainsWithin(const Point3& p, float tolerance) const {
  return p.x >= min.x - tolerance && p.x <= max.x + tolerance && p.y >= min.y - tolerance &&
         p.y <= max.y + tolerance && p.z >= min.z - tolerance && p.z <= max.z + tolerance;
}

void BoundingBox::ExtendByPoints(const Point3* points, int count) {
  if (points == nullptr) return;
  for (int i = 0; i < count; ++i) Extend(points[i]);
}

float BoundingBox::DistanceSquaredTo(const Point3& p) const {
  float dx = OutsideBy(p.x, min.x, max.x);
  float dy = OutsideBy(p.y, min.y, max.y);
  float dz = OutsideBy(p.z, min.z, max.z);
  return dx * dx + dy * dy + dz * dz;
}

void BoundingBox::GetCorners(Point3 corners[8]) const {
  const float ys[2] = {min.y, max.y};
  for (int face = 0; face < 2; ++face) {
    Point3* c = corners + face * 4;
    float y = ys[face];
    c[0] = {min.x, y, min.z};
    c[1] = {min.x, y, max.z};
    c[2] = {max.x, y, max.z};
    c[3] = {max.x, y, min.z};
  }
}

float BoundingBox::SnapTolerance() const {
  Point3 size = Size();
  float largest = std::max({size.x, size.y, size.z});
  return std::clamp(0.1f * largest, 2.0f, 6.0f);
}

Point3 BoundingBox::Center() const { return (min + max) * 0.5f; }

Point3 BoundingBox::Size() const { return max - min; }

void BoundingBox::Transform(const Matrix4& matrix, Point3* corners) {
  Point3 moved[8];
  GetCorners(moved);
  matrix.TransformPoints(moved, 8);
  if (corners != nullptr) std::copy(moved, moved + 8, corners);
  // An empty box holds nothing to move: it stays empty instead of becoming
  // the huge box of its sentinel corners.
  bool empty = min.x > max.x || min.y > max.y || min.z > max.z;
  Clear();
  if (!empty) ExtendByPoints(moved, 8);
}

Point2 Rect2::Size() const { return max - min; }

void Rect2::ExtendByPoints(const Point2* points, int count) {
  if (points == nullptr) return;
  for (int i = 0; i < count; ++i) {
    ExtendAxis(points[i].x, min.x, max.x);
    ExtendAxis(points[i].y, min.y, max.y);
  }
}

void Rect2::ExtendByPoints(const std::vector<Point2>& points) {
  ExtendByPoints(points.data(), static_cast<int>(points.size()));
}
