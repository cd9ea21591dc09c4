#pragma once
// Byte-and-text streams. Every file the programs read or write passes
// through these classes: readers usually receive a MemStream holding the
// whole file (from the file managers) and parse it from memory, writers open
// a FileStream, and copies of scene objects go through a DynMemStream.
//
// Text modes (MemStream, FileStream):
//   0  UTF-16 text. Opening for reading looks for the byte-order mark
//      (bytes FF FE); without one the stream switches itself to mode 1.
//   1  8-bit text: lines are bytes in the system's 8-bit encoding (UTF-8 on
//      this system; lines that are not valid UTF-8 are read as Windows-1252,
//      the encoding of older files).
//   2  Binary: no byte-order mark handling; lines, where used, are UTF-16.
// Any mode other than 1 reads and writes lines as little-endian UTF-16.
//
// Lines: ReadLine stores at most capacity - 1 characters and a NUL; a line
// ends at LF, CR or CR LF (one line end), which is consumed and not stored;
// a longer line comes back in pieces. WriteLine writes the text and CR LF.
// On a stream that is not open every operation reads and writes nothing and
// returns 0 or false (ReadLine stores an empty string).

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// Text modes.
enum StreamTextMode : int {
  kTextUtf16 = 0,
  kText8Bit = 1,
  kTextBinary = 2,
};

// Open modes of FileStream::Open (and the open-mode argument of
// MemStream::LoadBytes). Any other value opens for reading.
enum StreamOpenMode : int {
  kOpenRead = 0,          // "rb"
  kOpenWrite = 1,         // "wb": create or truncate
  kOpenAppend = 2,        // "ab"
  kOpenReadWrite = 3,     // "r+b": an existing file
  kOpenCreateReadWrite = 4,  // "w+b": create or truncate
};

class DataStream {
 public:
  DataStream() = default;
  DataStream(const DataStream&) = delete;
  DataStream& operator=(const DataStream&) = delete;
  virtual ~DataStream();

  // Closes the stream (nothing in the base).
  virtual void Close();
  // Bytes read or written; short counts at the end or on failure.
  virtual uint32_t Read(void* buffer, uint32_t count) = 0;
  virtual uint32_t Write(const void* buffer, uint32_t count) = 0;
  // Reads the next line (or piece of a line) into buffer; returns the
  // number of characters stored (0 for an empty line and at the end).
  virtual int ReadLine(char16_t* buffer, int capacity) = 0;
  // Writes the text and CR LF; returns the text's length in characters.
  virtual int WriteLine(QStringView text) = 0;
  // MemStream and DynMemStream clamp to the size and return the new
  // position; FileStream does not clamp and returns 0 on success.
  virtual uint32_t Seek(uint32_t position) = 0;
  virtual uint32_t SeekToEnd() = 0;
  virtual uint32_t Tell() = 0;
  virtual bool IsOpen() const = 0;
  virtual uint32_t GetSize() = 0;
  // Copies up to count bytes from the source's position into this stream,
  // through a 2048-byte buffer. Returns the bytes copied: fewer when the
  // source ends early, 0 when a write falls short or a stream is closed.
  virtual uint32_t CopyFrom(DataStream& source, uint32_t count);
  // Looks for the byte-order mark at the start: true (position 2) when
  // found; otherwise the position goes back and the result is false (with
  // fewer than 2 bytes the position stays after what was read).
  // MemStream and FileStream: true at once unless the text mode is 0, and
  // a missing mark switches them to text mode 1.
  virtual bool ReadBOM();
};

// A stream over a fixed block of memory that it owns. Writing past the end
// is cut off; the stream never grows.
class MemStream : public DataStream {
 public:
  MemStream();
  ~MemStream() override;

  void Close() override;
  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t Write(const void* buffer, uint32_t count) override;
  int ReadLine(char16_t* buffer, int capacity) override;
  int WriteLine(QStringView text) override;
  uint32_t Seek(uint32_t position) override;
  uint32_t SeekToEnd() override;
  uint32_t Tell() override { return position_; }
  bool IsOpen() const override { return buffer_ != nullptr; }
  uint32_t GetSize() override { return size_; }
  bool ReadBOM() override;

  // Closes the stream and allocates size bytes (contents undefined until
  // written), position 0. False, with the stream closed, when the memory
  // cannot be had.
  virtual bool Open(uint32_t size, int textMode);

  // Open with the size and text mode and a copy of the bytes; then looks
  // for the byte-order mark when the text mode is 0 and the open mode is
  // kOpenRead, or when the open mode is kOpenReadWrite.
  bool LoadBytes(const void* bytes, uint32_t size, int openMode, int textMode);
  // As LoadBytes, but the stream takes the array's block for its own instead
  // of copying it (an array that shares its block with another is copied
  // once, so that the stream's writes never reach the other); the array is
  // left empty. False, with the stream closed, for more bytes than a stream
  // holds.
  bool TakeBytes(QByteArray&& bytes, int openMode, int textMode);

  // Shortens the stream to size bytes (a larger size changes nothing); the
  // position stays within it. For a block that was filled only in part.
  void Truncate(uint32_t size);

  int TextMode() const { return textMode_; }
  // The block itself (null when closed), size bytes.
  const uint8_t* Data() const { return buffer_; }
  uint8_t* Data() { return buffer_; }

 private:
  // Looks for the byte-order mark where LoadBytes says it does.
  void ReadBOMForOpen(int openMode);
  // Lets go of the block, whoever owns it.
  void FreeBlock();

  // The block: allocated by the stream, or the data of the array taken.
  uint8_t* buffer_ = nullptr;
  QByteArray taken_;
  uint32_t position_ = 0;
  uint32_t size_ = 0;
  int textMode_ = kTextBinary;
};

// A stream over a file, through the C library's buffered file functions.
// Writes are gathered in a block of the stream's own (kWriteBlock bytes) and
// go to the file a block at a time, so that writing a text line by line
// costs little more than writing it into memory. Whatever the stream does
// next (read, seek, tell, size, close) puts the gathered bytes into the file
// first. A write that fails there is remembered: later writes write nothing,
// and Finish reports it.
class FileStream : public DataStream {
 public:
  FileStream();
  ~FileStream() override;

  void Close() override;
  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t Write(const void* buffer, uint32_t count) override;
  int ReadLine(char16_t* buffer, int capacity) override;
  int WriteLine(QStringView text) override;
  uint32_t Seek(uint32_t position) override;
  uint32_t SeekToEnd() override;
  uint32_t Tell() override;
  bool IsOpen() const override { return file_ != nullptr; }
  uint32_t GetSize() override;
  bool ReadBOM() override;

  // Closes any open file, keeps the path as given and the modes, and opens
  // the file (the path normalised by NormalizeDataPath) in the open mode.
  // In text mode 0: reading modes (0, 3) look for the byte-order mark,
  // mode 1 writes it. False when the file cannot be opened.
  virtual bool Open(const QString& path, int openMode, int textMode);

  // Writes what is gathered and closes the file. False when the stream was
  // not open or any write to the file failed, the last one included (a full
  // disk often shows only then): a caller that keeps the file asks here.
  bool Finish();
  // The system's error number (errno) of the failed open or of the first
  // failed write since the file was opened; 0 when there was none.
  int LastError() const { return error_; }

  const QString& Path() const { return path_; }
  int OpenMode() const { return openMode_; }
  int TextMode() const { return textMode_; }

  // The size of the block that gathers writes.
  static constexpr uint32_t kWriteBlock = 256 * 1024;

 private:
  // The C library wants a seek between a read and a following write (and
  // the other way round) on the same file; the stream makes it itself.
  enum class LastOp { kNone, kRead, kWrite };
  void PrepareFor(LastOp op);
  // Puts the gathered bytes into the file; false (the error kept) when the
  // file took fewer.
  bool FlushGathered();
  // Writes straight into the file, remembering the first failure.
  uint32_t WriteThrough(const uint8_t* bytes, uint32_t count);

  std::FILE* file_ = nullptr;
  LastOp lastOp_ = LastOp::kNone;
  QString path_;
  int openMode_ = kOpenRead;
  int textMode_ = kTextBinary;
  std::unique_ptr<uint8_t[]> gathered_;  // kWriteBlock bytes once written to
  uint32_t gatheredSize_ = 0;
  bool writable_ = false;  // opened in a mode that writes
  bool written_ = false;   // since the file was opened
  int error_ = 0;
};

// A growable memory stream; always open. Its lines are always UTF-16 and it
// neither writes nor expects a byte-order mark. Writes append at the end,
// whatever the position.
class DynMemStream : public DataStream {
 public:
  DynMemStream();
  ~DynMemStream() override;

  void Close() override;
  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t Write(const void* buffer, uint32_t count) override;
  int ReadLine(char16_t* buffer, int capacity) override;
  int WriteLine(QStringView text) override;
  uint32_t Seek(uint32_t position) override;
  uint32_t SeekToEnd() override;
  uint32_t Tell() override { return position_; }
  bool IsOpen() const override { return true; }
  uint32_t GetSize() override { return static_cast<uint32_t>(content_.size()); }

  // The same as Close: empties the content (capacity kept), position 0.
  void Clear() { Close(); }
  // Position 0; the content stays.
  void Rewind() { position_ = 0; }

  // The bytes written so far.
  const std::vector<uint8_t>& Content() const { return content_; }
  const uint8_t* Data() const { return content_.data(); }
  // Hands the content to the caller; the stream is empty afterwards.
  std::vector<uint8_t> TakeContent();

 private:
  std::vector<uint8_t> content_;
  uint32_t position_ = 0;
};
