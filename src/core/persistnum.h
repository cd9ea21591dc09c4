#pragma once
// The number texts of the key=value files, fast and independent of the
// locale: floats exactly as printf's "%.6f" in the C locale writes them,
// integers as "%d" and "%u"; parsing as strtol and strtof do in the C locale
// (leading white space, an optional sign, then as much as forms a number),
// reading UTF-16 text in place.

#include <cstdint>

namespace persistnum {

// The longest "%.6f" of a float (sign, 39 digits, point, 6 digits), with
// room for a separator.
constexpr int kFloatTextMax = 48;

// "%.6f" of the value into out (at least kFloatTextMax bytes, not
// terminated); returns the length.
int FormatFloat(float value, char* out);

// The values as "%.6f" separated by commas; out holds count *
// kFloatTextMax bytes. Returns the length.
int FormatFloatList(const float* values, int count, char* out);

// The number at the start of the text (length characters), as strtoll
// reads it: beyond the 64-bit range the result stops at the limit. 0 when
// there is no number. *consumed (when given) receives the characters read,
// 0 when there is no number.
int64_t ParseInt(const char16_t* text, int length, int* consumed);

// The float at the start of the text, as strtof reads it (out of range:
// infinity or 0); 0 when there is no number.
float ParseFloat(const char16_t* text, int length, int* consumed);

// The value limited to the range of a signed 32-bit integer.
int32_t ClampToInt32(int64_t value);

// The numbers of a comma-separated list, as sscanf with "%d,%d,..." or
// "%f,%f,..." reads them: each number may have white space before it, the
// comma must follow the number directly. Stops at the first number or comma
// missing; returns how many values were stored.
int ScanInts(const char16_t* text, int length, int32_t* out, int count);
int ScanFloats(const char16_t* text, int length, float* out, int count);

}  // namespace persistnum
