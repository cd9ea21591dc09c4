#pragma once
// Dantrel's byte streams, its path and folder helpers, its log line writer
// and the splitter of its command texts.
//
// Streams report failure through their counts and results only: every
// operation of a stream that is not open gives 0 or false.
//
// Paths are QStrings of any length. Both separators are accepted ('/' and
// '\'); relative paths are read against the start folder, the program's
// current folder at start-up.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>

namespace dantrel {

// ---- Streams.

class DataStream {
 public:
  DataStream() = default;
  virtual ~DataStream();
  DataStream(const DataStream&) = delete;
  DataStream& operator=(const DataStream&) = delete;

  virtual void Close() {}
  // The bytes read or written.
  virtual int64_t Read(void* buffer, int64_t n) = 0;
  virtual int64_t Write(const void* buffer, int64_t n) = 0;
  // 0 on success.
  virtual int Seek(int64_t position) = 0;
  virtual int SeekToEnd() = 0;
  virtual int64_t Tell() = 0;
  virtual bool IsOpen() const = 0;
  virtual int64_t GetSize() = 0;

  // Copies up to n bytes from this stream into the destination in chunks
  // of 2048 bytes, until a read brings less than a whole chunk. Gives the
  // bytes copied; 0 when either stream is closed (nothing is read then) or
  // when the destination takes less than it was given.
  virtual int64_t CopyTo(DataStream& destination, int64_t n);
  // The same from the source into this stream, in chunks of 4096 bytes.
  virtual int64_t CopyFrom(DataStream& source, int64_t n);
};

class FileStream : public DataStream {
 public:
  FileStream() = default;
  ~FileStream() override;

  // Opens MakeAbsolutePath(path) with a C mode text ("rb", "wb"), closing
  // any file open before; true when the file is open.
  virtual bool Open(const QString& path, const char* mode);

  void Close() override;
  // Both move at most 4096 bytes a call until n are done or a call moves
  // nothing.
  int64_t Read(void* buffer, int64_t n) override;
  int64_t Write(const void* buffer, int64_t n) override;
  int Seek(int64_t position) override;
  int SeekToEnd() override;
  int64_t Tell() override;
  bool IsOpen() const override { return file_ != nullptr; }
  // Measured by a seek to the end and back.
  int64_t GetSize() override;

  // The path as given to Open.
  const QString& Path() const { return path_; }

 private:
  std::FILE* file_ = nullptr;
  QString path_;
};

// ---- Paths and folders.

// The folder relative paths are read against, ending in a separator.
// Until SetStartFolder is called it is the current folder of the first
// call.
QString StartFolder();
// Recorded by the start-up code; a separator is added when missing.
void SetStartFolder(const QString& folder);

// Empty for an empty path. A leading "./" (or ".\") is dropped; a path
// without a drive ("D:") that does not begin with a separator gets the start
// folder in front. Any other path comes back as it is.
QString MakeAbsolutePath(const QString& path);

// The folder part of MakeAbsolutePath(path), ending in a separator when not
// empty.
QString FolderOfPath(const QString& path);

// The extension of the path's file-name part, from its last dot on (".PNG"),
// or empty.
QString FileExtensionOf(const QString& path);

// Appends folder + name + separator for every sub-folder of the folder
// (given with its trailing separator), each followed at once by its own
// sub-folders, depth first in name order. Links to folders are not followed.
void ListSubfolders(const QString& folder, QStringList& list);

// True when the candidate equals, ignoring case, one of the texts that
// ListSubfolders gives for the folder (trailing separator included); a
// folder is not a sub-folder of itself.
bool IsSubfolderOf(const QString& folder, const QString& candidate);

// True when the candidate is the folder itself or a folder below it at any
// depth, both existing on disk: their canonical paths are compared (links
// resolved), the candidate's beginning with the folder's plus a separator.
// Nothing is listed; false when either is empty or missing.
bool IsFolderInside(const QString& folder, const QString& candidate);

// ---- The log.

// Writes one time-stamped line per message ("hh:mm:ss text", CR LF) in
// UTF-16 little-endian with a byte-order mark. The editor opens no log by
// default: while it is closed every line is dropped.
class LogFile {
 public:
  static LogFile& Instance();
  // The log's name, relative to the current folder.
  static QString DefaultPath();

  // Opens the log, new or (with append) continuing an existing one; false
  // when it cannot be opened, leaving it closed.
  bool Open(const QString& path, bool append);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  // Appends one line, cut so that stamp, text and line end fit 4096
  // characters. While unbuffered (start-up and shut-down) the line reaches
  // the disk at once; while buffered it may wait for later lines or the
  // close.
  void WriteLine(const QString& text);
  // Set once the picture document exists; cleared when the program closes.
  void SetBuffered(bool buffered) { buffered_ = buffered; }

  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

 private:
  std::FILE* file_ = nullptr;
  bool buffered_ = false;
};

// ---- Command texts.

// One part of a text whose parts are separated by "\n" (a title, a short
// description, a usage line, then the long help): part 0, 1 and 2 give that
// line; part 3 everything after the third line break. Any other part gives
// the first line. When the text has fewer parts, the last one reached.
QString StringPart(const QString& text, int part);

// StringPart of the string resource; empty for a resource that does not
// exist.
QString LoadStringPart(int stringId, int part);

}  // namespace dantrel
