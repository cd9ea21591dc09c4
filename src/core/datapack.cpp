/*
 * Reads and writes packs, which hold a header, a table of entries with scrambled names and then
 * the data, and single-file containers that use the same entry header. DataPackWriter gathers
 * files in memory and lays them out with offsets from the pack's first byte. DataFileMgr::Load
 * checks the table and sorts it by name, and lookups then go through a binary search in FindEntry.
 * The pack file stays open between calls and its position is shared, so each read seeks first.
 * Scrambling is an XOR with a key taken from the data's stored size, so that size must be known
 * before a name or data can be restored.
 */
#include "core/datapack.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/fileio.h"
#include "platform/textfile.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

// Names without the mark are 8-bit text of at most this many characters.
constexpr uint32_t kMaxAnsiNameChars = 259;
// Skipped entries of one pack are logged one by one up to this many.
constexpr int kMaxSkipLogLines = 5;

void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Each byte is widened before the shift; a plain uint8_t would be promoted to int, and a high byte
// of 0x80 or more would run into the sign bit.
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

QByteArray Utf8(const QString& text) { return text.toUtf8(); }

// The real path of a pack or container: real paths as they are, stored
// paths normalised (and so confined).
QString RealPath(const QString& path) {
  if (path.startsWith(QLatin1Char('/'))) return path;
  // An empty result means the path was not accepted; Load and Copy test for it before touching the
  // disk.
  return NormalizeConfinedPath(path);
}

// The size of a regular file, or -1 for anything else.
qint64 RegularFileSize(const QString& realPath) {
  // The signed result keeps "not a file" (-1) apart from an existing empty file (0).
  const QFileInfo info(realPath);
  return info.isFile() ? info.size() : -1;
}

// Why a stored name cannot name a file of the data folders, or null when
// it is a plain relative path: no drive, no root, no "." or ".."
// component, no control character, not a folder.
const char* StoredNameProblem(const QString& name) {
  // The answer is a string literal, so it can go straight to the log without any ownership.
  if (name.isEmpty()) return "the name is empty";
  for (QChar c : name) {
    if (c.unicode() < 0x20 || c == QLatin1Char(':')) return "the name holds a forbidden character";
  }
  if (name.front() == QLatin1Char('\\') || name.front() == QLatin1Char('/'))
    return "the name is an absolute path";
  if (name.back() == QLatin1Char('\\') || name.back() == QLatin1Char('/'))
    return "the name is a folder";
  // Works on a copy because replace changes the string in place. Whole components are compared:
  // "data\..\x" is refused, while "data\a..b" passes.
  const QStringList parts = QString(name)
                                .replace(QLatin1Char('/'), QLatin1Char('\\'))
                                .split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  for (const QString& part : parts) {
    if (part == QLatin1String(".") || part == QLatin1String(".."))
      return "the name holds a \".\" or \"..\" component";
  }
  return nullptr;
}

// Folder part of a stored name, up to and with its last separator.
QString FolderPart(const QString& name) {
  // A missing separator gives -1, so the larger index is the last separator of either kind. In
  // "data\pics\a.png" it is at 9, and the first 10 characters, "data\pics\", are returned.
  const qsizetype cut =
      std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
  return cut >= 0 ? name.left(cut + 1) : QString();
}

// The folder every entry of a pack is taken to lie under: the first
// entry's folder, cut after the folder that follows "data\".
QString BaseFolderOf(const QString& firstName) {
  // From "data\models\chairs\a.x" the folder is "data\models\chairs\", cut to "data\models\". A
  // folder outside "data\", or "data\" itself, stays whole.
  QString folder = FolderPart(firstName);
  static const QLatin1String kData("data\\");
  if (folder.startsWith(kData, Qt::CaseInsensitive)) {
    const qsizetype next = folder.indexOf(QLatin1Char('\\'), kData.size());
    if (next >= 0) folder.truncate(next + 1);
  }
  return folder;
}

// A pack entry name in the form used for comparisons: backslashes.
QString WithBackslashes(QString path) {
  path.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return path;
}

// A stored name in the form lookups produce: backslashes, no doubled ones.
QString CleanStoredName(const QString& name) {
  // Compacts the string in place. The write index never passes the read index, so no character is
  // overwritten before it is read. Without this a name with a doubled separator could not match
  // the keys that FindEntry builds.
  QString clean = WithBackslashes(name);
  qsizetype out = 0;
  for (qsizetype i = 0; i < clean.size(); ++i) {
    if (clean[i] == QLatin1Char('\\') && out > 0 && clean[out - 1] == QLatin1Char('\\')) continue;
    clean[out++] = clean[i];
  }
  clean.truncate(out);
  return clean;
}

// An empty block counts as written without a call, so empty files pass.
bool WriteAll(DataStream& out, const void* bytes, uint32_t count) {
  return count == 0 || out.Write(bytes, count) == count;
}

// The size is narrowed to 32 bits, so callers must have bounded it first, as WriteContainer and
// DataPackWriter::Write do.
bool WriteAll(DataStream& out, const QByteArray& bytes) {
  return WriteAll(out, bytes.constData(), static_cast<uint32_t>(bytes.size()));
}

// A container of data in its stored (scrambled) form.
bool WriteContainer(DataStream& out, const QString& name, const QByteArray& storedData,
                    int textMode) {
  QByteArray storedName = EncodeStoredName(name);
  if (storedName.size() > static_cast<qsizetype>(kMaxStoredNameBytes)) return false;
  // Leaves room for the header and the longest name, so the whole container stays within 32-bit
  // offsets.
  if (storedData.size() >
      static_cast<qsizetype>(0xFFFFFFFFu - kPackEntryHeaderBytes - kMaxStoredNameBytes))
    return false;
  PackEntryHeader header;
  header.scrambled = true;
  header.size = static_cast<uint32_t>(storedData.size());
  header.nameBytes = static_cast<uint16_t>(storedName.size());
  // The data follows the name directly: a five-character name is stored in 14 bytes, so the data
  // starts at 16 + 14 = 30.
  header.offset = kPackEntryHeaderBytes + header.nameBytes;
  header.textMode = static_cast<uint8_t>(textMode);
  SuperFileMgr::ScrambleBytes(reinterpret_cast<uint8_t*>(storedName.data()),
                              static_cast<size_t>(storedName.size()), ScrambleKeyOf(header.size));
  return WriteAll(out, EncodePackEntryHeader(header)) && WriteAll(out, storedName) &&
         WriteAll(out, storedData);
}

// Reads and checks a container's header; the file stays open at byte 16.
bool OpenContainer(const QString& realPath, FileStream& file, PackEntryHeader& header,
                   qint64& fileSize) {
  fileSize = RegularFileSize(realPath);
  // Also turns away the -1 of a path that is no regular file.
  if (fileSize < static_cast<qint64>(kPackEntryHeaderBytes)) return false;
  if (!file.Open(realPath, kOpenRead, kTextBinary)) return false;
  uint8_t bytes[kPackEntryHeaderBytes];
  if (file.Read(bytes, kPackEntryHeaderBytes) != kPackEntryHeaderBytes) return false;
  return DecodePackEntryHeader(bytes, header);
}

}  // namespace

// Takes the low byte of the size: 300 gives 44. A size such as 512 has a low byte of 0, and XOR
// with 0 would change nothing, so the default key steps in. Always pass the full stored size, even
// when only part of the data is handled.
uint8_t ScrambleKeyOf(uint32_t size) {
  const uint8_t key = static_cast<uint8_t>(size & 0xFF);
  return key != 0 ? key : kDefaultScrambleKey;
}

// Layout: magic at 0, scrambled flag at 4, size at 5, offset at 9, text mode at 13, name length at
// 14. The last seven bytes are scrambled; the size stays plain because the reader needs it to find
// the key.
QByteArray EncodePackEntryHeader(const PackEntryHeader& header) {
  QByteArray bytes(kPackEntryHeaderBytes, '\0');
  auto* p = reinterpret_cast<uint8_t*>(bytes.data());
  PutU32(p, kPackEntryMagic);
  p[4] = header.scrambled ? 1 : 0;
  PutU32(p + 5, header.size);
  PutU32(p + 9, header.offset);
  p[13] = header.textMode;
  p[14] = static_cast<uint8_t>(header.nameBytes);
  p[15] = static_cast<uint8_t>(header.nameBytes >> 8);
  SuperFileMgr::ScrambleBytes(p + 9, 7, ScrambleKeyOf(header.size));
  return bytes;
}

// Needs 16 readable bytes. On a wrong magic it returns before writing to the header, so the
// caller's values stay.
bool DecodePackEntryHeader(const uint8_t* bytes, PackEntryHeader& header) {
  if (GetU32(bytes) != kPackEntryMagic) return false;
  uint8_t plain[7];
  // The input is const, so the scrambled part is restored in a copy.
  std::copy(bytes + 9, bytes + 16, plain);
  header.size = GetU32(bytes + 5);
  SuperFileMgr::ScrambleBytes(plain, sizeof plain, ScrambleKeyOf(header.size));
  header.scrambled = bytes[4] != 0;
  header.offset = GetU32(plain);
  header.textMode = plain[4];
  header.nameBytes = static_cast<uint16_t>(plain[5] | plain[6] << 8);
  return true;
}

// Writes a byte order mark, the UTF-16 units low byte first and a zero unit, 2 * n + 4 bytes in
// all. "ab" becomes FF FE 61 00 62 00 00 00.
QByteArray EncodeStoredName(const QString& name) {
  QByteArray bytes;
  bytes.reserve(2 * name.size() + 4);
  auto put = [&bytes](char16_t unit) {
    bytes.append(static_cast<char>(unit & 0xFF));
    bytes.append(static_cast<char>(unit >> 8));
  };
  put(0xFEFF);
  for (QChar c : name) put(c.unicode());
  put(0);
  return bytes;
}

QString DecodeStoredName(const uint8_t* bytes, uint32_t length) {
  if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    QString name;
    // Needs both bytes of a unit, so an odd byte at the end is ignored. A zero unit ends the name
    // early, and a missing one does no harm.
    for (uint32_t i = 2; i + 1 < length; i += 2) {
      const char16_t unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
      if (unit == 0) break;
      name.append(QChar(unit));
    }
    return name;
  }
  uint32_t end = 0;
  while (end < length && end < kMaxAnsiNameChars && bytes[end] != 0) ++end;
  const QByteArrayView text(reinterpret_cast<const char*>(bytes), end);
  // UTF-8 is tried first because it can be recognised; Latin-1 accepts any bytes and so serves as
  // the fallback that cannot fail.
  return platform::IsValidUtf8(text) ? platform::DecodeUtf8(text)
                                     : QString::fromLatin1(text.data(), text.size());
}

// XOR undoes itself, so the same call scrambles and restores: with key 0x2C, 0x41 becomes 0x6D and
// 0x6D becomes 0x41 again.
void SuperFileMgr::ScrambleBytes(uint8_t* buffer, size_t length, uint8_t key) {
  for (size_t i = 0; i < length; ++i) buffer[i] ^= key;
}

void SuperFileMgr::ScrambleStream(MemStream& stream, uint32_t size, uint32_t count) {
  if (!stream.IsOpen()) return;
  // The count is held to the bytes the stream really has, while the key still comes from the full
  // size, so a partly loaded file is restored correctly.
  const uint32_t n = std::min({size, count, stream.GetSize()});
  ScrambleBytes(stream.Data(), n, ScrambleKeyOf(size));
}

// ---- Writing

bool DataPackWriter::AddFile(const QString& name, const QByteArray& data, int textMode,
                             bool scramble) {
  // A name that does not fit is refused before anything is recorded, so the writer stays usable.
  if (EncodeStoredName(name).size() > static_cast<qsizetype>(kMaxStoredNameBytes)) return false;
  File file{name, data, textMode, scramble};
  if (scramble) {
    // The non-const data() detaches the stored copy from the caller's array, which therefore stays
    // plain.
    SuperFileMgr::ScrambleBytes(reinterpret_cast<uint8_t*>(file.data.data()),
                                static_cast<size_t>(file.data.size()),
                                ScrambleKeyOf(static_cast<uint32_t>(data.size())));
  }
  files_.push_back(std::move(file));
  return true;
}

bool DataPackWriter::Write(DataStream& out) const {
  // Offsets count from the pack's first byte; the data follows the table.
  uint64_t offset = kPackHeaderBytes;
  for (const File& file : files_)
    offset += kPackEntryHeaderBytes + EncodeStoredName(file.name).size();
  uint64_t end = offset;
  // The total is formed in 64 bits and checked before the first byte goes out, so a pack that is
  // too large leaves the stream untouched.
  for (const File& file : files_) end += static_cast<uint64_t>(file.data.size());
  if (end > 0xFFFFFFFFu || files_.size() > 0x7FFFFFFF) return false;

  uint8_t header[kPackHeaderBytes];
  PutU32(header, kPackMagic);
  PutU32(header + 4, kPackVersion);
  PutU32(header + 8, static_cast<uint32_t>(files_.size()));
  if (!WriteAll(out, header, kPackHeaderBytes)) return false;
  // The offset now runs along with the files: with the table ending at 100, files of 10 and 20
  // bytes get offsets 100 and 110. The data loop below must keep the same order or the offsets
  // point at the wrong file.
  for (const File& file : files_) {
    PackEntryHeader entry;
    entry.scrambled = file.scrambled;
    entry.size = static_cast<uint32_t>(file.data.size());
    entry.offset = static_cast<uint32_t>(offset);
    entry.textMode = static_cast<uint8_t>(file.textMode);
    QByteArray name = EncodeStoredName(file.name);
    entry.nameBytes = static_cast<uint16_t>(name.size());
    SuperFileMgr::ScrambleBytes(reinterpret_cast<uint8_t*>(name.data()),
                                static_cast<size_t>(name.size()), ScrambleKeyOf(entry.size));
    if (!WriteAll(out, EncodePackEntryHeader(entry)) || !WriteAll(out, name)) return false;
    offset += entry.size;
  }
  for (const File& file : files_) {
    if (!WriteAll(out, file.data)) return false;
  }
  return true;
}

// An empty array means failure; even a pack without files has its header and so is not empty.
QByteArray DataPackWriter::ToBytes() const {
  DynMemStream stream;
  if (!Write(stream)) return {};
  return QByteArray(reinterpret_cast<const char*>(stream.Data()),
                    static_cast<qsizetype>(stream.GetSize()));
}

bool WriteScrambledContainer(DataStream& out, const QString& name, const QByteArray& data,
                             int textMode) {
  // Scrambles a copy, because WriteContainer expects the data already in stored form and the
  // caller's bytes must not change.
  QByteArray stored = data;
  SuperFileMgr::ScrambleBytes(reinterpret_cast<uint8_t*>(stored.data()),
                              static_cast<size_t>(stored.size()),
                              ScrambleKeyOf(static_cast<uint32_t>(stored.size())));
  return WriteContainer(out, name, stored, textMode);
}

// ---- Containers

std::unique_ptr<MemStream> ReadScrambledContainer(const QString& realPath, uint32_t maxSize) {
  FileStream file;
  PackEntryHeader header;
  qint64 fileSize = 0;
  if (!OpenContainer(realPath, file, header, fileSize)) return nullptr;
  // A caller may ask for just the beginning of the data; only that part has to lie in the file.
  const uint32_t n = std::min(header.size, maxSize);
  // The data must lie in the file: checked before anything is allocated.
  if (static_cast<uint64_t>(header.offset) + n > static_cast<uint64_t>(fileSize)) return nullptr;
  auto stream = std::make_unique<MemStream>();
  if (!stream->Open(n, kTextBinary)) return nullptr;
  if (n > 0) {
    file.Seek(header.offset);
    if (file.Read(stream->Data(), n) != n) return nullptr;
  }
  // The key comes from the full size in the header, not from the number of bytes read, or a
  // shortened read would come out garbled. The header's flag is not consulted: WriteContainer sets
  // it for each container.
  SuperFileMgr::ScrambleBytes(stream->Data(), n, ScrambleKeyOf(header.size));
  stream->Seek(0);
  return stream;
}

QString ReadContainedName(const QString& realPath) {
  FileStream file;
  PackEntryHeader header;
  qint64 fileSize = 0;
  if (!OpenContainer(realPath, file, header, fileSize)) return {};
  // The first test protects the fixed buffer below, the second rejects a name that runs past the
  // end of the file.
  if (header.nameBytes > kMaxStoredNameBytes ||
      kPackEntryHeaderBytes + header.nameBytes > static_cast<uint64_t>(fileSize))
    return {};
  uint8_t name[kMaxStoredNameBytes];
  // No seek is needed, since OpenContainer leaves the file right behind the header, where the name
  // starts.
  if (file.Read(name, header.nameBytes) != header.nameBytes) return {};
  SuperFileMgr::ScrambleBytes(name, header.nameBytes, ScrambleKeyOf(header.size));
  return DecodeStoredName(name, header.nameBytes);
}

// ---- DataFileMgr

DataFileMgr::DataFileMgr() = default;

DataFileMgr::~DataFileMgr() = default;

// Drops what was read so far, so a damaged pack acts like an empty one: FindEntry finds nothing
// and the closed file is not read.
bool DataFileMgr::Fail(const char* reason) {
  AppLog("Data pack '%s' is damaged (%s); it is not used", Utf8(packPath_).constData(), reason);
  entries_.clear();
  baseFolder_.clear();
  pack_.Close();
  return false;
}

// Can be called again on the same object: the old pack is released first, which ends the validity
// of pointers FindEntry gave out. Damage to the table's structure rejects the whole pack, whereas
// a bad name or data range only skips its entry.
bool DataFileMgr::Load(const QString& packPath) {
  packPath_ = packPath;
  entries_.clear();
  baseFolder_.clear();
  pack_.Close();

  const QString real = RealPath(packPath);
  const qint64 fileSize = real.isEmpty() ? -1 : RegularFileSize(real);
  if (fileSize < 0 || !pack_.Open(real, kOpenRead, kTextBinary)) {
    AppLog("Data pack '%s' cannot be opened", Utf8(packPath).constData());
    pack_.Close();
    return false;
  }
  // Offsets and sizes are 32-bit: a larger file cannot be a pack.
  if (fileSize > static_cast<qint64>(0xFFFFFFFFu)) return Fail("larger than 4 GB");

  uint8_t header[kPackHeaderBytes];
  if (pack_.Read(header, kPackHeaderBytes) != kPackHeaderBytes) return Fail("short header");
  if (GetU32(header) != kPackMagic) return Fail("not a data pack");
  if (GetU32(header + 4) != kPackVersion) return Fail("unknown version");
  const auto count = static_cast<int32_t>(GetU32(header + 8));
  // Every entry record takes at least its 16-byte header.
  const uint64_t size = static_cast<uint64_t>(fileSize);
  // Dividing the space left avoids multiplying a claimed count. The header has been read in full
  // by now, so the subtraction cannot go below zero.
  if (count < 0 || static_cast<uint64_t>(count) > (size - kPackHeaderBytes) / kPackEntryHeaderBytes)
    return Fail("entry count beyond the file");
  // Room grows with the entries actually read, not with what the count claims.
  entries_.reserve(std::min<size_t>(static_cast<size_t>(count), 4096));

  // Tracks the place in the table in 64 bits, so the bounds checks cannot wrap and an overlong
  // name can be stepped over.
  uint64_t position = kPackHeaderBytes;
  int skipped = 0;
  auto skip = [&](int index, const char* reason) {
    if (++skipped <= kMaxSkipLogLines)
      AppLog("Data pack '%s': entry %d skipped (%s)", Utf8(packPath_).constData(), index, reason);
  };
  uint8_t bytes[kPackEntryHeaderBytes];
  uint8_t nameBytes[kMaxStoredNameBytes];
  for (int32_t i = 0; i < count; ++i) {
    if (pack_.Read(bytes, kPackEntryHeaderBytes) != kPackEntryHeaderBytes)
      return Fail("entry table cut short");
    PackEntryHeader entryHeader;
    if (!DecodePackEntryHeader(bytes, entryHeader)) return Fail("damaged entry header");
    position += kPackEntryHeaderBytes;
    if (position + entryHeader.nameBytes > size) return Fail("entry name beyond the file");
    if (entryHeader.nameBytes > kMaxStoredNameBytes) {
      // Never read past the longest name a writer makes.
      position += entryHeader.nameBytes;
      // The next header is expected right behind this name, so the unread name must be skipped.
      // The cast is lossless because the position was just checked against a file size of at most
      // 4 GB.
      pack_.Seek(static_cast<uint32_t>(position));
      skip(i, "the name is too long");
      continue;
    }
    if (pack_.Read(nameBytes, entryHeader.nameBytes) != entryHeader.nameBytes)
      return Fail("entry name cut short");
    position += entryHeader.nameBytes;
    SuperFileMgr::ScrambleBytes(nameBytes, entryHeader.nameBytes, ScrambleKeyOf(entryHeader.size));
    PackEntry entry;
    // Cleaned before it is checked and stored, so the checks see the same form that lookups
    // compare.
    entry.name = CleanStoredName(DecodeStoredName(nameBytes, entryHeader.nameBytes));
    if (const char* problem = StoredNameProblem(entry.name)) {
      skip(i, problem);
      continue;
    }
    // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 gives 0x100000010, which in 32 bits would
    // wrap to 0x10 and pass.
    if (static_cast<uint64_t>(entryHeader.offset) + entryHeader.size > size) {
      skip(i, "its data lies beyond the end of the file");
      continue;
    }
    entry.offset = entryHeader.offset;
    entry.size = entryHeader.size;
    entry.textMode = entryHeader.textMode;
    entry.scrambled = entryHeader.scrambled;
    // Taken from the first accepted entry in pack order, so it has to happen before the sort.
    if (entries_.empty()) baseFolder_ = BaseFolderOf(entry.name);
    entries_.push_back(std::move(entry));
  }
  if (skipped > kMaxSkipLogLines)
    AppLog("Data pack '%s': %d entries skipped in all", Utf8(packPath_).constData(), skipped);

  // Equal names keep their order in the pack: a lookup finds the first.
  std::stable_sort(entries_.begin(), entries_.end(), [](const PackEntry& a, const PackEntry& b) {
    // FindEntry searches with this same case-insensitive comparison; changing one without the
    // other breaks the binary search.
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
  });
  return true;
}

// The path is made relative and given backslashes to match the stored form. The pointer refers
// into the entry list and is valid until the next Load.
const PackEntry* DataFileMgr::FindEntry(const QString& path) const {
  if (entries_.empty() || path.isEmpty()) return nullptr;
  const QString key = WithBackslashes(MakePathRelative(path));
  if (key.isEmpty()) return nullptr;
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const PackEntry& entry, const QString& name) {
                                     return entry.name.compare(name, Qt::CaseInsensitive) < 0;
                                   });
  // lower_bound gives the first entry not less than the key, which may be a different name or the
  // end, so equality is tested separately.
  if (it == entries_.end() || it->name.compare(key, Qt::CaseInsensitive) != 0) return nullptr;
  return &*it;
}

// Returns the data as a memory stream of its own, so the caller's reading does not move the pack
// file. At most maxSize bytes are loaded, and a short read gives null.
std::unique_ptr<MemStream> DataFileMgr::Open(const QString& path, int textMode, uint32_t maxSize) {
  const PackEntry* entry = FindEntry(path);
  if (!entry) return nullptr;
  const uint32_t n = std::min(entry->size, maxSize);
  auto stream = std::make_unique<MemStream>();
  if (!stream->Open(n, textMode)) return nullptr;
  if (n > 0) {
    pack_.Seek(entry->offset);
    if (pack_.Read(stream->Data(), n) != n) return nullptr;
  }
  if (entry->scrambled) SuperFileMgr::ScrambleBytes(stream->Data(), n, ScrambleKeyOf(entry->size));
  stream->Seek(0);
  // The mark can be recognised only after the data is restored and the stream is back at its
  // start.
  if (textMode == kTextUtf16) stream->ReadBOM();
  return stream;
}

// There are three outcomes: a plain entry is copied as it is, a scrambled one is restored when
// asked, and otherwise it is wrapped in a container so that its name and key size stay with it.
bool DataFileMgr::Copy(const QString& destination, const QString& source, bool unscramble) {
  const PackEntry* entry = FindEntry(source);
  if (!entry) return false;
  const QString target = RealPath(destination);
  if (target.isEmpty()) return false;
  QByteArray data(static_cast<qsizetype>(entry->size), '\0');
  if (entry->size > 0) {
    pack_.Seek(entry->offset);
    if (pack_.Read(data.data(), entry->size) != entry->size) return false;
  }
  // A scrambled entry copied as it is stored becomes a container named
  // after the destination with the source's own extension.
  QString containedName;
  if (entry->scrambled && !unscramble) {
    const QString relative = MakePathRelative(target);
    const QString name = GetFileName(relative);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Removes the destination's extension but keeps its folder: "Custom Data\a.tmp" has 17
    // characters, its name 5 and the dot is at 1, so 17 - 5 + 1 = 13 remain, "Custom Data\a". A
    // source ending in ".png" then gives "Custom Data\a.png".
    const QString stem =
        relative.left(relative.size() - name.size() + (dot >= 0 ? dot : name.size()));
    const QString sourceName = GetFileName(source);
    const qsizetype sourceDot = sourceName.lastIndexOf(QLatin1Char('.'));
    containedName = stem + (sourceDot >= 0 ? sourceName.mid(sourceDot) : QString());
    if (EncodeStoredName(containedName).size() > static_cast<qsizetype>(kMaxStoredNameBytes))
      return false;
  }
  // The copy is made in memory and replaces the destination only whole: a
  // failed write leaves an existing file as it was.
  QByteArray bytes;
  if (!entry->scrambled) {
    bytes = std::move(data);
  } else if (unscramble) {
    SuperFileMgr::ScrambleBytes(reinterpret_cast<uint8_t*>(data.data()),
                                static_cast<size_t>(data.size()), ScrambleKeyOf(entry->size));
    bytes = std::move(data);
  } else {
    DynMemStream container;
    // The data is still scrambled and its size unchanged, so the key a reader derives from the
    // container's header fits.
    if (!WriteContainer(container, containedName, data, entry->textMode)) return false;
    bytes = QByteArray(reinterpret_cast<const char*>(container.Data()),
                       static_cast<qsizetype>(container.GetSize()));
  }
  CreateFolderPath(target);
  return platform::WriteFileAtomically(target, bytes);
}

// Copies the stored bytes without restoring them and reports their form through the flag. On a
// short copy the destination may already hold some bytes, so a caller that goes on must move back,
// as CustomDataWriter::AddFile does.
bool DataFileMgr::CopyData(DataStream& destination, const QString& path, bool* scrambled) {
  if (scrambled) *scrambled = false;
  const PackEntry* entry = FindEntry(path);
  if (!entry) return false;
  pack_.Seek(entry->offset);
  if (destination.CopyFrom(pack_, entry->size) != entry->size) return false;
  if (scrambled) *scrambled = entry->scrambled;
  return true;
}

bool DataFileMgr::Exists(const QString& path) { return FindEntry(path) != nullptr; }

bool DataFileMgr::IsPacked(const QString& path) { return FindEntry(path) != nullptr; }

bool DataFileMgr::IsScrambled(const QString& path) {
  const PackEntry* entry = FindEntry(path);
  return entry && entry->scrambled;
}

// Collects the real paths of entries whose file name the given test accepts. An empty folder means
// the whole pack; otherwise only entries directly in that folder count, not those in its
// subfolders.
template <typename Match>
void DataFileMgr::ListMatching(const QString& folder, QStringList& out, Match match) const {
  QString relativeFolder;
  if (!folder.isEmpty()) {
    relativeFolder = WithBackslashes(MakePathRelative(folder));
    if (relativeFolder.isEmpty()) return;
    // FolderPart keeps the closing separator, so the requested folder needs one too or the
    // comparison below would not match.
    if (!relativeFolder.endsWith(QLatin1Char('\\'))) relativeFolder += QLatin1Char('\\');
    if (!relativeFolder.startsWith(baseFolder_, Qt::CaseInsensitive)) return;
  }
  // The real paths are made without asking the disk: entry names are plain
  // relative paths, read under the documents folder ("Custom Data\...") or
  // the program folder as NormalizeDataPath reads them; a later lookup
  // compares them without regard to case.
  const QString program = GetAppServices()->ProgramFolder();
  const QString documents = GetAppServices()->GetFolderPath(kFolderPersonal);
  static const QLatin1String kCustomData("Custom Data\\");
  for (const PackEntry& entry : entries_) {
    const QString entryFolder = FolderPart(entry.name);
    if (!folder.isEmpty() && entryFolder.compare(relativeFolder, Qt::CaseInsensitive) != 0)
      continue;
    // The test sees the name without its folder, so a text search cannot hit on a folder's name.
    if (!match(entry.name.mid(entryFolder.size()))) continue;
    const QString& root =
        entry.name.startsWith(kCustomData, Qt::CaseInsensitive) ? documents : program;
    if (root.isEmpty()) continue;
    // The root is joined without adding a separator, so it must already end with one. The name is
    // copied first because replace would change it in place.
    out.append(root + QString(entry.name).replace(QLatin1Char('\\'), QLatin1Char('/')));
  }
}

void DataFileMgr::ListFilesContaining(const QString& text, const QString& folder,
                                      QStringList& out) {
  // An empty text is contained in each name and so lists the whole folder.
  ListMatching(folder, out,
               [&text](const QString& name) { return name.contains(text, Qt::CaseInsensitive); });
}

void DataFileMgr::ListFilesOfType(int kind, const QString& folder, QStringList& out) {
  ListMatching(folder, out, [kind](const QString& name) { return GetFileType(name) == kind; });
}

void DataFileMgr::ListFolder(const QString& /*folder*/, QStringList& /*out*/) {}

// A file found in the pack counts as read-only, in line with the pack being opened for reading
// alone.
bool DataFileMgr::IsReadOnly(const QString& path) { return FindEntry(path) != nullptr; }

bool DataFileMgr::IsWritable(const QString& /*path*/) { return true; }

// The entry table has no field for a time, so the answer is 0 for each path.
uint64_t DataFileMgr::GetFileTime(const QString& /*path*/) { return 0; }

// ---- SceneFileMgr

SceneFileMgr::~SceneFileMgr() = default;

bool SceneFileMgr::IsSceneData() const { return true; }
