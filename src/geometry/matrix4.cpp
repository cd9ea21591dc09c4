/*
 * Builds, combines, inverts and applies 4x4 float matrices in the row-vector convention: a point
 * is multiplied from the left, rows 0 to 2 hold the images of the axes and row 3 the translation.
 * A product therefore applies its left factor first, and the member rotations and scalings append
 * a step after what the matrix already does. On this rest the projection, camera and texture
 * matrices, the decomposition into angles and scale, and the way from world to screen and back.
 * The camera and facing matrices share one basis helper, and the screen functions share the
 * homogeneous transform, which leaves the division by w to its caller.
 */
#include "geometry/matrix4.h"

#include <algorithm>
#include <cmath>

#include "geometry/angles.h"
#include "geometry/box.h"
#include "geometry/random.h"
#include "util/appservices.h"

namespace {

// Rows 0 to 2 give the images of the x, y and z axes with their scale, row 3 the translation. The
// fourth column is dropped.
Point3 Row(const Matrix4& m, int row) { return {m.m[row * 4], m.m[row * 4 + 1], m.m[row * 4 + 2]}; }

void SetRow(Matrix4& m, int row, const Point3& v, float w) {
  m.m[row * 4] = v.x;
  m.m[row * 4 + 1] = v.y;
  m.m[row * 4 + 2] = v.z;
  m.m[row * 4 + 3] = w;
}

// The orthonormal camera basis shared by the look-at and facing matrices:
// forward f towards the target, up u (the up vector made perpendicular to
// f) and right r = u x f.
void CameraBasis(const Point3& eye, const Point3& target, const Point3& up, Point3& r, Point3& u,
                 Point3& f) {
  f = target - eye;
  f.Normalize();
  u = up - f * f.Dot(up);
  // Looking straight down with up = (0, 1, 0) gives f = (0, -1, 0) and u = 0, which has no
  // direction. The turned vector is then (0, 0, 1), already perpendicular to f, and the right
  // vector becomes (1, 0, 0).
  if (u.Normalize() < 0.00001f) {
    // Up runs along the view: use the up vector with its components
    // rotated instead.
    Point3 turned(up.z, up.x, up.y);
    u = turned - f * f.Dot(turned);
    u.Normalize();
  }
  u.Cross(f, r);
}

}  // namespace

// Exact comparison of the 16 floats: 0 equals -0, and a matrix holding a NaN differs even from
// itself. NearlyEquals takes a tolerance.
bool Matrix4::operator==(const Matrix4& other) const {
  return std::equal(m, m + 16, other.m);
}

void Matrix4::SetIdentity() { *this = kIdentityMatrix; }

// Adds to row 3 directly. While the fourth column is (0, 0, 0, 1), this equals appending a
// translation, so the shift is in the target space and is not turned or scaled by the matrix.
void Matrix4::AddTranslation(const Point3& t) { AddTranslationXYZ(t.x, t.y, t.z); }

void Matrix4::AddTranslationXYZ(float x, float y, float z) {
  m[12] += x;
  m[13] += y;
  m[14] += z;
}

void Matrix4::SetTranslation(const Point3& t) { SetTranslationXYZ(t.x, t.y, t.z); }

void Matrix4::SetTranslationXYZ(float x, float y, float z) {
  m[12] = x;
  m[13] = y;
  m[14] = z;
}

// Overwrites the three diagonal elements and keeps the rest, so the result is a pure scale only
// where the off-diagonal elements are 0. Scale() is the one that multiplies.
void Matrix4::SetScaleDiagonal(float x, float y, float z) {
  m[0] = x;
  m[5] = y;
  m[10] = z;
}

void Matrix4::SetScaleDiagonalVec(const Point3& scale) { SetScaleDiagonal(scale.x, scale.y, scale.z); }

// The rotation goes on the right, so it acts after the present transform and also swings the
// translation row about the origin.
void Matrix4::RotateX(float radians) { *this = *this * RotationX(radians); }

void Matrix4::RotateY(float radians) { *this = *this * RotationY(radians); }

void Matrix4::RotateZ(float radians) { *this = *this * RotationZ(radians); }

void Matrix4::Scale(float sx, float sy, float sz) { *this = *this * Scaling(sx, sy, sz); }

void Matrix4::ScaleBy(const Point3& scale) { Scale(scale.x, scale.y, scale.z); }

// Passing this matrix as both input and output works because InvertMatrix reads a copy and writes
// its result last. A singular matrix becomes the identity, and the caller learns of it only
// through the log.
void Matrix4::Invert() {
  if (!InvertMatrix(*this, this)) {
    AppLog("Matrix is non-invertable");
    SetIdentity();
  }
}

void Matrix4::Transpose() {
  for (int row = 0; row < 4; ++row) {
    // Starts right of the diagonal so that each pair is swapped once; a full loop would swap them
    // back.
    for (int column = row + 1; column < 4; ++column) {
      std::swap(m[row * 4 + column], m[column * 4 + row]);
    }
  }
}

void Matrix4::TransformPoints(Point3* points, int count) const {
  if (points == nullptr) return;
  for (int i = 0; i < count; ++i) points[i] = Point3::Transform(points[i], *this);
}

Point3& Matrix4::ProjectPoint(Point3& out, const Point3& in) const {
  out = TransformCoord(in, *this);
  return out;
}

// Compares the first three elements of each row, translation included. The fourth column does not
// count, so matrices differing only there are near.
bool Matrix4::NearlyEquals(const Matrix4& other, float tolerance) const {
  for (int row = 0; row < 4; ++row) {
    if (!Row(*this, row).IsNear(Row(other, row), tolerance)) return false;
  }
  return true;
}

// Tests the handedness of the axes: x cross y points along z in an unmirrored matrix and against
// it in a mirrored one. Scaling(-1, 1, 1) gives (0, 0, -1) against z = (0, 0, 1), a product of -1,
// hence true. Mirroring two axes cancels out and gives false.
bool Matrix4::IsMirrored() const {
  Point3 x = Row(*this, 0);
  Point3 y = Row(*this, 1);
  Point3 z = Row(*this, 2);
  x.Normalize();
  y.Normalize();
  z.Normalize();
  Point3 n = x.Cross(y);
  n.Normalize();
  return n.Dot(z) < 0.0f;
}

// Heading and elevation come from the z axis alone, roll from what remains of the x axis. The
// optional outputs may be null. Scales are row lengths and so not negative; a reflection shows
// only in the mirrored flag.
void Matrix4::Decompose(Point3& angles, Point3* translation, Point3* scale, bool* mirrored) const {
  if (translation != nullptr) *translation = GetTranslation();
  bool isMirrored = IsMirrored();
  Point3 z = Row(*this, 2);
  // A reflection is taken out of the z axis here, so that it does not show up as a half turn of
  // the heading.
  if (isMirrored) z = z.Negate();
  angles.x = ElevationAngle(z);
  angles.y = AngleInGroundPlane(z) + kHalfPi;
  // Undo heading and elevation; what is left in row 0 is the roll.
  Matrix4 rest = *this;
  // Steps are undone last first: the angles describe a roll about z, then elevation about x, then
  // heading about y. Swapping these two lines would leave a mixture in row 0 whenever both angles
  // differ from 0.
  rest.RotateY(-angles.y);
  rest.RotateX(-angles.x);
  angles.z = HeadingOfXAxis(Row(rest, 0));
  if (scale != nullptr) *scale = {Row(*this, 0).Length(), Row(*this, 1).Length(), Row(*this, 2).Length()};
  if (mirrored != nullptr) *mirrored = isMirrored;
}

// Finds the heading just as Decompose does for angles.y, without elevation and roll. The plan
// scale takes the lengths of the x and z rows, so planScale->y is the scale along z.
float Matrix4::DecomposePlan(Point3* translation, Point2* planScale, bool* mirrored) const {
  if (translation != nullptr) *translation = GetTranslation();
  if (planScale != nullptr) *planScale = {Row(*this, 0).Length(), Row(*this, 2).Length()};
  bool isMirrored = IsMirrored();
  if (mirrored != nullptr) *mirrored = isMirrored;
  Point3 z = Row(*this, 2);
  if (isMirrored) z = z.Negate();
  return AngleInGroundPlane(z) + kHalfPi;
}

// A positive angle turns +y towards +z.
Matrix4 Matrix4::RotationX(float radians) {
  float c = std::cos(radians);
  float s = std::sin(radians);
  return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}

// A positive angle turns +z towards +x, and so +x towards -z: a quarter turn takes (1, 0, 0) to
// (0, 0, -1).
Matrix4 Matrix4::RotationY(float radians) {
  float c = std::cos(radians);
  float s = std::sin(radians);
  return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}

// A positive angle turns +x towards +y.
Matrix4 Matrix4::RotationZ(float radians) {
  float c = std::cos(radians);
  float s = std::sin(radians);
  return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix4 Matrix4::Scaling(float sx, float sy, float sz) {
  return {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1};
}

Matrix4 Matrix4::Translation(float x, float y, float z) {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// The left factor acts first: Translation(1, 0, 0) * Scaling(2, 2, 2) takes the origin to (2, 0,
// 0), the reverse order to (1, 0, 0). The separate result lets callers assign the product back to
// a factor.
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

// Returns false and leaves *out alone when there is no usable inverse; the determinant is written
// in either case. Both pointers may be null.
bool InvertMatrix(const Matrix4& matrix, Matrix4* out, float* determinant) {
  // Cofactor expansion through the 2x2 minors of the upper and lower row
  // pairs, in double precision.
  double a[16];
  for (int i = 0; i < 16; ++i) a[i] = matrix.m[i];
  double s0 = a[0] * a[5] - a[4] * a[1];
  double s1 = a[0] * a[6] - a[4] * a[2];
  double s2 = a[0] * a[7] - a[4] * a[3];
  double s3 = a[1] * a[6] - a[5] * a[2];
  double s4 = a[1] * a[7] - a[5] * a[3];
  double s5 = a[2] * a[7] - a[6] * a[3];
  double c5 = a[10] * a[15] - a[14] * a[11];
  double c4 = a[9] * a[15] - a[13] * a[11];
  double c3 = a[9] * a[14] - a[13] * a[10];
  double c2 = a[8] * a[15] - a[12] * a[11];
  double c1 = a[8] * a[14] - a[12] * a[10];
  double c0 = a[8] * a[13] - a[12] * a[9];
  double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  if (determinant != nullptr) *determinant = static_cast<float>(det);
  // Singular when the determinant is 0 as a float; no tolerance beyond
  // that.
  if (static_cast<float>(det) == 0.0f || !std::isfinite(det)) return false;
  double inv = 1.0 / det;
  double r[16] = {
      (a[5] * c5 - a[6] * c4 + a[7] * c3) * inv,   (-a[1] * c5 + a[2] * c4 - a[3] * c3) * inv,
      (a[13] * s5 - a[14] * s4 + a[15] * s3) * inv, (-a[9] * s5 + a[10] * s4 - a[11] * s3) * inv,
      (-a[4] * c5 + a[6] * c2 - a[7] * c1) * inv,  (a[0] * c5 - a[2] * c2 + a[3] * c1) * inv,
      (-a[12] * s5 + a[14] * s2 - a[15] * s1) * inv, (a[8] * s5 - a[10] * s2 + a[11] * s1) * inv,
      (a[4] * c4 - a[5] * c2 + a[7] * c0) * inv,   (-a[0] * c4 + a[1] * c2 - a[3] * c0) * inv,
      (a[12] * s4 - a[13] * s2 + a[15] * s0) * inv, (-a[8] * s4 + a[9] * s2 - a[11] * s0) * inv,
      (-a[4] * c3 + a[5] * c1 - a[6] * c0) * inv,  (a[0] * c3 - a[1] * c1 + a[2] * c0) * inv,
      (-a[12] * s3 + a[13] * s1 - a[14] * s0) * inv, (a[8] * s3 - a[9] * s1 + a[10] * s0) * inv,
  };
  Matrix4 result;
  for (int i = 0; i < 16; ++i) {
    result.m[i] = static_cast<float>(r[i]);
    // A determinant that passes can still give elements too large for a float: a scale of 1e-40 on
    // one axis would need 1e40 in the inverse. That counts as failure too.
    if (!std::isfinite(result.m[i])) return false;
  }
  if (out != nullptr) *out = result;
  return true;
}

// Takes the point with w = 1 and keeps the resulting w, which clip tests need before the division.
Point4 TransformHomogeneous(const Point3& p, const Matrix4& matrix) {
  const float* m = matrix.m;
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14],
          m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]};
}

Point4 TransformPoint4(const Point4& v, const Matrix4& matrix) {
  const float* m = matrix.m;
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
          m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
          m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
          m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

// Divides by w without testing it, so a point with w = 0 comes out infinite or NaN.
// ProjectPointToScreen catches this afterwards.
Point3 TransformCoord(const Point3& p, const Matrix4& matrix) {
  Point4 h = TransformHomogeneous(p, matrix);
  return {h.x / h.w, h.y / h.w, h.z / h.w};
}

// Leaves out row 3, so a translation has no effect on a direction. The result is not normalised
// and carries the matrix's scale.
Point3 TransformNormal(const Point3& v, const Matrix4& matrix) {
  const float* m = matrix.m;
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// Maps -1..1 to pixels, turning y over because screen y runs down. In an 800 x 600 viewport at (0,
// 0), n = (0.5, 0.5) lands at x = 1.5 * 800 / 2 = 600 and y = 0.5 * 600 / 2 = 150.
Point3 ProjectPoint(const Point3& p, const PixelViewport& viewport, const Matrix4& projection,
                    const Matrix4& view, const Matrix4& world) {
  Point3 n = TransformCoord(p, world * view * projection);
  float width = static_cast<float>(viewport.width);
  float height = static_cast<float>(viewport.height);
  return {static_cast<float>(viewport.x) + (1.0f + n.x) * width / 2.0f,
          static_cast<float>(viewport.y) + (1.0f - n.y) * height / 2.0f,
          viewport.minZ + n.z * (viewport.maxZ - viewport.minZ)};
}

// Depth becomes (z - zNear) / (zFar - zNear), 0 to 1 in even steps. Width, height and the depth
// range must not be 0.
void OrthoMatrixLH(Matrix4& out, float width, float height, float zNear, float zFar) {
  out = {2.0f / width, 0, 0, 0,  //
         0, 2.0f / height, 0, 0,  //
         0, 0, 1.0f / (zFar - zNear), 0,  //
         0, 0, zNear / (zNear - zFar), 1};
}

// The 1 in row 2 copies view z into w, so the later division shrinks distant things. Depth is q *
// (z - zNear) / z: 0 at zNear and 1 at zFar, but uneven between. With planes 1 and 101, z = 2
// already gives 0.505.
void PerspectiveFovMatrixLH(Matrix4& out, float fovY, float aspect, float zNear, float zFar) {
  float yScale = 1.0f / std::tan(fovY / 2.0f);
  float xScale = yScale / aspect;
  float q = zFar / (zFar - zNear);
  out = {xScale, 0, 0, 0,  //
         0, yScale, 0, 0,  //
         0, 0, q, 1,       //
         0, 0, -zNear * q, 0};
}

void MakeOrthoMatrix(Matrix4& out, float halfHeight, float aspect, float zNear, float zFar) {
  OrthoMatrixLH(out, 2.0f * halfHeight * aspect, 2.0f * halfHeight, zNear, zFar);
}

void MakePerspectiveMatrix(Matrix4& out, float fovY, float aspect, float zNear, float zFar) {
  PerspectiveFovMatrixLH(out, fovY, aspect, zNear, zFar);
}

// World to view: the basis stands in the columns, and the last row brings the eye to the origin
// with the target on +z. It is the inverse of MakeFacingMatrix for the same arguments.
void MakeLookAtMatrix(Matrix4& out, const Point3& eye, const Point3& target, const Point3& up) {
  Point3 r, u, f;
  CameraBasis(eye, target, up, r, u, f);
  out = {r.x, u.x, f.x, 0,  //
         r.y, u.y, f.y, 0,  //
         r.z, u.z, f.z, 0,  //
         -r.Dot(eye), -u.Dot(eye), -f.Dot(eye), 1};
}

// Local to world: the basis stands in the rows, so local +z points at the target and the local
// origin lands at the position.
void MakeFacingMatrix(Matrix4& out, const Point3& position, const Point3& target,
                      const Point3& up) {
  Point3 r, u, f;
  CameraBasis(position, target, up, r, u, f);
  SetRow(out, 0, r, 0.0f);
  SetRow(out, 1, u, 0.0f);
  SetRow(out, 2, f, 0.0f);
  SetRow(out, 3, position, 1.0f);
}

void MakePlanTextureMatrix(Matrix4& out, const Point3& origin, const Point2& tile, float angle) {
  out.SetIdentity();
  out.SetTranslation(origin.Negate());
  out.RotateX(-kHalfPi);
  if (std::fabs(angle) >= 0.00001f) out.RotateZ(angle);
  out.Scale(1.0f / tile.x, 1.0f / tile.y, 1.0f);
}

void MakeBoxTextureMatrix(Matrix4& out, const BoundingBox& box, float angle) {
  out.SetIdentity();
  out.SetTranslation(box.Center().Negate());
  out.RotateX(-kHalfPi);
  if (std::fabs(angle) >= 0.00001f) out.RotateZ(angle);
  BoundingBox turned = box;
  turned.Transform(out);
  // The turned box's lowest corner moves to 0, so that the scaling below stretches its extent over
  // 0..1. This must follow the rotation, since the bounds depend on the angle.
  out.AddTranslation(turned.min.Negate());
  Point3 size = turned.Size();
  // The floor of 0.1 avoids dividing by 0 for a flat box. A side of 0.05 then covers only 0 to 0.5
  // of the texture.
  float sx = std::max(0.1f, size.x);
  float sy = std::max(0.1f, size.y);
  out.Scale(1.0f / sx, 1.0f / sy, 1.0f);
}

// Uses a view matrix as texture mapping: looking against the normal with v as up makes the
// camera's right the part of u lying in the surface. Coinciding points fall back to +x for u, and
// a u along the normal to +y for v. Coordinates are multiplied by scale, so 2 repeats the texture
// twice per unit.
void MakeDirectionalTextureMatrix(Matrix4& out, const Point3& origin, const Point3& uPoint,
                                  const Point3& normal, float scale) {
  Point3 u = uPoint - origin;
  if (u.Normalize() < 0.00001f) u = {1.0f, 0.0f, 0.0f};
  Point3 v = u.Cross(normal);
  if (v.Normalize() < 0.00001f) v = {0.0f, 1.0f, 0.0f};
  MakeLookAtMatrix(out, origin, origin - normal, v);
  out.Scale(scale, scale, 1.0f);
}

void FitBoxInView(const BoundingBox& box, const ScreenRect& viewport, float fovY,
                  float minDistance, Point3& eye, Point3& target) {
  // Both sides count as at least one pixel, so that an empty viewport gives
  // a finite camera.
  float height = static_cast<float>(std::max(viewport.bottom - viewport.top, 1));
  float width = static_cast<float>(std::max(viewport.right - viewport.left, 1));
  float aspect = width / height;
  Point3 c = box.Center();
  // Aims at the face with the smallest z, the one nearest the eye. Parts behind it appear smaller,
  // so fitting this face fits the box.
  c.z = box.min.z;
  Point3 e = box.Size() * 0.5f;
  // The half height needed, with the half width converted through the aspect. A box 8 wide and 2
  // high in a 200 x 100 viewport needs max(1, 4 / 2) = 2, which at a 90 degree field of view means
  // a distance of 2.
  float needed = std::max(e.y, e.x / aspect);
  float d = std::max(minDistance, needed / std::tan(fovY / 2.0f));
  eye = {c.x, c.y, c.z - d};
  target = c;
}

// The flags come from the combined matrix, the position from the three single ones, so combined
// must be world * view * projection for them to agree. The position is written even when flags are
// set; behind the eye it is mirrored, so test the flags first.
uint32_t ProjectPointToScreen(const Matrix4& world, const Matrix4& view, const Matrix4& projection,
                              const Matrix4& combined, const Point3& p, Point2& screen,
                              const ScreenRect& viewport) {
  Point4 h = TransformHomogeneous(p, combined);
  uint32_t flags = 0;
  // Tested before the division, where the sign of w still counts. With w = -1 and x = 0 both the
  // left and right flags are set, so a point behind the eye is not taken for visible.
  if (h.x < -h.w) flags |= kClipLeft;
  if (h.x > h.w) flags |= kClipRight;
  if (h.y > h.w) flags |= kClipTop;
  if (h.y < -h.w) flags |= kClipBottom;
  if (h.z < 0.00001f) flags |= kClipNear;
  if (h.z > h.w) flags |= kClipFar;
  PixelViewport port;
  // Only the size of the viewport is passed on; its left and top are not added to the position.
  port.width = viewport.right - viewport.left;
  port.height = viewport.bottom - viewport.top;
  Point3 s = ProjectPoint(p, port, projection, view, world);
  // A point in the camera's own plane (w = 0) has no screen position; it is
  // put far off screen rather than at infinity.
  screen.x = std::isfinite(s.x) ? s.x : kFarValue;
  screen.y = std::isfinite(s.y) ? s.y : kFarValue;
  return flags;
}

void UnprojectScreenPoint(Point3& out, const Matrix4& inverseViewProjection,
                          const ScreenPoint& client, const ScreenRect& viewport) {
  // Half sizes of at least half a pixel keep an empty viewport finite.
  float cw = std::max(static_cast<float>(viewport.right - viewport.left) * 0.5f, 0.5f);
  float ch = std::max(static_cast<float>(viewport.bottom - viewport.top) * 0.5f, 0.5f);
  // Reverses the pixel mapping of ProjectPoint at depth 9.99 / 10 = 0.999, just before the far
  // plane. The factor 10 cancels in the division by w: in an 800 wide viewport, client x 600 gives
  // 200 * 10 / 400 = 5, or 0.5 after division. The client position counts from the viewport's
  // corner.
  Point4 h((static_cast<float>(client.x) - cw) * 10.0f / cw,
           (ch - static_cast<float>(client.y)) * 10.0f / ch, 9.99f, 10.0f);
  Point4 p = TransformPoint4(h, inverseViewProjection);
  if (p.w == 0.0f) {
    out = {p.x, p.y, p.z};
    return;
  }
  out = {p.x / p.w, p.y / p.w, p.z / p.w};
}

// Turns v by a random pitch and yaw and keeps its length. A vector shorter than 0.00001 has no
// direction to turn and is returned as it is.
void PerturbDirection(Point3& out, const Point3& v, float maxYaw, float maxPitch) {
  float length = v.Length();
  if (length < 0.00001f) {
    out = v;
    return;
  }
  Matrix4 look;
  MakeLookAtMatrix(look, Point3(0, 0, 0), v, Point3(0, 1, 0));
  Matrix4 back = look;
  back.Invert();
  float pitch = Random(-maxPitch, maxPitch);
  float yaw = Random(-maxYaw, maxYaw);
  // The look matrix lays v along +z, where pitch and yaw are deviations from v itself, and back
  // returns the result to the original axes. Without this pair the turns would be about the world
  // axes, and yaw would not move a vertical v.
  Matrix4 turn = look * Matrix4::RotationX(pitch) * Matrix4::RotationY(yaw) * back;
  Point3 d = Point3::Transform(v, turn);
  d.Normalize();
  out = d * length;
}
