/*
 * Turns stored float values into display text and typed text back into stored values. Formatting
 * enters at FormatValue, which picks a formatter by kind; the formatters convert to the user's
 * units and leave the digits and the trimming of zeros to FormatNumber. Lengths are read by a
 * small hand-written parser: ParseLength and TryParseValue try the grammar of the user's unit
 * system first and the other one second. Each grammar piece works on a copy of the cursor and
 * writes it back on success, so a failed attempt can be followed by another from the same place.
 * The application services must be reachable before a length is formatted or read, because the
 * unit system is asked for on each call.
 */
#include "util/units.h"

#include <QLocale>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/textutil.h"

namespace {

// Conversion constants, exactly as the program has always used them.
constexpr double kMetresPerInch = 0.025400000025908;
// The reciprocal of kMetresPerInch, used for reading where that one is used for display. Change
// the two together, or a typed metre length would no longer show as it was typed.
constexpr double kInchesPerMetre = 39.3700787;
// The square of kMetresPerInch, and below it the cube.
constexpr double kSquareMetresPerSquareInch = 0.0006451600013161263;
constexpr double kCubicMetresPerCubicInch = 1.6387064050144414e-05;
constexpr double kFeetPerInch = 0.08333333333333333;
constexpr double kSquareFeetPerSquareInch = 0.006944444444444444;
constexpr double kCubicFeetPerCubicInch = 0.0005787037037037037;
constexpr double kCubicMetresPerCubicFoot = 0.0283168466;
constexpr float kGallonsPerCubicFoot = 7.4805193f;
constexpr float kLitresPerGallon = 3.7854118f;
constexpr float kDegreesPerRadian = 57.2957763671875f;

// Below this an inch value, a denominator or an inch remainder counts as 0.
constexpr float kZero = 0.00001f;
// The centimetre threshold (metres) and the bearing tolerances (degrees).
constexpr float kTenth = 0.1f;

// Decimal counts are capped here so that a number text stays short.
constexpr int kMaxDecimals = 100;

constexpr char16_t kDegreeSign = u'\u00B0';
constexpr char16_t kInchMark = u'"';

// Strings of the string table.
constexpr int kIdTimeRemainingMinutes = 7195;
constexpr int kIdTimeRemainingOneMinute = 7196;
constexpr int kIdTimeRemainingSeconds = 7197;

bool IsMetric() { return GetAppServices()->IsMetric(); }

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Round half away from zero: add 0.5 to a positive value, subtract it from
// a zero or negative one, then cut the fraction. A zero result is +0 so that
// it never formats as "-0".
double RoundHalfAway(double v) { return (v > 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5)) + 0.0; }

// Whole numbers for "%d" texts, kept inside the int range.
int ClampToInt(double v) {
  // NaN compares false with both bounds and would reach the cast, which is undefined for it, so it
  // is sorted out first.
  if (std::isnan(v)) return 0;
  // The bounds stay one inside the int range so that a caller may still add a carry of 1, as
  // FormatFeetInches does with ++feet, without overflow.
  if (v >= static_cast<double>(INT_MAX - 1)) return INT_MAX - 1;
  if (v <= static_cast<double>(INT_MIN + 1)) return INT_MIN + 1;
  return static_cast<int>(v);
}
int RoundToInt(double v) { return ClampToInt(RoundHalfAway(v)); }
int TruncToInt(double v) { return ClampToInt(std::trunc(v)); }

// A double as a float; values beyond the float range become infinite.
float ToFloat(double v) {
  // Converting a double outside the float range is undefined in C++, so the range is tested before
  // the cast. NaN fails both tests and passes through as NaN.
  if (v > static_cast<double>(FLT_MAX)) return HUGE_VALF;
  if (v < -static_cast<double>(FLT_MAX)) return -HUGE_VALF;
  return static_cast<float>(v);
}

// A read value that is no finite float is no value: 0.
float FiniteOrZero(double v) {
  float f = ToFloat(v);
  return std::isfinite(f) ? f : 0.0f;
}

// The decimal number at the start of a text, as the C library reads one:
// leading white space, an optional sign, digits with an optional point and
// an optional exponent. 0 when the text does not start with a number.
double LeadingDecimal(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  qsizetype start = i;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  int digits = 0;
  while (i < text.size() && IsAsciiDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == u'.') {
    ++i;
    while (i < text.size() && IsAsciiDigit(text[i])) ++i, ++digits;
  }
  // A lone sign or point, as in "-" or ".", has no digits and is no number.
  if (digits == 0) return 0.0;
  // The exponent is looked at through a second index, and i moves on only when a digit follows. In
  // "2e" or "2 e5" the number is therefore 2, and the rest of the text is left out of the
  // conversion.
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    qsizetype j = i + 1;
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
    if (j < text.size() && IsAsciiDigit(text[j])) {
      while (j < text.size() && IsAsciiDigit(text[j])) ++j;
      i = j;
    }
  }
  return platform::ParseCDouble(text.mid(start, i - start));
}

// A string-table text with its "%d" replaced by the number. The text is
// data, so it is never used as a printf format.
QString WithNumber(int id, long long number) {
  QString text = platform::LoadString(id);
  qsizetype at = text.indexOf(QLatin1String("%d"));
  // Only the first "%d" is replaced; a text without one is returned as it is.
  if (at >= 0) text.replace(at, 2, QString::number(number));
  return text;
}

QString Literal(const char* text) { return QString::fromLatin1(text); }

// The locale's native digit zero as a code point ('0' when it has none).
char32_t NativeZero(const QLocale& locale) {
  // Read as a code point, not as a QChar, because the digits of some scripts lie beyond U+FFFF and
  // take two UTF-16 units.
  QList<uint> zero = locale.zeroDigit().toUcs4();
  return zero.isEmpty() ? U'0' : static_cast<char32_t>(zero.first());
}

QString DecimalSeparator(const QLocale& locale) {
  QString separator = locale.decimalPoint();
  return separator.isEmpty() ? QStringLiteral(".") : separator;
}

QString ThousandsSeparator(const QLocale& locale) {
  QString separator = locale.groupSeparator();
  return separator.isEmpty() ? QStringLiteral(",") : separator;
}

}  // namespace

// --- Formatting -------------------------------------------------------------

QString FormatNumber(float value, int decimals) {
  decimals = std::min(decimals, kMaxDecimals);
  QString text = platform::CFormat("%.*f", decimals, static_cast<double>(value));
  // The point test protects whole numbers: without it "100" would lose its zeros and become "1".
  // An infinite value has no point in its text either and passes unchanged.
  if (text.contains(u'.')) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  return text;
}

QString FormatValue(ValueKind kind, float value, int decimals) {
  switch (kind) {
    case ValueKind::Number:
      return FormatNumber(value, decimals);
    case ValueKind::Length:
      return FormatLength(value, decimals, false);
    case ValueKind::SmallLength:
      return FormatLength(value, decimals, true);
    case ValueKind::Angle:
      // With no decimals the angle goes through RoundToInt, which takes 2.5 to 3, whereas "%.0f"
      // rounds an exact half to the even neighbour and would give 2.
      if (decimals == 0) return QString::number(RoundToInt(value)) + QChar(kDegreeSign);
      return FormatNumber(value, decimals) + QChar(kDegreeSign);
    case ValueKind::Seconds:
      return FormatNumber(value, decimals) + Literal(" s");
    case ValueKind::Speed:
      return FormatSpeed(value, decimals);
    case ValueKind::Area:
      return FormatArea(value, decimals);
    case ValueKind::Volume:
      return FormatVolume(value, decimals);
    case ValueKind::LiquidVolume:
      return FormatLiquidVolume(value, decimals);
  }
  return {};
}

QString FormatLength(float inches, int decimals, bool smallLength) {
  if (IsMetric()) return FormatMetricLength(inches, decimals, smallLength);
  return FormatFeetInches(inches, decimals, smallLength);
}

QString FormatMetricLength(float inches, int decimals, bool millimetres) {
  // At least two decimals are computed, but FormatNumber still trims zeros, so 2 m shows as "2 m".
  // Whole millimetres ignore the count.
  decimals = std::max(decimals, 2);
  float m = ToFloat(inches * kMetresPerInch);
  if (millimetres) return FormatNumber(m * 1000.0f, 0) + Literal(" mm");
  // The threshold is tested on the unrounded metres, without regard to sign: 3.9 inches are
  // 0.09906 m and show as "9.91 cm".
  if (std::fabs(m) < kTenth) return FormatNumber(m * 100.0f, decimals) + Literal(" cm");
  return FormatNumber(m, decimals) + Literal(" m");
}

QString FormatFeetInches(float inches, int decimals, bool inchesOnly) {
  const QString zeroInchesText = QStringLiteral("0\"");
  if (inchesOnly) {
    if (std::fabs(inches) < kZero) return zeroInchesText;
    return FormatNumber(inches, decimals) + QChar(kInchMark);
  }

  // The sign is set aside and the split is done on the absolute value, so that -66.5 gives 5 feet
  // and 6.5 inches with one leading minus, not a minus on each part.
  bool negative = inches < 0.0f;
  float a = std::fabs(inches);
  int feet = TruncToInt(a / 12.0f);
  float rest = a - static_cast<float>(feet) * 12.0f;

  QString inchText = FormatNumber(rest, decimals);
  // The rounded text is read back, because the decisions below must rest on what the user will see
  // and not on the exact rest. With one decimal, 71.999 inches split into 5 feet and 11.999, which
  // prints as "12"; the carry makes that 6' instead of 5'-12".
  double inchValue = platform::ParseCDouble(inchText);
  if (std::fabs(inchValue - 12.0) < kZero) {
    // The rest rounded up to a whole foot.
    inchText = QStringLiteral("0");
    inchValue = 0.0;
    ++feet;
  }
  bool zeroInches = std::fabs(inchValue) < kZero;
  inchText += QChar(kInchMark);

  QString sign = negative ? QStringLiteral("-") : QString();
  if (feet > 0) {
    if (zeroInches) return sign + QString::number(feet) + u'\'';
    return sign + QString::number(feet) + QStringLiteral("'-") + inchText;
  }
  // Less than a foot with inches that print as zero gives a plain 0", without the sign, so a tiny
  // negative length does not show as -0".
  if (zeroInches) return zeroInchesText;
  return sign + inchText;
}

QString FormatSpeed(float feetPerSecond, int decimals) {
  if (IsMetric()) {
    // Feet go to inches first so that the one metre factor serves here too: 10 ft/s are 120
    // inches, shown as 3.048 m/s with three decimals.
    double metresPerSecond = static_cast<double>(feetPerSecond * 12.0f) * kMetresPerInch;
    return FormatNumber(ToFloat(metresPerSecond), decimals) + Literal(" m/s");
  }
  return FormatNumber(feetPerSecond, decimals) + Literal(" f/s");
}

QString FormatArea(float squareInches, int decimals) {
  if (IsMetric()) {
    // The area is converted through the side of a square of the same size, which needs just the
    // length factor: 1550 square inches have a side of about 39.37 inches, or 1 m, and so give 1
    // sq m.
    float side = ToFloat(std::sqrt(squareInches) * kMetresPerInch);
    return FormatNumber(side * side, decimals) + Literal(" sq m");
  }
  return FormatNumber(squareInches / 144.0f, decimals) + Literal(" sq ft");
}

QString FormatVolume(float cubicInches, int decimals) {
  float cubicFeet = cubicInches / 1728.0f;
  if (IsMetric()) {
    return FormatNumber(ToFloat(cubicFeet * kCubicMetresPerCubicFoot), decimals) + Literal(" cu m");
  }
  return FormatNumber(cubicFeet, decimals) + Literal(" cu ft");
}

QString FormatLiquidVolume(float cubicInches, int decimals) {
  // 1728 cubic inches make one cubic foot, so that volume gives about 7.48 gallons, or 28.32
  // litres after the metric step.
  float gallons = cubicInches * kGallonsPerCubicFoot / 1728.0f;
  if (IsMetric()) return FormatNumber(gallons * kLitresPerGallon, decimals) + Literal(" L");
  return FormatNumber(gallons, decimals) + Literal(" gals.");
}

// Converts with a factor per kind and then rounds, so the result is meant for showing and loses
// precision if it is stored back. A length of 31 inches gives 3 in feet (2.583 rounded) and 0.8 in
// metres (0.7874 rounded).
float ToDisplayUnits(ValueKind kind, float value) {
  double factor = 0.0;
  bool metric = IsMetric();
  switch (kind) {
    case ValueKind::Length:
    case ValueKind::SmallLength:
      factor = metric ? kMetresPerInch : kFeetPerInch;
      break;
    case ValueKind::Area:
      factor = metric ? kSquareMetresPerSquareInch : kSquareFeetPerSquareInch;
      break;
    case ValueKind::Volume:
      factor = metric ? kCubicMetresPerCubicInch : kCubicFeetPerCubicInch;
      break;
    default:
      return value;
  }
  double product = value * factor;
  // Multiplying by ten before rounding and dividing afterwards keeps one decimal.
  if (metric) return ToFloat(RoundHalfAway(product * 10.0) / 10.0);
  return ToFloat(std::floor(product + 0.5) + 0.0);
}

QString FormatRoundedValue(ValueKind kind, float value) {
  float shown = ToDisplayUnits(kind, value);
  bool metric = IsMetric();
  switch (kind) {
    case ValueKind::Length:
    case ValueKind::SmallLength:
      // The value is already rounded to the decimals asked for here, so FormatNumber only writes
      // it out; a whole metre value loses its ".0" and shows as "3 m".
      return metric ? FormatNumber(shown, 1) + Literal(" m")
                    : FormatNumber(shown, 0) + Literal(" ft");
    case ValueKind::Area:
      return metric ? FormatNumber(shown, 1) + Literal(" sq m")
                    : FormatNumber(shown, 0) + Literal(" sq ft");
    case ValueKind::Volume:
      return metric ? FormatNumber(shown, 1) + Literal(" cu m")
                    : FormatNumber(shown, 0) + Literal(" cu ft");
    default:
      return FormatNumber(shown, 0);
  }
}

QString FormatAge(float months, float cap, bool decimalYears) {
  // Compared before the cap is applied, since afterwards the two could not be told apart. An age
  // equal to the cap gets no "+". With a cap of 24, 30 months become m = 24 and show as "2+
  // years".
  bool capped = months > cap;
  const char* suffix = capped ? "+" : "";
  // The singular texts turn plural when capped: "1 year" but "1+ years".
  const char* plural = capped ? "s" : "";
  float m = std::min(months, cap);
  // The branches below work on the rounded month count, so 11.6 months already counts as 12 and
  // shows as "1 year".
  int n = RoundToInt(m);
  if (n == 1) return platform::CFormat("1%s month%s", suffix, plural);
  if (n < 12) return platform::CFormat("%d%s months", n, suffix);
  if (n == 12) return platform::CFormat("1%s year%s", suffix, plural);
  if (decimalYears) {
    double years = static_cast<double>(static_cast<float>(n) / 12.0f);
    if (n % 12 == 0) return platform::CFormat("%.0f%s years", years, suffix);
    return platform::CFormat("%.1f%s years", years, suffix);
  }
  return platform::CFormat("%d%s years", RoundToInt(m / 12.0f), suffix);
}

QString FormatTimeRemaining(unsigned seconds) {
  // The division cuts, so 179 seconds still show as 2 minutes.
  if (seconds > 120) return WithNumber(kIdTimeRemainingMinutes, seconds / 60);
  // From 56 to 120 seconds the one-minute text is used, which has its own string because it
  // carries no number.
  if (seconds >= 56) return platform::LoadString(kIdTimeRemainingOneMinute);
  // The step is added even to an exact multiple of five: 54 gives (10 + 1) * 5 = 55, and 55 gives
  // 60. The smallest number shown is 5, for 0 to 4 seconds.
  return WithNumber(kIdTimeRemainingSeconds, (seconds / 5 + 1) * 5);
}

QString FormatBearing(const Point3& direction, const Point3& north) {
  // Turn the direction so that north would lie along +z.
  Matrix4 turn;
  turn.SetIdentity();
  turn.RotateY(-AngleInGroundPlanePlus90(north));
  Point3 turned = Point3::Transform(direction, turn);

  // Degrees clockwise from north: 90 east, 180 south, 270 west.
  float d = WrapAngle2Pi(AngleInGroundPlanePlus90(turned)) * kDegreesPerRadian;

  // The full-circle angle is folded into a half (N or S) and an angle x of 0 to 90 measured from
  // that half's axis. So 330 becomes 30 in the north half, 135 becomes 45 in the south half on the
  // east side, and 200 becomes 20 in the south half on the west side.
  bool northHalf = true;
  float x = d;
  if (d >= 270.0f) {
    x = 360.0f - d;
  } else if (d > 90.0f) {
    northHalf = false;
    x = d <= 180.0f ? 180.0f - d : d - 180.0f;
  }

  // Within 0.1 degree of due north or due south there is no east-west
  // letter, on either side: a direction a hair west of north must not show
  // as "N 0°0'0\" W".
  const char* letter;
  if (northHalf) {
    // North lies at both ends of the range, so closeness is tested at 0 and at 360; south needs
    // one test around 180.
    bool dueNorth = d <= kTenth || 360.0f - d <= kTenth;
    letter = dueNorth ? "" : (d <= 90.0f ? " E" : " W");
  } else {
    letter = std::fabs(d - 180.0f) < kTenth ? "" : (d <= 180.0f ? " E" : " W");
  }

  DegreesMinutesSeconds dms = DegreesToDms(x);
  // The bytes C2 B0 are the degree sign in UTF-8.
  return platform::CFormat("%s %d\xC2\xB0%d'%d\"%s", northHalf ? "N" : "S", dms.degrees,
                           dms.minutes, dms.seconds, letter);
}

DegreesMinutesSeconds DegreesToDms(float degrees) {
  DegreesMinutesSeconds out;
  out.degrees = TruncToInt(degrees);
  float m = (degrees - static_cast<float>(out.degrees)) * 60.0f;
  out.minutes = TruncToInt(m);
  // Only the seconds are rounded; degrees and minutes are cut, so their fractions pass down to the
  // next part.
  out.seconds = RoundToInt((m - static_cast<float>(out.minutes)) * 60.0f);
  // Carries run from seconds up to degrees, and the order matters because each one can cause the
  // next. For 29.99999 the parts are 29, 59 and 60; the seconds carry makes the minutes 60, and
  // that carry makes the degrees 30.
  if (out.seconds == 60) {
    out.seconds = 0;
    ++out.minutes;
  }
  if (out.minutes == 60) {
    out.minutes = 0;
    ++out.degrees;
  }
  if (out.degrees == 360) out.degrees = 0;
  return out;
}

QString FormatLocaleNumber(double value, bool currency) {
  // The number goes to the locale formatter as a text with six decimals,
  // and a half of the last digit shown rounds away from zero, as it does
  // on such a text: 2.675 shows as 2.68 although the nearest double is a
  // little below it. Beyond 1e9 the six decimals are no longer exact.
  double v = platform::ParseCDouble(platform::CFormat("%f", value));
  // The nudge goes away from zero on either side and is smaller than the sixth decimal, so it tips
  // an exact half without changing other digits shown.
  if (std::fabs(v) < 1e9 && v != 0.0) v += std::copysign(1e-7, v);
  QLocale locale;
  if (currency) return locale.toCurrencyString(v);
  return locale.toString(v, 'f', 2);
}

// --- Reading ----------------------------------------------------------------

float ParseValue(ValueKind kind, QStringView text) {
  switch (kind) {
    case ValueKind::Length:
    case ValueKind::SmallLength:
      return ParseLength(text);
    case ValueKind::Speed:
      // Speeds are typed in the length grammar, read as a distance per second: a bare 10 in feet
      // is 120 inches, and dividing by 12 gives back 10 ft/s.
      return ParseLength(text) / 12.0f;
    case ValueKind::Number:
    case ValueKind::Angle:
    case ValueKind::Seconds:
    case ValueKind::Area:
    case ValueKind::Volume:
      return FiniteOrZero(LeadingDecimal(text));
    default:
      return 0.0f;
  }
}

bool TryParseValue(ValueKind kind, QStringView text, float& value) {
  if (text.trimmed().isEmpty()) return false;
  double read = 0.0;
  switch (kind) {
    case ValueKind::Length:
    case ValueKind::SmallLength:
    case ValueKind::Speed: {
      float inches = 0.0f;
      QStringView cursor = text;
      // A failed grammar leaves the cursor alone, so the second one starts at the beginning of the
      // text again.
      const bool ok = IsMetric()
                          ? ParseMetricLength(cursor, inches) || ParseImperialLength(cursor, inches)
                          : ParseImperialLength(cursor, inches) || ParseMetricLength(cursor, inches);
      if (!ok) return false;
      read = kind == ValueKind::Speed ? inches / 12.0 : inches;
      break;
    }
    case ValueKind::Number:
    case ValueKind::Angle:
    case ValueKind::Seconds:
    case ValueKind::Area:
    case ValueKind::Volume: {
      QStringView rest = text.trimmed();
      if (!rest.isEmpty() && (rest[0] == u'+' || rest[0] == u'-')) rest = rest.mid(1);
      // A number starts with a digit, or with a point and a digit.
      const bool startsWithNumber =
          !rest.isEmpty() && (IsAsciiDigit(rest[0]) ||
                              (rest[0] == u'.' && rest.size() > 1 && IsAsciiDigit(rest[1])));
      // LeadingDecimal returns 0 both for "0" and for text that is no number, so the start is
      // checked here to tell the two apart. Text after the number is accepted: "12 abc" reads as
      // 12.
      if (!startsWithNumber) return false;
      read = LeadingDecimal(text);
      break;
    }
    default:
      value = 0.0f;
      return true;
  }
  // Checked before value is written, so the caller's variable keeps its content whenever the
  // result is false.
  const float f = ToFloat(read);
  if (!std::isfinite(f)) return false;
  value = f;
  return true;
}

float ParseLength(QStringView text) {
  float inches = 0.0f;
  QStringView cursor = text;
  bool read;
  // The order decides what both grammars accept: a bare 5 is 5 m (about 196.85 inches) in the
  // metric order and 5 feet (60 inches) in the other. Text with a mark of the other system fails
  // the first grammar, so "50 cm" still gives 19.685 inches for a user of feet.
  if (IsMetric()) {
    read = ParseMetricLength(cursor, inches) || ParseImperialLength(cursor, inches);
  } else {
    read = ParseImperialLength(cursor, inches) || ParseMetricLength(cursor, inches);
  }
  if (!read) return 0.0f;
  return FiniteOrZero(inches);
}

float ParseBearing(QStringView text) {
  QStringView t = SkipBlanksAndTabs(text);
  if (t.isEmpty()) return 0.0f;
  QChar first = t[0].toUpper();
  if (first != u'N' && first != u'S') return 0.0f;
  bool south = first == u'S';
  t = t.mid(1);

  // Degrees, minutes and seconds; -1 while not given.
  float parts[3] = {-1.0f, -1.0f, -1.0f};
  for (int i = 0; i < 3 && !t.isEmpty(); ++i) {
    float number = 0.0f;
    if (!ParseNumber(t, number)) break;
    number = std::clamp(number, 0.0f, 359.99f);
    QChar next = t.isEmpty() ? QChar() : t[0];
    // A marked number goes to the part its mark names, whatever its position, so "N 30' E" is half
    // a degree.
    int marked = next == kDegreeSign ? 0 : next == u'\'' ? 1 : next == u'"' ? 2 : -1;
    if (marked >= 0) {
      parts[marked] = number;
      t = t.mid(1);
      continue;
    }
    // Unmarked numbers must be followed by a space, E, W or the end. Anything else stops the
    // reading, and that number is dropped.
    QChar upper = next.toUpper();
    if (t.isEmpty() || next == u' ' || upper == u'E' || upper == u'W') {
      // An unmarked number fills the first part still missing.
      for (float& part : parts) {
        if (part < 0.0f) {
          part = number;
          break;
        }
      }
      if (next == u' ') {
        t = t.mid(1);
        continue;
      }
    }
    break;
  }

  t = SkipBlanksAndTabs(t);
  QChar letter = t.isEmpty() ? QChar() : t[0].toUpper();
  // Parts still missing become 0 before the sum; a leftover -1 would otherwise subtract from the
  // angle.
  for (float& part : parts) part = std::max(part, 0.0f);
  float a = parts[0] + parts[1] / 60.0f + parts[2] / 3600.0f;
  if (south) {
    // South counts back from 180 for east and onwards otherwise: "S 30 E" is 150, while "S 30 W"
    // and "S 30" are both 210.
    a = letter == u'E' ? 180.0f - a : 180.0f + a;
  } else if (letter == u'W' && a <= 90.0f) {
    a = 360.0f - a;
  }
  return WrapDegrees360(a);
}

float ParseAge(QStringView text) {
  // The number is taken as years at first, and the letter scan corrects that: "6 months" starts as
  // 72 and the "m" divides it back to 6.
  float v = ToFloat(LeadingDecimal(text) * 12.0);
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text[i];
    if (IsAsciiDigit(c) || c.isSpace() || c == u'.') continue;
    if (c == u'm') return FiniteOrZero(v / 12.0f);  // the number was months
    if (c == u'y') {
      // Years, then the months after the word.
      qsizetype j = i + 1;
      while (j < text.size() && !IsAsciiDigit(text[j]) && !text[j].isSpace() && text[j] != u'.') {
        ++j;
      }
      // For "2y6m" the 24 months of the years are kept and the scan stops at the 6, giving 30. The
      // unit after the second number is not looked at; it counts as months.
      return FiniteOrZero(v + LeadingDecimal(text.mid(j)));
    }
  }
  return FiniteOrZero(v);
}

QString LocaleNumberChars(bool withThousands) {
  QLocale locale;
  char32_t zero = NativeZero(locale);
  QString chars;
  // The ten native digits are taken as consecutive code points starting at zero. The ASCII digits
  // are added as well, so both ways of typing are accepted.
  for (char32_t digit = zero; digit < zero + 10; ++digit) chars += QString::fromUcs4(&digit, 1);
  chars += QStringLiteral("0123456789");
  chars += DecimalSeparator(locale);
  if (withThousands) chars += ThousandsSeparator(locale);
  return chars;
}

bool IsNumberChar(QChar c) { return LocaleNumberChars(true).contains(c); }

float ParseLocaleNumber(QStringView text) {
  QLocale locale;
  QString allowed = LocaleNumberChars(false);
  QString kept;
  for (QChar c : SkipBlanksAndTabs(text)) {
    // The filter runs per UTF-16 unit. A digit made of two units still survives, because both
    // halves occur in the allowed set, and toUcs4 below joins them again.
    if (allowed.contains(c)) kept += c;
  }
  // Thousands separators are already filtered out here, so the points that remain stand for the
  // decimal separator.
  kept.replace(DecimalSeparator(locale), QStringLiteral("."));

  // Native digits become ASCII digits of the same value.
  char32_t zero = NativeZero(locale);
  QString ascii;
  for (uint code : kept.toUcs4()) {
    char32_t c = static_cast<char32_t>(code);
    bool native = c >= zero && c < zero + 10 && !(c >= U'0' && c <= U'9');
    if (native) c = U'0' + (c - zero);
    ascii += QString::fromUcs4(&c, 1);
  }
  return FiniteOrZero(platform::ParseCDouble(ascii));
}

// --- Grammar pieces ---------------------------------------------------------

bool ParseNumber(QStringView& cursor, float& value) {
  QStringView t = SkipSpaces(cursor);
  qsizetype i = 0;
  int digits = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    QChar c = t[i];
    if (IsAsciiDigit(c)) {
      ++digits;
    } else if (c == u'.') {
      // Fails the whole read instead of stopping at the second point, and leaves the cursor and
      // value untouched.
      if (point) return false;  // "1.2.3" is no number
      point = true;
    } else {
      break;  // the degree sign or anything else ends the number
    }
  }
  if (digits == 0) return false;
  value = ToFloat(platform::ParseCDouble(t.left(i)));
  cursor = t.mid(i);
  return true;
}

bool MatchKeyword(QStringView& cursor, QStringView word) {
  QStringView t = SkipSpaces(cursor);
  // Matches a prefix without looking for the end of the word: in "5 metres" the "m" matches and
  // "etres" is left, which the end check of the caller rejects.
  if (!t.startsWith(word, Qt::CaseInsensitive)) return false;
  cursor = t.mid(word.size());
  return true;
}

bool ParseSign(QStringView& cursor, float& sign) {
  QStringView t = SkipSpaces(cursor);
  // The length parsers ignore the result and set sign to 1 beforehand, so a missing sign means
  // positive.
  if (t.isEmpty() || (t[0] != u'+' && t[0] != u'-')) return false;
  sign = t[0] == u'-' ? -1.0f : 1.0f;
  cursor = t.mid(1);
  return true;
}

bool ParseFraction(QStringView& cursor, float& value) {
  QStringView t = cursor;
  float numerator = 0.0f;
  float denominator = 0.0f;
  if (!ParseNumber(t, numerator)) return false;
  t = SkipSpaces(t);
  if (t.isEmpty() || t[0] != u'/') return false;
  t = t.mid(1);
  if (!ParseNumber(t, denominator)) return false;
  // A zero denominator still counts as a fraction that was read, with the value 0, so "5 1/0" is
  // 5.
  value = std::fabs(denominator) < kZero ? 0.0f : numerator / denominator;
  cursor = t;
  return true;
}

bool ParseMixedNumber(QStringView& cursor, float& value) {
  // The fraction is tried first, because reading a plain number from "1/2" would take the 1 and
  // leave "/2" behind. "5 1/2" fails here, as no slash follows the 5, and goes on as 5 plus 0.5.
  if (ParseFraction(cursor, value)) return true;
  QStringView t = cursor;
  float whole = 0.0f;
  if (!ParseNumber(t, whole)) return false;
  float fraction = 0.0f;
  if (ParseFraction(t, fraction)) whole += fraction;  // "5 1/2"
  value = whole;
  cursor = t;
  return true;
}

bool ParseMetricLength(QStringView& cursor, float& inches) {
  QStringView t = cursor;
  float sign = 1.0f;
  ParseSign(t, sign);
  float number = 0.0f;
  if (!ParseMixedNumber(t, number)) return false;
  float v = ToFloat(number * kInchesPerMetre);
  // The longer units come before "m"; otherwise "mm" would match "m" and the second letter would
  // fail the end check.
  if (MatchKeyword(t, u"mm")) {
    v /= 1000.0f;
  } else if (MatchKeyword(t, u"cm")) {
    v /= 100.0f;
  } else {
    MatchKeyword(t, u"m");
  }
  t = SkipSpaces(t);
  if (!t.isEmpty()) return false;
  inches = v * sign;
  cursor = t;
  return true;
}

bool ParseFeetPart(QStringView& cursor, float& inches) {
  QStringView t = cursor;
  float feet = 0.0f;
  if (!ParseMixedNumber(t, feet)) return false;
  // A hyphen alone also marks feet, so "5-6" is 5 feet 6 inches. This works because ParseNumber
  // never takes a sign, which leaves the hyphen for this test.
  if (MatchKeyword(t, u"'") || MatchKeyword(t, u"`") || MatchKeyword(t, u"ft") ||
      MatchKeyword(t, u"-")) {
    MatchKeyword(t, u"-");  // "5' - 6"
  } else if (!SkipSpaces(t).isEmpty()) {
    // Without a feet mark only a lone number at the end is feet.
    return false;
  }
  inches = feet * 12.0f;
  cursor = t;
  return true;
}

bool ParseInchesPart(QStringView& cursor, float& inches) {
  QStringView t = cursor;
  float v = 0.0f;
  if (!ParseMixedNumber(t, v)) return false;
  // Both marks are optional here, since "5'6" needs none; a bare number reaches this piece only
  // after ParseFeetPart has had the first chance to take it as feet.
  MatchKeyword(t, u"\"");
  MatchKeyword(t, u"in");
  t = SkipSpaces(t);
  if (!t.isEmpty()) return false;
  inches = v;
  cursor = t;
  return true;
}

bool ParseImperialLength(QStringView& cursor, float& inches) {
  QStringView t = cursor;
  float sign = 1.0f;
  ParseSign(t, sign);
  float v = 0.0f;
  // For 5'6.5" the feet part gives 60 and the inches part adds 6.5. Missing inches are no error: t
  // then stays behind the feet mark, and the end check below decides whether other text follows.
  if (ParseFeetPart(t, v)) {
    float more = 0.0f;
    if (ParseInchesPart(t, more)) v += more;
  } else if (!ParseInchesPart(t, v)) {
    return false;
  }
  t = SkipSpaces(t);
  if (!t.isEmpty()) return false;
  // The sign covers the whole length, so a minus before 5'6" gives -66 and not -60 + 6.
  inches = v * sign;
  cursor = t;
  return true;
}
