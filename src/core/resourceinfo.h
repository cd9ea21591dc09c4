#pragma once
// The resource-information table of the content library: every ".inf" file
// of the data folders read into one table that the library browser, the
// materials list, the loaders and the wizards query by file path.
//
// A ".inf" file is tab-separated text (UTF-16 with a byte-order mark, or
// 8-bit text). Double quotes are removed, then leading blanks; empty lines
// are skipped. Lines:
//   DEFINE <tab> name <tab> value   from now on (also in later files) the
//                                   text name reads as value in column
//                                   names, categories and values;
//   EXCLUDE <tab> category          items whose first category is this one
//                                   are hidden (kept, marked excluded);
//   the header                      column names: file name, categories,
//                                   then named values; a "DisplayName"
//                                   column (position 2 or later) holds the
//                                   item's display name;
//   items                           file name (with or without folder),
//                                   categories separated by commas, values.
// The header is line 1 of the line count; DEFINE, EXCLUDE and empty lines
// are not counted.
//
// The files are outside input: a damaged file is logged and skipped, never
// trusted for sizes. Texts are kept as indices of the application's shared
// string table (InternString); index 0 is the empty text.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class DataStream;

struct ResourceItem {
  int name = 0;         // lower-case base name of the file (no folder, no extension)
  int displayName = 0;  // 0 when the item has none
  std::vector<int> categories;
  // The fields from the third on: value i belongs to column i + 2. Empty
  // values at the end of a line are not stored; read through Value.
  std::vector<int> values;
  uint8_t excluded = 0;  // hidden by an EXCLUDE line

  // The value of a column (position 2 or later); 0 (empty) beyond the
  // stored values.
  int Value(int column) const;
};

// The items of one library folder and file kind.
struct ResourceFolder {
  int folder = 0;  // relative folder with its trailing separator: data\plant\ .
  int kind = -1;   // GetFileType kind of the items
  std::vector<int> columns;  // header names, the display-name column removed
  std::vector<ResourceItem> items;  // sorted by name text
};

class ResourceInfo {
 public:
  ResourceInfo();
  ~ResourceInfo();
  ResourceInfo(const ResourceInfo&) = delete;
  ResourceInfo& operator=(const ResourceInfo&) = delete;

  // Empties the folders and reads every ".inf" file of the data folders
  // and packs, sorted by relative path (a path listed twice, on disk and
  // in a pack, is read once): "global_excludes.inf" first, then
  // "global_defines.inf", then the rest. Files that fail are logged.
  void LoadAll();

  // Reads one file through the application's file manager. With an entry,
  // every item goes into it and the header's columns become its columns;
  // without, the first item picks (or appends) the folder entry of the
  // file's folder and the item's kind. With a name override, every item
  // takes the override's file name. False when the file cannot be opened
  // or its header has fewer than two columns.
  bool LoadFile(const QString& path, ResourceFolder* entry = nullptr,
                const QString& nameOverride = QString());
  // The same from a stream's position to its end; path names the file
  // (its folder and the log lines).
  bool LoadStream(DataStream& stream, const QString& path, ResourceFolder* entry = nullptr,
                  const QString& nameOverride = QString());

  // The position of the folder entry of a folder path (made relative,
  // compared without regard to case) and kind, or -1.
  int FindFolder(const QString& folderPath, int kind) const;

  // The item of a file: looked up in the entry of its folder and kind; when
  // there is no such entry, read from the file's own ".inf" file
  // (LoadItemInfo). *entry (when given) receives the entry used, or null.
  // The result is valid until the table changes (an item of the scratch
  // entry until the next LoadItemInfo).
  const ResourceItem* FindFile(const QString& path, int kind,
                               const ResourceFolder** entry = nullptr);
  // FindFile for each kind in turn; the first item found.
  const ResourceItem* FindFileInSets(const QString& path, std::span<const int> kinds,
                                     const ResourceFolder** entry = nullptr);

  // For a file inside the user's Custom Data folder: its item read from
  // the ".inf" file of the same name beside it into the scratch entry,
  // with the name of the file's folder as its only category. Else null.
  const ResourceItem* LoadItemInfo(const QString& path, int kind);

  // Appends the category texts of the folder's items that are not
  // excluded, leaving out empty texts and texts the list already holds
  // (ignoring case), in the order met.
  void CollectCategories(const QString& folderPath, int kind, QStringList& out) const;
  void CollectCategoriesOfKinds(const QString& folderPath, std::span<const int> kinds,
                                QStringList& out) const;

  // Writes a one-item ".inf" file for a library item (the wizards): the
  // column names, then two tabs and the item's values, every text in
  // double quotes, UTF-16 with a byte-order mark; a non-empty display name
  // goes into a "DisplayName" column at the end. The item's name and
  // categories are not written (the reader takes them from the item's own
  // file and folder). False when the entry does not hold exactly one item,
  // the item has more values than columns after the first two, fewer than
  // three columns result, or the file cannot be written (saved through a
  // temporary file, inside the data folders only).
  static bool WriteItemInfo(const QString& path, const ResourceFolder& entry);

  const std::vector<ResourceFolder>& Folders() const { return folders_; }
  const ResourceFolder& ScratchFolder() const { return scratch_; }
  const std::vector<int>& DefineNames() const { return defineNames_; }
  const std::vector<int>& DefineValues() const { return defineValues_; }
  const std::vector<int>& Exclusions() const { return exclusions_; }

  // The text of a string index (GetInternedString).
  static QString Text(int index);

 private:
  // The define value of the first DEFINE of the index, else the index.
  int Substitute(int index) const;
  void AddDefine(int name, int value);
  void AddExclusion(int category);
  bool IsExcluded(int category) const;
  // The entry of a folder (ignoring case) and kind; appended when new.
  int FolderEntryFor(int folder, int kind, const std::vector<int>& columns);

  std::vector<ResourceFolder> folders_;
  ResourceFolder scratch_;
  std::vector<int> defineNames_;
  std::vector<int> defineValues_;
  std::vector<int> exclusions_;
  // Look-ups of the lists above: first define of a name, excluded names.
  std::unordered_map<int, int> firstDefine_;
  std::unordered_set<int> excluded_;
};
