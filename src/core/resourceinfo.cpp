/*
 * Reads tab-separated information files into folder entries keyed by relative folder and file
 * kind, and answers look-ups by file path from them. LoadAll orders the paths and passes them
 * through LoadFile to LoadStream, which applies defines and exclusions line by line; a line
 * therefore affects what is read after it, not what is already stored. LoadStream leaves an entry
 * sorted by name, and the binary search in FindFile depends on that order. When a folder has no
 * entry, FindFile falls back on LoadItemInfo, which reads one file into the shared scratch entry
 * and so replaces the previous scratch result. WriteItemInfo produces the one-item form that
 * LoadItemInfo reads back.
 */
#include "core/resourceinfo.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "platform/fileio.h"
#include "platform/textfile.h"
#include "util/appservices.h"
#include "util/paths.h"
#include "util/strings.h"
#include "util/textutil.h"

namespace {

// Characters of a line, its terminator included.
constexpr int kLineCapacity = 2048;

// Shared by the header search in LoadStream and by WriteItemInfo, so that a written column is
// recognised when it is read again.
const QLatin1String kDisplayName("DisplayName");

// Works without a registered application file manager too: a plain disk manager then opens the
// file. A null result means failure, which LoadFile turns into false.
std::unique_ptr<MemStream> OpenDataFile(const QString& path, int textMode) {
  if (SuperFileMgr* files = GetSuperFileMgr()) return files->Open(path, textMode, kNoSizeLimit);
  StdFileMgr disk;
  return disk.Open(path, textMode, kNoSizeLimit);
}

// Makes the same choice of manager as OpenDataFile, so listing and opening go through the same
// kind of manager.
void ListInfoFiles(QStringList& out) {
  if (SuperFileMgr* files = GetSuperFileMgr()) {
    files->ListFilesOfType(kFileInfo, QString(), out);
    return;
  }
  StdFileMgr disk;
  disk.ListFilesOfType(kFileInfo, QString(), out);
}

// The fields of a line: split at every tab, each trimmed of white space.
QStringList SplitFields(QStringView line) {
  QStringList fields;
  for (QStringView field : line.split(u'\t')) fields.append(field.trimmed().toString());
  return fields;
}

// Moves every path from the second on that contains the name to the front.
void MoveToFront(QStringList& paths, QLatin1String name) {
  // A match already at position 0 stays unless a later match is put before it; with several
  // matches the last one ends up first.
  for (qsizetype i = 1; i < paths.size(); ++i) {
    if (paths[i].contains(name, Qt::CaseInsensitive)) paths.move(i, 0);
  }
}

// The path with its extension replaced by ".inf" (added when it has none).
QString InfoFileBeside(const QString& path) {
  qsizetype nameStart = path.size();
  while (nameStart > 0 && path[nameStart - 1] != u'/' && path[nameStart - 1] != u'\\' &&
         path[nameStart - 1] != u':')
    --nameStart;
  // A dot before the file name belongs to a folder and is no extension: "data\v1.2\oak" becomes
  // "data\v1.2\oak.inf", while "data\oak.x" becomes "data\oak.inf". With no dot the index is -1,
  // which also fails the test.
  const qsizetype dot = path.lastIndexOf(u'.');
  const QString stem = dot >= nameStart ? path.left(dot) : path;
  return stem + QStringLiteral(".inf");
}

// The name of the folder that holds the file.
QString LastFolderName(const QString& path) {
  // For "data\plant\oak.x" end stops at 11, just after the second separator, and steps back to 10;
  // start stops at 5, and the five characters between them are "plant". A path without a separator
  // gives an empty text.
  qsizetype end = path.size();
  while (end > 0 && path[end - 1] != u'/' && path[end - 1] != u'\\') --end;
  if (end == 0) return {};
  --end;  // the separator before the file name
  qsizetype start = end;
  while (start > 0 && path[start - 1] != u'/' && path[start - 1] != u'\\') --start;
  return path.mid(start, end - start);
}

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

}  // namespace

int ResourceItem::Value(int column) const {
  // Columns 0 and 1 are the file name and the categories, which are not in values: column 2 reads
  // values[0], and columns 0 and 1 give 0 just as columns past the end do.
  const int at = column - 2;
  if (at < 0 || at >= static_cast<int>(values.size())) return 0;
  return values[static_cast<size_t>(at)];
}

ResourceInfo::ResourceInfo() = default;

ResourceInfo::~ResourceInfo() = default;

QString ResourceInfo::Text(int index) { return GetInternedString(index); }

// One step, not a chain: with A defined as B and B as C, A reads as B.
int ResourceInfo::Substitute(int index) const {
  auto it = firstDefine_.find(index);
  return it == firstDefine_.end() ? index : defineValues_[static_cast<size_t>(it->second)];
}

void ResourceInfo::AddDefine(int name, int value) {
  // The position must be taken before the name is appended, as it is the index the new define gets
  // in both lists. try_emplace leaves an existing name alone, so a repeated DEFINE is listed but
  // the first one keeps deciding.
  firstDefine_.try_emplace(name, static_cast<int>(defineNames_.size()));
  defineNames_.push_back(name);
  defineValues_.push_back(value);
}

// A repeated category appears twice in the list and once in the set; IsExcluded asks the set.
void ResourceInfo::AddExclusion(int category) {
  exclusions_.push_back(category);
  excluded_.insert(category);
}

bool ResourceInfo::IsExcluded(int category) const { return excluded_.count(category) != 0; }

int ResourceInfo::FolderEntryFor(int folder, int kind, const std::vector<int>& columns) {
  const QString folderText = Text(folder);
  for (size_t i = 0; i < folders_.size(); ++i) {
    const ResourceFolder& entry = folders_[i];
    if (entry.kind != kind) continue;
    // Equal indices settle the match without fetching text; the text comparison catches folders
    // that differ in case and so may have different indices.
    if (entry.folder == folder ||
        Text(entry.folder).compare(folderText, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  }
  ResourceFolder entry;
  entry.folder = folder;
  entry.kind = kind;
  // The columns are used for a new entry only. Items of a later file for the same folder and kind
  // join the entry under the columns it already has.
  entry.columns = columns;
  folders_.push_back(std::move(entry));
  return static_cast<int>(folders_.size() - 1);
}

void ResourceInfo::LoadAll() {
  AppLog("Loading resource information...");
  // Item and folder pointers handed out by FindFile from the old list end here. Defines and
  // exclusions are not cleared and stay in force.
  folders_.clear();

  QStringList paths;
  ListInfoFiles(paths);
  // Sorted by relative path, so that the order of DEFINE lines does not
  // depend on the file system; a path that the file system and a pack both
  // hold reads the same file (the first the file manager finds) and is
  // read once.
  struct Listed {
    QString key;
    QString path;
  };
  std::vector<Listed> listed;
  listed.reserve(static_cast<size_t>(paths.size()));
  for (const QString& path : paths) {
    QString key = MakePathRelative(path);
    // A path that cannot be made relative sorts and compares by its full text.
    if (key.isEmpty()) key = path;
    listed.push_back({std::move(key), path});
  }
  std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
    const int order = a.key.compare(b.key, Qt::CaseInsensitive);
    // Keys that differ only in case are ordered by exact text, so their order does not depend on
    // the listing either. They still end up side by side, as the duplicate test below needs.
    return order != 0 ? order < 0 : a.key < b.key;
  });
  paths.clear();
  for (size_t i = 0; i < listed.size(); ++i) {
    if (i > 0 && listed[i].key.compare(listed[i - 1].key, Qt::CaseInsensitive) == 0) continue;
    paths.append(listed[i].path);
  }

  // The global files first: excludes, then defines.
  MoveToFront(paths, QLatin1String("global_defines.inf"));
  // Moved last so that it lands in front of the defines. Exclusions must be known before the items
  // are read, because an item is tested once, when it is stored.
  MoveToFront(paths, QLatin1String("global_excludes.inf"));

  for (const QString& path : paths) {
    if (!LoadFile(path)) AppLog("Warning: Error reading %s", path.toUtf8().constData());
  }
  AppLog("Resource information loading complete.");
}

bool ResourceInfo::LoadFile(const QString& path, ResourceFolder* entry,
                            const QString& nameOverride) {
  std::unique_ptr<MemStream> stream = OpenDataFile(path, kTextUtf16);
  // A file that does not open leaves the table, and a given entry, unchanged.
  if (!stream) return false;
  return LoadStream(*stream, path, entry, nameOverride);
}

bool ResourceInfo::LoadStream(DataStream& stream, const QString& path, ResourceFolder* entry,
                              const QString& nameOverride) {
  // Stored in the form GetRelativeFolder gives, which FindFolder later compares its own folder
  // text with.
  const int folder = InternString(GetRelativeFolder(path));
  const QString overrideName = nameOverride.isEmpty() ? QString() : GetFileName(nameOverride);

  std::vector<char16_t> buffer(kLineCapacity);
  std::vector<int> columns;
  bool haveHeader = false;
  qsizetype displayColumn = -1;  // position in the header's fields
  int lineNumber = 0;
  // Where the items go: the given entry, or the folder entry chosen by the
  // first item (an index: the folder list may grow meanwhile).
  int entryIndex = -1;
  bool addedItems = false;

  const uint32_t size = stream.GetSize();
  while (stream.Tell() < size) {
    const uint32_t before = stream.Tell();
    const int length = stream.ReadLine(buffer.data(), kLineCapacity);
    // A stream that cannot move on (a lone byte left in UTF-16 text) ends
    // the file.
    if (stream.Tell() == before) break;

    // Taken as it stands: no byte-order mark handling inside a line.
    QString line(reinterpret_cast<const QChar*>(buffer.data()), length);
    line.remove(QLatin1Char('"'));
    // Skips blanks but not tabs: a leading tab means an empty first field, which is how
    // WriteItemInfo starts its item line.
    qsizetype start = 0;
    while (start < line.size() && line[start] == u' ') ++start;
    if (start == line.size()) continue;
    QStringList fields = SplitFields(QStringView(line).mid(start));

    // A DEFINE or EXCLUDE without a name is not a directive; it goes on as a header or an item
    // line.
    if (fields.size() >= 2 && !fields[1].isEmpty()) {
      if (fields[0].compare(QLatin1String("DEFINE"), Qt::CaseInsensitive) == 0) {
        // A define without a value maps the name to 0, the empty text.
        AddDefine(InternString(fields[1]), fields.size() > 2 ? InternString(fields[2]) : 0);
        continue;
      }
      if (fields[0].compare(QLatin1String("EXCLUDE"), Qt::CaseInsensitive) == 0) {
        AddExclusion(InternString(fields[1]));
        continue;
      }
    }

    ++lineNumber;
    if (!haveHeader) {
      if (fields.size() < 2) {
        AppLog("Resource info file %s: invalid format (ignoring)", path.toUtf8().constData());
        // Directives met before the bad header have already taken effect and remain.
        return false;
      }
      // The search starts at position 2, so the file name and category columns cannot be taken for
      // the display name; the first match counts.
      for (qsizetype i = 2; i < fields.size(); ++i) {
        if (fields[i].compare(kDisplayName, Qt::CaseInsensitive) == 0) {
          displayColumn = i;
          break;
        }
      }
      columns.reserve(static_cast<size_t>(fields.size()));
      for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i == displayColumn) continue;
        const int name = InternString(fields[i]);
        // The file name column keeps its own text; from the second column on, defines apply.
        columns.push_back(i >= 1 ? Substitute(name) : name);
      }
      if (entry) entry->columns = columns;
      haveHeader = true;
      continue;
    }

    // An item.
    int displayName = 0;
    // Removing the field keeps values in step with the columns, which lack it too. With the header
    // File, Categories, DisplayName, Height, the item oak.x, Trees, Oak, 12 becomes oak.x, Trees,
    // 12, and 12 is read with Value(2).
    if (displayColumn >= 0 && displayColumn < fields.size()) {
      displayName = InternString(fields[displayColumn]);
      fields.removeAt(displayColumn);
    }
    const auto columnCount = static_cast<qsizetype>(columns.size());
    if (fields.size() > columnCount) {
      AppLog("Resource info file %s: ignoring extra field in line %d (fields=%d, expected=%d)",
             path.toUtf8().constData(), lineNumber, static_cast<int>(fields.size()),
             static_cast<int>(columnCount));
      fields.resize(columnCount);
    }
    // Missing fields read as empty (see ResourceItem::Value).
    if (!overrideName.isEmpty()) {
      // Replaces an empty name as well, so lines that leave the name out still give an item.
      fields[0] = overrideName;
    } else if (fields[0].isEmpty()) {
      continue;
    }

    ResourceFolder* target = entry;
    if (!target) {
      // The kind comes from the first item alone; later items of the file follow it into the same
      // entry, whatever their own type.
      if (entryIndex < 0) entryIndex = FolderEntryFor(folder, GetFileType(fields[0]), columns);
      target = &folders_[static_cast<size_t>(entryIndex)];
    }

    ResourceItem item;
    // FindFile reduces its path in the same way, so the two forms must change together.
    item.name = InternString(GetFileBaseName(fields[0]).toLower());
    item.displayName = displayName;
    if (fields.size() > 1 && !fields[1].isEmpty()) {
      for (QStringView category : QStringView(fields[1]).split(u','))
        item.categories.push_back(InternString(category.trimmed().toString()));
    }
    // Trailing empties are cut, inner ones kept to hold their positions: the values 12, empty, 7,
    // empty are stored as three. The first two fields are never counted as values.
    qsizetype lastValue = fields.size();
    while (lastValue > 2 && fields[lastValue - 1].isEmpty()) --lastValue;
    for (qsizetype i = 2; i < lastValue; ++i) item.values.push_back(InternString(fields[i]));

    // Tested before defines are applied, so EXCLUDE names the category as written in the file. An
    // excluded item keeps its undefined, original texts.
    if (!item.categories.empty() && IsExcluded(item.categories.front())) {
      item.excluded = 1;
    } else {
      for (int& category : item.categories) category = Substitute(category);
      for (int& value : item.values) value = Substitute(value);
    }
    target->items.push_back(std::move(item));
    addedItems = true;
  }

  if (addedItems) {
    // The whole entry is sorted again, including items that earlier files put there.
    ResourceFolder& used = entry ? *entry : folders_[static_cast<size_t>(entryIndex)];
    // Sorted by name text (ordinal), equal names in reading order.
    std::vector<QString> names;
    names.reserve(used.items.size());
    for (const ResourceItem& item : used.items) names.push_back(Text(item.name));
    // Positions are sorted rather than items, so that names[i] keeps describing items[i] during
    // the sort: pine, ash gives the order 1, 0, and the items are then moved in that order.
    std::vector<size_t> order(used.items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&names](size_t a, size_t b) { return names[a] < names[b]; });
    std::vector<ResourceItem> sorted;
    sorted.reserve(order.size());
    for (size_t at : order) sorted.push_back(std::move(used.items[at]));
    used.items = std::move(sorted);
  }
  // A file with directives alone, or with a header and no items, also counts as read.
  return true;
}

int ResourceInfo::FindFolder(const QString& folderPath, int kind) const {
  QString relative = MakePathRelative(folderPath);
  if (relative.isEmpty()) return -1;
  // Stored folder texts end with a separator, so "data\plant" must become "data\plant\" before the
  // comparison.
  if (!relative.endsWith(u'\\') && !relative.endsWith(u'/')) AppendBackslash(relative);
  for (size_t i = 0; i < folders_.size(); ++i) {
    const ResourceFolder& entry = folders_[i];
    if (entry.kind == kind && Text(entry.folder).compare(relative, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

const ResourceItem* ResourceInfo::FindFile(const QString& path, int kind,
                                           const ResourceFolder** entry) {
  if (entry) *entry = nullptr;
  if (path.isEmpty()) return nullptr;
  const int at = FindFolder(GetRelativeFolder(path), kind);
  if (at < 0) {
    // Reached only when the folder and kind have no entry. A file missing from an existing entry
    // gives null below, and its own information file is not tried.
    const ResourceItem* item = LoadItemInfo(path, kind);
    // Set even when no item was found; the scratch entry may then be empty.
    if (entry) *entry = &scratch_;
    return item;
  }
  const ResourceFolder& folder = folders_[static_cast<size_t>(at)];
  if (entry) *entry = &folder;
  if (folder.items.empty()) return nullptr;
  const QString name = GetFileBaseName(path).toLower();
  // Uses the same ordinal comparison as the sort in LoadStream. Among equal names it stops at the
  // first, which is the one read earliest.
  auto it = std::lower_bound(folder.items.begin(), folder.items.end(), name,
                             [](const ResourceItem& item, const QString& key) {
                               return Text(item.name) < key;
                             });
  // lower_bound gives the first name not below the key, which may be a different one: "oak" would
  // stop at "oak2" if "oak" is missing.
  if (it == folder.items.end() || Text(it->name) != name) return nullptr;
  return &*it;
}

const ResourceItem* ResourceInfo::FindFileInSets(const QString& path, std::span<const int> kinds,
                                                 const ResourceFolder** entry) {
  for (int kind : kinds) {
    // A kind without a folder entry tries the file's own information file, so such a file is
    // answered under the first kind that lacks an entry. When nothing is found, entry holds what
    // the last kind left.
    if (const ResourceItem* item = FindFile(path, kind, entry)) return item;
  }
  return nullptr;
}

const ResourceItem* ResourceInfo::LoadItemInfo(const QString& path, int kind) {
  // Cleared before the checks, so an earlier scratch item is gone even when this call returns
  // null.
  scratch_ = ResourceFolder();
  if (path.isEmpty() || !IsInCustomDataFolder(path)) return nullptr;
  // The path serves as name override, so all items read carry this file's name; the stable sort
  // leaves the first item line in front.
  if (!LoadFile(InfoFileBeside(path), &scratch_, path) || scratch_.items.empty()) return nullptr;
  ResourceItem& item = scratch_.items.front();
  // Replaces whatever categories the file listed. This happens after reading, so neither defines
  // nor exclusions are applied to the folder name.
  item.categories.assign(1, InternString(LastFolderName(path)));
  scratch_.kind = kind;
  return &item;
}

void ResourceInfo::CollectCategories(const QString& folderPath, int kind, QStringList& out) const {
  const int at = FindFolder(folderPath, kind);
  if (at < 0) return;
  for (const ResourceItem& item : folders_[static_cast<size_t>(at)].items) {
    if (item.excluded) continue;
    for (int category : item.categories) {
      const QString text = Text(category);
      // The list is shared by successive calls, so CollectCategoriesOfKinds also leaves out
      // categories that an earlier kind added.
      if (text.isEmpty() || FindStringIndexNoCase(out, text) >= 0) continue;
      out.append(text);
    }
  }
}

void ResourceInfo::CollectCategoriesOfKinds(const QString& folderPath, std::span<const int> kinds,
                                            QStringList& out) const {
  for (int kind : kinds) CollectCategories(folderPath, kind, out);
}

bool ResourceInfo::WriteItemInfo(const QString& path, const ResourceFolder& entry) {
  if (entry.items.size() != 1) return false;
  const ResourceItem& item = entry.items.front();
  QStringList columns;
  for (int column : entry.columns) columns.append(Text(column));
  const qsizetype valueColumns = columns.size() - 2;
  // With fewer than two columns valueColumns is negative; the limit of 0 then refuses an item that
  // has values at all.
  if (static_cast<qsizetype>(item.values.size()) > std::max<qsizetype>(valueColumns, 0))
    return false;
  QStringList values;
  // Goes by columns, not by stored values, so the trailing empties that reading cut off are
  // written out again as empty fields.
  for (qsizetype i = 0; i < valueColumns; ++i)
    values.append(Text(item.Value(static_cast<int>(i) + 2)));
  const QString displayName = Text(item.displayName);
  if (!displayName.isEmpty()) {
    columns.append(kDisplayName);
    values.append(displayName);
  }
  // Two columns plus a display name are enough, and put DisplayName at position 2, the first place
  // where the reader looks for it. Two columns alone hold nothing to write.
  if (columns.size() < 3) return false;

  const QString real = NormalizeConfinedPath(path);
  // Checked before any folder is created, so a refused path leaves nothing on disk.
  if (real.isEmpty()) return false;
  CreateFolderPath(real);
  QString text;
  for (qsizetype i = 0; i < columns.size(); ++i) {
    if (i > 0) text += QLatin1Char('\t');
    text += Quoted(columns[i]);
  }
  // The two tabs leave file name and categories empty. With a third column Height of 12, the line
  // is two tabs and "12", which splits into three fields on reading.
  text += QLatin1String("\r\n\t\t");
  for (qsizetype i = 0; i < values.size(); ++i) {
    if (i > 0) text += QLatin1Char('\t');
    text += Quoted(values[i]);
  }
  text += QLatin1String("\r\n");
  return platform::WriteFileAtomically(
      real, platform::EncodeText(text, platform::TextEncoding::kUtf16LeBom));
}
