#pragma once
// The lamp settings that every light (the landscape light, the house
// light) keeps, as rows of its property table.

#include <cstdint>
#include <vector>

#include "core/proprecord.h"
#include "core/proptable.h"
#include "util/units.h"

// "Color".
inline constexpr int kLampColourLabelId = 6266;

// The fields of a light that hold its lamps' settings.
template <class T>
struct LampFields {
  uint32_t T::*colour;
  float T::*range;
  float T::*beamAngle;
  bool T::*castShadows;
  bool T::*showCone;
  bool T::*addCorona;
};

// The rows in which every light shows and keeps its lamps' settings, under
// the light's own property ids, in panel order: "Range" (a length, 12 to
// 480), "Beam angle" (an angle, 10 to 120), "Color", and the check boxes
// "Add corona", "Show area of influence" (an object's record only) and "Use
// ray tracing for accurate shadows". The colour is saved under colourKey
// (a missing key gives 0); the other keys exist from version `since` on.
// `changed` follows an edit of the range, beam angle, colour or shadows.
template <class T>
std::vector<PropRow<T>> LampRows(const LampFields<T>& fields, const char* colourKey, int32_t since,
                                 void (*changed)(T&)) {
  using Row = PropRow<T>;
  return {Row::Field(T::kPropRange, "Range", fields.range, T::kDefaultRange)
              .Limits(PropFinite(12.0f, 480.0f))
              .Panel(PropPanel::Number("Range", ValueKind::Length))
              .Since(since)
              .Changed(changed),
          Row::Field(T::kPropBeamAngle, "BeamAngle", fields.beamAngle, T::kDefaultBeamAngle)
              .Limits(PropFinite(10.0f, 120.0f))
              .Panel(PropPanel::Number("Beam angle", ValueKind::Angle))
              .Since(since)
              .Changed(changed),
          Row::Field(T::kPropColour, colourKey, fields.colour, T::kDefaultColour)
              .Panel(PropPanel::Colour(kLampColourLabelId))
              .Missing(PropMissing::kZero)
              .Changed(changed),
          Row::Field(T::kPropCorona, "AddCorona", fields.addCorona, 1.0)
              .Panel(PropPanel::Check("Add corona"))
              .Since(since),
          Row::Field(T::kPropShowCone, "ShowCone", fields.showCone, 1.0)
              .Panel(PropPanel::Check("Show area of influence").ObjectOnly())
              .Since(since),
          Row::Field(T::kPropShadows, "CastShadows", fields.castShadows)
              .Panel(PropPanel::Check("Use ray tracing for accurate shadows"))
              .Since(since)
              .Changed(changed)};
}

// The version and the order in which a light saves its lamps' settings.
inline PropFileSpec LampFile(const char* colourKey, int32_t version) {
  return {.versionKey = "Version",
          .version = version,
          .order = {colourKey, "Range", "BeamAngle", "CastShadows", "ShowCone", "AddCorona"}};
}
