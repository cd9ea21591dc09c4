/*
 * Carries a pool light's three angles through moving and turning along with its position.
 * CreateTransformObj hands out a record holding the start angles, ComputeTransform runs the base
 * move tool's step and then fills in the angles, and the record's Apply or Revert gives position
 * and angles to PoolLight::Place in one call. A non-vertical move in the perspective view replaces
 * the base offset with one that follows the wall under the cursor. New angles are worked out from
 * the start placement, so repeated steps do not add up.
 */
#include "tools/movepoollighttool.h"

#include <cmath>

#include "app/settings.h"
#include "app/view.h"
#include "geometry/angles.h"
#include "objects/water/poollight.h"
#include "tools/addpoollighttool.h"
#include "util/textutil.h"

namespace {

bool SnapOn() {
  const Settings* settings = GetSettings();
  return settings && settings->snapEnabled;
}

bool InPerspective() {
  const View* view = GetView();
  return view && view->GetMode() == View::kSlotPerspective;
}

PoolLight* LightOf(const TransformObj& record) {
  return dynamic_cast<PoolLight*>(record.GetObject());
}

}  // namespace

// ---- Records.

template <class Record>
PoolLightRecord<Record>::PoolLightRecord(const PoolLight& light)
    : Record(light), start_(light.GetAngles()), placement_(light.GetAngles()) {}

template <class Record>
void PoolLightRecord<Record>::Revert() {
  // The base class depends on the template parameter, so GetStartPoint is found only through
  // this->.
  if (PoolLight* light = LightOf(*this)) light->Place(this->GetStartPoint(), start_);
}

// The member bodies live in this source file, so both record kinds are instantiated here for the
// linker.
template class PoolLightRecord<TranslateObj>;
template class PoolLightRecord<RotateObj>;

void MovePoolLightObj::Apply() {
  if (PoolLight* light = LightOf(*this)) light->Place(GetStartPoint() + GetOffset(), placement_);
}

void RotatePoolLightObj::Apply() {
  if (PoolLight* light = LightOf(*this)) light->Place(GetStartPoint(), placement_);
}

// ---- The tool.

MovePoolLightTool::MovePoolLightTool(int id, uint32_t serial) : MoveTool(id, serial) {}

std::unique_ptr<TransformObj> MovePoolLightTool::CreateTransformObj(Object& object) {
  auto* light = dynamic_cast<PoolLight*>(&object);
  // Any mode or object not matched here, resizing included, falls through to the base tool's
  // records.
  if (light && GetMode() == kModeMove) return std::make_unique<MovePoolLightObj>(*light);
  if (light && GetMode() == kModeRotate) return std::make_unique<RotatePoolLightObj>(*light);
  return MoveTool::CreateTransformObj(object);
}

void MovePoolLightTool::ComputeTransform(TransformObj& record) {
  // The move tool's step first: the modifiers, the plan views' move, the
  // vertical move and the turn angle.
  MoveTool::ComputeTransform(record);
  if (GetMode() == kModeMove) {
    auto* move = dynamic_cast<MovePoolLightObj*>(&record);
    if (move && InPerspective() && !IsVertical()) TrackWall(*move);
  } else if (GetMode() == kModeRotate) {
    if (auto* turn = dynamic_cast<RotatePoolLightObj*>(&record)) {
      Point3 placement = turn->GetStartPlacement();
      float& value = InPerspective() ? placement.y : placement.z;
      // A start value of 10 degrees and a turn of 30 give -20, which is then wrapped.
      value = WrapDegrees360(value - GetAngle() * kRadiansToDegrees);
      turn->SetPlacement(placement);
    }
  }
}

void MovePoolLightTool::TrackWall(MovePoolLightObj& record) {
  const Point3 anchor = record.GetStartPoint();
  Point3 offset;
  Point3 placement = record.GetStartPlacement();
  PoolLightTrack track;
  track.elevation = anchor.y;
  if (AddPoolLightTool::TrackSurface(cursor_, track, LightOf(record))) {
    // The anchor holds the elevation as its height.
    Point3 tracked(track.position.x, track.elevation, track.position.z);
    // From a height of 40, a wall point at 42.5 stays at 40, while one at 44 is taken as it is.
    if (SnapOn() && std::fabs(tracked.y - anchor.y) <= kKeepHeight) tracked.y = anchor.y;
    offset = tracked - anchor;
    placement.x = track.tilt;
    placement.z = track.heading;
    if (IsAxisLocked()) {
      if (std::fabs(offset.x) < std::fabs(offset.z)) {
        offset.x = 0.0f;
      } else {
        offset.z = 0.0f;
      }
    }
  }
  // Apply adds the offset to the start point, so the offset is derived again from the clamped
  // position.
  Point3 moved = anchor + offset;
  ClampToWorldLimits(moved);
  offset = moved - anchor;
  record.SetOffset(offset);
  record.SetVertical(false);
  record.SetPlacement(placement);
}

void AppendMovePoolLightToolCreators(std::vector<ControlCreator*>& out) {
  // The list keeps a plain pointer, so the creator is static to outlive this call.
  static CreatorMovePoolLightTool tool;
  out.push_back(&tool);
}
