#pragma once
// Units and value formatting: every number that the user sees or types.
//
// Inside a design every value is stored as a float in fixed internal units
// (inch, square inch, cubic inch, foot per second, degree, second, month).
// The functions here turn a stored value into display text in the user's
// unit system and read typed text back into internal units. The unit
// system is read from the application (AppServices::IsMetric) on every
// call; nothing is cached.
//
// Display texts always use a point as decimal mark, whatever the user's
// locale; only the locale-number functions at the end follow the locale.
// Display values round half away from zero.

#include <QString>
#include <QStringView>

struct Point3;

// What a value is. The numbers are fixed: property controls and many
// callers pass them as plain integers.
enum class ValueKind : int {
  Number = 0,        // plain number
  Length = 1,        // inches: feet and inches, or cm below 0.1 m, else m
  SmallLength = 2,   // inches: inches only, or whole millimetres
  Angle = 3,         // degrees, with the degree sign
  Seconds = 4,       // seconds, with " s"
  Speed = 5,         // feet per second: " f/s" or " m/s"
  Area = 6,          // square inches: " sq ft" or " sq m"
  Volume = 7,        // cubic inches: " cu ft" or " cu m"
  LiquidVolume = 8,  // cubic inches: US gallons " gals." or litres " L"
};

// --- Formatting -------------------------------------------------------------

// The value of a kind as display text; `decimals` is the number of decimals
// asked for (typically 1 to 3). Kinds outside the table give an empty text.
QString FormatValue(ValueKind kind, float value, int decimals);

// The value with "%.*f"; when the text has a point, trailing zeros and then
// a point left at the end are removed ("2.50" -> "2.5", "3.00" -> "3");
// texts without a point keep their zeros ("100").
QString FormatNumber(float value, int decimals);

// FormatMetricLength when metric, else FormatFeetInches.
QString FormatLength(float inches, int decimals, bool smallLength);

// Metres with at least two decimals ("1.68 m"), centimetres below 0.1 m
// ("9.91 cm"), or whole millimetres ("13 mm").
QString FormatMetricLength(float inches, int decimals, bool millimetres);

// Feet and inches ("5'-6.5\"", "1'", "-0.5\"") or inches only.
QString FormatFeetInches(float inches, int decimals, bool inchesOnly);

QString FormatSpeed(float feetPerSecond, int decimals);
QString FormatArea(float squareInches, int decimals);
QString FormatVolume(float cubicInches, int decimals);
QString FormatLiquidVolume(float cubicInches, int decimals);

// A length (Length, SmallLength), area or volume in the display unit,
// rounded: whole feet, square feet or cubic feet; metres, square metres or
// cubic metres to one decimal. Other kinds are returned unchanged.
float ToDisplayUnits(ValueKind kind, float value);

// ToDisplayUnits with its unit word ("12 ft", "3.5 sq m"); other kinds give
// the whole number alone. Used for estimates and lists.
QString FormatRoundedValue(ValueKind kind, float value);

// An age in months: "5 months", "1 year", "1.5 years", "2+ years". Ages above
// the cap show the cap with a "+". With decimalYears, years show one decimal
// unless whole; without, whole years.
QString FormatAge(float months, float cap, bool decimalYears);

// "Time Remaining: ..." in minutes above two minutes, else in seconds
// rounded up to the next multiple of five.
QString FormatTimeRemaining(unsigned seconds);

// The surveyor's quadrant bearing of a direction relative to a north
// vector, e.g. "N 45°30'0\" E" or "S 20°0'0\" W" (plan components only).
QString FormatBearing(const Point3& direction, const Point3& north);

struct DegreesMinutesSeconds {
  int degrees = 0;
  int minutes = 0;
  int seconds = 0;
};

// Whole degrees, minutes and rounded seconds, with carries (29.99999 gives
// 30, 0, 0; 360 degrees become 0).
DegreesMinutesSeconds DegreesToDms(float degrees);

// The value in the user's number format (two decimals), or in the user's
// currency format when `currency` is true.
QString FormatLocaleNumber(double value, bool currency);

// --- Reading ----------------------------------------------------------------

// Lengths (Length, SmallLength) through ParseLength; Speed through
// ParseLength / 12; Number, Angle, Seconds, Area and Volume as a plain
// decimal number from the start of the text, taken as the stored value
// without conversion; any other kind (LiquidVolume too) gives 0.
float ParseValue(ValueKind kind, QStringView text);

// ParseValue for a value typed by the user, who must be told when the text is
// not a value: false when the text is blank, does not read as the kind's value
// (no number at its start; for lengths, no length as a whole), or reads as a
// number too large for a float. Kinds without a reader give 0 and true, as
// ParseValue does.
bool TryParseValue(ValueKind kind, QStringView text, float& value);

// A typed length in inches, 0 when the text is not a length. Both unit
// systems are understood; the user's system is tried first and decides what
// a bare number is (metres or feet).
float ParseLength(QStringView text);

// A quadrant bearing ("N 45°30' E", "S 30 W", "N 45 30 15 E") as degrees
// from north in [0, 360); 0 when the text does not start with N or S.
float ParseBearing(QStringView text);

// An age in months: a bare number is years; "6 months", "2y6m",
// "2 years 6".
float ParseAge(QStringView text);

// A number typed in the user's locale: thousands separators, currency
// symbols and signs are dropped, native digits are understood.
float ParseLocaleNumber(QStringView text);

// The characters of a locale number: the locale's native digits, the ASCII
// digits, the decimal separator and, with `withThousands`, the thousands
// separator.
QString LocaleNumberChars(bool withThousands);
bool IsNumberChar(QChar c);

// --- Grammar pieces of ParseLength -----------------------------------------
// Each reads its piece at the cursor, returns true when it did and then
// moves the cursor past it; on failure the cursor is left where it was.
// Blanks are spaces only; word comparisons ignore case.

// [sign] mixed-number ("mm" | "cm" | ["m"]) end; the result in inches.
bool ParseMetricLength(QStringView& cursor, float& inches);

// [sign] (feet-part [inches-part] | inches-part) end; the result in inches.
bool ParseImperialLength(QStringView& cursor, float& inches);

// mixed-number followed by a feet mark ("'", "`", "ft" or "-", then an
// optional "-"), or a lone number at the end of the text; in inches.
bool ParseFeetPart(QStringView& cursor, float& inches);

// mixed-number ["\""] ["in"] end.
bool ParseInchesPart(QStringView& cursor, float& inches);

// A fraction, or a number with an optional following fraction ("5 1/2").
bool ParseMixedNumber(QStringView& cursor, float& value);

// number "/" number; 0 when the denominator is 0.
bool ParseFraction(QStringView& cursor, float& value);

// "+" sets +1, "-" sets -1; without a sign `sign` is left untouched and the
// result is false.
bool ParseSign(QStringView& cursor, float& sign);

// A run of ASCII digits with at most one point and at least one digit.
bool ParseNumber(QStringView& cursor, float& value);

// The word, ignoring case.
bool MatchKeyword(QStringView& cursor, QStringView word);
