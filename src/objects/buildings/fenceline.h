#pragma once
// Where an object attached to a fence line (a gate) sits on it: the same
// search for board fences and panel fences; the records of the line's
// outline both fences show.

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

// The outline's records of a fence of class T, as its property table's rows
// make them: the points' tool and the shape options, of the object's panel
// and of the defaults; the curve commands of the object's only.
template <class T>
struct FenceLineRecords {
  static constexpr int kEditPointsTextId = 6286;  // "Edit Points"

  static PropRecord EditPoints(const T*) {
    return PropRecord(T::kPropEditPoints, platform::LoadString(kEditPointsTextId), kUIToggle,
                      QString(), QString());
  }
  static PropRecord ShapeOptions(const T*) {
    return PropRecord::InitText(T::kPropShapeOptions, kUIShapeOptions, QString());
  }
  static PropRecord CurveCommands(const T* fence) {
    if (!fence) return PropRecord();
    return PropRecord::InitText(T::kPropCurveCommands, kUICurveCmds, QStringLiteral("1"));
  }
};
