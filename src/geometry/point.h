#pragma once
// The point and vector value types of scene space and of the plan.
// Scene units are inches, y is up; a Point2 used as a plan point holds the
// scene x in x and the scene z in y.

struct Matrix4;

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

  float Length() const;

  // Scales the vector to unit length when it is longer than 0.00001; a
  // shorter vector is left as it is. Returns the length before the call,
  // so a caller can tell a degenerate vector by a result <= 0.00001.
  float Normalize();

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
};
