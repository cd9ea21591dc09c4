#pragma once
// The property rows the dimensions (CadDim, CadRadialDim) both declare,
// one maker a row. The arrow is set by its index and saved by its name,
// the font by its family name and the line style in its text form; their
// panel records are the leading records (AddLeadingRecords). A missing
// arrow name, line style, text or font gives zero (the first arrow, the
// style unchanged, the fallback font). Every change rebuilds the dimension
// but the colour's, which every draw reads.

#include <QString>
#include <cstdint>

#include "core/proprecord.h"
#include "core/proptable.h"
#include "objects/plan/dimensionbase.h"
#include "objects/plan/dimshared.h"
#include "objects/plan/linestylerow.h"
#include "objects/plan/planfonts.h"
#include "objects/plan/planrender.h"
#include "util/units.h"

namespace dimshared {

inline constexpr int kDimAlignmentId = 6399;  // "Alignment"
inline constexpr int kDimHeightId = 6407;     // "Height"
inline constexpr int kDimColourId = 6266;     // "Color"

// The property texts as the dimensions read them.
inline constexpr PropParsers kDimParsers{.number = ParseFinite, .colour = ParseColour};

// T derives from DimensionBase<T>; the rows of what every dimension holds
// read the base's fields.
template <class T>
struct DimRows {
  using Row = PropRow<T>;
  using Base = DimensionBase<T>;

  static void Rebuild(T& dimension) { dimension.Rebuild(); }

  // The arrow's index (no key of its own) and its name (saved only).
  static Row Arrow(int32_t id) { return Row::Field(id, nullptr, &Base::arrow_).Changed(Rebuild); }
  static Row ArrowName() {
    return Row::Text(
               kPropFileOnly, "ArrowName",
               [](const T& dimension) { return ArrowNameOf(dimension.arrow_); },
               [](T& dimension, const QString& name) { dimension.arrow_ = ArrowIndexOf(name); })
        .Missing(PropMissing::kZero);
  }
  static Row LineStyle(int32_t id) {
    return PlanLineStyleRow<T, &Base::lineStyle_>(id).Missing(PropMissing::kZero).Changed(Rebuild);
  }
  static Row Text(int32_t id) {
    return Row::Field(id, "Text", &Base::text_)
        .Multiline()
        .Missing(PropMissing::kZero)
        .Changed(Rebuild);
  }
  static Row Font(int32_t id) {
    return Row::Text(
               id, "Font", [](const T& dimension) { return GetPlanFontName(dimension.font_); },
               [](T& dimension, const QString& name) {
                 dimension.font_ = FindPlanFont(name, QStringLiteral("Arial"));
               })
        .Missing(PropMissing::kZero)
        .Changed(Rebuild);
  }
  // A number that rebuilds the dimension; one read that is not finite
  // gives what a missing key gives.
  static Row Number(int32_t id, const char* key, float T::*member, double def,
                    PropMissing missing) {
    return Row::Field(id, key, member, def)
        .Limits(PropFinite(0.0f, 0.0f))
        .Missing(missing)
        .Changed(Rebuild);
  }
  static Row Align(int32_t id, double def, const char* items) {
    return Row::Field(id, "TextAlign", &Base::align_, def)
        .Panel(PropPanel::List(PropText(kDimAlignmentId, items)))
        .Missing(PropMissing::kZero)
        .Changed(Rebuild);
  }
  static Row Height(int32_t id, PropMissing missing) {
    return Number(id, "TextHeight", &Base::textHeight_, 36.0, missing)
        .Limits(PropFinite(1.0f, 120.0f))
        .Panel(PropPanel::Number(kDimHeightId, ValueKind::Length));
  }
  static Row Colour(int32_t id, PropMissing missing) {
    return Row::Field(id, "TextColor", &Base::textColour_, 0xFF000000u)
        .Panel(PropPanel::Colour(kDimColourId))
        .Missing(missing);
  }
};

}  // namespace dimshared
