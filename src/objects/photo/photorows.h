#pragma once
// Property rows that several photo objects declare alike. Private to the
// photo objects' sources.
//
// The class is given as the template argument; a field of a base class is
// passed as the base's member.

#include <cstdint>

#include "core/proptable.h"
#include "objects/photo/photoshaperecords.h"
#include "util/units.h"

namespace photo_rows {

inline constexpr int kWidthLabelId = 6373;  // "Width"
// The strips' width slider ends here, below the width's maximum.
inline constexpr float kStripWidthSliderMax = 24.0f;

// "Persp": the field of view of an accessory, the elevation of a strip, in
// degrees within the class's kMinPersp to kMaxPersp; a key missing from a
// file, or a number that is not finite, gives the default. Shown for an
// object only.
template <class T>
PropRow<T> PerspRow(int32_t id, float T::*field, float def) {
  return PropRow<T>::Field(id, "Persp", field, def)
      .Limits(PropClamped(T::kMinPersp, T::kMaxPersp))
      .Panel(PropPanel::Number(photo_records::kPerspectiveId, ValueKind::Angle).ObjectOnly())
      .Missing(PropMissing::kDefault);
}

// The strips' width and elevation: a change sweeps the strip again. The
// default lists show the width under another label, made by hand.
template <class T>
PropRow<T> StripWidthRow(float T::*field) {
  return PropRow<T>::Field(T::kPropWidth, "Width", field, T::kDefaultWidth)
      .Limits(PropClamped(T::kMinWidth, T::kMaxWidth))
      .Panel(
          PropPanel::Number(kWidthLabelId).Sliders(T::kMinWidth, kStripWidthSliderMax).ObjectOnly())
      .Missing(PropMissing::kDefault)
      .Changed([](T& strip) { strip.Rebuild(); });
}
template <class T>
PropRow<T> StripPerspRow(float T::*field) {
  return PerspRow<T>(T::kPropPersp, field, T::kDefaultPersp).Changed([](T& strip) {
    strip.Rebuild();
  });
}

}  // namespace photo_rows
