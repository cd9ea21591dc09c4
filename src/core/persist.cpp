/*
 * Reads and writes the "key=value" lines of a design as typed values, strictly in stream order.
 * The typed readers go through NextValue, which hands out the value of the next line or puts the
 * stream back, so a missing key costs nothing and the next reader tries the same line. The writers
 * meet in WriteLineParts. Both directions share the buffer line_, so text found by NextValue lasts
 * only until the next read or write. Paths get extra work: reading one may mount a scene archive
 * and switch embedding on, and writing one may move it into the archive's scene folder and note
 * the files to embed.
 */
#include "core/persist.h"

#include "util/appservices.h"

#include <QChar>
#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <type_traits>

#include "core/control.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/persistnum.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "util/paths.h"
#include "util/timer.h"

namespace {

// The line buffer: the longest line a writer makes (a tag of up to 12
// characters, "#4294967295#", before kMaxLineLength - 3 characters of key,
// '=' and value) fits whole, so that every written line reads back whole.
constexpr int kTagRoom = 16;
constexpr int kLineCapacity = PersistStream::kMaxLineLength + kTagRoom + 1;

// Twelve characters with the closing backslash. ReadPath and MakeStoredPath cut by this length, so
// each old marker below has to end in the same text.
const QLatin1StringView kCustomDataPrefix("Custom Data\\");
// Has no closing separator because the digits of a save number follow it directly.
const QLatin1StringView kSceneCustomPrefix("Custom Data\\scene\\custom");

// The Custom Data folders of earlier editions of the program family, as
// they appear inside absolute paths of old designs.
const QLatin1StringView kOldCustomDataMarkers[7] = {
    QLatin1StringView("\\Hortane\\Custom Data\\"),
    QLatin1StringView("\\Hortane Pro\\Custom Data\\"),
    QLatin1StringView("\\Hortane Photo\\Custom Data\\"),
    QLatin1StringView("\\Hortane Deluxe\\Custom Data\\"),
    QLatin1StringView("\\Hortane Landscape\\Custom Data\\"),
    QLatin1StringView("\\Hortane Designer\\Custom Data\\"),
    QLatin1StringView("\\Hortane Home\\Custom Data\\"),
};

// A key as the readers and writers see it: literal keys (UTF-8 or
// Latin-1, nearly always ASCII) are used as their bytes, without widening;
// others as UTF-16 code units.
class KeyText {
 public:
  // Keeps pointers into the caller's text for ASCII and UTF-16 keys, so the object must not
  // outlive the key it was built from. Only a key with bytes of 0x80 and above is converted and
  // held in text_.
  explicit KeyText(QAnyStringView key) {
    key.visit([this](auto view) {
      if constexpr (std::is_same_v<decltype(view), QStringView>) {
        wide_ = view.utf16();
        size_ = static_cast<int>(view.size());
      } else {
        const auto* bytes = reinterpret_cast<const unsigned char*>(view.data());
        const qsizetype n = view.size();
        bool ascii = true;
        for (qsizetype i = 0; ascii && i < n; ++i) ascii = bytes[i] < 0x80;
        if (ascii) {
          narrow_ = bytes;
          size_ = static_cast<int>(n);
        } else {
          text_ = view.toString();
          wide_ = reinterpret_cast<const char16_t*>(text_.utf16());
          size_ = static_cast<int>(text_.size());
        }
      }
    });
  }
  KeyText(const KeyText&) = delete;
  KeyText& operator=(const KeyText&) = delete;

  int size() const { return size_; }
  // Calls f with the key's characters: const unsigned char* (ASCII) or
  // const char16_t*.
  template <class F>
  auto Apply(F&& f) const {
    return narrow_ ? f(narrow_) : f(wide_);
  }
  QString ToString() const {
    return Apply([this](auto chars) {
      QString out(size_, Qt::Uninitialized);
      for (int i = 0; i < size_; ++i) out[i] = QChar(char16_t(chars[i]));
      return out;
    });
  }

 private:
  const unsigned char* narrow_ = nullptr;
  // Points at the caller's UTF-16 text or into text_. It is used whenever narrow_ is null, which
  // includes a null empty key; size_ is 0 then and no loop touches the pointer.
  const char16_t* wide_ = nullptr;
  int size_ = 0;
  QString text_;
};

inline char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + 32 : c; }

// Compares single UTF-16 units: ASCII pairs take the quick way, and the rest go through Unicode
// case folding. A character stored as a surrogate pair therefore matches only itself.
inline bool SameNoCase(char16_t a, char16_t b) {
  if (a == b) return true;
  if (a < 0x80 && b < 0x80) return AsciiLower(a) == AsciiLower(b);
  return QChar::toCaseFolded(char32_t(a)) == QChar::toCaseFolded(char32_t(b));
}

// True when the line begins with the key (without regard to case) followed
// directly by '='.
bool LineHasKey(const char16_t* line, int length, const KeyText& key) {
  // The length test comes first so that line[n] is within the line. Testing for '=' there rejects
  // longer keys at once: for "Size", the line "SizeX=1" has 'X' at position 4.
  const int n = key.size();
  if (length <= n || line[n] != u'=') return false;
  return key.Apply([&](auto k) {
    for (int i = 0; i < n; ++i)
      if (!SameNoCase(line[i], char16_t(k[i]))) return false;
    return true;
  });
}

bool StartsWithNoCase(QStringView text, QLatin1StringView prefix) {
  return text.startsWith(prefix, Qt::CaseInsensitive);
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// "Data%d" of the index, in out; returns its length.
int BlobLineKey(int index, char* out) {
  // No terminator is written, so callers must use the returned length: index 12 gives "Data12" and
  // 6. The buffer needs at least 20 characters.
  std::memcpy(out, "Data", 4);
  return static_cast<int>(std::to_chars(out + 4, out + 20, index).ptr - out);
}

}  // namespace

// ---------------------------------------------------------------------------

PersistStream::PersistStream(DataStream* stream, bool reading, bool embed)
    : stream_(stream),
      line_(std::make_unique<char16_t[]>(kLineCapacity)),
      reading_(reading),
      embed_(embed) {
  // The clock values are added and cut to 32 bits, so the sum may wrap. Only digits may come out,
  // because NoteCustomDataPath and MakeStoredPath find the end of the number by scanning digits.
  uint64_t seconds = static_cast<uint64_t>(std::time(nullptr));
  uint32_t number = static_cast<uint32_t>(seconds + GetTimeMs());
  saveNumber_ = QString::number(number);
  sceneCustomDataFile_ = kSceneCustomPrefix + saveNumber_ + QLatin1StringView(".dat");
}

PersistStream::~PersistStream() = default;

// ---------------------------------------------------------------------------
// Reading

bool PersistStream::NextValue(QAnyStringView key, uint32_t version, const char16_t** value,
                              int* length) {
  if (!stream_) return false;
  const KeyText k(key);
  // Taken before any tagged line is skipped, so that a miss gives those lines back too and a later
  // reader with a higher version can still see them.
  const uint32_t start = stream_->Tell();
  for (;;) {
    const char16_t* line = line_.get();
    int n = stream_->ReadLine(line_.get(), kLineCapacity);
    if (n > 0 && line[0] == u'#') {
      int used = 0;
      int64_t tag = persistnum::ParseInt(line + 1, n - 1, &used);
      uint32_t tagValue = static_cast<uint32_t>(persistnum::ClampToInt32(tag));
      // With version 200 the line "#201#Size=5" is passed over and the following line is tried;
      // with version 201 it is read. Another round needs a line with content, so the end of the
      // stream ends the loop.
      if (tagValue > version) continue;  // a line for newer readers only
      const char16_t* second = std::char_traits<char16_t>::find(line + 1, n - 1, u'#');
      if (!second) {
        n = 0;  // a damaged tag holds no key
      } else {
        // Drops the tag from the count: "#201#Size=5" has 11 characters, 5 of them belong to the
        // tag, and the remaining 6 are "Size=5".
        n -= static_cast<int>(second + 1 - line);
        line = second + 1;
      }
    }
    if (LineHasKey(line, n, k)) {
      *value = line + k.size() + 1;
      *length = n - k.size() - 1;
      return true;
    }
    // The line belongs to some other key. Going back to the start lets callers probe for optional
    // keys one after another, as long as they ask in the order of writing.
    stream_->Seek(start);
    return false;
  }
}

bool PersistStream::ReadRaw(QAnyStringView key, char16_t* buffer, int capacity,
                            uint32_t version) {
  const char16_t* value;
  int length;
  if (!NextValue(key, version, &value, &length)) return false;
  // A value that is too long is cut to capacity - 1 characters and terminated. With a capacity of
  // 0 the line is still consumed and the buffer left alone, so the call only tests for the key.
  if (capacity > 0) {
    int n = std::min(length, capacity - 1);
    std::memcpy(buffer, value, static_cast<size_t>(n) * sizeof(char16_t));
    buffer[n] = 0;
  }
  return true;
}

// Here, as in the other readers with a default, the default stands for a missing line only. A line
// that is present is parsed whatever its text, and the result is true.
bool PersistStream::ReadFloat(QAnyStringView key, float& value, float def, uint32_t version) {
  const char16_t* text;
  int length;
  if (!NextValue(key, version, &text, &length)) {
    value = def;
    return false;
  }
  value = persistnum::ParseFloat(text, length, nullptr);
  return true;
}

bool PersistStream::ReadInt(QAnyStringView key, int32_t& value, int32_t def, uint32_t version) {
  const char16_t* text;
  int length;
  if (!NextValue(key, version, &text, &length)) {
    value = def;
    return false;
  }
  value = persistnum::ClampToInt32(persistnum::ParseInt(text, length, nullptr));
  return true;
}

bool PersistStream::ReadUInt(QAnyStringView key, uint32_t& value, uint32_t def,
                             uint32_t version) {
  const char16_t* text;
  int length;
  if (!NextValue(key, version, &text, &length)) {
    value = def;
    return false;
  }
  // Cast instead of clamped as in ReadInt, so a count written as a negative 32-bit number comes
  // back as the unsigned one: -1 reads as 4294967295.
  value = static_cast<uint32_t>(persistnum::ParseInt(text, length, nullptr));
  return true;
}

bool PersistStream::ReadBool(QAnyStringView key, bool& value, bool def, uint32_t version) {
  const char16_t* text;
  int length;
  if (!NextValue(key, version, &text, &length)) {
    value = def;
    return false;
  }
  value = persistnum::ClampToInt32(persistnum::ParseInt(text, length, nullptr)) > 0;
  return true;
}

bool PersistStream::ReadIntPair(QAnyStringView key, int32_t& first, int32_t& second,
                                int32_t defFirst, int32_t defSecond, uint32_t version) {
  const char16_t* text;
  int length;
  if (!NextValue(key, version, &text, &length)) {
    first = defFirst;
    second = defSecond;
    return false;
  }
  int32_t values[2];
  // Only the numbers found are assigned. For the text "7" first becomes 7 and second keeps the
  // caller's earlier value, not defSecond.
  int found = persistnum::ScanInts(text, length, values, 2);
  if (found > 0) first = values[0];
  if (found > 1) second = values[1];
  return true;
}

bool PersistStream::ReadFloats(QAnyStringView key, float* values, int count, uint32_t version) {
  const char16_t* text;
  int length;
  if (!NextValue(key, version, &text, &length)) return false;
  persistnum::ScanFloats(text, length, values, count);
  return true;
}

bool PersistStream::ReadPoint2(QAnyStringView key, Point2& value, const Point2& def,
                               uint32_t version) {
  // Starts from the caller's value, so a component that the scan does not set keeps it. The
  // default replaces the whole point only when the key is missing.
  float v[2] = {value.x, value.y};
  if (!ReadFloats(key, v, 2, version)) {
    value = def;
    return false;
  }
  value = Point2(v[0], v[1]);
  return true;
}

bool PersistStream::ReadPoint3(QAnyStringView key, Point3& value, const Point3& def,
                               uint32_t version) {
  float v[3] = {value.x, value.y, value.z};
  if (!ReadFloats(key, v, 3, version)) {
    value = def;
    return false;
  }
  value = Point3(v[0], v[1], v[2]);
  return true;
}

bool PersistStream::ReadMatrix(QAnyStringView key, Matrix4& value, const Matrix4& def,
                               uint32_t version) {
  float v[16];
  std::memcpy(v, value.m, sizeof v);
  if (!ReadFloats(key, v, 16, version)) {
    value = def;
    return false;
  }
  std::memcpy(value.m, v, sizeof v);
  return true;
}

bool PersistStream::ReadString(QAnyStringView key, QString& value, const QString& def,
                               uint32_t version) {
  const char16_t* text;
  int length;
  if (!NextValue(key, version, &text, &length)) {
    value = def;
    return false;
  }
  // Copies the characters out of line_, so the string survives later reads.
  value = QString(reinterpret_cast<const QChar*>(text), length);
  return true;
}

bool PersistStream::ReadText(QAnyStringView key, QString& value, const QString& def,
                             uint32_t version) {
  if (!ReadString(key, value, def, version)) return false;
  // Character 8 stands for a line break inside a stored line; WriteText makes the opposite
  // replacement. A default is returned as given, without this step.
  value.replace(QChar(8), QChar(u'\n'));
  return true;
}

// ReadFileVersion has to run first for old absolute paths to be repaired, as it sets fileVersion_.
// The last two digits count as the revision: 1206 gives 6 and is repaired, 1207 gives 7 and is
// not.
bool PersistStream::ReadPath(QAnyStringView key, QString& value, const QString& def,
                             uint32_t version) {
  if (!ReadString(key, value, def, version)) return false;
  // Designs of revisions before 7 stored user files with the absolute path
  // of an earlier edition's Custom Data folder.
  if (fileVersion_ != 0 && fileVersion_ % 100 < 7 && value.size() > 2 &&
      value[1] == QLatin1Char(':')) {
    for (QLatin1StringView marker : kOldCustomDataMarkers) {
      qsizetype at = value.indexOf(marker, 0, Qt::CaseInsensitive);
      // A match at 2 with a marker of 21 characters cuts at 2 + 21 - 12 = 11, where the marker's
      // own "Custom Data\" begins.
      if (at < 0) continue;
      // From the marker's "Custom Data\" on.
      value = value.mid(at + marker.size() - kCustomDataPrefix.size());
      break;
    }
  }
  // Comes after the repair, since only a path relative to the Custom Data folder can match the
  // scene prefix.
  NoteCustomDataPath(value);
  return true;
}

// Unlike NextValue it passes over lines of other keys, and it does not look behind a tag. On
// success the stream stands before the found line, ready for the matching reader; on failure it
// stays at its end.
bool PersistStream::SkipToKey(QAnyStringView key) {
  if (!stream_) return false;
  const KeyText k(key);
  for (;;) {
    const uint32_t start = stream_->Tell();
    int n = stream_->ReadLine(line_.get(), kLineCapacity);
    if (LineHasKey(line_.get(), n, k)) {
      stream_->Seek(start);
      return true;
    }
    // Nothing more was read: the end of the stream.
    if (stream_->Tell() == start) return false;
  }
}

uint32_t PersistStream::ReadFileVersion() {
  uint32_t version = 0;
  if (SkipToKey("FileVersion")) ReadUInt("FileVersion", version, 0);
  // ReadPath consults this for the rest of the load. It is 0 when the file has no version line,
  // which turns the path repair off.
  fileVersion_ = version;
  return version;
}

uint32_t PersistStream::ReadBlob(std::vector<uint8_t>& out, int64_t expectedSize) {
  out.clear();
  uint32_t size = 0;
  if (!ReadUInt("NumBytes", size, 0) || size == 0) return 0;
  // A refusal here leaves the NumBytes line consumed and the data lines unread.
  if (expectedSize != kAnyBlobSize && expectedSize != static_cast<int64_t>(size)) return 0;
  // Every byte takes two hexadecimal digits of at least one byte each: a
  // size beyond that is damage, refused before anything is allocated.
  const uint32_t total = stream_->GetSize();
  const uint32_t at = stream_->Tell();
  const uint64_t left = total > at ? total - at : 0;
  // Doubled in 64 bits, because a size of 2147483648 doubled in 32 bits would be 0 and pass the
  // test.
  if (uint64_t(size) * 2 > left) return 0;
  out.resize(size);
  uint32_t filled = 0;
  char keyText[24];
  for (int index = 0; filled < size; ++index) {
    const int keyLength = BlobLineKey(index, keyText);
    const char16_t* text;
    int length;
    // Lines that yield too few bytes make the loop ask for more data lines than were written. The
    // blob then fails as a whole here, and the caller gets an empty vector instead of a partial
    // one.
    if (!NextValue(QLatin1StringView(keyText, keyLength), 0, &text, &length)) {
      out.clear();
      return 0;
    }
    // The smallest of three limits: whole digit pairs in the line (5 digits give 2 bytes), the
    // most a line may carry, and the bytes still wanted. The last keeps the writes below inside
    // out.
    const int take = static_cast<int>(
        std::min<uint32_t>({uint32_t(length / 2), uint32_t(kBlobBytesPerLine), size - filled}));
    for (int i = 0; i < take; ++i) {
      int high = HexValue(text[2 * i]);
      int low = HexValue(text[2 * i + 1]);
      if (high < 0 || low < 0) break;  // the rest of a damaged line is lost
      out[filled++] = static_cast<uint8_t>(high << 4 | low);
    }
  }
  return size;
}

void PersistStream::RegisterLoadedControl(const ControlRef& stored, Control* control) {
  // The key is the index and serial as stored in the file, not those of the new control.
  // Registering the same pair again replaces the earlier entry.
  loadedControls_[{stored.GetIndex(), stored.GetSerial()}] = control;
}

Control* PersistStream::LookupLoadedControl(const ControlRef& stored) const {
  auto it = loadedControls_.find({stored.GetIndex(), stored.GetSerial()});
  return it == loadedControls_.end() ? nullptr : it->second;
}

void PersistStream::NoteCustomDataPath(const QString& path) {
  if (!StartsWithNoCase(path, kSceneCustomPrefix)) return;
  qsizetype end = kSceneCustomPrefix.size();
  while (end < path.size() && path[end].isDigit() && path[end].unicode() < 0x80) ++end;
  // "Custom Data\scene\custom123_1\Fences\a.bmp" gives "Custom Data\scene\custom123.dat", the same
  // form the constructor builds for this stream's own archive.
  QString pack = path.left(end) + QLatin1StringView(".dat");
  if (SuperFileMgr* files = GetSuperFileMgr()) files->MountSceneData(pack);
  // From here on MakeStoredPath also embeds, so paths written later through this stream move into
  // its own scene folder.
  embed_ = true;
}

// ---------------------------------------------------------------------------
// Writing

void PersistStream::WriteLineParts(QAnyStringView key, QStringView value, const char* asciiValue,
                                   int asciiLength, uint32_t tag) {
  if (!stream_) return;
  const KeyText k(key);
  const int valueLength = asciiValue ? asciiLength : static_cast<int>(value.size());
  // The sum is the key, the value, '=' and 3 characters in reserve, which is the bound the line
  // buffer is sized for. It is formed in 64 bits so that a huge value cannot wrap. The line is
  // dropped as a whole, never cut.
  if (int64_t(k.size()) + valueLength + 4 > kMaxLineLength) {
    // A value this long is a fault of the program, not of a file.
    GetAppServices()->FatalError(QStringLiteral("Persist string exceeds max length: name='%1'")
                         .arg(k.ToString()));
    return;
  }
  // Overwrites the shared buffer, so neither key nor value may point into text obtained from
  // NextValue.
  char16_t* out = line_.get();
  int n = 0;
  // Tag 0 writes a plain line that readers of every version see. Any other tag hides the line from
  // readers that pass a lower version.
  if (tag != 0) {
    char digits[12];
    int d = static_cast<int>(std::to_chars(digits, digits + sizeof digits, tag).ptr - digits);
    out[n++] = u'#';
    for (int i = 0; i < d; ++i) out[n++] = static_cast<char16_t>(digits[i]);
    out[n++] = u'#';
  }
  k.Apply([&](auto chars) {
    for (int i = 0; i < k.size(); ++i) out[n + i] = char16_t(chars[i]);
  });
  n += k.size();
  out[n++] = u'=';
  if (asciiValue) {
    for (int i = 0; i < asciiLength; ++i) out[n + i] = static_cast<unsigned char>(asciiValue[i]);
  } else if (valueLength > 0) {
    std::memcpy(out + n, value.utf16(), static_cast<size_t>(valueLength) * sizeof(char16_t));
  }
  n += valueLength;
  stream_->WriteLine(QStringView(out, n));
}

void PersistStream::WriteAscii(QAnyStringView key, const char* value, int length, uint32_t tag) {
  WriteLineParts(key, QStringView(), value, length, tag);
}

void PersistStream::WriteRaw(QAnyStringView key, QStringView value, uint32_t tag) {
  WriteLineParts(key, value, nullptr, 0, tag);
}

void PersistStream::WriteString(QAnyStringView key, QStringView value, uint32_t tag) {
  QStringView v = value.left(kMaxStringLength);
  // A line break inside the value would end the stored line early and leave the rest as a line of
  // its own, so the value stops at the first one: "ab\r\ncd" is stored as "ab".
  qsizetype cr = v.indexOf(QLatin1Char('\r'));
  if (cr >= 0) v = v.left(cr);
  qsizetype lf = v.indexOf(QLatin1Char('\n'));
  if (lf >= 0) v = v.left(lf);
  WriteRaw(key, v, tag);
}

void PersistStream::WriteText(QAnyStringView key, QStringView value, uint32_t tag) {
  QString v = value.left(kMaxStringLength).toString();
  // One character replaces one, so the length limit applied above still holds.
  v.replace(QLatin1Char('\n'), QChar(8));
  WriteRaw(key, v, tag);
}

void PersistStream::WriteFloat(QAnyStringView key, float value, uint32_t tag) {
  char text[persistnum::kFloatTextMax];
  WriteAscii(key, text, persistnum::FormatFloat(value, text), tag);
}

void PersistStream::WriteInt(QAnyStringView key, int32_t value, uint32_t tag) {
  char text[16];
  WriteAscii(key, text, static_cast<int>(std::to_chars(text, text + sizeof text, value).ptr - text),
             tag);
}

void PersistStream::WriteUInt(QAnyStringView key, uint32_t value, uint32_t tag) {
  char text[16];
  WriteAscii(key, text, static_cast<int>(std::to_chars(text, text + sizeof text, value).ptr - text),
             tag);
}

void PersistStream::WriteBool(QAnyStringView key, int value, uint32_t tag) {
  // Keeps the low byte only: -1 is stored as 255, which ReadBool takes as true, and 256 is stored
  // as 0.
  WriteInt(key, value & 0xFF, tag);
}

void PersistStream::WriteIntPair(QAnyStringView key, int32_t first, int32_t second,
                                 uint32_t tag) {
  // Two numbers of at most 11 characters and the comma need 23.
  char text[32];
  char* p = std::to_chars(text, text + 12, first).ptr;
  *p++ = ',';
  p = std::to_chars(p, p + 12, second).ptr;
  WriteAscii(key, text, static_cast<int>(p - text), tag);
}

void PersistStream::WritePoint2(QAnyStringView key, const Point2& value, uint32_t tag) {
  const float v[2] = {value.x, value.y};
  char text[2 * persistnum::kFloatTextMax];
  WriteAscii(key, text, persistnum::FormatFloatList(v, 2, text), tag);
}

void PersistStream::WritePoint3(QAnyStringView key, const Point3& value, uint32_t tag) {
  const float v[3] = {value.x, value.y, value.z};
  char text[3 * persistnum::kFloatTextMax];
  WriteAscii(key, text, persistnum::FormatFloatList(v, 3, text), tag);
}

void PersistStream::WriteMatrix(QAnyStringView key, const Matrix4& value, uint32_t tag) {
  char text[16 * persistnum::kFloatTextMax];
  WriteAscii(key, text, persistnum::FormatFloatList(value.m, 16, text), tag);
}

void PersistStream::WritePath(QAnyStringView key, const QString& path, uint32_t tag) {
  if (path.isEmpty()) {
    // Stores "key=" so that ReadPath finds the line and returns an empty path instead of its
    // default.
    WriteRaw(key, QStringView(), tag);
    return;
  }
  WriteString(key, MakeStoredPath(path), tag);
}

void PersistStream::WriteFileVersion(uint32_t version) { WriteUInt("FileVersion", version); }

void PersistStream::WriteBlob(const void* data, uint32_t size) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Sizes above 2147483647 come out negative, and ReadUInt in ReadBlob turns them back: 3000000000
  // is stored as -1294967296. A size of 0 writes this line alone.
  WriteInt("NumBytes", static_cast<int32_t>(size));
  const auto* bytes = static_cast<const uint8_t*>(data);
  char keyText[24];
  char digits[2 * kBlobBytesPerLine];
  for (uint32_t offset = 0, index = 0; offset < size; offset += kBlobBytesPerLine, ++index) {
    const uint32_t run = std::min<uint32_t>(kBlobBytesPerLine, size - offset);
    for (uint32_t i = 0; i < run; ++i) {
      digits[2 * i] = kHex[bytes[offset + i] >> 4];
      digits[2 * i + 1] = kHex[bytes[offset + i] & 0xF];
    }
    const int keyLength = BlobLineKey(static_cast<int>(index), keyText);
    WriteAscii(QLatin1StringView(keyText, keyLength), digits, static_cast<int>(2 * run), 0);
  }
}

// ---------------------------------------------------------------------------
// Stored paths

QString PersistStream::MakeStoredPath(const QString& path) {
  auto known = relativePaths_.constFind(path);
  // The cache holds the relative path only, not the embedded one, because embed_ can change
  // between two calls for the same path.
  if (known == relativePaths_.constEnd()) known = relativePaths_.insert(path, MakePathRelative(path));
  const QString relative = known.value();
  if (!embed_ || !StartsWithNoCase(relative, kCustomDataPrefix)) return relative;

  // The file travels inside the archive: it gets a place in the archive's
  // scene folder, one level deeper for a file of an earlier archive.
  const QString file = SplitEntryPath(relative);  // without the file-type suffix
  const qsizetype slash = file.lastIndexOf(QLatin1Char('\\'));
  const QString folder = file.left(slash + 1);
  const QString title = GetFileBaseName(file);
  // Keeps its closing backslash and is empty for a file directly in Custom Data: "Custom
  // Data\Fences\a.bmp" gives "Fences\".
  const QString subFolder = folder.mid(kCustomDataPrefix.size());

  // A scrambled container is stored under the name of the file it holds.
  QString nameToStore = relative;
  const QString fileName = file.mid(slash + 1);
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0 && StartsWithNoCase(QStringView(fileName).mid(dot), QLatin1StringView(".tex"))) {
    if (SuperFileMgr* files = GetSuperFileMgr()) {
      QString contained = files->GetContainedName(relative);
      // Only the file name of this is used below; the folder still comes from the container's own
      // path. Without a contained name the container keeps its name.
      if (!contained.isEmpty()) nameToStore = MakePathRelative(contained);
    }
  }

  QString newSubFolder;
  if (!StartsWithNoCase(folder, kSceneCustomPrefix)) {
    // With save number 500, "Fences\" becomes "scene\custom500_1\Fences\". The folder goes in
    // last, so that a percent sign in its name is not taken for a placeholder by a later arg.
    newSubFolder = QStringLiteral("scene\\custom%1_%2\\%3").arg(saveNumber_).arg(1).arg(subFolder);
  } else {
    // "Custom Data\scene\custom<digits>_<n>\<rest>" of an earlier archive.
    qsizetype at = kSceneCustomPrefix.size();
    // For "Custom Data\scene\custom123_1\Fences\" this stops at the underscore, the level reads as
    // 1 and the rest is "Fences\". With save number 500 the result is "scene\custom500_2\Fences\",
    // apart from a new file's "custom500_1\Fences\", so equal names from both sources do not
    // collide.
    while (at < folder.size() && folder[at].unicode() >= u'0' && folder[at].unicode() <= u'9')
      ++at;
    if (at < folder.size() && folder[at] == QLatin1Char('_')) ++at;
    int used = 0;
    const int64_t level = persistnum::ParseInt(
        reinterpret_cast<const char16_t*>(folder.utf16()) + at, int(folder.size() - at), &used);
    const qsizetype separator = folder.indexOf(QLatin1Char('\\'), at);
    const QString rest = separator >= 0 ? folder.mid(separator + 1) : QString();
    newSubFolder = QStringLiteral("scene\\custom%1_%2\\%3")
                       .arg(saveNumber_)
                       .arg(persistnum::ClampToInt32(level) + 1)
                       .arg(rest);
  }

  // This goes into the design and may carry the file-type suffix, while storedFile names the file
  // in the archive and goes without it.
  const QString stored = kCustomDataPrefix + newSubFolder + GetFileName(nameToStore);
  const QString storedFile = kCustomDataPrefix + newSubFolder + GetFileName(SplitEntryPath(nameToStore));
  const QString newTitle = GetFileBaseName(SplitEntryPath(nameToStore));
  auto note = [this](const QString& from, const QString& to) {
    // Keyed by the source path, so a file used by many objects is noted once; a repeated call just
    // rewrites its entry.
    embeddedFiles_[from] = {from, to};
  };
  note(file, storedFile);
  // The preview and the .inf file are noted without checking that they exist. They take the new
  // title, so they still match when a container is stored under its contained name. Both texts go
  // into one arg call, which replaces them together and leaves percent signs in the folder alone.
  note(QStringLiteral("Custom Data\\Preview\\%1preview_%2.bmp").arg(subFolder, title),
       QStringLiteral("Custom Data\\Preview\\%1preview_%2.bmp").arg(newSubFolder, newTitle));
  note(QStringLiteral("Custom Data\\%1%2.inf").arg(subFolder, title),
       QStringLiteral("Custom Data\\%1%2.inf").arg(newSubFolder, newTitle));
  return stored;
}
