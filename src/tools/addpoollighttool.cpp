/*
 * Finds a surface under the cursor and turns the hit into a pool light's placement: a position
 * just off the surface, an elevation and two angles. UpdatePreview sends a view ray through
 * TrackSurface and TrackSurfaceAlong, keeps the result in track_ and then runs the accessory
 * tool's own update. PlacePreview reads track_ instead of the point it is given, so track_ has to
 * be filled first. Once a preview light exists it is passed down the whole chain, since it must
 * not be picked itself and it measures the surface below.
 */
#include "tools/addpoollighttool.h"

#include <cmath>

#include "app/settings.h"
#include "app/view.h"
#include "core/object.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "objects/general/accessory.h"
#include "objects/water/poollight.h"

namespace {

// The classes a light may be set into, asked in this order.
constexpr int kSurfaceClasses[] = {
    kClassPoolWall,  kClassRetWall,   kClassBuilding,  kClassDoor,       kClassWindow,
    kClassColumn,    kClassFence,     kClassFenceGate, kClassPanelFence, kClassPanelFenceGate,
    kClassSidewalk,  kClassCurb,      kClassHedge,     kClassRock,       kClassRockBorder,
    kClassWaterfall, kClassFountain,  kClassGeomObj,   kClassCustomModel};

// Without a settings object, snapping counts as off.
bool SnapOn() {
  const Settings* settings = GetSettings();
  return settings && settings->snapEnabled;
}

struct SurfaceHit {
  Point3 point;
  Point3 normal;
};

// A hit with an infinite or NaN coordinate is reported as no hit, which keeps such values out of
// the placement arithmetic. The output may already be written by then, so it is meaningful only
// when the result is true.
bool PickSurface(Scene& scene, const Point3& start, const Point3& end, Object* excluded,
                 SurfaceHit& out) {
  PickContext context;
  context.Init(start, end, AddPoolLightTool::kTrackFlags, &AddPoolLightTool::PoolLightSurfaceFilter,
               nullptr, excluded, AddPoolLightTool::kTrackPickKind);
  scene.Picking().PickObjects(context);
  if (!context.hasHit) return false;
  out.point = context.hitPoint;
  out.normal = context.hitNormal;
  return std::isfinite(out.point.x) && std::isfinite(out.point.y) && std::isfinite(out.point.z);
}

// The height of the surface below the position: measured as the light
// itself will measure it when it is placed, so that the elevation puts it
// exactly at the position.
float SurfaceBelow(const Point3& position, Accessory* light) {
  if (light) return light->GroundHeightAt(position);
  return GetSurfaceHeight(position, nullptr, nullptr, nullptr, nullptr, kSurfaceWalkable);
}

}  // namespace

AddPoolLightTool::AddPoolLightTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddPoolLightTool::GetObjectClassId() const { return PoolLight::kClassId; }

PropRecordList* AddPoolLightTool::GetDefaultProps() { return &PoolLight::ClassPropList(); }

bool AddPoolLightTool::PoolLightSurfaceFilter(const PickContext&, Object* object) {
  if (object == nullptr) return false;
  for (int classId : kSurfaceClasses) {
    if (object->IsKindOf(classId)) return true;
  }
  return false;
}

// Both angles come back in radians and are negated before the conversion to degrees and the wrap:
// an angle of pi/2 becomes -90.
void AddPoolLightTool::AnglesFromNormal(const Point3& normal, float& tilt, float& heading) {
  Point2 angles;
  DirectionAngles(angles, normal);
  tilt = WrapDegrees(-angles.x * kRadiansToDegrees);
  heading = WrapDegrees(-angles.y * kRadiansToDegrees);
}

bool AddPoolLightTool::TrackSurfaceAlong(Scene& scene, const Point3& start, const Point3& end,
                                         bool snap, PoolLightTrack& out, Accessory* light) {
  SurfaceHit hit;
  if (!PickSurface(scene, start, end, light, hit)) return false;
  // With a normal of (1, 0, 0), a hit at x = 5 puts the light at x = 5.1. If its y is 10 and the
  // surface below lies at 4, the elevation is 6.
  Point3 position = hit.point + hit.normal * kStandOff;
  Point3 normal = hit.normal;
  float elevation = position.y - SurfaceBelow(position, light);

  if (snap) {
    Point3 snapped = position;
    // A successful snap moves the point in plan only, because its height is put back.
    if (scene.SnapPoint(snapped, position, kSnapKinds)) snapped.y = position.y;
    const Point3 moved = snapped - position;
    // A shift below 0.00001 on every axis counts as no move, and the second pick is skipped.
    if (std::fabs(moved.x) >= 0.00001f || std::fabs(moved.y) >= 0.00001f ||
        std::fabs(moved.z) >= 0.00001f) {
      // Along the line from the eye through the snapped point, as far as
      // the view ray reached.
      Point3 direction = snapped - start;
      const float reach = (end - start).Length();
      SurfaceHit behind;
      if (direction.Length() > 0.0f) {
        direction.Normalize();
        if (PickSurface(scene, start, start + direction * reach, light, behind)) {
          const Point3 candidate = behind.point + behind.normal * kStandOff;
          // The ray through the snapped point can miss the first surface and land far behind it. A
          // candidate 4 away replaces position, normal and elevation together, so they stay
          // consistent; one 9 away is dropped and the unsnapped hit stands.
          if ((candidate - position).Length() <= kSnapReach) {
            position = candidate;
            normal = behind.normal;
            elevation = position.y - SurfaceBelow(position, light);
          }
        }
      }
    }
  }

  // Reached only after a hit; when the first pick fails, the caller's output is left untouched.
  out.position = position;
  out.elevation = elevation;
  AnglesFromNormal(normal, out.tilt, out.heading);
  return true;
}

bool AddPoolLightTool::TrackSurface(const QPoint& point, PoolLightTrack& out, Accessory* light) {
  View* view = GetView();
  Scene* scene = GetScene();
  if (view == nullptr || scene == nullptr) return false;
  Point3 start;
  Point3 end;
  view->ClientToRay(ScreenPoint(point.x(), point.y()), start, end);
  return TrackSurfaceAlong(*scene, start, end, SnapOn(), out, light);
}

void AddPoolLightTool::UpdatePreview(const QPoint& point) {
  if (!IsArmed()) return;
  const float defaultElevation = GetDefaultProps()->GetFloat(Accessory::kPropElevation, 0.0f);
  auto track = [&](Accessory* light) {
    PoolLightTrack found;
    found.elevation = defaultElevation;
    // A miss resets the whole track, so no position or angle from an earlier surface lingers.
    if (!TrackSurface(point, found, light)) {
      found = PoolLightTrack();
      found.elevation = defaultElevation;
    }
    track_ = found;
  };
  // Taken before the base call, which may create the preview; comparing the two afterwards tells
  // whether this was the first one.
  Object* before = GetPreview();
  track(static_cast<Accessory*>(before));
  AddAccessoryTool::UpdatePreview(point);
  // The first preview: measured again now that the light itself can
  // measure the surface below it and be left out of the pick.
  if (before == nullptr && GetPreview() != nullptr) {
    track(static_cast<Accessory*>(GetPreview()));
    PlacePreview(track_.position);
  }
}

void AddPoolLightTool::PlacePreview(const Point3&) {
  if (preview_ == nullptr) return;
  auto* light = static_cast<PoolLight*>(preview_);
  // Read on every move, so that options changed meanwhile show at the next
  // move.
  light->SetupAt(track_.position, *GetDefaultProps());
  // The y given here is the elevation above the surface below, not the scene height: a light at
  // height 10 over a surface at 4 passes 6. It follows SetupAt so that the tracked angles and
  // elevation are the last ones applied.
  light->Place(Point3(track_.position.x, track_.elevation, track_.position.z),
               Point3(track_.tilt, 0.0f, track_.heading));
}

void AppendPoolLightToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddPoolLightTool tool;
  out.push_back(&tool);
}
