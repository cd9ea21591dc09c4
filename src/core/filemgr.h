#pragma once
// The file managers: every loader asks the one SuperFileMgr for its files.
//
// The SuperFileMgr normalises a path and asks, in a fixed order, the file
// managers that can hold it; the first that answers wins (for listings each
// one contributes):
//   1. the file system (StdFileMgr), which also reads the scrambled
//      single-file containers (extension beginning ".tex");
//   2. the extra folders named in "custom.ini" (CustomFileMgr), asked only
//      for paths under "Custom Data\";
//   3. the data packs "data\*.dat" (DataFileMgr, core/datapack.h), sorted by
//      name;
//   4. the custom-data packs of the open design (SceneFileMgr), in the order
//      they were mounted.
//
// Paths arrive in stored form ("data\plant\oak.qvm", "Custom Data\x.jpg")
// or as real absolute paths, and may carry a resource-key suffix from the
// first '*' or '|' on. Every path is resolved through the stored-path
// resolver (separators, case) and confined to the data folders: the program
// folder, the product's documents folder with its Custom Data folder and the
// extra folders. A path that tries "..", names a drive, or leads outside
// those folders (also through a link) is refused with a log line and
// treated as missing. Listings are sorted by name, so they do not depend on
// the file system's order.
//
// Streams come back as MemStream objects owned by the caller. Failures are
// returned as none or false; nothing shows a message.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class DataStream;
class MemStream;

// No limit on the bytes FileMgr::Open reads.
constexpr uint32_t kNoSizeLimit = 0xFFFFFFFFu;

// Path of the rename table of designs of older revisions, and of the
// user's own rename table.
extern const char16_t kImportRenamesPath[];   // data\default\Import456.txt
extern const char16_t kUpgradeRenamesPath[];  // Custom Data\upgrade_files.txt

// The real absolute path of a stored or real path, confined to the data
// folders; empty (the refusal logged) when the path is refused, and for an
// empty path. A trailing separator is kept.
QString NormalizeConfinedPath(const QString& path);

// File times are 100-ns ticks since 1601-01-01 UTC; 0 means unknown.
class FileMgr {
 public:
  FileMgr() = default;
  FileMgr(const FileMgr&) = delete;
  FileMgr& operator=(const FileMgr&) = delete;
  virtual ~FileMgr();

  // The file's bytes (at most maxSize of them) in a new stream positioned
  // at 0. Text mode 0 looks for the byte-order mark (and falls back to 8-bit
  // text without one); containers are always binary. None when the manager
  // does not hold the file.
  virtual std::unique_ptr<MemStream> Open(const QString& path, int textMode,
                                          uint32_t maxSize = kNoSizeLimit) = 0;
  // Copies a file to the destination (folders created). A scrambled file is
  // written unscrambled when unscramble is set.
  virtual bool Copy(const QString& destination, const QString& source, bool unscramble) = 0;
  // Appends the file's bytes in stored form to the stream; *scrambled (when
  // given) tells whether that form is scrambled.
  virtual bool CopyData(DataStream& destination, const QString& path, bool* scrambled) = 0;
  virtual bool Exists(const QString& path) = 0;
  virtual bool IsPacked(const QString& path) = 0;
  virtual bool IsScrambled(const QString& path) = 0;
  // Appends the real paths of the files whose names contain the text
  // (without regard to case) / whose GetFileType is the kind. An empty
  // folder stands for the program's data folder (walked recursively).
  virtual void ListFilesContaining(const QString& text, const QString& folder,
                                   QStringList& out) = 0;
  virtual void ListFilesOfType(int kind, const QString& folder, QStringList& out) = 0;
  // Appends every sub-folder of the folder (recursively), each ending in
  // '/'.
  virtual void ListFolder(const QString& folder, QStringList& out) = 0;
  // True only for the custom-data pack of the open design.
  virtual bool IsSceneData() const;
  // The name a scrambled container stands for ("bark.tex" holding a JPEG:
  // "bark.jpg"); empty when the manager cannot tell.
  virtual QString GetContainedName(const QString& path);
  // Offered a library item's path and the name of its preview picture
  // before the preview is built; no manager takes it.
  virtual bool MapPreviewPath(const QString& itemPath, const QString& previewName);
  virtual bool IsReadOnly(const QString& path) = 0;
  virtual bool IsWritable(const QString& path) = 0;
  virtual uint64_t GetFileTime(const QString& path) = 0;
};

// The file system. Expects real paths (the SuperFileMgr hands them on
// normalised and confined); relative paths are normalised first.
class StdFileMgr : public FileMgr {
 public:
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
  QString GetContainedName(const QString& path) override;
  bool IsReadOnly(const QString& path) override;
  bool IsWritable(const QString& path) override;
  uint64_t GetFileTime(const QString& path) override;

  // The folder walks behind the listings: files of the folder (and of its
  // sub-folders when recursive, depth first), in name order. Links to
  // folders are not followed.
  void ListFilesContainingIn(const QString& text, const QString& folder, QStringList& out,
                             bool recursive);
  void ListFilesOfTypeIn(int kind, const QString& folder, QStringList& out, bool recursive);
  // Reads a scrambled single-file container (core/datapack.h).
  std::unique_ptr<MemStream> OpenScrambled(const QString& path, uint32_t maxSize = kNoSizeLimit);
};

// One extra folder of "custom.ini": it mirrors the user's product folder,
// so "Custom Data\textures\a.jpg" is looked for as
// <folder>Custom Data/textures/a.jpg. Other paths are not its business.
class CustomFileMgr : public StdFileMgr {
 public:
  // folder: a real absolute folder; it becomes one of the data folders for
  // as long as the manager lives.
  explicit CustomFileMgr(const QString& folder);
  ~CustomFileMgr() override;

  std::unique_ptr<MemStream> Open(const QString& path, int textMode,
                                  uint32_t maxSize = kNoSizeLimit) override;
  bool Copy(const QString& destination, const QString& source, bool unscramble) override;
  bool Exists(const QString& path) override;
  void ListFilesContaining(const QString& text, const QString& folder, QStringList& out) override;
  void ListFilesOfType(int kind, const QString& folder, QStringList& out) override;
  void ListFolder(const QString& folder, QStringList& out) override;
  bool IsReadOnly(const QString& path) override;
  bool IsWritable(const QString& path) override;
  uint64_t GetFileTime(const QString& path) override;

  // The path in the custom folder, or an empty text when the path is not
  // under "Custom Data\" (or is refused).
  QString MapPath(const QString& path) const;
  const QString& Folder() const { return folder_; }

 private:
  QString folder_;  // ends in '/'
  bool addedRoot_ = false;
};

class SuperFileMgr : public FileMgr {
 public:
  // Builds the manager list from the application's folders: the file
  // system, the existing folders of "custom.ini" (section "CustomDirs", keys
  // dir0 to dir19), then every pack "data\*.dat" whose name does not begin
  // with '_', in name order.
  SuperFileMgr();
  ~SuperFileMgr() override;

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
  QString GetContainedName(const QString& path) override;
  bool MapPreviewPath(const QString& itemPath, const QString& previewName) override;
  bool IsReadOnly(const QString& path) override;
  bool IsWritable(const QString& path) override;
  uint64_t GetFileTime(const QString& path) override;

  // ListFilesOfType for each kind in turn.
  void ListFilesOfTypes(const std::vector<int>& kinds, const QString& folder, QStringList& out);
  // Whether the source is newer than the destination: a missing source is
  // not (a packed one counts as very old), a missing destination is older
  // than any source.
  bool SourceIsNewer(const QString& source, const QString& destination);

  // Adds the custom-data pack of a design (once per pack path); drops all
  // of them.
  void MountSceneData(const QString& packPath);
  void UnmountSceneData();

  // Without a path: empties the rename table. With one: adds the lines
  // "old name<TAB>new name" of the file (read through Open) to the table.
  void LoadRenames(const QString& path = QString());
  // The new name of an old file name (made relative first, compared without
  // regard to case), or an empty text.
  QString LookupRename(const QString& name) const;

  // XOR with the key byte; applying it twice restores the bytes.
  static void ScrambleBytes(uint8_t* buffer, size_t length, uint8_t key);
  // Scrambles the first min(size, count) bytes of the stream in place with
  // the key of the stored size.
  static void ScrambleStream(MemStream& stream, uint32_t size, uint32_t count);

  // The managers in search order.
  const std::vector<std::unique_ptr<FileMgr>>& Managers() const { return managers_; }

 private:
  struct NoCaseLess {
    bool operator()(const QString& a, const QString& b) const;
  };

  std::vector<std::unique_ptr<FileMgr>> managers_;
  std::map<QString, QString, NoCaseLess> renames_;
};

// The application's SuperFileMgr (null until start-up made one).
SuperFileMgr* GetSuperFileMgr();
// Registers the application's SuperFileMgr (null to drop it) and returns
// the previous one. While one is registered, the path helpers' file
// queries (util/paths.h) go through it.
SuperFileMgr* SetSuperFileMgr(SuperFileMgr* manager);
