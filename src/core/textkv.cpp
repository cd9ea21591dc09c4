/*
 * Converts between UTF-16 and 8-bit text, copies text into fixed buffers, escapes URLs and reads
 * key=value files. Loading opens a stream, takes it line by line and appends each pair to a list
 * in file order. The typed getters all look the key up in that list and parse the value text anew
 * on each call, so a malformed number shows up only when it is asked for. The buffer functions
 * share one rule: the size counts the terminator, and a character is dropped whole when it does
 * not fit.
 */
#include "core/textkv.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "geometry/point.h"
#include "platform/cformat.h"
#include "platform/textfile.h"

namespace {

// Windows-1252 for the bytes 0x80 to 0x9F (the rest is Latin-1).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// 8-bit text: UTF-8 when it is valid UTF-8, else Windows-1252. Never more
// characters than bytes.
QString Decode8Bit(QByteArrayView bytes) {
  // The choice is made for the whole text, not byte by byte: one invalid sequence makes everything
  // read as Windows-1252. Plain ASCII reads the same either way.
  if (platform::IsValidUtf8(bytes)) return QString::fromUtf8(bytes);
  // One byte gives one character in this branch, so the size is known and the loop fills every
  // uninitialized place.
  QString text(bytes.size(), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    // Only 0x80 to 0x9F go through the table, index 0 to 31: byte 0x80 becomes 0x20AC, while 0xE9
    // stays 0x00E9.
    out[i] = (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char16_t(b);
  }
  return text;
}

// The UTF-8 bytes of a code point; returns their number.
int EncodeUtf8(char32_t cp, char* out) {
  // The output needs room for four bytes, and the caller has to keep surrogates out. For example
  // 0x20AC takes the three-byte branch and gives E2 82 AC.
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

// The length of the bytes without a UTF-8 sequence cut off at their end.
qsizetype WithoutCutSequence(const char* bytes, qsizetype n) {
  // Walk back over at most three continuation bytes to the lead byte.
  qsizetype lead = n;
  int continuations = 0;
  // Afterwards lead is one past the byte that should start the sequence, hence the lead - 1 below.
  while (lead > 0 && continuations < 4 && (static_cast<uint8_t>(bytes[lead - 1]) & 0xC0) == 0x80) {
    --lead;
    ++continuations;
  }
  // No byte is left that could start a sequence, so nothing can be judged as cut.
  if (lead == 0) return n;
  const auto b = static_cast<uint8_t>(bytes[lead - 1]);
  int length = 1;
  if (b >= 0xF0 && b < 0xF8) length = 4;
  else if (b >= 0xE0) length = b < 0xF0 ? 3 : 1;
  else if (b >= 0xC0) length = 2;
  // For the bytes 61 E2 82 the walk passes one continuation byte and finds E2, which needs two, so
  // the length becomes 1 and only the 61 remains. A complete E2 82 AC is kept.
  if (length > 1 && continuations < length - 1) return lead - 1;
  return n;
}

// Every character reported here is below 0x80, so two hex digits are enough for it. The percent
// sign is not among them, which leaves escapes already in the text as they are.
bool IsUrlUnsafe(char16_t c) {
  if (c < 0x20 || c == 0x7F) return true;
  switch (c) {
    case u' ':
    case u'"':
    case u'<':
    case u'>':
    case u'\\':
    case u'^':
    case u'`':
    case u'{':
    case u'|':
    case u'}':
    case u'[':
    case u']':
      return true;
    default:
      return false;
  }
}

// A file of the data folders through the application's file manager; the
// file system alone while no application has made one.
std::unique_ptr<MemStream> OpenDataFile(const QString& path, int textMode) {
  if (SuperFileMgr* files = GetSuperFileMgr()) return files->Open(path, textMode, kNoSizeLimit);
  // This manager ends with the function, so the returned stream has to work without it.
  StdFileMgr disk;
  return disk.Open(path, textMode, kNoSizeLimit);
}

// Reads "%f" at the text's start the way sscanf does: leading white space,
// then a number; false when there is none. rest is moved past the number.
bool ScanFloat(QStringView& rest, float& value) {
  int consumed = 0;
  const double number = platform::ParseCDouble(rest, &consumed);
  // Nothing consumed means no number; value and rest are then left as they were.
  if (consumed == 0) return false;
  value = static_cast<float>(number);
  rest = rest.mid(consumed);
  return true;
}

// Reads up to count comma-separated numbers into values, stopping at the
// first that cannot be read.
void ScanFloats(QStringView text, float* const* values, int count) {
  QStringView rest = text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      // The comma must follow the number directly, while blanks after it are skipped by the number
      // parser. From "1, 2 ,3" the first two numbers are read, then the blank before the second
      // comma ends the scan and the third target keeps its value.
      if (rest.isEmpty() || rest.front() != u',') return;
      rest = rest.mid(1);
    }
    if (!ScanFloat(rest, *values[i])) return;
  }
}

}  // namespace

// ---- Text

int WideToNarrow(char* buffer, QStringView text, int size) {
  if (!buffer || size <= 0) return 0;
  const qsizetype room = size - 1;
  // This limit counts UTF-16 units; the byte limit is checked separately for each encoded
  // character.
  const qsizetype limit = std::min(text.size(), room);
  qsizetype bytes = 0;
  qsizetype i = 0;
  while (i < limit) {
    const char16_t unit = text[i].unicode();
    char32_t cp = unit;
    int units = 1;
    // The look-ahead is bounded by the text and not by the limit. A pair that straddles the limit
    // is thus recognised and left out, where it would otherwise count as unpaired and become '?'.
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text[i + 1].unicode())) {
      if (i + 1 >= limit) break;  // the pair would be cut by the limit
      cp = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
      units = 2;
    } else if (QChar::isSurrogate(unit)) {
      cp = U'?';
    }
    char encoded[4];
    const int n = EncodeUtf8(cp, encoded);
    // Stops before a character that would not fit whole. With size 4 the text "a€" stores only
    // "a", since 1 + 3 bytes exceed the room of 3.
    if (bytes + n > room) break;
    std::memcpy(buffer + bytes, encoded, static_cast<size_t>(n));
    bytes += n;
    i += units;
  }
  buffer[bytes] = 0;
  return static_cast<int>(bytes);
}

int NarrowToWide(char16_t* buffer, const char* text, int size) {
  if (!buffer || size <= 0) return 0;
  qsizetype n = 0;
  if (text) {
    const size_t room = static_cast<size_t>(size - 1);
    // Looks at no more than size - 1 bytes. If the limit was what stopped it, a sequence cut there
    // has to go, because its remains would make the whole text invalid UTF-8 and switch the
    // decoding to Windows-1252. With size 3 the bytes 61 E2 82 AC are reduced to 61.
    n = static_cast<qsizetype>(strnlen(text, room));
    // A sequence cut by the limit (not one that simply ends the text).
    if (static_cast<size_t>(n) == room && text[n] != 0) n = WithoutCutSequence(text, n);
  }
  // A null text arrives here as an empty view and gives an empty string.
  const QString wide = Decode8Bit(QByteArrayView(text, n));
  const qsizetype count = std::min<qsizetype>(wide.size(), size - 1);
  std::memcpy(buffer, wide.utf16(), static_cast<size_t>(count) * sizeof(char16_t));
  buffer[count] = 0;
  return static_cast<int>(count);
}

void CopyTextN(char16_t* buffer, QStringView text, int size) {
  if (!buffer || size <= 0) return;
  qsizetype n = std::min<qsizetype>(text.size(), size - 1);
  // The character at n is the first one left out. With size 3 and the text "a" plus a pair, n
  // starts at 2, falls between the two halves and drops to 1.
  if (n > 0 && n < text.size() && QChar::isHighSurrogate(text[n - 1].unicode()) &&
      QChar::isLowSurrogate(text[n].unicode()))
    --n;
  // An empty view may have a null data pointer, which memcpy must not be given even for a length
  // of 0.
  if (n > 0) std::memcpy(buffer, text.utf16(), static_cast<size_t>(n) * sizeof(char16_t));
  buffer[n] = 0;
}

QString WidenString(QByteArrayView text) { return Decode8Bit(text); }

QString UrlEscapeText(const QString& text) {
  constexpr qsizetype kMaxUrl = 2083;  // characters, the terminator included
  static const char kHex[] = "0123456789ABCDEF";
  QString out;
  out.reserve(text.size());
  bool inQuery = false;
  for (QChar ch : text) {
    const char16_t c = ch.unicode();
    // Set before the test below, so the '?' or '#' is itself copied as it is, and never reset. "a
    // b?c d" becomes "a%20b?c d".
    if (c == u'?' || c == u'#') inQuery = true;
    if (!inQuery && IsUrlUnsafe(c)) {
      out += QLatin1Char('%');
      out += QLatin1Char(kHex[(c >> 4) & 0xF]);
      out += QLatin1Char(kHex[c & 0xF]);
    } else {
      out += ch;
    }
    // 2082 characters are the longest result, as the terminator needs the last place. The input is
    // returned and not the part built so far, so no caller gets a shortened URL.
    if (out.size() >= kMaxUrl) return text;
  }
  return out;
}

// ---- KeyValueTable

bool KeyValueTable::Load(const QString& path) {
  // Emptied before the file is opened, so a failed open leaves no pairs of an earlier file behind.
  entries_.clear();
  std::unique_ptr<MemStream> stream = OpenDataFile(path, kTextUtf16);
  if (!stream) return false;
  return LoadStream(*stream);
}

// Appends to the pairs already present; only Load empties the table, so several streams can be
// read into one table.
bool KeyValueTable::LoadStream(DataStream& stream) {
  constexpr int kLineCapacity = 4096;
  std::vector<char16_t> buffer(kLineCapacity);
  const uint32_t size = stream.GetSize();
  while (stream.Tell() < size) {
    const uint32_t before = stream.Tell();
    const int length = stream.ReadLine(buffer.data(), kLineCapacity);
    // A stream that cannot move on (a lone byte left in UTF-16 text) ends
    // the file.
    if (stream.Tell() == before) break;
    // Has to stay behind the test for a stream that did not move, or an empty read without
    // progress would repeat forever.
    if (length <= 0) continue;
    QStringView line(buffer.data(), length);
    qsizetype start = 0;
    while (start < line.size() && line[start] == u' ') ++start;
    line = line.mid(start);
    if (line.startsWith(u"//")) continue;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) return false;
    // The pair is copied out because the next line overwrites the buffer. "a = b=c" gives the key
    // "a " and the value " b=c", blanks included.
    entries_.push_back({line.left(equals).toString(), line.mid(equals + 1).toString()});
  }
  return true;
}

// A linear search in file order, so of duplicate keys the earliest wins. The pointer leads into
// the entry list and is good only until the table is loaded again or cleared.
const KeyValueTable::Entry* KeyValueTable::Find(QAnyStringView key) const {
  for (const Entry& entry : entries_) {
    if (QAnyStringView::compare(entry.key, key, Qt::CaseInsensitive) == 0) return &entry;
  }
  return nullptr;
}

bool KeyValueTable::GetFloat(QAnyStringView key, float& out, float def) const {
  const Entry* entry = Find(key);
  if (!entry) {
    out = def;
    return false;
  }
  // A key with an unreadable value still counts as found: the result is true with 0, and the
  // default is not used.
  out = static_cast<float>(platform::ParseCDouble(entry->value));
  return true;
}

bool KeyValueTable::GetAngle(QAnyStringView key, float& out, float def) const {
  const Entry* entry = Find(key);
  if (!entry) {
    out = def;
    return false;
  }
  // A value of 180 gives about 3.14159. The default is passed through without this factor, so
  // callers give it in radians.
  out = static_cast<float>(platform::ParseCDouble(entry->value)) * 0.017453292f;
  return true;
}

bool KeyValueTable::GetInt(QAnyStringView key, int& out, int def) const {
  const Entry* entry = Find(key);
  if (!entry) {
    out = def;
    return false;
  }
  const long long value = platform::ParseCInteger(entry->value);
  // Clamped because a plain cast would lose the high bits: 3000000000 becomes 2147483647.
  out = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
  return true;
}

bool KeyValueTable::GetBool(QAnyStringView key, bool& out, bool def) const {
  int value = 0;
  // The 0 given here never reaches the caller, since a missing key takes def instead. Found values
  // of 1 or 2 give true; 0, -1 and text without a number give false.
  if (!GetInt(key, value, 0)) {
    out = def;
    return false;
  }
  out = value > 0;
  return true;
}

bool KeyValueTable::GetPoint2(QAnyStringView key, Point2& out, const Point2& def) const {
  const Entry* entry = Find(key);
  if (!entry) {
    out = def;
    return false;
  }
  // With the key found, def is not consulted at all. A value of "5" sets x and leaves y as the
  // caller had it, so out should hold sensible numbers beforehand.
  float* const components[] = {&out.x, &out.y};
  ScanFloats(entry->value, components, 2);
  return true;
}

bool KeyValueTable::GetPoint3(QAnyStringView key, Point3& out, const Point3& def) const {
  const Entry* entry = Find(key);
  if (!entry) {
    out = def;
    return false;
  }
  float* const components[] = {&out.x, &out.y, &out.z};
  ScanFloats(entry->value, components, 3);
  return true;
}

bool KeyValueTable::Lookup(QAnyStringView key, QString& out, const QString& def) const {
  const Entry* entry = Find(key);
  // The value is handed out as raw text, with the blanks it had in the file.
  out = entry ? entry->value : def;
  return entry != nullptr;
}
