/*
 * Converts whole texts between QString and the byte encodings of files, and splits or joins their
 * lines. Reading loads the file's bytes, picks an encoding from the mark or, without one, from the
 * content, and decodes the rest; writing encodes everything in memory before the bytes go to the
 * atomic file writer. The functions share no state. The order of the tests in DecodeText matters,
 * because the same bytes can satisfy more than one of them.
 */
#include "platform/textfile.h"

#include <QStringDecoder>
#include <algorithm>

#include "platform/fileio.h"

namespace platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr qsizetype kUtf16SniffUnits = 512;

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Appends after whatever out already holds, such as a mark. Splitting each unit by shifts keeps
// the result independent of the machine's byte order: U+20AC becomes AC 20 or, big-endian, 20 AC.
void AppendUtf16(QByteArray& out, QStringView text, bool bigEndian) {
  const qsizetype start = out.size();
  out.resize(start + text.size() * 2);
  char* p = out.data() + start;
  for (QChar ch : text) {
    const char16_t u = ch.unicode();
    const char low = static_cast<char>(u & 0xFF);
    const char high = static_cast<char>(u >> 8);
    *p++ = bigEndian ? high : low;
    *p++ = bigEndian ? low : high;
  }
}

bool StartsWith(QByteArrayView bytes, const char* mark, qsizetype length) {
  return bytes.size() >= length && std::equal(mark, mark + length, bytes.data());
}

}  // namespace

QByteArray EncodeText(QStringView text, TextEncoding encoding) {
  QByteArray out;
  switch (encoding) {
    case TextEncoding::kUtf16LeBom:
      out.append("\xFF\xFE", 2);
      AppendUtf16(out, text, false);
      break;
    case TextEncoding::kUtf16Le: AppendUtf16(out, text, false); break;
    case TextEncoding::kUtf16BeBom:
      out.append("\xFE\xFF", 2);
      AppendUtf16(out, text, true);
      break;
    case TextEncoding::kUtf8Bom:
      out.append("\xEF\xBB\xBF", 3);
      out.append(text.toUtf8());
      break;
    case TextEncoding::kUtf8: out = text.toUtf8(); break;
    case TextEncoding::kLatin1:
      out.reserve(text.size());
      for (QChar ch : text)
        out.append(ch.unicode() <= 0xFF ? static_cast<char>(ch.unicode()) : '?');
      break;
  }
  return out;
}

// Five bytes give two units plus U+FFFD for the odd byte, three characters in all. The buffer
// starts uninitialised, so the loop and the odd-byte step together must fill every position.
QString DecodeUtf16(QByteArrayView bytes, bool bigEndian) {
  const qsizetype units = bytes.size() / 2;
  const bool oddByte = bytes.size() % 2 != 0;
  QString out(units + (oddByte ? 1 : 0), Qt::Uninitialized);
  char16_t* dst = reinterpret_cast<char16_t*>(out.data());
  const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
  for (qsizetype i = 0; i < units; ++i) {
    const char16_t a = src[2 * i];
    const char16_t b = src[2 * i + 1];
    dst[i] = bigEndian ? static_cast<char16_t>((a << 8) | b) : static_cast<char16_t>((b << 8) | a);
  }
  // Only whole surrogate pairs survive.
  for (qsizetype i = 0; i < units;) {
    // A pair is stepped over as a whole; otherwise its low half would be judged alone on the next
    // turn and replaced.
    if (IsHighSurrogate(dst[i]) && i + 1 < units && IsLowSurrogate(dst[i + 1])) {
      i += 2;
      continue;
    }
    if (IsHighSurrogate(dst[i]) || IsLowSurrogate(dst[i])) dst[i] = kReplacement;
    ++i;
  }
  if (oddByte) dst[units] = kReplacement;
  return out;
}

QString DecodeUtf8(QByteArrayView bytes) {
  // Stateless: a sequence cut off at the end is an error like any other;
  // ConvertInitialBom: the caller has dealt with the mark already.
  QStringDecoder decoder(QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  return decoder.decode(bytes);
}

bool IsValidUtf8(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    const unsigned char lead = p[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int length = 0;
    char32_t code = 0;
    char32_t smallest = 0;
    // 80 to BF are continuation bytes, and C0 and C1 could only begin overlong forms of ASCII, so
    // none of them may lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07, smallest = 0x10000;
    } else {
      return false;
    }
    // Checked before the continuation bytes are read, which keeps p[i + k] inside the input.
    if (n - i < length) return false;
    for (int k = 1; k < length; ++k) {
      const unsigned char next = p[i + k];
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The smallest value for the length exposes overlong forms: E0 80 80 yields 0, below 0x800. ED
    // A0 80 yields 0xD800 and fails as a surrogate.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

bool LooksLikeUtf16Le(QByteArrayView bytes) {
  const qsizetype units = std::min(bytes.size() / 2, kUtf16SniffUnits);
  // With no whole unit the final test would be 0 >= 0 and accept empty input.
  if (units == 0) return false;
  qsizetype narrow = 0;
  for (qsizetype i = 0; i < units; ++i) {
    if (bytes[2 * i] != 0 && bytes[2 * i + 1] == 0) ++narrow;
  }
  // Multiplying avoids rounding the half: of three units, two narrow ones pass (4 >= 3) and one
  // does not (2 < 3).
  return narrow * 2 >= units;
}

// Marks are tested first. The UTF-16 guess must precede the UTF-8 test, since ASCII text in
// UTF-16, such as 41 00, is also valid UTF-8. Latin-1 accepts any bytes, so it is chosen only once
// UTF-8 has failed.
QString DecodeText(QByteArrayView bytes, TextEncoding* detected, bool latin1WhenNotUtf8) {
  TextEncoding found;
  QString text;
  if (StartsWith(bytes, "\xFF\xFE", 2)) {
    found = TextEncoding::kUtf16LeBom;
    text = DecodeUtf16(bytes.sliced(2), false);
  } else if (StartsWith(bytes, "\xFE\xFF", 2)) {
    found = TextEncoding::kUtf16BeBom;
    text = DecodeUtf16(bytes.sliced(2), true);
  } else if (StartsWith(bytes, "\xEF\xBB\xBF", 3)) {
    found = TextEncoding::kUtf8Bom;
    text = DecodeUtf8(bytes.sliced(3));
  } else if (LooksLikeUtf16Le(bytes)) {
    found = TextEncoding::kUtf16Le;
    text = DecodeUtf16(bytes, false);
  } else if (latin1WhenNotUtf8 && !IsValidUtf8(bytes)) {
    found = TextEncoding::kLatin1;
    text = QString::fromLatin1(bytes.data(), bytes.size());
  } else {
    found = TextEncoding::kUtf8;
    text = DecodeUtf8(bytes);
  }
  if (detected) *detected = found;
  return text;
}

bool ReadTextFile(const QString& path, QString* out, QString* error, TextEncoding* detected,
                  qint64 maxBytes) {
  // Cleared before reading, so a failed read leaves an empty text and not the caller's old one.
  out->clear();
  QByteArray bytes;
  if (!ReadWholeFile(path, maxBytes, &bytes, error)) return false;
  *out = DecodeText(bytes, detected);
  return true;
}

bool WriteTextFile(const QString& path, QStringView text, TextEncoding encoding, QString* error) {
  return WriteFileAtomically(path, EncodeText(text, encoding), error);
}

QStringList SplitLines(QStringView text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar ch = text[i];
    if (ch != u'\r' && ch != u'\n') continue;
    lines.append(text.sliced(start, i - start).toString());
    // Steps over the LF of a CR LF so that it does not end a second, empty line. In "a\r\nb" the
    // CR is at 1, i moves to 2, and the next line starts at 3.
    if (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // After a final line end start equals n and nothing is added; two line ends in a row still give
  // an empty line between them.
  if (start < n) lines.append(text.sliced(start).toString());
  return lines;
}

QString JoinLines(const QStringList& lines) {
  // The extra 2 is the CR LF of each line, so the reserved size is exact.
  qsizetype total = 0;
  for (const QString& line : lines) total += line.size() + 2;
  QString out;
  out.reserve(total);
  for (const QString& line : lines) {
    out += line;
    out += QLatin1String("\r\n");
  }
  return out;
}

}  // namespace platform
