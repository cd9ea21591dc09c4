#pragma once
// What the water beds dug by a region (Pond, Stream) both declare of their
// properties, one maker a row, and the records both lay out around them.
//
// The depth is the region's topology height with the sign turned and the
// depth taper the region's own (the region sets and saves both). The water
// level is the bed's field: a panel value moves it, and rebuilds the bed,
// only when it differs by more than a hair, while a file's value is taken
// as it is read (its file row). Panel texts that are no finite number keep
// the value as it was.

#include <QString>
#include <cmath>
#include <cstdint>

#include "core/proprecord.h"
#include "core/proptable.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace waterbed {

inline constexpr int kTaperId = 6558;       // "Depth taper"
inline constexpr int kWaterLevelId = 6559;  // "Water level"
inline constexpr int kEditPointsId = 6286;  // "Edit Points"
inline constexpr int kCurveTypeId = 6121;   // "Curve type,Line,Spline,Bezier,Bezier Corner"
inline constexpr int kInfoGroupId = 1928;   // "Information"
inline constexpr int kAreaId = 6248;        // "Area"
inline constexpr int kPerimeterId = 6358;   // "Perimeter"

// The depth's panel range and slider.
inline constexpr float kMinDepth = 12.0f;
inline constexpr float kMaxDepth = 120.0f;
inline constexpr float kDepthSliderMax = 60.0f;
// A full bed: the water level's default, in percent.
inline constexpr float kFullWaterLevel = 100.0f;
// A panel value closer than this to the current one changes nothing.
inline constexpr float kSameValue = 0.00001f;

inline float ParsedFloat(const QString& text, float current) {
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}
inline bool ParsedFlag(const QString& text) { return platform::ParseCInteger(text) > 0; }

// The property texts as the beds read them.
inline constexpr PropParsers kParsers{.number = ParsedFloat, .flag = ParsedFlag};

template <class T>
struct BedRows {
  using Row = PropRow<T>;

  // The depth, set the bed's way (which also rebuilds it); not saved by
  // the bed.
  static Row Depth(int32_t labelId, void (*set)(T&, float)) {
    return Row::Number(
               T::kPropDepth, [](const T& bed) { return bed.GetDepth(); }, set, T::kDefaultDepth)
        .Limits(PropShown(kMinDepth, kMaxDepth))
        .Panel(PropPanel::Number(labelId, ValueKind::Length).Sliders(kMinDepth, kDepthSliderMax));
  }

  // The region's taper, shown among the bed's options; the region sets it.
  static Row Taper() {
    return Row::Number(T::kPropTaper, [](const T& bed) { return bed.GetTopologyTaper(); })
        .Limits(PropShown(0.0f, 100.0f))
        .Panel(PropPanel::Number(kTaperId));
  }

  // The water level in percent as the panel sets it, kept by the limits'
  // hold, and the same field as a file holds it.
  template <float T::*Level>
  static Row WaterLevel(PropHold hold) {
    return Row::Number(
               T::kPropWaterLevel, [](const T& bed) { return bed.*Level; },
               [](T& bed, float level) {
                 if (std::fabs(level - bed.*Level) < kSameValue) return;
                 bed.*Level = level;
                 bed.Rebuild(T::kRebuildEdit);
               },
               kFullWaterLevel)
        .Limits({0.0f, 100.0f, hold})
        .Panel(PropPanel::Number(kWaterLevelId));
  }
  template <float T::*Level>
  static Row WaterLevelFile(PropHold hold) {
    return Row::Field(kPropFileOnly, "WaterLevel", Level).Limits({0.0f, 100.0f, hold});
  }
};

inline QString Text(int id) { return platform::LoadString(id); }

inline PropRecord Group(int32_t id, int labelId, bool open, const QString& extra) {
  return PropRecord(id, Text(labelId), kUIGroup, open ? QStringLiteral("1") : QStringLiteral("0"),
                    extra);
}

// The outline's editing records: the points' tool, the shape options and
// the points' curve type (the region's ids).
template <class T>
void AddOutlineRecords(PropRecordList& list, int32_t curveKind) {
  list.Add(PropRecord(T::kPropEditPoints, Text(kEditPointsId), kUIToggle, QString(), QString()));
  list.Add(PropRecord::InitText(T::kPropShapeOptions, kUIShapeOptions, QString()));
  list.Add(PropRecord::InitIndex(T::kPropCurveType, curveKind, kUICurveType, Text(kCurveTypeId),
                                 QString(), 0));
}

// The closed "Information" group with the outline's area and perimeter.
template <class T>
void AddInformationRecords(PropRecordList& list, const QString& groupExtra, float area,
                           float perimeter) {
  list.Add(Group(T::kPropInfoGroup, kInfoGroupId, false, groupExtra));
  list.Add(PropRecord(T::kPropArea, FormatValue(ValueKind::Area, area, 1), kUIStatic, Text(kAreaId),
                      QString()));
  list.Add(PropRecord(T::kPropPerimeter, FormatValue(ValueKind::Length, perimeter, 0), kUIStatic,
                      Text(kPerimeterId), QString()));
}

}  // namespace waterbed
