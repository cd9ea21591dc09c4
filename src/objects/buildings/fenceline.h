#pragma once
// Where an object attached to a fence line (a gate) sits on it: the same
// search for board fences and panel fences; the points' tool both fences
// show.

#include <QString>

#include "core/proprecord.h"
#include "platform/stringtable.h"

class Object;
class Shape;
struct OutlineAttachment;
struct Point3;

// The nearest point of a fence line to the point: the distance to it
// (snapped when snapKinds is not 0 and snapping is on), the attachment
// (host, the segment's first point id, the fraction along it) and the
// point on the line. kFarValue when the line has no segment.
float FindFenceLinePoint(Object& host, const Shape& outline, const Point3& point,
                         OutlineAttachment* attachment, int snapKinds, Point3* nearest);

// The points' tool of a fence of class T, as its property table's row
// makes it for the object's panel and the defaults'.
template <class T>
PropRecord FenceEditPointsRecord(const T*) {
  constexpr int kEditPointsTextId = 6286;  // "Edit Points"
  return PropRecord(T::kPropEditPoints, platform::LoadString(kEditPointsTextId), kUIToggle,
                    QString(), QString());
}
