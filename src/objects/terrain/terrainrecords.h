#pragma once
// Panel records that the terrain's objects share (a group of the class,
// "Edit Points", records without a value such as the shape options, the
// outline's curve type, the line style shown over a photograph), as makers
// for the Record rows of their property tables: a maker gets the object,
// or null for the class's defaults.

#include <QString>

#include "core/classes.h"
#include "core/proprecord.h"
#include "core/viewmaterial.h"
#include "geometry/shape.h"
#include "platform/stringtable.h"
#include "util/edition.h"

namespace terrainrecords {

inline constexpr int kOptionsId = 6229;     // "Options"
inline constexpr int kEditPointsId = 6286;  // "Edit Points"
inline constexpr int kCurveTypeId = 6121;   // "Curve type,Line,Spline,Bezier,Bezier Corner"

// A group named by a string id, open or closed, that carries the class's
// name (unless kNamed is false).
template <class T, int kId, int kLabelId = kOptionsId, bool kOpen = true, bool kNamed = true>
PropRecord Group(const T*) {
  return PropRecord(kId, platform::LoadString(kLabelId), kUIGroup,
                    kOpen ? QStringLiteral("1") : QStringLiteral("0"),
                    kNamed ? ClassNameOf(T::kClassId) : QString());
}

// A button named by a string id.
template <class T, int kId, int kLabelId = kEditPointsId>
PropRecord Button(const T*) {
  return PropRecord(kId, platform::LoadString(kLabelId), kUIToggle, QString(), QString());
}

// A record of a type that carries no value (the shape options, a divider).
template <class T, int kId, int kType>
PropRecord Bare(const T*) {
  return PropRecord::InitText(kId, kType, QString());
}

// The curve type the points of the object's outline (its field kShape)
// share; a new object's is kNewKind. kMarked: an object's record carries
// the extra text "1".
template <class T, int kId, int kNewKind, auto kShape, bool kMarked = false>
PropRecord CurveType(const T* object) {
  return PropRecord::InitIndex(kId, object ? (object->*kShape)->GetCommonPointKind() : kNewKind,
                               kUICurveType, platform::LoadString(kCurveTypeId),
                               kMarked && object ? QStringLiteral("1") : QString(), 0);
}

// The plan line style, shown in the photo edition only: the object's field
// kStyle, or the style kNewStyle() gives a new object.
template <class T, int kId, auto kStyle, auto kNewStyle>
PropRecord PhotoLineStyle(const T* object) {
  if (!IsPhotoEdition()) return PropRecord();
  return LineStylePropRecord(kId, object ? object->*kStyle : kNewStyle(), QStringLiteral("1"));
}

}  // namespace terrainrecords
