#pragma once
// The property rows the leader labels (CadLabel, CadPlantLabel, Cad3DLabel)
// declare alike, one maker a row, so that each label lists its rows in its
// own panel order. The rows of what every label holds (LabelBase) read its
// fields; the others take the class's field. The arrow is set by its index
// and saved by its name, the font is saved by its family name and the line
// style in its text form. A key missing from a file gives zero (the first
// arrow, the fallback font, the style unchanged), and numbers read that are
// not finite give zero too, except the fill's transparency and colour,
// which give their defaults. Every change rebuilds the label but a
// colour's or the fill's, which only the drawing reads.

#include <QString>
#include <cstdint>

#include "core/proprecord.h"
#include "core/proptable.h"
#include "objects/plan/labelbase.h"
#include "objects/plan/leaderlabel.h"
#include "objects/plan/linestylerow.h"
#include "objects/plan/planfonts.h"
#include "objects/plan/planrender.h"
#include "util/units.h"

namespace leaderlabel {

// The panel texts of the label rows.
inline constexpr int kLeaderTextId = 6398;        // "Text"
inline constexpr int kLeaderStyleId = 6403;       // "Style"
inline constexpr int kLeaderStyleItemsId = 6296;  // "Regular, Italic, Bold, Bold italic"
inline constexpr int kLeaderHeightId = 6407;      // "Height"
inline constexpr int kLeaderAngleId = 6322;       // "Angle"
inline constexpr int kLeaderColourId = 6266;      // "Color"

// The property texts as the labels read them.
inline constexpr PropParsers kLeaderParsers{
    .number = ParseNumber, .integer = ParseInteger, .colour = [](const QString& text, uint32_t) {
      return ParseColour(text);
    }};

// T derives from LabelBase<T>.
template <class T>
struct LeaderRows {
  using Row = PropRow<T>;
  using Base = LabelBase<T>;

  static void Rebuild(T& label) { label.Rebuild(); }

  // The arrow's index (no key of its own) and its name (saved only).
  static Row Arrow(int32_t id) { return Row::Field(id, nullptr, &Base::arrow_).Changed(Rebuild); }
  static Row ArrowName() {
    return Row::Text(
               kPropFileOnly, "ArrowName", [](const T& label) { return ArrowNameOf(label.arrow_); },
               [](T& label, const QString& name) { label.arrow_ = ArrowIndexOf(name); })
        .Missing(PropMissing::kZero);
  }
  static Row LineStyle(int32_t id) {
    return PlanLineStyleRow<T, &Base::lineStyle_>(id).Missing(PropMissing::kZero).Changed(Rebuild);
  }
  static Row Font(int32_t id) {
    return Row::Text(
               id, "Font", [](const T& label) { return GetPlanFontName(label.font_); },
               [](T& label, const QString& name) {
                 label.font_ = FindPlanFont(name, QStringLiteral("Arial"));
               },
               "Arial")
        .Panel(PropPanel::Of(kUIFontListBox, PropText()))
        .Missing(PropMissing::kZero)
        .Changed(Rebuild);
  }
  // A number that rebuilds the label; a number that is not finite reads
  // as zero.
  static Row Number(int32_t id, const char* key, float T::*member, double def) {
    return Row::Field(id, key, member, def)
        .Limits(PropFinite(0.0f, 0.0f))
        .Missing(PropMissing::kZero)
        .Changed(Rebuild);
  }
  static Row ArrowSize(int32_t id) { return Number(id, "ArrowSize", &Base::arrowSize_, 24.0); }
  static Row Text(int32_t id, const char* def) {
    return Row::Field(id, "Text", &Base::text_, def)
        .Multiline()
        .Panel(PropPanel::Of(kUIText, PropText(kLeaderTextId)))
        .Missing(PropMissing::kZero)
        .Changed(Rebuild);
  }
  // A list index saved unsigned and taken back bit for bit.
  static Row Index(int32_t id, const char* key, int T::*member, double def, PropText label) {
    return Row::Field(id, key, member, def)
        .Unsigned()
        .Panel(PropPanel::List(label))
        .Missing(PropMissing::kZero)
        .Changed(Rebuild);
  }
  static Row TextStyle(int32_t id) {
    return Index(id, "TextStyle", &Base::textStyle_, 0.0,
                 PropText(kLeaderStyleId, kLeaderStyleItemsId));
  }
  static Row Outline(int32_t id, int T::*member, double def) {
    return Index(id, "TextOutline", member, def, kOutlineItems);
  }
  static Row Height(int32_t id) {
    return Number(id, "TextHeight", &Base::textHeight_, 36.0)
        .Limits(PropFinite(1.0f, 120.0f))
        .Panel(PropPanel::Number(kLeaderHeightId, ValueKind::Length));
  }
  static Row TextColour(int32_t id) {
    return Row::Field(id, "TextColor", &Base::textColour_, 0xFF000000u)
        .Panel(PropPanel::Colour(kLeaderColourId))
        .Missing(PropMissing::kZero);
  }
  // The fill's records are made with its group (AddFillRecords).
  static Row FillColour(int32_t id, uint32_t T::*member) {
    return Row::Field(id, "FillColor", member, 0xFFFFFFFFu).Missing(PropMissing::kDefault);
  }
  static Row FillTransparency(int32_t id, float T::*member) {
    return Row::Field(id, "FillTransp", member, 100.0)
        .Limits(PropFinite(0.0f, 0.0f))
        .Missing(PropMissing::kDefault);
  }
};

}  // namespace leaderlabel
