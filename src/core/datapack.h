#pragma once
// Data packs and scrambled single-file containers.
//
// A data pack holds many files, each named by its stored path
// ("data\plant\oak.qvm"). All integers are little-endian:
//   offset 0  magic 0x21212121 ("!!!!")
//          4  version 100
//          8  entry count n (signed)
//         12  n entry records: a 16-byte entry header and the stored name
//          …  the entries' data, each at its own offset from the pack's start
// Entry header (also the header of a scrambled container):
//   0  magic 0x24242424 ("$$$$")
//   4  scrambled flag (1 byte): the data is stored scrambled
//   5  data size (4 bytes); its low byte is the key byte
//   9  data offset (4 bytes)                 } scrambled
//  13  text mode of the stored file (1 byte) } with the
//  14  stored-name length in bytes (2 bytes)  } key byte
// The stored name follows, scrambled with the same key: the mark FF FE, the
// UTF-16 name and a 0 code unit (or, from older writers, 8-bit text ending
// at its first 0 byte). It is at most kMaxStoredNameBytes long.
//
// Scrambling is an XOR of every byte with the key byte: the low byte of the
// stored data size, or kDefaultScrambleKey when that byte is 0.
//
// A scrambled container (extension beginning ".tex") holds one entry
// header, the name of the file it stands for, and at the header's data
// offset the scrambled data.
//
// Packs are outside input: every count, length and offset is checked
// against the file's size before anything is allocated. A damaged pack is
// logged and holds no entries; an entry whose name is not a plain relative
// stored path or whose data lies outside the file is logged and skipped.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/datastream.h"
#include "core/filemgr.h"

constexpr uint32_t kPackMagic = 0x21212121u;
constexpr uint32_t kPackVersion = 100;
constexpr uint32_t kPackEntryMagic = 0x24242424u;
constexpr uint32_t kPackHeaderBytes = 12;
constexpr uint32_t kPackEntryHeaderBytes = 16;
// The mark, 260 characters and the terminator.
constexpr uint32_t kMaxStoredNameBytes = 524;
// The key byte of data whose size has a low byte of 0.
constexpr uint8_t kDefaultScrambleKey = 0xA7;

// The key byte of data of that stored size.
uint8_t ScrambleKeyOf(uint32_t size);

// One entry header, unscrambled.
struct PackEntryHeader {
  bool scrambled = false;
  uint32_t size = 0;
  uint32_t offset = 0;
  uint8_t textMode = kTextBinary;
  uint16_t nameBytes = 0;
};

// The 16 bytes of an entry header, with bytes 9 to 15 scrambled.
QByteArray EncodePackEntryHeader(const PackEntryHeader& header);
// Reads 16 bytes; false when the magic is wrong.
bool DecodePackEntryHeader(const uint8_t* bytes, PackEntryHeader& header);

// The stored form of a name (mark, UTF-16, 0 code unit), unscrambled.
QByteArray EncodeStoredName(const QString& name);
// A stored name, unscrambled: UTF-16 after the mark up to the 0 code unit,
// otherwise 8-bit text up to the first 0 byte (at most 259 characters).
QString DecodeStoredName(const uint8_t* bytes, uint32_t length);

// A pack entry in memory.
struct PackEntry {
  QString name;  // the stored name, with backslashes
  uint32_t offset = 0;
  uint32_t size = 0;
  int32_t textMode = kTextBinary;
  bool scrambled = false;
};

// Writes a data pack: files are added in memory and written in one go.
class DataPackWriter {
 public:
  // The data is given as it should read back; with scramble set it is
  // stored scrambled. False (nothing added) when the name is longer than a
  // stored name may be.
  bool AddFile(const QString& name, const QByteArray& data, int textMode = kTextBinary,
               bool scramble = false);
  // Writes the pack at the stream's position (offsets count from there).
  // False on a short write or when the pack would exceed 4 GB.
  bool Write(DataStream& out) const;
  // The pack's bytes.
  QByteArray ToBytes() const;

 private:
  struct File {
    QString name;
    QByteArray data;  // as stored
    int textMode;
    bool scrambled;
  };
  std::vector<File> files_;
};

// Writes a scrambled single-file container of the name (the file it stands
// for) and the data (plain; it is stored scrambled).
bool WriteScrambledContainer(DataStream& out, const QString& name, const QByteArray& data,
                             int textMode = kTextBinary);

// The file managers of one pack.
class DataFileMgr : public FileMgr {
 public:
  DataFileMgr();
  ~DataFileMgr() override;

  std::unique_ptr<MemStream> Open(const QString& path, int textMode,
                                  uint32_t maxSize = kNoSizeLimit) override;
  bool Copy(const QString& destination, const QString& source, bool unscramble) override;
  bool CopyData(DataStream& destination, const QString& path, bool* scrambled) override;
  bool Exists(const QString& path) override;
  bool IsPacked(const QString& path) override;
  bool IsScrambled(const QString& path) override;
  void ListFilesContaining(const QString& text, const QString& folder, QStringList& out) override;
  void ListFilesOfType(int kind, const QString& folder, QStringList& out) override;
  void ListFolder(const QString& folder, QStringList& out) override;
  bool IsReadOnly(const QString& path) override;
  bool IsWritable(const QString& path) override;
  uint64_t GetFileTime(const QString& path) override;

  // Reads the pack's entry table and keeps the pack open. False (no
  // entries) when the pack cannot be opened or is damaged.
  bool Load(const QString& packPath);
  // The entry of a stored or real path, or null.
  const PackEntry* FindEntry(const QString& path) const;

  const QString& PackPath() const { return packPath_; }
  const QString& BaseFolder() const { return baseFolder_; }
  // In name order.
  const std::vector<PackEntry>& Entries() const { return entries_; }
  int EntryCount() const { return static_cast<int>(entries_.size()); }

 private:
  bool Fail(const char* reason);
  // Appends the entries of the folder that the match accepts.
  template <typename Match>
  void ListMatching(const QString& folder, QStringList& out, Match match) const;

  QString packPath_;
  QString baseFolder_;
  FileStream pack_;
  std::vector<PackEntry> entries_;
};

// The custom-data pack of the open design.
class SceneFileMgr : public DataFileMgr {
 public:
  ~SceneFileMgr() override;
  bool IsSceneData() const override;
};

// The scrambled container reader: the data of the container (at most
// maxSize bytes, unscrambled, text mode 2), or null when the file is not a
// readable container.
std::unique_ptr<MemStream> ReadScrambledContainer(const QString& realPath, uint32_t maxSize);
// The name stored in a container, or an empty text.
QString ReadContainedName(const QString& realPath);
