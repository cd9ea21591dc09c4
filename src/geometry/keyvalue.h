#pragma once
// The key=value text through which geometry saves and loads itself (curves,
// shapes). The persistence layer above geometry implements these two
// interfaces with its persistence stream; geometry only sees them.
//
// Every value is one line "key=value" (a version tag 0 writes no tag).
// Reading is strictly in writing order: a reader looks at the next line
// only. When that line holds the key, the value is taken and the reader
// moves on (true); otherwise the default is stored, the reader stays at that
// line and false is returned, so that the next read sees the same line.
// Numbers are written and read in the C locale: floats as "%.6f", integers
// as "%d" and "%u", matrices as 16 comma-separated "%.6f" values. A version
// passed to a reader is the highest line tag it accepts (normally 0).

#include <QAnyStringView>
#include <QString>
#include <QStringView>
#include <cstdint>

struct Matrix4;

class KeyValueWriter {
 public:
  virtual ~KeyValueWriter() = default;

  // "key=value" with the value as given.
  virtual void WriteRaw(QAnyStringView key, QStringView value, uint32_t tag = 0) = 0;
  // The value cut at the stream's string limit and at the first CR or LF.
  virtual void WriteString(QAnyStringView key, QStringView value, uint32_t tag = 0) = 0;
  // "%.6f".
  virtual void WriteFloat(QAnyStringView key, float value, uint32_t tag = 0) = 0;
  // "%d".
  virtual void WriteInt(QAnyStringView key, int32_t value, uint32_t tag = 0) = 0;
  // "%u".
  virtual void WriteUInt(QAnyStringView key, uint32_t value, uint32_t tag = 0) = 0;
  // "%d" of the low byte: 0 or 1 for a flag.
  virtual void WriteBool(QAnyStringView key, int value, uint32_t tag = 0) = 0;
  // 16 comma-separated "%.6f" values, row by row.
  virtual void WriteMatrix(QAnyStringView key, const Matrix4& value, uint32_t tag = 0) = 0;
};

class KeyValueReader {
 public:
  virtual ~KeyValueReader() = default;

  // The value text as it stands.
  virtual bool ReadString(QAnyStringView key, QString& value, const QString& def,
                          uint32_t version = 0) = 0;
  // Numbers that do not parse read as 0.
  virtual bool ReadFloat(QAnyStringView key, float& value, float def, uint32_t version = 0) = 0;
  virtual bool ReadInt(QAnyStringView key, int32_t& value, int32_t def, uint32_t version = 0) = 0;
  virtual bool ReadUInt(QAnyStringView key, uint32_t& value, uint32_t def,
                        uint32_t version = 0) = 0;
  // True when the number is greater than 0.
  virtual bool ReadBool(QAnyStringView key, bool& value, bool def, uint32_t version = 0) = 0;
  // Fills the leading elements that parse and leaves the others as they
  // were (the default is copied first when the key is not next).
  virtual bool ReadMatrix(QAnyStringView key, Matrix4& value, const Matrix4& def,
                          uint32_t version = 0) = 0;
  // Reads forward to the first line that begins with the key and '=' and
  // stays at it; false at the end of the text.
  virtual bool SkipToKey(QAnyStringView key) = 0;
};
