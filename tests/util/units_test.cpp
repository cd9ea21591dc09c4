// Units and value formatting: display texts in both unit systems, reading
// typed values back, bearings, ages and the user's locale numbers.
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <cmath>
#include <string>

#include "support/fakeapp.h"
#include "geometry/point.h"
#include "util/units.h"

namespace {

const QString kDeg = QString(QChar(0x00B0));

// Gives each test its own FakeApp, whose metric flag decides the unit system. A test may change
// the flag freely, as the next one starts with a new object.
class UnitsTest : public testing::Test {
 protected:
  FakeApp app;
};

// --- FormatValue --------------------------------------------------------------

struct FormatCase {
  ValueKind kind;
  // Stored units, whatever the display: inches for lengths, square inches for areas, cubic inches
  // for volumes and feet per second for speeds. So 1440 is 10 sq ft (1440 / 144) and 1728 is 1 cu
  // ft.
  float value;
  // The largest number of decimals shown; zeros at the end are dropped, so 12 inches with 2
  // decimals reads "0.3 m" and not "0.30 m".
  int decimals;
  const char* metric;
  const char* imperial;
};

// Lengths change shape with size. In metric, 66 inches are 167.64 cm and read "1.68 m", while 1
// inch stays in centimetres. In imperial, 66 splits into 5 feet and 6 inches, and below one foot
// just inches appear. Angles round halves away from zero, 44.5 to 45, where plain number
// formatting would give the even 44.
TEST_F(UnitsTest, FormatValueInBothUnitSystems) {
  const FormatCase cases[] = {
      // The examples of the documented behaviour.
      {ValueKind::Length, 0, 2, "0 cm", "0\""},
      {ValueKind::Length, 1, 2, "2.54 cm", "1\""},
      {ValueKind::Length, 3.9f, 2, "9.91 cm", "3.9\""},
      {ValueKind::Length, 12, 2, "0.3 m", "1'"},
      {ValueKind::Length, 66, 2, "1.68 m", "5'-6\""},
      {ValueKind::Length, 11.999f, 2, "0.3 m", "1'"},
      {ValueKind::Length, -0.5f, 2, "-1.27 cm", "-0.5\""},
      {ValueKind::Length, -66.5f, 2, "-1.69 m", "-5'-6.5\""},
      {ValueKind::SmallLength, 0.5f, 2, "13 mm", "0.5\""},
      {ValueKind::Angle, 44.5f, 0, "45\u00B0", "45\u00B0"},
      {ValueKind::Angle, -44.5f, 0, "-45\u00B0", "-45\u00B0"},
      {ValueKind::Angle, 44.5f, 1, "44.5\u00B0", "44.5\u00B0"},
      {ValueKind::Area, 1440, 2, "0.93 sq m", "10 sq ft"},
      // 9.99998 cm shows as 10 cm; 0.100076 m is metres.
      {ValueKind::Length, 3.937f, 2, "10 cm", "3.94\""},
      {ValueKind::Length, 3.94f, 2, "0.1 m", "3.94\""},
      // Metric lengths show at least two decimals.
      {ValueKind::Length, 66, 0, "1.68 m", "5'-6\""},
      {ValueKind::Length, 66, 1, "1.68 m", "5'-6\""},
      {ValueKind::Length, 1, 0, "2.54 cm", "1\""},
      // The inch rest rounding up to a whole foot carries into the feet.
      {ValueKind::Length, 23.999f, 2, "0.61 m", "2'"},
      {ValueKind::Length, -24, 2, "-0.61 m", "-2'"},
      {ValueKind::Length, 60.5f, 1, "1.54 m", "5'-0.5\""},
      // A rest that rounds to no inches shows no sign.
      {ValueKind::Length, -0.004f, 2, "-0.01 cm", "0\""},
      {ValueKind::SmallLength, 0, 2, "0 mm", "0\""},
      {ValueKind::SmallLength, 36, 2, "914 mm", "36\""},
      {ValueKind::Number, 2.5f, 2, "2.5", "2.5"},
      {ValueKind::Number, 3, 2, "3", "3"},
      {ValueKind::Number, 100, 0, "100", "100"},  // no point: zeros stay
      {ValueKind::Seconds, 1.5f, 1, "1.5 s", "1.5 s"},
      {ValueKind::Speed, 10, 2, "3.05 m/s", "10 f/s"},
      {ValueKind::Volume, 1728, 2, "0.03 cu m", "1 cu ft"},
      {ValueKind::Volume, 17280, 3, "0.283 cu m", "10 cu ft"},
      {ValueKind::LiquidVolume, 1728, 2, "28.32 L", "7.48 gals."},
  };
  // Each row is formatted under both settings, each in its own block so that the first override
  // has ended before the second begins. The expected texts go through fromUtf8 because some hold a
  // degree sign.
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " value " << c.value
                                    << " decimals " << c.decimals);
    {
      ScopedMetric metric(app, true);
      EXPECT_EQ(FormatValue(c.kind, c.value, c.decimals), QString::fromUtf8(c.metric));
    }
    {
      ScopedMetric imperial(app, false);
      EXPECT_EQ(FormatValue(c.kind, c.value, c.decimals), QString::fromUtf8(c.imperial));
    }
  }
}

TEST_F(UnitsTest, KindsOutsideTheTableFormatEmpty) {
  // The casts make kinds above and below the valid ones; both must give an empty text instead of a
  // number without a unit.
  EXPECT_EQ(FormatValue(static_cast<ValueKind>(9), 1, 2), QString());
  EXPECT_EQ(FormatValue(static_cast<ValueKind>(-1), 1, 2), QString());
}

TEST_F(UnitsTest, UnitSwitchIsReadOnEveryCall) {
  app.metric = true;
  EXPECT_EQ(FormatValue(ValueKind::Length, 66, 2), QStringLiteral("1.68 m"));
  app.metric = false;
  EXPECT_EQ(FormatValue(ValueKind::Length, 66, 2), QStringLiteral("5'-6\""));
  EXPECT_FLOAT_EQ(ParseLength(u"6"), 72.0f);
  app.metric = true;
  EXPECT_NEAR(ParseLength(u"6"), 236.2205f, 1e-3);
}

TEST_F(UnitsTest, FormatNumberStripsZerosOnlyAfterAPoint) {
  EXPECT_EQ(FormatNumber(2.50f, 2), QStringLiteral("2.5"));
  EXPECT_EQ(FormatNumber(3.0f, 3), QStringLiteral("3"));
  // Stripping zeros here without looking for a decimal point would turn 1200 into 12.
  EXPECT_EQ(FormatNumber(1200.0f, 0), QStringLiteral("1200"));
  EXPECT_EQ(FormatNumber(0.0f, 2), QStringLiteral("0"));
  // "%.0f" rounds as the C formatter does (halves to even).
  EXPECT_EQ(FormatNumber(2.5f, 0), QStringLiteral("2"));
  // Absurd decimal counts stay bounded.
  EXPECT_EQ(FormatNumber(1.5f, 100000), QStringLiteral("1.5"));
}

// --- ToDisplayUnits and FormatRoundedValue ---------------------------------

struct RoundedCase {
  ValueKind kind;
  float value;
  // What ToDisplayUnits returns in metric, already rounded to one decimal for the converted kinds:
  // 66 inches are 1.6764 m and become 1.7.
  float metricValue;
  const char* metricText;
  // The same for imperial, rounded to whole feet, square feet or cubic feet. SmallLength is
  // counted in feet here too, not in inches as in FormatValue.
  float imperialValue;
  const char* imperialText;
};

TEST_F(UnitsTest, RoundedValuesForListsAndEstimates) {
  const RoundedCase cases[] = {
      {ValueKind::Length, 66, 1.7f, "1.7 m", 6, "6 ft"},  // 5.5 ft rounds up
      {ValueKind::SmallLength, 39.37f, 1, "1 m", 3, "3 ft"},
      {ValueKind::Area, 1440, 0.9f, "0.9 sq m", 10, "10 sq ft"},
      {ValueKind::Volume, 17280, 0.3f, "0.3 cu m", 10, "10 cu ft"},
      // Imperial rounding is floor(x + 0.5): -0.5 ft becomes 0, metric halves
      // go away from zero.
      {ValueKind::Length, -6, -0.2f, "-0.2 m", 0, "0 ft"},
      {ValueKind::Length, 0, 0, "0 m", 0, "0 ft"},
      // Other kinds are not converted; their text is the whole number.
      {ValueKind::Number, 2.6f, 2.6f, "3", 2.6f, "3"},
      {ValueKind::Speed, 7.2f, 7.2f, "7", 7.2f, "7"},
  };
  for (const RoundedCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " value " << c.value);
    {
      ScopedMetric metric(app, true);
      EXPECT_FLOAT_EQ(ToDisplayUnits(c.kind, c.value), c.metricValue);
      EXPECT_EQ(FormatRoundedValue(c.kind, c.value), QString::fromUtf8(c.metricText));
    }
    {
      ScopedMetric imperial(app, false);
      EXPECT_FLOAT_EQ(ToDisplayUnits(c.kind, c.value), c.imperialValue);
      EXPECT_EQ(FormatRoundedValue(c.kind, c.value), QString::fromUtf8(c.imperialText));
    }
  }
}

// --- Ages and time ------------------------------------------------------------

TEST_F(UnitsTest, FormatAge) {
  struct Case {
    float months;
    // A limit in months. An older age shows the limit with a plus sign instead: 30 months with a
    // cap of 12 reads "1+ years".
    float cap;
    // Chooses between one decimal and whole years: 18 months are "1.5 years" or, rounded, "2
    // years".
    bool decimalYears;
    const char* text;
  };
  const Case cases[] = {
      {1, 24, true, "1 month"},
      {30, 1, true, "1+ months"},
      {0.4f, 24, true, "0 months"},
      {5, 24, true, "5 months"},
      {12, 24, true, "1 year"},
      {30, 12, true, "1+ years"},
      {18, 24, true, "1.5 years"},
      {30, 24, true, "2+ years"},
      {18, 24, false, "2 years"},
      {0.5f, 24, true, "1 month"},  // rounds half away from zero
      {-3, 24, true, "-3 months"},
      {11.6f, 24, true, "1 year"},
      {25, 9999999, true, "2.1 years"},
      {30, 9999999, false, "3 years"},  // whole years from the unrounded age
      {29, 9999999, false, "2 years"},
  };
  // The unit follows from the months after rounding: 11.6 becomes 12 and so reads "1 year", while
  // 0.5 becomes "1 month". Exactly one takes the singular, but the capped form with its plus sign
  // takes the plural, as in "1+ months".
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.months << " cap " << c.cap);
    EXPECT_EQ(FormatAge(c.months, c.cap, c.decimalYears), QString::fromUtf8(c.text));
  }
}

TEST_F(UnitsTest, FormatTimeRemaining) {
  struct Case {
    unsigned seconds;
    const char* text;
  };
  // Up to 55 seconds the figure moves on to the next multiple of five: 0 gives 5, 54 gives 55 and
  // 55 gives 60. From 56 on it counts minutes, at least 1, and a further minute shows only once
  // its boundary is passed: 120 still reads 1 and 121 reads 2.
  const Case cases[] = {
      {0, "Time Remaining: 5 Seconds"},    {54, "Time Remaining: 55 Seconds"},
      {55, "Time Remaining: 60 Seconds"},  {56, "Time Remaining: 1 Minute"},
      {120, "Time Remaining: 1 Minute"},   {121, "Time Remaining: 2 Minutes"},
      {3599, "Time Remaining: 59 Minutes"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatTimeRemaining(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
  }
}

TEST_F(UnitsTest, ParseAge) {
  struct Case {
    const char16_t* text;
    float months;
  };
  // A number without a known unit is in years, and a second number after years is in months, so "2
  // years 6" is 2 * 12 + 6 = 30. Units are matched by case: "6 months" is 6, but in "6 Months" the
  // unit is not recognised and the 6 counts as years, giving 72. Text without a number gives 0.
  const Case cases[] = {
      {u"3", 36},         {u"6 months", 6},  {u"6 Months", 72},     {u"2y6m", 30},
      {u"2 years 6", 30}, {u"1.5", 18},      {u"2 years 6.5", 30.5f}, {u"2 years", 24},
      {u"", 0},           {u"soon", 0},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(ParseAge(c.text), c.months) << QString::fromUtf16(c.text).toStdString();
  }
}

// --- Bearings -----------------------------------------------------------------

// The plan direction at a bearing (degrees clockwise from +z, east = +x).
Point3 DirectionAt(double degrees, float length = 1.0f) {
  double r = degrees * 3.14159265358979323846 / 180.0;
  // Sine goes to x and cosine to z, so 0 degrees points along +z and 90 along +x. The length
  // scales the vector without turning it.
  return Point3(static_cast<float>(std::sin(r)), 0.0f, static_cast<float>(std::cos(r))) * length;
}

struct BearingCase {
  double degrees;
  const char* text;
};

// Shared by both bearing tests. The angle is measured from the nearer of north and south: 120 is
// 180 - 120 = 60 towards east, 300 is 360 - 300 = 60 towards west. For 10.2525 the fraction gives
// 15.15 minutes, and 0.15 of a minute gives 9 seconds. Close to north or south the east or west
// letter is left out while the minutes stay.
const BearingCase kBearings[] = {
    {0, "N 0\u00B00'0\""},          {30, "N 30\u00B00'0\" E"},  {45.5, "N 45\u00B030'0\" E"},
    {120, "S 60\u00B00'0\" E"},     {180, "S 0\u00B00'0\""},     {200, "S 20\u00B00'0\" W"},
    {300, "N 60\u00B00'0\" W"},     {10.2525, "N 10\u00B015'9\" E"},
    {179.95, "S 0\u00B03'0\""},     {0.05, "N 0\u00B03'0\""},
    {359.95, "N 0\u00B03'0\""},  // within 0.1 degree of north on the west side too
    {359.5, "N 0\u00B030'0\" W"},
};

TEST_F(UnitsTest, FormatBearingWithNorthAlongZ) {
  const Point3 north(0, 0, 1);
  for (const BearingCase& c : kBearings) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(FormatBearing(DirectionAt(c.degrees), north), QString::fromUtf8(c.text));
  }
}

TEST_F(UnitsTest, FormatBearingIsRelativeToNorthAndIgnoresLengthAndHeight) {
  for (double northAngle : {37.0, 90.0, 200.0, 270.0}) {
    Point3 north = DirectionAt(northAngle, 3.0f);
    // Gives north a height, and the direction below gets another one; neither may change the
    // bearing, which is taken in the plan.
    north.y = 2.0f;
    for (const BearingCase& c : kBearings) {
      SCOPED_TRACE(testing::Message() << "north " << northAngle << " bearing " << c.degrees);
      // Turning the direction by the same angle as north keeps the expected text of the table
      // valid. The sum can pass 360, which sine and cosine take without wrapping.
      Point3 direction = DirectionAt(northAngle + c.degrees, 40.0f);
      direction.y = -5.0f;
      EXPECT_EQ(FormatBearing(direction, north), QString::fromUtf8(c.text));
    }
  }
}

TEST_F(UnitsTest, DegreesToDmsCarries) {
  struct Case {
    float degrees;
    int d, m, s;
  };
  // Rounding to whole seconds has to carry. 29.99999 is 29 degrees, 59 minutes and 59.96 seconds;
  // the seconds round to 60, raise the minutes to 60 and so the degrees to 30. 359.99999f is
  // stored as 360, the nearest float, and must come out as 0 and not as 360.
  const Case cases[] = {
      {29.99999f, 30, 0, 0},  {45.5f, 45, 30, 0}, {10.25f, 10, 15, 0},
      {0.0083333f, 0, 0, 30}, {1.0002778f, 1, 0, 1}, {359.99999f, 0, 0, 0},
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    DegreesMinutesSeconds dms = DegreesToDms(c.degrees);
    EXPECT_EQ(dms.degrees, c.d) << c.degrees;
    EXPECT_EQ(dms.minutes, c.m) << c.degrees;
    EXPECT_EQ(dms.seconds, c.s) << c.degrees;
  }
}

TEST_F(UnitsTest, ParseBearing) {
  struct Case {
    const char16_t* text;
    float degrees;
  };
  // The first letter picks the half and the last one the side: "N 30 W" is 360 - 30 = 330 and "S
  // 30 E" is 180 - 30 = 150. Without a side, S counts towards west, so "S 30" is 210. Three
  // numbers are degrees, minutes and seconds: 45 + 30/60 + 15/3600 = 45.504166. Text that does not
  // start with N or S gives 0.
  const Case cases[] = {
      {u"N 30 E", 30},
      {u"N 30 W", 330},
      {u"N 45\u00B030' E", 45.5f},
      {u"N 45 30 15 E", 45.504166f},
      {u"S 30 E", 150},
      {u"S 30", 210},
      {u"X 30", 0},
      {u"N 30E", 30},  // the letter ends the number and is then read
      {u" \tn 45\u00B030'15\"w", 314.49583f},
      {u"s 10 w", 190},
      {u"N 100 W", 100},  // west only mirrors up to 90 degrees
      {u"N 400", 359.99f},  // numbers are clamped
      {u"N", 0},
      {u"S", 180},
      {u"", 0},
      {u"N 30' E", 0.5f},     // minutes only
      {u"N 30x E", 0},         // an unknown mark drops the number
      {u"N 1 2 3 4 E", 1.0341667f},  // at most three numbers
  };
  for (const Case& c : cases) {
    // The tolerance is about a third of an arc second, so a lost or misplaced second would still
    // fail.
    EXPECT_NEAR(ParseBearing(c.text), c.degrees, 1e-4) << QString::fromUtf16(c.text).toStdString();
  }
}

// --- Lengths and values -------------------------------------------------------

struct LengthCase {
  const char16_t* text;
  // Expected inches when the program is set to imperial; the next field is for metric. They differ
  // just for a number without a unit, which is read as feet or as metres.
  float imperial;
  float metric;
};

// A written unit wins over the setting, so "2 m" is 78.74 inches in both. A hyphen after the feet
// separates and does not subtract: "5-1/2" is 5 feet and half an inch, 60.5, while "5 1/2'" is
// five and a half feet, 66. A leading minus covers the whole length. The text must be used up to
// its end, so "5' 6 x" and "6 inches" give 0, the same result as a typed zero.
TEST_F(UnitsTest, ParseLengthInBothUnitSystems) {
  const LengthCase cases[] = {
      {u"5'6\"", 66, 66},
      {u"5' - 6", 66, 66},
      {u"5 ft 6 in", 66, 66},
      {u"5-6", 66, 66},
      {u"5-1/2", 60.5f, 60.5f},
      {u"6\"", 6, 6},
      {u"6 in", 6, 6},
      {u"6", 72, 236.22047f},
      {u"1.5", 18, 59.055118f},
      {u"-2'", -24, -24},
      {u"2 m", 78.740157f, 78.740157f},
      {u"25 cm", 9.8425197f, 9.8425197f},
      {u"1/2", 6, 19.685039f},
      {u"1.2.3", 0, 0},
      {u"3/0", 0, 0},
      // More of the grammar.
      {u"5 1/2'", 66, 66},
      {u"5' 6 1/2\"", 66.5f, 66.5f},
      {u"5`6", 66, 66},
      {u"5 FT 6 IN", 66, 66},
      {u"- 5' 6\"", -66, -66},
      {u"+3 ft", 36, 36},
      {u"5'-", 60, 60},
      {u"30 MM", 1.1811024f, 1.1811024f},
      {u"-1.5 m", -59.055118f, -59.055118f},
      {u".5\"", 0.5f, 0.5f},
      {u"6 ", 72, 236.22047f},  // trailing blanks do not change a lone number
      {u"", 0, 0},
      {u"abc", 0, 0},
      {u"5' 6 x", 0, 0},
      {u"2 m 3", 0, 0},
      {u"6 inches", 0, 0},
      {u"1e3", 0, 0},  // no exponents
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    {
      ScopedMetric imperial(app, false);
      EXPECT_NEAR(ParseLength(c.text), c.imperial, 1e-4);
    }
    {
      ScopedMetric metric(app, true);
      EXPECT_NEAR(ParseLength(c.text), c.metric, 1e-4);
    }
  }
}

TEST_F(UnitsTest, ParseLengthOfHugeNumbersIsZero) {
  // Sixty nines are about 1e60, beyond the largest float of about 3.4e38. The result must be 0 and
  // not infinity, whichever unit applies.
  QString digits(60, u'9');
  EXPECT_EQ(ParseLength(digits), 0.0f);
  app.metric = true;
  EXPECT_EQ(ParseLength(digits), 0.0f);
}

// Length kinds go through the length grammar, the plain kinds read a leading number and ignore
// what follows. That number may have an exponent, so "-2.5e1xyz" is -25, though lengths refuse
// one. In "0x10" reading stops at the x and leaves 0. Speed takes a length and divides by 12: "6"
// is 72 / 12 = 6 in imperial and 236.22 / 12 = 19.685 in metric.
TEST_F(UnitsTest, ParseValueByKind) {
  struct Case {
    ValueKind kind;
    const char16_t* text;
    float imperial;
    float metric;
  };
  const Case cases[] = {
      {ValueKind::Area, u"12", 12, 12},  // the number typed is the stored value
      {ValueKind::Volume, u" 3.5 cu ft", 3.5f, 3.5f},
      {ValueKind::Number, u"-2.5e1xyz", -25, -25},
      {ValueKind::Angle, u"45\u00B0", 45, 45},
      {ValueKind::Seconds, u"abc", 0, 0},
      {ValueKind::Number, u"inf", 0, 0},
      {ValueKind::Number, u"0x10", 0, 0},
      {ValueKind::Number, u"1e39", 0, 0},
      {ValueKind::LiquidVolume, u"12", 0, 0},
      {static_cast<ValueKind>(9), u"12", 0, 0},
      {ValueKind::Length, u"5'6\"", 66, 66},
      {ValueKind::SmallLength, u"25 mm", 0.98425197f, 0.98425197f},
      {ValueKind::Speed, u"6", 6, 19.685039f},  // length / 12: feet or metres as feet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    {
      ScopedMetric imperial(app, false);
      EXPECT_NEAR(ParseValue(c.kind, c.text), c.imperial, 1e-4);
    }
    {
      ScopedMetric metric(app, true);
      EXPECT_NEAR(ParseValue(c.kind, c.text), c.metric, 1e-4);
    }
  }
}

// A typed value either reads as ParseValue reads it, or is refused: blank,
// no number at the start, no length, or too large for a float.
TEST_F(UnitsTest, TryParseValueRefusesWhatIsNoValue) {
  struct Case {
    ValueKind kind;
    const char16_t* text;
    // Whether the text is accepted, which is not the same as a result other than 0: "0x10" and a
    // LiquidVolume of "12" are taken although ParseValue reads both as 0.
    bool taken;
  };
  const Case cases[] = {
      {ValueKind::Number, u"2.5", true},     {ValueKind::Number, u" -2.5e1xyz", true},
      {ValueKind::Number, u".5", true},      {ValueKind::Angle, u"45\u00B0", true},
      {ValueKind::Number, u"0x10", true},    {ValueKind::LiquidVolume, u"12", true},
      {ValueKind::Length, u"5'6\"", true},   {ValueKind::Speed, u"6", true},
      {ValueKind::Number, u"", false},       {ValueKind::Number, u"   ", false},
      {ValueKind::Number, u"abc", false},    {ValueKind::Number, u"-", false},
      {ValueKind::Number, u".", false},      {ValueKind::Number, u"inf", false},
      {ValueKind::Number, u"nan", false},    {ValueKind::Number, u"1e40", false},
      {ValueKind::Seconds, u"abc", false},   {ValueKind::Length, u"abc", false},
      {ValueKind::Length, u"1e40", false},   {ValueKind::Length, u"", false},
      {ValueKind::SmallLength, u"x", false},
  };
  // The setting changes the value of a bare length but not whether a text is accepted, so one flag
  // for each row serves both.
  for (bool metric : {false, true}) {
    ScopedMetric units(app, metric);
    for (const Case& c : cases) {
      SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
      // A value that none of the texts yields, so a refused text that still wrote its output would
      // show.
      float value = -123.0f;
      EXPECT_EQ(TryParseValue(c.kind, c.text, value), c.taken);
      if (c.taken) {
        EXPECT_FLOAT_EQ(value, ParseValue(c.kind, c.text));
      } else {
        EXPECT_EQ(value, -123.0f);  // left alone
      }
    }
  }
  // A huge length is refused, where ParseLength reads it as 0.
  float value = 0.0f;
  EXPECT_FALSE(TryParseValue(ValueKind::Length, QString(60, u'9'), value));
}

// Formatting and parsing must use the same units and signs. The allowed error comes from the text:
// with 3 decimals in metres, rounding can be off by 0.0005 m, which is 0.0197 inches and just
// within 0.025.
TEST_F(UnitsTest, FormattedLengthsReadBack) {
  for (bool metric : {false, true}) {
    ScopedMetric units(app, metric);
    for (float inches : {0.5f, 6.0f, 66.0f, -66.5f, 123.25f, 1000.0f}) {
      QString text = FormatValue(ValueKind::Length, inches, 3);
      EXPECT_NEAR(ParseLength(text), inches, 0.025) << text.toStdString();
    }
  }
}

// --- Grammar pieces -------------------------------------------------------------

TEST_F(UnitsTest, GrammarPiecesMoveTheCursorOnlyOnSuccess) {
  using Piece = bool (*)(QStringView&, float&);
  struct Case {
    const char* name;
    // The pieces share one signature, a cursor and an output taken by reference, so one loop can
    // run them through a function pointer.
    Piece piece;
    const char16_t* text;
    bool ok;
    // Expected output, which is 0 for a failure because the loop starts the variable at 0.
    float value;
    const char16_t* rest;  // what the cursor points at afterwards
  };
  // The rows show how the pieces divide the work. ParseNumber refuses a minus, which belongs to
  // ParseSign. ParseMixedNumber stops before the hyphen of "7-1/2", so that the feet part can take
  // it as a separator. Dividing by zero succeeds with 0 and uses up the text. The feet part
  // accepts a number without a mark just at the end of the text: "5" is 60 inches, "5 x" fails.
  // The whole-length pieces fail if anything is left over.
  const Case cases[] = {
      {"number", ParseNumber, u"  12.5abc", true, 12.5f, u"abc"},
      {"number", ParseNumber, u".5", true, 0.5f, u""},
      {"number", ParseNumber, u"45\u00B030'", true, 45, u"\u00B030'"},
      {"number", ParseNumber, u"1.2.3", false, 0, u"1.2.3"},
      {"number", ParseNumber, u" .", false, 0, u" ."},
      {"number", ParseNumber, u"-1", false, 0, u"-1"},
      {"fraction", ParseFraction, u"3 / 4 rest", true, 0.75f, u" rest"},
      {"fraction", ParseFraction, u"3/0", true, 0, u""},
      {"fraction", ParseFraction, u"3 4", false, 0, u"3 4"},
      {"fraction", ParseFraction, u"3/x", false, 0, u"3/x"},
      {"mixed", ParseMixedNumber, u"5 1/2\"", true, 5.5f, u"\""},
      {"mixed", ParseMixedNumber, u"1/4", true, 0.25f, u""},
      {"mixed", ParseMixedNumber, u"7-1/2", true, 7, u"-1/2"},
      {"sign", ParseSign, u"  -x", true, -1, u"x"},
      {"sign", ParseSign, u"+", true, 1, u""},
      {"feet", ParseFeetPart, u"5' - 6", true, 60, u" 6"},
      {"feet", ParseFeetPart, u"5 ft", true, 60, u""},
      {"feet", ParseFeetPart, u"5", true, 60, u""},
      {"feet", ParseFeetPart, u"5 x", false, 0, u"5 x"},
      {"inches", ParseInchesPart, u"6 1/2 \" in ", true, 6.5f, u""},
      {"inches", ParseInchesPart, u"6 x", false, 0, u"6 x"},
      {"metric", ParseMetricLength, u"-25 cm", true, -9.8425197f, u""},
      {"metric", ParseMetricLength, u"25 cm x", false, 0, u"25 cm x"},
      {"imperial", ParseImperialLength, u"-5'6", true, -66, u""},
      {"imperial", ParseImperialLength, u"2 m", false, 0, u"2 m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ": " << QString::fromUtf16(c.text).toStdString());
    QStringView cursor(c.text);
    float value = 0.0f;
    EXPECT_EQ(c.piece(cursor, value), c.ok);
    EXPECT_NEAR(value, c.value, 1e-5);
    // After a failure this must be the full text, leading blanks included, so that a caller can
    // try another piece from the same place.
    EXPECT_EQ(cursor.toString(), QString::fromUtf16(c.rest));
  }
}

TEST_F(UnitsTest, ParseSignLeavesTheSignWithoutOne) {
  QStringView cursor(u" 5");
  // Starts at -1, which a default of +1 would overwrite. Callers have to set the sign before the
  // call, since no sign in the text means no write.
  float sign = -1.0f;
  EXPECT_FALSE(ParseSign(cursor, sign));
  EXPECT_EQ(sign, -1.0f);
  EXPECT_EQ(cursor, u" 5");
}

TEST_F(UnitsTest, MatchKeywordIgnoresCaseAndLeadingBlanks) {
  // A match takes the blanks before the keyword with it but leaves those after it. The failed
  // match that follows must not even skip the blank.
  QStringView cursor(u"  FT 6");
  EXPECT_TRUE(MatchKeyword(cursor, u"ft"));
  EXPECT_EQ(cursor, u" 6");
  EXPECT_FALSE(MatchKeyword(cursor, u"in"));
  EXPECT_EQ(cursor, u" 6");
}

// --- Locale numbers -------------------------------------------------------------

// Switches the user's locale for one test.
class LocaleNumberTest : public UnitsTest {
 protected:
  // Restoring in the destructor also covers a test that an ASSERT has ended early, so the default
  // locale does not leak into the next test.
  ~LocaleNumberTest() override { QLocale::setDefault(saved_); }
  void Use(QLocale::Language language, QLocale::Territory territory) {
    QLocale::setDefault(QLocale(language, territory));
  }

 private:
  // A default-constructed QLocale takes the current default, here before the test body calls Use.
  QLocale saved_;
};

TEST_F(LocaleNumberTest, UnitedStates) {
  Use(QLocale::English, QLocale::UnitedStates);
  // The locale's own digits come first and the ASCII digits second, which are the same here, hence
  // the repeat. The decimal separator follows, and the flag adds the thousands separator.
  EXPECT_EQ(LocaleNumberChars(false), QStringLiteral("01234567890123456789."));
  EXPECT_EQ(LocaleNumberChars(true), QStringLiteral("01234567890123456789.,"));
  EXPECT_TRUE(IsNumberChar(u'7'));
  EXPECT_TRUE(IsNumberChar(u','));
  EXPECT_FALSE(IsNumberChar(u'-'));
  EXPECT_FALSE(IsNumberChar(u'e'));
  EXPECT_FLOAT_EQ(ParseLocaleNumber(u"1,234.50"), 1234.5f);
  EXPECT_FLOAT_EQ(ParseLocaleNumber(u"-5"), 5.0f);  // the sign is dropped
  // Blanks and the currency sign in front of the number are skipped.
  EXPECT_FLOAT_EQ(ParseLocaleNumber(u" \t$12.25"), 12.25f);
  EXPECT_FLOAT_EQ(ParseLocaleNumber(u"none"), 0.0f);
  EXPECT_EQ(FormatLocaleNumber(1234.5, false), QStringLiteral("1,234.50"));
  EXPECT_EQ(FormatLocaleNumber(1234.5, true), QStringLiteral("$1,234.50"));
  // Halves of the last digit round away from zero, as on the decimal text.
  EXPECT_EQ(FormatLocaleNumber(2.675f, false), QStringLiteral("2.68"));
  // As a double, 2.675 lies slightly below its decimal value, so rounding the binary number would
  // give 2.67.
  EXPECT_EQ(FormatLocaleNumber(2.675, false), QStringLiteral("2.68"));
  EXPECT_EQ(FormatLocaleNumber(0.004999, false), QStringLiteral("0.00"));
}

TEST_F(LocaleNumberTest, Germany) {
  Use(QLocale::German, QLocale::Germany);
  EXPECT_EQ(LocaleNumberChars(true), QStringLiteral("01234567890123456789,."));
  // The point groups and the comma separates decimals, the reverse of the American text; the blank
  // and euro sign at the end are ignored.
  EXPECT_FLOAT_EQ(ParseLocaleNumber(u"1.234,50 \u20AC"), 1234.5f);
  EXPECT_EQ(FormatLocaleNumber(1234.5, false), QStringLiteral("1.234,50"));
  // Looks at the number and the sign separately, which leaves the kind of space between them open.
  EXPECT_TRUE(FormatLocaleNumber(1234.5, true).startsWith(QStringLiteral("1.234,50")));
  EXPECT_TRUE(FormatLocaleNumber(1234.5, true).contains(QChar(0x20AC)));
}

TEST_F(LocaleNumberTest, NativeDigits) {
  Use(QLocale::Arabic, QLocale::Egypt);
  QString chars = LocaleNumberChars(false);
  const QString arabicIndicDigits = QStringLiteral(u"\u0660\u0661\u0662\u0663\u0664\u0665\u0666"
                                                   u"\u0667\u0668\u0669");
  // ASSERT, because the checks below mean nothing if the locale does not supply its own digits.
  ASSERT_TRUE(chars.startsWith(arabicIndicDigits));
  EXPECT_TRUE(IsNumberChar(QChar(0x0665)));
  // Arabic-Indic digits, Arabic thousands and decimal separators.
  EXPECT_FLOAT_EQ(ParseLocaleNumber(u"\u0661\u066C\u0662\u0663\u0664\u066B\u0665"), 1234.5f);
  // ASCII digits may stand together with the Arabic decimal separator.
  EXPECT_FLOAT_EQ(ParseLocaleNumber(u"12\u066B5"), 12.5f);
}

// --- The user's C locale does not reach display texts ------------------------

TEST_F(UnitsTest, DecimalCommaLocaleKeepsThePoint) {
  // Copied into a string because the returned buffer may change with the next setlocale call.
  const std::string savedC = std::setlocale(LC_ALL, nullptr);
  // A null result means that the locale is not installed and nothing was changed, so the test can
  // be skipped without restoring anything.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    GTEST_SKIP() << "the C locale de_DE.UTF-8 is not installed (generate it with locale-gen)";
  }
  const QLocale savedQt;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

  ScopedMetric imperial(app, false);
  // Number formatting that followed the C locale would write "6,5" here.
  EXPECT_EQ(FormatValue(ValueKind::Length, -66.5f, 2), QStringLiteral("-5'-6.5\""));
  EXPECT_EQ(FormatValue(ValueKind::Area, 144 * 2.5f, 2), QStringLiteral("2.5 sq ft"));
  EXPECT_EQ(FormatAge(18, 24, true), QStringLiteral("1.5 years"));
  // A parser that followed the C locale would stop at the point, read 1 and return 12 instead of
  // 18.
  EXPECT_FLOAT_EQ(ParseLength(u"1.5"), 18.0f);
  EXPECT_FLOAT_EQ(ParseLength(u"5' 6.5\""), 66.5f);
  EXPECT_FLOAT_EQ(ParseValue(ValueKind::Number, u"2.5"), 2.5f);
  EXPECT_FLOAT_EQ(ParseAge(u"1.5"), 18.0f);
  EXPECT_NEAR(ParseBearing(u"N 45.5 E"), 45.5f, 1e-5);
  {
    ScopedMetric metric(app, true);
    EXPECT_EQ(FormatValue(ValueKind::Length, 66, 2), QStringLiteral("1.68 m"));
    EXPECT_EQ(FormatValue(ValueKind::Length, 3.9f, 2), QStringLiteral("9.91 cm"));
    EXPECT_NEAR(ParseLength(u"1.5"), 59.055118f, 1e-4);
    EXPECT_NEAR(ParseLength(u"2.5 cm"), 0.98425197f, 1e-5);
  }
  // Locale numbers do follow the user's locale.
  EXPECT_EQ(FormatLocaleNumber(1234.5, false), QStringLiteral("1.234,50"));

  // Both locales are process-wide and must be put back for later tests. The checks above use
  // EXPECT, which does not leave the function, so a failed one still reaches these lines.
  QLocale::setDefault(savedQt);
  std::setlocale(LC_ALL, savedC.c_str());
}

}  // namespace
