/*
 * Formats and parses numbers with a decimal point under any user locale. Formatting switches the
 * calling thread to a shared C locale around vsnprintf, while parsing hands that same locale
 * straight to strtod_l and strtoll_l and leaves the thread's own alone. Both parsers first narrow
 * the UTF-16 text to plain bytes.
 */
#include "platform/cformat.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace platform {
namespace {

locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// Switches this thread to the C locale for the lifetime of the object.
class ScopedCLocale {
 public:
  ScopedCLocale() : old_(uselocale(CLocale())) {}
  ~ScopedCLocale() { uselocale(old_); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  locale_t old_;
};

}  // namespace

QString CFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  QString out = CFormatV(format, args);
  va_end(args);
  return out;
}

QString CFormatV(const char* format, va_list args) {
  ScopedCLocale c;
  char small[512];
  va_list again;
  // The first vsnprintf uses up args, so the second pass for long output needs its own copy.
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  if (n < 0) {
    va_end(again);
    return {};
  }
  // n leaves out the terminator: 511 bytes still fit the buffer, 512 take the second pass.
  if (static_cast<size_t>(n) < sizeof small) {
    va_end(again);
    return QString::fromUtf8(small, n);
  }
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), format, again);
  va_end(again);
  return QString::fromUtf8(big.data(), n);
}

QString FormatWithArg(const QString& format, const QString& argument) {
  QString out = format;
  // Without a "%s" the format comes back unchanged, and a "%s" inside the argument stays as text.
  qsizetype at = out.indexOf(QLatin1String("%s"));
  if (at >= 0) out.replace(at, 2, argument);
  return out;
}

namespace {

// Copies the leading part of the text that can belong to a number into a
// narrow buffer (strtod stops at the first character it does not take).
QByteArray NumberPrefix(QStringView text) {
  QByteArray bytes;
  bytes.reserve(std::min<qsizetype>(text.size(), 64));
  for (QChar ch : text) {
    char16_t u = ch.unicode();
    // Stopping at the first non-ASCII character keeps one byte per character, so the parsers' byte
    // offset also counts characters of the text.
    if (u >= 0x80 || u == 0) break;
    bytes.append(static_cast<char>(u));
    if (bytes.size() > 400) break;
  }
  return bytes;
}

}  // namespace

double ParseCDouble(QStringView text, int* consumed) {
  QByteArray bytes = NumberPrefix(text);
  const char* begin = bytes.constData();
  char* end = nullptr;
  double v = strtod_l(begin, &end, CLocale());
  if (consumed) *consumed = static_cast<int>(end - begin);
  return end == begin ? 0.0 : v;
}

long long ParseCInteger(QStringView text, int base, int* consumed) {
  QByteArray bytes = NumberPrefix(text);
  const char* begin = bytes.constData();
  char* end = nullptr;
  long long v = strtoll_l(begin, &end, base, CLocale());
  if (consumed) *consumed = static_cast<int>(end - begin);
  return end == begin ? 0 : v;
}

// Unlike uselocale above, setlocale acts on the whole process.
void ForceCNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace platform
