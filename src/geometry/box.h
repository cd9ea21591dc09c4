#pragma once
// The axis-aligned box of scene space, the plan rectangle and the integer
// rectangle of client pixels.

#include <cstdint>
#include <vector>

#include "geometry/point.h"

struct Matrix4;

// An axis-aligned box. The empty box has min = (9999999, 9999999, 9999999)
// and max = (-9999999, -9999999, -9999999); extending it by one point makes
// min = max = that point.
struct BoundingBox {
  Point3 min{kFarValue, kFarValue, kFarValue};
  Point3 max{-kFarValue, -kFarValue, -kFarValue};

  // The empty box.
  constexpr BoundingBox() = default;
  constexpr BoundingBox(const Point3& low, const Point3& high) : min(low), max(high) {}

  // Back to the empty box.
  void Clear();
  // Whether the box holds anything: min <= max on every axis (false for
  // the empty box and for a box with a NaN).
  bool IsValid() const {
    return min.x <= max.x && min.y <= max.y && min.z <= max.z;
  }

  // Grown in place to hold p: per axis, min = p when min > p and max = p
  // when max < p, tested independently.
  void Extend(const Point3& p);
  void ExtendByPoints(const Point3* points, int count);

  // Whether p lies in the box grown by the tolerance on every side:
  // min - tolerance <= p <= max + tolerance on each axis, bounds included.
  bool ContainsWithin(const Point3& p, float tolerance) const;

  // Squared distance from p to the box; 0 inside or on it.
  float DistanceSquaredTo(const Point3& p) const;

  // The eight corners, lower face (y = min) first: (min.x, min.z),
  // (min.x, max.z), (max.x, max.z), (max.x, min.z); then the upper face
  // (y = max) in the same order.
  void GetCorners(Point3 corners[8]) const;

  // 0.1 x the largest side length, clamped into [2, 6]: the height within
  // which a vertical move snaps back onto the ground.
  float SnapTolerance() const;

  // (min + max) x 0.5.
  Point3 Center() const;
  // max - min.
  Point3 Size() const;

  // The box becomes the box of its eight corners (GetCorners order)
  // transformed by the matrix (no division by w); the transformed corners
  // are written to `corners` when it is not null.
  void Transform(const Matrix4& matrix, Point3* corners = nullptr);
};

// A plan rectangle (x and scene z). It starts empty like BoundingBox.
struct Rect2 {
  Point2 min{kFarValue, kFarValue};
  Point2 max{-kFarValue, -kFarValue};

  constexpr Rect2() = default;
  constexpr Rect2(const Point2& low, const Point2& high) : min(low), max(high) {}

  // max - min.
  Point2 Size() const;

  // Grown in place by each point, per axis as BoundingBox::Extend.
  void ExtendByPoints(const Point2* points, int count);
  void ExtendByPoints(const std::vector<Point2>& points);
};

// A rectangle of client pixels (left, top, right, bottom), as the viewport
// of a view: right and bottom are one past the last pixel.
struct ScreenRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  constexpr ScreenRect() = default;
  constexpr ScreenRect(int32_t l, int32_t t, int32_t r, int32_t b)
      : left(l), top(t), right(r), bottom(b) {}
  constexpr bool operator==(const ScreenRect& q) const = default;

  constexpr int32_t Width() const { return right - left; }
  constexpr int32_t Height() const { return bottom - top; }
};
