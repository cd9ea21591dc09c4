#pragma once
// Small text helpers of the scene core (8-bit conversion, bounded copies
// into fixed buffers, URL escaping) and KeyValueTable, a parameter file of
// key=value lines such as the walkthrough effect definitions in
// "data\effect\".
//
// 8-bit text is the system's 8-bit encoding: UTF-8 here. Bytes that are not
// valid UTF-8 are read as Windows-1252, the encoding of older files.

#include <QAnyStringView>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <vector>

class DataStream;
struct Point2;
struct Point3;

// ---- Text

// Converts the UTF-16 text to 8-bit text in the buffer of size bytes and
// ends it with a 0 byte: at most size - 1 characters, and only as many
// whole characters as fit into size - 1 bytes (a character is never cut).
// Returns the number of bytes stored before the 0 byte. Characters that
// cannot be encoded (unpaired surrogates) become '?'. Nothing is stored for
// a size of 0 or less.
int WideToNarrow(char* buffer, QStringView text, int size);

// Converts at most size - 1 bytes of the 8-bit text (up to its 0 byte) to
// UTF-16 in the buffer of size characters and ends it with a 0. A UTF-8
// sequence cut by the limit is left out. Returns the characters stored.
int NarrowToWide(char16_t* buffer, const char* text, int size);

// Copies at most size - 1 characters of the text into the buffer and ends
// it with a 0; a size of 1 stores an empty string, a size of 0 or less
// stores nothing. A surrogate pair is never cut in two.
void CopyTextN(char16_t* buffer, QStringView text, int size);

// The UTF-16 form of 8-bit text.
QString WidenString(QByteArrayView text);

// The text escaped for use in a URL: up to the first '?' or '#' (the query
// and fragment stay as they are), spaces, control characters and the
// characters " < > \ ^ ` { | } [ ] become %XX. When the result would not
// fit into 2083 characters (with its terminator), the text comes back
// unchanged.
QString UrlEscapeText(const QString& text);

// ---- Key=value tables

class KeyValueTable {
 public:
  struct Entry {
    QString key;
    QString value;
  };

  // Reads the file through the application's file manager (text mode 0:
  // UTF-16 with a byte-order mark, else 8-bit text). The table is emptied
  // first. Lines of at most 4095 characters (longer ones are read in
  // pieces); empty lines are skipped; leading blanks (not tabs) are
  // skipped; a line beginning with "//" is a comment; every other line is
  // key=value, split at its first '=' with nothing trimmed. A line without
  // '=' (also a line of blanks only) ends the load with false, keeping the
  // pairs read before it. False when the file cannot be opened.
  bool Load(const QString& path);
  // The same reading from a stream's position to its end.
  bool LoadStream(DataStream& stream);

  // The first entry whose key equals the key ignoring case, or null.
  const Entry* Find(QAnyStringView key) const;

  // Typed getters: with the key found, the value is read into out and the
  // result is true; otherwise out is the default and the result false.
  // Numbers are read as the C library reads them (leading white space, as
  // much as forms a number, 0 when there is none).
  bool GetFloat(QAnyStringView key, float& out, float def) const;
  // Degrees in the file, radians out (times 0.017453292).
  bool GetAngle(QAnyStringView key, float& out, float def) const;
  bool GetInt(QAnyStringView key, int& out, int def) const;
  // True when the integer is above 0.
  bool GetBool(QAnyStringView key, bool& out, bool def) const;
  // "x,y" and "x,y,z": the components are read in order until one cannot
  // be read; those not read keep the value out had.
  bool GetPoint2(QAnyStringView key, Point2& out, const Point2& def) const;
  bool GetPoint3(QAnyStringView key, Point3& out, const Point3& def) const;
  bool Lookup(QAnyStringView key, QString& out, const QString& def) const;

  // The name the owner gives the table (effect definitions: the base name
  // of the file).
  const QString& Name() const { return name_; }
  void SetName(const QString& name) { name_ = name; }

  const std::vector<Entry>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
  QString name_;
};
