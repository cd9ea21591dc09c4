#pragma once
// LightParams: what every light keeps of its lamps, whatever it stands on
// (the landscape light on the ground, the house light in a wall): colour,
// reach, beam angle, and the shadow, glow and area-of-influence options.
// A light class derives from it beside its own base; its fields are the
// light's plain fields, declared once for both in the rows of LampRows.
//
// The lamps themselves (the records read from the fixture model) and the
// effects made of them stay with each light: when they are made differs.

#include <cstdint>
#include <vector>

#include "core/proprecord.h"
#include "core/proptable.h"
#include "geometry/angles.h"
#include "objects/general/lighteffects.h"
#include "util/units.h"

class LightParams {
 public:
  static constexpr uint32_t kDefaultColour = 0xFFFFFFFF;
  static constexpr float kDefaultRange = 36.0f;
  static constexpr float kDefaultBeamAngle = 90.0f;
  // The alpha of the area of influence drawn in the plan (100).
  static constexpr uint32_t kConeAlpha = 0x64000000;
  // "Color".
  static constexpr int kColourLabelId = 6266;

  uint32_t GetColour() const { return colour_; }
  float GetRange() const { return range_; }
  float GetBeamAngle() const { return beamAngle_; }
  bool CastsShadows() const { return castShadows_; }
  bool ShowsCone() const { return showCone_; }
  bool AddsCorona() const { return addCorona_; }

 protected:
  // The settings the walkthrough's light effects are made with.
  LightSettings MakeLightSettings(float intensityScale = 1.0f, float coronaScale = 1.0f) const {
    LightSettings settings;
    settings.colour = colour_;
    settings.range = range_;
    settings.beamRadians = beamAngle_ * kDegreesToRadians;
    settings.castShadows = castShadows_;
    settings.addCorona = addCorona_;
    settings.intensityScale = intensityScale;
    settings.coronaScale = coronaScale;
    return settings;
  }

  // A selected light with its area of influence on draws the area of its
  // lamps in the plan, in its colour at alpha 100.
  void DrawInfluence(RenderContext& context, const std::vector<LightRecord>& lamps,
                     bool selected) const {
    if (!selected || !showCone_) return;
    if (LightEffectsService* effects = GetLightEffectsService()) {
      effects->DrawInfluence(context, lamps, (colour_ & 0x00FFFFFF) | kConeAlpha, range_,
                             beamAngle_ * kDegreesToRadians);
    }
  }

  // The rows in which a light of class T shows and keeps its lamps'
  // settings, under T's property ids, in panel order: "Range" (a length,
  // 12 to 480), "Beam angle" (an angle, 10 to 120), "Color", and the check
  // boxes "Add corona", "Show area of influence" (an object's record only)
  // and "Use ray tracing for accurate shadows". The colour is saved under
  // colourKey (a missing key gives 0); the other keys exist from version
  // `since` on. `changed` follows an edit of the range, beam angle, colour
  // or shadows.
  template <class T>
  static std::vector<PropRow<T>> LampRows(const char* colourKey, int32_t since,
                                          void (*changed)(T&)) {
    using Row = PropRow<T>;
    return {Row::Field(T::kPropRange, "Range", static_cast<float T::*>(&LightParams::range_),
                       kDefaultRange)
                .Limits(PropFinite(12.0f, 480.0f))
                .Panel(PropPanel::Number("Range", ValueKind::Length))
                .Since(since)
                .Changed(changed),
            Row::Field(T::kPropBeamAngle, "BeamAngle",
                       static_cast<float T::*>(&LightParams::beamAngle_), kDefaultBeamAngle)
                .Limits(PropFinite(10.0f, 120.0f))
                .Panel(PropPanel::Number("Beam angle", ValueKind::Angle))
                .Since(since)
                .Changed(changed),
            Row::Field(T::kPropColour, colourKey,
                       static_cast<uint32_t T::*>(&LightParams::colour_), kDefaultColour)
                .Panel(PropPanel::Colour(kColourLabelId))
                .Missing(PropMissing::kZero)
                .Changed(changed),
            Row::Field(T::kPropCorona, "AddCorona",
                       static_cast<bool T::*>(&LightParams::addCorona_), 1.0)
                .Panel(PropPanel::Check("Add corona"))
                .Since(since),
            Row::Field(T::kPropShowCone, "ShowCone",
                       static_cast<bool T::*>(&LightParams::showCone_), 1.0)
                .Panel(PropPanel::Check("Show area of influence").ObjectOnly())
                .Since(since),
            Row::Field(T::kPropShadows, "CastShadows",
                       static_cast<bool T::*>(&LightParams::castShadows_))
                .Panel(PropPanel::Check("Use ray tracing for accurate shadows"))
                .Since(since)
                .Changed(changed)};
  }

  // The version and the order in which a light saves its lamps' settings.
  static PropFileSpec LampFile(const char* colourKey, int32_t version) {
    return {.versionKey = "Version",
            .version = version,
            .order = {colourKey, "Range", "BeamAngle", "CastShadows", "ShowCone", "AddCorona"}};
  }

  uint32_t colour_ = kDefaultColour;
  float range_ = kDefaultRange;
  float beamAngle_ = kDefaultBeamAngle;
  bool castShadows_ = false;
  bool showCone_ = true;
  bool addCorona_ = true;
};
