#pragma once
// Places pool lights. Unlike the other accessory tools the preview does not
// stand on the ground: the tool looks for a wall-like surface under the
// cursor (a pool's shell, a pool wall, a retaining wall, a building, a
// fence ...), stands the light a tenth of an inch off it, turns it to face
// out along the surface's normal, and records its height above the surface
// below as its elevation. With snapping on, the snapped point is carried
// back onto the surface. Nothing under the cursor puts the preview at the
// origin. Everything else (the preview in the scene list, the click, Ctrl
// for more) is the accessory tool's.

#include <QPoint>
#include <vector>

#include "core/creator.h"
#include "geometry/point.h"
#include "tools/placementtools.h"

class Accessory;
class ControlCreator;
class Scene;
struct PickContext;

// A light's placement on a surface: the position in the scene, its
// elevation above the surface below, and the tilt and heading (degrees,
// each in -180 .. 180) that turn the fixture to face out of the surface.
struct PoolLightTrack {
  Point3 position;
  float elevation = 0.0f;
  float tilt = 0.0f;
  float heading = 0.0f;
};

class AddPoolLightTool : public ToolOfKind<AddAccessoryTool, kClassAddPoolLightTool, 1547> {
 public:
  // The hit normal is wanted, the filter decides, and walkable or paved
  // surfaces (a pool's shell) are taken.
  static constexpr uint32_t kTrackFlags = 0xC0002;
  // A pick that leaves water surfaces out.
  static constexpr int kTrackPickKind = 3;
  // How far the light stands off the surface.
  static constexpr float kStandOff = 0.1f;
  // A snapped point counts only when the surface behind it lies this near
  // to the unsnapped point.
  static constexpr float kSnapReach = 6.0f;
  static constexpr int kSnapKinds = -65;

  AddPoolLightTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  // Tracks the surface under the cursor, then the accessory tool's
  // protocol with the tracked placement.
  void UpdatePreview(const QPoint& point) override;
  // The light set up from the defaults at the point, then given the
  // tracked angles and elevation.
  void PlacePreview(const Point3& point) override;

  // The placement the preview takes for the surface under the client point
  // (the origin with the default elevation when there is none).
  const PoolLightTrack& GetTrack() const { return track_; }

  // The surface under the client point of the main view; false when
  // nothing is there. `light` is left out of the pick and measures the
  // surface below (null: the walkable surfaces).
  static bool TrackSurface(const QPoint& point, PoolLightTrack& out, Accessory* light);
  // The same along a pick ray from start to end, with snapping as given.
  static bool TrackSurfaceAlong(Scene& scene, const Point3& start, const Point3& end, bool snap,
                                PoolLightTrack& out, Accessory* light);
  // The tilt and heading (degrees, -180 .. 180) of a fixture facing along
  // the normal: a vertical wall gives a level fixture, a floor a heading 0.
  static void AnglesFromNormal(const Point3& normal, float& tilt, float& heading);
  // The objects a pool light may be set on.
  static bool PoolLightSurfaceFilter(const PickContext& context, Object* object);

 private:
  PoolLightTrack track_;
};

using CreatorAddPoolLightTool = ClassCreator<AddPoolLightTool>;

void AppendPoolLightToolCreators(std::vector<ControlCreator*>& out);
