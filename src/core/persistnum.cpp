#include "core/persistnum.h"

#include <QStringView>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/cformat.h"

namespace persistnum {
namespace {

inline bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Appends the six decimals of the fraction (0 to 999999), zero-padded.
inline char* PutSixDigits(char* out, uint32_t fraction) {
  for (int i = 5; i >= 0; --i) {
    out[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  return out + 6;
}

constexpr double kPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The plain decimals that "%.6f" writes ([sign] digits [. digits], no
// exponent), read without the general parser: up to 19 digits that form an
// integer below 2^53, divided by an exact power of ten, give the correctly
// rounded double; rounding that to float is the correctly rounded float
// unless the double lies exactly halfway between two floats. False (the
// general parser decides) for every other text.
bool ParsePlainDecimal(const char16_t* text, int length, float* out, int* end) {
  int i = 0;
  bool negative = false;
  if (i < length && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  uint64_t mantissa = 0;
  int digits = 0;
  int fractionDigits = 0;
  while (i < length && IsDigit(text[i])) {
    if (++digits > 19) return false;
    mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - u'0');
    ++i;
  }
  if (i < length && text[i] == u'.') {
    ++i;
    while (i < length && IsDigit(text[i])) {
      if (++digits > 19) return false;
      mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - u'0');
      ++fractionDigits;
      ++i;
    }
  }
  if (digits == 0) return false;
  if (i < length && (text[i] == u'e' || text[i] == u'E' || text[i] == u'x' || text[i] == u'X'))
    return false;
  if (mantissa > (uint64_t(1) << 53) || fractionDigits > 22) return false;
  const double wide = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
  if (wide != 0.0) {
    // Outside the normal floats the general parser decides.
    if (wide < static_cast<double>(FLT_MIN) || wide > static_cast<double>(FLT_MAX)) return false;
    uint64_t bits;
    std::memcpy(&bits, &wide, sizeof bits);
    // Exactly halfway between two floats: the 29 bits below a float's
    // precision are 1000...0.
    constexpr uint64_t kBelowFloat = (uint64_t(1) << 29) - 1;
    if ((bits & kBelowFloat) == (uint64_t(1) << 28)) return false;
  }
  const float value = static_cast<float>(wide);
  *out = negative ? -value : value;
  *end = i;
  return true;
}

}  // namespace

int FormatFloat(float value, char* out) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 31) != 0;
  const int exponent = static_cast<int>((bits >> 23) & 0xFF);
  const uint32_t fraction = bits & 0x7FFFFF;

  // The value is mantissa x 2^power exactly, so value x 10^6 is
  // mantissa x 15625 x 2^(power + 6): an integer, or one that needs
  // rounding to nearest, ties to even, as printf does.
  uint64_t mantissa;
  int power;
  if (exponent == 0) {
    mantissa = fraction;
    power = -149;
  } else {
    mantissa = fraction | 0x800000u;
    power = exponent - 150;
  }
  const int shift = power + 6;
  if (exponent == 0xFF || shift > 25) {
    // Infinity, NaN and values of 2^43 and more: the general formatter, which
    // gives printf's text too.
    auto result = std::to_chars(out, out + kFloatTextMax, static_cast<double>(value),
                                std::chars_format::fixed, 6);
    return static_cast<int>(result.ptr - out);
  }
  const uint64_t scaled = mantissa * 15625u;  // below 2^38
  uint64_t millionths;
  if (shift >= 0) {
    millionths = scaled << shift;
  } else if (-shift >= 64) {
    millionths = 0;  // below half a millionth
  } else {
    const int s = -shift;
    millionths = scaled >> s;
    const uint64_t rest = scaled & ((uint64_t(1) << s) - 1);
    const uint64_t half = uint64_t(1) << (s - 1);
    if (rest > half || (rest == half && (millionths & 1))) ++millionths;
  }
  char* p = out;
  if (negative) *p++ = '-';
  p = std::to_chars(p, p + 20, millionths / 1000000).ptr;
  *p++ = '.';
  p = PutSixDigits(p, static_cast<uint32_t>(millionths % 1000000));
  return static_cast<int>(p - out);
}

int FormatFloatList(const float* values, int count, char* out) {
  char* p = out;
  for (int i = 0; i < count; ++i) {
    if (i > 0) *p++ = ',';
    p += FormatFloat(values[i], p);
  }
  return static_cast<int>(p - out);
}

int64_t ParseInt(const char16_t* text, int length, int* consumed) {
  int i = 0;
  while (i < length && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < length && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  const int digitsStart = i;
  // Accumulate as a negative number, whose range is the larger.
  int64_t value = 0;
  bool overflow = false;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  while (i < length && text[i] >= u'0' && text[i] <= u'9') {
    const int digit = text[i] - u'0';
    if (!overflow) {
      if (value < (kMin + digit) / 10) {
        overflow = true;
      } else {
        value = value * 10 - digit;
      }
    }
    ++i;
  }
  if (i == digitsStart) {
    if (consumed) *consumed = 0;
    return 0;
  }
  if (consumed) *consumed = i;
  if (overflow) return negative ? kMin : std::numeric_limits<int64_t>::max();
  if (negative) return value;
  return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

float ParseFloat(const char16_t* text, int length, int* consumed) {
  int i = 0;
  while (i < length && IsSpace(text[i])) ++i;
  const int start = i;
  float plain;
  int plainEnd;
  if (ParsePlainDecimal(text + i, length - i, &plain, &plainEnd)) {
    if (consumed) *consumed = i + plainEnd;
    return plain;
  }
  // The characters that can belong to the number, narrowed; from_chars
  // stops at the first that does not.
  char buffer[128];
  int n = 0;
  if (i < length && text[i] == u'+') {
    ++i;  // from_chars takes no plus sign
    if (i < length && (text[i] == u'+' || text[i] == u'-')) {
      if (consumed) *consumed = 0;
      return 0.0f;
    }
  }
  const int narrowStart = i;
  while (i < length && n < static_cast<int>(sizeof buffer) && text[i] < 0x80 && text[i] > u' ' &&
         text[i] != u',') {
    buffer[n++] = static_cast<char>(text[i]);
    ++i;
  }
  float value = 0.0f;
  auto result = std::from_chars(buffer, buffer + n, value, std::chars_format::general);
  const int used = static_cast<int>(result.ptr - buffer);
  if (used == 0) {
    if (consumed) *consumed = 0;
    return 0.0f;
  }
  if (consumed) *consumed = narrowStart + used;
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond the float's range: strtof's infinity, or 0 (or the smallest
    // subnormal) for values too small.
    const double wide = platform::ParseCDouble(QStringView(text + start, narrowStart + used - start));
    if (std::isinf(wide) || std::fabs(wide) > FLT_MAX)
      return wide > 0 ? std::numeric_limits<float>::infinity()
                      : -std::numeric_limits<float>::infinity();
    return static_cast<float>(wide);
  }
  return value;
}

int32_t ClampToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int ScanInts(const char16_t* text, int length, int32_t* out, int count) {
  int at = 0;
  for (int k = 0; k < count; ++k) {
    if (k > 0) {
      if (at >= length || text[at] != u',') return k;
      ++at;
    }
    int used = 0;
    int64_t value = ParseInt(text + at, length - at, &used);
    if (used == 0) return k;
    out[k] = ClampToInt32(value);
    at += used;
  }
  return count;
}

int ScanFloats(const char16_t* text, int length, float* out, int count) {
  int at = 0;
  for (int k = 0; k < count; ++k) {
    if (k > 0) {
      if (at >= length || text[at] != u',') return k;
      ++at;
    }
    int used = 0;
    float value = ParseFloat(text + at, length - at, &used);
    if (used == 0) return k;
    out[k] = value;
    at += used;
  }
  return count;
}

}  // namespace persistnum
