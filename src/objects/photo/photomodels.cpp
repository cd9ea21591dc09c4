#include "objects/photo/photomodels.h"

#include <cmath>

namespace {

PhotoModelServices* gServices = nullptr;

constexpr float kDegToRad = 0.0174532924f;

}  // namespace

PhotoModelServices::~PhotoModelServices() = default;

PhotoModelServices* GetPhotoModelServices() { return gServices; }

PhotoModelServices* SetPhotoModelServices(PhotoModelServices* services) {
  PhotoModelServices* previous = gServices;
  gServices = services;
  return previous;
}

PhotoCamera BuildAccessoryCamera(const PhotoCamera& view, const Point3& position,
                                 float fieldOfView, const Point2& offset) {
  PhotoCamera out = view;
  // The water passes draw the accessory with the pass's own camera.
  if (view.passKind == 1 || view.passKind == 2) {
    out.viewProjection = view.view * view.projection;
    return out;
  }
  float height = static_cast<float>(view.viewport.bottom - view.viewport.top);
  if (!(height > 0.0f)) height = 1.0f;
  const float aspect = static_cast<float>(view.viewport.right - view.viewport.left) / height;

  float len = std::sqrt(view.view.m[0] * view.view.m[0] + view.view.m[1] * view.view.m[1] +
                        view.view.m[2] * view.view.m[2]);
  if (!(len > 0.0f)) len = 1.0f;
  Matrix4 rescaled = Matrix4::Scaling(1.0f / len, 1.0f, 1.0f / len) * view.view;
  const Point3 t(rescaled.m[12], rescaled.m[13], rescaled.m[14]);

  // The offset in units where 100 % is half the photo's height (100 units).
  const float ox = offset.x / 100.0f * 200.0f * 0.5f;
  const float oy = offset.y / 100.0f * 200.0f * 0.5f;
  const float fov = fieldOfView * kDegToRad;
  const float distance = 100.0f / std::tan(fov * 0.5f);

  rescaled.m[12] = -ox;
  rescaled.m[13] = -oy;
  rescaled.m[14] = distance;
  out.view = Matrix4::Translation(-position.x, -position.y, -position.z) * rescaled;

  // A view whose origin lies at depth 0 cannot place the anchor: the depth
  // is kept off zero so that the record stays finite.
  const float depth = std::fabs(t.z) > 1e-6f ? t.z : 1e-6f;
  const float x = (position.x + ox) * len + t.x;
  const float y = (position.z + oy) * len + t.y;
  Matrix4 perspective;
  PerspectiveFovMatrixLH(perspective, fov, 1.0f, view.nearZ, view.farZ);
  out.projection = perspective *
                   Matrix4::Scaling(len * 100.0f / (depth * aspect), len * 100.0f / depth, 1.0f) *
                   Matrix4::Translation(x / (depth * aspect), y / depth, 0.0f);
  out.viewProjection = out.view * out.projection;
  return out;
}
