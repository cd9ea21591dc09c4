// The camera core of the view: the three slots and the transforms built
// from the active one, the history of temporarily replaced cameras, fitting
// a box, the limits every camera keeps, the conversions between client
// pixels and scene points, the per-frame work and the design file's view
// block.

#include <QApplication>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "app/appwin.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/datastream.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "render/cubetexture.h"
#include "render/device.h"
#include "util/appservices.h"
#include "util/edition.h"
#include "util/textutil.h"

namespace {

constexpr float kDefaultFovDegrees = 60.0f;
// Eye and target within this in every coordinate are the same camera.
constexpr float kSameCamera = 0.00001f;
// Zoom to Selection leaves a fifth of the view's half size free round the
// selection.
constexpr float kSelectionMargin = 1.25f;
// The highest an orthographic eye may stand after clamping.
constexpr float kMaxOrthoEyeHeight = 14400.0f;
// The steepest a perspective camera may look down: 89 degrees.
constexpr float kMaxPitch = 1.5533430f;
// A saved view written by the program takes four lines of more than four
// bytes each: a count that the rest of the stream cannot hold is damage.
constexpr uint32_t kMinSavedViewBytes = 16;
// Every snap kind but 0x40.
constexpr int kSnapAllButCentre = ~0x40;
// Screen positions of points far outside the view are kept within this.
constexpr float kScreenLimit = 1.0e9f;

bool IsSlot(int slot) { return slot >= View::kSlotPlan && slot <= View::kSlotPerspective; }

bool IsFinite(const Point3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool IsUsableBox(const BoundingBox& box) {
  return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z &&
         IsFinite(box.min) && IsFinite(box.max);
}

// The box to fit: the terrain's, or that of the shown user objects (the
// terrain's when there are none). False without a usable box.
bool ExtentsBox(bool useTerrain, BoundingBox& box) {
  Scene* scene = GetScene();
  if (!scene) return false;
  const Object* terrain = scene->GetTerrain();
  if (!useTerrain) {
    box = scene->GetObjectBounds(false, false);
    if (IsUsableBox(box)) return true;
  }
  if (!terrain) return false;
  box = terrain->GetBounds();
  return IsUsableBox(box);
}

float SafeInt(float value) {
  if (std::isnan(value)) return -kScreenLimit;
  return std::clamp(value, -kScreenLimit, kScreenLimit);
}

// A point through view x projection into the rectangle: x and y in
// pixels, z the depth (0 near, 1 far); w is the homogeneous weight, at or
// below 0 for points behind the eye.
Point3 ProjectThrough(const Point3& p, const Matrix4& viewProjection, const ScreenRect& rect,
                      float* w) {
  const Point4 h = TransformHomogeneous(p, viewProjection);
  if (w) *w = h.w;
  const float inverse = h.w != 0.0f ? 1.0f / h.w : 0.0f;
  const float width = static_cast<float>(rect.Width());
  const float height = static_cast<float>(rect.Height());
  return {static_cast<float>(rect.left) + (1.0f + h.x * inverse) * width * 0.5f,
          static_cast<float>(rect.top) + (1.0f - h.y * inverse) * height * 0.5f, h.z * inverse};
}

// The scene point at depth z (0 near, 1 far) under the pixel of the
// rectangle.
Point3 Unproject(float x, float y, float z, const Matrix4& inverseViewProjection,
                 const ScreenRect& rect) {
  const float width = std::max(static_cast<float>(rect.Width()), 1.0f);
  const float height = std::max(static_cast<float>(rect.Height()), 1.0f);
  const Point3 clip((x - static_cast<float>(rect.left)) * 2.0f / width - 1.0f,
                    1.0f - (y - static_cast<float>(rect.top)) * 2.0f / height, z);
  return TransformCoord(clip, inverseViewProjection);
}

// The viewport's client rectangle.
ScreenRect ClientRectOf(const View& view) {
  if (const Viewport* viewport = view.GetViewport()) return viewport->GetClientRect();
  return ScreenRect(0, 0, Viewport::kMinClientSide, Viewport::kMinClientSide);
}

// A point read from the view block; a value that is not a number keeps
// the default.
void ReadViewPoint(PersistStream& stream, const char* key, Point3& value, const Point3& def) {
  Point3 read = def;
  stream.ReadPoint3(key, read, def);
  value = IsFinite(read) ? read : def;
}

}  // namespace

// ---- Transforms.

float View::PerspectiveFovRadians() const {
  float degrees = kDefaultFovDegrees;
  if (const Settings* settings = GetSettings()) degrees = settings->perspFov;
  // A field of view the projection cannot take falls back to the default.
  if (!(degrees > 0.0f && degrees < 180.0f)) degrees = kDefaultFovDegrees;
  return degrees * kDegreesToRadians;
}

float View::TerrainHeightAt(float x, float z) const {
  return GetSurfaceHeight(Point3(x, 0.0f, z), kSurfaceTerrain);
}

void View::BuildCameraAndProjection() {
  const CameraSlot& slot = slots_[activeSlot_];
  camera_.LookAt(slot.eye, slot.target, slot.up);
  const ScreenRect client = ClientRectOf(*this);
  const float width = static_cast<float>(client.Width());
  const float height = client.Height() <= 0 ? 1.0f : static_cast<float>(client.Height());
  const float aspect = width / height;
  if (activeSlot_ == kSlotPerspective) {
    MakePerspectiveMatrix(projection_, PerspectiveFovRadians(), aspect, kPerspNear, kPerspFar);
  } else {
    // The eye's height is the zoom: the plan shows twice that much. An eye
    // on or below the ground (a temporary camera) would make no projection.
    const float halfHeight = slot.eye.y > 0.0f ? slot.eye.y : MinDistance();
    MakeOrthoMatrix(projection_, halfHeight, aspect, kOrthoNear, kOrthoFar);
  }
  viewState_.viewport = client;
  viewState_.view = camera_.View();
  viewState_.projection = projection_;
  viewState_.viewProjection = camera_.View() * projection_;
  projectionContext_.viewport = viewState_.viewport;
  projectionContext_.view = viewState_.view;
  projectionContext_.projection = viewState_.projection;
  projectionContext_.viewProjection = viewState_.viewProjection;
  ++cameraChanges_;
  if (Device* device = GetDevice()) device->Settings().cameraMode = activeSlot_;
}

void View::UpdateTransforms() {
  if (!GetSettings()) return;
  if (!GetDevice()) {
    GetAppServices()->FatalError(QStringLiteral(
        "Attempt to call View::UpdateTransforms() before device has been initialized"));
    return;
  }
  ++transformCount_;
  CameraSlot& slot = slots_[activeSlot_];
  if (activeSlot_ != kSlotPerspective) {
    slot.eye.x = slot.target.x;
    slot.eye.z = slot.target.z;
  }
  BuildCameraAndProjection();
  UpdateScrollBars();
  // A camera that moves puts the scene's deferred rebuild off.
  if (Scene* scene = GetScene()) scene->DeferredRebuild().Schedule();
  SetRedraw();
  InvalidateRulers();
}

bool View::FollowClientSize() {
  if (!GetSettings() || !GetDevice()) return false;
  if (ClientRectOf(*this) == viewState_.viewport) return false;
  UpdateTransforms();
  return true;
}

// ---- Slots.

void View::NotifySceneSlotChanged(bool immediate) {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Flags().SetActiveViewKind(activeSlot_);
  int32_t value = immediate ? 1 : 0;
  scene->OnNotify(nullptr, 0, &value, static_cast<int>(sizeof(value)));
}

void View::SetActiveSlot(int slot, bool immediate) {
  if (!IsSlot(slot)) return;
  // Of the two plan slots each edition shows one: a request for the other
  // shows its own.
  if (slot != kSlotPerspective) slot = ShownPlanSlot();
  const int before = activeSlot_;
  if (immediate) {
    activeSlot_ = slot;
    BuildCameraAndProjection();
  } else if (slot != activeSlot_) {
    activeSlot_ = slot;
    UpdateTransforms();
    GetSceneFrame().UpdateTitleAndMenus();
  }
  if (slot != before) NotifySceneSlotChanged(immediate);
}

void View::SetSlotCamera(int slot, const Point3& eye, const Point3& target, bool immediate) {
  if (!IsSlot(slot)) return;
  CameraSlot& stored = slots_[slot];
  if (slot == activeSlot_ && stored.eye.IsNear(eye, kSameCamera) &&
      stored.target.IsNear(target, kSameCamera)) {
    return;
  }
  stored.eye = eye;
  stored.target = target;
  SetActiveSlot(slot, immediate);
  if (!immediate) UpdateTransforms();
}

void View::SetCameraEye(const Point3& eye, bool apply) {
  slots_[activeSlot_].eye = eye;
  if (apply) UpdateTransforms();
}

void View::SetCameraTarget(const Point3& target, bool apply) {
  slots_[activeSlot_].target = target;
  if (apply) UpdateTransforms();
}

void View::SelectTopDown() {
  if (activeSlot_ == ShownPlanSlot()) return;
  SetActiveSlot(ShownPlanSlot(), false);
}

void View::SelectPerspective() {
  if (activeSlot_ == kSlotPerspective) return;
  SetActiveSlot(kSlotPerspective, false);
}

SavedView View::GetCurrentView() const {
  SavedView view;
  view.view = activeSlot_;
  view.eye = slots_[activeSlot_].eye;
  view.at = slots_[activeSlot_].target;
  return view;
}

void View::SetSavedViews(const std::vector<SavedView>& views) {
  bool differ = views.size() != savedViews_.size();
  for (size_t i = 0; !differ && i < views.size(); ++i) {
    const SavedView& a = views[i];
    const SavedView& b = savedViews_[i];
    differ = a.view != b.view || !a.eye.IsNear(b.eye, kSameCamera) ||
             !a.at.IsNear(b.at, kSameCamera) ||
             a.name.compare(b.name, Qt::CaseInsensitive) != 0;
  }
  if (differ) {
    if (Scene* scene = GetScene()) scene->SetModified();
  }
  savedViews_ = views;
}

// ---- History.

void View::PushViewHistory(int slot, const Point3& eye, const Point3& target, bool hidden,
                           int tag) {
  if (!IsSlot(slot)) return;
  if (static_cast<int>(history_.size()) >= kMaxHistory) return;
  // The plan slot the edition does not show never becomes active: a camera
  // pushed for it is shown (and put back) in the edition's plan slot, which
  // is the one that changes.
  if (slot != kSlotPerspective) slot = ShownPlanSlot();
  ViewHistoryEntry entry;
  entry.previousSlot = activeSlot_;
  entry.previousEye = slots_[activeSlot_].eye;
  entry.previousTarget = slots_[activeSlot_].target;
  entry.changedEye = slots_[slot].eye;
  entry.changedTarget = slots_[slot].target;
  entry.hidden = hidden;
  entry.tag = tag;
  history_.push_back(entry);
  if (hidden) ++hiddenChanges_;
  SetSlotCamera(slot, eye, target, true);
}

void View::PushSlotToHistory(int slot, bool hidden, int tag) {
  if (!IsSlot(slot)) return;
  if (slot != kSlotPerspective) slot = ShownPlanSlot();
  const CameraSlot camera = slots_[slot];
  PushViewHistory(slot, camera.eye, camera.target, hidden, tag);
}

void View::PopViewHistory(int /*tag*/) {
  if (history_.empty()) return;
  const ViewHistoryEntry entry = history_.back();
  CameraSlot& changed = slots_[activeSlot_];
  changed.eye = entry.changedEye;
  changed.target = entry.changedTarget;
  if (entry.hidden && hiddenChanges_ > 0) --hiddenChanges_;
  SetSlotCamera(entry.previousSlot, entry.previousEye, entry.previousTarget, true);
  history_.pop_back();
  UpdateTransforms();
}

ViewHistoryGuard::ViewHistoryGuard(View* view, int slot, const Point3& eye,
                                   const Point3& target, bool hidden, int tag)
    : view_(view), tag_(tag), pushed_(false) {
  if (!view_) return;
  // A full history takes no entry: then nothing is popped either, or the
  // pop would take someone else's entry.
  const int before = view_->GetHistoryDepth();
  view_->PushViewHistory(slot, eye, target, hidden, tag);
  pushed_ = view_->GetHistoryDepth() > before;
}

ViewHistoryGuard::~ViewHistoryGuard() {
  if (pushed_ && view_) view_->PopViewHistory(tag_);
}

// ---- Fitting.

void View::ResetCameras(const Point3& extent, bool clearSavedViews) {
  const float w = extent.x * 0.5f;
  const float d = extent.z * 0.5f;
  for (int slot : {kSlotPlan, kSlotTopDown}) {
    slots_[slot].eye = Point3(w, d, d);
    slots_[slot].target = Point3(w, 0.0f, d);
    slots_[slot].up = Point3(0.0f, 0.0f, 1.0f);
  }
  slots_[kSlotPerspective].eye = Point3(w, 0.1f * d, 0.0f);
  slots_[kSlotPerspective].target = Point3(w, 0.0f, d);
  slots_[kSlotPerspective].up = Point3(0.0f, 1.0f, 0.0f);
  if (clearSavedViews) savedViews_.clear();
  SetActiveSlot(ShownPlanSlot(), false);
  const CameraSlot& active = slots_[activeSlot_];
  camera_.LookAt(active.eye, active.target, active.up);
  BoundingBox box;
  if (ExtentsBox(true, box)) {
    ZoomToBox(box, true);
  } else {
    UpdateTransforms();
  }
  // A view not shown yet has no size to fit to.
  fitPending_ = viewport_ == nullptr || !viewport_->isVisible();
}

void View::FitPendingReset() {
  if (!fitPending_ || !viewport_ || !viewport_->isVisible() || !GetDevice()) return;
  const ScreenRect client = viewport_->GetClientRect();
  if (client.Width() <= 2 * Viewport::kMinClientSide ||
      client.Height() <= 2 * Viewport::kMinClientSide) {
    return;
  }
  fitPending_ = false;
  BoundingBox box;
  if (ExtentsBox(true, box)) ZoomToBox(box, true);
}

void View::ZoomToBox(const BoundingBox& box, bool apply, const ScreenRect* rect) {
  CameraSlot& slot = slots_[activeSlot_];
  Point3 centre = box.Center();
  Point3 direction(0.0f, -1.0f, 0.0f);
  const bool perspective = activeSlot_ == kSlotPerspective;
  if (perspective) {
    centre.y = std::max(centre.y, TerrainHeightAt(centre.x, centre.z));
    direction = slot.target - slot.eye;
    if (direction.Length() < kSameCamera) {
      slot.eye.y -= 1.0f;
      direction = Point3(0.0f, -1.0f, 0.0f);
    } else {
      direction.Normalize();
    }
  } else {
    centre.y = 0.0f;
  }

  // The box as seen along the viewing direction.
  Matrix4 look;
  MakeLookAtMatrix(look, centre, centre + direction, Point3(0.0f, 1.0f, 0.0f));
  BoundingBox seen = box;
  seen.Transform(look);
  const Point3 size = seen.Size();

  const ScreenRect client = rect ? *rect : ClientRectOf(*this);
  const float width = static_cast<float>(std::max(client.Width(), 1));
  const float height = static_cast<float>(std::max(client.Height(), 1));
  const float aspect = width / height;
  const float minDistance = MinDistance();
  float extent = std::max({size.y, size.x / aspect, minDistance});

  float distance = 0.0f;
  if (perspective) {
    const float fov = PerspectiveFovRadians();
    distance = 0.5f * extent / std::tan(fov * 0.5f) + 0.75f * extent;
    distance = std::clamp(distance, minDistance, kMaxPerspDistance);
  } else {
    float margin = 1.0f;
    if (!rect) {
      // Room for the scroll bars along the edges.
      const float bar = static_cast<float>(style()->pixelMetric(QStyle::PM_ScrollBarExtent)) *
                        static_cast<float>(devicePixelRatioF());
      margin = 1.0f + std::max(3.5f * bar / width, 3.5f * bar / height);
    }
    // The full edition's plan shows at most twice the drawing; the photo
    // edition's frames whatever it is given (the photograph may be larger).
    const Settings* settings = GetSettings();
    if (settings && !IsPhotoEdition()) {
      const Point2 drawing = settings->GetDrawingExtent();
      extent = std::min(extent, 2.0f * std::max(drawing.x, drawing.y));
    }
    distance = std::clamp(0.5f * extent * margin, minDistance, kMaxOrthoHeight);
  }

  Point3 target = centre;
  Point3 eye = centre - direction * distance;
  ClampToDrawingExtent(eye, target);
  slot.eye = eye;
  slot.target = target;
  ConstrainCamera(slot.eye, slot.target);
  if (apply) UpdateTransforms();
}

void View::ZoomToExtents(bool useTerrain) {
  const int active = activeSlot_;
  BoundingBox box;
  for (int slot = kSlotPlan; slot <= kSlotPerspective; ++slot) {
    if (slot == active) continue;
    activeSlot_ = slot;
    if (ExtentsBox(useTerrain, box)) ZoomToBox(box, false);
  }
  activeSlot_ = active;
  if (ExtentsBox(useTerrain, box)) ZoomToBox(box, true);
}

void View::ZoomToSelection() {
  Scene* scene = GetScene();
  BoundingBox box;
  if (scene) {
    std::vector<Object*> selected;
    scene->CollectSelected(selected, true);
    for (const Object* object : selected) {
      if (!object || object->IsHidden()) continue;
      const BoundingBox bounds = object->GetBounds();
      if (!IsUsableBox(bounds)) continue;
      box.Extend(bounds.min);
      box.Extend(bounds.max);
    }
  }
  if (!IsUsableBox(box)) {
    ZoomToExtents(false);
    return;
  }
  const int active = activeSlot_;
  for (int slot = kSlotPlan; slot <= kSlotPerspective; ++slot) {
    if (slot == active) continue;
    activeSlot_ = slot;
    FrameBox(box, kSelectionMargin, false);
  }
  activeSlot_ = active;
  FrameBox(box, kSelectionMargin, true);
}

void View::FrameBox(const BoundingBox& box, float margin, bool apply) {
  CameraSlot& slot = slots_[activeSlot_];
  const Point3 centre = box.Center();
  const bool perspective = activeSlot_ == kSlotPerspective;
  Point3 forward(0.0f, -1.0f, 0.0f);
  Point3 up(0.0f, 0.0f, 1.0f);
  if (perspective) {
    forward = slot.target - slot.eye;
    if (forward.Normalize() <= kSameCamera) forward = Point3(0.0f, -1.0f, 0.0f);
    up = Point3(0.0f, 1.0f, 0.0f);
  }
  Point3 right = up.Cross(forward);
  if (right.Normalize() <= kSameCamera) {
    // Looking straight down in perspective: the ground's z is up on screen.
    right = Point3(0.0f, 0.0f, 1.0f).Cross(forward);
    right.Normalize();
  }
  Point3 screenUp = forward.Cross(right);
  screenUp.Normalize();

  const ScreenRect client = ClientRectOf(*this);
  const float width = static_cast<float>(std::max(client.Width(), 1));
  const float height = static_cast<float>(std::max(client.Height(), 1));
  const float aspect = width / height;

  Point3 corners[8];
  box.GetCorners(corners);
  float distance = MinDistance();
  if (perspective) {
    // Each corner, seen from the eye at the distance along the view, lies
    // within the shrunk field and beyond the near plane.
    const float tanV = std::tan(PerspectiveFovRadians() * 0.5f) / margin;
    const float tanH = tanV * aspect;
    for (const Point3& corner : corners) {
      const Point3 offset = corner - centre;
      const float depth = offset.Dot(forward);
      distance = std::max({distance, std::fabs(offset.Dot(right)) / tanH - depth,
                           std::fabs(offset.Dot(screenUp)) / tanV - depth,
                           kPerspNear + MinDistance() - depth});
    }
    distance = std::min(distance, kMaxPerspDistance);
  } else {
    // The orthographic height is the visible half height.
    for (const Point3& corner : corners) {
      const Point3 offset = corner - centre;
      distance = std::max({distance, margin * std::fabs(offset.Dot(right)) / aspect,
                           margin * std::fabs(offset.Dot(screenUp))});
    }
    distance = std::min(distance, kMaxOrthoHeight);
  }

  Point3 target = centre;
  if (!perspective) target.y = 0.0f;
  Point3 eye = perspective ? centre - forward * distance : Point3(target.x, distance, target.z);
  ClampToDrawingExtent(eye, target);
  slot.eye = eye;
  slot.target = target;
  ConstrainCamera(slot.eye, slot.target);
  if (apply) UpdateTransforms();
}

// ---- Limits.

void View::ClampToDrawingExtent(Point3& eye, Point3& target) const {
  if (const Settings* settings = GetSettings()) {
    const Point2 extent = settings->GetDrawingExtent();
    // The target stays within one drawing's width and depth around the
    // drawing; the eye moves with it so the direction is kept.
    auto keep = [](float& targetValue, float& eyeValue, float size) {
      float shift = 0.0f;
      if (targetValue < -size) {
        shift = -size - targetValue;
      } else if (targetValue > 2.0f * size) {
        shift = 2.0f * size - targetValue;
      }
      targetValue += shift;
      eyeValue += shift;
    };
    keep(target.x, eye.x, extent.x);
    keep(target.z, eye.z, extent.y);
  }
  if (activeSlot_ != kSlotPerspective) eye.y = std::min(eye.y, kMaxOrthoEyeHeight);
}

void View::ConstrainCamera(Point3& eye, Point3& target) const {
  if (activeSlot_ != kSlotPerspective) {
    target.y = 0.0f;
    eye.y = std::max(eye.y, MinDistance());
    return;
  }
  eye.y = std::max(eye.y, TerrainHeightAt(eye.x, eye.z) + MinDistance());
  const Point3 offset = target - eye;
  const float distance = std::max(offset.Length(), MinDistance());
  // Never upwards, never quite straight down; the heading is kept.
  const float pitch = std::clamp(ElevationAngle(offset), 0.0f, kMaxPitch);
  const float heading = AngleInGroundPlanePlus90(offset);
  const Matrix4 turn = Matrix4::RotationX(pitch) * Matrix4::RotationY(heading);
  const Point3 direction = TransformNormal(Point3(0.0f, 0.0f, 1.0f), turn);
  target = eye + direction * distance;
}

// ---- Screen and scene.

void View::ClientToRay(const ScreenPoint& point, Point3& start, Point3& end) const {
  const ScreenRect client = ClientRectOf(*this);
  ScreenRect target = client;
  if (const Device* device = GetDevice()) {
    const ScreenRect deviceRect = device->GetViewportRect();
    if (deviceRect.Width() > 0 && deviceRect.Height() > 0) target = deviceRect;
  }
  const float scaleX = static_cast<float>(target.Width()) /
                       static_cast<float>(std::max(client.Width(), 1));
  const float scaleY = static_cast<float>(target.Height()) /
                       static_cast<float>(std::max(client.Height(), 1));
  const float x = static_cast<float>(point.x) * scaleX;
  const float y = static_cast<float>(point.y) * scaleY;
  Matrix4 inverse;
  if (!InvertMatrix(camera_.View() * projection_, &inverse)) inverse = kIdentityMatrix;
  start = Unproject(x, y, 0.0f, inverse, target);
  end = Unproject(x, y, 1.0f, inverse, target);
}

ScreenPoint View::ProjectToScreen(const Point3& point) const {
  ScreenRect rect = ClientRectOf(*this);
  if (const Device* device = GetDevice()) {
    const ScreenRect deviceRect = device->GetViewportRect();
    if (deviceRect.Width() > 0 && deviceRect.Height() > 0) rect = deviceRect;
  }
  const Point3 p = ProjectThrough(point, camera_.View() * projection_, rect, nullptr);
  return ScreenPoint(static_cast<int32_t>(SafeInt(p.x)), static_cast<int32_t>(SafeInt(p.y)));
}

Point3 View::PickPoint(const ScreenPoint& point, uint32_t pickMask, int snapFlags, int pickArg) {
  Point3 start;
  Point3 end;
  ClientToRay(point, start, end);
  Scene* scene = GetScene();
  Point3 result;
  bool hit = false;
  if (pickMask != 0 && scene) {
    PickContext context;
    context.Init(start, end, pickMask, nullptr, nullptr, nullptr, pickArg);
    scene->Picking().PickObjects(context);
    if (context.hasHit) {
      result = context.hitPoint;
      hit = true;
    }
  }
  if (!hit) {
    const Plane ground(0.0f, 1.0f, 0.0f, 0.0f);
    if (!IntersectSegmentPlane(start, end, ground, &result)) result = start;
    result.y = 0.0f;
  }
  if (scene) {
    Point3 snapped = result;
    scene->SnapPoint(snapped, result, snapFlags);
    result = snapped;
  }
  if (pickMask != 0) ClampToWorldLimits(result);
  return result;
}

Point3 View::PlaceInView(const Point3& point, float margin) {
  const ScreenRect client = ClientRectOf(*this);
  float w = 0.0f;
  const Point3 seen = ProjectThrough(point, camera_.View() * projection_, client, &w);
  const ScreenPoint s(static_cast<int32_t>(SafeInt(seen.x)), static_cast<int32_t>(SafeInt(seen.y)));
  // A point behind the eye is not in view, wherever it projects.
  if (w > 0.0f && s.x >= client.left && s.x < client.right && s.y >= client.top &&
      s.y < client.bottom) {
    return point;
  }
  const ScreenPoint centre((client.left + client.right) / 2, (client.top + client.bottom) / 2);
  Point3 start;
  Point3 end;
  ClientToRay(centre, start, end);
  Point3 result;
  const Plane ground(0.0f, 1.0f, 0.0f, 0.0f);
  if (!IntersectSegmentPlane(start, end, ground, &result)) result = start;
  result.y = 0.0f;
  if (Scene* scene = GetScene()) {
    Point3 snapped = result;
    scene->SnapPoint(snapped, result, kSnapAllButCentre);
    result = snapped;
  }
  if (const Settings* settings = GetSettings()) {
    const Point2 extent = settings->GetDrawingExtent();
    // A drawing narrower than both margins takes the point at its middle.
    auto keep = [margin](float value, float size) {
      const float low = margin;
      const float high = size - margin;
      if (high < low) return size * 0.5f;
      return std::clamp(value, low, high);
    };
    result.x = keep(result.x, extent.x);
    result.z = keep(result.z, extent.y);
  }
  return result;
}

// ---- Per frame.

void View::Update() {
  if (IsInPlaceActive()) return;
  if (viewport_) viewport_->CheckDevice();
  FitPendingReset();
  UpdateRulerVisibility();
  // While the ground is being edited the camera must not end up in it.
  Scene* scene = GetScene();
  const Object* terrain = scene ? scene->GetTerrain() : nullptr;
  if (terrain && (terrain->HasFlags(kObjectTerrainChanged) || terrain->IsUpdating())) {
    CameraSlot& slot = slots_[activeSlot_];
    ConstrainCamera(slot.eye, slot.target);
    UpdateTransforms();
  }
}

void View::Render(RenderContext* /*context*/) {
  if (const AppWin* frame = AppWin::Get(); frame && frame->IsInSizeMove()) return;
  if (viewport_) viewport_->RenderWithCamera(camera_, projection_);
}

void View::BindEnvironmentMap() {
  Device* device = GetDevice();
  const Settings* settings = GetSettings();
  if (!device || !settings) return;
  CubeTexture* cube = activeSlot_ == kSlotPerspective || envMapInPlan_
                          ? settings->GetPresetCubeMap()
                          : settings->GetSharedCubeMap();
  if (cube) {
    cube->Use();
    if (cube->GetD3DTexture()) {
      device->SetEnvironmentCube(cube);
      return;
    }
  }
  device->SetEnvironmentCube(settings->GetWhiteCubeMap());
}

// ---- The design file.

void View::WriteViews(PersistStream& stream) {
  for (int slot = kSlotPlan; slot <= kSlotPerspective; ++slot) {
    stream.WriteRaw(QStringLiteral("[ViewSettings %1]").arg(slot), QStringView());
    stream.WritePoint3("Eye", slots_[slot].eye);
    stream.WritePoint3("At", slots_[slot].target);
  }
  stream.WriteInt("ViewSetting", activeSlot_);
  stream.WriteInt("SavedViews", static_cast<int32_t>(savedViews_.size()));
  for (const SavedView& view : savedViews_) {
    stream.WriteInt("View", view.view);
    stream.WritePoint3("Eye", view.eye);
    stream.WritePoint3("At", view.at);
    stream.WriteString("Name", view.name);
  }
}

void View::ReadViews(PersistStream& stream) {
  // Without the block the stream stays where it was for the blocks after
  // it, and every value below keeps its default.
  DataStream* data = stream.Stream();
  const uint32_t start = data->Tell();
  if (!stream.SkipToKey("[ViewSettings 0]")) data->Seek(start);

  // The first revisions of a design numbered the slots one lower.
  const bool shifted = stream.FileVersion() % 100 <= 2;
  for (int header = 0; header < 3; ++header) {
    QString unused;
    if (!stream.ReadString(QStringLiteral("[ViewSettings %1]").arg(header), unused, QString())) {
      continue;
    }
    const int slot = shifted ? header + 1 : header;
    if (slot > kSlotPerspective) {
      Point3 dropped;
      ReadViewPoint(stream, "Eye", dropped, dropped);
      ReadViewPoint(stream, "At", dropped, dropped);
      continue;
    }
    ReadViewPoint(stream, "Eye", slots_[slot].eye, slots_[slot].eye);
    ReadViewPoint(stream, "At", slots_[slot].target, slots_[slot].target);
  }
  for (int slot : {kSlotPlan, kSlotTopDown}) {
    slots_[slot].target = Point3(slots_[slot].eye.x, 0.0f, slots_[slot].eye.z);
    slots_[slot].up = Point3(0.0f, 0.0f, 1.0f);
  }

  int32_t stored = 0;
  int64_t active = activeSlot_;
  if (stream.ReadInt("ViewSetting", stored, activeSlot_)) {
    active = static_cast<int64_t>(stored) + (shifted ? 1 : 0);
    if (active < kSlotPlan || active > kSlotPerspective) active = activeSlot_;
  }
  SetActiveSlot(static_cast<int>(active), false);

  int32_t count = 0;
  stream.ReadInt("SavedViews", count, 0);
  const uint32_t left = data->GetSize() > data->Tell() ? data->GetSize() - data->Tell() : 0;
  if (count < 0 || static_cast<uint32_t>(count) > left / kMinSavedViewBytes) count = 0;
  savedViews_.clear();
  savedViews_.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    SavedView view;
    stream.ReadInt("View", view.view, 0);
    if (!IsSlot(view.view)) view.view = 0;
    ReadViewPoint(stream, "Eye", view.eye, Point3());
    ReadViewPoint(stream, "At", view.at, Point3());
    stream.ReadString("Name", view.name, QString());
    savedViews_.push_back(view);
  }

  const int kept = activeSlot_;
  for (int slot = kSlotPlan; slot <= kSlotPerspective; ++slot) {
    activeSlot_ = slot;
    ClampToDrawingExtent(slots_[slot].eye, slots_[slot].target);
  }
  activeSlot_ = kept;
  UpdateTransforms();
}
