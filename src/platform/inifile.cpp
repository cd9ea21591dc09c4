/*
 * Holds an INI file as its list of text lines and, beside it, an index of sections and keys that
 * Parse builds from those lines. Lookups read only the index. A write edits the lines and parses
 * them again, so lines the index skips still reach the saved text. Loading replaces both, and also
 * records the encoding and whether an existing file failed to read, which saving consults later.
 */
#include "platform/inifile.h"

#include <cstdint>

#include "platform/fileio.h"

namespace platform {
namespace {

// INI files are small; anything larger is not one of ours.
constexpr qint64 kMaxIniBytes = qint64(16) << 20;

// 0x1A counts as a blank, so a line holding nothing else is an empty line to Parse.
bool IsBlank(QChar ch) { return ch.isSpace() || ch.unicode() == 0x1A; }

QStringView Trim(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.sliced(begin, end - begin);
}

bool SameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// At most limit characters, without splitting a surrogate pair.
QString Cut(QStringView text, qsizetype limit) {
  if (text.size() <= limit) return text.toString();
  // A high surrogate in the last kept place would lose its partner, so the cut moves one back; a
  // limit of 1 on such a pair gives an empty string.
  if (limit > 0 && text[limit - 1].isHighSurrogate()) --limit;
  return text.first(limit).toString();
}

// The names that fit a buffer of bufferChars characters holding each name
// with a null after it and one more null at the end; the last name that does
// not fit whole is cut.
QStringList FitToBuffer(const QStringList& names, int bufferChars) {
  QStringList out;
  // One place is set aside for the final null. With a buffer of 10, room is 9: "abc" takes 4 and
  // leaves 5, then "defgh" needs 6 and is cut to "defg". A name needing exactly the 5 left stays
  // whole but ends the list.
  qsizetype room = qsizetype(bufferChars) - 1;
  for (const QString& name : names) {
    const qsizetype need = name.size() + 1;
    if (need >= room) {
      if (room > 1) out.append(Cut(name, room - 1));
      break;
    }
    out.append(name);
    room -= need;
  }
  return out;
}

// The first spelling met is the one listed. A section written "[]" has an empty name and is left
// out.
void AppendOnce(QStringList& names, const QString& name) {
  if (name.isEmpty()) return;
  for (const QString& seen : names) {
    if (SameName(seen, name)) return;
  }
  names.append(name);
}

// Blanks, an optional sign, "0x"/"0X" for hexadecimal, then digits up to the
// first character that is not one; the result wraps around at 32 bits.
int ParseProfileInt(QStringView text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  uint32_t base = 10;
  if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  uint32_t value = 0;
  for (; i < n; ++i) {
    const char16_t c = text[i].unicode();
    uint32_t digit;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else break;
    // Letters pass the test above in decimal too, and stop here: "12abc" gives 12, while "0x1F"
    // gives 1 * 16 + 15 = 31.
    if (digit >= base) break;
    value = value * base + digit;
  }
  // Unsigned arithmetic makes the wrap-around well defined, where signed overflow would not be:
  // "4294967295" comes out as -1.
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

bool HasLineBreak(const QString& text) {
  return text.contains(u'\r') || text.contains(u'\n');
}

}  // namespace

bool IniFile::Load(const QString& path, QString* error) {
  path_ = path;
  encoding_ = TextEncoding::kUtf8;
  unreadable_ = false;
  QByteArray bytes;
  FileErrorCause cause = FileErrorCause::kNone;
  if (!ReadWholeFile(path, kMaxIniBytes, &bytes, error, &cause)) {
    // A missing file does not block Save, which may then create it; any other failure does, until
    // the next load.
    unreadable_ = cause != FileErrorCause::kNotFound;
    SetLines({});
    return false;
  }
  const QString text = DecodeText(bytes, &encoding_, true);
  SetLines(SplitLines(text));
  return true;
}

void IniFile::LoadFromText(const QString& text) {
  path_.clear();
  encoding_ = TextEncoding::kUtf8;
  unreadable_ = false;
  SetLines(SplitLines(text));
}

void IniFile::SetLines(QStringList lines) {
  lines_ = std::move(lines);
  Parse();
}

void IniFile::Parse() {
  sections_.clear();
  for (int i = 0; i < lines_.size(); ++i) {
    const QStringView line = Trim(lines_[i]);
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[')) {
      const qsizetype close = line.lastIndexOf(u']');
      // The line starts with '[', so a bracket found is past index 0, and -1 means none. Taking
      // the last one, "[a]b]" names the section "a]b".
      if (close > 0) {
        Section section;
        section.name = Trim(line.sliced(1, close - 1)).toString();
        section.lastLine = i;
        sections_.push_back(std::move(section));
        continue;
      }
      // Without a closing bracket the line is read like any other.
    }
    if (sections_.empty()) continue;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) continue;
    const QStringView name = Trim(line.first(equals));
    if (name.isEmpty()) continue;
    Section& section = sections_.back();
    section.keys.push_back({name.toString(), Trim(line.sliced(equals + 1)).toString(), i});
    section.lastLine = i;
  }
}

// The result points into sections_, so it is valid only until the next Parse.
const IniFile::Section* IniFile::FindSection(QStringView name) const {
  name = Trim(name);
  for (const Section& section : sections_) {
    if (SameName(section.name, name)) return &section;
  }
  return nullptr;
}

const IniFile::Key* IniFile::FindKey(const Section& section, QStringView name) {
  name = Trim(name);
  for (const Key& key : section.keys) {
    if (SameName(key.name, name)) return &key;
  }
  return nullptr;
}

QString IniFile::GetString(QStringView section, QStringView key, QStringView defaultValue,
                           int bufferChars) const {
  if (bufferChars <= 0) return {};
  const qsizetype limit = bufferChars - 1;
  const Section* found = FindSection(section);
  const Key* entry = found ? FindKey(*found, key) : nullptr;
  if (!entry) {
    while (defaultValue.endsWith(u' ')) defaultValue.chop(1);
    return Cut(defaultValue, limit);
  }
  QStringView value = entry->value;
  // Quotes stay in the index and come off only here, one pair at most. The size test keeps a lone
  // quote character from counting as both ends.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
      value.back() == value.front()) {
    value = value.sliced(1, value.size() - 2);
  }
  return Cut(value, limit);
}

int IniFile::GetInt(QStringView section, QStringView key, int defaultValue) const {
  // The empty default makes a missing key look like an empty value, so one test covers both.
  const QString value = GetString(section, key, QStringView());
  if (value.isEmpty()) return defaultValue;
  return ParseProfileInt(value);
}

QStringList IniFile::GetSectionNames(int bufferChars) const {
  QStringList names;
  for (const Section& section : sections_) AppendOnce(names, section.name);
  return FitToBuffer(names, bufferChars);
}

QStringList IniFile::GetKeys(QStringView section, int bufferChars) const {
  const Section* found = FindSection(section);
  if (!found) return {};
  QStringList names;
  for (const Key& key : found->keys) AppendOnce(names, key.name);
  return FitToBuffer(names, bufferChars);
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  const QString sectionName = Trim(section).toString();
  const QString keyName = Trim(key).toString();
  // The untrimmed arguments are tested because Trim would drop a line break at either end and hide
  // it. All refusals come before the first edit, so a refused call changes nothing.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  if (sectionName.isEmpty() || sectionName.contains(u']')) return false;
  if (keyName.isEmpty() || keyName.contains(u'=') || keyName.startsWith(u';') ||
      keyName.startsWith(u'['))
    return false;

  const Section* found = FindSection(sectionName);
  if (!found) {
    lines_.append(QLatin1Char('[') + sectionName + QLatin1Char(']'));
    lines_.append(keyName + QLatin1Char('=') + value);
  } else if (const Key* entry = FindKey(*found, keyName)) {
    // The key keeps the spelling the file has, not the caller's.
    lines_[entry->line] = entry->name + QLatin1Char('=') + value;
  } else {
    lines_.insert(found->lastLine + 1, keyName + QLatin1Char('=') + value);
  }
  // Line numbers after an insertion are out of date, and found and entry dangle from here on.
  Parse();
  return true;
}

bool IniFile::Save(QString* error) const {
  if (unreadable_) {
    if (error) *error = FileErrorMessage(FileErrorCause::kInUse, path_);
    return false;
  }
  return SaveAs(path_, error);
}

bool IniFile::SaveAs(const QString& path, QString* error) const {
  const QString text = Text();
  // A local copy, so Encoding() still gives the loaded encoding after a save that had to switch to
  // UTF-8.
  TextEncoding encoding = encoding_;
  // An 8-bit file that now holds characters beyond Latin-1 is saved as UTF-8
  // rather than losing them.
  if (encoding == TextEncoding::kLatin1) {
    for (QChar ch : text) {
      if (ch.unicode() > 0xFF) {
        encoding = TextEncoding::kUtf8;
        break;
      }
    }
  }
  return WriteTextFile(path, text, encoding, error);
}

QString IniFile::Text() const { return JoinLines(lines_); }

}  // namespace platform
