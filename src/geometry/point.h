#pragma once
// The point and vector value types of scene space and of the plan.
// Scene units are inches, y is up; a Point2 used as a plan point holds the
// scene x in x and the scene z in y. All types are plain values.

#include <cstdint>

struct Matrix4;

// The value that stands for "no hit yet", "no limit" and the bounds of the
// empty box (minimum +kFarValue, maximum -kFarValue).
inline constexpr float kFarValue = 9999999.0f;
// Where squared-distance searches start.
inline constexpr float kFarDistanceSquared = 9.999998e13f;
// Zero lengths, parallel and equal-point tests.
inline constexpr float kSmallLength = 0.00001f;

// A point or vector in scene space.
struct Point3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Point3() = default;
  constexpr Point3(float px, float py, float pz) : x(px), y(py), z(pz) {}

  constexpr Point3 operator+(const Point3& q) const { return {x + q.x, y + q.y, z + q.z}; }
  constexpr Point3 operator-(const Point3& q) const { return {x - q.x, y - q.y, z - q.z}; }
  constexpr Point3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Point3& q) const = default;

  // (x + q.x, y + q.y, z + q.z).
  constexpr Point3 Add(const Point3& q) const { return *this + q; }
  // This minus q, component-wise.
  constexpr Point3 Subtract(const Point3& q) const { return *this - q; }
  // Each component times s.
  constexpr Point3 Scaled(float s) const { return *this * s; }
  // (x * q.x, y * q.y, z * q.z).
  constexpr Point3 MultiplyComponents(const Point3& q) const { return {x * q.x, y * q.y, z * q.z}; }
  // (x / d.x, y / d.y, z / d.z); a zero component of d is not tested.
  constexpr Point3 ComponentDivide(const Point3& d) const { return {x / d.x, y / d.y, z / d.z}; }
  // (-x, -y, -z).
  constexpr Point3 Negate() const { return {-x, -y, -z}; }
  constexpr float Dot(const Point3& q) const { return x * q.x + y * q.y + z * q.z; }

  float Length() const;
  // Squared length of q - this.
  float DistanceSquared(const Point3& q) const;
  // The distance of this and q, and of a and b.
  float Distance(const Point3& q) const;
  static float Distance(const Point3& a, const Point3& b);

  // True when each of |dx|, |dy|, |dz| is strictly below the tolerance.
  bool IsNear(const Point3& q, float tolerance) const;

  // Scales the vector to unit length when it is longer than 0.00001; a
  // shorter vector is left as it is. Returns the length before the call,
  // so a caller can tell a degenerate vector by a result <= 0.00001.
  float Normalize();

  // out = this x q = (y*q.z - q.y*z, z*q.x - x*q.z, q.y*x - q.x*y).
  void Cross(const Point3& q, Point3& out) const;
  // The cross product as a new value.
  Point3 Cross(const Point3& q) const;

  // out = (-z, y, x): a quarter turn about the vertical axis.
  void PerpendicularXZ(Point3& out) const;

  // The point as the row vector (x, y, z, 1) times the matrix; w is dropped
  // (no division).
  static Point3 Transform(const Point3& point, const Matrix4& matrix);
};

constexpr Point3 operator*(float s, const Point3& p) { return p * s; }

// A plan point or vector (or any 2-D point).
struct Point2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Point2() = default;
  constexpr Point2(float px, float py) : x(px), y(py) {}

  constexpr Point2 operator+(const Point2& q) const { return {x + q.x, y + q.y}; }
  constexpr Point2 operator-(const Point2& q) const { return {x - q.x, y - q.y}; }
  constexpr Point2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Point2& q) const = default;

  constexpr Point2 Add(const Point2& q) const { return *this + q; }
  // This minus q, component-wise.
  constexpr Point2 Subtract(const Point2& q) const { return *this - q; }
  constexpr Point2 Scaled(float s) const { return *this * s; }
  // (-y, x): a counter-clockwise quarter turn.
  constexpr Point2 Perpendicular() const { return {-y, x}; }
  constexpr float Dot(const Point2& q) const { return x * q.x + y * q.y; }

  float Length() const;
  float DistanceSquared(const Point2& q) const;
  float Distance(const Point2& q) const;
  static float DistanceSquared(const Point2& a, const Point2& b);
  static float Distance(const Point2& a, const Point2& b);

  // In place, as Point3::Normalize: scales to unit length only when longer
  // than 0.00001; returns the length before.
  float Normalize();

  // Turned counter-clockwise by the angle in radians:
  // (c*x - s*y, c*y + s*x).
  Point2 Rotated(float radians) const;
};

constexpr Point2 operator*(float s, const Point2& p) { return p * s; }

// Every point turned in place as by Point2::Rotated (cos and sin computed
// once).
void RotatePoints2(Point2* points, int count, float radians);

// A point or vector in double precision, where float precision is not
// enough (closest points on segments, solid booleans).
struct Point3d {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  constexpr Point3d() = default;
  constexpr Point3d(double px, double py, double pz) : x(px), y(py), z(pz) {}
  constexpr explicit Point3d(const Point3& p) : x(p.x), y(p.y), z(p.z) {}

  constexpr Point3d operator+(const Point3d& q) const { return {x + q.x, y + q.y, z + q.z}; }
  constexpr Point3d operator-(const Point3d& q) const { return {x - q.x, y - q.y, z - q.z}; }
  constexpr Point3d operator*(double s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Point3d& q) const = default;

  constexpr Point3d Add(const Point3d& q) const { return *this + q; }
  constexpr Point3d Subtract(const Point3d& q) const { return *this - q; }
  constexpr Point3d Scaled(double k) const { return *this * k; }
  // Each component times 1/k.
  constexpr Point3d Divided(double k) const { return *this * (1.0 / k); }
  constexpr Point3d Negated() const { return {-x, -y, -z}; }
  constexpr double Dot(const Point3d& q) const { return x * q.x + y * q.y + z * q.z; }
  // (y*b.z - z*b.y, z*b.x - x*b.z, x*b.y - y*b.x).
  constexpr Point3d Cross(const Point3d& b) const {
    return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
  }
  // (-z, y, x): a quarter turn about the vertical axis.
  constexpr Point3d PerpendicularXZ() const { return {-z, y, x}; }

  double Length() const;
  // In place: scales to unit length when longer than 0.00001; returns the
  // length before.
  double Normalize();

  constexpr Point3 ToPoint3() const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  }
};

// A homogeneous point (x, y, z, w): a point transformed by a projection
// before the division by w.
struct Point4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Point4() = default;
  constexpr Point4(float px, float py, float pz, float pw) : x(px), y(py), z(pz), w(pw) {}
  constexpr bool operator==(const Point4& q) const = default;
};

// A point in client pixels (x right, y down).
struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;

  constexpr ScreenPoint() = default;
  constexpr ScreenPoint(int32_t px, int32_t py) : x(px), y(py) {}
  constexpr bool operator==(const ScreenPoint& q) const = default;
};

// (dx)^2 + (dy)^2 of two screen points.
int PointDistanceSquared(const ScreenPoint& a, const ScreenPoint& b);
// The same without overflow for points far apart.
inline int64_t PixelDistanceSquared(const ScreenPoint& a, const ScreenPoint& b) {
  const int64_t dx = static_cast<int64_t>(a.x) - b.x;
  const int64_t dy = static_cast<int64_t>(a.y) - b.y;
  return dx * dx + dy * dy;
}
