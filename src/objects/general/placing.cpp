/*
 * Finds the height of the ground under an object and works out plan positions turned or scaled
 * about a pivot. The two plan functions keep the start's y, so the ground height at the new spot
 * has to be asked for separately.
 */
#include "objects/general/placing.h"

#include "core/object.h"
#include "core/scenequeries.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"

namespace {
constexpr uint32_t kSurfaceFlags =
    kObjectGroundSurface | kObjectRaisedSurface | kObjectSecondarySurface;
}  // namespace

float GroundHeightUnder(Object& self, const Point3& position) {
  const PickFilter surfacesOnly = [](const PickContext&, Object* object) {
    // The null test must come first, since the flags are read through the pointer.
    return object != nullptr && object->HasFlags(kSurfaceFlags) && !object->IsUpdating();
  };
  return GetSurfaceHeight(position, nullptr, nullptr, nullptr, &self, kSurfaceAny, nullptr,
                          PickContext::kFiltered, 0, surfacesOnly);
}

Point3 PlanTurnedAbout(const Point3& centre, const Point3& start, float angle) {
  // The rotation turns about the origin, so the centre is taken off first and added back below.
  const Point3 turned = TransformCoord(Point3(start.x - centre.x, 0.0f, start.z - centre.z),
                                       Matrix4::RotationY(angle));
  return Point3(centre.x + turned.x, start.y, centre.z + turned.z);
}

Point3 PlanScaledAbout(const Point3& centre, const Point3& start, const Point3& addedScale) {
  // With centre 2, start 5 and added scale 0.5, x becomes 2 + 3 * 1.5 = 6.5; an added scale of 0
  // changes nothing.
  return Point3(centre.x + (start.x - centre.x) * (1.0f + addedScale.x), start.y,
                centre.z + (start.z - centre.z) * (1.0f + addedScale.z));
}
