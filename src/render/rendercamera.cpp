/*
 * The view constructor and each setter write the view matrix first and invert it last, so the eye
 * position read from the inverse matches; an orbit moves its centre to the origin before turning.
 */
#include "render/rendercamera.h"

Camera::Camera(const Matrix4& view) : view_(view) { UpdateInverse(); }

Camera::~Camera() = default;

void Camera::LookAt(const Point3& eye, const Point3& target, const Point3& up) {
  MakeLookAtMatrix(view_, eye, target, up);
  UpdateInverse();
}

void Camera::SetView(const Matrix4& view) {
  view_ = view;
  UpdateInverse();
}

void Camera::SetOrbit(const Point3& centre, float a, float b) {
  view_.SetIdentity();
  view_.AddTranslation(Point3(-centre.x, -centre.y, -centre.z));
  view_.RotateY(-a);
  view_.RotateX(-b);
  UpdateInverse();
}

void Camera::UpdateInverse() {
  inverseView_ = view_;
  inverseView_.Invert();
}
