#pragma once
// The transform matrix: 16 floats, row-major, four rows of four. Points are
// row vectors, transformed as (x, y, z, 1) x M, so the first three rows are
// the images of the x, y and z axes and the fourth row (elements 12, 13,
// 14) is the translation. Rotations and projections are left-handed; the
// projections map the visible depth range to clip z from 0 to w. The
// memory layout is the usual one of row-vector graphics maths and is handed
// to the renderer unchanged.

#include <cstdint>

#include "geometry/point.h"

struct BoundingBox;
struct ScreenRect;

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

  // Exact element-wise comparison.
  bool operator==(const Matrix4& other) const;

  void SetIdentity();

  // Elements 12, 13, 14 increased by, or set to, the vector.
  void AddTranslation(const Point3& t);
  void AddTranslationXYZ(float x, float y, float z);
  void SetTranslation(const Point3& t);
  void SetTranslationXYZ(float x, float y, float z);
  // Elements 0, 5 and 10 set to the scales; the rest is untouched.
  void SetScaleDiagonal(float x, float y, float z);
  void SetScaleDiagonalVec(const Point3& scale);
  // Row 3 as a point.
  Point3 GetTranslation() const { return {m[12], m[13], m[14]}; }

  // M = M x rotation about the axis by the angle in radians. With row
  // vectors the added rotation acts after the transform already held.
  void RotateX(float radians);
  void RotateY(float radians);
  void RotateZ(float radians);

  // M = M x the scaling matrix.
  void Scale(float sx, float sy, float sz);
  void ScaleBy(const Point3& scale);

  // M = its inverse. A singular matrix (determinant 0) is logged as
  // "Matrix is non-invertable" and becomes the identity; no error reaches
  // the caller (use InvertMatrix to learn of it).
  void Invert();

  // M = its transpose.
  void Transpose();

  // Each point replaced in place by the x, y, z of (p, 1) x M: no division
  // by w.
  void TransformPoints(Point3* points, int count) const;

  // The projective transform of one point: (in, 1) x M = (X, Y, Z, w), and
  // out = (X / w, Y / w, Z / w), as a projection gives normalised device
  // coordinates. out may be in itself; returns out. A point with w = 0 (on
  // the plane through the eye parallel to the image) has no image and
  // comes out with coordinates that are not finite.
  Point3& ProjectPoint(Point3& out, const Point3& in) const;

  // True when in each row the first three elements of the two matrices all
  // differ by less than the tolerance; the fourth column is not compared.
  bool NearlyEquals(const Matrix4& other, float tolerance) const;

  // True when the basis (rows 0, 1, 2) is left-handed relative to the
  // identity, as after a scale by (-1, 1, 1).
  bool IsMirrored() const;

  // Splits the transform into angles (x: elevation, y: heading, z: roll, in
  // radians), translation, scale (the lengths of rows 0, 1, 2) and the
  // mirrored flag; null outputs are skipped. The identity gives angles
  // (0, 0, 0) and scale (1, 1, 1).
  void Decompose(Point3& angles, Point3* translation = nullptr, Point3* scale = nullptr,
                 bool* mirrored = nullptr) const;

  // The plan part of the transform: returns the plan angle (0 for the
  // identity); translation, plan scale (lengths of rows 0 and 2) and the
  // mirrored flag go to the outputs that are not null.
  float DecomposePlan(Point3* translation = nullptr, Point2* planScale = nullptr,
                      bool* mirrored = nullptr) const;

  // The rotation matrices themselves (left-handed: looking down the axis
  // towards the origin, a positive angle turns clockwise). RotationY turns
  // +x towards -z.
  static Matrix4 RotationX(float radians);
  static Matrix4 RotationY(float radians);
  static Matrix4 RotationZ(float radians);
  static Matrix4 Scaling(float sx, float sy, float sz);
  static Matrix4 Translation(float x, float y, float z);

  // The product this x other: first this transform, then the other.
  Matrix4 operator*(const Matrix4& other) const;
};

inline constexpr Matrix4 kIdentityMatrix{};

// The viewport of a projection to pixels: origin, size and the depth range.
struct PixelViewport {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  float minZ = 0.0f;
  float maxZ = 1.0f;
};

// The inverse of a matrix. False, with *out untouched, when the matrix is
// singular (its determinant is 0 in float) or the inverse is not finite.
// The determinant goes to `determinant` when it is not null.
bool InvertMatrix(const Matrix4& matrix, Matrix4* out, float* determinant = nullptr);

// (p, 1) x M as a homogeneous point.
Point4 TransformHomogeneous(const Point3& p, const Matrix4& matrix);
// v x M for a homogeneous v.
Point4 TransformPoint4(const Point4& v, const Matrix4& matrix);
// (p, 1) x M divided by its w.
Point3 TransformCoord(const Point3& p, const Matrix4& matrix);
// The vector (v, 0) x M: rotation and scale without the translation.
Point3 TransformNormal(const Point3& v, const Matrix4& matrix);

// The point through world x view x projection, divided by w, mapped into
// the viewport: x = vx + (1 + x) * width / 2, y = vy + (1 - y) * height / 2,
// z = minZ + z * (maxZ - minZ).
Point3 ProjectPoint(const Point3& p, const PixelViewport& viewport, const Matrix4& projection,
                    const Matrix4& view, const Matrix4& world);

// Left-handed orthographic projection of a view volume `width` x `height`
// wide, depths near..far mapped to clip z 0..1.
void OrthoMatrixLH(Matrix4& out, float width, float height, float zNear, float zFar);
// Left-handed perspective projection with a vertical field of view in
// radians and aspect = width / height; depths near..far to z/w 0..1.
void PerspectiveFovMatrixLH(Matrix4& out, float fovY, float aspect, float zNear, float zFar);

// OrthoMatrixLH(out, 2 * halfHeight * aspect, 2 * halfHeight, near, far).
void MakeOrthoMatrix(Matrix4& out, float halfHeight, float aspect, float zNear, float zFar);
// PerspectiveFovMatrixLH with the same values.
void MakePerspectiveMatrix(Matrix4& out, float fovY, float aspect, float zNear, float zFar);

// The left-handed view matrix of a camera at eye looking at target. An up
// vector parallel to the view direction is replaced by (up.z, up.x, up.y).
void MakeLookAtMatrix(Matrix4& out, const Point3& eye, const Point3& target, const Point3& up);

// An object transform at `position` whose z axis points at the target and
// whose y axis is the up vector made perpendicular.
void MakeFacingMatrix(Matrix4& out, const Point3& position, const Point3& target,
                      const Point3& up);

// Plan texture mapping: ground positions to texture coordinates in tiles
// of the given size, from the origin, turned by the angle.
void MakePlanTextureMatrix(Matrix4& out, const Point3& origin, const Point2& tile, float angle);

// Plan texture mapping turned by the angle and fitted so that the box's
// plan extent spans 0..1 in both texture coordinates.
void MakeBoxTextureMatrix(Matrix4& out, const BoundingBox& box, float angle);

// Texture mapping on a tilted face: u along uPoint - origin, v across it
// in the face of the given normal, scaled by `scale`.
void MakeDirectionalTextureMatrix(Matrix4& out, const Point3& origin, const Point3& uPoint,
                                  const Point3& normal, float scale);

// A camera that frames the box from its -z side, looking along +z at the
// middle of its near face, at least minDistance away.
void FitBoxInView(const BoundingBox& box, const ScreenRect& viewport, float fovY,
                  float minDistance, Point3& eye, Point3& target);

// Clip flags of a homogeneous point, as ProjectPointToScreen reports them.
enum ProjectClipFlags : uint32_t {
  kClipLeft = 1,     // x < -w
  kClipRight = 2,    // x > w
  kClipTop = 4,      // y > w
  kClipBottom = 8,   // y < -w
  kClipNear = 16,    // z < 0.00001
  kClipFar = 32,     // z > w
};

// Projects the point through world, view and projection (`combined` is
// their product world x view x projection) into the viewport rectangle.
// Returns the clip flags; the screen position is always computed (a point
// that cannot be projected at all lands at (9999999, 9999999)).
uint32_t ProjectPointToScreen(const Matrix4& world, const Matrix4& view, const Matrix4& projection,
                              const Matrix4& combined, const Point3& p, Point2& screen,
                              const ScreenRect& viewport);

// The point near the far plane on the view ray through the client point;
// inverseViewProjection is the inverse of view x projection.
void UnprojectScreenPoint(Point3& out, const Matrix4& inverseViewProjection,
                          const ScreenPoint& client, const ScreenRect& viewport);

// out = v turned by a random pitch in [-maxPitch, maxPitch] (drawn first)
// and a random yaw in [-maxYaw, maxYaw] about the view of v, keeping the
// length of v. A vector shorter than 0.00001 is copied unchanged.
void PerturbDirection(Point3& out, const Point3& v, float maxYaw, float maxPitch);
