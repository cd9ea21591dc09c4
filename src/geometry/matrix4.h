#pragma once
// The transform matrix: 16 floats, row-major, four rows of four. Points are
// row vectors, transformed as (x, y, z, 1) x M, so the first three rows are
// the images of the x, y and z axes and the fourth row (elements 12, 13,
// 14) is the translation. Rotations are left-handed. The memory layout is
// the usual one of row-vector graphics maths and is handed to the renderer
// unchanged.

struct Matrix4 {
  // Element (row r, column c) is m[r * 4 + c].
  float m[16];

  // A new matrix is the identity.
  constexpr Matrix4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
  constexpr Matrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
                    float m13, float m20, float m21, float m22, float m23, float m30, float m31,
                    float m32, float m33)
      : m{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33} {}

  constexpr float& operator()(int row, int column) { return m[row * 4 + column]; }
  constexpr float operator()(int row, int column) const { return m[row * 4 + column]; }

  void SetIdentity();

  // M = M x rotation about the axis by the angle in radians. With row
  // vectors the added rotation acts after the transform already held.
  void RotateX(float radians);
  void RotateY(float radians);
  void RotateZ(float radians);

  // The rotation matrices themselves (left-handed: looking down the axis
  // towards the origin, a positive angle turns clockwise). RotationY turns
  // +x towards -z.
  static Matrix4 RotationX(float radians);
  static Matrix4 RotationY(float radians);
  static Matrix4 RotationZ(float radians);

  // The product this x other: first this transform, then the other.
  Matrix4 operator*(const Matrix4& other) const;
};

inline constexpr Matrix4 kIdentityMatrix{};
