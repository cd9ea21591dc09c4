#include "render/cp1252.h"

#include <cstdint>

namespace {

// Bytes 0x80 to 0x9F; the rest of the code page is Latin-1. The undefined
// bytes map to the control characters of their own value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

QString DecodeCp1252(const char* bytes, int maxBytes) {
  QString out;
  if (!bytes || maxBytes <= 0) return out;
  int length = 0;
  while (length < maxBytes && bytes[length] != 0) ++length;
  out.resize(length);
  char16_t* data = reinterpret_cast<char16_t*>(out.data());
  for (int i = 0; i < length; ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    data[i] = (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
  }
  return out;
}

int Cp1252ByteOf(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return 0x80 + i;
  return -1;
}

int EncodeCp1252(QStringView text, char* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  int stored = 0;
  for (qsizetype i = 0; i < text.size() && stored < capacity - 1; ++i) {
    const char16_t c = text[i].unicode();
    int byte = Cp1252ByteOf(c);
    // A surrogate pair is one character: one '?' for both halves.
    if (byte < 0 && QChar::isHighSurrogate(c) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text[i + 1].unicode()))
      ++i;
    // A 0 inside the text would end the name early: it cannot be stored.
    if (byte <= 0) byte = '?';
    buffer[stored++] = static_cast<char>(byte);
  }
  buffer[stored] = 0;
  return stored;
}
