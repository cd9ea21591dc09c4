// The view's navigation: pan, dolly, raise and orbit drags, zoom and
// auto-scroll steps, fitting a client rectangle, and the two drag planes
// through which the move tools turn mouse positions into displacements.
//
// Every drag is given the current point, the press point and the camera as
// it was at the press, so the result depends only on the total mouse travel.
// A drag that runs off the view's edge has its cursor wrapped to the
// opposite edge by the viewport; the jump is added to the press point (and to
// the current point, which is where the cursor now is), so the travel stays
// continuous. Each operation ends like any camera edit: clamped to the
// drawing extent and/or constrained, stored in the active slot, transforms
// rebuilt.

#include <algorithm>
#include <cmath>

#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "geometry/angles.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/plane.h"
#include "geometry/point.h"
#include "geometry/queries.h"
#include "util/framevalues.h"

namespace {

// The steepest a perspective camera may look down (89 degrees).
constexpr float kMaxPitch = 1.5533430f;
// Orbit: radians per pixel of mouse travel.
constexpr float kOrbitRate = 0.005f;
// Raise drag: units per pixel of mouse travel.
constexpr float kRaiseRate = 0.75f;
// Zoom step: units per second of frame time.
constexpr float kZoomSpeed = 240.0f;
// The highest eye of the perspective camera under key zoom.
constexpr float kMaxPerspZoomHeight = 1800.0f;
// Auto-scroll: the largest overshoot counted, and pixels per step.
constexpr int kMaxOvershoot = 80;
constexpr int kOvershootDivisor = 4;
// Drag planes: the flattest ray to the ground plane, the steepest ray to the
// vertical height plane, and how close a ray start counts as on the point.
constexpr float kMinGroundRayAngle = 0.2617994f;  // 15 degrees
constexpr float kMaxHeightRayAngle = 1.3089969f;  // 75 degrees
constexpr float kNearRayStart = 0.1f;
// An offset that has not been set yet.
constexpr Point3 kUnsetOffset{kFarValue, kFarValue, kFarValue};

bool IsUnset(const Point3& offset) {
  return offset.x == kFarValue && offset.y == kFarValue && offset.z == kFarValue;
}

// The ground displacement of a mouse move of (dx, dy) pixels (dy positive
// downwards) for the camera of a slot: screen right along the view's right,
// screen up along its flattened forward direction, scaled so that the ground
// follows the mouse.
Point3 GroundDelta(const CameraSlot& slot, bool perspective, float fovRadians, int clientHeight,
                   int dx, int dy) {
  Point3 forward = slot.target - slot.eye;
  forward.y = 0.0f;
  if (forward.Length() < kSmallLength) forward = slot.up;
  const float heading = AngleInGroundPlanePlus90(forward);

  const float height = static_cast<float>(std::max(clientHeight, 2));
  float scale = perspective ? slot.eye.y * std::tan(fovRadians * 0.5f) / (height * 0.5f)
                            : slot.eye.y / height * 2.0f;
  scale = std::max(std::fabs(scale), 0.1f);

  const Point3 move(scale * static_cast<float>(dx), 0.0f, scale * static_cast<float>(-dy));
  Point3 result = TransformNormal(move, Matrix4::RotationY(heading));
  result.y = 0.0f;
  return result;
}

// The ray through start and end turned about the pivot so that the line
// from its start to the pivot is tilted down by `tilt` radians more (a
// negative tilt turns it up). The turn is about the horizontal axis across
// that line, so the ray keeps its heading.
void TiltRayAbout(const Point3& pivot, float tilt, Point3& start, Point3& end) {
  const float heading = AngleInGroundPlanePlus90(pivot - start);
  const Matrix4 turn = Matrix4::Translation(-pivot.x, -pivot.y, -pivot.z) *
                       Matrix4::RotationY(-heading) * Matrix4::RotationX(tilt) *
                       Matrix4::RotationY(heading) *
                       Matrix4::Translation(pivot.x, pivot.y, pivot.z);
  start = Point3::Transform(start, turn);
  end = Point3::Transform(end, turn);
}

// Applies the viewport's cursor wrap of a drag to the press point and to a
// copy of the current point.
ScreenPoint WrapDrag(Viewport* viewport, const ScreenPoint& point, ScreenPoint& press) {
  if (!viewport) return point;
  const ScreenPoint jump = viewport->WrapCursor(point);
  press.x += jump.x;
  press.y += jump.y;
  return ScreenPoint(point.x + jump.x, point.y + jump.y);
}

}  // namespace

Point3 View::ScreenDeltaToGround(const ScreenPoint& point, ScreenPoint& press) {
  const ScreenPoint current = WrapDrag(viewport_, point, press);
  const int clientHeight = viewport_ ? viewport_->GetClientRect().Height() : 0;
  return GroundDelta(slots_[activeSlot_], activeSlot_ == kSlotPerspective, PerspectiveFovRadians(),
                     clientHeight, current.x - press.x, current.y - press.y);
}

void View::PanDrag(const ScreenPoint& point, ScreenPoint& press, const Point3& eye0,
                   const Point3& target0) {
  CameraSlot& slot = slots_[activeSlot_];
  slot.eye = eye0;
  slot.target = target0;
  // The camera moves against the mouse, so the ground follows it.
  const Point3 delta = ScreenDeltaToGround(point, press);
  Point3 eye = eye0 - delta;
  Point3 target = target0 - delta;
  ClampToDrawingExtent(eye, target);
  ConstrainCamera(eye, target);
  slot.eye = eye;
  slot.target = target;
  UpdateTransforms();
}

void View::DollyDrag(const ScreenPoint& point, ScreenPoint& press, const Point3& eye0) {
  const ScreenPoint current = WrapDrag(viewport_, point, press);
  CameraSlot& slot = slots_[activeSlot_];
  const bool perspective = activeSlot_ == kSlotPerspective;

  // A target almost on the eye would leave nothing to dolly towards: it is
  // pushed away along the view to twice the smallest distance.
  const float minSpan = 2.0f * MinDistance();
  Point3 view = slot.target - slot.eye;
  if (view.Length() < minSpan) {
    if (view.Normalize() <= kSmallLength) view = Point3(0.0f, -1.0f, 0.0f);
    slot.target = slot.eye + view * minSpan;
  }

  Point3 direction = slot.target - eye0;
  const float distance0 = direction.Length();
  if (direction.Normalize() <= kSmallLength) direction = Point3(0.0f, -1.0f, 0.0f);

  const float rate =
      perspective ? distance0 / 48000.0f * 60.0f * 1.5f : distance0 / 14400.0f * 10.0f * 2.5f;
  const float change = rate * static_cast<float>(current.y - press.y);
  const Settings* settings = GetSettings();
  const bool reverse = settings && settings->reverseZoom;
  float distance = reverse ? distance0 + change : distance0 - change;
  distance = std::clamp(distance, MinDistance(), perspective ? kMaxPerspDistance : kMaxOrthoHeight);

  Point3 target = slot.target;
  Point3 eye = target - direction * distance;
  ClampToDrawingExtent(eye, target);
  ConstrainCamera(eye, target);
  slot.eye = eye;
  slot.target = target;
  UpdateTransforms();
}

void View::RaiseDrag(const ScreenPoint& point, ScreenPoint& press, const Point3& eye0,
                     const Point3& target0) {
  const ScreenPoint current = WrapDrag(viewport_, point, press);
  const Point3 lift(0.0f, -kRaiseRate * static_cast<float>(current.y - press.y), 0.0f);
  Point3 eye = eye0 + lift;
  Point3 target = target0 + lift;
  ClampToDrawingExtent(eye, target);
  ConstrainCamera(eye, target);

  // Both move by the smaller of the two permitted height changes, so the
  // camera keeps its direction and neither goes where it may not.
  const float eyeChange = eye.y - eye0.y;
  const float targetChange = target.y - target0.y;
  const float change = std::fabs(eyeChange) <= std::fabs(targetChange) ? eyeChange : targetChange;
  CameraSlot& slot = slots_[activeSlot_];
  slot.eye = Point3(eye0.x, eye0.y + change, eye0.z);
  slot.target = Point3(target0.x, target0.y + change, target0.z);
  UpdateTransforms();
}

void View::OrbitDrag(const ScreenPoint& point, ScreenPoint& press, const Point3& eye0) {
  if (activeSlot_ != kSlotPerspective) return;
  const ScreenPoint current = WrapDrag(viewport_, point, press);
  CameraSlot& slot = slots_[activeSlot_];

  const Point3 view = slot.target - eye0;
  const float distance = view.Length();
  const float heading =
      AngleInGroundPlanePlus90(view) + kOrbitRate * static_cast<float>(current.x - press.x);
  const float pitch = std::clamp(
      ElevationAngle(view) + kOrbitRate * static_cast<float>(current.y - press.y), 0.0f, kMaxPitch);

  // The eye on the sphere about the target: (0, 0, -d) tilted by the pitch,
  // then turned by the heading.
  const Matrix4 turn = Matrix4::RotationX(pitch) * Matrix4::RotationY(heading);
  Point3 target = slot.target;
  Point3 eye = target + TransformNormal(Point3(0.0f, 0.0f, -distance), turn);
  ConstrainCamera(eye, target);
  slot.eye = eye;
  slot.target = target;
  UpdateTransforms();
}

void View::ZoomStep(bool raise) {
  const float step = GetFrameStep() * kZoomSpeed * (raise ? 1.0f : -1.0f);
  CameraSlot& slot = slots_[activeSlot_];
  Point3 eye = slot.eye;
  Point3 target = slot.target;

  if (activeSlot_ == kSlotPerspective) {
    // The ground wins over the ceiling where the terrain rises above it.
    const float floor = TerrainHeightAt(eye.x, eye.z) + MinDistance();
    const float height = std::max(std::min(eye.y + step, kMaxPerspZoomHeight), floor);
    target.y += height - eye.y;
    eye.y = height;

    // Keep looking down at no more than the steepest pitch and never up;
    // the target keeps its plan position.
    const Point3 view = target - eye;
    const float pitch = ElevationAngle(view);
    const float clamped = std::clamp(pitch, 0.0f, kMaxPitch);
    const float plan = std::sqrt(view.x * view.x + view.z * view.z);
    if (clamped != pitch && plan > kSmallLength) target.y = eye.y - plan * std::tan(clamped);
  } else {
    Point3 direction = target - eye;
    const float distance0 = direction.Length();
    if (direction.Normalize() <= kSmallLength) direction = Point3(0.0f, -1.0f, 0.0f);
    const float distance =
        std::clamp(distance0 + step * distance0 / 28800.0f * 120.0f, MinDistance(), kMaxOrthoHeight);
    eye = target - direction * distance;
  }

  ClampToDrawingExtent(eye, target);
  ConstrainCamera(eye, target);
  slot.eye = eye;
  slot.target = target;
  UpdateTransforms();
}

bool View::AutoScroll(const ScreenPoint& point, float speed) {
  if (!viewport_) return false;
  const ScreenRect rect = viewport_->GetClientRect();
  const CameraSlot& slot = slots_[activeSlot_];
  const bool perspective = activeSlot_ == kSlotPerspective;
  const float fov = PerspectiveFovRadians();

  // For each edge the point is beyond, the ground is dragged inwards by a
  // quarter of the overshoot, which carries the camera outwards.
  struct Edge {
    int overshoot;
    int dx;
    int dy;
  };
  const Edge edges[] = {
      {rect.left - point.x, 1, 0},
      {point.x - rect.right, -1, 0},
      {rect.top - point.y, 0, 1},
      {point.y - rect.bottom, 0, -1},
  };
  Point3 sum;
  bool moved = false;
  for (const Edge& edge : edges) {
    if (edge.overshoot <= 0) continue;
    const int steps = std::min(edge.overshoot, kMaxOvershoot) / kOvershootDivisor;
    if (steps == 0) continue;
    sum =
        sum - GroundDelta(slot, perspective, fov, rect.Height(), edge.dx * steps, edge.dy * steps);
    moved = true;
  }
  if (!moved) return false;

  Point3 eye = slot.eye + sum * speed;
  Point3 target = slot.target + sum * speed;
  ClampToDrawingExtent(eye, target);
  ConstrainCamera(eye, target);
  slots_[activeSlot_].eye = eye;
  slots_[activeSlot_].target = target;
  UpdateTransforms();
  SetRedraw();
  return true;
}

void View::ZoomToRect(const ScreenRect& rect) {
  Point3 lowStart, lowEnd, highStart, highEnd;
  ClientToRay(ScreenPoint(rect.left, rect.bottom), lowStart, lowEnd);
  ClientToRay(ScreenPoint(rect.right, rect.top), highStart, highEnd);
  lowStart.y = 0.0f;
  highStart.y = 0.0f;
  BoundingBox box;
  box.Extend(lowStart);
  box.Extend(highStart);
  ZoomToBox(box, true, nullptr);
}

Point3 View::DragOnGround(const ScreenPoint& point, const Point3& start, Point3& offset,
                          Plane& plane, bool begin) {
  if (begin) {
    plane = Plane(0.0f, 1.0f, 0.0f, -start.y);
    offset = kUnsetOffset;
  }

  Point3 rayStart, rayEnd;
  ClientToRay(point, rayStart, rayEnd);
  if (start.Distance(rayStart) <= kNearRayStart) return Point3();

  // A ray that grazes the plane would throw the point far away: it is
  // turned about the start point until it descends at the flattest angle.
  const float descent = ElevationAngle(start - rayStart);
  if (descent < kMinGroundRayAngle) {
    TiltRayAbout(start, kMinGroundRayAngle - descent, rayStart, rayEnd);
  }

  Point3 hit;
  if (!IntersectSegmentPlane(rayStart, rayEnd, plane, &hit)) return Point3();
  if (begin || IsUnset(offset)) offset = hit;
  return hit - offset;
}

float View::DragHeight(const ScreenPoint& point, const Point3& pivot, Point3& offset, Plane& plane,
                       bool begin) {
  const bool perspective = activeSlot_ == kSlotPerspective;
  Point3 rayStart, rayEnd;
  ClientToRay(point, rayStart, rayEnd);

  if (begin) {
    offset = kUnsetOffset;
    if (perspective) {
      // An upright plane through the pivot, facing the camera.
      const float heading = AngleInGroundPlanePlus90(pivot - rayStart);
      const Point3 normal = TransformNormal(Point3(0.0f, 0.0f, -1.0f), Matrix4::RotationY(heading));
      plane = Plane(normal.x, normal.y, normal.z, -normal.Dot(pivot));
    } else {
      plane = Plane(0.0f, 1.0f, 0.0f, 0.0f);
    }
  }

  // Looking down steeply, the upright plane is met far from the pivot: the
  // ray is turned about the pivot to the steepest angle allowed.
  if (perspective && pivot.Distance(rayStart) > kNearRayStart) {
    const float descent = ElevationAngle(pivot - rayStart);
    if (descent > kMaxHeightRayAngle) {
      TiltRayAbout(pivot, kMaxHeightRayAngle - descent, rayStart, rayEnd);
    }
  }

  Point3 hit;
  if (!IntersectSegmentPlane(rayStart, rayEnd, plane, &hit)) return 0.0f;
  if (begin || IsUnset(offset)) offset = hit;
  const Point3 change = hit - offset;
  return perspective ? change.y : change.z;
}
