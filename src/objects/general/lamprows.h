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
  return {
      {.id = T::kPropRange,
       .key = "Range",
       .member = fields.range,
       .def = {T::kDefaultRange},
       .limits = PropFinite(12.0f, 480.0f),
       .panel = {.type = kUIFloat, .valueKind = ValueKind::Length, .label = {.literal = "Range"}},
       .version = since,
       .changed = changed},
      {.id = T::kPropBeamAngle,
       .key = "BeamAngle",
       .member = fields.beamAngle,
       .def = {T::kDefaultBeamAngle},
       .limits = PropFinite(10.0f, 120.0f),
       .panel = {.type = kUIFloat,
                 .valueKind = ValueKind::Angle,
                 .label = {.literal = "Beam angle"}},
       .version = since,
       .changed = changed},
      {.id = T::kPropColour,
       .key = colourKey,
       .member = fields.colour,
       .def = {T::kDefaultColour},
       .panel = {.type = kUIColor, .label = {.id = kLampColourLabelId}},
       .missing = PropMissing::kZero,
       .changed = changed},
      {.id = T::kPropCorona,
       .key = "AddCorona",
       .member = fields.addCorona,
       .def = {1.0},
       .panel = {.type = kUICheckbox, .label = {.literal = "Add corona"}},
       .version = since},
      {.id = T::kPropShowCone,
       .key = "ShowCone",
       .member = fields.showCone,
       .def = {1.0},
       .panel = {.type = kUICheckbox,
                 .label = {.literal = "Show area of influence"},
                 .inDefaults = false},
       .version = since},
      {.id = T::kPropShadows,
       .key = "CastShadows",
       .member = fields.castShadows,
       .def = {0.0},
       .panel = {.type = kUICheckbox, .label = {.literal = "Use ray tracing for accurate shadows"}},
       .version = since,
       .changed = changed}};
}

// The version and the order in which a light saves its lamps' settings.
inline PropFileSpec LampFile(const char* colourKey, int32_t version) {
  return {.versionKey = "Version",
          .version = version,
          .order = {colourKey, "Range", "BeamAngle", "CastShadows", "ShowCone", "AddCorona"}};
}
