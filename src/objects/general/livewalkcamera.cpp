/*
 * Implements a camera path: a Shape whose first curve holds the points of travel, with the view,
 * hold, speed and switches of a point kept in its params. Changes that affect the path's shape or
 * the camera's pose end in Refresh, which rebuilds the outline, places the camera model and
 * recomputes the bounds. A walk has to begin with PrepareWalk, which resets walk_ and fills
 * segments_; Update then steps along them while the camera is active, and OnLivewalkEnd drops
 * them. Drawing sprites, picking the model and moving the view go through gHost, which may be null
 * and is tested before use.
 */
#include "objects/general/livewalkcamera.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/objectiterator.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scenehooks.h"
#include "core/sceneobjectlist.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/framevalues.h"

namespace {

// String ids of the records.
constexpr int kEditFormatId = 6445;   // "Edit %s"
constexpr int kAddFormatId = 6438;    // "Add %s"
constexpr int kClassTitleId = 6471;   // "Livewalk Camera"
constexpr int kGroupId = 6216;        // "Camera Path"
constexpr int kNameId = 6330;         // "Name"
constexpr int kClosedId = 6265;       // "Closed"
constexpr int kReverseId = 7178;      // "Reverse"
constexpr int kEditPointsId = 6286;   // "Edit Points"
constexpr int kCurveTypesId = 6121;   // "Curve type,Line,Spline,Bezier,Bezier Corner"
constexpr int kElevationId = 6289;    // "Elevation"
constexpr int kDirectionId = 6280;    // "Direction"
constexpr int kAngleId = 6244;        // "Angle"
constexpr int kHoldTimeId = 6305;     // "Hold time"
constexpr int kSpeedId = 6259;        // "Camera speed"
constexpr int kCutId = 7221;          // "Cut to next point"
constexpr int kDecelerateId = 7222;   // "Decelerate smoothly when approaching"
constexpr int kAccelerateId = 7223;   // "Accelerate smoothly when leaving"
constexpr int kPreviewId = 7148;      // "Preview"

// The value kind of the speed record.
constexpr int kKindSpeed = 5;

// The default name's prefix that makes numbered names.
constexpr QStringView kNamePrefix = u"camera ";
// The blob that carries a property's undo data.
constexpr int kUndoBlob = 0;
// The terrain surface mode.
constexpr int kTerrainSurface = 1;
// The tolerance of "equal to the maximum speed" in old files.
constexpr float kSpeedTolerance = 0.00001f;
// Points closer than this to the centre of a new path keep a level view
// straight ahead.
constexpr float kCentreDistanceSquared = 0.0001f;
// Spans whose plan line is shorter than this get no sprite.
constexpr float kMinMarkerSpan = 0.1f;
// The sprite's direction is measured this far either side of its place.
constexpr float kMarkerLookAround = 12.0f;

// Not owned. The constructor takes the camera's model and top speed from it, so a camera made
// while this is null starts without a model.
LivewalkCameraHost* gHost = nullptr;

QString Text(int id) { return platform::LoadString(id); }

QString TitleText(int formatId) {
  return platform::FormatWithArg(Text(formatId), Text(kClassTitleId));
}

// The point parameter behind a property id, or -1.
int ParamOfProp(int propertyId) {
  // SetProp and GetProp both translate through this switch, so a new point setting needs a case
  // here as well as in SetProp.
  switch (propertyId) {
    case LivewalkCamera::kPropElevation: return kCameraParamElevation;
    case LivewalkCamera::kPropDirection: return kCameraParamDirection;
    case LivewalkCamera::kPropAngle: return kCameraParamAngle;
    case LivewalkCamera::kPropHoldTime: return kCameraParamHold;
    case LivewalkCamera::kPropSpeed: return kCameraParamSpeed;
    case LivewalkCamera::kPropCut: return kCameraParamCut;
    case LivewalkCamera::kPropDecelerate: return kCameraParamDecelerate;
    case LivewalkCamera::kPropAccelerate: return kCameraParamAccelerate;
    // GetProp reads -1 as "not a point setting" and goes to the property table instead.
    default: return -1;
  }
}

// The undo data of a property edit, when the blocks carry any.
const ShapeUndoData* UndoOf(const BlobList* blocks, ShapeUndoData& storage) {
  // Missing blocks, a missing blob and an empty blob all give null, which the callers pass on as
  // "no undo data".
  uint32_t size = 0;
  const uint8_t* bytes = blocks ? blocks->Get(kUndoBlob, &size) : nullptr;
  if (!bytes || size == 0) return nullptr;
  // The bytes are copied, and the pointer returned is to the caller's storage, so it is valid only
  // as long as that storage is.
  storage.assign(bytes, bytes + size);
  return &storage;
}

// Run this before std::clamp: a NaN fails both of clamp's comparisons and would come out
// unchanged.
float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// The centre of the box of the points.
Point3 CentreOf(const std::vector<Point3>& points) {
  // This is the middle of the extents, not the average: x values of 0, 1 and 10 give 5, so a
  // cluster of points does not pull the centre towards itself.
  BoundingBox box;
  for (const Point3& p : points) box.Extend(p);
  return box.Center();
}

// The points' common value of the setting (or its no-value marks).
template <int kParam>
float CommonPointParam(const LivewalkCamera& camera) {
  // The parameter index is a template argument so that each instance is a plain function of the
  // camera, which the rows of the property table can take directly.
  return camera.GetShape()->GetCommonPointParam(kParam);
}

// The records of a camera, or of the defaults (no camera).
PropRecord EditPointsRecord(const LivewalkCamera*) {
  return PropRecord(LivewalkCamera::kPropEditPoints, Text(kEditPointsId), kUIToggle, QString(),
                    QString());
}

PropRecord ShapeOptionsRecord(const LivewalkCamera*) {
  return PropRecord::InitText(LivewalkCamera::kPropShapeOptions, kUIShapeOptions, QString());
}

PropRecord CurveTypeRecord(const LivewalkCamera* camera) {
  // Without a camera the record shows a spline, and without the "1" that a camera's record
  // carries.
  const int32_t kind = camera ? camera->GetShape()->GetCommonPointKind() : kPointSpline;
  return PropRecord::InitIndex(LivewalkCamera::kPropCurveType, kind, kUICurveType,
                               Text(kCurveTypesId), camera ? QStringLiteral("1") : QString(), 0);
}

PropRecord SpeedRecord(const LivewalkCamera* camera) {
  // The upper limit is the camera's own top speed, which is known only at run time; that is why
  // speed has a hand-made record and not a table row with fixed limits. The defaults record uses
  // 100.
  return PropRecord::InitFloat(
      LivewalkCamera::kPropSpeed, kKindSpeed,
      camera ? CommonPointParam<kCameraParamSpeed>(*camera) : LivewalkCamera::kDefaultSpeed, 1,
      1.0f, camera ? camera->GetMaxSpeed() : 100.0f, Text(kSpeedId), kPropNoSelection,
      kPropNoValue, 1, 0);
}

// A switch over the points, a camera's only: on when the common value is
// 1, empty when the points differ, "(NOSEL)" when there are none; placed
// in the column given ("column,2"), or alone.
template <int kId, int kParam, int kLabelId, int kColumn = -1>
PropRecord SwitchRecord(const LivewalkCamera* camera) {
  if (!camera) return PropRecord();
  const float common = CommonPointParam<kParam>(*camera);
  int32_t value = 0;
  // Both marks are tested before the threshold so that neither is mistaken for a real setting. The
  // negative mark stands for no points, the positive one for points that differ.
  if (common == -kPropNoValue) {
    value = kPropIntNoSelection;
  } else if (common == kPropNoValue) {
    value = kPropIntNoValue;
  } else {
    value = std::fabs(common - 1.0f) < kCameraSwitchThreshold ? 1 : 0;
  }
  // Decelerate passes column 0 and gets "0,2", Accelerate passes 1 and gets "1,2"; Cut keeps the
  // default of -1 and gets an empty string.
  return PropRecord::InitInt(kId, value, Text(kLabelId), kUICheckbox,
                             kColumn < 0 ? QString() : QStringLiteral("%1,2").arg(kColumn), 0);
}

PropRecord CameraRecord(const LivewalkCamera* camera) {
  return camera ? PropRecord::InitText(LivewalkCamera::kPropCamera, kUICamera, QString())
                : PropRecord();
}

// Null gives false. The static_casts to LivewalkCamera further down rely on this check having
// passed.
bool IsCameraPath(const Object* object) {
  return object && object->IsKindOf(kClassLivewalkCamera);
}

}  // namespace

// ---- The host.

LivewalkCameraHost::~LivewalkCameraHost() = default;
LivewalkCameraHost* GetLivewalkCameraHost() { return gHost; }
// Returning the previous host lets a caller put it back later. Neither host is deleted here.
LivewalkCameraHost* SetLivewalkCameraHost(LivewalkCameraHost* host) {
  LivewalkCameraHost* previous = gHost;
  gHost = host;
  return previous;
}

// ---- Plan sprites.

std::vector<CameraPathMarker> BuildCameraPathMarkers(const Curve& curve, const Matrix4& xform) {
  // Works span by span: cut the flattened path into one polyline per span, place a marker at its
  // middle, and choose the picture from the settings of the points at its ends.
  std::vector<CameraPathMarker> markers;
  const int n = curve.Count();
  // A single point has no span to mark.
  if (n < 2) return markers;
  // Only positions come from this curve. The settings are read from the original further down, so
  // a span number has to mean the same span in both.
  const Curve dropped = DropCameraCurve(curve, xform);
  std::vector<Point3> samples;
  std::vector<CurveSampleInfo> infos;
  dropped.Flatten(samples, false, &infos, kFarValue, 0, kCameraSamplesPerSpan);
  // The loop uses one index for both lists, so they must match one to one.
  if (samples.empty() || infos.size() != samples.size()) return markers;
  // The closing span, from the last point back to the first, needs a sample to end on. The info is
  // repeated too, which keeps the lists the same length.
  if (curve.closed) {
    samples.push_back(samples.front());
    infos.push_back(infos.front());
  }
  // Four points make three spans when open and four when closed.
  const int spans = curve.closed ? n : n - 1;
  size_t first = 0;
  for (int span = 0; span < spans; ++span) {
    // The span's samples run from its first sample to the next span's.
    while (first < infos.size() && infos[first].tag != span) ++first;
    // No samples are left for this span, so there are none for the later ones either.
    if (first >= infos.size()) break;
    size_t last = first + 1;
    while (last < infos.size() && infos[last].tag == span) ++last;
    // A span whose samples run to the end of the list leaves last one past it. With 9 samples last
    // would be 9 and is pulled back to 8, because the line below includes the sample at last.
    if (last >= samples.size()) last = samples.size() - 1;
    // The sample at last belongs to the next span and is included, so that the line reaches the
    // point where the two spans meet. The extra 1 is there because the end iterator is exclusive.
    const std::vector<Point3> line(samples.begin() + static_cast<std::ptrdiff_t>(first),
                                   samples.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    // This has to come before the length test: a span that is skipped as too short must still move
    // the search on.
    first = last;
    const float length = PolylineLengthOf(line, false);
    // Written as a negation so that a NaN length is skipped as well.
    if (!(length > kMinMarkerSpan)) continue;

    // Cursor and start begin at zero on each call, so distances can be asked for in any order.
    auto at = [&line](float distance) {
      Point3 out;
      int32_t cursor = 0;
      float start = 0.0f;
      AdvanceAlongPolyline(line, distance, out, cursor, start, false);
      return out;
    };
    CameraPathMarker marker;
    // On a span 100 long the sprite stands at 50 and its direction runs from the place at 38 to
    // the place at 62, so a small kink right under the sprite hardly turns it.
    marker.position = at(length * 0.5f);
    Point3 direction = at(length * 0.5f + kMarkerLookAround) -
                       at(length * 0.5f - kMarkerLookAround);
    // The sprites lie in the plan, so a slope along the path must not affect their angle or
    // shorten the direction.
    direction.y = 0.0f;
    // A span that runs straight up leaves almost nothing in the plan, and dividing by that length
    // would give useless numbers.
    if (direction.Length() > kSmallLength) direction.Normalize();
    direction.PerpendicularXZ(marker.side);
    if (marker.side.Length() > kSmallLength) marker.side.Normalize();
    marker.angle = AngleInGroundPlanePlus90(direction);

    // A cut is a setting of the point the span leaves, a hold one of the point it arrives at. The
    // remainder takes the last span of a closed path back to the first point: with 4 points, span
    // 3 ends at (3 + 1) % 4 = 0.
    const CurvePoint& start = curve.points[static_cast<size_t>(span)];
    const CurvePoint& end = curve.points[static_cast<size_t>((span + 1) % n)];
    // The cut is tested first, so a span that cuts to a holding point shows the cut sprite and not
    // the hold one.
    if (IsCameraSwitchOn(start.params[kCameraParamCut])) {
      marker.kind = CameraPathMarker::kCut;
      marker.sizePixels = 15.0f;
      marker.shiftPixels = 15.0f;
    } else {
      marker.kind = end.params[kCameraParamHold] > kCameraSwitchThreshold
                        ? CameraPathMarker::kHold
                        : CameraPathMarker::kArrow;
      marker.sizePixels = 10.0f;
      marker.shiftPixels = 12.5f;
    }
    markers.push_back(marker);
  }
  return markers;
}

// ---- LivewalkCamera.

LivewalkCamera::LivewalkCamera(int id, uint32_t serial)
    : Object(id, serial), path_(std::make_unique<Shape>(0)) {
  SetFlags(kFlagsCleared, false);
  SetUpShape(*path_);
  // Load compares old speeds with this value and the speed record uses it as its limit, so it must
  // be a finite number.
  if (gHost) maxSpeed_ = FiniteOr(gHost->MaxWalkthroughSpeed(), 100.0f);
  // The name comes from the class's default records, so a default that does not follow the
  // numbered pattern is taken over unchanged.
  name_ = MakeDefaultName(ClassPropList().GetString(kPropName, QString()));
  if (gHost) model_ = gHost->TakeModel(QString::fromUtf16(kCameraModelPath));
}

LivewalkCamera::~LivewalkCamera() {
  // The model came from the host's TakeModel and is handed back there, not deleted.
  if (model_ && gHost) gHost->ReleaseModel(model_);
  model_ = nullptr;
}

// The constructor, Load and InitFromShape all call this, the last two because reading or copying a
// shape can replace these settings.
void LivewalkCamera::SetUpShape(Shape& shape) const {
  shape.SetMultiCurve(false);
  shape.SetHeightOptions(kCameraParamElevation, kCameraParamHandleIn, kCameraParamHandleOut,
                         kMinElevation, kMaxElevation, false);
  // The order the user drew the points in is the order of travel.
  shape.keepOrientation = false;
  // The loop gives every parameter the copy mode and the lines after it override four of them, so
  // it has to come first. The cut, decelerate and accelerate switches stay copied, as a value
  // halfway between on and off would mean nothing.
  for (int i = 0; i < kCurvePointParams; ++i) shape.SetParamMode(i, kParamCopy);
  shape.SetParamMode(kCameraParamDirection, kParamAngle);
  shape.SetParamMode(kCameraParamAngle, kParamAngle);
  shape.SetParamMode(kCameraParamHold, kParamLinear);
  shape.SetParamMode(kCameraParamSpeed, kParamLinear);
}

Curve* LivewalkCamera::FirstCurve() const {
  // The pointer is borrowed from path_ and is null for a path without curves, which callers have
  // to test. Do not keep it across a call that replaces the curves.
  return path_->curves.empty() ? nullptr : path_->curves[0].get();
}

QString LivewalkCamera::MakeDefaultName(const QString& defaultName) {
  // Only an empty default or one that starts with the prefix, in any case, is numbered.
  if (!defaultName.isEmpty() && !defaultName.startsWith(kNamePrefix, Qt::CaseInsensitive)) {
    return defaultName;
  }
  int64_t largest = 0;
  SceneObjectIterator it;
  while (LivewalkCamera* camera = NextLivewalkCamera(it)) {
    const QString& name = camera->GetName();
    if (!name.startsWith(kNamePrefix, Qt::CaseInsensitive)) continue;
    // The new number is one above the largest in use, and gaps are not filled: "Camera 2", "camera
    // 7" and "Porch" lead to "Camera 8". With no numbered camera in the scene the result is
    // "Camera 1".
    largest = std::max(largest, ParsePropInt64(QStringView(name).mid(kNamePrefix.size())));
  }
  // A name at the top of the number range gives no larger number.
  const int64_t next = std::min<int64_t>(largest, INT_MAX - 1) + 1;
  return QStringLiteral("Camera %1").arg(next);
}

void LivewalkCamera::Draw(RenderContext* context) {
  if (!context || !model_) return;
  // The model marks the camera for editing and would stand in the view during a walkthrough.
  if (ObjectScene* scene = GetObjectScene(); scene && scene->IsWalkthroughRunning()) return;
  if (gHost && gHost->IsRenderingOffscreen(*context)) return;
  // Update sets -1 in sub-object mode when no point or more than one is selected, and then there
  // is no single pose to show.
  if (selectedPoint_ == -1) return;
  if (ObjectRenderer* renderer = GetObjectRenderer()) renderer->DrawModel(*context, *model_);
}

void LivewalkCamera::Update() {
  if (convertElevations_) {
    // Old paths kept absolute heights: they become heights above the
    // ground under each point.
    if (Curve* curve = FirstCurve()) {
      for (CurvePoint& point : curve->points) {
        const Point3 world = Point3::Transform(point.position, path_->xform);
        // A point stored at height 130 over ground at 100 gets an elevation of 30. The ground is
        // looked up at the transformed position because the curve's own points are relative to
        // xform.
        const float ground = CurveSurfaceHeight(world, kTerrainSurface);
        point.params[kCameraParamElevation] =
            FiniteOr(point.params[kCameraParamElevation] - ground, kDefaultElevation);
      }
    }
    // Cleared even when there is no curve. If it stayed set, the ground height would be subtracted
    // again on the next update.
    convertElevations_ = false;
    Refresh();
  } else if (HasFlags(kObjectTerrainChanged)) {
    // The outline is built on the terrain surface, so it must be rebuilt when the terrain changes.
    Refresh();
  }

  ObjectScene* scene = GetObjectScene();
  const bool walking = scene && scene->IsWalkthroughRunning();
  // Only an active camera in a camera path walkthrough steps, and not before the host has finished
  // warming up. The return skips the selection handling below.
  if (walking && GetSceneFrame().GetWalkthroughType() == kWalkthroughModeCameraPath && active_ &&
      !(gHost && gHost->IsWalkthroughWarmingUp())) {
    StepPath(true);
    return;
  }

  // The value is 0 outside sub-object mode, the point's index when exactly one is selected there,
  // and -1 otherwise. Refresh rebuilds the whole outline, so it runs only when the value has
  // changed.
  const int before = selectedPoint_;
  selectedPoint_ = 0;
  if (IsSelected() && scene && scene->IsSubObjectMode()) selectedPoint_ = GetSingleSelectedPoint();
  if (selectedPoint_ != before) Refresh();
}

void LivewalkCamera::Save(PersistStream& stream) {
  // Load reads object, properties and path in this same order; changing it here breaks existing
  // files.
  Object::Save(stream);
  Props().Save(*this, stream);
  path_->Save(stream);
}

void LivewalkCamera::Load(PersistStream& stream) {
  Object::Load(stream);
  // The version decides which conversions below apply. They run from oldest to newest, so a
  // version 0 path passes through all of them.
  const int32_t version = Props().Load(*this, stream);
  // A damaged path is refused whole; the camera keeps the one it had.
  path_->Load(stream);
  // Only the first curve is a camera path.
  SetUpShape(*path_);

  if (Curve* curve = FirstCurve()) {
    for (CurvePoint& point : curve->points) {
      float* p = point.params;
      if (version == 0) {
        // Hold time and speed were kept in the handle heights' places.
        p[kCameraParamHold] = p[kCameraParamHandleIn];
        // Copy before clearing: the two handle places still hold the old hold time and speed. The
        // move also has to come before the top speed test below, which reads the speed from its
        // new place.
        p[kCameraParamSpeed] = p[kCameraParamHandleOut];
        p[kCameraParamHandleIn] = 0.0f;
        p[kCameraParamHandleOut] = 0.0f;
      }
      // The sign of the direction was the other way round up to version 300, so a stored 30
      // becomes -30, wrapped.
      if (version <= 300) p[kCameraParamDirection] = WrapDegrees(-p[kCameraParamDirection]);
      if (version < 302) {
        // The top speed used to mean a cut to the next point.
        if (std::fabs(p[kCameraParamSpeed] - maxSpeed_) < kSpeedTolerance) {
          // The speed itself stays at the maximum; only the switch is added.
          p[kCameraParamCut] = 1.0f;
        }
        // Both switches are turned on for older paths, the same values that SetNewPointSettings
        // gives new ones.
        p[kCameraParamDecelerate] = 1.0f;
        p[kCameraParamAccelerate] = 1.0f;
      }
    }
    // Their Elevations were absolute heights; the first update converts
    // them, once the ground is there.
    if (version == 0) convertElevations_ = true;
  }
  // Comes after the conversions, which need the values as they were stored, and before Refresh,
  // which computes a pose from them.
  SanitizePoints();
  Refresh();
}

void LivewalkCamera::SanitizePoints() {
  Curve* curve = FirstCurve();
  if (!curve) return;
  for (CurvePoint& point : curve->points) {
    float* p = point.params;
    // Only made finite, not brought into a range: a direction is an angle, so a value past a full
    // turn still means something.
    p[kCameraParamDirection] = FiniteOr(p[kCameraParamDirection], 0.0f);
    p[kCameraParamAngle] = std::clamp(FiniteOr(p[kCameraParamAngle], 0.0f), kMinAngle, kMaxAngle);
    // Old paths keep absolute heights until converted: only the magnitude
    // is bounded here.
    p[kCameraParamElevation] = std::clamp(FiniteOr(p[kCameraParamElevation], kDefaultElevation),
                                          -kMaxElevation, kMaxElevation);
    // A hold beyond the panel's range would stop the walk for good.
    p[kCameraParamHold] = std::clamp(FiniteOr(p[kCameraParamHold], 0.0f), 0.0f, kMaxHoldTime);
    // Negative speeds become 0. There is no upper bound here, so a path saved with a higher top
    // speed keeps its values.
    p[kCameraParamSpeed] = std::max(FiniteOr(p[kCameraParamSpeed], kDefaultSpeed), 0.0f);
  }
}

void LivewalkCamera::DrawPlanOutline(RenderContext& context) {
  Object::DrawPlanOutline(context);
  ObjectScene* scene = GetObjectScene();
  // The sprites belong to the flat views and would clutter every unselected path, so both
  // conditions must hold.
  if (IsSelected() && scene && scene->GetActiveViewKind() != kObjectViewPerspective) {
    DrawPathMarkers(context);
  }
}

void LivewalkCamera::DrawPathMarkers(RenderContext& context) {
  const Curve* curve = FirstCurve();
  // The host converts the pixel distances and draws the sprites, so without one there is nothing
  // to do.
  if (!gHost || !curve) return;
  for (const CameraPathMarker& marker : BuildCameraPathMarkers(*curve, path_->xform)) {
    const QString picture = QString::fromUtf16(marker.kind == CameraPathMarker::kCut
                                                   ? kCameraCutSprite
                                                   : marker.kind == CameraPathMarker::kHold
                                                         ? kCameraHoldSprite
                                                         : kCameraArrowSprite);
    // The shift is given in pixels and converted at the marker's own place, so the sprite keeps
    // the same distance from the line on screen at any zoom. This relies on marker.side having
    // unit length.
    const Point3 position =
        marker.position -
        marker.side * gHost->FromPixels(context, marker.position, marker.shiftPixels);
    gHost->DrawSprite(context, picture, position, marker.sizePixels, marker.sizePixels,
                      marker.angle);
  }
}

void LivewalkCamera::HitTest(PickContext& context) {
  if (!model_ || !gHost || !context.Accepts(this) || context.viewKind != 1) return;
  const float before = context.bestDistance;
  gHost->PickModel(*model_, context);
  // Reported only when the model has brought bestDistance down, so that a nearer object found
  // earlier keeps the hit.
  if (context.bestDistance < before) context.ReportObject(this);
}

bool LivewalkCamera::GetScreenRect(ScreenRect& out, int) {
  ObjectScene* scene = GetObjectScene();
  // While points are being edited the path's rectangle counts; otherwise it is that of the camera
  // model, and without a model or host the answer is false.
  if (IsSelected() && scene && scene->IsSubObjectMode()) return path_->GetScreenRect(out, nullptr);
  return model_ && gHost && gHost->GetModelScreenRect(*model_, out);
}

void LivewalkCamera::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  path_->CopyFrom(shape, 0);
  SetUpShape(*path_);
  // A shape drawn for a new camera, or converted from another class, has no camera settings yet,
  // so its points are aimed and given defaults. A copy of another camera path made without
  // defaults keeps its own.
  if (defaults || classId != kClassId) {
    std::vector<Point3> points;
    path_->GetFirstCurvePoints(points);
    AimPointsAt(CentreOf(points), false);
    SetNewPointSettings();
  }
  Refresh();
}

void LivewalkCamera::OnLivewalkStart() {
  // The camera must have been made active before the walkthrough starts, or no segments are built
  // for it.
  if (!active_ || GetSceneFrame().GetWalkthroughType() != kWalkthroughModeCameraPath) return;
  PrepareWalk();
}

void LivewalkCamera::OnLivewalkEnd() {
  // One activation lasts for one walk; the flag has to be set again for the next.
  active_ = false;
  segments_.clear();
}

int LivewalkCamera::EndUpdate() {
  const int count = Object::EndUpdate();
  // Runs after the base class has finished its update, and the base's count is what the caller
  // gets.
  Refresh();
  return count;
}

Matrix4 LivewalkCamera::GetMatrix() const { return path_->xform; }

void LivewalkCamera::SetMatrix(const Matrix4& matrix) {
  // The outline, the model's place and the bounds all depend on xform, so a new matrix needs a
  // full refresh.
  path_->xform = matrix;
  Refresh();
}

void LivewalkCamera::BakeTransform(const Matrix4& matrix) {
  // This changes the points' positions, but the directions are plain angles in params and have to
  // be turned separately below.
  path_->TransformCurves(matrix);
  for (auto& curve : path_->curves) {
    for (CurvePoint& point : curve->points) {
      // Turns the stored angle into a view vector. Direction 0 looks along +z, and the minus is
      // there because a stored direction counts the opposite way from a rotation about Y.
      const Point3 view = Point3::Transform(
          Point3(0.0f, 0.0f, 1.0f),
          Matrix4::RotationY(-point.params[kCameraParamDirection] * kDegreesToRadians));
      const Point3 turned = TransformNormal(view, matrix);
      // Reads the angle back from the turned vector with the same change of sign. A direction of
      // 10 under a matrix that turns by 30 about Y becomes -20. The Angle setting is not touched.
      point.params[kCameraParamDirection] =
          WrapDegrees(-(AngleInGroundPlanePlus90(turned) * kRadiansToDegrees));
    }
  }
  Refresh();
}

const PropTable<LivewalkCamera>& LivewalkCamera::Props() {
  using Row = PropRow<LivewalkCamera>;
  // The preview slider shows no number box.
  static constexpr PropPanel kPreviewPanel = [] {
    PropPanel panel = PropPanel::Number(kPreviewId).ObjectOnly();
    panel.showNumberBox = 0;
    return panel;
  }();
  // Built on the first call and shared by all cameras, so the rows may hold no state of a single
  // camera. The points' rows have getters only, because SetProp handles those ids itself.
  static const PropTable<LivewalkCamera> table(
      {Row::Group<kPropGroup, kGroupId>(),
       // A lone line feed from the panel is no name: set by hand.
       Row::Field(kPropName, "Name", &LivewalkCamera::name_, "Camera 1")
           .Multiline()
           .Missing(PropMissing::kZero)
           .Panel(PropPanel::Of(kUIString, kNameId)),
       Row::Flag(
           kPropClosed, nullptr,
           [](const LivewalkCamera& camera) {
             // A path without a curve reads as open.
             const Curve* curve = camera.FirstCurve();
             return curve && curve->closed;
           },
           [](LivewalkCamera& camera, bool on) { camera.path_->SetClosed(on, false); })
           .Panel(PropPanel::Check(kClosedId).ObjectOnly())
           .Changed([](LivewalkCamera& camera) { camera.Refresh(); }),
       // Reversing turns the points round: set by hand.
       Row::Field(kPropReverse, "Reverse", &LivewalkCamera::reversed_)
           .Missing(PropMissing::kZero)
           .Panel(PropPanel::Check(kReverseId).ObjectOnly()),
       Row::Record(kPropEditPoints, EditPointsRecord),
       Row::Record(kPropShapeOptions, ShapeOptionsRecord),
       Row::Record(kPropCurveType, CurveTypeRecord),
       // The points' settings (common to the points, or the no-value
       // marks): records only, set and read by hand with their undo data.
       Row::Number(kPropElevation, CommonPointParam<kCameraParamElevation>)
           .Limits(PropShown(kMinElevation, kMaxElevation))
           .Panel(PropPanel::Number(kElevationId, ValueKind::Length).Sliders(1.0f, 360.0f)),
       Row::Number(kPropDirection, CommonPointParam<kCameraParamDirection>)
           .Limits(PropShown(-360.0f, 360.0f))
           .Panel(PropPanel::Number(kDirectionId, ValueKind::Angle)),
       Row::Number(kPropAngle, CommonPointParam<kCameraParamAngle>)
           .Limits(PropShown(kMinAngle, kMaxAngle))
           .Panel(PropPanel::Number(kAngleId, ValueKind::Angle)),
       Row::Number(kPropHoldTime, CommonPointParam<kCameraParamHold>)
           .Limits(PropShown(0.0f, kMaxHoldTime))
           .Panel(PropPanel::Number(kHoldTimeId, ValueKind::Seconds, 1)),
       // The cut switch comes before the speed it replaces.
       Row::Record(kPropCut, SwitchRecord<kPropCut, kCameraParamCut, kCutId>),
       Row::Record(kPropSpeed, SpeedRecord),
       Row::Record(kPropDecelerate,
                   SwitchRecord<kPropDecelerate, kCameraParamDecelerate, kDecelerateId, 0>),
       Row::Record(kPropAccelerate,
                   SwitchRecord<kPropAccelerate, kCameraParamAccelerate, kAccelerateId, 1>),
       Row::Record(kPropCamera, CameraRecord),
       // Not saved; a number that is not finite is 0.
       Row::Field(kPropPreview, nullptr, &LivewalkCamera::preview_)
           .Limits(PropShown(0.0f, 100.0f))
           .KeepBy(
               [](float value, float) { return std::clamp(FiniteOr(value, 0.0f), 0.0f, 100.0f); })
           .Panel(kPreviewPanel)
           .Changed([](LivewalkCamera& camera) { camera.RefreshPanel(); })},
      {.versionKey = "Version", .version = kVersion});
  return table;
}

void LivewalkCamera::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // UndoOf returns a pointer into this, so it has to live until the setter that receives the
  // pointer has returned.
  ShapeUndoData storage;
  switch (propertyId) {
    case kPropName:
      if (text != QStringLiteral("\n")) name_ = text;
      return;
    case kPropReverse: {
      const bool on = ParsePropInt(text) > 0;
      // Reversing changes the order of the points themselves, so setting the same value twice must
      // not turn them round again.
      if (on == reversed_) return;
      reversed_ = on;
      // Every point keeps its own settings.
      if (Curve* curve = FirstCurve()) curve->Reverse(false);
      Refresh();
      return;
    }
    case kPropCurveType:
      // The setter's result tells whether a refresh is needed.
      if (path_->SetPointKindText(text, UndoOf(blocks, storage))) Refresh();
      return;
    case kPropElevation:
    case kPropDirection:
    case kPropAngle:
      // These three change where the camera stands or looks, so the model has to be placed again.
      if (path_->SetPointParamText(ParamOfProp(propertyId), text, UndoOf(blocks, storage))) {
        Refresh();
      }
      return;
    case kPropHoldTime:
    case kPropSpeed:
    case kPropCut:
    case kPropDecelerate:
    case kPropAccelerate:
      // The shape of the path stays as it is.
      path_->SetPointParamText(ParamOfProp(propertyId), text, UndoOf(blocks, storage));
      return;
    default:
      // The remaining ids follow their table rows, including what those rows do on a change.
      Props().Set(*this, propertyId, text);
      return;
  }
}

void LivewalkCamera::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  ShapeUndoData undo;
  if (propertyId == kPropCurveType) {
    // The points may differ in kind, and a single text cannot carry that, so the undo data is
    // collected beside it.
    path_->GetPointKindText(out, undo);
  } else if (const int param = ParamOfProp(propertyId); param >= 0) {
    path_->GetPointParamText(param, out, undo);
  } else {
    // Properties from the table have no undo data, so the blocks are left untouched.
    Props().Get(*this, propertyId, out);
    return;
  }
  // Stored under the index that UndoOf reads, so passing these blocks back to SetProp restores
  // what the points had.
  if (blocks) blocks->Set(undo.data(), static_cast<uint32_t>(undo.size()), kUndoBlob);
}

void LivewalkCamera::GetProps(PropRecordList& list) {
  // The title goes in only when the list is still empty, so a list that already has records does
  // not get a second one.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kEditFormatId), kUITitle, QString(), QString()));
  }
  Props().AddRecords(*this, list);
}

void LivewalkCamera::Refresh() {
  // The order matters: the outline is rebuilt and the model placed before their extents are read
  // for the bounds.
  path_->UpdateOutline(kTerrainSurface, 0.0f, kFarValue, true, kFarValue);
  ObjectScene* scene = GetObjectScene();
  int point = -1;
  // Outside sub-object mode -1 makes the pose follow the preview slider. Inside it the single
  // selected point is used, or the first when there is none.
  if (scene && scene->IsSubObjectMode()) point = selectedPoint_ == -1 ? 0 : selectedPoint_;
  PlaceModel(point);

  BoundingBox box;
  if (model_ && gHost) {
    const BoundingBox modelBox = gHost->GetModelBounds(*model_);
    // An empty box has its minimum above its maximum, and extending by such corners would spoil
    // the result.
    if (modelBox.min.x <= modelBox.max.x) {
      box.Extend(modelBox.min);
      box.Extend(modelBox.max);
    }
  }
  if (path_->outline.Count() > 0) {
    box.Extend(path_->outline.bounds.min);
    box.Extend(path_->outline.bounds.max);
  }
  // The box is built afresh each time, so the bounds can shrink as well as grow.
  bounds_ = box;
  UpdateIndex();
  RefreshPanel();
}

void LivewalkCamera::RefreshPanel() {
  if (!IsSelected()) return;
  SceneFrame& frame = GetSceneFrame();
  // The panel may be showing an object of another class, whose values this camera must not
  // refresh.
  if (frame.HasPanel() && frame.GetPanelClassId() == kClassId) frame.RefreshPanelValues();
}

int LivewalkCamera::GetSingleSelectedPoint() const {
  ObjectScene* scene = GetObjectScene();
  if (!IsSelected() || !scene || !scene->IsSubObjectMode()) return -1;
  int found = -1;
  const int count = path_->CountPoints();
  for (int i = 0; i < count; ++i) {
    // The middle 0 is the curve: only points of the first one are looked at.
    if (!path_->IsPointSelected(MakeSubObjectId(path_->shapeId, 0, i))) continue;
    // A second selected point settles the answer, so the search ends.
    if (found != -1) return -1;
    found = i;
  }
  return found;
}

void LivewalkCamera::PlaceModel(int point) {
  if (!model_ || !gHost) return;
  float heading = 0.0f;
  float tilt = 0.0f;
  const Point3 eye = GetCameraPose(point, &heading, &tilt);
  Matrix4 matrix = kIdentityMatrix;
  // The two rotations cannot be swapped: tilt goes before heading, and the other order would give
  // a different pose as soon as both are non-zero.
  matrix.RotateX(tilt);
  matrix.RotateY(heading);
  matrix.SetTranslationXYZ(eye.x, eye.y, eye.z);
  gHost->SetModelRootMatrix(*model_, matrix);
}

void LivewalkCamera::AimPointsAt(const Point3& centre, bool skipCentre) {
  Curve* curve = FirstCurve();
  if (!curve) return;
  for (CurvePoint& point : curve->points) {
    // The points are compared in world coordinates, so the centre passed in must be in them too.
    const Point3 world = Point3::Transform(point.position, path_->xform);
    const Point3 toCentre = centre - world;
    // The limit is a squared distance, so 0.0001 means 0.01 units. So close to the centre the
    // vector has no useful direction.
    if (skipCentre && toCentre.Length() * toCentre.Length() <= kCentreDistanceSquared) continue;
    // Stored with the sign turned, as BakeTransform and the old file conversion also assume.
    point.params[kCameraParamDirection] = -(AngleInGroundPlanePlus90(toCentre) * kRadiansToDegrees);
    point.params[kCameraParamAngle] = ElevationAngle(toCentre) * kRadiansToDegrees;
  }
}

void LivewalkCamera::SetNewPointSettings() {
  // Direction and Angle are left out because AimPointsAt sets them. A new point does not hold or
  // cut, and eases in and out.
  path_->SetPointParam(kCameraParamElevation, kDefaultElevation, true);
  path_->SetPointParam(kCameraParamHold, 0.0f, true);
  path_->SetPointParam(kCameraParamSpeed, kDefaultSpeed, true);
  path_->SetPointParam(kCameraParamCut, 0.0f, true);
  path_->SetPointParam(kCameraParamDecelerate, 1.0f, true);
  path_->SetPointParam(kCameraParamAccelerate, 1.0f, true);
}

void LivewalkCamera::SetPathPoints(const std::vector<Point3>& points,
                                   const std::vector<int32_t>& kinds, bool closed) {
  // The path gets the identity matrix on the next line, so the centre of the raw points is already
  // in world coordinates, as AimPointsAt needs.
  const Point3 centre = CentreOf(points);
  path_->SetFromPoints(kIdentityMatrix, points, kinds, closed);
  AimPointsAt(centre, true);
  SetNewPointSettings();
  Refresh();
}

// ---- The walk.

void LivewalkCamera::BuildPathPolylines(CameraPathPolylines& out) const {
  // Cleared first, so a path without a curve gives empty lines and not the caller's old ones.
  out = CameraPathPolylines();
  if (const Curve* curve = FirstCurve()) BuildCameraPathPolylines(*curve, path_->xform, out);
}

void LivewalkCamera::PrepareWalk() {
  // Progress and segments are reset together, since a position kept from an earlier walk would
  // refer to segments that no longer exist.
  walk_.Reset();
  segments_.clear();
  const Curve* curve = FirstCurve();
  if (!curve) return;
  CameraPathPolylines lines;
  BuildPathPolylines(lines);
  BuildCameraPathSegments(lines, *curve, true, segments_);
}

bool LivewalkCamera::StepPath(bool apply, CameraPose* pose) {
  return StepPathAt(GetElapsedTime(), GetFrameStep(), apply, pose);
}

bool LivewalkCamera::StepPathAt(float time, float step, bool apply, CameraPose* pose) {
  const Curve* curve = FirstCurve();
  if (!curve) return false;
  CameraPose now;
  // The progress is kept in walk_ between calls, so a step continues from the one before. On
  // failure neither the view nor the caller's pose is changed.
  if (!StepCameraWalk(segments_, curve->points, curve->closed, walk_, time, step, now)) return false;
  // Without apply the pose is only worked out and the view stays where it is.
  if (apply && gHost) gHost->SetViewCamera(now.eye, now.target);
  if (pose) *pose = now;
  return true;
}

int LivewalkCamera::CountPathFrames(float step) const {
  const Curve* curve = FirstCurve();
  // An empty path counts as one frame, so a caller never gets 0 from here.
  if (!curve) return 1;
  return CountCameraWalkFrames(segments_, curve->points, curve->closed, walk_, step);
}

Point3 LivewalkCamera::GetCameraPose(int point, float* heading, float* tilt) const {
  // A negative point asks for the preview place along the path, which needs at least two points.
  // Otherwise, or if that fails, the index is clamped: with 4 points, -1 gives the first and 9 the
  // last.
  float h = 0.0f;
  float t = 0.0f;
  Point3 eye;
  const Curve* curve = FirstCurve();
  const int count = curve ? curve->Count() : 0;
  CameraPose pose;
  bool posed = false;
  if (point < 0 && count >= 2) {
    CameraPathPolylines lines;
    BuildPathPolylines(lines);
    // A local list, so that moving the preview does not disturb the segments_ of a prepared walk.
    std::vector<CameraPathSegment> segments;
    BuildCameraPathSegments(lines, *curve, false, segments);
    // The slider runs from 0 to 100 and the path from 0 to 1, so a preview of 25 asks for 0.25.
    posed = CameraPoseAlongPath(segments, preview_ / 100.0f, pose);
  }
  if (posed) {
    eye = pose.eye;
    h = AngleInGroundPlanePlus90(pose.target - pose.eye);
    t = ElevationAngle(pose.target - pose.eye);
  } else if (count > 0) {
    // A path of one point stands at it.
    const CurvePoint& p = curve->points[static_cast<size_t>(std::clamp(point, 0, count - 1))];
    eye = Point3::Transform(p.position, path_->xform);
    t = CameraTiltOf(p);
    h = CameraHeadingOf(p);
  }
  // Either pointer may be null when the caller wants only the eye.
  if (heading) *heading = h;
  if (tilt) *tilt = t;
  return eye;
}

// ---- The scene's cameras.

LivewalkCamera* NextLivewalkCamera(SceneObjectIterator& it) {
  // Objects of other classes are passed over, so null means the end of the scene, and a plain
  // while loop visits all camera paths.
  while (Object* object = it.Next()) {
    if (IsCameraPath(object)) return static_cast<LivewalkCamera*>(object);
  }
  return nullptr;
}

bool CameraNameLess(const ControlRef& a, const ControlRef& b) {
  const auto* first = a.GetObject<Object>();
  const auto* second = b.GetObject<Object>();
  // A reference that yields no camera is never less than another, so the order does not depend on
  // its name.
  if (!IsCameraPath(first) || !IsCameraPath(second)) return false;
  return static_cast<const LivewalkCamera*>(first)->GetName().compare(
             static_cast<const LivewalkCamera*>(second)->GetName(), Qt::CaseInsensitive) < 0;
}

void ListCamerasByName(std::vector<ControlRef>& out) {
  out.clear();
  std::vector<QString> seen;
  SceneObjectIterator it;
  while (LivewalkCamera* camera = NextLivewalkCamera(it)) {
    const QString& name = camera->GetName();
    // Names that differ only in case count as the same and the first one met is kept: "Porch",
    // "porch" and "Attic" give the list Attic, Porch.
    const bool known = std::any_of(seen.begin(), seen.end(), [&name](const QString& other) {
      return other.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (known) continue;
    seen.push_back(name);
    out.push_back(camera->GetRef());
  }
  std::stable_sort(out.begin(), out.end(), CameraNameLess);
}

int FindCameraByName(const std::vector<ControlRef>& list, const QString& name) {
  for (size_t i = 0; i < list.size(); ++i) {
    const auto* object = list[i].GetObject<Object>();
    // Entries that no longer lead to a camera are skipped but still count, so the result is an
    // index into the list as passed in.
    if (!IsCameraPath(object)) continue;
    if (static_cast<const LivewalkCamera*>(object)->GetName().compare(name, Qt::CaseInsensitive) ==
        0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// ---- The class's defaults and creator.

PropRecordList& LivewalkCamera::ClassPropList() {
  static PropRecordList list;
  // Filled on first use, since the texts come from the string table. The same list is returned
  // from then on, and a changed name record affects the names of cameras made later.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kAddFormatId), kUITitle, QString(), QString()));
    Props().AddDefaultRecords(list);
  }
  return list;
}

ControlCreator* GetCreatorLivewalkCamera() {
  // A single instance that lasts until the program ends; callers must not delete it.
  static CreatorLivewalkCamera creator;
  return &creator;
}
