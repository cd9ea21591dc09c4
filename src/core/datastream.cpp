#include "core/datastream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <sys/stat.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/textfile.h"
#include "util/paths.h"

// UTF-16 lines are copied to and from memory as they are: the code units of
// the files are little-endian, and so is every machine the programs run on.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr uint8_t kBomBytes[2] = {0xFF, 0xFE};
constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';
// The C library's buffered transfers go in pieces of at most this size.
constexpr uint32_t kFilePiece = 4096;
constexpr uint32_t kCopyPiece = 2048;
// Lines of 8-bit text up to this length are converted without allocating.
constexpr int kSmallLine = 1024;

// Windows-1252 at 0x80-0x9F (the rest of the code page is Latin-1); the five
// unassigned bytes stand for themselves.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Converts one line of 8-bit text (n bytes) to UTF-16 into out, which has
// room for n characters, and returns the characters stored. Valid UTF-8 is
// read as UTF-8 (never more code units than bytes); anything else as
// Windows-1252, the 8-bit encoding of older files.
int Decode8Bit(const uint8_t* bytes, int n, char16_t* out) {
  int i = 0;
  while (i < n && bytes[i] < 0x80) {
    out[i] = bytes[i];
    ++i;
  }
  if (i == n) return n;
  QByteArrayView view(bytes, n);
  if (platform::IsValidUtf8(view)) {
    QString text = QString::fromUtf8(view);
    int count = static_cast<int>(std::min<qsizetype>(text.size(), n));
    std::memcpy(out, text.utf16(), static_cast<size_t>(count) * 2);
    return count;
  }
  for (; i < n; ++i) {
    uint8_t b = bytes[i];
    out[i] = (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char16_t(b);
  }
  return n;
}

// The text as 8-bit bytes (UTF-8) followed by CR LF, written through the
// stream's Write.
void Write8BitLine(DataStream& stream, QStringView text) {
  const qsizetype n = text.size();
  bool ascii = n <= kSmallLine;
  for (qsizetype i = 0; ascii && i < n; ++i) ascii = text[i].unicode() < 0x80;
  if (ascii) {
    char line[kSmallLine + 2];
    for (qsizetype i = 0; i < n; ++i) line[i] = static_cast<char>(text[i].unicode());
    line[n] = '\r';
    line[n + 1] = '\n';
    stream.Write(line, static_cast<uint32_t>(n + 2));
    return;
  }
  QByteArray bytes = text.toUtf8();
  bytes.append("\r\n", 2);
  stream.Write(bytes.constData(), static_cast<uint32_t>(bytes.size()));
}

// The text's code units followed by CR LF.
void WriteUtf16Line(DataStream& stream, QStringView text) {
  static constexpr char16_t kLineEnd[2] = {kCr, kLf};
  if (!text.isEmpty())
    stream.Write(text.utf16(), static_cast<uint32_t>(text.size() * 2));
  stream.Write(kLineEnd, sizeof kLineEnd);
}

inline char16_t UnitAt(const uint8_t* p) {
  return static_cast<char16_t>(p[0] | (p[1] << 8));
}

// The number of code units before the first LF (or CR, when crToo) among
// the first count units at p; count when there is none. Eight units at a
// time where the processor offers it: this scan is most of the time of
// reading a text from memory.
uint32_t FindLineEnd(const uint8_t* p, uint32_t count, bool crToo) {
  uint32_t i = 0;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi16(kLf);
  const __m128i cr = crToo ? _mm_set1_epi16(kCr) : lf;
  for (; i + 8 <= count; i += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * i));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(units, lf), _mm_cmpeq_epi16(units, cr));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return i + static_cast<uint32_t>(__builtin_ctz(static_cast<unsigned>(mask)) / 2);
  }
#endif
  for (; i < count; ++i) {
    const char16_t u = UnitAt(p + 2 * i);
    if (u == kLf || (crToo && u == kCr)) break;
  }
  return i;
}

uint32_t ClampToU32(long long value) {
  if (value < 0) return 0;
  if (value > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(value);
}

}  // namespace

// ---------------------------------------------------------------------------
// DataStream

DataStream::~DataStream() = default;

void DataStream::Close() {}

uint32_t DataStream::CopyFrom(DataStream& source, uint32_t count) {
  if (!IsOpen() || !source.IsOpen()) return 0;
  uint8_t buffer[kCopyPiece];
  uint32_t copied = 0;
  while (copied < count) {
    uint32_t got = source.Read(buffer, std::min(kCopyPiece, count - copied));
    if (got > 0 && Write(buffer, got) < got) return 0;
    copied += got;
    if (got < kCopyPiece) break;
  }
  return copied;
}

bool DataStream::ReadBOM() {
  if (!IsOpen()) return false;
  uint32_t old = Tell();
  Seek(0);
  uint8_t bytes[2];
  if (Read(bytes, 2) < 2) return false;
  if (bytes[0] == kBomBytes[0] && bytes[1] == kBomBytes[1]) return true;
  Seek(old);
  return false;
}

// ---------------------------------------------------------------------------
// MemStream

MemStream::MemStream() = default;

MemStream::~MemStream() { FreeBlock(); }

void MemStream::FreeBlock() {
  if (taken_.isNull()) delete[] buffer_;
  taken_ = QByteArray();
  buffer_ = nullptr;
}

void MemStream::Close() {
  FreeBlock();
  position_ = 0;
  size_ = 0;
}

bool MemStream::Open(uint32_t size, int textMode) {
  Close();
  // A block of 0 bytes is still an open stream.
  buffer_ = new (std::nothrow) uint8_t[std::max<uint32_t>(size, 1)];
  if (!buffer_) return false;
  size_ = size;
  position_ = 0;
  textMode_ = textMode;
  return true;
}

bool MemStream::LoadBytes(const void* bytes, uint32_t size, int openMode, int textMode) {
  if (!Open(size, textMode)) return false;
  if (size > 0) std::memcpy(buffer_, bytes, size);
  ReadBOMForOpen(openMode);
  return true;
}

bool MemStream::TakeBytes(QByteArray&& bytes, int openMode, int textMode) {
  Close();
  QByteArray taken = std::move(bytes);
  bytes = QByteArray();
  if (taken.size() > qsizetype(std::numeric_limits<uint32_t>::max())) return false;
  // No block at all (an empty array has none of its own) is an open stream
  // of 0 bytes still.
  if (taken.isEmpty()) return LoadBytes(nullptr, 0, openMode, textMode);
  taken_ = std::move(taken);
  // data() gives the array a block of its own when it shares one.
  buffer_ = reinterpret_cast<uint8_t*>(taken_.data());
  size_ = static_cast<uint32_t>(taken_.size());
  position_ = 0;
  textMode_ = textMode;
  ReadBOMForOpen(openMode);
  return true;
}

void MemStream::ReadBOMForOpen(int openMode) {
  if ((textMode_ == kTextUtf16 && openMode == kOpenRead) || openMode == kOpenReadWrite) ReadBOM();
}

void MemStream::Truncate(uint32_t size) {
  if (!buffer_ || size >= size_) return;
  size_ = size;
  position_ = std::min(position_, size_);
}

uint32_t MemStream::Read(void* buffer, uint32_t count) {
  if (!buffer_) return 0;
  uint32_t n = std::min(count, size_ - position_);
  if (n > 0) std::memcpy(buffer, buffer_ + position_, n);
  position_ += n;
  return n;
}

uint32_t MemStream::Write(const void* buffer, uint32_t count) {
  if (!buffer_) return 0;
  uint32_t n = std::min(count, size_ - position_);
  if (n > 0) std::memcpy(buffer_ + position_, buffer, n);
  position_ += n;
  return n;
}

int MemStream::ReadLine(char16_t* buffer, int capacity) {
  if (capacity <= 0) return 0;
  buffer[0] = 0;
  if (!buffer_) return 0;
  const uint8_t* p = buffer_ + position_;
  const uint32_t left = size_ - position_;
  const uint32_t room = static_cast<uint32_t>(capacity - 1);
  int stored = 0;
  if (textMode_ == kText8Bit) {
    const uint32_t window = std::min(left, room);
    uint32_t i = 0;
    while (i < window && p[i] != '\r' && p[i] != '\n') ++i;
    stored = Decode8Bit(p, static_cast<int>(i), buffer);
    position_ += i;
    // The line end, also when it follows a line that filled the buffer.
    if (i < left && (p[i] == '\r' || p[i] == '\n')) {
      ++position_;
      if (p[i] == '\r' && position_ < size_ && buffer_[position_] == '\n') ++position_;
    }
  } else {
    const uint32_t window = std::min(left / 2, room);
    const uint32_t i = FindLineEnd(p, window, true);
    std::memcpy(buffer, p, 2 * size_t(i));
    stored = static_cast<int>(i);
    position_ += 2 * i;
    // The line end, also when it follows a line that filled the buffer.
    const char16_t end = i < left / 2 ? UnitAt(p + 2 * i) : 0;
    if (end == kCr || end == kLf) {
      position_ += 2;
      if (end == kCr && size_ - position_ >= 2 && UnitAt(buffer_ + position_) == kLf)
        position_ += 2;
    }
  }
  buffer[stored] = 0;
  return stored;
}

int MemStream::WriteLine(QStringView text) {
  if (!buffer_) return 0;
  if (textMode_ == kText8Bit)
    Write8BitLine(*this, text);
  else
    WriteUtf16Line(*this, text);
  return static_cast<int>(text.size());
}

uint32_t MemStream::Seek(uint32_t position) {
  position_ = std::min(position, size_);
  return position_;
}

uint32_t MemStream::SeekToEnd() { return Seek(size_); }

bool MemStream::ReadBOM() {
  if (textMode_ != kTextUtf16) return true;
  if (DataStream::ReadBOM()) return true;
  textMode_ = kText8Bit;
  return false;
}

// ---------------------------------------------------------------------------
// FileStream

FileStream::FileStream() = default;

FileStream::~FileStream() { Close(); }

void FileStream::Close() {
  if (file_) {
    FlushGathered();
    if (std::fclose(file_) != 0 && written_ && error_ == 0) error_ = errno != 0 ? errno : EIO;
  }
  file_ = nullptr;
  lastOp_ = LastOp::kNone;
  gatheredSize_ = 0;
  written_ = false;
}

bool FileStream::Finish() {
  if (!file_) return false;
  Close();
  return error_ == 0;
}

bool FileStream::FlushGathered() {
  if (gatheredSize_ == 0) return error_ == 0;
  const uint32_t size = gatheredSize_;
  gatheredSize_ = 0;
  return WriteThrough(gathered_.get(), size) == size;
}

uint32_t FileStream::WriteThrough(const uint8_t* bytes, uint32_t count) {
  uint32_t done = 0;
  errno = 0;
  while (done < count) {
    const size_t put = fwrite_unlocked(bytes + done, 1, count - done, file_);
    done += static_cast<uint32_t>(put);
    if (put == 0 || ferror_unlocked(file_)) break;
  }
  // The C library keeps a little back; it goes now, so that a failure shows
  // at this write.
  if (done == count && fflush_unlocked(file_) != 0) done = 0;
  if ((done < count || ferror_unlocked(file_)) && error_ == 0) error_ = errno != 0 ? errno : EIO;
  return done;
}

void FileStream::PrepareFor(LastOp op) {
  if (op != LastOp::kWrite) FlushGathered();
  if (lastOp_ != LastOp::kNone && lastOp_ != op) fseeko(file_, 0, SEEK_CUR);
  lastOp_ = op;
}

bool FileStream::Open(const QString& path, int openMode, int textMode) {
  Close();
  path_ = path;
  openMode_ = openMode;
  textMode_ = textMode;
  error_ = 0;
  // Any unknown open mode reads.
  int mode = (openMode >= kOpenRead && openMode <= kOpenCreateReadWrite) ? openMode : kOpenRead;
  static const char* const kModes[] = {"rb", "wb", "ab", "r+b", "w+b"};
  QString real = NormalizeDataPath(path);
  if (real.isEmpty()) {
    error_ = ENOENT;
    return false;
  }
  errno = 0;
  file_ = std::fopen(QFile::encodeName(real).constData(), kModes[mode]);
  if (!file_) {
    error_ = errno != 0 ? errno : ENOENT;
    return false;
  }
  // A folder opens on this system but is no file.
  struct stat info;
  if (fstat(fileno(file_), &info) != 0 || S_ISDIR(info.st_mode)) {
    Close();
    error_ = EISDIR;
    return false;
  }
  writable_ = mode != kOpenRead;
  if (textMode_ != kTextUtf16) return true;
  if (mode == kOpenRead || mode == kOpenReadWrite)
    ReadBOM();
  else if (mode == kOpenWrite)
    Write(kBomBytes, 2);
  return true;
}

uint32_t FileStream::Read(void* buffer, uint32_t count) {
  if (!file_) return 0;
  PrepareFor(LastOp::kRead);
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    size_t got = std::fread(out + done, 1, std::min(kFilePiece, count - done), file_);
    if (got == 0) break;
    done += static_cast<uint32_t>(got);
  }
  return done;
}

uint32_t FileStream::Write(const void* buffer, uint32_t count) {
  if (!file_ || !writable_ || error_ != 0) return 0;
  PrepareFor(LastOp::kWrite);
  written_ = true;
  const auto* in = static_cast<const uint8_t*>(buffer);
  if (count <= kWriteBlock - gatheredSize_) {
    if (!gathered_) gathered_ = std::make_unique<uint8_t[]>(kWriteBlock);
    std::memcpy(gathered_.get() + gatheredSize_, in, count);
    gatheredSize_ += count;
    return count;
  }
  if (!FlushGathered()) return 0;
  // A large piece goes straight to the file; a small one starts a block.
  if (count >= kWriteBlock / 2) return WriteThrough(in, count);
  if (!gathered_) gathered_ = std::make_unique<uint8_t[]>(kWriteBlock);
  std::memcpy(gathered_.get(), in, count);
  gatheredSize_ = count;
  return count;
}

int FileStream::ReadLine(char16_t* buffer, int capacity) {
  if (capacity <= 0) return 0;
  buffer[0] = 0;
  if (!file_) return 0;
  PrepareFor(LastOp::kRead);
  const int room = capacity - 1;
  int stored = 0;
  if (textMode_ == kText8Bit) {
    uint8_t small[kSmallLine];
    std::vector<uint8_t> large;
    uint8_t* bytes = small;
    if (room > kSmallLine) {
      large.resize(static_cast<size_t>(room));
      bytes = large.data();
    }
    int n = 0;
    // One more look than there is room: the line end of a line that fills
    // the buffer is consumed with it.
    while (n <= room) {
      int c = getc_unlocked(file_);
      if (c == EOF || c == '\n') break;
      if (c == '\r') {
        int next = getc_unlocked(file_);
        if (next != '\n' && next != EOF) std::ungetc(next, file_);
        break;
      }
      if (n == room) {
        std::ungetc(c, file_);
        break;
      }
      bytes[n++] = static_cast<uint8_t>(c);
    }
    stored = Decode8Bit(bytes, n, buffer);
  } else {
    // One code unit; 0xFFFF (also what a missing byte gives) is the end.
    auto next = [this]() -> char16_t {
      int lo = getc_unlocked(file_);
      if (lo == EOF) return 0xFFFF;
      int hi = getc_unlocked(file_);
      if (hi == EOF) return 0xFFFF;
      return static_cast<char16_t>(lo | (hi << 8));
    };
    // One more look than there is room, as above.
    while (stored <= room) {
      off_t at = stored == room ? ftello(file_) : 0;
      char16_t u = next();
      if (u == 0xFFFF || u == kLf) break;
      if (u == kCr) {
        at = ftello(file_);
        char16_t after = next();
        if (after != kLf && after != 0xFFFF && at >= 0) fseeko(file_, at, SEEK_SET);
        break;
      }
      if (stored == room) {
        if (at >= 0) fseeko(file_, at, SEEK_SET);
        break;
      }
      buffer[stored++] = u;
    }
  }
  buffer[stored] = 0;
  return stored;
}

int FileStream::WriteLine(QStringView text) {
  if (!file_) return 0;
  if (textMode_ == kText8Bit)
    Write8BitLine(*this, text);
  else
    WriteUtf16Line(*this, text);
  return static_cast<int>(text.size());
}

uint32_t FileStream::Seek(uint32_t position) {
  if (!file_) return 0;
  FlushGathered();
  lastOp_ = LastOp::kNone;
  return fseeko(file_, static_cast<off_t>(position), SEEK_SET) == 0 ? 0 : 1;
}

uint32_t FileStream::SeekToEnd() {
  if (!file_) return 0;
  FlushGathered();
  lastOp_ = LastOp::kNone;
  return fseeko(file_, 0, SEEK_END) == 0 ? 0 : 1;
}

uint32_t FileStream::Tell() {
  if (!file_) return 0;
  FlushGathered();
  return ClampToU32(ftello(file_));
}

uint32_t FileStream::GetSize() {
  if (!file_) return 0;
  FlushGathered();
  lastOp_ = LastOp::kNone;
  off_t old = ftello(file_);
  if (fseeko(file_, 0, SEEK_END) != 0) return 0;
  off_t size = ftello(file_);
  if (old >= 0) fseeko(file_, old, SEEK_SET);
  return ClampToU32(size);
}

bool FileStream::ReadBOM() {
  if (textMode_ != kTextUtf16) return true;
  if (DataStream::ReadBOM()) return true;
  textMode_ = kText8Bit;
  return false;
}

// ---------------------------------------------------------------------------
// DynMemStream

DynMemStream::DynMemStream() = default;

DynMemStream::~DynMemStream() = default;

void DynMemStream::Close() {
  content_.clear();
  position_ = 0;
}

uint32_t DynMemStream::Read(void* buffer, uint32_t count) {
  uint32_t n = std::min(count, GetSize() - position_);
  if (n > 0) std::memcpy(buffer, content_.data() + position_, n);
  position_ += n;
  return n;
}

uint32_t DynMemStream::Write(const void* buffer, uint32_t count) {
  // The size stays within 32 bits.
  uint32_t n = std::min(count, std::numeric_limits<uint32_t>::max() - GetSize());
  if (n == 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  content_.insert(content_.end(), bytes, bytes + n);
  position_ += n;
  return n;
}

int DynMemStream::ReadLine(char16_t* buffer, int capacity) {
  if (capacity <= 0) return 0;
  buffer[0] = 0;
  const uint8_t* p = content_.data() + position_;
  const uint32_t window =
      std::min((GetSize() - position_) / 2, static_cast<uint32_t>(capacity - 1));
  const uint32_t i = window > 0 ? FindLineEnd(p, window, false) : 0;
  if (i > 0) std::memcpy(buffer, p, 2 * size_t(i));
  int stored = static_cast<int>(i);
  position_ += 2 * i;
  const uint32_t left = (GetSize() - position_) / 2;
  if (i < window) {
    position_ += 2;  // the LF
    if (stored > 0 && buffer[stored - 1] == kCr) --stored;
  } else if (left >= 1 && UnitAt(p + 2 * i) == kLf) {
    // The line filled the buffer; its line end goes with it.
    position_ += 2;
    if (stored > 0 && buffer[stored - 1] == kCr) --stored;
  } else if (left >= 2 && UnitAt(p + 2 * i) == kCr && UnitAt(p + 2 * i + 2) == kLf) {
    position_ += 4;
  }
  buffer[stored] = 0;
  return stored;
}

int DynMemStream::WriteLine(QStringView text) {
  WriteUtf16Line(*this, text);
  return static_cast<int>(text.size());
}

uint32_t DynMemStream::Seek(uint32_t position) {
  position_ = std::min(position, GetSize());
  return position_;
}

uint32_t DynMemStream::SeekToEnd() { return Seek(GetSize()); }

std::vector<uint8_t> DynMemStream::TakeContent() {
  std::vector<uint8_t> out;
  out.swap(content_);
  position_ = 0;
  return out;
}
