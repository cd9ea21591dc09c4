#pragma once
// Key=value persistence: the one text layer through which designs, shape
// files, copied selections, object properties, settings, layers and views
// are written and read.
//
// Every value is one line "key=value" on an open DataStream (which adds CR
// LF and decides between UTF-16 and 8-bit text). A line may carry a version
// tag, "#N#key=value": only readers that pass a version of at least N see
// it; every other reader steps over it as if it were absent.
//
// Reading is strictly in writing order: a reader looks at the next line
// only. When that line holds the key (compared without regard to case, and
// followed directly by '='), the value is taken and the stream moves on;
// otherwise the reader stores its default, leaves the stream where it was
// and returns false, so the next reader sees the same line again.
//
// Numbers are written and read in the C locale: floats as "%.6f", integers
// as "%d" and "%u", pairs, points and matrices comma-separated.
//
// The files read here are outside input: no value, count or size read from
// a line is trusted beyond what the stream holds.

#include <QAnyStringView>
#include <QHash>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/keyvalue.h"

class Control;
class ControlRef;
class DataStream;
struct Matrix4;
struct Point2;
struct Point3;

// PersistStream is also the key=value writer and reader through which the
// geometry (curves, shapes) saves and loads itself.
class PersistStream : public KeyValueWriter, public KeyValueReader {
 public:
  // The longest line written: the key, the value and 4 must not exceed it.
  static constexpr int kMaxLineLength = 32767;
  // Strings and texts are cut to this many characters before writing.
  static constexpr int kMaxStringLength = 32667;
  // ReadBlob's expected size that accepts any size.
  static constexpr int64_t kAnyBlobSize = -1;
  // Bytes per "Data%d" line of a byte block.
  static constexpr int kBlobBytesPerLine = 256;

  // The stored path of a user file to the pair (that path, the path of its
  // copy inside the archive).
  using EmbeddedFileMap = std::map<QString, std::pair<QString, QString>>;

  // The stream must be open; it is neither closed nor deleted here.
  PersistStream(DataStream* stream, bool reading, bool embed);
  ~PersistStream() override;
  PersistStream(const PersistStream&) = delete;
  PersistStream& operator=(const PersistStream&) = delete;

  // --- Readers: true when the next line holds the key; otherwise the
  // default is stored and the stream stays where it was. version is the
  // highest line tag accepted (normally 0). Numbers that do not parse read
  // as 0; pairs, points and matrices fill only the leading elements that
  // parse and leave the others as they were.

  // The value text, at most capacity - 1 characters and a NUL; the buffer
  // is left as it was when the key is not next.
  bool ReadRaw(QAnyStringView key, char16_t* buffer, int capacity, uint32_t version = 0);
  bool ReadFloat(QAnyStringView key, float& value, float def, uint32_t version = 0) override;
  bool ReadInt(QAnyStringView key, int32_t& value, int32_t def, uint32_t version = 0) override;
  // Parsed as a 64-bit number and cut to its low 32 bits, so that "%u"
  // values (and "%d" of the same bits) read back unchanged.
  bool ReadUInt(QAnyStringView key, uint32_t& value, uint32_t def, uint32_t version = 0) override;
  // True when the number is greater than 0.
  bool ReadBool(QAnyStringView key, bool& value, bool def, uint32_t version = 0) override;
  bool ReadIntPair(QAnyStringView key, int32_t& first, int32_t& second, int32_t defFirst,
                   int32_t defSecond, uint32_t version = 0);
  bool ReadPoint2(QAnyStringView key, Point2& value, const Point2& def, uint32_t version = 0);
  bool ReadPoint3(QAnyStringView key, Point3& value, const Point3& def, uint32_t version = 0);
  bool ReadMatrix(QAnyStringView key, Matrix4& value, const Matrix4& def,
                  uint32_t version = 0) override;
  bool ReadString(QAnyStringView key, QString& value, const QString& def,
                  uint32_t version = 0) override;
  // A multi-line text: every character 8 (backspace) becomes LF.
  bool ReadText(QAnyStringView key, QString& value, const QString& def, uint32_t version = 0);
  // A path: absolute paths into the Custom Data folder of an earlier
  // edition (in files of revisions below 7) become "Custom Data\...";
  // the path is then noted (NoteCustomDataPath).
  bool ReadPath(QAnyStringView key, QString& value, const QString& def, uint32_t version = 0);

  // Reads forward until a line that begins with the key and '=' (tagged
  // lines are not recognised) and stops at the start of that line; false,
  // at the end of the stream, when there is none.
  bool SkipToKey(QAnyStringView key) override;
  // SkipToKey("FileVersion"), then reads it; 0 when absent. The result
  // is kept as the file version.
  uint32_t ReadFileVersion();
  uint32_t FileVersion() const { return fileVersion_; }

  // A byte block ("NumBytes", then "Data0", "Data1", ... of hexadecimal
  // digits). Returns its size with the bytes in out, or 0 (out emptied)
  // when "NumBytes" is missing or 0, differs from an expected size other
  // than kAnyBlobSize, is more than the stream can still hold, or a data
  // line is missing.
  uint32_t ReadBlob(std::vector<uint8_t>& out, int64_t expectedSize = kAnyBlobSize);

  // The map from the references stored in a file ("Index" and "Magic") to
  // the controls created for them while loading it; ordered by index, then
  // serial. Registering a stored reference again replaces its control.
  void RegisterLoadedControl(const ControlRef& stored, Control* control);
  // The control registered for the stored reference, or null.
  Control* LookupLoadedControl(const ControlRef& stored) const;

  // A path that names a scene custom-data file ("Custom Data\scene\custom"
  // and digits): the pack is handed to the file managers and the embed flag
  // is set. Other paths are ignored.
  void NoteCustomDataPath(const QString& path);

  // --- Writers: one line each; tag 0 writes no tag.

  // "key=value" or "#tag#key=value". A line whose key and value with 4 are
  // longer than kMaxLineLength is a fault of the writer: the fatal-error
  // path is taken (and nothing is written should it return).
  void WriteRaw(QAnyStringView key, QStringView value, uint32_t tag = 0) override;
  // Cut to kMaxStringLength, then at the first CR and at the first LF.
  void WriteString(QAnyStringView key, QStringView value, uint32_t tag = 0) override;
  // Cut to kMaxStringLength; every LF becomes the character 8 (callers
  // pass single-LF line breaks).
  void WriteText(QAnyStringView key, QStringView value, uint32_t tag = 0);
  void WriteFloat(QAnyStringView key, float value, uint32_t tag = 0) override;
  void WriteInt(QAnyStringView key, int32_t value, uint32_t tag = 0) override;
  void WriteUInt(QAnyStringView key, uint32_t value, uint32_t tag = 0) override;
  // "%d" of the low byte.
  void WriteBool(QAnyStringView key, int value, uint32_t tag = 0) override;
  void WriteIntPair(QAnyStringView key, int32_t first, int32_t second, uint32_t tag = 0);
  void WritePoint2(QAnyStringView key, const Point2& value, uint32_t tag = 0);
  void WritePoint3(QAnyStringView key, const Point3& value, uint32_t tag = 0);
  void WriteMatrix(QAnyStringView key, const Matrix4& value, uint32_t tag = 0) override;
  // The stored form of the path (MakeStoredPath), cut like a string; an
  // empty path writes the key with an empty value.
  void WritePath(QAnyStringView key, const QString& path, uint32_t tag = 0);
  void WriteFileVersion(uint32_t version);
  void WriteBlob(const void* data, uint32_t size);

  // The stored form of a path: relative (MakePathRelative); while writing
  // an archive, a user file of the Custom Data folder gets its new place in
  // the archive's scene folder, and it, its preview picture and its
  // resource-information file are entered in the embedded-file map.
  QString MakeStoredPath(const QString& path);

  DataStream* Stream() const { return stream_; }
  bool IsReading() const { return reading_; }
  bool IsEmbedding() const { return embed_; }
  void SetEmbedding(bool embed) { embed_ = embed; }
  // The decimal save number and "Custom Data\scene\custom<number>.dat".
  const QString& SaveNumber() const { return saveNumber_; }
  const QString& SceneCustomDataFileName() const { return sceneCustomDataFile_; }
  const EmbeddedFileMap& EmbeddedFiles() const { return embeddedFiles_; }

 private:
  // Reads the next line meant for a reader of this version; true with the
  // value (in the line buffer) when it holds the key, otherwise the stream
  // goes back to where it was.
  bool NextValue(QAnyStringView key, uint32_t version, const char16_t** value, int* length);
  // Writes "[#tag#]key=value" with an ASCII value.
  void WriteAscii(QAnyStringView key, const char* value, int length, uint32_t tag);
  void WriteLineParts(QAnyStringView key, QStringView value, const char* asciiValue,
                      int asciiLength, uint32_t tag);
  bool ReadFloats(QAnyStringView key, float* values, int count, uint32_t version);

  DataStream* stream_;
  std::map<std::pair<int32_t, uint32_t>, Control*> loadedControls_;
  std::unique_ptr<char16_t[]> line_;
  bool reading_;
  bool embed_;
  QString saveNumber_;
  QString sceneCustomDataFile_;
  EmbeddedFileMap embeddedFiles_;
  uint32_t fileVersion_ = 0;
  // Relative forms already worked out while this stream writes: a design
  // names the same few files from thousands of objects, and each answer
  // asks the file system.
  QHash<QString, QString> relativePaths_;
};
