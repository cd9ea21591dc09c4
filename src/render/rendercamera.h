#pragma once
// Where the eye of a render pass is: a view matrix (world point x view =
// view-space point) and its inverse, whose fourth row is the eye position.
// Cameras are plain values; every setter recomputes the inverse.

#include "geometry/matrix4.h"
#include "geometry/point.h"

class Camera {
 public:
  // Identity view and inverse: view coordinates are world coordinates.
  Camera() = default;
  explicit Camera(const Matrix4& view);
  virtual ~Camera();
  Camera(const Camera&) = default;
  Camera& operator=(const Camera&) = default;

  // The view of an eye at `eye` looking at `target`; an up vector parallel
  // to the viewing direction is replaced by a fallback.
  void LookAt(const Point3& eye, const Point3& target, const Point3& up);
  void SetView(const Matrix4& view);
  // An orbit about the centre: translated by -centre, then turned about
  // the y axis by -a and about the x axis by -b (radians).
  void SetOrbit(const Point3& centre, float a, float b);

  const Matrix4& View() const { return view_; }
  const Matrix4& InverseView() const { return inverseView_; }
  Point3 EyePosition() const { return inverseView_.GetTranslation(); }

 private:
  // A singular view logs "Matrix is non-invertable" and gives the identity.
  void UpdateInverse();

  Matrix4 view_;
  Matrix4 inverseView_;
};
