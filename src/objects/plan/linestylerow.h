#pragma once
// The row of a plan line style that an annotation keeps in a field: saved
// under "LineStyle" in its text form and set from it (a text that does not
// parse leaves the style as it was), a new style's text its default.

#include <QString>
#include <cstdint>

#include "core/proptable.h"
#include "objects/plan/planrender.h"

// kStyle is the field, of T or of a base of T.
template <class T, auto kStyle>
PropRow<T> PlanLineStyleRow(int32_t id) {
  return PropRow<T>::Text(
      id, "LineStyle", [](const T& object) { return LineStyleText(object.*kStyle); },
      [](T& object, const QString& text) { ApplyLineStyleText(object.*kStyle, text); },
      kNewLineStyleText);
}
