#include "render/environment/waterreflection.h"

#include <algorithm>
#include <cmath>

#include "geometry/clip.h"
#include "geometry/queries.h"
#include "render/rendercontext.h"
#include "util/edition.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// The rectangle the side planes of the view are built through, in view
// space: 100 units to either side of the view's centre line.
constexpr float kFrustumHalfWidth = 100.0f;
// The water's screen rectangle is widened by this on every side.
constexpr float kRectMargin = 3.0f;

float Value(const Plane& plane, const Point4& p) {
  return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d * p.w;
}

// The plane through the three points whose positive side holds `inside`;
// false when the points do not span a plane.
bool PlaneFacing(const Point3& a, const Point3& b, const Point3& c, const Point3& inside,
                 Plane& out) {
  Point3 normal = (b - a).Cross(c - a);
  if (normal.Normalize() < kSmallLength) return false;
  Plane plane(normal.x, normal.y, normal.z, -normal.Dot(a));
  if (plane.SignedDistance(inside) < 0.0f)
    plane = Plane(-plane.a, -plane.b, -plane.c, -plane.d);
  out = plane;
  return true;
}

// The point on the water plane under the screen point: the segment from
// the near plane to the far plane through it, cut with the plane.
bool ScreenPointOnPlane(const Matrix4& inverseWvp, const PixelViewport& viewport, float x, float y,
                        const Plane& plane, Point3& out) {
  if (viewport.width <= 0 || viewport.height <= 0) return false;
  const float width = static_cast<float>(viewport.width);
  const float height = static_cast<float>(viewport.height);
  const float nx = (x - static_cast<float>(viewport.x)) / width * 2.0f - 1.0f;
  const float ny = 1.0f - (y - static_cast<float>(viewport.y)) / height * 2.0f;
  const Point4 nearH = TransformHomogeneous(Point3(nx, ny, 0.0f), inverseWvp);
  const Point4 farH = TransformHomogeneous(Point3(nx, ny, 1.0f), inverseWvp);
  if (std::fabs(nearH.w) < 1e-12f || std::fabs(farH.w) < 1e-12f) return false;
  const Point3 nearPoint(nearH.x / nearH.w, nearH.y / nearH.w, nearH.z / nearH.w);
  const Point3 farPoint(farH.x / farH.w, farH.y / farH.w, farH.z / farH.w);
  return IntersectSegmentPlane(nearPoint, farPoint, plane, &out);
}

}  // namespace

Matrix4 WaterMirrorMatrix(float level) {
  return Matrix4::Translation(0.0f, -level, 0.0f) * Matrix4::Scaling(1.0f, -1.0f, 1.0f) *
         Matrix4::Translation(0.0f, level, 0.0f);
}

Plane TransformPlane(const Plane& plane, const Matrix4& pointTransform) {
  Matrix4 inverse;
  if (!InvertMatrix(pointTransform, &inverse)) return plane;
  const float n[4] = {plane.a, plane.b, plane.c, plane.d};
  float r[4];
  for (int row = 0; row < 4; ++row) {
    r[row] = 0.0f;
    for (int column = 0; column < 4; ++column) r[row] += inverse(row, column) * n[column];
  }
  return Plane(r[0], r[1], r[2], r[3]);
}

Plane NormalizePlane(const Plane& plane) {
  const float length = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
  if (length < kSmallLength) return plane;
  return Plane(plane.a / length, plane.b / length, plane.c / length, plane.d / length);
}

Matrix4 WaterPassView(const Matrix4& view, const Matrix4& worldView, bool mirrored, float level) {
  if (!mirrored) return view;
  Matrix4 inverseWorldView;
  if (!InvertMatrix(worldView, &inverseWorldView)) return view;
  return view * inverseWorldView * WaterMirrorMatrix(level) * worldView;
}

float WaterClipFrustumDepth(float halfHeight, float fovDegrees) {
  // The photo edition's water reflects the whole picture: a fixed frustum
  // at least four times as wide as the view keeps practically the whole
  // outline for the passes.
  if (IsPhotoEdition()) return std::min(halfHeight, kFrustumHalfWidth) * 0.25f;
  const float fov = std::clamp(fovDegrees, 1.0f, 179.0f) * kDegreesToRadians;
  return halfHeight / std::tan(fov * 0.5f);
}

void BuildWaterClipPlanes(RenderContext& context, float level, const std::vector<Point3>& outline,
                          float fovDegrees, std::vector<Plane>& planes,
                          ScreenRect* waterRect) {
  planes.clear();
  const Plane water(0.0f, -1.0f, 0.0f, level);
  planes.push_back(water);
  if (outline.size() < 3) return;

  // The view's side planes in view space, through the eye and the corners
  // of a rectangle in front of it.
  const float aspect = context.Aspect() > 0.0f ? context.Aspect() : 1.0f;
  const float w = kFrustumHalfWidth;
  const float h = kFrustumHalfWidth / aspect;
  const float depth = WaterClipFrustumDepth(h, fovDegrees);
  const Point3 eye(0.0f, 0.0f, 0.0f);
  const Point3 corners[4] = {{-w, h, depth}, {w, h, depth}, {w, -h, depth}, {-w, -h, depth}};
  const Point3 ahead(0.0f, 0.0f, depth);
  Plane frustum[4];
  int frustumCount = 0;
  for (int i = 0; i < 4; ++i) {
    if (PlaneFacing(eye, corners[i], corners[(i + 1) % 4], ahead, frustum[frustumCount]))
      ++frustumCount;
  }

  // The outline's part inside the view.
  const Matrix4& worldView = context.WorldViewMatrix();
  std::vector<Point3> inView;
  inView.reserve(outline.size());
  for (const Point3& p : outline) inView.push_back(TransformCoord(p, worldView));
  if (!ClipPolygonByPlanes(inView, frustum, frustumCount)) return;

  Matrix4 inverseWorldView;
  if (!InvertMatrix(worldView, &inverseWorldView)) return;
  const PixelViewport& viewport = context.DeviceViewport();
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  Point3 centre(0.0f, 0.0f, 0.0f);
  for (const Point3& p : inView) {
    const Point3 local = TransformCoord(p, inverseWorldView);
    centre = centre + local;
    const Point2 screen = context.Project(local);
    minX = std::min(minX, screen.x);
    minY = std::min(minY, screen.y);
    maxX = std::max(maxX, screen.x);
    maxY = std::max(maxY, screen.y);
  }
  centre = centre * (1.0f / static_cast<float>(inView.size()));
  centre.y = level;
  const float left = static_cast<float>(viewport.x) - 1.0f;
  const float top = static_cast<float>(viewport.y) - 1.0f;
  const float right = static_cast<float>(viewport.x + viewport.width);
  const float bottom = static_cast<float>(viewport.y + viewport.height);
  minX = std::clamp(minX - kRectMargin, left, right);
  maxX = std::clamp(maxX + kRectMargin, left, right);
  minY = std::clamp(minY - kRectMargin, top, bottom);
  maxY = std::clamp(maxY + kRectMargin, top, bottom);
  if (waterRect) {
    *waterRect =
        ScreenRect(static_cast<int32_t>(std::floor(minX)), static_cast<int32_t>(std::floor(minY)),
                   static_cast<int32_t>(std::ceil(maxX)), static_cast<int32_t>(std::ceil(maxY)));
  }

  // The rectangle's corners on the water plane, and the eye, in the water's
  // coordinates.
  const Matrix4& inverseWvp = context.GetInverseWorldViewProjection();
  struct Corner {
    float x, y;
    Point3 point;
    bool found = false;
  };
  Corner rect[4] = {{minX, minY, {}}, {maxX, minY, {}}, {maxX, maxY, {}}, {minX, maxY, {}}};
  for (Corner& corner : rect)
    corner.found =
        ScreenPointOnPlane(inverseWvp, viewport, corner.x, corner.y, water, corner.point);
  const Point3 eyeInWater = TransformCoord(Point3(0.0f, 0.0f, 0.0f), inverseWorldView);

  // Top (y = min), right (x = max), bottom (y = max), left (x = min): each
  // through the eye and the two corners of its side, built only when both
  // reached the water plane.
  for (int side = 0; side < 4; ++side) {
    const Corner& a = rect[side];
    const Corner& b = rect[(side + 1) % 4];
    if (!a.found || !b.found) continue;
    Plane plane;
    if (PlaneFacing(eyeInWater, a.point, b.point, centre, plane)) planes.push_back(plane);
  }
}

void WaterClipSpacePlanes(const RenderContext& context, const std::vector<Plane>& planes,
                          bool mirrored, float level, int maxPlanes, std::vector<Plane>& out) {
  out.clear();
  Matrix4 transform = context.WorldViewMatrix();
  const Matrix4 mirror = WaterMirrorMatrix(level);
  if (mirrored) transform = mirror * transform;
  const Matrix4 toClip = transform * context.ProjectionMatrix();
  for (const Plane& source : planes) {
    if (static_cast<int>(out.size()) >= maxPlanes) break;
    Plane plane = source;
    if (mirrored) plane = NormalizePlane(TransformPlane(plane, mirror));
    out.push_back(TransformPlane(plane, toClip));
  }
}

std::vector<Plane> WaterCullPlanes(const std::vector<Plane>& planes, const Matrix4& world,
                                   bool mirrored, float level) {
  std::vector<Plane> out;
  out.reserve(planes.size());
  const Matrix4 mirror = WaterMirrorMatrix(level);
  for (const Plane& source : planes) {
    Plane plane = source;
    if (mirrored) plane = NormalizePlane(TransformPlane(plane, mirror));
    out.push_back(TransformPlane(plane, world));
  }
  return out;
}

Matrix4 ObliqueNearProjection(const Matrix4& projection, const Plane& viewPlane) {
  // The eye (the origin of view space) on the kept side: no near plane.
  if (!(viewPlane.d < 0.0f)) return projection;
  Matrix4 inverse;
  if (!InvertMatrix(projection, &inverse)) return projection;
  // The corner of the view volume on the far plane opposite the plane.
  const auto sign = [](float value) { return value > 0.0f ? 1.0f : value < 0.0f ? -1.0f : 0.0f; };
  const Point4 clipCorner(sign(viewPlane.a), sign(viewPlane.b), 1.0f, 1.0f);
  const Point4 corner = TransformPoint4(clipCorner, inverse);
  const float facing = Value(viewPlane, corner);
  if (std::fabs(facing) < 1e-12f) return projection;
  // Clip w is column 3; the new clip z (column 2) is the plane scaled so
  // that the far plane (w - z) passes through the corner.
  const float w = corner.x * projection(0, 3) + corner.y * projection(1, 3) +
                  corner.z * projection(2, 3) + corner.w * projection(3, 3);
  const float scale = w / facing;
  if (!std::isfinite(scale) || scale <= 0.0f) return projection;
  Matrix4 result = projection;
  result(0, 2) = viewPlane.a * scale;
  result(1, 2) = viewPlane.b * scale;
  result(2, 2) = viewPlane.c * scale;
  result(3, 2) = viewPlane.d * scale;
  return result;
}

Matrix4 MirroredXProjection(const Matrix4& projection) {
  Matrix4 result = projection;
  for (int row = 0; row < 4; ++row) result(row, 0) = -result(row, 0);
  return result;
}
